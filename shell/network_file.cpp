#include "shell/network_file.h"

#include "platform/clock.h"
#include "scheduler/day_value.h"
#include "store/message_box.h"

#include <sys/random.h>

#include <algorithm>

namespace vx {
namespace {

constexpr double kMicrosecondInDays = 1.0 / 86'400'000'000.0;

// A few random microseconds that set this instance's refresh times apart from another's written in the
// same millisecond.
double instanceJitter() {
    std::uint32_t value = 0;
    if (::getrandom(&value, sizeof value, 0) != static_cast<ssize_t>(sizeof value))
        value = static_cast<std::uint32_t>(::getpid());
    return (1 + value % 999) * kMicrosecondInDays;
}

} // namespace

NetworkFile::NetworkFile(ConfigRec& config, NetworkFileHost& host, QObject* parent)
    : QObject(parent), m_config(config), m_host(host), m_jitter(instanceJitter()) {
    NetTimer.setInterval(kRefreshInterval);
    SyncTimer.setInterval(kSyncInterval);
    connect(&NetTimer, &QTimer::timeout, this, &NetworkFile::NetTimerTimer);
    connect(&SyncTimer, &QTimer::timeout, this, &NetworkFile::SyncTimerTimer);
}

// ---------------------------------------------------------------- binding to the current file

NetworkFile::Binding NetworkFile::followCurrentFile(const std::string& macroFile) {
    Binding previous{m_lock.path(), m_known, m_knownValid, m_fileStamp, m_bound, m_macroFile};
    const bool on = networkMode();
    const bool switchedOn = on && !m_networkModeSeen;
    m_networkModeSeen = on;
    if (!on) {
        if (m_holds > 0)
            release(m_pendingCount);
        NetTimer.stop();
        m_bound = false;
        return previous;
    }
    if (m_bound && !switchedOn && LockFileName(macroFile) == m_lock.path())
        return previous;
    if (m_holds > 0)
        release(m_pendingCount);
    // No lock file beside a macro file that is not there (yet): its counter is read once it opened.
    bind(macroFile, fileStampOf(macroFile).valid);
    return previous;
}

void NetworkFile::restoreBinding(const Binding& binding) {
    m_loading = false;
    m_lock = LockFile(binding.lockPath, m_host.mainWindow(), binding.macroFile);
    m_known = binding.knownCounter;
    m_knownValid = binding.knownValid;
    m_fileStamp = binding.stamp;
    m_bound = binding.bound;
    m_macroFile = binding.macroFile;
    m_seenLockTime = false;
}

void NetworkFile::bind(const std::string& macroFile, bool readCounter) {
    m_macroFile = macroFile;
    m_lock = LockFile(LockFileName(macroFile), m_host.mainWindow(), macroFile);
    m_bound = true;
    m_knownValid = false;
    m_seenLockTime = false;
    m_unannounced = false;
    m_lostLock = false;
    LockRec record;
    if (readCounter && m_lock.ReadLockFile(record)) {
        m_known = record.ChangeCounter;
        m_knownValid = true;
    }
}

void NetworkFile::ensureBound() {
    // Bound late (network mode came on without an open, or the lock file could not be read then): the
    // counter that goes with the loaded file is not known, so the first look at the lock reloads.
    if (!m_bound || m_macroFile != m_config.CurrentFile)
        bind(m_config.CurrentFile, false);
}

void NetworkFile::loadingFile(const std::string& macroFile) {
    m_loading = true;
    m_loadingPath = macroFile;
    m_loadingStamp = fileStampOf(m_loadingPath);
}

void NetworkFile::fileLoaded() {
    m_loading = false;
    // An older file converted as it opened has a new name, and the same lock.
    if (m_bound && LockFileName(m_config.CurrentFile) == m_lock.path())
        m_macroFile = m_config.CurrentFile;
    const FileStamp loaded = fileStampOf(m_config.CurrentFile);
    // A file replaced while it was being read may be newer than what was loaded: leave the stamp
    // invalid, so a take-over reloads first.
    m_fileStamp = (m_loadingPath != m_config.CurrentFile || loaded == m_loadingStamp) ? loaded : FileStamp{};
    m_loadingPath.clear();
    // A file that was created by this open: nobody can have changed it yet.
    LockRec record;
    if (networkMode() && m_bound && !m_knownValid && m_lock.ReadLockFile(record)) {
        m_known = record.ChangeCounter;
        m_knownValid = true;
    }
}

// ---------------------------------------------------------------- the protocol

double NetworkFile::nextStamp() const {
    double now = localDayValue(platform::clock().localNow()) + m_jitter;
    if (now <= m_stamp)
        now = m_stamp + kMicrosecondInDays;
    return now;
}

bool NetworkFile::ownsRecord(const LockRec& record) const {
    return record.State == kLockInUse && m_stamp != 0.0 && sameRefreshTime(record.LastRefresh, m_stamp);
}

bool NetworkFile::FileInUse() {
    return claim(false);
}

bool NetworkFile::claim(bool reloadLater) {
    if (!networkMode())
        return false;
    if (m_holds > 0) {
        // A change inside a change (an operation started while the editor holds the lock) goes on
        // under our lock, unless another instance has taken it over meanwhile.
        if (m_lostLock) {
            inUse();
            return true;
        }
        ++m_holds;
        return false;
    }
    ensureBound();

    enum class Outcome { Claimed, Changed, ChangedBehindSilentHolder, InUse } outcome = Outcome::InUse;
    std::uint32_t counter = 0;
    const double fresh = nextStamp();
    const auto now = platform::clock().monotonic();
    const bool read = m_lock.update([&](LockRec& record) {
        counter = record.ChangeCounter;
        const bool known = m_knownValid && counter == m_known;
        if (record.State != kLockInUse || ownsRecord(record)) {
            if (!known) {
                outcome = Outcome::Changed;
                return false;
            }
            outcome = Outcome::Claimed;
        } else if (m_seenLockTime && sameRefreshTime(record.LastRefresh, m_lastSeenLockTime)) {
            if (now - m_firstSeenAt < kSilence) {
                outcome = Outcome::InUse;
                return false;
            }
            // The holder is gone. Its unannounced changes would be lost under a file loaded before
            // them: take over only the file this instance has loaded as it stands.
            const FileStamp onDisk = fileStampOf(m_macroFile);
            if (!known || !m_fileStamp.valid || onDisk != m_fileStamp) {
                outcome = known ? Outcome::ChangedBehindSilentHolder : Outcome::Changed;
                return false;
            }
            outcome = Outcome::Claimed;
        } else {
            m_lastSeenLockTime = record.LastRefresh;
            m_firstSeenAt = now;
            m_seenLockTime = true;
            outcome = Outcome::InUse;
            return false;
        }
        record.State = kLockInUse;
        record.LastRefresh = fresh;
        return true;
    });
    if (!read)
        return true; // the user was told; no change without the lock

    switch (outcome) {
    case Outcome::Claimed: {
        m_stamp = fresh;
        // Read our claim back: an instance that does not honour the record lock may have written
        // between. Without our time in the file the lock is not ours.
        LockRec check;
        if (!m_lock.ReadLockFile(check) || !ownsRecord(check)) {
            inUse();
            return true;
        }
        m_holds = 1;
        m_pendingCount = 0;
        m_lostLock = false;
        m_seenLockTime = false;
        m_fileStamp = fileStampOf(m_macroFile);
        NetTimer.start();
        return false;
    }
    case Outcome::ChangedBehindSilentHolder:
        // Whoever takes the lock over after this reload owes the others the news.
        m_unannounced = true;
        [[fallthrough]];
    case Outcome::Changed:
        if (!reloadLater) {
            changedByAnotherUser(counter);
        } else if (!m_reloadPending) {
            // The caller has worked out its change from the index as it stands (the slot of a new
            // record): reloading under it would write over another user's macro. It gives up first.
            m_reloadPending = true;
            QTimer::singleShot(0, this, [this, counter] {
                m_reloadPending = false;
                changedByAnotherUser(counter);
            });
        }
        return true;
    case Outcome::InUse:
        break;
    }
    inUse();
    return true;
}

void NetworkFile::changedByAnotherUser(std::uint32_t counter) {
    ShowMessageBox(m_host.mainWindow(),
                   "Macro File has changed by another user.  Changed macro file will be reloaded after "
                   "clicking \"ok\".",
                   "Notice", mb::Ok);
    m_known = counter;
    m_knownValid = true;
    m_host.reloadSharedFile();
}

void NetworkFile::inUse() {
    ShowMessageBox(m_host.mainWindow(), "Macro File in use by another user.  Please try again later.",
                   "Error", mb::Ok);
}

void NetworkFile::ReleaseSyncFile(std::uint32_t count) {
    if (!networkMode())
        return;
    if (m_holds == 0) {
        // A change made without a claim (or after the claim was given back) is still announced.
        if (count > 0) {
            ensureBound();
            release(count);
        }
        return;
    }
    m_pendingCount += count;
    if (--m_holds > 0)
        return;
    release(m_pendingCount);
}

void NetworkFile::release(std::uint32_t count) {
    NetTimer.stop();
    if (m_unannounced)
        ++count;
    bool owned = false, knewCounter = false;
    std::uint32_t counter = 0;
    const bool done = m_lock.update([&](LockRec& record) {
        owned = ownsRecord(record);
        knewCounter = m_knownValid && record.ChangeCounter == m_known;
        if (!owned && count == 0)
            return false; // somebody else's lock: leave it alone
        record.ChangeCounter = record.ChangeCounter + count;
        counter = record.ChangeCounter;
        if (owned)
            record.State = kLockFree;
        return true;
    });
    m_holds = 0;
    m_pendingCount = 0;
    m_lostLock = false;
    if (!done)
        return;
    m_unannounced = false;
    // Another user's change announced while we held the lock is still to be loaded: keep the old
    // counter, so the next look at the lock reloads.
    if (knewCounter && (owned || count > 0)) {
        m_known = counter;
        m_fileStamp = fileStampOf(m_macroFile);
    }
}

void NetworkFile::NetTimerTimer() {
    if (!networkMode() || m_holds == 0 || m_lostLock) {
        NetTimer.stop();
        return;
    }
    refresh();
}

bool NetworkFile::writeAllowed() {
    // An open repairs or converts the file it loads; it is not a user's change.
    if (!networkMode() || m_loading)
        return true;
    if (m_holds == 0) {
        // A change made without a claim: claimed for it here, and given back as a change once the
        // caller is done (when control is back in the event loop), so the others reload it.
        if (claim(true))
            return false;
        if (!m_implicitRelease) {
            m_implicitRelease = true;
            QTimer::singleShot(0, this, [this] {
                m_implicitRelease = false;
                ReleaseSyncFile(1);
            });
        }
        return true;
    }
    if (m_lostLock || !refresh()) {
        inUse();
        return false;
    }
    return true;
}

bool NetworkFile::refresh() {
    const double fresh = nextStamp();
    bool owned = false;
    const bool done = m_lock.update([&](LockRec& record) {
        owned = ownsRecord(record);
        if (!owned)
            return false;
        record.LastRefresh = fresh;
        return true;
    });
    if (done && owned) {
        m_stamp = fresh;
        return true;
    }
    // Taken over while this instance was silent (or the file cannot be written): stop claiming it; the
    // release will announce a change without freeing a lock that is not ours.
    m_lostLock = true;
    NetTimer.stop();
    return false;
}

std::optional<LockRec> NetworkFile::readLock() {
    if (!networkMode())
        return std::nullopt;
    ensureBound();
    LockRec record;
    if (!m_lock.ReadLockFile(record))
        return std::nullopt;
    return record;
}

bool NetworkFile::countsUnloadedChanges(const LockRec& record) const {
    return !m_knownValid || record.ChangeCounter != m_known;
}

bool NetworkFile::reloadIfChanged() {
    const std::optional<LockRec> record = readLock();
    if (!record || !countsUnloadedChanges(*record))
        return false;
    m_known = record->ChangeCounter;
    m_knownValid = true;
    m_unannounced = false;
    m_host.reloadSharedFile();
    return true;
}

bool NetworkFile::accountsForChange() {
    const std::optional<LockRec> record = readLock();
    if (!record)
        return false;
    const bool underAnothersLock = record->State == kLockInUse && !ownsRecord(*record);
    if (!countsUnloadedChanges(*record) && !underAnothersLock)
        return false;
    if (!m_reloadPending) {
        m_reloadPending = true;
        QTimer::singleShot(0, this, [this] {
            m_reloadPending = false;
            if (!reloadIfChanged())
                m_host.reloadSharedFile(); // a change its holder has not counted yet
        });
    }
    return true;
}

void NetworkFile::updateSyncTimer() {
    if (networkMode() && m_config.AutoSync) {
        if (!SyncTimer.isActive()) {
            m_minuteCount = 0;
            SyncTimer.start();
        }
    } else {
        SyncTimer.stop();
    }
}

void NetworkFile::SyncTimerTimer() {
    if (!networkMode() || !m_config.AutoSync) {
        SyncTimer.stop();
        return;
    }
    ++m_minuteCount;
    if (m_minuteCount < std::max<std::int32_t>(1, m_config.SyncMinutes))
        return;
    // Our own change is in progress: nobody else can have changed the file; reload after it.
    if (m_holds > 0)
        return;
    m_host.reloadSharedFile();
    m_minuteCount = 0;
}

} // namespace vx
