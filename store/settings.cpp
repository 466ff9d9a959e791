#include "store/settings.h"

#include "store/desktop_folders.h"
#include "store/message_box.h"
#include "store/old_settings.h"
#include "store/settings_fields.h"
#include "store/settings_text.h"
#include "store/write_probes.h"

#include <filesystem>
#include <system_error>

namespace vx {

using platform::RegKey;
using platform::RootKey;
using settings_fields::Subkey;

namespace {

std::string subkeyPath(Subkey subkey) {
    return std::string(kSettingsKey) + "\\" + std::string(settings_fields::subkeyName(subkey));
}

// Reads each value from an open key, or takes every default when there is no key.
class Reader {
public:
    explicit Reader(const RegKey* key) : m_key(key) {}
    void boolean(std::string_view name, bool& field, bool fallback) const {
        field = m_key ? m_key->readBool(name, fallback) : fallback;
    }
    template <typename T>
    void number(std::string_view name, T& field, T fallback, std::int64_t low, std::int64_t high) const {
        const std::optional<std::int32_t> v = m_key ? m_key->readInteger(name) : std::nullopt;
        field = v ? settings_fields::inRange<T>(*v, fallback, low, high) : fallback;
    }
    void text(std::string_view name, std::string& field, const std::string& fallback) const {
        field = m_key ? m_key->readString(name, fallback) : fallback;
    }

private:
    const RegKey* m_key;
};

class Writer {
public:
    explicit Writer(RegKey& key) : m_key(key) {}
    void boolean(std::string_view name, bool field, bool) { m_key.writeBool(name, field); }
    template <typename T>
    void number(std::string_view name, const T& field, T, std::int64_t, std::int64_t) {
        m_key.writeInteger(name, static_cast<std::int32_t>(field));
    }
    void text(std::string_view name, const std::string& field, const std::string&) {
        m_key.writeString(name, field);
    }

private:
    RegKey& m_key;
};

void readSubkey(Subkey subkey, std::optional<RootKey> root, ConfigRec& config, const ConfigRec& defaults) {
    std::optional<RegKey> key;
    if (root) {
        // AdvOptions is only ever set up by hand, so it is not created just by reading it.
        const auto access = subkey == Subkey::AdvOptions ? RegKey::Access::Read : RegKey::Access::Create;
        key = RegKey::open(*root, subkeyPath(subkey), access);
    }
    Reader reader(key ? &*key : nullptr);
    settings_fields::visit(subkey, reader, config, defaults);
}

bool writeSubkey(Subkey subkey, std::optional<RootKey> root, const ConfigRec& config) {
    if (!root)
        return false;
    std::optional<RegKey> key = RegKey::open(*root, subkeyPath(subkey), RegKey::Access::Create);
    if (!key)
        return false;
    Writer writer(*key);
    settings_fields::visit(subkey, writer, config, config);
    return key->flush();
}

bool saveOne(Subkey subkey, const ConfigRec& config) {
    return writeSubkey(subkey, GetSettingsRoot(kSettingsKey, config.AllUsersSame), config);
}

// "defprefs.vxc" beside the program, or in the share folder of an installed copy.
std::string findDefaultsFile(const std::string& programDir) {
    std::error_code ec;
    for (const char* candidate : {"defprefs.vxc", "../share/vexaro/defprefs.vxc"}) {
        const std::filesystem::path path = std::filesystem::path(programDir) / candidate;
        if (std::filesystem::is_regular_file(path, ec))
            return path.lexically_normal().string();
    }
    return {};
}

} // namespace

ConfigRec settingsDefaults() {
    ConfigRec defaults;
    defaults.CurrentFile = GetMyDocumentsDir(false) + "Corvane Software/key.vxm";
    return defaults;
}

SettingsSources defaultSettingsSources() {
    return {GetProgramDir(), GetWindowsDir()};
}

std::optional<RootKey> GetSettingsRoot(std::string_view keyPath, bool allUsers) {
    if (allUsers && CanWriteRegKey(keyPath, RootKey::LocalMachine))
        return RootKey::LocalMachine;
    if (CanWriteRegKey(keyPath, RootKey::CurrentUser))
        return RootKey::CurrentUser;
    return std::nullopt;
}

void LoadSettings(ConfigRec& config) {
    LoadSettings(config, defaultSettingsSources());
}

void LoadSettings(ConfigRec& config, const SettingsSources& sources) {
    const ConfigRec defaults = settingsDefaults();
    config.AllUsersSame = true;
    const bool userKeyExisted = RegKey::exists(RootKey::CurrentUser, kSettingsKey);
    const bool machineKeyExisted = RegKey::exists(RootKey::LocalMachine, kSettingsKey);
    if (const auto machine = RegKey::open(RootKey::LocalMachine, kSettingsKey, RegKey::Access::Read))
        config.AllUsersSame =
            machine->readBool("All Users Same", true) && CanWriteRegKey(kSettingsKey, RootKey::LocalMachine);

    // First start: seed from the defaults file. The shared settings are its target only where they can
    // be written; a user who cannot write them gets the defaults in his own settings instead of an error.
    bool seeded = false;
    const std::string defaultsFile = findDefaultsFile(sources.programDir);
    if (!defaultsFile.empty()) {
        const bool machineTarget = config.AllUsersSame && CanWriteRegKey(kSettingsKey, RootKey::LocalMachine);
        const bool setUp = machineTarget
                               ? RegKey::exists(RootKey::LocalMachine, subkeyPath(Subkey::MainWindow))
                               : userKeyExisted;
        if (!setUp) {
            ImportRegistryFile(machineTarget ? RootKey::LocalMachine : RootKey::CurrentUser, defaultsFile,
                               machineTarget ? ImportMode::MachineWide : ImportMode::PerUser, "Vexaro");
            seeded = true;
        }
    }

    bool migrated = false;
    if (!seeded && !userKeyExisted && !machineKeyExisted) {
        const std::string oldFile = findOldSettingsFile(sources.windowsDir);
        if (!oldFile.empty()) {
            MigrateOldSettings(config, sources);
            migrated = true;
            const int answer = ShowMessageBox(0,
                                              "Vexaro has imported the settings from VEXARO2.INI into the "
                                              "registry.\n\rDo you want to delete VEXARO2.INI?",
                                              "Vexaro", mb::YesNo | mb::IconQuestion);
            if (answer == IDYES) {
                std::error_code ec;
                std::filesystem::remove(oldFile, ec);
            }
        }
    }

    const std::optional<RootKey> root = GetSettingsRoot(kSettingsKey, config.AllUsersSame);
    if (!migrated)
        for (Subkey s :
             {Subkey::Dialogs, Subkey::Misc, Subkey::Network, Subkey::PrintListFont, Subkey::Scheduler})
            readSubkey(s, root, config, defaults);
    for (Subkey s : {Subkey::AdvOptions, Subkey::Appearance, Subkey::Editor, Subkey::MainWindow})
        readSubkey(s, root, config, defaults);
    settings_fields::applyCorrections(config);
}

void SaveSettings(ConfigRec& config) {
    const bool machineWritable = CanWriteRegKey(kSettingsKey, RootKey::LocalMachine);
    config.AllUsersSame = config.AllUsersSame && machineWritable;
    if (machineWritable) {
        if (auto machine = RegKey::open(RootKey::LocalMachine, kSettingsKey, RegKey::Access::Create))
            machine->writeBool("All Users Same", config.AllUsersSame);
    }
    const std::optional<RootKey> root = GetSettingsRoot(kSettingsKey, config.AllUsersSame);
    for (Subkey s : {Subkey::Appearance, Subkey::Dialogs, Subkey::MainWindow, Subkey::Misc, Subkey::Network,
                     Subkey::PrintListFont, Subkey::Editor, Subkey::Scheduler})
        writeSubkey(s, root, config);
}

bool SaveAppearanceSettings(const ConfigRec& config) {
    return saveOne(Subkey::Appearance, config);
}
bool SaveDialogSettings(const ConfigRec& config) {
    return saveOne(Subkey::Dialogs, config);
}
bool SaveMainWindowSettings(const ConfigRec& config) {
    return saveOne(Subkey::MainWindow, config);
}
bool SaveMiscSettings(const ConfigRec& config) {
    return saveOne(Subkey::Misc, config);
}
bool SaveNetworkSettings(const ConfigRec& config) {
    return saveOne(Subkey::Network, config);
}
bool SavePrintListFontSettings(const ConfigRec& config) {
    return saveOne(Subkey::PrintListFont, config);
}
bool SaveEditorSettings(const ConfigRec& config) {
    return saveOne(Subkey::Editor, config);
}
bool SaveSchedulerSettings(const ConfigRec& config) {
    return saveOne(Subkey::Scheduler, config);
}

} // namespace vx
