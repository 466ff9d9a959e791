// Listing a file to import from (the reader chosen by what the file holds, deleted records left out, the
// 500 limit), reading its records as current ones, telling one file by any name, and writing an export
// file, checked against files written byte by byte.

#include "store/hot_keys.h"
#include "store/macro_transfer.h"
#include "tests/store/macro_file_fixture.h"

#include <QDir>
#include <QFile>
#include <QTest>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

using namespace vx;
using namespace vx::test;

namespace {

QByteArray oldFile(int records) {
    FileBytes f;
    for (int i = 0; i < records; ++i)
        putOldMacro(f, i, "Old " + QByteArray::number(i + 1), static_cast<std::uint16_t>(i % 700), 1, "Notes",
                    "text " + QByteArray::number(i + 1));
    return f.bytes;
}

std::vector<int> recordsOf(const ImportListing& listing) {
    std::vector<int> records;
    for (const ImportEntry& e : listing.entries)
        records.push_back(e.record);
    return records;
}

} // namespace

class TestMacroTransfer : public QObject {
    Q_OBJECT

    QTemporaryDir dir;

    QString write(const QString& name, const QByteArray& bytes) {
        const QString path = dir.filePath(name);
        writeAll(path, bytes);
        return path;
    }

private slots:
    void currentFileListsWhatIsNotDeletedFromItsOwnPlaces() {
        std::vector<FixtureMacro> macros(5);
        for (int i = 0; i < 5; ++i) {
            macros[i].nickname = "Macro " + QByteArray::number(i + 1);
            macros[i].hotKey = static_cast<std::uint16_t>(10 + i);
        }
        macros[1].recycle = 1;
        macros[3].deleted = 1;
        macros[4].scope = 2;
        macros[4].title = "A window title longer than twenty";
        const QString path = write(u"c.vxm"_qs, validFile(macros, {{"Work", 1}}));

        const ImportListing listing = listMacroFile(path.toStdString());
        QVERIFY(!listing.error);
        QCOMPARE(listing.version, 3001);
        QCOMPARE(recordsOf(listing), (std::vector<int>{1, 3, 5}));
        QCOMPARE(listing.entries[1].nickname, std::string("Macro 3"));
        QCOMPARE(listing.entries[2].hotKey, std::uint16_t(14));
        QCOMPARE(listing.entries[2].scope, std::uint16_t(2));
        QCOMPARE(listing.entries[2].winTitle, std::string("A window title longe"));

        std::string error;
        const auto source = ImportSource::open(path.toStdString(), listing.version, error);
        QVERIFY2(source, error.c_str());
        const auto record = source->read(5, error);
        QVERIFY(record);
        QCOMPARE(record->Nickname.str(), std::string("Macro 5"));
        QCOMPARE(record->text(), std::string_view("Hello"));
    }

    // The reader follows the file's first bytes: its name promises nothing.
    void theReaderIsChosenByContentNotByName_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("version");
        QTest::addColumn<int>("listed");
        QTest::addColumn<QString>("error");
        const QByteArray current = validFile({FixtureMacro{}, FixtureMacro{}});
        QTest::addRow("current as .vx2") << u"a.vx2"_qs << current << 3001 << 2 << QString();
        QTest::addRow("older as .vxm") << u"b.vxm"_qs << oldFile(3) << 2000 << 3 << QString();
        QTest::addRow("current, other extension") << u"c.bak"_qs << current << 3001 << 2 << QString();
        QTest::addRow("text file") << u"d.vxm"_qs << QByteArray("just some text\n") << -1 << 0
                                   << u"Not a recognized file type"_qs;
        QTest::addRow("another version")
            << u"e.vxm"_qs << headerBytes(18, 0, 0, 3002).bytes << -1 << 0 << u"Wrong file version"_qs;
        QByteArray damaged = current;
        damaged.chop(100);
        QTest::addRow("cut short") << u"f.vxm"_qs << damaged << -1 << 0 << u"The file may be corrupt"_qs;
        QTest::addRow("empty older file") << u"g.vx2"_qs << QByteArray() << 2000 << 0 << QString();
    }
    void theReaderIsChosenByContentNotByName() {
        QFETCH(QString, name);
        QFETCH(QByteArray, bytes);
        QFETCH(int, version);
        QFETCH(int, listed);
        QFETCH(QString, error);
        const ImportListing listing = listMacroFile(write(name, bytes).toStdString());
        QCOMPARE(listing.version, version);
        QCOMPARE(int(listing.entries.size()), listed);
        QCOMPARE(QString::fromStdString(listing.error.value_or(std::string())), error);
    }

    void olderRecordsAreListedAndConvertedWhole() {
        FileBytes f;
        putOldMacro(f, 0, "First", 5, 1, "Any", "one");
        putOldMacro(f, 1, "Second", kTimedMacroCode, 2, "Editor window title", "two");
        const QString path = write(u"old.vx2"_qs, f.bytes);
        const ImportListing listing = listMacroFile(path.toStdString());
        QCOMPARE(recordsOf(listing), (std::vector<int>{1, 2}));
        QCOMPARE(listing.entries[1].hotKey, kTimedMacroCode);
        QCOMPARE(listing.entries[1].winTitle, std::string("Editor window title"));

        std::string error;
        const auto source = ImportSource::open(path.toStdString(), 2000, error);
        QVERIFY(source);
        const auto record = source->read(2, error);
        QVERIFY(record);
        QCOMPARE(record->Nickname.str(), std::string("Second"));
        QCOMPARE(record->text(), std::string_view("two"));
        QCOMPARE(record->Enabled, std::uint8_t(1));
        QVERIFY(!source->read(3, error)); // past the end
    }

    void aListingStopsAtFiveHundredWithWhatItRead() {
        const ImportListing listing = listMacroFile(write(u"many.vx2"_qs, oldFile(503)).toStdString());
        QCOMPARE(int(listing.entries.size()), 500);
        QCOMPARE(listing.entries.back().record, 500);
        QCOMPARE(listing.error.value_or(std::string()), std::string("The file holds more than 500 macros."));
    }

    // A file that changed between the listing and the import is not read as what it was.
    void aSourceRefusesAFileThatChangedItsKind() {
        const QString path = write(u"x.vxm"_qs, validFile({FixtureMacro{}}));
        std::string error;
        QVERIFY(!ImportSource::open(path.toStdString(), 2000, error));
        QVERIFY(!error.empty());
        writeAll(path, "garbage");
        QVERIFY(!ImportSource::open(path.toStdString(), 3001, error));
        QCOMPARE(error, std::string("Not a recognized file type"));
        QVERIFY(!ImportSource::open(dir.filePath(u"missing.vxm"_qs).toStdString(), 3001, error));
    }

    void oneFileIsKnownByEveryNameThatLeadsToIt() {
        const QString file = write(u"one.vxm"_qs, "x");
        const QString other = write(u"other.vxm"_qs, "x");
        const QString symlink = dir.filePath(u"link.vxm"_qs);
        const QString hardLink = dir.filePath(u"hard.vxm"_qs);
        QVERIFY(QFile::link(file, symlink));
        QCOMPARE(::link(QFile::encodeName(file).constData(), QFile::encodeName(hardLink).constData()), 0);
        QVERIFY(sameFile(file.toStdString(), symlink.toStdString()));
        QVERIFY(sameFile(hardLink.toStdString(), file.toStdString()));
        QVERIFY(sameFile(dir.path().toStdString() + "/./one.vxm", file.toStdString()));
        QVERIFY(!sameFile(file.toStdString(), other.toStdString()));
        QVERIFY(!sameFile(dir.filePath(u"none.vxm"_qs).toStdString(), file.toStdString()));
    }

    void anExportFileHoldsTheRecordsAndNoCategories() {
        std::vector<FixtureMacro> macros(3);
        macros[0].nickname = "A";
        macros[1].nickname = "B";
        macros[1].category = 7;
        macros[2].nickname = "C";
        macros[2].hotKey = kTimedMacroCode;
        std::vector<MacroRecord> records;
        for (const FixtureMacro& m : macros)
            records.push_back(toRecord(m));
        const QString path = dir.filePath(u"export.vxm"_qs);
        std::string error;
        QVERIFY(writeExportFile(path.toStdString(), records, error));
        const QByteArray written = readAll(path);
        QCOMPARE(written.size(), 18 + 3 * 5207);
        VX_COMPARE_BYTES(written, validFile(macros)); // categories of the records kept, none in the file
    }

    // Copies of the target left by exports that were killed go with the next export to it; copies of
    // other files, and a copy whose writer is still at work, stay.
    void anExportRemovesTheStaleCopiesOfItsTarget() {
        const QDir folder(dir.filePath(u"stale"_qs));
        QVERIFY(folder.mkpath(u"."_qs));
        const QString stale = folder.filePath(u".team.export.vxm.0123456789abcdef.tmp"_qs);
        const QString held = folder.filePath(u".team.export.vxm.fedcba9876543210.tmp"_qs);
        const QString other = folder.filePath(u".other.vxm.0123456789abcdef.tmp"_qs);
        for (const QString& name : {stale, held, other})
            QVERIFY(writeAll(name, "part of an export"));
        const UniqueFd writer(::open(held.toLocal8Bit().constData(), O_RDWR | O_CLOEXEC));
        QVERIFY(writer && ::flock(writer.get(), LOCK_EX) == 0);

        std::string error;
        const std::vector<MacroRecord> one{toRecord(FixtureMacro{})};
        QVERIFY(writeExportFile(folder.filePath(u"team.export.vxm"_qs).toStdString(), one, error));
        QStringList entries = folder.entryList(QDir::Files | QDir::Hidden);
        entries.sort();
        QCOMPARE(entries, QStringList({u".other.vxm.0123456789abcdef.tmp"_qs,
                                       u".team.export.vxm.fedcba9876543210.tmp"_qs, u"team.export.vxm"_qs}));
    }

    // A link at the name may be another user's, leading to a file of the user's: it is refused, stays a
    // link, and the file it leads to is untouched; a failure leaves what was there.
    void anExportRefusesALinkAndFailsWithoutDamage() {
        const QString target = write(u"target.vxm"_qs, "old");
        const QString link = dir.filePath(u"to-target.vxm"_qs);
        QVERIFY(QFile::link(target, link));
        std::string error;
        const std::vector<MacroRecord> one{toRecord(FixtureMacro{})};
        QVERIFY(!writeExportFile(link.toStdString(), one, error));
        QCOMPARE(error, std::string("The file is a symbolic link, which Vexaro does not follow."));
        QVERIFY(QFileInfo(link).isSymLink());
        QCOMPARE(readAll(target), QByteArray("old"));

        QVERIFY(!writeExportFile(dir.filePath(u"no/such/folder/x.vxm"_qs).toStdString(), one, error));
        QCOMPARE(error, std::string("No such file or directory"));
    }
};

QTEST_GUILESS_MAIN(TestMacroTransfer)
#include "tst_macro_transfer.moc"
