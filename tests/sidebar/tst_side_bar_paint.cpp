// What the four paint styles put on the screen, compared pixel by pixel at known places with the classic
// desktop colours: headers and border, the frames and highlight of the item under the mouse, the scroll
// buttons, the background gradient, and what an item without an image or a disabled one leaves out.

#include "sidebar/caption_text.h"
#include "sidebar/side_bar_edges.h"
#include "tests/sidebar/side_bar_fixture.h"

#include <QApplication>
#include <QMouseEvent>
#include <QTest>

using namespace vx;
using vx::test::BarFixture;
using vx::test::kBarColor;

// Renders a side bar through the shared fixture in each of the four paint styles and checks single
// pixels against the classic desktop colours defined below. The metatype declaration lets the
// paint style travel through QTest data columns. Each data-driven test takes a style and its
// expected colours from its _data table, builds a fresh fixture, drives the mouse with synthetic
// events, takes a picture and reads pixels at offsets from the layout's rectangles. Right and
// bottom edges are exclusive, so the last pixel of a rectangle sits at right - 1 or bottom - 1. A
// few tests call the painter, the colour mixer or the caption cutter directly instead of going
// through the fixture.
Q_DECLARE_METATYPE(vx::TsbPaintStyle)

namespace {

// The classic desktop palette that expected pixels are checked against; kXPHighlight is what
// xpHighlightColor gives for the classic face, this highlight and a white window, as the "classic"
// row of the mixing test checks.
const QColor kLight(255, 255, 255);
const QColor kMidlight(230, 228, 224);
const QColor kFace(212, 208, 200);
const QColor kDark(128, 128, 128);
const QColor kShadow(64, 64, 64);
const QColor kHighlight(10, 36, 106);
const QColor kXPHighlight(183, 191, 212);

// Sends a move with no buttons held straight to the bar, which is how the tests make a header or
// item hot without pressing it; the global position comes from the bar's own mapping.
void hover(TSideBar& bar, QPoint p) {
    QMouseEvent move(QEvent::MouseMove, p, bar.mapToGlobal(p), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(&bar, &move);
}

// Sends a bare Leave event so the bar drops whatever it shows as under the mouse.
void leave(TSideBar& bar) {
    QEvent event(QEvent::Leave);
    QApplication::sendEvent(&bar, &event);
}

QColor at(const QImage& image, QPoint p) {
    return image.pixelColor(p);
}

// Integer middle row of a rectangle, rounding down: top 10 and bottom 21 give 15.
int midY(const SideRect& r) {
    return (r.top + r.bottom) / 2;
}

} // namespace

class TestSideBarPaint : public QObject {
    Q_OBJECT

private slots:
    void headersAndBorder_data() {
        QTest::addColumn<TsbPaintStyle>("style");
        QTest::addColumn<QPoint>("point"); // from the header's top-left corner; negative x from its right
        QTest::addColumn<QColor>("color");
        // The flat styles: a sunken border around the bar, raised headers.
        for (TsbPaintStyle style : {sbpsFlat, sbpsXP, sbpsW2K}) {
            const char* name = style == sbpsFlat ? "flat" : style == sbpsXP ? "xp" : "w2k";
            // Three rows per bordered style: the header's first pixel lit, its last column (right
            // - 1) dark, and its face two pixels in.
            QTest::addRow("%s header top left", name) << style << QPoint(0, 0) << kLight;
            QTest::addRow("%s header right", name) << style << QPoint(-1, 3) << kDark;
            QTest::addRow("%s header face", name) << style << QPoint(2, 3) << kFace;
        }
        // The standard style: a button face, no border.
        QTest::addRow("standard header top left") << sbpsStandard << QPoint(0, 0) << kLight;
        // Unlike the flat styles, the standard header has a two-pixel right edge: shadow outside
        // at right - 1, dark inside at right - 2.
        QTest::addRow("standard header outer right") << sbpsStandard << QPoint(-1, 3) << kShadow;
        QTest::addRow("standard header inner right") << sbpsStandard << QPoint(-2, 3) << kDark;
        QTest::addRow("standard header face") << sbpsStandard << QPoint(3, 3) << kFace;
    }
    void headersAndBorder() {
        QFETCH(TsbPaintStyle, style);
        QFETCH(QPoint, point);
        QFETCH(QColor, color);
        BarFixture f(style);
        const QImage image = f.picture();
        const SideRect h = f.layout().headers.at(0).rect;
        // Negative x counts back from the exclusive right edge, so -1 lands on the header's last
        // column and -2 on the one before it.
        const QPoint p(point.x() >= 0 ? h.left + point.x() : h.right + point.x(), h.top + point.y());
        QCOMPARE(at(image, p), color);
        // Bordered styles draw a sunken frame around the bar, dark at its top-left pixel and light
        // on its last column; the standard style leaves both in the bar colour.
        const bool bordered = style != sbpsStandard;
        QCOMPARE(at(image, QPoint(0, 0)), bordered ? kDark : kBarColor);
        QCOMPARE(at(image, QPoint(f.bar->width() - 1, 200)), bordered ? kLight : kBarColor);
        // The items area between the items is the bar's colour.
        QCOMPARE(at(image, QPoint(f.layout().itemsRect.left + 1, f.layout().itemsRect.top + 2)), kBarColor);
    }

    void headerUnderTheMouse_data() {
        QTest::addColumn<TsbPaintStyle>("style");
        QTest::addColumn<bool>("pressed");
        QTest::addColumn<QColor>("left");
        QTest::addColumn<QColor>("right");
        QTest::addColumn<QColor>("innerRight");
        // Hot and pressed swap the header frame: hot lights the left and shadows the right with a
        // dark inner line, pressed shadows the left and lights the right with the face inside.
        QTest::addRow("flat, hot") << sbpsFlat << false << kLight << kShadow << kDark;
        QTest::addRow("flat, pressed") << sbpsFlat << true << kShadow << kLight << kFace;
        QTest::addRow("xp, hot") << sbpsXP << false << kLight << kShadow << kDark;
        // The standard style does not show the mouse over headers.
        QTest::addRow("standard, pressed") << sbpsStandard << true << kLight << kShadow << kDark;
    }
    void headerUnderTheMouse() {
        QFETCH(TsbPaintStyle, style);
        QFETCH(bool, pressed);
        QFETCH(QColor, left);
        QFETCH(QColor, right);
        QFETCH(QColor, innerRight);
        BarFixture f(style);
        TSideGroup* second = f.addGroup(QStringLiteral("Second"), 1);
        if (pressed)
            QTest::mousePress(f.bar.get(), Qt::LeftButton, {}, f.headerCentre(second));
        else
            hover(*f.bar, f.headerCentre(second));
        // HotGroup must report the new group before any pixel is read, so a wrong colour cannot
        // come from the mouse missing the header.
        QCOMPARE(f.bar->HotGroup(), second);
        const QImage image = f.picture();
        const SideRect h = f.bar->ViewInfo().HeaderLayoutOf(second)->rect;
        QCOMPARE(at(image, QPoint(h.left, midY(h))), left);
        QCOMPARE(at(image, QPoint(h.right - 1, midY(h))), right);
        QCOMPARE(at(image, QPoint(h.right - 2, midY(h))), innerRight);
    }

    void theItemUnderTheMouse_data() {
        QTest::addColumn<TsbPaintStyle>("style");
        QTest::addColumn<bool>("pressed");
        QTest::addColumn<QColor>("edge");    // at the left edge of the item's hit area
        QTest::addColumn<QColor>("farEdge"); // at its right edge
        QTest::addColumn<QColor>("inside");  // two pixels inside the left edge
        const QColor image(Qt::green);       // a frame one pixel off the image: inside is the image
        // XP frames the image margin in highlight and fills it with the mixed XP highlight, the
        // same whether hot or pressed; flat and standard draw a raised frame round the hit area,
        // which flat inverts when pressed.
        QTest::addRow("xp") << sbpsXP << false << kHighlight << kHighlight << kXPHighlight;
        QTest::addRow("xp, pressed") << sbpsXP << true << kHighlight << kHighlight << kXPHighlight;
        QTest::addRow("flat") << sbpsFlat << false << kMidlight << kShadow << image;
        QTest::addRow("flat, pressed") << sbpsFlat << true << kShadow << kMidlight << image;
        QTest::addRow("standard") << sbpsStandard << false << kMidlight << kShadow << image;
        // W2K: a band across the items area.
        QTest::addRow("w2k") << sbpsW2K << false << kMidlight << kShadow << kBarColor;
    }
    void theItemUnderTheMouse() {
        QFETCH(TsbPaintStyle, style);
        QFETCH(bool, pressed);
        QFETCH(QColor, edge);
        QFETCH(QColor, farEdge);
        QFETCH(QColor, inside);
        BarFixture f(style);
        TSideBarItem* item = f.item(1);
        if (pressed)
            QTest::mousePress(f.bar.get(), Qt::LeftButton, {}, f.imageCentre(item));
        else
            hover(*f.bar, f.imageCentre(item));
        QCOMPARE(f.bar->FocusedItem(), item);
        const ItemLayout& l = f.itemLayout(item);
        // The frame sits on the margin rectangle in XP and on the hit rectangle in every other
        // style.
        const SideRect area = style == sbpsXP ? l.imageMarginRect : l.imageHitRect;
        const int y = midY(l.imageRect);
        QImage image = f.picture();
        QCOMPARE(at(image, QPoint(area.left, y)), edge);
        QCOMPARE(at(image, QPoint(area.right - 1, y)), farEdge);
        QCOMPARE(at(image, QPoint(area.left + 2, y)), inside);
        // Whatever the style, the image's centre keeps the fixture's green, so the highlight is
        // drawn around the image and not over its middle.
        QCOMPARE(at(image, QPoint((l.imageRect.left + l.imageRect.right) / 2, y)), QColor(Qt::green));
        // In W2K the band starts at the items area's left edge rather than next to the image.
        if (style == sbpsW2K)
            QCOMPARE(area.left, f.layout().itemsRect.left);
        // Another item has nothing around it.
        const ItemLayout& other = f.itemLayout(f.item(0));
        QCOMPARE(at(image, QPoint(other.imageMarginRect.left, midY(other.imageRect))), kBarColor);
        // Gone when the mouse leaves.
        if (!pressed) {
            leave(*f.bar);
            image = f.picture();
            QCOMPARE(at(image, QPoint(area.left, y)), kBarColor);
            // Only XP's fill goes away with the mouse; in the other styles the inside pixel was
            // the image or the bar colour all along and stays so.
            QCOMPARE(at(image, QPoint(area.left + 2, y)), inside == kXPHighlight ? kBarColor : inside);
        }
    }

    void itemsWithoutImageOrDisabledGetNoFrame_data() {
        QTest::addColumn<TsbPaintStyle>("style");
        QTest::addColumn<bool>("noImage");
        // Each style is tried once with the image removed and once with the item disabled; both
        // must leave the hit area unframed even with the mouse over the image.
        QTest::addRow("xp, no image") << sbpsXP << true;
        QTest::addRow("xp, disabled") << sbpsXP << false;
        QTest::addRow("flat, no image") << sbpsFlat << true;
        QTest::addRow("flat, disabled") << sbpsFlat << false;
    }
    void itemsWithoutImageOrDisabledGetNoFrame() {
        QFETCH(TsbPaintStyle, style);
        QFETCH(bool, noImage);
        BarFixture f(style);
        TSideBarItem* item = f.item(2);
        if (noImage)
            item->SetLargeImage(-1);
        else
            item->SetEnabled(false);
        hover(*f.bar, f.imageCentre(item));
        const ItemLayout& l = f.itemLayout(item);
        const QImage image = f.picture();
        const int y = midY(l.imageRect);
        QCOMPARE(at(image, QPoint(l.imageHitRect.left, y)), kBarColor);
        if (style == sbpsXP) // no highlight around the image either
            QCOMPARE(at(image, QPoint(l.imageMarginRect.left + 2, y)), kBarColor);
        const QColor centre = at(image, QPoint((l.imageRect.left + l.imageRect.right) / 2, y));
        // A disabled item still draws its image, which the picture shows blue at the centre
        // instead of the green of enabled items.
        QCOMPARE(centre, noImage ? kBarColor : QColor(Qt::blue));
    }

    void aDisabledCaptionIsEmbossed() {
        BarFixture f(sbpsFlat);
        // A red font makes the enabled caption easy to tell apart from the frame and background
        // colours.
        f.bar->SetItemFontColor(SideColor(QColor(Qt::red)));
        TSideBarItem* item = f.item(0);
        const auto colorsOfCaption = [&] {
            const QImage image = f.picture();
            const SideRect r = f.itemLayout(item).captionRect;
            QSet<QRgb> colors;
            for (int y = r.top; y < r.bottom; ++y)
                for (int x = r.left; x < r.right; ++x)
                    colors.insert(image.pixel(x, y) & 0xffffff);
            return colors;
        };
        QVERIFY(colorsOfCaption().contains(0xff0000));
        item->SetEnabled(false);
        const QSet<QRgb> disabled = colorsOfCaption();
        // Disabled, the caption loses its own colour and is drawn in the dark and light pair of
        // embossed text.
        QVERIFY(!disabled.contains(0xff0000));
        QVERIFY(disabled.contains(kDark.rgb() & 0xffffff));
        QVERIFY(disabled.contains(kLight.rgb() & 0xffffff));
    }

    void scrollButtonsPushWhileHeld() {
        BarFixture f(sbpsXP, QSize(92, 200));
        f.bar->SetScrollDelay(100000);
        const SideRect down = f.layout().downButton;
        // At 92 by 200 the bar has a down button but no up button.
        QVERIFY(!f.bar->ViewInfo().HasUpButton());
        // Raised at rest, midlight top-left and shadow bottom-right; held, both corners turn dark,
        // and release restores the raised look.
        QCOMPARE(at(f.picture(), QPoint(down.left, down.top)), kMidlight);
        QCOMPARE(at(f.picture(), QPoint(down.right - 1, down.bottom - 1)), kShadow);
        const QPoint centre((down.left + down.right) / 2, (down.top + down.bottom) / 2);
        QTest::mousePress(f.bar.get(), Qt::LeftButton, {}, centre);
        QCOMPARE(at(f.picture(), QPoint(down.left, down.top)), kDark);
        QCOMPARE(at(f.picture(), QPoint(down.right - 1, down.bottom - 1)), kDark);
        QTest::mouseRelease(f.bar.get(), Qt::LeftButton, {}, centre);
        QCOMPARE(at(f.picture(), QPoint(down.left, down.top)), kMidlight);
        // The arrow points down: its wide row above its narrow one.
        const QImage image = f.picture();
        const int cx = (down.left + down.right) / 2;
        const int cy = (down.top + down.bottom) / 2;
        // Three pixels left of centre are black two rows up but face one row down, while the
        // centre column is still black there, so the arrow narrows going down.
        QCOMPARE(at(image, QPoint(cx - 3, cy - 2)), QColor(Qt::black));
        QCOMPARE(at(image, QPoint(cx - 3, cy + 1)), kFace);
        QCOMPARE(at(image, QPoint(cx, cy + 1)), QColor(Qt::black));
    }

    void theGradientRisesInBands_data() {
        QTest::addColumn<bool>("horizontal");
        QTest::addColumn<int>("position");
        QTest::addColumn<int>("gray");
        // Black to white over 256 pixels in bands of 2: each band 255 / 128 lighter, rounded half to even.
        QTest::addRow("first band") << true << 0 << 0;
        // Pixel 2 opens band 1: 255 / 128 ≈ 1.99 rounds to 2, and pixel 3 stays in that same band.
        QTest::addRow("second band") << true << 2 << 2;
        QTest::addRow("second band, second line") << true << 3 << 2;
        QTest::addRow("sixth band") << true << 10 << 10;
        // Half way is band 64: 64 × 255 / 128 = 127.5, which rounds half to even to 128.
        QTest::addRow("half way") << true << 128 << 128;
        // Pixel 255 sits in band 127: 127 × 255 / 128 ≈ 252.996, so 253.
        QTest::addRow("last band") << true << 255 << 253;
        // A vertical fill varies along x instead; pixel 11 is in band 5, and 5 × 255 / 128 ≈ 9.96
        // gives 10.
        QTest::addRow("across, sixth band") << false << 11 << 10;
    }
    void theGradientRisesInBands() {
        QFETCH(bool, horizontal);
        QFETCH(int, position);
        QFETCH(int, gray);
        TSideBar bar;
        bar.SetPaintStyle(sbpsStandard);
        // The standard style has no border and hidden groups draw no headers, so the pixels read
        // here belong to the gradient.
        bar.SetShowGroups(false);
        bar.resize(horizontal ? QSize(40, 256) : QSize(256, 40));
        bar.BkGround().SetBeginColor(SideColor(QColor(Qt::black)));
        bar.BkGround().SetEndColor(SideColor(QColor(Qt::white)));
        bar.BkGround().SetFillStyle(horizontal ? bfsHorz : bfsVert);
        bar.BkGround().SetStep(0); // ignored
        // Step 0 is not taken: the step reads back as 2, the band width the data rows assume.
        QCOMPARE(bar.BkGround().Step(), 2);
        QImage image(bar.size(), QImage::Format_RGB32);
        QPainter painter(&image);
        // The painter draws straight into an image of the bar's size over the whole bar rectangle,
        // without showing the widget.
        bar.Painter().paintContent(painter, QRegion(bar.rect()));
        painter.end();
        const QPoint p = horizontal ? QPoint(20, position) : QPoint(position, 20);
        QCOMPARE(at(image, p), QColor(gray, gray, gray));
    }

    void aPictureIsTiledFromTheBarsCorner() {
        BarFixture f(sbpsFlat);
        // A 2×2 tile of four different colours makes the tiling origin visible: each pixel must
        // match the tile at its bar coordinates modulo 2.
        QImage tile(2, 2, QImage::Format_RGB32);
        tile.setPixelColor(0, 0, Qt::red);
        tile.setPixelColor(1, 0, Qt::green);
        tile.setPixelColor(0, 1, Qt::blue);
        tile.setPixelColor(1, 1, Qt::yellow);
        f.bar->SetBkPicture(QPixmap::fromImage(tile));
        const QImage image = f.picture();
        const auto expected = [&](int x, int y) {
            return tile.pixelColor(x % 2, y % 2);
        };
        const SideRect items = f.layout().itemsRect;
        // Points one apart in x and y inside the items area check both tile columns and both rows
        // against bar-relative coordinates.
        for (const QPoint p : {QPoint(items.left, items.top + 1), QPoint(items.left + 1, items.top + 2)})
            QCOMPARE(at(image, p), expected(p.x(), p.y()));
        // Pieces filled on their own, like the ring around an image, match their neighbours.
        const SideRect ring = f.itemLayout(f.item(1)).imageMarginRect;
        for (const QPoint p :
             {QPoint(ring.left, ring.top), QPoint(ring.left + 1, ring.top), QPoint(ring.left, ring.top + 1)})
            QCOMPARE(at(image, p), expected(p.x(), p.y()));
    }

    void aBarOfNoSizePaintsNothing() {
        TSideBar bar;
        // A bar of zero size with a gradient and one item is painted into a one-pixel region; the
        // test passes if painting returns and the view info is still valid.
        bar.resize(0, 0);
        bar.BkGround().SetFillStyle(bfsVert);
        bar.BkGround().SetEndColor(SideColor(QColor(Qt::white)));
        bar.Groups().Add()->Items().Add();
        QImage image(1, 1, QImage::Format_RGB32);
        QPainter painter(&image);
        bar.Painter().paintContent(painter, QRegion(0, 0, 1, 1));
        QVERIFY(bar.ViewInfo().Valid());
    }

    void xpHighlightMixesTheDesktopColours_data() {
        QTest::addColumn<QColor>("face");
        QTest::addColumn<QColor>("highlight");
        QTest::addColumn<QColor>("window");
        QTest::addColumn<QColor>("mixed");
        // The classic face, highlight and white window mix to the XP highlight used by the item
        // tests.
        QTest::addRow("classic") << QColor(212, 208, 200) << kHighlight << QColor(Qt::white) << kXPHighlight;
        // A black or white face leaves the highlight as it is, and the last two rows expect pure
        // white and pure black when highlight and window agree.
        QTest::addRow("black face") << QColor(Qt::black) << kHighlight << QColor(Qt::white) << kHighlight;
        QTest::addRow("white face") << QColor(Qt::white) << kHighlight << QColor(Qt::white) << kHighlight;
        QTest::addRow("clamped") << QColor(1, 1, 1) << QColor(Qt::white) << QColor(Qt::white)
                                 << QColor(Qt::white);
        QTest::addRow("dark") << QColor(200, 200, 200) << QColor(Qt::black) << QColor(Qt::black)
                              << QColor(Qt::black);
    }
    void xpHighlightMixesTheDesktopColours() {
        QFETCH(QColor, face);
        QFETCH(QColor, highlight);
        QFETCH(QColor, window);
        QFETCH(QColor, mixed);
        QCOMPARE(xpHighlightColor(face, highlight, window), mixed);
    }

    void longHeaderCaptionsAreCutWithoutAnEllipsis() {
        QFont font;
        font.setPixelSize(13);
        const QFontMetrics metrics(font);
        const QString caption = QStringLiteral("A caption much wider than any header");
        // The cut is the longest prefix that fits: it starts the caption, fits in 60 pixels, and
        // one more character would not fit.
        const QString cut = cutCaption(caption, 60, metrics);
        QVERIFY(caption.startsWith(cut));
        QVERIFY(metrics.horizontalAdvance(cut) <= 60);
        QVERIFY(metrics.horizontalAdvance(caption.left(cut.size() + 1)) > 60);
        // A caption that already fits comes back whole, and a width of zero gives an empty string.
        QCOMPARE(cutCaption(QStringLiteral("Short"), 60, metrics), QStringLiteral("Short"));
        QCOMPARE(cutCaption(caption, 0, metrics), QString());
    }
};

QTEST_MAIN(TestSideBarPaint)
#include "tst_side_bar_paint.moc"
