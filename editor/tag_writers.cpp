#include "editor/tag_writers.h"

#include "store/text_format.h"

namespace vx {

namespace {

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

constexpr std::string_view kDelayRange = "Value must be greater than zero and no larger than 60.";

// Hundredths of the seconds text: digits with one optional decimal separator; false for anything
// else. Rounds half up on the decimal digits as written, so 12.345 is 1235, never 1234 through a
// binary fraction. Refuses values above 60 and values that are not above 0, before rounding.
bool delayHundredths(std::string_view text, std::string_view localeDecimal, long long& hundredths) {
    std::string whole, fraction;
    bool separator = false;
    for (std::size_t i = 0; i < text.size();) {
        if (isDigit(text[i])) {
            (separator ? fraction : whole) += text[i];
            ++i;
            continue;
        }
        std::size_t length = 0;
        if (text[i] == '.')
            length = 1;
        else if (!localeDecimal.empty() && text.substr(i, localeDecimal.size()) == localeDecimal)
            length = localeDecimal.size();
        if (length == 0 || separator)
            return false;
        separator = true;
        i += length;
    }
    if (whole.empty() && fraction.empty())
        return false;
    whole.erase(0, std::min(whole.find_first_not_of('0'), whole.size()));
    const bool anyFraction = fraction.find_first_not_of('0') != std::string::npos;
    if (whole.size() > 2)
        return false;
    const long long seconds = whole.empty() ? 0 : std::stoll(whole);
    if ((seconds == 0 && !anyFraction) || seconds > 60 || (seconds == 60 && anyFraction))
        return false;
    fraction.resize(std::max<std::size_t>(fraction.size(), 3), '0');
    hundredths =
        seconds * 100 + (fraction[0] - '0') * 10 + (fraction[1] - '0') + (fraction[2] >= '5' ? 1 : 0);
    return true;
}

} // namespace

bool readWholeNumber(std::string_view text, long long& value) {
    const std::string trimmed = TrimBlanks(text);
    if (trimmed.empty() || trimmed.size() > 9)
        return false;
    value = 0;
    for (const char c : trimmed) {
        if (!isDigit(c))
            return false;
        value = value * 10 + (c - '0');
    }
    return true;
}

std::string zeroPadded(long long value, int width) {
    std::string digits = std::to_string(value);
    if (static_cast<int>(digits.size()) < width)
        digits.insert(0, static_cast<std::size_t>(width) - digits.size(), '0');
    return digits;
}

TagResult refuseCharacters(std::string_view text, std::string_view characters, TagField field,
                           std::string_view what, std::string_view suffix) {
    for (const char c : text) {
        if (static_cast<unsigned char>(c) < 32)
            return TagResult::refuse(field, "The " + std::string(what) + " cannot hold a control character." +
                                                std::string(suffix));
        if (characters.find(c) != std::string_view::npos)
            return TagResult::refuse(field, "The " + std::string(what) + " cannot hold the character \"" +
                                                std::string(1, c) + "\"." + std::string(suffix));
    }
    return {};
}

TagResult writeDelay(std::string_view seconds, std::string_view localeDecimal) {
    long long hundredths = 0;
    if (!delayHundredths(TrimBlanks(seconds), localeDecimal, hundredths))
        return TagResult::refuse(TagField::Value, std::string(kDelayRange));
    return TagResult::accept("<DELAY:" + zeroPadded(hundredths / 100, 2) + "." +
                             zeroPadded(hundredths % 100, 2) + ">");
}

TagResult writeAltKeypad(std::string_view digits) {
    const std::string code = TrimBlanks(digits);
    long long value = 0;
    if (code.size() > 4 || !readWholeNumber(code, value))
        return TagResult::refuse(TagField::Value, "Value must be numeric.");
    if (code.size() == 4)
        return TagResult::accept("<ALT4:" + code + ">");
    return TagResult::accept("<ALT:" + std::string(3 - code.size(), '0') + code + ">");
}

TagResult writePause(std::string_view top, std::string_view left, std::string_view message, bool keepFocus) {
    long long t = 0, l = 0;
    if (!readWholeNumber(top, t) || t > 999)
        return TagResult::refuse(TagField::Top, "Invalid Top Window Coordinate entered.  Please correct.");
    if (!readWholeNumber(left, l) || l > 999)
        return TagResult::refuse(TagField::Left, "Invalid Left Window Coordinate entered.  Please correct.");
    const std::string text = TrimBlanks(message);
    if (TagResult bad = refuseCharacters(text, {}, TagField::Message, "message"); bad.refused())
        return bad;
    return TagResult::accept("<PAUSE2:" + zeroPadded(t, 3) + "," + zeroPadded(l, 3) + text + "\x02" +
                             (keepFocus ? "T" : "F") + "\x01>");
}

TagResult writeRepeat(RepeatChoice choice, std::string_view number) {
    long long value = 0;
    const bool read = readWholeNumber(number, value);
    switch (choice) {
    case RepeatChoice::Start:
        if (!read || value < 1 || value > 9999)
            return TagResult::refuse(TagField::Value, "Value must be greater than zero.");
        return TagResult::accept("<REPEAT:" + zeroPadded(value, 4) + ">");
    case RepeatChoice::Counter:
        if (!read || value < 1 || value > 4)
            return TagResult::refuse(TagField::Value, "Width must be between 1 and 4.");
        return TagResult::accept("<" + std::string(static_cast<std::size_t>(value), 'I') + ">");
    case RepeatChoice::End:
        break;
    }
    return TagResult::accept("<ENDREP>");
}

TagResult writeRemark(std::string_view comment) {
    const std::string text = TrimBlanks(comment);
    if (TagResult bad = refuseCharacters(text, ">", TagField::Value, "comment"); bad.refused())
        return bad;
    return TagResult::accept("<REM:" + text + ">");
}

TagResult writeSpeed(std::string_view milliseconds) {
    long long value = 0;
    if (!readWholeNumber(milliseconds, value) || value > 9999)
        return TagResult::refuse(TagField::Value, "Value must be zero or greater.");
    return TagResult::accept("<SPKEY:" + zeroPadded(value, 4) + ">");
}

const std::array<std::string_view, 8> KeyUpDownTags = {"<CTLD>", "<CTLU>", "<ALTD>", "<ALTU>",
                                                       "<SHFD>", "<SHFU>", "<WIND>", "<WINU>"};

char symbolOfCell(int column, int row) {
    return static_cast<char>(128 + 8 * column + row);
}

} // namespace vx
