#pragma once
// The print dialog goes through one seam, as message boxes do: the program shows the desktop's print
// dialog, tests install a presenter that sets the printer up (a PDF file) without a dialog.

class QPrinter;
class QWidget;

namespace vx {

class PrintDialogPresenter {
public:
    virtual ~PrintDialogPresenter() = default;
    // Lets the user set the printer up; false when he cancelled.
    virtual bool setUp(QPrinter& printer, QWidget* owner) = 0;
};

// The presenter stays owned by the caller; nullptr puts back the desktop's dialog.
void installPrintDialogPresenter(PrintDialogPresenter* presenter);

bool ShowPrintDialog(QPrinter& printer, QWidget* owner);

} // namespace vx
