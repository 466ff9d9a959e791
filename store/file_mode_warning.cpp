#include "store/file_mode_warning.h"

#include "platform/user_name.h"
#include "store/file_access.h"

#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <vector>

namespace vx {
namespace {

constexpr std::string_view kLineBreak = "\n\r"; // the line break of this program's message texts

// Write bits that let somebody other than the owner change what the folder or the file holds.
mode_t foreignWriteBits(bool networkMode, bool groupIsOwnersAlone) {
    return (networkMode || groupIsOwnersAlone) ? S_IWOTH : (S_IWGRP | S_IWOTH);
}

// A folder with the sticky bit lets others add names, never replace or remove the owner's file.
bool folderLetsOthersReplace(mode_t mode, mode_t foreign) {
    return (mode & foreign) != 0 && (mode & S_ISVTX) == 0;
}

bool groupIsOwnersAlone(uid_t owner, gid_t group) {
    std::vector<char> buffer(16384);
    struct passwd pw {};
    struct passwd* user = nullptr;
    if (::getpwuid_r(owner, &pw, buffer.data(), buffer.size(), &user) != 0 || !user)
        return false;
    const std::string userName = user->pw_name;
    const gid_t primary = user->pw_gid;
    struct group gr {};
    struct group* found = nullptr;
    if (::getgrgid_r(group, &gr, buffer.data(), buffer.size(), &found) != 0 || !found)
        return false;
    // The group named after the user, his primary group, with nobody listed in it.
    return primary == group && userName == found->gr_name && (!found->gr_mem || !found->gr_mem[0]);
}

// The name of the owner when it is neither the user nor root.
std::string anotherUser(uid_t owner) {
    return owner == ::geteuid() || owner == 0 ? std::string() : platform::userName(owner);
}

} // namespace

std::optional<OthersMayWrite> othersMayWriteWarning(const std::string& file, const std::string& folder,
                                                    const WriterFacts& facts, bool networkMode) {
    const mode_t foreign = foreignWriteBits(networkMode, facts.groupIsOwnersAlone);
    const std::string fix = networkMode || facts.groupIsOwnersAlone ? "chmod o-w" : "chmod go-w";
    const bool fileTheirs = !networkMode && !facts.fileOwner.empty();
    const bool folderTheirs = !networkMode && !facts.folderOwner.empty();
    const bool fileOpen = (facts.fileMode & foreign) != 0;
    const bool folderOpen = folderLetsOthersReplace(facts.folderMode, foreign);
    if (!fileTheirs && !folderTheirs && !fileOpen && !folderOpen)
        return std::nullopt;
    std::string text;
    if (fileTheirs)
        text = "The macro file, \"" + file + "\", belongs to another user (" + facts.fileOwner + ").";
    else if (fileOpen)
        text = "The macro file, \"" + file + "\", can be changed by other users.";
    else if (folderTheirs)
        text = "The folder of the macro file, \"" + folder + "\", belongs to another user (" +
               facts.folderOwner + "), who can replace the file.";
    else
        text = "The folder of the macro file, \"" + folder + "\", lets other users replace the file.";
    text += kLineBreak;
    text += "Its macros start programs as you: anybody who writes into it can run anything in your name.";
    text += kLineBreak;
    // What belongs to another user is not the user's to change: only a copy of his own is his alone.
    if (fileTheirs || folderTheirs)
        return OthersMayWrite{text + "To keep it yours alone, open a copy of it in a folder of your own.",
                              true};
    text += "To keep it yours alone, run:";
    if (fileOpen)
        text += std::string(kLineBreak) + fix + " \"" + file + "\"";
    if (folderOpen)
        text += std::string(kLineBreak) + fix + " \"" + folder + "\"";
    return OthersMayWrite{text, false};
}

std::optional<WriterFacts> writerFactsOf(const std::string& file) {
    struct stat st {
    }, folder{};
    if (::stat(file.c_str(), &st) != 0 || ::stat(folderOfPath(file).c_str(), &folder) != 0)
        return std::nullopt;
    WriterFacts facts;
    facts.fileMode = st.st_mode & 07777;
    facts.folderMode = folder.st_mode & 07777;
    facts.fileOwner = anotherUser(st.st_uid);
    facts.folderOwner = anotherUser(folder.st_uid);
    // The file's group decides who may write the file, the folder's who may replace it.
    facts.groupIsOwnersAlone =
        groupIsOwnersAlone(st.st_uid, st.st_gid) &&
        (!(folder.st_mode & S_IWGRP) || groupIsOwnersAlone(folder.st_uid, folder.st_gid));
    return facts;
}

} // namespace vx
