#pragma once
// The bar of actions on the right of the main window (sbarMain): one group "Actions" of five items that
// switch the client area between the explorer, the recycle bin and the editor, add a macro and capture
// one from the keyboard. The same switches stand on the main tool bar and in the View menu. The
// recycle-bin item shows whether the bin holds macros.

#include <QObject>

class QMenu;
class QToolBar;
class QWidget;

namespace vx {

class TMainWin;
class TImageList;
class TSideBar;
class TSideBarItem;

class ActionBar : public QObject {
    Q_OBJECT

public:
    // Creates the bar as a child of `parent`.
    ActionBar(TMainWin& main, QWidget* parent);

    TSideBar* bar() const { return m_bar; }
    // The tool buttons Capture and HotKey Recycle Bin on the bar, "HotKey &Recycle Bin" in the View menu.
    void addCommands(QToolBar* toolBar, QMenu* viewMenu);
    // Shown as "Show Actions" says; the view commands enabled outside the browse modes.
    void applySettings();
    // Only whether the bar shows.
    void showAsSettingsSay();

    // Dispatches an item's click by its Tag: 1 explorer, 2 add, 3 editor, 4 capture, 5 recycle bin.
    void sbarMainItemClick(TSideBarItem* item);
    // A new macro, from any view: the recycle bin refuses, the editor gives way first.
    void btnAddHotKeyClick();
    // A new macro captured from the keyboard, from any view, likewise.
    void btnCaptureClick();
    // The recycle-bin item: the full bin or the empty one.
    void showRecycleBinFull(bool full);
    bool recycleBinShownFull() const;

private:
    bool recycleBinDocked() const;

    TMainWin& m_main;
    TImageList* m_images = nullptr;
    TSideBar* m_bar = nullptr;
};

} // namespace vx
