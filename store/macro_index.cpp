#include "store/hot_keys.h"
#include "store/macro_file.h"
#include "store/macro_file_internal.h"

namespace vx {

using detail::FileOp;

namespace {

constexpr FileOp kIndexOp{FileAccess::SharedRead,
                          "Cannot continue loading the macros.",
                          {},
                          {},
                          "Cannot continue loading the macros.",
                          "load the hotkey file"};

} // namespace

void MacroFile::applyIndex(MacroIndex& index) {
    for (int slot = 1; slot <= kSlotCount; ++slot) {
        m_share.Scope[slot] = 0;
        m_share.WinTitle[slot] = std::string_view();
        m_share.Enabled[slot] = 0;
        m_share.InRecycleBin[slot] = 0;
        m_share.DeletedForGood[slot] = 0;
        m_share.HotKey[slot] = 0;
        m_share.TopMostOnly[slot] = 0;
        m_share.Category[slot] = 0;
        m_config.Nickname[static_cast<std::size_t>(slot - 1)].clear();
    }
    const int count = static_cast<int>(std::min<std::size_t>(index.entries.size(), kSlotCount));
    for (int slot = 1; slot <= count; ++slot) {
        MacroIndexEntry& entry = index.entries[static_cast<std::size_t>(slot - 1)];
        m_config.Nickname[static_cast<std::size_t>(slot - 1)] = std::move(entry.nickname);
        m_share.WinTitle[slot] = entry.winTitle;
        m_share.HotKey[slot] = entry.hotKey;
        m_share.Scope[slot] = entry.scope;
        m_share.TopMostOnly[slot] = entry.topMostOnly;
        m_share.Enabled[slot] = entry.enabled;
        m_share.InRecycleBin[slot] = entry.inRecycleBin;
        m_share.DeletedForGood[slot] = entry.deletedForGood;
        m_share.Category[slot] = entry.category;
        m_config.ListPosition[static_cast<std::size_t>(slot - 1)] = entry.listPosition;
    }
    m_share.MacroCount = count;
    m_categories = std::move(index.categories);
}

bool MacroFile::LoadMacroIndex(const std::string& name) {
    // Whatever comes of it, a file found replaced after this is news again.
    m_replacedTold = false;
    MacroIndex index;
    bool loaded = false;
    FileStamp stamp;
    try {
        MacroFileHeader header;
        if (const std::optional<LockedFile> file = checkedOpen(kIndexOp, name, header)) {
            stamp = file->stamp();
            std::vector<std::uint8_t> bytes(recordOffset(header.CategoryCount, header.MacroCount + 1ULL));
            file->readAt(0, bytes);
            const int code = parseMacroIndex(bytes, file->size(), index);
            m_error.set(code);
            if (code != HeaderOk)
                throwErrno(EIO); // the file changed under the lock: it cannot be trusted
            loaded = true;
        }
    } catch (const std::system_error& error) {
        showError(detail::ioErrorMessage(kIndexOp.action, error));
    }
    // A file that fails leaves the previous file current with its index.
    if (!loaded)
        return false;
    applyIndex(index);
    m_config.CurrentFile = name;
    m_loaded = stamp;
    // A file read anew is a change the hook hears of even where its hot keys are the same: it tries
    // again the combinations another program held.
    NotifyHookLibrary(m_share);
    return true;
}

} // namespace vx
