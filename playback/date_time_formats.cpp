// The fixed date and time formats: token replacement by a fixed rule per row.

#include "playback/date_time_formats.h"

namespace vx {

using namespace std::string_view_literals;

const std::array<std::string_view, 40> DateFormats = {
    "MM/DD/YY"sv,      "MM-DD-YY"sv,     "MM.DD.YY"sv,      "MM/DD/YYYY"sv,     "MM-DD-YYYY"sv,
    "MM.DD.YYYY"sv,    "DD/MM/YY"sv,     "DD-MM-YY"sv,      "DD.MM.YY"sv,       "DD/MM/YYYY"sv,
    "DD-MM-YYYY"sv,    "DD.MM.YYYY"sv,   "YY/MM/DD"sv,      "YY-MM-DD"sv,       "YY.MM.DD"sv,
    "YYYY/MM/DD"sv,    "YYYY-MM-DD"sv,   "YYYY.MM.DD"sv,    "MMM YYYY"sv,       "Mmm YYYY"sv,
    "DD MMM YY"sv,     "DD Mmm YY"sv,    "DD MMM YYYY"sv,   "DD Mmm YYYY"sv,    "DD Mmmmm YY"sv,
    "DD Mmmmm YYYY"sv, "Mmm DD YY"sv,    "Mmm DD, YY"sv,    "Mmm DD YYYY"sv,    "Mmm DD, YYYY"sv,
    "Mmmmm DD YY"sv,   "Mmmmm DD, YY"sv, "Mmmmm DD YYYY"sv, "Mmmmm DD, YYYY"sv, "MMDDYY"sv,
    "MMDDYYYY"sv,      "DDMMYY"sv,       "DDMMYYYY"sv,      "YYMMDD"sv,         "YYYYMMDD"sv,
};

const std::array<std::string_view, 21> TimeFormats = {
    "hh:mm"sv,    "hh.mm"sv,    "hh,mm"sv,    "hh:mm:ss"sv,    "hh.mm.ss"sv,    "hh,mm,ss"sv,
    "hh:mm am"sv, "hh.mm am"sv, "hh,mm am"sv, "hh:mm:ss am"sv, "hh.mm.ss am"sv, "hh,mm,ss am"sv,
    "hh:mm AM"sv, "hh.mm AM"sv, "hh,mm AM"sv, "hh:mm:ss AM"sv, "hh.mm.ss AM"sv, "hh,mm,ss AM"sv,
    "hh:mma"sv,   "hh.mma"sv,   "hh,mma"sv,
};

const std::array<std::string_view, 12> MonthAbbrevs = {"Jan"sv, "Feb"sv, "Mar"sv, "Apr"sv, "May"sv, "Jun"sv,
                                                       "Jul"sv, "Aug"sv, "Sep"sv, "Oct"sv, "Nov"sv, "Dec"sv};

const std::array<std::string_view, 12> MonthNames = {"January"sv,   "February"sv, "March"sv,    "April"sv,
                                                     "May"sv,       "June"sv,     "July"sv,     "August"sv,
                                                     "September"sv, "October"sv,  "November"sv, "December"sv};

namespace {

std::string number(int value, int width) {
    std::string digits = std::to_string(value);
    if (static_cast<int>(digits.size()) < width)
        digits.insert(0, static_cast<std::size_t>(width) - digits.size(), '0');
    return digits;
}

std::string upperAscii(std::string_view text) {
    std::string upper(text);
    for (char& c : upper)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    return upper;
}

struct Token {
    std::string_view name;
    std::string piece;
};

// Replaces the tokens of the format from left to right; at each position the first token of the list
// that stands there wins, so the lists put the longer of two overlapping tokens first.
template <std::size_t N>
std::string replaceTokens(std::string_view format, const std::array<Token, N>& tokens) {
    std::string out;
    std::size_t i = 0;
    while (i < format.size()) {
        bool replaced = false;
        for (const Token& token : tokens) {
            if (format.substr(i, token.name.size()) == token.name) {
                out += token.piece;
                i += token.name.size();
                replaced = true;
                break;
            }
        }
        if (!replaced)
            out += format[i++];
    }
    return out;
}

} // namespace

std::string formatDateRow(int row, bool zeros, QDate date) {
    if (row < 1 || row > static_cast<int>(DateFormats.size()) || !date.isValid())
        return {};
    const int month = date.month();
    const std::string_view abbrev = MonthAbbrevs[static_cast<std::size_t>(month - 1)];
    const std::array<Token, 7> tokens = {{
        {"YYYY"sv, number(date.year(), zeros ? 4 : 1)},
        {"YY"sv, number(((date.year() % 100) + 100) % 100, 2)},
        {"Mmmmm"sv, std::string(MonthNames[static_cast<std::size_t>(month - 1)])},
        {"Mmm"sv, std::string(abbrev)},
        {"MMM"sv, upperAscii(abbrev)},
        {"MM"sv, number(month, zeros ? 2 : 1)},
        {"DD"sv, number(date.day(), zeros ? 2 : 1)},
    }};
    return replaceTokens(DateFormats[static_cast<std::size_t>(row - 1)], tokens);
}

std::string formatTimeRow(int row, bool zeros, QTime time) {
    if (row < 1 || row > static_cast<int>(TimeFormats.size()) || !time.isValid())
        return {};
    const int hour = time.hour();
    int shownHour = hour;
    if (row >= 7)
        shownHour = hour == 0 ? 12 : (hour > 12 ? hour - 12 : hour);
    const bool pm = hour >= 12;
    const std::array<Token, 6> tokens = {{
        {"hh"sv, number(shownHour, zeros ? 2 : 1)},
        {"mm"sv, number(time.minute(), 2)},
        {"ss"sv, number(time.second(), 2)},
        {"am"sv, pm ? "pm" : "am"},
        {"AM"sv, pm ? "PM" : "AM"},
        {"a"sv, pm ? "p" : "a"},
    }};
    return replaceTokens(TimeFormats[static_cast<std::size_t>(row - 1)], tokens);
}

namespace {

// "<" + format + flag ("{N}>" or "{Y}>") at the start of the text.
bool tagAt(std::string_view text, std::string_view format, std::string_view flag) {
    const std::size_t length = 1 + format.size() + flag.size();
    return text.size() >= length && text[0] == '<' && text.substr(1, format.size()) == format &&
           text.substr(1 + format.size(), flag.size()) == flag;
}

template <std::size_t N>
std::optional<DateTimeFormatTag>
matchFamily(std::string_view text, const std::array<std::string_view, N>& rows, bool isDate, bool zeros) {
    const std::string_view flag = zeros ? "{Y}>"sv : "{N}>"sv;
    for (std::size_t r = 0; r < rows.size(); ++r)
        if (tagAt(text, rows[r], flag))
            return DateTimeFormatTag{isDate, static_cast<int>(r + 1), zeros,
                                     1 + rows[r].size() + flag.size()};
    return std::nullopt;
}

} // namespace

std::optional<DateTimeFormatTag> matchDateTimeFormatTag(std::string_view text) {
    if (text.empty() || text[0] != '<')
        return std::nullopt;
    if (auto tag = matchFamily(text, DateFormats, true, false))
        return tag;
    if (auto tag = matchFamily(text, DateFormats, true, true))
        return tag;
    if (auto tag = matchFamily(text, TimeFormats, false, false))
        return tag;
    return matchFamily(text, TimeFormats, false, true);
}

} // namespace vx
