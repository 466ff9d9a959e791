#pragma once
// The GUI's side of the message-box and file-dialog seams: real Qt dialogs, installed while the
// program runs.

#include "store/file_dialog.h"
#include "store/message_box.h"

#include <QString>
#include <QStringList>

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
// The program's line breaks ("\r\n" or "\n\r") as Qt's.
QString messageText(std::string_view text);
// What Ctrl+C in a message box copies: its caption, text and buttons (mnemonics dropped) between rules.
QString messageBoxCopy(const QString& caption, const QString& text, const QStringList& buttons);

} // namespace vx
