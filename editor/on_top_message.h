#pragma once
// The message window used while macros run: top-most and centred, so it is seen over whatever program
// the macro was typing into. OnTopMessageOpen is set while one exists.

#include "appkit/open_windows.h"

#include <QDialog>

#include <memory>

namespace Ui {
class TOnTopMessage;
}

namespace vx {

extern bool OnTopMessageOpen;

class TOnTopMessage : public QDialog {
    Q_OBJECT

public:
    explicit TOnTopMessage(QWidget* owner = nullptr);
    ~TOnTopMessage() override;
    void setMessage(const QString& text);

protected:
    void showEvent(QShowEvent* event) override;

private:
    std::unique_ptr<Ui::TOnTopMessage> m_ui;
    OpenWindowFlag m_open{this, &OnTopMessageOpen};
};

} // namespace vx
