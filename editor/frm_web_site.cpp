#include "editor/frm_web_site.h"

#include "editor/box_validators.h"
#include "editor/date_wait_tag_writers.h"
#include "editor/frm_favorites.h"
#include "platform/text_codec.h"
#include "ui_frm_web_site.h"

namespace vx {

bool FrmWebSiteOpen = false;

TfrmWebSite::TfrmWebSite(QWidget* parent)
    : CommandDialog(parent, &FrmWebSiteOpen, "web_site"), m_ui(std::make_unique<Ui::TfrmWebSite>()) {
    m_ui->setupUi(this);
    connectButtons();
    acceptCp1252Only(m_ui->edtWebSite);
    connect(m_ui->btnFavorites, &QPushButton::clicked, this, &TfrmWebSite::btnFavoritesClick);
}

TfrmWebSite::~TfrmWebSite() = default;

void TfrmWebSite::btnFavoritesClick() {
    QPointer<TfrmWebSite> self(this);
    const std::optional<std::string> address =
        execOwned(new TfrmFavorites(this), [](const TfrmFavorites& f) -> std::optional<std::string> {
            if (f.result() != QDialog::Accepted)
                return std::nullopt;
            return f.Address();
        });
    if (self && address)
        m_ui->edtWebSite->setText(fromCp1252(*address));
}

TagResult TfrmWebSite::buildResult() {
    return writeWebSite(boxText(m_ui->edtWebSite));
}

QWidget* TfrmWebSite::fieldWidget(TagField) {
    return m_ui->edtWebSite;
}

} // namespace vx
