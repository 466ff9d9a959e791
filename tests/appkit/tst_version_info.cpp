// The version block: found in ELF files of either width through sections or segments, refused where the
// file is damaged, and turned into the values, the flags text and the short version text.

#include "appkit/version_info.h"
#include "tests/support/elf_fixture.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace vx;
using test::Bytes;

// Registering Bytes as a metatype lets QTest::addColumn and QFETCH carry whole file images and
// blocks as row data.
Q_DECLARE_METATYPE(Bytes)

namespace {

// Five name and value pairs; blockRecords expects the parser to keep each of them, so its string
// count must equal this size.
const std::vector<std::pair<std::string, std::string>> kStrings = {{"CompanyName", "Corvane"},
                                                                   {"FileVersion", "3.5.1.210"},
                                                                   {"ProductName", "Vexaro"},
                                                                   {"Comments", "Macros"},
                                                                   {"LegalCopyright", "(C) Corvane"}};

// Version numbers 3, 5, 1, 210 with flags 0, the five strings and a four-byte icon that begins
// 0x89 'P' 'N' 'G'; a found note must equal these bytes exactly.
Bytes goodBlock() {
    return test::versionBlock(3, 5, 1, 210, 0, kStrings, {0x89, 'P', 'N', 'G'});
}

Bytes ourNote() {
    return test::note(kVersionNoteOwner, kVersionNoteType, goodBlock());
}

// Takes its own copy, so cutting it never touches the caller's image; a size below the current one
// drops the tail.
Bytes truncated(Bytes bytes, std::size_t size) {
    bytes.resize(size);
    return bytes;
}

// A failed open records the failure but QVERIFY returns only from this helper, so the caller goes
// on and reads whatever is at the path.
void writeFile(const QString& path, const Bytes& bytes) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<qint64>(bytes.size()));
}

} // namespace

class TestVersionInfo : public QObject {
    Q_OBJECT

private slots:
    void findsTheNoteOrRefuses_data() {
        QTest::addColumn<Bytes>("image");
        QTest::addColumn<bool>("found");
        // A build-id note of another owner placed ahead of ours, so the search has to step over a
        // whole foreign note to reach the version note.
        const Bytes buildId = test::note("GNU", 3, Bytes(20, 0xab));
        Bytes both = buildId;
        const Bytes ours = ourNote();
        both.insert(both.end(), ours.begin(), ours.end());
        const Bytes good = test::elfWithNotes(ours);

        QTest::addRow("64-bit, sections") << good << true;
        QTest::addRow("32-bit, sections") << test::elfWithNotes(ours, {.wide = false}) << true;
        QTest::addRow("64-bit, segments only") << test::elfWithNotes(ours, {.useSegments = true}) << true;
        QTest::addRow("32-bit, segments only")
            << test::elfWithNotes(ours, {.wide = false, .useSegments = true}) << true;
        QTest::addRow("after another note") << test::elfWithNotes(both) << true;
        QTest::addRow("only another note") << test::elfWithNotes(buildId) << false;
        QTest::addRow("another owner")
            << test::elfWithNotes(test::note("Vexarox", kVersionNoteType, goodBlock())) << false;
        QTest::addRow("another type")
            << test::elfWithNotes(test::note(kVersionNoteOwner, 1, goodBlock())) << false;
        QTest::addRow("not ELF") << Bytes(200, 'x') << false;
        Bytes bigEndian = good;
        // Byte 5 of the ELF identification is the data encoding; 2 marks a big-endian file, which
        // the reader refuses.
        bigEndian[5] = 2;
        QTest::addRow("big-endian") << bigEndian << false;
        // Sixty-four bytes is the size of a 64-bit ELF header, so nothing past the header is left.
        QTest::addRow("header only") << truncated(good, 64) << false;
        QTest::addRow("cut in the notes") << truncated(good, 64 + ours.size() / 2) << false;
        QTest::addRow("cut in the section table") << truncated(good, good.size() - 10) << false;
        QTest::addRow("note area outside the file")
            << test::elfWithNotes(ours, {.noteOffsetShift = 1u << 20}) << false;
        // In a little-endian note header bytes 4 to 7 hold the description size; 0xff 0xff 0xff
        // 0x7f makes it 0x7fffffff, far beyond the note area.
        Bytes hugeDesc = ours;
        hugeDesc[4] = 0xff;
        hugeDesc[5] = 0xff;
        hugeDesc[6] = 0xff;
        hugeDesc[7] = 0x7f;
        QTest::addRow("description past its area") << test::elfWithNotes(hugeDesc) << false;
        Bytes hugeName = ours;
        // Byte 3 is the high byte of the owner-name size, so it becomes at least 0x7f000000 while
        // the name bytes stay as they were.
        hugeName[3] = 0x7f;
        QTest::addRow("owner name past its area") << test::elfWithNotes(hugeName) << false;
    }
    void findsTheNoteOrRefuses() {
        QFETCH(Bytes, image);
        QFETCH(bool, found);
        const auto note = findVersionNote(BufferSource(image));
        QCOMPARE(note.has_value(), found);
        if (found)
            QVERIFY(*note == goodBlock());
    }

    void blockRecords() {
        const auto block = parseVersionBlock(goodBlock());
        QVERIFY(block);
        QVERIFY(block->hasFixed);
        // The fourth version number, the 210 that goodBlock was built with.
        QCOMPARE(block->numbers[3], std::uint16_t(210));
        QCOMPARE(block->strings.size(), kStrings.size());
        QCOMPARE(block->icon.size(), std::size_t(4));

        // A record of unknown type 99 with length 3, written as three data bytes and one filler
        // byte, placed ahead of the good block; the parser must skip it and still find all the
        // strings.
        Bytes unknown;
        test::putLe(unknown, 99, 4);
        test::putLe(unknown, 3, 4);
        unknown.insert(unknown.end(), {1, 2, 3, 0});
        const Bytes good = goodBlock();
        unknown.insert(unknown.end(), good.begin(), good.end());
        QCOMPARE(parseVersionBlock(unknown)->strings.size(), kStrings.size());

        Bytes overrun = goodBlock();
        overrun[4] = 200; // the fixed record claims 200 bytes
        // The claimed length runs past the block's end, and the parse must refuse rather than read
        // beyond it.
        QVERIFY(!parseVersionBlock(overrun));
    }

    void flagsText_data() {
        QTest::addColumn<quint32>("flags");
        QTest::addColumn<QString>("text");
        // No flag bits give an empty text with no trailing "version" word.
        QTest::addRow("none") << 0u << "";
        // Bits 1 and 2 are Test and Pre-release; 40 is 8 plus 32, Private and Special; 63 sets all
        // six bits, named in bit order.
        QTest::addRow("test and pre-release") << 3u << "Test, Pre-release version";
        QTest::addRow("private and special") << 40u << "Private, Special version";
        QTest::addRow("all") << 63u << "Test, Pre-release, Patched, Private, InfoInferred, Special version";
    }
    void flagsText() {
        QFETCH(quint32, flags);
        QFETCH(QString, text);
        QCOMPARE(QString::fromStdString(vx::flagsText(flags)), text);
    }

    void versionText_data() {
        QTest::addColumn<QString>("version");
        QTest::addColumn<QString>("text");
        QTest::addRow("empty") << ""
                               << "";
        QTest::addRow("release 0") << "3.5.0.7"
                                   << " v 3.5";
        QTest::addRow("release 1") << "3.5.1.7"
                                   << " v 3.5a";
        // Releases 1 to 24 become letters but skip l and o: 11 is k, 12 is m, 14 is p, and 24
        // lands on z.
        QTest::addRow("release 11") << "3.5.11.7"
                                    << " v 3.5k";
        QTest::addRow("release 12") << "3.5.12.7"
                                    << " v 3.5m";
        QTest::addRow("release 13") << "3.5.13.7"
                                    << " v 3.5n";
        QTest::addRow("release 14") << "3.5.14.7"
                                    << " v 3.5p";
        QTest::addRow("release 24") << "3.5.24.7"
                                    << " v 3.5z";
        // Past z the release is shown as a number after a dot.
        QTest::addRow("release 25") << "3.5.25.7"
                                    << " v 3.5.25";
        // A release of zero, below zero, not a number or missing adds nothing after major.minor.
        QTest::addRow("negative release") << "3.5.-2.7"
                                          << " v 3.5";
        QTest::addRow("blanks trimmed") << " 3 . 5 . 2 . 7"
                                        << " v 3.5b";
        QTest::addRow("non-numeric release") << "3.5.beta.7"
                                             << " v 3.5";
        QTest::addRow("no release part") << "3.5"
                                         << " v 3.5";
    }
    void versionText() {
        QFETCH(QString, version);
        QFETCH(QString, text);
        // An empty path gives an object with no file read, whose fields the test fills by hand;
        // only Major and Minor come from splitVersion.
        TVersionInfo info(std::filesystem::path{});
        info.FileVersion = version.toStdString();
        const auto parts = splitVersion(info.FileVersion);
        info.Major = parts[0];
        info.Minor = parts[1];
        QCOMPARE(QString::fromStdString(info.GetVersionText()), text);
    }

    void readsAFile() {
        QTemporaryDir dir;
        const QString path = dir.filePath(u"program"_qs);
        // Flags 8 | 32 should read back as "Private, Special version", and release 30 is past the
        // lettered range, so the short text ends in ".30".
        writeFile(path, test::elfWithNotes(test::note(kVersionNoteOwner, kVersionNoteType,
                                                      test::versionBlock(3, 5, 30, 9, 8 | 32,
                                                                         {{"FileVersion", "3.5.30.9"},
                                                                          {"ProductName", "Vexaro"},
                                                                          {"Comments", "Macros"}}))));
        TVersionInfo info(path.toStdString());
        QVERIFY(info.dataSize() > 0);
        QCOMPARE(info.ProductName, std::string("Vexaro"));
        QCOMPARE(info.Comments, std::string("Macros"));
        // CompanyName is absent from this block and has to read as empty.
        QCOMPARE(info.CompanyName, std::string());
        QCOMPARE(info.FlagsText, std::string("Private, Special version"));
        QCOMPARE(info.Major + "|" + info.Minor + "|" + info.Release + "|" + info.Build,
                 std::string("3|5|30|9"));
        QCOMPARE(info.GetVersionText(), std::string(" v 3.5.30"));

        // A different file reads everything again; one without a block reads empty.
        const QString plain = dir.filePath(u"plain"_qs);
        writeFile(plain, Bytes(100, 'x'));
        // The second file has no ELF header, so every field from the first read must be cleared,
        // not kept.
        info.setFileName(plain.toStdString());
        QCOMPARE(info.dataSize(), std::size_t(0));
        QCOMPARE(info.ProductName + info.FlagsText + info.Major + info.Build + info.GetVersionText(),
                 std::string());
    }

    // The build writes the block into this program: it reads back, and a cut copy of it reads empty.
    void thisProgramsOwnBlock() {
        const std::filesystem::path self = QCoreApplication::applicationFilePath().toStdString();
        TVersionInfo info(self);
        QCOMPARE(info.ProductName, std::string("Version Test"));
        QCOMPARE(info.InternalName, std::string("tst_version_info"));
        // The build stamps VX_VERSION with ".0" as the fourth part, so major.minor.release must
        // equal VX_VERSION.
        QCOMPARE(info.FileVersion, std::string(VX_VERSION) + ".0");
        // The stamped icon must hold more than eight bytes, and bytes 1 to 3 must spell PNG.
        QVERIFY(info.Icon.size() > 8 && info.Icon[1] == 'P' && info.Icon[2] == 'N' && info.Icon[3] == 'G');
        QCOMPARE(info.Major + "." + info.Minor + "." + info.Release, std::string(VX_VERSION));

        QTemporaryDir dir;
        const QString copy = dir.filePath(u"cut"_qs);
        QVERIFY(QFile::copy(QString::fromStdString(self.string()), copy));
        // Half the program cuts away whatever the reader needs past that point, and the copy must
        // then read as holding no block.
        QVERIFY(QFile::resize(copy, QFileInfo(copy).size() / 2));
        QCOMPARE(TVersionInfo(copy.toStdString()).dataSize(), std::size_t(0));
        // A path that does not exist gives an empty result instead of a failure.
        QCOMPARE(TVersionInfo("/no/such/program").dataSize(), std::size_t(0));
    }
};

// The GUI-less main builds a QCoreApplication, which applicationFilePath needs.
QTEST_GUILESS_MAIN(TestVersionInfo)
#include "tst_version_info.moc"
