#pragma once
// The Options menu's "&Preferences...": the preferences dialog, whose saved settings the window takes up
// at once.

#include <QObject>

namespace vx {

class TMainWin;

class OptionsEntry : public QObject {
    Q_OBJECT

public:
    // Adds the entry at the top of the window's Options menu.
    explicit OptionsEntry(TMainWin& window);

    void mnuOptsPrefsClick();

private:
    TMainWin& m_main;
};

} // namespace vx
