#include "reporter/stored_text.h"

#include "platform/text_codec.h"

#include <QStringDecoder>

namespace vx::reporter {

std::string asUtf8(std::string_view bytes) {
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = utf8(QByteArrayView(bytes.data(), static_cast<qsizetype>(bytes.size())));
    return utf8.hasError() ? fromCp1252(bytes).toStdString() : std::string(bytes);
}

} // namespace vx::reporter
