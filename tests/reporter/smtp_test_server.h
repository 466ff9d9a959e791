#pragma once
// A local SMTP server for a test (tests/reporter/smtp_server.py, aiosmtpd under the system's Python) on
// a free loopback port; messages land in a folder of its own. Stopped when the object goes.

#include <QDir>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>

namespace vx::test {

class SmtpTestServer {
public:
    explicit SmtpTestServer(const QStringList& options = {}) {
        m_process.setProgram(u"/usr/bin/python3"_qs);
        m_process.setArguments(QStringList{QStringLiteral(VX_SMTP_SERVER), m_folder.path()} + options);
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.start();
        QByteArray out;
        const bool ready = QTest::qWaitFor(
            [&] {
                m_process.waitForReadyRead(20);
                out += m_process.readAllStandardOutput();
                return out.contains('\n') || m_process.state() == QProcess::NotRunning;
            },
            15000);
        if (ready && out.startsWith("READY "))
            m_port = out.mid(6).trimmed().toInt();
    }
    ~SmtpTestServer() {
        m_process.closeWriteChannel();
        if (!m_process.waitForFinished(3000)) {
            m_process.kill();
            m_process.waitForFinished(3000);
        }
    }
    SmtpTestServer(const SmtpTestServer&) = delete;
    SmtpTestServer& operator=(const SmtpTestServer&) = delete;

    bool ok() const { return m_port > 0; }
    int port() const { return m_port; }
    QString folder() const { return m_folder.path(); }
    // The messages received, oldest first, as they came (CR LF line ends).
    QList<QByteArray> messages() const {
        QList<QByteArray> out;
        for (int n = 1;; ++n) {
            QFile file(m_folder.filePath(QString::number(n) + u".eml"_qs));
            if (!file.open(QIODevice::ReadOnly))
                return out;
            out << file.readAll();
        }
    }
    QByteArray envelope(int n) const {
        QFile file(m_folder.filePath(QString::number(n) + u".env"_qs));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    QByteArray authLog() const {
        QFile file(m_folder.filePath(u"auth.log"_qs));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

private:
    QTemporaryDir m_folder;
    QProcess m_process;
    int m_port = 0;
};

// A self-signed certificate for 127.0.0.1, made with openssl: {certificate, key}; empty on failure.
inline QStringList makeTestCertificate(const QString& folder) {
    const QString cert = folder + u"/cert.pem"_qs, key = folder + u"/key.pem"_qs;
    QProcess openssl;
    openssl.setProcessChannelMode(QProcess::MergedChannels);
    openssl.start(u"openssl"_qs, {u"req"_qs, u"-x509"_qs, u"-newkey"_qs, u"ec"_qs, u"-pkeyopt"_qs,
                                  u"ec_paramgen_curve:prime256v1"_qs, u"-nodes"_qs, u"-keyout"_qs, key,
                                  u"-out"_qs, cert, u"-days"_qs, u"2"_qs, u"-subj"_qs, u"/CN=127.0.0.1"_qs,
                                  u"-addext"_qs, u"subjectAltName=IP:127.0.0.1"_qs});
    const bool done = openssl.waitForFinished(30000);
    return done && openssl.exitStatus() == QProcess::NormalExit && openssl.exitCode() == 0
               ? QStringList{cert, key}
               : QStringList{};
}

} // namespace vx::test
