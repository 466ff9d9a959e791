#pragma once
// The writers of the date and time tags, the date-time tag, the waits, web addresses and nested macros.
// Their refusals end in a line break and "Please correct.", as their dialogs show them.

#include "editor/tag_writers.h"

#include <QDate>
#include <QLocale>
#include <QTime>

#include <array>
#include <string>
#include <string_view>

namespace vx {

// The row (1-based) that a stored list position selects: the position's row, or row 1 for a position
// outside the table.
int storedFormatRow(int storedIndex, int rowCount);

// "<" + the format of the row (1-based) of DateFormats or TimeFormats + "{N}>" without leading zeros,
// "{Y}>" with them; an empty text for a row outside the table.
std::string writeDateOrTime(bool time, int row, bool suppressZeros);

// The date-time picture of a Qt date or time format as the locale gives it: months m, minutes n, the
// 12-hour marker am/pm, the time zone left out, literal text quoted, "/" and ":" bare only where they are
// the locale's own separators.
QString pictureOfLocaleFormat(const QString& localeFormat, const QLocale& locale);
// The format without its time zone ("t", "(t)" and the blanks before them).
QString withoutTimeZone(const QString& format);

enum class DateTimeChoice { Current, Specific, Adjust };

struct DateTimeValues {
    std::string format; // the picture as typed
    DateTimeChoice choice = DateTimeChoice::Current;
    QDate date;                        // Specific
    QTime time;                        // Specific
    std::array<std::string, 4> adjust; // Adjust: days, months, hours, minutes as typed
    std::array<bool, 4> future{};      // Adjust: each amount goes forward
};

// The <DT:> tag. The date and time of the specific kind are written so that playback reads them back
// in the same locale: the short date format with a four-digit year and the long time format without a
// time zone, or ISO 8601 when the locale's texts would not read back.
TagResult writeDateTime(const DateTimeValues& values, const QLocale& locale);

enum class WaitChoice { Appear, LoseFocus, PlayBack, Time, WebPage, KeyPress };

// The keys a wait can watch for, numbered 0 to 54 in this order.
extern const std::array<std::string_view, 55> WaitKeyNames;
constexpr int kWaitKeyEnter = 50;

struct WaitValues {
    WaitChoice choice = WaitChoice::Appear;
    std::string title, url;
    std::string minutes, seconds; // Time
    int key = kWaitKeyEnter;      // KeyPress
    bool maximum = false;         // "Wait a Maximum of", else indefinitely
    std::string maxMinutes, maxSeconds;
};

// The group of maximum-wait boxes belongs to the choice.
bool waitHasMaximum(WaitChoice choice);

// One of the six wait tags.
TagResult writeWait(const WaitValues& values);

// "<HTTP:address>".
TagResult writeWebSite(std::string_view address);

// The address of a favourite: the "URL" value of the "InternetShortcut" section of a .url file, or of
// the "Desktop Entry" section of a .desktop link; "http://" in front when it holds no "//" (a file
// without one gives "http://").
std::string favoriteAddress(std::string_view contents);

// "<MACRUN2:" + nickname + chr(1) + ">".
TagResult writeMacroRun(std::string_view nickname);

} // namespace vx
