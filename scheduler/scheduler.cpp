#include "scheduler/scheduler.h"

#include "platform/clock.h"
#include "platform/sound.h"
#include "playback/playback_host.h"
#include "scheduler/schedule_text.h"

#include <algorithm>
#include <limits>

namespace vx {

namespace {

// A startup pass that finds a playback running tries again this much later.
constexpr int kStartupRetryMs = 1000;

} // namespace

Scheduler::Scheduler(MacroPlayer& player, const ConfigRec& config, HookShare& share, QObject* parent)
    : QObject(parent), m_player(player), m_config(config), m_share(share) {
    MyTimer.setTimerType(Qt::PreciseTimer);
    setTickInterval();
    Timer2.setSingleShot(true);
    Timer2.setInterval(kStartupDelayMs);
    CaptionTimer.setInterval(kCaptionIntervalMs);
    connect(&MyTimer, &QTimer::timeout, this, &Scheduler::MyTimerTimer);
    connect(&Timer2, &QTimer::timeout, this, &Scheduler::Timer2Timer);
    connect(&CaptionTimer, &QTimer::timeout, this, &Scheduler::CaptionTimerTimer);
}

void Scheduler::start() {
    Timer2.start();
    CaptionTimer.start();
}

void Scheduler::setTickInterval() {
    // A tick of 0 would make the timer fire without pause.
    MyTimer.setInterval(std::max<int>(m_config.TimerSeconds, 1) * 1000);
}

// ---------------------------------------------------------------- the table

void Scheduler::CheckAndSetTime() {
    m_previousTable = std::move(ScheduleTable);
    ScheduleTable.clear();
    ++m_generation;
    for (int slot = 1; slot <= m_share.slotLimit(); ++slot)
        AddToSchedule(slot);
    m_previousTable.clear();
    m_share.TimedExist = ScheduleTable.empty() ? 0 : 1;

    if (ScheduleTable.empty()) {
        MyTimer.stop();
    } else if (!MyTimer.isActive()) {
        restartHistory();
        MyTimer.start();
    }
}

QString Scheduler::describe(int slot) const {
    for (const ScheduleEntry& e : ScheduleTable) {
        if (static_cast<int>(e.Slot) == slot) {
            MacroRecord record{};
            record.ScheduleKind = static_cast<std::uint8_t>(e.Kind);
            record.KindData = e.Schedule.KindData;
            return GetSched(record);
        }
    }
    return {};
}

void Scheduler::AddToSchedule(int slot) {
    if (m_share.HotKey[slot] != kTimedMacroCode || ScheduleTable.size() >= std::size_t(kMaxMacros))
        return;
    MacroRecord record{};
    if (!m_player.host().ReadMacro(slot, record))
        return;
    ScheduleEntry entry;
    entry.Slot = static_cast<std::uint32_t>(slot);
    entry.LastRun = platform::clock().monotonic();
    entry.Kind = record.ScheduleKind;
    entry.Schedule = scheduleBlockOf(record);
    // What an entry has done so far belongs to its macro, found by slot: whatever moved in the table, it
    // must not run twice in one due window. The interval of an "every" macro goes on counting from its
    // last run unless its schedule changed.
    const auto before = std::find_if(m_previousTable.begin(), m_previousTable.end(),
                                     [&](const ScheduleEntry& e) { return e.Slot == entry.Slot; });
    if (before != m_previousTable.end()) {
        entry.Fired = before->Fired;
        if (before->Kind == entry.Kind && before->Schedule == entry.Schedule)
            entry.LastRun = before->LastRun;
    }
    ScheduleTable.push_back(entry);
    std::erase_if(ScheduleTable, [&](const ScheduleEntry& e) { return int(e.Slot) > m_share.slotLimit(); });
}

// ---------------------------------------------------------------- the tick

void Scheduler::MyTimerTimer() {
    if (m_share.TimedExist == 1) {
        // The hook library sets it back to 0 at user input.
        const std::int64_t idle = std::int64_t(m_share.IdleSeconds) + std::max<int>(m_config.TimerSeconds, 1);
        m_share.IdleSeconds =
            static_cast<std::int32_t>(std::min<std::int64_t>(idle, std::numeric_limits<std::int32_t>::max()));
    }
    CheckOutTimerMacros();
    if (m_config.ShowDate && DoCaption)
        DoCaption();
}

bool Scheduler::playbackBusy() const {
    // Two macros typing at once would interleave their keys.
    return m_share.PlaybackRunning != 0 || m_player.runDepth() > 0;
}

void Scheduler::restartHistory() {
    auto& clock = platform::clock();
    const qint64 nowMs = clock.localNow().toMSecsSinceEpoch();
    m_history = TickHistory{nowMs, nowMs, clock.monotonic()};
}

void Scheduler::CheckOutTimerMacros() {
    auto& clock = platform::clock();
    const qint64 nowMs = clock.localNow().toMSecsSinceEpoch();
    const auto monotonic = clock.monotonic();
    const qint64 from =
        passWindowStart(m_history, nowMs, monotonic, std::chrono::milliseconds(MyTimer.interval()));
    m_history = TickHistory{from, nowMs, monotonic};
    // A skipped tick keeps its window for the next one.
    if (TickBusy || playbackBusy() || heldBack())
        return;
    TickBusy = true;
    struct BusyUntilEnd {
        bool& busy;
        ~BusyUntilEnd() { busy = false; }
    } busyUntilEnd{TickBusy};
    m_history.lastPassMs = nowMs;

    const DueWindow window{from, nowMs, monotonic, m_share.IdleSeconds};
    const unsigned generation = m_generation;
    const int n = ScheduleCount();
    // A macro that switches the macro file rebuilds the table: the pass ends there.
    for (int i = 1; i <= n && generation == m_generation; ++i) {
        ScheduleEntry& e = ScheduleTable[std::size_t(i - 1)];
        const int s = static_cast<int>(e.Slot);
        if (m_share.Suspended != 0 || s < 1 || s > kSlotCount || m_share.Enabled[s] == 0 ||
            m_share.InRecycleBin[s] != 0 || m_share.DeletedForGood[s] != 0 || e.Kind == KindStartup ||
            e.Kind == KindLoadFile)
            continue;
        const DueVerdict verdict = isTime(e, window, LastIdleStep);
        e.Fired = verdict.Fired;
        LastIdleStep = verdict.LastIdleStep;
        if (verdict.due)
            RunTimedMacro(i);
    }
}

void Scheduler::RunTimedMacro(int i) {
    ScheduleEntry& e = ScheduleTable[std::size_t(i - 1)];
    e.LastRun = platform::clock().monotonic();
    e.Fired = 1;
    const int slot = static_cast<int>(e.Slot);

    // A buffer of its own: the main window's current macro is not touched.
    MacroRecord record{};
    if (!m_player.host().ReadMacro(slot, record))
        return;
    // A window-specific macro whose window is not there is skipped until its next due window.
    if (record.Scope == ScopeWindow && !m_player.ActivateIt(record.WindowTitle.view()))
        return;
    const std::string text(record.text());
    if (m_config.UseWaveFile && !m_config.WaveFile.empty())
        platform::sound().playWave(m_config.WaveFile, m_config.WaveFileWait);

    m_player.CurrentSlot = slot;
    m_player.CountersOn = m_player.RepeatPassActive = m_player.PauseBoxShown = m_player.KeySpeedOn = 0;
    // A timed run starts unaborted, whatever an earlier playback left behind.
    m_player.AbortRequested = 0;
    // Caps lock is off while the macro types and on again afterwards, as the user had it.
    m_player.PlayTimedMacro(text);
}

// ---------------------------------------------------------------- the startup pass

void Scheduler::Timer2Timer() {
    Timer2.stop();
    if (m_startupDone)
        return;
    if (playbackBusy() || heldBack()) {
        Timer2.start(kStartupRetryMs);
        return;
    }
    m_startupDone = true;
    DoStartUpMacros();
}

void Scheduler::DoStartUpMacros() {
    const int today = platform::clock().localNow().date().dayOfWeek() % 7;
    for (int slot = 1; slot <= m_share.slotLimit(); ++slot) {
        // A startup macro that opened another file, one whose warning waits: none of its macros plays.
        if (heldBack())
            return;
        if (m_share.InRecycleBin[slot] != 0 || m_share.DeletedForGood[slot] != 0 ||
            m_share.Enabled[slot] == 0 || m_share.HotKey[slot] != kTimedMacroCode)
            continue;
        MacroRecord record{};
        if (!m_player.host().ReadMacro(slot, record) || record.ScheduleKind != KindStartup)
            continue;
        if ((kindData<WeekdaysSchedule>(record.KindData).WeekdayMask >> today & 1) == 0)
            continue;
        if (record.Scope == ScopeWindow && !m_player.ActivateIt(record.WindowTitle.view()))
            continue;
        m_player.CurrentMacro = record;
        m_player.CurrentSlot = slot;
        m_player.IntoProgram();
    }
}

void Scheduler::CaptionTimerTimer() {
    if (DoCaption)
        DoCaption();
}

} // namespace vx
