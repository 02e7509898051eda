// Item lookup, posting a keyed entry as a docket line, and what follows a
// posting, through the counter session and the fixture shop.
#include "data/Table.h"
#include "data/cdx/CdxFile.h"
#include "entry_cases.h"
#include "fixture_shop.h"
#include "line_cases.h"
#include "pos/Money.h"
#include "pos/Refunds.h"
#include "pos/SaleEntry.h"

#include <gtest/gtest.h>

#include <functional>

#include <sys/wait.h>
#include <unistd.h>

namespace sale_entry_test {

using namespace brindle;
using namespace brindle::pos;
using namespace brindle::testing;

namespace {

// Manual entry: code, quantity, "Accept item F4".
bool sell(CounterSession& c, const QString& code, const QString& qty = "1")
{
    SaleEntry& e = c.entry();
    e.MatCodeEditChange(code);
    e.setNoUnitsText(qty);
    return e.UpDateEntry();
}

double gstOf(double amount)
{
    return amount * 15 / 115;
}

} // namespace

TEST(ItemLookup, CodeThenTypedTextThenBarCode)
{
    FixtureShop shop;
    shop.addItem({{"MATCODE", "abcd"}, {"MATDESC", "Lower case code"}, {"MATPRICE", 1.0}});
    shop.addItem({{"MATCODE", "X1"}, {"MATDESC", "Bar code AB1"}, {"BARCODE", "AB1"}, {"MATPRICE", 1.0}});
    shop.addItem({{"MATCODE", "PLAIN"}, {"MATDESC", "Other company"}, {"MATPRICE", 1.0}, {"COYCODE", 2}});
    ItemLookup lookup(shop.dataDir, 1);

    auto plain = lookup.find(" plain ");
    ASSERT_TRUE(plain);
    EXPECT_EQ(plain->item.matDesc, "Plain loaf");
    EXPECT_FALSE(plain->byBarCode);
    auto lower = lookup.find("abcd");
    ASSERT_TRUE(lower);
    EXPECT_EQ(lower->item.matDesc, "Lower case code");
    auto bar = lookup.find("ab1");   // under four characters: code, then bar code
    ASSERT_TRUE(bar);
    EXPECT_TRUE(bar->byBarCode);
    EXPECT_EQ(bar->item.matCode, "X1");
    EXPECT_TRUE(lookup.find("9400000000017"));
    EXPECT_FALSE(lookup.find("PLAI"));
    EXPECT_FALSE(ItemLookup(shop.dataDir, 3).find("PLAIN"));
}

// The question of a longer code asked with the look-up, over the item rows
// a code's keys can stand on: the row alone, with a longer key of the
// company or of another, a deleted row, duplicates, and a bar code.  Each
// case's codes start with letters of their own.
TEST(ItemLookup, TellsALongerCodeWhateverTheRowsOfTheKey)
{
    struct Row {
        const char* code;
        int coy;
        bool deleted;
        const char* barCode;
    };
    struct Case {
        const char* typed;
        std::vector<Row> rows;
        const char* found;   // MATCODE of the item found, or nullptr
        bool byBarCode;
        bool longer;
    };
    const std::vector<Case> cases = {
        {"QA1", {{"QA1", 1, false, ""}}, "QA1", false, false},
        {"qa1 ", {}, "QA1", false, false},   // the rows of the case above
        {"QB1", {{"QB1", 1, false, ""}, {"QB12", 1, false, ""}}, "QB1", false, true},
        {"QC1", {{"QC1", 1, false, ""}, {"QC12", 2, false, ""}}, "QC1", false, false},
        {"QD1", {{"QD12", 1, false, ""}}, nullptr, false, true},
        {"QE1", {{"QE12", 2, false, ""}}, nullptr, false, false},
        {"QF1", {{"QF1", 2, false, ""}}, nullptr, false, false},
        {"QG1", {{"QG1", 1, true, ""}}, nullptr, false, false},
        {"QH1", {{"QH12", 1, true, ""}}, nullptr, false, false},
        {"QI1", {{"QI1", 1, true, ""}, {"QI12", 1, false, ""}}, nullptr, false, true},
        {"QJ1", {{"QJ1", 2, false, ""}, {"QJ1", 1, false, ""}}, "QJ1", false, false},
        {"QKBAR", {{"QK5", 1, false, "QKBAR1"}}, nullptr, false, true},
        {"QKBAR1", {}, "QK5", true, false},
        {"QZ", {}, nullptr, false, false},
    };
    FixtureShop shop;
    for (const Case& c : cases) {
        for (const Row& r : c.rows) {
            const uint32_t rec = shop.insert("Materials.DBF",
                {{"MATCODE", r.code}, {"COYCODE", r.coy}, {"MATACTIVE", 1}, {"MATDESC", r.code},
                 {"MATCODECOY", QString("%1-%2-%3").arg(r.code).arg(r.coy).arg(r.deleted)},
                 {"BARCODE", r.barCode}, {"MATPRICE", 1.0}});
            if (r.deleted) {
                data::Table t;
                t.open(shop.dataDir, "Materials.DBF");
                t.goTo(rec);
                t.deleteRecord();
            }
        }
    }
    ItemLookup lookup(shop.dataDir, 1);
    for (int pass = 0; pass < 2; ++pass) {   // again, the tables standing where the first pass left them
        for (const Case& c : cases) {
            SCOPED_TRACE(c.typed);
            bool longer = !c.longer;
            const std::optional<FoundItem> f = lookup.find(c.typed, &longer);
            EXPECT_EQ(longer, c.longer);
            EXPECT_EQ(lookup.startsALongerCode(c.typed), c.longer);
            ASSERT_EQ(f.has_value(), c.found != nullptr);
            if (f) {
                EXPECT_EQ(f->item.matCode, c.found);
                EXPECT_EQ(f->item.coyCode, 1);
                EXPECT_EQ(f->byBarCode, c.byBarCode);
            }
        }
    }
}

// The longer-code question, asked again and again of one look-up while
// another handle changes the item rows between the keystrokes, answers as
// a walk over every live row of the company would: codes in small letters,
// text outside plain ASCII, a longer code added, deleted, recalled, changed
// to another, and a bar code that is the only longer key.
TEST(ItemLookup, LongerCodeAnswersAsTheRowsStandAfterEachChange)
{
    FixtureShop shop;
    const auto row = [&](const QString& code, int coy, const QString& bar = QString()) {
        return shop.insert("Materials.DBF",
            {{"MATCODE", code}, {"COYCODE", coy}, {"MATACTIVE", 1}, {"MATDESC", code},
             {"MATCODECOY", QString("%1-%2").arg(code).arg(coy)}, {"BARCODE", bar}, {"MATPRICE", 1.0}});
    };
    const auto onRow = [&](uint32_t rec, const std::function<void(data::Table&)>& act) {
        data::Table t;
        t.open(shop.dataDir, "Materials.DBF");
        t.setShowDeleted(true);
        t.goTo(rec);
        act(t);
    };
    // The answer of the walk: the rows read one by one, not through a tag.
    const auto walk = [&](const QString& typed) {
        const QString key = typed.trimmed().toUpper();
        bool longer = false;
        QString found;
        data::Table t;
        t.open(shop.dataDir, "Materials.DBF");
        for (t.first(); !t.eof(); t.next()) {
            if (t.field("COYCODE").asInteger() != 1)
                continue;
            for (const char* column : {"MATCODE", "BARCODE"}) {
                const QString code = t.field(column).asString();
                if (!code.startsWith(key))
                    continue;
                if (code != key)
                    longer = true;
                else if (found.isEmpty())
                    found = t.field("MATCODE").asString();
            }
        }
        return std::pair{longer, found};
    };
    row("wq1", 1);
    row("WR1", 1);
    const uint32_t accented = row(QString::fromUtf8("WÉ1"), 1);
    row(QString::fromUtf8("WÉ12"), 1);
    row(QString::fromUtf8("WVÉ"), 1);
    const uint32_t bar = row("WS9", 1, "WS12");
    row("WT12", 2);
    const QStringList typed = {"wq", "WQ1", "WR", "WR1", QString::fromUtf8("WÉ"), QString::fromUtf8("WÉ1"),
                               "WS1", "WT1", "WU1", "WV", "wr1 ", "WZ1"};
    ItemLookup lookup(shop.dataDir, 1);
    const auto check = [&](const char* step) {
        SCOPED_TRACE(step);
        for (const QString& text : typed) {
            SCOPED_TRACE(text.toStdString());
            const auto [longer, found] = walk(text);
            bool asked = !longer;
            const std::optional<FoundItem> f = lookup.find(text, &asked);
            EXPECT_EQ(asked, longer);
            EXPECT_EQ(f ? f->item.matCode : QString(), found);
        }
    };
    check("as made");
    const uint32_t added = row("WR12", 1);
    check("a longer code added");
    row("WZ12", 1);
    check("the only longer code of a text added");
    onRow(added, [](data::Table& t) { t.deleteRecord(); });
    check("the longer code deleted");
    onRow(added, [](data::Table& t) { t.recall(); });
    check("the longer code recalled");
    onRow(added, [](data::Table& t) { t.editRow([](data::Table& r) { r.field("MATCODE").setString("WU12"); }); });
    check("the longer code changed to another");
    onRow(added, [](data::Table& t) { t.deleteRecord(); });
    check("the only longer code deleted");
    onRow(added, [](data::Table& t) { t.recall(); });
    check("the only longer code recalled");
    onRow(bar, [](data::Table& t) { t.editRow([](data::Table& r) { r.field("BARCODE").setString("WS1"); }); });
    check("the bar code cut to the typed text");
    onRow(accented, [](data::Table& t) { t.deleteRecord(); });
    check("the accented code deleted");
    onRow(added, [](data::Table& t) { t.editRow([](data::Table& r) { r.field("COYCODE").setInteger(2); }); });
    check("the longer code moved to another company");
}

// Each key of a scan asks whether a longer code starts with the text so
// far; on a large catalogue the first keys start nearly every bar code.  The
// question is answered from a few keys of the tags, not by collecting every
// key with the prefix (which read the whole catalogue on the first key).
TEST(ItemLookup, LongerCodeQuestionReadsAFewKeysOfALargeCatalogue)
{
    FixtureShop shop;
    const int items = 3000;
    const auto barCode = [](int i) { return QStringLiteral("94%1").arg(i, 11, 10, QLatin1Char('0')); };
    {
        data::Table t;
        t.open(shop.dataDir, "Materials.DBF");
        for (int i = 0; i < items; ++i) {
            const QString code = QStringLiteral("B%1").arg(i, 6, 10, QLatin1Char('0'));
            t.append();
            t.field("COYCODE").setInteger(1);
            t.field("MATCODE").setString(code);
            t.field("MATCODECOY").setString(code + "-1");
            t.field("BARCODE").setString(barCode(i));
            t.field("MATDESC").setString(code);
            t.field("MATPRICE").setFloat(1.0);
            t.field("MATACTIVE").setInteger(1);
            t.post();
        }
    }
    ItemLookup lookup(shop.dataDir, 1);
    lookup.find("0");   // the tables opened
    const QString scanned = barCode(1234);
    for (int n = 1; n <= scanned.size(); ++n) {
        const QString typed = scanned.left(n);
        SCOPED_TRACE(typed.toStdString());
        const uint64_t before = data::cdx::CdxFile::keysRead();
        bool longer = false;
        const std::optional<FoundItem> f = lookup.find(typed, &longer);
        const uint64_t read = data::cdx::CdxFile::keysRead() - before;
        EXPECT_LE(read, 12u);
        EXPECT_EQ(longer, n < scanned.size());
        EXPECT_EQ(f.has_value(), n == scanned.size());
    }
}

TEST(ItemLookup, PromptNoteIsTheItemsOwnRow)
{
    // The marked row, and the item's own unmarked row as older editors
    // stored it; a detail piece of the item is never its prompt.
    FixtureShop shop;
    shop.insert("StkItems.dbf", {{"COYCODE", 1}, {"STKCODE", "TEA"}, {"ITEMCODE", "TEA-S"}, {"EDITION", "CLSH"},
                                 {"ITEMDESC", "Small tea"}});
    shop.insert("StkItems.dbf", {{"COYCODE", 1}, {"STKCODE", "TEA"}, {"ITEMCODE", "TEA"}, {"ITEMDESC", "Sugar?"}});
    shop.insert("StkItems.dbf", {{"COYCODE", 1}, {"STKCODE", "CAKE"}, {"ITEMCODE", "CAKE-S"}, {"EDITION", "CLSH"},
                                 {"ITEMDESC", "Slice"}});
    ItemLookup lookup(shop.dataDir, 1);
    EXPECT_EQ(lookup.promptNote("COFFEE"), "Ask: which milk?");
    EXPECT_EQ(lookup.promptNote("TEA"), "Sugar?");
    EXPECT_EQ(lookup.promptNote("CAKE"), std::nullopt);
    EXPECT_EQ(ItemLookup(shop.dataDir, 2).promptNote("TEA"), std::nullopt);
}

TEST(SaleEntry, LookupShowsPriceAndLabel)
{
    FixtureShop shop;
    auto counter = shop.openCounter();
    SaleEntry& e = counter->entry();
    struct Case {
        QString code;
        QString price;
        bool saleOn;
    };
    for (const Case& c : {Case{"SPECIAL", "8.00", true}, Case{"SPECPCT", "8.99", true},
                          Case{"GROUPED", "4.00", true}, Case{"PLAIN", "2.50", false}}) {
        SCOPED_TRACE(c.code.toStdString());
        e.MatCodeEditChange(c.code);
        EXPECT_TRUE(e.bValidCode);
        EXPECT_EQ(e.unitPriceText, c.price);
        EXPECT_EQ(counter->bSaleOn, c.saleOn);
    }
    e.MatCodeEditChange("NOSUCH");
    EXPECT_FALSE(e.bValidCode);
    EXPECT_TRUE(e.labelRed);
    EXPECT_EQ(e.codeDescLabel, "Stock item not found!");
    EXPECT_EQ(e.unitPriceText, "0.00");

    shop.clock.setNow(QDateTime(FixtureShop::promotionLastDay().addDays(1), QTime(9, 0)));
    e.MatCodeEditChange("SPECIAL");
    EXPECT_EQ(e.unitPriceText, "10.00");
    EXPECT_FALSE(counter->bSaleOn);
}

TEST(SaleEntry, StoreWideSaleOverridesTheSpecial)
{
    FixtureShop shop(ShopOptions::storeWideSale());
    auto counter = shop.openCounter();
    counter->entry().MatCodeEditChange("SPECIAL");
    EXPECT_EQ(counter->entry().unitPriceText, "8.00");   // 80 % of 10.00, not the special's 2.00 off
    EXPECT_FALSE(counter->bSaleOn);
    counter->entry().MatCodeEditChange("GROUPED");
    EXPECT_EQ(counter->entry().unitPriceText, "4.00");
}

TEST(SaleEntry, ScanningTwiceInAutomaticModeGivesOneLine)
{
    FixtureShop shop(ShopOptions::automaticEntry());
    auto counter = shop.openCounter();
    counter->entry().MatCodeEditChange("9400000000017");
    counter->entry().MatCodeEditChange("9400000000017");

    const auto lines = counter->lines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].matCode, "PLAIN");
    EXPECT_EQ(lines[0].noItems, 2);
    EXPECT_NEAR(lines[0].netPrice, 5.00, 1e-9);
    EXPECT_NEAR(lines[0].gstAmt, gstOf(5.00), 1e-9);
    EXPECT_EQ(lines[0].unitPrice, 2.50);
    EXPECT_EQ(lines[0].saleDesc, "Plain loaf");
    EXPECT_FALSE(lines[0].timeStr.isEmpty());
    EXPECT_GT(lines[0].tranCount, 0);
    EXPECT_EQ(lines[0].slipCoy, docketKey(counter->dCurrSlipNo, 1));
    EXPECT_EQ(shop.inStock("PLAIN"), 98);
    EXPECT_EQ(shop.sold("PLAIN"), 2);
    EXPECT_EQ(counter->dueText(), "5.00");
    EXPECT_NEAR(counter->records().header(counter->dCurrSlipNo)->gstAmt, gstOf(5.00), 1e-9);
    EXPECT_TRUE(counter->entry().matCodeText.isEmpty());
}

TEST(SaleEntry, EachPostedLineGetsItsOwnNumber)
{
    FixtureShop shop;
    auto counter = shop.openCounter();
    ASSERT_TRUE(sell(*counter, "PLAIN"));
    ASSERT_TRUE(sell(*counter, "SPECIAL", "3"));
    const auto lines = counter->lines();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_NE(lines[0].tranCount, lines[1].tranCount);
    EXPECT_EQ(lines[1].saleDesc, "Olive oil Sales promotion.");
    EXPECT_NEAR(lines[1].netPrice, 24.00, 1e-9);
    EXPECT_EQ(counter->dueText(), "26.50");
}

// The keyed rows of the shared case table, posted through the counter.
TEST(SaleEntry, PostedLinesFollowTheKeyedColumnOfTheCaseTable)
{
    struct Scenario {
        const char* row;          // kLineCases row
        QString code;             // an item whose price makes the charge 10.00 for 2 units
        bool automatic;
    };
    const Scenario scenarios[] = {
        {"SaleNew", "TEN", true},
        {"SaleNewManual", "TEN", false},
        {"SaleNewTaxExempt", "TEN", false},
        {"SaleNewGroupWithoutGst", "NOGSTTEN", false},
        {"SaleAdded", "TEN", false},
        {"RefundNewManual", "TEN", false},
        {"RefundNewManualTaxExempt", "TEN", false},
        {"RefundAddedToSaleManual", "TEN", false},
    };
    for (const Scenario& s : scenarios) {
        SCOPED_TRACE(s.row);
        const LineCaseRow& row =
            *std::find_if(kLineCases.begin(), kLineCases.end(), [&](const auto& r) { return r.name == std::string(s.row); });
        FixtureShop shop(s.automatic ? ShopOptions::automaticEntry() : ShopOptions{});
        shop.addItem({{"MATCODE", "TEN"}, {"MATDESC", "Ten"}, {"MATPRICE", 5.00}, {"NOITEMS", 10.0}});
        shop.addItem({{"MATCODE", "NOGSTTEN"}, {"MATDESC", "Ten"}, {"MATPRICE", 5.00}, {"STKGROUP", "EXEMPT"}});
        auto counter = shop.openCounter();
        if (row.added) {
            ASSERT_TRUE(sell(*counter, s.code, "1"));   // the line already on the docket: 1 for 5.00
        }
        counter->bTaxExempt = row.taxExempt;
        counter->bRefund = row.refund;
        SaleEntry& e = counter->entry();
        e.setNoUnitsText("2");
        e.MatCodeEditChange(s.code);
        if (!s.automatic) {
            ASSERT_TRUE(e.UpDateEntry());
        }
        // A refund of an item the docket sells goes on a line of its own
        // beside the sale line (a line keeps one direction): a new refund
        // line's values.
        const bool besideSale = row.refund && row.added && !row.changing;
        const LineExpect& expect = besideSale ? caseRow(row.manual ? "RefundNewManual" : "RefundNew").keyed : row.keyed;
        const auto lines = counter->lines();
        ASSERT_EQ(lines.size(), besideSale ? 2u : 1u);
        const DocketLine& l = lines.back();
        expectLineValues(l, expect);
        const double headerNet = counter->records().header(counter->dCurrSlipNo)->netAmt;
        EXPECT_NEAR(headerNet, l.netPrice + (besideSale ? kOldNet : 0), 1e-9);
        if (row.refund && (!row.added || besideSale)) {
            EXPECT_EQ(l.saleDesc, "Return of Ten");
        }
    }
}

// The keyed road of the shared basket table; the button road sells the
// same baskets by buttons (touch_buttons_test.cpp).
TEST(SaleEntry, BasketsCostWhatTheCaseTableSays)
{
    for (const BasketRow& row : kBaskets) {
        SCOPED_TRACE(row.name);
        FixtureShop shop;
        auto counter = shop.openCounter();
        for (const BasketItem& item : row.items)
            ASSERT_TRUE(sell(*counter, item.code, item.quantity)) << item.code;
        EXPECT_EQ(basketText(counter->lines()), row.docket);
        EXPECT_EQ(counter->dueText(), row.due);
        EXPECT_EQ(Money::text(counter->records().header(counter->dCurrSlipNo)->netAmt), row.due);
        for (const StockAfter& s : row.stock)
            EXPECT_DOUBLE_EQ(shop.inStock(s.code), s.inStock) << s.code;
    }
}

TEST(SaleEntry, ComboComponentTakesTheDealPriceOnce)
{
    FixtureShop shop;
    auto counter = shop.openCounter();
    ASSERT_TRUE(sell(*counter, "FRIES", "5"));
    ASSERT_TRUE(sell(*counter, "FRIES"));
    ASSERT_TRUE(sell(*counter, "FRIES"));
    ASSERT_TRUE(sell(*counter, "DEAL"));
    ASSERT_TRUE(sell(*counter, "LONER"));
    const auto lines = counter->lines();
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0].noItems, 2);                         // the deal's quantity, whatever was entered
    EXPECT_NEAR(lines[0].netPrice, 4.00, 1e-9);
    EXPECT_EQ(lines[0].unitPrice, 2.00);
    EXPECT_EQ(lines[0].saleDesc, "Fries Combo special");
    EXPECT_NEAR(lines[0].gstAmt, gstOf(4.00), 1e-9);
    EXPECT_EQ(lines[1].noItems, 2);                         // second entry: own line, normal price …
    EXPECT_NEAR(lines[1].netPrice, 6.00, 1e-9);             // … and the third joins it
    EXPECT_NEAR(lines[2].netPrice, 10.00, 1e-9);            // the deal's own item at its price
    EXPECT_NEAR(lines[3].netPrice, 1.50, 1e-9);             // "COMBO" of no deal
    EXPECT_EQ(shop.sold("FRIES"), 4);
}

TEST(SaleEntry, ComboEntryGoesToTheLastLineOfTheItem)
{
    std::vector<DocketLine> lines(3);
    lines[0].matCode = "A";
    lines[0].tranCount = 7;
    lines[1].matCode = "B";
    lines[1].tranCount = 8;
    lines[2].matCode = "A";
    lines[2].tranCount = 9;
    bool onDocket = false;
    EXPECT_EQ(LinePosting::FindComboEntry(lines, "A", onDocket), 9);
    EXPECT_TRUE(onDocket);
    EXPECT_EQ(LinePosting::FindComboEntry(lines, "B", onDocket), 0);
    EXPECT_TRUE(onDocket);
    EXPECT_EQ(LinePosting::FindComboEntry(lines, "C", onDocket), 0);
    EXPECT_FALSE(onDocket);
}

// The lines the pricing takes after a posting without reading them again:
// the posted line in its place when it joined one, after the others when
// appended, and nothing (read them) when it cannot be placed for certain.
TEST(LinePosting, LinesAfterAPostingPutTheLineInItsPlace)
{
    std::vector<DocketLine> before(2);
    before[0].matCode = "A";
    before[0].tranCount = 7;
    before[1].matCode = "B";
    before[1].tranCount = 8;
    struct Case {
        const char* name;
        qint64 tranCount;   // the posted line's
        bool joined;
        bool written;
        std::vector<qint64> after;   // the TRANCOUNTs, in order; empty: not placed
    };
    const Case cases[] = {
        {"joined the first line", 7, true, true, {7, 8}},
        {"appended", 9, false, true, {7, 8, 9}},
        {"joined a line not among them", 9, true, true, {}},
        {"appended, yet already there", 8, false, true, {}},
        {"no TRANCOUNT", 0, false, true, {}},
        {"not written", 9, false, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PostingResult posted;
        posted.lineWritten = c.written;
        posted.added = c.joined;
        posted.line.matCode = "C";
        posted.line.tranCount = c.tranCount;
        posted.line.netPrice = 3.50;
        const std::optional<std::vector<DocketLine>> after = LinePosting::linesAfter(before, posted);
        ASSERT_EQ(after.has_value(), !c.after.empty());
        if (!after)
            continue;
        ASSERT_EQ(after->size(), c.after.size());
        for (size_t i = 0; i < c.after.size(); ++i) {
            EXPECT_EQ((*after)[i].tranCount, c.after[i]);
            const bool isPosted = c.after[i] == c.tranCount;
            EXPECT_EQ((*after)[i].matCode, isPosted ? "C" : before[i].matCode);
            EXPECT_EQ((*after)[i].netPrice, isPosted ? 3.50 : 0);
        }
    }
}

// The docket priced from the lines held after each posting (read before it,
// the posted line put in) is the docket priced from its lines read afresh:
// pricing it again from the table changes no line and not the header.
TEST(AfterPosting, TheLinesHeldAfterAPostingAreTheDocketsLines)
{
    struct Step {
        const char* code;
        const char* units;
        bool refund;
    };
    const std::vector<Step> steps = {
        {"PLAIN", "1", false},  {"SETA", "1", false}, {"PLAIN", "2", false},   // joins the first line
        {"SETB", "1", false},                                                  // completes the set
        {"BREAK", "3", false},  {"SETA", "1", true},  {"SPECIAL", "1", false},
        {"SETA", "1", false},                                                  // joins the sold SETA line
    };
    FixtureShop shop;
    auto counter = shop.openCounter();
    const double docket = counter->dCurrSlipNo;
    for (const Step& s : steps) {
        SCOPED_TRACE(std::string(s.code) + (s.refund ? " refunded" : ""));
        counter->bRefund = s.refund;
        ASSERT_TRUE(sell(*counter, s.code, s.units));
        counter->bRefund = false;
        const std::vector<DocketLine> held = counter->records().lines(docket);
        const std::optional<DocketHeader> header = counter->records().header(docket);
        ASSERT_TRUE(header);
        counter->entry().settleDocket();
        const std::vector<DocketLine> again = counter->records().lines(docket);
        ASSERT_EQ(again.size(), held.size());
        for (size_t i = 0; i < held.size(); ++i) {
            EXPECT_EQ(again[i].netPrice, held[i].netPrice) << i;
            EXPECT_EQ(again[i].gstAmt, held[i].gstAmt) << i;
            EXPECT_EQ(again[i].noItems, held[i].noItems) << i;
        }
        EXPECT_EQ(counter->records().header(docket)->netAmt, header->netAmt);
        EXPECT_EQ(counter->records().header(docket)->gstAmt, header->gstAmt);
    }
}

TEST(SaleEntry, NonStockAndKitchenItems)
{
    FixtureShop shop;
    auto counter = shop.openCounter();
    shop.dialogs.clearRecord();
    ASSERT_TRUE(sell(*counter, "COFFEE", "2"));
    EXPECT_EQ(shop.sold("COFFEE"), 0);
    const auto lines = counter->lines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].linkCode, "KITCH");
    EXPECT_TRUE(shop.dialogs.texts().contains("Ask: which milk?"));
}

TEST(AfterPosting, RefundTotalFollowsTheDocket)
{
    FixtureShop shop;
    auto counter = shop.openCounter();
    counter->bRefund = true;
    ASSERT_TRUE(sell(*counter, "SPECIAL", "1"));   // refund 8.00
    EXPECT_NEAR(counter->dTotRefund, -8.00, 1e-9);
    EXPECT_EQ(counter->dueText(), "-8.00");
    EXPECT_EQ(shop.inStock("SPECIAL"), 51);
    EXPECT_EQ(shop.sold("SPECIAL"), -1);
    EXPECT_TRUE(shop.purposes().contains("Refund"));
    counter->bRefund = false;
    ASSERT_TRUE(sell(*counter, "PLAIN", "4"));   // 10.00
    EXPECT_EQ(counter->dueText(), "2.00");
    EXPECT_EQ(counter->dTotRefund, 0);
}

// Regression: a negative quantity was posted as a plain sale line: it kept
// the GST of the entry before it (a -15.00 line written with +0.33 GST),
// needed no manager where a refund does, and wrote no refund to the
// security log.
TEST(AfterPosting, ANegativeQuantityHasItsOwnGstAndTheRefundsApprovalAndLog)
{
    const struct {
        const char* name;
        bool authReqd;
        bool managerApproves;
        bool posted;
    } cases[] = {
        {"NoApprovalRequired", false, false, true},
        {"ManagerApproves", true, true, true},
        {"ManagerRefuses", true, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ShopOptions options;
        options.settings = {{"AUTHREQD", c.authReqd ? 1 : 0}};
        FixtureShop shop(options);
        auto counter = shop.openCounter();   // cashier 101, level 3
        ASSERT_TRUE(sell(*counter, "PLAIN", "1"));
        shop.dialogs.clearRecord();
        const int logged = int(shop.securityLog().size());
        if (c.authReqd)
            shop.fakes.prompts.onSuspend(c.managerApproves ? typeUser("102", "mgr")
                                                           : FakeCounterPrompts::SuspendStep(
                                                                 [](pos::SuspendCheck&) { return false; }));
        EXPECT_EQ(sell(*counter, "SPECIAL", "-1"), c.posted);
        const auto lines = counter->lines();
        const QStringList newRows = shop.purposes().mid(logged);
        if (!c.posted) {
            EXPECT_EQ(lines.size(), 1u);
            EXPECT_TRUE(shop.dialogs.texts().contains(RefundText::NotAuthorised));
            EXPECT_TRUE(newRows.isEmpty()) << newRows.join(", ").toStdString();
            EXPECT_EQ(shop.inStock("SPECIAL"), 50);
            EXPECT_EQ(counter->dueText(), "2.50");
            continue;
        }
        ASSERT_EQ(lines.size(), 2u);
        EXPECT_NEAR(lines[1].netPrice, -8.00, 1e-9);
        EXPECT_NEAR(lines[1].gstAmt, -gstOf(8.00), 1e-9);
        EXPECT_NEAR(counter->records().header(counter->dCurrSlipNo)->gstAmt, gstOf(2.50) - gstOf(8.00), 1e-9);
        EXPECT_EQ(counter->dueText(), "-5.50");
        // As the refund key: the manager's approval, then the refund's rows.
        const QStringList expected = c.authReqd
                                         ? QStringList{"Authorising action.", RefundText::Approving, "Refund"}
                                         : QStringList{RefundText::Approving, "Refund"};
        EXPECT_EQ(newRows.join(", ").toStdString(), expected.join(", ").toStdString());
    }
}

TEST(AfterPosting, VoidingTheOnlyLineStartsANewDocket)
{
    FixtureShop shop;
    auto counter = shop.openCounter();
    ASSERT_TRUE(sell(*counter, "PLAIN", "3"));
    EXPECT_EQ(shop.inStock("PLAIN"), 97);
    const double first = counter->dCurrSlipNo;
    counter->entry().selectedLine = counter->lines().at(0);
    ASSERT_TRUE(counter->entry().voidSelectedLine());
    EXPECT_EQ(shop.inStock("PLAIN"), 100);
    EXPECT_EQ(shop.sold("PLAIN"), 0);
    EXPECT_FALSE(counter->records().header(first).has_value());
    EXPECT_NE(counter->dCurrSlipNo, first);
    EXPECT_EQ(counter->dueText(), "0.00");
    EXPECT_EQ(counter->dTotRefund, 0);
}

TEST(AfterPosting, PoleDisplayShowsTheLineAndTheTotal)
{
    FixtureShop shop;
    auto counter = shop.openCounter();
    counter->bLineDispOk = true;
    shop.fakes.display.calls.clear();
    ASSERT_TRUE(sell(*counter, "SPECIAL", "2"));
    EXPECT_TRUE(shop.fakes.display.calls.contains("text 1,0 Sale price $16.00"));
    EXPECT_TRUE(shop.fakes.display.calls.contains("text 0,0 Total due: $16.00"));
}

// Mend: the counters are moved from the row as stored when the line posts,
// so a sale on another lane in the meantime is not lost.
TEST(AfterPosting, TwoLanesSellingOneItemLoseNoCount)
{
    FixtureShop shop;
    auto laneA = shop.openCounter();
    auto laneB = shop.openCounter();
    laneA->entry().MatCodeEditChange("PLAIN");   // lane A has read the item
    ASSERT_TRUE(sell(*laneB, "PLAIN", "2"));
    laneA->entry().setNoUnitsText("3");
    ASSERT_TRUE(laneA->entry().UpDateEntry());
    EXPECT_EQ(shop.inStock("PLAIN"), 95);
    EXPECT_EQ(shop.sold("PLAIN"), 5);
}

// Mend: a line whose stock counters fail is taken back, so trying again
// does not write a second line.
TEST(AfterPosting, FailedStockUpdateTakesTheLineBack)
{
    FixtureShop shop;
    auto counter = shop.openCounter();
    ASSERT_TRUE(sell(*counter, "PLAIN", "1"));
    SaleEntry& e = counter->entry();
    e.MatCodeEditChange("PLAIN");
    e.setNoUnitsText("2");
    {
        data::Table t;   // another lane renames the item meanwhile
        t.open(shop.dataDir, "Materials.DBF");
        ASSERT_TRUE(t.locate({"MATCODE"}, {"PLAIN"}));
        t.edit();
        t.field("MATCODECOY").setString("GONE-1");
        t.post();
    }
    shop.dialogs.answer(platform::Answer::No, EntryText::TryAgain);
    EXPECT_FALSE(e.UpDateEntry());
    const auto lines = counter->lines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].noItems, 1);
    EXPECT_NEAR(lines[0].netPrice, 2.50, 1e-9);
    EXPECT_NEAR(counter->records().header(counter->dCurrSlipNo)->netAmt, 2.50, 1e-9);
    EXPECT_EQ(shop.sold("PLAIN"), 1);
}

// Mend: a header that cannot be written is reported, and the line and the
// counters are taken back.
TEST(AfterPosting, FailedHeaderWriteIsReported)
{
    FixtureShop shop;
    auto counter = shop.openCounter();
    SaleEntry& e = counter->entry();
    e.MatCodeEditChange("PLAIN");
    e.setNoUnitsText("2");
    {
        data::Table t;
        t.open(shop.dataDir, "CshSales.dbf");
        ASSERT_TRUE(t.locate({"SLIPCOY"}, {docketKey(counter->dCurrSlipNo, 1)}));
        t.deleteRecord();
    }
    shop.dialogs.clearRecord();
    shop.dialogs.answer(platform::Answer::Yes, EntryText::TryAgain);
    shop.dialogs.answer(platform::Answer::No, EntryText::TryAgain);
    EXPECT_FALSE(e.UpDateEntry());
    EXPECT_TRUE(shop.dialogs.texts().at(0).startsWith(PostingText::SomethingWrong));
    EXPECT_TRUE(counter->lines().empty());
    EXPECT_EQ(shop.inStock("PLAIN"), 100);
    EXPECT_EQ(shop.sold("PLAIN"), 0);
}

// The item's counters move on the row that holds the item when the entry
// is posted, as it stands then: another writer's counts between the
// look-up and the posting kept, a row deleted and the item added again
// found anew, and an item gone altogether refused with nothing written.
TEST(AfterPosting, CountersMoveOnTheItemRowAsItStandsWhenPosted)
{
    struct Case {
        const char* name;
        std::function<void(const QString& dataDir)> meanwhile;
        bool posted;
        double sold;      // ITEMSOLD of the item's live row afterwards
        double inStock;   // NOITEMS of it
    };
    const auto onPlain = [](const QString& dataDir, const std::function<void(data::Table&)>& act) {
        data::Table t;
        t.open(dataDir, "Materials.DBF");
        ASSERT_TRUE(t.locate({"MATCODE"}, {"PLAIN"}));
        act(t);
    };
    const std::vector<Case> cases = {
        {"untouched", [](const QString&) {}, true, 2, 98},
        {"counted meanwhile",
         [&](const QString& dir) {
             onPlain(dir, [](data::Table& t) {
                 t.editRow([](data::Table& r) {
                     r.field("ITEMSOLD").setFloat(5);
                     r.field("NOITEMS").setFloat(90);
                 });
             });
         },
         true, 7, 88},
        {"added again",
         [&](const QString& dir) {
             onPlain(dir, [](data::Table& t) { t.deleteRecord(); });
             data::Table t;
             t.open(dir, "Materials.DBF");
             t.append();
             t.field("MATCODE").setString("PLAIN");
             t.field("MATCODECOY").setString("PLAIN-1");
             t.field("COYCODE").setInteger(1);
             t.field("MATACTIVE").setInteger(1);
             t.field("MATDESC").setString("Plain loaf");
             t.field("MATPRICE").setFloat(2.50);
             t.field("ITEMSOLD").setFloat(10);
             t.field("NOITEMS").setFloat(50);
             t.post();
         },
         true, 12, 48},
        {"gone", [&](const QString& dir) { onPlain(dir, [](data::Table& t) { t.deleteRecord(); }); }, false, -1, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FixtureShop shop;
        auto counter = shop.openCounter();
        SaleEntry& e = counter->entry();
        e.MatCodeEditChange("PLAIN");
        e.setNoUnitsText("2");
        c.meanwhile(shop.dataDir);
        if (!c.posted)
            shop.dialogs.answer(platform::Answer::No, EntryText::TryAgain);
        EXPECT_EQ(e.UpDateEntry(), c.posted);
        EXPECT_EQ(counter->lines().size(), c.posted ? 1u : 0u);
        EXPECT_EQ(shop.sold("PLAIN"), c.sold);
        EXPECT_EQ(shop.inStock("PLAIN"), c.inStock);
    }
}

// Two lanes, each a process of its own, selling the same item at the same
// time: every unit each sold is counted on the item's row, none lost to the
// other lane's write in between.  After a few sales at the counter each
// lane moves the counters many times more, so that the two writes meet.
TEST(AfterPosting, TwoLanesSellingOneItemAtOnceCountEveryUnit)
{
    constexpr int kSales = 5;
    constexpr int kMoves = 1000;
    FixtureShop shop;
    const double sold = shop.sold("PLAIN");
    const double inStock = shop.inStock("PLAIN");
    int go[2];
    ASSERT_EQ(pipe(go), 0);
    std::vector<pid_t> pids;
    for (int lane = 0; lane < 2; ++lane) {
        const pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            alarm(120);
            ::close(go[1]);
            int rc = 3;
            char ch;
            if (::read(go[0], &ch, 1) == 1) {
                try {
                    auto counter = shop.openCounter();
                    rc = 0;
                    for (int i = 0; i < kSales && rc == 0; ++i)
                        if (!sell(*counter, "PLAIN", lane == 0 ? "1" : "2"))
                            rc = 1;
                    const std::optional<StockItem> item = ItemLookup(shop.dataDir, 1).byCode("PLAIN");
                    if (!item)
                        rc = 4;
                    for (int i = 0; i < kMoves && rc == 0; ++i)
                        counter->entry().posting().moveCounters(*item, 1);
                } catch (...) {
                    rc = 2;
                }
            }
            _exit(rc);
        }
        pids.push_back(pid);
    }
    ::close(go[0]);
    ASSERT_EQ(::write(go[1], "gg", 2), 2);
    ::close(go[1]);
    for (const pid_t pid : pids) {
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 0);
    }
    const double units = 3 * kSales + 2 * kMoves;
    EXPECT_EQ(shop.sold("PLAIN"), sold + units);
    EXPECT_EQ(shop.inStock("PLAIN"), inStock - units);
}

// Mend: a code that starts a longer one waits for Enter or a pause; the
// scanner's whole code is sold, not the short item on the way.
TEST(AutomaticEntry, CodeThatStartsALongerOneWaits)
{
    FixtureShop shop(ShopOptions::automaticEntry());
    auto counter = shop.openCounter();
    SaleEntry& e = counter->entry();
    const QString scanned = "1234567890123";
    for (int n = 1; n <= scanned.size(); ++n)
        e.MatCodeEditChange(scanned.left(n));
    auto lines = counter->lines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].matCode, "FULLCODE");

    e.MatCodeEditChange("1");
    e.MatCodeEditChange("12");
    EXPECT_TRUE(e.waitingForCodeEnd());
    EXPECT_EQ(counter->lines().size(), 1u);
    shop.clock.advance(SaleEntry::kPauseMs - 1);
    EXPECT_EQ(counter->lines().size(), 1u);
    shop.clock.advance(1);
    lines = counter->lines();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[1].matCode, "12");

    e.MatCodeEditChange("12");
    e.codeEntered();
    EXPECT_EQ(counter->lines().at(1).noItems, 2);
}

// Mend: a discontinued item with a price shows its message in automatic
// mode too and waits for the cashier.
TEST(AutomaticEntry, DiscontinuedItemShowsItsMessage)
{
    FixtureShop shop(ShopOptions::automaticEntry());
    auto counter = shop.openCounter();
    shop.dialogs.clearRecord();
    counter->entry().MatCodeEditChange("OLD");
    EXPECT_TRUE(shop.dialogs.texts().contains("This item has been discontinued!"));
    EXPECT_TRUE(counter->lines().empty());
    EXPECT_TRUE(counter->entry().bValidCode);
    EXPECT_TRUE(counter->entry().UpDateEntry());
    EXPECT_EQ(counter->lines().size(), 1u);
}

TEST(AutomaticEntry, ZeroPriceSwitchesToManual)
{
    FixtureShop shop(ShopOptions::automaticEntry());
    auto counter = shop.openCounter();
    counter->entry().MatCodeEditChange("FREEBIE");
    EXPECT_EQ(counter->entry().unitPriceText, "0.00");
    EXPECT_TRUE(counter->entry().bOverRide);
    EXPECT_TRUE(counter->lines().empty());
}

// Mend: the savings grow once per accepted line, not at every recalculation.
TEST(SaleEntry, SavingsGrowOncePerAcceptedLine)
{
    FixtureShop shop;
    auto counter = shop.openCounter();
    SaleEntry& e = counter->entry();
    e.MatCodeEditChange("SPECIAL");
    for (const QString q : {"1", "2", "3"})
        e.setNoUnitsText(q);
    EXPECT_EQ(e.dFullSale, 0);
    ASSERT_TRUE(e.UpDateEntry());
    EXPECT_NEAR(e.dFullSale, 30.00, 1e-9);
    EXPECT_NEAR(e.dActTot, 24.00, 1e-9);
}

// Mend: text that is not a number is refused with a message.
TEST(SaleEntry, NonNumericQuantityOrPriceIsRefused)
{
    FixtureShop shop;
    auto counter = shop.openCounter();
    SaleEntry& e = counter->entry();
    e.MatCodeEditChange("PLAIN");
    e.setNoUnitsText("2");
    EXPECT_NEAR(e.dCharge, 5.00, 1e-9);
    shop.dialogs.clearRecord();
    e.setNoUnitsText("2x");
    e.setUnitPriceText("abc");
    EXPECT_EQ(shop.dialogs.texts(), (QStringList{EntryText::QuantityNotNumber, EntryText::PriceNotNumber}));
    EXPECT_NEAR(e.dCharge, 5.00, 1e-9);
}

TEST(SpecialLines, PayOutAndCashOut)
{
    FixtureShop shop;
    auto counter = shop.openCounter();
    SaleEntry& e = counter->entry();
    e.bPayment = true;
    e.bEditing = true;   // a pay-out is entered as a change
    e.MatCodeEditChange("EXPENSE");
    e.sPayOutReason = "Milk";
    e.dCharge = 20.00;
    ASSERT_TRUE(e.PostEntries(false));
    auto lines = counter->lines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].matCode, "EXPENSE");
    EXPECT_EQ(lines[0].saleDesc, "Milk");
    EXPECT_EQ(lines[0].netPrice, 20.00);
    EXPECT_EQ(lines[0].cashOut, 0);
    EXPECT_EQ(lines[0].noItems, 0);
    EXPECT_EQ(lines[0].gstAmt, 0);
    EXPECT_EQ(e.dPayment, 20.00);
    EXPECT_EQ(counter->dueText(), "0.00");
    auto header = counter->records().header(counter->dCurrSlipNo);
    EXPECT_EQ(header->netAmt, 0);
    EXPECT_EQ(header->cashOut, 0);

    e.bPayment = e.bEditing = false;
    e.bCashOut = true;
    e.dCharge = 30.00;
    ASSERT_TRUE(e.PostEntries(true));
    lines = counter->lines();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[1].matCode, "CASH OUT");
    EXPECT_EQ(lines[1].saleDesc, "Cash out.");
    EXPECT_EQ(lines[1].netPrice, 30.00);
    EXPECT_EQ(lines[1].cashOut, 30.00);
    header = counter->records().header(counter->dCurrSlipNo);
    EXPECT_EQ(header->netAmt, 30.00);
    EXPECT_EQ(header->cashOut, 30.00);
    EXPECT_EQ(counter->dCashOut, 30.00);
    EXPECT_EQ(shop.sold("PLAIN"), 0);

    e.bCashOut = false;
    e.selectedLine = lines[1];
    ASSERT_TRUE(e.voidSelectedLine());
    header = counter->records().header(counter->dCurrSlipNo);
    EXPECT_EQ(header->netAmt, 0);
    EXPECT_EQ(header->cashOut, 0);
}

TEST(AfterPosting, ChangingALineMovesCountersByTheDifference)
{
    FixtureShop shop;
    auto counter = shop.openCounter();
    ASSERT_TRUE(sell(*counter, "PLAIN", "3"));
    SaleEntry& e = counter->entry();
    e.bEditing = true;
    e.selectedLine = counter->lines().at(0);
    e.MatCodeEditChange("PLAIN");
    e.setNoUnitsText("5");
    ASSERT_TRUE(e.PostEntries(false));
    const auto lines = counter->lines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].noItems, 5);
    EXPECT_NEAR(lines[0].netPrice, 12.50, 1e-9);
    EXPECT_EQ(shop.sold("PLAIN"), 5);
    EXPECT_EQ(shop.inStock("PLAIN"), 95);
    EXPECT_EQ(counter->dueText(), "12.50");
    EXPECT_NEAR(counter->records().header(counter->dCurrSlipNo)->gstAmt, gstOf(12.50), 1e-9);
}

// The lookup keeps its tables open for the shift: an item another lane adds
// or changes later is still seen.
TEST(ItemLookup, SeesItemsAddedAndChangedLater)
{
    FixtureShop shop;
    ItemLookup lookup(shop.dataDir, 1);
    ASSERT_TRUE(lookup.find("PLAIN"));
    EXPECT_FALSE(lookup.find("NEWONE"));
    shop.addItem({{"MATCODE", "NEWONE"}, {"MATDESC", "Added later"}, {"BARCODE", "555"}, {"MATPRICE", 1.0}});
    {
        data::Table t;
        t.open(shop.dataDir, "Materials.DBF");
        ASSERT_TRUE(t.locate({"MATCODE"}, {"PLAIN"}));
        t.edit();
        t.field("MATPRICE").setFloat(2.75);
        t.post();
    }
    auto added = lookup.find("555");
    ASSERT_TRUE(added);
    EXPECT_EQ(added->item.matDesc, "Added later");
    EXPECT_EQ(lookup.find("PLAIN")->item.matPrice, 2.75);
}

} // namespace sale_entry_test
