#pragma once
// The Date and Time commands' dialog: one of the fixed date (or time) formats, with or without leading
// zeros. The last choice is kept in the settings.

#include "editor/command_dialog.h"

#include <memory>

namespace Ui {
class TDateOrTime;
}

namespace vx {

struct ConfigRec;

extern bool DateOrTimeOpen;

class TDateOrTime : public CommandDialog {
    Q_OBJECT

public:
    enum Mode { DateMode = 0, TimeMode = 1 };
    TDateOrTime(int mode, ConfigRec& config, QWidget* parent = nullptr);
    ~TDateOrTime() override;

protected:
    TagResult buildResult() override;
    void showEvent(QShowEvent* event) override;

private:
    void showExamples();

    std::unique_ptr<Ui::TDateOrTime> m_ui;
    int m_mode;
    ConfigRec& m_config;
};

} // namespace vx
