#include "editor/macro_text_edit.h"

#include "editor/macro_text.h"
#include "platform/sound.h"

#include <QKeyEvent>
#include <QMimeData>
#include <QSyntaxHighlighter>
#include <QTextBlock>
#include <QTextDocumentFragment>

namespace vx {

namespace {

// The pictures that stand for control bytes (the field terminator above all) get a background of their
// own: many desktops have no font with these glyphs and would show an anonymous box.
class ControlPictureHighlighter final : public QSyntaxHighlighter {
public:
    using QSyntaxHighlighter::QSyntaxHighlighter;

protected:
    void highlightBlock(const QString& text) override {
        QTextCharFormat format;
        format.setBackground(QColor(0xFF, 0xD8, 0x8A));
        for (qsizetype i = 0; i < text.size(); ++i) {
            const char16_t c = text.at(i).unicode();
            if ((c > 0x2400 && c < 0x2420) || c == 0x2421)
                setFormat(static_cast<int>(i), 1, format);
        }
    }
};

} // namespace

MacroTextEdit::MacroTextEdit(QWidget* parent) : QPlainTextEdit(parent) {
    new ControlPictureHighlighter(document()); // owned by the document
    setLineWrapMode(QPlainTextEdit::NoWrap);
    setTabChangesFocus(false); // the Tab key types a tab, which the save turns into <TAB>
    setWordWrapMode(QTextOption::NoWrap);
    connect(this, &QPlainTextEdit::textChanged, this, &MacroTextEdit::cutToLimit);
}

qsizetype MacroTextEdit::storedLength() const {
    // Every block but the last ends in a line break, stored as two characters.
    const QTextDocument* doc = document();
    return doc->characterCount() - 1 + (doc->blockCount() - 1);
}

qsizetype MacroTextEdit::selectedStoredLength() const {
    const QTextCursor cursor = textCursor();
    return cursor.hasSelection() ? vx::storedLength(cursor.selection().toPlainText()) : 0;
}

void MacroTextEdit::insertChecked(const QString& text) {
    QTextCursor cursor = textCursor();
    cursor.insertText(text);
    setTextCursor(cursor);
}

QString MacroTextEdit::keepStorable(const QString& text) {
    StorableSplit split = splitStorable(text);
    if (!split.leftOut.isEmpty()) {
        platform::sound().beep();
        emit charactersLeftOut(split.leftOut);
    }
    return std::move(split.kept);
}

bool MacroTextEdit::acceptInsertion(const QString& text, bool askSizeCheck) {
    if (!storableMacroText(text)) {
        platform::sound().beep();
        return false;
    }
    const qsizetype added = vx::storedLength(text);
    if (askSizeCheck && sizeCheck)
        return sizeCheck(added - selectedStoredLength());
    if (storedLength() - selectedStoredLength() + added > kMacroTextLimit) {
        platform::sound().beep();
        return false;
    }
    return true;
}

void MacroTextEdit::keyPressEvent(QKeyEvent* event) {
    QString typed = event->text();
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
        typed = QStringLiteral("\n");
    const bool typesText = !typed.isEmpty() &&
                           !(event->modifiers() & (Qt::ControlModifier | Qt::MetaModifier)) &&
                           (typed.at(0).isPrint() || typed == u"\t" || typed == u"\n");
    if (typesText) {
        const QString kept = keepStorable(typed);
        if (kept.isEmpty() || !acceptInsertion(kept, false)) {
            event->accept();
            return;
        }
        if (kept != typed) {
            insertChecked(kept);
            event->accept();
            return;
        }
    }
    QPlainTextEdit::keyPressEvent(event);
}

void MacroTextEdit::inputMethodEvent(QInputMethodEvent* event) {
    if (event->commitString().isEmpty()) {
        QPlainTextEdit::inputMethodEvent(event);
        return;
    }
    const QString kept = keepStorable(event->commitString());
    if (!acceptInsertion(kept, false)) {
        event->accept();
        return;
    }
    if (kept == event->commitString()) {
        QPlainTextEdit::inputMethodEvent(event);
        return;
    }
    QInputMethodEvent storable(event->preeditString(), event->attributes());
    storable.setCommitString(kept, event->replacementStart(), event->replacementLength());
    QPlainTextEdit::inputMethodEvent(&storable);
}

bool MacroTextEdit::canInsertFromMimeData(const QMimeData* source) const {
    return source->hasText();
}

void MacroTextEdit::insertFromMimeData(const QMimeData* source) {
    if (!source->hasText())
        return;
    // Text from elsewhere may end its lines in CR LF or CR; the box holds "\n".
    QString text = source->text();
    text.replace(u"\r\n"_qs, u"\n"_qs);
    text.replace(u'\r', u'\n');
    text = keepStorable(text);
    if (text.isEmpty() || !acceptInsertion(text, true))
        return;
    insertChecked(text);
    ensureCursorVisible();
}

void MacroTextEdit::cutToLimit() {
    if (m_cutting || storedLength() <= kMacroTextLimit)
        return;
    m_cutting = true;
    const int caret = textCursor().position();
    const QString text = toPlainText();
    const QString kept = leadingStoredChars(text, kMacroTextLimit).toString();
    QTextCursor cursor(document());
    cursor.select(QTextCursor::Document);
    cursor.insertText(kept);
    cursor.setPosition(std::min<int>(caret, static_cast<int>(kept.size())));
    setTextCursor(cursor);
    m_cutting = false;
}

} // namespace vx
