#pragma once
// The Web Site command's dialog: an address opened in the desktop's browser, typed or taken from the
// favourites.

#include "editor/command_dialog.h"

#include <memory>

namespace Ui {
class TfrmWebSite;
}

namespace vx {

extern bool FrmWebSiteOpen;

class TfrmWebSite : public CommandDialog {
    Q_OBJECT

public:
    explicit TfrmWebSite(QWidget* parent = nullptr);
    ~TfrmWebSite() override;

protected:
    TagResult buildResult() override;
    QWidget* fieldWidget(TagField field) override;

private:
    void btnFavoritesClick();

    std::unique_ptr<Ui::TfrmWebSite> m_ui;
};

} // namespace vx
