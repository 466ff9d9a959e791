#pragma once
// The keyboard journal of the test's display as its file holds it, read from outside the programs that
// keep it, for tests that check what a repair left there.

#include "platform/x11/keyboard_journal.h"

#include <QByteArray>
#include <QString>

#include <fstream>
#include <optional>

namespace vx::test {

// The record in the runtime folder given (the test's own when empty); nullopt when the file is missing
// or shorter than a record.
inline std::optional<platform::x11::KeyboardJournalRecord>
readKeyboardJournal(const QString& runtimeDir = {}) {
    const QByteArray saved = qgetenv("XDG_RUNTIME_DIR");
    if (!runtimeDir.isEmpty())
        qputenv("XDG_RUNTIME_DIR", runtimeDir.toLocal8Bit());
    const std::string path = platform::x11::keyboardJournalPath();
    if (!runtimeDir.isEmpty())
        qputenv("XDG_RUNTIME_DIR", saved);
    std::ifstream in(path, std::ios::binary);
    platform::x11::KeyboardJournalRecord record{};
    if (!in.read(reinterpret_cast<char*>(&record), sizeof record))
        return std::nullopt;
    return record;
}

// True when the record has the journal's header and records nothing: no key, button or Num Lock held,
// no keycode lent.
inline bool journalRecordsNothing(const platform::x11::KeyboardJournalRecord& r) {
    if (r.magic != platform::x11::kKeyboardJournalMagic ||
        r.version != platform::x11::kKeyboardJournalVersion || r.numLockLocked || r.buttons)
        return false;
    for (const auto b : r.held)
        if (b)
            return false;
    for (const auto& syms : {r.lent, r.lentBefore})
        for (const auto sym : syms)
            if (sym)
                return false;
    return true;
}

} // namespace vx::test
