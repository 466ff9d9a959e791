#pragma once
// The About box: the program's name, icon, version, build and copyright, filled from the version block
// of the running program (or of the file a caller names).

#include "appkit/open_windows.h"
#include "appkit/version_info.h"

#include <QDialog>

#include <memory>

namespace Ui {
class TfrmAboutBox;
}

namespace vx {

// True while an About box is open.
extern bool AboutBoxOpen;

// The registered sign, nothing or "TM", by the product's name.
QString trademarkSign(const QString& productName);

class TfrmAboutBox : public QDialog {
    Q_OBJECT

public:
    explicit TfrmAboutBox(QWidget* parent = nullptr);
    TfrmAboutBox(const TVersionInfo& version, QWidget* parent);
    ~TfrmAboutBox() override;

    void btnOKClick();
    void lblWebSiteKRVClick();
    void lblProductWebSiteClick();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void FormShow();
    // Sizes the product name's font down from 35 points until the name fits its label (13 at least).
    void fitProductName();

    std::unique_ptr<Ui::TfrmAboutBox> ui;
    TVersionInfo m_version;
    std::unique_ptr<OpenWindowFlag> m_open;
};

} // namespace vx
