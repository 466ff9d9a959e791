#pragma once
// The favourites browser of the Web Site dialog: the user's Favorites folder as a tree; OK takes the
// address of the chosen internet shortcut (.url) or desktop link (.desktop).

#include "appkit/open_windows.h"

#include <QDialog>

#include <memory>
#include <string>

class QFileSystemModel;

namespace Ui {
class TfrmFavorites;
}

namespace vx {

extern bool FrmFavoritesOpen;

// ~/Favorites when it exists, else the Favorites folder in the user's data folder (made when missing).
QString favoritesFolder();

class TfrmFavorites : public QDialog {
    Q_OBJECT

public:
    explicit TfrmFavorites(QWidget* parent = nullptr, const QString& root = favoritesFolder());
    ~TfrmFavorites() override;

    // The chosen address (Windows-1252), set when the dialog closes with OK.
    const std::string& Address() const { return m_address; }
    // The shown tree, for tests that wait for it to be read.
    QFileSystemModel* model() const { return m_model; }

    void done(int result) override;

private:
    void SelectionChange();
    QString selectedShortcut() const;

    std::unique_ptr<Ui::TfrmFavorites> m_ui;
    OpenWindowFlag m_open{this, &FrmFavoritesOpen};
    QFileSystemModel* m_model; // owned by the dialog
    std::string m_address;
};

} // namespace vx
