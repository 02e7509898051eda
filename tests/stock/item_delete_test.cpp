// Deleting the hub's current item: the refusals, the confirmation, the
// company's sale-button rows and what is left in place.
#include "stock/ItemDelete.h"

#include "data/DataError.h"
#include "data/LaneProcesses.h"
#include "stock/StockContext.h"
#include "stock/StockHub.h"
#include "stock/StockRecords.h"
#include "stock_fixture.h"

#include <gtest/gtest.h>

using namespace brindle;
using namespace brindle::stock;
using namespace brindle::testing;

namespace {

// Reads HospBtnLnk.dbf through a table of its own, so a test compares what is stored and not what
// the hub holds. Codes come back in row order with repeats kept: two APPLE rows around a BANANA
// row give APPLE, BANANA, APPLE.
QStringList buttonCodes(const StockShop& shop, int coy)
{
    QStringList out;
    data::Table t;
    t.open(shop.dataDir(), "HospBtnLnk.dbf");
    for (t.first(); !t.eof(); t.next())
        if (t.field("COYCODE").asInteger() == coy)
            out << t.field("MATCODE").asString();
    return out;
}

} // namespace

// Each case runs on a fresh shop, so a row planted for one refusal cannot cause the next. A
// refusal must match in five ways: the result, the exact dialog texts in order, the beeps, the
// item's row and the length of the hub's list.
TEST(ItemDelete, RefusalsLeaveEveryTableAsItWas)
{
    using platform::Answer;
    struct Case {
        const char* name;
        QString code;
        std::function<void(StockShop&)> setUp;
        // Without a value the question must not come up at all: the expected texts then hold just
        // the refusal, as for the package, which is turned down before anyone is asked.
        std::optional<Answer> confirm;
        DeleteResult result;
        QString message;
        // Counted apart from the message because a refusal can be silent: the code in use shows
        // its text with no beep, while the other refusals with a text beep once.
        int beeps;
    } const cases[] = {
        {"a package", "HAMPER", {}, std::nullopt, DeleteResult::IsPackage,
         "You cannot delete a package.  Remove its components first.", 1},
        {"answered No", "APPLE", {}, Answer::No, DeleteResult::NotConfirmed, "", 0},
        {"with details", "APPLE",
         [](StockShop& s) {
             // The change goes straight into the table before the hub is built, so the hub meets
             // an item that already has details.
             data::Table t;
             t.open(s.dataDir(), "Materials.DBF");
             t.locate({"MATCODECOY"}, {"APPLE-1"});
             t.edit();
             t.field("HASITEMS").setInteger(1);
             t.post();
         },
         Answer::Yes, DeleteResult::HasDetails, "Cannot delete.  This item has details.  Delete them first.", 1},
        {"sold by the company", "APPLE",
         [](StockShop& s) { s.data.insert("SalesDet.dbf", {{"COYCODE", 1}, {"SLIPNO", 5}, {"MATCODE", "APPLE"}}); },
         Answer::Yes, DeleteResult::InUse, "Cannot Delete!  Code APPLE is in use.", 0},
        // Mend: a package, combo or option naming the item keeps it.
        {"a package component", "CHEESE",
         [](StockShop& s) {
             // EDITION decides the wording of the refusal: PACK is reported as a package, COMBO as
             // a combo deal, and a row without an EDITION as an option.
             s.data.insert("StkItems.dbf", {{"COYCODE", 1}, {"STKCODE", "HAMPER"}, {"ITEMCODE", "CHEESE"},
                                            {"ITEMCOY", "PACKAGE"}, {"EDITION", "PACK"}});
         },
         Answer::Yes, DeleteResult::PartOfAnother,
         "Cannot delete.  Code CHEESE is a component of package HAMPER.  Remove it there first.", 1},
        {"a package component by its bar code", "CHEESE",
         [](StockShop& s) {
             // ITEMCODE holds a bar code here instead of CHEESE. The row must still count as
             // naming the item, and the message still gives the item's code and not the bar code.
             s.data.insert("StkItems.dbf", {{"COYCODE", 1}, {"STKCODE", "HAMPER"}, {"ITEMCODE", "9400003"},
                                            {"ITEMCOY", "PACKAGE"}, {"EDITION", "PACK"}});
         },
         Answer::Yes, DeleteResult::PartOfAnother,
         "Cannot delete.  Code CHEESE is a component of package HAMPER.  Remove it there first.", 1},
        {"a combo component", "BANANA",
         [](StockShop& s) {
             s.data.insert("StkItems.dbf", {{"COYCODE", 1}, {"STKCODE", "DEAL"}, {"ITEMCODE", "BANANA"},
                                            {"ITEMCOY", "COMBO"}, {"EDITION", "COMBO"}});
         },
         Answer::Yes, DeleteResult::PartOfAnother,
         "Cannot delete.  Code BANANA is a component of combo deal DEAL.  Remove it there first.", 1},
        {"an option", "BANANA",
         [](StockShop& s) {
             // ITEMCOY is PACKAGE as in the package cases, but EDITION is left out, and the answer
             // speaks of an option. ITEMCOY alone therefore does not tell the two apart.
             s.data.insert("StkItems.dbf", {{"COYCODE", 1}, {"STKCODE", "MEAL"}, {"ITEMCODE", "BANANA"},
                                            {"ITEMCOY", "PACKAGE"}});
         },
         Answer::Yes, DeleteResult::PartOfAnother,
         "Cannot delete.  Code BANANA is an option of MEAL.  Remove it there first.", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StockShop shop;
        if (c.setUp)
            c.setUp(shop);
        // Built after setUp so that the planted rows are in the tables before the hub first reads
        // them.
        StockHub hub(shop.dataDir(), shop.request());
        hub.FormActivate(StockHub::Activation::FirstShow);
        ASSERT_TRUE(hub.locateMatCode(c.code));
        // An answer is scripted just for the cases that expect the question, together with the
        // text it must carry.
        if (c.confirm)
            shop.dialogs.answer(*c.confirm, "Confirm you want to delete this entry?");
        EXPECT_EQ(DeleteItem(hub), c.result);
        // The texts are listed in the order they must appear: the question first, then the
        // refusal. APPLE with details gives two entries, HAMPER one, and the No answer just the
        // question.
        QStringList expected;
        if (c.confirm)
            expected << "Confirm you want to delete this entry?";
        if (!c.message.isEmpty())
            expected << c.message;
        EXPECT_EQ(shop.dialogs.texts(), expected);
        EXPECT_EQ(shop.dialogs.beeps(), c.beeps);
        // Item keys are the code, a dash and the company number, so APPLE of company 1 is APPLE-1.
        EXPECT_TRUE(shop.itemExists(c.code + "-1"));
        EXPECT_EQ(hub.rowCount(), 7);
    }
}

// The counterpart of the refusals: the same kinds of reference, but in another company or in
// tables that do not hold an item back. All four rows name CHEESE and the delete must still go
// through.
TEST(ItemDelete, ItemsSoldOnlyByAnotherCompanyOrOnlyOrderedAreDeleted)
{
    StockShop shop;
    shop.data.insert("SalesDet.dbf", {{"COYCODE", 2}, {"SLIPNO", 5}, {"MATCODE", "CHEESE"}});
    shop.data.insert("OrdDetail.dbf", {{"COYCODE", 1.0}, {"ORDNUM", "0001"}, {"STOCKNO", "CHEESE"}});
    // The same row as the refused package component except for COYCODE 2, so the component check
    // has to compare the company and not just the code.
    shop.data.insert("StkItems.dbf", {{"COYCODE", 2}, {"STKCODE", "HAMPER"}, {"ITEMCODE", "CHEESE"},
                                      {"ITEMCOY", "PACKAGE"}, {"EDITION", "PACK"}});
    shop.data.insert("rizavaspl.DBF", {{"COYCODE", 1}, {"PRODCODE", "CHEESE"}, {"PRICE1", 7.0}});
    StockHub hub(shop.dataDir(), shop.request());
    hub.FormActivate(StockHub::Activation::FirstShow);
    ASSERT_TRUE(hub.locateMatCode("CHEESE"));
    shop.dialogs.answer(platform::Answer::Yes);
    EXPECT_EQ(DeleteItem(hub), DeleteResult::Deleted);
    EXPECT_FALSE(shop.itemExists("CHEESE-1"));
    // Company 2 has its own APPLE under a different key; deleting an item of company 1 must not
    // reach it.
    EXPECT_TRUE(shop.itemExists("APPLE-2"));
    // One less than the seven rows that the refusals leave in the list.
    EXPECT_EQ(hub.rowCount(), 6);
    EXPECT_EQ(hub.currentRow(), 0) << "the list stands on its first item";
    EXPECT_EQ(hub.context().currentKey(), "APPLE-1");
    EXPECT_EQ(shop.data.recordCount("rizavaspl.DBF"), 1u) << "the price-table row stays";
}

// Mend: the delete took the first sale-button row of any company, which
// could be another company's button, and left this company's.
TEST(ItemDelete, FromTheMainMenuTheCompanysButtonRowsGoWithTheItem)
{
    // The same rows are used for both ways in, so the differing button rows at the end can come
    // just from the fromMainMenu flag.
    for (bool fromMainMenu : {true, false}) {
        SCOPED_TRACE(fromMainMenu ? "main menu" : "counter picker");
        StockShop shop;
        // Company 2's row goes in first on purpose: a search by code alone would meet it before
        // company 1's rows.
        shop.data.insert("HospBtnLnk.dbf", {{"COYCODE", 2}, {"STKLINE", "FRUIT"}, {"MATCODE", "APPLE"}});
        shop.data.insert("HospBtnLnk.dbf", {{"COYCODE", 1}, {"STKLINE", "FRUIT"}, {"MATCODE", "APPLE"}});
        // Shares the FRUIT line with the deleted item, so removing buttons by line instead of by
        // code would show up here.
        shop.data.insert("HospBtnLnk.dbf", {{"COYCODE", 1}, {"STKLINE", "FRUIT"}, {"MATCODE", "BANANA"}});
        // A second button for the same item on another line; it proves that the removal does not
        // stop at the first match.
        shop.data.insert("HospBtnLnk.dbf", {{"COYCODE", 1}, {"STKLINE", "SPECIALS"}, {"MATCODE", "APPLE"}});
        StockHub hub(shop.dataDir(), shop.request(1, fromMainMenu));
        hub.FormActivate(StockHub::Activation::FirstShow);
        ASSERT_EQ(hub.context().currentKey(), "APPLE-1");
        shop.dialogs.answer(platform::Answer::Yes);
        EXPECT_EQ(DeleteItem(hub), DeleteResult::Deleted);
        EXPECT_FALSE(shop.itemExists("APPLE-1"));
        EXPECT_EQ(buttonCodes(shop, 2), QStringList{"APPLE"}) << "another company's button stays";
        // From the main menu both APPLE rows go and BANANA stays. From the counter picker the item
        // is deleted as well, but all three button rows remain.
        EXPECT_EQ(buttonCodes(shop, 1), fromMainMenu ? QStringList{"BANANA"}
                                                     : (QStringList{"APPLE", "BANANA", "APPLE"}));
    }
}

// Done once on the disk: a delete the disk did not take keeps the item and
// its buttons, and says so.
TEST(ItemDelete, ADeleteTheDiskDidNotTakeKeepsTheItemAndItsButtons)
{
    StockShop shop;
    shop.data.insert("HospBtnLnk.dbf", {{"COYCODE", 1}, {"STKLINE", "FRUIT"}, {"MATCODE", "APPLE"}});
    StockHub hub(shop.dataDir(), shop.request(1, true));
    hub.FormActivate(StockHub::Activation::FirstShow);
    ASSERT_EQ(hub.context().currentKey(), "APPLE-1");
    // The hook throws at the point of flushing, after the delete has been confirmed, which stands
    // in for a full disk.
    hub.context().records().setBeforeFlush([] { throw data::DataError("disk full"); });
    shop.dialogs.answer(platform::Answer::Yes);
    EXPECT_EQ(DeleteItem(hub), DeleteResult::Failed);
    EXPECT_TRUE(shop.itemExists("APPLE-1"));
    EXPECT_EQ(buttonCodes(shop, 1), QStringList{"APPLE"});
    EXPECT_EQ(shop.dialogs.texts().back(), DeleteText::notDeleted("APPLE", "disk full"));

    int flushes = 0;
    // Replaces the throwing hook with a counter. The same hub is used again without a new
    // activation, so the failed delete must have left APPLE as the current item.
    hub.context().records().setBeforeFlush([&flushes] { ++flushes; });
    shop.dialogs.answer(platform::Answer::Yes);
    EXPECT_EQ(DeleteItem(hub), DeleteResult::Deleted);
    // The item row and its button row are both removed, yet one flush is expected for the whole
    // delete.
    EXPECT_EQ(flushes, 1);
    EXPECT_FALSE(shop.itemExists("APPLE-1"));
    EXPECT_TRUE(buttonCodes(shop, 1).isEmpty());
}

// The item's row goes before its buttons: buttons that cannot be removed
// (a row another lane keeps locked) leave the item deleted and are named.
TEST(ItemDelete, TheItemRowGoesBeforeItsButtons)
{
    StockShop shop;
    // The record number is kept so that the other lane can go straight to this row and lock it.
    const uint32_t button = shop.data.insert("HospBtnLnk.dbf", {{"COYCODE", 1}, {"STKLINE", "FRUIT"}, {"MATCODE", "APPLE"}});
    StockHub hub(shop.dataDir(), shop.request(1, true));
    hub.FormActivate(StockHub::Activation::FirstShow);
    ASSERT_EQ(hub.context().currentKey(), "APPLE-1");
    // Made before the lane starts, because both processes use them to keep step.
    Signal locked, release;
    const QString dir = shop.dataDir();
    const pid_t lane = startLane([&] {
        // Also a way out: if the test ends before release is sent, the alarm stops the lane
        // process instead of leaving it waiting for good.
        alarm(120);   // the other lane waits out its lock wait before it lets go
        data::Table t;
        t.open(dir, "HospBtnLnk.dbf");
        t.goTo(button);
        t.edit();   // holds the button row's lock
        // Sent after edit() has taken the lock; sent any earlier, the delete could reach the
        // button row while it was still free.
        locked.send();
        release.wait();
        // Gives the lock back without storing anything, so the button row found afterwards is the
        // one first inserted.
        t.cancel();
        return 0;
    });
    ASSERT_TRUE(locked.wait());
    shop.dialogs.answer(platform::Answer::Yes);
    EXPECT_EQ(DeleteItem(hub), DeleteResult::Deleted);
    // Must follow DeleteItem: the lock has to last through the whole attempt to remove the button.
    release.send();
    EXPECT_EQ(laneResult(lane), "done");
    EXPECT_FALSE(shop.itemExists("APPLE-1"));
    EXPECT_EQ(buttonCodes(shop, 1), QStringList{"APPLE"});
    ASSERT_FALSE(shop.dialogs.texts().isEmpty());
    EXPECT_TRUE(shop.dialogs.texts().back().startsWith(
        "Code APPLE was deleted, but its sale buttons could not be removed."))
        << shop.dialogs.texts().back().toStdString();
}

TEST(ItemDelete, AnEmptyListDeletesNothing)
{
    StockShop shop;
    // Company 3 gets a control row but no items, so the hub opens on an empty list.
    shop.data.insert("JXCntrl.DBF", {{"COYCODE", 3}, {"BUSNAME", "Empty"}});
    StockHub empty(shop.dataDir(), shop.request(3));
    empty.FormActivate(StockHub::Activation::FirstShow);
    // The check for a current item comes before the confirmation: no answer is scripted and no
    // text may appear.
    EXPECT_EQ(DeleteItem(empty), DeleteResult::NoItem);
    EXPECT_TRUE(shop.dialogs.texts().isEmpty());
}

namespace {

// Answers the confirmation with Yes after another lane changed the item.
struct ChangeWhileConfirming : ScriptedDialogs {
    // Must be set before the delete runs, since calling an empty std::function throws.
    std::function<void()> change;
    platform::Answer message(const platform::Message& m) override
    {
        // Other messages go to the base class, which records them. The confirmation is answered
        // here and not recorded, so texts() holds just what follows it.
        if (m.text != DeleteText::Confirm)
            return ScriptedDialogs::message(m);
        // Runs while the question is still open: after the hub has loaded the item, but before the
        // delete acts on the answer.
        change();
        return platform::Answer::Yes;
    }
};

} // namespace

// The hub loads APPLE without details, and the details appear while the user is deciding.
// HasDetails can be the result just when the row is read again after the answer; a check against
// the hub's earlier copy would delete the item.
TEST(ItemDelete, TheLockedRowIsCheckedAsItIsNow)
{
    StockShop shop;
    StockHub hub(shop.dataDir(), shop.request());
    hub.FormActivate(StockHub::Activation::FirstShow);
    ASSERT_EQ(hub.context().currentKey(), "APPLE-1");
    ChangeWhileConfirming dialogs;
    dialogs.change = [&] {
        data::Table t;
        t.open(shop.dataDir(), "Materials.DBF");
        ASSERT_TRUE(t.locate({"MATCODECOY"}, {"APPLE-1"}));
        t.edit();
        t.field("HASITEMS").setInteger(1);
        t.post();
    };
    EXPECT_EQ(DeleteItem(hub), DeleteResult::HasDetails);
    EXPECT_TRUE(shop.itemExists("APPLE-1"));
    EXPECT_EQ(dialogs.texts(), QStringList{"Cannot delete.  This item has details.  Delete them first."});
}
