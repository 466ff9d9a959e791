// The command line as the shell splits it: switches in order, paths that hold blanks, values out of range.

#include "shell/command_line.h"

#include <QTest>

using namespace vx;

Q_DECLARE_METATYPE(std::vector<CommandParam>)

namespace {
CommandParam open(const char* path) {
    return {CommandParam::OpenFile, path, 0};
}
CommandParam net() {
    return {CommandParam::NetworkMode, {}, 0};
}
CommandParam hotKey(int v) {
    return {CommandParam::ProgramHotKey, {}, v};
}
CommandParam minutes(int v) {
    return {CommandParam::SyncMinutes, {}, v};
}
CommandParam flag(CommandParam::Kind k) {
    return {k, {}, 0};
}
} // namespace

class TestCommandLine : public QObject {
    Q_OBJECT

private slots:
    void switches_data() {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<std::vector<CommandParam>>("params");
        QTest::addColumn<QString>("import");
        QTest::addColumn<bool>("hide");
        using P = std::vector<CommandParam>;
        QTest::addRow("path with blanks then /N")
            << QStringList{u"/F"_qs, u"/home/ann/My"_qs, u"Macros/key.vxm"_qs, u"/N"_qs}
            << P{open("/home/ann/My Macros/key.vxm"), net()} << QString() << false;
        QTest::addRow("quoted path in one argument")
            << QStringList{u"/F"_qs, u"/home/ann/My Macros/key.vxm"_qs}
            << P{open("/home/ann/My Macros/key.vxm")} << QString() << false;
        QTest::addRow("path joined to the switch")
            << QStringList{u"/f/tmp/a.vxm"_qs} << P{open("/tmp/a.vxm")} << QString() << false;
        QTest::addRow("quotes removed from the file path")
            << QStringList{u"/F\"/tmp/x y.vxm\""_qs} << P{open("/tmp/x y.vxm")} << QString() << false;
        QTest::addRow("path pieces are not switches")
            << QStringList{u"/F"_qs, u"/net/share/key.vxm"_qs, u"/A3"_qs}
            << P{open("/net/share/key.vxm"), hotKey(3)} << QString() << false;
        QTest::addRow("a file apart from its switch is never a switch")
            << QStringList{u"/F"_qs, u"/fs/team.vxm"_qs, u"/N"_qs} << P{open("/fs/team.vxm"), net()}
            << QString() << false;
        // The desktop's menu starts the program with the desktop entry's "/F %f" and no file.
        QTest::addRow("a file switch with no file names none")
            << QStringList{u"/F"_qs} << P{} << QString() << false;
        QTest::addRow("sync minutes 0") << QStringList{u"/SM0"_qs} << P{} << QString() << false;
        QTest::addRow("sync minutes 1") << QStringList{u"/SM1"_qs} << P{minutes(1)} << QString() << false;
        QTest::addRow("sync minutes 98") << QStringList{u"/sm98"_qs} << P{minutes(98)} << QString() << false;
        QTest::addRow("sync minutes 99") << QStringList{u"/SM99"_qs} << P{} << QString() << false;
        QTest::addRow("activation key 8") << QStringList{u"/A8"_qs} << P{} << QString() << false;
        QTest::addRow("activation key letter") << QStringList{u"/Ax"_qs} << P{} << QString() << false;
        QTest::addRow("activation key 0") << QStringList{u"/A0"_qs} << P{hotKey(0)} << QString() << false;
        QTest::addRow("hide") << QStringList{u"/HIDE"_qs} << P{} << QString() << true;
        QTest::addRow("hide is case-sensitive") << QStringList{u"/hide"_qs} << P{} << QString() << false;
        QTest::addRow("flags in order")
            << QStringList{u"/s"_qs, u"/B"_qs, u"/BA"_qs, u"/NLM"_qs, u"/Network"_qs}
            << P{flag(CommandParam::AutoSync), flag(CommandParam::BrowseMode),
                 flag(CommandParam::BrowseAllMode), flag(CommandParam::NoGuide), net()}
            << QString() << false;
        QTest::addRow("settings import keeps quotes")
            << QStringList{u"/IC"_qs, u"/tmp/my"_qs, u"prefs.vxc"_qs, u"/HIDE"_qs} << P{}
            << u"/tmp/my prefs.vxc"_qs << true;
        QTest::addRow("unknown arguments ignored")
            << QStringList{u"hello"_qs, u"/Q"_qs} << P{} << QString() << false;
    }

    void switches() {
        QFETCH(QStringList, args);
        std::vector<std::string> argv;
        for (const QString& a : args)
            argv.push_back(a.toStdString());
        const CommandLine line = ParseCommandLine(argv);
        QFETCH(std::vector<CommandParam>, params);
        QCOMPARE(line.params.size(), params.size());
        for (std::size_t i = 0; i < params.size(); ++i) {
            QCOMPARE(int(line.params[i].kind), int(params[i].kind));
            QCOMPARE(QString::fromStdString(line.params[i].path), QString::fromStdString(params[i].path));
            QCOMPARE(line.params[i].value, params[i].value);
        }
        QTEST(QString::fromStdString(line.importSettings.value_or(std::string())), "import");
        QTEST(line.hide, "hide");
    }
};

QTEST_GUILESS_MAIN(TestCommandLine)
#include "tst_command_line.moc"
