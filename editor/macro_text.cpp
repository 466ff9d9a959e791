#include "editor/macro_text.h"

#include "platform/text_codec.h"

#include <QList>
#include <QStringDecoder>

namespace vx {
namespace {

constexpr char32_t kControlPictures = 0x2400; // U+2400 + n pictures control byte n
constexpr char32_t kDeletePicture = 0x2421;   // and U+2421 the byte 127

// The stored byte of a shown code point other than a line break; -1 when it has none.
int storedByte(char32_t cp) {
    if (cp == u'\t')
        return '\t';
    if (cp > kControlPictures && cp < kControlPictures + 0x20)
        return static_cast<int>(cp - kControlPictures);
    if (cp == kDeletePicture)
        return 0x7F;
    if (cp < 0x20 || cp == 0x7F)
        return -1; // only a picture stands for a control byte in the box
    return unicodeToCp1252(cp);
}

constexpr char32_t kBadCodePoint = 0xFFFFFFFF;

// Walks a text by code point: a surrogate pair is one character, a lone surrogate kBadCodePoint.
class CodePoints {
public:
    explicit CodePoints(QStringView text) : m_text(text) {}
    bool hasNext() const { return m_at < m_text.size(); }
    qsizetype index() const { return m_at; }
    char32_t next() {
        const QChar c = m_text[m_at++];
        if (!c.isSurrogate())
            return c.unicode();
        if (c.isHighSurrogate() && m_at < m_text.size() && m_text[m_at].isLowSurrogate())
            return QChar::surrogateToUcs4(c, m_text[m_at++]);
        return kBadCodePoint;
    }

private:
    QStringView m_text;
    qsizetype m_at = 0;
};

bool isLineBreak(char32_t cp) {
    return cp == u'\n' || cp == QChar::ParagraphSeparator || cp == QChar::LineSeparator;
}

} // namespace

QString shownMacroText(std::string_view stored) {
    QString shown;
    shown.reserve(static_cast<qsizetype>(stored.size()));
    for (std::size_t i = 0; i < stored.size(); ++i) {
        const auto byte = static_cast<std::uint8_t>(stored[i]);
        if (byte == '\r' && i + 1 < stored.size() && stored[i + 1] == '\n') {
            shown.append(u'\n');
            ++i;
        } else if (byte == '\t') {
            shown.append(u'\t');
        } else if (byte < 0x20) {
            // A lone CR or LF is no line break in the record: it keeps its own picture, so saving the
            // macro does not turn it into one.
            shown.append(QChar(static_cast<char16_t>(kControlPictures + byte)));
        } else if (byte == 0x7F) {
            shown.append(QChar(static_cast<char16_t>(kDeletePicture)));
        } else {
            shown.append(QChar(static_cast<char16_t>(cp1252ToUnicode(byte))));
        }
    }
    return shown;
}

std::string storedMacroText(QStringView shown) {
    std::string stored;
    stored.reserve(static_cast<std::size_t>(shown.size()) + 16);
    CodePoints it(shown);
    while (it.hasNext()) {
        const char32_t cp = it.next();
        if (isLineBreak(cp)) {
            stored += "\r\n";
            continue;
        }
        const int byte = storedByte(cp);
        stored.push_back(byte < 0 ? '?' : static_cast<char>(byte));
    }
    return stored;
}

qsizetype firstUnstorableChar(QStringView shown) {
    CodePoints it(shown);
    while (it.hasNext()) {
        const qsizetype at = it.index();
        const char32_t cp = it.next();
        if (isLineBreak(cp))
            continue;
        if (cp == kBadCodePoint || storedByte(cp) < 0)
            return at;
    }
    return -1;
}

StorableSplit splitStorable(QStringView shown) {
    StorableSplit split;
    split.kept.reserve(shown.size());
    CodePoints it(shown);
    while (it.hasNext()) {
        const qsizetype at = it.index();
        const char32_t cp = it.next();
        if (isLineBreak(cp) || (cp != kBadCodePoint && storedByte(cp) >= 0)) {
            split.kept.append(shown.sliced(at, it.index() - at));
        } else if (!split.leftOut.contains(cp)) {
            split.leftOut.append(cp);
        }
    }
    return split;
}

QString leftOutNotice(const QList<char32_t>& leftOut) {
    QStringList shown;
    for (const char32_t cp : leftOut) {
        // A control character or a broken surrogate has no glyph to show: its number does.
        const bool printable = cp != kBadCodePoint && QChar::isPrint(cp);
        shown << (printable ? u'"' + QString::fromUcs4(&cp, 1) + u'"'
                            : u"U+%1"_qs
                                  .arg(cp == kBadCodePoint ? 0xFFFDu : static_cast<unsigned>(cp), 4, 16,
                                       QLatin1Char('0'))
                                  .toUpper());
    }
    return u"Left out: %1. A macro's text holds only the characters of Windows-1252; a text file played "
           u"with <TFILE:file name> types any character."_qs.arg(shown.join(u", "_qs));
}

qsizetype storedLength(QStringView shown) {
    qsizetype length = 0;
    CodePoints it(shown);
    while (it.hasNext()) {
        const char32_t cp = it.next();
        length += isLineBreak(cp) ? 2 : 1;
    }
    return length;
}

QStringView leadingStoredChars(QStringView shown, qsizetype limit) {
    qsizetype length = 0;
    CodePoints it(shown);
    while (it.hasNext()) {
        const qsizetype at = it.index();
        const char32_t cp = it.next();
        length += isLineBreak(cp) ? 2 : 1;
        if (length > limit)
            return shown.first(at);
    }
    return shown;
}

SavedMacroText macroTextForSave(QStringView shown, qsizetype limit) {
    SavedMacroText saved;
    saved.stored.reserve(static_cast<std::size_t>(std::min<qsizetype>(shown.size(), limit)) + 16);
    CodePoints it(shown);
    while (it.hasNext()) {
        const char32_t cp = it.next();
        std::string_view piece;
        char single = 0;
        if (isLineBreak(cp)) {
            piece = "\r\n";
        } else if (cp == u'\t') {
            piece = "<TAB>";
        } else {
            const int byte = storedByte(cp);
            single = byte < 0 ? '?' : static_cast<char>(byte);
            piece = std::string_view(&single, 1);
        }
        if (static_cast<qsizetype>(saved.stored.size() + piece.size()) > limit) {
            saved.truncated = true;
            break;
        }
        saved.stored += piece;
    }
    return saved;
}

std::string storedTextOfFile(QByteArrayView file, bool& replaced) {
    replaced = false;
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(file);
    if (utf8.hasError())
        text = fromCp1252(std::string_view(file.data(), static_cast<std::size_t>(file.size())));
    text.replace(u"\r\n"_qs, u"\n"_qs);
    if (text.endsWith(u'\n'))
        text.chop(1);
    std::string stored;
    stored.reserve(static_cast<std::size_t>(text.size()) + 64);
    for (const char32_t cp : text.toUcs4()) {
        if (cp == u'\n') {
            stored += "\r\n";
            continue;
        }
        const int byte = unicodeToCp1252(cp);
        if (byte <= 0) {
            replaced = true;
            stored.push_back('?');
        } else {
            stored.push_back(static_cast<char>(byte));
        }
    }
    return stored;
}

QByteArray textFileOfStored(std::string_view stored) {
    QString text = fromCp1252(stored);
    text.replace(u"\r\n"_qs, u"\n"_qs);
    return text.toUtf8() + '\n';
}

} // namespace vx
