#include "store/startup_entry.h"

#include "platform/atomic_file.h"
#include "store/desktop_folders.h"
#include "store/file_association.h"
#include "store/write_probes.h"

#include <filesystem>
#include <fstream>

namespace vx {
namespace {

namespace fs = std::filesystem;

enum class EntryState { Missing, Starts, Hidden };

fs::path entryPath(bool user, std::string_view name) {
    return fs::path(GetStartupDir(user)) / (std::string(name) + ".desktop");
}

// A string value of a desktop entry: the backslash and the control characters escaped, and a leading
// blank kept.
std::string entryString(std::string_view text) {
    std::string escaped;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\\')
            escaped += "\\\\";
        else if (c == '\n')
            escaped += "\\n";
        else if (c == '\t')
            escaped += "\\t";
        else if (c == '\r')
            escaped += "\\r";
        else if (c == ' ' && i == 0)
            escaped += "\\s";
        else
            escaped += c;
    }
    return escaped;
}

// Whether the entry at the path starts its program: an entry switched off ("Hidden=true", or a desktop's
// own "X-GNOME-Autostart-enabled=false") does not.
EntryState entryState(const fs::path& path) {
    std::error_code ec;
    if (!fs::is_regular_file(path, ec))
        return EntryState::Missing;
    std::ifstream in(path);
    std::string line;
    bool mainGroup = false;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.starts_with('['))
            mainGroup = line == "[Desktop Entry]";
        else if (mainGroup && (line == "Hidden=true" || line == "X-GNOME-Autostart-enabled=false"))
            return EntryState::Hidden;
    }
    return EntryState::Starts;
}

bool removeEntry(const fs::path& path) {
    std::error_code ec;
    fs::remove(path, ec);
    return !ec;
}

void writeEntry(const fs::path& path, const std::string& text) {
    std::error_code ec;
    fs::create_directories(path.parent_path(), ec);
    platform::writeFileAtomically(path, text, 0644);
}

// Removes the entry from both folders. One that stays in the machine-wide folder is hidden for this user.
void removeEverywhere(std::string_view name) {
    removeEntry(entryPath(true, name));
    const fs::path common = entryPath(false, name);
    if (common == entryPath(true, name))
        return;
    if (entryState(common) != EntryState::Missing && !removeEntry(common))
        writeEntry(entryPath(true, name),
                   "[Desktop Entry]\nType=Application\nName=" + std::string(name) + "\nHidden=true\n");
}

} // namespace

std::string startupEntryText(std::string_view program) {
    const std::string folder = fs::path(program).parent_path().string();
    return "[Desktop Entry]\n"
           "Type=Application\n"
           "Name=Vexaro\n"
           "Comment=Plays your keyboard macros by hot key\n"
           "Exec=" +
           desktopExecWord(program) +
           "\n"
           "Icon=vexaro\n"
           "Path=" +
           entryString(folder) +
           "\n"
           "Terminal=false\n";
}

bool StartupEntryExists() {
    for (const std::string_view name : {kOldStartupEntryName, kStartupEntryName}) {
        switch (entryState(entryPath(true, name))) {
        case EntryState::Starts:
            return true;
        case EntryState::Hidden:
            continue; // the user's own entry hides a machine-wide one of its name
        case EntryState::Missing:
            if (entryState(entryPath(false, name)) == EntryState::Starts)
                return true;
            break;
        }
    }
    return false;
}

void SetStartupEntry(bool run, bool allUsers) {
    removeEverywhere(kOldStartupEntryName);
    removeEverywhere(kStartupEntryName);
    if (!run)
        return;
    const bool common = allUsers && CanWriteDir(GetStartupDir(false));
    writeEntry(entryPath(!common, kStartupEntryName), startupEntryText(associatedProgram()));
}

} // namespace vx
