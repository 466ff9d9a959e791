#pragma once
// The real main window on the simulated desktop with offscreen Qt, opened on a macro file written byte
// by byte (tests/store/macro_file_fixture.h), shown so its category tree and list are filled. Tests
// drive it as a user would and compare what it stored with the file's expected bytes.

#include "platform/sim/sim_desktop.h"
#include "shell/main_win.h"
#include "tests/shell/macro_file_bytes.h"
#include "tests/support/fake_hook_library.h"
#include "tests/support/temp_registry.h"

#include <QItemSelectionModel>
#include <QTest>
#include <QTreeView>

#include <initializer_list>
#include <memory>

namespace vx::test {

// The window on the desktop the test runs on (the simulated one, or a real X server's).
struct MainWindowOnFile {
    // Held by a pointer to this base where the desktop is chosen at build time.
    virtual ~MainWindowOnFile() = default;

    TempRegistry registry;
    ScriptedMessageBoxes boxes;
    QTemporaryDir dir;
    ConfigRec config;
    std::unique_ptr<HookShare> share = std::make_unique<HookShare>();
    FakeHooks hooks;
    std::unique_ptr<TMainWin> window;
    QString path = dir.filePath(QStringLiteral("macros.vxm"));

    // Writes the file and opens the main window on it; `setUp` may change the settings first.
    bool start(const QByteArray& file, const std::function<void(ConfigRec&)>& setUp = {},
               TMainWin::StartOptions options = {}) {
        return writeAll(path, file) && open(setUp, std::move(options));
    }
    // Opens the main window on the file at `path` as it stands.
    bool open(const std::function<void(ConfigRec&)>& setUp = {}, TMainWin::StartOptions options = {}) {
        config.CurrentFile = path.toStdString();
        config.ProgramHotKey = 0;
        config.AskFileAssociation = false;
        if (setUp)
            setUp(config);
        window = std::make_unique<TMainWin>(config, *share, hooks, std::move(options));
        if (!window->created())
            return false;
        window->show();
        return QTest::qWaitForWindowExposed(window.get());
    }

    QByteArray bytes() const { return readAll(path); }
    QTreeView* list() const { return window->findChild<QTreeView*>(QStringLiteral("lvwHotKeys")); }
    // The nicknames of the listed rows, in row order.
    QStringList listed() const {
        QStringList names;
        for (int row = 0; row < list()->model()->rowCount(); ++row)
            names << list()->model()->index(row, 1).data().toString();
        return names;
    }
    void selectRows(std::initializer_list<int> rows) const {
        list()->selectionModel()->clearSelection();
        for (const int row : rows)
            list()->selectionModel()->select(list()->model()->index(row, 0),
                                             QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }
};

// The window on the simulated desktop, which each fixture finds as new.
struct MainWindowFixture : MainWindowOnFile {
    sim::Desktop& desk = sim::desktop();

    MainWindowFixture() { desk.reset(); }
};

} // namespace vx::test
