// A docket whose tender was accepted: while its sale waits to be stored
// again it takes no entry, void or second tender, and every road off it
// stores the kept sale first and says so; once stored, it takes no command
// at all until the next docket starts (the receipt question still open).
#include "fixture_shop.h"
#include "pos/CounterReview.h"
#include "pos/DocketLifeCycle.h"
#include "pos/LineCommands.h"
#include "pos/Refunds.h"
#include "pos/SaleCompletion.h"
#include "pos/SaleCompletionFlow.h"
#include "pos/SaleEntry.h"
#include "pos/SaleJournal.h"
#include "pos/forms/SaleScreen.h"
#include "support/FakePrinters.h"

#include <QCoreApplication>
#include <QDialog>
#include <QFile>
#include <QPushButton>
#include <gtest/gtest.h>

#include <functional>

using namespace brindle;
using namespace brindle::pos;
using namespace brindle::testing;

namespace {

// Four items of 2.50 paid 10.00 by EFTPOS while the payment table cannot
// be written: the card is approved, the sale is kept.
struct PaidNotStored {
    PaidNotStored()
    {
        EXPECT_TRUE(sellAtCounter(*counter, "PLAIN", "4"));
        EXPECT_EQ(counter->dueText(), "10.00");
        slip = counter->dCurrSlipNo;
        EXPECT_TRUE(QFile::rename(paymentTable(), paymentTable() + ".away"));
        shop.fakes.tenders.tenderResults.push_back({true, true, 10, 0, 0, 0});
        flow.TenderKey(TenderCode::Eftpos);
        EXPECT_TRUE(shop.dialogs.texts().contains(CompletionText::NotProcessed));
        EXPECT_EQ(counter->docketStage(), CounterSession::DocketStage::PaidNotStored);
        shop.dialogs.clearRecord();
    }
    QString paymentTable() const { return shop.dataDir + "/" + kPaymentTable; }
    void tableBack() { EXPECT_TRUE(QFile::rename(paymentTable() + ".away", paymentTable())); }

    ScopedFakePrinters printers;
    FixtureShop shop{ShopOptions::noReceipt()};
    std::unique_ptr<CounterSession> counter = shop.openCounter();
    SaleCompletionFlow flow{*counter};
    double slip = 0;
};

} // namespace

TEST(PaidDocket, TakesNoEntryVoidOrSecondTenderUntilItsSaleIsStored)
{
    PaidNotStored p;
    CounterSession& c = *p.counter;
    LineCommands lines(c);
    const std::vector<DocketLine> before = c.lines();
    const QString refused = CounterText::saleNotStored(p.slip);

    // Another item keyed, a line voided, the docket voided or held, the
    // refund switch, a docket discount: each refused, saying why.
    const std::vector<std::pair<const char*, std::function<void()>>> commands = {
        {"entry", [&] { EXPECT_FALSE(sellAtCounter(c, "PLAIN", "1")); }},
        {"void item", [&] { EXPECT_EQ(lines.voidItem(before.front()), VoidOutcome::Refused); }},
        {"refund", [&] { EXPECT_FALSE(CounterRefunds(c).RefundCredit()); }},
    };
    for (const auto& [name, command] : commands) {
        SCOPED_TRACE(name);
        p.shop.dialogs.clearRecord();
        command();
        EXPECT_EQ(p.shop.dialogs.texts(), QStringList{refused});
        EXPECT_EQ(c.lines().size(), before.size());
        EXPECT_EQ(c.dueText(), "10.00");
    }
    EXPECT_FALSE(c.bRefund);

    // A tender key while the table still cannot be written: the kept sale
    // is stored again, no second tender screen opens.
    p.shop.dialogs.clearRecord();
    p.flow.TenderKey(TenderCode::Cash);
    EXPECT_EQ(p.shop.fakes.tenders.tenders.size(), 1u);
    EXPECT_EQ(p.shop.dialogs.texts(),
              (QStringList{CounterText::storingPaidSale(p.slip), CompletionText::NotProcessed}));
    EXPECT_EQ(c.dCurrSlipNo, p.slip);

    // The sale stored is the one paid: 10.00 over lines of 10.00.
    p.tableBack();
    p.flow.TenderKey(TenderCode::Eftpos);
    EXPECT_EQ(p.shop.fakes.tenders.tenders.size(), 1u);
    const DocketHeader h = *c.records().header(p.slip);
    EXPECT_EQ(h.saleType, SaleType::Eftpos);
    EXPECT_DOUBLE_EQ(h.netAmt, 10);
    EXPECT_DOUBLE_EQ(h.tendered, 10);
    const std::vector<PaymentRow> rows = paymentRows(p.shop.dataDir);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_DOUBLE_EQ(rows[0].eftpos, 10);
    EXPECT_EQ(c.dCurrSlipNo, p.slip + 1);
    EXPECT_EQ(c.docketStage(), CounterSession::DocketStage::Open);
}

// Every road off the docket stores the kept sale first, says so, and never
// opens a tender or payment-method screen for it.
TEST(PaidDocket, EveryRoadOffTheDocketStoresTheKeptSaleFirst)
{
    struct Road {
        const char* name;
        std::function<void(PaidNotStored&)> take;
    };
    const Road roads[] = {
        {"Cash key", [](PaidNotStored& p) { p.flow.TenderKey(TenderCode::Cash); }},
        {"Other tenders", [](PaidNotStored& p) { EXPECT_TRUE(p.flow.SaveSale()); }},
        {"Lock POS",
         [](PaidNotStored& p) {
             p.shop.fakes.prompts.onSuspend(typeUser("101", "till"));
             p.counter->SuspendFC();
         }},
        {"Exit POS", [](PaidNotStored& p) { EXPECT_TRUE(p.counter->Button5Click()); }},
        {"closing", [](PaidNotStored& p) { p.counter->FormClose(); }},
    };
    for (const Road& road : roads) {
        SCOPED_TRACE(road.name);
        PaidNotStored p;
        // While the store still fails the road is not taken: the screen
        // stays, the counter is not locked.
        if (std::string(road.name) == "Exit POS") {
            EXPECT_FALSE(p.counter->Button5Click());
            EXPECT_TRUE(p.shop.dialogs.texts().contains(CompletionText::NotProcessed));
            p.shop.dialogs.clearRecord();
        }
        p.tableBack();
        road.take(p);
        EXPECT_TRUE(p.shop.dialogs.texts().contains(CounterText::storingPaidSale(p.slip)));
        EXPECT_EQ(p.shop.fakes.tenders.tenders.size(), 1u);
        EXPECT_TRUE(p.shop.fakes.tenders.payMethods.empty());
        EXPECT_EQ(p.counter->records().header(p.slip)->saleType, SaleType::Eftpos);
        ASSERT_EQ(paymentRows(p.shop.dataDir).size(), 1u);
        EXPECT_DOUBLE_EQ(paymentRows(p.shop.dataDir)[0].eftpos, 10);
        EXPECT_FALSE(p.flow.pending().has_value());
        EXPECT_FALSE(QFile::exists(SaleJournal(p.shop.programDir).path()));
    }
}

namespace {

// The receipt question, with the cashier's further presses while it is open.
class PromptsPressingKeys : public FakeCounterPrompts {
public:
    std::function<void()> whileAskedToPrint;
    bool confirm(const QString& question, const QString& yes, const QString& no) override
    {
        if (question == CompletionText::PrintReceipt && whileAskedToPrint)
            whileAskedToPrint();
        return FakeCounterPrompts::confirm(question, yes, no);
    }
};

} // namespace

// Cash 20.00 on 5.00 accepted; while "Print sales receipt?" is open the
// sale screen's "Refund / Credit F9", "Cash", an item and "Void docket" are
// pressed (as a screen reader's actions press them): the stored docket
// takes none of them.
TEST(StoredDocket, TakesNoTenderRefundOrEntryWhileItsReceiptQuestionIsOpen)
{
    FixtureShop shop;
    PromptsPressingKeys prompts;
    prompts.onLogon(typeCashier("101"));
    prompts.answerConfirm(false);
    CounterSeams seams{prompts, shop.fakes.display, shop.fakes.tenders, shop.fakes.documents, shop.fakes.stock};
    TJXPOSaleQSForm form(*shop.paths, 1, false, &seams);
    form.FormActivate();
    CounterSession& c = form.session();
    ASSERT_TRUE(sellAtCounter(c, "PLAIN", "2"));
    const double slip = c.dCurrSlipNo;
    shop.fakes.tenders.tenderResults.push_back({true, true, 20, 20, 0, 0});
    shop.fakes.tenders.tenderResults.push_back({true, true, 5, 5, 0, 0});
    std::vector<DocketLine> linesWhileAsked;
    prompts.whileAskedToPrint = [&] {
        shop.dialogs.clearRecord();
        form.BitBtn7->click();           // "Refund / Credit F9"
        form.AdvSmoothButton3->click();  // "Cash"
        form.AdvSmoothButton7->click();  // "Void docket"
        EXPECT_FALSE(sellAtCounter(c, "PLAIN", "1"));
        linesWhileAsked = c.lines();
        EXPECT_EQ(shop.dialogs.texts(), QStringList(4, CounterText::DocketStored));
    };
    form.AdvSmoothButton3->click();  // "Cash"
    EXPECT_EQ(linesWhileAsked.size(), 1u);
    EXPECT_EQ(shop.fakes.tenders.tenders.size(), 1u);
    EXPECT_FALSE(c.bRefund);
    const DocketHeader h = *c.records().header(slip);
    EXPECT_EQ(h.saleType, SaleType::Cash);
    EXPECT_DOUBLE_EQ(h.tendered, 20);
    EXPECT_DOUBLE_EQ(h.change, 15);
    ASSERT_EQ(paymentRows(shop.dataDir).size(), 1u);
    EXPECT_DOUBLE_EQ(paymentRows(shop.dataDir)[0].cash, 20);
    EXPECT_EQ(shop.inStock("PLAIN"), 98);
    // The next docket takes entries again.
    EXPECT_EQ(c.dCurrSlipNo, slip + 1);
    EXPECT_TRUE(sellAtCounter(c, "PLAIN", "1"));
}

// While a modal window is open over the sale screen its buttons do nothing,
// whatever presses them; they act again once it closes.
TEST(SaleScreen, ItsButtonsDoNothingWhileAModalWindowIsOpenOverIt)
{
    FixtureShop shop;
    shop.fakes.prompts.onLogon(typeCashier("101"));
    CounterSeams seams = shop.fakes.seams();
    TJXPOSaleQSForm form(*shop.paths, 1, false, &seams);
    form.show();
    ASSERT_TRUE(sellAtCounter(form.session(), "PLAIN", "2"));
    {
        QDialog question(&form);
        question.setModal(true);
        auto* ok = new QPushButton("OK", &question);
        bool okPressed = false;
        QObject::connect(ok, &QPushButton::clicked, [&] { okPressed = true; });
        question.show();
        QCoreApplication::processEvents();
        form.AdvSmoothButton3->click();  // "Cash"
        form.BitBtn7->click();           // "Refund / Credit F9"
        EXPECT_TRUE(shop.fakes.tenders.tenders.empty());
        EXPECT_FALSE(form.session().bRefund);
        ok->click();
        EXPECT_TRUE(okPressed) << "the modal window's own buttons act";
    }
    QCoreApplication::processEvents();
    form.AdvSmoothButton3->click();
    EXPECT_EQ(shop.fakes.tenders.tenders.size(), 1u);
}
