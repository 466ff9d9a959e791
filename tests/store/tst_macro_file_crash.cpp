// A process that writes the macro file is killed at random instants: afterwards the file must pass its
// header check and hold, record for record, either the state before the write in flight or the state
// after it. The writer appends records, rewrites them, adds and removes a category (which moves every
// record) and purges.

#include "store/file_access.h"
#include "store/macro_file.h"
#include "tests/store/macro_file_fixture.h"
#include "tests/support/scripted_message_boxes.h"

#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <thread>

using namespace vx;
using namespace vx::test;

namespace {

constexpr int kSlots = 12;

enum class Op { Append, Rewrite, Category, Purge };

Op opOf(int g) {
    if (g < kSlots)
        return Op::Append;
    if (g % 5 == 0)
        return Op::Category;
    if (g % 7 == 3)
        return Op::Purge;
    return Op::Rewrite;
}

// The record that operation g writes: every field follows from g, so a record mixed from two writes
// matches none.
FixtureMacro macroOf(int g) {
    FixtureMacro m;
    m.nickname = "macro " + QByteArray::number(g);
    m.title = "title " + QByteArray::number(g * 31);
    m.hotKey = static_cast<std::uint16_t>(g % 722);
    m.scope = static_cast<std::uint16_t>(1 + g % 2);
    m.text = QByteArray((g * 997) % 5001, static_cast<char>('a' + g % 26));
    m.listPosition = static_cast<std::uint32_t>(g);
    return m;
}

QByteArray categoryName(int g) {
    return "cat " + QByteArray::number(g);
}

// What the file holds after a sequence of operations.
struct Model {
    std::vector<int> gens; // the operation that last wrote each record
    int categoryGen = -1;  // the operation that added the one category, -1 for none
    int next = 0;

    void apply(int g) {
        switch (opOf(g)) {
        case Op::Append:
            gens.push_back(g);
            break;
        case Op::Rewrite:
            gens[static_cast<std::size_t>(g % kSlots)] = g;
            break;
        case Op::Category:
            categoryGen = categoryGen < 0 ? g : -1;
            break;
        case Op::Purge:
            break;
        }
        next = g + 1;
    }

    // The file's content as the program reads it: header counts, categories and records.
    bool matches(const QByteArray& file) const {
        FileBytes expected = headerBytes(static_cast<std::uint32_t>(file.size()), categoryGen < 0 ? 0 : 1,
                                         static_cast<std::uint32_t>(gens.size()));
        const qsizetype c = categoryGen < 0 ? 0 : 1;
        if (c)
            putCategory(expected, 0, categoryName(categoryGen), 1, -1);
        for (std::size_t i = 0; i < gens.size(); ++i)
            putMacro(expected, fixtureRecordAt(c, static_cast<qsizetype>(i) + 1), macroOf(gens[i]));
        const qsizetype used = fixtureRecordAt(c, static_cast<qsizetype>(gens.size()) + 1);
        return file.size() >= used && file.left(used) == expected.bytes.left(used);
    }
};

[[noreturn]] void runWriter(const std::string& path, int start, int out) {
    ScriptedMessageBoxes boxes;
    auto share = std::make_unique<HookShare>();
    auto config = std::make_unique<ConfigRec>();
    MacroFile file(*share, *config);
    const auto say = [out](std::string line) {
        std::replace(line.begin(), line.end(), '\n', ' ');
        std::replace(line.begin(), line.end(), '\r', ' ');
        const std::string l = line + "\n";
        if (::write(out, l.data(), l.size()) != static_cast<ssize_t>(l.size()))
            ::_exit(5);
    };
    if (!file.LoadMacroIndex(path))
        ::_exit(3);
    say("ready");
    for (int g = start; g < start + 100000; ++g) {
        bool ok = true;
        switch (opOf(g)) {
        case Op::Append:
            share->MacroCount = share->MacroCount + 1;
            ok = file.WriteMacro(-1, toRecord(macroOf(g)));
            break;
        case Op::Rewrite:
            ok = file.WriteMacro(g % kSlots + 1, toRecord(macroOf(g)));
            break;
        case Op::Category:
            if (file.categories().empty()) {
                CategoryRec c{};
                c.Name = categoryName(g).toStdString();
                c.ParentId = -1;
                ok = file.AddCategory(c) == 1;
            } else {
                ok = file.DeleteCategory(file.categories()[0].Id);
            }
            break;
        case Op::Purge:
            ok = file.PurgeMacroFile();
            break;
        }
        if (!ok || !boxes.shown().empty()) {
            say("failed " + std::to_string(g) +
                (boxes.shown().empty() ? "" : ": " + boxes.shown().back().text));
            ::_exit(4);
        }
        say(std::to_string(g));
    }
    ::_exit(0);
}

// Reads lines from the pipe until `stop` says so or the writer's end closes (or the deadline passes).
QList<QByteArray> readLines(int fd, QByteArray& pending, const std::function<bool(const QByteArray&)>& stop,
                            int timeoutMs) {
    QList<QByteArray> lines;
    QElapsedTimer timer;
    timer.start();
    for (;;) {
        qsizetype nl;
        while ((nl = pending.indexOf('\n')) >= 0) {
            lines << pending.left(nl);
            pending.remove(0, nl + 1);
            if (stop && stop(lines.back()))
                return lines;
        }
        const int left = timeoutMs - static_cast<int>(timer.elapsed());
        if (left <= 0)
            return lines;
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, left) <= 0)
            return lines;
        char buffer[4096];
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n <= 0)
            return lines;
        pending.append(buffer, n);
    }
}

} // namespace

class TestMacroFileCrash : public QObject {
    Q_OBJECT

private slots:
    void writesSurviveSigkill() {
        QTemporaryDir dir;
        const std::string path = dir.filePath(QStringLiteral("m.vxm")).toStdString();
        ScriptedMessageBoxes boxes;
        {
            auto share = std::make_unique<HookShare>();
            auto config = std::make_unique<ConfigRec>();
            QVERIFY(MacroFile(*share, *config).CreateMacroFile(path));
        }
        Model model;
        QRandomGenerator random(20240611);
        int landedInFlight = 0, completed = 0;
        constexpr int kKills = 300;
        for (int kill = 0; kill < kKills; ++kill) {
            int fds[2];
            QVERIFY(::pipe(fds) == 0);
            const pid_t pid = ::fork();
            QVERIFY(pid >= 0);
            if (pid == 0) {
                ::close(fds[0]);
                runWriter(path, model.next, fds[1]);
            }
            ::close(fds[1]);
            QByteArray pending;
            const QList<QByteArray> ready = readLines(
                fds[0], pending, [](const QByteArray& l) { return l == "ready"; }, 10000);
            QVERIFY2(!ready.isEmpty() && ready.back() == "ready", "the writer did not start");
            std::this_thread::sleep_for(std::chrono::microseconds(random.bounded(8000)));
            ::kill(pid, SIGKILL);
            int status = 0;
            QCOMPARE(::waitpid(pid, &status, 0), pid);
            const QList<QByteArray> done = readLines(fds[0], pending, {}, 10000);
            ::close(fds[0]);
            for (const QByteArray& line : done) {
                QVERIFY2(!line.startsWith("failed"), line.constData());
                bool ok = false;
                const int g = line.toInt(&ok);
                QVERIFY(ok && g == model.next);
                model.apply(g);
                ++completed;
            }
            QVERIFY2(WIFSIGNALED(status),
                     qPrintable(QStringLiteral("the writer ended with %1").arg(WEXITSTATUS(status))));

            const LockedFile opened = LockedFile::open(path, FileAccess::SharedRead);
            MacroFileError error;
            QVERIFY2(CheckMacroFileHeader(opened, error), error.text.c_str());
            const QByteArray bytes = readAll(QString::fromStdString(path));
            if (!model.matches(bytes)) {
                // The write in flight may have landed before the kill: then the file is its result.
                Model after = model;
                after.apply(model.next);
                QVERIFY2(after.matches(bytes),
                         qPrintable(QStringLiteral("torn file after kill %1").arg(kill)));
                model = after;
                ++landedInFlight;
            }
        }
        // The program itself loads what is left, with every record in place.
        auto share = std::make_unique<HookShare>();
        auto config = std::make_unique<ConfigRec>();
        MacroFile file(*share, *config);
        QVERIFY(file.LoadMacroIndex(path));
        QCOMPARE(int(share->MacroCount), int(model.gens.size()));
        QVERIFY(boxes.shown().empty());
        qInfo("%d kills, %d operations completed, %d kills after the write had landed", kKills, completed,
              landedInFlight);
        QVERIFY(completed > 0);
    }
};

QTEST_GUILESS_MAIN(TestMacroFileCrash)
#include "tst_macro_file_crash.moc"
