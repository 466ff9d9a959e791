#include "store/file_dialog.h"

#include "store/desktop_folders.h"

#include <filesystem>

namespace vx {
namespace {

class CancellingPresenter final : public FileDialogPresenter {
public:
    std::optional<std::string> choose(WindowHandle, const FileDialogRequest&) override {
        return std::nullopt;
    }
};

CancellingPresenter gFallback;
FileDialogPresenter* gPresenter = nullptr;
std::function<std::string()> gDefaultFolder;

std::string defaultFolder() {
    std::error_code ec;
    if (gDefaultFolder)
        if (std::string folder = gDefaultFolder();
            !folder.empty() && std::filesystem::is_directory(folder, ec))
            return folder;
    return GetMyDocumentsDir(false);
}

} // namespace

void installFileDialogPresenter(FileDialogPresenter* presenter) {
    gPresenter = presenter;
}

FileDialogPresenter& fileDialogPresenter() {
    return gPresenter ? *gPresenter : gFallback;
}

void setDefaultDialogFolder(std::function<std::string()> folder) {
    gDefaultFolder = std::move(folder);
}

std::optional<std::string> ShowFileDialog(WindowHandle owner, const FileDialogRequest& request) {
    if (!request.initialFolder.empty())
        return fileDialogPresenter().choose(owner, request);
    FileDialogRequest placed = request;
    placed.initialFolder = defaultFolder();
    return fileDialogPresenter().choose(owner, placed);
}

} // namespace vx
