#include "editor/print_to_file.h"

#include "platform/atomic_file.h"
#include "store/message_box.h"

#include <QFile>
#include <QPrinter>

#include <string>

namespace vx {

PrintResult printThroughFile(QPrinter& printer, WindowHandle owner, const std::function<bool()>& print) {
    const QString name = printer.outputFileName();
    if (printer.outputFormat() != QPrinter::PdfFormat || name.isEmpty())
        return print() ? PrintResult::Printed : PrintResult::NotPrinted;
    const std::string target = QFile::encodeName(name).toStdString();
    bool printed = false;
    std::string error;
    const bool written = platform::replaceUserFile(
        target, platform::newFileMode(),
        [&](platform::FileReplacement& file) {
            // The printer opens the file by name: a name that opens this very file, whatever another
            // user of the folder does to the temporary file's name meanwhile.
            printer.setOutputFileName(QFile::decodeName(QByteArray::fromStdString(file.descriptorPath())));
            printed = print();
            printer.setOutputFileName(name);
            return printed;
        },
        &error);
    if (written)
        return PrintResult::Printed;
    if (!printed && error.empty())
        return PrintResult::NotPrinted;
    ShowMessageBox(owner,
                   "The following error occurred while saving the file, \"" + target + "\":\r\n" + error,
                   "Vexaro", mb::Ok | mb::IconError);
    return PrintResult::FileNotWritten;
}

} // namespace vx
