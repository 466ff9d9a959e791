#pragma once
// The facts of one macro at a glance: its hot key, nickname, window, clipboard and active flags and its
// text (a timed macro's schedule first). Shown modally by the main window for a row of its list.

#include "appkit/open_windows.h"
#include "store/macro_record.h"

#include <QDialog>

#include <memory>

namespace Ui {
class TfrmQInfo;
}

namespace vx {

class TfrmQInfo : public QDialog {
    Q_OBJECT

public:
    // record: the main window's current macro, read for the row; it must outlive the window.
    explicit TfrmQInfo(const MacroRecord& record, QWidget* owner = nullptr);
    ~TfrmQInfo() override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    std::unique_ptr<Ui::TfrmQInfo> m_ui;
    const MacroRecord& m_record;
    OpenWindowFlag m_open{this};
};

// What the window shows for a macro: the texts of its labels and memo.
struct QuickInfoTexts {
    QString hotKey, name, window, clip, active, macro;
};
QuickInfoTexts quickInfoTexts(const MacroRecord& record);

} // namespace vx
