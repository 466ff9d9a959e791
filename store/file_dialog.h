#pragma once
// File choosers go through one seam, as message boxes do: the GUI installs a presenter that shows the
// desktop's dialogs, tests install a scripted answerer. Paths are native file-system paths.

#include "platform/win_types.h"

#include <optional>
#include <string>

namespace vx {

struct FileDialogRequest {
    enum class Kind { Open, Save };
    Kind kind = Kind::Open;
    std::string title;
    // Pairs of description and patterns separated by "|": "Vexaro Files (*.vxm)|*.vxm|All Files (*.*)|*.*".
    std::string filter;
    std::string initialFolder;    // empty: the dialog's own choice
    std::string defaultExtension; // without the dot; empty: none
    bool overwritePrompt = false; // Save: ask before replacing an existing file
    bool mustExist = false;       // Open: only an existing file may be chosen
};

class FileDialogPresenter {
public:
    virtual ~FileDialogPresenter() = default;
    // Shows a modal chooser; the chosen path, or nothing when the user cancelled.
    virtual std::optional<std::string> choose(WindowHandle owner, const FileDialogRequest& request) = 0;
};

// The presenter stays owned by the caller; nullptr puts back the fallback, which has nobody to ask and
// answers as a cancelled dialog.
void installFileDialogPresenter(FileDialogPresenter* presenter);
FileDialogPresenter& fileDialogPresenter();

std::optional<std::string> ShowFileDialog(WindowHandle owner, const FileDialogRequest& request);

} // namespace vx
