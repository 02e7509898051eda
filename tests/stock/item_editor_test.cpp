// The item editor's rules: the field map's load, save and add rules per
// mode, the code rules, "New stock" against another lane's sale, the number
// keys and a save that fails.
#include "stock/ItemEditor.h"

#include "data/LaneProcesses.h"
#include "data/Table.h"
#include "stock/StockContext.h"
#include "stock/StockRecords.h"
#include "stock_fixture.h"

#include <gtest/gtest.h>

#include <map>

using namespace brindle;
using namespace brindle::stock;
using namespace brindle::testing;

namespace item_editor_test {

// Has to be the same day the shop's context works with: the editor's own dates, such as the start
// of a special, are compared with days counted from this one.
const QDate kToday(2024, 3, 10);

// A shop together with the context its editors work on. Tests declare the shop before the editor,
// so the editor is destroyed first and never outlives the context it was given.
struct EditorShop : StockShop {
    EditorShop()
    {
        ctx = std::make_unique<StockContext>(dataDir(), request());
        ctx->readModes();
    }
    // Opens an editor the way the tests need it most: access level 1, packages on and option
    // buttons off. The key is set even for Add, where the boxes start from the defaults instead of
    // that item.
    std::unique_ptr<ItemEditor> open(EditorMode mode, const QString& key = "APPLE-1", int access = 1)
    {
        // The current key belongs to the shared context, so it must be set before FormShow loads
        // the boxes, and each later open moves it for the whole shop.
        ctx->setCurrentKey(key);
        auto ed = std::make_unique<ItemEditor>(*ctx, EditorSetup{mode, access, true, false});
        ed->FormShow();
        return ed;
    }
    std::unique_ptr<StockContext> ctx;
};

// Box numbers are used directly as positions, in the map as well as in the box values, so a row
// out of order would pair a box with another box's rule.
TEST(ItemFieldMap, OneRowPerBoxInBoxOrder)
{
    // Stops the test when the count is wrong, as the loop below would otherwise read past the end
    // of a short map.
    ASSERT_EQ(int(itemFieldMap().size()), kItemBoxCount);
    for (int i = 0; i < kItemBoxCount; ++i)
        EXPECT_EQ(int(itemFieldMap()[size_t(i)].box), i) << i;
    // Captions depend on the kind of shop and are compared to the character, blanks and colons
    // included: Edition reads "Colour" without a colon for clothing but ends in a colon and a
    // blank in a plain shop.
    EXPECT_EQ(boxCaption(ItemBox::Description, ShopKind::Book), "Title :");
    EXPECT_EQ(boxCaption(ItemBox::Author, ShopKind::Clothing), "Style :");
    EXPECT_EQ(boxCaption(ItemBox::Publisher, ShopKind::Clothing), "Distributor :");
    EXPECT_EQ(boxCaption(ItemBox::Edition, ShopKind::Clothing), "Colour");
    EXPECT_EQ(boxCaption(ItemBox::Edition, ShopKind::Plain), "Edition : ");
}

TEST(ItemFieldMap, LoadShowsEachBoxByItsRule)
{
    EditorShop shop;
    // The plain arguments are code, description, bar code, retail price, buy price, quantity and
    // minimum level; other columns are set by name. The values are picked to tell the rules apart:
    // MATACTIVE 0 must tick Discontinued, while 0.5 in WARNPER or NO_SOLD is not enough to tick
    // its box.
    shop.item(1, "ROW", "Loaded", "123", 3.5, 1.25, 10, 2,
              {{"MATACTIVE", 0}, {"WARNPER", 0.5}, {"TOTALSOLD", 1.0}, {"NO_SOLD", 0.5}, {"LINKCODE", "KITCH2"},
               {"SUBGROUP", "PACKAGE"}, {"HASITEMS", 1}, {"ITEMSTOCK", 2.5}, {"DISCLIMIT", 0.5},
               {"REPLACE", QDate(2024, 5, 1)}, {"AUTOLOAD", 1}, {"TOTAL_ORD", 12}});
    data::Table t;
    t.open(shop.dataDir(), "Materials.DBF");
    ASSERT_TRUE(t.locate({"MATCODECOY"}, {"ROW-1"}));
    const BoxValues b = loadBoxes(t, kToday);
    // The number formats differ by box: prices and levels show two decimals, as in 3.50 and 2.00,
    // while the quantity shows 10 and the amount on order 2.5. NewStock starts at 00 whatever the
    // item holds.
    const std::vector<std::pair<ItemBox, QVariant>> expected = {
        {ItemBox::Code, "ROW"},           {ItemBox::Description, "Loaded"},  {ItemBox::BarCode, "123"},
        {ItemBox::Retail, "3.50"},        {ItemBox::BuyPrice, "1.25"},       {ItemBox::InStock, "10"},
        {ItemBox::NewStock, "00"},        {ItemBox::MinLevel, "2.00"},       {ItemBox::OnOrder, "2.5"},
        {ItemBox::Discontinued, true},    {ItemBox::OnSpecial, false},       {ItemBox::OptionalPrices, true},
        {ItemBox::WarnOnDiscount, false}, {ItemBox::PosResponse, 5},         {ItemBox::IsPackage, true},
        {ItemBox::ExtrasPrompt, true},    {ItemBox::DiscountLimit, "0.50"},  {ItemBox::ExpiresBy, QDate(2024, 5, 1)},
        {ItemBox::Replenish, true},       {ItemBox::MaxLevel, "12.00"},      {ItemBox::NonStock, false},
        // Unset dates: expiry a month back, the special from today to five days on.
        {ItemBox::SpecialStarts, kToday}, {ItemBox::Finishes, kToday.addDays(5)},
    };
    for (const auto& [box, value] : expected)
        EXPECT_EQ(b.v[size_t(box)], value) << fieldRow(box).caption.toStdString();
    // LINKCODE XX matches no known response, so the choice must come back as -1, meaning none
    // selected, and not as the normal one. No expiry date is given either, so the box shows 30
    // days before today, 9 February 2024.
    shop.item(1, "ROW2", "Unknown response", "", 1, 1, 1, 0, {{"LINKCODE", "XX"}});
    ASSERT_TRUE(t.locate({"MATCODECOY"}, {"ROW2-1"}));
    const BoxValues b2 = loadBoxes(t, kToday);
    EXPECT_EQ(b2.choice(ItemBox::PosResponse), -1);
    EXPECT_EQ(b2.date(ItemBox::ExpiresBy), kToday.addDays(-30));
}

// A new item's dates differ from those shown for a stored item with unset dates: expiry is today
// instead of 30 days back, and a special finishes ten days on instead of five.
TEST(ItemFieldMap, AddDefaults)
{
    const BoxValues b = addDefaults(kToday);
    const std::vector<std::pair<ItemBox, QVariant>> expected = {
        {ItemBox::Code, ""},           {ItemBox::InStock, "00"},           {ItemBox::BuyPrice, "0.00"},
        {ItemBox::OnOrder, "0.00"},    {ItemBox::Discontinued, false},     {ItemBox::ExpiresBy, kToday},
        {ItemBox::Finishes, kToday.addDays(10)}, {ItemBox::PosResponse, kNormalChoice},
        {ItemBox::DiscountLimit, "0.00"},        {ItemBox::Replenish, false},
    };
    for (const auto& [box, value] : expected)
        EXPECT_EQ(b.v[size_t(box)], value) << fieldRow(box).caption.toStdString();
}

// One save per row: the box set, then the column as stored.
struct SaveCase {
    const char* name;
    ItemBox box;
    // The type has to suit the box: text for an edit box, a bool for a tick box, a number for a
    // choice.
    QVariant typed;
    const char* column;
    QVariant stored;
};

// Each case changes one box and saves in a shop of its own, so nothing left by an earlier case can
// make a later one pass.
TEST(ItemEditorSave, EditModeWritesEachBoxByItsRule)
{
    // The cases cover boxes that are written, translated or ignored. Discontinued is stored turned
    // round as MATACTIVE 0, response 3 becomes the code WZ, and the supplier is joined to the item
    // code as APPLE-ACME. Code and InStock are ignored when editing, so APPLE and 10 remain even
    // though other values were set.
    const SaveCase cases[] = {
        {"retail", ItemBox::Retail, "3.50", "MATPRICE", 3.5},
        {"discontinued", ItemBox::Discontinued, true, "MATACTIVE", 0},
        {"on special", ItemBox::WarnOnDiscount, true, "NO_SOLD", 1.0},
        {"response", ItemBox::PosResponse, 3, "LINKCODE", "WZ"},
        {"no response keeps the code", ItemBox::PosResponse, -1, "LINKCODE", "ODD"},
        {"package unticked stays a package", ItemBox::IsPackage, false, "SUBGROUP", "PACKAGE"},
        {"author only in book or clothing shops", ItemBox::Author, "Someone", "AUTHOR", ""},
        {"replenish", ItemBox::Replenish, true, "AUTOLOAD", 1},
        {"code not rewritten", ItemBox::Code, "OTHER", "MATCODE", "APPLE"},
        {"in stock not written", ItemBox::InStock, "99", "NOITEMS", 10.0},
        {"supplier link", ItemBox::Supplier, "ACME", "STOCKCODE", "APPLE-ACME"},
    };
    for (const SaveCase& c : cases) {
        SCOPED_TRACE(c.name);
        EditorShop shop;
        data::Table t;
        t.open(shop.dataDir(), "Materials.DBF");
        ASSERT_TRUE(t.locate({"MATCODECOY"}, {"APPLE-1"}));
        // The row is prepared and posted before the editor opens, so that the editor loads these
        // values. ODD is no known response and PACKAGE marks a package, which gives the two cases
        // about keeping a value something to keep.
        t.edit();
        t.field("LINKCODE").setString("ODD");
        t.field("SUBGROUP").setString("PACKAGE");
        t.post();
        auto ed = shop.open(EditorMode::Edit);
        ed->setBox(c.box, c.typed);
        ASSERT_TRUE(ed->saveAndClose());
        EXPECT_EQ(shop.itemValue("APPLE-1", c.column), c.stored);
        // LINENO ends at 4 after every case, whichever box was changed, and a newly added row gets
        // the same value.
        EXPECT_EQ(shop.itemValue("APPLE-1", "LINENO"), 4.0);
    }
}

// The item is already on special from 1 to 31 March. Only its description is changed, so the save
// must not replace these dates with the ones that ticking the box would suggest.
TEST(ItemEditorSave, SpecialDatesKeptWhenTheSpecialBoxesAreLeftAlone)
{
    EditorShop shop;
    shop.item(1, "SALE", "On sale", "", 5, 2, 1, 0,
              {{"WARNPER", 1.0}, {"ITEMDATE", QDate(2024, 3, 1)}, {"LAST_ORD", QDate(2024, 3, 31)}});
    auto ed = shop.open(EditorMode::Edit, "SALE-1");
    // While an item is on special its date boxes are shown and the discount limit is hidden.
    EXPECT_TRUE(ed->shown(ItemBox::SpecialStarts));
    EXPECT_FALSE(ed->shown(ItemBox::DiscountLimit));
    ed->setBox(ItemBox::Description, "Still on sale");
    ASSERT_TRUE(ed->saveAndClose());
    EXPECT_EQ(shop.itemValue("SALE-1", "ITEMDATE"), QDate(2024, 3, 1));
    EXPECT_EQ(shop.itemValue("SALE-1", "LAST_ORD"), QDate(2024, 3, 31));
}

// Both dates are counted from today, not from each other: with today on 10 March the special runs
// from the 11th to the 15th.
TEST(ItemEditorSave, TickingOnSpecialSetsTomorrowToFiveDaysOn)
{
    EditorShop shop;
    auto ed = shop.open(EditorMode::Edit);
    EXPECT_FALSE(ed->shown(ItemBox::PercentDecrease));
    ed->specialClick(true);
    EXPECT_TRUE(ed->shown(ItemBox::PercentDecrease));
    EXPECT_EQ(ed->boxes().date(ItemBox::SpecialStarts), kToday.addDays(1));
    EXPECT_EQ(ed->boxes().date(ItemBox::Finishes), kToday.addDays(5));
}

// Checks the whole row, because adding follows other rules than editing: the InStock box is
// written here, and dates nobody entered are stored as today.
TEST(ItemEditorSave, AddWritesTheNewRow)
{
    EditorShop shop;
    auto ed = shop.open(EditorMode::Add);
    ed->setBox(ItemBox::Code, "  ab12 ");
    // Leaving the box tidies the code in place, so the user sees AB12 before saving and the key is
    // built from that.
    EXPECT_TRUE(ed->codeExit());
    EXPECT_EQ(ed->boxes().text(ItemBox::Code), "AB12");
    ed->setBox(ItemBox::Supplier, "ACME");
    ed->setBox(ItemBox::InStock, "7");
    // Ticked on purpose: a new item is still stored as active, with MATACTIVE 1, unlike an edited
    // one.
    ed->setBox(ItemBox::Discontinued, true);
    ed->setBox(ItemBox::Replenish, true);
    ASSERT_TRUE(ed->saveAndClose());
    const std::vector<std::pair<const char*, QVariant>> expected = {
        {"MATCODE", "AB12"},          {"COYCODE", 1},          {"STOCKCODE", "AB12-ACME"},
        {"NOITEMS", 7.0},             {"MATACTIVE", 1},        {"AUTOLOAD", 1},
        {"REPLACE", kToday},          {"LAST_SOLD", kToday},   {"LINENO", 4.0},
        {"LINKCODE", ""},             {"MATPRICE", 0.0},
    };
    for (const auto& [column, value] : expected)
        EXPECT_EQ(shop.itemValue("AB12-1", column), value) << column;
}

// One editor object serves both items. After the first save it switches to Add mode with fresh
// boxes, and the second save must create a row of its own and leave the edited item alone.
TEST(ItemEditorSave, SaveAndAddFromEditGoesOnInAddMode)
{
    EditorShop shop;
    auto ed = shop.open(EditorMode::Edit);
    ed->setBox(ItemBox::Retail, "5.50");
    ASSERT_TRUE(ed->saveAndAdd());
    // The two flags change together; the code box, locked while editing, opens up with them so
    // that the next code can be typed.
    EXPECT_TRUE(ed->bAppending);
    EXPECT_FALSE(ed->bEditing);
    EXPECT_TRUE(ed->enabled(ItemBox::Code));
    EXPECT_FALSE(ed->buttons().cancelVisible);
    EXPECT_FALSE(ed->buttons().pictureTabEnabled);
    EXPECT_EQ(ed->boxes().text(ItemBox::Code), "");
    ed->setBox(ItemBox::Code, "NEXT");
    ASSERT_TRUE(ed->saveAndClose());
    EXPECT_TRUE(shop.itemExists("NEXT-1"));
    EXPECT_EQ(shop.itemValue("APPLE-1", "MATPRICE"), 5.5);
}

// The refusals are told apart by message and number of beeps. A code that is too short has a
// message for each button, while a duplicate gives one beep instead of two.
TEST(ItemEditorCode, RulesOfTheCode)
{
    struct Case {
        QString typed;
        SaveButton button;
        QString message;   // empty: saved
        int beeps;
    };
    // Three letters are too few and 21 too many, while 20 are still accepted. VOUCHER is refused
    // in any mix of letter case, but only as a whole code, so VOUCHERS can be saved.
    const Case cases[] = {
        {"abc", SaveButton::SaveAndClose, EditorText::CodeTooShortClose, 2},
        {"abc", SaveButton::SaveAndAdd, EditorText::CodeTooShortAdd, 2},
        {"", SaveButton::SaveAndClose, EditorText::CodeTooShortClose, 2},
        {"voucher", SaveButton::SaveAndClose, EditorText::DuplicateCode, 1},
        {"VoUcHeR", SaveButton::SaveAndClose, EditorText::DuplicateCode, 1},
        {"expense", SaveButton::SaveAndClose, EditorText::DuplicateCode, 1},
        {"apple", SaveButton::SaveAndClose, EditorText::DuplicateCode, 1},
        {"ABCDEFGHIJKLMNOPQRSTU", SaveButton::SaveAndClose, EditorText::CodeTooLong, 2},
        {"VOUCHERS", SaveButton::SaveAndClose, {}, 0},
        {"ABCDEFGHIJKLMNOPQRST", SaveButton::SaveAndClose, {}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        // A fresh shop for each case starts the recorded messages and beeps from nothing, so the
        // counts below belong to this save alone.
        EditorShop shop;
        auto ed = shop.open(EditorMode::Add);
        ed->setBox(ItemBox::Code, c.typed);
        const bool saved = ed->save(c.button);
        EXPECT_EQ(saved, c.message.isEmpty());
        EXPECT_EQ(shop.dialogs.beeps(), c.beeps);
        if (!c.message.isEmpty())
            EXPECT_EQ(shop.dialogs.texts(), QStringList{c.message});
        else
            EXPECT_TRUE(shop.itemExists(tidyCode(c.typed) + "-1"));
    }
}

// The length is checked on leaving the box as well as on saving. A refusal asks for the focus to
// return to the box, and the next, shorter code is accepted and put in capitals with its dash
// kept.
TEST(ItemEditorCode, LeavingTheBoxRefusesALongCode)
{
    EditorShop shop;
    auto ed = shop.open(EditorMode::Add);
    ed->setBox(ItemBox::Code, "abcdefghijklmnopqrstu");
    EXPECT_FALSE(ed->codeExit());
    EXPECT_EQ(ed->focusRequest(), ItemBox::Code);
    EXPECT_EQ(shop.dialogs.texts(), QStringList{EditorText::CodeTooLong});
    EXPECT_EQ(shop.dialogs.beeps(), 2);
    ed->setBox(ItemBox::Code, " mixed-Case1 ");
    EXPECT_TRUE(ed->codeExit());
    EXPECT_EQ(ed->boxes().text(ItemBox::Code), "MIXED-CASE1");
}

TEST(ItemEditorNewStock, AddsToWhatIsStoredWhenSaved)
{
    // Regression: the new stock was added to the quantity read at opening,
    // writing over the sale another lane posted meanwhile.
    EditorShop shop;
    // The editor reads the quantity here, when it is still 10. The other lane's sale comes after
    // this and before the save.
    auto ed = shop.open(EditorMode::Edit);
    EXPECT_TRUE(ed->shown(ItemBox::NewStock));
    ed->setBox(ItemBox::NewStock, "5");
    const QString dir = shop.dataDir();
    // The records are opened inside the function, so the other lane works with its own and not
    // with those of this test. It sells 2, taking the quantity from 10 to 8.
    EXPECT_EQ(inAnotherLane([dir] {
                  StockRecords other(dir);
                  other.updateItem("APPLE-1", [](data::Table& t) {
                      t.field("NOITEMS").setFloat(t.field("NOITEMS").asFloat() - 2);
                      t.field("ITEMSOLD").setFloat(t.field("ITEMSOLD").asFloat() + 2);
                  });
              }),
              "done");
    ASSERT_TRUE(ed->saveAndClose());
    // 8 as stored plus 5 new gives 13. Adding to the 10 read at opening would give 15 and lose the
    // sale.
    EXPECT_EQ(shop.itemValue("APPLE-1", "NOITEMS"), 13.0);
    EXPECT_EQ(shop.itemValue("APPLE-1", "ITEMSOLD"), 2.0);
}

// The box needs both access level 1 and Edit mode. Level 2 does not see it, and neither do Add and
// Browse at level 1.
TEST(ItemEditorNewStock, ZeroLeavesTheQuantityAndOnlyManagersSeeTheBox)
{
    EditorShop shop;
    auto ed = shop.open(EditorMode::Edit);
    ed->setBox(ItemBox::NewStock, "0");
    ASSERT_TRUE(ed->saveAndClose());
    EXPECT_EQ(shop.itemValue("APPLE-1", "NOITEMS"), 10.0);
    EXPECT_FALSE(shop.open(EditorMode::Edit, "APPLE-1", 2)->shown(ItemBox::NewStock));
    EXPECT_FALSE(shop.open(EditorMode::Add)->shown(ItemBox::NewStock));
    EXPECT_FALSE(shop.open(EditorMode::Browse)->shown(ItemBox::NewStock));
}

// All boxes are checked before anything is written: the description is changed as well, and it
// must stay unsaved because of the bad Trade value.
TEST(ItemEditorSave, ABoxThatIsNotANumberIsNamedAndNothingIsWritten)
{
    // An exponent or an infinity is no number a person types either.
    for (const char* typed : {"1.2.3", "1e2", "inf"}) {
        SCOPED_TRACE(typed);
        EditorShop shop;
        auto ed = shop.open(EditorMode::Edit);
        ed->setBox(ItemBox::Description, "Changed");
        ed->setBox(ItemBox::Trade, typed);
        EXPECT_FALSE(ed->saveAndClose());
        // Has to hold before the first message is read, since an empty list has no element 0.
        ASSERT_EQ(shop.dialogs.texts().size(), 1);
        EXPECT_TRUE(shop.dialogs.texts()[0].contains("Trade")) << shop.dialogs.texts()[0].toStdString();
        EXPECT_EQ(ed->focusRequest(), ItemBox::Trade);
        EXPECT_EQ(ed->boxes().text(ItemBox::Description), "Changed");
        EXPECT_EQ(shop.itemValue("APPLE-1", "MATDESC"), "Apple box");
    }
}

// The row is gone by the time of the save, so there is nothing to update. The editor must report
// that, return false and keep what the user typed.
TEST(ItemEditorSave, ADatabaseFailureIsReportedAndTheEditorStaysOpen)
{
    EditorShop shop;
    auto ed = shop.open(EditorMode::Edit);
    // Another lane deleted the item while it was open.
    const QString dir = shop.dataDir();
    ASSERT_EQ(inAnotherLane([dir] { StockRecords(dir).deleteItem("APPLE-1", [](const StockItem&) {}); }), "done");
    ed->setBox(ItemBox::Description, "Lost");
    EXPECT_FALSE(ed->saveAndClose());
    ASSERT_EQ(shop.dialogs.texts().size(), 1);
    // Only the start of the message is compared, as the reason that follows comes from the failure
    // itself.
    EXPECT_TRUE(shop.dialogs.texts()[0].startsWith(EditorText::NotSaved));
    EXPECT_EQ(ed->boxes().text(ItemBox::Description), "Lost");
}

// Sets columns of one item as another lane's screen would, in a process of
// its own.
std::string changedInAnotherLane(const QString& dir, const QString& key, const std::map<QString, QVariant>& values)
{
    // Capturing by reference is possible because the call hands back the other lane's result, so
    // the arguments are still alive while it runs.
    return inAnotherLane([&] {
        StockRecords(dir).updateItem(key, [&](data::Table& t) {
            for (const auto& [column, value] : values) {
                // Only text and numbers can be passed in: whatever is not a string is turned into
                // a double, so a date would end up as 0.
                if (value.typeId() == QMetaType::QString)
                    t.field(column).setString(value.toString());
                else
                    t.field(column).setFloat(value.toDouble());
            }
        });
    });
}

// A save writes only the boxes the user changed: what other lanes wrote
// meanwhile into the other columns stays.
TEST(ItemEditorLanes, ASaveKeepsWhatAnotherLaneWroteIntoBoxesLeftAlone)
{
    // Each case gives a column's value when the editor opens and the value another lane writes
    // afterwards. The second one must survive the save.
    const struct {
        const char* name;
        const char* column;
        QVariant before, meanwhile;
    } cases[] = {
        {"a receipt lowers the quantity on order", "ITEMSTOCK", 10.0, 4.0},
        {"a price change", "MATPRICE", 5.00, 5.50},
        {"a price-list update of the buy price", "MATBUY", 2.00, 2.25},
        {"another lane's description", "MATDESC", "Apple box", "Apple crate"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EditorShop shop;
        // The order matters: the first change comes before the opening and sets what the editor
        // reads, the second comes after it. With ITEMSTOCK the editor has read 10, the table then
        // holds 4, and a save that wrote every box would bring back the 10.
        ASSERT_EQ(changedInAnotherLane(shop.dataDir(), "APPLE-1", {{c.column, c.before}}), "done");
        auto ed = shop.open(EditorMode::Edit);
        ASSERT_EQ(changedInAnotherLane(shop.dataDir(), "APPLE-1", {{c.column, c.meanwhile}}), "done");
        ed->setBox(ItemBox::Unit, "box of 12");
        ASSERT_TRUE(ed->saveAndClose()) << shop.dialogs.texts().join('|').toStdString();
        EXPECT_EQ(shop.itemValue("APPLE-1", c.column), c.meanwhile);
        EXPECT_EQ(shop.itemValue("APPLE-1", "UNITS"), "box of 12");
        // No warning is due, because the other lane's column is not one the user changed.
        EXPECT_TRUE(shop.dialogs.texts().isEmpty());
    }
}

// A box the user changed that another lane changed too is not written over
// unseen: the save says so and writes nothing; the boxes show the other
// lane's values beside the user's own, and saving again writes the user's.
TEST(ItemEditorLanes, ABoxAnotherLaneChangedTooIsNamedAndNotWrittenOver)
{
    EditorShop shop;
    auto ed = shop.open(EditorMode::Edit);
    int reloads = 0;
    // Counts how often the editor reports that its boxes were filled again, which tells a form to
    // show the new values.
    ed->onReloaded = [&reloads] { ++reloads; };
    // Two columns change, but the user goes on to edit only the price. The price is therefore a
    // conflict, while the description is simply taken over.
    ASSERT_EQ(changedInAnotherLane(shop.dataDir(), "APPLE-1", {{"MATPRICE", 5.50}, {"MATDESC", "Apple crate"}}),
              "done");
    ed->setBox(ItemBox::Retail, "6.00");
    ed->setBox(ItemBox::Unit, "box of 12");
    EXPECT_FALSE(ed->saveAndClose());
    ASSERT_EQ(shop.dialogs.texts().size(), 1);
    // The message names the box by its caption and shows the stored value in the box's own format.
    // The description is not mentioned, since the user did not touch it.
    EXPECT_EQ(shop.dialogs.texts()[0], EditorText::ChangedMeanwhile.arg("\"Retail :\" is now 5.50"));
    EXPECT_EQ(shop.itemValue("APPLE-1", "MATPRICE"), 5.50);
    EXPECT_EQ(shop.itemValue("APPLE-1", "UNITS"), "") << "nothing is written";
    EXPECT_EQ(ed->boxes().text(ItemBox::Retail), "6.00") << "the user's value stays in its box";
    EXPECT_EQ(ed->boxes().text(ItemBox::Unit), "box of 12");
    EXPECT_EQ(ed->boxes().text(ItemBox::Description), "Apple crate") << "the other lane's value shows";
    EXPECT_EQ(reloads, 1);

    // Forgets the first save's message, so the check below sees only what the second save says.
    shop.dialogs.clearRecord();
    // The refused save has taken in 5.50 as the value the user now knows about, so the same 6.00
    // no longer counts as overwriting something unseen.
    ASSERT_TRUE(ed->saveAndClose());
    EXPECT_TRUE(shop.dialogs.texts().isEmpty());
    EXPECT_EQ(shop.itemValue("APPLE-1", "MATPRICE"), 6.00);
    EXPECT_EQ(shop.itemValue("APPLE-1", "UNITS"), "box of 12");
    EXPECT_EQ(shop.itemValue("APPLE-1", "MATDESC"), "Apple crate");
}

// The special's percentage takes 0 to 100 % off; the box is checked only
// while the item is on special.
TEST(ItemEditorSave, APercentDecreaseOutside0To100IsRefused)
{
    // Both limits are allowed, and 100.01 shows that a value just above is not rounded down to
    // fit.
    const struct {
        const char* typed;
        bool saved;
    } cases[] = {{"150", false}, {"-20", false}, {"100.01", false}, {"100", true}, {"0", true}, {"12.5", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        EditorShop shop;
        auto ed = shop.open(EditorMode::Edit);
        // Without this the percentage box stays hidden and its value would not be checked.
        ed->specialClick(true);
        ed->setBox(ItemBox::PercentDecrease, QString::fromLatin1(c.typed));
        EXPECT_EQ(ed->saveAndClose(), c.saved);
        if (c.saved) {
            EXPECT_EQ(shop.itemValue("APPLE-1", "MATNUM"), QString::fromLatin1(c.typed).toDouble());
            continue;
        }
        ASSERT_EQ(shop.dialogs.texts().size(), 1);
        // The text is built in two steps: the inner sentence quotes what was typed, and the
        // editor's message takes it in.
        EXPECT_EQ(shop.dialogs.texts()[0],
                  EditorText::PercentDecreaseRange.arg(QStringLiteral("'%1' is not between 0 and 100.").arg(c.typed)));
        EXPECT_EQ(ed->focusRequest(), ItemBox::PercentDecrease);
        // The tick for the special was part of the same save, so WARNPER still at 0 shows that the
        // refusal came before any column was written.
        EXPECT_EQ(shop.itemValue("APPLE-1", "WARNPER"), 0.0) << "nothing is written";
    }
    // The opposite case: 150 sits in a box the user cannot see, and it must not block the save of
    // another box.
    EditorShop shop;
    auto ed = shop.open(EditorMode::Edit);
    ed->setBox(ItemBox::PercentDecrease, "150");   // hidden: the item is not on special
    ed->setBox(ItemBox::Unit, "each");
    EXPECT_TRUE(ed->saveAndClose());
}

TEST(ItemEditorKeys, NumberBoxesTakeDigitsOneSeparatorAndALeadingMinus)
{
    struct Case {
        // Text and caret describe the box before the key arrives, and the key is judged on its
        // own. No refusal means that the key is let through.
        QString text;
        QChar key;
        int caret;
        std::optional<QString> refusal;
    };
    // A comma is used so that a full stop, a separator elsewhere, has to be refused here.
    const QChar sep = ',';
    // A minus is taken only at position 0 and only when there is none yet, with a different
    // message when it is merely in the wrong place. Backspace, character 8, passes although it is
    // no digit, and digits of other scripts are refused.
    const Case cases[] = {
        {"12", '3', 2, std::nullopt},
        {"12", QChar(8), 2, std::nullopt},
        {"12", ',', 2, std::nullopt},
        {"1,2", ',', 3, NumberKeyText::NotANumber},
        {"12", '.', 2, NumberKeyText::NotANumber},   // another locale's separator
        {"12", '-', 0, std::nullopt},
        {"12", '-', 1, NumberKeyText::MinusAtStart},
        {"-12", '-', 0, NumberKeyText::NotANumber},
        {"12", 'a', 2, NumberKeyText::NotANumber},
        {"12", QChar(0x0663), 2, NumberKeyText::NotANumber},   // an Arabic-Indic three
    };
    for (const Case& c : cases)
        EXPECT_EQ(numberKeyRefusal(c.text, c.key, c.caret, sep), c.refusal) << c.text.toStdString() << " + "
                                                                             << QString(c.key).toStdString();
}

// The three editors stay open side by side on one context and the same item, so each must keep its
// own mode, captions and buttons.
TEST(ItemEditorModes, WhatEachModeShows)
{
    EditorShop shop;
    auto add = shop.open(EditorMode::Add);
    EXPECT_EQ(add->caption(), EditorText::AddCaption);
    EXPECT_FALSE(add->buttons().cancelVisible);
    EXPECT_FALSE(add->buttons().pictureTabEnabled);
    EXPECT_FALSE(add->shown(ItemBox::DiscountLimit));
    EXPECT_FALSE(add->shown(ItemBox::Author));
    // The cursor starts at the bar code for a new item but at the description when editing, where
    // the code is locked.
    EXPECT_EQ(add->focusRequest(), ItemBox::BarCode);

    auto browse = shop.open(EditorMode::Browse);
    EXPECT_EQ(browse->caption(), "Viewing stock item  - Apple box");
    EXPECT_FALSE(browse->buttons().saveAndCloseVisible);
    EXPECT_FALSE(browse->enabled(ItemBox::Retail));
    // Viewing does not lock every box: MinLevel stays enabled. The save itself refuses in this
    // mode, so nothing typed there is stored through it.
    EXPECT_TRUE(browse->enabled(ItemBox::MinLevel));
    EXPECT_FALSE(browse->saveAndClose());

    auto edit = shop.open(EditorMode::Edit);
    EXPECT_EQ(edit->caption(), "Editing stock item - Apple box");
    EXPECT_FALSE(edit->enabled(ItemBox::Code));
    // The quantity is locked while editing; it is raised through the New stock box instead.
    EXPECT_FALSE(edit->enabled(ItemBox::InStock));
    EXPECT_FALSE(edit->buttons().clearFieldsVisible);
    EXPECT_EQ(edit->focusRequest(), ItemBox::Description);
}

// The editors are built directly because open always turns packages on. The last two values of the
// setup are packages and option buttons, and the same tick box serves whichever of the two is on.
TEST(ItemEditorModes, OptionButtonsInPlaceOfPackagesAndNeither)
{
    EditorShop shop;
    shop.ctx->setCurrentKey("HAMPER-1");
    ItemEditor options(*shop.ctx, EditorSetup{EditorMode::Edit, 1, false, true});
    options.FormShow();
    EXPECT_EQ(options.caption(ItemBox::Line), EditorText::LineButtonCaption);
    EXPECT_EQ(options.caption(ItemBox::IsPackage), EditorText::HasOptionsSet);
    EXPECT_TRUE(options.boxes().ticked(ItemBox::IsPackage));
    ItemEditor neither(*shop.ctx, EditorSetup{EditorMode::Edit, 1, false, false});
    neither.FormShow();
    EXPECT_FALSE(neither.shown(ItemBox::IsPackage));
    EXPECT_FALSE(neither.enabled(ItemBox::IsPackage));
    EXPECT_FALSE(neither.boxes().ticked(ItemBox::IsPackage));
    // With neither feature on, the hidden box reads unticked although the item is a package.
    // Saving must not take that as the user's choice and clear SUBGROUP.
    ASSERT_TRUE(neither.saveAndClose());
    EXPECT_EQ(shop.itemValue("HAMPER-1", "SUBGROUP"), "PACKAGE");
}

TEST(ItemEditorModes, ClearFieldsAndTheCodeFromTheBarCode)
{
    EditorShop shop;
    auto ed = shop.open(EditorMode::Add);
    // There is no bar code yet, so the button has nothing to copy and answers with a message and
    // two beeps.
    ed->sameAsBarCodeClick();
    EXPECT_EQ(shop.dialogs.texts(), QStringList{EditorText::NoBarCodeToCopy});
    EXPECT_EQ(shop.dialogs.beeps(), 2);
    ed->setBox(ItemBox::BarCode, "9412345678901");
    ed->sameAsBarCodeClick();
    EXPECT_EQ(ed->boxes().text(ItemBox::Code), "9412345678901");
    ed->setBox(ItemBox::Retail, "7.00");
    ed->specialClick(true);
    ed->clearFields();
    // Compares every box at once, so a box that clearing forgets would show up, including the
    // dates set by the special just ticked.
    EXPECT_EQ(ed->boxes().v, addDefaults(QDate(2024, 3, 10)).v);
    EXPECT_FALSE(ed->shown(ItemBox::PercentDecrease));
    // A new item whose number box is not a number adds nothing.
    ed->setBox(ItemBox::Code, "BADNUM");
    // Clearing leaves the editor in Add mode, so this save would create a row. The bad quantity
    // has to stop it before that happens.
    ed->setBox(ItemBox::InStock, "lots");
    EXPECT_FALSE(ed->saveAndClose());
    EXPECT_FALSE(shop.itemExists("BADNUM-1"));
    EXPECT_EQ(ed->focusRequest(), ItemBox::InStock);
}

// The popup box follows the chosen response: KITCH2 loads as choice 5 and shows it, and going back
// to the normal choice hides it at once, without a save.
TEST(ItemEditorModes, KitchenResponseShowsThePopupBox)
{
    EditorShop shop;
    shop.item(1, "SOUP", "Soup", "", 6, 2, 1, 0, {{"LINKCODE", "KITCH2"}});
    auto ed = shop.open(EditorMode::Edit, "SOUP-1");
    EXPECT_EQ(ed->boxes().choice(ItemBox::PosResponse), 5);
    EXPECT_TRUE(ed->shown(ItemBox::DisplayOnPopup));
    ed->posResponseClick(kNormalChoice);
    EXPECT_FALSE(ed->shown(ItemBox::DisplayOnPopup));
}

TEST(ItemEditorLookups, NamesBesideTheBoxes)
{
    EditorShop shop;
    // The names are looked up in the shop's tables, so the line, its group and the supplier have
    // to exist before the boxes are set.
    shop.line(1, "BAR", "Bar drinks");
    shop.group(1, "BAR", "BEER", "Beers");
    shop.supplier(1, "ACME", "Acme Ltd");
    auto ed = shop.open(EditorMode::Edit);
    ed->setBox(ItemBox::Line, "NOPE");
    EXPECT_EQ(ed->lineName(), EditorText::LineNotFound);
    ed->setBox(ItemBox::Line, "BAR");
    EXPECT_EQ(ed->lineName(), "Bar drinks");
    // The group was stored under the line BAR, so the Line box is set to BAR before a group is
    // looked up.
    ed->setBox(ItemBox::Group, "BEER");
    EXPECT_EQ(ed->groupName(), "Beers");
    ed->setBox(ItemBox::Group, "WINE");
    EXPECT_EQ(ed->groupName(), EditorText::GroupNotFound);
    ed->setBox(ItemBox::Supplier, "ACME");
    EXPECT_EQ(ed->supplierName(), "Acme Ltd");
    ed->setBox(ItemBox::Supplier, "ZZZ");
    EXPECT_EQ(ed->supplierName(), EditorText::SupplierNotFound);
    // An empty supplier box means that none was chosen, so it shows no name instead of the text
    // for an unknown supplier.
    ed->setBox(ItemBox::Supplier, "");
    EXPECT_EQ(ed->supplierName(), "");
}

} // namespace item_editor_test
