#pragma once
// The program's application object: an exception that escapes an event handler ends here instead of
// unwinding through the event loop, and goes to the exception handler that the main window installs
// (its appEventsException), or straight to the crash hand-off while there is no main window.

#include <QApplication>

#include <exception>
#include <functional>

namespace vx {

class TVexaroApplication : public QApplication {
    Q_OBJECT

public:
    using QApplication::QApplication;
    bool notify(QObject* receiver, QEvent* event) override;

    using ExceptionHandler = std::function<void(std::exception_ptr)>;
    // Installed by the main window for its lifetime; an empty handler puts back the hand-off.
    static void setExceptionHandler(ExceptionHandler handler);
    static void handleException(std::exception_ptr error);
};

} // namespace vx
