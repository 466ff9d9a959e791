#include "store/help_topic.h"

#include "store/desktop_folders.h"
#include "store/message_box.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>

namespace vx {
namespace {

class StderrHelpPresenter final : public HelpPresenter {
public:
    void showPage(const std::string& path) override { std::fprintf(stderr, "[Help] %s\n", path.c_str()); }
};

StderrHelpPresenter gFallback;
HelpPresenter* gPresenter = nullptr;

bool isDir(const std::string& path) {
    std::error_code ec;
    return !path.empty() && std::filesystem::is_directory(path, ec);
}

std::string& contentsPage() {
    static std::string page = "Contents.htm";
    return page;
}

} // namespace

void setHelpContentsPage(std::string page) {
    contentsPage() = std::move(page);
}

const std::string& helpContentsPage() {
    return contentsPage();
}

void installHelpPresenter(HelpPresenter* presenter) {
    gPresenter = presenter;
}

HelpPresenter& helpPresenter() {
    return gPresenter ? *gPresenter : gFallback;
}

std::string helpFolder() {
    if (const char* dir = std::getenv("VEXARO_HELP_DIR"); dir && isDir(dir)) {
        std::string folder(dir);
        return folder.back() == '/' ? folder : folder + '/';
    }
    const std::string program = GetProgramDir();
    for (const std::string& candidate : {program + "help/", program + "../share/vexaro/help/"})
        if (isDir(candidate))
            return std::filesystem::path(candidate).lexically_normal().string();
    return {};
}

std::string helpTopicPath(std::string_view folder, std::string_view topic) {
    std::string path(folder);
    if (topic.empty())
        return path.append(contentsPage());
    path.append(topic);
    if (topic.find(".htm") == std::string_view::npos)
        path.append(".htm");
    return path;
}

void ShowHelpTopic(std::string_view topic) {
    const std::string path = helpTopicPath(helpFolder(), topic);
    // A topic may name a place on its page ("file_menu.htm#output_hotkey"): the page is the file.
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path.substr(0, path.find('#')), ec)) {
        ShowMessageBox(0, "Could not locate the file, \"" + path + ".\"\r\nHelp cannot be displayed.",
                       "Help Error", mb::Ok | mb::IconError);
        return;
    }
    helpPresenter().showPage(path);
}

} // namespace vx
