#include "editor/font_dialog.h"

#include <QFontDialog>
#include <QFontInfo>
#include <QGridLayout>
#include <QLabel>

namespace vx {
namespace {

FontDialogPresenter*& installed() {
    static FontDialogPresenter* presenter = nullptr;
    return presenter;
}

} // namespace

void installFontDialogPresenter(FontDialogPresenter* presenter) {
    installed() = presenter;
}

std::optional<QFont> ShowFontDialog(const FontDialogRequest& request, QWidget* owner) {
    if (FontDialogPresenter* presenter = installed())
        return presenter->choose(request, owner);
    // Qt's own dialog, whatever the desktop: only it takes the note, and it shows the effects (underline
    // and strike-out) the way the stored font has them.
    // The dialog finds the starting face by a style name made from weight and slant ("Normal",
    // "Bold Italic") and, failing that, selects the family's first face, which for DejaVu Sans (whose
    // upright face is "Book") is "Oblique". The name of the face the font resolves to is always listed.
    QFont initial = request.initial;
    if (initial.styleName().isEmpty())
        initial.setStyleName(QFontInfo(initial).styleName());
    QFontDialog dialog(initial, owner);
    dialog.setOption(QFontDialog::DontUseNativeDialog);
    dialog.setWindowTitle(request.title);
    if (!request.note.isEmpty()) {
        auto* note = new QLabel(request.note, &dialog);
        note->setObjectName(QStringLiteral("lblFontNote"));
        note->setWordWrap(true);
        if (auto* grid = qobject_cast<QGridLayout*>(dialog.layout()))
            grid->addWidget(note, grid->rowCount(), 0, 1, grid->columnCount());
    }
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog.selectedFont();
}

} // namespace vx
