#pragma once
// A catalogue of reusable side-bar items: TSideBarStore keeps TStoredSideItem objects sorted into named
// categories, with image lists and an optional action per item. A side bar linked to a store (its
// Store) can hold items that refer to a stored item: while such an item's IsDefault holds, its caption,
// hint, enabled state and images come from the stored item, and a click runs the stored item's OnClick
// or its action.

#include <QAction>
#include <QMenu>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <stdexcept>
#include <vector>

namespace vx {

class TImageList;
class TSideBar;
class TSideBarItem;
class TSideBarStore;
class TStoredSideItem;

class ESideBarError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// "Can't delete the group. It has items."
extern const char* const kCategoryHasItems;

// The category names of a store. A stored item's Category is an index into this list, and every
// change of the list keeps those indexes pointing at the same names.
class TStoredSideBarItemsStoreStrings {
public:
    explicit TStoredSideBarItemsStoreStrings(TSideBarStore& store);

    int Count() const { return static_cast<int>(m_names.size()); }
    const QString& operator[](int index) const { return m_names.at(index); }
    const QStringList& names() const { return m_names; }
    int IndexOf(const QString& name) const;

    void Add(const QString& name) { Insert(Count(), name); }
    // The items of categories index and later move up by one.
    void Insert(int index, const QString& name);
    // Throws ESideBarError when the category has items. An emptied list gets "Default" again.
    void Delete(int index);
    // Throws ESideBarError while the store holds any stored item; else leaves "Default" alone.
    void Clear();
    void Exchange(int a, int b);
    void Move(int from, int to);
    void SetText(int index, const QString& name);

private:
    friend class TSideBarStore;
    // Re-points every stored item's category through map (old index to new index).
    void remap(const std::vector<int>& map);

    TSideBarStore& m_store;
    QStringList m_names;
};

class TSideBarStore : public QObject {
    Q_OBJECT

public:
    explicit TSideBarStore(QObject* parent = nullptr);
    // Removes and frees every stored item, which frees every side-bar item that refers to one.
    ~TSideBarStore() override;

    int ItemCount() const { return static_cast<int>(m_items.size()); }
    // nullptr out of range.
    TStoredSideItem* Items(int index) const;
    int ItemCountOfCategory(const QString& name) const;
    // Fills list with the items of the category; returns their count.
    int ItemsOfCategory(const QString& name, std::vector<TStoredSideItem*>& list) const;

    TStoredSideBarItemsStoreStrings& Categories() { return m_categories; }
    const TStoredSideBarItemsStoreStrings& Categories() const { return m_categories; }
    // Takes the new names in place; throws ESideBarError (and changes nothing) when a category that
    // would go still has items.
    void SetCategories(const QStringList& names);

    TImageList* LargeImages() const { return m_largeImages; }
    void SetLargeImages(TImageList* value);
    TImageList* SmallImages() const { return m_smallImages; }
    void SetSmallImages(TImageList* value);
    int DefaultLargeImage() const { return m_defaultLargeImage; }
    void SetDefaultLargeImage(int value);
    int DefaultSmallImage() const { return m_defaultSmallImage; }
    void SetDefaultSmallImage(int value);

    const std::vector<TSideBar*>& SideBars() const { return m_sideBars; }
    // Relayouts every linked side bar.
    void refreshSideBars();

private:
    friend class TStoredSideItem;
    friend class TSideBar;
    friend class TStoredSideBarItemsStoreStrings;
    void addItem(TStoredSideItem* item);
    void removeItem(TStoredSideItem* item);
    void addSideBar(TSideBar* bar);
    void removeSideBar(TSideBar* bar);
    void watch(TImageList* list, QPointer<TImageList>& slot, QMetaObject::Connection& link);

    std::vector<TStoredSideItem*> m_items;
    std::vector<TSideBar*> m_sideBars;
    TStoredSideBarItemsStoreStrings m_categories{*this};
    QPointer<TImageList> m_largeImages;
    QPointer<TImageList> m_smallImages;
    QMetaObject::Connection m_largeLink;
    QMetaObject::Connection m_smallLink;
    int m_defaultLargeImage = -1;
    int m_defaultSmallImage = -1;
    bool m_destroying = false;
};

// One reusable item. Its objectName is the Name side bars find it by. Destroying it removes every
// side-bar item that refers to it.
class TStoredSideItem : public QObject {
    Q_OBJECT

public:
    explicit TStoredSideItem(TSideBarStore* store = nullptr, QObject* parent = nullptr);
    ~TStoredSideItem() override;

    const QString& Caption() const { return m_caption; }
    void SetCaption(const QString& value);
    bool Enabled() const { return m_enabled; }
    void SetEnabled(bool value);
    const QString& Hint() const { return m_hint; }
    void SetHint(const QString& value);
    int LargeImage() const { return m_largeImage; }
    void SetLargeImage(int value);
    int SmallImage() const { return m_smallImage; }
    void SetSmallImage(int value);
    int Category() const { return m_category; }
    // Only with a store and an index of one of its categories.
    void SetCategory(int value);
    int Tag() const { return m_tag; }
    void SetTag(int value) { m_tag = value; }
    QMenu* PopupMenu() const { return m_popupMenu; }
    void SetPopupMenu(QMenu* value) { m_popupMenu = value; }

    // The action whose text, enabled state, tool tip and "ImageIndex" property the item follows while
    // its own values equal the action's; a click triggers it unless OnClick is connected.
    QAction* Action() const { return m_action; }
    void SetAction(QAction* value);

    TSideBarStore* Store() const { return m_store; }
    void SetStore(TSideBarStore* value);

    // OnClick when connected, else the action.
    void Click(TSideBar* sideBar, TSideBarItem* item);
    bool hasOnClick() const;

signals:
    void OnClick(vx::TSideBar* sideBar, vx::TSideBarItem* item);

private:
    friend class TStoredSideBarItemsStoreStrings;
    void changed();
    // Takes the action's caption, enabled state, tool tip and image index.
    void takeFromAction();
    void actionChanged();

    QString m_caption;
    bool m_enabled = true;
    QString m_hint;
    int m_largeImage = -1;
    int m_smallImage = -1;
    int m_category = 0;
    int m_tag = 0;
    QPointer<QMenu> m_popupMenu;
    QPointer<TSideBarStore> m_store;
    QPointer<QAction> m_action;
    QMetaObject::Connection m_actionLink;
    // The action's values as last seen: an item value that still equals one is linked to it.
    struct ActionValues {
        QString caption;
        bool enabled = true;
        QString hint;
        int imageIndex = -1;
        bool visible = true;
    } m_seen;
};

} // namespace vx
