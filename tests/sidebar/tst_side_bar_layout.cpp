// The side bar's geometry as pure functions: the main window's bar worked through by hand, the bar and
// header metrics of the four styles, stacked headers, scroll buttons, small icons and the hit tests of
// clicks and drops. Captions are measured by a stand-in font of 6 x 13 pixels per character, and by the
// real font where wrapping is the point.

#include "sidebar/caption_text.h"
#include "sidebar/side_bar_layout.h"

#include <QFontMetrics>
#include <QTest>

using namespace vx;

// Declared as metatypes so that they can be data columns and be read with QFETCH.
Q_DECLARE_METATYPE(vx::SideRect)
Q_DECLARE_METATYPE(vx::TsbPaintStyle)

namespace {

constexpr int kCharWidth = 6;
constexpr int kLineHeight = 13;

// An empty caption gives the full width and no height; a small-icon caption always gets one line
// at its own width; a large-icon caption wider than the area takes the full width and ceil(natural
// / width) lines, e.g. 22 characters = 132 px in 88 gives (132 + 87) / 88 = 2 lines, 26 pixels.
QSize fixedMeasure(const QString& caption, int width, TSideGroupIconType type) {
    if (caption.isEmpty())
        return {width, 0};
    const int natural = static_cast<int>(caption.size()) * kCharWidth;
    if (type == sgSmallIcon || natural <= width)
        return {natural, kLineHeight};
    return {width, (natural + width - 1) / width * kLineHeight};
}

// The main window's bar: XP, one large-icon group, 92 x 412, 32 x 32 images, 13-pixel fonts.
LayoutInput mainWindowBar(int itemCount = 5) {
    LayoutInput in;
    in.style = sbpsXP;
    in.client = QSize(92, 412);
    in.groupVisible = {true};
    in.activeGroup = 0;
    for (int i = 0; i < itemCount; ++i)
        in.captions.push_back(QStringLiteral("Item %1").arg(i));
    return in;
}

// Groups g0..g(n-1), all visible, the active one given, each with `items` one-line captions.
LayoutInput groups(TsbPaintStyle style, int count, int active, int items, QSize client = QSize(150, 400)) {
    LayoutInput in;
    in.style = style;
    in.client = client;
    in.groupVisible.assign(static_cast<std::size_t>(count), true);
    in.activeGroup = active;
    for (int i = 0; i < items; ++i)
        in.captions.push_back(QStringLiteral("Item"));
    return in;
}

QString describe(const SideRect& r) {
    return QStringLiteral("(%1, %2, %3, %4)").arg(r.left).arg(r.top).arg(r.right).arg(r.bottom);
}

} // namespace

namespace QTest {
template <>
char* toString(const SideRect& r) {
    // Lets failed QCOMPARE checks of SideRect print the four edges; QTest frees the returned
    // string with delete[], so it is copied with qstrdup.
    return qstrdup(qPrintable(describe(r)));
}
} // namespace QTest

class TestSideBarLayout : public QObject {
    Q_OBJECT

private slots:
    void theMainWindowsBarAsWorkedOut() {
        const SideBarLayout l = calculateLayout(mainWindowBar(), fixedMeasure);
        // The bar is inset by one pixel from the 92 x 412 client; under the 21-pixel header the
        // items area is inset one more pixel at each side and at the bottom.
        QCOMPARE(l.barRect, (SideRect{1, 1, 91, 411}));
        QCOMPARE(l.headerHeight, 21);
        QCOMPARE(l.headers.size(), std::size_t(1));
        QCOMPARE(l.headers[0].rect, (SideRect{1, 1, 91, 22}));
        QCOMPARE(l.itemsRect, (SideRect{2, 22, 90, 410}));
        const ItemLayout& first = l.items.at(0);
        // The 32-pixel image is centred in the 88-pixel area: 2 + (88 - 32) / 2 = 30; its top is
        // 22 + 7 + 7 = 36.
        QCOMPARE(first.imageRect, (SideRect{30, 36, 62, 68}));
        // The image's hit area reaches five pixels past the image on every side.
        QCOMPARE(first.imageHitRect, (SideRect{25, 31, 67, 73}));
        // The caption starts seven pixels below the image (68 + 7) and is one 13-pixel line,
        // ending at 88, which is also the item's bottom.
        QCOMPARE(first.captionRect.top, 75);
        QCOMPARE(first.captionRect.bottom, 88);
        QCOMPARE(first.bottom, 88);
        // The caption's hit area starts at the image's bottom, so the gap between image and
        // caption still counts as the item.
        QCOMPARE(first.captionHitRect.top, 68);
        // The next item is laid at Y1 = 88 + 7 = 95: its image 7 pixels lower.
        QCOMPARE(l.items.at(1).imageRect.top, 95 + 7);
        // All five fit: no scroll buttons.
        QCOMPARE(l.items.size(), std::size_t(5));
        QVERIFY(!l.hasUpButton());
        QVERIFY(!l.hasDownButton());
        // The caption is centred in the items area.
        const int width = QStringLiteral("Item 0").size() * kCharWidth;
        // 2 + (88 - 36) / 2 = 28.
        QCOMPARE(first.captionRect.left, 2 + (88 - width) / 2);
    }

    void barRectAndHeaderHeightOfEachStyle_data() {
        QTest::addColumn<TsbPaintStyle>("style");
        QTest::addColumn<bool>("showGroups");
        QTest::addColumn<int>("offset");
        QTest::addColumn<SideRect>("bar");
        QTest::addColumn<int>("headerHeight");
        // For a 100 x 200 client and a 13-pixel font, each row checks the bar rectangle and the
        // header height; only the W2K and XP-without-groups rows pass a non-zero offset.
        QTest::addRow("standard") << sbpsStandard << true << 0 << SideRect{1, 2, 99, 200} << 4 + 13;
        // Without shown groups the standard style's bar takes the whole client.
        QTest::addRow("standard without groups")
            << sbpsStandard << false << 0 << SideRect{0, 0, 100, 200} << 17;
        QTest::addRow("flat") << sbpsFlat << true << 0 << SideRect{1, 1, 99, 200} << 8 + 13;
        QTest::addRow("flat without groups") << sbpsFlat << false << 0 << SideRect{1, 0, 99, 200} << 21;
        QTest::addRow("w2k, offset 3") << sbpsW2K << true << 3 << SideRect{1, 1, 99, 200} << 6 + 13;
        QTest::addRow("xp") << sbpsXP << true << 0 << SideRect{1, 1, 99, 199} << 21;
        QTest::addRow("xp without groups") << sbpsXP << false << 9 << SideRect{1, 0, 99, 200} << 18 + 13;
    }
    void barRectAndHeaderHeightOfEachStyle() {
        QFETCH(TsbPaintStyle, style);
        QFETCH(bool, showGroups);
        QFETCH(int, offset);
        QFETCH(SideRect, bar);
        QFETCH(int, headerHeight);
        QCOMPARE(barRectOf(style, QSize(100, 200), showGroups), bar);
        QCOMPARE(groupHeaderHeight(style, offset, 13), headerHeight);
    }

    void headersStackAboveAndBelowTheActiveGroup_data() {
        QTest::addColumn<TsbPaintStyle>("style");
        QTest::addColumn<int>("spacing");
        QTest::addRow("flat") << sbpsFlat << 1;
        QTest::addRow("xp") << sbpsXP << 0;
    }
    void headersStackAboveAndBelowTheActiveGroup() {
        QFETCH(TsbPaintStyle, style);
        QFETCH(int, spacing);
        // Five groups, the second hidden, the third active.
        LayoutInput in = groups(style, 5, 2, 3);
        // Group 1 is hidden and gets no header, so five groups make four headers.
        in.groupVisible[1] = false;
        const SideBarLayout l = calculateLayout(in, fixedMeasure);
        const int h = 21;
        const SideRect bar = l.barRect;
        QCOMPARE(l.headers.size(), std::size_t(4));
        QCOMPARE(l.headers[0].group, 0);
        // Visible groups up to the active one stack down from the bar's top; the flat style leaves
        // one pixel between headers, XP none.
        QCOMPARE(l.headers[0].rect, (SideRect{bar.left, bar.top, bar.right, bar.top + h}));
        QCOMPARE(l.headers[1].group, 2);
        QCOMPARE(l.headers[1].rect.top, bar.top + h + spacing);
        // Below the items: the last group at the very bottom, then upward.
        QCOMPARE(l.headers[2].group, 4);
        QCOMPARE(l.headers[2].rect, (SideRect{bar.left, bar.bottom - h, bar.right, bar.bottom}));
        QCOMPARE(l.headers[3].group, 3);
        QCOMPARE(l.headers[3].rect.bottom, bar.bottom - h - spacing);
        // The items area lies between the active group's header and the first header below it,
        // inset one pixel at each side.
        QCOMPARE(l.itemsRect,
                 (SideRect{bar.left + 1, l.headers[1].rect.bottom, bar.right - 1, l.headers[3].rect.top}));
    }

    void withoutShownGroupsTheItemsStartAtTheTop() {
        LayoutInput in = groups(sbpsFlat, 2, 0, 2);
        in.showGroups = false;
        const SideBarLayout l = calculateLayout(in, fixedMeasure);
        QVERIFY(l.headers.empty());
        // Without headers the items area begins one pixel down, and no point hits a header.
        QCOMPARE(l.itemsRect.top, 1);
        QCOMPARE(headerAt(l, QPoint(50, 5)), -1);
        QCOMPARE(l.items.size(), std::size_t(2));
        // Without an active group nothing is laid out at all.
        in.activeGroup = -1;
        const SideBarLayout none = calculateLayout(in, fixedMeasure);
        QVERIFY(none.headers.empty() && none.items.empty());
    }

    void scrollButtonsShowWhatIsHidden_data() {
        QTest::addColumn<int>("items");
        QTest::addColumn<int>("topIndex");
        QTest::addColumn<bool>("up");
        QTest::addColumn<bool>("down");
        QTest::addColumn<bool>("lastCutOff");
        // Items start every 7 + 7 + 32 + 7 + 13 = 66 pixels from y 22 of an area ending at 389: five fit,
        // the sixth is cut off.
        QTest::addRow("all fit") << 5 << 0 << false << false << false;
        // The sixth item starts at 22 + 5 * 66 = 352, above 389, so it is laid out cut off and a
        // down button shows.
        QTest::addRow("the last one cut off") << 6 << 0 << false << true << true;
        QTest::addRow("more below") << 12 << 0 << false << true << true;
        // Scrolled to index 3, three items are hidden above and some below, so both buttons show;
        // the first laid-out item is always the top index.
        QTest::addRow("scrolled to the middle") << 12 << 3 << true << true << true;
        // At index 11 only the last item remains, it fits, and nothing is hidden below.
        QTest::addRow("scrolled to the last") << 12 << 11 << true << false << false;
    }
    void scrollButtonsShowWhatIsHidden() {
        QFETCH(int, items);
        QFETCH(int, topIndex);
        QFETCH(bool, up);
        QFETCH(bool, down);
        QFETCH(bool, lastCutOff);
        LayoutInput in = groups(sbpsFlat, 1, 0, items, QSize(150, 390));
        in.topIndex = topIndex;
        const SideBarLayout l = calculateLayout(in, fixedMeasure);
        QCOMPARE(l.hasUpButton(), up);
        QCOMPARE(l.hasDownButton(), down);
        QCOMPARE(l.items.back().cutOff, lastCutOff);
        QCOMPARE(l.items.front().item, topIndex);
        const SideRect& r = l.itemsRect;
        if (up)
            QCOMPARE(l.upButton, (SideRect{r.right - 16 - 7, r.top + 7, r.right - 7, r.top + 16 + 7}));
        if (down)
            QCOMPARE(l.downButton,
                     (SideRect{r.right - 16 - 7, r.bottom - 16 - 7, r.right - 7, r.bottom - 7}));
        // Only items that start above the bottom of the items area are laid out.
        for (const ItemLayout& item : l.items)
            QVERIFY(item.imageRect.top - 7 < r.bottom);
    }

    void captionsThatWrapMakeTheirItemTaller() {
        LayoutInput in = mainWindowBar(2);
        in.captions[0] = QStringLiteral("Capture Keystrokes now"); // 132 pixels in an 88-pixel area
        const SideBarLayout l = calculateLayout(in, fixedMeasure);
        // Two lines of 13 pixels each.
        QCOMPARE(l.items[0].captionRect.height(), 2 * kLineHeight);
        // A wrapped caption takes the whole 88-pixel width, so it starts at the area's left, 2.
        QCOMPARE(l.items[0].captionRect.left, 2);
        // The next item is laid seven pixels under this one's bottom, and its image sits seven
        // pixels lower again.
        QCOMPARE(l.items[1].imageRect.top, l.items[0].bottom + 7 + 7);
    }

    void smallIconsSitBesideTheirCaption() {
        LayoutInput in = groups(sbpsFlat, 1, 0, 2, QSize(150, 300));
        in.iconType = sgSmallIcon;
        in.captions[1] = QString(40, QLatin1Char('x')); // wider than the area: cut at its right less 7
        const SideBarLayout l = calculateLayout(in, fixedMeasure);
        const ItemLayout& first = l.items[0];
        // LineHeight = max(13 + 2, 16) = 16, so the image is not moved down.
        // The first item is laid at Y1 = 22 + 7.
        QCOMPARE(first.imageRect, (SideRect{1 + 7, 29 + 7, 1 + 7 + 16, 29 + 7 + 16}));
        // The caption begins seven pixels right of the image (24 + 7) and is "Item", 4 * 6 = 24
        // pixels wide.
        QCOMPARE(first.captionRect, (SideRect{24 + 7, 29 + 7, 24 + 7 + 4 * 6, 29 + 7 + 13}));
        // The caption's hit area reaches back to the image, covering the gap between them.
        QCOMPARE(first.captionHitRect.left, first.imageRect.right);
        QCOMPARE(l.items[1].captionRect.right, l.itemsRect.right - 7);
    }

    void hitTests_data() {
        QTest::addColumn<TsbPaintStyle>("style");
        QTest::addColumn<QPoint>("point");
        QTest::addColumn<int>("header");
        QTest::addColumn<int>("item");
        QTest::addColumn<int>("dropItem");
        QTest::addColumn<int>("dropPosition");
        // XP main-window bar: item 0 spans 31..88, item 1 starts at 95 + 7 - 5 = 97.
        QTest::addRow("header") << sbpsXP << QPoint(40, 10) << 0 << -1 << -1 << int(dpNone);
        QTest::addRow("image") << sbpsXP << QPoint(46, 50) << -1 << 0 << 0 << int(dpNone);
        // Inside the image's five-pixel hit margin (25..67, 31..73) but outside the image itself.
        QTest::addRow("image margin") << sbpsXP << QPoint(26, 32) << -1 << 0 << 0 << int(dpNone);
        // No item is hit beside the image, yet a drop there still goes onto item 0, because drops
        // take the item's whole vertical span across the area.
        QTest::addRow("beside the image") << sbpsXP << QPoint(10, 50) << -1 << -1 << 0 << int(dpNone);
        QTest::addRow("caption") << sbpsXP << QPoint(46, 80) << -1 << 0 << 0 << int(dpNone);
        // y 92 lies between item 0's end at 88 and item 1's start at 97, so the drop goes before
        // item 1.
        QTest::addRow("gap between items") << sbpsXP << QPoint(46, 92) << -1 << -1 << 1 << int(dpBefore);
        QTest::addRow("gap above the first") << sbpsXP << QPoint(46, 25) << -1 << -1 << 0 << int(dpBefore);
        // Below the last of the five items a drop goes after item 4.
        QTest::addRow("below the last") << sbpsXP << QPoint(46, 405) << -1 << -1 << 4 << int(dpAfter);
        // x 1 is left of the items area, which starts at 2, so no point there hits anything.
        QTest::addRow("outside the items area") << sbpsXP << QPoint(1, 200) << -1 << -1 << -1 << int(dpNone);
        // The W2K band: the whole width, from 7 above the image to 6 below the caption.
        QTest::addRow("w2k left edge") << sbpsW2K << QPoint(2, 40) << -1 << 0 << 0 << int(dpNone);
        QTest::addRow("w2k above the image")
            << sbpsW2K << QPoint(80, 36 - 1 - 7) << -1 << 0 << 0 << int(dpNone);
        QTest::addRow("w2k below the caption")
            << sbpsW2K << QPoint(80, 88 + 5) << -1 << 0 << 0 << int(dpNone);
        // The flat style hits like XP: beside the image is not an item.
        QTest::addRow("flat beside the image") << sbpsFlat << QPoint(2, 50) << -1 << -1 << 0 << int(dpNone);
    }
    void hitTests() {
        QFETCH(TsbPaintStyle, style);
        QFETCH(QPoint, point);
        QFETCH(int, header);
        QFETCH(int, item);
        QFETCH(int, dropItem);
        QFETCH(int, dropPosition);
        LayoutInput in = mainWindowBar();
        in.style = style;
        const SideBarLayout l = calculateLayout(in, fixedMeasure);
        QCOMPARE(headerAt(l, point), header);
        QCOMPARE(itemLayoutAt(l, point), item);
        const DropTarget drop = dropTargetAt(l, point);
        QCOMPARE(drop.layout, dropItem);
        QCOMPARE(drop.position, dropPosition);
    }

    void anEmptyGroupTakesADropAtItsStart() {
        LayoutInput in = mainWindowBar(0);
        const SideBarLayout l = calculateLayout(in, fixedMeasure);
        // In an empty group any point takes a drop before, with no item (-1), and the mark is the
        // top eight pixels of the items area.
        const DropTarget drop = dropTargetAt(l, QPoint(40, 100));
        QCOMPARE(drop.layout, -1);
        QCOMPARE(drop.position, int(dpBefore));
        QCOMPARE(dropMarkRect(l, -1, dpBefore), (SideRect{2, 22, 90, 30}));
    }

    void dropMarksBandTheItemsArea() {
        const SideBarLayout l = calculateLayout(mainWindowBar(), fixedMeasure);
        const ItemLayout& item = l.items[1];
        // Every mark spans the items area's width: eight pixels just above the item for before,
        // eight just below for after, and the item's own span for a drop onto it.
        QCOMPARE(dropMarkRect(l, 1, dpBefore), (SideRect{2, item.top - 8, 90, item.top}));
        QCOMPARE(dropMarkRect(l, 1, dpAfter), (SideRect{2, item.bottom, 90, item.bottom + 8}));
        QCOMPARE(dropMarkRect(l, 1, dpNone), (SideRect{2, item.top, 90, item.bottom}));
    }

    void realCaptionsWrapAndBreakLongWords() {
        QFont font;
        font.setPixelSize(13);
        const QFontMetrics metrics(font);
        const QSize one = measureCaption(font, QStringLiteral("Add"), 88, sgLargeIcon);
        // Real font metrics: a short word stays on one line.
        QCOMPARE(one.height(), metrics.height());
        const QSize two = measureCaption(font, QStringLiteral("HotKey Recycle Bin"), 88, sgLargeIcon);
        // Three words that can't fit in 88 pixels on one line wrap to two, neither wider than the
        // area.
        QCOMPARE(two.height(), 2 * metrics.height());
        QVERIFY(two.width() <= 88);
        // A word wider than the area is broken, every piece within it.
        const QString word(30, QLatin1Char('W'));
        const std::vector<CaptionLine> lines = wrapCaption(font, word, 60);
        QVERIFY(lines.size() > 2);
        QString joined;
        for (const CaptionLine& line : lines) {
            QVERIFY(line.width <= 60);
            joined += line.text;
        }
        // The pieces join back into the word with nothing dropped or added.
        QCOMPARE(joined, word);
        // Small icons keep one line.
        QCOMPARE(measureCaption(font, QStringLiteral("a b c"), 5, sgSmallIcon).height(), metrics.height());
        // The real measure matches fixedMeasure for an empty caption: full width, no height.
        QCOMPARE(measureCaption(font, QString(), 70, sgLargeIcon), QSize(70, 0));
    }
};

QTEST_MAIN(TestSideBarLayout)
#include "tst_side_bar_layout.moc"
