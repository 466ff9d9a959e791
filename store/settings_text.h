#pragma once
// The settings text file: registry keys and values dumped one per line, to carry the settings to another
// machine (Tools menu, "/IC" on the command line) and to seed them from "defprefs.vxc" on a first start.
//
//   <<Linux 6.1.0-18-amd64>>       header: the exporting system; skipped on import
//   <HKEY_CURRENT_USER>            root for the key lines that follow
//   <[Vexaro]>                     product check: a file naming another product is refused (import only)
//   [Software\Corvane\Vexaro\Misc] key, created on import
//   string<TAB>name<TAB>text       values of the key above
//   integer<TAB>name<TAB>-12
//   binary<TAB>name<TAB>0A FF      two upper-case hexadecimal digits and a blank per byte
//
// Export writes CR LF line ends; import takes either. Texts are Windows-1252.

#include "platform/registry.h"
#include "store/config_rec.h"

#include <string>
#include <string_view>

namespace vx {

// Which roots an import may write; keys under other roots are skipped.
enum class ImportMode { PerUser = 0, MachineWide = 1, Both = 2 };

// The lines of one key and everything below it: the root line when asked, then (when the key exists)
// its key line, its values in stored order and each subkey in turn.
std::string registryKeyText(platform::RootKey root, std::string_view keyPath, bool writeRootLine);

// Writes those lines to a new file or appends them to the file; false with the reason in error.
bool ExportRegistryKey(platform::RootKey root, std::string_view keyPath, const std::string& file, bool append,
                       bool writeRootLine, std::string* error = nullptr);

// Reads a settings text file into the registry, starting with root until a root line says otherwise.
// Refuses (with a message box, before anything is written) a file whose product check names another
// product; stops with a message box at a key it has no right to write, at a value it cannot read and
// at a file or registry error. True when the whole file was imported.
bool ImportRegistryFile(platform::RootKey root, const std::string& file, ImportMode mode,
                        std::string_view productName);

// Saves the settings, then writes the header and the per-user settings, the machine-wide settings and
// the guide's settings of the user to a new file. A failure is shown in a message box; false then.
bool ExportSettings(ConfigRec& config, const std::string& file);
// Imports a file into the per-user and machine-wide settings, then loads them.
bool ImportSettings(ConfigRec& config, const std::string& file);

} // namespace vx
