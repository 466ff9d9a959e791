#include "store/text_format.h"

#include "platform/text_codec.h"

#include <QLocale>

#include <cctype>
#include <charconv>
#include <cmath>
#include <vector>

namespace vx {
namespace {

struct LocaleChars {
    std::string negative = "-", positive = "+", thousands = ",", decimal = ".";
};

std::string localeText(const QString& s, const std::string& fallback) {
    const std::string cp = toCp1252(s);
    return (cp.empty() || cp.find('?') != std::string::npos) ? fallback : cp;
}

// Read once: the user's locale does not change under a running program.
const LocaleChars& localeChars() {
    static const LocaleChars chars = [] {
        const QLocale locale = QLocale::system();
        LocaleChars c;
        c.negative = localeText(locale.negativeSign(), "-");
        c.positive = localeText(locale.positiveSign(), "+");
        c.thousands = localeText(locale.groupSeparator(), ",");
        c.decimal = localeText(locale.decimalPoint(), ".");
        return c;
    }();
    return chars;
}

void replaceAll(std::string& s, std::string_view from, std::string_view to) {
    if (from.empty() || from == to)
        return;
    for (std::size_t pos = 0; (pos = s.find(from, pos)) != std::string::npos; pos += to.size())
        s.replace(pos, from.size(), to);
}

} // namespace

// Always with a point, whatever the C library's locale (Qt sets it from the environment).
std::string FormatNumber(double value, int width, int decimals) {
    char buf[512];
    const auto [end, ec] =
        std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed, std::clamp(decimals, 0, 64));
    return PadLeft(ec == std::errc() ? std::string_view(buf, static_cast<std::size_t>(end - buf)) : "0",
                   static_cast<std::size_t>(std::clamp(width, 0, 255)));
}

std::string FormatThousands(double value, int width, int decimals) {
    std::string plain = TrimBlanks(FormatNumber(value, 0, decimals));
    std::string sign;
    if (!plain.empty() && plain.front() == '-') {
        sign = "-";
        plain.erase(0, 1);
    }
    const std::size_t point = plain.find('.');
    std::string whole = plain.substr(0, point);
    const std::string fraction = point == std::string::npos ? std::string() : plain.substr(point);
    for (std::ptrdiff_t i = static_cast<std::ptrdiff_t>(whole.size()) - 3; i > 0; i -= 3)
        whole.insert(static_cast<std::size_t>(i), 1, ',');
    return PadLeft(sign + whole + fraction, static_cast<std::size_t>(std::max(width, 0)));
}

ShortString<255> FormatNumberShort(double value, int width, int decimals) {
    ShortString<255> out;
    out = FormatNumber(value, width, decimals);
    return out;
}

ShortString<255> FormatThousandsShort(double value, int width, int decimals) {
    ShortString<255> out;
    out = FormatThousands(value, width, decimals);
    return out;
}

std::string PadLeft(std::string_view text, std::size_t length) {
    std::string out(text);
    if (out.size() < length)
        out.insert(0, length - out.size(), ' ');
    return out;
}

std::string TrimBlanks(std::string_view text) {
    const std::size_t last = text.find_last_not_of(' ');
    if (last == std::string_view::npos)
        return {};
    text = text.substr(0, last + 1);
    return std::string(text.substr(text.find_first_not_of(' ')));
}

std::string ReplaceExtension(std::string_view fileName, std::string_view threeLetters) {
    const std::size_t keep = fileName.size() >= 3 ? fileName.size() - 3 : 0;
    return std::string(fileName.substr(0, keep)) + std::string(threeLetters);
}

ParsedNumber ParseLocaleNumber(std::string_view text) {
    const LocaleChars& lc = localeChars();
    std::string s(text);
    replaceAll(s, lc.thousands, "");
    replaceAll(s, lc.positive, "+");
    replaceAll(s, lc.negative, "-");
    replaceAll(s, lc.decimal, ".");

    // The standard parser: optional blanks, sign, digits, point, digits, exponent; all of it consumed.
    std::size_t i = 0;
    while (i < s.size() && s[i] == ' ')
        ++i;
    const std::size_t start = i;
    if (i < s.size() && (s[i] == '+' || s[i] == '-'))
        ++i;
    bool digits = false;
    while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i]))) {
        ++i;
        digits = true;
    }
    if (i < s.size() && s[i] == '.') {
        ++i;
        while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i]))) {
            ++i;
            digits = true;
        }
    }
    if (digits && i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
        std::size_t j = i + 1;
        if (j < s.size() && (s[j] == '+' || s[j] == '-'))
            ++j;
        const std::size_t expDigits = j;
        while (j < s.size() && std::isdigit(static_cast<unsigned char>(s[j])))
            ++j;
        if (j > expDigits)
            i = j;
    }
    ParsedNumber result;
    if (!digits) {
        result.errorPosition = static_cast<int>(std::min(i, s.size())) + 1;
        return result;
    }
    std::string number = s.substr(start, i - start);
    if (!number.empty() && number.front() == '+')
        number.erase(0, 1);
    // from_chars reads the point whatever the C library's locale says.
    const auto [end, ec] = std::from_chars(number.data(), number.data() + number.size(), result.value);
    if (ec != std::errc() || i < s.size() || !std::isfinite(result.value))
        result.errorPosition = static_cast<int>(i) + 1;
    return result;
}

bool parseDecimal(std::string_view text, long long& value, bool allowSign) {
    if (text.empty() || (!allowSign && text.front() == '-') || text.front() == '+')
        return false;
    const auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    return ec == std::errc() && ptr == text.data() + text.size();
}

} // namespace vx
