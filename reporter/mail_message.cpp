#include "reporter/mail_message.h"

#include <QByteArray>

#include <algorithm>

namespace vx::reporter {

namespace {

constexpr std::size_t kMaxLine = 998;

bool plainAscii(std::string_view text) {
    return std::all_of(text.begin(), text.end(), [](char c) {
        return static_cast<unsigned char>(c) >= 0x20 && static_cast<unsigned char>(c) < 0x7f;
    });
}

// Encoded words of at most 45 bytes of text each (60 characters of base64), whole UTF-8 characters.
std::string encodedWords(std::string_view text) {
    std::string out;
    std::size_t at = 0;
    while (at < text.size()) {
        std::size_t end = std::min(at + 45, text.size());
        while (end < text.size() && end > at && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80)
            --end;
        const QByteArray chunk = QByteArray(text.data() + at, static_cast<qsizetype>(end - at)).toBase64();
        if (!out.empty())
            out += "\r\n ";
        out += "=?UTF-8?B?" + chunk.toStdString() + "?=";
        at = end;
    }
    return out;
}

// An unstructured header value, folded at blanks to keep lines short.
std::string unstructured(std::string_view text) {
    if (!plainAscii(text))
        return encodedWords(text);
    std::string out;
    std::size_t lineLength = 0;
    std::size_t at = 0;
    while (at < text.size()) {
        std::size_t next = text.find(' ', at + 1);
        if (next == std::string_view::npos)
            next = text.size();
        const std::string_view word = text.substr(at, next - at);
        if (lineLength > 0 && lineLength + word.size() > 76 && word.front() == ' ') {
            out += "\r\n";
            lineLength = 0;
        }
        out += word;
        lineLength += word.size();
        at = next;
    }
    return out;
}

std::string displayName(std::string_view name) {
    if (!plainAscii(name))
        return encodedWords(name);
    std::string out = "\"";
    for (const char c : name) {
        if (c == '"' || c == '\\')
            out += '\\';
        out += c;
    }
    return out + "\"";
}

std::string mailbox(std::string_view name, std::string_view address) {
    const std::string cleanName = headerField(name);
    const std::string cleanAddress = mailAddress(address);
    if (cleanName.empty())
        return "<" + cleanAddress + ">";
    return displayName(cleanName) + " <" + cleanAddress + ">";
}

std::string rfc5322Date(std::time_t date) {
    struct tm local {};
    localtime_r(&date, &local);
    static constexpr const char* kDays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    static constexpr const char* kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                              "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    const long offset = local.tm_gmtoff / 60;
    char text[64];
    std::snprintf(text, sizeof text, "%s, %d %s %04d %02d:%02d:%02d %c%02ld%02ld", kDays[local.tm_wday],
                  local.tm_mday, kMonths[local.tm_mon], local.tm_year + 1900, local.tm_hour, local.tm_min,
                  local.tm_sec, offset < 0 ? '-' : '+', std::labs(offset) / 60, std::labs(offset) % 60);
    return text;
}

std::string quotedPrintable(std::string_view line) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    std::size_t lineLength = 0;
    for (std::size_t i = 0; i < line.size(); ++i) {
        const auto c = static_cast<unsigned char>(line[i]);
        std::string piece;
        const bool last = i + 1 == line.size();
        if ((c >= 33 && c <= 126 && c != '=') || ((c == ' ' || c == '\t') && !last))
            piece = std::string(1, static_cast<char>(c));
        else
            piece = {'=', kHex[c >> 4], kHex[c & 15]};
        if (lineLength + piece.size() > 75) {
            out += "=\r\n";
            lineLength = 0;
        }
        out += piece;
        lineLength += piece.size();
    }
    return out;
}

} // namespace

std::string headerField(std::string_view text) {
    std::string out;
    for (const char c : text)
        if (c != '\r' && c != '\n')
            out += c;
    return out;
}

std::string mailAddress(std::string_view text) {
    std::string out;
    for (const char c : text)
        if (c != '\r' && c != '\n' && c != '<' && c != '>' && c != ' ' && c != '\t')
            out += c;
    return out;
}

std::string formatMessage(const MailMessage& message, std::time_t date, std::string_view messageId) {
    // Lines of the report may hold CR LF themselves (the extra lines): each becomes a line of its own.
    std::vector<std::string> body;
    for (const std::string& entry : message.bodyLines) {
        std::size_t at = 0;
        for (;;) {
            const std::size_t end = entry.find('\n', at);
            std::string line = entry.substr(at, end == std::string::npos ? std::string::npos : end - at);
            if (!line.empty() && line.back() == '\r')
                line.pop_back();
            body.push_back(std::move(line));
            if (end == std::string::npos)
                break;
            at = end + 1;
        }
    }
    const bool longLines =
        std::any_of(body.begin(), body.end(), [](const std::string& line) { return line.size() > kMaxLine; });

    std::string out;
    out += "Date: " + rfc5322Date(date) + "\r\n";
    out += "From: " + mailbox(message.fromName, message.fromAddress) + "\r\n";
    out += "To: " + mailbox(message.toName, message.toAddress) + "\r\n";
    out += "Subject: " + unstructured(headerField(message.subject)) + "\r\n";
    out += "Message-ID: <" + mailAddress(messageId) + ">\r\n";
    out += "MIME-Version: 1.0\r\n";
    out += "Content-Type: text/plain; charset=UTF-8\r\n";
    out += std::string("Content-Transfer-Encoding: ") + (longLines ? "quoted-printable" : "8bit") + "\r\n";
    if (!message.mailer.empty())
        out += "X-Mailer: " + unstructured(headerField(message.mailer)) + "\r\n";
    out += "\r\n";
    for (const std::string& line : body) {
        out += longLines ? quotedPrintable(line) : line;
        out += "\r\n";
    }
    return out;
}

} // namespace vx::reporter
