#pragma once
// A macro player on a fresh simulated desktop, with a Notepad-like window in front to type into.

#include "platform/sim/sim_desktop.h"
#include "playback/macro_player.h"
#include "tests/support/fake_playback_host.h"

#include <QDateTime>
#include <QString>

#include <memory>
#include <string_view>

namespace vx::test {

// A local wall-clock time.
inline QDateTime at(int year, int month, int day, int hour, int minute, int second, int msec = 0) {
    return QDateTime(QDate(year, month, day), QTime(hour, minute, second, msec));
}

struct PlayerFixture {
    sim::Desktop& desk = sim::desktop();
    ConfigRec config;
    HookShare share{};
    FakePlaybackHost host;
    std::unique_ptr<MacroPlayer> player;
    WindowHandle notepad = 0;

    // Back to a fresh desktop (its clock at 2004-02-29 09:05:07), settings and player.
    void reset();
    // Plays the macro with the wall clock set to `now`; what the window holds afterwards.
    QString typedAt(const QDateTime& now, std::string_view macro);
    // True when no key the playback pressed is still down.
    bool allKeysUp() const;
};

} // namespace vx::test
