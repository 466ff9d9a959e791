// The store of reusable items and keeping a bar's groups in the registry: categories that keep their
// items, stored items that side-bar items follow and that take their side-bar items with them, actions,
// and the registry round trip, the replacement of an older save and damaged keys that load with defaults.

#include "platform/registry.h"
#include "tests/sidebar/side_bar_fixture.h"
#include "tests/support/temp_registry.h"

#include <QAction>
#include <QTest>

using namespace vx;
using vx::platform::RegKey;
using vx::platform::RegNode;
using vx::platform::RootKey;
using vx::test::BarFixture;

namespace {

// Tests the store of reusable side-bar items and the saving of a bar's groups under one registry
// path. Stored items are created with a store and pick a category by index; side-bar items and
// actions link to them and follow their caption, hint, image and tag until they are given values
// of their own. The registry tests build a bar, save it, read the key tree back with the platform
// registry helper and load it into a fresh bar, comparing the two through a one-line description
// of every group and item. Each test gets its own temporary registry from init and loses it in
// cleanup.
const char* const kPath = "Software\\Corvane\\Vexaro\\SideBar";

// Constructs the stored item with the store passed in, which adds it to the store's count, then
// sets its name, caption and category index.
TStoredSideItem* storedItem(TSideBarStore& store, const char* name, const char* caption, int category = 0) {
    auto* item = new TStoredSideItem(&store);
    item->setObjectName(QString::fromLatin1(name));
    item->SetCaption(QString::fromLatin1(caption));
    item->SetCategory(category);
    return item;
}

// Flattens a bar into one comparable string: each group as caption(icon type)[items], each item as
// its eight fields joined by slashes, the last being the linked stored item's object name or
// empty.
QString describeGroups(const TSideBar& bar) {
    QStringList out;
    for (int g = 0; g < bar.Groups().Count(); ++g) {
        const TSideGroup* group = bar.Groups()[g];
        QStringList items;
        for (int i = 0; i < group->Items().Count(); ++i) {
            const TSideBarItem* item = group->Items()[i];
            // The first arg call fills %1 to %3 with the three strings; each later call fills the
            // lowest marker still left.
            items << QStringLiteral("%1/%2/%3/%4/%5/%6/%7/%8")
                         .arg(item->Caption(), item->CustomData(), item->Hint())
                         .arg(int(item->IsDefault()))
                         .arg(item->LargeImage())
                         .arg(item->SmallImage())
                         .arg(item->Tag())
                         .arg(item->StoredItem() ? item->StoredItem()->objectName() : QString());
        }
        out << QStringLiteral("%1(%2)[%3]")
                   .arg(group->Caption())
                   .arg(int(group->IconType()))
                   .arg(items.join(QLatin1Char(',')));
    }
    return out.join(QLatin1Char(' '));
}

// Opens or creates the key under the current user, lets the caller write values and flushes them
// so the bar can read them.
void writeKey(const std::string& path, const std::function<void(RegKey&)>& write) {
    std::optional<RegKey> key = RegKey::open(RootKey::CurrentUser, path, RegKey::Access::Create);
    QVERIFY(key);
    write(*key);
    QVERIFY(key->flush());
}

} // namespace

class TestSideBarStore : public QObject {
    Q_OBJECT

    std::unique_ptr<test::TempRegistry> registry;

private slots:
    // Each test runs on a fresh temporary registry, so keys written by one test do not reach the
    // next.
    void init() { registry = std::make_unique<test::TempRegistry>(); }
    void cleanup() { registry.reset(); }

    void aNewStoreHasTheDefaultCategory() {
        TSideBarStore store;
        QCOMPARE(store.Categories().names(), QStringList{QStringLiteral("Default")});
        // Deleting the only category leaves the default one in place.
        store.Categories().Delete(0);
        QCOMPARE(store.Categories().names(), QStringList{QStringLiteral("Default")});
        TStoredSideItem* item = storedItem(store, "Run", "Run");
        QCOMPARE(item->Caption(), QStringLiteral("Run"));
        // The temporary stored item shows the default caption and is destroyed before the count,
        // which sees only the named one.
        QCOMPARE(TStoredSideItem(&store).Caption(), QStringLiteral("New Item"));
        QCOMPARE(store.ItemCount(), 1);
    }

    void itemsStayInTheirNamedCategory() {
        TSideBarStore store;
        store.Categories().Add(QStringLiteral("Tools"));
        TStoredSideItem* a = storedItem(store, "A", "A", 0);
        TStoredSideItem* b = storedItem(store, "B", "B", 1);
        // Looks the category up by the index the item holds, so the checks follow that index as
        // categories are inserted, swapped and moved.
        const auto categoryOf = [&](TStoredSideItem* item) {
            return store.Categories()[item->Category()];
        };
        // After the insert the list is First, Default, Tools and a's index moves from 0 to 1; the
        // exchange and the move then reorder names while a and b keep naming Default and Tools.
        store.Categories().Insert(0, QStringLiteral("First"));
        QCOMPARE(a->Category(), 1);
        QCOMPARE(categoryOf(a), QStringLiteral("Default"));
        QCOMPARE(categoryOf(b), QStringLiteral("Tools"));
        store.Categories().Exchange(1, 2);
        QCOMPARE(categoryOf(a), QStringLiteral("Default"));
        QCOMPARE(categoryOf(b), QStringLiteral("Tools"));
        store.Categories().Move(0, 2);
        QCOMPARE(store.Categories().names(),
                 (QStringList{QStringLiteral("Tools"), QStringLiteral("Default"), QStringLiteral("First")}));
        QCOMPARE(categoryOf(a), QStringLiteral("Default"));
        QCOMPARE(categoryOf(b), QStringLiteral("Tools"));
        store.Categories().Delete(2); // "First" has no items
        // Counting by category name ignores case, so "tools" finds b.
        QCOMPARE(store.ItemCountOfCategory(QStringLiteral("tools")), 1);
        std::vector<TStoredSideItem*> list;
        QCOMPARE(store.ItemsOfCategory(QStringLiteral("Default"), list), 1);
        QCOMPARE(list.front(), a);
        a->SetCategory(5); // no such category
        QCOMPARE(categoryOf(a), QStringLiteral("Default"));
    }

    void categoriesWithItemsCannotGo_data() {
        QTest::addColumn<int>("action");
        QTest::addRow("delete") << 0;
        QTest::addRow("clear") << 1;
        QTest::addRow("assign an empty list") << 2;
        QTest::addRow("assign a shorter list") << 3;
    }
    // Every row tries to remove the category that holds item A and must throw, leaving the names
    // as they were.
    void categoriesWithItemsCannotGo() {
        QFETCH(int, action);
        TSideBarStore store;
        store.Categories().Add(QStringLiteral("Tools"));
        storedItem(store, "A", "A", 1);
        const QStringList before = store.Categories().names();
        try {
            switch (action) {
            case 0:
                store.Categories().Delete(1);
                break;
            case 1:
                store.Categories().Clear();
                break;
            case 2:
                store.SetCategories({});
                break;
            default:
                store.SetCategories({QStringLiteral("Only")});
                break;
            }
            // Reached only when the action did not throw.
            QFAIL("no error");
        } catch (const ESideBarError& error) {
            QCOMPARE(QString::fromLatin1(error.what()),
                     QStringLiteral("Can't delete the group. It has items."));
        }
        QCOMPARE(store.Categories().names(), before);
        // A longer list is taken in place, names and all.
        store.SetCategories({QStringLiteral("Main"), QStringLiteral("Extras"), QStringLiteral("More")});
        QCOMPARE(store.Categories().names(),
                 (QStringList{QStringLiteral("Main"), QStringLiteral("Extras"), QStringLiteral("More")}));
        // The longer list renames by position, so A keeps index 1, now called Extras.
        QCOMPARE(store.Items(0)->Category(), 1);
    }

    void sideBarItemsFollowTheirStoredItem() {
        BarFixture f;
        TSideBarStore store;
        store.SetLargeImages(f.large.get());
        f.bar->SetStore(&store);
        QCOMPARE(f.bar->Groups().Count(), 0); // a new store starts the bar afresh
        TStoredSideItem* stored = storedItem(store, "Explorer", "HotKey Explorer");
        stored->SetLargeImage(3);
        stored->SetTag(7);
        TSideGroup* group = f.addGroup(QStringLiteral("Actions"), 1);
        TSideBarItem* item = group->Items()[0];
        // Linking marks the item as following its stored item and copies the stored tag at once.
        item->SetStoredItem(stored);
        QVERIFY(item->IsDefault());
        QCOMPARE(item->Tag(), 7);
        stored->SetCaption(QStringLiteral("Explorer"));
        stored->SetHint(QStringLiteral("Shows the macros"));
        QCOMPARE(item->Caption(), QStringLiteral("Explorer"));
        QCOMPARE(item->Hint(), QStringLiteral("Shows the macros"));
        QCOMPARE(item->LargeImage(), 3);
        // Lookup ignores case, and an empty name finds nothing.
        QCOMPARE(f.bar->FindStoredItem(QStringLiteral("EXPLORER")), stored);
        QCOMPARE(f.bar->FindStoredItem(QString()), nullptr);
        // An own caption of its own ends the following.
        item->SetCaption(QStringLiteral("My macros"));
        QVERIFY(!item->IsDefault());
        stored->SetCaption(QStringLiteral("Explorer 2"));
        QCOMPARE(item->Caption(), QStringLiteral("My macros"));
        // Setting IsDefault again makes the item follow once more and pick up the caption changed
        // meanwhile.
        item->SetIsDefault(true);
        QCOMPARE(item->Caption(), QStringLiteral("Explorer 2"));
        // Without images of its own the bar lays out with the store's.
        TImageList big(48, 48);
        store.SetLargeImages(&big);
        // The bar's own large images, 32 pixels wide, win over the store's 48-pixel list; once the
        // bar's are removed the layout uses the store's.
        QCOMPARE(f.itemLayout(item).imageRect.width(), 32);
        f.bar->SetLargeImages(nullptr);
        QCOMPARE(f.itemLayout(item).imageRect.width(), 48);
    }

    void aStoredItemTakesItsSideBarItemsWithIt() {
        TSideBarStore store;
        TStoredSideItem* gone = storedItem(store, "Gone", "Gone");
        TStoredSideItem* kept = storedItem(store, "Kept", "Kept");
        BarFixture first;
        BarFixture second;
        for (BarFixture* f : {&first, &second}) {
            f->bar->SetStore(&store);
            TSideGroup* group = f->addGroup(QStringLiteral("G"), 3);
            group->Items()[0]->SetStoredItem(gone);
            group->Items()[1]->SetStoredItem(kept);
            group->Items()[2]->SetStoredItem(gone);
        }
        // Deleting the stored item removes items 0 and 2 from both bars, leaving only the one
        // linked to kept.
        delete gone;
        for (BarFixture* f : {&first, &second}) {
            QCOMPARE(f->group(0)->Items().Count(), 1);
            QCOMPARE(f->group(0)->Items()[0]->StoredItem(), kept);
        }
        QCOMPARE(store.ItemCount(), 1);
    }

    void storedItemsFollowTheirAction() {
        TSideBarStore store;
        QAction action(QStringLiteral("Capture"));
        action.setToolTip(QStringLiteral("Record keys"));
        // The action's ImageIndex property is what the stored item takes as its large image.
        action.setProperty("ImageIndex", 2);
        TStoredSideItem* item = storedItem(store, "Capture", "Old");
        item->SetAction(&action);
        QCOMPARE(item->Caption(), QStringLiteral("Capture"));
        QCOMPARE(item->Hint(), QStringLiteral("Record keys"));
        QCOMPARE(item->LargeImage(), 2);
        action.setText(QStringLiteral("Capture keys"));
        action.setEnabled(false);
        QCOMPARE(item->Caption(), QStringLiteral("Capture keys"));
        // Enabled follows the action: disabled, or hidden while enabled, both read as not enabled.
        QVERIFY(!item->Enabled());
        // An own caption stops following the action's text, while the enabled state still follows.
        item->SetCaption(QStringLiteral("Mine"));
        action.setText(QStringLiteral("Again"));
        QCOMPARE(item->Caption(), QStringLiteral("Mine"));
        action.setEnabled(true);
        action.setVisible(false);
        QVERIFY(!item->Enabled());
        action.setVisible(true);
        QVERIFY(item->Enabled());
        // Unlinking stops the caption from following the action.
        item->SetAction(nullptr);
        action.setText(QStringLiteral("Unlinked"));
        QCOMPARE(item->Caption(), QStringLiteral("Mine"));
    }

    void groupsAndItemsSurviveTheRegistry() {
        TSideBarStore store;
        TStoredSideItem* stored = storedItem(store, "Explorer", "HotKey Explorer");
        stored->SetLargeImage(4);
        QString saved;
        {
            BarFixture f;
            f.bar->SetStore(&store);
            // SetStore emptied the fixture's groups, so exactly two are saved, as GroupCount 2
            // confirms: Actions with one linked item and one with every field set, and Small with
            // small icons.
            TSideGroup* actions = f.addGroup(QStringLiteral("Actions"), 2);
            actions->Items()[0]->SetStoredItem(stored);
            TSideBarItem* own = actions->Items()[1];
            own->SetCaption(QStringLiteral("Caf\u00e9 cr\u00e8me"));
            own->SetCustomData(QStringLiteral("data"));
            own->SetHint(QStringLiteral("Short|Long"));
            own->SetLargeImage(5);
            own->SetSmallImage(1);
            own->SetTag(42);
            f.addGroup(QStringLiteral("Small"), 1, sgSmallIcon);
            f.bar->SetRegistryPath(QString::fromLatin1(kPath));
            f.bar->SetStoreInRegistry(true);
            // The description is taken before the fixture goes, so it describes exactly what is
            // written.
            saved = describeGroups(*f.bar);
        } // saved as the bar goes
        const std::optional<RegNode> key = RegKey::readTree(RootKey::CurrentUser, kPath);
        QVERIFY(key);
        // GroupCount is the root key's first value, and each group key holds its items as subkeys
        // named Item0 upward.
        QCOMPARE(key->values.at(0).name, std::string("GroupCount"));
        QCOMPARE(key->values.at(0).integer, 2);
        const RegNode& item0 = key->subkeys.at(0).subkeys.at(0);
        QCOMPARE(item0.name, std::string("Item0"));
        std::vector<std::string> names;
        for (const auto& value : item0.values)
            names.push_back(value.name);
        // Every item writes the same eight values in this order, the stored item's name last.
        QCOMPARE(names, (std::vector<std::string>{"Caption", "CustomData", "Hint", "IsDefault", "LargeImage",
                                                  "SmallImage", "Tag", "StoredItem"}));
        QCOMPARE(item0.values[0].text, std::string("HotKey Explorer"));
        // The accented caption is expected in the read text as one byte per accented letter.
        QCOMPARE(key->subkeys.at(0).subkeys.at(1).values[0].text, std::string("Caf\xe9 cr\xe8me"));

        TSideBar loaded;
        loaded.SetStore(&store);
        // A designed group exists before loading; the saved groups replace it, so the description
        // matches the saved one exactly.
        loaded.Groups().Add()->SetCaption(QStringLiteral("Designed"));
        loaded.SetRegistryPath(QString::fromLatin1(kPath));
        loaded.SetStoreInRegistry(true);
        loaded.Loaded();
        QCOMPARE(describeGroups(loaded), saved);
        QCOMPARE(loaded.Groups()[0]->Items()[0]->StoredItem(), stored);
        // Loading makes the first loaded group active.
        QCOMPARE(loaded.ActiveGroup(), loaded.Groups()[0]);
    }

    void aSaveReplacesTheGroupsSavedBefore() {
        // Five old group keys, each with a nested key under Item0, plus a GroupCount of 5 and an
        // unrelated value, stand for an earlier save.
        for (int g = 0; g < 5; ++g)
            writeKey(std::string(kPath) + "\\Group" + std::to_string(g) + "\\Item0\\Deeper",
                     [](RegKey& key) { key.writeInteger("Old", 1); });
        writeKey(kPath, [](RegKey& key) {
            key.writeInteger("GroupCount", 5);
            key.writeString("Other", "kept");
        });
        BarFixture f;
        // The fixture's own group and an empty second one give two groups to save.
        f.addGroup(QStringLiteral("Second"), 0);
        f.bar->SetRegistryPath(QString::fromLatin1(kPath));
        QVERIFY(f.bar->SaveToRegistry());
        const std::optional<RegNode> key = RegKey::readTree(RootKey::CurrentUser, kPath);
        QVERIFY(key);
        // Only Group0 and Group1 remain, Group0's item keys no longer hold the old nested key, the
        // unrelated value survives and GroupCount becomes 2.
        QCOMPARE(key->subkeys.size(), std::size_t(2));
        QCOMPARE(key->subkeys[1].name, std::string("Group1"));
        QCOMPARE(key->subkeys[0].subkeys.size(), std::size_t(5));
        QVERIFY(key->subkeys[0].subkeys[0].subkeys.empty());
        QCOMPARE(RegKey::open(RootKey::CurrentUser, kPath, RegKey::Access::Read)->readString("Other", ""),
                 std::string("kept"));
        QCOMPARE(
            RegKey::open(RootKey::CurrentUser, kPath, RegKey::Access::Read)->readInteger("GroupCount", 0), 2);
    }

    void keysWithoutGroupsLeaveTheDesignedOnes_data() {
        QTest::addColumn<int>("state");
        QTest::addRow("no key") << 0;
        QTest::addRow("no GroupCount") << 1;
        QTest::addRow("GroupCount 0") << 2;
        QTest::addRow("GroupCount not a number") << 3;
        QTest::addRow("no registry path") << 4;
    }
    // Each state gives the loader a key it cannot take groups from, or no path at all; the
    // designed groups must come through Loaded untouched.
    void keysWithoutGroupsLeaveTheDesignedOnes() {
        QFETCH(int, state);
        if (state > 0)
            writeKey(kPath, [state](RegKey& key) {
                // A Caption value makes the key exist in every state but 0.
                key.writeString("Caption", "x");
                if (state == 2)
                    key.writeInteger("GroupCount", 0);
                if (state == 3)
                    key.writeString("GroupCount", "3");
            });
        BarFixture f;
        const QString designed = describeGroups(*f.bar);
        if (state != 4)
            f.bar->SetRegistryPath(QString::fromLatin1(kPath));
        f.bar->SetStoreInRegistry(true);
        f.bar->Loaded();
        QCOMPARE(describeGroups(*f.bar), designed);
        f.bar->SetStoreInRegistry(false); // keep the key as the test left it
    }

    void aDamagedKeyLoadsWithDefaults() {
        // Each value written here is too large, of the wrong type or missing, and each must load
        // as a default instead of failing the load.
        writeKey(kPath, [](RegKey& key) { key.writeInteger("GroupCount", 2000000000); });
        writeKey(std::string(kPath) + "\\Group0", [](RegKey& key) {
            key.writeString("Caption", "Kept");
            key.writeInteger("IconType", 7);
            key.writeInteger("ItemCount", 2000000000);
        });
        writeKey(std::string(kPath) + "\\Group0\\Item0", [](RegKey& key) {
            key.writeString("Caption", "First");
            key.writeString("LargeImage", "3"); // of the wrong type: the default
            key.writeString("IsDefault", "no");
        });
        writeKey(std::string(kPath) + "\\Group0\\Item5", [](RegKey& key) { key.writeInteger("Tag", 5); });
        writeKey(std::string(kPath) + "\\Group1", [](RegKey& key) { key.writeInteger("Caption", 9); });
        TSideBar bar;
        bar.SetRegistryPath(QString::fromLatin1(kPath));
        bar.Loaded();
        bar.LoadFromRegistry();
        QCOMPARE(bar.Groups().Count(), 1000); // the count is capped
        const TSideGroup* first = bar.Groups()[0];
        QCOMPARE(first->Caption(), QStringLiteral("Kept"));
        // IconType 7 falls back to the large icon.
        QCOMPARE(first->IconType(), sgLargeIcon);
        QCOMPARE(first->Items().Count(), 2); // the keys that exist
        // Item5 is read as the second item, so items come from the keys present rather than from
        // ItemCount or the key numbers; its wrong-typed LargeImage reads as -1.
        QCOMPARE(first->Items()[0]->LargeImage(), -1);
        // A string IsDefault is of the wrong type, so the default true is kept.
        QVERIFY(first->Items()[0]->IsDefault());
        QCOMPARE(first->Items()[1]->Caption(), QString());
        QCOMPARE(first->Items()[1]->Tag(), 5);
        QCOMPARE(bar.Groups()[1]->Caption(), QString()); // a caption of the wrong type reads as empty
        // Group2 has no key at all and gets a new group's default caption.
        QCOMPARE(bar.Groups()[2]->Caption(), QStringLiteral("New Group"));
        QCOMPARE(bar.ActiveGroup(), first);
    }
};

QTEST_MAIN(TestSideBarStore)
#include "tst_side_bar_store.moc"
