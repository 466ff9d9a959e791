#pragma once
// What the macro-file sources share: the texts of their messages and how an operation describes the
// tests it runs and the lines it reports failures with.

#include "store/file_access.h"

#include <string>
#include <string_view>
#include <system_error>

namespace vx::detail {

// A line break in the texts of the store's messages: line feed, then carriage return.
inline constexpr std::string_view kLineBreak = "\n\r";
inline constexpr std::string_view kProduct = "Vexaro";

struct FileOp {
    FileAccess access = FileAccess::SharedRead;
    // The line after "... does not exist."; empty: no existence test, a missing file fails the open.
    std::string_view missing;
    // The read-only box ("The file, "...", <state>" + line); empty state: no read-only test.
    std::string_view readOnlyState;
    std::string_view readOnlyLine;
    // The line after "... is corrupted.".
    std::string_view corrupted;
    // What was being attempted: "save the macro".
    std::string_view action;
    // The change goes by the slots or the categories of the loaded index, so it is made only to the
    // very file that was loaded; a change worked out from the file alone (a purge) is made to any.
    bool byLoadedIndex = true;
};

// "The file, "<name>", <state>" + line break + line.
std::string fileMessage(const std::string& name, std::string_view state, std::string_view line);
// "The following error occurred while attempting to <action>:" + the message + "Error Code: <code>".
std::string ioErrorMessage(std::string_view action, int code, std::string_view message);
std::string ioErrorMessage(std::string_view action, const std::system_error& error);

} // namespace vx::detail
