#pragma once
// The main window's start: what the command line asks, the order in which the window's parts come up
// (the macro file, the schedule, the hooks last), the questions asked at start and the first showing.

#include "shell/command_line.h"
#include "shell/held_notices.h"

#include <cstdint>
#include <string>
#include <vector>

namespace vx {

class QuitSignals;
class TMainWin;

struct StartOptions {
    CommandLine commandLine;
    bool showAtStart = true;
    // The program's quit signals, served by the window once it listens; none in tests that need none.
    QuitSignals* quitSignals = nullptr;
    // Notices held back before the window was made (those of the settings), shown first among the
    // window's own once the program is ready.
    std::vector<Notice> notices;
};

class StartUp {
public:
    StartUp(TMainWin& main, StartOptions options);

    // Brings the window's parts up in order; the window is created when this returns with every part
    // ready (TMainWin::created), else the program ends.
    void FormCreate();
    void ProcessParam(const CommandParam& param);
    // Once created: shown and in front, unless the start asked for it hidden; hidden only where it can
    // be found again, else minimised with its task-bar button.
    void showAtStart();
    // The current file before the command line named another: where a failed open at start falls back.
    const std::string& fileBeforeCommandLine() const { return m_fileBeforeCommandLine; }

private:
    // Everything of FormCreate before the hooks; false when the program is to end.
    bool bringUp();
    // The held notices, in their order, but for those after a quit signal.
    void showNotices();
    bool endingBySignal() const;
    // Once the program is ready: the questions and notices of a start.
    void askAtStart();
    // Offers to associate the macro file types when they are not and the settings ask it.
    void askFileAssociation();
    // The entries Browse All Mode switches off.
    void applyBrowseModes();

    TMainWin& m_main;
    StartOptions m_options;
    bool m_offerGuide = true;
    std::string m_fileBeforeCommandLine;
    std::vector<Notice> m_notices;
};

} // namespace vx
