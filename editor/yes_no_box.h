#pragma once
// A Yes/No question or an OK notice that carries "Do not ask me this again", so that the caller can
// remember not to show it again. The caller keeps the flag; the box only reads and writes it.
//
// Showing goes through one seam, as message boxes do: the default presenter shows TfrmYesNo, tests
// install a scripted answerer. Texts are Windows-1252.

#include "appkit/open_windows.h"

#include <QDialog>

#include <memory>
#include <string_view>

namespace Ui {
class TfrmYesNo;
}

namespace vx {

// The box itself: on top of all windows and owned by no window of the program, so it shows even while
// the main window is hidden. Its result is IDYES or IDNO.
class TfrmYesNo : public QDialog {
    Q_OBJECT

public:
    TfrmYesNo();
    ~TfrmYesNo() override;

    void setMessage(std::string_view message);
    bool doNotAsk() const;
    void setDoNotAsk(bool checked);
    // The notice form: "&No" hidden, "&Yes" reads "OK" and stands in the middle.
    void makeOkBox();

protected:
    void showEvent(QShowEvent* event) override;

private:
    // Label, frame and form heights from the label's height for the text.
    void fitToMessage();

    std::unique_ptr<Ui::TfrmYesNo> m_ui;
    OpenWindowFlag m_open{this};
};

// The heights of the box for a label of labelHeight pixels: the frame is 8 units taller than the label
// and the form 60 units taller than the frame, a unit being the form's design height / 153.
struct YesNoHeights {
    int frame = 0;
    int form = 0;
};
YesNoHeights yesNoHeights(int labelHeight, int designHeight);

class YesNoPresenter {
public:
    virtual ~YesNoPresenter() = default;
    // Shows the question (okBox false) or the notice (okBox true) with the check box starting as
    // doNotAsk, and leaves the check box's state in it. Returns IDYES or IDNO (the notice IDYES).
    virtual int show(std::string_view message, std::string_view caption, bool okBox, bool& doNotAsk) = 0;
};

// The presenter stays owned by the caller; nullptr puts back the one that shows TfrmYesNo.
void installYesNoPresenter(YesNoPresenter* presenter);

// The question: IDYES (6) or IDNO (7); afterwards doNotAsk holds the check box. It always shows: the
// caller decides whether to ask.
int AskYesNo(std::string_view message, std::string_view caption, bool& doNotAsk);
// The notice: nothing when suppressed is set; otherwise the box with the check box cleared, and
// afterwards suppressed holds the check box.
void ShowOkBox(std::string_view message, std::string_view caption, bool& suppressed);

} // namespace vx
