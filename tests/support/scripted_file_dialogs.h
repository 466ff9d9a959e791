#pragma once
// A file-dialog presenter for tests: records every request and answers from a queue of scripted
// choices; a dialog without a scripted answer is cancelled.

#include "store/file_dialog.h"

#include <deque>
#include <optional>
#include <string>
#include <vector>

namespace vx::test {

class ScriptedFileDialogs final : public FileDialogPresenter {
public:
    ScriptedFileDialogs() { installFileDialogPresenter(this); }
    ~ScriptedFileDialogs() override { installFileDialogPresenter(nullptr); }
    ScriptedFileDialogs(const ScriptedFileDialogs&) = delete;
    ScriptedFileDialogs& operator=(const ScriptedFileDialogs&) = delete;

    void setNextFileName(std::string path) { m_answers.emplace_back(std::move(path)); }
    void setNextCancel() { m_answers.emplace_back(std::nullopt); }
    const std::vector<FileDialogRequest>& shown() const { return m_shown; }
    void clear() {
        m_answers.clear();
        m_shown.clear();
    }

    std::optional<std::string> choose(WindowHandle owner, const FileDialogRequest& request) override;

private:
    std::deque<std::optional<std::string>> m_answers;
    std::vector<FileDialogRequest> m_shown;
};

} // namespace vx::test
