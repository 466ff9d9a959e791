/*
 * Catches any exception thrown while Qt delivers an event and passes it to handleException, which
 * calls the installed handler, if any, and then ReportFatalError.
 */
#include "shell/vexaro_application.h"

#include "shell/fatal_error.h"

namespace vx {
namespace {

TVexaroApplication::ExceptionHandler& installedHandler() {
    static TVexaroApplication::ExceptionHandler handler;
    return handler;
}

} // namespace

bool TVexaroApplication::notify(QObject* receiver, QEvent* event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        handleException(std::current_exception());
        // The event counts as not handled.
        return false;
    }
}

void TVexaroApplication::setExceptionHandler(ExceptionHandler handler) {
    installedHandler() = std::move(handler);
}

void TVexaroApplication::handleException(std::exception_ptr error) {
    if (installedHandler())
        installedHandler()(error);
    // Runs after the installed handler returns, too.
    ReportFatalError(error, kApplicationTitle, {});
}

} // namespace vx
