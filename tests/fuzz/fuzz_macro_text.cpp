// Feeds arbitrary bytes to the macro-text interpreter on the simulated desktop, as a hot key plays a
// macro into the window in front. A text may do anything the language allows (type, wait, start a
// program in the simulation), never crash the player, and leaves no key down behind it.

#include "platform/sim/sim_desktop.h"
#include "playback/macro_player.h"
#include "tests/fuzz/fuzz_support.h"
#include "tests/support/fake_playback_host.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string_view>

using namespace vx;
using vx::fuzz::require;

namespace {

// How many characters the text may come to with its repeats played out, at the most: every repeat
// count multiplies the whole text, nested or not. A text of thousands of repeats is a real macro, but
// it only costs the fuzzer time (and CI a false hang) without reaching anything new.
std::uint64_t playedSizeBound(std::string_view text) {
    constexpr std::string_view kRepeat = "<REPEAT:";
    std::uint64_t bound = text.size();
    for (std::size_t at = text.find(kRepeat); at != std::string_view::npos; at = text.find(kRepeat, at + 1)) {
        std::uint64_t count = 0;
        for (std::size_t i = at + kRepeat.size(); i < text.size() && i < at + kRepeat.size() + 4; ++i)
            count = text[i] >= '0' && text[i] <= '9' ? count * 10 + static_cast<std::uint64_t>(text[i] - '0')
                                                     : count;
        bound *= std::max<std::uint64_t>(count, 1);
        if (bound > (std::uint64_t(1) << 40))
            break;
    }
    return bound;
}

constexpr std::uint64_t kMostPlayed = 20000;

// How many looks a text's waits may take in all before the text is halted, as the user's halt key would:
// a wait of hours for a key nobody presses is a real macro too, but its looks only cost the fuzzer time.
constexpr int kMostLooks = 200000;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (playedSizeBound(std::string_view(reinterpret_cast<const char*>(data), size)) > kMostPlayed)
        return -1; // not added to the corpus
    fuzz::silentBoxes();
    sim::Desktop& desk = sim::desktop();
    desk.reset();
    ConfigRec config;
    auto share = std::make_unique<HookShare>();
    test::FakePlaybackHost host;
    MacroPlayer player(host, config, *share);
    int looks = 0;
    desk.setPumpHook([&] {
        if (++looks > kMostLooks)
            player.AbortMessage();
    });
    const WindowHandle notepad = desk.createWindow("Untitled - Notepad");
    desk.setForeground(notepad);

    player.DoMacro(std::string_view(reinterpret_cast<const char*>(data), size));

    for (int vk = 0; vk < 256; ++vk)
        require(!desk.isKeyDown(static_cast<std::uint8_t>(vk)));
    return 0;
}
