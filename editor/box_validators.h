#pragma once
// Validators of the dialogs' boxes. They judge every change, pastes included, so a box never holds
// what its tag cannot carry: a paste that does not fit is refused whole.

#include <QString>

class QLineEdit;

namespace vx {

// Decimal digits only (the number boxes).
void acceptDigitsOnly(QLineEdit* box);
// Digits with one decimal point, "." or the locale's separator.
void acceptDecimal(QLineEdit* box, const QString& localeDecimal);
// The first character of the text that has no Windows-1252 byte (a whole surrogate pair), or an empty
// text when every one has.
QString firstUnencodable(const QString& text);
// Characters that have a Windows-1252 byte and are no control characters; anything else is refused
// with a beep.
void acceptCp1252Only(QLineEdit* box);

} // namespace vx
