#include "store/file_dialog.h"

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

} // namespace

void installFileDialogPresenter(FileDialogPresenter* presenter) {
    gPresenter = presenter;
}

FileDialogPresenter& fileDialogPresenter() {
    return gPresenter ? *gPresenter : gFallback;
}

std::optional<std::string> ShowFileDialog(WindowHandle owner, const FileDialogRequest& request) {
    return fileDialogPresenter().choose(owner, request);
}

} // namespace vx
