#include "editor/print_dialog.h"

#include <QPrintDialog>
#include <QPrinter>

namespace vx {
namespace {

PrintDialogPresenter*& installed() {
    static PrintDialogPresenter* presenter = nullptr;
    return presenter;
}

} // namespace

void installPrintDialogPresenter(PrintDialogPresenter* presenter) {
    installed() = presenter;
}

bool ShowPrintDialog(QPrinter& printer, QWidget* owner) {
    if (PrintDialogPresenter* presenter = installed())
        return presenter->setUp(printer, owner);
    QPrintDialog dialog(&printer, owner);
    return dialog.exec() == QDialog::Accepted;
}

} // namespace vx
