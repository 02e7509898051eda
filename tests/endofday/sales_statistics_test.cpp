// The sales statistics: cash statistics over a fixture month (live and
// library twins), the invoiced statistics over a few invoices, the shares
// when a period total is zero, and which form the dialog's choices make.
#include "day_fixture.h"

#include "data/catalogue/Catalogue.h"
#include "data/sql/Connection.h"
#include "endofday/ReportFrame.h"
#include "endofday/SalesStatistics.h"

#include <gtest/gtest.h>

using namespace brindle;
using namespace brindle::endofday;
using brindle::testing::TestDay;

namespace sales_statistics_test {

void statsLine(TestDay& day, const char* table, int coy, int slip, const char* code, double noItems, double net,
               const QDate& date, const char* cliCode = "")
{
    day.insert(table, {{"COYCODE", coy},
                       {"SLIPNO", slip},
                       {"MATCODE", code},
                       {"NOITEMS", noItems},
                       {"NETPRICE", net},
                       {"SALEDATE", date},
                       {"CLICODE", cliCode}});
}

QDate march(int day) { return QDate(2024, 3, day); }

// March 2024 of company 1, the same rows in the live and the library lines:
// apples sold, refunded, sold on a customer account and on the last day; a
// discontinued can; a pay-out, a cash-out and a code that is no item; a line
// after the month and one of company 2.  February holds a sale and its refund.
struct StatsMonth : TestDay {
    StatsMonth()
    {
        data::createCatalogueTable(dataDir, *data::schema::findTable("RSalesDet.dbf"), false);
        insert("Materials.DBF", {{"COYCODE", 1}, {"MATCODE", "APPLE"}, {"MATDESC", "Apples"}, {"MATACTIVE", 1}});
        insert("Materials.DBF", {{"COYCODE", 1}, {"MATCODE", "OLDCAN"}, {"MATDESC", "Old can"}, {"MATACTIVE", 0}});
        for (const char* t : {"SalesDet.dbf", "RSalesDet.dbf"}) {
            statsLine(*this, t, 1, 11, "APPLE", 2, 6.0, march(1));
            statsLine(*this, t, 1, 12, "APPLE", 1, -3.0, march(4));           // refund
            statsLine(*this, t, 1, 13, "APPLE", 5, 15.0, march(6), "SMITH");  // customer account
            statsLine(*this, t, 1, 14, "OLDCAN", 1, 2.5, march(8));
            statsLine(*this, t, 1, 15, "EXPENSE", 1, 20.0, march(9));         // pay-out
            statsLine(*this, t, 1, 15, "CASH OUT", 1, 0.0, march(9));
            statsLine(*this, t, 1, 16, "ZZNOTITEM", 1, 4.0, march(12));
            statsLine(*this, t, 1, 17, "APPLE", 1, 3.0, march(31));           // the last day
            statsLine(*this, t, 1, 18, "APPLE", 9, 27.0, QDate(2024, 4, 1));  // after the month
            statsLine(*this, t, 2, 19, "APPLE", 4, 12.0, march(3));           // company 2
            statsLine(*this, t, 1, 20, "APPLE", 1, 3.0, QDate(2024, 2, 10));
            statsLine(*this, t, 1, 21, "APPLE", 1, -3.0, QDate(2024, 2, 11));
        }
    }
};

struct StatsGroupCase {
    const char* code;
    const char* description;
    const char* status;
    const char* count;
    const char* value;
    const char* countShare;
    const char* valueShare;
};

TEST(CashStatistics, EachCashFormOverTheFixtureMonth)
{
    // Period: 4 items, 12.50, the refunded apple taken off as the item
    // footers take it off (it once counted as a fifth and sixth item sold).
    // APPLE: 2 - 1 + 1 items, 6.00; the customer account line, the pay-out
    // and the cash-out are left out everywhere.
    const std::vector<StatsGroupCase> live = {{"APPLE", "Apples", "Active.", "2.00", "6.00", "50.00", "48.00"},
                                              {"OLDCAN", "Old can", "Discontinued.", "1.00", "2.50", "25.00", "20.00"},
                                              {"ZZNOTITEM", "", "Discontinued.", "1.00", "4.00", "25.00", "32.00"}};
    std::vector<StatsGroupCase> noStatus = live;
    for (auto& c : noStatus)
        c.status = "";
    const struct {
        const char* form;
        const std::vector<StatsGroupCase>* groups;
        int lines;
    } cases[] = {{"TSalesStatsAllForm", &live, 5},
                 {"TSalesStatsAllSumForm", &live, 0},
                 {"TLibSalesStatsAllForm", &noStatus, 5},   // the library detail has no status line
                 {"TLibSalesStatsAllSumForm", &live, 0}};
    StatsMonth day;
    data::sql::Connection db(day.dataDir);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.form);
        int progressed = 0;
        const SalesStatsData d =
            readSalesStats(db, salesStatsForm(c.form), {1, march(1), march(31)}, [&](int n) { progressed = n; });
        EXPECT_DOUBLE_EQ(d.totalCount, 4);
        EXPECT_DOUBLE_EQ(d.totalValue, 12.5);
        ASSERT_EQ(d.groups.size(), c.groups->size());
        EXPECT_EQ(progressed, int(d.groups.size()));
        int lines = 0;
        for (size_t i = 0; i < d.groups.size(); ++i) {
            const SalesStatsGroup& g = d.groups[i];
            const StatsGroupCase& e = (*c.groups)[i];
            EXPECT_EQ(g.code, e.code);
            EXPECT_EQ(g.description, e.description);
            EXPECT_EQ(g.status, e.status);
            EXPECT_EQ(reportAmount(g.footCount), e.count) << e.code;
            EXPECT_EQ(reportAmount(g.footValue), e.value) << e.code;
            EXPECT_EQ(reportAmount(g.countPercent), e.countShare) << e.code;
            EXPECT_EQ(reportAmount(g.valuePercent), e.valueShare) << e.code;
            lines += int(g.lines.size());
        }
        EXPECT_EQ(lines, c.lines);
        const report::PageList pages = layOutSalesStats(d);
        const QStringList texts = pages.allTexts();
        EXPECT_TRUE(texts.contains("Sales analysis for :  Corner Shop"));
        EXPECT_TRUE(texts.contains("Sales between : 1 March 2024 and 31 March 2024"));
        EXPECT_TRUE(texts.contains(StatsText::CashTotals));
        EXPECT_TRUE(texts.contains("12.50"));
        EXPECT_FALSE(texts.contains("EXPENSE"));
        EXPECT_FALSE(texts.contains("CASH OUT"));
        EXPECT_EQ(pages.bandCount("line"), c.lines);
        EXPECT_EQ(pages.bandCount("itemStatus"), c.groups == &live ? 3 : 0);
    }
}

TEST(CashStatistics, DetailPrintsTheRefundLineNegated)
{
    StatsMonth day;
    data::sql::Connection db(day.dataDir);
    const SalesStatsData d = readSalesStats(db, salesStatsForm("TSalesStatsAllForm"), {1, march(1), march(31)});
    ASSERT_FALSE(d.groups.empty());
    const std::vector<SalesStatsLine>& apple = d.groups[0].lines;
    ASSERT_EQ(apple.size(), 3u);
    EXPECT_EQ(apple[1].ref, "12");
    EXPECT_EQ(apple[1].date, march(4));
    EXPECT_DOUBLE_EQ(apple[1].count, -1);
    EXPECT_DOUBLE_EQ(apple[1].value, -3);
    EXPECT_EQ(apple[2].date, march(31));
    const QStringList texts = layOutSalesStats(d).allTexts();
    EXPECT_TRUE(texts.contains("-1.00"));
    EXPECT_TRUE(texts.contains("Receipt"));
    EXPECT_TRUE(texts.contains(StatsText::CountShareCash));
}

TEST(CashStatistics, ZeroPeriodTotalsShareAsZero)
{
    StatsMonth day;
    data::sql::Connection db(day.dataDir);
    // February: a sale and its refund; value 0, count 0.
    SalesStatsData d = readSalesStats(db, salesStatsForm("TSalesStatsAllSumForm"), {1, QDate(2024, 2, 1), QDate(2024, 2, 29)});
    EXPECT_DOUBLE_EQ(d.totalCount, 0);
    EXPECT_DOUBLE_EQ(d.totalValue, 0);
    ASSERT_EQ(d.groups.size(), 1u);
    EXPECT_EQ(reportAmount(d.groups[0].valuePercent), "0.00");
    EXPECT_EQ(reportAmount(d.groups[0].countPercent), "0.00");
    // No lines at all: the heading and "Sales Totals :" with 0.00 twice.
    d = readSalesStats(db, salesStatsForm("TSalesStatsAllForm"), {1, QDate(2023, 1, 1), QDate(2023, 1, 31)});
    EXPECT_TRUE(d.groups.empty());
    const report::PageList pages = layOutSalesStats(d);
    ASSERT_EQ(pages.pageCount(), 1);
    const QStringList totals = pages.pages[0].texts();
    EXPECT_EQ(totals.count("0.00"), 2);
    EXPECT_TRUE(totals.contains(StatsText::CashTotals));
    EXPECT_EQ(sharePercent(5, 0), 0);
    EXPECT_DOUBLE_EQ(sharePercent(1, 4), 25);
}

// Invoices of March: INV1 and INV2 of company 1, INV3 a header of company
// 2, INV4 in April; a line without a stock number, a negative line and a
// line of company 2 under INV1.
struct InvoiceMonth : TestDay {
    InvoiceMonth()
    {
        for (const char* t : {"JXInvoice.DBF", "InvDetail.DBF"})
            data::createCatalogueTable(dataDir, *data::schema::findTable(t), false);
        insert("Materials.DBF", {{"COYCODE", 1}, {"MATCODE", "APPLE"}, {"MATDESC", "Apples"}, {"MATACTIVE", 1}});
        const auto header = [&](const char* no, const char* coy, const QDate& date) {
            insert("JXInvoice.DBF", {{"COYCODE", coy}, {"INVOICENO", no}, {"INVDATE", date}});
        };
        header("INV1", "1", march(5));
        header("INV2", "1", march(31));
        header("INV3", "2", march(6));
        header("INV4", "1", QDate(2024, 4, 2));
        const auto line = [&](double coy, const char* inv, const char* stock, double units, double net) {
            insert("InvDetail.DBF",
                   {{"COYCODE", coy}, {"INVNUM", inv}, {"STOCKNO", stock}, {"LINEUNITS", units}, {"NETAMT", net}});
        };
        line(1, "INV2", "APPLE", 1, -5.0);   // negative, the later invoice
        line(1, "INV1", "APPLE", 2, 10.0);
        line(1, "INV1", "", 1, 5.0);         // no stock number
        line(1, "INV2", "BAR", 3, 9.0);      // no item row
        line(1, "INV3", "APPLE", 7, 70.0);   // header of company 2
        line(2, "INV1", "APPLE", 4, 40.0);   // line of company 2
        line(1, "INV4", "APPLE", 1, 1.0);    // April
    }
};

TEST(InvoicedStatistics, DetailAndSummaryOverTheMonth)
{
    // Period: 6 units, 14.00.  APPLE: units 2 + 1 as stored (summary shares
    // 2 - 1), value 5.00.
    const struct {
        const char* form;
        const char* appleShare;
        const char* footCaption;
        int lines;
    } cases[] = {{"TSalesStatsInvAllForm", "50.00", "", 3},
                 {"TSalesStatsInvSumForm", "16.67", "Totals this stock item :", 0},
                 {"TLibStatsInvAllForm", "50.00", "", 3},
                 {"TLibSalesStatsInvSumForm", "16.67", "Totals this stock item :", 0}};
    InvoiceMonth day;
    data::sql::Connection db(day.dataDir);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.form);
        const SalesStatsData d = readSalesStats(db, salesStatsForm(c.form), {1, march(1), march(31)});
        EXPECT_DOUBLE_EQ(d.totalCount, 6);
        EXPECT_DOUBLE_EQ(d.totalValue, 14);
        ASSERT_EQ(d.groups.size(), 2u);
        const SalesStatsGroup& apple = d.groups[0];
        const SalesStatsGroup& bar = d.groups[1];
        EXPECT_EQ(apple.code, "APPLE");
        EXPECT_EQ(apple.description, "Apples");
        EXPECT_EQ(apple.status, "");
        EXPECT_EQ(reportAmount(apple.footCount), "3.00");
        EXPECT_EQ(reportAmount(apple.footValue), "5.00");
        EXPECT_EQ(reportAmount(apple.countPercent), c.appleShare);
        EXPECT_EQ(reportAmount(apple.valuePercent), "35.71");
        EXPECT_EQ(bar.code, "BAR");
        EXPECT_EQ(bar.description, "");
        EXPECT_EQ(reportAmount(bar.countPercent), "50.00");
        EXPECT_EQ(reportAmount(bar.valuePercent), "64.29");
        EXPECT_EQ(int(apple.lines.size() + bar.lines.size()), c.lines);
        if (c.lines) {
            // Invoice date order within the stock number; units as stored.
            EXPECT_EQ(apple.lines[0].ref, "INV1");
            EXPECT_EQ(apple.lines[1].ref, "INV2");
            EXPECT_DOUBLE_EQ(apple.lines[1].count, 1);
            EXPECT_DOUBLE_EQ(apple.lines[1].value, -5);
        }
        const QStringList texts = layOutSalesStats(d).allTexts();
        EXPECT_TRUE(texts.contains("Invoiced sales analysis for :  Corner Shop"));
        EXPECT_TRUE(texts.contains(StatsText::InvoicedTotals));
        EXPECT_TRUE(texts.contains("14.00"));
        EXPECT_EQ(texts.contains("Totals this stock item :"), *c.footCaption != 0);
    }
}

TEST(SalesStatsDialog, CoverageAndSummaryChooseTheForm)
{
    const struct {
        int coverage;
        bool summary;
        bool library;
        const char* form;   // empty: nothing runs
    } cases[] = {{0, true, false, "TSalesStatsAllSumForm"},   {0, false, false, "TSalesStatsAllForm"},
                 {1, true, false, "TSalesStatsInvSumForm"},   {1, false, false, "TSalesStatsInvAllForm"},
                 {0, true, true, "TLibSalesStatsAllSumForm"}, {0, false, true, "TLibSalesStatsAllForm"},
                 {1, true, true, "TLibSalesStatsInvSumForm"}, {1, false, true, "TLibStatsInvAllForm"},
                 {2, true, false, ""},                        {-1, false, true, ""}};
    for (const auto& c : cases) {
        const SalesStatsForm* f = chosenStatsForm(c.coverage, c.summary, c.library);
        if (!*c.form) {
            EXPECT_EQ(f, nullptr) << c.coverage;
            continue;
        }
        ASSERT_NE(f, nullptr) << c.form;
        EXPECT_STREQ(f->form, c.form);
    }
}

} // namespace sales_statistics_test
