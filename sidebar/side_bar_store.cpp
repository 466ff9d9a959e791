/*
 * Keeps a store's category names, its stored items and its linked side bars in step. Each category
 * edit builds a map from old index to new index, and remap applies it to every stored item, so
 * items keep naming the same category. Stored items join their store through SetStore and leave it
 * when destroyed; leaving deletes every side-bar item in a linked bar that refers to them. A
 * change to an item's shown values, or to the store's images, relayouts every linked bar. An item
 * bound to an action follows that action through a snapshot of the action's last-seen values.
 */
#include "sidebar/side_bar_store.h"

#include "sidebar/side_bar.h"
#include "sidebar/side_image_list.h"

#include <QAction>
#include <QMetaMethod>

#include <algorithm>
#include <numeric>

namespace vx {

// Defined outside the unnamed namespace so that the header's extern declaration reaches it;
// Delete, Clear and SetCategories throw it.
const char* const kCategoryHasItems = "Can't delete the group. It has items.";

namespace {

// "Default" and "New Item": the first category of a store and the caption of a new stored item.
const char* const kDefaultCategory = "Default";
const char* const kNewItem = "New Item";

// Reads the action's dynamic "ImageIndex" property. A missing or non-integer value gives -1, the
// same "no image" value the items start with.
int imageIndexOf(const QAction* action) {
    const QVariant index = action->property("ImageIndex");
    bool ok = false;
    const int value = index.toInt(&ok);
    return ok ? value : -1;
}

} // namespace

// --- TStoredSideBarItemsStoreStrings

TStoredSideBarItemsStoreStrings::TStoredSideBarItemsStoreStrings(TSideBarStore& store)
    : m_store(store), m_names{QString::fromLatin1(kDefaultCategory)} {}

// The match ignores case, and the first match wins when names repeat.
int TStoredSideBarItemsStoreStrings::IndexOf(const QString& name) const {
    for (int i = 0; i < Count(); ++i)
        if (m_names[i].compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

// A category outside the map is left as it is.
void TStoredSideBarItemsStoreStrings::remap(const std::vector<int>& map) {
    for (TStoredSideItem* item : m_store.m_items) {
        const int category = item->m_category;
        if (category >= 0 && category < static_cast<int>(map.size()))
            item->m_category = map[static_cast<std::size_t>(category)];
    }
}

// An index past the end appends. Example: for A,B,C, inserting X at 1 gives the map 0,2,3, so an
// item in B (1) moves to 2 and still names B.
void TStoredSideBarItemsStoreStrings::Insert(int index, const QString& name) {
    index = std::clamp(index, 0, Count());
    std::vector<int> map(static_cast<std::size_t>(Count()));
    std::iota(map.begin(), map.end(), 0);
    for (std::size_t i = static_cast<std::size_t>(index); i < map.size(); ++i)
        ++map[i];
    m_names.insert(index, name);
    remap(map);
}

void TStoredSideBarItemsStoreStrings::Delete(int index) {
    if (index < 0 || index >= Count())
        return;
    // Every item is checked before anything changes, so a throw leaves the list and the items
    // untouched.
    for (const TStoredSideItem* item : m_store.m_items)
        if (item->Category() == index)
            throw ESideBarError(kCategoryHasItems);
    std::vector<int> map(static_cast<std::size_t>(Count()));
    std::iota(map.begin(), map.end(), 0);
    // Example: deleting 1 from A,B,C gives the map 0,1,1. No item holds 1, because of the check
    // above, so C's items move to 1.
    for (std::size_t i = static_cast<std::size_t>(index) + 1; i < map.size(); ++i)
        --map[i];
    m_names.removeAt(index);
    remap(map);
    // The list is never left empty, which keeps category 0 valid for items that join the store.
    if (m_names.isEmpty())
        m_names.append(QString::fromLatin1(kDefaultCategory));
}

void TStoredSideBarItemsStoreStrings::Clear() {
    // Any stored item blocks Clear, even though category 0 always remains.
    if (m_store.ItemCount() > 0)
        throw ESideBarError(kCategoryHasItems);
    m_names = QStringList{QString::fromLatin1(kDefaultCategory)};
}

void TStoredSideBarItemsStoreStrings::Exchange(int a, int b) {
    if (a < 0 || b < 0 || a >= Count() || b >= Count() || a == b)
        return;
    std::vector<int> map(static_cast<std::size_t>(Count()));
    std::iota(map.begin(), map.end(), 0);
    // Only the two swapped indexes change, so their items trade places along with the names.
    std::swap(map[static_cast<std::size_t>(a)], map[static_cast<std::size_t>(b)]);
    m_names.swapItemsAt(a, b);
    remap(map);
}

void TStoredSideBarItemsStoreStrings::Move(int from, int to) {
    if (from < 0 || to < 0 || from >= Count() || to >= Count() || from == to)
        return;
    // The order after the move, as old indexes, turned into old index to new index.
    std::vector<int> order(static_cast<std::size_t>(Count()));
    std::iota(order.begin(), order.end(), 0);
    // Example: moving 0 to 2 in A,B,C gives the order 1,2,0 and so the map A→2, B→0, C→1.
    const int moving = order[static_cast<std::size_t>(from)];
    order.erase(order.begin() + from);
    order.insert(order.begin() + to, moving);
    std::vector<int> map(order.size());
    for (std::size_t i = 0; i < order.size(); ++i)
        map[static_cast<std::size_t>(order[i])] = static_cast<int>(i);
    m_names.move(from, to);
    remap(map);
}

// A rename leaves every index alone and does not relayout the bars.
void TStoredSideBarItemsStoreStrings::SetText(int index, const QString& name) {
    if (index >= 0 && index < Count())
        m_names[index] = name;
}

// --- TSideBarStore

TSideBarStore::TSideBarStore(QObject* parent) : QObject(parent) {}

TSideBarStore::~TSideBarStore() {
    // While this is set, watch skips its refresh of the bars.
    m_destroying = true;
    // Each stored item's destructor removes the item from m_items through SetStore(nullptr), which
    // is what ends this loop. It also deletes the side-bar items that refer to it.
    while (!m_items.empty())
        delete m_items.back();
    // The list is emptied before the bars are relayouted, so later removeSideBar calls find
    // nothing.
    for (TSideBar* bar : std::exchange(m_sideBars, {})) {
        bar->m_store = nullptr;
        bar->LayoutChanged();
    }
}

TStoredSideItem* TSideBarStore::Items(int index) const {
    if (index < 0 || index >= ItemCount())
        return nullptr;
    return m_items[static_cast<std::size_t>(index)];
}

int TSideBarStore::ItemCountOfCategory(const QString& name) const {
    const int category = m_categories.IndexOf(name);
    // An unknown name gives -1, and the check then counts nothing.
    return static_cast<int>(std::count_if(m_items.begin(), m_items.end(), [&](const TStoredSideItem* item) {
        return category >= 0 && item->Category() == category;
    }));
}

int TSideBarStore::ItemsOfCategory(const QString& name, std::vector<TStoredSideItem*>& list) const {
    list.clear();
    const int category = m_categories.IndexOf(name);
    for (TStoredSideItem* item : m_items)
        if (category >= 0 && item->Category() == category)
            list.push_back(item);
    return static_cast<int>(list.size());
}

void TSideBarStore::SetCategories(const QStringList& names) {
    // An empty list goes through Clear, which throws while any item exists.
    if (names.isEmpty()) {
        m_categories.Clear();
        return;
    }
    const int count = static_cast<int>(names.size());
    // The check comes before any resizing, so a throw changes nothing. Items keep their indexes,
    // and the new names simply take those positions.
    for (const TStoredSideItem* item : m_items)
        if (item->Category() >= count)
            throw ESideBarError(kCategoryHasItems);
    while (m_categories.Count() < count)
        m_categories.m_names.append(QString());
    while (m_categories.Count() > count)
        m_categories.m_names.removeLast();
    for (int i = 0; i < count; ++i)
        m_categories.SetText(i, names[i]);
}

void TSideBarStore::watch(TImageList* list, QPointer<TImageList>& slot, QMetaObject::Connection& link) {
    // Setting the same list again does nothing and makes no refresh.
    if (list == slot)
        return;
    disconnect(link);
    slot = list;
    if (list) {
        link = connect(list, &TImageList::changed, this, &TSideBarStore::refreshSideBars);
        // UniqueConnection stops a list that is set again later from getting a second destroyed
        // connection.
        connect(list, &QObject::destroyed, this, &TSideBarStore::refreshSideBars, Qt::UniqueConnection);
    }
    if (!m_destroying)
        refreshSideBars();
}

void TSideBarStore::SetLargeImages(TImageList* value) {
    watch(value, m_largeImages, m_largeLink);
}

void TSideBarStore::SetSmallImages(TImageList* value) {
    watch(value, m_smallImages, m_smallLink);
}

void TSideBarStore::SetDefaultLargeImage(int value) {
    // -1 means no image. Lower values are rejected, and an unchanged value skips the relayout.
    if (value < -1 || value == m_defaultLargeImage)
        return;
    m_defaultLargeImage = value;
    refreshSideBars();
}

void TSideBarStore::SetDefaultSmallImage(int value) {
    if (value < -1 || value == m_defaultSmallImage)
        return;
    m_defaultSmallImage = value;
    refreshSideBars();
}

void TSideBarStore::refreshSideBars() {
    for (TSideBar* bar : m_sideBars)
        bar->LayoutChanged();
}

void TSideBarStore::addItem(TStoredSideItem* item) {
    // Duplicate registration is ignored.
    if (std::find(m_items.begin(), m_items.end(), item) == m_items.end())
        m_items.push_back(item);
}

void TSideBarStore::removeItem(TStoredSideItem* item) {
    const auto it = std::find(m_items.begin(), m_items.end(), item);
    if (it == m_items.end())
        return;
    // The item is taken out of the store first; the side-bar items are deleted afterwards.
    m_items.erase(it);
    // Side-bar items that stand for the stored item go with it.
    for (TSideBar* bar : m_sideBars) {
        TSideGroups& groups = bar->Groups();
        for (int g = 0; g < groups.Count(); ++g) {
            TSideBarItems& items = groups[g]->Items();
            // Runs backwards so that each Delete shifts only indexes already visited.
            for (int i = items.Count() - 1; i >= 0; --i)
                if (items[i]->StoredItem() == item)
                    items.Delete(i);
        }
    }
}

void TSideBarStore::addSideBar(TSideBar* bar) {
    if (std::find(m_sideBars.begin(), m_sideBars.end(), bar) == m_sideBars.end())
        m_sideBars.push_back(bar);
}

void TSideBarStore::removeSideBar(TSideBar* bar) {
    std::erase(m_sideBars, bar);
}

// --- TStoredSideItem

TStoredSideItem::TStoredSideItem(TSideBarStore* store, QObject* parent)
    : QObject(parent ? parent : store), m_caption(QString::fromLatin1(kNewItem)) {
    // m_store starts null, so this registers the item with the store and sets category 0.
    SetStore(store);
}

TStoredSideItem::~TStoredSideItem() {
    // The action link is dropped first. Leaving the store then deletes the side-bar items that
    // refer to this item.
    SetAction(nullptr);
    SetStore(nullptr);
}

void TStoredSideItem::changed() {
    if (m_store)
        m_store->refreshSideBars();
}

void TStoredSideItem::SetCaption(const QString& value) {
    if (value != m_caption) {
        m_caption = value;
        changed();
    }
}

void TStoredSideItem::SetEnabled(bool value) {
    if (value != m_enabled) {
        m_enabled = value;
        changed();
    }
}

void TStoredSideItem::SetHint(const QString& value) {
    if (value != m_hint) {
        m_hint = value;
        changed();
    }
}

void TStoredSideItem::SetLargeImage(int value) {
    if (value != m_largeImage) {
        m_largeImage = value;
        changed();
    }
}

void TStoredSideItem::SetSmallImage(int value) {
    if (value != m_smallImage) {
        m_smallImage = value;
        changed();
    }
}

void TStoredSideItem::SetCategory(int value) {
    // An index outside the categories, or an item without a store, is ignored silently.
    if (m_store && value >= 0 && value < m_store->Categories().Count())
        m_category = value;
}

void TStoredSideItem::SetStore(TSideBarStore* value) {
    if (value == m_store)
        return;
    if (m_store)
        m_store->removeItem(this);
    m_store = value;
    if (value) {
        value->addItem(this);
        // Category 0 exists in every store because its list is never left empty.
        m_category = 0;
    }
}

void TStoredSideItem::SetAction(QAction* value) {
    if (value == m_action)
        return;
    // The old action's connection is dropped before the new action is taken. A null action leaves
    // the item's values as they are.
    disconnect(m_actionLink);
    m_action = value;
    if (!value)
        return;
    m_actionLink = connect(value, &QAction::changed, this, &TStoredSideItem::actionChanged);
    takeFromAction();
}

void TStoredSideItem::takeFromAction() {
    const QAction* action = m_action;
    if (!action)
        return;
    SetCaption(action->text());
    SetEnabled(action->isEnabled());
    SetHint(action->toolTip());
    SetLargeImage(imageIndexOf(action));
    // This snapshot is what lets actionChanged tell which values still follow the action. The
    // small image is not taken.
    m_seen = {action->text(), action->isEnabled(), action->toolTip(), imageIndexOf(action),
              action->isVisible()};
}

void TStoredSideItem::actionChanged() {
    const QAction* action = m_action;
    if (!action)
        return;
    // A value still equal to the action's former one follows the action.
    const ActionValues now{action->text(), action->isEnabled(), action->toolTip(), imageIndexOf(action),
                           action->isVisible()};
    // Computed before any setter runs, because the SetEnabled below changes m_enabled. Example: a
    // caption "Open" equal to the seen "Open" follows the action to "Load", while a caption
    // changed to "Go" stays.
    const bool enabledLinked = m_enabled == m_seen.enabled;
    if (m_caption == m_seen.caption)
        SetCaption(now.caption);
    if (enabledLinked)
        SetEnabled(now.enabled);
    if (m_hint == m_seen.hint)
        SetHint(now.hint);
    if (m_largeImage == m_seen.imageIndex)
        SetLargeImage(now.imageIndex);
    // A visibility change overrides enabled. A hidden action disables the item, and a shown one
    // enables it only if the item was linked and the action is enabled.
    if (now.visible != m_seen.visible)
        SetEnabled(now.visible && enabledLinked && now.enabled);
    m_seen = now;
}

bool TStoredSideItem::hasOnClick() const {
    // True only while some slot is connected to OnClick.
    return isSignalConnected(QMetaMethod::fromSignal(&TStoredSideItem::OnClick));
}

void TStoredSideItem::Click(TSideBar* sideBar, TSideBarItem* item) {
    // A connected OnClick takes precedence over the action; with neither present, a click does
    // nothing.
    if (hasOnClick())
        emit OnClick(sideBar, item);
    else if (m_action)
        m_action->trigger();
}

} // namespace vx
