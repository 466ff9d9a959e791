// Alt + keypad codes as the key injector reads them: which events are held back, sent late or passed on,
// and which character a code types.

#include "platform/alt_code.h"
#include "platform/win_types.h"

#include <QTest>

using namespace vx;

namespace {

// Events written as tokens: "alt" Alt down, "^alt" Alt up, "kp5" keypad 5 down, "^kp5" up, "xkp5" the same
// key extended (a navigation key), "F" another key down, "^F" up.
platform::AltCodeReader::Event parse(const QString& token) {
    platform::AltCodeReader::Event e;
    QString name = token;
    e.up = name.startsWith(u'^');
    if (e.up)
        name.remove(0, 1);
    e.extended = name.startsWith(u'x');
    if (e.extended)
        name.remove(0, 1);
    if (name == u"alt")
        e.vk = vk::Menu;
    else if (name.startsWith(u"kp"))
        e.vk = static_cast<std::uint8_t>(vk::Numpad0 + name.mid(2).toInt());
    else
        e.vk = static_cast<std::uint8_t>(name.at(0).unicode());
    return e;
}

QString describe(const platform::AltCodeReader::Event& e) {
    QString name = e.vk == vk::Menu ? u"alt"_qs
                   : (e.vk >= vk::Numpad0 && e.vk <= vk::Numpad0 + 9)
                       ? u"kp"_qs + QString::number(e.vk - vk::Numpad0)
                       : QString(QChar(char16_t(e.vk)));
    return (e.up ? u"^"_qs : QString()) + (e.extended ? u"x"_qs : QString()) + name;
}

} // namespace

class TestAltCode : public QObject {
    Q_OBJECT
private slots:
    void readsEvents_data() {
        QTest::addColumn<QString>("events");
        QTest::addColumn<bool>("ctrlDown");
        QTest::addColumn<QString>("sent"); // what reaches the desktop, "=c" for a typed character
        QTest::addRow("windows-1252 code")
            << "alt kp0 ^kp0 kp2 ^kp2 kp3 ^kp3 kp3 ^kp3 ^alt" << false << u"=\u00E9"_qs;
        QTest::addRow("code page 437 code")
            << "alt kp1 ^kp1 kp3 ^kp3 kp0 ^kp0 ^alt" << false << u"=\u00E9"_qs;
        QTest::addRow("value modulo 256") << "alt kp3 ^kp3 kp2 ^kp2 kp1 ^kp1 ^alt" << false << "=A";
        QTest::addRow("value 0 types nothing") << "alt kp0 ^kp0 kp0 ^kp0 ^alt" << false << "";
        QTest::addRow("alt then a key") << "alt F ^F ^alt" << false << "alt F ^F ^alt";
        QTest::addRow("alt alone") << "alt ^alt" << false << "alt ^alt";
        QTest::addRow("digits cut short by a key")
            << "alt kp6 ^kp6 F ^F ^alt" << false << "alt kp6 ^kp6 F ^F ^alt";
        QTest::addRow("navigation keys are no digits")
            << "alt xkp6 ^xkp6 ^alt" << false << "alt xkp6 ^xkp6 ^alt";
        QTest::addRow("ctrl+alt+keypad is a key combination")
            << "alt kp6 ^kp6 ^alt" << true << "alt kp6 ^kp6 ^alt";
        QTest::addRow("alt repeating while held") << "alt alt kp6 ^kp6 kp5 ^kp5 ^alt" << false << "=A";
    }

    void readsEvents() {
        QFETCH(QString, events);
        QFETCH(bool, ctrlDown);
        QFETCH(QString, sent);
        platform::AltCodeReader reader;
        QStringList out;
        for (const QString& token : events.split(u' ')) {
            const auto e = parse(token);
            const auto step = reader.feed(e.vk, e.up, e.extended, ctrlDown);
            for (const auto& held : step.held)
                out << describe(held);
            if (step.typed)
                out << u"="_qs + QString::fromUcs4(&*step.typed, 1);
            if (step.pass)
                out << describe(e);
        }
        QCOMPARE(out.join(u' '), sent);
    }

    void interruptGivesBackWhatWasHeld() {
        platform::AltCodeReader reader;
        reader.feed(vk::Menu, false, false, false);
        reader.feed(vk::Numpad0 + 4, false, false, false);
        const auto held = reader.interrupt();
        QCOMPARE(held.size(), std::size_t(2));
        QCOMPARE(describe(held[0]) + u' ' + describe(held[1]), u"alt kp4"_qs);
        QVERIFY(reader.feed('F', false, false, false).pass); // back to the start
    }
};

QTEST_GUILESS_MAIN(TestAltCode)
#include "tst_alt_code.moc"
