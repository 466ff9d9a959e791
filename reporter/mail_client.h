#pragma once
// The user's own mail program: a new message with the recipient, subject and body filled in, opened
// for the user to send (xdg-email). One seam, so tests can stand in for the desktop's mail program.

#include <string>

namespace vx::reporter {

struct ComposedMail {
    std::string toAddress, toName, subject, body;
};

class MailClient {
public:
    virtual ~MailClient() = default;
    // True when the mail program took the message.
    virtual bool compose(const ComposedMail& mail) = 0;
};

// The desktop's mail program unless a test installed another; nullptr puts the desktop's back.
MailClient& mailClient();
void installMailClient(MailClient* client);

} // namespace vx::reporter
