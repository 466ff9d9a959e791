/*
 * Lets the user edit the schedule of the record given by setCurrentMacro; without a record,
 * LoadSchedule and SaveSchedule do nothing. The nine kind radio buttons all lead to StartupClick,
 * which shows only the chosen kind's panel and then calls cbxIndefiniteClick, because which window
 * controls are enabled depends on both the kind and the Indefinite box. LoadSchedule first sets
 * every picker to today's defaults, overwrites the window from a timed record, and lets
 * loadKindControls choose the kind button and fill its panel from the kind bytes. SaveSchedule
 * writes the window fields, then the chosen kind's bytes, and only then ScheduleKind.
 */
#include "scheduler/ui/schedule_frame.h"

#include "platform/clock.h"
#include "scheduler/day_value.h"
#include "scheduler/schedule_block.h"
#include "scheduler/schedule_text.h"
#include "store/message_box.h"
#include "ui_schedule_frame.h"

#include <QButtonGroup>
#include <QTimeEdit>

#include <array>
#include <cmath>

namespace vx {

namespace {

using WeekdayBoxes = std::array<QCheckBox*, 7>; // Sunday first

// Bit d is set when box d is checked, Sunday being bit 0; Monday and Friday checked give bits 1
// and 5, that is 34.
std::uint8_t maskOf(const WeekdayBoxes& boxes) {
    std::uint8_t mask = 0;
    for (std::size_t day = 0; day < boxes.size(); ++day)
        if (boxes[day]->isChecked())
            mask |= static_cast<std::uint8_t>(1u << day);
    return mask;
}

// The inverse of maskOf: mask 34 checks Monday and Friday and clears the other five boxes; bit 7
// is never read.
void showMask(const WeekdayBoxes& boxes, std::uint8_t mask) {
    for (std::size_t day = 0; day < boxes.size(); ++day)
        boxes[day]->setChecked((mask >> day & 1) != 0);
}

// A radio button chosen in code runs its handlers as a click does, also when it was checked already.
template <typename Handler>
void choose(QRadioButton* button, Handler&& handler) {
    const bool was = button->isChecked();
    button->setChecked(true);
    // setChecked emits toggled only when the state changes, so a button that was already checked
    // gets its handler called here instead.
    if (was)
        handler();
}

// A stored index the list has no row for leaves the row chosen before.
void chooseRow(QComboBox* box, int index) {
    if (index >= 0 && index < box->count())
        box->setCurrentIndex(index);
}

// timeOfDayValue gives an empty optional for a value it cannot turn into a time, and then the
// fallback is shown.
QTime timeOr(double value, QTime fallback) {
    return timeOfDayValue(value).value_or(fallback);
}

// The whole day of a picker's date, and the time part of a time picker's value.
double wholeDay(const QDateEdit* picker) {
    return dayValue(picker->date());
}
double timePart(const QTimeEdit* picker) {
    return timeValue(picker->time());
}

// The last millisecond of a day: the default end of the time window, and the end that saveStartDay
// writes for a window of whole days.
const QTime kEndOfDay(23, 59, 59, 999);

// Indexed by the ScheduleKind value in helpTopic, so entry i is the topic of the kind whose
// constant is i.
constexpr std::array<std::string_view, 9> kHelpTopics = {
    "at_startup", "once", "hourly", "daily", "weekly", "monthly", "other", "time_out", "load_file"};

} // namespace

TfrmeSchedule::TfrmeSchedule(QWidget* parent) : QWidget(parent), m_ui(std::make_unique<Ui::TfrmeSchedule>()) {
    m_ui->setupUi(this);
    auto& ui = *m_ui;
    // The desktop's way of writing a time, as the schedule's description has it.
    for (QTimeEdit* time : findChildren<QTimeEdit*>())
        time->setDisplayFormat(scheduleTimeFormat());
    m_startupDays = {ui.cbxSSunday,   ui.cbxSMonday, ui.cbxSTuesday, ui.cbxSWednesday,
                     ui.cbxSThursday, ui.cbxSFriday, ui.cbxSSaturday};
    m_dailyDays = {ui.cbxDSunday,   ui.cbxDMonday, ui.cbxDTuesday, ui.cbxDWednesday,
                   ui.cbxDThursday, ui.cbxDFriday, ui.cbxDSaturday};
    m_loadDays = {ui.cbxLSunday,   ui.cbxLMonday, ui.cbxLTuesday, ui.cbxLWednesday,
                  ui.cbxLThursday, ui.cbxLFriday, ui.cbxLSaturday};
    // The options of a panel sit on rows of their own; each set is one choice.
    for (const auto& options :
         {std::initializer_list<QRadioButton*>{ui.rbtnDOp1, ui.rbtnDOp2},
          std::initializer_list<QRadioButton*>{ui.rbtnMOp1, ui.rbtnMOp2, ui.rbtnMOp3}}) {
        // The group is owned by the frame and is exclusive, so the daily options and the monthly
        // options each form their own single choice, apart from the kind buttons.
        auto* group = new QButtonGroup(this);
        for (QRadioButton* option : options)
            group->addButton(option);
    }
    for (QRadioButton* kind : {ui.Startup, ui.Once, ui.Hourly, ui.Daily, ui.Weekly, ui.Monthly, ui.Other,
                               ui.rbtnTimeOut, ui.rbtnLoad})
        connect(kind, &QRadioButton::toggled, this, [this](bool checked) {
            // toggled fires for the button that loses its check as well as for the one that gains
            // it, so this filter runs StartupClick once per switch.
            if (checked)
                StartupClick();
        });
    connect(ui.cbxIndefinite, &QCheckBox::toggled, this, &TfrmeSchedule::cbxIndefiniteClick);
    for (QRadioButton* option : {ui.rbtnDOp1, ui.rbtnDOp2})
        connect(option, &QRadioButton::toggled, this, &TfrmeSchedule::rbtnDOp1Click);
    for (QRadioButton* option : {ui.rbtnMOp1, ui.rbtnMOp2, ui.rbtnMOp3})
        connect(option, &QRadioButton::toggled, this, &TfrmeSchedule::rbtnMOp1Click);
    for (QTimeEdit* picker : {ui.dtSTime, ui.dtETime})
        connect(picker, &QTimeEdit::timeChanged, this, [this, picker] { dtSTimeChange(picker); });
    // These defaults apply before any load; the three handlers are then called directly so that
    // panels and enabled states match even when no setter changed anything and so no signal fired.
    ui.cbxIndefinite->setChecked(true);
    ui.dtETime->setTime(kEndOfDay);
    StartupClick();
    rbtnDOp1Click();
    rbtnMOp1Click();
}

TfrmeSchedule::~TfrmeSchedule() = default;

void TfrmeSchedule::setScale(double scale) {
    Scale = scale;
    auto* layout = m_ui->mainLayout;
    const QMargins m = layout->contentsMargins();
    // Only the bottom margin is scaled and rounded: a scale of 1.5 gives 49.5, which lround makes
    // 50 pixels.
    layout->setContentsMargins(m.left(), m.top(), m.right(), static_cast<int>(std::lround(33 * Scale)));
}

int TfrmeSchedule::chosenKind() const {
    const auto& ui = *m_ui;
    // In the order that decides when more than one is checked.
    const std::pair<QRadioButton*, int> order[] = {
        {ui.Startup, KindStartup},     {ui.Once, KindOnce},     {ui.Hourly, KindHourly},
        {ui.Daily, KindDaily},         {ui.Weekly, KindWeekly}, {ui.Monthly, KindMonthly},
        {ui.rbtnTimeOut, KindTimeOut}, {ui.Other, KindOther},   {ui.rbtnLoad, KindLoadFile}};
    // The first checked button in the list wins; TimeOut is tested before Other here, unlike the
    // order of the panels in StartupClick.
    for (const auto& [button, kind] : order)
        if (button->isChecked())
            return kind;
    return -1;
}

std::string_view TfrmeSchedule::helpTopic() const {
    const int kind = chosenKind();
    // -1 (no kind chosen) gives an empty view, which the dialog's Help button treats as no topic.
    return kind < 0 ? std::string_view() : kHelpTopics[static_cast<std::size_t>(kind)];
}

// ---------------------------------------------------------------- handlers

void TfrmeSchedule::StartupClick() {
    auto& ui = *m_ui;
    const int kind = chosenKind();
    const std::pair<QWidget*, int> panels[] = {
        {ui.pnlStartup, KindStartup}, {ui.pnlOnce, KindOnce},       {ui.pnlHourly, KindHourly},
        {ui.pnlDaily, KindDaily},     {ui.pnlWeekly, KindWeekly},   {ui.pnlMonthly, KindMonthly},
        {ui.pnlOther, KindOther},     {ui.pnlTimeOut, KindTimeOut}, {ui.pnlLoadFile, KindLoadFile}};
    // Exactly one kind panel stays visible; with no kind chosen (-1), all nine are hidden.
    for (const auto& [panel, panelKind] : panels)
        panel->setVisible(panelKind == kind);
    ui.pnlStartEnd->setVisible(kind != KindOnce);
    // The start-date panel shows for kinds whose constant lies from KindHourly to KindMonthly
    // inclusive, so it relies on the numeric order of those constants.
    ui.pnlStartDate->setVisible(kind >= KindHourly && kind <= KindMonthly);
    // The frame ends below the kind panel: hidden panels take no room, the margin is the scaled one.
    updateGeometry();
    // A frame with no parent is its own window and resizes itself; a hosted frame leaves the
    // resizing to its host's layout through updateGeometry.
    if (!parentWidget())
        adjustSize();
    cbxIndefiniteClick();
}

// Open means Indefinite is unchecked. In the default case the time and date windows are enabled
// only when open, and the start date is never enabled. Hourly enables the start date only when
// Indefinite is checked; Daily, Weekly and Monthly do the same and also disable the time window;
// Once disables both windows. For example, Weekly with Indefinite unchecked enables only the date
// window.
void TfrmeSchedule::cbxIndefiniteClick() {
    auto& ui = *m_ui;
    const bool open = !ui.cbxIndefinite->isChecked();
    bool timeWindow = open, dateWindow = open, startDate = false;
    switch (chosenKind()) {
    case KindHourly:
        startDate = !open;
        break;
    case KindDaily:
    case KindWeekly:
    case KindMonthly:
        timeWindow = false;
        startDate = !open;
        break;
    case KindOnce:
        timeWindow = dateWindow = false;
        break;
    default:
        break;
    }
    for (QWidget* w : std::initializer_list<QWidget*>{ui.lblFrom, ui.dtSTime, ui.lblTo, ui.dtETime})
        w->setEnabled(timeWindow);
    for (QWidget* w : std::initializer_list<QWidget*>{ui.lblBetween, ui.dtSDate, ui.lblAnd, ui.dtEDate})
        w->setEnabled(dateWindow);
    ui.lblStartOn->setEnabled(startDate);
    ui.dtStart->setEnabled(startDate);
}

void TfrmeSchedule::rbtnDOp1Click() {
    auto& ui = *m_ui;
    const bool every = ui.rbtnDOp1->isChecked();
    // "Every n days" enables the interval spin box and disables the weekday boxes; the other
    // option does the reverse.
    ui.sedtDDays->setEnabled(every);
    ui.pnlDailyDays->setEnabled(!every);
}

void TfrmeSchedule::rbtnMOp1Click() {
    auto& ui = *m_ui;
    // Option 1 enables only the day number and option 2 only the week and weekday lists, while
    // option 3 disables all three.
    ui.sedtMDay->setEnabled(ui.rbtnMOp1->isChecked());
    ui.cmbxMWeek->setEnabled(ui.rbtnMOp2->isChecked());
    ui.cmbxMDayOfWeek->setEnabled(ui.rbtnMOp2->isChecked());
}

// Only while Hourly is checked: a time of 10:37 becomes 10:00. Values set before Hourly was chosen
// are left as they are.
void TfrmeSchedule::dtSTimeChange(QTimeEdit* picker) {
    // An hourly window runs from whole hour to whole hour.
    if (!m_ui->Hourly->isChecked())
        return;
    const QTime time = picker->time();
    const QTime wholeHour(time.hour(), 0);
    // Setting the time emits timeChanged again, but the new time is already a whole hour, so the
    // second call changes nothing.
    if (time != wholeHour)
        picker->setTime(wholeHour);
}

// ---------------------------------------------------------------- load

void TfrmeSchedule::LoadSchedule() {
    if (!m_record)
        return;
    auto& ui = *m_ui;
    const MacroRecord& record = *m_record;
    // All defaults below come from this single reading of the local time.
    const QDateTime now = platform::clock().localNow();
    const QDate today = now.date();

    // These defaults stay in place for a record that is not timed and are the starting point for a
    // timed one.
    ui.dtSDate->setDate(today);
    ui.dtEDate->setDate(today.addYears(1)); // from 29 February: 28 February
    ui.dtSTime->setTime(QTime(0, 0));
    ui.dtETime->setTime(kEndOfDay);
    // Which of its kind today's weekday is in this month: 1 for days 1 to 7, up to 5.
    const int nth = (today.day() - 1) / 7 + 1;
    // Only a record that carries the timed-macro hot-key code has a schedule to load; any other
    // record opens on Daily.
    const bool timed = record.HotKey == kTimedMacroCode;

    if (timed) {
        ui.cbxIndefinite->setChecked(record.Indefinite != 0);
        const auto startTime = timeOfDayValue(record.WindowStartTime);
        const auto endTime = timeOfDayValue(record.WindowEndTime);
        const auto startDate = dateOfDayValue(record.WindowStartDate);
        const auto endDate = dateOfDayValue(record.WindowEndDate);
        // Both dates have to exist and lie within their picker's minimum and maximum.
        const auto fits = [](const QDateEdit* picker, const std::optional<QDate>& date) {
            return date && *date >= picker->minimumDate() && *date <= picker->maximumDate();
        };
        // The four window values are taken together or not at all: one bad value shows the present
        // moment in all four pickers.
        if (startTime && endTime && fits(ui.dtSDate, startDate) && fits(ui.dtEDate, endDate)) {
            ui.dtSTime->setTime(*startTime);
            ui.dtETime->setTime(*endTime);
            ui.dtSDate->setDate(*startDate);
            ui.dtEDate->setDate(*endDate);
        } else {
            // Values the pickers cannot show: they show the present moment instead.
            ui.dtSTime->setTime(now.time());
            ui.dtETime->setTime(now.time());
            ui.dtSDate->setDate(today);
            ui.dtEDate->setDate(today);
        }
    }

    ui.dtODate->setDate(today);
    ui.dtStart->setDate(today); // the start day is never loaded: saving moves it to the day of the save
    // dayOfWeek counts Monday 1 to Sunday 7, so % 7 turns Sunday into 0 to match the Sunday-first
    // lists.
    const int weekday = today.dayOfWeek() % 7;
    ui.cmbxMWeek->setCurrentIndex(nth - 1);
    ui.cmbxMDayOfWeek->setCurrentIndex(weekday);
    ui.cmbxDayOfWeek->setCurrentIndex(weekday);

    if (!timed) {
        // choose runs StartupClick even when Daily was checked already, so the Daily panel appears
        // in either case.
        choose(ui.Daily, [this] { StartupClick(); });
        return;
    }
    loadKindControls(record);
}

void TfrmeSchedule::loadKindControls(const MacroRecord& record) {
    auto& ui = *m_ui;
    // Each kind reads its own struct from the same bytes with kindData, so the struct has to match
    // the record's ScheduleKind.
    const KindBytes& bytes = record.KindData;
    const auto startup = [this] {
        StartupClick();
    };
    switch (record.ScheduleKind) {
    case KindStartup:
    case KindLoadFile: {
        // At Startup and Load File share the weekday-mask layout and differ only in the button and
        // the set of boxes.
        const bool atStartup = record.ScheduleKind == KindStartup;
        choose(atStartup ? ui.Startup : ui.rbtnLoad, startup);
        showMask(atStartup ? m_startupDays : m_loadDays, kindData<WeekdaysSchedule>(bytes).WeekdayMask);
        break;
    }
    case KindOnce: {
        choose(ui.Once, startup);
        const auto s = kindData<OnceSchedule>(bytes);
        // A run time that cannot be shown falls back to midnight, and an unusable run date keeps
        // today from LoadSchedule.
        ui.dtOTime->setTime(timeOr(s.RunTime, QTime(0, 0)));
        if (const auto date = dateOfDayValue(s.RunDate))
            ui.dtODate->setDate(*date);
        break;
    }
    case KindHourly: {
        choose(ui.Hourly, startup);
        const auto s = kindData<HourlySchedule>(bytes);
        ui.sedtHMins->setValue(s.MinuteOfHour);
        ui.sedtHHours->setValue(s.HourInterval);
        break;
    }
    case KindDaily: {
        choose(ui.Daily, startup);
        const auto s = kindData<DailySchedule>(bytes);
        ui.dtDTime->setTime(timeOr(s.RunTime, QTime(0, 0)));
        ui.sedtDDays->setValue(s.DayInterval);
        // Any DailyMode other than DailyEveryNDays chooses the weekday option.
        choose(s.DailyMode == DailyEveryNDays ? ui.rbtnDOp1 : ui.rbtnDOp2, [this] { rbtnDOp1Click(); });
        showMask(m_dailyDays, s.WeekdayMask);
        break;
    }
    case KindWeekly: {
        choose(ui.Weekly, startup);
        const auto s = kindData<WeeklySchedule>(bytes);
        ui.dtWTime->setTime(timeOr(s.RunTime, QTime(0, 0)));
        ui.sedtWeeks->setValue(s.WeekInterval);
        chooseRow(ui.cmbxDayOfWeek, s.Weekday);
        break;
    }
    case KindMonthly: {
        choose(ui.Monthly, startup);
        const auto s = kindData<MonthlySchedule>(bytes);
        ui.dtMTime->setTime(timeOr(s.RunTime, QTime(0, 0)));
        QRadioButton* options[] = {ui.rbtnMOp1, ui.rbtnMOp2, ui.rbtnMOp3};
        // A MonthlyMode of 3 or more chooses no option, so the one already checked stays.
        if (s.MonthlyMode < 3)
            choose(options[s.MonthlyMode], [this] { rbtnMOp1Click(); });
        ui.sedtMDay->setValue(s.DayOfMonth);
        chooseRow(ui.cmbxMWeek, s.WeekOfMonth);
        chooseRow(ui.cmbxMDayOfWeek, s.MonthWeekday);
        ui.sedtMMonth->setValue(s.MonthInterval);
        break;
    }
    case KindOther: {
        choose(ui.Other, startup);
        const auto s = kindData<OtherSchedule>(bytes);
        ui.sedtOMins->setValue(s.IntervalMinutes);
        ui.sedtOSecs->setValue(s.IntervalSeconds);
        break;
    }
    case KindTimeOut: {
        choose(ui.rbtnTimeOut, startup);
        const auto s = kindData<TimeOutSchedule>(bytes);
        ui.sedtTMins->setValue(s.RepeatMinutes);
        ui.sedtTMins2->setValue(s.IdleMinutes);
        break;
    }
    default:
        break; // an unknown kind chooses nothing
    }
}

// ---------------------------------------------------------------- save

void TfrmeSchedule::saveStartDay() {
    // Sets StartReference to the day the schedule counts from. With Indefinite checked that is
    // dtStart's day, and because LoadSchedule always sets dtStart to today, it becomes the day of
    // the save. Otherwise it is the first day of the window, and the time window is reset to cover
    // whole days, which overwrites the times that SaveSchedule wrote before calling this.
    auto& ui = *m_ui;
    MacroRecord& record = *m_record;
    if (ui.cbxIndefinite->isChecked()) {
        record.StartReference = wholeDay(ui.dtStart);
        return;
    }
    // Counted from the first day of the window, which then covers whole days.
    record.StartReference = wholeDay(ui.dtSDate);
    ui.dtSTime->setTime(QTime(0, 0));
    ui.dtETime->setTime(kEndOfDay);
    record.WindowStartTime = 0.0;
    record.WindowEndTime = timeValue(kEndOfDay);
}

void TfrmeSchedule::SaveSchedule() {
    if (!m_record)
        return;
    auto& ui = *m_ui;
    MacroRecord& record = *m_record;
    KindBytes& bytes = record.KindData;

    // The window fields are written for every kind, even for one whose panel hides them.
    record.Indefinite = ui.cbxIndefinite->isChecked() ? 1 : 0;
    record.WindowStartTime = timePart(ui.dtSTime);
    record.WindowEndTime = timePart(ui.dtETime);
    record.WindowStartDate = wholeDay(ui.dtSDate);
    record.WindowEndDate = wholeDay(ui.dtEDate);

    // With no kind chosen, the window fields above are still written, but the kind bytes and
    // ScheduleKind keep their old values.
    const int kind = chosenKind();
    switch (kind) {
    case KindStartup:
        setKindData(bytes, WeekdaysSchedule{maskOf(m_startupDays)});
        break;
    case KindOnce: {
        OnceSchedule s;
        s.RunTime = timePart(ui.dtOTime);
        s.RunDate = wholeDay(ui.dtODate);
        setKindData(bytes, s);
        break;
    }
    case KindHourly: {
        // The start picker holds no time of day: counted from hour 0 unless the window gives the hour.
        record.StartReference = ui.cbxIndefinite->isChecked() ? 0.0 : timePart(ui.dtSTime);
        HourlySchedule s;
        s.MinuteOfHour = ui.sedtHMins->value();
        s.HourInterval = ui.sedtHHours->value();
        setKindData(bytes, s);
        break;
    }
    case KindDaily: {
        saveStartDay();
        DailySchedule s;
        s.DailyMode = ui.rbtnDOp1->isChecked() ? DailyEveryNDays : DailySelectedDays;
        s.RunTime = timePart(ui.dtDTime);
        s.DayInterval = ui.sedtDDays->value();
        s.WeekdayMask = maskOf(m_dailyDays);
        setKindData(bytes, s);
        break;
    }
    case KindWeekly: {
        saveStartDay();
        WeeklySchedule s;
        s.RunTime = timePart(ui.dtWTime);
        s.WeekInterval = ui.sedtWeeks->value();
        // currentIndex is -1 when the list has no current row, and that is saved as 0.
        s.Weekday = static_cast<std::uint8_t>(std::max(ui.cmbxDayOfWeek->currentIndex(), 0));
        setKindData(bytes, s);
        break;
    }
    case KindMonthly: {
        saveStartDay();
        // Starts from the stored bytes, so when no monthly option is checked the stored
        // MonthlyMode stays unchanged.
        MonthlySchedule s = kindData<MonthlySchedule>(bytes);
        s.RunTime = timePart(ui.dtMTime);
        if (ui.rbtnMOp1->isChecked())
            s.MonthlyMode = MonthlyDayNumber;
        else if (ui.rbtnMOp2->isChecked())
            s.MonthlyMode = MonthlyNthWeekday;
        else if (ui.rbtnMOp3->isChecked())
            s.MonthlyMode = MonthlyLastDay;
        // The spin box value is cast to one byte without a check of its range.
        s.DayOfMonth = static_cast<std::uint8_t>(ui.sedtMDay->value());
        s.WeekOfMonth = static_cast<std::uint8_t>(std::max(ui.cmbxMWeek->currentIndex(), 0));
        s.MonthInterval = ui.sedtMMonth->value();
        s.MonthWeekday = static_cast<std::uint8_t>(std::max(ui.cmbxMDayOfWeek->currentIndex(), 0));
        setKindData(bytes, s);
        break;
    }
    case KindTimeOut: {
        TimeOutSchedule s;
        s.RepeatMinutes = ui.sedtTMins->value();
        s.IdleMinutes = ui.sedtTMins2->value();
        setKindData(bytes, s);
        break;
    }
    case KindOther: {
        // Other counts its interval from 0.0 whatever the window says.
        record.StartReference = 0.0;
        OtherSchedule s;
        s.IntervalMinutes = ui.sedtOMins->value();
        // No interval at all would run the macro at every tick.
        s.IntervalSeconds =
            ui.sedtOMins->value() < 1 && ui.sedtOSecs->value() < 1 ? 1 : ui.sedtOSecs->value();
        setKindData(bytes, s);
        break;
    }
    case KindLoadFile:
        setKindData(bytes, WeekdaysSchedule{maskOf(m_loadDays)});
        break;
    default:
        return; // no kind chosen: nothing more is written
    }
    // Written last and only after a kind's bytes were written; the default case returns above, so
    // -1 is never stored here.
    record.ScheduleKind = static_cast<std::uint8_t>(kind);
}

// Fails only for Other with both minutes and seconds at 0; every other kind and value passes.
bool TfrmeSchedule::CheckSchedule() {
    auto& ui = *m_ui;
    if (chosenKind() != KindOther || ui.sedtOMins->value() != 0 || ui.sedtOSecs->value() != 0)
        return true;
    // The message box is owned by the frame's top-level window, and focus then goes back to the
    // minutes box for correction.
    ShowMessageBox(static_cast<WindowHandle>(window()->winId()),
                   "Invalid time entered.  Please enter a time between 1 second and 99999 minutes.", "Vexaro",
                   mb::Ok | mb::IconError);
    ui.sedtOMins->setFocus();
    return false;
}

} // namespace vx
