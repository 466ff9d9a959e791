// Feeds arbitrary bytes to the macro-text interpreter on the simulated desktop, as a hot key plays a
// macro into the window in front. A text may do anything the language allows (type, wait, start a
// program in the simulation), never crash the player, and leaves no key down behind it.

#include "platform/sim/sim_desktop.h"
#include "playback/macro_player.h"
#include "tests/fuzz/fuzz_support.h"
#include "tests/support/fake_playback_host.h"

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string_view>

using namespace vx;
using vx::fuzz::require;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::silentBoxes();
    sim::Desktop& desk = sim::desktop();
    desk.reset();
    ConfigRec config;
    auto share = std::make_unique<HookShare>();
    test::FakePlaybackHost host;
    MacroPlayer player(host, config, *share);
    const WindowHandle notepad = desk.createWindow("Untitled - Notepad");
    desk.setForeground(notepad);

    player.DoMacro(std::string_view(reinterpret_cast<const char*>(data), size));

    for (int vk = 0; vk < 256; ++vk)
        require(!desk.isKeyDown(static_cast<std::uint8_t>(vk)));
    return 0;
}
