// What a line was rung up at stays with the line: rows an older build (or
// another program) wrote are read as what was entered for them, a lane
// whose line table cannot keep an entry rings nothing up, a line keeps the
// set and break prices of its entry, a returned option gives back what its
// sale was charged, and a package taken back leaves the docket priced.
#include "data/LaneProcesses.h"
#include "data/Table.h"
#include "data/catalogue/Catalogue.h"
#include "data/catalogue/DataFolder.h"
#include "fixture_shop.h"
#include "holding_lane.h"
#include "pos/CounterCommands.h"
#include "pos/CounterReview.h"
#include "pos/DocketDiscount.h"
#include "pos/LineDialogs.h"
#include "pos/OptionButtons.h"
#include "pos/Refunds.h"
#include "pos/SaleCompletionFlow.h"
#include "pos/SaleEntry.h"
#include "stock/StockRecords.h"
#include "support/FakePrinters.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <functional>
#include <optional>

using namespace brindle;
using namespace brindle::pos;
using namespace brindle::testing;

namespace kept_entry_test {

// The columns a line keeps its entry in; an older build wrote none of them.
const char* const kEntryColumns[] = {"DAYPRICE", "SALEPERC",  "TYPEDPRICE", "PRICETYPED", "DISCKIND",
                                     "TAXEXEMPT", "DISCPRIOR", "LISTPRICE",  "PRICEROW"};

// The docket's rows as an older build wrote them: no entry fields.
void asAnOlderBuildWroteThem(const QString& dataDir, double slipNo)
{
    data::Table t;
    t.open(dataDir, kDocketLineTable);
    const QString key = docketKey(slipNo, 1);
    for (t.first(); !t.eof(); t.next()) {
        if (t.field("SLIPCOY").asString().trimmed() != key)
            continue;
        t.editRow([](data::Table& row) {
            for (const char* column : kEntryColumns) {
                if (row.fieldIndex(column) < 0)
                    continue;
                row.field(column).clear();
            }
        });
    }
}

// The back office's edit of the rows of table whose key column holds code.
void backOffice(const QString& dataDir, const QString& table, const char* keyColumn, const QString& code,
                const std::function<void(data::Table&)>& change)
{
    data::Table t;
    t.open(dataDir, table);
    for (t.first(); !t.eof(); t.next())
        if (t.field(keyColumn).asString().trimmed() == code)
            t.editRow(change);
}

struct Lane : HoldingLane {
    FixtureShop& shop;
    explicit Lane(FixtureShop& s) : HoldingLane(s), shop(s) {}

    bool sellAt(const QString& code, double qty, std::optional<double> typed = {})
    {
        SaleEntry& e = counter->entry();
        e.MatCodeEditChange(code);
        e.setNoUnitsText(QString::number(qty));
        if (typed)
            e.setUnitPriceText(Money::text(*typed));
        const bool done = e.UpDateEntry();
        if (!done)
            e.CancelSale();
        return done;
    }
    bool refund(const QString& code, double qty, std::optional<double> typed = {})
    {
        CounterRefunds(*counter).RefundCredit();
        const bool done = sellAt(code, qty, typed);
        if (counter->bRefund)
            CounterRefunds(*counter).RefundCredit();
        return done;
    }
    std::optional<DocketLine> line(const QString& code, bool returned = false) const
    {
        for (const DocketLine& l : counter->lines())
            if (l.matCode.trimmed() == code && (code == LineCode::Voucher || lineIsReturn(l) == returned))
                return l;
        return std::nullopt;
    }
    // What the code's lines of the direction charge together.
    double charged(const QString& code, bool returned = false) const
    {
        double sum = 0;
        for (const DocketLine& l : counter->lines())
            if (l.matCode.trimmed() == code && (code == LineCode::Voucher || lineIsReturn(l) == returned))
                sum += l.netPrice;
        return sum;
    }
    double gstOf(const QString& code) const
    {
        double sum = 0;
        for (const DocketLine& l : counter->lines())
            if (l.matCode.trimmed() == code)
                sum += l.gstAmt;
        return sum;
    }
    bool itemDisc(const QString& code, double percent)
    {
        LineDialogs dialogs(*counter, {[percent](QtyDiscount& d) {
                                           d.edDiscountChange(Money::text(percent));
                                           d.accept();
                                       },
                                       {}});
        return dialogs.AdvSmoothButton10Click(line(code));
    }
    bool itemText(const QString& code, const QString& text)
    {
        return LineDialogs(*counter, {{}, [text](const QString&) { return std::optional<QString>(text); }})
            .AdvSmoothButton11Click(line(code));
    }
    bool changeItem(const QString& code, double qty)
    {
        if (!commands->ChangeSale(*line(code)))
            return false;
        SaleEntry& e = counter->entry();
        e.MatCodeEditChange(code);
        e.setNoUnitsText(QString::number(qty));
        return commands->SaveBtnClick();
    }
    void expectHeaderOfLines() const
    {
        const std::vector<DocketLine> l = counter->lines();
        const DocketHeader h = *counter->records().header(counter->dCurrSlipNo);
        EXPECT_EQ(Money::cents(h.netAmt), docketTotalCents(l));
        EXPECT_NEAR(h.gstAmt, docketGst(l), 1e-9);
    }
    // Each line's amount, GST and units, in order.
    std::vector<std::tuple<QString, qint64, double, double>> amounts() const
    {
        std::vector<std::tuple<QString, qint64, double, double>> out;
        for (const DocketLine& l : counter->lines())
            out.emplace_back(l.matCode.trimmed(), Money::cents(l.netPrice), l.gstAmt, l.noItems);
        return out;
    }
};

using Keys = std::function<void(Lane&)>;

// Fault it guards: a row without the entry fields (a docket held across
// the upgrade, or lines another program wrote) was taken as a new row with
// nothing entered: an entry joined it whatever its price and charged its
// units today's price (SPECIAL 8.00 held on the special's last day, one
// more keyed next day: 20.00 for 18.00; a typed 1.00 became 2.50); "Item
// disc" priced it from the last item keyed at a "typed" 0.00; "Item text"
// on an older docket discount rewrote the discount (-0.50 became -9.00);
// an exempt docket of older rows lost its exemption when released (BREAK
// x12 36.52 charged, 42.00 with GST after).  Every command on a docket
// held, its rows rewritten as an older build wrote them and released, ends
// with the docket priced as the same keys price a docket of new rows.
TEST(OlderRows, EveryCommandWorksOnThemAsOnNewRows)
{
    const Keys nothing = [](Lane&) {};
    struct Case {
        const char* name;
        Keys held;      // keyed before the hold
        bool nextDay;   // released the day after the special's last
        Keys released;  // keyed after the release
        const char* code;
        bool returned;
        double charged;   // what code's lines of that direction charge after
        double gst;       // all code's lines' GST (NAN: not checked)
    };
    const double exemptBreak = Money::dollars(Money::cents(42.00 - 42.00 * 15 / 115));
    const Case cases[] = {
        {"an entry at today's price beside a line on special", [](Lane& l) { ASSERT_TRUE(l.sellAt("SPECIAL", 1)); },
         true, [](Lane& l) { ASSERT_TRUE(l.sellAt("SPECIAL", 1)); }, "SPECIAL", false, 18.00, NAN},
        {"an entry beside a line typed at 1.00", [](Lane& l) { ASSERT_TRUE(l.sellAt("PLAIN", 1, 1.00)); }, false,
         [](Lane& l) { ASSERT_TRUE(l.sellAt("PLAIN", 1)); }, "PLAIN", false, 3.50, NAN},
        {"Item disc with another item keyed last", [](Lane& l) { ASSERT_TRUE(l.sellAt("PLAIN", 4)); }, false,
         [](Lane& l) {
             ASSERT_TRUE(l.sellAt("NOGST", 1));
             ASSERT_TRUE(l.itemDisc("PLAIN", 10));
         },
         "PLAIN", false, 9.00, NAN},
        {"Item disc on a line typed at 1.00", [](Lane& l) { ASSERT_TRUE(l.sellAt("PLAIN", 4, 1.00)); }, false,
         [](Lane& l) { ASSERT_TRUE(l.itemDisc("PLAIN", 50)); }, "PLAIN", false, 2.00, NAN},
        {"Item text on the docket discount",
         [](Lane& l) {
             ASSERT_TRUE(l.sellAt("PLAIN", 4));
             ASSERT_TRUE(DocketDiscount(*l.counter).IncludeVoucherDiscount(DiscountKind::Dollar, 0.50));
         },
         false,
         [](Lane& l) {
             ASSERT_TRUE(l.itemText("VOUCHER", "Less $9.00 discount"));
             ASSERT_TRUE(l.sellAt("NOGST", 1));
         },
         "VOUCHER", false, -0.50, NAN},
        {"an exempt docket released",
         [](Lane& l) {
             ASSERT_TRUE(DocketDiscount(*l.counter).toggleTaxExempt());
             ASSERT_TRUE(l.sellAt("BREAK", 12));
         },
         false, [](Lane& l) { ASSERT_TRUE(l.sellAt("PLAIN", 1)); }, "BREAK", false, exemptBreak, 0},
        {"Item disc on an exempt line",
         [](Lane& l) {
             ASSERT_TRUE(DocketDiscount(*l.counter).toggleTaxExempt());
             ASSERT_TRUE(l.sellAt("PLAIN", 4));
         },
         false, [](Lane& l) { ASSERT_TRUE(l.itemDisc("PLAIN", 10)); }, "PLAIN", false,
         Money::dollars(Money::cents(9.00 - 9.00 * 15 / 115)), 0},
        {"Change item keys the line again", [](Lane& l) { ASSERT_TRUE(l.sellAt("SPECIAL", 1)); }, true,
         [](Lane& l) { ASSERT_TRUE(l.changeItem("SPECIAL", 2)); }, "SPECIAL", false, 20.00, NAN},
        {"a refund of a unit sold on special", [](Lane& l) { ASSERT_TRUE(l.sellAt("SPECIAL", 2)); }, true,
         [](Lane& l) { ASSERT_TRUE(l.refund("SPECIAL", 1)); }, "SPECIAL", true, -8.00, NAN},
        {"a void beside a line on special",
         [](Lane& l) {
             ASSERT_TRUE(l.sellAt("SPECIAL", 1));
             ASSERT_TRUE(l.sellAt("PLAIN", 1, 1.00));
         },
         true,
         [](Lane& l) {
             ASSERT_EQ(l.commands->ReverseSale(*l.line("PLAIN")), VoidOutcome::Voided);
             ASSERT_TRUE(l.sellAt("NOGST", 1));
         },
         "SPECIAL", false, 8.00, NAN},
        {"set members beside a member of a whole set",
         [](Lane& l) {
             ASSERT_TRUE(l.sellAt("SETA", 2));
             ASSERT_TRUE(l.sellAt("SETB", 1, 1.00));
         },
         false, [](Lane& l) { ASSERT_TRUE(l.sellAt("SETB", 1)); }, "SETA", false, 3.00, NAN},
        // Kinds of line and roads beside the above (NAN: only priced as
        // the same keys price new rows).
        {"Change item on a line with a discount",
         [](Lane& l) {
             ASSERT_TRUE(l.sellAt("PLAIN", 4));
             ASSERT_TRUE(l.itemDisc("PLAIN", 10));
         },
         false, [](Lane& l) { ASSERT_TRUE(l.changeItem("PLAIN", 8)); }, "PLAIN", false, 18.00, NAN},
        {"a package's lines, more keyed", [](Lane& l) { ASSERT_TRUE(l.sellAt("PACK", 1)); }, false,
         [](Lane& l) { ASSERT_TRUE(l.sellAt("PLAIN", 1)); }, "PACK", false, 12.00, NAN},
        {"a package refunded beside its sale",
         [](Lane& l) {
             ASSERT_TRUE(l.sellAt("PACK", 1));
             ASSERT_TRUE(l.sellAt("SERVICE", 1));
         },
         false, [](Lane& l) { ASSERT_TRUE(l.refund("PACK", 1)); }, "PACK", true, -12.00, NAN},
        {"combo components, more keyed",
         [](Lane& l) {
             ASSERT_TRUE(l.sellAt("BURGER", 1));
             ASSERT_TRUE(l.sellAt("FRIES", 2));
         },
         false, [](Lane& l) { ASSERT_TRUE(l.sellAt("FRIES", 1)); }, "BURGER", false, NAN, NAN},
        {"a weighed item, more keyed", [](Lane& l) { ASSERT_TRUE(l.sellAt("APPLES", 1.5)); }, false,
         [](Lane& l) { ASSERT_TRUE(l.sellAt("APPLES", 1)); }, "APPLES", false, NAN, NAN},
        {"a return held, its sale keyed after", [](Lane& l) { ASSERT_TRUE(l.refund("PLAIN", 1, 2.00)); }, false,
         [](Lane& l) { ASSERT_TRUE(l.sellAt("PLAIN", 2)); }, "PLAIN", true, NAN, NAN},
        {"a sale on special held, returned the next day", [](Lane& l) { ASSERT_TRUE(l.sellAt("SPECIAL", 1)); },
         true, [](Lane& l) { ASSERT_TRUE(l.refund("SPECIAL", 1)); }, "SPECIAL", true, -8.00, NAN},
        {"a docket discount, more keyed",
         [](Lane& l) {
             ASSERT_TRUE(l.sellAt("PLAIN", 4));
             ASSERT_TRUE(DocketDiscount(*l.counter).IncludeVoucherDiscount(DiscountKind::Percent, 10));
         },
         false, [](Lane& l) { ASSERT_TRUE(l.sellAt("PLAIN", 4)); }, "VOUCHER", false, NAN, NAN},
    };
    for (const Case& c : cases) {
        std::optional<std::vector<std::tuple<QString, qint64, double, double>>> asNewRows;
        for (const bool older : {false, true}) {
            SCOPED_TRACE(QStringLiteral("%1%2").arg(c.name, older ? ", rows of an older build" : "").toStdString());
            ScopedFakePrinters printers;
            FixtureShop shop;
            Lane l(shop);
            c.held(l);
            const double docket = l.counter->dCurrSlipNo;
            ASSERT_TRUE(l.life->HoldSale());
            if (older)
                asAnOlderBuildWroteThem(shop.dataDir, docket);
            if (c.nextDay)
                shop.clock.setNow(QDateTime(FixtureShop::promotionLastDay().addDays(1), QTime(9, 0)));
            ASSERT_TRUE(l.release(docket));
            c.released(l);
            if (!std::isnan(c.charged))
                EXPECT_NEAR(l.charged(c.code, c.returned), c.charged, 0.001);
            if (!std::isnan(c.gst))
                EXPECT_NEAR(l.gstOf(c.code), c.gst, 1e-9);
            l.expectHeaderOfLines();
            if (!older)
                asNewRows = l.amounts();
            else if (asNewRows)
                EXPECT_EQ(l.amounts(), *asNewRows) << "priced as the same keys price new rows";
        }
    }
}

// Fault it guards: a docket paid in part whose rows an older build wrote
// was taken up without reading them as entered (only a docket nothing was
// paid on is priced as it is taken), so a void was decided on them priced
// the old way.  An exempt docket (BREAK x12 36.52, key cutting 13.04),
// 40.00 paid by card: voiding the key cutting left BREAK at 42.00 with GST
// in the check, passed, and the docket then owed the customer 3.48.  The
// rows are read as entered when the docket is taken, so every command
// after works on them as on new rows, and a refused one writes nothing.
TEST(OlderRows, AVoidOnADocketPaidInPartIsDecidedOnWhatTheyCharged)
{
    for (const bool older : {false, true}) {
        SCOPED_TRACE(older ? "rows of an older build" : "new rows");
        ScopedFakePrinters printers;
        FixtureShop shop{ShopOptions::noReceipt()};
        Lane l(shop);
        ASSERT_TRUE(DocketDiscount(*l.counter).toggleTaxExempt());
        ASSERT_TRUE(l.sellAt("BREAK", 12));
        ASSERT_TRUE(l.sellAt("SERVICE", 1));
        ASSERT_EQ(l.counter->dueText(), "49.56");
        const double slip = l.counter->dCurrSlipNo;
        shop.fakes.tenders.tenderResults.push_back({true, true, 40, 0, 0, 0});
        SaleCompletionFlow(*l.counter).TenderKey(TenderCode::Eftpos);
        if (older)
            asAnOlderBuildWroteThem(shop.dataDir, slip);
        ASSERT_FALSE(l.counter->bTaxExempt) << "the next docket is not exempt";
        l.screens.reviews.push_back(ReviewChoice{docketKey(slip, 1), QString::number(slip), true});
        CounterReview(*l.counter, l.screens).ReviewSale(false);
        ASSERT_EQ(l.counter->dCurrSlipNo, slip);
        ASSERT_EQ(l.counter->dueText(), "9.56");
        shop.dialogs.clearRecord();
        EXPECT_EQ(l.commands->voidItem(*l.line("SERVICE")), VoidOutcome::Refused);
        EXPECT_TRUE(shop.dialogs.texts().contains(CommandText::voidUnderPayment(40)));
        EXPECT_EQ(l.counter->dueText(), "9.56");
        EXPECT_NEAR(l.charged("BREAK"), 36.52, 0.001);
        l.expectHeaderOfLines();
    }
}

// A folder whose line table lacks the columns of an entry, as a lane whose
// upgrade at start could not add them leaves it: the table made again
// without them, its rows kept.
void dropEntryColumns(const QString& dataDir)
{
    const data::schema::TableDef* def = data::schema::findTable(kDocketLineTable.toStdString());
    ASSERT_NE(def, nullptr);
    for (const QFileInfo& part : QDir(dataDir).entryInfoList({"SalesDet.*", "salesdet.*"}, QDir::Files))
        QFile::remove(part.filePath());
    data::schema::TableDef older = *def;
    std::erase_if(older.columns, [](const data::schema::ColumnDef& c) {
        for (const char* column : kEntryColumns)
            if (c.name == column)
                return true;
        return false;
    });
    data::createCatalogueTable(dataDir, older);
}

// Fault it guards: a lane whose line table lacks the entry columns (the
// upgrade at start could not add them) rang up and priced every line the
// old way.  It opens no docket and says why, as when it cannot mark one.
TEST(LineTableWithoutEntryColumns, TheLaneRingsNothingUpAndSaysWhy)
{
    ScopedFakePrinters printers;
    FixtureShop shop;
    dropEntryColumns(shop.dataDir);
    shop.dialogs.clearRecord();
    auto counter = shop.openCounter();
    EXPECT_FALSE(counter->docketOpen());
    ASSERT_FALSE(shop.dialogs.texts().isEmpty());
    const QString said = shop.dialogs.texts().back();
    EXPECT_TRUE(said.startsWith(CounterText::DocketNotStarted.trimmed())) << said.toStdString();
    EXPECT_TRUE(said.contains("DAYPRICE")) << said.toStdString();
    counter->entry().MatCodeEditChange("PLAIN");
    counter->entry().setNoUnitsText("1");
    EXPECT_FALSE(counter->entry().UpDateEntry());
    data::Table t;
    t.open(shop.dataDir, kDocketLineTable);
    EXPECT_EQ(t.recordCount(), 0u) << "no line written";
}

// Fault it guards: a held docket released after the back office changed a
// set's or an item's break prices was charged the new prices (SETA x2, a
// set of 2 at 1.50: 3.00 held, 3.50 after the set went to 1.75; BREAK x12
// at the break of 10, 3.50: 42.00 held, 36.00 after it went to 3.00),
// though a plain line kept its price.  A line keeps the set and break
// prices it was rung up at.
TEST(KeptPrices, AHeldDocketKeepsTheSetAndBreakPricesItWasRungUpAt)
{
    struct Case {
        const char* name;
        const char* code;
        double qty;
        std::function<void(data::Table&)> change;   // the item's price-table row
        double charged;
    };
    const Case cases[] = {
        {"a set's price raised", "SETA", 2, [](data::Table& r) { r.field("PRICE1").setFloat(1.75); }, 3.00},
        {"a set made larger", "SETA", 2, [](data::Table& r) { r.field("BREAK1").setFloat(3); }, 3.00},
        {"a break price lowered", "BREAK", 12, [](data::Table& r) { r.field("PRICE2").setFloat(3.00); }, 42.00},
        {"a break moved up", "BREAK", 12, [](data::Table& r) { r.field("BREAK1").setFloat(20); }, 42.00},
        // Made a set of 10 at 3.80: 46.00 at the prices as they stand.
        {"break prices made a set", "BREAK", 12, [](data::Table& r) { r.field("AUTOORDER").setInteger(1); }, 42.00},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScopedFakePrinters printers;
        FixtureShop shop;
        Lane l(shop);
        ASSERT_TRUE(l.sellAt(c.code, c.qty));
        ASSERT_NEAR(l.charged(c.code), c.charged, 0.001);
        const double docket = l.counter->dCurrSlipNo;
        ASSERT_TRUE(l.life->HoldSale());
        ASSERT_EQ(inAnotherLane([&] { backOffice(shop.dataDir, stock::kPriceTable, "PRODCODE", c.code, c.change); }),
                  "done");
        ASSERT_TRUE(l.release(docket));
        ASSERT_TRUE(l.sellAt("PLAIN", 1));   // a posting prices the docket again
        EXPECT_NEAR(l.charged(c.code), c.charged, 0.001);
        l.expectHeaderOfLines();
    }
}

// MEAL (10.00, a package) offers SAUCE (0.50) as its option 1.
struct OptionShop : FixtureShop {
    static ShopOptions withOptions()
    {
        ShopOptions o;
        o.settings = {{"HASOPTIONS", 1}};
        return o;
    }
    OptionShop() : FixtureShop(withOptions())
    {
        addItem({{"MATCODE", "MEAL"}, {"MATDESC", "Meal"}, {"MATPRICE", 10.00}, {"NOITEMS", 10.0},
                 {"SUBGROUP", "PACKAGE"}});
        addItem({{"MATCODE", "SAUCE"}, {"MATDESC", "Sauce"}, {"MATPRICE", 0.50}, {"NOITEMS", 10.0}});
        insert("StkItems.dbf", {{"COYCODE", 1}, {"STKCODE", "MEAL"}, {"ITEMCODE", "SAUCE"}, {"ITEMCOY", "PACKAGE"},
                                {"ITEMDESC", "Sauce"}, {"SOLD", 1}});
    }
    // SAUCE touched in the next meal's option dialog.
    void touchSauce()
    {
        fakes.prompts.onOptions([](OptionButtons& level1) { level1.OptionClicked(1); });
    }
};

// Fault it guards: an option returned gave back its price and exemption as
// they stood at the return, not what its sale on the docket was charged
// (SAUCE sold exempt at 0.43, returned after the exemption ended: 0.50
// given back, with GST; SAUCE sold at 0.50, its price raised to 0.80 while
// the docket was held: 0.80 given back).
TEST(ReturnedOption, GivesBackWhatItsSaleWasCharged)
{
    struct Case {
        const char* name;
        bool exemptSale;
        bool held;          // held while SAUCE went to 0.80
        double given, gst;  // SAUCE's return
    };
    const double exempt = Money::dollars(Money::cents(0.50 - 0.50 * 15 / 115));
    const Case cases[] = {
        {"sold exempt, the exemption ended", true, false, -exempt, 0},
        {"its price raised while held", false, true, -0.50, -0.50 * 15 / 115},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScopedFakePrinters printers;
        OptionShop shop;
        Lane l(shop);
        if (c.exemptSale)
            ASSERT_TRUE(DocketDiscount(*l.counter).toggleTaxExempt());
        shop.touchSauce();
        ASSERT_TRUE(l.sellAt("MEAL", 1));
        ASSERT_TRUE(l.line("SAUCE"));
        if (c.exemptSale)
            ASSERT_TRUE(DocketDiscount(*l.counter).toggleTaxExempt());
        if (c.held) {
            const double docket = l.counter->dCurrSlipNo;
            ASSERT_TRUE(l.life->HoldSale());
            ASSERT_EQ(inAnotherLane([&] {
                          backOffice(shop.dataDir, kItemTable, "MATCODE", "SAUCE",
                                     [](data::Table& r) { r.field("MATPRICE").setFloat(0.80); });
                      }),
                      "done");
            ASSERT_TRUE(l.release(docket));
        }
        shop.touchSauce();
        ASSERT_TRUE(l.refund("MEAL", 1));
        std::optional<DocketLine> back;
        for (const DocketLine& d : l.counter->lines())
            if (d.matCode.trimmed() == "SAUCE" && d.netPrice < 0)
                back = d;
        ASSERT_TRUE(back);
        EXPECT_NEAR(back->netPrice, c.given, 1e-9);
        EXPECT_NEAR(back->gstAmt, c.gst, 1e-9);
        l.expectHeaderOfLines();
    }
}

// Fault it guards: a package sold on the docket and declined at its list
// was taken back without pricing the docket again, so a refund of the
// package the sale had priced kept the sale's price (PACK returned at a
// typed 5.00; PACK sold, its list declined: the return stayed at -12.00).
TEST(DeclinedPackage, TheDocketIsPricedAgainAfterItIsTakenBack)
{
    ScopedFakePrinters printers;
    FixtureShop shop;
    Lane l(shop);
    ASSERT_TRUE(l.refund("PACK", 1, 5.00));
    ASSERT_NEAR(l.charged("PACK", true), -5.00, 0.001);
    shop.fakes.documents.confirmPackages = false;
    EXPECT_FALSE(l.sellAt("PACK", 1));
    EXPECT_NEAR(l.charged("PACK", false), 0, 0.001) << "the sale taken back";
    EXPECT_NEAR(l.charged("PACK", true), -5.00, 0.001);
    EXPECT_EQ(l.counter->dueText(), "-5.00");
    l.expectHeaderOfLines();
}

} // namespace kept_entry_test
