// The stock card's summaries: orders, dockets and invoices of one item in a
// range of days, joined to their headers within the company, a refund and a
// free line, and a folder without docket tables.
#include "stockreports/StockCard.h"
#include "stockreports/forms/StockCardForm.h"
#include "support/FakeClock.h"
#include "support/ScriptedDialogs.h"

#include <QDateEdit>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QTableWidget>
#include "data/catalogue/Catalogue.h"
#include "support/DataFixture.h"
#include "support/QtPrinting.h"

#include <QFile>

#include <gtest/gtest.h>

namespace stock_card_test {

using namespace brindle;
using namespace brindle::stockreports;
using brindle::testing::DataFixture;

namespace {

const QDate kFrom(2024, 3, 1);
const QDate kTo(2024, 3, 31);

// Two companies with the same order, docket and invoice numbers; company
// 2's headers are dated inside the range, company 1's order 7 outside it.
void stockCardFixture(DataFixture& f)
{
    QStringList leaveOut;
    const QStringList used = {"JXCntrl.DBF", "Materials.DBF", "StkCntrl.DBF", "WZGlobal.dbf", "StkOrder.DBF", "OrdDetail.dbf", "CshSales.dbf", "SalesDet.dbf", "JXInvoice.DBF",
                              "InvDetail.DBF"};
    for (const data::schema::TableDef& t : data::schema::catalogue())
        if (!used.contains(QString::fromStdString(t.fileName)))
            leaveOut << QString::fromStdString(t.fileName);
    f.create({.leaveOut = leaveOut});
    for (int coy : {1, 2}) {
        f.insert("StkOrder.DBF", {{"COYCODE", coy}, {"ORDERNO", "7"}, {"ORDDATE", coy == 1 ? QDate(2024, 2, 1) : QDate(2024, 3, 5)}});
        f.insert("StkOrder.DBF", {{"COYCODE", coy}, {"ORDERNO", "8"}, {"ORDDATE", QDate(2024, 3, 31)}});
        f.insert("CshSales.dbf", {{"COYCODE", coy}, {"SLIPNO", 100}, {"SLIPDATE", QDate(2024, 3, 2)}});
        f.insert("CshSales.dbf", {{"COYCODE", coy}, {"SLIPNO", 101}, {"SLIPDATE", QDate(2024, 3, 1)}});
        f.insert("JXInvoice.DBF", {{"COYCODE", coy}, {"INVOICENO", "INV1"}, {"INVDATE", QDate(2024, 3, 10)},
                                   {"CLICODE", coy == 1 ? "C01" : "C99"}});
    }
    // Company 1's lines of APPLE.
    f.insert("OrdDetail.dbf", {{"COYCODE", 1}, {"STOCKNO", "APPLE"}, {"ORDNUM", "7"}, {"LINEUNITS", 50}, {"LINEAMT", 100.0}});
    f.insert("OrdDetail.dbf", {{"COYCODE", 1}, {"STOCKNO", "APPLE"}, {"ORDNUM", "8"}, {"LINEUNITS", 12}, {"LINEAMT", 24.5}});
    f.insert("SalesDet.dbf", {{"COYCODE", 1}, {"MATCODE", "APPLE"}, {"SLIPNO", 100}, {"NOITEMS", 3}, {"NETPRICE", 15.0},
                              {"SALEDATE", QDate(2024, 3, 2)}});
    f.insert("SalesDet.dbf", {{"COYCODE", 1}, {"MATCODE", "APPLE"}, {"SLIPNO", 100}, {"NOITEMS", 1}, {"NETPRICE", -5.0},
                              {"SALEDATE", QDate(2024, 3, 2)}});
    f.insert("SalesDet.dbf", {{"COYCODE", 1}, {"MATCODE", "APPLE"}, {"SLIPNO", 101}, {"NOITEMS", 2}, {"NETPRICE", 0.0},
                              {"SALEDATE", QDate(2024, 3, 1)}});
    f.insert("InvDetail.DBF", {{"COYCODE", 1}, {"STOCKNO", "APPLE"}, {"INVNUM", "INV1"}, {"LINEUNITS", 4},
                               {"NETAMT", 20.0}});
    // Another item of company 1, and company 2's APPLE: never counted.
    f.insert("SalesDet.dbf", {{"COYCODE", 1}, {"MATCODE", "PEAR"}, {"SLIPNO", 100}, {"NOITEMS", 9}, {"NETPRICE", 9.0}});
    f.insert("OrdDetail.dbf", {{"COYCODE", 2}, {"STOCKNO", "APPLE"}, {"ORDNUM", "7"}, {"LINEUNITS", 99}, {"LINEAMT", 999.0}});
    f.insert("SalesDet.dbf", {{"COYCODE", 2}, {"MATCODE", "APPLE"}, {"SLIPNO", 100}, {"NOITEMS", 99}, {"NETPRICE", 999.0}});
}

}  // namespace

TEST(StockCard, SummariesJoinWithinTheCompany)
{
    DataFixture f;
    stockCardFixture(f);
    const StockCardSummaries s = stockCardSummaries(f.path(), 1, "APPLE", kFrom, kTo);

    ASSERT_EQ(s.orders.lines.size(), 1u) << "order 7 of company 1 is out of range; company 2's order 7 is not ours";
    EXPECT_EQ(s.orders.lines[0].number, QStringLiteral("8"));
    EXPECT_DOUBLE_EQ(s.orders.totalItems, 12);
    EXPECT_EQ(s.orders.totalCents, 2450);
    EXPECT_EQ(s.orders.lastDate, kTo);

    ASSERT_TRUE(s.sales.shown);
    ASSERT_EQ(s.sales.lines.size(), 3u);
    EXPECT_EQ(s.sales.lines[0].number, QStringLiteral("101")) << "in header date order";
    EXPECT_DOUBLE_EQ(s.sales.lines[0].items, 2) << "a free line counts as sold";
    EXPECT_DOUBLE_EQ(s.sales.lines[2].items, -1) << "a refund";
    EXPECT_DOUBLE_EQ(s.sales.totalItems, 4);
    EXPECT_EQ(s.sales.totalCents, 1000);
    EXPECT_EQ(s.sales.lastDate, QDate(2024, 3, 2));

    ASSERT_EQ(s.invoiced.lines.size(), 1u);
    EXPECT_EQ(s.invoiced.lines[0].cliCode, QStringLiteral("C01"));
    EXPECT_EQ(s.invoiced.totalCents, 2000);
    EXPECT_EQ(s.invoiced.lastDate, QDate(2024, 3, 10));
}

TEST(StockCard, EmptyRangesAndMissingDocketTables)
{
    DataFixture f;
    stockCardFixture(f);
    const struct {
        const char* name;
        QDate from, to;
        QString code;
    } cases[] = {
        {"start after end", kTo, kFrom, "APPLE"},
        {"no transactions", QDate(2023, 1, 1), QDate(2023, 1, 31), "APPLE"},
        {"unknown item", kFrom, kTo, "NOSUCH"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const StockCardSummaries s = stockCardSummaries(f.path(), 1, c.code, c.from, c.to);
        for (const StockCardSummary* sum : {&s.orders, &s.sales, &s.invoiced}) {
            EXPECT_TRUE(sum->lines.empty());
            EXPECT_EQ(sum->totalCents, 0);
            EXPECT_FALSE(sum->lastDate.isValid());
        }
    }
    // Only today's day counts, both ends in.
    EXPECT_EQ(stockCardSummaries(f.path(), 1, "APPLE", QDate(2024, 3, 31), QDate(2024, 3, 31)).orders.totalCents, 2450);

    ASSERT_TRUE(QFile::remove(f.path() + "/CshSales.dbf"));
    const StockCardSummaries s = stockCardSummaries(f.path(), 1, "APPLE", kFrom, kTo);
    EXPECT_FALSE(s.sales.shown);
    EXPECT_EQ(s.orders.totalCents, 2450);
}

TEST(StockCard, CardShowsTheItemAndItsSummaries)
{
    DataFixture f;
    stockCardFixture(f);
    brindle::testing::FakeClock clock{QDateTime(QDate(2024, 3, 31), QTime(9, 0))};
    brindle::testing::ScriptedDialogs dialogs;
    f.insert("JXCntrl.DBF", {{"COYCODE", 1}, {"BUSNAME", "Corner Shop"}});
    f.insert("Materials.DBF", {{"COYCODE", 1}, {"MATCODE", "APPLE"}, {"MATDESC", "Apple box"}, {"NOITEMS", 4},
                               {"MATPRICE", 2.5}, {"MATACTIVE", 1}, {"SRCHNAME", "FRUIT"}});
    f.insert("Materials.DBF", {{"COYCODE", 1}, {"MATCODE", "PEAR"}, {"MATDESC", "Pear"}, {"MATACTIVE", 0},
                               {"LAST_SOLD", QDate(2024, 1, 2)}});
    stockreports::forms::TMatStatsForm card(f.path(), 1, QString());
    EXPECT_EQ(card.windowTitle(), QStringLiteral("Stock card summary for :  Corner Shop"));
    EXPECT_EQ(card.CodeLabel->text(), QStringLiteral("APPLE"));
    EXPECT_EQ(card.ValueLabel->text(), QStringLiteral("10.00"));
    EXPECT_EQ(card.StatusLabel->text(), QStringLiteral("Active"));
    EXPECT_TRUE(card.CreatedLabel->text().isEmpty());
    EXPECT_EQ(card.SalesTotals[0]->text(), QStringLiteral("4.00"));
    EXPECT_EQ(card.SalesTotals[1]->text(), QStringLiteral("10.00"));
    EXPECT_EQ(card.SalesGrid->rowCount(), 3);
    EXPECT_EQ(card.SalesGrid->item(2, 2)->text(), QStringLiteral("-1.00"));
    EXPECT_EQ(card.OrderTotals[2]->text(), QStringLiteral("31 March 2024"));

    card.DescSearch->setText(QStringLiteral("pea"));
    EXPECT_EQ(card.CodeLabel->text(), QStringLiteral("PEAR"));
    EXPECT_EQ(card.StatusLabel->text(), QStringLiteral("Discontinued."));
    EXPECT_EQ(card.CreatedLabel->text(), QStringLiteral("Created on: 02/01/2024"));
    EXPECT_EQ(card.SalesTotals[1]->text(), QStringLiteral("9.00")) << "the pear line of slip 100";
    card.AltSearch->setText(QStringLiteral("fru"));
    EXPECT_EQ(card.CodeLabel->text(), QStringLiteral("APPLE"));
    card.StartEdit->setDate(QDate(2024, 4, 1));
    EXPECT_EQ(card.OrderGrid->rowCount(), 0);
    EXPECT_TRUE(dialogs.texts().isEmpty()) << dialogs.texts().join('|').toStdString();
}

}  // namespace stock_card_test
