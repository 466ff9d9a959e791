#pragma once
// What every command dialog of the editor shares: a result text that is set only by a successful OK,
// validation on OK through a tag writer (a refusal shows the "Error" box, focuses the box concerned and
// keeps the dialog open), a Help button that opens the dialog's topic, and the dialog's open flag.

#include "appkit/open_windows.h"
#include "editor/tag_writers.h"
#include "platform/win_types.h"

#include <QDialog>
#include <QPointer>

#include <string>
#include <string_view>

class QAbstractButton;
class QLineEdit;

namespace vx {

class CommandDialog : public QDialog {
    Q_OBJECT

public:
    // openFlag, the dialog's own flag, must outlive the dialog. An empty help topic makes Help do nothing.
    CommandDialog(QWidget* parent, bool* openFlag, std::string helpTopic);

    // The tag text (Windows-1252); empty unless the dialog closed through a successful OK.
    const std::string& Result() const { return m_result; }

    void done(int result) override;

protected:
    // The tag of the current input, or the refusal. Runs when the user chooses OK.
    virtual TagResult buildResult() = 0;
    // A last word on an accepted tag (a question to the user); false keeps the dialog open.
    virtual bool confirm(const TagResult&) { return true; }
    // The box a refusal concerns; nullptr focuses nothing.
    virtual QWidget* fieldWidget(TagField field);

    // Connects the form's btnOK, btnCancel and btnHelp; call after setupUi.
    void connectButtons();
    void setHelpTopic(std::string topic) { m_helpTopic = std::move(topic); }
    // Shows a box captioned "Error" with the text and focuses the widget (when given).
    void showError(std::string_view text, QWidget* focus);
    WindowHandle ownHandle();
    // The browse button's file choice: the chosen file goes into the box (Windows-1252 in the tag).
    bool browseInto(QLineEdit* box, const std::string& title, const std::string& filter,
                    const std::string& defaultExtension);

    void showEvent(QShowEvent* event) override;

private:
    void btnHelpClick();

    OpenWindowFlag m_open;
    std::string m_helpTopic;
    std::string m_result;
};

// Runs a dialog that was created owned by its window (created with new, parent given) and reads it
// after it closed. The owner may go away while the dialog is open, taking the dialog with it: then
// the read is skipped and a default result returned.
template <typename Dialog, typename Read>
auto execOwned(Dialog* created, Read read) -> decltype(read(*created)) {
    QPointer<Dialog> dialog(created);
    created->exec();
    if (!dialog)
        return {};
    auto result = read(*dialog);
    delete dialog.data(); // still ours: a living owner would free it only with itself
    return result;
}

// Activates the window of the dialog's owner, once the dialog has closed.
void giveOwnerTheKeyboard(QWidget* dialog);

// The box's text as Windows-1252 bytes, not trimmed.
std::string boxText(const QLineEdit* box);

} // namespace vx
