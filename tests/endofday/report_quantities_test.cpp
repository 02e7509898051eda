// Every report's count of an item against its stock counters: dockets rung
// up at the counter (counter_till.h) with packages sold and returned, and
// refunds beyond the line sold, read back by every report that counts the
// item (and by the stock card): each says the item's ITEMSOLD moved by what
// it counts.
#include "counter_till.h"
#include "review_fixture.h"

#include "data/catalogue/Catalogue.h"
#include "data/catalogue/DataFolder.h"
#include "data/sql/Connection.h"
#include "endofday/CashierReport.h"
#include "endofday/ItemSalesReports.h"
#include "endofday/LineSalesReports.h"
#include "endofday/SalesCharts.h"
#include "endofday/SalesStatistics.h"
#include "endofday/StockTurnReports.h"
#include "endofday/SupplierSalesReport.h"
#include "pos/DocketLifeCycle.h"
#include "pos/LineCommands.h"
#include "stockreports/StockCard.h"

#include <gtest/gtest.h>

#include <functional>
#include <random>

using namespace brindle;
using namespace brindle::endofday;
using brindle::testing::CounterTill;
using brindle::testing::FakeDocketScreens;
using brindle::testing::TestDay;

namespace report_quantities_test {

QDate march(int day) { return QDate(2024, 3, day); }

// JAR (5.00, from FRU, line FRUIT, group APL, on order PO1) sells alone
// and in HAMPER (12.00, one JAR and one TEA); TEA is of another supplier
// and line, so each report's count of JAR stands alone.
struct JarShop : TestDay {
    CounterTill till{*this};

    JarShop()
    {
        for (const char* name : {"StkOrder.DBF", "OrdDetail.dbf", "InvDetail.DBF", "JXInvoice.DBF"})
            data::createCatalogueTable(dataDir, *data::schema::findTable(name), false);
        insert("JXSupp.DBF", {{"COYNO", 1}, {"SUPPCODE", "FRU"}, {"BUSNAME", "Fruit Co"}});
        insert("StkLine.dbf", {{"COYCODE", 1}, {"CNTRLCODE", "FRUIT"}, {"STKDESC", "Fruit"}});
        insert("StckGrp.DBF", {{"COYCODE", 1}, {"CNTRLCODE", "FRUIT"}, {"STKGRP", "APL"}, {"GRPDESC", "Apples"}});
        // JAR on order on the 1st and on each day sold (the stock turn
        // lists the orders of its period).
        for (int day : {1, 10, 11}) {
            const QString order = QStringLiteral("PO%1").arg(day);
            insert("StkOrder.DBF", {{"COYCODE", "1"}, {"ORDERNO", order}, {"ORDCOYNO", order + "-1"}, {"ORDDATE", march(day)}});
            insert("OrdDetail.dbf", {{"COYCODE", 1}, {"ORDNUM", order}, {"ORDLINENUM", 1}, {"STOCKNO", "JAR"},
                                     {"LINEDESC", "Jars"}});
        }
        till.item("JAR", 5.00,
                  {{"MATBUY", 2.00}, {"SUPPCODE", "FRU"}, {"STKLINE", "FRUIT"}, {"STKGROUP", "APL"}});
        till.item("TEA", 3.00, {{"SUPPCODE", "TEE"}, {"STKLINE", "DRINK"}});
        till.item("HAMPER", 12.00, {{"SUBGROUP", "PACKAGE"}, {"SUPPCODE", "PKG"}, {"STKLINE", "GIFT"}});
        till.component("HAMPER", "JAR", 1, 5.00);
        till.component("HAMPER", "TEA", 1, 7.00);
    }

    // JAR's ITEMSOLD, and its NOITEMS (100 at the start).
    double counter(const char* column)
    {
        data::Table t;
        t.open(dataDir, "Materials.DBF");
        for (t.first(); !t.eof(); t.next())
            if (t.field("MATCODE").asString().trimmed() == "JAR")
                return t.field(column).asFloat();
        ADD_FAILURE() << "no JAR";
        return 0;
    }
};

template <class Groups>
double countOf(const Groups& groups, const char* code, double (*count)(const typename Groups::value_type&))
{
    double sum = 0;
    for (const auto& g : groups)
        if (g.code == code)
            sum += count(g);
    return sum;
}

// The bars of a chart of the code over the days, added up.
double chartSum(JarShop& d, SalesChart chart, const QString& code, const QDate& from, const QDate& to)
{
    SalesChartModel m(d.dataDir, 1);
    m.setDates(from, to);
    EXPECT_TRUE(m.select(chart, code));
    double sum = 0;
    for (const ChartBar& b : m.series(chart))
        sum += b.value;
    return sum;
}

struct Reader {
    const char* report;
    std::function<double(JarShop&, data::sql::Connection&)> count;
};

// Every reader's count of JAR over the days from..to.
std::vector<Reader> jarReaders(const QDate& from = march(1), const QDate& to = march(15))
{
    const ItemSalesRequest period{1, from, to, std::nullopt};
    return {
        {"item sales summary",
         [period](JarShop& d, data::sql::Connection& db) {
             return countOf(readItemSales(db, d.dataDir, itemSalesMember("TSaleSummaryReportForm"), period).groups,
                            "JAR", [](const ItemSalesGroup& g) { return g.quantity; });
         }},
        {"detailed sales report",
         [period](JarShop& d, data::sql::Connection& db) {
             return countOf(readItemSales(db, d.dataDir, itemSalesMember("TSaleReportForm"), period).groups, "JAR",
                            [](const ItemSalesGroup& g) { return g.quantity; });
         }},
        {"margin report",
         [period](JarShop& d, data::sql::Connection& db) {
             return countOf(readMargin(db, d.dataDir, {period, false}).items.groups, "JAR",
                            [](const ItemSalesGroup& g) { return g.quantity; });
         }},
        {"sales statistics",
         [from, to](JarShop&, data::sql::Connection& db) {
             return countOf(readSalesStats(db, salesStatsForm("TSalesStatsAllSumForm"), {1, from, to}).groups,
                            "JAR", [](const SalesStatsGroup& g) { return g.footCount; });
         }},
        {"supplier sales",
         [from, to](JarShop& d, data::sql::Connection& db) {
             return readSupplierSales(db, d.dataDir, 1, {from, to, "FRU"}).itemsSold;
         }},
        {"item chart",
         [from, to](JarShop& d, data::sql::Connection&) { return chartSum(d, SalesChart::Item, "JAR", from, to); }},
        {"stock line chart",
         [from, to](JarShop& d, data::sql::Connection&) { return chartSum(d, SalesChart::Line, "FRUIT", from, to); }},
        // (Its count runs from the period's first day on.)
        {"stock turn",
         [from, to](JarShop& d, data::sql::Connection& db) {
             for (const StockTurnLine& l : readStockTurn(db, d.dataDir, 1, from, to).lines)
                 if (l.stockNo == "JAR")
                     return l.sold;
             ADD_FAILURE() << "JAR is not on the stock turn";
             return 0.0;
         }},
        {"stock line summary",
         [from, to](JarShop&, data::sql::Connection& db) {
             const LineSalesData s = readLineSales(db, false, {1, from, to, {}, {}});
             double sum = 0;
             for (const LineBlock& b : s.lines)
                 if (b.code == "FRUIT")
                     sum += b.count;
             return sum;
         }},
    };
}

// The stock card, which counts every docket's lines as the counters moved
// (a held docket's too).
double stockCardJars(JarShop& d)
{
    return stockreports::stockCardSummaries(d.dataDir, 1, "JAR", march(1), march(15)).sales.totalItems;
}

struct Day {
    const char* what;
    std::function<void(CounterTill&)> ringUp;
};

TEST(ReportQuantities, EveryReportCountsWhatTheStockCountersMoved)
{
    const Day days[] = {
        {"a hamper sold, then returned on the next docket",
         [](CounterTill& t) {
             t.sell("HAMPER");
             t.tender();
             t.refund("HAMPER");
             t.tender();
         }},
        {"a jar and a hamper sold and the hamper returned on one docket",
         [](CounterTill& t) {
             t.sell("JAR");
             t.sell("HAMPER");
             t.refund("HAMPER");
             t.tender();
         }},
        {"1 jar sold and 3 returned on one docket",
         [](CounterTill& t) {
             t.sell("JAR", 1);
             t.refund("JAR", 3);
             t.tender();
         }},
        {"3 jars returned, then 1 sold on one docket",
         [](CounterTill& t) {
             t.refund("JAR", 3);
             t.sell("JAR", 1);
             t.tender();
         }},
        {"two hampers sold, one returned on the next docket",
         [](CounterTill& t) {
             t.sell("HAMPER", 2);
             t.tender();
             t.refund("HAMPER");
             t.tender();
         }},
    };
    for (const Day& day : days) {
        SCOPED_TRACE(day.what);
        JarShop shop;
        shop.till.on(march(10));
        day.ringUp(shop.till);
        shop.till.close();
        const double moved = shop.counter("ITEMSOLD");
        EXPECT_DOUBLE_EQ(100 - shop.counter("NOITEMS"), moved);
        data::sql::Connection db(shop.dataDir);
        for (const Reader& r : jarReaders())
            EXPECT_NEAR(r.count(shop, db), moved, 1e-9) << r.report;
        EXPECT_NEAR(stockCardJars(shop), moved, 1e-9) << "stock card";
    }
}

// 3 jars paid in cash on the 10th and 2 rung up and parked with "Hold
// sale", the docket after them left empty; on the 11th the held docket
// released and paid, and 1 jar rung up on a docket left open: each day's
// reports count the dockets paid that day, and nothing else.
TEST(ReportQuantities, AHeldOrOpenDocketCountsOnlyWhenItIsPaid)
{
    JarShop shop;
    CounterTill& till = shop.till;
    FakeDocketScreens screens;
    pos::LineCommands commands(till.counter());
    pos::DocketLifeCycle life(till.counter(), commands, screens);
    till.on(march(10));
    till.sell("JAR", 3);
    till.tender();   // 15.00
    till.sell("JAR", 2);
    const double held = till.docket();
    ASSERT_TRUE(life.SmthBtn1Click());

    data::sql::Connection db(shop.dataDir);
    const auto check = [&](const QDate& day, double jars, double value, bool salesAfter = false) {
        SCOPED_TRACE(day.toString(Qt::ISODate).toStdString());
        for (const Reader& r : jarReaders(day, day))
            if (!salesAfter || QLatin1String(r.report) != "stock turn")
                EXPECT_NEAR(r.count(shop, db), jars, 1e-9) << r.report;
        // The cashier's sales: the cashier report and the cashier chart.
        const CashierReportData c = readCashierReport(db, shop.dataDir, 1, {day, day, "101", true, false});
        double total = 0;
        for (const CashierGroup& g : c.cashiers)
            total += g.total;
        EXPECT_NEAR(total, value, 1e-9) << "cashier report";
        EXPECT_NEAR(chartSum(shop, SalesChart::Cashier, "101", day, day), value, 1e-9) << "cashier chart";
    };
    check(march(10), 3, 15.00);

    till.on(march(11));
    screens.helds.push_back(pos::HeldChoice{pos::docketKey(held, 1), pos::docketNumberText(held)});
    ASSERT_TRUE(life.ReleaseSale());
    ASSERT_EQ(till.docket(), held);
    till.tender();   // 10.00
    till.sell("JAR", 1);
    check(march(10), 3, 15.00, true);
    check(march(11), 2, 10.00);
}

// A shop day at random: sales, refunds (plain, of a hamper, beyond what the
// docket sold), voids of lines and of whole dockets, dockets held, a docket
// left open and pay-outs, all rung up at the counter.  Every report counts
// JAR as its counters moved over the dockets paid, and every report's sales
// value is the value of those dockets' goods.
TEST(ReportQuantities, ARandomShopDayIsOneFigureInEveryReport)
{
    for (const unsigned seed : {1u, 2u, 3u, 4u}) {
        SCOPED_TRACE(seed);
        std::mt19937 rng(seed);
        const auto pick = [&rng](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
        JarShop shop;
        CounterTill& till = shop.till;
        FakeDocketScreens screens;
        pos::LineCommands commands(till.counter());
        pos::DocketLifeCycle life(till.counter(), commands, screens);
        till.on(march(10));
        double jarsPaid = 0;   // JAR's counters moved by the dockets paid
        double goods = 0;      // their value
        QStringList log;
        const char* codes[] = {"JAR", "TEA", "HAMPER"};
        for (int docket = 0; docket < 8; ++docket) {
            const double soldBefore = shop.counter("ITEMSOLD");
            for (int entry = pick(1, 4); entry > 0; --entry) {
                const QString code = codes[pick(0, 2)];
                const int units = pick(1, 3);
                switch (pick(0, 5)) {
                case 0:
                case 1:
                case 2:
                    till.sell(code, units);
                    log << QStringLiteral("sell %1 %2").arg(code).arg(units);
                    break;
                case 3:
                case 4:
                    till.refund(code, units);
                    log << QStringLiteral("refund %1 %2").arg(code).arg(units);
                    break;
                default: {
                    const std::vector<pos::DocketLine> lines = till.counter().lines();
                    std::vector<pos::DocketLine> voidable;
                    for (const pos::DocketLine& l : lines)
                        if (l.packId.trimmed().isEmpty())
                            voidable.push_back(l);
                    if (voidable.empty())
                        break;
                    const pos::DocketLine l = voidable[size_t(pick(0, int(voidable.size()) - 1))];
                    log << QStringLiteral("void %1 %2").arg(l.matCode).arg(l.noItems);
                    EXPECT_EQ(commands.ReverseSale(l), pos::VoidOutcome::Voided) << log.join("; ").toStdString();
                    break;
                }
                }
            }
            const double moved = shop.counter("ITEMSOLD") - soldBefore;
            if (till.counter().lines().empty())
                continue;
            const double due = till.counter().records().header(till.docket())->netAmt;
            const int end = pos::Money::cents(due) == 0 ? 1 : pick(0, 5);   // nothing due: voided
            switch (end) {
            case 0:
                log << "hold";
                ASSERT_TRUE(life.SmthBtn1Click());
                break;
            case 1:
                log << "void docket";
                life.voidDocket();
                break;
            default: {
                log << "tender";
                goods += due;
                till.tender();
                jarsPaid += moved;
                break;
            }
            }
        }
        till.payOut(12.00, "Milk");
        till.sell("JAR", 2);   // left open
        log << "pay-out; sell JAR 2 left open";
        SCOPED_TRACE(log.join("; ").toStdString());

        data::sql::Connection db(shop.dataDir);
        for (const Reader& r : jarReaders(march(10), march(10)))
            EXPECT_NEAR(r.count(shop, db), jarsPaid, 1e-9) << r.report;
        const ItemSalesRequest day{1, march(10), march(10), std::nullopt};
        const struct {
            const char* report;
            double value;
        } values[] = {
            {"item sales summary", readItemSales(db, shop.dataDir, itemSalesMember("TSaleSummaryReportForm"), day).value},
            {"sales statistics", readSalesStats(db, salesStatsForm("TSalesStatsAllSumForm"), {1, march(10), march(10)}).totalValue},
            {"cashier report",
             [&] {
                 double total = 0;
                 for (const CashierGroup& g : readCashierReport(db, shop.dataDir, 1, {march(10), march(10), {}, false, false}).cashiers)
                     total += g.total;
                 return total;
             }()},
        };
        for (const auto& v : values)
            EXPECT_NEAR(v.value, goods, 0.005) << v.report;
    }
}

} // namespace report_quantities_test
