// The commands of the macro language that act outside the keyboard: window size and place, activation,
// launching programs, the current folder, web addresses, sounds, text files and the blocking waits.

#include "playback/interpreter_run.h"

#include "platform/clock.h"
#include "platform/key_injector.h"
#include "platform/launcher.h"
#include "platform/message_queue.h"
#include "platform/sound.h"
#include "platform/text_codec.h"
#include "platform/window_system.h"
#include "playback/playback_host.h"
#include "store/message_box.h"
#include "store/text_format.h"

#include <atomic>
#include <filesystem>
#include <fstream>
#include <memory>
#include <system_error>

namespace vx {

namespace {

constexpr std::uintmax_t kMaxTextFileBytes = 8u << 20; // far beyond any text worth typing
constexpr std::size_t kMaxProgramText = 299;
constexpr std::size_t kMaxWaveName = 255;
constexpr std::size_t kMaxLaunchTitle = 30;
constexpr auto kMarkerLimit = std::chrono::seconds(10);

// The free text from the offset to the first ">" (or the end), and the position just past it.
std::pair<std::string_view, std::size_t> textToClose(const MacroPlayer::Run& run, std::size_t offset) {
    return {run.fieldTo(offset, '>'), run.pastNext(offset, '>')};
}

} // namespace

bool MacroPlayer::tryCommand(Run& run, MacroTag tag) {
    auto& windows = platform::windowSystem();
    switch (tag) {
    case MacroTag::WindowSize:
    case MacroTag::WindowPos: {
        const bool size = tag == MacroTag::WindowSize;
        const std::size_t first = size ? 7 : 6; // the first number; the second five later, the title ten
        int a = 0, b = 0;
        if (!run.digitsAt(first, 4, a) || !run.digitsAt(first + 5, 4, b))
            return false;
        const auto [title, next] = textToClose(run, first + 9);
        WindowHandle window = 0;
        if (GetWinHandle(window, title)) {
            if (size)
                windows.setWindowPos(window, 0, 0, a, b, SWP_NOMOVE | SWP_NOZORDER);
            else
                windows.setWindowPos(window, a, b, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
        }
        run.p = next;
        return true;
    }
    case MacroTag::Activate: {
        const auto [title, next] = textToClose(run, 10);
        // A window that cannot be brought to the front drops the rest of the macro.
        run.p = ActivateIt(title) ? next : run.text.size();
        return true;
    }
    case MacroTag::LaunchNo:
    case MacroTag::LaunchYes:
    case MacroTag::LaunchNo3: {
        std::size_t titleAt = 0;
        int delay = 0;
        if (tag == MacroTag::LaunchNo3) {
            if (!run.charAt(11, '0') || !run.charAt(12, ':') || !run.digitsAt(13, 2, delay))
                return false;
            titleAt = 17;
        } else {
            titleAt = tag == MacroTag::LaunchNo ? 12 : 13;
            if (!run.digitsAt(titleAt - 2, 2, delay))
                return false;
        }
        const std::size_t titleFrom = std::min(run.p + titleAt, run.text.size());
        const std::size_t inner = run.text.find("<LAUNCH:", titleFrom);
        if (inner == std::string_view::npos || run.text.find('<', titleFrom) != inner)
            return false;
        const std::size_t commandFrom = inner + 8;
        std::size_t close = run.text.find('>', commandFrom);
        if (close != std::string_view::npos &&
            run.text.substr(commandFrom, close - commandFrom).find("<PARAM") != std::string_view::npos)
            close = run.text.find('>', close + 1);
        const std::size_t end = std::min(close, run.text.size());
        const std::string_view title = run.text.substr(titleFrom, inner - titleFrom);
        const std::string_view command = run.text.substr(commandFrom, end - commandFrom);
        const std::size_t next = std::min(end + 1, run.text.size());

        LaunchTitle = std::string(title.substr(0, kMaxLaunchTitle));
        if (tag == MacroTag::LaunchYes && ActivateIt(LaunchTitle)) {
            run.p = next;
            return true;
        }
        bool launched = LaunchProgram(command, delay);
        if (launched && tag == MacroTag::LaunchNo3)
            ActivateIt(LaunchTitle);
        run.p = launched ? next : run.text.size();
        return true;
    }
    case MacroTag::ChangeDir: {
        const auto [folder, next] = textToClose(run, 7);
        // A folder that cannot be made current leaves the current one; the macro goes on.
        std::error_code ec;
        std::filesystem::current_path(std::filesystem::path(localFileName(folder)), ec);
        run.p = next;
        return true;
    }
    case MacroTag::Http: {
        const auto [given, next] = textToClose(run, 6);
        std::string address(given);
        const bool hasScheme = address.find("http://") != std::string::npos ||
                               address.find("https://") != std::string::npos ||
                               address.find(":\\") != std::string::npos;
        // Local paths stay as they are, as drive paths do.
        const bool local =
            address.starts_with('/') || address.starts_with('~') || address.starts_with("file:");
        if (!hasScheme && !local)
            address.insert(0, "http://");
        run.p = next;
        openWebPage(address);
        return true;
    }
    case MacroTag::WaveWait:
    case MacroTag::WaveAsync: {
        const auto [file, next] = textToClose(run, 6);
        run.p = next;
        platform::sound().playWave(file.substr(0, kMaxWaveName), tag == MacroTag::WaveWait);
        return true;
    }
    case MacroTag::Beep:
        platform::sound().beep();
        run.p += 6;
        return true;
    case MacroTag::TextFile: {
        const auto [file, next] = textToClose(run, 7);
        run.p = next;
        playTextFile(run, std::string(file));
        return true;
    }
    case MacroTag::WaitTime: {
        // Blocks for the whole time without pumping; the count is at most six digits (11 days).
        const std::size_t from = run.p + 10;
        const std::size_t close = run.text.find('>', std::min(from, run.text.size()));
        long long seconds = 0;
        if (close == std::string_view::npos || close - from > 6 ||
            !parseDecimal(run.text.substr(from, close - from), seconds))
            return false;
        platform::keyInjector().flush();
        platform::clock().sleep(std::chrono::seconds(seconds));
        run.p = close + 1;
        return true;
    }
    case MacroTag::WaitPlayback: {
        // The marker key passes the hook after every key typed before it. Without a hook that
        // answers, the wait gives up after a while instead of halting the desktop's macros for good.
        m_share.MarkerPending = 1;
        PostVKey(vk::Marker, false);
        PostVKey(vk::Marker, true);
        platform::keyInjector().flush();
        auto& clock = platform::clock();
        const auto start = clock.monotonic();
        while (m_share.MarkerPending && !AbortRequested && clock.monotonic() - start < kMarkerLimit)
            platform::messageQueue().waitForMessages(clock.monotonic() + std::chrono::milliseconds(1));
        run.p += 8;
        return true;
    }
    default:
        return tryWait(run, tag);
    }
}

bool MacroPlayer::LaunchProgram(std::string_view command, int delaySeconds) {
    constexpr std::string_view kParam = "<PARAM>";
    const std::size_t split = command.find(kParam);
    const std::string_view program =
        command.substr(0, std::min(split, command.size())).substr(0, kMaxProgramText);
    const std::string_view parameters =
        split == std::string_view::npos ? std::string_view()
                                        : command.substr(split + kParam.size()).substr(0, kMaxProgramText);
    platform::launcher().shellOpen(program, parameters, {});
    // A launch without a title names no window to wait for: the program starts and the delay is kept.
    if (!LaunchTitle.empty() && !WaitActivate(LaunchTitle, 30))
        return false;
    WaitSeconds(delaySeconds);
    return true;
}

bool MacroPlayer::WaitActivate(std::string_view title, double limitSeconds) {
    auto& clock = platform::clock();
    const auto start = clock.monotonic();
    for (;;) {
        if (ActivateIt(title))
            return true;
        if (std::chrono::duration<double>(clock.monotonic() - start).count() > limitSeconds || AbortRequested)
            return false;
        platform::messageQueue().waitForMessages(clock.monotonic() + std::chrono::milliseconds(1));
    }
}

// The desktop's opener ends at once with a failure when it finds no browser to start; one that starts
// the browser may stay until the browser ends. The macro waits for a failure only this long.
constexpr std::chrono::milliseconds kOpenerVerdictTime{1000};

void MacroPlayer::openWebPage(const std::string& address) {
    auto status = std::make_shared<std::atomic<int>>(-1); // -1 while the opener runs
    const bool started =
        platform::launcher().openWatched(address, [status](int ended) { status->store(ended); });
    auto& clock = platform::clock();
    const auto deadline = clock.monotonic() + kOpenerVerdictTime;
    while (started && status->load() < 0 && !AbortRequested && clock.monotonic() < deadline)
        platform::messageQueue().waitForMessages(clock.monotonic() + std::chrono::milliseconds(5));
    const int ended = status->load();
    if (started && ended <= 0)
        return;
    AbortRequested = 1;
    ShowMessageBox(m_host.mainWindow(),
                   "The web page, \"" + utf8FromCp1252(address) + "\", could not be opened: " +
                       (started ? "no web browser started for it (the desktop's opener, xdg-open, ended with "
                                  "status " +
                                      std::to_string(ended) + ")"
                                : std::string("the desktop has no opener (xdg-open) for it")) +
                       ".\r\nThe macro will be halted.",
                   "Vexaro", mb::IconError);
}

void MacroPlayer::playTextFile(Run& run, const std::string& fileName) {
    namespace fs = std::filesystem;
    std::error_code ec;
    const fs::path local(localFileName(fileName));
    const std::string named = utf8FromCp1252(fileName); // the messages name the file as the macro does
    if (!fs::exists(local, ec)) {
        AbortRequested = 1;
        ShowMessageBox(m_host.mainWindow(),
                       "The file, \"" + named + "\", cannot be located.\r\nThe macro will be halted.",
                       "Vexaro", mb::IconError);
        return;
    }
    if (!enterNested())
        return;
    const auto fail = [&](const std::string& reason) {
        ShowMessageBox(m_host.mainWindow(),
                       "The following error occurred while loading the file, \"" + named + "\":\r\n" + reason,
                       "Vexaro", mb::IconError);
        run.p = run.text.size();
    };
    if (fs::is_directory(local, ec)) {
        fail(std::make_error_code(std::errc::is_a_directory).message());
        return;
    }
    const std::uintmax_t size = fs::file_size(local, ec);
    if (ec) {
        fail(ec.message());
        return;
    }
    if (size > kMaxTextFileBytes) {
        fail("The file is too large to play (" + std::to_string(size) + " bytes).");
        return;
    }
    std::ifstream in(local, std::ios::binary);
    std::string bytes(static_cast<std::size_t>(size), '\0');
    if (!in || !in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()))) {
        fail(std::make_error_code(std::errc::io_error).message());
        return;
    }
    if (!bytes.empty() && bytes.back() == '\x1A')
        bytes.pop_back(); // the end-of-file mark of old editors is not text
    // A text file is not bound to the record's bytes: what Windows-1252 lacks is typed as itself, and
    // stands in the text the tags are read from as '?'.
    std::string text;
    std::vector<WideChar> wide;
    for (const char32_t c : decodeUtf8OrCp1252(bytes)) {
        const int byte = unicodeToCp1252(c);
        if (byte < 0) {
            wide.push_back({text.size(), c});
            text += '?';
        } else {
            text += static_cast<char>(byte);
        }
    }
    ++m_nestedMacros;
    struct Leave {
        int& depth;
        ~Leave() { --depth; }
    } leave{m_nestedMacros};
    DoMacro(text, wide);
}

} // namespace vx
