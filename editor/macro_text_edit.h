#pragma once
// The editor's text box: plain text that can always be stored in a macro record. A character the
// record cannot hold is left out of what is typed, pasted, dropped or composed, with a beep, and
// charactersLeftOut says which; a paste or drop that would make the text longer than a macro may be is
// refused through the size check the editor gives; a typed character at the limit is refused with a
// beep. Text set by the program (an import) is cut to the limit by the change handler, the caret put
// back where it was.

#include <QPlainTextEdit>

#include <functional>

namespace vx {

class MacroTextEdit : public QPlainTextEdit {
    Q_OBJECT

public:
    explicit MacroTextEdit(QWidget* parent = nullptr);

    // Asked before a paste or drop with the number of stored characters it adds; false refuses it (the
    // check tells the user itself). Without one, the limit alone decides, with a beep.
    std::function<bool(qsizetype added)> sizeCheck;

    // The number of characters the text takes in the record.
    qsizetype storedLength() const;
    // Replaces the selection by text that the caller has checked, and puts the caret behind it.
    void insertChecked(const QString& text);

signals:
    // Characters were left out of an input: each of them once, in the order they came.
    void charactersLeftOut(const QList<char32_t>& leftOut);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;
    bool canInsertFromMimeData(const QMimeData* source) const override;
    void insertFromMimeData(const QMimeData* source) override;

private:
    // The storable part of an input; the rest is told with a beep and charactersLeftOut.
    QString keepStorable(const QString& text);
    // True when the text may replace the selection: storable, and within the limit.
    bool acceptInsertion(const QString& text, bool askSizeCheck);
    qsizetype selectedStoredLength() const;
    void cutToLimit();

    bool m_cutting = false;
};

} // namespace vx
