// Faultpost, the error reporter: with three or more arguments (the failed program's title, the registry
// key of its report counter, the crash report file, then extra lines) the report window, else the
// information window (the caller's product name and web address).

#include "appkit/help_window.h"
#include "appkit/qt_dialogs.h"
#include "appkit/version_info.h"
#include "platform/clipboard.h"
#include "platform/x11/connection_loss_watch.h"
#include "platform/x11/x11_init.h"
#include "reporter/fatal_error_form.h"
#include "reporter/info_window.h"
#include "reporter/smtp_client.h"
#include "store/help_topic.h"
#include "store/message_box.h"

#include <QApplication>
#include <QPixmap>

#include <unistd.h>

#include <string>
#include <vector>

namespace {

// How long the report stays on the clipboard for the user's paste once the window has closed, where no
// clipboard manager takes it: filling in a bug report page takes a while. FAULTPOST_CLIPBOARD_SECONDS
// sets it in seconds (tests use a short time).
std::chrono::milliseconds clipboardKeepTime() {
    bool ok = false;
    const int seconds = qEnvironmentVariableIntValue("FAULTPOST_CLIPBOARD_SECONDS", &ok);
    return ok && seconds >= 0 ? std::chrono::seconds(seconds) : std::chrono::minutes(30);
}

} // namespace

int main(int argc, char** argv) {
    using namespace vx;
    // The crash hand-off leaves faultpost its hold on the report (a descriptor that keeps the report's
    // name from the next crash while this window shows it): it stays ours, no program we start gets it.
    close_range(STDERR_FILENO + 1, ~0U, CLOSE_RANGE_CLOEXEC);
    if (!platform::x11::prepareDisplay("Faultpost"))
        return 1;
    QApplication app(argc, argv);
    // From here a broken connection to the X server (every logout ends the server) ends faultpost at
    // once: a report not yet sent stays as it is under its name, as a close leaves it, and its hold ends
    // with the process. Nothing else is stored on a close.
    platform::x11::ConnectionLossWatch connectionLoss("Faultpost");
    QApplication::setApplicationName(u"Faultpost"_qs);
    const TVersionInfo own;
    QPixmap icon;
    if (!own.Icon.empty() && icon.loadFromData(own.Icon.data(), static_cast<uint>(own.Icon.size())))
        QApplication::setWindowIcon(QIcon(icon));
    QtMessageBoxPresenter boxes;
    QtFileDialogPresenter fileDialogs;
    QtHelpPresenter help;
    installMessageBoxPresenter(&boxes);
    installFileDialogPresenter(&fileDialogs);
    installHelpPresenter(&help);
    setHelpContentsPage("faultpost_About_Faultpost.htm");
    reporter::initSmtp();

    const std::vector<std::string> arguments(argv + 1, argv + argc);
    if (arguments.size() > 2) {
        reporter::ReportArguments report{arguments[0], arguments[1], arguments[2],
                                         std::vector<std::string>(arguments.begin() + 3, arguments.end())};
        reporter::TfrmFatalError window(report);
        QObject::connect(&window, &QDialog::finished, &app, &QApplication::quit);
        window.show();
        const int result = QApplication::exec();
        // The report the web-page method copied must still paste after the window has gone.
        platform::clipboard().keepForOthers(clipboardKeepTime());
        return result;
    }
    reporter::TMainWin window(arguments);
    QObject::connect(&window, &QDialog::finished, &app, &QApplication::quit);
    window.show();
    return QApplication::exec();
}
