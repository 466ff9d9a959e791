#pragma once
// A help presenter for tests: records the pages it is asked to show instead of opening a window.

#include "store/help_topic.h"

#include <string>
#include <vector>

namespace vx::test {

class RecordingHelp final : public HelpPresenter {
public:
    RecordingHelp() { installHelpPresenter(this); }
    ~RecordingHelp() override { installHelpPresenter(nullptr); }
    RecordingHelp(const RecordingHelp&) = delete;
    RecordingHelp& operator=(const RecordingHelp&) = delete;

    void showPage(const std::string& path) override { pages.push_back(path); }
    std::vector<std::string> pages;
};

} // namespace vx::test
