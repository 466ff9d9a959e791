#pragma once
// The recycle bin: the macros the user deleted into it, listed with their hot key, nickname and window,
// to be restored, deleted for good or all emptied. The main window docks it in place of the macro list
// and shows its File menu while it is there. A restore never lets two global macros answer one hot key:
// a restored global macro whose key another global macro has taken meanwhile comes back for its own
// window only when the user agrees, or not at all.

#include "editor/dockable_view.h"

#include <memory>
#include <string>
#include <vector>

class QAction;
class QMenu;
class QToolBar;

namespace Ui {
class TfrmRecycle;
}

namespace vx {

class RecycleHost;

class TfrmRecycle : public DockableView {
    Q_OBJECT

public:
    explicit TfrmRecycle(RecycleHost& host, QWidget* parent = nullptr);
    ~TfrmRecycle() override;

    // Lists the slots in the bin and shows their count and the bin's picture in the main window.
    void Fill();
    // Restores the selected macros.
    void Restore();
    // Deletes the selected macros for good.
    void Delete();
    // Deletes every macro in the bin for good, without a question.
    void Empty();

    // The sound the three actions play; empty: none.
    const std::string& SoundFile() const { return m_soundFile; }

    // DockableView
    void FormClose() override;
    void macroFileShown() override { Fill(); }
    QList<QMenu*> menus() const override;
    DockedView captionKind() const override { return DockedView::RecycleBin; }
    bool countsInStatusBar() const override { return true; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void buildToolBar();
    void buildMenu();
    void selectionChanged();
    std::vector<int> selectedSlots() const;
    std::vector<int> allSlots() const;
    void playSound() const;
    // Deletes the slots for good, purges the file and shows what it holds afterwards.
    void deleteForGood(const std::vector<int>& slotList);
    void refreshAfterChange();

    std::unique_ptr<Ui::TfrmRecycle> m_ui;
    RecycleHost& m_host;
    QToolBar* m_toolBar = nullptr;
    QMenu* m_fileMenu = nullptr;
    std::string m_soundFile;
    bool m_closed = false;
};

// The sound the recycle bin plays: the current sound of Explorer's "Navigating" event in the user's
// registry; empty when none is set.
std::string recycleBinSoundFile();

} // namespace vx
