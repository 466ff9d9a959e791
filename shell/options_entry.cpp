#include "shell/options_entry.h"

#include "editor/options_form.h"
#include "shell/about_entries.h"
#include "shell/main_win.h"

#include <QMenu>

namespace vx {

OptionsEntry::OptionsEntry(TMainWin& window) : QObject(&window), m_main(window) {
    QMenu* options = windowMenu(window, u"MenuOptions"_qs, u"&Options"_qs);
    auto* prefs = new QAction(u"&Preferences..."_qs, options);
    prefs->setObjectName(u"mnuOptsPrefs"_qs);
    options->insertAction(options->actions().value(0), prefs);
    connect(prefs, &QAction::triggered, this, &OptionsEntry::mnuOptsPrefsClick);
    connect(options, &QMenu::aboutToShow, this, [this, prefs] { prefs->setEnabled(!m_main.browseMode()); });
}

void OptionsEntry::mnuOptsPrefsClick() {
    if (m_main.browseMode())
        return;
    TfrmOptions dialog(
        m_main.config(),
        [this] {
            m_main.applySettings();
            m_main.networkSettingsChanged();
        },
        &m_main);
    dialog.exec();
}

} // namespace vx
