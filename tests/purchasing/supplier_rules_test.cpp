// A supplier's replenishment rules: the boxes' checks, one item or every
// item written in locked steps, and the replenishment report's listing.
#include "data/LaneProcesses.h"
#include "order_shop_fixture.h"
#include "purchasing/PurchasingPrintouts.h"
#include "purchasing/SupplierReplenishRules.h"
#include "report/ReportExport.h"
#include "report/ReportLayout.h"
#include "support/FakePrinters.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace supplier_rules_test {

using namespace brindle;
using namespace brindle::purchasing;
using brindle::testing::PurchasingShop;

// ACME's items of company 1 (besides the fixture's), and others that no
// ACME rule may touch.
struct RulesShop {
    // R1 starts with a rule already set: replenished, minimum 5, maximum 10. R2 and R3 have none,
    // so a write to them shows at once. Company 2 has an item with the same code and supplier as
    // R1, which tells whether the company is checked as well.
    RulesShop()
    {
        // The shop returns the item's record number. It is kept to compare with the listing, and
        // that of Beta's item is kept to attempt a save to it.
        first = shop.item(1, "R1", "First rule", "FRUIT", 2, 1.25, {{"SUPPCODE", "ACME"}, {"ITEMWARN", 5.0},
                                                                    {"TOTAL_ORD", 10.0}, {"AUTOLOAD", 1}});
        shop.item(1, "R2", "Second rule", "FRUIT", 0, 3.00, {{"SUPPCODE", "ACME"}});
        shop.item(1, "R3", "Third rule", "FRUIT", 1, 2.00, {{"SUPPCODE", "ACME"}});
        beta = shop.item(1, "B1", "Beta's", "FRUIT", 0, 1.00, {{"SUPPCODE", "BETA"}});
        shop.item(2, "R1", "Other company's", "TOOLS", 0, 1.00, {{"SUPPCODE", "ACME"}});
    }
    // Reads the three fields of a rule in the order in which ReplenishRule is filled: switched on,
    // minimum, maximum. ITEMWARN holds the minimum and TOTAL_ORD the maximum.
    QVariantList rule(int coy, const QString& code) const
    {
        return {shop.itemValue(coy, code, "AUTOLOAD"), shop.itemValue(coy, code, "ITEMWARN"),
                shop.itemValue(coy, code, "TOTAL_ORD")};
    }
    // The record numbers are declared after the shop and start at 0; the constructor body fills
    // them once the shop is there to take items.
    PurchasingShop shop;
    uint32_t first = 0;
    uint32_t beta = 0;
};

TEST(SupplierRules, BoxesAreCheckedInTheScreensOrder)
{
    // The caller supplies the message for text that is not a number, while the other refusals have
    // fixed messages.
    const QString failed = SupplierRulesText::OneNotSaved;
    struct Case {
        bool on;
        const char* minimum;
        const char* maximum;
        QString message;   // empty: accepted
    };
    // The minimum is judged before the maximum: with both boxes blank the message is about the
    // minimum. A blank, zero or negative maximum gives one and the same message, whereas a blank
    // minimum and one not above 0 are told apart.
    const Case cases[] = {
        {true, "", "10", SupplierRulesText::NoMinimum},
        {true, "  ", "", SupplierRulesText::NoMinimum},
        {true, "0", "10", SupplierRulesText::MinimumNotAbove0},
        {true, "-2", "", SupplierRulesText::MinimumNotAbove0},
        {true, "5", "", SupplierRulesText::NoMaximum},
        {true, "5", "0", SupplierRulesText::NoMaximum},
        {true, "5", "-1", SupplierRulesText::NoMaximum},
        {true, "abc", "10", failed},
        {true, "5", "ten", failed},
        {true, "5", "10", {}},
        {true, " 2.5 ", "7.5", {}},
        {false, "0", "0", {}},       // switched off: no level is asked for
        {false, "", "4", failed},    // but what is written must be a number
    };
    for (const Case& c : cases) {
        // The rule starts with values that no accepted case contains, so a field left unwritten
        // fails the comparison below.
        ReplenishRule rule{true, -9, -9};
        EXPECT_EQ(readReplenishRule(c.on, c.minimum, c.maximum, failed, &rule), c.message)
            << c.on << " '" << c.minimum << "' '" << c.maximum << "'";
        // The contents of the rule are checked for accepted input alone; after a refusal nothing
        // is claimed about them.
        if (c.message.isEmpty()) {
            EXPECT_EQ(rule.autoReplenish, c.on);
            // Blanks are trimmed before reading, so " 2.5 " counts as 2.5.
            EXPECT_EQ(rule.minimum, QString(c.minimum).trimmed().toDouble());
            EXPECT_EQ(rule.maximum, QString(c.maximum).trimmed().toDouble());
        }
    }
}

TEST(SupplierRules, ListAndSaveTouchOnlyTheSuppliersItemsOfTheCompany)
{
    RulesShop s;
    // The supplier code is given with blanks around it and must still match the items stored under
    // ACME.
    SupplierReplenishRules rules(s.shop.dataDir(), 1, " ACME ");
    const std::vector<SupplierRuleItem> items = rules.items();
    ASSERT_EQ(items.size(), 3u);
    EXPECT_EQ(items[0].matCode, "R1");
    // The record number in the listing is the one that saveItem takes, so it must be the number
    // the item was created with.
    EXPECT_EQ(items[0].recNo, s.first);
    EXPECT_TRUE(items[0].autoReplenish);
    EXPECT_EQ(items[0].itemWarn, 5.0);
    EXPECT_EQ(items[0].totalOrd, 10.0);
    EXPECT_EQ(items[2].matDesc, "Third rule");

    // One item: the second only.
    ASSERT_TRUE(rules.saveItem(items[1].recNo, {true, 3, 12}).ok);
    EXPECT_EQ(s.rule(1, "R2"), (QVariantList{1, 3.0, 12.0}));
    EXPECT_EQ(s.rule(1, "R3"), (QVariantList{0, 0.0, 0.0}));
    // An item of another supplier, or a record not there, is refused.
    EXPECT_FALSE(rules.saveItem(s.beta, {true, 1, 1}).ok);
    EXPECT_EQ(s.rule(1, "B1"), (QVariantList{0, 0.0, 0.0}));
    EXPECT_FALSE(rules.saveItem(9999, {true, 1, 1}).ok);

    // All: every ACME item of company 1, switched off.
    const RuleSaveOutcome all = rules.saveAll({false, 1, 2});
    ASSERT_TRUE(all.ok) << all.failure.toStdString();
    EXPECT_EQ(all.written, 3);
    for (const char* code : {"R1", "R2", "R3"})
        EXPECT_EQ(s.rule(1, code), (QVariantList{0, 1.0, 2.0})) << code;
    EXPECT_EQ(s.rule(1, "B1"), (QVariantList{0, 0.0, 0.0}));
    // The item of company 2 has ACME as its supplier too, so it is the company that keeps it out.
    EXPECT_EQ(s.rule(2, "R1"), (QVariantList{0, 0.0, 0.0}));
}

TEST(SupplierRules, ItemMovedToAnotherSupplierMeanwhileIsNotWritten)
{
    RulesShop s;
    SupplierReplenishRules rules(s.shop.dataDir(), 1, "ACME");
    // The listing is read before the supplier changes, so it still shows R2 as an item of ACME
    // when the save comes.
    const std::vector<SupplierRuleItem> items = rules.items();
    data::Table t;
    t.open(s.shop.dataDir(), "Materials.DBF");
    t.goTo(items[1].recNo);
    t.edit();
    t.field("SUPPCODE").setString("BETA");
    // The change has to be posted before the save below, so that the save meets the new supplier
    // and not an open edit.
    t.post();
    // The save checks the supplier again in the record itself. Relying on the earlier listing
    // would put ACME's rule on an item that is now BETA's.
    const RuleSaveOutcome r = rules.saveItem(items[1].recNo, {true, 4, 8});
    EXPECT_FALSE(r.ok);
    EXPECT_TRUE(r.failure.contains("R2")) << r.failure.toStdString();
    EXPECT_EQ(s.rule(1, "R2"), (QVariantList{0, 0.0, 0.0}));
}

TEST(SupplierRules, ApplyToAllStopsAtAnItemHeldByAnotherLane)
{
    RulesShop s;
    SupplierReplenishRules rules(s.shop.dataDir(), 1, "ACME");
    // A short wait for locks, so that the held item is given up quickly.
    rules.setLockWait(50);
    // Declared outside the block because the outcome is checked after the other lane has let go of
    // the item.
    RuleSaveOutcome r;
    {
        brindle::testing::ItemHeldElsewhere held(s.shop.dataDir(), "R2-1");
        r = rules.saveAll({true, 6, 9});
        EXPECT_EQ(held.release(), "done");
    }
    EXPECT_FALSE(r.ok);
    EXPECT_FALSE(r.failure.isEmpty());
    // Items are written one by one in the order R1, R2, R3. R1 was finished before the stop and
    // keeps its new rule; a failed save is not undone as a whole, and the count tells how far it
    // came.
    EXPECT_EQ(r.written, 1);
    EXPECT_EQ(s.rule(1, "R1"), (QVariantList{1, 6.0, 9.0}));
    EXPECT_EQ(s.rule(1, "R2"), (QVariantList{0, 0.0, 0.0}));   // its edit cancelled
    EXPECT_EQ(s.rule(1, "R3"), (QVariantList{0, 0.0, 0.0}));   // never reached
    // The lock gone, the same save goes through.
    EXPECT_TRUE(rules.saveAll({true, 6, 9}).ok);
    EXPECT_EQ(s.rule(1, "R3"), (QVariantList{1, 6.0, 9.0}));
}

// The report's items:  supplier  on hand  min  max  buy   auto  active
//   A1                   BETA      2        5    10   1.25  1     1      listed, 12.50
//   A2                   ACME      5        5    0    3.00  1     1      listed (no maximum), 0.00
//   A3                   ACME      1        4    3    2.25  1     1      listed, 6.75
//   NOMIN                ACME      0        0    5    1.00  1     1      not (no minimum)
//   ABOVE                ACME      6        5    5    1.00  1     1      not (above the minimum)
//   OFF, OLD             ACME      0        5    5    1.00  0 / 1 1 / 0  not
//   LOOSE                (none)    0        5    5    1.00  1     1      not (no supplier)
//   company 2's A1       ACME      0        5    5    1.00  1     1      not (other company)
struct ReportShop {
    // These items are added to those the shop already has. None of the shop's own may turn up in
    // the report, since the tests expect exactly A1, A2 and A3.
    ReportShop()
    {
        due(1, "A1", "BETA", 2, 5, 10, 1.25);
        due(1, "A2", "ACME", 5, 5, 0, 3.00);
        due(1, "A3", "ACME", 1, 4, 3, 2.25);
        due(1, "NOMIN", "ACME", 0, 0, 5, 1.00);
        due(1, "ABOVE", "ACME", 6, 5, 5, 1.00);
        due(1, "OFF", "ACME", 0, 5, 5, 1.00, 0);
        due(1, "OLD", "ACME", 0, 5, 5, 1.00, 1, 0);
        due(1, "LOOSE", "", 0, 5, 5, 1.00);
        due(2, "A1", "ACME", 0, 5, 5, 1.00);
    }
    // Adds one item with its rule. The switch and the active flag default to 1, so a call names
    // them just where the item is to be left out because of one of them.
    void due(int coy, const QString& code, const QString& supp, double onHand, double min, double max, double buy,
             int autoLoad = 1, int active = 1)
    {
        shop.item(coy, code, code + " desc", "FRUIT", onHand, buy,
                  {{"SUPPCODE", supp}, {"ITEMWARN", min}, {"TOTAL_ORD", max}, {"AUTOLOAD", autoLoad},
                   {"MATACTIVE", active}});
    }
    PurchasingShop shop;
};

TEST(ReplenishmentReport, ListsDueItemsBySupplierWithTheirDefaultCost)
{
    ReportShop s;
    const std::vector<ReplenishReportSupplier> due = replenishmentDue(s.shop.dataDir(), 1);
    ASSERT_EQ(due.size(), 2u);
    // The groups are sorted by supplier code: ACME comes first although BETA's item was created
    // before its own.
    EXPECT_EQ(due[0].suppCode, "ACME");
    EXPECT_EQ(due[0].suppName, "Acme Wholesale");
    ASSERT_EQ(due[0].lines.size(), 2u);
    EXPECT_EQ(due[0].lines[0].matCode, "A2");
    // A2 is due because 5 on hand equals its minimum of 5. Without a maximum there is no quantity
    // to suggest, so it is listed at a cost of 0.
    EXPECT_EQ(due[0].lines[0].cost, 0.0);
    EXPECT_EQ(due[0].lines[1].matCode, "A3");
    // The suggested order is the whole maximum, and the stock on hand is not taken off: 3 x 2.25 =
    // 6.75, not 2 x 2.25 = 4.50. In the same way A1 costs 10 x 1.25 = 12.50.
    EXPECT_EQ(due[0].lines[1].cost, 6.75);
    EXPECT_EQ(due[0].total, 6.75);
    EXPECT_EQ(due[1].suppCode, "BETA");
    EXPECT_EQ(due[1].suppName, "Beta Foods");
    ASSERT_EQ(due[1].lines.size(), 1u);
    EXPECT_EQ(due[1].total, 12.5);
}

TEST(ReplenishmentReport, PrintsSupplierGroupsTheirTotalsAndTheGrandTotal)
{
    ReportShop s;
    report::Report r = replenishmentReport(s.shop.dataDir(), 1);
    EXPECT_EQ(r.title, "Replenishment report");
    // The directory and the PDF in it are removed when the test ends, so the text has to be read
    // before that.
    QTemporaryDir dir;
    const QString path = dir.filePath("due.pdf");
    QString error;
    ASSERT_TRUE(report::exportReport(report::layoutReport(r), path, report::ExportFormat::Pdf, &error))
        << error.toStdString();
    // Runs of blanks and line breaks become single blanks, so the cells of a printed row can be
    // searched as one phrase whatever the column spacing.
    const QString text = brindle::testing::pdfFileText(path).simplified();
    // The order number printed for A3 is its maximum, 3.00. The last line adds up the two groups:
    // 6.75 + 12.50 = 19.25.
    for (const char* expected :
         {"Stock replenishment report : Where stock level is less than, or equal to, defined minimum stocking level.",
          "Supplier : ACME Acme Wholesale", "Stock code Description Buy price Default order no. Default cost",
          "A2 A2 desc 3.00 0.00 0.00", "A3 A3 desc 2.25 3.00 6.75",
          "Default total order value for this supplier: 6.75", "Supplier : BETA Beta Foods",
          "A1 A1 desc 1.25 10.00 12.50", "Default total order value for this supplier: 12.50",
          "Total default order value to replenish all items : 19.25"})
        EXPECT_TRUE(text.contains(expected)) << expected << "\n" << text.toStdString();
    // The search is case-sensitive and covers the whole text, so these codes must not occur in a
    // heading or a description either.
    for (const char* absent : {"NOMIN", "ABOVE", "OFF", "OLD", "LOOSE"})
        EXPECT_FALSE(text.contains(absent)) << absent;
    // ACME's group prints before BETA's.
    EXPECT_LT(text.indexOf("Acme Wholesale"), text.indexOf("Beta Foods"));
}

} // namespace supplier_rules_test
