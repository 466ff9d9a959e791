// A program whose quit path hangs: it says "ready" once its quit signals are served and "quitting" each
// time one reaches its event loop, and never ends by itself.

#include "shell/quit_signals.h"

#include <QCoreApplication>

#include <cstdio>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    vx::QuitSignals quitSignals;
    quitSignals.setHandler([] {
        std::puts("quitting");
        std::fflush(stdout);
    });
    std::puts("ready");
    std::fflush(stdout);
    return QCoreApplication::exec();
}
