// The desktop clipboard through Qt, which on X11 owns the CLIPBOARD selection and serves it to other
// programs from the event loop. Text crosses as Windows-1252 (or UTF-8) on our side and Unicode on the
// desktop's.

// Qt first: Xlib's macros (Bool, Status) break Qt headers included after it.
#include <QClipboard>
#include <QEventLoop>
#include <QGuiApplication>
#include <QTimer>

#include "platform/clipboard.h"
#include "platform/text_codec.h"
#include "platform/x11/x11_display.h"

#include <chrono>
#include <stdexcept>

namespace vx::platform {
namespace {

// Whether a clipboard manager runs on the display: it owns the CLIPBOARD_MANAGER selection, and takes
// the clipboard's contents from a program that ends (Qt asks it to, with SAVE_TARGETS, as the
// application object goes).
bool clipboardManagerRuns() {
    try {
        Display* display = x11::guiDisplay();
        return XGetSelectionOwner(display, XInternAtom(display, "CLIPBOARD_MANAGER", False)) != None;
    } catch (const std::runtime_error&) {
        return false;
    }
}

// How long a clipboard manager has to answer the request to save the clipboard. One that follows the
// protocol answers a text in milliseconds; one that never answers (xfce4-clipman keeps what it saw copied,
// and takes it up again once the clipboard is empty) would otherwise keep the ending program waiting the
// 5 seconds Qt waits for the answer as the application object goes.
constexpr std::chrono::milliseconds kManagerAnswerTime{1000};

// Asks the clipboard manager to save the clipboard (SAVE_TARGETS, every target) and runs the event loop,
// which serves the manager's requests for the text, until the manager answers or the time is up. True
// when it answered.
bool askManagerToSave(QClipboard& board) {
    Display* display = nullptr;
    try {
        display = x11::guiDisplay();
    } catch (const std::runtime_error&) {
        return false;
    }
    // The answer comes to a window of our own connection, away from the windows Qt's connection watches.
    const Window requestor = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 1, 1, 0, 0, 0);
    XConvertSelection(display, XInternAtom(display, "CLIPBOARD_MANAGER", False),
                      XInternAtom(display, "SAVE_TARGETS", False),
                      XInternAtom(display, "VX_SAVE_TARGETS", False), requestor, CurrentTime);
    XFlush(display);
    bool answered = false;
    QEventLoop loop;
    QTimer look;
    QObject::connect(&look, &QTimer::timeout, &loop, [&] {
        XEvent event;
        if (XCheckTypedWindowEvent(display, requestor, SelectionNotify, &event)) {
            answered = true;
            loop.quit();
        }
    });
    QObject::connect(&board, &QClipboard::changed, &loop, [&loop, &board](QClipboard::Mode mode) {
        if (mode == QClipboard::Clipboard && !board.ownsClipboard())
            loop.quit(); // the manager has taken the clipboard over
    });
    look.start(5);
    QTimer::singleShot(kManagerAnswerTime, &loop, &QEventLoop::quit);
    loop.exec();
    XDestroyWindow(display, requestor);
    XFlush(display);
    return answered || !board.ownsClipboard();
}

class QtClipboard final : public Clipboard {
public:
    // Without a QGuiApplication there is no clipboard to reach: setText does nothing and text() is empty.
    // The program always has one; GUI thread only, as every QClipboard call.
    void setText(std::string_view text) override {
        if (QClipboard* board = guiClipboard())
            board->setText(fromCp1252(text));
    }

    void setPasteText(std::string_view text) override {
        QClipboard* board = guiClipboard();
        if (!board)
            return;
        const QString unicode = fromCp1252(text);
        board->setText(unicode);
        if (board->supportsSelection())
            board->setText(unicode, QClipboard::Selection);
    }

    std::string text() override {
        QClipboard* board = guiClipboard();
        return board ? toCp1252(board->text()) : std::string();
    }

    void setUnicodeText(std::string_view utf8) override {
        if (QClipboard* board = guiClipboard())
            board->setText(QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size())));
    }

    std::string unicodeText() override {
        QClipboard* board = guiClipboard();
        return board ? board->text().toStdString() : std::string();
    }

    void keepForOthers(std::chrono::milliseconds limit) override {
        QClipboard* board = guiClipboard();
        if (!board || !board->ownsClipboard())
            return;
        if (clipboardManagerRuns()) {
            // A manager that does not answer has kept the text the moment it was copied, as managers
            // without the protocol do: let the clipboard go now, and Qt does not wait for the answer.
            if (!askManagerToSave(*board) && board->ownsClipboard())
                board->clear();
            return;
        }
        // Nobody else keeps it: serve it while another program may still paste it. Taking the
        // clipboard (a copy elsewhere) ends the wait at once.
        QEventLoop loop;
        QObject::connect(board, &QClipboard::changed, &loop, [&loop, board](QClipboard::Mode mode) {
            if (mode == QClipboard::Clipboard && !board->ownsClipboard())
                loop.quit();
        });
        QTimer::singleShot(limit, &loop, &QEventLoop::quit);
        loop.exec();
    }

private:
    static QClipboard* guiClipboard() {
        return qobject_cast<QGuiApplication*>(QCoreApplication::instance()) ? QGuiApplication::clipboard()
                                                                            : nullptr;
    }
};

} // namespace

Clipboard& clipboard() {
    static QtClipboard instance;
    return instance;
}

} // namespace vx::platform
