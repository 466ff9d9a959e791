#pragma once
// The warnings of opened macro files that others than the user may change, or that another user owns,
// from the open to the user's answer. A macro file's macros start programs as the user: those that play
// by themselves (at startup, timed) wait until he has read the warning about their file and answered
// it; hot keys he presses himself play meanwhile, as he chooses. A file that is another user's is
// offered as a copy of the user's own, opened in its place: nothing then plays by itself from the other
// user's file. A warning is shown once the program is ready and no macro plays (a box would take the
// playing macro's keys); one that was accepted is not given again in the run, and one whose file is no
// longer current when its turn comes is dropped, and given again at the file's next open.

#include "store/file_mode_warning.h"

#include <QObject>
#include <QTimer>

#include <set>
#include <string>
#include <vector>

namespace vx {

class TMainWin;

class OpenWarnings : public QObject {
public:
    explicit OpenWarnings(TMainWin& main);

    // From an open: the warning about the file waits for its turn.
    void found(const std::string& file, const OthersMayWrite& warning);
    // While the warning about the file waits, its macros do not play by themselves.
    bool holdsBack(const std::string& file) const;
    // The program is ready: the waiting warnings are shown, now and whenever an open finds one.
    void ready();

private:
    struct Waiting {
        std::string key; // the file with its links resolved: the same file however it was named
        std::string file;
        OthersMayWrite warning;
    };
    enum class Answer { Accepted, CopyOpened, Unanswered };

    void present();
    Answer ask(const Waiting& waiting);
    bool isCurrent(const Waiting& waiting) const;
    // A copy chosen in the save dialog, written and opened as the current file; false when the user
    // cancelled or it failed (he was told why).
    bool openCopy();

    TMainWin& m_main;
    std::vector<Waiting> m_waiting;
    std::set<std::string> m_accepted;
    bool m_ready = false;
    bool m_presenting = false;
    QTimer m_retry; // while a macro plays
};

} // namespace vx
