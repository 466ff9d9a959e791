// Opening a macro file with the user's answers scripted: missing, invalid, read-only, older,
// unrecognised and corrupt files, at start-up and later; and the conversion of the older format.

#include "store/file_mode_warning.h"
#include "store/macro_file.h"
#include "store/old_macro_format.h"
#include "tests/store/macro_file_fixture.h"
#include "tests/support/scripted_file_dialogs.h"
#include "tests/support/scripted_message_boxes.h"
#include "tests/support/unprivileged.h"

#include <QFileInfo>
#include <QTest>

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <memory>

using namespace vx;
using namespace vx::test;

namespace {

const QString kLB = QStringLiteral("\n\r");
const QString kSelect = QStringLiteral("Would you like to select a new file?");
const QString kAskConvert = u"The file you are attempting to load is an older version."_qs + kLB +
                            u"In order to use this file, it will be necessary to convert"_qs + kLB +
                            u"it to the latest format."_qs + kLB + kLB +
                            u"Do you want to continue using this file?"_qs;
const QString kOfferBackup =
    QStringLiteral("Would you like to backup your file before beginning the conversion process?");

// An older 5141-byte record, field by field at its offsets.
struct OldFixture {
    FileBytes f;
    OldFixture() { f.fill(5141); }
    OldFixture& nick(const QByteArray& s) { return f.str(0, s), *this; }
    OldFixture& title(const QByteArray& s) { return f.str(51, s), *this; }
    OldFixture& text(const QByteArray& s) { return f.raw(90, s).u8(90 + s.size(), 0), *this; }
    OldFixture& u8(qsizetype at, std::uint8_t v) { return f.u8(at, v), *this; }
    OldFixture& u16(qsizetype at, std::uint16_t v) { return f.u16(at, v), *this; }
    OldMacroRecord record() const {
        OldMacroRecord r;
        std::memcpy(r.bytes.data(), f.bytes.constData(), r.bytes.size());
        return r;
    }
};

QByteArray oldFile(int records) {
    QByteArray bytes;
    for (int i = 1; i <= records; ++i)
        bytes += OldFixture()
                     .nick(QByteArray("old") + QByteArray::number(i))
                     .text(QByteArray("text ") + QByteArray::number(i))
                     .u16(82, 7)
                     .u16(84, 1)
                     .u8(86, 1)
                     .f.bytes;
    return bytes;
}

double realAt(const MacroRecord& r, std::size_t offset) {
    double v;
    std::memcpy(&v, reinterpret_cast<const std::uint8_t*>(&r) + offset, sizeof v);
    return v;
}
std::uint32_t u32At(const MacroRecord& r, std::size_t offset) {
    std::uint32_t v;
    std::memcpy(&v, reinterpret_cast<const std::uint8_t*>(&r) + offset, sizeof v);
    return v;
}
std::uint8_t u8At(const MacroRecord& r, std::size_t offset) {
    return reinterpret_cast<const std::uint8_t*>(&r)[offset];
}

} // namespace

class TestMacroOpen : public QObject {
    Q_OBJECT

    std::unique_ptr<MacroFileEnv> env;
    std::unique_ptr<ScriptedFileDialogs> dialogs;

    static QByteArray named(const char* nickname) {
        FixtureMacro m;
        m.nickname = nickname;
        return validFile({m});
    }

private slots:
    void init() {
        env = std::make_unique<MacroFileEnv>();
        dialogs = std::make_unique<ScriptedFileDialogs>();
    }
    void cleanup() {
        dialogs.reset();
        env.reset();
    }

    void openLoop_data() {
        QTest::addColumn<QString>("setup");
        QTest::addColumn<bool>("atStartup");
        QTest::addColumn<bool>("skipReadOnly");
        QTest::addColumn<QList<int>>("answers");
        QTest::addColumn<QStringList>("chosen"); // files the dialogs return, "" for a cancelled dialog
        QTest::addColumn<QStringList>("texts");  // %1 is the name opened
        QTest::addColumn<int>("result");
        QTest::addColumn<QString>("current");  // the current file afterwards
        QTest::addColumn<QString>("nickname"); // the first macro of the index afterwards

        const int loaded = int(OpenResult::Loaded), cancelled = int(OpenResult::Cancelled),
                  ends = int(OpenResult::EndProgram);
        const QString create =
            u"The file,\"%1\", does not exist."_qs + kLB + u"Would you like to create it?"_qs;
        const QString readOnly = u"This file is marked as read-only."_qs + kLB + kLB + kSelect;
        const QString turnOff = QStringLiteral("Would you like to turn off this file's read-only flag?");
        const QString unknown =
            u"The specified file, \"%1\", is not a recognized file format."_qs + kLB + kLB + kSelect;
        const QString corrupt =
            u"The file, \"%1\", is corrupted."_qs + kLB + u"Cannot continue loading the macros."_qs;
        const QString sameBackup = QStringLiteral("You cannot back up the file into the same location.");
        const QString ending = QStringLiteral("Vexaro cannot run without a macro file and will now end.");
        using L = QList<int>;
        using S = QStringList;

        QTest::addRow("missing, Yes creates and loads") << u"missing"_qs << false << false << L{IDYES} << S{}
                                                        << S{create} << loaded << u"new.vxm"_qs << u""_qs;
        QTest::addRow("missing, No, then Cancel")
            << u"missing"_qs << false << false << L{IDNO, IDCANCEL} << S{}
            << S{create, create + kLB + kLB + kSelect} << cancelled << u"previous.vxm"_qs << u"previous"_qs;
        // At start-up there is no file to keep: declining another file falls back on the default file,
        // and Cancel ends the program with a word.
        QTest::addRow("missing at start-up, declined: the default file")
            << u"missing"_qs << true << false << L{IDNO, IDNO} << S{}
            << S{create, create + kLB + kLB + kSelect} << loaded << u"default.vxm"_qs << u"default"_qs;
        QTest::addRow("missing at start-up, declined: the default file made afresh")
            << u"missing, no default"_qs << true << false << L{IDNO, IDNO} << S{}
            << S{create, create + kLB + kLB + kSelect} << loaded << u"default.vxm"_qs << u""_qs;
        QTest::addRow("missing at start-up, Cancel ends with a word")
            << u"missing"_qs << true << false << L{IDNO, IDCANCEL, IDOK} << S{}
            << S{create, create + kLB + kLB + kSelect, ending} << ends << u"previous.vxm"_qs
            << u"previous"_qs;
        QTest::addRow("the default file unusable at start-up, declined: ends with a word")
            << u"default unrecognised"_qs << true << false << L{IDNO, IDOK} << S{} << S{unknown, ending}
            << ends << u"previous.vxm"_qs << u"previous"_qs;
        QTest::addRow("missing folder cannot be made: no second offer to create")
            << u"cannot create"_qs << false << false << L{IDYES, IDOK} << S{}
            << S{create, u"The following error occurred while attempting to create the file, \"%1\":"_qs +
                             kLB + u"Not a directory"_qs}
            << cancelled << u"previous.vxm"_qs << u"previous"_qs;
        QTest::addRow("a folder is no macro file and is not created")
            << u"folder"_qs << false << false << L{IDYES} << S{u"other.vxm"_qs} << S{unknown} << loaded
            << u"other.vxm"_qs << u"other"_qs;
        QTest::addRow("a folder at start-up, declined: the default file")
            << u"folder"_qs << true << false << L{IDNO} << S{} << S{unknown} << loaded << u"default.vxm"_qs
            << u"default"_qs;
        QTest::addRow("a pipe is refused without waiting on it")
            << u"pipe"_qs << false << false << L{IDCANCEL} << S{} << S{unknown} << cancelled
            << u"previous.vxm"_qs << u"previous"_qs;
        // A link that loops is there and cannot be reached: it is no file to offer for creation.
        QTest::addRow("a link that loops is named, not offered for creation")
            << u"loop"_qs << false << false << L{IDNO} << S{}
            << S{u"The file, \"%1\", cannot be opened:"_qs + kLB + u"Too many levels of symbolic links"_qs +
                 kLB + kLB + kSelect}
            << cancelled << u"previous.vxm"_qs << u"previous"_qs;
        QTest::addRow("a path of another system is ignored for the default file")
            << u"foreign"_qs << true << false << L{IDOK} << S{}
            << S{u"The macro file, \"%1\", is not a full path and was ignored."_qs + kLB +
                 u"Vexaro uses \"%2\" instead."_qs}
            << loaded << u"default.vxm"_qs << u"default"_qs;
        QTest::addRow("a path of another system, no default file yet: made afresh")
            << u"foreign, no default"_qs << true << false << L{IDOK} << S{}
            << S{u"The macro file, \"%1\", is not a full path and was ignored."_qs + kLB +
                 u"Vexaro uses \"%2\" instead."_qs}
            << loaded << u"default.vxm"_qs << u""_qs;
        QTest::addRow("only an extension, another file chosen")
            << u"only extension"_qs << false << false << L{IDYES} << S{u"other.vxm"_qs}
            << S{u"The filename, \"%1\", is invalid."_qs + kLB + kLB + kSelect} << loaded << u"other.vxm"_qs
            << u"other"_qs;
        QTest::addRow("blank name, Cancel") << u"blank"_qs << false << false << L{IDCANCEL} << S{}
                                            << S{u"The filename, \"\", is invalid."_qs + kLB + kLB + kSelect}
                                            << cancelled << u"previous.vxm"_qs << u"previous"_qs;
        QTest::addRow("read-only, dialog cancelled, flag turned off")
            << u"read-only"_qs << false << false << L{IDYES, IDYES} << S{u""_qs} << S{readOnly, turnOff}
            << loaded << u"ro.vxm"_qs << u"ro"_qs;
        QTest::addRow("read-only, No at start-up keeps the flag")
            << u"read-only"_qs << true << false << L{IDNO, IDNO} << S{} << S{readOnly, turnOff} << loaded
            << u"ro.vxm"_qs << u"ro"_qs;
        QTest::addRow("read-only, No later cancels")
            << u"read-only"_qs << false << false << L{IDNO} << S{} << S{readOnly} << cancelled
            << u"previous.vxm"_qs << u"previous"_qs;
        QTest::addRow("read-only, another file chosen")
            << u"read-only"_qs << false << false << L{IDYES} << S{u"other.vxm"_qs} << S{readOnly} << loaded
            << u"other.vxm"_qs << u"other"_qs;
        QTest::addRow("read-only test skipped")
            << u"read-only"_qs << false << true << L{} << S{} << S{} << loaded << u"ro.vxm"_qs << u"ro"_qs;
        QTest::addRow("older format converted after a backup")
            << u"older"_qs << false << false << L{IDYES, IDYES} << S{u"backup.bak"_qs}
            << S{kAskConvert, kOfferBackup} << loaded << u"old.VXM"_qs << u"old1"_qs;
        QTest::addRow("older format converted without a backup")
            << u"older"_qs << true << false << L{IDYES, IDNO} << S{} << S{kAskConvert, kOfferBackup} << loaded
            << u"old.VXM"_qs << u"old1"_qs;
        QTest::addRow("older format declined, then Cancel")
            << u"older"_qs << false << false << L{IDNO, IDCANCEL} << S{} << S{kAskConvert, kSelect}
            << cancelled << u"previous.vxm"_qs << u"previous"_qs;
        QTest::addRow("older format, Cancel at start-up ends")
            << u"older"_qs << true << false << L{IDCANCEL, IDOK} << S{} << S{kAskConvert, ending} << ends
            << u"previous.vxm"_qs << u"previous"_qs;
        QTest::addRow("older format with more macros than a file holds: told once")
            << u"older, too many"_qs << false << false << L{IDYES, IDNO, IDOK} << S{}
            << S{kAskConvert, kOfferBackup,
                 u"The file, \"%1\", holds 501 macros."_qs + kLB +
                     u"A macro file holds at most 500 macros, so it cannot be converted."_qs}
            << cancelled << u"previous.vxm"_qs << u"previous"_qs;
        QTest::addRow("backup question cancelled: converted, open cancelled")
            << u"older"_qs << false << false << L{IDYES, IDCANCEL} << S{} << S{kAskConvert, kOfferBackup}
            << cancelled << u"previous.vxm"_qs << u"previous"_qs;
        QTest::addRow("backup question cancelled at start-up ends")
            << u"older"_qs << true << false << L{IDYES, IDCANCEL, IDOK} << S{}
            << S{kAskConvert, kOfferBackup, ending} << ends << u"previous.vxm"_qs << u"previous"_qs;
        QTest::addRow("backup into the file itself refused")
            << u"older"_qs << false << false << L{IDYES, IDYES, IDOK, IDNO} << S{u"old.vx2"_qs}
            << S{kAskConvert, kOfferBackup, sameBackup, kOfferBackup} << loaded << u"old.VXM"_qs
            << u"old1"_qs;
        // A name in a folder others write may hold a link to a file of the user's: never written through.
        QTest::addRow("backup onto a link refused: not converted")
            << u"older, backup a link"_qs << false << false << L{IDYES, IDYES, IDOK} << S{u"backup.bak"_qs}
            << S{kAskConvert, kOfferBackup,
                 u"The following error occurred while attempting to convert the file:"_qs + kLB +
                     u"The backup file, \"%3\", is a symbolic link, which Vexaro does not follow."_qs}
            << cancelled << u"previous.vxm"_qs << u"previous"_qs;
        QTest::addRow("older format, converted name taken")
            << u"older, name taken"_qs << false << false << L{IDYES, IDNO} << S{}
            << S{kAskConvert, kOfferBackup} << loaded << u"old (2).VXM"_qs << u"old1"_qs;
        QTest::addRow("unrecognised, Cancel at start-up ends")
            << u"unrecognised"_qs << true << false << L{IDCANCEL, IDOK} << S{} << S{unknown, ending} << ends
            << u"previous.vxm"_qs << u"previous"_qs;
        QTest::addRow("unrecognised at start-up, declined: the default file")
            << u"unrecognised"_qs << true << false << L{IDNO} << S{} << S{unknown} << loaded
            << u"default.vxm"_qs << u"default"_qs;
        QTest::addRow("unrecognised, Cancel later")
            << u"unrecognised"_qs << false << false << L{IDCANCEL} << S{} << S{unknown} << cancelled
            << u"previous.vxm"_qs << u"previous"_qs;
        QTest::addRow("wrong version, another file chosen")
            << u"wrong version"_qs << false << false << L{IDYES} << S{u"other.vxm"_qs} << S{unknown} << loaded
            << u"other.vxm"_qs << u"other"_qs;
        QTest::addRow("corrupt later, previous file stays")
            << u"corrupt"_qs << false << false << L{IDOK} << S{} << S{corrupt} << cancelled
            << u"previous.vxm"_qs << u"previous"_qs;
        QTest::addRow("corrupt at start-up, another file chosen")
            << u"corrupt"_qs << true << false << L{IDOK, IDYES} << S{u"other.vxm"_qs} << S{corrupt, kSelect}
            << loaded << u"other.vxm"_qs << u"other"_qs;
    }
    void openLoop() {
        QFETCH(QString, setup);
        const bool noDefault = setup.endsWith(QLatin1String(", no default"));
        setup.remove(QLatin1String(", no default"));
        QFETCH(bool, atStartup);
        QFETCH(bool, skipReadOnly);
        QFETCH(QList<int>, answers);
        QFETCH(QStringList, chosen);
        QFETCH(QStringList, texts);
        QFETCH(int, result);
        QFETCH(QString, current);
        QFETCH(QString, nickname);

        QVERIFY(writeAll(env->path(QStringLiteral("previous.vxm")), named("previous")));
        QVERIFY(env->file.LoadMacroIndex(env->path(QStringLiteral("previous.vxm")).toStdString()));
        QVERIFY(writeAll(env->path(QStringLiteral("other.vxm")), named("other")));
        const QString defaultFile = env->path(QStringLiteral("default.vxm"));
        QVERIFY(writeAll(defaultFile, named("default")));
        env->file.setDefaultFileName(defaultFile.toStdString());
        if (noDefault)
            QVERIFY(QFile::remove(defaultFile));
        QString name;
        QByteArray original;
        if (setup == QLatin1String("missing")) {
            name = env->path(QStringLiteral("new.vxm"));
        } else if (setup == QLatin1String("only extension")) {
            name = QStringLiteral(".vxm");
        } else if (setup == QLatin1String("blank")) {
            name = QStringLiteral("   ");
        } else if (setup == QLatin1String("read-only")) {
            name = env->path(QStringLiteral("ro.vxm"));
            original = named("ro");
            QVERIFY(writeAll(name, original));
            QVERIFY(::chmod(name.toLocal8Bit().constData(), 0444) == 0);
        } else if (setup == QLatin1String("default unrecognised")) {
            name = defaultFile;
            original = QByteArray(777, '\x7f');
            QVERIFY(writeAll(name, original));
        } else if (setup == QLatin1String("cannot create")) {
            name = env->path(QStringLiteral("previous.vxm/new.vxm"));
        } else if (setup == QLatin1String("folder")) {
            name = env->path(QStringLiteral("folder.vxm"));
            QVERIFY(QDir().mkpath(name));
        } else if (setup == QLatin1String("loop")) {
            name = env->path(QStringLiteral("loop.vxm"));
            QVERIFY(::symlink("loop.vxm", name.toLocal8Bit().constData()) == 0);
        } else if (setup == QLatin1String("pipe")) {
            name = env->path(QStringLiteral("pipe.vxm"));
            QVERIFY(::mkfifo(name.toLocal8Bit().constData(), 0600) == 0);
        } else if (setup == QLatin1String("foreign")) {
            name = QStringLiteral("C:\\Corvane Software\\key.vxm");
        } else if (setup.startsWith(QLatin1String("older"))) {
            name = env->path(QStringLiteral("old.vx2"));
            original = oldFile(setup.endsWith(QLatin1String("too many")) ? 501 : 2);
            QVERIFY(writeAll(name, original));
            if (setup.endsWith(QLatin1String("taken")))
                QVERIFY(writeAll(env->path(QStringLiteral("old.VXM")), named("existing")));
            if (setup.endsWith(QLatin1String("backup a link"))) {
                QVERIFY(writeAll(env->path(QStringLiteral("notes.txt")), "mine"));
                QVERIFY(QFile::link(env->path(QStringLiteral("notes.txt")),
                                    env->path(QStringLiteral("backup.bak"))));
            }
        } else if (setup == QLatin1String("unrecognised")) {
            name = env->path(QStringLiteral("junk.vxm"));
            original = QByteArray(777, '\x7f');
            QVERIFY(writeAll(name, original));
        } else if (setup == QLatin1String("wrong version")) {
            name = env->path(QStringLiteral("v.vxm"));
            original = headerBytes(18, 0, 0, 2999).bytes;
            QVERIFY(writeAll(name, original));
        } else if (setup == QLatin1String("corrupt")) {
            name = env->path(QStringLiteral("bad.vxm"));
            FileBytes f;
            f.bytes = named("bad");
            f.u32(6, 18);
            original = f.bytes;
            QVERIFY(writeAll(name, original));
        }
        for (const int a : answers)
            env->boxes.setNextAnswer(a);
        for (const QString& c : chosen) {
            if (c.isEmpty())
                dialogs->setNextCancel();
            else
                dialogs->setNextFileName(env->path(c).toStdString());
        }

        int saves = 0;
        const OpenResult r =
            env->file.OpenMacroFile(name.toStdString(), skipReadOnly, atStartup, [&] { ++saves; });

        QStringList shown;
        for (const ShownBox& b : env->boxes.shown())
            shown << QString::fromStdString(b.text);
        QStringList expected;
        for (QString t : texts)
            expected << t.replace(QLatin1String("%1"), name)
                            .replace(QLatin1String("%2"), defaultFile)
                            .replace(QLatin1String("%3"), env->path(QStringLiteral("backup.bak")));
        QCOMPARE(shown, expected);
        QCOMPARE(env->boxes.unanswered(), 0);
        for (const ShownBox& b : env->boxes.shown()) {
            QCOMPARE(QString::fromStdString(b.caption), QStringLiteral("Vexaro"));
            // Questions ask with the question icon; everything else is a notice with an OK button.
            const bool question = b.text.back() == '?';
            QCOMPARE((b.flags & mb::IconMask) == mb::IconQuestion, question);
            QVERIFY(question ? (b.flags & mb::ButtonMask) == mb::YesNo ||
                                   (b.flags & mb::ButtonMask) == mb::YesNoCancel
                             : (b.flags & mb::ButtonMask) == mb::Ok);
        }
        QCOMPARE(int(r), result);
        QCOMPARE(saves, result == int(OpenResult::Loaded) ? 1 : 0);
        QCOMPARE(QString::fromStdString(env->config->CurrentFile), env->path(current));
        QCOMPARE(QString::fromStdString(env->config->Nickname[0]), nickname);
        for (const FileDialogRequest& d : dialogs->shown()) {
            const bool backup = d.kind == FileDialogRequest::Kind::Save;
            QCOMPARE(d.title, std::string(backup ? "Select Backup File" : "Select New File"));
            QCOMPARE(d.filter,
                     std::string(
                         backup
                             ? "Vexaro 2.x Files (*.vx2)|*.vx2|Backup Files (*.bak)|*.bak|All Files (*.*)|*.*"
                             : "Vexaro Files (*.vxm)|*.vxm|All Files (*.*)|*.*"));
        }

        // What the answers did to the files.
        const QString tag = QString::fromLatin1(QTest::currentDataTag());
        if (setup == QLatin1String("missing"))
            QCOMPARE(QFileInfo::exists(name), current == QLatin1String("new.vxm"));
        if (current == QLatin1String("new.vxm"))
            QCOMPARE(readAll(name), headerBytes(18, 0, 0).bytes);
        if (noDefault)
            QCOMPARE(readAll(defaultFile), headerBytes(18, 0, 0).bytes);
        if (setup == QLatin1String("read-only"))
            QCOMPARE(QFileInfo(name).permission(QFileDevice::WriteOwner),
                     tag.contains(QLatin1String("turned off")));
        if (setup.startsWith(QLatin1String("older"))) {
            const bool converted =
                QFileInfo::exists(env->path(QStringLiteral("old.VXM"))) && !QFileInfo::exists(name);
            QCOMPARE(converted, answers[0] == IDYES && !(atStartup && answers[1] == IDCANCEL) &&
                                    !setup.endsWith(QLatin1String("too many")) &&
                                    !setup.endsWith(QLatin1String("backup a link")));
            if (!converted)
                QCOMPARE(readAll(name), original);
            if (tag.contains(QLatin1String("after a backup")))
                QCOMPARE(readAll(env->path(QStringLiteral("backup.bak"))), original);
            if (setup.endsWith(QLatin1String("taken")))
                QCOMPARE(readAll(env->path(QStringLiteral("old.VXM"))), named("existing"));
            if (setup.endsWith(QLatin1String("backup a link"))) {
                QCOMPARE(readAll(env->path(QStringLiteral("notes.txt"))), QByteArray("mine"));
                QVERIFY(QFileInfo(env->path(QStringLiteral("backup.bak"))).isSymLink());
            }
        }
        if (setup == QLatin1String("unrecognised") || setup == QLatin1String("wrong version") ||
            setup == QLatin1String("corrupt") || setup == QLatin1String("default unrecognised"))
            QCOMPARE(readAll(name), original);
        if (setup == QLatin1String("folder"))
            QVERIFY(QFileInfo(name).isDir());
        if (setup == QLatin1String("loop"))
            QCOMPARE(QFileInfo(name).symLinkTarget(), env->path(QStringLiteral("loop.vxm")));
        if (setup == QLatin1String("foreign"))
            QVERIFY(!QFileInfo::exists(name)); // nothing of that name in the current folder
        if (setup == QLatin1String("cannot create"))
            QCOMPARE(env->folderEntries().size(), 3);
        QCOMPARE(readAll(env->path(QStringLiteral("previous.vxm"))), named("previous"));
    }

    // Who else may change the file: a file or a folder others may write, or that another user (not
    // root) owns, is told once, naming the file or its folder and the fix; the group writes a shared
    // file in network mode by design (and one member owns it), and a private group is the owner alone.
    // The file opens all the same.
    void othersWhoMayWriteTheFileAreToldOnce_data() {
        QTest::addColumn<int>("fileMode");
        QTest::addColumn<int>("folderMode");
        QTest::addColumn<bool>("networkMode");
        QTest::addColumn<bool>("privateGroup");
        QTest::addColumn<QString>("fileOwner");   // another user's name; empty: the user's own
        QTest::addColumn<QString>("folderOwner"); // the same for the folder
        QTest::addColumn<QString>("names");       // what the warning names: %1 the file, %2 the folder
        QTest::addColumn<QString>("fix");         // the warning's last line; empty: no warning
        const QString copy = u"To keep it yours alone, open a copy of it in a folder of your own."_qs;
        const auto row = [](const char* tag, int fileMode, int folderMode, bool networkMode,
                            bool privateGroup, const QString& fileOwner, const QString& folderOwner,
                            const QString& names, const QString& fix) {
            QTest::addRow("%s", tag) << fileMode << folderMode << networkMode << privateGroup << fileOwner
                                     << folderOwner << names << fix;
        };
        row("0644", 0644, 0755, false, false, {}, {}, {}, {});
        row("0600 in a private folder", 0600, 0700, false, false, {}, {}, {}, {});
        row("0664 in network mode", 0664, 0775, true, false, {}, {}, {}, {});
        row("0664 of a private group", 0664, 0755, false, true, {}, {}, {}, {});
        row("0664 of a shared group alone", 0664, 0755, false, false, {}, {}, u"%1"_qs,
            u"chmod go-w \"%1\""_qs);
        row("0666 alone", 0666, 0755, false, false, {}, {}, u"%1"_qs, u"chmod go-w \"%1\""_qs);
        row("0666 in network mode", 0666, 0775, true, false, {}, {}, u"%1"_qs, u"chmod o-w \"%1\""_qs);
        row("folder 0777", 0644, 0777, false, false, {}, {}, u"%2"_qs, u"chmod go-w \"%2\""_qs);
        row("folder 1777: nobody can replace the file", 0644, 01777, false, false, {}, {}, {}, {});
        row("0644 of another user in his folder", 0644, 0755, false, false, u"bob"_qs, u"bob"_qs, u"%1"_qs,
            copy);
        row("0666 of another user", 0666, 0755, false, false, u"bob"_qs, {}, u"%1"_qs, copy);
        row("the user's 0600 in another user's folder", 0600, 0755, false, false, {}, u"bob"_qs, u"%2"_qs,
            copy);
        row("another user's shared file in network mode", 0664, 0775, true, false, u"bob"_qs, u"bob"_qs, {},
            {});
    }
    void othersWhoMayWriteTheFileAreToldOnce() {
        QFETCH(int, fileMode);
        QFETCH(int, folderMode);
        QFETCH(bool, networkMode);
        QFETCH(bool, privateGroup);
        QFETCH(QString, fileOwner);
        QFETCH(QString, folderOwner);
        QFETCH(QString, names);
        QFETCH(QString, fix);
        const std::string file = "/home/ann/key.vxm", folder = "/home/ann";
        const WriterFacts facts{mode_t(fileMode), mode_t(folderMode), privateGroup, fileOwner.toStdString(),
                                folderOwner.toStdString()};
        const std::optional<OthersMayWrite> warning = othersMayWriteWarning(file, folder, facts, networkMode);
        QCOMPARE(warning.has_value(), !fix.isEmpty());
        if (warning) {
            // Only a copy mends what belongs to another user.
            QCOMPARE(warning->anotherUsers, fix.startsWith(u"To keep it yours alone, open a copy"_qs));
            const auto paths = [&](QString text) {
                return text.replace(u"%1"_qs, QString::fromStdString(file))
                    .replace(u"%2"_qs, QString::fromStdString(folder));
            };
            const QString text = QString::fromStdString(warning->text);
            const QString owner = names == QLatin1String("%1") ? fileOwner : folderOwner;
            const QString headline = text.section(kLB, 0, 0);
            QVERIFY2(headline.contains(u"\""_qs + paths(names) + u"\""_qs), qPrintable(text));
            QVERIFY2(owner.isEmpty() ? !headline.contains(u"another user"_qs)
                                     : headline.contains(u"belongs to another user ("_qs + owner + u")"_qs),
                     qPrintable(text));
            QVERIFY2(text.endsWith(kLB + paths(fix)), qPrintable(text));
        }
    }

    // Through the open: a file anybody may write is told at its first open, not at the next.
    void aFileAnybodyMayWriteIsToldAtItsFirstOpen() {
        const QString name = env->path(QStringLiteral("open.vxm"));
        QVERIFY(writeAll(name, named("open")));
        QVERIFY(::chmod(name.toLocal8Bit().constData(), 0666) == 0);
        QCOMPARE(env->file.OpenMacroFile(name.toStdString(), false, false, {}), OpenResult::Loaded);
        QCOMPARE(env->file.OpenMacroFile(name.toStdString(), false, false, {}), OpenResult::Loaded);
        QCOMPARE(env->boxes.shown().size(), std::size_t(1));
        QVERIFY(env->lastBox().startsWith(u"The macro file, \""_qs + name +
                                          u"\", can be changed by other users."_qs));
        QCOMPARE(env->boxes.shown().front().flags, mb::Ok | mb::IconWarning);
        QCOMPARE(QString::fromStdString(env->config->Nickname[0]), QStringLiteral("open"));
        // A save keeps the mode the user gave the file; it never widens a narrower one either.
        QVERIFY(::chmod(name.toLocal8Bit().constData(), 0600) == 0);
        MacroRecord record{};
        QVERIFY(env->file.ReadMacro(1, record));
        QVERIFY(env->file.WriteMacro(1, record));
        struct stat st {};
        QVERIFY(::stat(name.toLocal8Bit().constData(), &st) == 0);
        QCOMPARE(int(st.st_mode & 07777), 0600);
        QCOMPARE(env->boxes.shown().size(), std::size_t(1));
    }

    // Through the open, on files of real owners: another user's file in his folder is told at its
    // first open, naming him; root's file opened by another user is not (root may change anything).
    void aFileOfAnotherUserIsToldAtItsFirstOpen_data() {
        QTest::addColumn<bool>("rootsFile"); // else a file of nobody's, opened by root
        QTest::addColumn<QString>("told");   // %1 the file; empty: no warning
        QTest::addRow("another user's 0644 file in his folder")
            << false << u"The macro file, \"%1\", belongs to another user (nobody)."_qs;
        QTest::addRow("root's 0644 file, opened by another user") << true << QString();
    }
    void aFileOfAnotherUserIsToldAtItsFirstOpen() {
        QFETCH(bool, rootsFile);
        QFETCH(QString, told);
        if (::geteuid() != 0)
            QSKIP("only root can give a file to another user");
        const struct passwd* nobody = ::getpwnam("nobody");
        QVERIFY(nobody);
        QVERIFY(::chmod(env->dir.path().toLocal8Bit().constData(), 0755) == 0);
        const QString folder = env->path(QStringLiteral("his"));
        QVERIFY(QDir().mkpath(folder));
        const QString name = folder + QStringLiteral("/his.vxm");
        QVERIFY(writeAll(name, named("his")));
        QVERIFY(::chmod(name.toLocal8Bit().constData(), 0644) == 0);
        if (!rootsFile)
            for (const QString& path : {folder, name})
                QVERIFY(::chown(path.toLocal8Bit().constData(), nobody->pw_uid, nobody->pw_gid) == 0);
        const auto open = [&] {
            const bool loaded =
                env->file.OpenMacroFile(name.toStdString(), false, false, {}) == OpenResult::Loaded &&
                env->file.OpenMacroFile(name.toStdString(), false, false, {}) == OpenResult::Loaded &&
                env->config->Nickname[0] == "his";
            if (!loaded)
                return 1;
            // The warnings of who may change the file, among what else an open tells (a folder the user
            // cannot write).
            std::vector<ShownBox> warnings;
            for (const ShownBox& box : env->boxes.shown())
                if (box.text.find("belongs to another user") != std::string::npos ||
                    box.text.find("other users") != std::string::npos)
                    warnings.push_back(box);
            if (told.isEmpty())
                return warnings.empty() ? 0 : 2;
            if (warnings.size() != 1 ||
                !QString::fromStdString(warnings[0].text).startsWith(QString(told).arg(name) + kLB) ||
                warnings[0].flags != (mb::Ok | mb::IconWarning)) {
                qWarning("told: %s", warnings.empty() ? "nothing" : warnings[0].text.c_str());
                return 3;
            }
            return 0;
        };
        const int code = rootsFile ? runUnprivileged(open) : open();
        if (code == kCannotDropRights)
            QSKIP("running as root without the right to become another user");
        QCOMPARE(code, 0);
    }

    // Files the user may read but not change: one of another user that is marked read-only (its flag
    // cannot be turned off), and a writable one in a folder the user cannot write (every change puts a
    // new copy there). Both are told at the open; neither is changed.
    void filesTheUserCannotChange_data() {
        QTest::addColumn<QString>("setup");
        QTest::addColumn<QList<int>>("answers");
        QTest::addColumn<QStringList>("texts"); // %1 the file, %2 its folder
        QTest::addColumn<int>("result");
        const QString readOnly = u"This file is marked as read-only."_qs + kLB + kLB + kSelect;
        QTest::addRow("read-only flag of another user's file")
            << u"theirs"_qs << QList<int>{IDYES, IDYES, IDOK}
            << QStringList{readOnly, u"Would you like to turn off this file's read-only flag?"_qs,
                           u"The read-only flag of the file, \"%1\", could not be turned off:"_qs + kLB +
                               u"Operation not permitted"_qs}
            << int(OpenResult::Cancelled);
        QTest::addRow("writable file in a folder that is not")
            << u"folder"_qs << QList<int>{IDOK}
            << QStringList{u"The folder, \"%2\", cannot be written."_qs + kLB +
                           u"The macros of \"%1\" can be played, but no change to them can be saved."_qs}
            << int(OpenResult::Loaded);
    }
    void filesTheUserCannotChange() {
        QFETCH(QString, setup);
        QFETCH(QList<int>, answers);
        QFETCH(QStringList, texts);
        QFETCH(int, result);
        // Open to the user the test drops to.
        QVERIFY(::chmod(env->dir.path().toLocal8Bit().constData(), 0755) == 0);
        const QString previous = env->path(QStringLiteral("previous.vxm"));
        QVERIFY(writeAll(previous, named("previous")));
        const QString folder = env->path(QStringLiteral("locked"));
        QVERIFY(QDir().mkpath(folder));
        const QString shared = env->path(QStringLiteral("shared"));
        QVERIFY(QDir().mkpath(shared));
        QVERIFY(::chmod(shared.toLocal8Bit().constData(), 0777) == 0); // everybody's folder
        const QString name = setup == QLatin1String("theirs") ? shared + QStringLiteral("/theirs.vxm")
                                                              : folder + QStringLiteral("/macros.vxm");
        const QByteArray original = named("kept");
        QVERIFY(writeAll(name, original));
        if (setup == QLatin1String("theirs")) {
            QVERIFY(::chmod(name.toLocal8Bit().constData(), 0444) == 0);
        } else if (::geteuid() == 0) {
            // The user's own file, writable by him alone, in a folder he cannot write.
            const struct passwd* nobody = ::getpwnam("nobody");
            QVERIFY(nobody);
            QVERIFY(::chown(name.toLocal8Bit().constData(), nobody->pw_uid, nobody->pw_gid) == 0);
        }
        QStringList expected;
        for (QString t : texts)
            expected << t.replace(QLatin1String("%1"), name).replace(QLatin1String("%2"), folder);

        const int code = runUnprivileged([&] {
            if (!env->file.LoadMacroIndex(previous.toStdString()))
                return 10;
            for (const int a : answers)
                env->boxes.setNextAnswer(a);
            dialogs->setNextCancel();
            const int opened = int(env->file.OpenMacroFile(name.toStdString(), false, false, {}));
            QStringList shown;
            for (const ShownBox& b : env->boxes.shown())
                shown << QString::fromStdString(b.text);
            if (opened != result) {
                qWarning() << opened << shown;
                return 11;
            }
            if (shown != expected) {
                qWarning() << shown;
                return 12;
            }
            const QString current = QString::fromStdString(env->config->CurrentFile);
            if (current != (result == int(OpenResult::Loaded) ? name : previous))
                return 13;
            if (result != int(OpenResult::Loaded))
                return 0;
            // Saving and deleting say the file cannot be changed, instead of failing in the folder.
            env->boxes.clear();
            MacroRecord record{};
            if (env->file.WriteMacro(1, record) || env->file.DeleteMacro(1, false))
                return 14;
            const QString saved = u"The file, \""_qs + name + u"\", is currently marked as read-only."_qs +
                                  kLB + u"The macro cannot be saved."_qs;
            const QString deleted = u"The file, \""_qs + name + u"\", is marked as read-only."_qs + kLB +
                                    u"The macro cannot be deleted."_qs;
            if (env->boxes.shown().size() != 2 ||
                QString::fromStdString(env->boxes.shown()[0].text) != saved ||
                QString::fromStdString(env->boxes.shown()[1].text) != deleted)
                return 15;
            return 0;
        });
        if (code == kCannotDropRights)
            QSKIP("running as root without the right to become another user");
        QCOMPARE(code, 0);
        QCOMPARE(readAll(name), original);
        QCOMPARE(QFileInfo(name).dir().entryList(QDir::Files | QDir::Hidden).size(), 1); // no copy of it
    }

    void convertsOlderRecordFields() {
        OldFixture old;
        old.nick("Nick").title("Window").text("Typed text").u16(82, 300).u16(84, 2).u8(86, 1).u8(87, 1);
        old.u16(88, 11).u8(5111, 1).u8(5091, 7);
        const MacroRecord r = ConvertOldRecord(old.record());
        QCOMPARE(r.Nickname.view(), std::string_view("Nick"));
        QCOMPARE(r.WindowTitle.view(), std::string_view("Window"));
        QCOMPARE(r.text(), std::string_view("Typed text"));
        QCOMPARE(int(r.HotKey), 300);
        QCOMPARE(int(r.Scope), 2);
        QCOMPARE(int(r.Enabled), 1);
        QCOMPARE(int(r.ClipboardMode), 1);
        QCOMPARE(int(r.Reserved), 11);
        QCOMPARE(int(r.TopMostOnly), 1);
        QCOMPARE(int(r.ScheduleKind), 7);
        QCOMPARE(int(r.InRecycleBin) + r.DeletedForGood + r.FrontWindowOnly, 0);
        QCOMPARE(std::uint32_t(r.ListPosition), 0u);
        QCOMPARE(std::uint32_t(r.CategoryId), 0u);
        // A length byte past its field is read as the field's length.
        old.u8(0, 200);
        QCOMPARE(ConvertOldRecord(old.record()).Nickname.view().size(), std::size_t(50));
    }

    void convertsOlderSchedules_data() {
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("hour");
        QTest::addColumn<bool>("pm");
        QTest::addColumn<QByteArray>("expected"); // the 16 bytes at 5100
        const auto block = [](const std::function<void(FileBytes&)>& fill) {
            FileBytes f;
            f.fill(16);
            fill(f);
            return f.bytes;
        };
        const auto real = [](double v) {
            return QByteArray(reinterpret_cast<const char*>(&v), 8);
        };
        // The older fields every row carries: minute 30, month 7, day 6, year 2001, intervals 15 and 9,
        // weekday 3 (Tuesday), daily flags Monday, Wednesday and Sunday.
        QTest::addRow("startup") << 0 << 3 << false << block([](FileBytes& f) { f.u8(0, 0x4F); });
        QTest::addRow("once, PM hour 3 is 15")
            << 1 << 3 << true
            << block([&](FileBytes& f) { f.raw(0, real((15 * 60 + 30) / 1440.0)).raw(8, real(37078.0)); });
        QTest::addRow("once, PM hour 12 stays 12")
            << 1 << 12 << true
            << block([&](FileBytes& f) { f.raw(0, real((12 * 60 + 30) / 1440.0)).raw(8, real(37078.0)); });
        QTest::addRow("hourly") << 2 << 3 << false << block([](FileBytes& f) { f.u32(0, 15).u32(4, 1); });
        QTest::addRow("daily") << 3 << 9 << false << block([&](FileBytes& f) {
            f.u8(0, 1).raw(1, real((9 * 60 + 30) / 1440.0)).u32(9, 6).u8(13, 0x01 | 0x02 | 0x08);
        });
        QTest::addRow("weekly") << 4 << 9 << false << block([&](FileBytes& f) {
            f.raw(0, real((9 * 60 + 30) / 1440.0)).u32(8, 1).u8(12, 2);
        });
        QTest::addRow("monthly") << 5 << 9 << false << block([&](FileBytes& f) {
            f.raw(0, real((9 * 60 + 30) / 1440.0)).u8(9, 6).u32(11, 1);
        });
        QTest::addRow("other") << 6 << 9 << false << block([](FileBytes& f) { f.u32(0, 9).u32(4, 0); });
        QTest::addRow("time out") << 7 << 9 << false << block([](FileBytes&) {});
        QTest::addRow("load file") << 8 << 9 << false << block([](FileBytes&) {});
    }
    void convertsOlderSchedules() {
        QFETCH(int, kind);
        QFETCH(int, hour);
        QFETCH(bool, pm);
        QFETCH(QByteArray, expected);
        OldFixture old;
        old.u8(5091, static_cast<std::uint8_t>(kind)).u8(5100, static_cast<std::uint8_t>(hour)).u8(5101, 30);
        old.u8(5102, 7).u8(5103, 6).u16(5108, 2001).u8(5110, pm ? 1 : 0);
        old.u8(5104, 15).u8(5105, 9).u8(5107, 3);
        old.u8(5093, 1).u8(5095, 1).u8(5099, 1); // Monday, Wednesday, Sunday
        const MacroRecord r = ConvertOldRecord(old.record());
        const QByteArray block(reinterpret_cast<const char*>(r.KindData.data()), 16);
        QCOMPARE(block.toHex(' '), expected.toHex(' '));
        QCOMPARE(int(r.ScheduleKind), kind);
        if (kind == 1)
            QCOMPARE(realAt(r, 5108), 37078.0); // 6 July 2001
        QCOMPARE(u8At(r, 5124) + u32At(r, 5157), 0u);
    }

    void convertsAFile() {
        const QString name = env->path(QStringLiteral("macros.vx2"));
        QVERIFY(writeAll(name, oldFile(3)));
        std::string converted = name.toStdString();
        QVERIFY(env->file.ConvertOldMacroFile(converted));
        QCOMPARE(QString::fromStdString(converted), env->path(QStringLiteral("macros.VXM")));
        QVERIFY(!QFileInfo::exists(name));
        const QByteArray bytes = readAll(env->path(QStringLiteral("macros.VXM")));
        QCOMPARE(bytes.left(18), headerBytes(18 + 3 * 5207, 0, 3).bytes);
        QCOMPARE(bytes.size(), 18 + 3 * 5207);
        const MacroRecord third = ConvertOldRecord(
            OldFixture().nick("old3").text("text 3").u16(82, 7).u16(84, 1).u8(86, 1).record());
        QCOMPARE(bytes.mid(fixtureRecordAt(0, 3)),
                 QByteArray(reinterpret_cast<const char*>(&third), sizeof third));
        QCOMPARE(env->folderEntries(), QStringList{QStringLiteral("macros.VXM")});

        // A ".vxm" file in the older format (an empty one is) keeps its name.
        const QString empty = env->path(QStringLiteral("empty.vxm"));
        QVERIFY(writeAll(empty, QByteArray()));
        std::string same = empty.toStdString();
        QVERIFY(env->file.ConvertOldMacroFile(same));
        QCOMPARE(QString::fromStdString(same), empty);
        QCOMPARE(readAll(empty), headerBytes(18, 0, 0).bytes);

        std::string missing = env->path(QStringLiteral("none.vx2")).toStdString();
        QVERIFY(!env->file.ConvertOldMacroFile(missing));
        QCOMPARE(QString::fromStdString(env->boxes.shown().back().text),
                 u"The file, \""_qs + env->path(QStringLiteral("none.vx2")) + u"\", does not exist."_qs +
                     kLB + u"Conversion cannot continue."_qs);
    }
};

QTEST_GUILESS_MAIN(TestMacroOpen)
#include "tst_macro_open.moc"
