#include "editor/box_validators.h"

#include "platform/text_codec.h"

#include <QApplication>
#include <QLineEdit>
#include <QRegularExpression>
#include <QRegularExpressionValidator>

namespace vx {

namespace {

class Cp1252Validator final : public QValidator {
public:
    using QValidator::QValidator;

    State validate(QString& input, int&) const override {
        for (auto it = input.cbegin(); it != input.cend(); ++it) {
            char32_t code = it->unicode();
            if (it->isHighSurrogate() && it + 1 != input.cend()) {
                code = QChar::surrogateToUcs4(*it, *(it + 1));
                ++it;
            }
            if (code < 32 || unicodeToCp1252(code) < 0) {
                QApplication::beep();
                return Invalid;
            }
        }
        return Acceptable;
    }
};

} // namespace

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
