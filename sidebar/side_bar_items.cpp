/*
 * Implements side-bar items, groups and their two collections. An item's getters read from its
 * stored item while IsDefault holds and the stored item still exists. Its setters keep their own
 * value, turn IsDefault off when the value differs from the stored one, and ask the bar to
 * repaint. Each collection's Insert and Delete report to the side bar both before and after a
 * member leaves, so the bar can correct its selection and active group.
 */
#include "sidebar/side_bar_items.h"

#include "sidebar/side_bar.h"
#include "sidebar/side_bar_store.h"
#include "sidebar/side_bar_view_info.h"

#include <algorithm>

namespace vx {

namespace {

// "New Group": the caption of a group as it is made.
const char* const kNewGroup = "New Group";

} // namespace

// --- TSideBarItem

TSideBarItem::~TSideBarItem() = default;

TSideGroup* TSideBarItem::Group() const {
    return m_collection ? m_collection->Group() : nullptr;
}

TSideBar* TSideBarItem::SideBar() const {
    return m_collection ? m_collection->SideBar() : nullptr;
}

int TSideBarItem::Index() const {
    return m_collection ? m_collection->IndexOf(this) : -1;
}

// Ignored for an item outside any collection, where Index is -1. Move clamps value into range.
void TSideBarItem::SetIndex(int value) {
    const int current = Index();
    if (current >= 0 && current != value)
        m_collection->Move(current, value);
}

// True only when the bar's view info has a layout for this item, meaning the item lies in the
// laid-out part of the active group.
bool TSideBarItem::isShown() const {
    TSideBar* bar = SideBar();
    return bar && !bar->Destroying() && bar->ActiveGroup() && bar->ViewInfo().ItemLayoutOf(this);
}

QString TSideBarItem::Caption() const {
    // m_storedItem is a QPointer, so it reads null once the stored item is deleted, and the item
    // then falls back to its own field.
    return m_storedItem && m_isDefault ? m_storedItem->Caption() : m_caption;
}

QString TSideBarItem::Hint() const {
    return m_storedItem && m_isDefault ? m_storedItem->Hint() : m_hint;
}

bool TSideBarItem::Enabled() const {
    return m_storedItem && m_isDefault ? m_storedItem->Enabled() : m_enabled;
}

int TSideBarItem::LargeImage() const {
    return m_storedItem && m_isDefault ? m_storedItem->LargeImage() : m_largeImage;
}

int TSideBarItem::SmallImage() const {
    return m_storedItem && m_isDefault ? m_storedItem->SmallImage() : m_smallImage;
}

void TSideBarItem::SetCaption(const QString& value) {
    if (value == m_caption)
        return;
    m_caption = value;
    // A value equal to the stored one leaves IsDefault as it was.
    if (m_storedItem && m_storedItem->Caption() != value)
        m_isDefault = false;
    TSideBar* bar = SideBar();
    if (bar && bar->ActiveGroup() && isShown())
        bar->InvalidateItems(true);
}

void TSideBarItem::SetHint(const QString& value) {
    if (value == m_hint)
        return;
    m_hint = value;
    if (m_storedItem && m_storedItem->Hint() != value)
        m_isDefault = false;
}

void TSideBarItem::SetEnabled(bool value) {
    if (value == m_enabled)
        return;
    m_enabled = value;
    if (m_storedItem && m_storedItem->Enabled() != value)
        m_isDefault = false;
    if (isShown())
        SideBar()->InvalidateItems(false);
}

void TSideBarItem::SetLargeImage(int value) {
    if (value == m_largeImage)
        return;
    m_largeImage = value;
    if (m_storedItem && m_storedItem->LargeImage() != value)
        m_isDefault = false;
    // Images repaint whenever the item's group is the active one, even if the item itself is
    // scrolled out of the layout.
    if (TSideBar* bar = SideBar(); bar && bar->ActiveGroup() && bar->ActiveGroup() == Group())
        bar->InvalidateItems(false);
}

void TSideBarItem::SetSmallImage(int value) {
    if (value == m_smallImage)
        return;
    m_smallImage = value;
    if (m_storedItem && m_storedItem->SmallImage() != value)
        m_isDefault = false;
    if (TSideBar* bar = SideBar(); bar && bar->ActiveGroup() && bar->ActiveGroup() == Group())
        bar->InvalidateItems(false);
}

// The flag is set first. Each setter then receives the stored value, which by definition does not
// differ from the stored item, so none of the setters turns the flag back off.
void TSideBarItem::SetIsDefault(bool value) {
    m_isDefault = value;
    if (value && m_storedItem) {
        TStoredSideItem* stored = m_storedItem;
        SetCaption(stored->Caption());
        SetHint(stored->Hint());
        SetEnabled(stored->Enabled());
        SetLargeImage(stored->LargeImage());
        SetSmallImage(stored->SmallImage());
    }
}

void TSideBarItem::SetStoredItem(TStoredSideItem* value) {
    if (value == m_storedItem)
        return;
    m_storedItem = value;
    TSideBar* bar = SideBar();
    // While the bar is loading, or when the stored item is cleared, the item's own values stay
    // untouched. Otherwise the caption, images and tag are copied. Hint and Enabled are not
    // copied, but with IsDefault on the getters read them from the stored item.
    if (!value || (bar && bar->Loading()))
        return;
    m_caption = value->Caption();
    m_smallImage = value->SmallImage();
    m_largeImage = value->LargeImage();
    m_tag = value->Tag();
    m_isDefault = true;
    if (bar)
        bar->LayoutChanged();
}

// The item copies the source's effective values through its getters, so a source that reads from
// its stored item hands over those values, along with the stored pointer and the flag.
void TSideBarItem::Assign(const TSideBarItem& source) {
    m_storedItem = source.m_storedItem;
    m_hint = source.Hint();
    m_isDefault = source.m_isDefault;
    m_caption = source.Caption();
    m_tag = source.m_tag;
    m_customData = source.m_customData;
    m_largeImage = source.LargeImage();
    m_smallImage = source.SmallImage();
    m_enabled = source.Enabled();
    if (TSideBar* bar = SideBar())
        bar->LayoutChanged();
}

// --- TSideBarItems

TSideBar* TSideBarItems::SideBar() const {
    return m_group ? m_group->SideBar() : nullptr;
}

TSideBarItem* TSideBarItems::Insert(int index) {
    // The constructor is private, so std::make_unique cannot reach it and the item is created with
    // new.
    TSideBarItem* result = insertMember(index, std::unique_ptr<TSideBarItem>(new TSideBarItem(this)));
    notify();
    return result;
}

// An index outside the collection yields nullptr, so Remove of a non-member does nothing. The bar
// first learns whether the item was selected or shown. The item is then taken out and detached, so
// its Group, SideBar and Index read null or -1. itemRemoved runs before the unique_ptr frees the
// item at the end of the scope.
void TSideBarItems::Delete(int index) {
    TSideBarItem* item = Items(index);
    if (!item)
        return;
    TSideBar* bar = SideBar();
    bool wasSelected = false;
    bool wasShown = false;
    if (bar)
        bar->itemDestroying(item, wasSelected, wasShown);
    const std::unique_ptr<TSideBarItem> gone = takeMember(index);
    gone->m_collection = nullptr;
    notify();
    if (bar)
        bar->itemRemoved(wasSelected, wasShown);
}

void TSideBarItems::outOfDate() {
    if (TSideBar* bar = SideBar())
        bar->layoutOutOfDate();
}

void TSideBarItems::changed() {
    if (TSideBar* bar = SideBar())
        bar->itemsChanged(m_group);
}

// --- TSideGroup

TSideGroup::TSideGroup(TSideGroups* collection)
    : m_collection(collection), m_caption(QString::fromLatin1(kNewGroup)) {}

TSideGroup::~TSideGroup() = default;

TSideBar* TSideGroup::SideBar() const {
    return m_collection ? m_collection->SideBar() : nullptr;
}

int TSideGroup::Index() const {
    return m_collection ? m_collection->IndexOf(this) : -1;
}

void TSideGroup::SetIndex(int value) {
    const int current = Index();
    if (current >= 0 && current != value)
        m_collection->Move(current, value);
}

void TSideGroup::SetItems(const TSideBarItems& value) {
    // The old top index may lie beyond the new items, so it goes back to 0 first.
    m_topIndex = 0;
    m_items.Assign(value);
}

void TSideGroup::SetTopIndex(int value) {
    // A negative value, or a value not below Count, is rejected; in an empty group every value is
    // rejected.
    if (value == m_topIndex || value < 0 || value >= m_items.Count())
        return;
    m_topIndex = value;
    TSideBar* bar = SideBar();
    if (bar && !bar->Loading() && bar->ActiveGroup() == this)
        bar->InvalidateItems(true);
}

void TSideGroup::SetCaption(const QString& value) {
    if (value == m_caption)
        return;
    m_caption = value;
    TSideBar* bar = SideBar();
    // While Assign runs, the caption changes quietly, without the signal or a repaint.
    if (m_assigning || !bar || bar->Loading() || bar->Destroying())
        return;
    emit bar->OnChangeGroupCaption(this);
    bar->InvalidateGroup(this);
}

void TSideGroup::SetIconType(TSideGroupIconType value) {
    if (value == m_iconType)
        return;
    m_iconType = value;
    // TopIndex returns to the first item.
    m_topIndex = 0;
    TSideBar* bar = SideBar();
    if (!m_assigning && bar && !bar->Loading() && bar->ActiveGroup() == this)
        bar->InvalidateItems(true);
}

void TSideGroup::SetVisible(bool value) {
    if (value == m_visible)
        return;
    m_visible = value;
    TSideBar* bar = SideBar();
    if (bar && !bar->Loading())
        bar->LayoutChanged();
}

// m_assigning silences only SetCaption and SetIconType; SetVisible and SetItems still report to
// the bar.
void TSideGroup::Assign(const TSideGroup& source) {
    if (&source == this)
        return;
    m_assigning = true;
    SetCaption(source.m_caption);
    SetIconType(source.m_iconType);
    SetVisible(source.m_visible);
    SetItems(source.m_items);
    m_assigning = false;
}

// --- TSideGroups

TSideGroup* TSideGroups::Insert(int index) {
    TSideGroup* result = insertMember(index, std::unique_ptr<TSideGroup>(new TSideGroup(this)));
    // The bar hears of the new group before the collection's change notice.
    if (m_sideBar)
        m_sideBar->groupCreated(result);
    notify();
    return result;
}

void TSideGroups::Delete(int index) {
    TSideGroup* group = Items(index);
    if (!group)
        return;
    // m_destroying is set before the bar is told. The group's items are then cleared while it is
    // still in the collection, so each item removal is reported to the bar before the group itself
    // is taken out.
    group->m_destroying = true;
    if (m_sideBar)
        m_sideBar->groupDestroying(group);
    group->m_items.Clear();
    const std::unique_ptr<TSideGroup> gone = takeMember(index);
    gone->m_collection = nullptr;
    notify();
    if (m_sideBar)
        m_sideBar->groupRemoved(gone.get());
}

void TSideGroups::outOfDate() {
    if (m_sideBar)
        m_sideBar->layoutOutOfDate();
}

void TSideGroups::changed() {
    if (m_sideBar)
        m_sideBar->groupsChanged();
}

} // namespace vx
