// The four paint styles side by side, to try the side bar by hand (hover, click, scroll, drag items
// between the bars, Ctrl to copy) and to make the screenshots of the documentation:
//   sidebar_gallery              shows the window
//   sidebar_gallery --save DIR   writes DIR/sidebar-<style>.png, the mouse over the second item

#include "bench/sidebar/demo_bar.h"

#include <QApplication>
#include <QDir>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QVBoxLayout>

#include <cstdio>

using namespace vx;

namespace {

// The names also become the object names and the screenshot file names. Only values outside the
// four styles give "?".
const char* styleName(TsbPaintStyle style) {
    switch (style) {
    case sbpsStandard:
        return "standard";
    case sbpsFlat:
        return "flat";
    case sbpsXP:
        return "xp";
    case sbpsW2K:
        return "w2k";
    }
    return "?";
}

// Builds three groups: Macros with three small items using images 1 to 3, the Actions group from
// fillActions, and Tools with one caption-only item. Index 1 is therefore Actions, which is the
// group opened at the end.
TSideBar* makeBar(TsbPaintStyle style, TImageList* large, TImageList* small, QWidget* parent) {
    auto* bar = new TSideBar(parent);
    bar->setObjectName(QStringLiteral("sbar%1").arg(QString::fromLatin1(styleName(style))));
    bar->SetPaintStyle(style);
    bar->SetColor(clBtnFace);
    bar->SetLargeImages(large);
    bar->SetSmallImages(small);
    bar->SetItemFontColor(clBtnText);
    bar->SetDragMode(dmAutomatic);
    TSideGroup* macros = bar->Groups().Add();
    macros->SetCaption(QStringLiteral("Macros"));
    macros->SetIconType(sgSmallIcon);
    for (int i = 0; i < 3; ++i) {
        TSideBarItem* item = macros->Items().Add();
        item->SetCaption(QStringLiteral("Signature %1").arg(i + 1));
        item->SetSmallImage(i + 1);
    }
    demo::fillActions(*bar);
    // Item 3 of group 1 is "Capture Keystrokes", the only item here given a hint.
    bar->Groups()[1]->Items()[3]->SetHint(QStringLiteral("Record keys into a new macro|Capture"));
    TSideGroup* tools = bar->Groups().Add();
    tools->SetCaption(QStringLiteral("Tools"));
    tools->Items().Add()->SetCaption(QStringLiteral("Options"));
    bar->Loaded();
    bar->SetActiveGroupIndex(1);
    // The fixed size gives every screenshot the same dimensions and keeps the hover point (60,
    // 145) over the same item in each style.
    bar->setFixedSize(120, 420);
    return bar;
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    TImageList large(32, 32);
    TImageList small(16, 16);
    demo::drawIcons(large);
    demo::drawIcons(small);

    QWidget window;
    window.setWindowTitle(QStringLiteral("Side bar styles"));
    auto* row = new QHBoxLayout(&window);
    std::vector<TSideBar*> bars;
    for (TsbPaintStyle style : {sbpsStandard, sbpsFlat, sbpsXP, sbpsW2K}) {
        auto* column = new QVBoxLayout;
        column->addWidget(new QLabel(QString::fromLatin1(styleName(style)), &window));
        TSideBar* bar = makeBar(style, &large, &small, &window);
        column->addWidget(bar);
        row->addLayout(column);
        bars.push_back(bar);
        // Using the bar as the context object ties the connection's lifetime to the bar. The flush
        // makes each click show at once even when stdout is piped.
        QObject::connect(bar, &TSideBar::OnItemClick, bar, [](TSideBarItem* item) {
            std::printf("clicked \"%s\" (tag %d)\n", qPrintable(item->Caption()), item->Tag());
            std::fflush(stdout);
        });
    }

    const QStringList args = app.arguments();
    const qsizetype save = args.indexOf(QStringLiteral("--save"));
    // A trailing --save with no folder after it falls through to showing the window.
    if (save >= 0 && save + 1 < args.size()) {
        const QDir dir(args[save + 1]);
        for (TSideBar* bar : bars) {
            bar->show();
            // The mouse over "Add HotKey", the second item of the open group.
            const QPoint over(60, 145);
            // A move with no buttons pressed only hovers, so the second item is drawn in its hover
            // state in the grab.
            QMouseEvent move(QEvent::MouseMove, over, bar->mapToGlobal(over), Qt::NoButton, Qt::NoButton,
                             Qt::NoModifier);
            QApplication::sendEvent(bar, &move);
            const QString name =
                QStringLiteral("sidebar-%1.png").arg(QString::fromLatin1(styleName(bar->PaintStyle())));
            // A failed save ends the program with status 1; files already written stay in place.
            if (!bar->grab().save(dir.filePath(name)))
                return 1;
            std::printf("wrote %s\n", qPrintable(dir.filePath(name)));
        }
        // Save mode never enters the event loop.
        return 0;
    }
    window.show();
    return app.exec();
}
