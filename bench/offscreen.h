#pragma once
// The widget benchmarks' platform: offscreen unless QT_QPA_PLATFORM names another. Offscreen there is no X
// server, so no round trip, no compositor and no window manager is timed: the figures are the program's
// own work, and a real desktop adds its round trips to them. Call before the application is made.

#include <QByteArray>
#include <QGuiApplication>
#include <QString>
#include <QtGlobal>

#include <cstdio>

namespace vx::bench {

inline void useOffscreenPlatform() {
    if (qgetenv("QT_QPA_PLATFORM").isEmpty())
        qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("QT_LOGGING_RULES", "qt.qpa.*=false");
    // The offscreen platform warns on every change of a window's size limits; the figures are what counts.
    qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& message) {
        if (type != QtWarningMsg || !message.contains(QLatin1String("propagateSizeHints")))
            std::fprintf(stderr, "%s\n", qPrintable(message));
    });
}

// Says where the figures were taken, once the application is made.
inline void printPlatformNote() {
    if (QGuiApplication::platformName() == QLatin1String("offscreen"))
        std::printf(
            "(offscreen platform: no X server and no round trips in these figures; a real desktop adds "
            "its own)\n");
    else
        std::printf("(platform %s)\n", qPrintable(QGuiApplication::platformName()));
}

} // namespace vx::bench
