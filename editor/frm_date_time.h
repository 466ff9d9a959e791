#pragma once
// The Date/Time command's dialog: a free date-time picture typed at playback for the present moment, a
// given date and time, or the present shifted by days, months, hours and minutes.

#include "editor/command_dialog.h"

#include <QLocale>

#include <memory>

namespace Ui {
class TfrmDateTime;
}

namespace vx {

extern bool FrmDateTimeOpen;

class TfrmDateTime : public CommandDialog {
    Q_OBJECT

public:
    // The locale gives the four formats offered and the texts of a specific date and time.
    explicit TfrmDateTime(QWidget* parent = nullptr, const QLocale& locale = QLocale::system());
    ~TfrmDateTime() override;

protected:
    TagResult buildResult() override;
    QWidget* fieldWidget(TagField field) override;

private:
    void ChoiceClick();

    std::unique_ptr<Ui::TfrmDateTime> m_ui;
    QLocale m_locale;
};

} // namespace vx
