#pragma once
// The print dialog answered without a dialog: a PDF file, so many copies; `during` runs while it is
// "shown". A printer name in place of the file chooses a printer of the system's instead.

#include "editor/print_dialog.h"

#include <QPrinter>
#include <QString>

#include <functional>

namespace vx::test {

class PdfPrinter final : public PrintDialogPresenter {
public:
    explicit PdfPrinter(QString path, int copies = 1) : m_path(std::move(path)), m_copies(copies) {
        installPrintDialogPresenter(this);
    }
    ~PdfPrinter() override { installPrintDialogPresenter(nullptr); }
    PdfPrinter(const PdfPrinter&) = delete;
    PdfPrinter& operator=(const PdfPrinter&) = delete;

    std::function<void()> during;
    QString printerName;

    bool setUp(QPrinter& printer, QWidget*) override {
        if (during)
            during();
        if (!printerName.isEmpty()) {
            printer.setOutputFormat(QPrinter::NativeFormat);
            printer.setPrinterName(printerName);
            return true;
        }
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(m_path);
        printer.setCopyCount(m_copies);
        return true;
    }

private:
    QString m_path;
    int m_copies;
};

} // namespace vx::test
