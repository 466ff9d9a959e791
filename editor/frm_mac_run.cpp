#include "editor/frm_mac_run.h"

#include "editor/box_validators.h"
#include "editor/date_wait_tag_writers.h"
#include "editor/yes_no_box.h"
#include "platform/text_codec.h"
#include "store/config_rec.h"
#include "store/hook_share.h"
#include "store/settings.h"
#include "store/text_format.h"
#include "ui_frm_mac_run.h"

#include <algorithm>

namespace vx {

bool FrmMacRunOpen = false;

MacroNicknames macroNicknames(const ConfigRec& config, const HookShare& share) {
    MacroNicknames result;
    for (int slot = 1; slot <= share.slotLimit(); ++slot) {
        if (share.InRecycleBin[slot] || share.DeletedForGood[slot])
            continue;
        const std::string& nickname = config.Nickname[static_cast<std::size_t>(slot - 1)];
        if (TrimBlanks(nickname).empty())
            result.missing = true;
        else
            result.names.push_back(nickname);
    }
    std::sort(result.names.begin(), result.names.end());
    return result;
}

TfrmMacRun::TfrmMacRun(ConfigRec& config, const HookShare& share, QWidget* parent)
    : CommandDialog(parent, &FrmMacRunOpen, "macro_run"), m_ui(std::make_unique<Ui::TfrmMacRun>()),
      m_config(config) {
    m_ui->setupUi(this);
    connectButtons();
    acceptCp1252Only(m_ui->edtNickname);
    const MacroNicknames nicknames = macroNicknames(config, share);
    for (const std::string& name : nicknames.names)
        m_ui->lstNicknames->addItem(fromCp1252(name));
    // Before the dialog shows: macros without a nickname cannot be run by one.
    if (nicknames.missing) {
        bool suppressed = !m_config.AskMacroNickname;
        ShowOkBox("One or more macros do not have nicknames assignedto them.  Since nicknames are required "
                  "for these commands, those macros without nicknames will not be displayed.",
                  "Vexaro", suppressed);
        m_config.AskMacroNickname = !suppressed;
        SaveDialogSettings(m_config);
    }
    connect(m_ui->lstNicknames, &QListWidget::itemClicked, this,
            [this](QListWidgetItem* item) { m_ui->edtNickname->setText(item->text()); });
    connect(m_ui->lstNicknames, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem* item) {
        m_ui->edtNickname->setText(item->text());
        accept();
    });
}

TfrmMacRun::~TfrmMacRun() = default;

TagResult TfrmMacRun::buildResult() {
    return writeMacroRun(boxText(m_ui->edtNickname));
}

QWidget* TfrmMacRun::fieldWidget(TagField) {
    return m_ui->edtNickname;
}

} // namespace vx
