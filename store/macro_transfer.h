#pragma once
// Moving macros between the current macro file and another: the listing of a file to import from (the
// current format or the older headerless one, told by the file's first bytes, not its name), reading
// its records as current ones, and writing a new file of exported records. The dialogs around them
// talk to the user; these only say what went wrong.

#include "store/file_access.h"
#include "store/macro_record.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace vx {

// The most macros a listing holds, as a macro file does.
constexpr int kMaxListedMacros = 500;

// One macro of a file offered for import: the fields the list shows and where the record lies.
struct ImportEntry {
    std::string nickname;     // Windows-1252
    std::uint16_t hotKey = 0; // 10000: a timed macro
    std::uint16_t scope = 0;  // 1 global, 2 window-specific
    std::string winTitle;     // the first 20 characters of the window title
    int record = 0;           // the record's number in the file, from 1, deleted records counted
};

struct ImportListing {
    int version = -1; // the reader the file takes: 3001 current, 2000 older; -1 none
    std::vector<ImportEntry> entries;
    // What went wrong while reading; the entries read before stay.
    std::optional<std::string> error;
};

// Lists the macros of a file that are not deleted, in file order: at most kMaxListedMacros, a file with
// more is cut there with an error.
ImportListing listMacroFile(const std::string& path);

// A file being imported from, opened for reading (others may read it too). A file that is no longer of
// the version it was listed as, or whose header no longer holds, fails to open.
class ImportSource {
public:
    // Nothing, with the reason in error, when the file cannot be read as that version.
    static std::optional<ImportSource> open(const std::string& path, int version, std::string& error);
    // Record `record` (from 1) as a current record, older records converted; nothing, with the reason
    // in error, when it cannot be read.
    std::optional<MacroRecord> read(int record, std::string& error) const;

private:
    ImportSource(LockedFile file, int version, std::uint32_t categories, std::uint32_t records)
        : m_file(std::move(file)), m_version(version), m_categories(categories), m_records(records) {}
    LockedFile m_file;
    int m_version;
    std::uint32_t m_categories;
    std::uint32_t m_records;
};

// The two paths name one file (the same device and inode, whatever links lead to it). False when either
// does not exist.
bool sameFile(const std::string& a, const std::string& b);

// Writes a new macro file holding the records in order and no categories, in place of a file at the
// path: written beside it and renamed over it, so a failure leaves what was there. A link or anything
// else but a regular file at the path is refused (platform::writeUserFile). False with the reason in
// error.
bool writeExportFile(const std::string& path, std::span<const MacroRecord> records, std::string& error);

} // namespace vx
