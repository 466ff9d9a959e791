// The program's main block: the single-instance lock, the shared block and the mutex, the settings,
// the main window and the message loop, and the release of everything in reverse order.

#include <QApplication>
#include <QTimer>

#include "appkit/help_window.h"
#include "appkit/qt_dialogs.h"
#include "platform/instance_lock.h"
#include "platform/keyboard_repair.h"
#include "platform/shared_memory.h"
#include "platform/x11/connection_loss_watch.h"
#include "platform/x11/x11_init.h"
#include "shell/command_line.h"
#include "shell/fatal_error.h"
#include "shell/held_notices.h"
#include "shell/hook_library.h"
#include "shell/main_win.h"
#include "shell/outside_messages.h"
#include "shell/program_icon.h"
#include "shell/quit_signals.h"
#include "shell/running_instance.h"
#include "shell/test_fault.h"
#include "shell/vexaro_application.h"
#include "store/config_rec.h"
#include "store/help_topic.h"
#include "store/hook_share.h"
#include "store/message_box.h"
#include "store/settings.h"
#include "store/settings_text.h"

#include <chrono>
#include <cstdio>
#include <filesystem>

#include <memory>
#include <string>
#include <vector>

namespace {

int systemError(const char* text) {
    vx::ShowMessageBox(0, text, "System Error", vx::mb::Ok);
    return 1;
}

} // namespace

int main(int argc, char** argv) {
    using namespace vx;
    if (!platform::x11::prepareDisplay("Vexaro"))
        return 1;
    // First: a failure from here on writes a crash report and starts the error reporter.
    FatalErrorSetup crashSetup;
    crashSetup.parameters.assign(argv + 1, argv + argc);
    InitFatalError(crashSetup);
    TVexaroApplication app(argc, argv);
    // From here a broken connection to the X server (every logout ends the server) ends the program on
    // this thread, in order, whichever thread meets it first.
    platform::x11::ConnectionLossWatch connectionLoss("Vexaro");
    QApplication::setApplicationName(QStringLiteral("Vexaro"));
    QApplication::setQuitOnLastWindowClosed(false);
    QApplication::setWindowIcon(programIcon());
    QtMessageBoxPresenter boxes;
    QtFileDialogPresenter fileDialogs;
    installMessageBoxPresenter(&boxes);
    installFileDialogPresenter(&fileDialogs);
    QtHelpPresenter help;
    installHelpPresenter(&help);

    // The single-instance lock comes first: only its holder may replace what a crashed run left behind,
    // and a second instance leaves the running one untouched, without a word, when it answers.
    platform::InstanceLock instance(kInstanceMarkerName);
    if (instance.state() == platform::InstanceLock::State::HeldElsewhere) {
        if (runningInstanceAnswers())
            return 0;
        ShowMessageBox(0, unansweringInstanceText(instance.holder()), "Vexaro", mb::Ok | mb::IconWarning);
        return 1;
    }
    if (!instance.held())
        return systemError("Memory Mapped File could not be created.  Vexaro will terminate.");
    SetFatalErrorInstanceLock(instance.fd());
    // A run that was killed may have left keys down or keycodes lent: give them back before anything
    // is typed or grabbed.
    platform::repairKeyboard();

    platform::SharedMemory block = platform::SharedMemory::createFresh(kHookShareName, kHookShareSize);
    if (!block) {
        return systemError(block.failure() == platform::SharedMemory::Failure::Map
                               ? "Memory Mapped File could not be mapped.  Vexaro will terminate."
                               : "Memory Mapped File could not be created.  Vexaro will terminate.");
    }
    platform::NamedMutex mutex = platform::NamedMutex::create(kHookMutexName);
    if (!mutex)
        return systemError("Mutex could not be created.  Vexaro will terminate.");
    HookShare& share = *block.as<HookShare>();
    // Once the window is up it stores the settings and removes the hooks; a macro's keys and lent
    // keycodes are given back where a server is still there; what this block releases after the loop
    // goes too.
    TMainWin* upWindow = nullptr;
    connectionLoss.setHandler([&] {
        if (upWindow)
            upWindow->connectionLost();
        platform::repairKeyboard(true);
        mutex = {};
        block = {};
    });

    // From here a quit signal waits for the window, which ends the program through its close. Until the
    // window serves it, every box that comes is answered as by Escape, so the start goes on to that close
    // (or to its end, after a box that ends it) rather than waiting for somebody who is not there.
    QuitSignals quitSignals;
    QTimer dismissing;
    dismissing.setInterval(std::chrono::milliseconds(10));
    dismissing.callOnTimeout(&dismissing, dismissWindows);
    quitSignals.setHandler([&dismissing] {
        dismissing.start();
        dismissWindows();
    });
    const std::vector<std::string> args(argv + 1, argv + argc);
    TMainWin::StartOptions options;
    options.quitSignals = &quitSignals;
    options.commandLine = ParseCommandLine(args);

    auto config = std::make_unique<ConfigRec>(settingsDefaults());
    {
        // What the settings have to tell (a damaged settings file) waits until the hooks are in.
        HeldNotices notices;
        if (options.commandLine.importSettings) {
            std::error_code ec;
            if (std::filesystem::exists(std::filesystem::path(*options.commandLine.importSettings), ec))
                ImportSettings(*config, *options.commandLine.importSettings);
        }
        LoadSettings(*config);
        options.notices = notices.take();
    }
    const bool activationKeyMode = config->ProgramHotKey != 0;
    options.showAtStart = !((!config->ShowEditor && activationKeyMode) || options.commandLine.hide);

    HookLibrary hooks;
    std::string error;
    if (!hooks.load(error)) {
        ShowMessageBox(0,
                       "The hook library, \"libinputtap.so\", could not be loaded.\r\n" + error +
                           "\r\nVexaro will now halt.",
                       "Error", mb::IconError);
        return 1;
    }

    int result = 1;
    {
        TMainWin window(*config, share, hooks, options);
        if (window.created()) {
            upWindow = &window;
            window.showAtStart();
            scheduleTestFault();
            result = QApplication::exec();
            upWindow = nullptr;
        }
    }
    return result;
}
