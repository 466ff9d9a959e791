// What an idle vexaro costs: the real program under Xvfb with openbox, nobody typing, on a macro file
// with one macro (the reference, measured at the same time) and on a full file of 500 hot-key macros,
// one of which (Alt+F4) the window manager holds, with the window hidden and shown. Prints the CPU time of
// all its threads per minute (from the kernel's per-thread run time) and how often its threads woke up
// (context switches), measured over the given seconds once its start-up has settled, each also as a
// ratio to the one-macro figures, and per thread, so a thread that works on a timer shows by name.
// Usage: bench_idle [seconds]   (default 60). Targets: at most 5 ms of CPU and 60 wake-ups per minute
// with 500 macros, window hidden or shown.

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QThread>

#include "tests/e2e/support/test_macros.h"
#include "tests/e2e/support/vexaro_desktop.h"

#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>

using namespace vx;
using namespace vx::test;

namespace {

struct ThreadUsage {
    double cpuSeconds = 0; // run time
    long wakeups = 0;      // voluntary and forced context switches
};

using Usage = std::map<QString, ThreadUsage>; // by "name (tid)"

// Reads /proc/<pid>/task/*/schedstat (nanoseconds on the CPU) and the context switches of each thread.
Usage usageOf(qint64 pid) {
    Usage usage;
    const QDir tasks(QStringLiteral("/proc/%1/task").arg(pid));
    for (const QString& tid : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        ThreadUsage t;
        QFile schedstat(tasks.filePath(tid + QStringLiteral("/schedstat")));
        if (schedstat.open(QIODevice::ReadOnly))
            t.cpuSeconds = schedstat.readAll().split(' ').value(0).toDouble() / 1e9;
        QFile status(tasks.filePath(tid + QStringLiteral("/status")));
        QString name = tid;
        if (status.open(QIODevice::ReadOnly)) {
            for (const QByteArray& line : status.readAll().split('\n')) {
                if (line.contains("ctxt_switches:"))
                    t.wakeups += line.split(':').value(1).trimmed().toLong();
                else if (line.startsWith("Name:"))
                    name = QString::fromUtf8(line.mid(5).trimmed()) + QStringLiteral(" (") + tid +
                           QLatin1Char(')');
            }
        }
        usage[name] = t;
    }
    return usage;
}

struct Figures {
    double cpuMs = 0;   // per minute
    double wakeups = 0; // per minute
    std::map<QString, Figures> perThread;
};

Figures perMinute(const Usage& before, const Usage& after, int seconds) {
    const double scale = 60.0 / seconds;
    Figures f;
    // Per thread living at the end (one born meanwhile counts from nothing).
    for (const auto& [name, t] : after) {
        const auto was = before.find(name);
        const ThreadUsage old = was == before.end() ? ThreadUsage{} : was->second;
        Figures& thread = f.perThread[name];
        thread.cpuMs = (t.cpuSeconds - old.cpuSeconds) * 1000 * scale;
        thread.wakeups = static_cast<double>(t.wakeups - old.wakeups) * scale;
        f.cpuMs += thread.cpuMs;
        f.wakeups += thread.wakeups;
    }
    return f;
}

// One vexaro on an X server of its own (Xvfb + openbox) with a macro file, left alone; the three runs
// idle side by side, so they see the same load.
class IdleRun {
public:
    IdleRun(const QString& name, const std::vector<MacroRecord>& records, bool hidden)
        : m_run(name, records, hidden ? QStringList{QStringLiteral("/HIDE")} : QStringList{}) {}
    bool ok() const { return m_run.ok(); }
    void start() { m_before = usageOf(m_run.vexaro().pid()); }
    Figures stop(int seconds) { return perMinute(m_before, usageOf(m_run.vexaro().pid()), seconds); }

private:
    VexaroOnOwnDisplay m_run;
    Usage m_before;
};

void print(const char* label, const Figures& f, const Figures& reference) {
    const auto ratio = [](double value, double ref) {
        return ref > 0 ? value / ref : 0.0;
    };
    std::printf("  %-32s CPU %6.2f ms/min (%5.2fx), %6.1f wake-ups/min (%5.2fx)\n", label, f.cpuMs,
                ratio(f.cpuMs, reference.cpuMs), f.wakeups, ratio(f.wakeups, reference.wakeups));
    for (const auto& [name, t] : f.perThread)
        if (t.cpuMs >= 0.05 || t.wakeups >= 0.5)
            std::printf("      %-28s CPU %6.2f ms/min, %6.1f wake-ups/min\n", qPrintable(name), t.cpuMs,
                        t.wakeups);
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
    const std::vector<MacroRecord> full = fullMacroFile(500);
    IdleRun reference(QStringLiteral("one"), {toRecord({"Signature", "Ctrl+Alt+Shift+S", "Best regards"}, 1)},
                      true);
    IdleRun hidden(QStringLiteral("full"), full, true);
    IdleRun shown(QStringLiteral("full"), full, false);
    if (!reference.ok() || !hidden.ok() || !shown.ok())
        return 1;
    // Their start-ups settle: the start-up pass after five seconds, the renewal of the hook after 30.
    QThread::sleep(35);
    for (IdleRun* run : {&reference, &hidden, &shown})
        run->start();
    QThread::sleep(static_cast<unsigned long>(seconds));
    const Figures one = reference.stop(seconds);
    std::printf(
        "Idle vexaro, %d s, each on an X server of its own (Xvfb + openbox), side by side; ratios to\n"
        "the one-macro run:\n",
        seconds);
    print("1 macro, window hidden", one, one);
    print("500 macros, window hidden", hidden.stop(seconds), one);
    print("500 macros, window shown", shown.stop(seconds), one);
    std::printf("  targets with 500 macros: at most 5 ms of CPU and 60 wake-ups per minute\n");
    return 0;
}
