#pragma once
// One macro file shared by several users (network mode): the lock protocol over the lock file beside
// it. Before a change an instance claims the lock (FileInUse), keeps it alive while it holds it
// (NetTimer), and gives it back telling whether it changed the file (ReleaseSyncFile). An instance that
// finds the file changed by another user reloads it first and refuses the change, so nobody writes over
// an edit he has not seen; a lock whose holder went silent is taken over. SyncTimer reloads the file
// every few minutes when asked. Outside network mode nothing here touches a file.
//
// Claims, refreshes and releases each run as one read-check-write under the lock file's record lock.
// An instance knows its claim by the refresh time it wrote (unique to it), and refreshes or frees the
// lock only while the record still carries that time. GUI thread only.

#include "platform/win_types.h"
#include "store/config_rec.h"
#include "store/file_access.h"
#include "store/lock_file.h"

#include <QObject>
#include <QTimer>

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

namespace vx {

// What the main window does for the shared file.
class NetworkFileHost {
public:
    virtual ~NetworkFileHost() = default;
    // The owner of the messages.
    virtual WindowHandle mainWindow() const = 0;
    // Opens the current macro file again and shows it: list (the selected row kept by its index),
    // hot keys, buttons, schedule. False when it could not be opened.
    virtual bool reloadSharedFile() = 0;
};

class NetworkFile : public QObject {
    Q_OBJECT

public:
    // The lock is taken over when its refresh time stood still this long.
    static constexpr std::chrono::seconds kSilence{60};
    static constexpr std::chrono::milliseconds kRefreshInterval{30'000};
    static constexpr std::chrono::milliseconds kSyncInterval{60'000};

    NetworkFile(ConfigRec& config, NetworkFileHost& host, QObject* parent = nullptr);

    // Before a change of the macro file: false when the caller may go on (this instance now holds the
    // lock, or network mode is off), true when it must give up (the user has been told why).
    bool FileInUse();
    // After the change (or its cancel): gives the lock back, telling the others about `count` changes.
    void ReleaseSyncFile(std::uint32_t count);
    // Asked before every write of the macro file. While this instance holds the lock it checks, in the
    // lock file, that the lock is still its own (and refreshes it): false, after the "in use" message,
    // when another instance has taken it over meanwhile (this one was silent, e.g. suspended). A write
    // outside any claim is claimed for (false when the claim is refused; a file changed by another user
    // is then reloaded once control is back in the event loop, not under the caller) and announced as one
    // change when control returns there. Writes while a file is being loaded pass.
    bool writeAllowed();
    // In network mode: true, after reloading the macro file, when another user changed it since this
    // instance last knew it. Used by a hot key before it plays.
    bool reloadIfChanged();
    // A read of the macro file found another file at its path than the one loaded. In network mode: true
    // when the lock accounts for it, as another instance's change, counted or made under the lock that
    // instance holds now (a holder that saved counts its change only when it gives the lock back). The
    // file is then read again once control is back in the event loop, never under the reader.
    bool accountsForChange();

    // Where the lock is bound, to put it back when an open fails.
    struct Binding {
        std::string lockPath;
        std::uint32_t knownCounter = 0;
        bool knownValid = false;
        FileStamp stamp;
        bool bound = false;
        std::string macroFile;
    };
    // Before a macro file becomes current (an open, a swap, a reload): follows the file and network
    // mode. A held lock is given back first when the file changes or network mode went off. The known
    // counter is read from the lock file when the file changes or network mode was switched on.
    Binding followCurrentFile(const std::string& macroFile);
    // After an open that failed: the lock is bound as it was before followCurrentFile.
    void restoreBinding(const Binding& binding);
    // Around every load of the current macro file (fileLoaded after a success, restoreBinding after a
    // failure), so a take-over can tell whether the file changed behind the silent holder's back.
    void loadingFile(const std::string& macroFile);
    void fileLoaded();
    // Network mode or automatic synchronisation may have changed: SyncTimer runs while both are on.
    void updateSyncTimer();

    void NetTimerTimer();
    void SyncTimerTimer();

    QTimer NetTimer;
    QTimer SyncTimer;

    bool holdsLock() const { return m_holds > 0; }
    std::uint32_t knownCounter() const { return m_known; }
    const std::string& lockPath() const { return m_lock.path(); }

private:
    bool networkMode() const { return m_config.NetworkMode; }
    // Binds the lock to a macro file; with readCounter the known counter is read from its lock file.
    void bind(const std::string& macroFile, bool readCounter);
    void ensureBound();
    // The refresh time to write next: now, unique to this instance, never the one written last.
    double nextStamp() const;
    // The record is held, and by this instance.
    bool ownsRecord(const LockRec& record) const;
    // In network mode, the lock's record; nothing outside it, or when it cannot be read (the user was told).
    std::optional<LockRec> readLock();
    // The record counts changes this instance has not loaded.
    bool countsUnloadedChanges(const LockRec& record) const;
    // FileInUse; with reloadLater a file changed by another user is reloaded only once control is back
    // in the event loop.
    bool claim(bool reloadLater);
    // The notice, the reload, and the counter of the reloaded file as the known one.
    void changedByAnotherUser(std::uint32_t counter);
    void inUse();
    void release(std::uint32_t count);
    // Writes a new refresh time while the record is ours; false (the lock marked lost) when it is not.
    bool refresh();

    ConfigRec& m_config;
    NetworkFileHost& m_host;
    LockFile m_lock;
    bool m_bound = false;           // m_lock names the current file's lock and m_known is its counter
    bool m_networkModeSeen = false; // network mode as this object last followed it
    std::string m_macroFile;
    std::uint32_t m_known = 0;
    bool m_knownValid = false;
    // The last foreign refresh time FileInUse saw, and when (monotonic) it first saw it.
    double m_lastSeenLockTime = 0.0;
    std::chrono::nanoseconds m_firstSeenAt{0};
    bool m_seenLockTime = false;
    std::int32_t m_minuteCount = 0;
    // Holds: FileInUse answered false this many times without a ReleaseSyncFile yet.
    int m_holds = 0;
    std::uint32_t m_pendingCount = 0;
    double m_stamp = 0.0; // the refresh time this instance wrote last
    double m_jitter = 0.0;
    bool m_lostLock = false; // another instance took the lock over while this one held it
    // The lock was taken over while the file held changes the silent holder never announced.
    bool m_unannounced = false;
    FileStamp m_fileStamp;
    bool m_loading = false;
    bool m_implicitRelease = false; // a claim made for a write outside any claim is to be given back
    bool m_reloadPending = false;
    std::string m_loadingPath;
    FileStamp m_loadingStamp;
};

} // namespace vx
