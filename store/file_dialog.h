#pragma once
// File choosers go through one seam, as message boxes do: the GUI installs a presenter that shows the
// desktop's dialogs, tests install a scripted answerer. Paths are native file-system paths.

#include "platform/win_types.h"

#include <functional>
#include <optional>
#include <string>

namespace vx {

struct FileDialogRequest {
    enum class Kind { Open, Save };
    Kind kind = Kind::Open;
    std::string title;
    // Pairs of description and patterns separated by "|": "Vexaro Files (*.vxm)|*.vxm|All Files (*.*)|*.*".
    std::string filter;
    std::string initialFolder;    // empty: the default folder (setDefaultDialogFolder)
    std::string defaultExtension; // without the dot; empty: none
    bool overwritePrompt = false; // Save: ask before replacing an existing file
    bool mustExist = false;       // Open: only an existing file may be chosen
};

// The filters of the macro file choosers, worded alike wherever a macro file is asked for: the files of
// this version, and with them those of the older format that every opener converts.
inline constexpr const char* kMacroFileFilter = "Vexaro Files (*.vxm)|*.vxm|All Files (*.*)|*.*";
inline constexpr const char* kMacroOrOlderFileFilter =
    "Vexaro Files (*.vxm)|*.vxm|Vexaro 2.x Files (*.vx2)|*.vx2|All Files (*.*)|*.*";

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

// Where a chooser whose request names no folder opens: the folder the function gives (the program gives
// its current macro file's), else, when it gives none or one that is gone, the user's documents. Never
// the folder the program happens to run in. An empty function puts back the documents alone.
void setDefaultDialogFolder(std::function<std::string()> folder);

std::optional<std::string> ShowFileDialog(WindowHandle owner, const FileDialogRequest& request);

} // namespace vx
