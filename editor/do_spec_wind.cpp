#include "editor/do_spec_wind.h"

#include "editor/box_validators.h"
#include "platform/text_codec.h"
#include "store/text_format.h"
#include "ui_do_spec_wind.h"

namespace vx {

bool DoSpecWindOpen = false;

TDoSpecWind::TDoSpecWind(const SpecificWindow& current, QWidget* parent)
    : CommandDialog(parent, &DoSpecWindOpen, "VexaroGlobal_versus_Specific"),
      m_ui(std::make_unique<Ui::TDoSpecWind>()) {
    m_ui->setupUi(this);
    connectButtons();
    acceptCp1252Only(m_ui->edtTitle);
    (current.topMostOnly ? m_ui->rbtnTopMost : m_ui->rbtnActive)->setChecked(true);
    m_ui->edtTitle->setText(fromCp1252(current.title));
    m_ui->cbxPauseOnFocus->setChecked(current.pauseOnFocusChange);
    m_ui->edtTitle->setFocus();
}

TDoSpecWind::~TDoSpecWind() = default;

bool TDoSpecWind::TopMost() const {
    return m_ui->rbtnTopMost->isChecked();
}

bool TDoSpecWind::pauseOnFocusChange() const {
    return m_ui->cbxPauseOnFocus->isChecked();
}

TagResult TDoSpecWind::buildResult() {
    return TagResult::accept(TrimBlanks(boxText(m_ui->edtTitle)));
}

std::optional<SpecificWindow> chooseSpecificWindow(QWidget* owner, const SpecificWindow& current) {
    return execOwned(new TDoSpecWind(current, owner),
                     [](const TDoSpecWind& d) -> std::optional<SpecificWindow> {
                         if (d.Result().empty())
                             return std::nullopt;
                         return SpecificWindow{d.Result(), d.TopMost(), d.pauseOnFocusChange()};
                     });
}

} // namespace vx
