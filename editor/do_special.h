#pragma once
// The symbol dialog behind the editor's Symbols button: a grid of the characters 128 to 255, eight to a
// column, or an Alt + keypad code through the Alt Keypad Sequence dialog.

#include "editor/command_dialog.h"

#include <memory>

namespace Ui {
class TDoSpecial;
}

namespace vx {

extern bool DoSpecialOpen;

class TDoSpecial : public CommandDialog {
    Q_OBJECT

public:
    explicit TDoSpecial(QWidget* parent = nullptr);
    ~TDoSpecial() override;

protected:
    TagResult buildResult() override;
    void showEvent(QShowEvent* event) override;

private:
    void btnAltKeypadClick();

    std::unique_ptr<Ui::TDoSpecial> m_ui;
    std::string m_altResult;
};

// Runs the dialog owned by the window; the symbol (one Windows-1252 byte) or an Alt + keypad tag, empty
// when cancelled.
std::string runSymbolDialog(QWidget* owner);

} // namespace vx
