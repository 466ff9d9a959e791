// File types and their programs through the freedesktop tools: xdg-mime asks and sets the default
// program the way the running desktop keeps it, update-mime-database compiles the MIME packages, and
// update-desktop-database refreshes the list of programs by type.

#include "platform/mime_defaults.h"

#include <QProcess>
#include <QStandardPaths>
#include <QStringList>

namespace vx::platform {
namespace {

constexpr int kToolTimeoutMs = 20000;

struct ToolRun {
    bool ran = false;
    QByteArray output;
    QString failure;
};

ToolRun runTool(const QString& program, const QStringList& arguments) {
    ToolRun run;
    if (QStandardPaths::findExecutable(program).isEmpty()) {
        run.failure = program + QStringLiteral(" could not be found.");
        return run;
    }
    QProcess process;
    process.setStandardInputFile(QProcess::nullDevice());
    process.start(program, arguments);
    if (!process.waitForStarted(kToolTimeoutMs) || !process.waitForFinished(kToolTimeoutMs)) {
        process.kill();
        process.waitForFinished(1000);
        run.failure = program + QStringLiteral(" did not finish.");
        return run;
    }
    run.output = process.readAllStandardOutput();
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        const QString said = QString::fromLocal8Bit(process.readAllStandardError()).trimmed();
        run.failure =
            program + QStringLiteral(" failed") + (said.isEmpty() ? QString() : QStringLiteral(": ") + said);
        return run;
    }
    run.ran = true;
    return run;
}

void setError(std::string* error, const QString& text) {
    if (error)
        *error = text.toStdString();
}

class XdgMimeDefaults final : public MimeDefaults {
public:
    std::string defaultApplication(std::string_view mimeType) override {
        const ToolRun run =
            runTool(QStringLiteral("xdg-mime"),
                    {QStringLiteral("query"), QStringLiteral("default"),
                     QString::fromUtf8(mimeType.data(), static_cast<qsizetype>(mimeType.size()))});
        return run.ran ? run.output.trimmed().toStdString() : std::string();
    }

    bool setDefaultApplication(std::string_view desktopEntry, std::string_view mimeType,
                               std::string* error) override {
        const ToolRun run =
            runTool(QStringLiteral("xdg-mime"),
                    {QStringLiteral("default"),
                     QString::fromUtf8(desktopEntry.data(), static_cast<qsizetype>(desktopEntry.size())),
                     QString::fromUtf8(mimeType.data(), static_cast<qsizetype>(mimeType.size()))});
        if (!run.ran)
            setError(error, run.failure);
        return run.ran;
    }

    bool updateDatabases(const std::filesystem::path& dataFolder, std::string* error) override {
        const ToolRun mime = runTool(QStringLiteral("update-mime-database"),
                                     {QString::fromStdString((dataFolder / "mime").string())});
        if (!mime.ran) {
            setError(error, mime.failure);
            return false;
        }
        // Only a cache of which programs open which types: desktops read the entries themselves
        // without it, so a missing tool is no failure.
        if (!QStandardPaths::findExecutable(QStringLiteral("update-desktop-database")).isEmpty())
            runTool(QStringLiteral("update-desktop-database"),
                    {QString::fromStdString((dataFolder / "applications").string())});
        return true;
    }
};

} // namespace

MimeDefaults& mimeDefaults() {
    static XdgMimeDefaults defaults;
    return defaults;
}

} // namespace vx::platform
