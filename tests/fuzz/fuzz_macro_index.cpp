// Feeds arbitrary bytes to the macro file's readers: the version test, the header check and index
// parser, the category repair and tree order, the older record conversion, and the whole index
// loader on a file. A reader may refuse a file, never crash on it, and a refused file leaves the
// loaded index untouched.

#include "store/macro_file.h"
#include "store/old_macro_format.h"
#include "tests/fuzz/fuzz_support.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <set>
#include <span>
#include <string>

using namespace vx;
using vx::fuzz::require;

namespace {

void checkRepairedTable(std::vector<CategoryRec> table) {
    repairCategoryTable(table);
    std::set<std::int32_t> ids;
    for (const CategoryRec& c : table) {
        require(c.Id >= 1 && c.Id <= kMaxCategories);
        require(ids.insert(c.Id).second);
    }
    for (const CategoryRec& c : table)
        require(c.ParentId == -1 || ids.count(c.ParentId) == 1);
    // Every category reaches the tree, and a second repair finds nothing left to do.
    require(categoryPlacementOrder(table).size() == table.size());
    require(!repairCategoryTable(table));
}

// The loader reads files by name: the bytes go into an anonymous in-memory file.
std::string memoryFile(std::span<const std::uint8_t> bytes, int& fd) {
    fd = ::memfd_create("fuzz.vxm", MFD_CLOEXEC);
    require(fd >= 0);
    require(::write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size()));
    return "/proc/self/fd/" + std::to_string(fd);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::span<const std::uint8_t> bytes(data, size);
    const int version = macroFileVersionOf(bytes.first(std::min<std::size_t>(size, kHeaderSize)), size);
    require(version != kVersionOld || size % kOldRecordSize == 0);

    MacroIndex index;
    if (parseMacroIndex(bytes, size, index) == HeaderOk) {
        require(index.entries.size() <= static_cast<std::size_t>(kMaxMacros));
        require(index.categories.size() <= static_cast<std::size_t>(kMaxCategories));
        for (const MacroIndexEntry& e : index.entries)
            require(e.nickname.size() <= 50 && e.winTitle.view().size() <= 20);
        checkRepairedTable(index.categories);
    }

    if (size >= sizeof(OldMacroRecord)) {
        OldMacroRecord old;
        std::memcpy(old.bytes.data(), data, old.bytes.size());
        const MacroRecord converted = ConvertOldRecord(old);
        require(converted.text().size() <= kMaxMacroText && converted.Nickname.view().size() <= 50);
    }

    // The loader itself: a refused file leaves the previous index as it was.
    fuzz::SilentBoxes& boxes = fuzz::silentBoxes();
    auto share = std::make_unique<HookShare>();
    auto config = std::make_unique<ConfigRec>();
    share->MacroCount = 7;
    config->CurrentFile = "previous.vxm";
    MacroFile file(*share, *config);
    int fd = -1;
    const std::string name = memoryFile(bytes, fd);
    const int before = boxes.shown;
    const bool loaded = file.LoadMacroIndex(name);
    ::close(fd);
    if (loaded) {
        require(share->MacroCount == static_cast<std::int32_t>(index.entries.size()));
        require(config->CurrentFile == name && boxes.shown == before);
    } else {
        require(share->MacroCount == 7 && config->CurrentFile == "previous.vxm" && boxes.shown == before + 1);
    }
    return 0;
}
