#pragma once
// Printing into a file (the print dialog's "Print to File"): the document goes into a new file beside the
// chosen name, which takes the name only once the document is complete. The name may lie in a folder
// others write: a link standing there is never followed and a pipe never opened (either would block, or
// write into a file of the link maker's choosing); both are refused, as a folder is, and the user is
// told why.

#include "platform/win_types.h"

#include <functional>

class QPrinter;

namespace vx {

enum class PrintResult {
    Printed,
    NotPrinted,     // `print` failed: the caller tells the user about the printer
    FileNotWritten, // the file could not be written in place of the name (the user was told)
};

// Runs `print` on the printer, through a new file when the printer writes a file.
PrintResult printThroughFile(QPrinter& printer, WindowHandle owner, const std::function<bool()>& print);

} // namespace vx
