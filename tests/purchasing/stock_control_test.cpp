// The stock configuration screen's rules: the record half with its
// defaults, counters and refusals, and the customer numbers of one company
// among several.
#include "data/Table.h"
#include "pos/SaleRecords.h"
#include "purchasing/PurchasingPickers.h"
#include "purchasing/StockConfig.h"
#include "purchasing_fixture.h"

#include <gtest/gtest.h>

namespace stock_control_test {

using namespace brindle;
using namespace brindle::purchasing;
using brindle::testing::PurchasingShop;

// Gives each test a configuration already activated for one company. A failed activation is
// recorded but does not stop the test, as a fatal assertion cannot be used in a function that
// returns a value.
StockConfig opened(const PurchasingShop& shop, int coy = 1)
{
    StockConfig c(shop.dataDir(), coy);
    EXPECT_TRUE(c.FormActivate());
    return c;
}

// The shop is made with false, which leaves StkCntrl without a row for the company. Showing the
// screen then gives empty fields, and EditRecord goes into adding mode instead of editing.
TEST(StockConfig, CompanyWithoutARowShowsEmptyAndEditStartsANewRowWithItsDefaults)
{
    PurchasingShop shop(false);
    StockConfig c = opened(shop);
    EXPECT_EQ(c.caption(), "Maintain stock configuration for :  Corner Shop");
    EXPECT_EQ(c.record.stkKey, "");
    EXPECT_EQ(c.record.lastStkOrd, "");
    EXPECT_EQ(c.record.lastSlipNo, "0");
    c.EditRecord();
    EXPECT_TRUE(c.bAdding);
    EXPECT_EQ(c.record.desc, "Stock configuration for  Corner Shop");
    EXPECT_EQ(c.record.lastSlipNo, "00");
    EXPECT_EQ(c.record.lastBarc, "");
    EXPECT_FALSE(c.record.bookList);

    c.record.stkKey = "MAIN";
    ASSERT_TRUE(c.SaveRecord());
    EXPECT_TRUE(c.bBrowsing);
    EXPECT_EQ(c.record.lastSlipNo, "0") << "\"00\" is stored as 0";
    // The combined key is the typed key, a hyphen and the company number: MAIN for company 1 gives
    // MAIN-1.
    EXPECT_EQ(shop.column("StkCntrl.DBF", "STKKEYCOY"), QVariantList{"MAIN-1"});
    EXPECT_EQ(pos::SaleRecords(shop.dataDir(), 1).takeDocketNumber(), 1.0) << "the next docket is number 1";
}

// The counter holds the last number used, so the next is one more. Going from 99 to 100 adds a
// digit, which would show up a comparison of the numbers as text.
TEST(StockConfig, LastStockOrderSetTo99MakesTheNextOrder100)
{
    PurchasingShop shop(false);
    shop.data.insert("StkCntrl.DBF", {{"COYCODE", 1}, {"STKKEY", "MAIN"}, {"LASTSLIPNO", 7.0}});
    StockConfig c = opened(shop);
    c.EditRecord();
    // The row exists already, so the same EditRecord call that starts an add for a company without
    // a row now edits.
    EXPECT_TRUE(c.bEditing);
    c.record.lastStkOrd = "99";
    ASSERT_TRUE(c.SaveRecord());
    EXPECT_EQ(StockControlRecords(shop.dataDir(), 1).takeOrderNumber(), 100.0);
}

// Each case spoils one field and leaves the others good: a docket counter with letters or empty,
// an order counter with letters or too large, and an empty key. The bad numbers share one message
// and the key has its own.
TEST(StockConfig, RefusalsLeaveTheRowAsItWasAndKeepTheMode)
{
    PurchasingShop shop(false);
    shop.data.insert("StkCntrl.DBF", {{"COYCODE", 1}, {"STKKEY", "MAIN"}, {"LASTSLIPNO", 7.0}});
    struct Case {
        const char* key;
        const char* slip;
        const char* order;
        const char* message;
    };
    for (const Case& k : {Case{"MAIN", "12ab", "", "Save failed.  Try again."},
                          Case{"MAIN", "", "", "Save failed.  Try again."},
                          Case{"MAIN", "7", "lots", "Save failed.  Try again."},
                          Case{"MAIN", "7", "1e999", "Save failed.  Try again."},
                          Case{"", "7", "", "Please include a key code."}}) {
        // A refused save stays in editing mode, so each case starts from a freshly opened
        // configuration.
        StockConfig c = opened(shop);
        c.EditRecord();
        c.record.stkKey = k.key;
        c.record.lastSlipNo = k.slip;
        c.record.lastStkOrd = k.order;
        c.record.desc = "changed";
        // Clears the recorded messages, so the list below holds just those of this save.
        shop.dialogs.clearRecord();
        EXPECT_FALSE(c.SaveRecord()) << k.slip << "/" << k.order;
        EXPECT_EQ(shop.dialogs.texts(), QStringList{k.message});
        EXPECT_TRUE(c.bEditing) << "the user may correct and save again";
        EXPECT_EQ(shop.column("StkCntrl.DBF", "LASTSLIPNO"), QVariantList{7.0});
        // The description was valid and had been changed, yet it is not stored either: a refusal
        // writes none of the fields.
        EXPECT_EQ(shop.column("StkCntrl.DBF", "DESC"), QVariantList{""});
    }
}

TEST(StockConfig, BookLabelsStoreOneOrZero)
{
    PurchasingShop shop(false);
    shop.data.insert("StkCntrl.DBF", {{"COYCODE", 1}, {"STKKEY", "MAIN"}});
    // Ticked comes first, so that the second pass starts from a stored 1 and has something to
    // clear.
    for (bool ticked : {true, false}) {
        StockConfig c = opened(shop);
        c.EditRecord();
        c.record.bookList = ticked;
        ASSERT_TRUE(c.SaveRecord());
        EXPECT_EQ(shop.column("StkCntrl.DBF", "BOOKLIST"), QVariantList{qint64(ticked ? 1 : 0)});
    }
}

// A counter the user left alone keeps the value now in the table, and a counter the user changed
// is written. The first half of the test checks the one and the second half the other.
TEST(StockConfig, CountersOtherLanesRaiseWhileTheScreenEditsAreKept)
{
    // Regression: a save wrote back the counters the screen had shown, so
    // dockets and orders drawn meanwhile on other lanes were drawn again.
    PurchasingShop shop(false);
    shop.data.insert("StkCntrl.DBF", {{"COYCODE", 1}, {"STKKEY", "MAIN"}, {"LASTSLIPNO", 40.0}, {"LASTSTKORD", 9.0}});
    StockConfig c = opened(shop);
    c.EditRecord();
    c.record.desc = "Main shop";
    // The screen still shows 40 and 9 while these two calls raise the table to 41 and 10. The save
    // has to store the description without putting the old counters back.
    pos::SaleRecords(shop.dataDir(), 1).takeDocketNumber();
    StockControlRecords(shop.dataDir(), 1).takeOrderNumber();
    ASSERT_TRUE(c.SaveRecord());
    EXPECT_EQ(c.record.lastSlipNo, "41");
    EXPECT_EQ(c.record.lastStkOrd, "10");
    EXPECT_EQ(c.record.desc, "Main shop");

    c.EditRecord();
    c.record.lastSlipNo = "500";   // typed on purpose: written
    // This raises the table to 42 behind the screen. The typed 500 still wins, so the next docket
    // is 501.
    pos::SaleRecords(shop.dataDir(), 1).takeDocketNumber();
    ASSERT_TRUE(c.SaveRecord());
    EXPECT_EQ(pos::SaleRecords(shop.dataDir(), 1).takeDocketNumber(), 501.0);
}

// The mode was chosen when editing began, but the row may exist by the time of the save. The save
// must then fill in that row and not add a second one for the same company.
TEST(StockConfig, ANewRowFindsTheRowAnotherLaneMadeMeanwhile)
{
    PurchasingShop shop(false);
    StockConfig c = opened(shop);
    c.EditRecord();
    ASSERT_TRUE(c.bAdding);
    pos::SaleRecords(shop.dataDir(), 1).takeDocketNumber();   // makes the company's row, docket 1
    c.record.stkKey = "MAIN";
    ASSERT_TRUE(c.SaveRecord());
    EXPECT_EQ(shop.column("StkCntrl.DBF", "COYCODE").size(), 1);
    EXPECT_EQ(shop.column("StkCntrl.DBF", "STKKEY"), QVariantList{"MAIN"});
    EXPECT_EQ(pos::SaleRecords(shop.dataDir(), 1).takeDocketNumber(), 2.0) << "docket 1 is not drawn again";
}

// While one half is being changed, the other half's buttons, the navigator and Exit are off, so
// just one half can be open at a time.
TEST(StockConfig, ButtonsFollowTheModeOfEitherHalf)
{
    PurchasingShop shop(false);
    StockConfig c = opened(shop);
    StockConfigControls s = c.controls();
    EXPECT_TRUE(s.exit && s.recordEdit && s.customerAdd && s.recordDelete && s.customerDelete && s.navigator);
    EXPECT_FALSE(s.recordSave || s.customerSave || s.recordGroup || s.customerGroup);
    EXPECT_TRUE(c.canClose());
    c.AddCustomer();
    // The controls are a copy taken at one moment, so they must be fetched again after each change
    // of mode.
    s = c.controls();
    EXPECT_TRUE(s.customerGroup && s.customerSave && s.customerCancel);
    EXPECT_FALSE(s.exit || s.recordEdit || s.customerAdd || s.recordDelete || s.navigator || s.recordGroup
                 || s.recordSave);
    EXPECT_FALSE(c.canClose());
    c.CancelCustomer();
    c.EditRecord();
    s = c.controls();
    EXPECT_TRUE(s.recordGroup && s.recordSave && !s.customerGroup && !s.customerSave);
}

// Customer numbers of two companies in one table.
struct TwoCompanies : ::testing::Test {
    void SetUp() override
    {
        shop.data.insert("StkCntrl.DBF", {{"COYCODE", 1}, {"STKKEY", "MAIN"}});
        shop.data.insert("StkCntrl.DBF", {{"COYCODE", 2}, {"STKKEY", "SOUTH"}});
        number(2, "ACME", "S-1");
        number(1, "ACME", "C-1001");
        number(2, "ZED", "S-2");
        number(1, "BETA", "C-2002");
    }
    // Writes the row directly and leaves STKKEYCOY out, so these rows have an empty key, unlike
    // those saved through the screen.
    void number(int coy, const char* supp, const char* num)
    {
        shop.data.insert("StkCust.dbf", {{"COYCODE", coy}, {"SUPPCODE", supp}, {"CUSTNUM", num}});
    }
    PurchasingShop shop{false};
};

// Company 1's rows are the second and fourth in the table. Moving on from C-1001 must therefore
// skip S-2 and stop at C-2002.
TEST_F(TwoCompanies, OnlyTheCompanysNumbersAreShownAndNavigated)
{
    StockConfig c = opened(shop, 1);
    EXPECT_EQ(c.customerCount(), 2);
    EXPECT_EQ(c.customer.suppCode, "ACME");
    EXPECT_EQ(c.customer.custNum, "C-1001");
    EXPECT_EQ(c.supplierName(), "Acme Wholesale");
    c.nextCustomer();
    EXPECT_EQ(c.customer.custNum, "C-2002");
    c.nextCustomer();
    EXPECT_EQ(c.customer.custNum, "C-2002") << "the last row stays";
    c.firstCustomer();
    EXPECT_EQ(c.customer.custNum, "C-1001");
    EXPECT_EQ(StockControlRecords(shop.dataDir(), 2).customerNumberAt("ACME"), "S-1");
    EXPECT_EQ(StockControlRecords(shop.dataDir(), 1).customerNumberAt("ACME"), "C-1001");
}

TEST_F(TwoCompanies, DeletingTheRecordTakesOnlyTheCompanysNumbers)
{
    StockConfig c = opened(shop, 1);
    // Moves off the first number, so the deletion is shown to take all of the company's numbers
    // and not just those from the current row onwards.
    c.lastCustomer();
    shop.dialogs.answer(platform::Answer::Yes, StockConfigText::DeleteQuestion);
    c.DeleteRecord();
    EXPECT_EQ(shop.dialogs.texts(), QStringList{StockConfigText::DeleteQuestion});
    EXPECT_EQ(c.customerCount(), 0);
    EXPECT_EQ(c.record.stkKey, "");
    EXPECT_EQ(shop.column("StkCust.dbf", "CUSTNUM"), (QVariantList{"S-1", "S-2"}));
    // Deleting blanks the key but keeps the row, because the row also carries the counters from
    // which the next docket and order numbers are drawn.
    EXPECT_EQ(shop.column("StkCntrl.DBF", "STKKEY"), (QVariantList{"", "SOUTH"})) << "the counters' row stays";

    // With no customer number left the record still goes, with no error.
    StockConfig other = opened(shop, 2);
    other.firstCustomer();
    // Two deletions use up company 2's two numbers, S-1 and S-2, to reach the state in which the
    // record has no numbers to take with it.
    other.DeleteCustomer();
    other.DeleteCustomer();
    EXPECT_EQ(other.customerCount(), 0);
    shop.dialogs.clearRecord();
    shop.dialogs.answer(platform::Answer::Yes, StockConfigText::DeleteQuestion);
    other.DeleteRecord();
    EXPECT_EQ(shop.dialogs.texts(), QStringList{StockConfigText::DeleteQuestion});
    EXPECT_EQ(shop.column("StkCntrl.DBF", "STKKEY"), (QVariantList{"", ""}));
}

TEST(StockConfig, DeleteAsksFirstAndKeepsTheCountersAboveTheNumbersInUse)
{
    // Regression: "Delete" asked nothing and took the counters with the
    // row, so the next order was number 1 again, under an order in use.
    PurchasingShop shop(false);
    shop.data.insert("StkCntrl.DBF",
                     {{"COYCODE", 1}, {"STKKEY", "MAIN"}, {"LASTSTKORD", 40.0}, {"LASTSLIPNO", 70.0}});
    // Company 1 has order 40 and requisition REQ-38, and company 2 has order 90. The next number
    // for company 1 must be 41, following its own counter and not the other company's order.
    // StkOrder is given its company as text, the other tables as a number.
    shop.data.insert("StkOrder.DBF", {{"COYCODE", "1"}, {"ORDERNO", "40"}, {"ORDCOYNO", "40-1"}});
    shop.data.insert("StkOrder.DBF", {{"COYCODE", "2"}, {"ORDERNO", "90"}, {"ORDCOYNO", "90-2"}});
    shop.data.insert("JXRequisition.DBF", {{"COYCODE", 1}, {"REQNO", "REQ-38"}});
    StockConfig c = opened(shop);

    // No is tried first, while the row is still whole, so that the unchanged key proves the answer
    // was respected.
    shop.dialogs.answer(platform::Answer::No, StockConfigText::DeleteQuestion);
    c.DeleteRecord();
    EXPECT_EQ(shop.column("StkCntrl.DBF", "STKKEY"), QVariantList{"MAIN"}) << "No keeps it all";

    shop.dialogs.answer(platform::Answer::Yes, StockConfigText::DeleteQuestion);
    c.DeleteRecord();
    EXPECT_EQ(shop.column("StkCntrl.DBF", "STKKEY"), QVariantList{""});
    EXPECT_EQ(c.record.lastStkOrd, "40");
    EXPECT_EQ(StockControlRecords(shop.dataDir(), 1).takeOrderNumber(), 41.0);
    EXPECT_EQ(pos::SaleRecords(shop.dataDir(), 1).takeDocketNumber(), 71.0);
}

// Orders and requisitions draw on the same range of numbers, so the limit is the higher of the
// two: order 12 and REQ-15 give 15. Order 90 belongs to company 2 and does not count.
TEST(StockConfig, ALastStockOrderBelowANumberInUseIsRefused)
{
    PurchasingShop shop(false);
    shop.data.insert("StkCntrl.DBF", {{"COYCODE", 1}, {"STKKEY", "MAIN"}, {"LASTSTKORD", 40.0}, {"LASTSLIPNO", 7.0}});
    shop.data.insert("StkOrder.DBF", {{"COYCODE", "1"}, {"ORDERNO", "12"}, {"ORDCOYNO", "12-1"}});
    shop.data.insert("JXRequisition.DBF", {{"COYCODE", 1}, {"REQNO", "REQ-15"}});
    shop.data.insert("StkOrder.DBF", {{"COYCODE", "2"}, {"ORDERNO", "90"}, {"ORDCOYNO", "90-2"}});
    EXPECT_EQ(StockControlRecords(shop.dataDir(), 1).highestOrderNumberInUse(), 15.0);
    struct Case {
        const char* typed;
        bool saved;
    };
    // The limit is the highest number in use, not the stored counter of 40: 15 is accepted
    // although it lowers the counter, while 14 and an empty box are refused. The refused cases
    // come first because they expect the 40 to be still in place.
    for (const Case& k : {Case{"3", false}, Case{"", false}, Case{"14", false}, Case{"15", true}, Case{"60", true}}) {
        StockConfig c = opened(shop);
        c.EditRecord();
        c.record.lastStkOrd = k.typed;
        shop.dialogs.clearRecord();
        EXPECT_EQ(c.SaveRecord(), k.saved) << k.typed;
        if (k.saved) {
            EXPECT_EQ(shop.column("StkCntrl.DBF", "LASTSTKORD"), QVariantList{QString(k.typed).toDouble()});
        } else {
            EXPECT_EQ(shop.dialogs.texts(),
                      QStringList{"Save failed.  Try again.\n\nThe last stock order cannot be below 15: that "
                                  "number is in use."})
                << k.typed;
            EXPECT_EQ(shop.column("StkCntrl.DBF", "LASTSTKORD"), QVariantList{40.0}) << k.typed;
        }
    }
}

// Follows the half with the customer numbers through its whole cycle. The order matters, since
// each step works on the row that the step before left shown.
TEST_F(TwoCompanies, AddEditAndDeleteANumber)
{
    StockConfig c = opened(shop, 1);
    c.AddCustomer();
    c.customer = {"", "X"};
    EXPECT_FALSE(c.SaveCustomer());
    EXPECT_EQ(shop.dialogs.texts(), QStringList{"Please include a supplier code."});
    c.customer = {"GAMMA", "C-3003"};
    c.supplierChanged("GAMMA");
    // An unknown supplier is only reported in the name. The save below still accepts it, unlike an
    // empty code.
    EXPECT_EQ(c.supplierName(), "Supplier code not found.");
    ASSERT_TRUE(c.SaveCustomer()) << "a supplier that does not exist is not refused";
    EXPECT_EQ(c.customer.custNum, "C-3003");
    // The index counts from 0 within the company: ACME is 0, BETA 1 and the new GAMMA 2, and the
    // saved row stays the one shown.
    EXPECT_EQ(c.customerIndex(), 2);

    c.firstCustomer();
    c.EditCustomer();
    c.customer.custNum = "C-1111";
    ASSERT_TRUE(c.SaveCustomer());
    c.DeleteCustomer();   // the row shown: ACME C-1111
    EXPECT_EQ(shop.column("StkCust.dbf", "CUSTNUM"), (QVariantList{"S-1", "S-2", "C-2002", "C-3003"}));
    // Just company 1's rows: BETA was inserted directly without a key, and GAMMA was saved through
    // the screen and so got MAIN-1.
    EXPECT_EQ(shop.column("StkCust.dbf", "STKKEYCOY", 1), (QVariantList{"", "MAIN-1"}))
        << "a saved number carries the company's key";
    EXPECT_EQ(c.customer.custNum, "C-2002");
}

TEST_F(TwoCompanies, SupplierLookUpSelectsOnlyWhileTheHalfIsBeingChanged)
{
    // Stands in for the real pick lists. It answers BETA each time, even when selecting is off,
    // and records how it was asked, so the test can tell whether the screen itself ignores an
    // answer it must not use.
    struct Pickers : PurchasingPickers {
        std::optional<QString> pickSupplier(int coy, bool selectEnabled, QWidget*) override
        {
            asked.push_back({coy, selectEnabled});
            return QStringLiteral("BETA");
        }
        std::optional<QString> pickItem(ItemPicker, int, bool, QWidget*) override { return std::nullopt; }
        std::optional<QString> pickStockLine(int, QWidget*) override { return std::nullopt; }
        std::vector<std::pair<int, bool>> asked;
    } pickers;
    setPurchasingPickers(&pickers);
    StockConfig c = opened(shop, 1);
    // While browsing, the list still opens, but with selecting off, and the returned BETA must not
    // replace ACME.
    EXPECT_FALSE(c.lookUpSupplier(nullptr));
    EXPECT_EQ(c.customer.suppCode, "ACME");
    c.AddCustomer();
    EXPECT_TRUE(c.lookUpSupplier(nullptr));
    EXPECT_EQ(c.customer.suppCode, "BETA");
    EXPECT_EQ(c.supplierName(), "Beta Foods");
    setPurchasingPickers(nullptr);
    EXPECT_EQ(pickers.asked, (std::vector<std::pair<int, bool>>{{1, false}, {1, true}}));

    c.lookUpSupplier(nullptr);
    EXPECT_EQ(shop.dialogs.texts(),
              QStringList{"The supplier list is not part of this version of Brindle Cash Register yet."});
}

} // namespace stock_control_test
