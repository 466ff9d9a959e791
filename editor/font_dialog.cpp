#include "editor/font_dialog.h"

#include <QFontDialog>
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
    QFontDialog dialog(request.initial, owner);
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
