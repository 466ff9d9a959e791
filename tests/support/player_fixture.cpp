#include "tests/support/player_fixture.h"

namespace vx::test {

void PlayerFixture::reset() {
    desk.reset();
    config = ConfigRec{};
    share = HookShare{};
    host = FakePlaybackHost{};
    player = std::make_unique<MacroPlayer>(host, config, share);
    notepad = desk.createWindow("Untitled - Notepad");
    desk.setForeground(notepad);
}

QString PlayerFixture::typedAt(const QDateTime& now, std::string_view macro) {
    desk.setLocalNow(now);
    player->DoMacro(macro);
    return desk.typedText(notepad);
}

bool PlayerFixture::allKeysUp() const {
    for (int vk = 0; vk < 256; ++vk)
        if (desk.isKeyDown(static_cast<std::uint8_t>(vk)))
            return false;
    return true;
}

} // namespace vx::test
