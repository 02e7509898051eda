// The order list's sorts and searches, and "From sales" over the docket
// lines of two companies.
#include "data/Table.h"
#include "order_shop_fixture.h"
#include "purchasing/OrderList.h"
#include "purchasing/SalesPick.h"

#include <gtest/gtest.h>

namespace order_list_sales_test {

using namespace brindle;
using namespace brindle::purchasing;
using brindle::testing::OrderShop;

// Five orders of company 1 and one of company 2, entered in a sequence that matches neither the
// supplier sort nor the date sort, so a list that merely kept table order would fail those cases.
struct ListShop {
    ListShop()
    {
        add("7", "ACME", "", QDate(2024, 3, 10));   // order 7 of the fixture's kind
        add("3", "BETA", "", QDate(2024, 1, 5));
        add("9", "abco", "", QDate(2024, 2, 1));
        add("5", "", "SMITH", QDate(2023, 12, 1));   // a client order
        add("8", "ACME", "", QDate(2024, 1, 20));
        add("4", "ACME", "", QDate(2024, 1, 1), "2");   // company 2's
    }
    void add(const QString& no, const QString& supp, const QString& client, const QDate& when,
             const QString& coy = "1")
    {
        shop.data.insert("StkOrder.DBF", {{"COYCODE", coy}, {"ORDERNO", no}, {"ORDCOYNO", no + "-" + coy},
                                          {"SUPPCODE", supp}, {"CLICODE", client}, {"ORDDATE", when},
                                          {"DESC", "order " + no}, {"ORDAMOUNT", no.toDouble() * 10}});
    }
    // Keeps the rows' sequence, so comparing the result checks the sorting as well as which orders
    // were found.
    static QStringList numbers(const std::vector<OrderListRow>& rows)
    {
        QStringList out;
        for (const OrderListRow& r : rows)
            out << r.orderNo;
        return out;
    }
    brindle::testing::PurchasingShop shop;
};

TEST(OrderList, ThreeSortOrdersAndTwoSearches)
{
    ListShop s;
    const OrderList list(s.shop.dataDir(), 1);
    // Supplier order puts the blank supplier (5) first, then ACME by date (8 of 20 January before
    // 7 of 10 March), BETA, and abco last because capitals sort before small letters. The date
    // sort ignores its filter text. Searches trim the text, ignore case and match anywhere: "C"
    // finds ACME and abco, in the sequence they were entered. An empty search gives the whole
    // supplier-sorted list, and a quote must simply find nothing.
    struct Case {
        const char* what;
        std::vector<OrderListRow> rows;
        QStringList expected;
    } cases[] = {
        {"by supplier", list.sorted(OrderListSort::BySupplier, {}), {"5", "8", "7", "3", "9"}},
        {"by supplier ACME", list.sorted(OrderListSort::BySupplier, "ACME"), {"8", "7"}},
        {"by date", list.sorted(OrderListSort::ByDate, "ignored"), {"5", "3", "8", "9", "7"}},
        {"by customer SMITH", list.sorted(OrderListSort::ByCustomer, "SMITH"), {"5"}},
        {"supplier search ab", list.searchSupplier(" ab "), {"9"}},
        {"supplier search c", list.searchSupplier("C"), {"7", "9", "8"}},
        {"client search mi", list.searchClient("mi"), {"5"}},
        {"empty search", list.searchClient(""), {"5", "8", "7", "3", "9"}},
        {"quote in search", list.searchSupplier("a'b"), {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ListShop::numbers(c.rows), c.expected) << c.what;
    const std::vector<OrderListRow> one = list.sorted(OrderListSort::ByCustomer, "SMITH");
    ASSERT_EQ(one.size(), 1u);
    EXPECT_EQ(one[0].desc, "order 5");
    EXPECT_EQ(one[0].ordAmount, 50.0);
    EXPECT_EQ(one[0].ordDate, QDate(2023, 12, 1));
    // Order 4 is also for ACME, so only the company number keeps it out of the lists above.
    EXPECT_EQ(ListShop::numbers(OrderList(s.shop.dataDir(), 2).sorted(OrderListSort::ByDate, {})), QStringList{"4"});
}

// Dockets of both companies: company 1 sold WIDGET on three dockets (2, 1
// and 4) and kiwi once, and OTHERS (supplier BETA); company 2 sold its own
// WIDGET.
void sellAll(OrderShop& s)
{
    // Same code and supplier as company 1's item but another price, so a lookup by code alone
    // would show up in the results.
    s.shop.item(2, "WIDGET", "Their widget", "TOOLS", 1, 9.00, {{"SUPPCODE", "ACME"}});
    // Raised before each use, so the dockets are numbered from 101 and no two share a number.
    int slip = 100;
    const auto sell = [&](int coy, const char* code, double qty, const QDate& when) {
        s.shop.data.insert("SalesDet.dbf", {{"COYCODE", coy}, {"SLIPNO", ++slip}, {"MATCODE", code},
                                            {"NOITEMS", qty}, {"SALEDATE", when}});
    };
    sell(1, "WIDGET", 2, QDate(2024, 3, 1));
    sell(1, "WIDGET", 1, QDate(2024, 3, 5));
    sell(1, "kiwi", 3, QDate(2024, 3, 5));
    sell(1, "OTHERS", 1, QDate(2024, 3, 5));
    sell(1, "WIDGET", 4, QDate(2024, 3, 9));
    sell(2, "WIDGET", 5, QDate(2024, 3, 5));
}

TEST(SalesPick, TheCompanysSalesOfTheSuppliersItems)
{
    OrderShop s;
    EXPECT_TRUE(salesLinesAvailable(s.shop.dataDir()));
    sellAll(s);
    // Null dates set no limit. Each docket line stays a row of its own, so WIDGET appears three
    // times, and OTHERS is left out because its supplier is BETA.
    const std::vector<SoldItemRow> rows = soldItemsOfSupplier(s.shop.dataDir(), 1, "ACME", {}, {});
    QStringList codes;
    for (const SoldItemRow& r : rows)
        codes << r.matCode;
    codes.sort();
    EXPECT_EQ(codes, (QStringList{"WIDGET", "WIDGET", "WIDGET", "kiwi"}));
    EXPECT_EQ(rows.size(), 4u);
    // Drops only the WIDGET sale of 1 March; the sales of the 5th and the 9th lie on the limits
    // and count.
    const std::vector<SoldItemRow> dated =
        soldItemsOfSupplier(s.shop.dataDir(), 1, "ACME", QDate(2024, 3, 5), QDate(2024, 3, 9));
    EXPECT_EQ(dated.size(), 3u);   // both ends included
    EXPECT_TRUE(soldItemsOfSupplier(s.shop.dataDir(), 1, "NOBODY", {}, {}).empty());
}

TEST(SalesPick, SelectAllOrdersEachItemOnceAtTheBuyPriceAndMovesOnOrder)
{
    OrderShop s;   // order 7 of ACME, empty; WIDGET 2 on order, buy 2.00
    s.addLine("NEGATIV", 1, 0, 1.00);
    sellAll(s);
    const std::vector<SoldItemRow> rows = soldItemsOfSupplier(s.shop.dataDir(), 1, "ACME", {}, {});
    const SalesPickOutcome r = addLinesFromSales(s.ctx, rows);
    EXPECT_TRUE(r.failures.isEmpty()) << r.failures.join('\n').toStdString();
    // Four sold rows give two lines, because the three WIDGET rows are added together.
    EXPECT_EQ(r.linesAdded, 2);
    const std::vector<OrderLine> lines = s.lines();
    ASSERT_EQ(lines.size(), 3u);
    for (const OrderLine& l : lines) {
        if (l.stockNo == "WIDGET") {
            // 2 + 1 + 4 sold units make 7, and 7 at the buy price of 2.00 is 14.00. Company 2's 5
            // units would have made it 12.
            EXPECT_EQ(l.lineUnits, 7.0);
            EXPECT_EQ(l.unitChar, 2.0);
            EXPECT_EQ(l.lineAmt, 14.0);
        } else if (l.stockNo == "kiwi") {
            EXPECT_EQ(l.lineUnits, 3.0);
            EXPECT_EQ(l.lineAmt, 3.0);
        }
    }
    // The 2 already on order plus the 7 new ones.
    EXPECT_EQ(s.stock("WIDGET", "ITEMSTOCK"), 9.0);
    EXPECT_EQ(s.stock("kiwi", "ITEMSTOCK"), 3.0);
    EXPECT_EQ(s.shop.itemValue(2, "WIDGET", "ITEMSTOCK").toDouble(), 0.0);
    // 14.00 for WIDGET, 3.00 for kiwi and 1.00 for NEGATIV; the stored order and the returned
    // outcome must agree.
    EXPECT_EQ(s.storedOrder()->ordAmount, 18.0);   // the old line's 1.00 included
    EXPECT_EQ(r.orderAmount, 18.0);

    // The same rows again add nothing and leave the stock figure alone. The count is per item, so
    // it is 2 and not 4.
    const SalesPickOutcome again = addLinesFromSales(s.ctx, rows);
    EXPECT_EQ(again.linesAdded, 0);
    EXPECT_EQ(again.alreadyOnOrder, 2);
    EXPECT_EQ(s.lines().size(), 3u);
    EXPECT_EQ(s.stock("WIDGET", "ITEMSTOCK"), 9.0);
}

} // namespace order_list_sales_test
