// The time limit of the playback waits on the monotonic clock, across midnight and wall-clock changes,
// and the field reader of the tags' free texts.

#include "platform/clock.h"
#include "platform/sim/sim_desktop.h"
#include "playback/next_field.h"
#include "playback/time_limit.h"

#include <QTest>

using namespace vx;
using namespace std::chrono_literals;

class TestWaitLimits : public QObject {
    Q_OBJECT

    sim::Desktop& desk = sim::desktop();

    // Pumps like a wait until its limit passes; the wall-clock time at which it ended.
    QDateTime waitUntilLimit(std::chrono::nanoseconds limit, const std::function<void()>& eachPass = {}) {
        const auto start = platform::clock().monotonic();
        for (long passes = 0; !TimeLimitPassed(limit, false, start); ++passes) {
            if (passes > 10'000'000)
                return {};
            desk.processMessages();
            if (eachPass)
                eachPass();
        }
        return platform::clock().localNow();
    }

private slots:
    void init() { desk.reset(); }

    void limit_data() {
        QTest::addColumn<qint64>("elapsedMs");
        QTest::addColumn<bool>("noLimit");
        QTest::addColumn<bool>("passed");
        QTest::addRow("just before") << qint64(119'999) << false << false;
        QTest::addRow("exactly the limit") << qint64(120'000) << false << false;
        QTest::addRow("just after") << qint64(120'001) << false << true;
        QTest::addRow("no limit, a day later") << qint64(86'400'000) << true << false;
    }

    void limit() {
        QFETCH(qint64, elapsedMs);
        QFETCH(bool, noLimit);
        QFETCH(bool, passed);
        const std::chrono::nanoseconds start = 5000s;
        QCOMPARE(TimeLimitPassed(120s, noLimit, start, start + std::chrono::milliseconds(elapsedMs)), passed);
    }

    // A wait started at 23:59:00 with 120 seconds ends at 00:01:00 and a fraction, not at midnight.
    void waitAcrossMidnightTakesItsFullTime() {
        desk.setPumpStep(10ms);
        desk.setLocalNow(QDateTime(QDate(2004, 2, 29), QTime(23, 59, 0)));
        const QDateTime ended = waitUntilLimit(120s);
        QCOMPARE(ended.date(), QDate(2004, 3, 1));
        QVERIFY2(ended.time() > QTime(0, 1, 0) && ended.time() <= QTime(0, 1, 0, 10),
                 qPrintable(ended.toString(Qt::ISODateWithMs)));
    }

    // Setting the wall clock back or forward during a wait neither stretches nor ends it.
    void wallClockChangesDoNotMoveTheLimit() {
        desk.setPumpStep(10ms);
        desk.setLocalNow(QDateTime(QDate(2004, 2, 29), QTime(12, 0, 0)));
        const auto start = desk.monotonic();
        bool changed = false;
        waitUntilLimit(120s, [&] {
            if (!changed && desk.monotonic() - start >= 60s) {
                desk.setLocalNow(QDateTime(QDate(2004, 2, 28), QTime(1, 0, 0)));
                changed = true;
            }
        });
        QVERIFY(changed);
        const auto elapsed = desk.monotonic() - start;
        QVERIFY(elapsed > 120s && elapsed <= 120s + 10ms);
    }

    void nextField_data() {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<int>("start");
        QTest::addColumn<QByteArray>("field");
        QTest::addRow("first field") << QByteArray("1:30:Notepad\x01>") << 0 << QByteArray("1");
        QTest::addRow("middle field") << QByteArray("1:30:Notepad\x01>") << 2 << QByteArray("30");
        QTest::addRow("no delimiter runs to the end") << QByteArray("1:30") << 2 << QByteArray("30");
        QTest::addRow("delimiter at the start") << QByteArray(":x") << 0 << QByteArray("");
        QTest::addRow("start at the end") << QByteArray("abc") << 3 << QByteArray("");
        QTest::addRow("start past the end") << QByteArray("abc") << 10 << QByteArray("");
        QTest::addRow("empty text") << QByteArray() << 0 << QByteArray("");
    }

    void nextField() {
        QFETCH(QByteArray, text);
        QFETCH(int, start);
        QFETCH(QByteArray, field);
        const std::string_view view(text.constData(), static_cast<std::size_t>(text.size()));
        const std::string_view got = NextField(view, static_cast<std::size_t>(start), ':');
        QCOMPARE(QByteArray(got.data(), static_cast<qsizetype>(got.size())), field);
        // A view into the text, ending at the delimiter or the end.
        QVERIFY(got.data() >= view.data() && got.data() + got.size() <= view.data() + view.size());
    }
};

QTEST_GUILESS_MAIN(TestWaitLimits)
#include "tst_wait_limits.moc"
