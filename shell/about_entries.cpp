/*
 * Adds to a main window an Options entry that starts the bug reporter and a Help entry that opens
 * the About box, reusing a menu that already has the expected object name.
 */
#include "shell/about_entries.h"

#include "appkit/about_box.h"
#include "appkit/web_addresses.h"
#include "shell/fatal_error.h"

#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>

namespace vx {

QMenu* windowMenu(QMainWindow& window, const QString& objectName, const QString& caption) {
    // The lookup by object name keeps a second caller from adding a duplicate Options or Help
    // menu.
    if (auto* menu = window.menuBar()->findChild<QMenu*>(objectName))
        return menu;
    QMenu* menu = window.menuBar()->addMenu(caption);
    menu->setObjectName(objectName);
    return menu;
}

// Parented to the window, so it is deleted along with it.
TAboutEntries::TAboutEntries(QMainWindow& window) : QObject(&window), m_window(window) {
    QAction* reporter =
        windowMenu(window, u"MenuOptions"_qs, u"&Options"_qs)->addAction(u"Configure &Bug Reporter..."_qs);
    reporter->setObjectName(u"mnuBugReporter"_qs);
    connect(reporter, &QAction::triggered, this, &TAboutEntries::mnuBugReporterClick);
    QAction* about = windowMenu(window, u"MenuHelp"_qs, u"&Help"_qs)->addAction(u"&About..."_qs);
    about->setObjectName(u"mnuAbout"_qs);
    connect(about, &QAction::triggered, this, &TAboutEntries::mnuAboutClick);
}

void TAboutEntries::mnuAboutClick() {
    if (AboutBoxOpen)
        return;
    // The box lives on the stack and exec blocks until it closes.
    TfrmAboutBox box(&m_window);
    box.exec();
}

void TAboutEntries::mnuBugReporterClick() {
    RunBugReporter(kApplicationTitle, kProductWebSite);
}

} // namespace vx
