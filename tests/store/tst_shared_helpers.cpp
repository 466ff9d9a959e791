// The small helpers every part of the program calls: number formatting, short-string trimming,
// extensions, locale numbers, the pumping wait and the special folders.

#include "platform/sim/sim_desktop.h"
#include "store/desktop_folders.h"
#include "store/guide.h"
#include "store/settings.h"
#include "store/text_format.h"
#include "store/wait.h"
#include "tests/support/temp_registry.h"

#include <QDir>
#include <QLocale>
#include <QTemporaryDir>
#include <QTest>

using namespace vx;

class TestSharedHelpers : public QObject {
    Q_OBJECT

private slots:
    void formatting_data() {
        QTest::addColumn<double>("value");
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("decimals");
        QTest::addColumn<QString>("number");
        QTest::addColumn<QString>("thousands");
        QTest::addRow("5000") << 5000.0 << 1 << 0 << u"5000"_qs << u"5,000"_qs;
        QTest::addRow("negative four digits") << -1234.0 << 8 << 0 << u"   -1234"_qs << u"  -1,234"_qs;
        QTest::addRow("no comma after the sign") << -123.0 << 8 << 0 << u"    -123"_qs << u"    -123"_qs;
        QTest::addRow("decimals") << 1234567.891 << 0 << 2 << u"1234567.89"_qs << u"1,234,567.89"_qs;
        QTest::addRow("six digits negative") << -123456.0 << 0 << 0 << u"-123456"_qs << u"-123,456"_qs;
        QTest::addRow("zero") << 0.0 << 3 << 1 << u"0.0"_qs << u"0.0"_qs;
    }

    void formatting() {
        QFETCH(double, value);
        QFETCH(int, width);
        QFETCH(int, decimals);
        QTEST(QString::fromStdString(FormatNumber(value, width, decimals)), "number");
        QTEST(QString::fromStdString(FormatThousands(value, width, decimals)), "thousands");
        QTEST(QString::fromStdString(FormatNumberShort(value, width, decimals).str()), "number");
        QTEST(QString::fromStdString(FormatThousandsShort(value, width, decimals).str()), "thousands");
    }

    void shortFormattersCutTo255() {
        QCOMPARE(FormatNumberShort(1, 300, 0).view().size(), std::size_t(255));
        QCOMPARE(FormatThousandsShort(-1, 300, 0).view().size(), std::size_t(255));
    }

    void shortStrings() {
        QCOMPARE(TrimBlanks("   "), std::string());
        QCOMPARE(TrimBlanks("  a b  "), std::string("a b"));
        QCOMPARE(PadLeft("ab", 4), std::string("  ab"));
        QCOMPARE(PadLeft("abcdef", 4), std::string("abcdef"));
        QCOMPARE(ReplaceExtension("/home/ann/key.vxm", "vxs"), std::string("/home/ann/key.vxs"));
        QCOMPARE(ReplaceExtension("ab", "vxs"), std::string("vxs"));
    }

    void localeNumbers_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<double>("value");
        QTest::addColumn<int>("error");
        // Written as the user's locale writes them: CI runs this under a comma-decimal locale too.
        const QLocale locale = QLocale::system();
        const QString point = locale.decimalPoint(), group = locale.groupSeparator();
        QTest::addRow("plain") << u"12"_qs + point + u"5"_qs << 12.5 << 0;
        QTest::addRow("thousands") << u"1"_qs + group + u"234"_qs + group + u"567"_qs << 1234567.0 << 0;
        QTest::addRow("overflow") << u"1e999"_qs << 0.0 << 6;
        QTest::addRow("signs") << u"-3"_qs << -3.0 << 0;
        QTest::addRow("exponent") << u"1e3"_qs << 1000.0 << 0;
        QTest::addRow("letters after") << u"12a"_qs << 12.0 << 3;
        QTest::addRow("no digits") << u"abc"_qs << 0.0 << 1;
        QTest::addRow("empty") << QString() << 0.0 << 1;
    }

    void localeNumbers() {
        QFETCH(QString, text);
        const ParsedNumber n = ParseLocaleNumber(text.toStdString());
        QTEST(n.errorPosition, "error");
        if (n.errorPosition == 0)
            QTEST(n.value, "value");
    }

    void checkedDecimals() {
        long long v = 0;
        QVERIFY(parseDecimal("0042", v) && v == 42);
        QVERIFY(!parseDecimal("", v));
        QVERIFY(!parseDecimal("-1", v));
        QVERIFY(parseDecimal("-1", v, true) && v == -1);
        QVERIFY(!parseDecimal("99999999999999999999", v));
        QVERIFY(!parseDecimal("1 ", v));
    }

    void waitEndsEarlyOnAbort() {
        auto& desk = sim::desktop();
        desk.reset();
        std::uint8_t abort = 0;
        int pumps = 0;
        desk.setPumpHook([&] {
            if (++pumps == 5)
                abort = 1;
        });
        const auto start = desk.monotonicMs();
        WaitMicroseconds(10'000'000, true, abort);
        QCOMPARE(pumps, 5);
        QVERIFY(desk.monotonicMs() - start < 10);
        abort = 0;
        const auto again = desk.monotonicMs();
        WaitMicroseconds(20'000, false, abort); // counted in whole milliseconds
        QCOMPARE(desk.monotonicMs() - again, 20);
    }

    void guideFlagIsStoredInverted() {
        test::TempRegistry registry;
        using platform::RegKey;
        using platform::RootKey;
        const std::string key = "Software\\Corvane\\Lumora Guide\\Vexaro 3";
        QVERIFY(LoadShowGuide(kGuideProduct)); // no value yet: shown
        QVERIFY(RegKey::exists(RootKey::CurrentUser, key));
        SaveShowGuide(kGuideProduct, false);
        QCOMPARE(
            RegKey::open(RootKey::CurrentUser, key, RegKey::Access::Read)->readInteger("Load Lumora", -1), 1);
        QVERIFY(!LoadShowGuide(kGuideProduct));
        SaveShowGuide(kGuideProduct, true);
        QVERIFY(LoadShowGuide(kGuideProduct));
        QVERIFY(LoadShowGuide("Another Product")); // each product has its own
    }

    void linkIdFromTheInstallerName_data() {
        QTest::addColumn<QString>("machine");
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("suffix");
        QTest::addRow("windows path")
            << u"C:\\Downloads\\VexaroSetup-AB12.exe"_qs << QString() << u"?ID=AB12"_qs;
        QTest::addRow("per user, after the first dash")
            << QString() << u"/home/ann/vexaro-3-0-6.run"_qs << u"?ID=3-0-6"_qs;
        QTest::addRow("machine-wide first") << u"setup-M.exe"_qs << u"setup-U.exe"_qs << u"?ID=M"_qs;
        QTest::addRow("no dash") << u"setup.exe"_qs << QString() << QString();
        QTest::addRow("dash only in the folder") << u"/opt/my-files/setup.exe"_qs << QString() << QString();
        QTest::addRow("none") << QString() << QString() << QString();
    }
    void linkIdFromTheInstallerName() {
        QFETCH(QString, machine);
        QFETCH(QString, user);
        test::TempRegistry registry;
        using platform::RegKey;
        using platform::RootKey;
        for (const auto& [root, value] :
             {std::pair{RootKey::LocalMachine, machine}, {RootKey::CurrentUser, user}})
            if (!value.isEmpty())
                RegKey::open(root, kSettingsKey, RegKey::Access::Create)
                    ->writeString("Install File", value.toStdString());
        QTEST(QString::fromStdString(GetLinkIdSuffix()), "suffix");
    }

    void launcherStartsOnTheGuideDocument() {
        auto& desk = sim::desktop();
        desk.reset();
        QTemporaryDir common;
        const QByteArray saved = qgetenv("VEXARO_COMMON_FILES");
        qputenv("VEXARO_COMMON_FILES", common.path().toLocal8Bit());
        test::TempRegistry registry; // no folder set up by an administrator
        // No launcher anywhere: nothing is started.
        QVERIFY(!StartLauncher(kGuideProduct, kGuideDocument));
        QVERIFY(desk.startedPrograms().empty());

        QVERIFY(QDir(common.path()).mkpath(u"Corvane"_qs));
        QFile launcher(common.filePath(u"Corvane/lumora"_qs));
        QVERIFY(launcher.open(QIODevice::WriteOnly));
        launcher.close();
        QVERIFY(StartLauncher(kGuideProduct, kGuideDocument));
        QVERIFY(StartLauncher(kGuideProduct, "/usr/share/doc/it's here.doc"));
        qputenv("VEXARO_COMMON_FILES", saved);
        QCOMPARE(desk.startedPrograms().size(), std::size_t(2));
        QCOMPARE(QString::fromStdString(desk.startedPrograms()[0].target),
                 common.filePath(u"Corvane/lumora"_qs));
        // Each parameter is one argument, blanks and quotes included.
        const auto arguments = [&](std::size_t i) {
            return desk.startedPrograms()[i].arguments;
        };
        QCOMPARE(arguments(0),
                 (std::vector<std::string>{"/F" + GetProgramDir() + "VXLumora.doc", "/NVexaro 3"}));
        QCOMPARE(arguments(1), (std::vector<std::string>{"/F/usr/share/doc/it's here.doc", "/NVexaro 3"}));
    }

    void specialFolders() {
        QTemporaryDir home;
        const QByteArray savedHome = qgetenv("HOME"), savedConfig = qgetenv("XDG_CONFIG_HOME"),
                         savedDirs = qgetenv("XDG_CONFIG_DIRS");
        qputenv("HOME", home.path().toLocal8Bit());
        qunsetenv("XDG_CONFIG_HOME");
        qputenv("XDG_CONFIG_DIRS", QByteArray("/nonexistent/xdg"));
        const std::string h = home.path().toStdString();
        QCOMPARE(GetStartupDir(true), h + "/.config/autostart/");
        QCOMPARE(GetStartupDir(false), h + "/.config/autostart/"); // no machine-wide folder: the user's
        QCOMPARE(GetMyDocumentsDir(false), h + "/");               // no Documents folder: home
        QDir(home.path()).mkpath(u"Papers"_qs);
        QDir(home.path()).mkpath(u".config"_qs);
        QFile dirs(home.filePath(u".config/user-dirs.dirs"_qs));
        QVERIFY(dirs.open(QIODevice::WriteOnly));
        dirs.write("# comment\nXDG_DOCUMENTS_DIR=\"$HOME/Papers\"\n");
        dirs.close();
        QCOMPARE(GetMyDocumentsDir(false), h + "/Papers/");
        QCOMPARE(GetMyDocumentsDir(true), h + "/Papers/");
        QVERIFY(GetProgramDir().ends_with('/'));
        qputenv("HOME", savedHome);
        if (!savedConfig.isEmpty())
            qputenv("XDG_CONFIG_HOME", savedConfig);
        qputenv("XDG_CONFIG_DIRS", savedDirs);
    }
};

QTEST_GUILESS_MAIN(TestSharedHelpers)
#include "tst_shared_helpers.moc"
