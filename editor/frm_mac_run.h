#pragma once
// The Macro Run command's dialog: another macro, named by its nickname, played where the tag stands.

#include "editor/command_dialog.h"

#include <memory>
#include <string>
#include <vector>

namespace Ui {
class TfrmMacRun;
}

namespace vx {

struct ConfigRec;
struct HookShare;

extern bool FrmMacRunOpen;

struct MacroNicknames {
    std::vector<std::string> names; // sorted, as stored
    bool missing = false;           // a macro in use has no nickname
};

// The nicknames of the macros in use (neither in the recycle bin nor deleted).
MacroNicknames macroNicknames(const ConfigRec& config, const HookShare& share);

class TfrmMacRun : public CommandDialog {
    Q_OBJECT

public:
    TfrmMacRun(ConfigRec& config, const HookShare& share, QWidget* parent = nullptr);
    ~TfrmMacRun() override;

protected:
    TagResult buildResult() override;
    QWidget* fieldWidget(TagField field) override;

private:
    std::unique_ptr<Ui::TfrmMacRun> m_ui;
    ConfigRec& m_config;
};

} // namespace vx
