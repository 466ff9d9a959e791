// Faultpost, the error reporter: with three or more arguments (the failed program's title, the registry
// key of its report counter, the crash report file, then extra lines) the report window, else the
// information window (the caller's product name and web address).

#include "appkit/help_window.h"
#include "appkit/qt_dialogs.h"
#include "appkit/version_info.h"
#include "reporter/fatal_error_form.h"
#include "reporter/info_window.h"
#include "reporter/smtp_client.h"
#include "store/help_topic.h"
#include "store/message_box.h"

#include <QApplication>
#include <QPixmap>

#include <string>
#include <vector>

int main(int argc, char** argv) {
    using namespace vx;
    QApplication app(argc, argv);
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
    reporter::initSmtp();

    const std::vector<std::string> arguments(argv + 1, argv + argc);
    if (arguments.size() > 2) {
        reporter::ReportArguments report{arguments[0], arguments[1], arguments[2],
                                         std::vector<std::string>(arguments.begin() + 3, arguments.end())};
        reporter::TfrmFatalError window(report);
        QObject::connect(&window, &QDialog::finished, &app, &QApplication::quit);
        window.show();
        return QApplication::exec();
    }
    reporter::TMainWin window(arguments);
    window.show();
    return QApplication::exec();
}
