#pragma once
// The main window's entries for the About box (Help menu) and the error reporter's information window
// (Options menu, "Configure &Bug Reporter...").

#include <QObject>

class QMainWindow;
class QMenu;

namespace vx {

class TAboutEntries : public QObject {
    Q_OBJECT

public:
    // Adds the entries to the window's Options and Help menus (made when the window has none yet).
    explicit TAboutEntries(QMainWindow& window);

    // Shows the About box modally, unless one is open already.
    void mnuAboutClick();
    // Starts faultpost with the product's name and home page: its information window.
    void mnuBugReporterClick();

private:
    QMainWindow& m_window;
};

// The window's menu of that object name, added at the end of the menu bar when it has none.
QMenu* windowMenu(QMainWindow& window, const QString& objectName, const QString& caption);

} // namespace vx
