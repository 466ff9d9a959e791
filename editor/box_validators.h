#pragma once
// Validators of the dialogs' boxes. They judge every change, pastes included, so a box never holds
// what its tag cannot carry: a paste that does not fit is refused whole.

class QLineEdit;
class QString;

namespace vx {

// Decimal digits only (the number boxes).
void acceptDigitsOnly(QLineEdit* box);
// Digits with one decimal point, "." or the locale's separator.
void acceptDecimal(QLineEdit* box, const QString& localeDecimal);
// Characters that have a Windows-1252 byte and are no control characters; anything else is refused
// with a beep.
void acceptCp1252Only(QLineEdit* box);

} // namespace vx
