#pragma once
// The GUI's side of the message-box and file-dialog seams: real Qt dialogs, installed while the
// program runs.

#include "store/file_dialog.h"
#include "store/message_box.h"

#include <QFontMetrics>
#include <QString>
#include <QStringList>

class QWidget;

namespace vx {

class QtMessageBoxPresenter final : public MessageBoxPresenter {
public:
    int show(WindowHandle owner, std::string_view text, std::string_view caption,
             std::uint32_t flags) override;
};

class QtFileDialogPresenter final : public FileDialogPresenter {
public:
    std::optional<std::string> choose(WindowHandle owner, const FileDialogRequest& request) override;
};

// "Description|patterns|..." (patterns separated by ";") as Qt's "Description (patterns);;...".
QString qtFileFilter(std::string_view filter);
// The characters of a box's UTF-8 text (bytes that are not UTF-8 as replacement marks), the program's
// line breaks ("\r\n" or "\n\r") as Qt's.
QString messageText(std::string_view text);
// The window a dialog for `owner` stands on: the owner's window when it is one of ours and shown, else
// the modal window in front (a box asked for from inside a modal dialog); nullptr when neither. A dialog
// with a parent is kept above it by the window manager (above a stay-on-top window too) and gets the
// focus; without one it may open behind.
QWidget* dialogParent(WindowHandle owner);
// The text with the blanks of each line that fits within `width` pixels (in `metrics`) made unbreakable:
// the texts are written with hard line breaks, and a box that wrapped them again would leave single
// words hanging on lines of their own. Longer lines still wrap.
QString unbrokenLines(const QString& text, const QFontMetrics& metrics, int width);
// The width a window's title bar needs to show `title` whole, for a window in `font`: a message box
// is at least that wide.
int titleBarWidth(const QString& title, const QFont& font);
// What Ctrl+C in a message box copies: its caption, text and buttons (mnemonics dropped) between rules.
QString messageBoxCopy(const QString& caption, const QString& text, const QStringList& buttons);

} // namespace vx
