// Vexaro installed as a desktop program: `cmake --install` into a prefix of the test's own (with a blank
// in its path, as a home folder may have) puts the programs, the hook library, the help pages, the icons
// and the desktop entry in their places. The installed program, started with the desktop entry's
// command as the desktop's menu starts it, loads the installed hook library, shows its installed help,
// has its settings reset by the installed brisel, and hands a crash to the installed faultpost.

// Qt first: Xlib's macros (Bool, Status) break Qt headers included after it.
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTest>

#include "store/file_association.h"
#include "tests/e2e/support/test_macros.h"
#include "tests/e2e/support/vexaro_desktop.h"

#include <X11/keysym.h>

#include <signal.h>

#include <memory>

using namespace vx;
using namespace vx::test;

namespace {

QString fileText(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// The value of a key of the desktop entry's group; empty when it has none.
QString entryValue(const QString& entry, const QString& key) {
    for (const QString& line : entry.split(u'\n'))
        if (line.startsWith(key + u'='))
            return line.mid(key.size() + 1);
    return {};
}

bool mapsFile(qint64 pid, const QString& path) {
    return fileText(u"/proc/%1/maps"_qs.arg(pid)).contains(path);
}

} // namespace

class TestVexaroInstall : public QObject {
    Q_OBJECT
    std::unique_ptr<VexaroDesktop> desktop;
    XProbe* probe = nullptr;
    QString prefix;

    QString installed(const QString& relative) const { return prefix + u'/' + relative; }
    QString program() const { return installed(QStringLiteral(VX_INSTALL_BINDIR "/vexaro")); }
    QString desktopEntry() const {
        return installed(QStringLiteral(VX_INSTALL_DATADIR "/applications/vexaro.desktop"));
    }

    // A user whose programs see nothing of the build tree.
    std::unique_ptr<VexaroUser> newUser() {
        auto user = desktop->newUser();
        user->setVariable(u"VEXARO_HELP_DIR"_qs, QString());
        return user;
    }
    // The arguments of the desktop entry's command after the program, with no file to open: the field
    // code goes, as the desktop's menu removes it.
    QStringList menuArguments(QString& command) const {
        QStringList words = QProcess::splitCommand(entryValue(fileText(desktopEntry()), u"Exec"_qs));
        command = words.isEmpty() ? QString() : words.takeFirst();
        words.removeAll(u"%f"_qs);
        return words;
    }
    std::optional<ClientWindow> windowOf(const QString& title, qint64 pid) const {
        for (const ClientWindow& w : probe->clientWindows())
            if (w.title == title && (pid == 0 || w.pid == pid))
                return w;
        return std::nullopt;
    }

private slots:
    void initTestCase() {
        desktop = std::make_unique<VexaroDesktop>();
        QVERIFY2(desktop->ok(), qPrintable(desktop->error()));
        probe = &desktop->probe();
        prefix = desktop->tempPath() + u"/Ann Example/.local"_qs;
        QProcess install;
        install.setProcessChannelMode(QProcess::MergedChannels);
        install.start(QStringLiteral(VX_CMAKE_COMMAND),
                      {u"--install"_qs, QStringLiteral(VX_BUILD_DIR), u"--prefix"_qs, prefix});
        QVERIFY(install.waitForFinished(120000));
        QVERIFY2(install.exitStatus() == QProcess::NormalExit && install.exitCode() == 0,
                 install.readAll().constData());
    }
    // Ends what the installed programs started and left running (a reporter, a restarted program).
    void cleanup() {
        const QString bin = installed(QStringLiteral(VX_INSTALL_BINDIR "/"));
        for (const QString& pid : QDir(u"/proc"_qs).entryList(QDir::Dirs))
            if (QFile::symLinkTarget(u"/proc/"_qs + pid + u"/exe"_qs).startsWith(bin))
                ::kill(pid.toInt(), SIGKILL);
    }
    void cleanupTestCase() { desktop.reset(); }

    void everythingIsInItsPlace() {
        for (const char* name : {"vexaro", "vexaro-crash-helper", "faultpost", "brisel"}) {
            const QFileInfo file(installed(QStringLiteral(VX_INSTALL_BINDIR "/") + QLatin1String(name)));
            QVERIFY2(file.isFile() && file.isExecutable(), qPrintable(file.filePath()));
        }
        QVERIFY(QFileInfo(installed(QStringLiteral(VX_INSTALL_HOOK_DIR "/libinputtap.so"))).isFile());
        const QString help = installed(QStringLiteral(VX_INSTALL_DATADIR "/vexaro/help/"));
        for (const QString& page : QDir(QStringLiteral(VX_SOURCE_DIR "/data/help")).entryList(QDir::Files))
            QVERIFY2(QFileInfo(help + page).isFile(), qPrintable(help + page));

        // The desktop entry is the file association's, for the installed program, and valid.
        const QString entry = fileText(desktopEntry());
        QCOMPARE(entry, QString::fromStdString(macroDesktopEntry(program().toStdString())));
        QProcess validate;
        validate.setProcessChannelMode(QProcess::MergedChannels);
        validate.start(u"desktop-file-validate"_qs, {desktopEntry()});
        QVERIFY(validate.waitForFinished(30000));
        QVERIFY2(validate.exitCode() == 0 && validate.readAll().trimmed().isEmpty(), qPrintable(entry));
        // Its icon in the sizes of the hicolor theme, the one a menu asks for among them.
        const QString icon = entryValue(entry, u"Icon"_qs);
        QVERIFY2(!icon.isEmpty(), qPrintable(entry));
        QStringList sizes;
        QDirIterator icons(installed(QStringLiteral(VX_INSTALL_DATADIR "/icons/hicolor")),
                           {icon + u".png"_qs}, QDir::Files, QDirIterator::Subdirectories);
        while (icons.hasNext())
            sizes << QFileInfo(icons.next()).dir().absolutePath().section(u'/', -2, -2);
        QVERIFY2(sizes.contains(u"48x48"_qs) && sizes.size() >= 4, qPrintable(sizes.join(u' ')));
    }

    // Started as the menu starts it, from the prefix alone, by a user who has his macros in the default
    // file: the program opens that file without a question ("/F" with no file names none), the hook
    // library is the installed one, and Help > Vexaro Help... shows the installed Contents page (a
    // missing page shows "Help Error").
    void theMenuStartsTheInstalledProgram() {
        auto user = newUser();
        QDir().mkpath(QFileInfo(user->defaultMacroFile()).path());
        writeMacroFile(user->defaultMacroFile(), {{"Signature", "Ctrl+Alt+Shift+S", "Ann"}});
        QString command;
        const QStringList arguments = menuArguments(command);
        QCOMPARE(command, program());
        VexaroProcess vexaro(*user, arguments, command);
        QVERIFY2(vexaro.waitUntilReady(), qPrintable(probe->describeWindows() + vexaro.output()));
        QVERIFY2(mapsFile(vexaro.pid(), installed(QStringLiteral(VX_INSTALL_HOOK_DIR "/libinputtap.so"))),
                 qPrintable(fileText(u"/proc/%1/maps"_qs.arg(vexaro.pid()))));
        std::optional<ClientWindow> main;
        QVERIFY2(waitFor([&] { return (main = vexaro.mainWindow()).has_value(); }, 10000),
                 qPrintable(probe->describeWindows() + vexaro.output()));
        for (const ClientWindow& w : probe->clientWindows())
            QVERIFY2(w.pid != vexaro.pid() || !w.dialog, qPrintable(probe->describeWindows()));

        QVERIFY(probe->activate(main->id));
        probe->press({XK_Alt_L, XK_h});
        QVERIFY(waitFor([&] { return probe->openMenu(vexaro.pid()) != 0; }, 5000));
        probe->press({XK_v});
        QVERIFY2(waitFor([&] { return windowOf(u"Vexaro Help"_qs, vexaro.pid()).has_value(); }, 10000),
                 qPrintable(probe->describeWindows() + vexaro.output()));
        QVERIFY(!windowOf(u"Help Error"_qs, vexaro.pid()));
    }

    // Tools > Restore Program Defaults... starts the installed brisel; the user's Yes clears the
    // settings and the program reloads them: the macro file of the command line gives way to the
    // default one ("key.vxm" in the user's data folder), whose hot key is then in use. A fresh user has
    // no default file yet: it is made, empty, without a box.
    void theInstalledDefaultsProgramResetsTheRunningOne_data() {
        QTest::addColumn<bool>("defaultFileExists");
        QTest::addRow("the default file holds a macro") << true;
        QTest::addRow("fresh user") << false;
    }
    void theInstalledDefaultsProgramResetsTheRunningOne() {
        QFETCH(bool, defaultFileExists);
        auto user = newUser();
        QCOMPARE(user->defaultMacroFile(), user->path(u"home/.local/share/vexaro/key.vxm"_qs));
        if (defaultFileExists) {
            QDir().mkpath(QFileInfo(user->defaultMacroFile()).path());
            writeMacroFile(user->defaultMacroFile(), {{"Signature", "Ctrl+Alt+Shift+S", "Ann"}});
        }
        const QString other = user->path(u"other.vxm"_qs);
        writeMacroFile(other, {{"Other", "Ctrl+Alt+Shift+O", "Bob"}});
        VexaroProcess vexaro(*user, {u"/F"_qs + other}, program());
        QVERIFY2(vexaro.waitUntilReady(), qPrintable(vexaro.output()));
        QVERIFY(vexaro.share().HotKeyInUse[hotKeyCode("Ctrl+Alt+Shift+O")] == 1);
        std::optional<ClientWindow> main;
        QVERIFY(waitFor([&] { return (main = vexaro.mainWindow()).has_value(); }, 10000));
        QVERIFY(probe->activate(main->id));
        probe->press({XK_Alt_L, XK_t});
        QVERIFY(waitFor([&] { return probe->openMenu(vexaro.pid()) != 0; }, 5000));
        probe->press({XK_d});
        const auto question = desktop->activeDialog(u"Restore Program Defaults"_qs, 0);
        QVERIFY2(question, qPrintable(probe->describeWindows()));
        QCOMPARE(QFile::symLinkTarget(u"/proc/%1/exe"_qs.arg(question->pid)),
                 installed(QStringLiteral(VX_INSTALL_BINDIR "/brisel")));
        probe->press({XK_Return});
        // The other file's key is let go only once the default file is loaded: a question or an error
        // box on the way would hold the reload up.
        QVERIFY2(
            waitFor([&] { return vexaro.share().HotKeyInUse[hotKeyCode("Ctrl+Alt+Shift+O")] == 0; }, 10000),
            qPrintable(probe->describeWindows() + vexaro.output()));
        QCOMPARE(vexaro.share().HotKeyInUse[hotKeyCode("Ctrl+Alt+Shift+S")] == 1, defaultFileExists);
        if (!defaultFileExists)
            QCOMPARE(QFileInfo(user->defaultMacroFile()).size(), qint64(18)); // an empty macro file
        for (const ClientWindow& w : probe->clientWindows())
            QVERIFY2(w.pid != vexaro.pid() || !w.dialog, qPrintable(probe->describeWindows()));
        QVERIFY(!QDir(user->path(u"home/Corvane Software"_qs)).exists());
        QVERIFY(vexaro.running());
    }

    // A crash of the installed program reaches the installed faultpost through the installed helper.
    void aCrashReachesTheInstalledReporter() {
        auto user = newUser();
        const QString macros = user->path(u"macros.vxm"_qs);
        writeMacroFile(macros, {{"Signature", "Ctrl+Alt+Shift+S", "Ann"}});
        VexaroProcess vexaro(*user, {u"/F"_qs + macros}, program());
        QVERIFY2(vexaro.waitUntilReady(), qPrintable(vexaro.output()));
        const qint64 crashed = vexaro.pid();
        ::kill(static_cast<pid_t>(crashed), SIGSEGV);
        QVERIFY(vexaro.waitForExit(10000) && vexaro.crashed());
        std::optional<ClientWindow> reporter;
        QVERIFY2(
            waitFor([&] { return (reporter = windowOf(u"Fatal Error: Vexaro"_qs, 0)).has_value(); }, 15000),
            qPrintable(probe->describeWindows()));
        QCOMPARE(QFile::symLinkTarget(u"/proc/%1/exe"_qs.arg(reporter->pid)),
                 installed(QStringLiteral(VX_INSTALL_BINDIR "/faultpost")));
        QVERIFY(QFile::exists(installed(QStringLiteral(VX_INSTALL_BINDIR "/Error - vexaro.txt"))));
    }
};

QTEST_GUILESS_MAIN(TestVexaroInstall)
#include "tst_vexaro_install.moc"
