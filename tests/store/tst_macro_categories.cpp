// The category table of the macro file: the repair of bad ids, parents and cycles after an open, the
// table operations that rewrite the file, and the order in which the tree places the categories.

#include "store/macro_file.h"
#include "tests/store/macro_file_fixture.h"

#include <QTest>

#include <memory>

using namespace vx;
using namespace vx::test;

class TestMacroCategories : public QObject {
    Q_OBJECT

    std::unique_ptr<MacroFileEnv> env;

private slots:
    void init() { env = std::make_unique<MacroFileEnv>(); }
    void cleanup() { env.reset(); }

    void categoryRepair_data() {
        QTest::addColumn<QList<int>>("before"); // id, parent, id, parent, ...
        QTest::addColumn<QList<int>>("after");
        QTest::addRow("valid tree kept") << QList<int>{1, -1, 2, 1, 3, 2} << QList<int>{1, -1, 2, 1, 3, 2};
        QTest::addRow("ids 0 and 300") << QList<int>{0, -1, 300, -1} << QList<int>{2, -1, 3, -1};
        QTest::addRow("duplicate ids") << QList<int>{5, -1, 5, -1, 6, 5} << QList<int>{5, -1, 6, -1, 7, 5};
        QTest::addRow("parent that does not exist") << QList<int>{1, 9} << QList<int>{1, -1};
        QTest::addRow("parent 0, below -1, above 255")
            << QList<int>{1, 0, 2, -5, 3, 256} << QList<int>{1, -1, 2, -1, 3, -1};
        QTest::addRow("own parent") << QList<int>{4, 4} << QList<int>{4, -1};
        QTest::addRow("cycle of two") << QList<int>{1, 2, 2, 1, 3, 1} << QList<int>{1, -1, 2, 1, 3, 1};
        QTest::addRow("cycle of three under a root")
            << QList<int>{9, -1, 1, 3, 2, 1, 3, 2} << QList<int>{9, -1, 1, -1, 2, 1, 3, 2};
        QTest::addRow("id pushed past 255") << QList<int>{255, -1, 255, -1} << QList<int>{255, -1, 1, -1};
    }
    void categoryRepair() {
        QFETCH(QList<int>, before);
        QFETCH(QList<int>, after);
        FileBytes f = headerBytes(0, static_cast<std::uint32_t>(before.size() / 2), 2);
        for (qsizetype i = 0; i < before.size() / 2; ++i)
            putCategory(f, i, QByteArray("C") + QByteArray::number(i), before[2 * i], before[2 * i + 1]);
        FixtureMacro assigned, orphan;
        assigned.category = static_cast<std::uint32_t>(after[0]);
        orphan.category = 77; // names no category
        const qsizetype c = before.size() / 2;
        putMacro(f, fixtureRecordAt(c, 1), assigned);
        putMacro(f, fixtureRecordAt(c, 2), orphan);
        f.u32(6, static_cast<std::uint32_t>(f.bytes.size()));
        const QString p = env->path(QStringLiteral("cats.vxm"));
        QVERIFY(writeAll(p, f.bytes));

        // The repair runs after every successful open and saves what it changed.
        QCOMPARE(env->file.OpenMacroFile(p.toStdString(), false, false, {}), OpenResult::Loaded);
        FileBytes expected = f;
        for (qsizetype i = 0; i < after.size() / 2; ++i)
            putCategory(expected, i, QByteArray("C") + QByteArray::number(i), after[2 * i], after[2 * i + 1]);
        orphan.category = 0;
        putMacro(expected, fixtureRecordAt(c, 2), orphan);
        VX_COMPARE_BYTES(readAll(p), expected.bytes);
        QCOMPARE(int(env->share->Category[1]), after[0]);
        QCOMPARE(int(env->share->Category[2]), 0);
        QVERIFY(env->boxes.shown().empty());
        // The tree places every category.
        QCOMPARE(categoryPlacementOrder(env->file.categories()).size(), env->file.categories().size());
    }

    void categoryTableOperations() {
        FixtureMacro m;
        m.nickname = "kept";
        const QString p = env->loaded(validFile({m}, {{"A", 1}, {"B", 2}, {"C", 3}}));
        const qsizetype sizeBefore = readAll(p).size();
        QVERIFY(env->file.DeleteCategory(2));
        // The records move up behind the shorter table; the file is not shortened.
        FileBytes expected;
        expected.bytes = validFile({m}, {{"A", 1}, {"C", 3}});
        expected.raw(expected.bytes.size(), readAll(p).mid(expected.bytes.size()));
        expected.u32(6, static_cast<std::uint32_t>(sizeBefore));
        QCOMPARE(readAll(p).size(), sizeBefore);
        VX_COMPARE_BYTES(readAll(p), expected.bytes);
        QCOMPARE(readAll(p).mid(fixtureRecordAt(2, 1), 5), QByteArray("\x04kept"));
        QVERIFY(env->file.LoadMacroIndex(p.toStdString()));
        QCOMPARE(env->config->Nickname[0], std::string("kept"));

        CategoryRec found{};
        QCOMPARE(env->file.FindCategory(3, &found), 1);
        QCOMPARE(found.Name.view(), std::string_view("C"));
        QCOMPARE(env->file.FindCategory(2), -2);
        QVERIFY(env->file.SetCategoryParent(1, 3)); // a child ahead of its parent
        const CategoryRec d = category("D");
        QCOMPARE(env->file.AddCategory(d), 2); // the lowest free id
        QVERIFY(env->file.LoadCategories());
        QCOMPARE(env->file.categories().size(), std::size_t(3));
        QCOMPARE(int(env->file.categories()[0].ParentId), 3);
        QCOMPARE(int(env->file.categories()[2].Id), 2);
        QCOMPARE(categoryPlacementOrder(env->file.categories()), (std::vector<int>{1, 2, 0}));

        // All 255 ids used: nothing is added.
        std::vector<std::pair<QByteArray, std::int32_t>> full;
        for (int id = 1; id <= 255; ++id)
            full.emplace_back("c", id);
        const QByteArray fullFile = validFile({}, full);
        const QString fp = env->loaded(fullFile, QStringLiteral("full.vxm"));
        QCOMPARE(env->file.AddCategory(d), 0);
        QCOMPARE(env->file.categories().size(), std::size_t(255));
        VX_COMPARE_BYTES(readAll(fp), fullFile);
        QVERIFY(env->boxes.shown().empty());
    }

    void deletingCategoriesUnassignsTheirMacros() {
        FixtureMacro inA, inB, inC, none;
        inA.category = 1;
        inB.category = 2;
        inC.category = 3;
        const QString p = env->loaded(validFile({inA, inB, inC, none}, {{"A", 1}, {"B", 2}, {"C", 3}}));
        const qsizetype sizeBefore = readAll(p).size();
        const std::int32_t ids[] = {1, 3};
        QVERIFY(env->file.deleteCategories(ids));
        inA.category = inC.category = 0;
        FileBytes expected;
        expected.bytes = validFile({inA, inB, inC, none}, {{"B", 2}});
        // The table shrank by two records; what stood behind the last record stays (sized as before).
        expected.raw(expected.bytes.size(), readAll(p).mid(expected.bytes.size()));
        expected.u32(6, static_cast<std::uint32_t>(sizeBefore));
        VX_COMPARE_BYTES(readAll(p), expected.bytes);
        QCOMPARE(
            (std::vector<int>{env->share->Category[1], env->share->Category[2], env->share->Category[3]}),
            (std::vector<int>{0, 2, 0}));
        QCOMPARE(env->file.categories().size(), std::size_t(1));

        // A failed save changes nothing in memory either.
        QFile::remove(p);
        const std::int32_t two[] = {2};
        QVERIFY(!env->file.deleteCategories(two));
        QCOMPARE(env->file.categories().size(), std::size_t(1));
        QCOMPARE(int(env->share->Category[2]), 2);
    }
};

QTEST_GUILESS_MAIN(TestMacroCategories)
#include "tst_macro_categories.moc"
