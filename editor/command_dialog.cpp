#include "editor/command_dialog.h"

#include "platform/text_codec.h"
#include "store/file_dialog.h"
#include "store/help_topic.h"
#include "store/message_box.h"

#include <QAbstractButton>
#include <QFile>
#include <QLineEdit>

namespace vx {

CommandDialog::CommandDialog(QWidget* parent, bool* openFlag, std::string helpTopic)
    : QDialog(parent), m_open(this, openFlag), m_helpTopic(std::move(helpTopic)) {
    // Modal to its owner only: the help window its Help button opens must take the mouse and keys.
    setWindowModality(Qt::WindowModal);
}

void CommandDialog::connectButtons() {
    if (auto* ok = findChild<QAbstractButton*>(QStringLiteral("btnOK")))
        connect(ok, &QAbstractButton::clicked, this, &QDialog::accept);
    if (auto* cancel = findChild<QAbstractButton*>(QStringLiteral("btnCancel")))
        connect(cancel, &QAbstractButton::clicked, this, &QDialog::reject);
    if (auto* help = findChild<QAbstractButton*>(QStringLiteral("btnHelp")))
        connect(help, &QAbstractButton::clicked, this, &CommandDialog::btnHelpClick);
}

void CommandDialog::showEvent(QShowEvent* event) {
    m_result.clear();
    QDialog::showEvent(event);
}

void CommandDialog::done(int result) {
    if (result == QDialog::Accepted) {
        TagResult tag = buildResult();
        if (tag.refused()) {
            showError(tag.refusal, fieldWidget(tag.field));
            return; // stays open
        }
        if (!confirm(tag))
            return;
        m_result = std::move(tag.tag);
    } else {
        m_result.clear();
    }
    QDialog::done(result);
}

QWidget* CommandDialog::fieldWidget(TagField) {
    return nullptr;
}

WindowHandle CommandDialog::ownHandle() {
    return static_cast<WindowHandle>(winId());
}

void CommandDialog::showError(std::string_view text, QWidget* focus) {
    ShowMessageBox(ownHandle(), text, "Error", mb::Ok | mb::IconError);
    if (focus && focus->isEnabled()) {
        focus->setFocus(Qt::OtherFocusReason);
        if (auto* box = qobject_cast<QLineEdit*>(focus))
            box->selectAll();
    }
}

bool CommandDialog::browseInto(QLineEdit* box, const std::string& title, const std::string& filter,
                               const std::string& defaultExtension) {
    FileDialogRequest request;
    request.kind = FileDialogRequest::Kind::Open;
    request.title = title;
    request.filter = filter;
    request.defaultExtension = defaultExtension;
    request.mustExist = true;
    const auto chosen = ShowFileDialog(ownHandle(), request);
    if (!chosen)
        return false;
    box->setText(QFile::decodeName(QByteArray::fromStdString(*chosen)));
    return true;
}

void CommandDialog::btnHelpClick() {
    if (!m_helpTopic.empty())
        ShowHelpTopic(m_helpTopic);
}

std::string boxText(const QLineEdit* box) {
    return toCp1252(box->text());
}

} // namespace vx
