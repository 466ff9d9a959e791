// Times the crash hand-off under Xvfb with openbox: vexaro, its crash helper and faultpost installed side
// by side in a folder of the benchmark's own; vexaro gets SIGSEGV from this process, and the benchmark
// measures from the signal to the report file written, to its stack lines named by the helper, and to
// faultpost's report window on screen (polling, so each figure is an upper bound by up to a millisecond).
// Usage: bench_crash_handoff [runs]   (default 10). Target: the report file well under a second.

// Qt first: Xlib's macros (Bool, Status) break Qt headers included after it.
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>

#include "platform/registry.h"
#include "tests/e2e/support/test_macros.h"
#include "tests/e2e/support/vexaro_process.h"
#include "tests/e2e/support/x_probe.h"
#include "tests/e2e/support/x_session.h"

#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <vector>

using namespace vx;
using namespace vx::test;

namespace {

bool install(const QString& folder) {
    return installSideBySide(folder, {QStringLiteral(VX_VEXARO), QStringLiteral(VX_INPUTTAP),
                                      QStringLiteral(VX_CRASH_HELPER), QStringLiteral(VX_FAULTPOST)});
}

bool named(const QString& report) {
    QFile file(report);
    return file.open(QIODevice::ReadOnly) && file.readAll().contains("main.cpp:");
}

double percentile(std::vector<double> values, double p) {
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    return values[static_cast<std::size_t>(p * double(values.size() - 1) + 0.5)];
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 10;
    XSession session;
    if (!session.ok()) {
        std::fprintf(stderr, "no X session: %s\n", qPrintable(session.error()));
        return 1;
    }
    XProbe probe;
    const QString folder = session.tempPath() + u"/install"_qs;
    if (!install(folder)) {
        std::fprintf(stderr, "cannot install the programs into %s\n", qPrintable(folder));
        return 1;
    }
    const QString report = folder + u"/Error - vexaro.txt"_qs;
    std::vector<double> toReport, toNamed, toWindow;
    for (int run = 0; run < runs; ++run) {
        VexaroUser user(session.tempPath() + u"/user-"_qs + QString::number(run));
        const QString macros = user.path(u"macros.vxm"_qs);
        writeMacroFile(macros, {{"Signature", "Ctrl+Alt+Shift+S", "Ann"}});
        user.setVariable(u"VEXARO_COMMON_FILES"_qs, user.path(u"common"_qs));
        QFile::remove(report);
        VexaroProcess vexaro(user, {u"/F"_qs + macros, u"/HIDE"_qs}, folder + u"/vexaro"_qs);
        if (!vexaro.waitUntilReady()) {
            std::fprintf(stderr, "vexaro did not start: %s\n", qPrintable(vexaro.output()));
            return 1;
        }
        QElapsedTimer clock;
        clock.start();
        ::kill(static_cast<pid_t>(vexaro.pid()), SIGSEGV);
        if (!waitFor([&] { return QFile::exists(report); }, 10000, 1))
            return 1;
        toReport.push_back(clock.nsecsElapsed() / 1e6);
        if (!waitFor([&] { return named(report); }, 10000, 1))
            return 1;
        toNamed.push_back(clock.nsecsElapsed() / 1e6);
        std::optional<ClientWindow> window;
        if (!waitFor([&] { return (window = probe.findWindow(u"Fatal Error: Vexaro"_qs)).has_value(); },
                     15000, 1))
            return 1;
        toWindow.push_back(clock.nsecsElapsed() / 1e6);
        ::kill(static_cast<pid_t>(window->pid), SIGKILL);
        vexaro.waitForExit(5000);
        waitFor([&] { return !probe.findWindow(u"Fatal Error: Vexaro"_qs).has_value(); }, 5000);
    }
    std::printf("crash hand-off, %d runs (ms): median / 90th percentile\n", runs);
    std::printf("  signal to report file written      %8.2f / %8.2f\n", percentile(toReport, 0.5),
                percentile(toReport, 0.9));
    std::printf("  signal to stack lines named        %8.1f / %8.1f\n", percentile(toNamed, 0.5),
                percentile(toNamed, 0.9));
    std::printf("  signal to faultpost's window shown %8.1f / %8.1f\n", percentile(toWindow, 0.5),
                percentile(toWindow, 0.9));
    return 0;
}
