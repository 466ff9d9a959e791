#pragma once
// The font dialog goes through one seam, as message boxes and the print dialog do: the program shows
// the desktop's font dialog, tests install a presenter that answers with a font.

#include <QFont>
#include <QString>

#include <optional>

class QWidget;

namespace vx {

struct FontDialogRequest {
    QFont initial;
    QString title;
    // Shown in the dialog under the choice: what the user should know of the font it starts from (that
    // the stored one is not installed, and which is used in its place). Empty: nothing.
    QString note;
};

class FontDialogPresenter {
public:
    virtual ~FontDialogPresenter() = default;
    // The chosen font, or nothing when the user cancelled.
    virtual std::optional<QFont> choose(const FontDialogRequest& request, QWidget* owner) = 0;
};

// The presenter stays owned by the caller; nullptr puts back the desktop's dialog.
void installFontDialogPresenter(FontDialogPresenter* presenter);

std::optional<QFont> ShowFontDialog(const FontDialogRequest& request, QWidget* owner);

} // namespace vx
