#pragma once
// The main window as a playing macro sees it, for tests: pause boxes answered from a script, every
// other request recorded.

#include "playback/playback_host.h"

#include <deque>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace vx::test {

struct PauseRequest {
    int top = 0, left = 0;
    bool focusSelf = false;
    std::string message;
};

class FakePlaybackHost final : public PlaybackHost {
public:
    std::deque<bool> pauseAnswers; // true = Resume; without an answer the box resumes
    std::function<void()> onPause; // runs while the box is "shown"
    std::vector<PauseRequest> pauses;
    bool keyMode = false;
    ScreenSize screen{800, 600};
    std::vector<int> trayStates;
    std::vector<bool> mainWindowShows; // the minimise flag of each showMainWindow
    int hooks = 0, unhooks = 0;
    WindowHandle mainWnd = 0;
    std::vector<std::pair<std::string, std::string>> messages; // caption, text

    std::map<int, MacroRecord> records;              // the current macro file, by slot
    std::vector<std::pair<int, std::string>> writes; // slot and text of every WriteMacro
    bool reloadOnHotKey = false;
    int pauseResumes = 0;
    std::vector<int> capturesFinished;
    std::vector<bool> capturesSaved;

    bool ShowPauseBox(int top, int left, bool focusSelf, std::string_view message) override;
    bool ReadMacro(int slot, MacroRecord& record) override {
        const auto it = records.find(slot);
        if (it == records.end())
            return false;
        record = it->second;
        return true;
    }
    bool WriteMacro(int slot, const MacroRecord& record) override {
        writes.emplace_back(slot, std::string(record.text()));
        records[slot == -1 ? static_cast<int>(records.size()) + 1 : slot] = record;
        return true;
    }
    std::function<void()> onReloadCheck; // a box shown by the check, say
    bool networkReloadIfChanged() override {
        if (onReloadCheck)
            onReloadCheck();
        return reloadOnHotKey;
    }
    unsigned dialogs = 0;
    unsigned dialogsShown() const override { return dialogs; }
    void resumePauseBox() override { ++pauseResumes; }
    std::vector<std::string> swaps;
    bool swapSucceeds = true;
    std::function<void()> onSwap; // runs when a swap succeeds: the window rebuilds what depends on the file
    bool SwapMacroFile(std::string_view fileName) override {
        swaps.emplace_back(fileName);
        if (swapSucceeds && onSwap)
            onSwap();
        return swapSucceeds;
    }
    void captureFinished(int slot, bool saved) override {
        capturesFinished.push_back(slot);
        capturesSaved.push_back(saved);
    }
    bool activationKeyMode() const override { return keyMode; }
    void showMainWindow(bool minimiseApplication) override { mainWindowShows.push_back(minimiseApplication); }
    ScreenSize screenAtStart() const override { return screen; }
    void SetTrayIcon(int playbackState) override { trayStates.push_back(playbackState); }
    void HookTheKeyboard() override { ++hooks; }
    void UnHookTheKeyboard() override { ++unhooks; }
    WindowHandle mainWindow() const override { return mainWnd; }
    void DoAMessage(std::string_view caption, std::string_view message) override {
        messages.emplace_back(std::string(caption), std::string(message));
    }
};

} // namespace vx::test
