// The stock hub's commands through a recording screen factory: the fields
// each screen is given, what the hub does afterwards, the refusals, and the
// structure commands' checks and marker writes.
#include "stock/HubCommands.h"

#include "data/Table.h"
#include "stock/StockHub.h"
#include "stock/StockRecords.h"
#include "stock_fixture.h"

#include <gtest/gtest.h>

using namespace brindle;
using namespace brindle::stock;
using namespace brindle::testing;

namespace hub_commands_test {

// Records every screen the hub opens and answers as scripted.
struct RecordingScreens {
    // Copies of the calls in the order they were made, which tests can still inspect after the
    // command has returned.
    std::vector<HubScreenCall> calls;
    // Tests replace this to act while a screen is "open", for example to change a table. The
    // default closes the screen with nothing chosen or changed.
    std::function<HubScreenAnswer(const HubScreenCall&)> answer = [](const HubScreenCall&) {
        return HubScreenAnswer{};
    };
    // The returned function holds a pointer to this object, so the object must outlive it and stay
    // where it is. Because answer is looked up at call time, it may be replaced after the factory
    // is made.
    HubScreenFactory factory()
    {
        return [this](const HubScreenCall& c) {
            calls.push_back(c);
            return answer(c);
        };
    }
};

// The fields a call carries, as one line.
QString describeCall(const HubScreenCall& c)
{
    // Parts are added in the order of the checks below, and the expected strings in the cases must
    // follow that order. A field whose bit is not set is left out, so a command that hands on one
    // field too many fails as well as one that forgets a field.
    QStringList out;
    if (c.fields & HubField::CoyCode)
        out << QStringLiteral("coy=%1").arg(c.iCoyCode);
    if (c.fields & HubField::MatCode)
        out << "code=" + c.sMatCode;
    if (c.fields & HubField::LabelCode)
        out << "label=" + c.sBarCode;
    if (c.fields & HubField::Desc)
        out << "desc=" + c.sDesc;
    if (c.fields & HubField::StkLine)
        out << "line=" + c.sStkLine;
    // One bit stands for two values, the picture's path and the item's key, as in
    // "pic=/pics/zed.png key=ZED-1".
    if (c.fields & HubField::Picture)
        out << "pic=" + c.sDataPath << "key=" + c.sMatCodeCoy;
    if (c.fields & HubField::FrmCash)
        out << QStringLiteral("cash=%1").arg(c.bFrmCash);
    if (c.fields & HubField::HasClothing)
        out << QStringLiteral("clothing=%1").arg(c.bHasclothing);
    if (c.fields & HubField::IsBooks)
        out << QStringLiteral("books=%1").arg(c.bIsBooks);
    if (c.fields & HubField::SelectWhileBrowsing)
        out << QStringLiteral("select=%1").arg(c.selectEnabled);
    // This bit has no value to print, so the bare "supp=" only records that it was set.
    if (c.fields & HubField::SuppEmpty)
        out << "supp=";
    // The flags print as 0 or 1. A screen without the Editor bit shows none of the four.
    if (c.fields & HubField::Editor)
        out << QStringLiteral("browse=%1 append=%2 edit=%3 access=%4")
                   .arg(c.bBrowsing)
                   .arg(c.bAppending)
                   .arg(c.bEditing)
                   .arg(c.iAccess);
    // The caption has no bit of its own and is shown whenever it is not empty.
    if (!c.caption.isEmpty())
        out << "caption=" + c.caption;
    return out.join(' ');
}

// A shop with the item the commands are run on: ZED, no bar code, on stock
// line FRUIT, with a picture.
struct HubShop : StockShop {
    // The stock count of 3 matters later: it is what NOITEMS must still hold when a details screen
    // reports a total of 0.
    HubShop()
    {
        item(1, "ZED", "Zed widget", "", 4.00, 2.00, 3, 0,
             {{"STKLINE", "FRUIT"}, {"IMAGELOC", "/pics/zed.png"}});
    }
    // Returns a hub already activated as on its first show, so its list is filled. Company 1 has
    // the fixture's items, and company 3 has none and serves the empty cases.
    std::unique_ptr<StockHub> openHub(int coy = 1)
    {
        StockHubRequest r = request(coy);
        // This level comes back as "access=1" in the fields of EditItem.
        r.iAccessLevel = 1;
        auto hub = std::make_unique<StockHub>(dataDir(), r);
        hub->FormActivate(StockHub::Activation::FirstShow);
        return hub;
    }
    // Changes one column of a stored item behind the hub's back. The key is code and company
    // joined, such as "HAMPER-1". Call it before openHub if the hub is to read the new value. A
    // failed ASSERT only leaves this helper, and the calling test runs on.
    void set(const QString& key, const QString& column, const QVariant& value)
    {
        data::Table t;
        t.open(dataDir(), "Materials.DBF");
        ASSERT_TRUE(t.locate({"MATCODECOY"}, {key}));
        t.edit();
        t.field(column).setValue(value);
        t.post();
    }
    // Stores a row under parent that names itemCode. The item's company text and the edition
    // together tell the kinds apart: "PACKAGE" with "PACK" for a package component, "COMBO" with
    // "COMBO" for a combo component, and an empty text with "CLSH" for a detail row.
    void subRow(int coy, const QString& parent, const QString& itemCode, const QString& itemCoy,
                const QString& edition, double stock = 0)
    {
        data.insert("StkItems.dbf", {{"COYCODE", coy},
                                     {"STKCODE", parent},
                                     {"ITEMCODE", itemCode},
                                     {"ITEMCOY", itemCoy},
                                     {"EDITION", edition},
                                     {"MATCODECOY", parent + "-" + QString::number(coy)},
                                     {"ITEMSTKD", stock}});
    }
};

// An empty list has no current row, and row() must not be called with a negative number.
QString currentCode(const StockHub& hub)
{
    return hub.currentRow() < 0 ? QString() : hub.row(hub.currentRow()).matCode;
}

// What the hub shows after a screen closes. Except for StaysPut, each value means the list was
// read again. They differ in where the grid then stands and, for the editor, in the table and mode
// flags.
enum class Seen { StaysPut, FirstRow, SameItemRefreshed, EditorRefreshed };

struct CommandCase {
    HubScreen screen;
    // The whole text describeCall must give, empty when the command hands on nothing.
    QString fields;
    Seen after;
};

TEST(HubCommands, EachCommandHandsOnItsFieldsAndDoesItsAfterAction)
{
    // LoadFromFile and PackageItems are left to tests of their own: the first refuses a company
    // that has items, and the second refuses ZED, which is not marked as a package.
    const std::vector<CommandCase> cases = {
        {HubScreen::AddItem, "coy=1 browse=0 append=1 edit=0 access=0 caption=Adding stock item.",
         Seen::EditorRefreshed},
        {HubScreen::EditItem, "coy=1 browse=0 append=0 edit=1 access=1 caption=Editing stock item - Zed widget",
         Seen::EditorRefreshed},
        {HubScreen::ViewItem, "coy=1 browse=1 append=0 edit=0 access=0 caption=Viewing stock item  - Zed widget",
         Seen::StaysPut},
        {HubScreen::StockConfig, "coy=1", Seen::StaysPut},
        {HubScreen::StockLineButtons, "coy=1", Seen::StaysPut},
        {HubScreen::Suppliers, "coy=1 supp=", Seen::StaysPut},
        {HubScreen::SupplierOrders, "coy=1 supp=", Seen::SameItemRefreshed},
        {HubScreen::Requisitions, "coy=1", Seen::StaysPut},
        {HubScreen::StockTake, "coy=1", Seen::SameItemRefreshed},
        {HubScreen::ReplenishStock, "coy=1", Seen::SameItemRefreshed},
        {HubScreen::StockStatistics, "coy=1 code=ZED", Seen::StaysPut},
        {HubScreen::ItemImage, "coy=1 pic=/pics/zed.png key=ZED-1 caption=Picture of stock item:  ZED",
         Seen::StaysPut},
        {HubScreen::Export, "coy=1", Seen::StaysPut},
        {HubScreen::UpdateFromFile, "coy=1 cash=1", Seen::FirstRow},
        {HubScreen::UpdatePrices, "", Seen::StaysPut},
        {HubScreen::ListSelect, "coy=1 select=1", Seen::StaysPut},
        {HubScreen::FullList, "coy=1 clothing=0", Seen::StaysPut},
        {HubScreen::BySupplier, "coy=1 books=0", Seen::StaysPut},
        {HubScreen::SuppliersDetails, "coy=1", Seen::StaysPut},
        {HubScreen::NoBuyPrice, "coy=1", Seen::StaysPut},
        {HubScreen::Specials, "coy=1 select=1", Seen::StaysPut},
        {HubScreen::Packages, "coy=1", Seen::StaysPut},
        {HubScreen::LevelBelow2, "coy=1", Seen::StaysPut},
        {HubScreen::ReorderItems, "coy=1 clothing=0", Seen::StaysPut},
        {HubScreen::PriceLabelsA4, "coy=1 label=ZED caption=Setting labels to print for : ZED", Seen::StaysPut},
        {HubScreen::A4Sheet, "coy=1", Seen::StaysPut},
        {HubScreen::A4SheetNoBarCodes, "coy=1", Seen::StaysPut},
        {HubScreen::BarCodesPrices, "coy=1 code=ZED", Seen::StaysPut},
        {HubScreen::BarCodesNoPrices, "coy=1 code=ZED", Seen::StaysPut},
        {HubScreen::NoBarCode, "coy=1 code=ZED", Seen::StaysPut},
        {HubScreen::QuantityLabels, "coy=1", Seen::StaysPut},
        {HubScreen::WeightLabels, "coy=1", Seen::StaysPut},
        {HubScreen::LongDescription, "coy=1 code=ZED caption=Long description for : Zed widget", Seen::StaysPut},
        {HubScreen::NewStockLevels, "", Seen::FirstRow},
        {HubScreen::BatchDetails, "caption=Batch details for Zed widget", Seen::StaysPut},
        {HubScreen::BatchReport, "coy=1", Seen::StaysPut},
        {HubScreen::ItemDetails, "coy=1 code=ZED desc=Zed widget", Seen::SameItemRefreshed},
        {HubScreen::OptionsSettings, "coy=1 code=ZED desc=Zed widget line=FRUIT caption=Option items for:  Zed widget",
         Seen::StaysPut},
        {HubScreen::MultiItemDiscounts, "coy=1 caption=Maintain multi-item discounts", Seen::StaysPut},
        {HubScreen::ComboDeals, "coy=1 code=ZED desc=Zed widget caption=Combo deal items for:  Zed widget",
         Seen::StaysPut},
        {HubScreen::Help, "", Seen::StaysPut},
    };
    HubShop shop;   // one shop: each case adds an item of its own
    // Counts across all cases, so the shared shop gets NEW1, NEW2 and so on without a duplicate
    // code.
    int added = 0;
    for (const CommandCase& c : cases) {
        SCOPED_TRACE(int(c.screen));
        // A fresh hub per case reads the items earlier cases added, so rowsBefore starts from the
        // true count.
        auto hub = shop.openHub();
        ASSERT_TRUE(hub->locateMatCode("ZED"));
        const int zedRow = hub->currentRow();
        // ZED must not be on row 0, or going to the first row and staying on the item would look
        // the same.
        ASSERT_GT(zedRow, 0);
        const int rowsBefore = hub->rowCount();
        RecordingScreens screens;
        // Set from inside the screen below, as the hub opens its tables again before the command
        // returns.
        bool tablesOpenDuring = true;
        // Every screen adds an item: a hub that reads its list again shows it.
        screens.answer = [&](const HubScreenCall&) {
            tablesOpenDuring = hub->bTablesOpen;
            shop.item(1, QStringLiteral("NEW%1").arg(++added), "New item", "", 1.00, 0.50, 1, 0);
            return HubScreenAnswer{};
        };
        runHubCommand(c.screen, *hub, nullptr, screens.factory());
        // Stops here if no screen was opened, since calls[0] is read next.
        ASSERT_EQ(screens.calls.size(), 1u);
        EXPECT_EQ(screens.calls[0].screen, c.screen);
        EXPECT_EQ(describeCall(screens.calls[0]), c.fields);
        EXPECT_EQ(screens.calls[0].hub, hub.get());
        EXPECT_TRUE(shop.dialogs.texts().isEmpty());
        EXPECT_EQ(shop.dialogs.beeps(), 0);
        switch (c.after) {
        case Seen::StaysPut:
            // An item was added while the screen was open, so an unchanged count proves the list
            // was not read again.
            EXPECT_EQ(hub->rowCount(), rowsBefore);
            EXPECT_EQ(hub->currentRow(), zedRow);
            break;
        case Seen::FirstRow:
            EXPECT_EQ(hub->rowCount(), rowsBefore + 1);
            // Having read the list again, the hub goes to the top and does not look for ZED.
            EXPECT_EQ(hub->currentRow(), 0);
            break;
        case Seen::SameItemRefreshed:
            EXPECT_EQ(hub->rowCount(), rowsBefore + 1);
            // The code is compared and not the row number, because the added items may have moved
            // ZED to another row.
            EXPECT_EQ(currentCode(*hub), "ZED");
            break;
        case Seen::EditorRefreshed:
            EXPECT_EQ(hub->rowCount(), rowsBefore + 1);
            // The tables are closed while the editor is open, and must be open again afterwards
            // with the hub back in browsing mode.
            EXPECT_FALSE(tablesOpenDuring);
            EXPECT_TRUE(hub->bTablesOpen && hub->bBrowsing && !hub->bEditing && !hub->bAppending);
            break;
        }
    }
}

TEST(HubCommands, TheTableHasOneRowPerCommandInOrder)
{
    const auto& all = hubCommands();
    // Help is the last value of HubScreen, so a value added after it, or a command without a row,
    // breaks this count. With the loop below, it lets a screen's value serve as its index in the
    // table.
    ASSERT_EQ(all.size(), size_t(HubScreen::Help) + 1);
    for (size_t i = 0; i < all.size(); ++i)
        EXPECT_EQ(size_t(all[i].screen), i);
}

struct ListCase {
    const char* name;
    HubScreen screen;
    HubScreenAnswer answer;
    QString expected;   // the item the grid stands on afterwards
};

TEST(HubCommands, ListsThatHandBackACodeMoveTheGrid)
{
    // Fills all four answer fields, so a case can set them against each other and show which one
    // the hub goes by.
    auto selected = [](bool sel, bool ok, const QString& holder, const QString& sCode) {
        HubScreenAnswer a;
        a.bSelected = sel;
        a.modalOk = ok;
        a.CodeHolder = holder;
        a.sCode = sCode;
        return a;
    };
    // Three rules are covered. In the picker cases bSelected and modalOk agree. For the specials
    // they disagree, and modalOk decides: OK without bSelected moves to CHEESE, and bSelected
    // without OK stays on ZED. The other lists move on a non-empty sCode alone, which may be a bar
    // code: "9400002" finds BANANA.
    const std::vector<ListCase> cases = {
        {"picker choice", HubScreen::ListSelect, selected(true, true, "BANANA", {}), "BANANA"},
        {"picker closed", HubScreen::ListSelect, selected(false, false, "BANANA", {}), "ZED"},
        {"specials OK", HubScreen::Specials, selected(false, true, "CHEESE", {}), "CHEESE"},
        {"specials cancelled", HubScreen::Specials, selected(true, false, "CHEESE", {}), "ZED"},
        {"no buy price by code", HubScreen::NoBuyPrice, selected(false, false, {}, "SERVICE"), "SERVICE"},
        {"packages by bar code", HubScreen::Packages, selected(false, false, {}, "9400002"), "BANANA"},
        {"low stock, nothing chosen", HubScreen::LevelBelow2, selected(false, false, {}, {}), "ZED"},
    };
    HubShop shop;   // the lists only move the grid
    for (const ListCase& c : cases) {
        SCOPED_TRACE(c.name);
        auto hub = shop.openHub();
        // Starting on ZED makes "ZED" the sign that the grid did not move.
        ASSERT_TRUE(hub->locateMatCode("ZED"));
        RecordingScreens screens;
        screens.answer = [&](const HubScreenCall&) { return c.answer; };
        runHubCommand(c.screen, *hub, nullptr, screens.factory());
        EXPECT_EQ(currentCode(*hub), c.expected);
    }
}

TEST(HubCommands, LoadFromFileOnlyForACompanyWithoutItems)
{
    HubShop shop;
    auto hub = shop.openHub();
    RecordingScreens screens;
    // Company 1 has items, so the hub refuses with one beep before the factory is called.
    runHubCommand(HubScreen::LoadFromFile, *hub, nullptr, screens.factory());
    EXPECT_TRUE(screens.calls.empty());
    EXPECT_EQ(shop.dialogs.texts(), QStringList{HubCommandText::MayNotLoad});
    EXPECT_EQ(shop.dialogs.beeps(), 1);

    auto empty = shop.openHub(3);   // no items
    ASSERT_TRUE(empty->isEmpty());
    // Stands in for the load itself. The item goes straight into the table, so the hub only shows
    // it if it reads its list again after the screen closes.
    screens.answer = [&](const HubScreenCall& call) {
        EXPECT_EQ(describeCall(call), "coy=3 cash=1");
        shop.item(3, "LOADED", "Loaded item", "", 1.00, 0.50, 1, 0);
        return HubScreenAnswer{};
    };
    runHubCommand(HubScreen::LoadFromFile, *empty, nullptr, screens.factory());
    EXPECT_EQ(screens.calls.size(), 1u);
    // row(0) is read next, so a list that is still empty must stop the test here.
    ASSERT_EQ(empty->rowCount(), 1);
    EXPECT_EQ(empty->row(0).matCode, "LOADED");
}

struct RefusalCase {
    const char* name;
    HubScreen screen;
    QString item;   // the current item; empty: a company without items
    QString text;   // the refusal, empty when nothing is said
    int beeps;
};

TEST(HubCommands, RefusalsOpenNothing)
{
    namespace T = HubCommandText;
    // Without a current item most of these commands do nothing and say nothing, but editing gives
    // a message and a beep. An item of the wrong kind is refused with a message, and the combo
    // refusals beep twice where the others beep once.
    const std::vector<RefusalCase> cases = {
        {"edit, no items", HubScreen::EditItem, {}, T::NoItemsToEdit, 1},
        {"view, no items", HubScreen::ViewItem, {}, {}, 0},
        {"long description, discontinued", HubScreen::LongDescription, "OLD", T::Discontinued, 1},
        {"long description, no items", HubScreen::LongDescription, {}, {}, 0},
        {"new stock levels, no items", HubScreen::NewStockLevels, {}, {}, 0},
        {"batch report, no items", HubScreen::BatchReport, {}, {}, 0},
        {"multi-item discounts, no items", HubScreen::MultiItemDiscounts, {}, {}, 0},
        {"package, weighed", HubScreen::PackageItems, "WEIGHED", T::WeighedPackage, 1},
        {"package, not marked", HubScreen::PackageItems, "ZED", T::NotAPackage, 1},
        {"package, no items", HubScreen::PackageItems, {}, {}, 0},
        {"combo, weighed", HubScreen::ComboDeals, "WEIGHED", T::WeighedCombo, 2},
        {"combo, a package", HubScreen::ComboDeals, "HAMPER", T::IsAPackage, 2},
        {"details, a package", HubScreen::ItemDetails, "HAMPER", T::PackageNoDetails, 1},
        {"details, no items", HubScreen::ItemDetails, {}, {}, 0},
    };
    HubShop shop;   // refusals change nothing: one shop serves every case
    // LINKCODE "SC" is what sets this item apart from the plain ones, and the two weighed refusals
    // rest on it.
    shop.item(1, "WEIGHED", "Loose nuts", "", 2.00, 1.00, 5, 0, {{"LINKCODE", "SC"}});
    for (const RefusalCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The shop is shared, so without this the texts and beeps of earlier cases would be
        // counted again.
        shop.dialogs.clearRecord();
        // A case without an item uses company 3, whose hub has no current row.
        auto hub = shop.openHub(c.item.isEmpty() ? 3 : 1);
        if (!c.item.isEmpty()) {
            ASSERT_TRUE(hub->locateMatCode(c.item));
        }
        RecordingScreens screens;
        runHubCommand(c.screen, *hub, nullptr, screens.factory());
        EXPECT_TRUE(screens.calls.empty());
        EXPECT_EQ(shop.dialogs.texts(), c.text.isEmpty() ? QStringList{} : QStringList{c.text});
        EXPECT_EQ(shop.dialogs.beeps(), c.beeps);
    }
}

struct NamedCase {
    const char* kind;
    int coy;
    // Empty for a detail row, and otherwise the kind of structure the row belongs to.
    QString itemCoy;
    QString edition;
};

TEST(HubCommands, AnItemNamedBySubRowOfAnyCompanyCannotBeACombo)
{
    // The rows differ in company, kind and edition, and each one alone is enough to refuse ZED.
    // Company 2's rows count although the hub runs for company 1.
    const std::vector<NamedCase> cases = {
        {"package component", 1, "PACKAGE", "PACK"},
        {"option button", 2, "PACKAGE", ""},
        {"combo component, other company", 2, "COMBO", "COMBO"},
        {"a detail row", 1, "", "CLSH"},
    };
    for (const NamedCase& c : cases) {
        SCOPED_TRACE(c.kind);
        // A new shop for each case, because a row left by the last one would cause the refusal by
        // itself.
        HubShop shop;
        // ZED is the item named in the row, not the parent, which is why it may not become a combo
        // with components of its own.
        shop.subRow(c.coy, "PARENT", "ZED", c.itemCoy, c.edition);
        auto hub = shop.openHub();
        ASSERT_TRUE(hub->locateMatCode("ZED"));
        RecordingScreens screens;
        runHubCommand(HubScreen::ComboDeals, *hub, nullptr, screens.factory());
        EXPECT_TRUE(screens.calls.empty());
        EXPECT_EQ(shop.dialogs.texts(), QStringList{HubCommandText::AlreadyNamed});
        EXPECT_EQ(shop.dialogs.beeps(), 2);
    }
}

struct MarkerCase {
    const char* name;
    HubScreen screen;
    QString item;
    QString subGroupBefore;
    // What the screen reports on closing, which may differ from what is stored.
    bool hasComponents;
    bool modified;
    QString subGroupAfter;
    QString storedKind = {};   // a component row stored for the item: "PACK" or "COMBO"
};

TEST(HubCommands, ComponentScreensKeepTheItemsMarker)
{
    // A screen that reports changed components marks a new combo, and one that reports them
    // unchanged does not. A report of "none" clears the mark only if no component row is stored.
    // So HAMPER with no rows goes from "PACKAGE" to blank, but with a stored "PACK" row it keeps
    // its mark.
    const std::vector<MarkerCase> cases = {
        {"new combo given components", HubScreen::ComboDeals, "ZED", "", true, true, "COMBO"},
        {"combo opened and closed unchanged", HubScreen::ComboDeals, "ZED", "", true, false, ""},
        {"combo emptied", HubScreen::ComboDeals, "ZED", "COMBO", false, true, ""},
        {"package emptied", HubScreen::PackageItems, "HAMPER", "PACKAGE", false, true, ""},
        {"package keeps components", HubScreen::PackageItems, "HAMPER", "PACKAGE", true, true, "PACKAGE"},
        // A screen that answered "none" while components are stored (it did
        // not run, or another lane added one) leaves the mark.
        {"package answer without the stored rows", HubScreen::PackageItems, "HAMPER", "PACKAGE", false, false,
         "PACKAGE", "PACK"},
        {"combo answer without the stored rows", HubScreen::ComboDeals, "ZED", "COMBO", false, false, "COMBO",
         "COMBO"},
    };
    for (const MarkerCase& c : cases) {
        SCOPED_TRACE(c.name);
        HubShop shop;
        // Written before the hub opens, so the hub reads the item with this mark.
        shop.set(c.item + "-1", "SUBGROUP", c.subGroupBefore);
        if (c.storedKind == "PACK")
            shop.subRow(1, c.item, "APPLE", "PACKAGE", "PACK");
        else if (c.storedKind == "COMBO")
            shop.subRow(1, c.item, "APPLE", "COMBO", "COMBO");
        auto hub = shop.openHub();
        ASSERT_TRUE(hub->locateMatCode(c.item));
        RecordingScreens screens;
        screens.answer = [&](const HubScreenCall&) {
            HubScreenAnswer a;
            a.bHasComponents = c.hasComponents;
            a.bModified = c.modified;
            return a;
        };
        runHubCommand(c.screen, *hub, nullptr, screens.factory());
        EXPECT_EQ(screens.calls.size(), 1u);
        // trimmed() drops any padding of the fixed-width column, so a cleared mark compares equal
        // to an empty string.
        EXPECT_EQ(shop.itemValue(c.item + "-1", "SUBGROUP").toString().trimmed(), c.subGroupAfter);
        EXPECT_TRUE(shop.dialogs.texts().isEmpty());
        // The hub must be back in browsing mode whether or not it wrote the mark.
        EXPECT_TRUE(hub->bBrowsing);
        EXPECT_FALSE(hub->bEditing);
    }
}

TEST(HubCommands, AFailedMarkerWriteIsReported)
{
    HubShop shop;
    auto hub = shop.openHub();
    // HAMPER is marked as a package, so the command gets past its refusals and opens the screen.
    ASSERT_TRUE(hub->locateMatCode("HAMPER"));
    RecordingScreens screens;
    // Another lane deletes the package while its screen is open.
    screens.answer = [&](const HubScreenCall&) {
        // A table object of its own plays the other lane, apart from whatever the hub holds open.
        data::Table t;
        t.open(shop.dataDir(), "Materials.DBF");
        EXPECT_TRUE(t.locate({"MATCODECOY"}, {"HAMPER-1"}));
        t.deleteRecord();
        HubScreenAnswer a;
        // Reporting no components calls for the mark to be cleared, and that write now finds no
        // item row.
        a.bHasComponents = false;
        return a;
    };
    runHubCommand(HubScreen::PackageItems, *hub, nullptr, screens.factory());
    // The first message is read below, so there must be exactly one.
    ASSERT_EQ(shop.dialogs.messages().size(), 1u);
    EXPECT_TRUE(shop.dialogs.texts()[0].startsWith(HubCommandText::MarkerNotSaved));
    EXPECT_EQ(shop.dialogs.messages()[0].message.kind, platform::MessageKind::Error);
    // A failed write must not leave the hub in editing mode.
    EXPECT_TRUE(hub->bBrowsing);
    EXPECT_FALSE(hub->bEditing);
}

struct DetailsCase {
    const char* name;
    double screenTotal;              // what the details screen counted
    std::vector<double> storedPieces;   // the detail rows when the screen has closed
    QVariant hasItems;
    double noItems;
};

TEST(HubCommands, DetailsTotalIsWrittenFromTheDetailsAsStored)
{
    // The second case shows where the total comes from: the screen counted 12, but the stored rows
    // give 5 + 5 = 10, and 10 is written. In the last case the screen's total is 0, so HASITEMS
    // stays 0 and NOITEMS keeps the 3 that ZED started with.
    const std::vector<DetailsCase> cases = {
        {"details totalling 12", 12, {5, 7}, 1, 12},
        // Regression: another lane sold two pieces after the screen counted.
        {"pieces sold meanwhile", 12, {5, 5}, 1, 10},
        {"a total of 0 writes nothing", 0, {}, 0, 3},
    };
    for (const DetailsCase& c : cases) {
        SCOPED_TRACE(c.name);
        HubShop shop;
        auto hub = shop.openHub();
        ASSERT_TRUE(hub->locateMatCode("ZED"));
        RecordingScreens screens;
        screens.answer = [&](const HubScreenCall&) {
            // The rows are stored while the screen is open, so they are in the table when the hub
            // adds them up. The pieces go into ITEMSTKD.
            for (double pieces : c.storedPieces)
                shop.subRow(1, "ZED", "ZED-S", "", "CLSH", pieces);
            HubScreenAnswer a;
            a.dNoOfItems = c.screenTotal;
            return a;
        };
        runHubCommand(HubScreen::ItemDetails, *hub, nullptr, screens.factory());
        EXPECT_EQ(shop.itemValue("ZED-1", "HASITEMS").toInt(), c.hasItems.toInt());
        EXPECT_DOUBLE_EQ(shop.itemValue("ZED-1", "NOITEMS").toDouble(), c.noItems);
        // The list is read again after this screen, and the grid must still stand on ZED.
        EXPECT_EQ(currentCode(*hub), "ZED");
    }
}

} // namespace hub_commands_test
