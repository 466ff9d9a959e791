#include "reporter/smtp_client.h"

#include <curl/curl.h>

#include <arpa/inet.h>

#include <cstdlib>
#include <cstring>
#include <memory>

namespace vx::reporter {

namespace {

struct Upload {
    const std::string& text;
    std::size_t at = 0;
};

std::size_t readUpload(char* buffer, std::size_t size, std::size_t count, void* user) {
    auto* upload = static_cast<Upload*>(user);
    const std::size_t n = std::min(size * count, upload->text.size() - upload->at);
    std::memcpy(buffer, upload->text.data() + upload->at, n);
    upload->at += n;
    return n;
}

struct EasyDeleter {
    void operator()(CURL* easy) const { curl_easy_cleanup(easy); }
};
struct MultiDeleter {
    void operator()(CURLM* multi) const { curl_multi_cleanup(multi); }
};
struct ListDeleter {
    void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};

std::string describe(CURLcode code, const char* detail, const SmtpSettings& settings) {
    switch (code) {
    case CURLE_USE_SSL_FAILED:
        return "The server " + settings.host +
               " offers no encrypted connection (STARTTLS), and the password is not sent over an "
               "unencrypted connection to any host but this computer.";
    case CURLE_OPERATION_TIMEDOUT:
        return "The server " + settings.host + " did not answer in time.";
    case CURLE_COULDNT_RESOLVE_HOST:
        return "The server name " + settings.host + " could not be found.";
    case CURLE_COULDNT_CONNECT:
        return "No connection to " + settings.host + " on port " + std::to_string(settings.port) + ".";
    default:
        break;
    }
    std::string text = curl_easy_strerror(code);
    if (detail && *detail) {
        text += ": ";
        text += detail;
        while (!text.empty() && (text.back() == '\n' || text.back() == '\r'))
            text.pop_back();
    }
    return text;
}

} // namespace

void initSmtp() {
    curl_global_init(CURL_GLOBAL_DEFAULT);
}

bool isLoopbackHost(const std::string& host) {
    if (host == "localhost" || host.ends_with(".localhost"))
        return true;
    in_addr v4{};
    if (inet_pton(AF_INET, host.c_str(), &v4) == 1)
        return (ntohl(v4.s_addr) >> 24) == 127;
    in6_addr v6{};
    std::string bare = host;
    if (bare.size() > 2 && bare.front() == '[' && bare.back() == ']')
        bare = bare.substr(1, bare.size() - 2);
    return inet_pton(AF_INET6, bare.c_str(), &v6) == 1 && IN6_IS_ADDR_LOOPBACK(&v6);
}

SmtpResult sendMail(const SmtpSettings& settings, const std::string& from, const std::string& to,
                    const std::string& message, const std::function<void()>& pump) {
    SmtpResult result;
    std::unique_ptr<CURL, EasyDeleter> easy(curl_easy_init());
    std::unique_ptr<CURLM, MultiDeleter> multi(curl_multi_init());
    if (!easy || !multi) {
        result.error = "The mail library could not be started.";
        return result;
    }
    std::string host = settings.host;
    if (host.find(':') != std::string::npos && host.front() != '[')
        host = "[" + host + "]"; // an IPv6 address
    const std::string url = std::string(settings.port == 465 ? "smtps://" : "smtp://") + host + ":" +
                            std::to_string(settings.port);
    Upload upload{message};
    char errorText[CURL_ERROR_SIZE] = {};
    std::unique_ptr<curl_slist, ListDeleter> recipients(curl_slist_append(nullptr, ("<" + to + ">").c_str()));
    const std::string envelopeFrom = "<" + from + ">";

    CURL* e = easy.get();
    curl_easy_setopt(e, CURLOPT_URL, url.c_str());
    curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(e, CURLOPT_ERRORBUFFER, errorText);
    curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(settings.connectTimeoutMs));
    curl_easy_setopt(e, CURLOPT_TIMEOUT_MS, static_cast<long>(settings.timeoutMs));
    curl_easy_setopt(e, CURLOPT_MAIL_FROM, envelopeFrom.c_str());
    curl_easy_setopt(e, CURLOPT_MAIL_RCPT, recipients.get());
    curl_easy_setopt(e, CURLOPT_UPLOAD, 1L);
    curl_easy_setopt(e, CURLOPT_READFUNCTION, readUpload);
    curl_easy_setopt(e, CURLOPT_READDATA, &upload);
    curl_easy_setopt(e, CURLOPT_INFILESIZE_LARGE, static_cast<curl_off_t>(message.size()));
    curl_easy_setopt(e, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(e, CURLOPT_SSL_VERIFYHOST, 2L);
    std::string caFile = settings.caFile;
    if (caFile.empty())
        if (const char* env = std::getenv("SSL_CERT_FILE"); env && *env)
            caFile = env;
    if (!caFile.empty())
        curl_easy_setopt(e, CURLOPT_CAINFO, caFile.c_str());
    const bool mustEncrypt = settings.authenticate && !isLoopbackHost(settings.host);
    curl_easy_setopt(e, CURLOPT_USE_SSL, static_cast<long>(mustEncrypt ? CURLUSESSL_ALL : CURLUSESSL_TRY));
    if (settings.authenticate) {
        curl_easy_setopt(e, CURLOPT_USERNAME, settings.user.c_str());
        curl_easy_setopt(e, CURLOPT_PASSWORD, settings.password.c_str());
        curl_easy_setopt(e, CURLOPT_LOGIN_OPTIONS, "AUTH=LOGIN");
    }

    curl_multi_add_handle(multi.get(), e);
    int running = 1;
    CURLcode code = CURLE_OK;
    while (running) {
        if (curl_multi_perform(multi.get(), &running) != CURLM_OK)
            break;
        if (running) {
            curl_multi_poll(multi.get(), nullptr, 0, 50, nullptr);
            if (pump)
                pump();
        }
    }
    int queued = 0;
    while (CURLMsg* done = curl_multi_info_read(multi.get(), &queued))
        if (done->msg == CURLMSG_DONE)
            code = done->data.result;
    curl_multi_remove_handle(multi.get(), e);

    if (code == CURLE_OK) {
        result.sent = true;
        return result;
    }
    result.authenticationFailed = code == CURLE_LOGIN_DENIED;
    result.error = describe(code, errorText, settings);
    return result;
}

} // namespace vx::reporter
