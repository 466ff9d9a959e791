// Two users share one macro file in network mode: two vexaro programs, each on an X display of its own
// with a home of its own, on one shared folder, driven as the users drive them: the list, Modify, the
// editor, its Save and the way back to the list; the message boxes answered with Enter.
//
// Edits go to and fro: while one user has a macro open in the editor, the other is told the file is in
// use; once the editor is closed the other is told the file changed, and his program reloads it before
// his own edit. Every edit appends a numbered word to a macro's text, so a lost edit is a missing word.
// Now and then one user changes the probe macro and the other plays it by its hot key: the first press
// only reloads, the second types the new text. A holder killed with kill -9 has its lock taken over
// after the silence time, and the edit it saved is kept.
//
// VX_NETWORK_EDITS sets the number of edits (a few dozen by default; the full run uses 1000).

// Qt first: Xlib's macros (Bool, Status) break Qt headers included after it.
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include "store/lock_file.h"
#include "tests/e2e/support/test_macros.h"
#include "tests/e2e/support/vexaro_desktop.h"

#include <X11/keysym.h>

#include <memory>

using namespace vx;
using namespace vx::test;

namespace {

constexpr int kProbeRow = 0; // the list's first row in the order entered
constexpr int kNoteRows = 4; // rows 1..4: the notes the edits append to

// One user at one display.
struct Seat {
    QByteArray display;
    std::unique_ptr<VexaroDesktop> desktop;
    std::unique_ptr<VexaroUser> user;
    std::unique_ptr<VexaroProcess> vexaro;
    std::unique_ptr<TextTarget> target;
    QString name;

    // Programs and X clients started from here use this seat's display.
    void use() const { qputenv("DISPLAY", display); }
    XProbe& probe() const { return desktop->probe(); }
    void press(std::initializer_list<unsigned long> chord) const { probe().press(chord); }
    void type(const QString& text) const {
        for (const QChar c : text)
            press({static_cast<unsigned long>(c.toLatin1())}); // letters, digits and blanks: keysym = code
    }
    QString caption() const {
        const auto main = vexaro->mainWindow();
        return main ? main->title : QString();
    }
    bool editing() const { return caption().startsWith(QStringLiteral("Vexaro - HotKey Editor")); }
};

enum class Attempt { Editing, InUse, Changed, Nothing };

QByteArray fileBytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

class TestVexaroNetwork : public QObject {
    Q_OBJECT

    Seat ann, bob;
    QTemporaryDir shared;
    QString file;

    LockRec lockRecord() const {
        LockRec record;
        LockFile(LockFileName(file.toStdString())).ReadLockFile(record);
        return record;
    }

    bool startSeat(Seat& seat) {
        seat.use();
        seat.vexaro = std::make_unique<VexaroProcess>(
            *seat.user, QStringList{QStringLiteral("/F"), file, QStringLiteral("/N")});
        if (!seat.vexaro->waitUntilReady()) {
            qWarning("%s's vexaro did not come up: %s", qPrintable(seat.name),
                     qPrintable(seat.vexaro->output()));
            return false;
        }
        return waitFor([&] { return seat.vexaro->mainWindow().has_value(); }, 10000);
    }

    // The user selects a row of the list and presses Enter (Modify); then whatever his program shows.
    Attempt tryModify(Seat& seat, int row) {
        // The main window hides when another window takes the focus; the activation key brings it back.
        bool active = false;
        for (int attempt = 0; attempt < 3 && !active; ++attempt) {
            const auto main = seat.vexaro->mainWindow();
            active = main && seat.probe().activate(main->id);
            if (!active) {
                seat.press({XK_Control_L, XK_Up});
                waitFor([&] { return seat.vexaro->mainWindow().has_value(); }, 2000, 10);
            }
        }
        if (!active)
            return Attempt::Nothing;
        // The list has the keys (Tab would go on to the category tree); End and Home select, the arrows
        // move.
        seat.press({XK_End});
        seat.press({XK_Home});
        for (int i = 0; i < row; ++i)
            seat.press({XK_Down});
        seat.press({XK_Return});
        Attempt attempt = Attempt::Nothing;
        const qint64 pid = seat.vexaro->pid();
        waitFor(
            [&] {
                if (seat.editing())
                    attempt = Attempt::Editing;
                else if (seat.probe().findWindow(QStringLiteral("Error"), pid, true))
                    attempt = Attempt::InUse;
                else if (seat.probe().findWindow(QStringLiteral("Notice"), pid, true))
                    attempt = Attempt::Changed;
                return attempt != Attempt::Nothing;
            },
            10000, 10);
        if (attempt == Attempt::InUse || attempt == Attempt::Changed) {
            const QString title =
                attempt == Attempt::InUse ? QStringLiteral("Error") : QStringLiteral("Notice");
            const auto box = seat.desktop->activeDialog(title, pid);
            if (!box)
                return Attempt::Nothing;
            seat.press({XK_Return});
            if (!seat.desktop->dialogGone(title, pid))
                return Attempt::Nothing;
        }
        return attempt;
    }

    // Modify until the editor opens: a file changed by the other user is first reloaded.
    bool openEditor(Seat& seat, int row, bool expectChanged) {
        Attempt attempt = tryModify(seat, row);
        if (attempt == Attempt::Changed && expectChanged)
            attempt = tryModify(seat, row);
        if (attempt != Attempt::Editing)
            qWarning("%s: Modify gave %d (%s)", qPrintable(seat.name), int(attempt),
                     qPrintable(seat.probe().describeWindows()));
        return attempt == Attempt::Editing;
    }

    // In the open editor: the text box (Alt+Right), the word at its end (or in place of all with
    // replace), saved with Ctrl+S, then back to the list through View, HotKey Explorer.
    bool writeAndClose(Seat& seat, const QString& word, bool replace) {
        seat.press({XK_Alt_L, XK_Right});
        seat.press({XK_Control_L, static_cast<unsigned long>(replace ? XK_a : XK_End)});
        seat.type(replace ? word : QStringLiteral(" ") + word);
        seat.press({XK_Control_L, XK_s});
        if (!waitFor([&] { return fileBytes(file).contains(word.toLatin1()); }, 10000, 10)) {
            qWarning("%s's save of %s did not reach the file", qPrintable(seat.name), qPrintable(word));
            return false;
        }
        // View, HotKey Explorer; a user who sees the editor stay presses the keys again.
        bool closed = false;
        for (int attempt = 0; attempt < 3 && !closed; ++attempt) {
            seat.press({XK_Alt_L, XK_v});
            // The menu's window is not always told apart from others: give it a moment either way.
            waitFor([&] { return seat.probe().openMenu(seat.vexaro->pid()) != 0; }, 500, 10);
            seat.press({XK_e});
            closed = waitFor([&] { return seat.caption() == QStringLiteral("Vexaro - Explorer"); }, 2000, 10);
            if (!closed)
                seat.press({XK_Escape});
        }
        if (!closed) {
            qWarning("%s: the editor stays (%s)", qPrintable(seat.name),
                     qPrintable(seat.probe().describeWindows()));
            return false;
        }
        return waitFor([&] { return std::uint16_t(lockRecord().State) == kLockFree; }, 10000, 10);
    }

    // The user plays the probe macro in his text window: the first press reloads the file another user
    // changed and plays nothing, the second plays its new text.
    bool playProbe(Seat& seat, const QString& expected) {
        if (!seat.target->activate())
            return false;
        seat.press({XK_Control_L, XK_Alt_L, XK_Shift_L, XK_p});
        if (!seat.target->waitForText(QString(), 700).isEmpty()) {
            qWarning("%s: the first press after a change played", qPrintable(seat.name));
            return false;
        }
        seat.press({XK_Control_L, XK_Alt_L, XK_Shift_L, XK_p});
        const QString typed = seat.target->waitForText(expected, 3000);
        if (typed != expected)
            qWarning("%s typed \"%s\", not \"%s\"", qPrintable(seat.name), qPrintable(typed),
                     qPrintable(expected));
        seat.use();
        seat.target.reset(); // a fresh window for the next time
        seat.target = seat.desktop->newTarget(seat.name + QStringLiteral("'s notes"));
        return typed == expected;
    }

    bool writeTeamFile() {
        std::vector<TestMacro> macros = {{"Probe", "Ctrl+Alt+Shift+P", "probe"}};
        for (int note = 1; note <= kNoteRows; ++note)
            macros.push_back(
                {"Note " + std::to_string(note), "Ctrl+Alt+Shift+" + std::to_string(note), "note"});
        QFile::remove(QString::fromStdString(LockFileName(file.toStdString())));
        return writeMacroFile(file, macros);
    }

private slots:
    void initTestCase() {
        file = shared.filePath(QStringLiteral("team.vxm"));
        for (Seat* seat : {&ann, &bob}) {
            seat->name = seat == &ann ? QStringLiteral("Ann") : QStringLiteral("Bob");
            seat->desktop = std::make_unique<VexaroDesktop>();
            QVERIFY2(seat->desktop->ok(), qPrintable(seat->desktop->error()));
            seat->display = qgetenv("DISPLAY");
            seat->user = seat->desktop->newUser();
        }
        QVERIFY(ann.display != bob.display);
    }
    void init() {
        QVERIFY(writeTeamFile());
        for (Seat* seat : {&ann, &bob}) {
            QVERIFY(startSeat(*seat));
            seat->target = seat->desktop->newTarget(seat->name + QStringLiteral("'s notes"));
            QVERIFY(seat->target->ok());
        }
    }
    void cleanup() {
        for (Seat* seat : {&ann, &bob}) {
            seat->use();
            seat->target.reset();
            seat->vexaro.reset();
        }
    }
    void cleanupTestCase() {
        for (Seat* seat : {&ann, &bob}) {
            seat->use();
            seat->desktop.reset();
        }
    }

    void interleavedEditsKeepEveryEditAndHotKeysReloadTheOthersChanges() {
        bool ok = false;
        const int edits = qEnvironmentVariableIntValue("VX_NETWORK_EDITS", &ok);
        const int total = ok && edits > 0 ? edits : 12;
        const int probeEvery = std::max(4, total / 10);
        const auto wordOf = [](const Seat& seat, int number) {
            return (seat.name == u"Ann"_qs ? u"a"_qs : u"b"_qs) +
                   QString::number(number).rightJustified(4, u'0');
        };
        QStringList words; // appended to the notes, each once
        int saves = 0;
        QElapsedTimer timer;
        timer.start();
        for (int edit = 1; edit <= total; ++edit) {
            Seat& holder = edit % 2 ? ann : bob;
            Seat& other = edit % 2 ? bob : ann;
            const QByteArray where = "edit " + QByteArray::number(edit);
            const bool probe = edit % probeEvery == 0 || edit == total;
            const QString word = probe ? u"probe"_qs + QString::number(edit) : wordOf(holder, edit);
            // The holder last saw the file before the other's edit: his first Modify reloads it.
            QVERIFY2(openEditor(holder, probe ? kProbeRow : 1 + edit % kNoteRows, edit > 1), where);
            QCOMPARE(std::uint16_t(lockRecord().State), kLockInUse);
            // Meanwhile the other user is refused.
            QCOMPARE(tryModify(other, 1), Attempt::InUse);
            QVERIFY2(writeAndClose(holder, word, probe), where);
            ++saves;
            if (!probe) {
                words << word;
                continue;
            }
            // The other plays the probe: his hot key reloads the file, so his next Modify opens at once.
            QVERIFY2(playProbe(other, word), where);
            QVERIFY2(openEditor(other, 1, false), where);
            words << wordOf(other, total + edit);
            QVERIFY2(writeAndClose(other, words.back(), false), where);
            ++saves;
        }
        qInfo("%d edits (%d saves) in %lld ms", total, saves, timer.elapsed());

        // Every word of every edit is in the file, and nobody holds the lock.
        const QByteArray bytes = fileBytes(file);
        QStringList lost;
        for (const QString& word : words)
            if (!bytes.contains(word.toLatin1()))
                lost << word;
        QVERIFY2(lost.isEmpty(), qPrintable(lost.join(u' ')));
        const LockRec record = lockRecord();
        QCOMPARE(std::uint16_t(record.State), kLockFree);
        QCOMPARE(std::uint32_t(record.ChangeCounter), std::uint32_t(1 + saves));
    }

    // Somebody who may write the shared folder plants a link to another user's file as the lock file.
    // The user's first edit is refused with one message, and the file the link leads to keeps every
    // byte; no edit is made without the lock.
    void aLinkPlantedAsTheLockFileIsRefusedAndItsTargetKept() {
        QTemporaryDir home;
        const QString victim = home.filePath(QStringLiteral("notes.txt"));
        QByteArray notes;
        for (int line = 0; notes.size() < 1001; ++line)
            notes += "note " + QByteArray::number(line) + "\n";
        notes.truncate(1001);
        QFile out(victim);
        QVERIFY(out.open(QIODevice::WriteOnly) && out.write(notes) == notes.size());
        out.close();
        const QString lock = QString::fromStdString(LockFileName(file.toStdString()));
        QVERIFY(QFile::remove(lock));
        QVERIFY(QFile::link(victim, lock));
        const QByteArray macros = fileBytes(file);

        const auto main = ann.vexaro->mainWindow();
        QVERIFY(main && ann.probe().activate(main->id));
        ann.press({XK_End});
        ann.press({XK_Home});
        ann.press({XK_Down});
        ann.press({XK_Return}); // Modify
        const qint64 pid = ann.vexaro->pid();
        QVERIFY2(ann.desktop->activeDialog(QStringLiteral("Vexaro"), pid),
                 qPrintable(ann.probe().describeWindows()));
        ann.press({XK_Return});
        QVERIFY(ann.desktop->dialogGone(QStringLiteral("Vexaro"), pid));
        QVERIFY(!ann.editing());

        QCOMPARE(fileBytes(victim), notes);
        QVERIFY(QFileInfo(lock).isSymLink());
        QCOMPARE(fileBytes(file), macros);
        // Bob's hot key looks at the lock too: he is told once, and his hot keys play on.
        QVERIFY(bob.target->activate());
        bob.press({XK_Control_L, XK_Alt_L, XK_Shift_L, XK_p});
        const qint64 bobPid = bob.vexaro->pid();
        QVERIFY2(bob.desktop->activeDialog(QStringLiteral("Vexaro"), bobPid),
                 qPrintable(bob.probe().describeWindows()));
        bob.press({XK_Return});
        QVERIFY(bob.desktop->dialogGone(QStringLiteral("Vexaro"), bobPid));
        // The hot key goes on to play once the notice is answered, into the window it was pressed in.
        QCOMPARE(bob.target->waitForText(QStringLiteral("probe"), 5000), QStringLiteral("probe"));
        QVERIFY(waitFor([&] { return bob.vexaro->share().PlaybackRunning == 0; }, 5000));
        bob.use();
        bob.target.reset();
        bob.target = bob.desktop->newTarget(QStringLiteral("Bob's notes"));
        QVERIFY(bob.target->ok() && bob.target->activate());
        bob.press({XK_Control_L, XK_Alt_L, XK_Shift_L, XK_p});
        QCOMPARE(bob.target->waitForText(QStringLiteral("probe"), 3000), QStringLiteral("probe"));
        QVERIFY(!bob.probe().findWindow(QStringLiteral("Vexaro"), bobPid, true));
        QCOMPARE(fileBytes(victim), notes);
        QVERIFY(QFile::remove(lock));
    }

    void aKilledHolderIsTakenOverAfterTheSilenceAndItsSavedEditKept() {
        QVERIFY(openEditor(ann, 1, false));
        // Ann saves her edit and stays in the editor: she holds the lock when her program is killed.
        ann.press({XK_Alt_L, XK_Right});
        ann.press({XK_Control_L, XK_End});
        ann.type(QStringLiteral(" saved"));
        ann.press({XK_Control_L, XK_s});
        QVERIFY(waitFor([&] { return fileBytes(file).contains("note saved"); }, 10000, 10));
        ann.use();
        ann.vexaro->killHard();
        QCOMPARE(std::uint16_t(lockRecord().State), kLockInUse);

        QElapsedTimer silence;
        silence.start();
        QCOMPARE(tryModify(bob, 1), Attempt::InUse); // the lock's time is seen for the first time
        QTest::qWait(30000);
        QCOMPARE(tryModify(bob, 1), Attempt::InUse); // half a minute: the holder may be alive
        QTest::qWait(static_cast<int>(std::max<qint64>(0, 61000 - silence.elapsed())));
        // A minute of silence: Ann's saved edit was never announced, so Bob reloads it first ...
        QCOMPARE(tryModify(bob, 1), Attempt::Changed);
        // ... and then takes the lock over.
        QCOMPARE(tryModify(bob, 1), Attempt::Editing);
        QVERIFY(writeAndClose(bob, QStringLiteral("after"), false));
        const QByteArray bytes = fileBytes(file);
        QVERIFY(bytes.contains("note saved after"));
        const LockRec record = lockRecord();
        QCOMPARE(std::uint16_t(record.State), kLockFree);
        QCOMPARE(std::uint32_t(record.ChangeCounter), 3u); // Bob's edit and Ann's, announced by Bob
    }
};

QTEST_GUILESS_MAIN(TestVexaroNetwork)
#include "tst_vexaro_network.moc"
