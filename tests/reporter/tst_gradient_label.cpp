// The gradient header label: its bands and their dithering with a random source of the test's own,
// the flat fill of fewer than two steps, and what its paint leaves out or greys.

#include "reporter/gradient_label.h"

#include <QApplication>
#include <QEnterEvent>
#include <QPainter>
#include <QTest>

using namespace vx::reporter;

namespace {

// The first and one-past-last pixel of band i.
std::pair<int, int> band(int extent, int steps, int i) {
    return {extent * i / steps, extent * (i + 1) / steps};
}

} // namespace

class TestGradientLabel : public QObject {
    Q_OBJECT

private slots:
    void bands_data() {
        QTest::addColumn<int>("style");
        QTest::addColumn<QSize>("size");
        QTest::addRow("left") << int(TGradientStyle::gsLeft) << QSize(459, 32);
        QTest::addRow("right") << int(TGradientStyle::gsRight) << QSize(459, 32);
        QTest::addRow("top") << int(TGradientStyle::gsTop) << QSize(40, 300);
        QTest::addRow("bottom") << int(TGradientStyle::gsBottom) << QSize(40, 300);
    }
    // The header of the information window: 64 bands from black to 15714208 (A0 C7 EF).
    void bands() {
        QFETCH(int, style);
        QFETCH(QSize, size);
        GradientParams params;
        params.startColor = Qt::black;
        params.endColor = colorFromValue(15714208);
        params.colorSteps = 64;
        params.dithered = false;
        params.style = static_cast<TGradientStyle>(style);
        QCOMPARE(params.endColor, QColor(0xA0, 0xC7, 0xEF));
        const QImage image = paintGradient(size, params, [](int) { return 0; });
        const bool across = style <= int(TGradientStyle::gsRight);
        const bool forward = style == int(TGradientStyle::gsLeft) || style == int(TGradientStyle::gsTop);
        const auto colors = gradientColors(forward ? params.startColor : params.endColor,
                                           forward ? params.endColor : params.startColor, 64);
        QCOMPARE(colors.front(), forward ? QColor(Qt::black) : params.endColor);
        QCOMPARE(colors.back(), forward ? params.endColor : QColor(Qt::black));
        const int extent = across ? size.width() : size.height();
        for (int i = 0; i < 64; ++i) {
            const auto [from, to] = band(extent, 64, i);
            for (const int at : {from, to - 1}) {
                const QColor pixel =
                    across ? image.pixelColor(at, size.height() - 1) : image.pixelColor(0, at);
                QVERIFY2(pixel == colors[std::size_t(i)], qPrintable(u"band %1 at %2"_qs.arg(i).arg(at)));
            }
        }
    }

    // Dithering puts pixels of each band's predecessor into its start, in the first 16 rows, and copies
    // that strip down the label.
    void dithering() {
        GradientParams params;
        params.startColor = Qt::black;
        params.endColor = Qt::white;
        params.colorSteps = 4;
        params.dithered = true;
        // The k-th pixel lands k - 1 into the band: the first n pixels of the band.
        const QImage image = paintGradient({90, 40}, params, [](int k) { return k - 1; });
        const auto colors = gradientColors(Qt::black, Qt::white, 4);
        const int n = 90 / 3;
        for (int i = 1; i < 4; ++i) {
            const auto [from, to] = band(90, 4, i);
            for (const int row : {0, 15, 16, 31, 39}) {
                QCOMPARE(image.pixelColor(from, row), colors[std::size_t(i - 1)]);
                QCOMPARE(image.pixelColor(std::min(from + n, to) - 1, row), colors[std::size_t(i - 1)]);
            }
            if (from + n < to)
                QCOMPARE(image.pixelColor(from + n, 5), colors[std::size_t(i)]);
        }
        // A label lower than the strip: dithered all the way down, nothing to copy.
        const QImage low = paintGradient({90, 8}, params, [](int k) { return k - 1; });
        QCOMPARE(low.pixelColor(band(90, 4, 1).first, 7), colors[0]);
        // Narrower than the strip with the bands down: the strip is the whole width.
        params.style = TGradientStyle::gsTop;
        const QImage narrow = paintGradient({8, 90}, params, [](int k) { return k - 1; });
        QCOMPARE(narrow.pixelColor(7, band(90, 4, 2).first), colors[1]);
    }

    void fewerThanTwoStepsIsAFlatFill_data() {
        QTest::addColumn<int>("steps");
        QTest::addRow("none") << 0;
        QTest::addRow("one") << 1;
    }
    void fewerThanTwoStepsIsAFlatFill() {
        QFETCH(int, steps);
        GradientParams params;
        params.startColor = QColor(10, 20, 30);
        params.endColor = Qt::white;
        params.colorSteps = steps;
        const QImage image = paintGradient({50, 20}, params, [](int) { return 0; });
        for (int x = 0; x < 50; x += 7)
            QCOMPARE(image.pixelColor(x, 10), params.startColor);
    }

    // Less room than the first character: no caption. A disabled label greys its glyph.
    void whatThePaintLeavesOut() {
        TGradientLabel label;
        label.Gradient().setEnabled(false);
        label.setColor(Qt::white);
        label.setBevelOuter(TPanelBevel::bvNone);
        label.setCaption(u"Wide caption"_qs);
        label.resize(30, 24);
        label.setMargin(25);
        QImage shot = label.grab().toImage();
        for (int y = 0; y < shot.height(); ++y)
            for (int x = 0; x < shot.width(); ++x)
                QVERIFY2(shot.pixelColor(x, y) == QColor(Qt::white), qPrintable(u"%1,%2"_qs.arg(x).arg(y)));

        QImage glyph(8, 8, QImage::Format_RGB32);
        glyph.fill(QColor(200, 20, 20));
        glyph.setPixelColor(0, 7, QColor(0x80, 0x80, 0x00)); // its transparent colour
        label.setCaption({});
        label.resize(60, 24);
        label.Glyph().setBitmap(glyph);
        QCOMPARE(label.Glyph().AlphaColor(), QColor(0x80, 0x80, 0x00));
        const QRect at = label.computeLayout().glyph;
        QCOMPARE(at, QRect(5, 8, 8, 8));
        QCOMPARE(label.grab().toImage().pixelColor(at.center()), QColor(200, 20, 20));
        QCOMPARE(label.grab().toImage().pixelColor(at.bottomLeft()), QColor(Qt::white)); // transparent
        label.setEnabled(false);
        const QColor grey = label.grab().toImage().pixelColor(at.center());
        QCOMPARE(grey, QColor(80, 80, 80));
    }

    void hotTrackingAndVersion() {
        TGradientLabel label;
        label.setCaption(u"Faultpost"_qs);
        label.setFontColor(Qt::white);
        label.setHotTrack(true);
        label.show();
        QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
        QApplication::sendEvent(&label, &enter);
        QCOMPARE(label.FontColor(), label.HotTrackColor());
        QEvent leave(QEvent::Leave);
        QApplication::sendEvent(&label, &leave);
        QCOMPARE(label.FontColor(), QColor(Qt::white));
        label.setVersion(u"2.0"_qs);
        QCOMPARE(label.Version(), u"Version 1.05e-Build 1129"_qs);
    }
};

QTEST_MAIN(TestGradientLabel)
#include "tst_gradient_label.moc"
