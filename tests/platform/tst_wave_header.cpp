// Only RIFF/WAVE files with a usable format chunk are handed to the sound library.

#include "platform/wave_header.h"

#include <QTest>

#include <optional>

namespace {

QByteArray le32(std::uint32_t v) {
    QByteArray b(4, 0);
    for (int i = 0; i < 4; ++i)
        b[i] = char((v >> (8 * i)) & 0xFF);
    return b;
}
QByteArray le16(std::uint16_t v) {
    return le32(v).left(2);
}
QByteArray chunk(const char* id, const QByteArray& body, std::optional<std::uint32_t> declared = {}) {
    QByteArray c = QByteArray(id, 4) + le32(declared.value_or(std::uint32_t(body.size()))) + body;
    if (body.size() % 2)
        c.append('\0');
    return c;
}
QByteArray fmtBody(std::uint16_t tag = 1, std::uint16_t channels = 2, std::uint32_t rate = 44100,
                   std::uint16_t blockAlign = 4) {
    return le16(tag) + le16(channels) + le32(rate) + le32(rate * blockAlign) + le16(blockAlign) + le16(16);
}
QByteArray riff(const QByteArray& chunks, const char* form = "WAVE") {
    return "RIFF" + le32(std::uint32_t(chunks.size() + 4)) + QByteArray(form, 4) + chunks;
}

} // namespace

class TestWaveHeader : public QObject {
    Q_OBJECT

private slots:
    void recognises_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("wave");
        const QByteArray data = chunk("data", QByteArray(8, '\x10'));
        QTest::addRow("plain PCM") << riff(chunk("fmt ", fmtBody()) + data) << true;
        QTest::addRow("extensible format chunk")
            << riff(chunk("fmt ", fmtBody(0xFFFE) + le16(22) + QByteArray(22, 0)) + data) << true;
        QTest::addRow("IMA ADPCM, mono") << riff(chunk("fmt ", fmtBody(0x11, 1, 8000, 256)) + data) << true;
        QTest::addRow("list chunk before the format")
            << riff(chunk("LIST", QByteArray("INFOISFT\x03\0\0\0ab\0", 15)) + chunk("fmt ", fmtBody()) + data)
            << true;
        QTest::addRow("format without data so far") << riff(chunk("fmt ", fmtBody())) << true;
        QTest::addRow("empty") << QByteArray() << false;
        QTest::addRow("shorter than the RIFF header") << QByteArray("RIFF\0\0\0\0WAV", 11) << false;
        QTest::addRow("text file") << QByteArray("Hello, this is not a sound at all.\n") << false;
        QTest::addRow("big-endian RIFX")
            << QByteArray("RIFX") + riff(chunk("fmt ", fmtBody())).mid(4) << false;
        QTest::addRow("AVI in RIFF") << riff(chunk("fmt ", fmtBody()), "AVI ") << false;
        QTest::addRow("no format chunk") << riff(data) << false;
        QTest::addRow("data before the format") << riff(data + chunk("fmt ", fmtBody())) << false;
        QTest::addRow("format chunk too short") << riff(chunk("fmt ", fmtBody().left(14))) << false;
        QTest::addRow("format chunk cut off") << riff(chunk("fmt ", fmtBody())).left(12 + 8 + 10) << false;
        QTest::addRow("no channels") << riff(chunk("fmt ", fmtBody(1, 0)) + data) << false;
        QTest::addRow("too many channels") << riff(chunk("fmt ", fmtBody(1, 65)) + data) << false;
        QTest::addRow("no sample rate") << riff(chunk("fmt ", fmtBody(1, 2, 0)) + data) << false;
        QTest::addRow("format tag 0") << riff(chunk("fmt ", fmtBody(0)) + data) << false;
        QTest::addRow("block alignment 0") << riff(chunk("fmt ", fmtBody(1, 2, 44100, 0)) + data) << false;
        QTest::addRow("chunk size runs past the end")
            << riff(chunk("LIST", QByteArray(4, 'x'), 0xFFFFFFFFu) + chunk("fmt ", fmtBody())) << false;
        QTest::addRow("odd chunk padded before the format")
            << riff(chunk("junk", QByteArray(3, 'j')) + chunk("fmt ", fmtBody()) + data) << true;
    }
    void recognises() {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, wave);
        QCOMPARE(vx::platform::isRiffWave(std::span(reinterpret_cast<const std::uint8_t*>(bytes.constData()),
                                                    std::size_t(bytes.size()))),
                 wave);
    }
};

QTEST_GUILESS_MAIN(TestWaveHeader)
#include "tst_wave_header.moc"
