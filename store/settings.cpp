#include "store/settings.h"

#include "store/desktop_folders.h"
#include "store/message_box.h"
#include "store/old_settings.h"
#include "store/settings_fields.h"
#include "store/settings_text.h"
#include "store/write_probes.h"

#include <filesystem>
#include <set>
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

// Each subkey is read from the key as stored; the missing ones (but AdvOptions, which is only ever set up
// by hand) are created together afterwards.
void readSubkeys(std::initializer_list<Subkey> subkeys, std::optional<RootKey> root, ConfigRec& config,
                 const ConfigRec& defaults) {
    std::vector<std::string> missing;
    for (const Subkey subkey : subkeys) {
        std::optional<RegKey> key;
        if (root) {
            key = RegKey::open(*root, subkeyPath(subkey), RegKey::Access::Read);
            if (!key && subkey != Subkey::AdvOptions)
                missing.push_back(subkeyPath(subkey));
        }
        Reader reader(key ? &*key : nullptr);
        settings_fields::visit(subkey, reader, config, defaults);
    }
    if (root && !missing.empty())
        RegKey::createAll(*root, missing);
}

// Writes the subkeys together: one write of the hive, and none when it holds these values already. False
// with the system's reason in error when they could not be stored.
bool writeSubkeys(std::initializer_list<Subkey> subkeys, RootKey root, const ConfigRec& config,
                  std::vector<RegKey>& alongWith, std::string& error) {
    std::vector<RegKey> keys = std::move(alongWith);
    for (const Subkey subkey : subkeys) {
        std::optional<RegKey> key =
            RegKey::open(root, subkeyPath(subkey), RegKey::Access::CreateOnFlush, &error);
        if (!key)
            return false;
        Writer writer(*key);
        settings_fields::visit(subkey, writer, config, config);
        keys.push_back(std::move(*key));
    }
    std::vector<RegKey*> all;
    for (RegKey& key : keys)
        all.push_back(&key);
    return RegKey::flushAll(all, &error);
}

// The settings files whose user knows that the settings cannot be stored there.
std::set<std::filesystem::path>& toldUnsaved() {
    static std::set<std::filesystem::path> files;
    return files;
}

// Tells the user that the settings could not be stored in the file, once per file: the program goes on
// with them, and every later save there would fail alike.
void tellUnsaved(const std::filesystem::path& file, const std::string& reason) {
    // A settings folder refused was told for all its files.
    if (toldUnsaved().contains(file.parent_path()) || !toldUnsaved().insert(file).second)
        return;
    ShowMessageBox(0,
                   "The settings could not be saved:\n\r" + reason +
                       ".\n\rVexaro goes on with them until it ends, but they are lost then.",
                   "Vexaro", mb::Ok | mb::IconWarning);
}

// Tells the user, once per file, of settings files that could not be read whole.
void tellDamagedHives() {
    for (const platform::HiveDamage& damage : platform::takeHiveDamage()) {
        const std::string file = damage.file.string();
        std::string text;
        if (!damage.foreignOwner.empty()) {
            toldUnsaved().insert(damage.file);
            text = "The settings folder, \"" + file + "\", is a link into a folder of another user (" +
                   damage.foreignOwner + ").\n\r";
            text += "Vexaro uses its default settings and cannot save them there.";
        } else if (damage.notAFile || !damage.unreadable.empty()) {
            toldUnsaved().insert(damage.file);
            text = "The settings file, \"" + file + "\", " +
                   (damage.notAFile ? std::string("is not a regular file")
                                    : "cannot be read: " + damage.unreadable) +
                   ".\n\r";
            text += "Vexaro uses its default settings and cannot save them there.";
        } else {
            text = "The settings file, \"" + file + "\", holds " + std::to_string(damage.badLines) +
                   (damage.badLines == 1 ? " line" : " lines") + " that cannot be read.\n\r";
            text += std::string(damage.badLines == 1 ? "Vexaro leaves it out" : "Vexaro leaves them out") +
                    " and keeps the file as it was in \"" + file + ".bad\" when it next saves the settings.";
        }
        ShowMessageBox(0, text, "Vexaro", mb::Ok | mb::IconWarning);
    }
}

bool saveOne(Subkey subkey, const ConfigRec& config) {
    std::string error;
    std::vector<RegKey> none;
    const std::optional<RootKey> root = GetSettingsRoot(kSettingsKey, config.AllUsersSame, &error);
    if (root && writeSubkeys({subkey}, *root, config, none, error))
        return true;
    tellDamagedHives();
    tellUnsaved(platform::hiveFile(root.value_or(RootKey::CurrentUser)), error);
    return false;
}

bool sharedSettingsInForce() {
    const auto machine = RegKey::open(RootKey::LocalMachine, kSettingsKey, RegKey::Access::Read);
    return (!machine || machine->readBool("All Users Same", true)) &&
           CanWriteRegKey(kSettingsKey, RootKey::LocalMachine);
}

} // namespace

std::string findDefaultsFile(const std::string& programDir) {
    std::error_code ec;
    for (const char* candidate : {"defprefs.vxc", "../share/vexaro/defprefs.vxc"}) {
        const std::filesystem::path path = std::filesystem::path(programDir) / candidate;
        if (std::filesystem::is_regular_file(path, ec))
            return path.lexically_normal().string();
    }
    return {};
}

bool RestoreProgramDefaults(std::string* error) {
    const std::optional<RootKey> root = GetSettingsRoot(kSettingsKey, sharedSettingsInForce());
    if (!root) {
        if (error)
            *error = "The settings cannot be written here.";
        return false;
    }
    if (!RegKey::updateTree(
            *root, kSettingsKey, [](platform::RegNode& key) { key.subkeys.clear(); }, error))
        return false;
    if (const std::string defaults = findDefaultsFile(GetProgramDir()); !defaults.empty())
        ImportRegistryFile(*root, defaults,
                           *root == RootKey::LocalMachine ? ImportMode::MachineWide : ImportMode::PerUser,
                           "Vexaro");
    return true;
}

ConfigRec settingsDefaults() {
    ConfigRec defaults;
    defaults.CurrentFile = GetUserDataDir() + "key.vxm";
    return defaults;
}

SettingsSources defaultSettingsSources() {
    return {GetProgramDir(), GetWindowsDir()};
}

std::optional<RootKey> GetSettingsRoot(std::string_view keyPath, bool allUsers, std::string* reason) {
    if (allUsers && CanWriteRegKey(keyPath, RootKey::LocalMachine))
        return RootKey::LocalMachine;
    if (CanWriteRegKey(keyPath, RootKey::CurrentUser, reason))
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
        readSubkeys(
            {Subkey::Dialogs, Subkey::Misc, Subkey::Network, Subkey::PrintListFont, Subkey::Scheduler}, root,
            config, defaults);
    readSubkeys({Subkey::AdvOptions, Subkey::Appearance, Subkey::Editor, Subkey::MainWindow}, root, config,
                defaults);
    settings_fields::applyCorrections(config);
    tellDamagedHives();
}

bool SaveSettings(ConfigRec& config) {
    const bool machineWritable = CanWriteRegKey(kSettingsKey, RootKey::LocalMachine);
    config.AllUsersSame = config.AllUsersSame && machineWritable;
    std::vector<RegKey> alongWith;
    if (machineWritable) {
        if (auto machine = RegKey::open(RootKey::LocalMachine, kSettingsKey, RegKey::Access::CreateOnFlush)) {
            machine->writeBool("All Users Same", config.AllUsersSame);
            alongWith.push_back(std::move(*machine));
        }
    }
    std::string error;
    const std::optional<RootKey> root = GetSettingsRoot(kSettingsKey, config.AllUsersSame, &error);
    const bool stored =
        root && writeSubkeys({Subkey::Appearance, Subkey::Dialogs, Subkey::MainWindow, Subkey::Misc,
                              Subkey::Network, Subkey::PrintListFont, Subkey::Editor, Subkey::Scheduler},
                             *root, config, alongWith, error);
    if (!stored) {
        for (RegKey& key : alongWith)
            key.flush();
    }
    tellDamagedHives();
    if (!stored)
        tellUnsaved(platform::hiveFile(root.value_or(RootKey::CurrentUser)), error);
    return stored;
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
