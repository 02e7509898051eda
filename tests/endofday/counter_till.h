#pragma once
// Dockets rung up at the counter for the sales reports' tests: the sale
// screen's own session on the test day's data folder, cashier 101 logged
// on in manual entry mode, each entry keyed as the cashier keys it (code,
// quantity, "Accept item"), refunds in refund mode ("Refund / credit F9"),
// a tax-exempt docket through its key, packages confirmed in the package
// list, pay-outs through "Pay out" and "Other tenders"; a docket tendered
// in cash through the sale screen's completion.  So every line a report
// reads is the line the counter writes: a refund line with a positive
// NOITEMS and a negative value, a package component with its PACKITEMS, a
// pay-out's amount in NETPRICE.
//
//   TestDay day;
//   CounterTill till(day);
//   till.item("APPLE", 2.00, {{"MATBUY", 1.00}, {"SUPPCODE", "FRU"}});
//   till.sell("APPLE", 3);
//   till.refund("APPLE", 1);
//   till.itemDiscount("APPLE", 20);  // "Item disc", 20 %
//   till.docketDiscount(pos::DiscountKind::Percent, 10);
//   till.tender();                   // cash, the amount due
//   till.on(QDate(2024, 3, 16));     // the next dockets on another day
#include "day_fixture.h"

#include "data/catalogue/Catalogue.h"
#include "data/catalogue/DataFolder.h"
#include "pos/CounterSession.h"
#include "pos/DocketDiscount.h"
#include "pos/LineCommands.h"
#include "pos/LineDialogs.h"
#include "pos/Refunds.h"
#include "pos/SaleCompletion.h"
#include "pos/SaleCompletionFlow.h"
#include "pos/SaleEntry.h"
#include "shell/CashierTables.h"
#include "shell/Passwords.h"

#include <cmath>
#include <memory>
#include <optional>

namespace brindle::testing {

class CounterTill {
public:
    explicit CounterTill(TestDay& day, int coy = 1) : day_(day), coy_(coy)
    {
        if (!data::tableExists(day.dataDir, QStringLiteral("StkItems.dbf")))
            data::createCatalogueTable(day.dataDir, *data::schema::findTable("StkItems.dbf"), false);
        if (day.recordCount(shell::kPasswordTable) == 0)
            day.insert(shell::kPasswordTable,
                       {{"USERNO", "101"}, {"FNAME", "Cal"}, {"LNAME", "Cashier"},
                        {"PWORD", shell::GetEncryptedPassword("till", shell::passwordKey(day.dataDir))},
                        {"ACCESLEVEL", 3}, {"ACTIVE", true}, {"EXPIREDATE", QDate(1900, 1, 1)}});
    }
    ~CounterTill() { close(); }

    // A stock item of the company: its code, price and further columns
    // ({"MATBUY", 2.0}, {"STKGROUP", "APL"}, ...).
    void item(const QString& code, double price, const Values& more = {})
    {
        Values row = {{"COYCODE", coy_},
                      {"MATCODE", code},
                      {"MATCODECOY", code + "-" + QString::number(coy_)},
                      {"MATDESC", code.left(1) + code.mid(1).toLower()},
                      {"MATPRICE", price},
                      {"NOITEMS", 100.0},
                      {"MATACTIVE", 1}};
        row.insert(row.end(), more.begin(), more.end());
        day_.insert("Materials.DBF", row);
    }
    // A component of a package: units of the item at a price for them.
    void component(const QString& package, const QString& code, double units, double price)
    {
        day_.insert("StkItems.dbf", {{"COYCODE", coy_}, {"STKCODE", package}, {"ITEMCODE", code},
                                     {"ITEMCOY", "PACKAGE"}, {"EDITION", "PACK"}, {"ITEMDESC", code},
                                     {"ITEMSTKD", units}, {"ITEMPRICE", price}});
    }

    // The dockets from now on are rung up on that day.
    void on(const QDate& day) { day_.clock.setNow(QDateTime(day, QTime(10, 0))); }

    // An entry accepted: the code, the quantity, "Accept item".
    void sell(const QString& code, double quantity = 1)
    {
        pos::SaleEntry& e = counter().entry();
        e.MatCodeEditChange(code);
        e.setNoUnitsText(QString::number(quantity));
        EXPECT_TRUE(e.UpDateEntry()) << "the counter did not accept " << code.toStdString();
    }
    // The same in refund mode.
    void refund(const QString& code, double quantity = 1)
    {
        pos::CounterRefunds refunds(counter());
        ASSERT_TRUE(refunds.RefundCredit());
        sell(code, quantity);
        if (counter().bRefund)
            refunds.RefundCredit();
    }
    // "Tax exempt" on the docket being rung up.
    void taxExempt() { EXPECT_TRUE(pos::DocketDiscount(counter()).toggleTaxExempt()); }
    // A "CASH OUT" line of the amount, posted by the entry.
    void cashOut(double amount)
    {
        pos::SaleEntry& e = counter().entry();
        e.bCashOut = true;
        e.dCharge = amount;
        EXPECT_TRUE(e.UpDateEntry()) << "the counter did not take the cash out";
    }
    // "Docket discount" of a percentage or a dollar amount; false when the
    // counter refused it.
    bool docketDiscount(pos::DiscountKind kind, double value)
    {
        return pos::DocketDiscount(counter()).IncludeVoucherDiscount(kind, value);
    }
    // "Item disc" of a percentage on the docket's line of the code.
    void itemDiscount(const QString& code, double percent)
    {
        pos::LineDialogs dialogs(counter(), {[percent](pos::QtyDiscount& d) {
                                                 d.edDiscountChange(QString::number(percent));
                                                 d.accept();
                                             },
                                             {}});
        EXPECT_TRUE(dialogs.AdvSmoothButton10Click(line(code))) << "no discount on " << code.toStdString();
    }
    // "Void item" on the docket's line of the code.
    void voidItem(const QString& code)
    {
        EXPECT_EQ(pos::LineCommands(counter()).voidItem(line(code)), pos::VoidOutcome::Voided)
            << "the counter did not void " << code.toStdString();
    }
    // The docket's line of the code (the first).
    std::optional<pos::DocketLine> line(const QString& code)
    {
        for (const pos::DocketLine& l : counter().lines())
            if (l.matCode == code)
                return l;
        return std::nullopt;
    }
    // A pay-out of the amount, stored by "Other tenders".
    void payOut(double amount, const QString& reason)
    {
        pos::CounterRefunds(counter()).PayOut();
        pos::SaleEntry& e = counter().entry();
        e.dCharge = amount;
        day_.fakes.prompts.payOutReasons.push_back(reason);
        EXPECT_TRUE(e.UpDateEntry());
        day_.fakes.prompts.answerConfirm(false);   // "Print sales receipt?"
        EXPECT_TRUE(pos::SaleCompletionFlow(counter()).SaveSale());
    }

    // The docket being rung up (its number).
    double docket() { return counter().dCurrSlipNo; }
    // Tenders the docket in cash, the amount due rounded to the 10 cents
    // paid; returns its number.
    double tender()
    {
        const double slip = counter().dCurrSlipNo;
        const double due = counter().records().header(slip)->netAmt;
        const double paid = std::round(std::fabs(due) * 10) / 10;
        day_.fakes.tenders.tenderResults.push_back({true, true, paid, paid, 0, 0});
        day_.fakes.prompts.answerConfirm(false);   // "Print sales receipt?"
        EXPECT_NE(pos::SaleCompletionFlow(counter()).ActivatePayForm(pos::TenderCode::Cash), 0)
            << "docket " << slip << " was not stored";
        return slip;
    }

    pos::CounterSession& counter()
    {
        if (!session_) {
            day_.fakes.prompts.onLogon(typeCashier("101", "till"));
            session_ = std::make_unique<pos::CounterSession>(*day_.paths, coy_, false, day_.fakes.seams());
            session_->FormActivate();
        }
        return *session_;
    }
    // The counter closed, as the cashier logs off (the library copy needs
    // every lane out of the sale tables).
    void close()
    {
        if (session_)
            session_->FormClose();
        session_.reset();
    }

private:
    TestDay& day_;
    int coy_;
    std::unique_ptr<pos::CounterSession> session_;
};

} // namespace brindle::testing
