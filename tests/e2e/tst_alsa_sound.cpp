// Wave playback through the real sound stack. ALSA's default device is pointed, through ALSA's own
// configuration, at a file that records the samples it is given, so the test hears exactly what was
// played; a device that does not exist stands for a machine without sound. The bell is read back as
// the X server's bell notification.

// Qt first: Xlib's macros (Bool, Status) break Qt headers included after it.
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include "platform/sound.h"
#include "tests/e2e/support/x_session.h"

#include <X11/XKBlib.h>

#include <sys/stat.h>

using namespace vx;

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

QByteArray wave(std::uint16_t channels, std::uint32_t rate, std::uint16_t bits, const QByteArray& samples) {
    const std::uint16_t align = std::uint16_t(channels * bits / 8);
    const QByteArray format =
        le16(1) + le16(channels) + le32(rate) + le32(rate * align) + le16(align) + le16(bits);
    const QByteArray body =
        "WAVEfmt " + le32(16) + format + "data" + le32(std::uint32_t(samples.size())) + samples;
    return "RIFF" + le32(std::uint32_t(body.size())) + body;
}

// 16-bit stereo: a ramp in each channel, so any lost, doubled or swapped sample shows.
QByteArray stereoRamp(int frames) {
    QByteArray samples;
    for (int i = 0; i < frames; ++i)
        samples += le16(std::uint16_t(i * 7)) + le16(std::uint16_t(-i * 5));
    return samples;
}

} // namespace

class TestAlsaSound : public QObject {
    Q_OBJECT
    std::unique_ptr<test::XSession> session;
    QTemporaryDir temp;
    QString recording;
    int configs = 0;

    QString writeFile(const QString& name, const QByteArray& bytes) {
        const QString path = temp.filePath(name);
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
            return {};
        return path;
    }

    // Points ALSA's default device at the given definition. ALSA reloads its configuration when the
    // list of files changes, not when a file is rewritten within the same second: a new name each time.
    void useDevice(const QByteArray& definition) {
        const QString config = writeFile(QStringLiteral("alsa%1.conf").arg(++configs),
                                         "<confdir:alsa.conf>\npcm.!default " + definition + "\n");
        qputenv("ALSA_CONFIG_PATH", config.toLocal8Bit());
    }
    void useRecordingDevice() {
        QFile::remove(recording);
        useDevice("{ type file slave.pcm \"null\" file \"" + recording.toLocal8Bit() + "\" format \"raw\" }");
    }
    QByteArray recorded() const {
        QFile file(recording);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

private slots:
    void initTestCase() {
        QVERIFY(temp.isValid());
        recording = temp.filePath(QStringLiteral("played.raw"));
        session = std::make_unique<test::XSession>(false);
        QVERIFY2(session->ok(), qPrintable(session->error()));
    }

    void playsEveryFrameOfTheWave_data() {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QByteArray>("played"); // 16-bit samples as the device receives them
        const QByteArray ramp = stereoRamp(3000);
        QTest::addRow("16-bit stereo") << wave(2, 22050, 16, ramp) << ramp;
        // 8-bit samples are unsigned around 0x80; the device gets them as signed 16-bit values.
        QTest::addRow("8-bit mono") << wave(1, 8000, 8, QByteArray("\x80\xff\x00\x81", 4))
                                    << le16(0) + le16(0x7f00) + le16(0x8000) + le16(0x0100);
    }
    void playsEveryFrameOfTheWave() {
        QFETCH(QByteArray, file);
        QFETCH(QByteArray, played);
        const QString path = writeFile(QStringLiteral("sound.wav"), file);
        useRecordingDevice();
        QVERIFY(platform::sound().playWave(path.toStdString(), true));
        QCOMPARE(recorded(), played); // all of it, before playWave returned

        useRecordingDevice();
        QVERIFY(platform::sound().playWave(path.toStdString(), false));
        QVERIFY(test::waitFor([&] { return recorded().size() == played.size(); }, 5000));
        QCOMPARE(recorded(), played);
    }

    void refusesWhatIsNotAWave_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("wait");
        const QString text = writeFile(QStringLiteral("notes.wav"), "This is a text file.\n");
        const QString empty = writeFile(QStringLiteral("empty.wav"), QByteArray());
        const QString aiff = writeFile(QStringLiteral("sound.aiff"), "FORM" + le32(4) + "AIFF");
        const QString fifo = temp.filePath(QStringLiteral("pipe.wav"));
        QCOMPARE(mkfifo(fifo.toLocal8Bit().constData(), 0600), 0); // opening it for reading would block
        for (bool wait : {true, false}) {
            const char* mode = wait ? "waiting" : "not waiting";
            QTest::addRow("text file, %s", mode) << text << wait;
            QTest::addRow("empty file, %s", mode) << empty << wait;
            QTest::addRow("AIFF sound, %s", mode) << aiff << wait;
            QTest::addRow("directory, %s", mode) << temp.path() << wait;
            QTest::addRow("named pipe, %s", mode) << fifo << wait;
            QTest::addRow("missing file, %s", mode) << temp.filePath(QStringLiteral("missing.wav")) << wait;
            QTest::addRow("empty name, %s", mode) << QString() << wait;
        }
    }
    void refusesWhatIsNotAWave() {
        QFETCH(QString, path);
        QFETCH(bool, wait);
        useRecordingDevice();
        QVERIFY(!platform::sound().playWave(path.toStdString(), wait));
        QVERIFY(!QFile::exists(recording)); // the device was never opened
    }

    void failsCleanlyWithoutASoundDevice() {
        const QString path = writeFile(QStringLiteral("sound.wav"), wave(2, 22050, 16, stereoRamp(100)));
        useDevice("{ type hw card 31 }");
        QVERIFY(!platform::sound().playWave(path.toStdString(), true));
        QVERIFY(!platform::sound().playWave(path.toStdString(), false));
    }

    void beepRingsTheXBell() {
        Display* probe = XOpenDisplay(nullptr);
        QVERIFY(probe);
        int opcode = 0, event = 0, error = 0, major = XkbMajorVersion, minor = XkbMinorVersion;
        QVERIFY(XkbQueryExtension(probe, &opcode, &event, &error, &major, &minor));
        XkbSelectEvents(probe, XkbUseCoreKbd, XkbBellNotifyMask, XkbBellNotifyMask);
        XSync(probe, False);
        platform::sound().beep();
        const bool rang = test::waitFor(
            [&] {
                while (XPending(probe) > 0) {
                    XEvent e;
                    XNextEvent(probe, &e);
                    if (e.type == event && reinterpret_cast<XkbAnyEvent*>(&e)->xkb_type == XkbBellNotify)
                        return true;
                }
                return false;
            },
            5000);
        XCloseDisplay(probe);
        QVERIFY(rang);
    }
};

QTEST_GUILESS_MAIN(TestAlsaSound)
#include "tst_alsa_sound.moc"
