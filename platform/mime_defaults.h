#pragma once
// The desktop's file types and the programs that open them: shared-mime-info packages and the MIME
// applications lists, kept by the desktop's own tools, so that a file manager opens a macro file with
// the program the user chose.

#include <filesystem>
#include <string>
#include <string_view>

namespace vx::platform {

class MimeDefaults {
public:
    virtual ~MimeDefaults() = default;
    // The desktop entry (as "vexaro.desktop") that opens files of the type; empty when none.
    virtual std::string defaultApplication(std::string_view mimeType) = 0;
    // Makes the desktop entry the default for the type; false with the reason in error.
    virtual bool setDefaultApplication(std::string_view desktopEntry, std::string_view mimeType,
                                       std::string* error) = 0;
    // Rebuilds the desktop's caches of a data folder after MIME packages ("mime/packages") or desktop
    // entries ("applications") in it changed; false with the reason in error.
    virtual bool updateDatabases(const std::filesystem::path& dataFolder, std::string* error) = 0;
};

MimeDefaults& mimeDefaults();

} // namespace vx::platform
