#include "editor/on_top_message.h"

#include "ui_on_top_message.h"

#include <QGuiApplication>
#include <QScreen>

namespace vx {

bool OnTopMessageOpen = false;

TOnTopMessage::TOnTopMessage(QWidget* owner) : QDialog(owner), m_ui(std::make_unique<Ui::TOnTopMessage>()) {
    m_ui->setupUi(this);
    setWindowFlags(windowFlags() | Qt::WindowStaysOnTopHint);
}

TOnTopMessage::~TOnTopMessage() = default;

void TOnTopMessage::setMessage(const QString& text) {
    m_ui->TheMessage->setText(text);
}

void TOnTopMessage::showEvent(QShowEvent* event) {
    adjustSize();
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->geometry().center() - rect().center());
    QDialog::showEvent(event);
    raise();
    activateWindow();
}

} // namespace vx
