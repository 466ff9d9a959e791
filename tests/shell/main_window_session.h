#pragma once
// What the tests of the main window's menus share on the simulated desktop, made anew for each test
// function: a private registry, scripted message boxes and file dialogs, a temporary folder, the shared
// block, and the window itself, opened on the test's `config`.

#include "platform/sim/sim_desktop.h"
#include "shell/main_win.h"
#include "tests/support/fake_hook_library.h"
#include "tests/support/scripted_file_dialogs.h"
#include "tests/support/scripted_message_boxes.h"
#include "tests/support/temp_registry.h"

#include <QAction>
#include <QObject>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeView>

#include <memory>

namespace vx::test {

class MainWindowSession : public QObject {
protected:
    sim::Desktop& desk = sim::desktop();
    std::unique_ptr<TempRegistry> registry;
    std::unique_ptr<ScriptedMessageBoxes> boxes;
    std::unique_ptr<ScriptedFileDialogs> dialogs;
    std::unique_ptr<QTemporaryDir> temp;
    ConfigRec config;
    std::unique_ptr<HookShare> share;
    FakeHooks hooks;
    std::unique_ptr<TMainWin> window;

    // From the test's init(): a clean desktop and fresh services; the settings are the test's to set.
    void beginSession() {
        desk.reset();
        registry = std::make_unique<TempRegistry>();
        boxes = std::make_unique<ScriptedMessageBoxes>();
        dialogs = std::make_unique<ScriptedFileDialogs>();
        temp = std::make_unique<QTemporaryDir>();
        share = std::make_unique<HookShare>();
    }
    // From the test's cleanup(): the window first, as it may still call the services.
    void endSession() {
        window.reset();
        dialogs.reset();
        boxes.reset();
        registry.reset();
    }

    void openWindow(TMainWin::StartOptions options = {}) {
        window = std::make_unique<TMainWin>(config, *share, hooks, std::move(options));
        QVERIFY(window->created());
        window->show();
    }
    QAction* action(const QString& name) const {
        auto* found = window->findChild<QAction*>(name);
        if (!found)
            qFatal("no action %s", qPrintable(name));
        return found;
    }
    QAction* action(const char* name) const { return action(QString::fromLatin1(name)); }
    // The nicknames of the listed rows, in row order.
    QStringList listedNicknames() const {
        auto* list = window->findChild<QTreeView*>(QStringLiteral("lvwHotKeys"));
        QStringList out;
        for (int row = 0; row < list->model()->rowCount(); ++row)
            out << list->model()->index(row, 1).data().toString();
        return out;
    }
};

} // namespace vx::test
