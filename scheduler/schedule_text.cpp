#include "scheduler/schedule_text.h"

#include "scheduler/day_value.h"
#include "scheduler/schedule_block.h"

#include <QRegularExpression>

#include <array>

namespace vx {

namespace {

constexpr std::array<const char16_t*, 7> kWeekdayNames = {u"Sunday",   u"Monday", u"Tuesday", u"Wednesday",
                                                          u"Thursday", u"Friday", u"Saturday"};
constexpr std::array<const char16_t*, 6> kWeekWords = {u"first",  u"second", u"third",
                                                       u"fourth", u"fifth",  u"last"};

} // namespace

QString scheduleTimeFormat(const QLocale& locale) {
    const QString format = locale.timeFormat(QLocale::LongFormat);
    QString out;
    bool quoted = false;
    for (const QChar c : format) {
        if (c == u'\'')
            quoted = !quoted;
        else if (!quoted && c == u't')
            continue;
        out += c;
    }
    return out.trimmed();
}

namespace {

// The locale's short time format without seconds: some locales (C among them) write seconds in it, and
// the caption's clock is to change once a minute.
QString shortTimeFormat(const QLocale& locale) {
    static const QRegularExpression seconds(QStringLiteral("[^A-Za-z']*s+(\\.z+)?"));
    return locale.timeFormat(QLocale::ShortFormat).remove(seconds);
}

QString timeText(double value, const QLocale& locale) {
    const auto time = timeOfDayValue(value);
    return time ? locale.toString(*time, scheduleTimeFormat(locale)) : QString();
}

QString dateText(double value, const QLocale& locale) {
    const auto date = dateOfDayValue(value);
    return date ? locale.toString(*date, QLocale::LongFormat) : QString();
}

// Each set weekday's name followed by one blank, Sunday first.
QString weekdayList(std::uint8_t mask) {
    QString out;
    for (std::size_t day = 0; day < kWeekdayNames.size(); ++day)
        if (mask >> day & 1)
            out += QString::fromUtf16(kWeekdayNames[day]) + u' ';
    return out;
}

QString daySuffix(int day) {
    switch (day) {
    case 1:
        return QStringLiteral("st");
    case 2:
        return QStringLiteral("nd");
    case 3:
        return QStringLiteral("rd");
    default:
        return QStringLiteral("th");
    }
}

QString number(std::int64_t value) {
    return QString::number(value);
}

// Blanks and control characters cut from both ends.
QString trimBlanks(const QString& text) {
    qsizetype begin = 0, end = text.size();
    while (begin < end && text[begin].unicode() <= u' ')
        ++begin;
    while (end > begin && text[end - 1].unicode() <= u' ')
        --end;
    return text.mid(begin, end - begin);
}

} // namespace

QString GetSched(const MacroRecord& record, const QLocale& locale) {
    const KindBytes& bytes = record.KindData;
    switch (record.ScheduleKind) {
    case KindStartup:
        return u"At Startup on "_qs + weekdayList(kindData<WeekdaysSchedule>(bytes).WeekdayMask);
    case KindOnce: {
        const auto s = kindData<OnceSchedule>(bytes);
        return u"Once at "_qs + timeText(s.RunTime, locale) + u" on "_qs + dateText(s.RunDate, locale);
    }
    case KindHourly: {
        const auto s = kindData<HourlySchedule>(bytes);
        return u"Run "_qs + number(s.MinuteOfHour) + u" minutes after every "_qs + number(s.HourInterval) +
               u" hour(s)"_qs;
    }
    case KindDaily: {
        const auto s = kindData<DailySchedule>(bytes);
        QString text = u"Run at "_qs + timeText(s.RunTime, locale);
        if (s.DailyMode == DailyEveryNDays)
            text += u" every "_qs + number(s.DayInterval) + u" day(s)"_qs;
        else if (s.DailyMode == DailySelectedDays)
            text += u" on "_qs + weekdayList(s.WeekdayMask);
        return text;
    }
    case KindWeekly: {
        const auto s = kindData<WeeklySchedule>(bytes);
        const QString day =
            s.Weekday < kWeekdayNames.size() ? QString::fromUtf16(kWeekdayNames[s.Weekday]) : QString();
        return u"Run at "_qs + timeText(s.RunTime, locale) + u" on "_qs + day + u" every "_qs +
               number(s.WeekInterval) + u" week(s)"_qs;
    }
    case KindMonthly: {
        const auto s = kindData<MonthlySchedule>(bytes);
        QString text = u"Run at "_qs + timeText(s.RunTime, locale);
        if (s.MonthlyMode == MonthlyDayNumber) {
            text += u" on the "_qs + number(s.DayOfMonth) + daySuffix(s.DayOfMonth) + u" day of every "_qs;
        } else if (s.MonthlyMode == MonthlyNthWeekday) {
            text += u" on the "_qs;
            if (s.WeekOfMonth < kWeekWords.size())
                text += QString::fromUtf16(kWeekWords[s.WeekOfMonth]);
            text += u" week of every "_qs;
        } else if (s.MonthlyMode == MonthlyLastDay) {
            text += u" on the last day of every "_qs;
        }
        return text + number(s.MonthInterval) + u" month(s)"_qs;
    }
    case KindOther: {
        const auto s = kindData<OtherSchedule>(bytes);
        return u"Every "_qs + number(s.IntervalMinutes) + u" minutes and "_qs + number(s.IntervalSeconds) +
               u" seconds"_qs;
    }
    case KindTimeOut: {
        const auto s = kindData<TimeOutSchedule>(bytes);
        return u"Every "_qs + number(s.RepeatMinutes) + u" minutes"_qs + u" after "_qs +
               number(s.IdleMinutes) + u" minutes of idle time"_qs;
    }
    case KindLoadFile:
        return u"When the macro file is loaded on "_qs +
               weekdayList(kindData<WeekdaysSchedule>(bytes).WeekdayMask);
    default:
        return {};
    }
}

QString captionText(const CaptionState& state, const QLocale& locale) {
    QString suffix;
    switch (state.view) {
    case DockedView::None:
        suffix = u" - Explorer"_qs;
        break;
    case DockedView::RecycleBin:
        suffix = u" - HotKey Recycle Bin"_qs;
        break;
    case DockedView::Editor:
        suffix = u" - HotKey Editor - "_qs + trimBlanks(state.editorNickname);
        break;
    case DockedView::Other:
        break;
    }
    QString caption = u"Vexaro"_qs + suffix;
    if (state.showDate)
        caption += u"     ["_qs + locale.toString(state.now.date(), QLocale::ShortFormat) + u' ' +
                   locale.toString(state.now.time(), shortTimeFormat(locale)) + u']';
    if (state.browseAllMode)
        caption += u"    (Browse All Mode)"_qs;
    else if (state.browseMode)
        caption += u"    (Browse Mode)"_qs;
    return caption;
}

} // namespace vx
