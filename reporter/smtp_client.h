#pragma once
// One mail to an SMTP server through libcurl: STARTTLS whenever the server offers it (port 465: TLS from
// the start), the server's certificate checked, AUTH LOGIN when asked for, a connect time-out and an
// overall time-out. A password is never sent over an unencrypted connection to any host but this
// machine: such a send fails and says why. Between its steps the send calls `pump`, so the window that
// waits for it keeps painting.

#include <functional>
#include <string>

namespace vx::reporter {

struct SmtpSettings {
    std::string host;
    int port = 25;
    bool authenticate = false;
    std::string user, password;
    int connectTimeoutMs = 15000;
    int timeoutMs = 60000;
    // Certificates to trust besides the system's ($SSL_CERT_FILE when set).
    std::string caFile;
};

struct SmtpResult {
    bool sent = false;
    bool authenticationFailed = false;
    // What went wrong, for the user; never holds the password.
    std::string error;
};

// Process-wide setup of the mail library; once, before the first send.
void initSmtp();

// `message` is the whole text (mail_message.h); from and to are bare addresses.
SmtpResult sendMail(const SmtpSettings& settings, const std::string& from, const std::string& to,
                    const std::string& message, const std::function<void()>& pump = {});

// Whether the name is this machine: "localhost", a name that ends in ".localhost", or a loopback address.
bool isLoopbackHost(const std::string& host);

} // namespace vx::reporter
