// The schedule frame and dialog, driven through their controls: what loading shows, what saving writes,
// the refusal of a schedule that cannot run, and the enabling rules.

#include "platform/sim/sim_desktop.h"
#include "scheduler/day_value.h"
#include "scheduler/schedule_block.h"
#include "scheduler/schedule_text.h"
#include "scheduler/ui/schedule_dialog.h"
#include "tests/scheduler/schedule_builders.h"
#include "tests/support/scripted_message_boxes.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTest>
#include <QTimeEdit>

#include <functional>

using namespace vx;
using namespace vx::test;

namespace {

// Finds a descendant by object name. If none exists, qFatal stops the whole run, so a renamed
// control fails at once rather than through a null pointer.
template <typename T>
T* child(const QWidget& parent, const char* name) {
    T* found = parent.findChild<T*>(QString::fromLatin1(name));
    if (!found)
        qFatal("no control %s", name);
    return found;
}

// Sets a control as the user would: a radio button is clicked, the rest take the value.
void set(QWidget& frame, const char* name, const QVariant& value) {
    // Radio buttons ignore the value, so callers pass an empty QVariant. Clicking them, rather
    // than setting them checked, goes through the same signal a user's click sends. A widget of
    // any other type stops the run.
    QWidget* w = child<QWidget>(frame, name);
    if (auto* radio = qobject_cast<QRadioButton*>(w))
        radio->click();
    else if (auto* box = qobject_cast<QCheckBox*>(w))
        box->setChecked(value.toBool());
    else if (auto* spin = qobject_cast<QSpinBox*>(w))
        spin->setValue(value.toInt());
    else if (auto* time = qobject_cast<QTimeEdit*>(w))
        time->setTime(value.toTime());
    else if (auto* date = qobject_cast<QDateEdit*>(w))
        date->setDate(value.toDate());
    else if (auto* combo = qobject_cast<QComboBox*>(w))
        combo->setCurrentIndex(value.toInt());
    else
        qFatal("cannot set %s", name);
}

// QAbstractButton covers both check boxes and radio buttons. Any other widget gives an invalid
// QVariant, which shownValues drops.
QVariant valueOf(const QWidget* w) {
    if (auto* button = qobject_cast<const QAbstractButton*>(w))
        return button->isChecked();
    if (auto* spin = qobject_cast<const QSpinBox*>(w))
        return spin->value();
    if (auto* time = qobject_cast<const QTimeEdit*>(w))
        return time->time();
    if (auto* date = qobject_cast<const QDateEdit*>(w))
        return date->date();
    if (auto* combo = qobject_cast<const QComboBox*>(w))
        return combo->currentIndex();
    return {};
}

// What the user sees of the schedule: every value of the kind buttons, the window controls and the kind
// panels (the start day is left out: it always shows today).
QMap<QString, QVariant> shownValues(const QWidget& frame) {
    // The search reaches every descendant. Widgets without a name, such as the line edits inside
    // spin boxes, are left out, as are those with no readable value.
    QMap<QString, QVariant> values;
    for (const QWidget* w : frame.findChildren<QWidget*>()) {
        const QVariant v = valueOf(w);
        if (v.isValid() && w->objectName() != u"dtStart"_qs && !w->objectName().isEmpty())
            values.insert(w->objectName(), v);
    }
    return values;
}

using Edit = std::function<void(QWidget&)>;

// Reads a value of type T at a byte offset into the record. memcpy copies it out because the
// offset need not be aligned for T.
template <typename T>
T bytesAt(const MacroRecord& record, std::size_t offset) {
    T v;
    std::memcpy(&v, reinterpret_cast<const std::uint8_t*>(&record) + offset, sizeof v);
    return v;
}

// The last millisecond of a day: the end time the window fields show for a whole day.
const QTime kEndOfDay(23, 59, 59, 999);

} // namespace

// Lets the edit functions travel through a QTest data column.
Q_DECLARE_METATYPE(Edit)

class TestScheduleFrame : public QObject {
    Q_OBJECT

    sim::Desktop& desk = sim::desktop();
    // Collects the message boxes the code under test raises, so the refusal tests can read their
    // text, caption and flags.
    ScriptedMessageBoxes boxes;
    // The record the frame and dialog edit; init rebuilds it before each test.
    MacroRecord record{};

    // A timed macro with the schedule a new one gets.
    void newTimedMacro() {
        record = MacroRecord{};
        // HotKey set to kTimedMacroCode marks the record as timed. With HotKey 65 instead, loading
        // shows defaults built from today.
        record.HotKey = kTimedMacroCode;
        DefaultTimer(record, QDate(2024, 2, 29));
    }

private slots:
    void init() {
        desk.reset();                                                    // Thursday 29 February 2004 ...
        desk.setLocalNow(QDateTime(QDate(2024, 2, 29), QTime(9, 5, 7))); // ... moved to 2024
        // Boxes left over from the previous test would spoil the counts in the refusal tests.
        boxes.clear();
        newTimedMacro();
    }

    void newMacroDefaults() {
        QCOMPARE(record.ScheduleKind, std::uint8_t(KindDaily));
        const auto daily = kindData<DailySchedule>(record.KindData);
        QCOMPARE(daily.DailyMode, std::uint8_t(DailySelectedDays));
        // 0.5 of a day is noon.
        QCOMPARE(double(daily.RunTime), 0.5);
        QCOMPARE(std::int32_t(daily.DayInterval), 1);
        QCOMPARE(daily.WeekdayMask, std::uint8_t(0xFF));
        QCOMPARE(record.Indefinite, std::uint8_t(1));
        QCOMPARE(double(record.WindowStartTime), 0.0);
        QCOMPARE(timeOfDayValue(record.WindowEndTime), std::optional<QTime>(QTime(23, 59, 59, 59)));
        // 45351 is 29 February 2024. The window ends 365 days later, on 28 February 2025, and the
        // start reference is noon of the first day.
        QCOMPARE(double(record.WindowStartDate), 45351.0);
        QCOMPARE(double(record.WindowEndDate), 45351.0 + 365);
        QCOMPARE(double(record.StartReference), 45351.5);
    }

    // Every time field writes a time as the schedule's description does: the desktop locale's way, not
    // 12 hours where the description has 24.
    void timeFieldsWriteTimesAsTheDescriptionDoes() {
        TfrmeSchedule frame;
        const QList<QTimeEdit*> fields = frame.findChildren<QTimeEdit*>();
        // The frame has at least six time fields. Each of them, on every panel, must use the
        // format the description uses.
        QVERIFY(fields.size() >= 6);
        for (const QTimeEdit* field : fields)
            QCOMPARE(field->displayFormat(), scheduleTimeFormat());
    }

    void macroWithoutScheduleOpensOnDaily() {
        // With this HotKey the record has no schedule, so loading shows a daily schedule built
        // from today rather than from the record.
        record.HotKey = 65;
        TfrmeSchedule frame;
        frame.setCurrentMacro(&record);
        frame.LoadSchedule();
        QVERIFY(child<QRadioButton>(frame, "Daily")->isChecked());
        QVERIFY(child<QWidget>(frame, "pnlDaily")->isVisibleTo(&frame));
        QVERIFY(!child<QWidget>(frame, "pnlOnce")->isVisibleTo(&frame));
        QCOMPARE(child<QTimeEdit>(frame, "dtDTime")->time(), QTime(0, 0));
        QVERIFY(child<QRadioButton>(frame, "rbtnDOp2")->isChecked());
        for (const char* day : {"cbxDSunday", "cbxDMonday", "cbxDTuesday", "cbxDWednesday", "cbxDThursday",
                                "cbxDFriday", "cbxDSaturday"})
            QVERIFY(child<QCheckBox>(frame, day)->isChecked());
        QVERIFY(child<QCheckBox>(frame, "cbxIndefinite")->isChecked());
        QCOMPARE(child<QTimeEdit>(frame, "dtSTime")->time(), QTime(0, 0));
        QCOMPARE(child<QTimeEdit>(frame, "dtETime")->time(), kEndOfDay);
        QCOMPARE(child<QDateEdit>(frame, "dtSDate")->date(), QDate(2024, 2, 29));
        QCOMPARE(child<QDateEdit>(frame, "dtEDate")->date(), QDate(2025, 2, 28)); // no 29 February in 2025
        QCOMPARE(child<QDateEdit>(frame, "dtStart")->date(), QDate(2024, 2, 29));
        // 29 February is in the fifth week of the month and is a Thursday, so the monthly and
        // weekly lists preselect today's week and weekday.
        QCOMPARE(child<QComboBox>(frame, "cmbxMWeek")->currentText(), u"Fifth"_qs);
        QCOMPARE(child<QComboBox>(frame, "cmbxDayOfWeek")->currentText(), u"Thursday"_qs);
    }

    void weekOfMonthOfToday_data() {
        QTest::addColumn<QDate>("today");
        QTest::addColumn<QString>("week");
        // The rows fit (day − 1) / 7 + 1: days 1 and 7 give the first week, day 8 the second and
        // day 31 the fifth.
        QTest::addRow("day 1") << QDate(2024, 2, 1) << u"First"_qs;
        QTest::addRow("day 7") << QDate(2024, 2, 7) << u"First"_qs;
        QTest::addRow("day 8") << QDate(2024, 2, 8) << u"Second"_qs;
        QTest::addRow("day 31") << QDate(2024, 1, 31) << u"Fifth"_qs;
    }
    void weekOfMonthOfToday() {
        QFETCH(QDate, today);
        QFETCH(QString, week);
        // Today has to be set before the frame is built and loaded.
        desk.setLocalNow(QDateTime(today, QTime(12, 0)));
        TfrmeSchedule frame;
        frame.setCurrentMacro(&record);
        frame.LoadSchedule();
        QCOMPARE(child<QComboBox>(frame, "cmbxMWeek")->currentText(), week);
    }

    void windowValuesThePickersCannotShow() {
        // A NaN window start date makes all four loaded pickers fall back to now, 29 February at
        // 09:05:07. The kind still loads as daily.
        record.WindowStartDate = std::numeric_limits<double>::quiet_NaN();
        TfrmeSchedule frame;
        frame.setCurrentMacro(&record);
        frame.LoadSchedule();
        for (const char* name : {"dtSTime", "dtETime"})
            QCOMPARE(child<QTimeEdit>(frame, name)->time(), QTime(9, 5, 7));
        for (const char* name : {"dtSDate", "dtEDate"})
            QCOMPARE(child<QDateEdit>(frame, name)->date(), QDate(2024, 2, 29));
        QVERIFY(child<QRadioButton>(frame, "Daily")->isChecked());
    }

    void otherWithoutAnIntervalIsRefused_data() {
        QTest::addColumn<QString>("minutes");
        QTest::addColumn<QString>("seconds");
        QTest::addColumn<bool>("refused");
        // Only an interval of 0 minutes and 0 seconds is refused. One second or one minute alone
        // is enough.
        QTest::addRow("0 and 0") << u"0"_qs << u"0"_qs << true;
        QTest::addRow("0 and 1") << u"0"_qs << u"1"_qs << false;
        QTest::addRow("1 and 0") << u"1"_qs << u"0"_qs << false;
    }
    void otherWithoutAnIntervalIsRefused() {
        QFETCH(QString, minutes);
        QFETCH(QString, seconds);
        QFETCH(bool, refused);
        const MacroRecord before = record;
        TDoSchedule dialog(record);
        dialog.show();
        // ScheduleDialogOpen is set while the dialog is shown and cleared once it closes, whether
        // through OK or Cancel.
        QVERIFY(ScheduleDialogOpen);
        QWidget& frame = dialog.frame();
        child<QRadioButton>(frame, "Other")->click();
        for (const auto& [name, text] : {std::pair{"sedtOMins", minutes}, std::pair{"sedtOSecs", seconds}}) {
            auto* spin = child<QSpinBox>(frame, name);
            // Selecting all and then typing replaces the text as a user would, so the check on OK
            // reads what was typed.
            spin->selectAll();
            QTest::keyClicks(spin, text);
        }
        QTest::mouseClick(child<QPushButton>(dialog, "btnOK"), Qt::LeftButton);

        if (refused) {
            // A refusal shows exactly one error box and keeps the dialog open. Focus goes to the
            // minutes field, either the spin box or its line edit, and every byte of the record
            // stays as it was.
            QCOMPARE(boxes.shown().size(), std::size_t(1));
            QCOMPARE(boxes.shown()[0].text,
                     std::string(
                         "Invalid time entered.  Please enter a time between 1 second and 99999 minutes."));
            QCOMPARE(boxes.shown()[0].caption, std::string("Vexaro"));
            QCOMPARE(boxes.shown()[0].flags, mb::Ok | mb::IconError);
            QVERIFY(dialog.isVisible());
            auto* mins = child<QSpinBox>(frame, "sedtOMins");
            QVERIFY(dialog.focusWidget() == mins || dialog.focusWidget() == mins->findChild<QLineEdit*>());
            QVERIFY(std::memcmp(&record, &before, sizeof record) == 0);
            return;
        }
        // When accepted, no box appears, the dialog closes with Accepted and the typed interval is
        // stored unchanged.
        QVERIFY(boxes.shown().empty());
        QVERIFY(!dialog.isVisible());
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QVERIFY(!ScheduleDialogOpen);
        QCOMPARE(record.ScheduleKind, std::uint8_t(KindOther));
        const auto saved = kindData<OtherSchedule>(record.KindData);
        QCOMPARE(std::int32_t(saved.IntervalMinutes), minutes.toInt());
        QCOMPARE(std::int32_t(saved.IntervalSeconds), seconds.toInt());
    }

    void cancelLeavesTheRecordAsItWas() {
        const MacroRecord before = record;
        TDoSchedule dialog(record);
        dialog.show();
        child<QRadioButton>(dialog.frame(), "Once")->click();
        QTest::mouseClick(child<QPushButton>(dialog, "btnCancel"), Qt::LeftButton);
        QVERIFY(!dialog.isVisible());
        QVERIFY(!ScheduleDialogOpen);
        // Cancelling after a change of kind leaves the record byte for byte as before.
        QVERIFY(std::memcmp(&record, &before, sizeof record) == 0);
    }

    void helpOpensTheTopicOfTheKind_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("topic");
        // Each pair maps a kind button's object name to the help topic that kind opens.
        const std::pair<const char16_t*, const char16_t*> topics[] = {
            {u"Startup", u"at_startup"}, {u"Once", u"once"},
            {u"Hourly", u"hourly"},      {u"Daily", u"daily"},
            {u"Weekly", u"weekly"},      {u"Monthly", u"monthly"},
            {u"Other", u"other"},        {u"rbtnTimeOut", u"time_out"},
            {u"rbtnLoad", u"load_file"}};
        for (const auto& [kind, topic] : topics)
            QTest::addRow("%s", qPrintable(QString::fromUtf16(kind)))
                << QString::fromUtf16(kind) << QString::fromUtf16(topic);
    }
    void helpOpensTheTopicOfTheKind() {
        QFETCH(QString, kind);
        QFETCH(QString, topic);
        TDoSchedule dialog(record);
        QString opened;
        // The hook stands in for the help viewer and records the topic it is asked for. The dialog
        // stays open after Help.
        dialog.ShowHelpTopic = [&](std::string_view t) {
            opened = QString::fromLatin1(t.data(), qsizetype(t.size()));
        };
        dialog.show();
        child<QRadioButton>(dialog.frame(), qPrintable(kind))->click();
        QTest::mouseClick(child<QPushButton>(dialog, "btnHelp"), Qt::LeftButton);
        QCOMPARE(opened, topic);
        QVERIFY(dialog.isVisible());
    }

    void roundTrip_data() {
        QTest::addColumn<Edit>("edit");
        QTest::addColumn<int>("kind");
        QTest::addRow("at startup") << Edit([](QWidget& f) {
            set(f, "Startup", {});
            set(f, "cbxSTuesday", false);
            set(f, "cbxSSaturday", false);
        }) << int(KindStartup);
        QTest::addRow("once") << Edit([](QWidget& f) {
            set(f, "Once", {});
            set(f, "dtOTime", QTime(14, 30, 15));
            set(f, "dtODate", QDate(2024, 3, 10));
        }) << int(KindOnce);
        // dtSTime is set to 10:37, but the hourly window holds whole hours, so both frames show
        // 10:00.
        QTest::addRow("hourly in a window") << Edit([](QWidget& f) {
            set(f, "Hourly", {});
            set(f, "sedtHMins", 45);
            set(f, "sedtHHours", 3);
            set(f, "cbxIndefinite", false);
            set(f, "dtSTime", QTime(10, 37));
            set(f, "dtETime", QTime(18, 0));
        }) << int(KindHourly);
        QTest::addRow("daily every n days") << Edit([](QWidget& f) {
            set(f, "Daily", {});
            set(f, "rbtnDOp1", {});
            set(f, "sedtDDays", 4);
            set(f, "dtDTime", QTime(7, 45));
        }) << int(KindDaily);
        QTest::addRow("daily on selected days in a window") << Edit([](QWidget& f) {
            set(f, "Daily", {});
            set(f, "rbtnDOp2", {});
            set(f, "cbxDMonday", false);
            set(f, "cbxIndefinite", false);
            set(f, "dtSDate", QDate(2024, 3, 1));
            set(f, "dtEDate", QDate(2024, 6, 30));
        }) << int(KindDaily);
        QTest::addRow("weekly") << Edit([](QWidget& f) {
            set(f, "Weekly", {});
            set(f, "dtWTime", QTime(21, 0));
            set(f, "sedtWeeks", 2);
            set(f, "cmbxDayOfWeek", 5);
        }) << int(KindWeekly);
        QTest::addRow("monthly on the last Monday") << Edit([](QWidget& f) {
            set(f, "Monthly", {});
            set(f, "rbtnMOp2", {});
            set(f, "cmbxMWeek", 5);
            set(f, "cmbxMDayOfWeek", 1);
            set(f, "sedtMMonth", 3);
            set(f, "dtMTime", QTime(6, 30));
        }) << int(KindMonthly);
        QTest::addRow("monthly on the last day") << Edit([](QWidget& f) {
            set(f, "Monthly", {});
            set(f, "rbtnMOp3", {});
            set(f, "sedtMDay", 12);
        }) << int(KindMonthly);
        QTest::addRow("other") << Edit([](QWidget& f) {
            set(f, "Other", {});
            set(f, "sedtOMins", 2);
            set(f, "sedtOSecs", 30);
        }) << int(KindOther);
        QTest::addRow("time out in a window") << Edit([](QWidget& f) {
            set(f, "rbtnTimeOut", {});
            set(f, "sedtTMins", 20);
            set(f, "sedtTMins2", 5);
            set(f, "cbxIndefinite", false);
            set(f, "dtSTime", QTime(8, 0));
            set(f, "dtETime", QTime(17, 0));
        }) << int(KindTimeOut);
        QTest::addRow("load file") << Edit([](QWidget& f) {
            set(f, "rbtnLoad", {});
            set(f, "cbxLSunday", false);
        }) << int(KindLoadFile);
    }
    // Loads the record into one frame, applies the edit and saves. A second frame then loads the
    // saved record, and every value the first frame shows must show in the second.
    void roundTrip() {
        QFETCH(Edit, edit);
        QFETCH(int, kind);
        TfrmeSchedule edited;
        edited.setCurrentMacro(&record);
        edited.LoadSchedule();
        edit(edited);
        edited.SaveSchedule();
        QCOMPARE(int(record.ScheduleKind), kind);

        TfrmeSchedule reopened;
        reopened.setCurrentMacro(&record);
        reopened.LoadSchedule();
        const auto shown = shownValues(reopened);
        const auto wanted = shownValues(edited);
        for (auto it = wanted.begin(); it != wanted.end(); ++it) {
            // Controls of the other kinds are not stored; they show what they showed before.
            const QWidget* control = child<QWidget>(edited, qPrintable(it.key()));
            // The control's nearest ancestor whose name starts with pnl is its kind panel.
            // Controls on hidden panels are skipped. Controls outside any such panel, such as the
            // window fields, are always compared.
            const QWidget* panel = control->parentWidget();
            while (panel && !panel->objectName().startsWith(u"pnl"_qs))
                panel = panel->parentWidget();
            if (panel && !panel->isVisibleTo(&edited))
                continue;
            QVERIFY2(shown.value(it.key()) == it.value(), qPrintable(it.key()));
        }
        // Saved again unchanged, the record stays as it is.
        const MacroRecord saved = record;
        reopened.SaveSchedule();
        QVERIFY(std::memcmp(&record, &saved, sizeof record) == 0);
    }

    void dailyWithItsWindowCoversWholeDays() {
        TfrmeSchedule frame;
        frame.setCurrentMacro(&record);
        frame.LoadSchedule();
        set(frame, "Daily", {});
        set(frame, "cbxIndefinite", false);
        set(frame, "dtSDate", QDate(2024, 3, 1));
        set(frame, "dtDTime", QTime(7, 45));
        // The time window is disabled for a daily entry but still holds 09:00, and the save must
        // not store that value.
        child<QTimeEdit>(frame, "dtSTime")->setTime(QTime(9, 0)); // disabled, but holding a value
        frame.SaveSchedule();
        // With a window, the start reference is the window's first day. The time window is widened
        // to the whole day, both in the record and in the fields.
        QCOMPARE(double(record.StartReference), dayValue(QDate(2024, 3, 1)));
        QCOMPARE(double(record.WindowStartTime), 0.0);
        QCOMPARE(double(record.WindowEndTime), timeValue(kEndOfDay));
        QCOMPARE(child<QTimeEdit>(frame, "dtSTime")->time(), QTime(0, 0));
        QCOMPARE(child<QTimeEdit>(frame, "dtETime")->time(), kEndOfDay);
        QCOMPARE(bytesAt<double>(record, 5101), timeValue(QTime(7, 45))); // the daily run time sits at 5101
        // Played indefinitely, it counts from the day of the save.
        set(frame, "cbxIndefinite", true);
        frame.SaveSchedule();
        QCOMPARE(double(record.StartReference), dayValue(QDate(2024, 2, 29)));
    }

    void hourlyCountsFromItsFirstHour() {
        TfrmeSchedule frame;
        frame.setCurrentMacro(&record);
        frame.LoadSchedule();
        set(frame, "Hourly", {});
        frame.SaveSchedule();
        // Played indefinitely, the hourly start reference is 0.0, so hours count from midnight.
        QCOMPARE(double(record.StartReference), 0.0);
        set(frame, "cbxIndefinite", false);
        set(frame, "dtSTime", QTime(10, 37));
        // Setting 10:37 snaps the field to 10:00 at once, before any save.
        QCOMPARE(child<QTimeEdit>(frame, "dtSTime")->time(), QTime(10, 0));
        frame.SaveSchedule();
        // In a window, the start reference is just the first hour as a fraction of the day, with
        // no date part.
        QCOMPARE(double(record.StartReference), timeValue(QTime(10, 0)));
        // Only the hourly window runs from whole hour to whole hour.
        set(frame, "Daily", {});
        set(frame, "dtSTime", QTime(10, 37));
        QCOMPARE(child<QTimeEdit>(frame, "dtSTime")->time(), QTime(10, 37));
    }

    void otherSavedWithoutTheCheckGetsOneSecond() {
        TfrmeSchedule frame;
        // There is no LoadSchedule and no dialog, so the save skips the refusal check. The empty
        // interval is stored as 0 minutes and 1 second.
        frame.setCurrentMacro(&record);
        set(frame, "Other", {});
        set(frame, "sedtOMins", 0);
        set(frame, "sedtOSecs", 0);
        frame.SaveSchedule();
        const auto s = kindData<OtherSchedule>(record.KindData);
        QCOMPARE(std::int32_t(s.IntervalMinutes), 0);
        QCOMPARE(std::int32_t(s.IntervalSeconds), 1);
        QVERIFY(boxes.shown().empty());
    }

    void kindBytesBeyondTheNewKindStay() {
        // The record first holds a once schedule, so its kind bytes are already filled before the
        // weekly save.
        once(QDate(2024, 3, 10), QTime(14, 30)).applyTo(record);
        const MacroRecord before = record;
        TfrmeSchedule frame;
        frame.setCurrentMacro(&record);
        frame.LoadSchedule();
        set(frame, "Weekly", {});
        set(frame, "sedtWeeks", 3);
        set(frame, "cmbxDayOfWeek", 2);
        frame.SaveSchedule();
        // The weekly save writes its interval as an int32 at 5108 and its weekday as one byte at
        // 5112. The three bytes after it keep what the once schedule left there.
        QCOMPARE(bytesAt<std::int32_t>(record, 5108), 3);
        QCOMPARE(bytesAt<std::uint8_t>(record, 5112), std::uint8_t(2));
        for (std::size_t offset = 5113; offset <= 5115; ++offset)
            QCOMPARE(bytesAt<std::uint8_t>(record, offset), bytesAt<std::uint8_t>(before, offset));
        // Time Out stores its second control first.
        set(frame, "rbtnTimeOut", {});
        set(frame, "sedtTMins", 20);
        set(frame, "sedtTMins2", 5);
        frame.SaveSchedule();
        // Time Out writes the second minutes field, 5, at 5100 and the first, 20, at 5104. Neither
        // save touches the hot key.
        QCOMPARE(bytesAt<std::int32_t>(record, 5100), 5);
        QCOMPARE(bytesAt<std::int32_t>(record, 5104), 20);
        QCOMPARE(record.HotKey, kTimedMacroCode);
    }

    void unknownKindChoosesNothingAndSavesNoKind() {
        // Kind 9 matches no button, so none is chosen and no help topic is given. Saving keeps 9
        // rather than writing a kind of its own.
        record.ScheduleKind = 9;
        TfrmeSchedule frame;
        frame.setCurrentMacro(&record);
        frame.LoadSchedule();
        QVERIFY(frame.helpTopic().empty());
        frame.SaveSchedule();
        QCOMPARE(record.ScheduleKind, std::uint8_t(9));
    }

    void enabling_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("indefinite");
        QTest::addColumn<bool>("windowShown");
        QTest::addColumn<bool>("startShown");
        QTest::addColumn<bool>("timeWindow");
        QTest::addColumn<bool>("dateWindow");
        QTest::addColumn<bool>("startDate");
        // The columns are: the kind button; whether Indefinite is checked; whether the start/end
        // panel and the start-date panel show; and whether the time window, date window and start
        // date are enabled. Across the rows, the date window is enabled only outside indefinite
        // play. The time window additionally needs startup, hourly, other or load file. The start
        // date is enabled only for hourly and daily played indefinitely.
        QTest::addRow("at startup, indefinitely")
            << u"Startup"_qs << true << true << false << false << false << false;
        QTest::addRow("at startup, in a window")
            << u"Startup"_qs << false << true << false << true << true << false;
        // Once shows neither the window panel nor the start-date panel, and nothing in them is
        // enabled.
        QTest::addRow("once") << u"Once"_qs << false << false << false << false << false << false;
        QTest::addRow("hourly, indefinitely")
            << u"Hourly"_qs << true << true << true << false << false << true;
        QTest::addRow("hourly, in a window")
            << u"Hourly"_qs << false << true << true << true << true << false;
        QTest::addRow("daily, indefinitely") << u"Daily"_qs << true << true << true << false << false << true;
        QTest::addRow("weekly, in a window")
            << u"Weekly"_qs << false << true << true << false << true << false;
        QTest::addRow("monthly, in a window")
            << u"Monthly"_qs << false << true << true << false << true << false;
        QTest::addRow("other, in a window") << u"Other"_qs << false << true << false << true << true << false;
        QTest::addRow("time out, indefinitely")
            << u"rbtnTimeOut"_qs << true << true << false << false << false << false;
        QTest::addRow("load file, in a window")
            << u"rbtnLoad"_qs << false << true << false << true << true << false;
    }
    void enabling() {
        QFETCH(QString, kind);
        QFETCH(bool, indefinite);
        QFETCH(bool, windowShown);
        QFETCH(bool, startShown);
        QFETCH(bool, timeWindow);
        QFETCH(bool, dateWindow);
        QFETCH(bool, startDate);
        // The frame is used with no record loaded. The kind is chosen first, then Indefinite.
        TfrmeSchedule frame;
        set(frame, qPrintable(kind), {});
        set(frame, "cbxIndefinite", indefinite);
        QCOMPARE(child<QWidget>(frame, "pnlStartEnd")->isVisibleTo(&frame), windowShown);
        QCOMPARE(child<QWidget>(frame, "pnlStartDate")->isVisibleTo(&frame), startShown);
        for (const char* name : {"dtSTime", "dtETime", "lblFrom", "lblTo"})
            QCOMPARE(child<QWidget>(frame, name)->isEnabled(), timeWindow);
        for (const char* name : {"dtSDate", "dtEDate", "lblBetween", "lblAnd"})
            QCOMPARE(child<QWidget>(frame, name)->isEnabled(), dateWindow);
        QCOMPARE(child<QWidget>(frame, "dtStart")->isEnabled(), startDate);
        int panelsShown = 0;
        for (const char* panel : {"pnlStartup", "pnlOnce", "pnlHourly", "pnlDaily", "pnlWeekly", "pnlMonthly",
                                  "pnlOther", "pnlTimeOut", "pnlLoadFile"})
            panelsShown += child<QWidget>(frame, panel)->isVisibleTo(&frame) ? 1 : 0;
        // Whatever the kind, exactly one of the nine kind panels is shown.
        QCOMPARE(panelsShown, 1);
    }

    void optionsEnableTheirFields() {
        TfrmeSchedule frame;
        set(frame, "Daily", {});
        set(frame, "rbtnDOp1", {});
        // In daily mode, the first option enables the day count and disables the weekday boxes;
        // the second option does the reverse.
        QVERIFY(child<QWidget>(frame, "sedtDDays")->isEnabled());
        QVERIFY(!child<QWidget>(frame, "cbxDFriday")->isEnabled());
        set(frame, "rbtnDOp2", {});
        QVERIFY(!child<QWidget>(frame, "sedtDDays")->isEnabled());
        QVERIFY(child<QWidget>(frame, "cbxDFriday")->isEnabled());
        set(frame, "Monthly", {});
        set(frame, "rbtnMOp2", {});
        // In monthly mode, the second option enables the week and weekday lists and disables the
        // day number. The third option disables both the day number and the week list.
        QVERIFY(!child<QWidget>(frame, "sedtMDay")->isEnabled());
        QVERIFY(child<QWidget>(frame, "cmbxMWeek")->isEnabled());
        QVERIFY(child<QWidget>(frame, "cmbxMDayOfWeek")->isEnabled());
        set(frame, "rbtnMOp3", {});
        QVERIFY(!child<QWidget>(frame, "sedtMDay")->isEnabled());
        QVERIFY(!child<QWidget>(frame, "cmbxMWeek")->isEnabled());
    }

    void frameEndsBelowTheChosenPanel_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("panel");
        QTest::addRow("once") << u"Once"_qs << u"pnlOnce"_qs;
        QTest::addRow("monthly") << u"Monthly"_qs << u"pnlMonthly"_qs;
        QTest::addRow("load file") << u"rbtnLoad"_qs << u"pnlLoadFile"_qs;
    }
    void frameEndsBelowTheChosenPanel() {
        QFETCH(QString, kind);
        QFETCH(QString, panel);
        TfrmeSchedule frame;
        // A scale of 1.0 and an activated layout make the geometry final, so the sum below is
        // exact in pixels.
        frame.setScale(1.0);
        set(frame, qPrintable(kind), {});
        frame.layout()->activate();
        const QRect shown = child<QWidget>(frame, qPrintable(panel))->geometry();
        // The frame's height is the bottom of the chosen panel plus 33 pixels.
        QCOMPARE(frame.height(), shown.y() + shown.height() + 33);
    }
};

// QTEST_MAIN creates the application object that the widgets need.
QTEST_MAIN(TestScheduleFrame)
#include "tst_schedule_frame.moc"
