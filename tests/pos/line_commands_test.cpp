// Accepting, changing and voiding docket lines, over the fixture shop.
#include "docket_lines.h"
#include "fixture_shop.h"
#include "pos/DocketDiscount.h"
#include "pos/LineCommands.h"
#include "pos/LineDialogs.h"
#include "pos/Money.h"
#include "pos/SaleEntry.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

#include <functional>
#include <map>

using namespace brindle;
using namespace brindle::pos;
using namespace brindle::testing;

namespace {

struct Counter {
    std::unique_ptr<CounterSession> counter;
    std::unique_ptr<LineCommands> commands;

    explicit Counter(FixtureShop& shop) : counter(shop.openCounter())
    {
        commands = std::make_unique<LineCommands>(*counter);
    }
    SaleEntry& entry() { return counter->entry(); }

    bool sell(const QString& code, const QString& qty = "1")
    {
        entry().MatCodeEditChange(code);
        entry().setNoUnitsText(qty);
        return commands->SaveBtnClick();
    }

    DocketLine line(const QString& code, const QString& packId, double netPrice, double packItems = 0)
    {
        return appendDocketLine(*counter, code, packId, netPrice, packItems);
    }
};

} // namespace

TEST(LineCommands, DiscountLimitTable)
{
    struct Case {
        double discount, cashier, item;
        std::optional<QString> refusal;
    };
    const QString mine = "The discount exceeds your limit of $";
    const QString stock = "The discount exceeds stock  limit of $";
    for (const Case& c : {Case{2.50, 2.00, 0, mine + "2.00"}, Case{2.50, 0, 3.00, std::nullopt},
                          Case{5.00, 5.00, 0, std::nullopt}, Case{5.01, 5.00, 0, mine + "5.00"},
                          Case{4.99, 0, 2.00, stock + "2.00"}, Case{4.99, 5.00, 2.00, std::nullopt},
                          Case{100, 0, 0, std::nullopt}}) {
        SCOPED_TRACE(c.discount);
        EXPECT_EQ(discountRefusal(c.discount, c.cashier, c.item), c.refusal);
    }
}

TEST(LineCommands, AcceptChecksTheTypedPriceAgainstTheLimit)
{
    FixtureShop shop;
    Counter c(shop);
    c.counter->dDiscLimit = 1.00;
    SaleEntry& e = c.entry();
    e.MatCodeEditChange("PLAIN");   // 2.50
    e.setUnitPriceText("1.49");
    shop.dialogs.clearRecord();
    EXPECT_FALSE(c.commands->SaveBtnClick());
    EXPECT_EQ(shop.dialogs.texts(), QStringList{"The discount exceeds your limit of $1.00"});
    EXPECT_EQ(shop.dialogs.beeps(), 2);
    EXPECT_TRUE(c.counter->lines().empty());
    e.setUnitPriceText("1.50");   // equal to the limit
    EXPECT_TRUE(c.commands->SaveBtnClick());
    ASSERT_EQ(c.counter->lines().size(), 1u);
    EXPECT_DOUBLE_EQ(c.counter->lines()[0].netPrice, 1.50);
}

TEST(LineCommands, AcceptRefusals)
{
    FixtureShop shop;
    Counter c(shop);
    c.entry().MatCodeEditChange("FREEBIE");   // priced 0, no free sales
    shop.dialogs.clearRecord();
    EXPECT_FALSE(c.commands->SaveBtnClick());
    EXPECT_EQ(shop.dialogs.texts(), QStringList{LineCommandText::EnterQuantity});

    c.counter->bReviewing = true;
    shop.dialogs.clearRecord();
    EXPECT_FALSE(c.sell("PLAIN"));
    EXPECT_EQ(shop.dialogs.texts(), QStringList{LineCommandText::CannotSaveReviewed});
    EXPECT_TRUE(c.counter->lines().empty());
}

TEST(LineCommands, ChangeRefusesDocketDiscountsAndPackageComponents)
{
    FixtureShop shop;
    Counter c(shop);
    const DocketLine voucher = c.line("VOUCHER", "", -2.00);
    const DocketLine component = c.line("PLAIN", "PACK", 0, 1);
    struct Case {
        DocketLine line;
        QString message;
    };
    for (const Case& k : {Case{voucher, LineCommandText::DocketDiscountNoChange},
                          Case{component, LineCommandText::PackageNoChange}}) {
        SCOPED_TRACE(k.message.toStdString());
        shop.dialogs.clearRecord();
        EXPECT_FALSE(c.commands->ChangeSale(k.line));
        EXPECT_EQ(shop.dialogs.texts(), QStringList{k.message});
        EXPECT_EQ(shop.dialogs.beeps(), 2);
        EXPECT_FALSE(c.entry().bEditing);
    }
    // Mend: the lines of a docket under review are not changed, and the
    // cashier is told why.
    c.counter->bReviewing = true;
    shop.dialogs.clearRecord();
    EXPECT_FALSE(c.commands->ChangeSale(c.counter->lines().back()));
    EXPECT_FALSE(c.entry().bEditing);
    EXPECT_EQ(shop.dialogs.texts(), QStringList{CommandText::ClearReview});
}

TEST(LineCommands, ChangeLoadsTheLineAndAcceptWritesTheChange)
{
    FixtureShop shop;
    Counter c(shop);
    ASSERT_TRUE(c.sell("PLAIN", "2"));
    const DocketLine line = c.counter->lines().at(0);
    ASSERT_TRUE(c.commands->ChangeSale(line));
    SaleEntry& e = c.entry();
    EXPECT_TRUE(e.bEditing);
    EXPECT_FALSE(e.bAdding);
    EXPECT_EQ(e.matCodeText, "PLAIN");
    EXPECT_EQ(e.noUnitsText, "2.00");
    EXPECT_DOUBLE_EQ(e.dCharge, 5.00);
    e.setNoUnitsText("3");
    ASSERT_TRUE(c.commands->SaveBtnClick());
    ASSERT_EQ(c.counter->lines().size(), 1u);
    EXPECT_DOUBLE_EQ(c.counter->lines()[0].noItems, 3);
    EXPECT_EQ(c.counter->dueText(), "7.50");
    EXPECT_EQ(shop.inStock("PLAIN"), 97);
    EXPECT_FALSE(e.bEditing);
}

TEST(LineCommands, VoidItemRefusals)
{
    FixtureShop shop(ShopOptions::automaticEntry());
    Counter c(shop);
    shop.dialogs.clearRecord();
    EXPECT_EQ(c.commands->voidItem(std::nullopt), VoidOutcome::Refused);
    EXPECT_EQ(shop.dialogs.texts(), QStringList{LineCommandText::NoItemsToVoid});

    FixtureShop manual;
    Counter m(manual);
    ASSERT_TRUE(m.sell("PLAIN", "2"));
    m.entry().MatCodeEditChange("SPECIAL");   // typed, not accepted
    manual.dialogs.clearRecord();
    EXPECT_EQ(m.commands->voidItem(m.counter->lines().at(0)), VoidOutcome::Refused);
    EXPECT_EQ(manual.dialogs.texts(), QStringList{LineCommandText::VoidUnaccepted});
    EXPECT_EQ(m.counter->lines().size(), 1u);

    m.counter->bReviewing = true;
    m.entry().MatCodeEditChange("");
    manual.dialogs.clearRecord();
    EXPECT_EQ(m.commands->voidItem(m.counter->lines().at(0)), VoidOutcome::Refused);
    EXPECT_EQ(manual.dialogs.texts(), QStringList{LineCommandText::CannotVoidReviewed});
}

TEST(LineCommands, VoidItemVoidsAndLogs)
{
    FixtureShop shop;
    Counter c(shop);
    ASSERT_TRUE(c.sell("PLAIN", "2"));
    ASSERT_TRUE(c.sell("SPECIAL", "1"));
    EXPECT_EQ(c.commands->voidItem(c.counter->lines().at(0)), VoidOutcome::Voided);
    EXPECT_EQ(c.counter->lines().size(), 1u);
    EXPECT_EQ(c.counter->dueText(), "8.00");
    EXPECT_EQ(shop.inStock("PLAIN"), 100);
    EXPECT_TRUE(shop.purposes().contains("Voiding item."));
}

TEST(LineCommands, VoidingAPackageVoidsItsComponentsAndOnlyItsAmount)
{
    FixtureShop shop;
    Counter c(shop);
    ASSERT_TRUE(c.sell("SPECIAL", "1"));   // 8.00
    const DocketLine pack = c.line("PACK", "", 12.00);
    c.line("PLAIN", "PACK", 0, 1);
    const DocketLine service = c.line("SERVICE", "PACK", 0, 1);
    c.counter->RefreshDueAmount();
    EXPECT_EQ(c.counter->dueText(), "20.00");

    shop.dialogs.clearRecord();
    EXPECT_EQ(c.commands->ReverseSale(service), VoidOutcome::Refused);
    EXPECT_EQ(shop.dialogs.texts(), QStringList{LineCommandText::VoidThePackage});

    EXPECT_EQ(c.commands->ReverseSale(pack), VoidOutcome::Voided);
    ASSERT_EQ(c.counter->lines().size(), 1u);
    EXPECT_EQ(c.counter->lines()[0].matCode, "SPECIAL");
    EXPECT_EQ(c.counter->dueText(), "8.00");
}

// A refund of an item sold on the docket, beyond what was sold, and a sale
// after a refund: each a line of its own direction, so the line's count
// and amount agree and a void gives back what the line took.
TEST(LineCommands, SalesAndRefundsOfOneItemKeepLinesOfTheirOwnAndVoidWhatTheyTook)
{
    struct Case {
        const char* first;    // "sell" or "refund", 1 or 3 units as below
        double firstUnits;
        double secondUnits;   // the other way
        double stockAfter;    // PLAIN from 100
    } cases[] = {
        {"sell", 1, 3, 102},
        {"refund", 3, 1, 102},
        {"sell", 2, 1, 99},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.first);
        FixtureShop shop;
        Counter c(shop);
        const bool sellFirst = QString(k.first) == "sell";
        c.counter->bRefund = !sellFirst;
        ASSERT_TRUE(c.sell("PLAIN", QString::number(k.firstUnits)));
        c.counter->bRefund = sellFirst;
        ASSERT_TRUE(c.sell("PLAIN", QString::number(k.secondUnits)));
        EXPECT_EQ(shop.inStock("PLAIN"), k.stockAfter);
        const std::vector<DocketLine> lines = c.counter->lines();
        ASSERT_EQ(lines.size(), 2u);
        double units = 0;
        for (const DocketLine& l : lines) {
            EXPECT_GT(l.noItems, 0);
            units += lineStockUnits(l);
        }
        EXPECT_EQ(100 - units, k.stockAfter);
        // Each line voided gives back its own units.
        EXPECT_EQ(c.commands->ReverseSale(lines[1]), VoidOutcome::Voided);
        EXPECT_EQ(shop.inStock("PLAIN"), 100 - lineStockUnits(lines[0]));
        EXPECT_EQ(c.commands->ReverseSale(lines[0]), VoidOutcome::Voided);
        EXPECT_EQ(shop.inStock("PLAIN"), 100);
    }
}

// The cashier's discount limit against what a line really saves the
// customer once the docket is priced again, on every road that changes a
// line; a refused command leaves the session and every table of the data
// folder byte for byte as it was.
namespace discount_limit_test {

using namespace brindle;
using namespace brindle::pos;
using namespace brindle::testing;

namespace {

// Every file of the data folder, as bytes.
std::map<QString, QByteArray> folderBytes(const QString& dir)
{
    std::map<QString, QByteArray> out;
    for (const QString& name : QDir(dir).entryList(QDir::Files)) {
        QFile f(dir + "/" + name);
        if (f.open(QIODevice::ReadOnly))
            out[name] = f.readAll();
    }
    return out;
}

// What the session shows of the docket and the entry.
QString sessionText(CounterSession& c)
{
    QStringList out;
    for (const DocketLine& l : c.lines())
        out << QStringLiteral("%1 %2 %3 %4").arg(l.matCode).arg(l.noItems).arg(l.netPrice).arg(l.discount);
    const SaleEntry& e = c.entry();
    out << c.dueText() << QString::number(c.dTotRefund) << QString::number(c.bRefund)
        << QString::number(e.bEditing) << QString::number(e.selectedLine ? e.selectedLine->tranCount : -1)
        << e.noUnitsText << QString::number(e.dItemDisc);
    return out.join(QLatin1Char('|'));
}

bool itemDisc(CounterSession& c, const DocketLine& line, double percent)
{
    LineDialogs dialogs(c, {[percent](QtyDiscount& q) {
                                q.edDiscountChange(QString::number(percent));
                                q.accept();
                            },
                            {}});
    return dialogs.AdvSmoothButton10Click(line);
}

} // namespace

// Caught: the limit was checked on the number typed (a unit price's
// difference, the "Item disc" amount against the line as it stood), so
// "Change item" carried a line's 50 % to forty loaves (50.00 off) with no
// check, and a price typed 0.50 under on fifty loaves gave 25.00 past a
// 20.00 limit.  The one check prices the docket as the command would leave
// it; what passes is posted, what does not changes nothing.
TEST(DiscountLimit, IsCheckedOnWhatEachLineReallySavesOnEveryRoad)
{
    using Act = std::function<bool(CounterSession&)>;
    struct Case {
        const char* name;
        Act setUp;     // rung up before, with no limit
        Act keyed;     // what is keyed before the command
        Act command;   // the command, under the 20.00 limit
        bool passes;
        const char* due;   // after the command, when it passes
    };
    const auto first = [](CounterSession& c) { return c.lines().front(); };
    const auto typed = [](const char* qty) {
        return [qty](CounterSession& c) {
            SaleEntry& e = c.entry();
            e.MatCodeEditChange("PLAIN");
            e.setNoUnitsText(qty);
            e.setUnitPriceText("2.00");
            return true;
        };
    };
    const auto changeTo = [&](const char* qty) {
        return [&first, qty](CounterSession& c) {
            if (!LineCommands(c).ChangeSale(first(c)))
                return false;
            c.entry().setNoUnitsText(qty);
            return true;
        };
    };
    const auto sell = [](const char* qty) { return [qty](CounterSession& c) { return sellAtCounter(c, "PLAIN", qty); }; };
    const auto fourAtHalf = [&](CounterSession& c) { return sellAtCounter(c, "PLAIN", "4") && itemDisc(c, first(c), 50); };
    const Act accept = [](CounterSession& c) { return LineCommands(c).SaveBtnClick(); };
    const Act halfOff = [&](CounterSession& c) { return itemDisc(c, first(c), 50); };
    const Act nothing = [](CounterSession&) { return true; };
    const Case cases[] = {
        {"typed price, 5.00 off ten loaves", nothing, typed("10"), accept, true, "20.00"},
        {"typed price, 25.00 off fifty loaves", nothing, typed("50"), accept, false, nullptr},
        {"Item disc 50 % on four loaves", sell("4"), nothing, halfOff, true, "5.00"},
        {"Item disc 50 % on twenty loaves", sell("20"), nothing, halfOff, false, nullptr},
        {"Change item: 50 % carried to eight loaves", fourAtHalf, changeTo("8"), accept, true, "10.00"},
        {"Change item: 50 % carried to forty loaves", fourAtHalf, changeTo("40"), accept, false, nullptr},
        // A price break is the item's price, not a discount: 30 nails at
        // 3.00 save 30.00 on the list price and pass.
        {"price break", nothing, [](CounterSession& c) {
             c.entry().MatCodeEditChange("BREAK");
             c.entry().setNoUnitsText("30");
             return true;
         }, accept, true, "90.00"},
    };
    const Case exemptCases[] = {
        // An exempt price-break line: 30 nails at 3.00, 78.26 without GST;
        // "Item disc" 25 % saves 19.57, 30 % saves 23.48.
        {"Item disc 25 % on an exempt price-break line",
         [](CounterSession& c) { return DocketDiscount(c).toggleTaxExempt() && sellAtCounter(c, "BREAK", "30"); },
         nothing, [&](CounterSession& c) { return itemDisc(c, first(c), 25); }, true, "58.70"},
        {"Item disc 30 % on an exempt price-break line",
         [](CounterSession& c) { return DocketDiscount(c).toggleTaxExempt() && sellAtCounter(c, "BREAK", "30"); },
         nothing, [&](CounterSession& c) { return itemDisc(c, first(c), 30); }, false, nullptr},
    };
    std::vector<Case> all(std::begin(cases), std::end(cases));
    all.insert(all.end(), std::begin(exemptCases), std::end(exemptCases));
    for (const Case& k : all) {
        SCOPED_TRACE(k.name);
        FixtureShop shop;
        auto counter = shop.openCounter();
        ASSERT_TRUE(k.setUp(*counter));
        counter->dDiscLimit = 20;
        ASSERT_TRUE(k.keyed(*counter));
        shop.dialogs.clearRecord();
        const auto files = folderBytes(shop.dataDir);
        const QString session = sessionText(*counter);
        EXPECT_EQ(k.command(*counter), k.passes);
        if (k.passes) {
            EXPECT_EQ(counter->dueText().toStdString(), k.due);
            continue;
        }
        EXPECT_TRUE(shop.dialogs.texts().contains(LineCommandText::OverYourLimit + "20.00"));
        EXPECT_TRUE(folderBytes(shop.dataDir) == files) << "the tables as they were";
        EXPECT_EQ(sessionText(*counter).toStdString(), session.toStdString());
    }
}

} // namespace discount_limit_test
