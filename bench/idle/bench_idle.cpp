// What an idle vexaro costs: the real program under Xvfb with openbox, on a macro file with one macro,
// its window hidden, nobody typing. Prints the CPU time of all its threads per minute (from the
// kernel's per-thread run time, in nanoseconds) and how often its threads woke up (context switches),
// measured over the given seconds after it came up.
// Usage: bench_idle [seconds]   (default 60). Target: a few milliseconds of CPU per minute.

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QThread>

#include "tests/e2e/support/test_macros.h"
#include "tests/e2e/support/vexaro_process.h"
#include "tests/e2e/support/x_session.h"

#include <cstdio>
#include <cstdlib>

using namespace vx;
using namespace vx::test;

namespace {

struct Usage {
    double cpuSeconds = 0; // run time of every thread
    long wakeups = 0;      // voluntary and forced context switches of every thread
    int threads = 0;
};

// Sums /proc/<pid>/task/*/schedstat (nanoseconds on the CPU) and the context switches of each thread.
Usage usageOf(qint64 pid) {
    Usage usage;
    const QDir tasks(QStringLiteral("/proc/%1/task").arg(pid));
    for (const QString& tid : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile schedstat(tasks.filePath(tid + QStringLiteral("/schedstat")));
        if (schedstat.open(QIODevice::ReadOnly))
            usage.cpuSeconds += schedstat.readAll().split(' ').value(0).toDouble() / 1e9;
        QFile status(tasks.filePath(tid + QStringLiteral("/status")));
        if (status.open(QIODevice::ReadOnly)) {
            for (const QByteArray& line : status.readAll().split('\n'))
                if (line.contains("ctxt_switches:"))
                    usage.wakeups += line.split(':').value(1).trimmed().toLong();
        }
        ++usage.threads;
    }
    return usage;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const int seconds = argc > 1 ? std::atoi(argv[1]) : 60;
    if (seconds < 1 || seconds > 3600) {
        std::fprintf(stderr, "usage: bench_idle [seconds 1-3600]\n");
        return 2;
    }
    qputenv("QT_QPA_PLATFORMTHEME", "");
    XSession session(true);
    if (!session.ok()) {
        std::fprintf(stderr, "no X session: %s\n", qPrintable(session.error()));
        return 1;
    }
    VexaroUser user(session.tempPath() + QStringLiteral("/user"));
    const QString file = user.path(QStringLiteral("one.vxm"));
    if (!writeMacroFile(file, {{"Signature", "Ctrl+Alt+Shift+S", "Best regards"}})) {
        std::fprintf(stderr, "cannot write the macro file\n");
        return 1;
    }
    VexaroProcess vexaro(user, {QStringLiteral("/F"), file, QStringLiteral("/HIDE")});
    if (!vexaro.waitUntilReady()) {
        std::fprintf(stderr, "vexaro did not come up: %s\n", qPrintable(vexaro.output()));
        return 1;
    }
    QThread::sleep(3); // its start-up settles (the five-second start-up timer included)
    QThread::sleep(3);
    const Usage before = usageOf(vexaro.pid());
    QThread::sleep(static_cast<unsigned long>(seconds));
    const Usage after = usageOf(vexaro.pid());
    const double perMinute = 60.0 / seconds;
    std::printf("Idle vexaro (one macro, window hidden, Xvfb + openbox), %d s, %d threads:\n"
                "  CPU %.2f ms per minute, %.1f wake-ups per minute\n",
                seconds, after.threads, (after.cpuSeconds - before.cpuSeconds) * 1000 * perMinute,
                static_cast<double>(after.wakeups - before.wakeups) * perMinute);
    return 0;
}
