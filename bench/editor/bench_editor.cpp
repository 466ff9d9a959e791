// Opening the macro editor on a macro of 5000 characters and saving it, as the main window does it for
// Modify and Save HotKey: the record read from the file, the editor created, docked and filled; then the
// text validated, the record written (copy, fsync, rename) and the list refilled. Prints the median and
// the worst of repeated runs in milliseconds.
// Usage: bench_editor [folder]   (default: a temporary folder; pass one on the disk you care about)

#include "bench/offscreen.h"
#include "editor/mod_hot_keys.h"
#include "shell/docked_views.h"
#include "shell/hook_library.h"
#include "shell/main_win.h"
#include "store/hot_keys.h"
#include "store/macro_file.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QTreeView>

#include <algorithm>
#include <cstdio>
#include <vector>

using namespace vx;

namespace {

// The program's hooks are not what is timed here.
class NoHooks final : public HookLibrary {
public:
    std::string version() const override { return kHookLibraryVersion; }
    std::uint32_t InputTapKeyboard() const override { return 1; }
    std::uint32_t InputTapMouse() const override { return 2; }
    void KeyUnHook(std::uint32_t) const override {}
};

// Lines of 70 characters with tags, as a long macro holds them, 5000 characters in all.
std::string longMacroText() {
    std::string text;
    for (int line = 0; text.size() < 5000; ++line)
        text += "Dear customer, thank you for your order " + std::to_string(line) + ".<DELAY:00.50><TAB>\r\n";
    text.resize(5000);
    return text;
}

struct Figures {
    double median = 0, worst = 0;
};
Figures figures(std::vector<double> ms) {
    std::sort(ms.begin(), ms.end());
    return {ms[ms.size() / 2], ms.back()};
}

void require(bool ok, const char* what) {
    if (!ok) {
        std::fprintf(stderr, "bench_editor: %s failed\n", what);
        std::exit(1);
    }
}

} // namespace

int main(int argc, char** argv) {
    bench::useOffscreenPlatform();
    QApplication app(argc, argv);
    bench::printPlatformNote();
    QTemporaryDir temp(argc > 1 ? QString::fromLocal8Bit(argv[1]) + QStringLiteral("/bench_editor-XXXXXX")
                                : QString());
    require(temp.isValid(), "creating the folder");
    // The editor saves its layout when it closes: into a registry of the bench's own.
    for (const char* hive : {"USER", "MACHINE", "CLASSES"})
        qputenv((std::string("VEXARO_") + hive + "_REGISTRY_DIR").c_str(),
                temp.filePath(QString::fromLatin1(hive)).toLocal8Bit());

    std::vector<MacroRecord> records(100);
    for (std::size_t i = 0; i < records.size(); ++i) {
        MacroRecord& r = records[i];
        r.Nickname = "Macro " + std::to_string(i + 1);
        r.HotKey = static_cast<std::uint16_t>(i);
        r.Scope = ScopeGlobal;
        r.Enabled = 1;
        r.setText(i == 0 ? longMacroText() : "Short macro text");
    }
    const std::string path = temp.filePath(QStringLiteral("bench.vxm")).toStdString();
    require(WriteNewMacroFile(path, records), "writing the macro file");

    auto share = std::make_unique<HookShare>();
    auto config = std::make_unique<ConfigRec>();
    config->CurrentFile = path;
    config->ProgramHotKey = 0;
    config->AskFileAssociation = false;
    NoHooks hooks;
    TMainWin window(*config, *share, hooks, TMainWin::StartOptions{});
    require(window.created(), "creating the main window");
    window.resize(900, 700);
    window.show();
    QApplication::processEvents();
    auto* list = window.findChild<QTreeView*>(QStringLiteral("lvwHotKeys"));

    constexpr int kRuns = 31;
    std::vector<double> opens, saves;
    QElapsedTimer timer;
    for (int run = 0; run < kRuns; ++run) {
        list->setCurrentIndex(list->model()->index(0, 0));
        timer.start();
        window.DoModify(false);
        QApplication::processEvents(); // laid out and painted, as the user sees it
        opens.push_back(static_cast<double>(timer.nsecsElapsed()) / 1e6);
        auto* editor = qobject_cast<TModHotKeys*>(window.views().current());
        require(editor != nullptr, "opening the editor");
        require(editor->findChild<QPlainTextEdit*>(QStringLiteral("NewFormat"))->toPlainText().size() > 4000,
                "filling the editor");
        editor->SetModified(true);
        timer.start();
        require(editor->SaveMacro(), "saving");
        QApplication::processEvents();
        saves.push_back(static_cast<double>(timer.nsecsElapsed()) / 1e6);
        window.views().btnExplorerClick();
        QApplication::processEvents();
    }
    const Figures open = figures(opens), save = figures(saves);
    std::printf("bench_editor: a macro of 5000 characters in a file of %zu macros, %d runs\n", records.size(),
                kRuns);
    std::printf("  open the editor (read, create, dock, fill, paint):  median %.2f ms, worst %.2f ms\n",
                open.median, open.worst);
    std::printf("  save the macro (check, write with fsync, refill):   median %.2f ms, worst %.2f ms\n",
                save.median, save.worst);
    return 0;
}
