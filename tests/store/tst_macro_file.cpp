// The macro file on disk: the bytes the code writes against an independent picture of the format, the
// version and header rules, every record operation with its messages, purge, and files that lie about
// themselves.

#include "store/file_access.h"
#include "store/macro_file.h"
#include "tests/store/macro_file_fixture.h"
#include "tests/support/scripted_message_boxes.h"

#include <QRandomGenerator>
#include <QTest>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

#include <QRegularExpression>

#include <functional>
#include <map>
#include <memory>

using namespace vx;
using namespace vx::test;

namespace {

const QString kLB = QStringLiteral("\n\r");

struct CategoryRow {
    std::int32_t id, parent;
};

} // namespace

class TestMacroFile : public QObject {
    Q_OBJECT

    std::unique_ptr<MacroFileEnv> env;

private slots:
    void init() { env = std::make_unique<MacroFileEnv>(); }
    void cleanup() { env.reset(); }

    void createsTheEmptyFile() {
        const QString p = env->path(QStringLiteral("new/folders/empty.vxm"));
        QVERIFY(env->file.CreateMacroFile(p.toStdString()));
        QCOMPARE(readAll(p), headerBytes(18, 0, 0).bytes);
        QCOMPARE(readAll(p).size(), 18);
        // An existing file of that name is replaced.
        writeAll(p, QByteArray(100, 'z'));
        QVERIFY(env->file.CreateMacroFile(p.toStdString()));
        QCOMPARE(readAll(p), headerBytes(18, 0, 0).bytes);
        QVERIFY(env->boxes.shown().empty());
    }

    void writtenFileMatchesTheFormat() {
        const QString p = env->created();
        QCOMPARE(env->file.AddCategory(category("Work")), 1);
        QCOMPARE(env->file.AddCategory(category("Home", 1)), 2);

        FixtureMacro a;
        a.title = "A window title of thirty chars";
        a.scope = 2;
        a.topMost = 1;
        a.clipboard = 1;
        a.hotKey = 721;
        a.category = 2;
        a.listPosition = 7;
        a.frontOnly = 1;
        FixtureMacro b;
        b.nickname = "Long text";
        b.hotKey = 10000;
        b.text = QByteArray(5000, 'x');
        env->share->MacroCount = 1;
        QVERIFY(env->file.WriteMacro(-1, toRecord(a)));
        env->share->MacroCount = 2;
        QVERIFY(env->file.WriteMacro(-1, toRecord(b)));

        FileBytes expected = headerBytes(0, 2, 2);
        putCategory(expected, 0, "Work", 1, -1);
        putCategory(expected, 1, "Home", 2, 1);
        putMacro(expected, fixtureRecordAt(2, 1), a);
        putMacro(expected, fixtureRecordAt(2, 2), b);
        expected.u32(6, static_cast<std::uint32_t>(expected.bytes.size()));
        const QByteArray bytes = readAll(p);
        QCOMPARE(bytes.size(), 18 + 2 * 34 + 2 * 5207);
        QCOMPARE(bytes, expected.bytes);
        // The 5000-character text fills offsets 95..5094 and ends with its zero byte at 5095.
        const qsizetype second = fixtureRecordAt(2, 2);
        QCOMPARE(bytes[second + 95], 'x');
        QCOMPARE(bytes[second + 5094], 'x');
        QCOMPARE(bytes[second + 5095], '\0');

        // The slot is refreshed, the title cut to 20, its category and list position too.
        QCOMPARE(env->share->WinTitle[1].view(), std::string_view("A window title of th"));
        QCOMPARE(env->config->Nickname[0], std::string("Greeting"));
        QCOMPARE(int(env->share->HotKey[1]), 721);
        QCOMPARE(int(env->share->Scope[1]), 2);
        QCOMPARE(int(env->share->TopMostOnly[1]), 1);
        QCOMPARE(int(env->share->Enabled[2]), 1);
        QCOMPARE(int(env->share->Category[1]), 2);
        QCOMPARE(env->config->ListPosition[0], 7);
        QVERIFY(env->file.LoadMacroIndex(p.toStdString()));
        QCOMPARE(int(env->share->Category[1]), 2);
        QCOMPARE(env->config->ListPosition[0], 7);
        QCOMPARE(int(env->share->MacroCount), 2);

        // Rewriting a slot keeps the count and changes only that record.
        a.nickname = "Renamed";
        QVERIFY(env->file.WriteMacro(1, toRecord(a)));
        putMacro(expected, fixtureRecordAt(2, 1), a);
        VX_COMPARE_BYTES(readAll(p), expected.bytes);
        QCOMPARE(env->config->Nickname[0], std::string("Renamed"));
        QVERIFY(env->boxes.shown().empty());
        QCOMPARE(env->folderEntries(), QStringList{QStringLiteral("m.vxm")}); // no copy left behind
    }

    void versionRules_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<int>("version");
        const QByteArray current = headerBytes(18, 0, 0).bytes;
        QTest::addRow("current") << u"a.vxm"_qs << current << 3001;
        QTest::addRow("extension in any case") << u"a.VxM"_qs << current << 3001;
        QTest::addRow("current under .vx2") << u"a.vx2"_qs << current << 3001;
        QTest::addRow("other word behind the magic")
            << u"a.vxm"_qs << headerBytes(18, 0, 0, 2999).bytes << 2999;
        QTest::addRow("magic with 2000 is not the older format")
            << u"a.vxm"_qs << headerBytes(18, 0, 0, 2000).bytes << -1;
        QTest::addRow("older format, one record") << u"a.vx2"_qs << QByteArray(5141, 'a') << 2000;
        QTest::addRow("older format, two records") << u"a.vx2"_qs << QByteArray(2 * 5141, 'a') << 2000;
        QTest::addRow("zero length") << u"a.vx2"_qs << QByteArray() << 2000;
        QTest::addRow("no magic, odd size") << u"a.vxm"_qs << QByteArray(5142, 'a') << -1;
        QTest::addRow("shorter than a header") << u"a.vxm"_qs << QByteArray("VX\xb9\x0b", 4) << -1;
        QTest::addRow("wrong extension") << u"a.txt"_qs << current << -1;
        QTest::addRow("no extension") << u"vxm"_qs << current << -1;
        QTest::addRow("missing file") << u""_qs << QByteArray() << -1;
    }
    void versionRules() {
        QFETCH(QString, name);
        QFETCH(QByteArray, content);
        QFETCH(int, version);
        const QString p = name.isEmpty() ? env->path(QStringLiteral("missing.vxm")) : env->path(name);
        if (!name.isEmpty())
            QVERIFY(writeAll(p, content));
        QCOMPARE(GetMacroFileVersion(p.toStdString()), version);
    }

    void headerCheck_data() {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("text");
        const QByteArray good = validFile({FixtureMacro{}}, {{"Cat", 1}});
        QTest::addRow("valid empty file") << headerBytes(18, 0, 0).bytes << 0 << u""_qs;
        QTest::addRow("valid file") << good << 0 << u""_qs;
        QTest::addRow("bad magic") << QByteArray("XV").append(good.mid(2)) << 1
                                   << u"Not a recognized file type"_qs;
        QTest::addRow("zero length") << QByteArray() << 1 << u"Not a recognized file type"_qs;
        QTest::addRow("wrong version") << headerBytes(18, 0, 0, 3000).bytes << 2 << u"Wrong file version"_qs;
        FileBytes lies;
        lies.bytes = good;
        lies.u32(6, static_cast<std::uint32_t>(good.size() + 1));
        QTest::addRow("size word lies") << lies.bytes << 3 << u"The file may be corrupt"_qs;
        QTest::addRow("header cut short")
            << headerBytes(18, 0, 0).bytes.left(10) << 3 << u"The file may be corrupt"_qs;
        QTest::addRow("category count past the end")
            << headerBytes(18, 3, 0).bytes << 3 << u"The file may be corrupt"_qs;
        QTest::addRow("macro count past the end")
            << headerBytes(18, 0, 1).bytes << 3 << u"The file may be corrupt"_qs;
        FileBytes many = headerBytes(0, 0, 501);
        many.fill(fixtureRecordAt(0, 502));
        many.u32(6, static_cast<std::uint32_t>(many.bytes.size()));
        QTest::addRow("more than 500 macros") << many.bytes << 3 << u"The file may be corrupt"_qs;
        FileBytes cats = headerBytes(0, 256, 0);
        cats.fill(18 + 256 * 34);
        cats.u32(6, static_cast<std::uint32_t>(cats.bytes.size()));
        QTest::addRow("more than 255 categories") << cats.bytes << 3 << u"The file may be corrupt"_qs;
        FileBytes wraps = headerBytes(18, 0xFFFFFFFF, 0xFFFFFFFF);
        QTest::addRow("counts that would wrap") << wraps.bytes << 3 << u"The file may be corrupt"_qs;
    }
    void headerCheck() {
        QFETCH(QByteArray, content);
        QFETCH(int, code);
        QFETCH(QString, text);
        const QString p = env->path(QStringLiteral("h.vxm"));
        QVERIFY(writeAll(p, content));
        const LockedFile f = LockedFile::open(p.toStdString(), FileAccess::SharedRead);
        MacroFileError error;
        error.set(2); // a stale error must not survive a check
        QCOMPARE(CheckMacroFileHeader(f, error), code == 0);
        QCOMPARE(error.code, code);
        QCOMPARE(QString::fromStdString(error.text), text);
        MacroIndex index;
        QCOMPARE(parseMacroIndex({reinterpret_cast<const std::uint8_t*>(content.constData()),
                                  static_cast<std::size_t>(content.size())},
                                 static_cast<std::uint64_t>(content.size()), index),
                 code);
    }

    void badFilesAreRefusedUntouched_data() {
        QTest::addColumn<QByteArray>("content");
        FileBytes many = headerBytes(0, 0, 501);
        many.fill(fixtureRecordAt(0, 502));
        many.u32(6, static_cast<std::uint32_t>(many.bytes.size()));
        QTest::addRow("macro count above 500") << many.bytes;
        FileBytes pastEnd = headerBytes(0, 200, 1);
        pastEnd.fill(fixtureRecordAt(0, 2));
        pastEnd.u32(6, static_cast<std::uint32_t>(pastEnd.bytes.size()));
        QTest::addRow("category count pointing past the end") << pastEnd.bytes;
        FileBytes lies;
        lies.bytes = validFile({FixtureMacro{}, FixtureMacro{}});
        lies.u32(6, 18 + 5207);
        QTest::addRow("size word that lies") << lies.bytes;
        QTest::addRow("zero length") << QByteArray();
        QByteArray noise(30000, '\0');
        QRandomGenerator random(1234);
        for (auto& c : noise)
            c = static_cast<char>(random.bounded(256));
        noise[0] = 'x';
        QTest::addRow("random bytes") << noise;
        QByteArray headedNoise = headerBytes(0, 0, 0).bytes + noise.left(5000);
        QTest::addRow("random bytes behind a header") << headedNoise;
    }
    void badFilesAreRefusedUntouched() {
        QFETCH(QByteArray, content);
        FixtureMacro good;
        good.nickname = "Previous";
        const QString previous = env->loaded(validFile({good}), QStringLiteral("previous.vxm"));
        const QString bad = env->path(QStringLiteral("bad.vxm"));
        QVERIFY(writeAll(bad, content));

        QVERIFY(!env->file.LoadMacroIndex(bad.toStdString()));
        QCOMPARE(env->lastBox(), u"The file, \""_qs + bad + u"\", is corrupted."_qs + kLB +
                                     u"Cannot continue loading the macros."_qs);
        QCOMPARE(QString::fromStdString(env->config->CurrentFile), previous);
        QCOMPARE(int(env->share->MacroCount), 1);
        QCOMPARE(env->config->Nickname[0], std::string("Previous"));

        // Nothing writes into a file that fails its check.
        env->config->CurrentFile = bad.toStdString();
        env->share->MacroCount = 1;
        MacroRecord r = toRecord(good);
        QVERIFY(!env->file.WriteMacro(1, r));
        QVERIFY(!env->file.DeleteMacro(1, true));
        QVERIFY(!env->file.SetMacroActive(1, false));
        QVERIFY(!env->file.PurgeMacroFile());
        QVERIFY(!env->file.SaveCategories());
        QVERIFY(!env->file.ReadMacro(1, r));
        VX_COMPARE_BYTES(readAll(bad), content);
        QCOMPARE(env->folderEntries().size(), 2);
    }

    void appendPutsTheCountBackWhenItFails() {
        const QString p = env->created();
        QCOMPARE(env->file.AddCategory(category("Only")), 1);
        FixtureMacro a, b;
        b.nickname = "Second";
        env->share->MacroCount = 1;
        QVERIFY(env->file.WriteMacro(-1, toRecord(a)));
        FileBytes expected = headerBytes(0, 1, 1);
        putCategory(expected, 0, "Only", 1, -1);
        putMacro(expected, 18 + 34, a); // record 1 right behind the one category
        expected.u32(6, static_cast<std::uint32_t>(expected.bytes.size()));
        VX_COMPARE_BYTES(readAll(p), expected.bytes);

        QVERIFY(::chmod(p.toLocal8Bit().constData(), 0444) == 0);
        env->share->MacroCount = 2;
        QVERIFY(!env->file.WriteMacro(-1, toRecord(b)));
        QCOMPARE(env->lastBox(), u"The file, \""_qs + p + u"\", is currently marked as read-only."_qs + kLB +
                                     u"The macro cannot be saved."_qs);
        QCOMPARE(QString::fromStdString(env->boxes.shown().back().caption), QStringLiteral("Error"));
        QCOMPARE(int(env->share->MacroCount), 1);
        VX_COMPARE_BYTES(readAll(p), expected.bytes);

        QVERIFY(::chmod(p.toLocal8Bit().constData(), 0644) == 0);
        env->share->MacroCount = 2;
        QVERIFY(env->file.WriteMacro(-1, toRecord(b)));
        putMacro(expected, 18 + 34 + 5207, b);
        expected.u32(6, static_cast<std::uint32_t>(expected.bytes.size())).u32(14, 2);
        VX_COMPARE_BYTES(readAll(p), expected.bytes);

        // A slot behind the one after the last record would leave a gap: refused, file untouched.
        QVERIFY(!env->file.WriteMacro(4, toRecord(b)));
        QCOMPARE(env->lastBox(), u"The following error occurred while attempting to save the macro:"_qs +
                                     kLB + u"Invalid argument"_qs + kLB + u"Error Code: 22"_qs);
        VX_COMPARE_BYTES(readAll(p), expected.bytes);
    }

    // Once the copy has taken the file's place the change is done: a folder that cannot be flushed
    // afterwards is logged, and an append keeps its slot.
    void aChangeInPlaceIsDoneWhateverTheFolderFlush() {
        const QString p = env->created();
        testing::setFolderSync([](int) {
            errno = EIO;
            return -1;
        });
        env->share->MacroCount = 1;
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("could not be flushed")));
        const bool written = env->file.WriteMacro(-1, toRecord(FixtureMacro{}));
        testing::setFolderSync({});
        QVERIFY(written);
        QVERIFY(env->boxes.shown().empty());
        QCOMPARE(int(env->share->MacroCount), 1);
        QCOMPARE(readAll(p), validFile({FixtureMacro{}}));
    }

    // The copy a change is written to is its writer's alone until it replaces the file, and then has
    // the file's permissions (a new file: those of the umask).
    void copiesArePrivateUntilTheyAreTheFile_data() {
        QTest::addColumn<int>("original"); // -1: a new file
        QTest::addColumn<int>("umask");
        QTest::addColumn<int>("placed");
        QTest::addRow("shared file") << 0644 << 022 << 0644;
        QTest::addRow("group file") << 0664 << 077 << 0664;
        QTest::addRow("private file") << 0600 << 0 << 0600;
        QTest::addRow("new file") << -1 << 027 << 0640;
    }
    void copiesArePrivateUntilTheyAreTheFile() {
        QFETCH(int, original);
        QFETCH(int, umask);
        QFETCH(int, placed);
        const std::string target = env->path(QStringLiteral("m.vxm")).toStdString();
        std::optional<LockedFile> like;
        if (original >= 0) {
            QVERIFY(writeAll(QString::fromStdString(target), "old"));
            QVERIFY(::chmod(target.c_str(), static_cast<mode_t>(original)) == 0);
            like = LockedFile::open(target, FileAccess::SharedRead);
        }
        const mode_t before = ::umask(static_cast<mode_t>(umask));
        {
            ReplacementFile copy(target, like ? &*like : nullptr);
            copy.append(std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>("new"), 3));
            const QStringList copies =
                QDir(env->dir.path()).entryList({QStringLiteral(".m.vxm.*.tmp")}, QDir::Files | QDir::Hidden);
            QCOMPARE(copies.size(), 1);
            struct stat st {};
            QVERIFY(::stat(env->path(copies[0]).toLocal8Bit().constData(), &st) == 0);
            QCOMPARE(int(st.st_mode & 07777), 0600);
            copy.commit();
        }
        ::umask(before);
        like.reset();
        struct stat st {};
        QVERIFY(::stat(target.c_str(), &st) == 0);
        QCOMPARE(int(st.st_mode & 07777), placed);
        QCOMPARE(readAll(QString::fromStdString(target)), QByteArray("new"));
    }

    // Copies that killed writers left beside the file go when it is opened: only names of the copies'
    // pattern for that file, only those no living writer holds, empty ones only when old.
    void staleCopiesGoWhenTheFileIsOpened() {
        const QString p = env->created();
        const auto copyName = [](const char* base, const char* suffix) {
            return QStringLiteral(".%1.%2.tmp").arg(QLatin1String(base), QLatin1String(suffix));
        };
        const QString stale = copyName("m.vxm", "0123456789abcdef");
        const QString held = copyName("m.vxm", "fedcba9876543210");
        const QString youngEmpty = copyName("m.vxm", "00000000000000aa");
        const QString oldEmpty = copyName("m.vxm", "00000000000000bb");
        const QStringList kept = {held,
                                  youngEmpty,
                                  copyName("m.vxm", "0123456789ABCDEF"),
                                  copyName("m.vxm", "0123"),
                                  copyName("other.vxm", "0123456789abcdef"),
                                  QStringLiteral("m.vxm.0123456789abcdef.tmp")};
        for (const QString& name : kept + QStringList{stale, oldEmpty})
            QVERIFY(
                writeAll(env->path(name), name == youngEmpty || name == oldEmpty ? QByteArray() : "data"));
        const struct timeval old[2] = {{std::time(nullptr) - 3600, 0}, {std::time(nullptr) - 3600, 0}};
        QVERIFY(::utimes(env->path(oldEmpty).toLocal8Bit().constData(), old) == 0);
        QVERIFY(QDir().mkpath(env->path(copyName("m.vxm", "aaaaaaaaaaaaaaaa")))); // a folder is no copy
        // A writer at work holds its copy.
        const UniqueFd writer(::open(env->path(held).toLocal8Bit().constData(), O_RDWR | O_CLOEXEC));
        QVERIFY(writer && ::flock(writer.get(), LOCK_EX) == 0);

        QCOMPARE(env->file.OpenMacroFile(p.toStdString(), false, false, {}), OpenResult::Loaded);
        QStringList expected = kept + QStringList{QStringLiteral("m.vxm")};
        QStringList entries = env->folderEntries();
        expected.sort();
        entries.sort();
        QCOMPARE(entries, expected);
        QVERIFY(QFileInfo(env->path(copyName("m.vxm", "aaaaaaaaaaaaaaaa"))).isDir());
        QVERIFY(env->boxes.shown().empty());
    }

    void readMacroReportsFailure() {
        FixtureMacro a, b;
        b.nickname = "Two";
        b.text = "second text";
        FileBytes f;
        f.bytes = validFile({a, b});
        f.raw(fixtureRecordAt(0, 1) + 95, QByteArray(5001, 'q')); // a text without its zero byte
        env->loaded(f.bytes);
        MacroRecord r{};
        QVERIFY(env->file.ReadMacro(2, r));
        QCOMPARE(r.Nickname.view(), std::string_view("Two"));
        QCOMPARE(r.text(), std::string_view("second text"));
        QVERIFY(env->file.ReadMacro(1, r));
        QCOMPARE(r.text().size(), std::size_t(5000));

        QVERIFY(!env->file.ReadMacro(3, r));
        QCOMPARE(r.Nickname.view(), std::string_view()); // never the macro read before
        QCOMPARE(r.text(), std::string_view());
        QCOMPARE(env->lastBox(), u"The following error occurred while attempting to load the macro:"_qs +
                                     kLB + u"Invalid argument"_qs + kLB + u"Error Code: 22"_qs);
        QVERIFY(!env->file.ReadMacro(0, r));
    }

    void fieldOperationsChangeFileAndIndex() {
        FixtureMacro a, b, c;
        b.nickname = "B";
        c.nickname = "C";
        const QString p = env->loaded(validFile({a, b, c}));
        QVERIFY(env->file.DeleteMacro(1, false));
        QVERIFY(env->file.DeleteMacro(2, true));
        QVERIFY(env->file.DeleteMacro(3, false));
        QVERIFY(env->file.RestoreMacro(3));
        QVERIFY(env->file.SetMacroCategory(2, 5));
        QVERIFY(env->file.SetMacroDragOrder(3, 42));
        QVERIFY(env->file.SetMacroActive(1, false));
        a.recycle = 1;
        a.enabled = 0;
        b.deleted = 1;
        b.category = 5;
        c.listPosition = 42;
        VX_COMPARE_BYTES(readAll(p), validFile({a, b, c}));
        QCOMPARE(int(env->share->Category[2]), 5);
        QCOMPARE(env->config->ListPosition[2], 42);
        QCOMPARE(int(env->share->Enabled[1]), 0);
        // The deletion flags of the index change only with a reload.
        QCOMPARE(int(env->share->InRecycleBin[1]), 0);
        QVERIFY(env->file.LoadMacroIndex(p.toStdString()));
        QCOMPARE(int(env->share->InRecycleBin[1]), 1);
        QCOMPARE(int(env->share->DeletedForGood[2]), 1);
        QVERIFY(env->boxes.shown().empty());
    }

    // Every change and every read goes by the slots (or the category table) of the file whose index is
    // loaded: once another file stands at the path, renamed over it or written over in place, the change
    // or the read is refused with a word, told once until the file is read again, and that file stays as
    // it is; the caller is asked to read the file again, and the change or the read goes to the file
    // read. A purge, worked out from the file alone, is made to whichever file is there.
    void aChangeGoesOnlyToTheFileThatWasLoaded_data() {
        QTest::addColumn<QString>("op");
        QTest::addColumn<QString>("how");
        QTest::addColumn<bool>("refused");
        for (const char* op : {"rewrite", "append", "delete", "activation", "new category", "read"})
            for (const char* how : {"renamed over", "written over in place"})
                QTest::addRow("%s, %s", op, how)
                    << QString::fromLatin1(op) << QString::fromLatin1(how) << true;
        QTest::addRow("purge, renamed over") << u"purge"_qs << u"renamed over"_qs << false;
    }
    void aChangeGoesOnlyToTheFileThatWasLoaded() {
        QFETCH(QString, op);
        QFETCH(QString, how);
        QFETCH(bool, refused);
        FixtureMacro a, b, c, x, y, z;
        b.nickname = "B";
        c.nickname = "C";
        x.nickname = "his first";
        y.nickname = "his second";
        z.nickname = "his third";
        z.deleted = 1;
        const QString p = env->loaded(validFile({a, b, c}));
        int handled = 0;
        env->file.setReplacedHandler([&] { ++handled; });
        // The loaded file's own changes keep it the file loaded.
        QVERIFY(env->file.SetMacroActive(2, false));
        QVERIFY(env->file.SetMacroActive(2, true));

        const QByteArray his = validFile({x, y, z});
        if (how == u"renamed over") {
            QVERIFY(writeAll(env->path(u"his.vxm"_qs), his));
            QCOMPARE(::rename(QFile::encodeName(env->path(u"his.vxm"_qs)).constData(),
                              QFile::encodeName(p).constData()),
                     0);
        } else {
            QVERIFY(writeAll(p, his));
        }
        MacroRecord read{};
        read.Nickname = std::string_view("read before");
        const auto change = [&] {
            MacroRecord record{};
            record.Nickname = std::string_view("mine");
            if (op == u"read")
                return env->file.ReadMacro(1, read);
            if (op == u"rewrite")
                return env->file.WriteMacro(1, record);
            if (op == u"append") {
                env->share->MacroCount = env->share->MacroCount + 1;
                return env->file.WriteMacro(-1, record);
            }
            if (op == u"delete")
                return env->file.DeleteMacro(1, true);
            if (op == u"activation")
                return env->file.SetMacroActive(1, false);
            if (op == u"new category") {
                CategoryRec category{};
                category.Name = std::string_view("Mine");
                return env->file.AddCategory(category) != 0;
            }
            return env->file.PurgeMacroFile();
        };
        QCOMPARE(change(), !refused);
        if (!refused) {
            VX_COMPARE_BYTES(readAll(p), validFile({x, y}));
            QCOMPARE(handled, 0);
            QVERIFY(env->boxes.shown().empty());
            return;
        }
        VX_COMPARE_BYTES(readAll(p), his);
        QCOMPARE(handled, 1);
        QCOMPARE(env->boxes.shown().size(), std::size_t(1));
        const QString outcome = op == u"read" ? u"Nothing was read from it; the file will be read again."_qs
                                              : u"The change was not saved; the file will be read again."_qs;
        QCOMPARE(env->lastBox(),
                 u"The macro file, \""_qs + p + u"\", was replaced since it was opened."_qs + kLB + outcome);
        QCOMPARE(int(env->share->MacroCount), 3); // an append gives its slot back
        QCOMPARE(env->folderEntries(), QStringList{u"m.vxm"_qs});
        QCOMPARE(read.Nickname.view(), std::string_view(op == u"read" ? "" : "read before"));
        // Until the file is read again, each try is refused without another word.
        QVERIFY(!change());
        VX_COMPARE_BYTES(readAll(p), his);
        QCOMPARE(handled, 1);
        QCOMPARE(env->boxes.shown().size(), std::size_t(1));

        // Read again, the file takes the change and gives its own records.
        QVERIFY(env->file.LoadMacroIndex(p.toStdString()));
        QCOMPARE(env->config->Nickname[0], std::string("his first"));
        QVERIFY(change());
        QCOMPARE(handled, 1);
        if (op == u"read")
            QCOMPARE(read.Nickname.view(), std::string_view("his first"));
    }

    // A read that finds another file at the path which the shared file's lock accounts for (another
    // instance's change) reads nothing and leaves the telling and the reading again to that handling.
    void aReplacementTheLockAccountsForIsNotTold_data() {
        QTest::addColumn<bool>("accounted");
        QTest::addRow("another instance's change") << true;
        QTest::addRow("nothing the lock knows of") << false;
    }
    void aReplacementTheLockAccountsForIsNotTold() {
        QFETCH(bool, accounted);
        FixtureMacro a, x;
        x.nickname = "his first";
        const QString p = env->loaded(validFile({a}));
        int handled = 0, asked = 0;
        env->file.setReplacedHandler([&] { ++handled; });
        env->file.setSharedChangeCheck([&] {
            ++asked;
            return accounted;
        });
        MacroRecord r{};
        QVERIFY(env->file.ReadMacro(1, r)); // the file loaded: the lock is not asked
        QCOMPARE(asked, 0);
        QVERIFY(writeAll(env->path(u"his.vxm"_qs), validFile({x})));
        QCOMPARE(::rename(QFile::encodeName(env->path(u"his.vxm"_qs)).constData(),
                          QFile::encodeName(p).constData()),
                 0);
        QVERIFY(!env->file.ReadMacro(1, r));
        QCOMPARE(r.Nickname.view(), std::string_view());
        QCOMPARE(asked, 1);
        QCOMPARE(handled, accounted ? 0 : 1);
        QCOMPARE(env->boxes.shown().size(), std::size_t(accounted ? 0 : 1));
    }

    void purgeDropsOnlyRecordsDeletedForGood() {
        FixtureMacro keep, inBin, gone, last;
        keep.nickname = "keep";
        inBin.nickname = "in bin";
        inBin.recycle = 1;
        gone.nickname = "gone";
        gone.deleted = 1;
        last.nickname = "last";
        const std::vector<std::pair<QByteArray, std::int32_t>> cats{{"Cat", 1}, {"Dog", 2}};
        FileBytes f;
        f.bytes = validFile({keep, inBin, gone, last}, cats);
        f.raw(f.bytes.size(), QByteArray(40, 'T')); // bytes behind the last record, as a shrunk table leaves
        f.u32(6, static_cast<std::uint32_t>(f.bytes.size()));
        const QString p = env->loaded(f.bytes);
        QVERIFY(env->file.PurgeMacroFile());
        VX_COMPARE_BYTES(readAll(p), validFile({keep, inBin, last}, cats));
        QVERIFY(env->file.LoadMacroIndex(p.toStdString()));
        QCOMPARE(int(env->share->MacroCount), 3);
        QCOMPARE(env->config->Nickname[2], std::string("last"));
        // Nothing to drop: the same content.
        QVERIFY(env->file.PurgeMacroFile());
        VX_COMPARE_BYTES(readAll(p), validFile({keep, inBin, last}, cats));
        QCOMPARE(env->folderEntries(), QStringList{QStringLiteral("m.vxm")});
    }

    void errorMessages_data() {
        QTest::addColumn<QString>("setup");
        QTest::addColumn<QString>("op");
        QTest::addColumn<QString>("text"); // %1 is the file name
        QTest::addColumn<QString>("caption");
        const QString missing = u"The file, \"%1\", does not exist."_qs + kLB;
        const QString corrupt = u"The file, \"%1\", is corrupted."_qs + kLB;
        const auto io = [](const char* action, const char* message, int code) {
            return QStringLiteral("The following error occurred while attempting to %1:")
                       .arg(QLatin1String(action)) +
                   kLB + QLatin1String(message) + kLB + QStringLiteral("Error Code: %1").arg(code);
        };
        const QString vexaro = QStringLiteral("Vexaro");
        QTest::addRow("missing, read")
            << u"missing"_qs << u"read"_qs << missing + u"Cannot continue loading the macro."_qs << vexaro;
        QTest::addRow("missing, write")
            << u"missing"_qs << u"write"_qs << missing + u"Cannot save the macro."_qs << vexaro;
        QTest::addRow("missing, delete")
            << u"missing"_qs << u"delete"_qs << missing + u"Cannot delete the macro."_qs << vexaro;
        QTest::addRow("missing, category") << u"missing"_qs << u"category"_qs
                                           << missing + u"Cannot continue modifying the macro."_qs << vexaro;
        QTest::addRow("missing, order")
            << u"missing"_qs << u"order"_qs << missing + u"Cannot continue modifying macro."_qs << vexaro;
        QTest::addRow("missing, active")
            << u"missing"_qs << u"active"_qs
            << missing + u"Cannot change the activation status of the macro."_qs << vexaro;
        QTest::addRow("missing, index")
            << u"missing"_qs << u"index"_qs << missing + u"Cannot continue loading the macros."_qs << vexaro;
        QTest::addRow("missing, categories") << u"missing"_qs << u"categories"_qs
                                             << missing + u"Cannot continue loading categories"_qs << vexaro;
        QTest::addRow("missing, restore")
            << u"missing"_qs << u"restore"_qs << io("restore the macro", "No such file or directory", 2)
            << vexaro;
        QTest::addRow("missing, purge")
            << u"missing"_qs << u"purge"_qs << io("purge the file", "No such file or directory", 2) << vexaro;
        QTest::addRow("missing, save categories")
            << u"missing"_qs << u"save categories"_qs
            << io("save the categories", "No such file or directory", 2) << vexaro;
        QTest::addRow("read-only, write") << u"read-only"_qs << u"write"_qs
                                          << u"The file, \"%1\", is currently marked as read-only."_qs + kLB +
                                                 u"The macro cannot be saved."_qs
                                          << u"Error"_qs;
        QTest::addRow("read-only, delete")
            << u"read-only"_qs << u"delete"_qs
            << u"The file, \"%1\", is marked as read-only."_qs + kLB + u"The macro cannot be deleted."_qs
            << u"Error"_qs;
        QTest::addRow("read-only, active")
            << u"read-only"_qs << u"active"_qs << io("change the activation status", "Permission denied", 13)
            << vexaro;
        QTest::addRow("read-only, read works") << u"read-only"_qs << u"read"_qs << QString() << QString();
        QTest::addRow("corrupt, read")
            << u"corrupt"_qs << u"read"_qs << corrupt + u"Cannot continue loading the specified macro."_qs
            << vexaro;
        QTest::addRow("corrupt, write")
            << u"corrupt"_qs << u"write"_qs << corrupt + u"Cannot continue saving the specified macro."_qs
            << vexaro;
        QTest::addRow("corrupt, delete")
            << u"corrupt"_qs << u"delete"_qs << corrupt + u"Cannot continue deleting the specified macro."_qs
            << vexaro;
        QTest::addRow("corrupt, restore")
            << u"corrupt"_qs << u"restore"_qs
            << corrupt + u"Cannot continue restoring the specified macro."_qs << vexaro;
        QTest::addRow("corrupt, category")
            << u"corrupt"_qs << u"category"_qs
            << corrupt + u"Cannot continue modifying the specified macro."_qs << vexaro;
        QTest::addRow("corrupt, order")
            << u"corrupt"_qs << u"order"_qs << corrupt + u"Cannot continue modifying the specified macro."_qs
            << vexaro;
        QTest::addRow("corrupt, active")
            << u"corrupt"_qs << u"active"_qs << corrupt + u"Cannot continue modifying the specified macro."_qs
            << vexaro;
        // A header that fails is the file's corruption, never an error number of the system.
        QTest::addRow("corrupt, purge")
            << u"corrupt"_qs << u"purge"_qs << corrupt + u"Cannot continue purging the file."_qs << vexaro;
        QTest::addRow("corrupt, categories")
            << u"corrupt"_qs << u"categories"_qs << corrupt + u"Cannot continue loading the categories."_qs
            << vexaro;
        QTest::addRow("corrupt, save categories")
            << u"corrupt"_qs << u"save categories"_qs
            << corrupt + u"Cannot continue saving the categories."_qs << vexaro;
        QTest::addRow("written by another, read")
            << u"locked for writing"_qs << u"read"_qs
            << io("load the macro", "Resource temporarily unavailable", 11) << vexaro;
        QTest::addRow("read by another, write")
            << u"locked for reading"_qs << u"write"_qs
            << io("save the macro", "Resource temporarily unavailable", 11) << vexaro;
        QTest::addRow("read by another, read works")
            << u"locked for reading"_qs << u"read"_qs << QString() << QString();
        QTest::addRow("written by another, index")
            << u"locked for writing"_qs << u"index"_qs
            << io("load the hotkey file", "Resource temporarily unavailable", 11) << vexaro;
    }
    void errorMessages() {
        QFETCH(QString, setup);
        QFETCH(QString, op);
        QFETCH(QString, text);
        QFETCH(QString, caption);
        FixtureMacro m;
        const QByteArray good = validFile({m, m});
        const QString p = env->loaded(good);
        QByteArray before = good;
        std::optional<LockedFile> held;
        if (setup == QLatin1String("missing")) {
            QVERIFY(QFile::remove(p));
            before.clear();
        } else if (setup == QLatin1String("read-only")) {
            QVERIFY(::chmod(p.toLocal8Bit().constData(), 0444) == 0);
        } else if (setup == QLatin1String("corrupt")) {
            FileBytes f;
            f.bytes = good;
            f.u32(6, 99);
            before = f.bytes;
            QVERIFY(writeAll(p, before));
        } else {
            held = LockedFile::open(p.toStdString(), setup == QLatin1String("locked for writing")
                                                         ? FileAccess::ExclusiveWrite
                                                         : FileAccess::SharedRead);
        }
        MacroRecord r = toRecord(m);
        const std::map<QString, std::function<bool()>> ops{
            {QStringLiteral("read"),
             [&] {
                 return env->file.ReadMacro(1, r);
             }},
            {QStringLiteral("write"),
             [&] {
                 return env->file.WriteMacro(1, r);
             }},
            {QStringLiteral("delete"),
             [&] {
                 return env->file.DeleteMacro(1, false);
             }},
            {QStringLiteral("restore"),
             [&] {
                 return env->file.RestoreMacro(1);
             }},
            {QStringLiteral("category"),
             [&] {
                 return env->file.SetMacroCategory(1, 3);
             }},
            {QStringLiteral("order"),
             [&] {
                 return env->file.SetMacroDragOrder(1, 3);
             }},
            {QStringLiteral("active"),
             [&] {
                 return env->file.SetMacroActive(1, false);
             }},
            {QStringLiteral("purge"),
             [&] {
                 return env->file.PurgeMacroFile();
             }},
            {QStringLiteral("index"),
             [&] {
                 return env->file.LoadMacroIndex(p.toStdString());
             }},
            {QStringLiteral("categories"),
             [&] {
                 return env->file.LoadCategories();
             }},
            {QStringLiteral("save categories"),
             [&] {
                 return env->file.SaveCategories();
             }},
        };
        const bool ok = ops.at(op)();
        if (text.isEmpty()) {
            QVERIFY(ok);
            QVERIFY(env->boxes.shown().empty());
            return;
        }
        QVERIFY(!ok);
        QCOMPARE(env->boxes.shown().size(), std::size_t(1));
        QCOMPARE(env->lastBox(), text.contains(QLatin1String("%1")) ? text.arg(p) : text);
        QCOMPARE(QString::fromStdString(env->boxes.shown().back().caption), caption);
        QCOMPARE(env->boxes.shown().back().flags & mb::IconMask, mb::IconError);
        VX_COMPARE_BYTES(readAll(p), before);
        held.reset();
        QCOMPARE(env->folderEntries().size(), before.isEmpty() ? 0 : 1);
    }
};

QTEST_GUILESS_MAIN(TestMacroFile)
#include "tst_macro_file.moc"
