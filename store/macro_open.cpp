#include "store/file_dialog.h"
#include "store/file_mode_warning.h"
#include "store/macro_file.h"
#include "store/macro_file_internal.h"
#include "store/message_box.h"
#include "store/old_macro_format.h"
#include "store/settings.h"
#include "store/text_format.h"

#include "platform/atomic_file.h"
#include "platform/text_codec.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <set>

namespace vx {

using detail::kLineBreak;
using detail::kProduct;

namespace {

// Why the path cannot be looked at, when it is for another reason than that nothing is there.
int unreachableFile(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) == 0 || errno == ENOENT || errno == ENOTDIR)
        return 0;
    return errno;
}

// One open: passes over the file name until a pass loads the file or the user cancels. Each pass may
// change the name (another file chosen, a converted file, a fallback at start-up). No answer leads back
// to the same question about the same file: every one loads a file, tries another, or ends the open.
class OpenLoop {
public:
    OpenLoop(MacroFile& file, std::string& name, bool skipReadOnlyTest, bool atStartup,
             std::vector<std::string> fallbacks)
        : m_file(file), m_name(name), m_skipReadOnlyTest(skipReadOnlyTest), m_atStartup(atStartup),
          m_fallbacks(std::move(fallbacks)) {}

    bool cancelled = false;
    bool endProgram = false;

    // True when the pass loaded the file.
    bool pass() {
        const std::string ext = upperExtension(m_name);
        if (TrimBlanks(m_name).empty()) {
            deadEnd("The filename, \"\", is invalid.");
            return false;
        }
        if (upperCp1252(m_name) == ext) {
            deadEnd("The filename, \"" + m_name + "\", is invalid.");
            return false;
        }
        if (m_name.front() != '/') {
            ignoreForeignPath();
            return false;
        }
        // A link that loops, a folder we may not look into: the file is there, or may be, and cannot be
        // reached. Offering to create it would write a new file through whatever is in the way.
        if (const int code = unreachableFile(m_name)) {
            std::string text = "The file, \"" + m_name + "\", cannot be opened:";
            text += kLineBreak;
            text += std::strerror(code);
            deadEnd(text);
            return false;
        }
        // A folder or a pipe is no macro file, and no macro file can be created in its place.
        if (otherThanFileExists(m_name)) {
            deadEnd(unrecognised(m_name));
            return false;
        }
        if (!fileExists(m_name) && (m_name == m_createWithoutAsking || m_name == m_file.defaultFileName())) {
            // The program's own default file (at a first start, after a reset of the settings, or taken
            // in place of one that could not be used): made without a question, as it is expected there.
            if (!m_file.CreateMacroFile(m_name))
                failed();
            return false;
        }
        if (!fileExists(m_name)) {
            std::string question = "The file,\"" + m_name + "\", does not exist.";
            question += kLineBreak;
            question += "Would you like to create it?";
            if (ask(question, mb::YesNo) == IDYES) {
                if (!m_file.CreateMacroFile(m_name)) // the user was told why
                    failed();
                return false; // the next pass loads the new file
            }
            deadEnd(question);
            return false;
        }
        const int version = GetMacroFileVersion(m_name);
        if (version != kVersionOld && version != kVersionCurrent) {
            deadEnd(unrecognised(m_name));
            return false;
        }
        if (version == kVersionOld) {
            convertOld();
            return false;
        }
        if (!m_skipReadOnlyTest && !readOnlyTest())
            return false;
        if (m_file.LoadMacroIndex(m_name))
            return true;
        failed(); // the loader has told why
        return false;
    }

private:
    enum class NewFile { Chosen, NotChosen, Declined, Cancelled };

    int ask(const std::string& text, std::uint32_t buttons) {
        return ShowMessageBox(m_file.owner(), text, kProduct, buttons | mb::IconQuestion);
    }
    int tell(const std::string& text, std::uint32_t icon) {
        return ShowMessageBox(m_file.owner(), text, kProduct, mb::Ok | icon);
    }

    static std::string unrecognised(const std::string& name) {
        return "The specified file, \"" + name + "\", is not a recognized file format.";
    }

    void cancel() {
        if (m_atStartup)
            endWithMessage();
        else
            cancelled = true;
    }

    void endWithMessage() {
        tell("Vexaro cannot run without a macro file and will now end.", mb::IconInformation);
        endProgram = true;
    }

    // The name chosen as the next file, or the dialog cancelled (the name stays), or No, or Cancel (which
    // ends the open).
    NewFile askForNewFile(const std::string& reason) {
        std::string text;
        if (!TrimBlanks(reason).empty()) {
            text = reason;
            text += kLineBreak;
            text += kLineBreak;
        }
        text += "Would you like to select a new file?";
        const int answer = ask(text, mb::YesNoCancel);
        if (answer == IDYES) {
            FileDialogRequest request;
            request.title = "Select New File";
            request.filter = kMacroFileFilter;
            if (std::optional<std::string> chosen = ShowFileDialog(m_file.owner(), request)) {
                m_name = std::move(*chosen);
                return NewFile::Chosen;
            }
            return NewFile::NotChosen;
        }
        if (answer == IDNO)
            return NewFile::Declined;
        cancel();
        return NewFile::Cancelled;
    }

    // The file cannot be used as it is: another file, or none. Declining another file ends the open;
    // at start-up, where there is no file to go back to, it falls back on the next file of the list
    // (the file before the command line, the default file) and ends the program when none is left.
    void deadEnd(const std::string& reason) {
        if (askForNewFile(reason) != NewFile::Declined)
            return; // a chosen file, or a cancelled dialog, gives the next pass its name
        if (!m_atStartup) {
            cancelled = true;
            return;
        }
        while (!m_fallbacks.empty()) {
            std::string next = std::move(m_fallbacks.front());
            m_fallbacks.erase(m_fallbacks.begin());
            if (!next.empty() && next != m_name) {
                m_name = std::move(next);
                if (m_name == m_file.defaultFileName())
                    m_createWithoutAsking = m_name;
                return;
            }
        }
        endWithMessage();
    }

    // What was tried with the file failed, and the user was told why. Later than start-up the previous
    // file stays current; at start-up the user picks another (or falls back, or ends).
    void failed() {
        if (m_atStartup)
            deadEnd("");
        else
            cancelled = true;
    }

    // A name that is not a full path of this system (a drive letter, backslashes: settings brought from
    // another system) would be taken relative to whatever folder the program runs in.
    void ignoreForeignPath() {
        const std::string fallback = m_file.defaultFileName();
        std::string text = "The macro file, \"" + m_name + "\", is not a full path and was ignored.";
        text += kLineBreak;
        text += "Vexaro uses \"" + fallback + "\" instead.";
        tell(text, mb::IconWarning);
        m_name = fallback;
        m_createWithoutAsking = fallback;
    }

    // True when the file may be loaded.
    bool readOnlyTest() {
        if (!folderWritable(m_name)) {
            // Every change puts a new copy of the file in its folder: in a folder that cannot be written
            // the file can be played, never changed.
            std::string text = "The folder, \"" + folderOfPath(m_name) + "\", cannot be written.";
            text += kLineBreak;
            text += "The macros of \"" + m_name + "\" can be played, but no change to them can be saved.";
            tell(text, mb::IconWarning);
            return true;
        }
        if (!hasReadOnlyFlag(m_name))
            return true;
        const NewFile choice = askForNewFile("This file is marked as read-only.");
        if (choice == NewFile::Chosen || choice == NewFile::Cancelled)
            return false;
        // "No" outside start-up cancels the open; it must not load the file as well.
        if (choice == NewFile::Declined && !m_atStartup) {
            cancelled = true;
            return false;
        }
        if (ask("Would you like to turn off this file's read-only flag?", mb::YesNo) == IDYES &&
            !clearReadOnly(m_name)) {
            std::string text = "The read-only flag of the file, \"" + m_name + "\", could not be turned off:";
            text += kLineBreak;
            text += std::strerror(errno);
            tell(text, mb::IconError);
            failed(); // a writable file was asked for and cannot be had
            return false;
        }
        return true;
    }

    void convertOld() {
        const int answer = AskConvertOld(m_file.owner());
        if (answer == IDNO) {
            deadEnd("");
            return;
        }
        if (answer != IDYES) {
            cancel();
            return;
        }
        const BackupChoice backup = OfferBackup(m_file.owner(), m_name);
        if (backup.answer != IDYES && backup.answer != IDNO) {
            cancel(); // later than start-up the conversion still runs, and the open then ends
            if (endProgram)
                return;
        }
        if (backup.backup) {
            // Without the backup the user asked for, the older file must not be converted away.
            std::optional<std::string> failure;
            // A name the user chose, maybe in a folder others write: a link there is never followed.
            const std::string shown = "The backup file, \"" + *backup.backup + "\",";
            if (std::optional<std::string> refusal = platform::refusedKind(*backup.backup, shown)) {
                failure = "The following error occurred while attempting to convert the file:";
                *failure += kLineBreak;
                *failure += *refusal;
            } else {
                try {
                    copyFileReplacing(m_name, *backup.backup);
                } catch (const std::system_error& error) {
                    failure = detail::ioErrorMessage("convert the file", error);
                }
            }
            if (failure) {
                ShowMessageBox(m_file.owner(), *failure, kProduct, mb::Ok | mb::IconError);
                if (!cancelled)
                    failed();
                return;
            }
        }
        // A file that cannot be converted (the user was told why) is not offered for conversion again.
        if (!m_file.ConvertOldMacroFile(m_name) && !cancelled)
            failed();
    }

    MacroFile& m_file;
    std::string& m_name;
    const bool m_skipReadOnlyTest;
    const bool m_atStartup;
    std::vector<std::string> m_fallbacks;
    std::string m_createWithoutAsking;
};

} // namespace

void MacroFile::warnOthersMayWrite(const std::string& name) {
    const std::optional<WriterFacts> facts = writerFactsOf(name);
    if (!facts)
        return;
    const std::optional<OthersMayWrite> warning =
        othersMayWriteWarning(name, folderOfPath(name), *facts, m_config.NetworkMode);
    if (!warning)
        return;
    if (m_othersMayWrite) {
        m_othersMayWrite(name, *warning);
        return;
    }
    // Once a file per run: an open of the same file again (a reload, a swap back) would only repeat it.
    static std::set<std::string> warned;
    if (warned.insert(resolvedPath(name)).second)
        ShowMessageBox(owner(), warning->text, kProduct, mb::Ok | mb::IconWarning);
}

std::string MacroFile::defaultFileName() const {
    return m_defaultFile.empty() ? settingsDefaults().CurrentFile : m_defaultFile;
}

OpenResult MacroFile::OpenMacroFile(std::string name, bool skipReadOnlyTest, bool atStartup,
                                    const std::function<void()>& saveMiscSettings,
                                    const std::string& previousFile) {
    m_replacedTold = false;
    OpenLoop loop(*this, name, skipReadOnlyTest, atStartup, {previousFile, defaultFileName()});
    for (;;) {
        const bool loaded = loop.pass();
        if (loop.endProgram)
            return OpenResult::EndProgram;
        if (loop.cancelled)
            return OpenResult::Cancelled;
        if (loaded)
            break;
    }
    RepairCategories();
    m_config.CurrentFile = name;
    warnOthersMayWrite(name);
    if (folderWritable(name))
        removeStaleCopies(name);
    if (saveMiscSettings)
        saveMiscSettings();
    return OpenResult::Loaded;
}

} // namespace vx
