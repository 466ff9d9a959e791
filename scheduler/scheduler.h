#pragma once
// The timed-macro scheduler of the main window: the schedule table, rebuilt from the macro file whenever
// the set of timed macros may have changed; the tick that tests it and plays due macros; and the startup
// pass that plays the At Startup macros once, five seconds after the program starts.
//
// The main window owns one Scheduler and wires it: DoCaption to its caption rebuild; CheckAndSetTime when
// it is created and after every change to the set of timed macros or their records (editor save, delete,
// copy, move, enable, recycle-bin restore and empty, opening, creating, reloading or swapping the macro
// file, command-line processing, network reload); setTickInterval when "Timer Seconds" changes (import,
// reload, preferences); start() once at the end of its creation. The timers are owned here.

#include "playback/macro_player.h"
#include "scheduler/due_test.h"

#include <QObject>
#include <QTimer>

#include <functional>
#include <vector>

namespace vx {

class Scheduler : public QObject {
    Q_OBJECT

public:
    Scheduler(MacroPlayer& player, const ConfigRec& config, HookShare& share, QObject* parent = nullptr);

    // --- the table
    // Rebuilds the whole table from the macro index and switches MyTimer on exactly while it is not empty.
    void CheckAndSetTime();
    int ScheduleCount() const { return static_cast<int>(ScheduleTable.size()); }
    // Entry i, 1 to ScheduleCount.
    const ScheduleEntry& entry(int i) const { return ScheduleTable.at(static_cast<std::size_t>(i - 1)); }
    // When the timed macro of the slot runs, in words; empty for a slot without a timed macro.
    QString describe(int slot) const;

    // --- the timers
    // Called once when the main window has been created: the startup pass in five seconds, and the caption
    // clock every ten seconds.
    void start();
    // MyTimer's interval := "Timer Seconds" x 1000 ms (at least one second).
    void setTickInterval();
    // The handlers the timers call; public so that tests can drive them with the simulated clock.
    void MyTimerTimer();
    void Timer2Timer();
    void CaptionTimerTimer();

    QTimer MyTimer;      // the tick, every "Timer Seconds"
    QTimer Timer2;       // the startup pass, once
    QTimer CaptionTimer; // the caption's clock, every ten seconds

    // Rebuilds the main window's caption (Show Date: the clock in it); set by the main window.
    std::function<void()> DoCaption;
    // True while the current file's macros may not play by themselves (a warning about who may change
    // the file waits for the user's answer): the ticks pass, and the startup pass waits. Set by the main
    // window; unset, nothing is held back.
    std::function<bool()> HeldBack;

    std::int32_t LastIdleStep = 0;

    static constexpr int kStartupDelayMs = 5000;
    static constexpr int kCaptionIntervalMs = 10000;

private:
    void AddToSchedule(int slot);
    void CheckOutTimerMacros();
    void RunTimedMacro(int i);
    void DoStartUpMacros();
    bool playbackBusy() const;
    bool heldBack() const { return HeldBack && HeldBack(); }
    void restartHistory();

    MacroPlayer& m_player;
    const ConfigRec& m_config;
    HookShare& m_share;

    std::vector<ScheduleEntry> ScheduleTable;
    std::vector<ScheduleEntry> m_previousTable; // while rebuilding: what the entries carry over by slot
    unsigned m_generation = 0;                  // counts rebuilds, so a pass sees one under its feet
    bool TickBusy = false;
    TickHistory m_history;
    bool m_startupDone = false;
};

} // namespace vx
