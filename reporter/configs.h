#pragma once
// Faultpost's settings: one record for the process, kept per user under "Software\Corvane\Faultpost"
// in subkeys (AdvOptions, LastUse, Delays, Dialogs, Email, Miscellaneous) of the same registry store
// Vexaro uses. Older releases kept some of them as flat values in the key itself: every load moves
// those into their subkeys (writing them there at once, so nothing is lost when no save follows) and
// deletes the flat values. A value of the wrong type reads as its default. Texts are stored as UTF-8.
// AdvOptions is only read: it holds an administrator's delay overrides.

#include "platform/registry.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace vx::reporter {

inline constexpr std::string_view kFaultpostKey = "Software\\Corvane\\Faultpost";

struct ConfigRec {
    std::int32_t ClipDelay = 250;
    bool HighSpeedTimer = true;
    bool WarnName = true;
    bool WarnEmailAddress = true;
    bool WarnWhatHappened = true;
    std::string EMailAddress;
    std::string EMailName;
    std::string SMTPServer;
    std::int32_t SMTPPort = 25;
    bool SMTPAuthorizationRequired = false;
    std::string SMTPUserName;
    std::string SMTPPassword;
    std::string Name;
    std::int32_t ReportMethod = 0;
    std::int32_t RestartMethod = 0;
    std::int32_t FirstWaitDelay = 0;
    std::int32_t WaitDelay = 0;
    std::int32_t RestartDelay = 0;
    std::int32_t CloseDelay = 0;
    std::int32_t MainWindowLeft = 0;
    std::int32_t MainWindowTop = 0;
};

// The process-wide record.
ConfigRec& Config();

// The report window's save dialog, as far as the settings keep it: its initial folder and the file
// last chosen. The report window registers its own while it exists; without one nothing is kept.
struct SaveDialogState {
    std::string initialFolder;
    std::string fileName;
};
void setSaveDialogState(SaveDialogState* state);

void LoadConfig();
// False when some subkey could not be written.
bool SaveConfig();

// A value with a default for a missing one (or one of another type).
std::int32_t ReadRegInteger(const platform::RegKey& key, std::string_view name, std::int32_t fallback);
bool ReadRegBool(const platform::RegKey& key, std::string_view name, bool fallback);
std::string ReadRegString(const platform::RegKey& key, std::string_view name, std::string_view fallback);

} // namespace vx::reporter
