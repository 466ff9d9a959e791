// The preferences of the real vexaro under a private Xvfb with openbox, used from the keyboard as a user
// does: a new activation key is taken by the running program at once, and "Run on Desktop Startup" makes
// and removes the autostart entry, whose contents start this very program.

// Qt first: Xlib's macros (Bool, Status) break Qt headers included after it.
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTest>

#include "tests/e2e/support/test_macros.h"
#include "tests/e2e/support/vexaro_desktop.h"

#include <X11/keysym.h>

#include <signal.h>

#include <memory>

using namespace vx;
using namespace vx::test;

namespace {

QByteArray readAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The value of an integer setting as the machine's hive (the one shared settings go to) holds it.
std::optional<qint64> storedInteger(const VexaroUser& user, const QByteArray& key, const QByteArray& name) {
    bool inKey = false;
    for (const QByteArray& line :
         readAll(user.path(QStringLiteral("registry/machine/local_machine.reg"))).split('\n')) {
        if (line.startsWith('['))
            inKey = line == "[Software\\Corvane\\Vexaro\\" + key + "]";
        const QList<QByteArray> parts = line.split('\t');
        if (inKey && parts.size() == 3 && parts[0] == "integer" && parts[1] == name)
            return parts[2].toLongLong();
    }
    return std::nullopt;
}

// The value of a text setting as either hive holds it (the shared settings go to the machine's).
QByteArray storedString(const VexaroUser& user, const QByteArray& key, const QByteArray& name) {
    for (const char* hive : {"registry/machine/local_machine.reg", "registry/user/current_user.reg"}) {
        bool inKey = false;
        for (const QByteArray& line : readAll(user.path(QString::fromLatin1(hive))).split('\n')) {
            if (line.startsWith('['))
                inKey = line == "[Software\\Corvane\\Vexaro\\" + key + "]";
            const QList<QByteArray> parts = line.split('\t');
            if (inKey && parts.size() == 3 && parts[0] == "string" && parts[1] == name)
                return parts[2];
        }
    }
    return {};
}

// The fonts a PDF file embeds, as pdffonts names them, without the subset prefix ("ABCDEF+").
QStringList pdfFonts(const QString& pdf) {
    QProcess pdffonts;
    pdffonts.start(QStringLiteral("pdffonts"), {pdf});
    if (!pdffonts.waitForFinished(20000))
        return {};
    QStringList fonts;
    const QStringList lines =
        QString::fromUtf8(pdffonts.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
    for (qsizetype i = 2; i < lines.size(); ++i) { // below the heading and its rule
        const QString name = lines[i].section(u' ', 0, 0);
        fonts << name.mid(name.indexOf(u'+') + 1);
    }
    return fonts;
}

// Every file below the folder, for failure messages.
QString filesOf(const QString& folder) {
    QStringList files;
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext())
        files << it.next();
    return files.join(QLatin1Char('\n'));
}

} // namespace

class TestVexaroPrefs : public QObject {
    Q_OBJECT
    std::unique_ptr<VexaroDesktop> desktop;
    XProbe* probe = nullptr;

    // The program on a file of one macro, its main window up in front with the focus (as it takes it by
    // itself at start, a key pressed before could go elsewhere).
    std::unique_ptr<VexaroProcess> start(const VexaroUser& user, QStringList arguments = {}) {
        const QString file = user.path(QStringLiteral("macros.vxm"));
        if (!writeMacroFile(file, {{"Greeting", "Ctrl+Alt+Shift+G", "hello"}}))
            return nullptr;
        auto vexaro =
            std::make_unique<VexaroProcess>(user, QStringList{QStringLiteral("/F"), file} + arguments);
        const bool up = vexaro->waitUntilReady() && vexaro->activeMainWindow();
        if (!up) {
            qWarning("vexaro did not come up: %s", qPrintable(vexaro->output() + probe->describeWindows()));
            return nullptr;
        }
        return vexaro;
    }

    // "Preferences..." from the Options menu of the program's main window, the dialog in front.
    bool openPreferences(VexaroProcess& vexaro) {
        const auto main = vexaro.mainWindow();
        if (!main || !probe->activate(main->id))
            return false;
        probe->press({XK_Alt_L, XK_o});
        if (!waitFor([&] { return probe->openMenu(vexaro.pid()) != 0; }, 5000))
            return false;
        probe->press({XK_p});
        return desktop->activeDialog(QStringLiteral("Preferences"), vexaro.pid()).has_value();
    }

    // The program as start() starts it, but with its settings folder on a small file system of its own
    // (a tmpfs mounted over the user's registry folder, holding what the folder held, in a mount
    // namespace of the program's own); nullptr when the system gives none or the program did not come up.
    std::unique_ptr<VexaroProcess> startOnOwnFileSystem(const VexaroUser& user) {
        const QString file = user.path(QStringLiteral("macros.vxm"));
        if (!writeMacroFile(file, {{"Greeting", "Ctrl+Alt+Shift+G", "hello"}}))
            return nullptr;
        const QString script = QStringLiteral(
            "r=$1; shift; cp -a \"$r\" \"$r.before\" && mount -t tmpfs -o size=256k tmpfs \"$r\" && "
            "cp -a \"$r.before/.\" \"$r/\" && exec \"$@\"");
        auto vexaro = std::make_unique<VexaroProcess>(
            user,
            QStringList{QStringLiteral("-m"), QStringLiteral("--propagation"), QStringLiteral("private"),
                        QStringLiteral("/bin/sh"), QStringLiteral("-c"), script, QStringLiteral("sh"),
                        user.path(QStringLiteral("registry")), QStringLiteral(VX_VEXARO),
                        QStringLiteral("/F"), file},
            QStringLiteral("unshare"));
        if (!vexaro->waitUntilReady() || !vexaro->activeMainWindow()) {
            qWarning("vexaro did not come up: %s", qPrintable(vexaro->output() + probe->describeWindows()));
            return nullptr;
        }
        return vexaro;
    }

    // "Run on Desktop Startup" switched by its mnemonic, then Apply by its own: both buttons click a
    // moment after their key, in the order of the keys.
    void switchRunOnStartupAndApply() {
        probe->press({XK_Alt_L, XK_d});
        probe->press({XK_Alt_L, XK_a});
    }

private slots:
    void initTestCase() {
        desktop = std::make_unique<VexaroDesktop>();
        QVERIFY2(desktop->ok(), qPrintable(desktop->error()));
        probe = &desktop->probe();
    }
    void cleanupTestCase() { desktop.reset(); }

    // Alt+Right Arrow chosen on the Activation page: stored, and at once the key that brings the hidden
    // window back.
    void aNewActivationKeyIsTakenAtOnce() {
        const auto panel = desktop->newPanel(); // hidden, the window is found again by its tray icon
        QVERIFY(panel->ok());
        const auto user = desktop->newUser();
        const auto started = start(*user);
        QVERIFY(started);
        VexaroProcess& vexaro = *started;

        QVERIFY2(openPreferences(vexaro), qPrintable(probe->describeWindows()));
        // From the page list into the page: past its two boxes to the first activation key, chosen by the
        // space bar; from there the arrow keys choose among the keys.
        probe->press({XK_Tab});
        probe->press({XK_Tab});
        probe->press({XK_Tab});
        probe->press({XK_space}); // None (Do not hide)
        probe->press({XK_Right}); // Alt+Left Arrow
        probe->press({XK_Down});  // Alt+Right Arrow
        probe->press({XK_Return});
        QVERIFY(desktop->dialogGone(QStringLiteral("Preferences"), vexaro.pid()));
        QVERIFY(waitFor([&] { return storedInteger(*user, "Misc", "Program Hot Key") == 5; }, 5000));

        const auto target = desktop->newTarget(QStringLiteral("Letter"));
        QVERIFY(target->ok() && target->activate());
        QVERIFY2(waitFor([&] { return !vexaro.mainWindow(); }, 10000), qPrintable(probe->describeWindows()));
        probe->press({XK_Alt_L, XK_Right});
        QVERIFY2(vexaro.activeMainWindow(), qPrintable(probe->describeWindows()));
        QCOMPARE(target->text(), QString());
        QVERIFY(waitFor([&] { return !anyKeyDown(probe->display()); }, 5000));
    }

    // Shared settings put the entry in the machine's autostart folder (the test user's own, writable);
    // its command is this program. Switched off, it is gone.
    // File > Printer Font... on X11: the font dialog comes up in front of the main window, starting from
    // the desktop's sans-serif font, the default; the family
    // picked in it (Z, the first family under that letter) is stored and prints the list from File >
    // Print (the print dialog's PDF file, read back with pdffonts).
    void printerFontChangesThePrintedFont() {
        const auto user = desktop->newUser();
        auto vexaro = start(*user);
        QVERIFY(vexaro);
        const auto main = vexaro->mainWindow();
        QVERIFY(main && probe->activate(main->id));
        probe->press({XK_Alt_L, XK_f});
        QVERIFY(waitFor([&] { return probe->openMenu(vexaro->pid()) != 0; }, 5000));
        probe->press({XK_f}); // Printer &Font...
        QVERIFY2(desktop->activeDialog(QStringLiteral("Printer Font"), vexaro->pid()),
                 qPrintable(probe->describeWindows()));
        probe->press({XK_z}); // the family list has the focus: the first family under Z
        probe->press({XK_Return});
        QVERIFY(desktop->dialogGone(QStringLiteral("Printer Font"), vexaro->pid()));
        QVERIFY2(
            waitFor([&] { return storedString(*user, "Print List Font", "Font Name") == "Z003"; }, 10000),
            storedString(*user, "Print List Font", "Font Name").constData());

        QVERIFY(waitFor([&] { return probe->holdsKeyboard(main->id); }, 5000));
        probe->press({XK_Alt_L, XK_f});
        QVERIFY(waitFor([&] { return probe->openMenu(vexaro->pid()) != 0; }, 5000));
        probe->press({XK_p}); // &Print...
        QVERIFY2(desktop->activeDialog(QStringLiteral("Print"), vexaro->pid()),
                 qPrintable(probe->describeWindows()));
        probe->press({XK_Return}); // to the dialog's PDF file
        QVERIFY(desktop->dialogGone(QStringLiteral("Print"), vexaro->pid()));
        QString pdf;
        QVERIFY2(waitFor(
                     [&] {
                         QDirIterator it(user->home(), {QStringLiteral("*.pdf")}, QDir::Files,
                                         QDirIterator::Subdirectories);
                         pdf = it.hasNext() ? it.next() : QString();
                         return !pdf.isEmpty() && !pdfFonts(pdf).isEmpty();
                     },
                     15000),
                 qPrintable(filesOf(user->home())));
        QCOMPARE(pdfFonts(pdf).value(0).section(u'-', 0, 0), QStringLiteral("Z003"));
        QVERIFY(waitFor([&] { return !anyKeyDown(probe->display()); }, 5000));
    }

    // The disk fills up, or the file system of the settings becomes read-only, while the program runs:
    // the first save that stores nothing (Preferences > OK, or the end by a session's SIGTERM) says so
    // with the system's reason, once; a session's end goes on to the program's end all the same.
    void settingsThatCannotBeSavedAreTold_data() {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<QString>("reason");
        QTest::addRow("a full disk, Preferences > OK, Terminate")
            << QStringLiteral("full") << QStringLiteral("No space left on device");
        QTest::addRow("a read-only file system, SIGTERM")
            << QStringLiteral("read-only") << QStringLiteral("Read-only file system");
    }
    void settingsThatCannotBeSavedAreTold() {
        QFETCH(QString, fault);
        QFETCH(QString, reason);
        if (QProcess::execute(QStringLiteral("unshare"), {QStringLiteral("-m"), QStringLiteral("true")}) != 0)
            QSKIP("the system gives the program no mounts of its own");
        const auto user = desktop->newUser();
        const auto started = startOnOwnFileSystem(*user);
        QVERIFY(started);
        VexaroProcess& vexaro = *started;
        const QString registry = user->path(QStringLiteral("registry"));
        if (fault == QLatin1String("full")) {
            // The program's own view of its settings folder: through its root, in its mounts.
            QFile filler(QStringLiteral("/proc/%1/root%2/filler").arg(vexaro.pid()).arg(registry));
            QVERIFY2(filler.open(QIODevice::WriteOnly), qPrintable(filler.errorString()));
            const QByteArray block(4096, 'x');
            while (filler.write(block) == block.size() && filler.flush()) {
            }
            QVERIFY2(filler.error() != QFileDevice::NoError, qPrintable(filler.errorString()));
        } else {
            QCOMPARE(QProcess::execute(QStringLiteral("nsenter"),
                                       {QStringLiteral("-t"), QString::number(vexaro.pid()),
                                        QStringLiteral("-m"), QStringLiteral("mount"), QStringLiteral("-o"),
                                        QStringLiteral("remount,ro"), registry}),
                     0);
        }

        if (fault == QLatin1String("full")) {
            QVERIFY2(openPreferences(vexaro), qPrintable(probe->describeWindows()));
            probe->press({XK_Tab});
            probe->press({XK_Tab});
            probe->press({XK_Tab});
            probe->press({XK_space}); // None (Do not hide): a setting changed
            probe->press({XK_Return});
            QVERIFY2(desktop->messageSays(QStringLiteral("Vexaro"), vexaro.pid(),
                                          QStringLiteral("The settings could not be saved:")),
                     qPrintable(probe->describeWindows() + vexaro.output()));
            QVERIFY(desktop->messageSays(QStringLiteral("Vexaro"), vexaro.pid(), reason));
            probe->press({XK_Return});
            QVERIFY(desktop->dialogGone(QStringLiteral("Vexaro"), vexaro.pid()));
            QVERIFY(desktop->dialogGone(QStringLiteral("Preferences"), vexaro.pid()));
            // File > Terminate Vexaro: the settings cannot be stored at the end either, and the user
            // knows it already.
            const auto main = vexaro.mainWindow();
            QVERIFY(main && probe->activate(main->id));
            probe->press({XK_Alt_L, XK_f});
            QVERIFY(waitFor([&] { return probe->openMenu(vexaro.pid()) != 0; }, 5000));
            probe->press({XK_t});
            QVERIFY2(vexaro.waitForExit(10000), qPrintable(probe->describeWindows()));
        } else {
            // Sort, By Window (Alphabetical): an order stored when the program ends.
            const auto main = vexaro.mainWindow();
            QVERIFY(main && probe->activate(main->id));
            probe->press({XK_Alt_L, XK_s});
            QVERIFY(waitFor([&] { return probe->openMenu(vexaro.pid()) != 0 && probe->keyboardGrabbed(); },
                            5000, 10));
            probe->press({XK_e});
            QVERIFY(waitFor([&] { return probe->openMenu(vexaro.pid()) == 0 && !probe->keyboardGrabbed(); },
                            5000, 10));
            ::kill(static_cast<pid_t>(vexaro.pid()), SIGTERM);
            QVERIFY2(vexaro.waitForExit(1000), qPrintable(probe->describeWindows()));
            QVERIFY2(vexaro.output().contains(QStringLiteral("The settings could not be saved:")) &&
                         vexaro.output().contains(reason),
                     qPrintable(vexaro.output()));
        }
        QCOMPARE(vexaro.exitCode(), 0);
        QVERIFY(waitFor([&] { return !anyKeyDown(probe->display()); }, 5000));
    }

    void runOnStartupWritesTheAutostartEntry() {
        const auto user = desktop->newUser();
        const auto started = start(*user, {QStringLiteral("/A0")});
        QVERIFY(started);
        VexaroProcess& vexaro = *started;
        const QString entry = user->path(QStringLiteral("xdg/autostart/Vexaro 3.desktop"));
        const QString ownEntry = user->path(QStringLiteral("home/.config/autostart/Vexaro 3.desktop"));
        QVERIFY(!QFile::exists(entry) && !QFile::exists(ownEntry));

        QVERIFY2(openPreferences(vexaro), qPrintable(probe->describeWindows()));
        probe->press({XK_End}); // the Startup page, the last of the list, which has the focus
        switchRunOnStartupAndApply();
        const QFileInfo program(QStringLiteral(VX_VEXARO));
        const QByteArray expected = "[Desktop Entry]\n"
                                    "Type=Application\n"
                                    "Name=Vexaro\n"
                                    "Comment=Plays your keyboard macros by hot key\n"
                                    "Exec=" +
                                    program.canonicalFilePath().toUtf8() +
                                    "\n"
                                    "Icon=vexaro\n"
                                    "Path=" +
                                    program.canonicalPath().toUtf8() +
                                    "\n"
                                    "Terminal=false\n";
        QVERIFY2(waitFor([&] { return QFile::exists(entry); }, 5000), qPrintable(filesOf(user->folder())));
        QCOMPARE(readAll(entry), expected);
        QVERIFY(!QFile::exists(ownEntry));

        switchRunOnStartupAndApply();
        QVERIFY(waitFor([&] { return !QFile::exists(entry); }, 5000));
        QVERIFY(!QFile::exists(ownEntry));
        probe->press({XK_Escape});
        QVERIFY(desktop->dialogGone(QStringLiteral("Preferences"), vexaro.pid()));
        QVERIFY(waitFor([&] { return !anyKeyDown(probe->display()); }, 5000));
    }
};

QTEST_GUILESS_MAIN(TestVexaroPrefs)
#include "tst_vexaro_prefs.moc"
