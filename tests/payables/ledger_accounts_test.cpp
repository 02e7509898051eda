// The ledger account rules: codes unique within a company, the department
// link and branch, company level "0", and a department code not found.
#include "data/Table.h"
#include "payables/ChargeRules.h"
#include "payables/LedgerAccounts.h"
#include "payables_fixture.h"

#include <gtest/gtest.h>

namespace ledger_accounts_test {

using namespace brindle;
using namespace brindle::payables;
using brindle::testing::PayablesShop;

// All cases run against one shop, so an account stored by one case is still there for the next. A
// new case must not reuse a code already taken in its company unless it expects the duplicate
// refusal; POWER is refused in company 1 without any case here adding it, so it comes with the
// fixture.
TEST(LedgerAccountRules, NewAccountsTable)
{
    struct Case {
        const char* what;
        int coy;
        const char* code;
        const char* dept;
        // Left empty, the account must be stored and the fields below are compared; otherwise they
        // are not looked at.
        const QString refusal;
        const char* link;
        const char* branch;
        int coyAcct;
        // The link and the trimmed code joined by a hyphen: link "SH1" and code "WAGES" give
        // "SH1-WAGES", and an account without a department takes link "0", as in "0-RENT".
        const char* fullCode;
    };
    const Case cases[] = {
        {"company level", 1, " RENT ", "", {}, "0", "0", 1, "0-RENT"},
        {"a department's account", 1, "WAGES", "SHOP", {}, "SH1", "1", 0, "SH1-WAGES"},
        {"another department", 1, "SEED", "FARM", {}, "FM1", "2", 0, "FM1-SEED"},
        {"duplicate in the company", 1, "POWER", "", kDuplicateAccount, "", "", 0, ""},
        {"duplicate, other letter spacing", 1, " POWER", "SHOP", kDuplicateAccount, "", "", 0, ""},
        {"same code, other company", 2, "POWER", "", {}, "0", "0", 1, "0-POWER"},
        {"empty code", 1, "  ", "", kEmptyAccountCode, "", "", 0, ""},
        // Once stored the link of whichever department was found last.
        {"department not found", 1, "TRUCK", "NOPE", kDepartmentNotFound, "", "", 0, ""},
    };
    PayablesShop shop;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Counted afresh for each case, because the accepted ones before it have added records.
        const uint32_t before = shop.data.recordCount("JXAccDet.DBF");
        AccountDraft d;
        d.acctCode = c.code;
        d.expense = true;
        d.descr = "Test";
        d.deptCode = c.dept;
        d.applyGst = true;
        // Without a record number save adds a new account; the next test passes one to edit an
        // account in place.
        const AccountSave r = LedgerAccounts(shop.dataDir(), c.coy).save(d, std::nullopt);
        EXPECT_EQ(r.refusal, c.refusal);
        if (!c.refusal.isEmpty()) {
            EXPECT_EQ(shop.data.recordCount("JXAccDet.DBF"), before) << "a refused account writes nothing";
            // A refused save has no stored account to read back, so the checks below would have no
            // record number.
            continue;
        }
        ASSERT_TRUE(r.stored);
        const uint32_t rec = r.stored->recNo;
        EXPECT_EQ(shop.data.value("JXAccDet.DBF", rec, "ACCTCODE").toString(), QString(c.code).trimmed());
        EXPECT_EQ(shop.data.value("JXAccDet.DBF", rec, "COYCODE").toString(), QString::number(c.coy));
        EXPECT_EQ(shop.data.value("JXAccDet.DBF", rec, "LINKCODE").toString(), c.link);
        EXPECT_EQ(shop.data.value("JXAccDet.DBF", rec, "BRANCH").toString(), c.branch);
        EXPECT_EQ(shop.data.value("JXAccDet.DBF", rec, "COYACCT").toInt(), c.coyAcct);
        EXPECT_EQ(shop.data.value("JXAccDet.DBF", rec, "FULLCODE").toString(), c.fullCode);
        EXPECT_EQ(shop.data.value("JXAccDet.DBF", rec, "TYPECODE").toString(), "EXP");
        EXPECT_EQ(shop.data.value("JXAccDet.DBF", rec, "GSTAPPLIES").toInt(), 1);
        EXPECT_EQ(shop.data.value("JXAccDet.DBF", rec, "ACTRANNO").toDouble(), 1.0);
    }
    // SEED was stored by the third case above. An empty answer, as for NEWONE, means the code is
    // free.
    EXPECT_EQ(LedgerAccounts(shop.dataDir(), 1).codeRefusal("SEED"), kDuplicateAccount);
    EXPECT_EQ(LedgerAccounts(shop.dataDir(), 1).codeRefusal("NEWONE"), QString());
}

TEST(LedgerAccountRules, AnAccountWithTransactionsKeepsItsDepartment)
{
    PayablesShop shop;
    // This one row, matching on company and account code, is what makes STOCK count as used; FEED
    // gets none and stays free to move.
    shop.data.insert("JXActTr.DBF", {{"COYCODE", 1}, {"ACCTCODE", "STOCK"}, {"TRANNUM", 1}});
    LedgerAccounts accounts(shop.dataDir(), 1);
    ASSERT_TRUE(accounts.hasTransactions("STOCK"));
    EXPECT_FALSE(accounts.hasTransactions("FEED"));

    // An empty department asks for company level, which would change STOCK's link from "SH1" to
    // "0".
    AccountDraft toCompany{.acctCode = "STOCK", .expense = true, .descr = "Stock", .deptCode = ""};
    const uint32_t stockRec = accounts.account("STOCK")->recNo;
    EXPECT_EQ(accounts.save(toCompany, stockRec).refusal, kDepartmentLocked);
    EXPECT_EQ(accounts.account("STOCK")->linkCode, "SH1");
    // The same department is no change.
    AccountDraft same{.acctCode = "STOCK", .expense = true, .descr = "Stock bought", .deptCode = "SHOP"};
    // SHOP leads to link "SH1", the one STOCK already has, so the lock does not apply and the new
    // description is stored.
    EXPECT_TRUE(accounts.save(same, stockRec).refusal.isEmpty());
    EXPECT_EQ(accounts.account("STOCK")->descr, "Stock bought");

    // With no transactions, FEED may change department and type in one save. Its full code is
    // rebuilt from the new link, "0" and "FEED" giving "0-FEED", and expense = false turns the
    // type into "INC".
    AccountDraft feed{.acctCode = "FEED", .expense = false, .descr = "Feed", .deptCode = ""};
    const AccountSave moved = accounts.save(feed, accounts.account("FEED")->recNo);
    ASSERT_TRUE(moved.refusal.isEmpty()) << moved.refusal.toStdString();
    EXPECT_EQ(moved.stored->linkCode, "0");
    EXPECT_EQ(moved.stored->fullCode, "0-FEED");
    EXPECT_EQ(moved.stored->typeCode, "INC");
    // Counts the expense accounts left in company 1, so adding one to the fixture changes this
    // number.
    EXPECT_EQ(accounts.accounts("EXP").size(), 4u) << "FEED is income now";
}

// Regression: editing a partly private account on this screen (a new
// description only) wrote DOMESTIC and ALLOCPER 0 and emptied the DOM
// columns, so the next 115.00 bill claimed GST 15.00 instead of 9.00.
TEST(LedgerAccountRules, AnEditKeepsThePrivateShareItDoesNotShow)
{
    PayablesShop shop;
    LedgerAccounts accounts(shop.dataDir(), 1);
    const uint32_t car = accounts.account("CAR")->recNo;
    {
        // Written straight to the table to give the account DOM values that the edit below could
        // lose. The block ends before the save, so this table object is gone by then.
        data::Table t;
        t.open(shop.dataDir(), "JXAccDet.DBF");
        t.goTo(car);
        t.edit();
        t.field("DOMLINK").setString("0");
        t.field("DOMACCT").setString("DRAW");
        t.field("DOMFULLCOD").setString("0-DRAW");
        t.post();
    }
    // Only the fields of the draft are named, none of them about the private share; what the save
    // does not get it must leave as stored.
    AccountDraft edit{.acctCode = "CAR", .expense = true, .descr = "Car running", .deptCode = "", .applyGst = true};
    ASSERT_TRUE(accounts.save(edit, car).refusal.isEmpty());
    EXPECT_EQ(shop.data.value("JXAccDet.DBF", car, "DESCR").toString(), "Car running");
    // DOMESTIC 1 and ALLOCPER 40 come with the fixture's CAR account, as the block above sets only
    // the DOM columns.
    EXPECT_EQ(shop.data.value("JXAccDet.DBF", car, "DOMESTIC").toInt(), 1);
    EXPECT_EQ(shop.data.value("JXAccDet.DBF", car, "ALLOCPER").toInt(), 40);
    EXPECT_EQ(shop.data.value("JXAccDet.DBF", car, "DOMACCT").toString(), "DRAW");
    EXPECT_EQ(shop.data.value("JXAccDet.DBF", car, "DOMFULLCOD").toString(), "0-DRAW");

    // the charges screen's reading of the edited account
    ChargesGst gst = ChargesGst::load(shop.dataDir(), 1);
    ASSERT_TRUE(gst.showSupplier(shop.dataDir(), "1-ACME"));
    ASSERT_TRUE(gst.enterAccount(shop.dataDir(), "CAR"));
    // Amounts are in hundredths. A bill of 115.00 holds 15.00 of GST; with 40 per cent private, 60
    // per cent is left for the business: 69.00 of the bill and 9.00 of the GST.
    EXPECT_EQ(gst.lineAmounts(0, 11500, false), (LineAmounts{11500, 6900, 900}));

    // a new account starts wholly for business
    const AccountSave fresh = accounts.save({.acctCode = "VAN", .expense = true, .descr = "Van"}, std::nullopt);
    ASSERT_TRUE(fresh.stored);
    EXPECT_EQ(fresh.stored->domestic, 0);
    EXPECT_EQ(fresh.stored->allocPer, 0);
}

} // namespace ledger_accounts_test
