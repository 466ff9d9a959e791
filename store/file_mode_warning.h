#pragma once
// Who besides the user may change a macro file. Its macros start programs and open addresses as the
// user who plays them, so a file (or a folder, where a new file can take its place) that others may
// write, or that another user owns, lets them run their programs as that user. Root may change
// anything anyway: a file or folder of root's is no more a risk than the system itself. In network
// mode the file's group writes it by design, and the shared file and its folder are one member's;
// outside it the group counts as others, unless it is the owner's private group (the usual
// single-member group of a user), which nobody else belongs to.

#include <sys/types.h>

#include <optional>
#include <string>

namespace vx {

struct WriterFacts {
    mode_t fileMode = 0;
    mode_t folderMode = 0;
    bool groupIsOwnersAlone = false; // the group is the owner's private group
    std::string fileOwner;           // another user (not root) who owns the file; empty: the user does
    std::string folderOwner;         // the same for the folder
};

// A warning to give at the open of a macro file.
struct OthersMayWrite {
    std::string text;
    // The file or its folder is another user's: not the user's to mend, so the fix is a copy of his own.
    bool anotherUsers = false;
};

// The warning to give, naming the file (or its folder) and the fix; nothing when only the user (and,
// in network mode, the group) may write. Paths and names in the text are as given.
std::optional<OthersMayWrite> othersMayWriteWarning(const std::string& file, const std::string& folder,
                                                    const WriterFacts& facts, bool networkMode);

// The facts of a file on disk; nothing when it or its folder cannot be looked at.
std::optional<WriterFacts> writerFactsOf(const std::string& file);

} // namespace vx
