#include "editor/box_validators.h"

#include "platform/text_codec.h"

#include <QApplication>
#include <QLineEdit>
#include <QRegularExpression>
#include <QRegularExpressionValidator>

namespace vx {

namespace {

// The first character that has no Windows-1252 byte, or (with controls) is a control character.
QString firstRefused(const QString& text, bool controls) {
    for (qsizetype i = 0; i < text.size(); ++i) {
        char32_t code = text[i].unicode();
        qsizetype length = 1;
        if (text[i].isHighSurrogate() && i + 1 < text.size()) {
            code = QChar::surrogateToUcs4(text[i], text[i + 1]);
            length = 2;
        }
        if ((controls && code < 32) || unicodeToCp1252(code) < 0)
            return text.mid(i, length);
        i += length - 1;
    }
    return {};
}

class Cp1252Validator final : public QValidator {
public:
    using QValidator::QValidator;

    State validate(QString& input, int&) const override {
        if (firstRefused(input, true).isEmpty())
            return Acceptable;
        QApplication::beep();
        return Invalid;
    }
};

} // namespace

QString firstUnencodable(const QString& text) {
    return firstRefused(text, false);
}

void acceptDigitsOnly(QLineEdit* box) {
    box->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), box)); // owned by box
}

void acceptDecimal(QLineEdit* box, const QString& localeDecimal) {
    QString point = QRegularExpression::escape(QStringLiteral("."));
    if (!localeDecimal.isEmpty() && localeDecimal != QStringLiteral("."))
        point = QStringLiteral("(?:") + point + QStringLiteral("|") +
                QRegularExpression::escape(localeDecimal) + QStringLiteral(")");
    box->setValidator(new QRegularExpressionValidator(
        QRegularExpression(QStringLiteral("[0-9]*(?:") + point + QStringLiteral("[0-9]*)?")), box));
}

void acceptCp1252Only(QLineEdit* box) {
    box->setValidator(new Cp1252Validator(box));
}

} // namespace vx
