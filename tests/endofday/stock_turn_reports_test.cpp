// The stock turn report (each line of the orders dated in a period, the
// number sold since the period began and the days from the order to its
// sales) and the stock expiry report (the company's items with batches
// expiring between two days).
#include "day_fixture.h"

#include "data/Table.h"
#include "data/catalogue/Catalogue.h"
#include "data/catalogue/DataFolder.h"
#include "data/sql/Connection.h"
#include "endofday/StockTurnReports.h"
#include "endofday/forms/StockOrderDialogs.h"
#include "report/PageList.h"
#include "report/ReportPreview.h"

#include <QDateEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

using namespace brindle;
using namespace brindle::endofday;
using brindle::testing::TestDay;

namespace stock_turn_reports_test {

// Creates just the tables the day's folder lacks, so it does no harm where one is already there.
// It has to run before order() and orderLine(), which insert into these two tables.
void orderTables(TestDay& day)
{
    for (const char* name : {"StkOrder.DBF", "OrdDetail.dbf"})
        if (!data::tableExists(day.dataDir, QString::fromLatin1(name)))
            data::createCatalogueTable(day.dataDir, *data::schema::findTable(name), false);
}

// The company is text here but a number in orderLine(). ORDCOYNO joins both parts, so order A1
// gives "A1-1" for company 1 and "A1-2" for company 2, and the same order number can stand in both
// companies.
void order(TestDay& day, const char* coy, const char* orderNo, const QDate& date)
{
    day.insert("StkOrder.DBF", {{"COYCODE", coy},
                                {"ORDERNO", orderNo},
                                {"ORDCOYNO", QStringLiteral("%1-%2").arg(QLatin1String(orderNo), QLatin1String(coy))},
                                {"ORDDATE", date}});
}

// A line has no order date of its own; it reaches its order through COYCODE and ORDNUM. The batch
// arguments default to an empty id and null dates, so the turn report tests can leave them out,
// while the expiry tests pass all three.
void orderLine(TestDay& day, int coy, const char* orderNo, int lineNo, const char* code, const char* desc,
               const char* batch = "", const QDate& made = {}, const QDate& expires = {})
{
    day.insert("OrdDetail.dbf", {{"COYCODE", coy},
                                 {"ORDNUM", orderNo},
                                 {"ORDLINENUM", lineNo},
                                 {"STOCKNO", code},
                                 {"LINEDESC", desc},
                                 {"BATCHID", batch},
                                 {"MANDATE", made},
                                 {"EXPDATE", expires}});
}

// The two quantities land in fields that are easily swapped: inStock goes to NOITEMS and onOrder
// to ITEMSTOCK. The expiry test reads them back as noItems (7 for bread) and itemStock (20).
void stockItem(TestDay& day, int coy, const char* code, const char* desc, double inStock, double onOrder = 0)
{
    day.insert("Materials.DBF",
               {{"COYCODE", coy}, {"MATCODE", code}, {"MATDESC", desc}, {"NOITEMS", inStock}, {"ITEMSTOCK", onOrder}});
}

void saleLine(TestDay& day, int coy, const char* code, const QDate& date, double items)
{
    day.insert("SalesDet.dbf", {{"COYCODE", coy}, {"MATCODE", code}, {"SALEDATE", date}, {"NOITEMS", items},
                                {"NETPRICE", items * 2}});
}

// The days are counted from 10 March, so sales on the 12th, 15th and 20th are 2, 5 and 10 days
// after it, with a mean of 17/3. An order without sales must give three zeros, not a division by
// zero.
TEST(TurnDays, FirstMeanAndLastDaysFromTheOrder)
{
    const QDate ordered(2024, 3, 10);
    const struct {
        std::vector<int> saleDays;   // of March
        double shortest, average, longest;
    } cases[] = {
        {{12, 16, 20}, 2, 6, 10},
        {{12, 15, 20}, 2, 17.0 / 3, 10},
        {{12, 12, 12}, 2, 2, 2},   // each line once, whatever its quantity
        {{}, 0, 0, 0},
    };
    for (const auto& c : cases) {
        std::vector<QDate> days;
        for (int d : c.saleDays)
            days.push_back(QDate(2024, 3, d));
        // Each case lists its days in date order, so the first sale is also the shortest time and
        // the last sale the longest.
        const TurnDays t = turnDays(ordered, days);
        EXPECT_DOUBLE_EQ(t.shortest, c.shortest);
        EXPECT_DOUBLE_EQ(t.average, c.average);
        EXPECT_DOUBLE_EQ(t.longest, c.longest);
    }
}

// March's orders of company 1: A1 on the 10th (bread, milk and a code that
// is no item), B2 on the 20th (bread again); an order of February and one
// of company 2 are left out.  Bread sold on the 8th (in the period, before
// either order), 12th, 16th and 20th.
void marchOrders(TestDay& day)
{
    orderTables(day);
    stockItem(day, 1, "BREAD", "White bread", 7);
    stockItem(day, 1, "MILK", "Milk 1l", 3);
    // GHOST is an item of company 2 alone, while company 1's order A1 has a line for it. If stock
    // were looked up by code without the company, that line would show 99 instead of no stock
    // figure.
    stockItem(day, 2, "GHOST", "Company 2's", 99);
    order(day, "1", "A1", QDate(2024, 3, 10));
    order(day, "1", "B2", QDate(2024, 3, 20));
    order(day, "1", "F0", QDate(2024, 2, 5));
    // Same number and date as company 1's A1, so only the company code keeps the two orders and
    // their lines apart.
    order(day, "2", "A1", QDate(2024, 3, 10));
    orderLine(day, 1, "A1", 1, "BREAD", "Bread x 20");
    orderLine(day, 1, "A1", 2, "MILK", "Milk x 12");
    orderLine(day, 1, "A1", 3, "GHOST", "Not our item");
    orderLine(day, 1, "B2", 1, "BREAD", "Bread x 10");
    orderLine(day, 1, "F0", 1, "MILK", "February's milk");
    orderLine(day, 2, "A1", 9, "BREAD", "Company 2's bread");
    saleLine(day, 1, "BREAD", QDate(2024, 3, 8), 1);
    saleLine(day, 1, "BREAD", QDate(2024, 3, 12), 2);
    saleLine(day, 1, "BREAD", QDate(2024, 3, 16), 3);
    saleLine(day, 1, "BREAD", QDate(2024, 3, 20), 4);
    // The stray quantities are large so that a leak shows in the total. Bread's proper figure is 1
    // + 2 + 3 + 4 = 10; this sale would make it 60, and company 2's would make it 80.
    saleLine(day, 1, "BREAD", QDate(2024, 2, 28), 50);   // before the period
    saleLine(day, 2, "BREAD", QDate(2024, 3, 12), 70);   // another company
}

// Both bread lines report 10 sold, because that number runs from the start of the period, but each
// takes its days from its own order. For B2, ordered on the 20th, the one sale not before it is on
// the same day, which gives 0 for all three figures.
TEST(StockTurnReport, OrderLinesWithStockSoldAndDaysFromTheirOwnOrder)
{
    TestDay day;
    marchOrders(day);
    data::sql::Connection db(day.dataDir);
    const StockTurnData d = readStockTurn(db, day.dataDir, 1, QDate(2024, 3, 1), QDate(2024, 3, 31));
    // Three lines of A1 and one of B2; F0 drops out by date and the other A1 by company. The check
    // is fatal because the loop below indexes four entries.
    ASSERT_EQ(d.lines.size(), 4u);
    const struct {
        const char* order;
        const char* code;
        std::optional<double> inStock;
        double sold, shortest, average, longest;
    } expected[] = {
        // The sale of the 8th counts in the number sold, not in the days.
        {"A1", "BREAD", 7, 10, 2, 6, 10},
        {"A1", "MILK", 3, 0, 0, 0, 0},
        {"A1", "GHOST", std::nullopt, 0, 0, 0, 0},
        {"B2", "BREAD", 7, 10, 0, 0, 0},
    };
    for (size_t i = 0; i < 4; ++i) {
        const StockTurnLine& l = d.lines[i];
        const auto& e = expected[i];
        EXPECT_EQ(l.orderNo, e.order) << i;
        EXPECT_EQ(l.stockNo, e.code) << i;
        // Compares optionals, so a code that is no item must give no value at all; a stock of 0
        // would fail.
        EXPECT_EQ(l.inStock, e.inStock) << i;
        EXPECT_DOUBLE_EQ(l.sold, e.sold) << i;
        EXPECT_DOUBLE_EQ(l.days.shortest, e.shortest) << i;
        EXPECT_DOUBLE_EQ(l.days.average, e.average) << i;
        EXPECT_DOUBLE_EQ(l.days.longest, e.longest) << i;
    }

    const report::PageList pages = layOutStockTurn(d);
    const QStringList texts = pages.allTexts();
    // The count is of orders, not lines: A1's three lines share one heading, so four lines give
    // two headings.
    EXPECT_EQ(texts.count(StockTurnText::OrderHeading), 2) << "one heading per order";
    EXPECT_TRUE(texts.contains("Corner Shop"));
    EXPECT_TRUE(texts.contains("In stock : 7.00"));
    // contains() on a string list matches whole entries, so "In stock : 7.00" cannot satisfy this
    // check; the GHOST line has to print the label with nothing after it.
    EXPECT_TRUE(texts.contains("In stock :")) << "a code that is no item: a blank stock on hand";
    EXPECT_TRUE(texts.contains("10.00"));
    EXPECT_FALSE(texts.contains("Company 2's bread"));
    EXPECT_FALSE(texts.contains("February's milk"));
}

TEST(StockTurnReport, AverageDaysPrintWholeAndOrdersWithoutLinesPassTheCheck)
{
    TestDay day;
    orderTables(day);
    stockItem(day, 1, "JAM", "Jam", 1);
    order(day, "1", "C3", QDate(2024, 3, 10));
    orderLine(day, 1, "C3", 1, "JAM", "Jam x 6");
    for (int d : {12, 15, 20})
        saleLine(day, 1, "JAM", QDate(2024, 3, d), 1);
    // Dated on the last day of the period asked for below, so it also shows that the end date is
    // included. The period check finds the order by its header and answers true, yet the report
    // then has no lines.
    order(day, "1", "E5", QDate(2024, 4, 2));   // a header without lines
    data::sql::Connection db(day.dataDir);
    const QStringList texts = layOutStockTurn(readStockTurn(db, day.dataDir, 1, QDate(2024, 3, 1),
                                                            QDate(2024, 3, 31)))
                                  .allTexts();
    // Whole entries are compared, so the 6 in "Jam x 6" does not count. The sales come 2, 5 and 10
    // days after the order, a mean of 5.67.
    EXPECT_TRUE(texts.contains("6")) << "5.67 days print as 6";
    EXPECT_FALSE(texts.contains("5.67"));
    EXPECT_TRUE(stockOrdersInPeriod(db, 1, QDate(2024, 4, 1), QDate(2024, 4, 2)));
    EXPECT_TRUE(readStockTurn(db, day.dataDir, 1, QDate(2024, 4, 1), QDate(2024, 4, 2)).lines.empty());
    EXPECT_FALSE(stockOrdersInPeriod(db, 1, QDate(2024, 5, 1), QDate(2024, 5, 31)));
    EXPECT_FALSE(stockOrdersInPeriod(db, 2, QDate(2024, 3, 1), QDate(2024, 3, 31)));
}

// One form serves both clicks: May is refused with a message and opens no preview, and the same
// form then previews March once its dates are changed.
TEST(TStockTurnoverForm, RefusesAPeriodWithoutOrdersAndPreviewsOneWithThem)
{
    TestDay day;
    marchOrders(day);
    TStockTurnoverForm form(day.dataDir, 1, 2);
    form.show();
    EXPECT_EQ(form.windowTitle(), "Stock turnover report for:  Corner Shop");
    QStringList previewed;
    // Stands in for the user while a preview is open: it copies the page texts and closes the
    // window, so the click on PreviewBtn can return.
    ReportDialog::setPreviewWait([&](report::ReportPreview& preview) {
        previewed = preview.pages().allTexts();
        preview.close();
    });
    form.fromPicker()->setDate(QDate(2024, 5, 1));
    form.toPicker()->setDate(QDate(2024, 5, 31));
    QTest::mouseClick(qobject_cast<QPushButton*>(form.control("PreviewBtn")), Qt::LeftButton);
    EXPECT_EQ(day.dialogs.texts(), QStringList({StockTurnText::NoOrders}));
    EXPECT_TRUE(previewed.isEmpty());
    form.fromPicker()->setDate(QDate(2024, 3, 1));
    form.toPicker()->setDate(QDate(2024, 3, 31));
    QTest::mouseClick(qobject_cast<QPushButton*>(form.control("PreviewBtn")), Qt::LeftButton);
    // The handler is set on the class, not on this form, and holds a reference to the local
    // previewed, so it is cleared before the test ends.
    ReportDialog::setPreviewWait({});
    EXPECT_TRUE(previewed.contains("Bread x 10"));
}

// Batches of company 1 expiring in March: bread's on the first and the last
// day (written out of order), milk's none; a batch of an item no longer
// stocked and one of company 2 are never reported.
void marchBatches(TestDay& day)
{
    orderTables(day);
    stockItem(day, 1, "BREAD", "White bread", 7, 20);
    stockItem(day, 1, "MILK", "Milk 1l", 3);
    stockItem(day, 2, "CHEESE", "Company 2's cheese", 1);
    orderLine(day, 1, "A1", 1, "BREAD", "", "LOT-LAST", QDate(2024, 2, 1), QDate(2024, 3, 31));
    orderLine(day, 1, "A1", 2, "BREAD", "", "LOT-FIRST", QDate(2024, 1, 15), QDate(2024, 3, 1));
    // Expires one day after the range, as LOT-FEB's 29 February is one day before it. With
    // LOT-FIRST and LOT-LAST on the end days themselves, both limits are tested from either side.
    orderLine(day, 1, "A1", 3, "BREAD", "", "LOT-APRIL", QDate(2024, 2, 1), QDate(2024, 4, 1));
    orderLine(day, 1, "A1", 4, "MILK", "", "LOT-FEB", QDate(2024, 1, 1), QDate(2024, 2, 29));
    orderLine(day, 1, "A1", 5, "GONE", "", "LOT-GONE", QDate(2024, 1, 1), QDate(2024, 3, 10));
    orderLine(day, 2, "A1", 6, "CHEESE", "", "LOT-C2", QDate(2024, 1, 1), QDate(2024, 3, 10));
}

TEST(StockExpiryReport, ItemsWithBatchesExpiringInTheRangeInExpiryOrder)
{
    TestDay day;
    marchBatches(day);
    data::sql::Connection db(day.dataDir);
    const StockExpiryData d = readStockExpiry(db, day.dataDir, 1, QDate(2024, 3, 1), QDate(2024, 3, 31));
    // Milk is stocked but its batch expired in February, so the item is left out altogether
    // instead of being listed without batches.
    ASSERT_EQ(d.items.size(), 1u);
    EXPECT_EQ(d.items[0].matCode, "BREAD");
    EXPECT_DOUBLE_EQ(d.items[0].itemStock, 20);
    EXPECT_DOUBLE_EQ(d.items[0].noItems, 7);
    ASSERT_EQ(d.items[0].batches.size(), 2u);
    EXPECT_EQ(d.items[0].batches[0].batchId, "LOT-FIRST");
    EXPECT_EQ(d.items[0].batches[1].batchId, "LOT-LAST");

    const QStringList texts = layOutStockExpiry(d).allTexts();
    EXPECT_TRUE(texts.contains("Stock expiry report for:  Corner Shop"));
    // LOT-FIRST's expiry date; the January date checked next is the day the same batch was made.
    EXPECT_TRUE(texts.contains("Friday 01 March 2024"));
    EXPECT_TRUE(texts.contains("Monday 15 January 2024"));
    EXPECT_LT(texts.indexOf("LOT-FIRST"), texts.indexOf("LOT-LAST"));
    EXPECT_FALSE(texts.contains("Milk 1l"));

    // Items, none expiring: the title and headings alone; no items: nothing.
    const StockExpiryData none = readStockExpiry(db, day.dataDir, 1, QDate(2025, 1, 1), QDate(2025, 1, 31));
    EXPECT_TRUE(none.items.empty());
    const report::PageList headingsOnly = layOutStockExpiry(none);
    EXPECT_EQ(headingsOnly.pageCount(), 1);
    EXPECT_TRUE(headingsOnly.allTexts().contains("Stock code"));
    EXPECT_FALSE(headingsOnly.allTexts().contains("Batch id"));
    // Company 3 has no items and gets no page, while company 1 with nothing expiring gets one. The
    // layout sees only the data passed to it, so that data must tell the two cases apart even
    // though neither lists an item.
    EXPECT_EQ(layOutStockExpiry(readStockExpiry(db, day.dataDir, 3, QDate(2024, 3, 1), QDate(2024, 3, 31)))
                  .pageCount(),
              0);
}

} // namespace stock_turn_reports_test
