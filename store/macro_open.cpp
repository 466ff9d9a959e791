#include "store/file_dialog.h"
#include "store/macro_file.h"
#include "store/macro_file_internal.h"
#include "store/message_box.h"
#include "store/old_macro_format.h"
#include "store/text_format.h"

#include "platform/text_codec.h"

namespace vx {

using detail::kLineBreak;
using detail::kProduct;

namespace {

// One open: passes over the file name until a pass loads the file or the user cancels. Each pass may
// change the name (another file chosen, a converted file).
class OpenLoop {
public:
    OpenLoop(MacroFile& file, std::string& name, bool skipReadOnlyTest, bool atStartup)
        : m_file(file), m_name(name), m_skipReadOnlyTest(skipReadOnlyTest), m_atStartup(atStartup) {}

    bool cancelled = false;
    bool endProgram = false;

    // True when the pass loaded the file.
    bool pass() {
        const int version = GetMacroFileVersion(m_name);
        const std::string ext = upperExtension(m_name);
        const std::string shown = detail::shownName(m_name);
        if (TrimBlanks(m_name).empty()) {
            askForNewFile("The filename, \"\", is invalid.");
            return false;
        }
        if (upperCp1252(m_name) == ext) {
            askForNewFile("The filename, \"" + shown + "\", is invalid.");
            return false;
        }
        if (!fileExists(m_name)) {
            std::string question = "The file,\"" + shown + "\", does not exist.";
            question += kLineBreak;
            question += "Would you like to create it?";
            if (ask(question, mb::YesNo) == IDYES)
                m_file.CreateMacroFile(m_name); // the next pass loads it
            else
                askForNewFile(question);
            return false;
        }
        if (version != kVersionOld && version != kVersionCurrent) {
            askForNewFile("The specified file, \"" + shown + "\", is not a recognized file format.");
            return false;
        }
        if (version == kVersionOld) {
            convertOld();
            return false;
        }
        if (!m_skipReadOnlyTest && isReadOnlyFile(m_name)) {
            if (askForNewFile("This file is marked as read-only."))
                return false;
            // "No" outside start-up cancels the open; it must not load the file as well.
            if (cancelled || endProgram)
                return false;
            if (ask("Would you like to turn off this file's read-only flag?", mb::YesNo) == IDYES)
                clearReadOnly(m_name);
        }
        if (m_file.LoadMacroIndex(m_name))
            return true;
        // The loader has told why. Asking about the same file again would never end: at start-up the
        // user picks another file (or ends), later the open fails and the previous file stays.
        if (m_atStartup)
            askForNewFile("");
        else
            cancelled = true;
        return false;
    }

private:
    int ask(const std::string& text, std::uint32_t buttons) {
        return ShowMessageBox(m_file.owner(), text, kProduct, buttons | mb::IconQuestion);
    }

    void cancel() {
        if (m_atStartup)
            endProgram = true;
        else
            cancelled = true;
    }

    // True when the user chose another file, which becomes the name for the next pass.
    bool askForNewFile(const std::string& reason) {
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
            request.filter = "Vexaro Files (*.vxm)|*.vxm|All Files (*.*)|*.*";
            if (std::optional<std::string> chosen = ShowFileDialog(m_file.owner(), request)) {
                m_name = std::move(*chosen);
                return true;
            }
            return false;
        }
        if (answer == IDNO) {
            // At start-up there is no previous file to fall back on: the next pass asks again.
            if (!m_atStartup)
                cancelled = true;
            return false;
        }
        cancel();
        return false;
    }

    void convertOld() {
        const int answer = AskConvertOld(m_file.owner());
        if (answer == IDNO) {
            askForNewFile("");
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
            try {
                copyFileReplacing(m_name, *backup.backup);
            } catch (const std::system_error& error) {
                // Without the backup the user asked for, the older file must not be converted away.
                ShowMessageBox(m_file.owner(), detail::ioErrorMessage("convert the file", error), kProduct,
                               mb::Ok | mb::IconError);
                return;
            }
        }
        m_file.ConvertOldMacroFile(m_name);
    }

    MacroFile& m_file;
    std::string& m_name;
    const bool m_skipReadOnlyTest;
    const bool m_atStartup;
};

} // namespace

OpenResult MacroFile::OpenMacroFile(std::string name, bool skipReadOnlyTest, bool atStartup,
                                    const std::function<void()>& saveMiscSettings) {
    OpenLoop loop(*this, name, skipReadOnlyTest, atStartup);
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
    if (saveMiscSettings)
        saveMiscSettings();
    return OpenResult::Loaded;
}

} // namespace vx
