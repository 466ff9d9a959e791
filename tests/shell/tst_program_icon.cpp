// The program's icon files in data/icons are what the drawing code paints: the 48-pixel picture the
// version block carries (the About box and the error reporter show it) and the set of sizes a desktop's
// icon theme takes for the desktop entry. Run with VX_WRITE_ICONS=1 to write them anew after a change
// of the drawing.

#include "shell/program_icon.h"

#include <QDir>
#include <QImage>
#include <QTest>

#include <cstdlib>

using namespace vx;

namespace {

QString iconFolder() {
    return QStringLiteral(VX_ICON_FOLDER);
}

// The largest difference of a colour channel, alpha included, between two pictures of one size.
int largestDifference(const QImage& a, const QImage& b) {
    int largest = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            largest = std::max({largest, std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                                std::abs(qBlue(p) - qBlue(q)), std::abs(qAlpha(p) - qAlpha(q))});
        }
    return largest;
}

} // namespace

class TestProgramIcon : public QObject {
    Q_OBJECT

private slots:
    void iconFilesAreTheDrawing_data() {
        QTest::addColumn<QString>("file");
        QTest::addColumn<int>("size");
        QTest::addRow("version block") << u"vexaro.png"_qs << 48;
        for (const QSize& size : programIconSizes()) {
            const QString name = u"%1x%1"_qs.arg(size.width());
            QTest::addRow("%s", qPrintable(name))
                << u"hicolor/"_qs + name + u"/apps/vexaro.png"_qs << size.width();
        }
    }
    void iconFilesAreTheDrawing() {
        QFETCH(QString, file);
        QFETCH(int, size);
        const QString path = iconFolder() + u'/' + file;
        const QImage drawn =
            programIcon().pixmap(size, size).toImage().convertToFormat(QImage::Format_ARGB32);
        QCOMPARE(drawn.size(), QSize(size, size));
        if (qEnvironmentVariableIntValue("VX_WRITE_ICONS") == 1) {
            QVERIFY(QDir().mkpath(QFileInfo(path).path()));
            QVERIFY(drawn.save(path, "PNG"));
        }
        const QImage stored(path);
        QVERIFY2(!stored.isNull(), qPrintable(path));
        QCOMPARE(stored.size(), drawn.size());
        // Antialiasing may round a shade differently elsewhere; a changed drawing differs by far more.
        QVERIFY2(largestDifference(stored.convertToFormat(QImage::Format_ARGB32), drawn) <= 8,
                 qPrintable(path + u" is not the drawing: run the test with VX_WRITE_ICONS=1"_qs));
    }

    // Each picture keeps its colour at the smallest size too, so a panel shows which state it is.
    void picturesStayApartWhenSmall() {
        const auto meanColour = [](IconPicture picture) {
            const QImage image = programIcon(picture).pixmap(16, 16).toImage();
            long r = 0, g = 0, b = 0, n = 0;
            for (int y = 0; y < image.height(); ++y)
                for (int x = 0; x < image.width(); ++x)
                    if (const QRgb p = image.pixel(x, y); qAlpha(p) > 200) {
                        r += qRed(p), g += qGreen(p), b += qBlue(p), ++n;
                    }
            return QColor(int(r / n), int(g / n), int(b / n));
        };
        const QColor normal = meanColour(IconPicture::Normal), running = meanColour(IconPicture::Running),
                     disabled = meanColour(IconPicture::Disabled);
        QVERIFY(normal.blue() > normal.red() + 60);
        QVERIFY(running.green() > running.red() + 60 && running.green() > running.blue() + 40);
        QVERIFY(disabled.hsvSaturation() < normal.hsvSaturation() / 2);
    }
};

QTEST_MAIN(TestProgramIcon)
#include "tst_program_icon.moc"
