// The lock protocol of a shared macro file, played between instances in one process on the simulated
// clock. Each instance has its own settings, shared block and macro file access, as separate programs
// on separate machines would; they meet only in the shared folder.
//
// A script is a row of steps "who:what" (A, B and C are instances):
//   claim       FileInUse answers false: the instance may change the file
//   inuse       FileInUse answers true with the "in use" message
//   changed     FileInUse answers true with the "changed" notice, after which the instance reloaded
//   edit        the instance appends a macro to the file (as an operation does while it holds the lock)
//   refused     its append is refused with the "in use" message: the lock is no longer its own
//   release0/1  ReleaseSyncFile with that count
//   refresh     NetTimer fires
//   hotkey      a hot key's look at the lock reloads (hotkey-: it does not)
//   sync        SyncTimer fires
//   wait:N      N seconds pass

#include "platform/sim/sim_desktop.h"
#include "shell/network_file.h"
#include "store/macro_file.h"
#include "tests/support/scripted_message_boxes.h"
#include "tests/support/unprivileged.h"

#include <sys/stat.h>
#include <unistd.h>

#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <map>
#include <memory>
#include <set>

using namespace vx;

namespace {

constexpr std::string_view kInUse = "Macro File in use by another user.  Please try again later.";
constexpr std::string_view kChanged =
    "Macro File has changed by another user.  Changed macro file will be reloaded after clicking \"ok\".";

class Instance final : public NetworkFileHost {
public:
    explicit Instance(const std::string& file, bool networkMode = true)
        : share(std::make_unique<HookShare>()), macros(*share, config), net(config, *this) {
        config.CurrentFile = file;
        config.NetworkMode = networkMode;
        macros.setWriteGuard([this] { return net.writeAllowed(); });
        net.followCurrentFile(file);
        load();
    }

    WindowHandle mainWindow() const override { return 0; }
    bool reloadSharedFile() override {
        ++reloads;
        return load();
    }
    bool load() {
        net.loadingFile(config.CurrentFile);
        const bool loaded =
            macros.OpenMacroFile(config.CurrentFile, true, false, [] {}) == OpenResult::Loaded;
        if (loaded)
            net.fileLoaded();
        return loaded;
    }
    // What an add operation writes: a new record behind the ones this instance knows.
    bool appendMacro(const std::string& nickname) {
        MacroRecord record{};
        record.Nickname = nickname;
        record.HotKey = 10000;
        record.Scope = 1;
        record.Enabled = 1;
        share->MacroCount = share->MacroCount + 1;
        return macros.WriteMacro(-1, record);
    }
    int macroCount() const { return share->MacroCount; }

    ConfigRec config;
    std::unique_ptr<HookShare> share;
    MacroFile macros;
    NetworkFile net;
    int reloads = 0;
    int edits = 0;
};

} // namespace

class TestNetworkFile : public QObject {
    Q_OBJECT

    sim::Desktop& desk = sim::desktop();
    std::unique_ptr<test::ScriptedMessageBoxes> boxes;
    std::unique_ptr<QTemporaryDir> share;
    std::string file, lockFile;

    LockRec lockRecord() {
        LockRec record;
        LockFile(lockFile).ReadLockFile(record);
        return record;
    }
    std::string lastBox() const {
        return boxes->shown().empty() ? std::string() : boxes->shown().back().text;
    }

    // Runs a script; a failing step names itself.
    void run(std::map<char, std::unique_ptr<Instance>>& instances, const QString& script) {
        const QStringList steps = script.split(u' ', Qt::SkipEmptyParts);
        for (const QString& step : steps) {
            const QString who = step.section(u':', 0, 0);
            const QString what = step.section(u':', 1);
            const QByteArray where = "step " + step.toUtf8();
            if (who == u"wait") {
                desk.advance(std::chrono::seconds(what.toInt()));
                continue;
            }
            Instance& in = *instances.at(who.at(0).toLatin1());
            const std::size_t shown = boxes->shown().size();
            const int reloads = in.reloads;
            if (what == u"claim") {
                QVERIFY2(!in.net.FileInUse(), where);
                QVERIFY2(boxes->shown().size() == shown, where);
                QVERIFY2(in.net.NetTimer.isActive(), where);
            } else if (what == u"inuse") {
                QVERIFY2(in.net.FileInUse(), where);
                QVERIFY2(lastBox() == kInUse, where);
                QVERIFY2(in.reloads == reloads, where);
            } else if (what == u"changed") {
                QVERIFY2(in.net.FileInUse(), where);
                QVERIFY2(lastBox() == kChanged && boxes->shown().back().caption == "Notice", where);
                QVERIFY2(in.reloads == reloads + 1, where);
                QVERIFY2(!in.net.holdsLock(), where);
            } else if (what == u"edit") {
                QVERIFY2(in.appendMacro(who.toStdString() + std::to_string(++in.edits)), where);
            } else if (what == u"refused") {
                QVERIFY2(!in.appendMacro("refused"), where);
                QVERIFY2(lastBox() == kInUse, where);
            } else if (what.startsWith(u"release")) {
                in.net.ReleaseSyncFile(what.mid(7).toUInt());
                QVERIFY2(!in.net.NetTimer.isActive(), where);
            } else if (what == u"refresh") {
                in.net.NetTimerTimer();
            } else if (what == u"hotkey" || what == u"hotkey-") {
                QVERIFY2(in.net.reloadIfChanged() == (what == u"hotkey"), where);
                QVERIFY2(in.reloads == reloads + (what == u"hotkey" ? 1 : 0), where);
            } else if (what == u"sync") {
                in.net.SyncTimerTimer();
            } else {
                QFAIL(where.constData());
            }
        }
    }

private slots:
    void init() {
        desk.reset();
        boxes = std::make_unique<test::ScriptedMessageBoxes>();
        share = std::make_unique<QTemporaryDir>();
        file = share->filePath(u"team.vxm"_qs).toStdString();
        lockFile = share->filePath(u"team.vxs"_qs).toStdString();
        QVERIFY(
            MacroFile(*std::make_unique<HookShare>(), *std::make_unique<ConfigRec>()).CreateMacroFile(file));
    }
    void cleanup() {
        boxes.reset();
        share.reset();
    }

    void outsideNetworkModeNothingIsTouched() {
        Instance a(file, false);
        QVERIFY(!a.net.FileInUse());
        QVERIFY(!a.net.NetTimer.isActive());
        a.net.ReleaseSyncFile(1);
        QVERIFY(!a.net.reloadIfChanged());
        QVERIFY(!QFile::exists(QString::fromStdString(lockFile)));
        QVERIFY(boxes->shown().empty());
    }

    void aMissingLockFileIsCreatedFreeAndTheFirstTryClaimsIt() {
        Instance a(file);
        QVERIFY(QFile::exists(QString::fromStdString(lockFile)));
        QCOMPARE(a.net.knownCounter(), 1u);
        QVERIFY(!a.net.FileInUse());
        QCOMPARE(a.net.NetTimer.interval(),
                 30'000); // twice within the minute after which a lock is taken over
        const LockRec held = lockRecord();
        QCOMPARE(std::uint16_t(held.State), kLockInUse);
        QCOMPARE(std::uint32_t(held.ChangeCounter), 1u);
        // The refresh time is the local time of the claim (to the millisecond).
        const double now = 38046.0 + (9 * 3600 + 5 * 60 + 7) / 86400.0;
        QVERIFY(std::abs(double(held.LastRefresh) - now) < 1.0 / 86400000.0);
    }

    void protocol_data() {
        QTest::addColumn<QString>("script");
        QTest::addColumn<int>("counter"); // the lock file's at the end
        QTest::addColumn<int>("state");
        QTest::addColumn<int>("macros"); // in the file at the end

        QTest::addRow("claim and release with a change")
            << "A:claim B:inuse A:edit A:release1 B:changed B:claim B:edit B:release1 A:changed A:claim "
               "A:release0"
            << 3 << 2 << 2;
        QTest::addRow("release without a change tells nobody")
            << "A:claim B:inuse A:release0 B:claim B:release0" << 1 << 2 << 0;
        QTest::addRow("a refreshing holder is never taken over")
            << "A:claim B:inuse wait:30 A:refresh wait:30 B:inuse wait:30 A:refresh wait:31 B:inuse "
               "A:refresh "
               "wait:30 B:inuse A:release0 B:claim"
            << 1 << 1 << 0;
        QTest::addRow("a silent holder is taken over a minute after it was first seen silent")
            << "A:claim wait:45 B:inuse wait:59 B:inuse wait:1 B:claim B:edit B:release1 A:hotkey" << 2 << 2
            << 1;
        QTest::addRow(
            "a silent holder's unannounced change is loaded before the take-over and then announced")
            << "A:claim A:edit wait:61 B:inuse wait:61 B:changed B:claim B:release0 C:changed C:claim "
               "C:release0"
            << 2 << 2 << 1;
        QTest::addRow("a holder that comes back finds its lock taken and frees nothing")
            << "A:claim wait:10 B:inuse wait:61 B:claim A:refused A:release1 B:edit B:release1 B:hotkey "
               "A:changed "
               "C:changed"
            << 3 << 2 << 1;
        QTest::addRow("a holder that comes back stops refreshing a lock taken over")
            << "A:claim wait:10 B:inuse wait:61 B:claim A:refresh A:refused A:release0 wait:40 C:inuse "
               "wait:40 "
               "C:inuse B:release0 C:claim C:release0"
            << 1 << 2 << 0;
        QTest::addRow("the hot key reloads once after another user's change")
            << "A:claim A:edit A:release1 B:hotkey B:hotkey- B:claim B:release0" << 2 << 2 << 1;
        QTest::addRow("a periodic reload leaves the change to be reported")
            << "A:claim A:edit A:release1 B:sync B:sync B:sync B:sync B:sync B:sync B:sync B:sync B:sync "
               "B:sync "
               "B:changed B:claim B:release0"
            << 2 << 2 << 1;
    }
    void protocol() {
        QFETCH(QString, script);
        QFETCH(int, counter);
        QFETCH(int, state);
        QFETCH(int, macros);
        std::map<char, std::unique_ptr<Instance>> instances;
        for (char who : {'A', 'B', 'C'})
            instances[who] = std::make_unique<Instance>(file);
        run(instances, script);
        if (QTest::currentTestFailed())
            return;
        const LockRec record = lockRecord();
        QCOMPARE(int(record.ChangeCounter), counter);
        QCOMPARE(int(record.State), state);
        Instance reader(file, false);
        QCOMPARE(reader.macroCount(), macros);
    }

    void syncMinutesReloadsThatOften() {
        Instance a(file);
        a.config.SyncMinutes = 5;
        a.config.AutoSync = true;
        a.net.updateSyncTimer();
        QVERIFY(a.net.SyncTimer.isActive());
        QCOMPARE(a.net.SyncTimer.interval(), 60'000);
        for (int minute = 1; minute <= 15; ++minute) {
            a.net.SyncTimerTimer();
            QCOMPARE(a.reloads, minute / 5);
        }
        a.config.AutoSync = false;
        a.net.updateSyncTimer();
        QVERIFY(!a.net.SyncTimer.isActive());
    }

    void aChangeInsideAChangeKeepsTheLockUntilTheOuterRelease() {
        Instance a(file), b(file);
        QVERIFY(!a.net.FileInUse());
        QVERIFY(!a.net.FileInUse());
        a.net.ReleaseSyncFile(1);
        QCOMPARE(std::uint16_t(lockRecord().State), kLockInUse);
        a.net.ReleaseSyncFile(0);
        QCOMPARE(std::uint16_t(lockRecord().State), kLockFree);
        QCOMPARE(std::uint32_t(lockRecord().ChangeCounter), 2u);
        QVERIFY(b.net.reloadIfChanged());
    }

    void switchingFilesGivesTheLockBackAndAFailedOpenRestoresTheBinding() {
        const std::string other = share->filePath(u"other.vxm"_qs).toStdString();
        QVERIFY(
            MacroFile(*std::make_unique<HookShare>(), *std::make_unique<ConfigRec>()).CreateMacroFile(other));
        Instance a(file), b(file);
        QVERIFY(!a.net.FileInUse());
        const NetworkFile::Binding before = a.net.followCurrentFile(other);
        QCOMPARE(std::uint16_t(lockRecord().State), kLockFree);
        QVERIFY(!a.net.holdsLock());
        QCOMPARE(a.net.lockPath(), share->filePath(u"other.vxs"_qs).toStdString());
        a.net.restoreBinding(before);
        QCOMPARE(a.net.lockPath(), lockFile);

        // A change made meanwhile by another user is still found.
        QVERIFY(!b.net.FileInUse());
        QVERIFY(b.appendMacro("B1"));
        b.net.ReleaseSyncFile(1);
        QVERIFY(a.net.reloadIfChanged());
    }

    void anOlderFileConvertedAsItOpensKeepsItsLock() {
        const std::string older = share->filePath(u"team.vx2"_qs).toStdString();
        Instance a(file, false);
        a.config.NetworkMode = true;
        a.config.CurrentFile = older;
        a.net.followCurrentFile(older);
        a.net.loadingFile(older);
        a.config.CurrentFile = file; // what the conversion made of it
        a.net.fileLoaded();
        boxes->clear();
        QVERIFY(!a.net.FileInUse()); // no notice: the same file under its new name
        QVERIFY(boxes->shown().empty());
        a.net.ReleaseSyncFile(0);
    }

    void theKnownCounterIsReadAgainOnlyWhenNetworkModeIsSwitchedOn() {
        Instance a(file), b(file);
        QVERIFY(!b.net.FileInUse());
        QVERIFY(b.appendMacro("B1"));
        b.net.ReleaseSyncFile(1);
        // Saved preferences with network mode still on: the change must still be reloaded.
        a.net.followCurrentFile(file);
        QCOMPARE(a.net.knownCounter(), 1u);
        // Off and on again: the counter is read afresh with the file that is then loaded.
        a.config.NetworkMode = false;
        a.net.followCurrentFile(file);
        a.config.NetworkMode = true;
        a.net.followCurrentFile(file);
        QCOMPARE(a.net.knownCounter(), 2u);
    }

    void leavingNetworkModeGivesTheLockBack() {
        Instance a(file);
        QVERIFY(!a.net.FileInUse());
        a.config.NetworkMode = false;
        a.net.followCurrentFile(file);
        QVERIFY(!a.net.holdsLock());
        QVERIFY(!a.net.NetTimer.isActive());
        QCOMPARE(std::uint16_t(lockRecord().State), kLockFree);
    }

    // A torn lock record is written anew by the next claim, told once. Its counter is no longer the
    // one this instance knows, so the file is reloaded before anybody changes it.
    void aDamagedLockFileIsWrittenAnewByTheNextClaim() {
        Instance a(file);
        QFile lock(QString::fromStdString(lockFile));
        QVERIFY(lock.open(QIODevice::WriteOnly | QIODevice::Truncate));
        lock.write("\x05\x00\x00", 3);
        lock.close();
        boxes->clear();
        QVERIFY(a.net.FileInUse());
        QCOMPARE(boxes->shown().size(), std::size_t(2));
        QCOMPARE(boxes->shown().front().text, "The lock file, \"" + lockFile +
                                                  "\", was damaged (it held 3 of the 14 bytes of a lock "
                                                  "record) and has been written anew.");
        QCOMPARE(lastBox(), std::string(kChanged));
        QCOMPARE(QFileInfo(lock).size(), 14);
        QCOMPARE(std::uint32_t(lockRecord().ChangeCounter), 5u);
        QVERIFY(!a.net.FileInUse());
        QCOMPARE(boxes->shown().size(), std::size_t(2));
        QCOMPARE(std::uint16_t(lockRecord().State), kLockInUse);
        a.net.ReleaseSyncFile(0);
    }

    void aChangeMadeWithoutAClaimIsClaimedAndAnnounced() {
        Instance a(file), b(file);
        QVERIFY(a.appendMacro("A1"));
        QCOMPARE(std::uint16_t(lockRecord().State), kLockInUse);
        QVERIFY(b.net.FileInUse());
        QCOMPARE(lastBox(), std::string(kInUse));
        QCoreApplication::processEvents(); // the caller is done
        QCOMPARE(std::uint16_t(lockRecord().State), kLockFree);
        QCOMPARE(std::uint32_t(lockRecord().ChangeCounter), 2u);

        // The other way round: refused while the lock is somebody else's, then after the reload.
        QVERIFY(!a.net.FileInUse());
        QVERIFY(!b.appendMacro("B1"));
        QCOMPARE(lastBox(), std::string(kInUse));
        a.net.ReleaseSyncFile(0);
        QVERIFY(!b.appendMacro("B1"));
        QCOMPARE(b.reloads, 0); // not under the append, whose slot came from the old index
        QCoreApplication::processEvents();
        QCOMPARE(lastBox(), std::string(kChanged));
        QCOMPARE(b.reloads, 1);
        QVERIFY(b.appendMacro("B1"));
        QCoreApplication::processEvents();
        Instance reader(file, false);
        QCOMPARE(reader.macroCount(), 2);
    }

    // The lock file is made by whichever user takes it first, under his umask; the next user of a file
    // his group may change must be able to take the lock too. It gets the macro file's group and its
    // read and write bits (an older lock file of its maker's is mended at his next look); where it still
    // cannot be written, each try is refused with one message. The other user runs as "nobody", in the
    // folder's group.
    void theNextUserOfAGroupFileCanTakeTheLock_data() {
        QTest::addColumn<int>("umask");
        QTest::addColumn<int>("fileMode");
        QTest::addColumn<QString>("lockBefore"); // "new", or an older lock file: "ours 644", "theirs 644"
        QTest::addColumn<int>("lockMode");
        QTest::addColumn<bool>("nextUserEdits");
        QTest::addRow("umask 022, group file") << 022 << 0664 << u"new"_qs << 0664 << true;
        QTest::addRow("umask 077, group file") << 077 << 0660 << u"new"_qs << 0660 << true;
        QTest::addRow("umask 002, group file") << 002 << 0664 << u"new"_qs << 0664 << true;
        QTest::addRow("umask 022, the owner's file alone") << 022 << 0644 << u"new"_qs << 0644 << false;
        QTest::addRow("an older lock file, mended by its maker")
            << 022 << 0664 << u"ours 644"_qs << 0664 << true;
        QTest::addRow("an older lock file of another user's")
            << 022 << 0664 << u"theirs 644"_qs << 0644 << false;
    }
    void theNextUserOfAGroupFileCanTakeTheLock() {
        QFETCH(int, umask);
        QFETCH(int, fileMode);
        QFETCH(QString, lockBefore);
        QFETCH(int, lockMode);
        QFETCH(bool, nextUserEdits);
        constexpr gid_t kGroup = 65534; // the group of "nobody", who plays the next user
        const QByteArray folder = QFile::encodeName(share->path());
        QCOMPARE(::chown(folder.constData(), 0, kGroup), 0);
        QCOMPARE(::chmod(folder.constData(), 02775), 0);
        QCOMPARE(::chown(file.c_str(), 0, kGroup), 0);
        QCOMPARE(::chmod(file.c_str(), static_cast<mode_t>(fileMode)), 0);
        if (lockBefore != u"new") {
            QVERIFY(LockFile(lockFile).WriteLockFile(newLockRec()));
            QCOMPARE(::chmod(lockFile.c_str(), 0644), 0);
            if (lockBefore.startsWith(u"theirs"))
                QCOMPARE(::chown(lockFile.c_str(), 1, 1), 0);
        }
        const mode_t old = ::umask(static_cast<mode_t>(umask));
        {
            // The first user opens the file and changes it.
            Instance first(file);
            QVERIFY(!first.net.FileInUse());
            QVERIFY(first.appendMacro("first"));
            first.net.ReleaseSyncFile(1);
        }
        ::umask(old);
        QVERIFY(boxes->shown().empty());

        const int result = test::runUnprivileged([&] {
            Instance next(file);
            const auto lockBoxes = [&] {
                return std::count_if(
                    boxes->shown().begin(), boxes->shown().end(),
                    [&](const test::ShownBox& b) { return b.text.find(lockFile) != std::string::npos; });
            };
            if (lockBoxes() != 0)
                return 1; // looking at the lock needs no writing
            if (!nextUserEdits) {
                // Two tries, one message each: the reason, and nothing written.
                for (int attempt = 1; attempt <= 2; ++attempt) {
                    if (!next.net.FileInUse())
                        return 2;
                    if (lockBoxes() != attempt ||
                        boxes->shown().back().text.find("Permission denied") == std::string::npos)
                        return 3;
                }
                return 0;
            }
            if (next.net.FileInUse() || !next.appendMacro("next"))
                return 4;
            next.net.ReleaseSyncFile(1);
            return lockBoxes() == 0 && !next.net.holdsLock() ? 0 : 5;
        });
        if (result == test::kCannotDropRights)
            QSKIP("cannot drop root rights here");
        QCOMPARE(result, 0);
        const LockRec record = lockRecord();
        QCOMPARE(std::uint16_t(record.State), kLockFree);
        QCOMPARE(std::uint32_t(record.ChangeCounter), nextUserEdits ? 3u : 2u);
        struct stat lock {};
        QCOMPARE(::stat(lockFile.c_str(), &lock), 0);
        QCOMPARE(int(lock.st_mode & 07777), lockMode);
        if (!lockBefore.startsWith(u"theirs"))
            QCOMPARE(lock.st_gid, kGroup);
    }

    void interleavedEditsOfTwoInstancesAreAllKept() {
        Instance a(file), b(file);
        int done = 0;
        for (int round = 0; done < 200; ++round) {
            Instance& in = round % 2 ? b : a;
            const bool keep = round % 3 == 0; // now and then an editor stays open over the other's try
            if (in.net.FileInUse())
                continue;
            QVERIFY(in.appendMacro("macro " + std::to_string(++done)));
            if (keep) {
                Instance& other = &in == &a ? b : a;
                QVERIFY(other.net.FileInUse());
            }
            in.net.ReleaseSyncFile(1);
            desk.advance(std::chrono::milliseconds(1500));
        }
        Instance reader(file, false);
        QCOMPARE(reader.macroCount(), 200);
        std::set<std::string> names;
        for (int slot = 1; slot <= 200; ++slot)
            names.insert(reader.config.Nickname[static_cast<std::size_t>(slot - 1)]);
        QCOMPARE(names.size(), std::size_t(200));
        QCOMPARE(std::uint32_t(lockRecord().ChangeCounter), 201u);
    }
};

QTEST_GUILESS_MAIN(TestNetworkFile)
#include "tst_network_file.moc"
