#include "appkit/qt_dialogs.h"

#include "platform/text_codec.h"
#include "platform/window_system.h"

#include <QApplication>
#include <QClipboard>
#include <QFileDialog>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QSpacerItem>

#include <cmath>

namespace vx {

namespace {

// A message box that Ctrl+C copies whole (caption, text, buttons), as users paste what a box said into
// a mail or a report.
class CopyableMessageBox final : public QMessageBox {
public:
    using QMessageBox::QMessageBox;
    QString plainText; // the text as given, without the unbreakable blanks it is shown with
    QStringList buttonTexts;

protected:
    void keyPressEvent(QKeyEvent* event) override {
        if (event->matches(QKeySequence::Copy)) {
            if (QClipboard* clipboard = QGuiApplication::clipboard())
                clipboard->setText(messageBoxCopy(windowTitle(), plainText, buttonTexts));
            event->accept();
            return;
        }
        QMessageBox::keyPressEvent(event);
    }
};

} // namespace

QWidget* dialogParent(WindowHandle owner) {
    if (owner) {
        if (QWidget* widget = QWidget::find(static_cast<WId>(owner))) {
            QWidget* window = widget->window();
            if (window->isVisible())
                return window;
        }
    }
    return QApplication::activeModalWidget();
}

QString unbrokenLines(const QString& text, const QFontMetrics& metrics, int width) {
    QStringList lines = text.split(QLatin1Char('\n'));
    for (QString& line : lines)
        if (metrics.horizontalAdvance(line) <= width)
            line.replace(QLatin1Char(' '), QChar(0xA0));
    return lines.join(QLatin1Char('\n'));
}

int titleBarWidth(const QString& title, const QFont& font) {
    // Window managers title in bold, beside the window's icon and its three buttons.
    constexpr int kIconAndButtons = 120;
    QFont bold(font);
    bold.setBold(true);
    return static_cast<int>(std::ceil(QFontMetricsF(bold).horizontalAdvance(title))) + kIconAndButtons;
}

QString messageBoxCopy(const QString& caption, const QString& text, const QStringList& buttons) {
    const QString rule = QStringLiteral("---------------------------\n");
    QStringList names;
    for (QString name : buttons)
        names << name.remove(QLatin1Char('&'));
    return rule + caption + QLatin1Char('\n') + rule + text + QLatin1Char('\n') + rule +
           names.join(QStringLiteral("   ")) + QLatin1Char('\n') + rule;
}

QString messageText(std::string_view text) {
    QString shown = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
    shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    shown.replace(QStringLiteral("\n\r"), QStringLiteral("\n"));
    shown.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return shown;
}

QString qtFileFilter(std::string_view filter) {
    const QStringList parts = fromCp1252(filter).split(QLatin1Char('|'));
    QStringList out;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QStringList patterns = parts[i + 1].split(QLatin1Char(';'));
        // "*.*" means every file on the desktop the filters were written for; here it would hide the
        // many files without a dot, programs among them.
        for (QString& pattern : patterns)
            if (pattern == QStringLiteral("*.*"))
                pattern = QStringLiteral("*");
        // Qt reads the patterns from the last parentheses: they take the place of the patterns the
        // description names at its end (shown twice otherwise), or go after it.
        QString description = parts[i].trimmed();
        if (description.endsWith(QLatin1Char(')'))) {
            const qsizetype open = description.lastIndexOf(QLatin1Char('('));
            if (open > 0)
                description = description.left(open).trimmed();
        }
        out << description + QStringLiteral(" (") + patterns.join(QLatin1Char(' ')) + QStringLiteral(")");
    }
    return out.join(QStringLiteral(";;"));
}

int QtMessageBoxPresenter::show(WindowHandle owner, std::string_view text, std::string_view caption,
                                std::uint32_t flags) {
    QWidget* parent = dialogParent(owner);
    CopyableMessageBox box(parent);
    box.setWindowTitle(QString::fromUtf8(caption.data(), static_cast<qsizetype>(caption.size())));
    box.plainText = messageText(text);
    // The widest a box grows before its text wraps (as the box itself reckons it), less its icon's room.
    const QScreen* screen = parent ? parent->screen() : QGuiApplication::primaryScreen();
    const int screenWidth = screen ? screen->availableGeometry().width() : 1024;
    const int widest = (screenWidth <= 1024 ? screenWidth : std::min(screenWidth - 480, 1000)) - 120;
    box.setText(unbrokenLines(box.plainText, box.fontMetrics(), widest));
    switch (flags & mb::IconMask) {
    case mb::IconError:
        box.setIcon(QMessageBox::Critical);
        break;
    case mb::IconQuestion:
        box.setIcon(QMessageBox::Question);
        break;
    case mb::IconWarning:
        box.setIcon(QMessageBox::Warning);
        break;
    case mb::IconInformation:
        box.setIcon(QMessageBox::Information);
        break;
    default:
        break;
    }
    struct Button {
        QMessageBox::StandardButton button;
        int id;
    };
    static const std::vector<Button> kSets[] = {
        {{QMessageBox::Ok, IDOK}},
        {{QMessageBox::Ok, IDOK}, {QMessageBox::Cancel, IDCANCEL}},
        {{QMessageBox::Abort, IDABORT}, {QMessageBox::Retry, IDRETRY}, {QMessageBox::Ignore, IDIGNORE}},
        {{QMessageBox::Yes, IDYES}, {QMessageBox::No, IDNO}, {QMessageBox::Cancel, IDCANCEL}},
        {{QMessageBox::Yes, IDYES}, {QMessageBox::No, IDNO}},
        {{QMessageBox::Retry, IDRETRY}, {QMessageBox::Cancel, IDCANCEL}}};
    const std::uint32_t set = flags & mb::ButtonMask;
    const std::vector<Button>& buttons = kSets[set < 6 ? set : 0];
    for (const Button& b : buttons)
        box.buttonTexts << box.addButton(b.button)->text();
    const std::size_t defaultIndex = (flags & mb::DefButton3) ? 2 : (flags & mb::DefButton2) ? 1 : 0;
    box.setDefaultButton(buttons[std::min(defaultIndex, buttons.size() - 1)].button);
    // A box narrower than its title bar needs leaves the window manager to cut the title short
    // ("E... ys" for "Export HotKeys" over "Export Complete").
    if (auto* grid = qobject_cast<QGridLayout*>(box.layout()))
        grid->addItem(new QSpacerItem(titleBarWidth(box.windowTitle(), box.font()), 0), grid->rowCount(), 0,
                      1, grid->columnCount());
    box.setWindowFlags(box.windowFlags() | Qt::WindowStaysOnTopHint);
    // A box at start may come before the window manager does; it must take the keys all the same.
    platform::windowSystem().activateWhenManaged(static_cast<WindowHandle>(box.winId()));
    box.exec();
    const auto* clicked = box.clickedButton();
    for (const Button& b : buttons)
        if (clicked == box.button(b.button))
            return b.id;
    // Closed with the window's close button: the answer of Escape.
    return set == mb::Ok ? IDOK : (set == mb::YesNo ? IDNO : IDCANCEL);
}

std::optional<std::string> QtFileDialogPresenter::choose(WindowHandle owner,
                                                         const FileDialogRequest& request) {
    QFileDialog dialog(dialogParent(owner), fromCp1252(request.title),
                       QString::fromStdString(request.initialFolder), qtFileFilter(request.filter));
    const bool save = request.kind == FileDialogRequest::Kind::Save;
    dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog.setFileMode(save || !request.mustExist ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    if (!request.overwritePrompt)
        dialog.setOption(QFileDialog::DontConfirmOverwrite);
    if (!request.defaultExtension.empty())
        dialog.setDefaultSuffix(QString::fromStdString(request.defaultExtension));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    return dialog.selectedFiles().front().toStdString();
}

} // namespace vx
