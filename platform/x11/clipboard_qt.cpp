// The desktop clipboard through Qt, which on X11 owns the CLIPBOARD selection and serves it to other
// programs from the event loop. Text crosses as Windows-1252 on our side and Unicode on the desktop's.

#include <QClipboard>
#include <QGuiApplication>

#include "platform/clipboard.h"
#include "platform/text_codec.h"

namespace vx::platform {
namespace {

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
