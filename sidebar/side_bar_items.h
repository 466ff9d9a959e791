#pragma once
// The object model of a side bar: its groups (TSideGroups of TSideGroup) and each group's items
// (TSideBarItems of TSideBarItem). The collections own their members; moving one (SetIndex) takes it out
// and puts it back at the new index, so everything between shifts by one. Every change reaches the side
// bar, which keeps its active group, focus and selection right and repaints what changed.

#include "sidebar/side_bar_store.h"
#include "sidebar/side_bar_types.h"

#include <QPointer>
#include <QString>

#include <algorithm>
#include <memory>
#include <vector>

namespace vx {

class TSideBar;
class TSideGroup;
class TSideBarItems;

// What both collections share: members owned in order, a move that takes a member out and puts it back
// at the new index, and changes reported once at the end of BeginUpdate ... EndUpdate. Derived provides
// Insert, Delete, changed() and outOfDate(), which marks the bar's layout out of date at once, inside an
// update too, so that it never shows a member by a former index.
template <typename Derived, typename T>
class SideCollection {
public:
    SideCollection(const SideCollection&) = delete;
    SideCollection& operator=(const SideCollection&) = delete;

    int Count() const { return static_cast<int>(m_members.size()); }
    // nullptr out of range.
    T* Items(int index) const {
        return index < 0 || index >= Count() ? nullptr : m_members[static_cast<std::size_t>(index)].get();
    }
    T* operator[](int index) const { return Items(index); }
    int IndexOf(const T* member) const {
        for (std::size_t i = 0; i < m_members.size(); ++i)
            if (m_members[i].get() == member)
                return static_cast<int>(i);
        return -1;
    }

    T* Add() { return self().Insert(Count()); }
    void Remove(T* member) { self().Delete(IndexOf(member)); }
    void Clear() {
        if (m_members.empty())
            return;
        BeginUpdate();
        while (!m_members.empty())
            self().Delete(Count() - 1);
        EndUpdate();
    }
    // An index past the end moves the member to the end.
    void Move(int from, int to) {
        if (from < 0 || from >= Count())
            return;
        to = std::clamp(to, 0, Count() - 1);
        std::unique_ptr<T> member = std::move(m_members[static_cast<std::size_t>(from)]);
        m_members.erase(m_members.begin() + from);
        m_members.insert(m_members.begin() + to, std::move(member));
        self().outOfDate();
        notify();
    }
    // Copies of the members of source in place of these.
    void Assign(const Derived& source) {
        if (&source == &self())
            return;
        BeginUpdate();
        Clear();
        for (int i = 0; i < source.Count(); ++i)
            Add()->Assign(*source.Items(i));
        EndUpdate();
    }

    void BeginUpdate() { ++m_updateCount; }
    void EndUpdate() {
        if (m_updateCount > 0 && --m_updateCount == 0)
            self().changed();
    }

protected:
    SideCollection() = default;
    ~SideCollection() = default;
    void notify() {
        if (m_updateCount == 0)
            self().changed();
    }
    // Puts a new member at index (clamped) and reports the change.
    T* insertMember(int index, std::unique_ptr<T> member) {
        index = std::clamp(index, 0, Count());
        T* result = member.get();
        m_members.insert(m_members.begin() + index, std::move(member));
        self().outOfDate();
        return result;
    }
    // Takes the member at index out of the collection; the caller frees it.
    std::unique_ptr<T> takeMember(int index) {
        std::unique_ptr<T> member = std::move(m_members[static_cast<std::size_t>(index)]);
        m_members.erase(m_members.begin() + index);
        self().outOfDate();
        return member;
    }

    std::vector<std::unique_ptr<T>> m_members;

private:
    Derived& self() { return static_cast<Derived&>(*this); }
    const Derived& self() const { return static_cast<const Derived&>(*this); }
    int m_updateCount = 0;
};

class TSideBarItem {
public:
    ~TSideBarItem();
    TSideBarItem(const TSideBarItem&) = delete;
    TSideBarItem& operator=(const TSideBarItem&) = delete;

    // Caption, Hint, Enabled and the images read from the stored item while IsDefault holds and one is
    // set; writing a value that differs from the stored item's turns IsDefault off.
    QString Caption() const;
    void SetCaption(const QString& value);
    QString Hint() const;
    void SetHint(const QString& value);
    bool Enabled() const;
    void SetEnabled(bool value);
    int LargeImage() const;
    void SetLargeImage(int value);
    int SmallImage() const;
    void SetSmallImage(int value);
    bool IsDefault() const { return m_isDefault; }
    void SetIsDefault(bool value);
    TStoredSideItem* StoredItem() const { return m_storedItem; }
    void SetStoredItem(TStoredSideItem* value);

    const QString& CustomData() const { return m_customData; }
    void SetCustomData(const QString& value) { m_customData = value; }
    int Tag() const { return m_tag; }
    void SetTag(int value) { m_tag = value; }

    int Index() const;
    void SetIndex(int value);
    TSideBarItems* Collection() const { return m_collection; }
    TSideGroup* Group() const;
    TSideBar* SideBar() const;

    // Copies another item's values (the effective ones where a stored item supplies them).
    void Assign(const TSideBarItem& source);

private:
    friend class TSideBarItems;
    explicit TSideBarItem(TSideBarItems* collection) : m_collection(collection) {}
    bool isShown() const;

    TSideBarItems* m_collection;
    QString m_caption;
    bool m_isDefault = true;
    int m_largeImage = -1;
    int m_smallImage = -1;
    QPointer<TStoredSideItem> m_storedItem;
    QString m_customData;
    QString m_hint;
    int m_tag = 0;
    bool m_enabled = true;
};

class TSideBarItems : public SideCollection<TSideBarItems, TSideBarItem> {
public:
    explicit TSideBarItems(TSideGroup* group) : m_group(group) {}
    ~TSideBarItems() { Clear(); }

    TSideBarItem* Insert(int index);
    void Delete(int index);

    TSideGroup* Group() const { return m_group; }
    TSideBar* SideBar() const;

private:
    friend class TSideBarItem;
    friend class SideCollection<TSideBarItems, TSideBarItem>;
    void changed();
    void outOfDate();

    TSideGroup* m_group;
};

class TSideGroups;

class TSideGroup {
public:
    ~TSideGroup();
    TSideGroup(const TSideGroup&) = delete;
    TSideGroup& operator=(const TSideGroup&) = delete;

    TSideBarItems& Items() { return m_items; }
    const TSideBarItems& Items() const { return m_items; }
    void SetItems(const TSideBarItems& value);
    int TopIndex() const { return m_topIndex; }
    // Ignored for an index that is not one of the items.
    void SetTopIndex(int value);
    const QString& Caption() const { return m_caption; }
    void SetCaption(const QString& value);
    TSideGroupIconType IconType() const { return m_iconType; }
    void SetIconType(TSideGroupIconType value);
    bool Visible() const { return m_visible; }
    void SetVisible(bool value);
    bool Destroying() const { return m_destroying; }

    int Index() const;
    void SetIndex(int value);
    TSideGroups* Collection() const { return m_collection; }
    TSideBar* SideBar() const;

    void Assign(const TSideGroup& source);

private:
    friend class TSideGroups;
    friend class TSideBar;
    explicit TSideGroup(TSideGroups* collection);

    TSideGroups* m_collection;
    TSideBarItems m_items{this};
    int m_topIndex = 0;
    QString m_caption;
    TSideGroupIconType m_iconType = sgLargeIcon;
    bool m_assigning = false;
    bool m_visible = true;
    bool m_destroying = false;
};

class TSideGroups : public SideCollection<TSideGroups, TSideGroup> {
public:
    explicit TSideGroups(TSideBar* sideBar) : m_sideBar(sideBar) {}
    ~TSideGroups() { Clear(); }

    TSideGroup* Insert(int index);
    void Delete(int index);

    TSideBar* SideBar() const { return m_sideBar; }

private:
    friend class TSideGroup;
    friend class SideCollection<TSideGroups, TSideGroup>;
    void changed();
    void outOfDate();

    TSideBar* m_sideBar;
};

} // namespace vx
