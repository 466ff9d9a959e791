#include "store/file_association.h"

#include "platform/atomic_file.h"
#include "platform/mime_defaults.h"
#include "platform/registry.h"
#include "store/desktop_folders.h"
#include "store/write_probes.h"

#include <cstdlib>
#include <fstream>
#include <optional>
#include <sstream>

namespace vx {
namespace {

namespace fs = std::filesystem;
using platform::RegKey;
using platform::RootKey;

std::filesystem::path mimePackagePath() {
    return userDataFolder() / "mime" / "packages" / "vexaro-macro.xml";
}
std::filesystem::path desktopEntryPath() {
    return userDataFolder() / "applications" / std::string(kMacroDesktopEntry);
}

// The class keys and their default values, in the order they are written.
struct ClassKey {
    std::string path;
    std::string value;
};
std::vector<ClassKey> classKeys() {
    const std::string program = associatedProgram();
    const std::string className(kMacroClassName);
    return {{".vx2", className},
            {".vxm", className},
            {className, std::string(kMacroClassText)},
            {className + "\\shell\\open\\command", "\"" + program + "\" \"/F%1\""},
            {className + "\\DefaultIcon", "\"" + program + "\",1"}};
}

std::optional<std::string> defaultValue(std::string_view keyPath) {
    const std::optional<RegKey> key = RegKey::open(RootKey::ClassesRoot, keyPath, RegKey::Access::Read);
    return key ? key->readString("") : std::nullopt;
}

std::optional<std::string> fileText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return std::nullopt;
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Writes the file unless it already holds the text; true in `changed` when it wrote.
bool writeIfDifferent(const fs::path& path, const std::string& text, bool& changed, std::string& error) {
    if (fileText(path) == text)
        return true;
    std::error_code ec;
    fs::create_directories(path.parent_path(), ec);
    if (ec) {
        error = "Cannot create " + path.parent_path().string() + ": " + ec.message();
        return false;
    }
    if (!platform::writeFileAtomically(path, text, 0644, &error))
        return false;
    changed = true;
    return true;
}

} // namespace

std::filesystem::path userDataFolder() {
    const char* data = std::getenv("XDG_DATA_HOME");
    if (data && *data == '/')
        return data;
    const char* home = std::getenv("HOME");
    return fs::path(home && *home ? home : ".") / ".local" / "share";
}

std::string associatedProgram() {
    return GetProgramDir() + "vexaro";
}

std::string macroMimePackage() {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<mime-info xmlns=\"http://www.freedesktop.org/standards/shared-mime-info\">\n"
           "  <mime-type type=\"" +
           std::string(kMacroMimeType) +
           "\">\n"
           "    <comment>" +
           std::string(kMacroClassText) +
           "</comment>\n"
           "    <glob pattern=\"*.vxm\"/>\n"
           "    <glob pattern=\"*.vx2\"/>\n"
           "  </mime-type>\n"
           "</mime-info>\n";
}

std::string desktopExecWord(std::string_view word) {
    // A word without the format's reserved characters stands bare: simple openers (xdg-open on a
    // desktop it does not know) split the command at blanks and cannot read quotes.
    constexpr std::string_view kReserved = " \t\n\"'\\><~|&;$*?#()`";
    if (!word.empty() && word.find_first_of(kReserved) == std::string_view::npos) {
        std::string bare;
        for (const char c : word)
            bare += c == '%' ? std::string("%%") : std::string(1, c);
        return bare;
    }
    // Inside the quotes the four characters " ` $ \ take a backslash; then the whole value is a string
    // of the entry format, where a backslash is written twice, and a field code's % stands for itself
    // only doubled.
    std::string quoted = "\"";
    for (const char c : word) {
        if (c == '"' || c == '`' || c == '$')
            quoted += "\\\\";
        if (c == '\\')
            quoted += "\\\\\\";
        if (c == '%')
            quoted += '%';
        quoted += c;
    }
    return quoted + "\"";
}

std::string macroDesktopEntry(std::string_view program) {
    return "[Desktop Entry]\n"
           "Type=Application\n"
           "Name=Vexaro\n"
           "GenericName=Keyboard Macros\n"
           // The program's icon, by its name in the desktop's icon theme (data/icons/hicolor).
           "Icon=vexaro\n"
           "Comment=" +
           std::string(kMacroClassText) +
           "\n"
           "Exec=" +
           desktopExecWord(program) +
           " /F %f\n"
           "MimeType=" +
           std::string(kMacroMimeType) +
           ";\n"
           "Terminal=false\n"
           // Where the desktop's application menu lists it.
           "Categories=Utility;\n";
}

bool IsAssociated() {
    for (const char* key : {".vx2", ".vxm"})
        if (!RegKey::exists(RootKey::ClassesRoot, key))
            return false;
    if (defaultValue(kMacroClassName) != std::string(kMacroClassText))
        return false;
    if (fileText(mimePackagePath()) != macroMimePackage() ||
        fileText(desktopEntryPath()) != macroDesktopEntry(associatedProgram()))
        return false;
    return platform::mimeDefaults().defaultApplication(kMacroMimeType) == kMacroDesktopEntry;
}

AssociationResult AssociateFiles() {
    if (!CanWriteRegKey(".vxm", RootKey::ClassesRoot))
        return {AssociationResult::NoPermission, {}};
    std::string error;
    for (const ClassKey& entry : classKeys()) {
        if (defaultValue(entry.path) == entry.value)
            continue;
        std::optional<RegKey> key =
            RegKey::open(RootKey::ClassesRoot, entry.path, RegKey::Access::Create, &error);
        if (!key)
            return {AssociationResult::Failed, error};
        key->writeString("", entry.value);
        if (!key->flush(&error))
            return {AssociationResult::Failed, error};
    }
    bool changed = false;
    if (!writeIfDifferent(mimePackagePath(), macroMimePackage(), changed, error) ||
        !writeIfDifferent(desktopEntryPath(), macroDesktopEntry(associatedProgram()), changed, error))
        return {AssociationResult::Failed, error};
    if (changed && !platform::mimeDefaults().updateDatabases(userDataFolder(), &error))
        return {AssociationResult::Failed, error};
    // A desktop may already answer with our new entry as the only one for the type; the user's Yes
    // makes it the default for good, so a program installed later does not take the type over.
    if ((changed || platform::mimeDefaults().defaultApplication(kMacroMimeType) != kMacroDesktopEntry) &&
        !platform::mimeDefaults().setDefaultApplication(kMacroDesktopEntry, kMacroMimeType, &error))
        return {AssociationResult::Failed, error};
    return {};
}

std::string associationFailureText(const AssociationResult& result) {
    switch (result.kind) {
    case AssociationResult::Done:
        return {};
    case AssociationResult::NoPermission:
        return "Cannot modify file associations for \".vxm\" files.  You do not have the necessary "
               "permissions to perform this task.  Please contact your system administrator for more "
               "details.";
    case AssociationResult::Failed:
        break;
    }
    return "The following error occurred while attempting to associate the macro files:\n\r" + result.error;
}

} // namespace vx
