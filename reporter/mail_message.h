#pragma once
// The text of a report mail as it goes to an SMTP server: headers, an empty line, the body lines. Every
// header field drawn from the report or the settings has its CR and LF removed; names and subjects
// that are not plain ASCII are encoded (RFC 2047), long ones folded. The body is UTF-8, sent as is
// unless a line is too long for SMTP, then quoted-printable.

#include <ctime>
#include <string>
#include <string_view>
#include <vector>

namespace vx::reporter {

struct MailMessage {
    std::string fromName, fromAddress;
    std::string toName, toAddress;
    std::string subject;
    std::vector<std::string> bodyLines;
    std::string mailer; // the X-Mailer header
};

std::string formatMessage(const MailMessage& message, std::time_t date, std::string_view messageId);

// CR and LF removed.
std::string headerField(std::string_view text);
// An address as it may stand in "<...>" and in the SMTP envelope: CR, LF, "<", ">" and blanks removed.
std::string mailAddress(std::string_view text);

} // namespace vx::reporter
