#pragma once
// The due test of timed macros: pure functions of a table entry and the moment of the test.
//
// A pass looks at a window of time, from the moment of the previous pass (excluded) to now (included),
// and a macro is due when one of its run times falls inside it. Run times are wall-clock readings
// (08:00 every day); each stands for one moment, so a daylight-saving change neither skips nor doubles
// a run, and a run time just before midnight is still found by a tick just after it. "Every interval"
// macros count on the monotonic clock, idle-time macros in idle minutes.

#include "scheduler/schedule_block.h"

#include <QDateTime>

#include <chrono>
#include <cstdint>

namespace vx {

// One timed macro of the schedule table: its slot, its bookkeeping and a copy of its schedule block.
struct ScheduleEntry {
    std::uint32_t Slot = 0;
    std::chrono::nanoseconds LastRun{}; // monotonic: when it last ran or first entered the table
    std::uint32_t Kind = 0;
    std::uint8_t Fired = 0; // it ran in the present due window and must not run again until not due
    ScheduleBlock Schedule{};
};

// The moment of one test pass.
struct DueWindow {
    qint64 fromMs = 0; // the previous pass, excluded (milliseconds since the Unix epoch)
    qint64 nowMs = 0;  // now, included
    std::chrono::nanoseconds monotonic{};
    std::int32_t idleSeconds = 0;
};

struct DueVerdict {
    bool due = false;
    std::uint8_t Fired = 0;        // the entry's flag after the test
    std::int32_t LastIdleStep = 0; // the idle step shared by the idle-time entries after the test
};

// The due test of one entry. At Startup and Load File entries are never due here.
DueVerdict isTime(const ScheduleEntry& entry, const DueWindow& window, std::int32_t lastIdleStep);

// --- the window of a pass

// What the scheduler remembers between ticks.
struct TickHistory {
    qint64 lastPassMs = 0; // the end of the last window tested
    qint64 lastTickMs = 0; // wall clock at the last tick, tested or skipped
    std::chrono::nanoseconds lastTickMonotonic{};
};

// How late a tick may be and still count as the next one.
constexpr std::chrono::milliseconds kTickSlack{5000};

// The start of the window that a tick at now tests: the last tested pass, but never more than one tick
// and the slack back, so a run that fell into ticks skipped while a playback ran, the computer slept or
// the wall clock was set forward is not made up hours late; when the wall clock was set back it is
// empty, so nothing runs twice.
qint64 passWindowStart(const TickHistory& history, qint64 nowMs, std::chrono::nanoseconds nowMonotonic,
                       std::chrono::milliseconds tick);

} // namespace vx
