#include "store/macro_file.h"
#include "store/macro_file_internal.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>

namespace vx {

using detail::FileOp;

namespace {

constexpr FileOp kLoadCategoriesOp{FileAccess::SharedRead,
                                   "Cannot continue loading categories",
                                   {},
                                   {},
                                   "Cannot continue loading the categories.",
                                   "load the categories"};
constexpr FileOp kSaveCategoriesOp{
    FileAccess::ExclusiveWrite, {}, {}, {}, "Cannot continue saving the categories.", "save the categories"};

int indexOfId(const std::vector<CategoryRec>& table, std::int32_t id) {
    const auto it =
        std::find_if(table.begin(), table.end(), [&](const CategoryRec& c) { return c.Id == id; });
    return it == table.end() ? -1 : static_cast<int>(it - table.begin());
}

// True when following the parents up from the category leads back to it.
bool isOwnAncestor(const std::vector<CategoryRec>& table, std::size_t index) {
    const std::int32_t self = table[index].Id;
    std::int32_t parent = table[index].ParentId;
    for (std::size_t steps = 0; parent != -1 && steps <= table.size(); ++steps) {
        if (parent == self)
            return true;
        const int at = indexOfId(table, parent);
        if (at < 0)
            return false;
        parent = table[static_cast<std::size_t>(at)].ParentId;
    }
    return false;
}

} // namespace

bool repairCategoryTable(std::vector<CategoryRec>& table) {
    bool changed = false;
    if (table.size() > static_cast<std::size_t>(kMaxCategories)) {
        table.resize(kMaxCategories); // cannot come from a file that passed its header check
        changed = true;
    }
    std::array<bool, kMaxCategories + 1> used{};
    for (CategoryRec& category : table) {
        std::int32_t id = category.Id;
        if (id < 1 || id > kMaxCategories)
            id = static_cast<std::int32_t>(table.size());
        while (id <= kMaxCategories && used[static_cast<std::size_t>(id)])
            ++id;
        if (id > kMaxCategories) {
            // Pushed past the last id: take the lowest free one (there is one, as fewer than 255
            // categories come before this one).
            id = 1;
            while (used[static_cast<std::size_t>(id)])
                ++id;
        }
        if (id != category.Id) {
            category.Id = id;
            changed = true;
        }
        const std::int32_t parent = category.ParentId;
        if (parent != -1 &&
            (parent < -1 || parent > kMaxCategories || parent == 0 || indexOfId(table, parent) < 0)) {
            category.ParentId = -1;
            changed = true;
        }
        used[static_cast<std::size_t>(id)] = true;
    }
    // A category that is its own ancestor would keep the tree from ever placing it; the first of each
    // cycle goes under the root, which breaks the cycle for the others.
    for (std::size_t i = 0; i < table.size(); ++i) {
        if (isOwnAncestor(table, i)) {
            table[i].ParentId = -1;
            changed = true;
        }
    }
    return changed;
}

std::vector<int> categoryPlacementOrder(const std::vector<CategoryRec>& table) {
    std::vector<int> order;
    std::vector<bool> placed(table.size(), false);
    std::vector<std::int32_t> placedIds;
    for (bool progress = true; progress;) {
        progress = false;
        for (std::size_t i = 0; i < table.size(); ++i) {
            if (placed[i])
                continue;
            const std::int32_t parent = table[i].ParentId;
            if (parent == -1 || std::find(placedIds.begin(), placedIds.end(), parent) != placedIds.end()) {
                placed[i] = true;
                placedIds.push_back(table[i].Id);
                order.push_back(static_cast<int>(i));
                progress = true;
            }
        }
    }
    return order;
}

bool MacroFile::LoadCategories() {
    try {
        MacroFileHeader header;
        const std::optional<LockedFile> file = checkedOpen(kLoadCategoriesOp, m_config.CurrentFile, header);
        if (!file)
            return false;
        std::vector<CategoryRec> table(header.CategoryCount);
        file->readAt(kHeaderSize,
                     {reinterpret_cast<std::uint8_t*>(table.data()), table.size() * kCategorySize});
        m_categories = std::move(table);
        return true;
    } catch (const std::system_error& error) {
        showError(detail::ioErrorMessage(kLoadCategoriesOp.action, error));
        return false;
    }
}

bool MacroFile::SaveCategories() {
    return saveCategoriesAnd({});
}

bool MacroFile::saveCategoriesAnd(const std::function<void(std::span<std::uint8_t> records)>& editRecords) {
    return changeFile(kSaveCategoriesOp, true, [&](Change& c) {
        if (m_categories.size() > static_cast<std::size_t>(kMaxCategories))
            throwErrno(EINVAL);
        const std::uint32_t oldCount = c.header.CategoryCount;
        const std::uint32_t newCount = static_cast<std::uint32_t>(m_categories.size());
        std::vector<std::uint8_t> records(c.header.MacroCount * kRecordSize);
        c.original.readAt(recordOffset(oldCount, 1), records);
        if (editRecords)
            editRecords(records);
        // The file is not shortened: when the table shrank, the old last bytes stay behind the last
        // record, where readers ignore them.
        c.copy.writeAt(kHeaderSize, {reinterpret_cast<const std::uint8_t*>(m_categories.data()),
                                     m_categories.size() * kCategorySize});
        c.copy.writeAt(recordOffset(newCount, 1), records);
        c.header.CategoryCount = newCount;
    });
}

void MacroFile::RepairCategories() {
    if (repairCategoryTable(m_categories))
        SaveCategories();
    std::vector<int> orphans;
    for (int slot = 1; slot <= m_share.slotLimit(); ++slot) {
        const std::int32_t category = m_share.Category[slot];
        if (category != 0 && indexOfId(m_categories, category) < 0)
            orphans.push_back(slot);
    }
    // One rewrite of the file for all of them.
    zeroCategoriesOf(orphans);
}

int MacroFile::AddCategory(CategoryRec category) {
    std::int32_t id = 1;
    while (id <= kMaxCategories && indexOfId(m_categories, id) >= 0)
        ++id;
    if (id > kMaxCategories)
        return 0;
    category.Id = id;
    m_categories.push_back(category);
    if (!SaveCategories()) {
        m_categories.pop_back(); // the table in memory stays the file's
        return 0;
    }
    return id;
}

bool MacroFile::DeleteCategory(std::int32_t id) {
    const int at = indexOfId(m_categories, id);
    if (at < 0)
        return false;
    const CategoryRec removed = m_categories[static_cast<std::size_t>(at)];
    m_categories.erase(m_categories.begin() + at);
    if (SaveCategories())
        return true;
    m_categories.insert(m_categories.begin() + at, removed);
    return false;
}

bool MacroFile::deleteCategories(std::span<const std::int32_t> ids) {
    const auto doomed = [&](std::int32_t id) {
        return std::find(ids.begin(), ids.end(), id) != ids.end();
    };
    const std::vector<CategoryRec> before = m_categories;
    std::erase_if(m_categories, [&](const CategoryRec& c) { return doomed(c.Id); });
    std::vector<int> moved;
    const bool saved = saveCategoriesAnd([&](std::span<std::uint8_t> records) {
        MacroRecord record;
        for (std::size_t i = 0; (i + 1) * kRecordSize <= records.size(); ++i) {
            const std::span<std::uint8_t> bytes = records.subspan(i * kRecordSize, kRecordSize);
            std::memcpy(&record, bytes.data(), sizeof record);
            const auto category = static_cast<std::int32_t>(static_cast<std::uint32_t>(record.CategoryId));
            if (category != 0 && doomed(category)) {
                record.CategoryId = 0;
                std::memcpy(bytes.data(), &record, sizeof record);
                moved.push_back(static_cast<int>(i) + 1);
            }
        }
    });
    if (!saved) {
        m_categories = before;
        return false;
    }
    for (const int record : moved)
        if (record <= kSlotCount)
            m_share.Category[record] = 0;
    return true;
}

bool MacroFile::SetCategoryParent(std::int32_t id, std::int32_t parent) {
    const int at = indexOfId(m_categories, id);
    if (at < 0)
        return false;
    CategoryRec& category = m_categories[static_cast<std::size_t>(at)];
    const std::int32_t before = category.ParentId;
    category.ParentId = parent;
    if (SaveCategories())
        return true;
    m_categories[static_cast<std::size_t>(at)].ParentId = before;
    return false;
}

bool MacroFile::renameCategory(std::int32_t id, std::string_view name) {
    const int at = indexOfId(m_categories, id);
    if (at < 0)
        return false;
    CategoryRec& category = m_categories[static_cast<std::size_t>(at)];
    const auto before = category.Name;
    category.Name = ShortString<25>{}; // no byte of the old name stays behind the new one
    category.Name = name;
    if (SaveCategories())
        return true;
    m_categories[static_cast<std::size_t>(at)].Name = before;
    return false;
}

int MacroFile::FindCategory(std::int32_t id, CategoryRec* found) const {
    const int at = indexOfId(m_categories, id);
    if (at < 0)
        return -2;
    if (found)
        *found = m_categories[static_cast<std::size_t>(at)];
    return at;
}

} // namespace vx
