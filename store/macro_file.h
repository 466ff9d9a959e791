#pragma once
// Every access to the current macro file: opening it and making it current (with the user's choices
// when it is missing, read-only, older or unrecognised), creating, reading and writing records,
// changing single fields, purging, the category table, and loading the macro index into the shared
// block and the settings record.
//
// The file is opened and closed inside each operation; nothing keeps it open. The current file's path
// is ConfigRec::CurrentFile. A change is never made in place: the new content is written to a copy
// beside the file, flushed to disk and renamed over it, so a crash leaves the old or the new file and
// never a torn one. Failures are told to the user through ShowMessageBox with the owner window, and
// reported by a false result. GUI thread only.

#include "platform/win_types.h"
#include "store/config_rec.h"
#include "store/file_access.h"
#include "store/file_mode_warning.h"
#include "store/hook_share.h"
#include "store/macro_file_format.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace vx {

namespace detail {
struct FileOp;
}

enum class OpenResult {
    Loaded,     // the file is current and its index loaded
    Cancelled,  // the user cancelled; the previous file stays current
    EndProgram, // the user cancelled at start-up: the program must end at once
};

class MacroFile {
public:
    // The shared block and the settings record stay owned by the caller and must outlive this object.
    MacroFile(HookShare& share, ConfigRec& config, WindowHandle owner = 0)
        : m_share(share), m_config(config), m_owner(owner) {}

    // The window that owns the message boxes and dialogs.
    void setOwner(WindowHandle owner) { m_owner = owner; }
    // Asked before every change of the file; a change it refuses (after telling the user) is not made.
    // Network mode uses it so that an instance whose lock was taken over writes nothing.
    void setWriteGuard(std::function<bool()> guard) { m_writeGuard = std::move(guard); }
    WindowHandle owner() const { return m_owner; }
    // Called when a change or a read finds another file at the current file's path than the one whose
    // index is loaded (renamed over it, or written over in place by another program): nothing was written
    // or read and the user was told. The caller reads the file again, once the work it has in progress is
    // given up.
    void setReplacedHandler(std::function<void()> handler) { m_replacedHandler = std::move(handler); }
    // Asked when a read finds another file at the path than the one loaded, before the user is told it
    // was replaced: true when that is a change the shared file's lock accounts for (another instance's,
    // in network mode), which its own handling reads again. The read then reads nothing, without a word.
    void setSharedChangeCheck(std::function<bool()> check) { m_sharedChangeCheck = std::move(check); }
    // Takes the warning an open gives when others than the user may change the file (or its folder), in
    // place of the box that tells it once per file in a run: the caller decides when and how it is told.
    using OthersMayWriteHandler = std::function<void(const std::string& file, const OthersMayWrite& warning)>;
    void setOthersMayWriteHandler(OthersMayWriteHandler handler) { m_othersMayWrite = std::move(handler); }

    // Opens a file and makes it current, asking the user what to do with a missing, invalid, older,
    // read-only or unrecognised file. A name that is not a full path is ignored for the default file,
    // with a word to the user. At start-up, where declining another file cannot keep a previous one,
    // `previousFile` (the file that was current before the command line named another) and then the
    // default file are tried before the program ends. On success the categories are repaired,
    // CurrentFile is set, stale copies that killed writers left beside the file are removed and
    // `saveMiscSettings` (the settings' Misc part, which holds CurrentFile) is called.
    OpenResult OpenMacroFile(std::string name, bool skipReadOnlyTest, bool atStartup,
                             const std::function<void()>& saveMiscSettings,
                             const std::string& previousFile = {});
    // The file opened in place of one that cannot be: the settings' default ("key.vxm" in the user's
    // data folder, GetUserDataDir) unless another was set. When it is missing it is made, empty, without
    // a question: it is the program's own file, and a first start or a reset of the settings must not
    // greet the user with a question or an error about it.
    std::string defaultFileName() const;
    void setDefaultFileName(std::string name) { m_defaultFile = std::move(name); }
    // Writes an empty 18-byte file, replacing any file of that name, creating missing folders.
    bool CreateMacroFile(const std::string& name);
    // Writes a copy of the current file as it was loaded under a name the user chose, replacing a file
    // of that name but never through a link or into anything else standing there. False, after the user
    // was told why, when it could not be made (or another file now stands at the current file's path).
    bool saveCopy(const std::string& name);
    // Loads header, categories and the index of every record; makes the file current. On failure
    // nothing changes: the index, the categories and CurrentFile stay those of the previous file.
    bool LoadMacroIndex(const std::string& name);

    // Reads record `record` (1-based) of the file whose index is loaded. On failure `macro` is cleared,
    // so a stale macro is never taken for the one asked for; another file at the path is not read.
    bool ReadMacro(int record, MacroRecord& macro);
    // Writes record `record`, or with -1 appends at slot HookShare::MacroCount, which the caller has
    // already raised by one (and which is put back when the write fails). Refreshes the slot's
    // nickname, scope, title, top-most flag, hot key, enabled flag, category and list position.
    bool WriteMacro(int record, const MacroRecord& macro);
    // Sets the deletion flags: (0, 1) for good, else (1, 0) (into the recycle bin).
    bool DeleteMacro(int record, bool forGood);
    // Clears both deletion flags.
    bool RestoreMacro(int record);
    bool SetMacroCategory(int record, std::int32_t categoryId);
    bool SetMacroDragOrder(int record, std::uint32_t position);
    bool SetMacroActive(int record, bool enabled);
    // The same changes for many records in one change of the file: all are made or none (a rewrite each
    // would also copy the whole file once per record).
    bool deleteMacros(std::span<const int> records, bool forGood);
    // Clears both deletion flags; the records also named in `windowSpecific` get the window scope.
    bool restoreMacros(std::span<const int> records, std::span<const int> windowSpecific = {});
    bool setMacroCategories(std::span<const int> records, std::int32_t categoryId);
    struct DragPosition {
        int record;
        std::uint32_t position;
    };
    bool setMacroDragOrders(std::span<const DragPosition> positions);
    // Drops the records deleted for good (records in the recycle bin stay); later records move up.
    // The caller reloads the index afterwards.
    bool PurgeMacroFile();

    // The category table of the current file, in file order.
    const std::vector<CategoryRec>& categories() const { return m_categories; }
    bool LoadCategories();
    // Rewrites the table in the file, moving the records behind it.
    bool SaveCategories();
    // Makes ids unique in 1..255, parents valid and acyclic (saving when anything changed), and moves
    // macros of categories that do not exist to "unassigned".
    void RepairCategories();
    // Appends a category with the lowest free id and saves; the id given, or 0 when all 255 are used or
    // the save failed.
    int AddCategory(CategoryRec category);
    bool DeleteCategory(std::int32_t id);
    // Removes the categories and puts the macros filed under them under "unassigned" (category 0), in
    // record and index, in one change of the file.
    bool deleteCategories(std::span<const std::int32_t> ids);
    bool SetCategoryParent(std::int32_t id, std::int32_t parent);
    // Sets the name (cut to its 25 characters) and saves. Like every change of the table, a failed
    // save leaves the table in memory as the file holds it.
    bool renameCategory(std::int32_t id, std::string_view name);
    // Index of the category from 0, or -2 when no category has that id.
    int FindCategory(std::int32_t id, CategoryRec* found = nullptr) const;

    // Converts a file of the older headerless format; on success `name` becomes the converted file.
    bool ConvertOldMacroFile(std::string& name);

    // The result of the last header check.
    const MacroFileError& lastError() const { return m_error; }

private:
    // A change in progress: the original, locked exclusively, its header (written to the copy when the
    // change is done, with the copy's real size) and the copy that will replace it.
    struct Change {
        const LockedFile& original;
        MacroFileHeader& header;
        ReplacementFile& copy;
    };

    int showError(const std::string& text, std::string_view caption = "Vexaro");
    // The existence and read-only tests of the operation, the open and the header check; nothing when
    // one failed (and the user was told). Input/output errors are thrown.
    std::optional<LockedFile> checkedOpen(const detail::FileOp& op, const std::string& name,
                                          MacroFileHeader& header);
    // Runs a change of the current file; `copyOriginal` starts the copy as the whole original.
    bool changeFile(const detail::FileOp& op, bool copyOriginal, const std::function<void(Change&)>& change);
    // Reads each record, edits it and writes it back, in one change.
    bool changeRecords(const detail::FileOp& op, std::span<const int> records,
                       const std::function<void(int record, MacroRecord&)>& edit);
    bool zeroCategoriesOf(const std::vector<int>& records);
    // Rewrites the category table and lets `editRecords` change the records' bytes on the way.
    bool saveCategoriesAnd(const std::function<void(std::span<std::uint8_t> records)>& editRecords);
    void applyIndex(MacroIndex& index);
    // Warns, once per file in a run, when others than its owner may change the file just opened.
    void warnOthersMayWrite(const std::string& name);
    // The open file is not the one whose index is loaded (nor one this object's own change put there).
    bool replacedSinceLoaded(const LockedFile& file) const;
    // Tells the user that the current file is no longer the one loaded, with what came of the operation,
    // and hands over to the handler; once until the file is read again.
    void fileReplaced(std::string_view outcome);
    // "The following error occurred while attempting to create the file, ...": the reason.
    void creationFailed(const std::string& name, const std::string& reason);

    HookShare& m_share;
    ConfigRec& m_config;
    WindowHandle m_owner = 0;
    std::function<bool()> m_writeGuard;
    std::function<void()> m_replacedHandler;
    std::function<bool()> m_sharedChangeCheck;
    OthersMayWriteHandler m_othersMayWrite;
    // The user has been told that the file was replaced, and it has not been read again since.
    bool m_replacedTold = false;
    // The file whose index is loaded, as it was then or as this object's last change left it: every
    // change goes by slot, so it is made only to that very file.
    FileStamp m_loaded;
    std::string m_defaultFile;
    std::vector<CategoryRec> m_categories;
    MacroFileError m_error;
};

// Writes a new macro file holding the records in slot order, replacing a file of that name; false (after
// the user was told) when it failed.
bool WriteNewMacroFile(const std::string& name, std::span<const MacroRecord> records);

// The pure part of RepairCategories: true when the table changed.
bool repairCategoryTable(std::vector<CategoryRec>& categories);
// The order in which the category tree places its nodes: each category after its parent, in repeated
// passes over the table (indexes into it). A category whose parent never appears is left out.
std::vector<int> categoryPlacementOrder(const std::vector<CategoryRec>& categories);

} // namespace vx
