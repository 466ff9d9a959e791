// Keeping a side bar's groups and items in the registry, under RegistryPath of HKEY_CURRENT_USER:
//   RegistryPath              "GroupCount"
//   RegistryPath\Group<i>     "Caption", "IconType" (0 large, 1 small), "ItemCount"
//   RegistryPath\Group<i>\Item<j>
//                             "Caption", "CustomData", "Hint", "IsDefault", "LargeImage", "SmallImage",
//                             "Tag" and, for an item that stands for a stored item, "StoredItem" (its name)
// with decimal indexes from 0. The whole key is written at once, so a crash while saving never leaves
// half of it. Group visibility is not kept.

#include "platform/registry.h"
#include "platform/text_codec.h"
#include "sidebar/side_bar.h"
#include "sidebar/side_bar_store.h"

#include <algorithm>
#include <string>
#include <unordered_map>

namespace vx {

namespace {

using platform::RegNode;
using platform::RegValue;
using platform::ValueType;

// A damaged count must not make the bar build millions of groups or items.
constexpr int kMaxGroups = 1000;
constexpr int kMaxItems = 10000;

RegValue text(const char* name, const QString& value) {
    return RegValue{name, ValueType::String, toCp1252(value), 0, {}};
}

RegValue integer(const char* name, int value) {
    return RegValue{name, ValueType::Integer, {}, value, {}};
}

// Values of a key read as the registry's readers do: a missing string is empty, a missing or mistyped
// number takes its default.
class KeyValues {
public:
    explicit KeyValues(const RegNode& node) : m_node(node) {}
    QString text(std::string_view name) const {
        const RegValue* v = find(name);
        return v && v->type == ValueType::String ? fromCp1252(v->text) : QString();
    }
    int integer(std::string_view name, int fallback) const {
        const RegValue* v = find(name);
        return v && v->type == ValueType::Integer ? v->integer : fallback;
    }

private:
    const RegValue* find(std::string_view name) const { return const_cast<RegNode&>(m_node).findValue(name); }
    const RegNode& m_node;
};

// The subkeys of a key by their names in lower case.
std::unordered_map<std::string, const RegNode*> subkeysOf(const RegNode& node) {
    std::unordered_map<std::string, const RegNode*> byName;
    for (const RegNode& sub : node.subkeys) {
        std::string name = sub.name;
        std::transform(name.begin(), name.end(), name.begin(),
                       [](char c) { return static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c); });
        byName.emplace(std::move(name), &sub);
    }
    return byName;
}

const RegNode* subkey(const std::unordered_map<std::string, const RegNode*>& byName, const char* prefix,
                      int index) {
    const auto it = byName.find(prefix + std::to_string(index));
    return it == byName.end() ? nullptr : it->second;
}

} // namespace

bool TSideBar::SaveToRegistry() {
    if (m_registryPath.isEmpty())
        return false;
    return platform::RegKey::updateTree(
        platform::RootKey::CurrentUser, toCp1252(m_registryPath), [this](RegNode& key) {
            key.subkeys.clear();
            key.setValue(integer("GroupCount", m_groups.Count()));
            for (int i = 0; i < m_groups.Count(); ++i) {
                const TSideGroup& group = *m_groups[i];
                RegNode groupKey{"Group" + std::to_string(i), {}, {}};
                groupKey.values = {text("Caption", group.Caption()),
                                   integer("IconType", group.IconType() == sgSmallIcon ? 1 : 0),
                                   integer("ItemCount", group.Items().Count())};
                for (int j = 0; j < group.Items().Count(); ++j) {
                    const TSideBarItem& item = *group.Items()[j];
                    RegNode itemKey{"Item" + std::to_string(j), {}, {}};
                    itemKey.values = {text("Caption", item.Caption()),
                                      text("CustomData", item.CustomData()),
                                      text("Hint", item.Hint()),
                                      integer("IsDefault", item.IsDefault() ? 1 : 0),
                                      integer("LargeImage", item.LargeImage()),
                                      integer("SmallImage", item.SmallImage()),
                                      integer("Tag", item.Tag())};
                    if (item.StoredItem())
                        itemKey.values.push_back(text("StoredItem", item.StoredItem()->objectName()));
                    groupKey.subkeys.push_back(std::move(itemKey));
                }
                key.subkeys.push_back(std::move(groupKey));
            }
        });
}

void TSideBar::LoadFromRegistry() {
    if (m_registryPath.isEmpty())
        return;
    const std::optional<RegNode> key =
        platform::RegKey::readTree(platform::RootKey::CurrentUser, toCp1252(m_registryPath));
    if (!key)
        return;
    const int groupCount = std::min(KeyValues(*key).integer("GroupCount", 0), kMaxGroups);
    if (groupCount <= 0)
        return;
    m_groups.Clear();
    const auto groupKeys = subkeysOf(*key);
    for (int i = 0; i < groupCount; ++i) {
        TSideGroup* group = m_groups.Add();
        const RegNode* groupKey = subkey(groupKeys, "group", i);
        if (!groupKey)
            continue;
        const KeyValues groupValues(*groupKey);
        group->SetCaption(groupValues.text("Caption"));
        group->SetIconType(groupValues.integer("IconType", 0) == 1 ? sgSmallIcon : sgLargeIcon);
        const int itemCount = std::min(groupValues.integer("ItemCount", 0), kMaxItems);
        const auto itemKeys = subkeysOf(*groupKey);
        TSideBarItems& items = group->Items();
        items.BeginUpdate();
        for (int j = 0; j < itemCount; ++j) {
            const RegNode* itemKey = subkey(itemKeys, "item", j);
            if (!itemKey)
                continue;
            const KeyValues values(*itemKey);
            TSideBarItem* item = items.Add();
            if (m_store)
                item->SetStoredItem(FindStoredItem(values.text("StoredItem")));
            item->SetCaption(values.text("Caption"));
            item->SetCustomData(values.text("CustomData"));
            item->SetHint(values.text("Hint"));
            item->SetIsDefault(values.integer("IsDefault", 1) != 0);
            item->SetLargeImage(values.integer("LargeImage", -1));
            item->SetSmallImage(values.integer("SmallImage", -1));
            item->SetTag(values.integer("Tag", 0));
        }
        items.EndUpdate();
    }
}

} // namespace vx
