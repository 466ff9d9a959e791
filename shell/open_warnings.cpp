#include "shell/open_warnings.h"

#include "shell/macro_files.h"
#include "shell/main_win.h"
#include "store/file_access.h"
#include "store/file_dialog.h"
#include "store/message_box.h"

#include <algorithm>
#include <chrono>
#include <filesystem>

namespace vx {

namespace {

constexpr std::string_view kLineBreak = "\n\r"; // the line break of this program's message texts
constexpr auto kRetryWhilePlaying = std::chrono::milliseconds(100);

} // namespace

OpenWarnings::OpenWarnings(TMainWin& main) : QObject(&main), m_main(main) {
    m_retry.setSingleShot(true);
    m_retry.setInterval(kRetryWhilePlaying);
    m_retry.callOnTimeout(this, [this] { present(); });
}

void OpenWarnings::found(const std::string& file, const OthersMayWrite& warning) {
    std::string key = resolvedPath(file);
    if (m_accepted.contains(key) ||
        std::any_of(m_waiting.begin(), m_waiting.end(), [&](const Waiting& w) { return w.key == key; }))
        return;
    m_waiting.push_back({std::move(key), file, warning});
    // After the open that found it has shown its file: never from inside the open.
    if (m_ready)
        QTimer::singleShot(0, this, [this] { present(); });
}

bool OpenWarnings::holdsBack(const std::string& file) const {
    if (m_waiting.empty())
        return false;
    const std::string key = resolvedPath(file);
    return std::any_of(m_waiting.begin(), m_waiting.end(), [&](const Waiting& w) { return w.key == key; });
}

void OpenWarnings::ready() {
    m_ready = true;
    present();
}

bool OpenWarnings::isCurrent(const Waiting& waiting) const {
    return resolvedPath(m_main.config().CurrentFile) == waiting.key;
}

void OpenWarnings::present() {
    if (!m_ready || m_presenting)
        return;
    // A box over a playing macro would take the keys it types, and they might answer it.
    if (m_main.share().PlaybackRunning != 0 || m_main.player().runDepth() > 0) {
        m_retry.start();
        return;
    }
    m_presenting = true;
    // Each answer may open another file, whose own warning then joins the list.
    while (!m_waiting.empty() && !m_main.endingBySignal()) {
        const Waiting next = m_waiting.front();
        const Answer answer = isCurrent(next) ? ask(next) : Answer::Unanswered;
        // Nobody is there to answer: the program ends, and nothing plays by itself before.
        if (m_main.endingBySignal())
            break;
        std::erase_if(m_waiting, [&](const Waiting& w) { return w.key == next.key; });
        if (answer == Answer::Accepted)
            m_accepted.insert(next.key);
    }
    m_presenting = false;
}

OpenWarnings::Answer OpenWarnings::ask(const Waiting& waiting) {
    std::string text = waiting.warning.text;
    text += kLineBreak;
    text += kLineBreak;
    // Browse All Mode opens no other file.
    if (!waiting.warning.anotherUsers || m_main.browseAllMode()) {
        text += "None of its macros plays by itself until you close this message.";
        ShowMessageBox(m_main.mainWindow(), text, "Vexaro", mb::Ok | mb::IconWarning);
        return Answer::Accepted;
    }
    text += "Would you like to open a copy of it now? None of its macros plays by itself until you answer.";
    for (;;) {
        const bool copy =
            ShowMessageBox(m_main.mainWindow(), text, "Vexaro", mb::YesNo | mb::IconWarning) == IDYES;
        // A macro the user played meanwhile may have opened another file: the question is moot.
        if (m_main.endingBySignal() || !isCurrent(waiting))
            return Answer::Unanswered;
        if (!copy)
            return Answer::Accepted;
        if (openCopy())
            return Answer::CopyOpened;
        if (!isCurrent(waiting))
            return Answer::Unanswered;
    }
}

bool OpenWarnings::openCopy() {
    FileDialogRequest request;
    request.kind = FileDialogRequest::Kind::Save;
    request.title = "Open a Copy of the Macro File";
    request.filter = kMacroFileFilter;
    request.defaultExtension = "vxm";
    request.overwritePrompt = true;
    // A folder of the user's own: where his default file lives, rather than beside the other user's.
    const std::string ownFolder = folderOfPath(m_main.macroFile().defaultFileName());
    std::error_code ec;
    if (std::filesystem::is_directory(ownFolder, ec))
        request.initialFolder = ownFolder;
    const std::optional<std::string> chosen = ShowFileDialog(m_main.mainWindow(), request);
    return chosen && m_main.macroFile().saveCopy(*chosen) && m_main.files().openAsCurrent(*chosen);
}

} // namespace vx
