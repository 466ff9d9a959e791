#pragma once
// The bridge between a macro's stored text and the editor's text box. The record holds Windows-1252
// bytes with CR LF line breaks; the box holds Unicode with one "\n" per line break. Control bytes other
// than the tab (chr(1), the field terminator, and chr(2) above all) have no glyph, so the box shows the
// Unicode control picture of the same number (U+2401 for chr(1)) and stores the byte back. Pure.

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>
#include <QStringView>

#include <string>
#include <string_view>

namespace vx {

// The most characters a macro's text holds, counted as stored (a line break is two).
constexpr qsizetype kMacroTextLimit = 5000;

// The text as the box shows it.
QString shownMacroText(std::string_view stored);

// The text as the record stores it. A character with no stored form (outside Windows-1252, or U+2400)
// becomes '?'; check storableMacroText first where that matters.
std::string storedMacroText(QStringView shown);

// The index of the first character of the shown text that cannot be stored, or -1 when all can.
qsizetype firstUnstorableChar(QStringView shown);
inline bool storableMacroText(QStringView shown) {
    return firstUnstorableChar(shown) < 0;
}

// What of a text brought into the box (typed, pasted, dropped) the record can hold, and the characters
// it cannot, each once, in the order they first come.
struct StorableSplit {
    QString kept;
    QList<char32_t> leftOut;
};
StorableSplit splitStorable(QStringView shown);
// The words that tell the user which characters were left out, and how any character can be typed.
QString leftOutNotice(const QList<char32_t>& leftOut);

// The number of characters the shown text takes in the record.
qsizetype storedLength(QStringView shown);

// The longest start of the shown text that takes at most `limit` stored characters; a line break that
// would only half fit is left out.
QStringView leadingStoredChars(QStringView shown, qsizetype limit);

// The text a save stores: every tab becomes the tag <TAB>, and a text that then holds more than the
// limit is cut to it, never inside a <TAB> or a line break that the conversion made.
struct SavedMacroText {
    std::string stored;
    bool truncated = false;
};
SavedMacroText macroTextForSave(QStringView shown, qsizetype limit = kMacroTextLimit);

// A text file of this desktop as a macro's stored text: UTF-8 (else Windows-1252) with LF or CR LF line
// ends, one final line break dropped. `replaced` tells whether a character with no Windows-1252 byte
// was stored as "?".
std::string storedTextOfFile(QByteArrayView file, bool& replaced);
// A macro's stored text as a text file of this desktop: UTF-8, LF line ends, a final line break.
QByteArray textFileOfStored(std::string_view stored);

} // namespace vx
