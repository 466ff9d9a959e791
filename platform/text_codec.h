#pragma once
// Text in macro files, settings and the shared block is single-byte Windows-1252, as stored. These
// convert at the edges (Qt, X keysyms) and give the case rules the title searches use.

#include <QString>

#include <cstdint>
#include <string>
#include <string_view>

namespace vx {

// The Unicode code point of a Windows-1252 byte. The five unassigned bytes map to the C1 controls of
// the same number, as the system conversion does.
char32_t cp1252ToUnicode(std::uint8_t byte);
// The Windows-1252 byte of a code point, or -1 when it has none.
int unicodeToCp1252(char32_t codePoint);
// The Unicode code point of an OEM code page 437 byte (the glyphs of an Alt + keypad code without
// a leading 0).
char32_t cp437ToUnicode(std::uint8_t byte);

QString fromCp1252(std::string_view text);
// Characters with no Windows-1252 byte become '?'.
std::string toCp1252(const QString& text);
// A file name of macro text (Windows-1252) as the file system spells it (its locale encoding).
std::string localFileName(std::string_view cp1252Name);
// Bytes that are valid UTF-8 are converted; anything else is taken as Windows-1252 already.
std::string utf8OrCp1252ToCp1252(std::string_view bytes);
// Windows-1252 text (of a macro record) in UTF-8, as the names and messages of the system are.
std::string utf8FromCp1252(std::string_view cp1252);
// Bytes that are valid UTF-8 as they are, anything else read as Windows-1252: text of a file that may
// hold either.
std::string utf8OrCp1252ToUtf8(std::string_view bytes);
// The first `count` characters of UTF-8 text (all of it when it holds fewer).
std::string_view utf8Prefix(std::string_view text, std::size_t count);
// The characters of bytes that are valid UTF-8 (a byte-order mark in front left out), else of
// Windows-1252 bytes.
std::u32string decodeUtf8OrCp1252(std::string_view bytes);

// Upper case of Windows-1252 text, letters with accents included.
std::uint8_t upperCp1252(std::uint8_t byte);
std::string upperCp1252(std::string_view text);

} // namespace vx
