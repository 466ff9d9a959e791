#include "reporter/configs.h"

#include "reporter/stored_text.h"

#include <algorithm>
#include <filesystem>
#include <functional>

namespace vx::reporter {

using platform::RegKey;
using platform::RootKey;

namespace {

SaveDialogState* gDialog = nullptr;

// The flat values of older releases, all deleted by a load; the first seven are moved.
constexpr std::string_view kFlatValues[] = {
    "SMTP", "SMTP Port", "SMTP Authorization Required", "SMTP User Name",  "SMTP Password",
    "Name", "Address",   "Restart After Report",        "Ignore Warnings", "Last Folder"};

std::string subkey(std::string_view name) {
    return std::string(kFaultpostKey) + "\\" + std::string(name);
}

std::optional<RegKey> openSubkey(std::string_view name, RegKey::Access access) {
    return RegKey::open(RootKey::CurrentUser, subkey(name), access);
}

void writeText(RegKey& key, std::string_view name, std::string_view text) {
    key.writeString(name, text);
}

void writeEmail(RegKey& email, const ConfigRec& c) {
    writeText(email, "EMail Address", c.EMailAddress);
    writeText(email, "EMail Name", c.EMailName);
    writeText(email, "SMTP Server", c.SMTPServer);
    email.writeInteger("SMTP Port", c.SMTPPort);
    email.writeBool("SMTP Authorization Required", c.SMTPAuthorizationRequired);
    writeText(email, "SMTP User Name", c.SMTPUserName);
    writeText(email, "SMTP Password", c.SMTPPassword);
}

// Opens the subkey, lets `write` fill it and writes it out; false when either fails.
template <typename Write>
bool saveSubkey(std::string_view name, Write write) {
    auto key = openSubkey(name, RegKey::Access::Create);
    if (!key)
        return false;
    write(*key);
    return key->flush();
}

} // namespace

ConfigRec& Config() {
    static ConfigRec config;
    return config;
}

void setSaveDialogState(SaveDialogState* state) {
    gDialog = state;
}

std::int32_t ReadRegInteger(const RegKey& key, std::string_view name, std::int32_t fallback) {
    return key.readInteger(name, fallback);
}

bool ReadRegBool(const RegKey& key, std::string_view name, bool fallback) {
    return key.readBool(name, fallback);
}

std::string ReadRegString(const RegKey& key, std::string_view name, std::string_view fallback) {
    const std::optional<std::string> stored = key.readString(name);
    return stored ? asUtf8(*stored) : std::string(fallback);
}

void LoadConfig() {
    ConfigRec& c = Config();
    c.SMTPServer.clear();
    c.SMTPUserName.clear();
    c.SMTPPassword.clear();
    c.EMailName.clear();
    c.EMailAddress.clear();
    c.SMTPPort = 25;
    c.SMTPAuthorizationRequired = false;
    if (gDialog)
        gDialog->initialFolder.clear();

    bool anyFlat = false;
    std::optional<std::string> flatLastFolder;
    std::optional<RegKey> flat = RegKey::open(RootKey::CurrentUser, kFaultpostKey, RegKey::Access::Create);
    if (flat) {
        c.SMTPServer = ReadRegString(*flat, "SMTP", "");
        c.SMTPPort = ReadRegInteger(*flat, "SMTP Port", 25);
        c.SMTPAuthorizationRequired = ReadRegBool(*flat, "SMTP Authorization Required", false);
        c.SMTPUserName = ReadRegString(*flat, "SMTP User Name", "");
        c.SMTPPassword = ReadRegString(*flat, "SMTP Password", "");
        c.EMailName = ReadRegString(*flat, "Name", "");
        c.EMailAddress = ReadRegString(*flat, "Address", "");
        if (flat->valueExists("Last Folder"))
            flatLastFolder = ReadRegString(*flat, "Last Folder", "");
        if (gDialog)
            gDialog->initialFolder = flatLastFolder.value_or("");
        for (std::size_t i = 0; i < 7; ++i)
            anyFlat = anyFlat || flat->valueExists(kFlatValues[i]);
    }

    if (const auto adv = openSubkey("AdvOptions", RegKey::Access::Read)) {
        c.FirstWaitDelay = ReadRegInteger(*adv, "First Wait Delay", 0);
        c.WaitDelay = ReadRegInteger(*adv, "Wait Delay", 0);
        c.RestartDelay = ReadRegInteger(*adv, "Restart Delay", 0);
        c.CloseDelay = ReadRegInteger(*adv, "Close Delay", 0);
    }
    bool lastFolderStored = false;
    if (auto lastUse = openSubkey("LastUse", RegKey::Access::Create)) {
        c.MainWindowLeft = ReadRegInteger(*lastUse, "Main Window Left", 0);
        c.MainWindowTop = ReadRegInteger(*lastUse, "Main Window Top", 0);
        lastFolderStored = lastUse->valueExists("Last Folder");
        if (gDialog)
            gDialog->initialFolder = ReadRegString(*lastUse, "Last Folder", gDialog->initialFolder);
        // A folder the older release kept flat moves here unless one is here already.
        if (flatLastFolder && !lastFolderStored) {
            writeText(*lastUse, "Last Folder", *flatLastFolder);
            lastUse->flush();
        }
    }
    if (const auto delays = openSubkey("Delays", RegKey::Access::Create)) {
        c.ClipDelay = ReadRegInteger(*delays, "Clip Delay", 250);
        c.HighSpeedTimer = ReadRegBool(*delays, "High Speed Timer", true);
    }
    if (const auto dialogs = openSubkey("Dialogs", RegKey::Access::Create)) {
        c.WarnName = ReadRegBool(*dialogs, "Warn Name", true);
        c.WarnEmailAddress = ReadRegBool(*dialogs, "Warn Email Address", true);
        c.WarnWhatHappened = ReadRegBool(*dialogs, "Warn What Happened", true);
    }
    if (auto email = openSubkey("Email", RegKey::Access::Create)) {
        c.EMailAddress = ReadRegString(*email, "EMail Address", c.EMailAddress);
        c.EMailName = ReadRegString(*email, "EMail Name", c.EMailName);
        c.SMTPServer = ReadRegString(*email, "SMTP Server", c.SMTPServer);
        c.SMTPPort = ReadRegInteger(*email, "SMTP Port", c.SMTPPort);
        c.SMTPAuthorizationRequired =
            ReadRegBool(*email, "SMTP Authorization Required", c.SMTPAuthorizationRequired);
        c.SMTPUserName = ReadRegString(*email, "SMTP User Name", c.SMTPUserName);
        c.SMTPPassword = ReadRegString(*email, "SMTP Password", c.SMTPPassword);
        if (anyFlat) {
            // The moved values go into the subkey now: the flat ones are deleted below.
            writeEmail(*email, c);
            if (!email->flush())
                return; // the flat values stay until they can be moved
        }
    }
    if (const auto misc = openSubkey("Miscellaneous", RegKey::Access::Create)) {
        c.Name = ReadRegString(*misc, "Name", "");
        c.ReportMethod = ReadRegInteger(*misc, "Report Method", 0);
        c.RestartMethod = ReadRegInteger(*misc, "Restart Method", 0);
    }
    if (flat) {
        bool present = false;
        for (const std::string_view name : kFlatValues)
            if (flat->valueExists(name)) {
                flat->deleteValue(name);
                present = true;
            }
        if (present)
            flat->flush();
    }
}

bool SaveConfig() {
    const ConfigRec& c = Config();
    // Every subkey is written, also after one failed.
    const bool saved[] = {
        saveSubkey("LastUse",
                   [&](RegKey& lastUse) {
                       lastUse.writeInteger("Main Window Left", c.MainWindowLeft);
                       lastUse.writeInteger("Main Window Top", c.MainWindowTop);
                       if (!gDialog)
                           return;
                       std::string folder;
                       if (gDialog->fileName.find_first_not_of(' ') != std::string::npos)
                           folder = std::filesystem::path(gDialog->fileName).parent_path().string() + "/";
                       else if (gDialog->initialFolder.find_first_not_of(' ') != std::string::npos)
                           folder = gDialog->initialFolder;
                       if (!folder.empty())
                           writeText(lastUse, "Last Folder", folder);
                   }),
        saveSubkey("Delays",
                   [&](RegKey& delays) {
                       delays.writeInteger("Clip Delay", c.ClipDelay);
                       delays.writeBool("High Speed Timer", c.HighSpeedTimer);
                   }),
        saveSubkey("Dialogs",
                   [&](RegKey& dialogs) {
                       dialogs.writeBool("Warn Name", c.WarnName);
                       dialogs.writeBool("Warn Email Address", c.WarnEmailAddress);
                       dialogs.writeBool("Warn What Happened", c.WarnWhatHappened);
                   }),
        saveSubkey("Email", [&](RegKey& email) { writeEmail(email, c); }),
        saveSubkey("Miscellaneous",
                   [&](RegKey& misc) {
                       writeText(misc, "Name", c.Name);
                       misc.writeInteger("Report Method", c.ReportMethod);
                       misc.writeInteger("Restart Method", c.RestartMethod);
                   }),
    };
    return std::ranges::all_of(saved, std::identity{});
}

} // namespace vx::reporter
