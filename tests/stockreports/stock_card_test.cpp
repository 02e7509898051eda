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
#include "data/Table.h"
#include "data/catalogue/Catalogue.h"
#include "support/DataFixture.h"
#include "support/QtPrinting.h"
#include "platform/IniFile.h"
#include "platform/Paths.h"
#include "stock/forms/HubScreens.h"
#include "stock/forms/ItemPickerForms.h"
#include "stock/forms/StockHubForm.h"
#include "stock/stock_fixture.h"
#include "stockreports/forms/StockReportDialogs.h"

#include <QPushButton>

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

namespace stock_card_test {

using namespace brindle;
using namespace brindle::stockreports;
using brindle::testing::DataFixture;

namespace {

// Both ends carry data: docket 101 is dated on the first day and order 8 on the last, so leaving
// out either end changes the totals.
const QDate kFrom(2024, 3, 1);
const QDate kTo(2024, 3, 31);

// Two companies with the same order, docket and invoice numbers; company
// 2's headers are dated inside the range, company 1's order 7 outside it.
void stockCardFixture(DataFixture& f)
{
    // The fixture is told which tables to omit, so the list of needed ones is turned round against
    // the catalogue. The comparison is case sensitive: a name spelt otherwise than in the
    // catalogue would leave its table out.
    QStringList leaveOut;
    const QStringList used = {"JXCntrl.DBF", "Materials.DBF", "StkCntrl.DBF", "WZGlobal.dbf", "StkOrder.DBF", "OrdDetail.dbf", "CshSales.dbf", "SalesDet.dbf", "JXInvoice.DBF",
                              "InvDetail.DBF"};
    for (const data::schema::TableDef& t : data::schema::catalogue())
        if (!used.contains(QString::fromStdString(t.fileName)))
            leaveOut << QString::fromStdString(t.fileName);
    f.create({.leaveOut = leaveOut});
    for (int coy : {1, 2}) {
        // A join by order number alone would find company 2's header of 5 March and wrongly count
        // company 1's 50 units on order 7.
        f.insert("StkOrder.DBF", {{"COYCODE", coy}, {"ORDERNO", "7"}, {"ORDDATE", coy == 1 ? QDate(2024, 2, 1) : QDate(2024, 3, 5)}});
        f.insert("StkOrder.DBF", {{"COYCODE", coy}, {"ORDERNO", "8"}, {"ORDDATE", QDate(2024, 3, 31)}});
        f.insert("CshSales.dbf", {{"COYCODE", coy}, {"SLIPNO", 100}, {"SLIPDATE", QDate(2024, 3, 2)}});
        f.insert("CshSales.dbf", {{"COYCODE", coy}, {"SLIPNO", 101}, {"SLIPDATE", QDate(2024, 3, 1)}});
        // The client codes differ so that a line joined to the other company's header shows itself
        // as C99.
        f.insert("JXInvoice.DBF", {{"COYCODE", coy}, {"INVOICENO", "INV1"}, {"INVDATE", QDate(2024, 3, 10)},
                                   {"CLICODE", coy == 1 ? "C01" : "C99"}});
    }
    // Company 1's lines of APPLE.
    f.insert("OrdDetail.dbf", {{"COYCODE", 1}, {"STOCKNO", "APPLE"}, {"ORDNUM", "7"}, {"LINEUNITS", 50}, {"LINEAMT", 100.0}});
    f.insert("OrdDetail.dbf", {{"COYCODE", 1}, {"STOCKNO", "APPLE"}, {"ORDNUM", "8"}, {"LINEUNITS", 12}, {"LINEAMT", 24.5}});
    f.insert("SalesDet.dbf", {{"COYCODE", 1}, {"MATCODE", "APPLE"}, {"SLIPNO", 100}, {"NOITEMS", 3}, {"NETPRICE", 15.0},
                              {"SALEDATE", QDate(2024, 3, 2)}});
    // This refund is keyed as a positive quantity with a negative amount, so the sign of the items
    // has to come from the price.
    f.insert("SalesDet.dbf", {{"COYCODE", 1}, {"MATCODE", "APPLE"}, {"SLIPNO", 100}, {"NOITEMS", 1}, {"NETPRICE", -5.0},
                              {"SALEDATE", QDate(2024, 3, 2)}});
    f.insert("SalesDet.dbf", {{"COYCODE", 1}, {"MATCODE", "APPLE"}, {"SLIPNO", 101}, {"NOITEMS", 2}, {"NETPRICE", 0.0},
                              {"SALEDATE", QDate(2024, 3, 1)}});
    f.insert("InvDetail.DBF", {{"COYCODE", 1}, {"STOCKNO", "APPLE"}, {"INVNUM", "INV1"}, {"LINEUNITS", 4},
                               {"NETAMT", 20.0}});
    // Another item of company 1, and company 2's APPLE: never counted.
    f.insert("SalesDet.dbf", {{"COYCODE", 1}, {"MATCODE", "PEAR"}, {"SLIPNO", 100}, {"NOITEMS", 9}, {"NETPRICE", 9.0}});
    // The large figures make any leak from company 2 plain in the totals.
    f.insert("OrdDetail.dbf", {{"COYCODE", 2}, {"STOCKNO", "APPLE"}, {"ORDNUM", "7"}, {"LINEUNITS", 99}, {"LINEAMT", 999.0}});
    f.insert("SalesDet.dbf", {{"COYCODE", 2}, {"MATCODE", "APPLE"}, {"SLIPNO", 100}, {"NOITEMS", 99}, {"NETPRICE", 999.0}});
}

}  // namespace

TEST(StockCard, SummariesJoinWithinTheCompany)
{
    DataFixture f;
    stockCardFixture(f);
    const StockCardSummaries s = stockCardSummaries(f.path(), 1, "APPLE", kFrom, kTo);

    // A fatal check, because the lines below index into the list and would read past its end if it
    // were empty.
    ASSERT_EQ(s.orders.lines.size(), 1u) << "order 7 of company 1 is out of range; company 2's order 7 is not ours";
    EXPECT_EQ(s.orders.lines[0].number, QStringLiteral("8"));
    EXPECT_DOUBLE_EQ(s.orders.totalItems, 12);
    // Amounts are totalled in whole cents, so 24.50 becomes 2450.
    EXPECT_EQ(s.orders.totalCents, 2450);
    EXPECT_EQ(s.orders.lastDate, kTo);

    ASSERT_TRUE(s.sales.shown);
    ASSERT_EQ(s.sales.lines.size(), 3u);
    // Docket 101 of 1 March comes before docket 100 of 2 March, though it was entered later and
    // has the higher number. Docket 100's two lines follow in the order they were entered, which
    // puts the refund at index 2.
    EXPECT_EQ(s.sales.lines[0].number, QStringLiteral("101")) << "in header date order";
    EXPECT_DOUBLE_EQ(s.sales.lines[0].items, 2) << "a free line counts as sold";
    EXPECT_DOUBLE_EQ(s.sales.lines[2].items, -1) << "a refund";
    // 2 free plus 3 sold less 1 refunded gives 4 items; 0.00 plus 15.00 less 5.00 gives 1000
    // cents.
    EXPECT_DOUBLE_EQ(s.sales.totalItems, 4);
    EXPECT_EQ(s.sales.totalCents, 1000);
    EXPECT_EQ(s.sales.lastDate, QDate(2024, 3, 2));

    ASSERT_EQ(s.invoiced.lines.size(), 1u);
    EXPECT_EQ(s.invoiced.lines[0].cliCode, QStringLiteral("C01"));
    EXPECT_EQ(s.invoiced.totalCents, 2000);
    EXPECT_EQ(s.invoiced.lastDate, QDate(2024, 3, 10));
}

// The docket lines are read as stored bytes: a line counts exactly when its
// code, read as text and trimmed, is the item's.
TEST(StockCard, LinesCountAsTheirCodesReadAsText)
{
    DataFixture f;
    stockCardFixture(f);
    // A no-break space lies outside ASCII but counts as white space when a QString is trimmed, so
    // trimming only blank bytes would miss it.
    const QString nbsp(QChar(0xA0));
    const struct {
        const char* name;
        QString stored, item;
        bool deleted;
        double items;   // the item's sales total items
    } cases[] = {
        {"blanks around the code", "  FIG ", "FIG", false, 5},
        {"another code beginning alike", "DATES", "DATE", false, 0},
        {"letter case counts", "kiwi", "KIWI", false, 0},
        {"a code beyond ASCII", QString::fromUtf8("CAF\xc3\x89"), QString::fromUtf8("CAF\xc3\x89"), false, 5},
        {"a no-break space after the code", "LIME" + nbsp, "LIME", false, 5},
        {"a deleted line", "PLUM", "PLUM", true, 0},
    };
    // All lines are stored before any total is read, so each case is checked with the others
    // present. Every line is for 5 items on docket 101, dated inside the range, so a total is 5 if
    // the code matches and 0 if not.
    for (const auto& c : cases) {
        const uint32_t recno = f.insert("SalesDet.dbf", {{"COYCODE", 1}, {"MATCODE", c.stored}, {"SLIPNO", 101},
                                                         {"NOITEMS", 5}, {"NETPRICE", 2.0}, {"SALEDATE", QDate(2024, 3, 1)}});
        // Deleting goes through the table itself, by the record number the insert returned.
        if (c.deleted) {
            data::Table t;
            t.open(f.path(), QStringLiteral("SalesDet.dbf"));
            t.goTo(recno);
            t.deleteRecord();
        }
    }
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_DOUBLE_EQ(stockCardSummaries(f.path(), 1, c.item, kFrom, kTo).sales.totalItems, c.items);
    }
    // None of the added codes may spill over into APPLE, whose total stays as the fixture left it.
    EXPECT_DOUBLE_EQ(stockCardSummaries(f.path(), 1, "APPLE", kFrom, kTo).sales.totalItems, 4);
}

// A return keyed as a quantity of -1 at a negative amount takes one item
// back, as a refund of 1 at a negative amount does.
TEST(StockCard, AReturnedLineIsNotOneMoreSold)
{
    DataFixture f;
    stockCardFixture(f);
    // Quantity and amount are both negative here. Flipping the sign of the quantity because the
    // amount is negative would turn -1 into 1 and count the return as a sale.
    f.insert("SalesDet.dbf", {{"COYCODE", 1}, {"MATCODE", "APPLE"}, {"SLIPNO", 100}, {"NOITEMS", -1}, {"NETPRICE", -5.0},
                              {"SALEDATE", QDate(2024, 3, 2)}});
    const StockCardSummaries s = stockCardSummaries(f.path(), 1, "APPLE", kFrom, kTo);
    ASSERT_EQ(s.sales.lines.size(), 4u);
    // The line was entered last on docket 100, the later of the two dockets, so it stands last.
    EXPECT_DOUBLE_EQ(s.sales.lines[3].items, -1) << "the returned line";
    EXPECT_DOUBLE_EQ(s.sales.totalItems, 3) << "3 sold, 1 refunded, 2 free, 1 returned";
    // The fixture's 1000 cents less the 5.00 given back.
    EXPECT_EQ(s.sales.totalCents, 500);
}

// The docket tables are found whatever the letter case of their files, as
// every table open finds them.
TEST(StockCard, DocketTablesAreFoundWhateverTheirLetterCase)
{
    DataFixture f;
    stockCardFixture(f);
    for (const QString& name : QDir(f.path()).entryList(QDir::Files)) {
        // The dot ends the base name, so any other file of the same table, whatever its extension,
        // is renamed along with it.
        if (name.startsWith("CshSales.", Qt::CaseInsensitive) || name.startsWith("SalesDet.", Qt::CaseInsensitive)) {
            ASSERT_TRUE(QFile::rename(f.path() + "/" + name, f.path() + "/" + name.toUpper())) << name.toStdString();
        }
    }
    ASSERT_TRUE(QFile::exists(f.path() + "/CSHSALES.DBF"));
    const StockCardSummaries s = stockCardSummaries(f.path(), 1, "APPLE", kFrom, kTo);
    EXPECT_TRUE(s.sales.shown);
    EXPECT_EQ(s.sales.lines.size(), 3u);
    EXPECT_DOUBLE_EQ(s.sales.totalItems, 4);
    // The group is hidden for want of the tables and not for want of lines, so reversed dates
    // leave it shown but empty.
    EXPECT_TRUE(stockCardSummaries(f.path(), 1, "APPLE", kTo, kFrom).sales.shown) << "an empty range still shows the group";
}

TEST(StockCard, EmptyRangesAndMissingDocketTables)
{
    DataFixture f;
    stockCardFixture(f);
    // Reversed dates, days without transactions and an unknown code must all end the same way: no
    // lines, a zero total and an invalid last date, in each of the three summaries.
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
            // With no lines there is no last date, and an invalid QDate says so.
            EXPECT_FALSE(sum->lastDate.isValid());
        }
    }
    // Only today's day counts, both ends in.
    EXPECT_EQ(stockCardSummaries(f.path(), 1, "APPLE", QDate(2024, 3, 31), QDate(2024, 3, 31)).orders.totalCents, 2450);

    // The docket lines' own table stays in place; losing the headers alone is enough to hide the
    // group, while the orders are still summed.
    ASSERT_TRUE(QFile::remove(f.path() + "/CshSales.dbf"));
    const StockCardSummaries s = stockCardSummaries(f.path(), 1, "APPLE", kFrom, kTo);
    EXPECT_FALSE(s.sales.shown);
    EXPECT_EQ(s.orders.totalCents, 2450);
}

TEST(StockCard, CardShowsTheItemAndItsSummaries)
{
    DataFixture f;
    stockCardFixture(f);
    // The test sets no dates before its first checks, so the March totals rest on the range the
    // card opens with while the clock stands on 31 March.
    brindle::testing::FakeClock clock{QDateTime(QDate(2024, 3, 31), QTime(9, 0))};
    brindle::testing::ScriptedDialogs dialogs;
    f.insert("JXCntrl.DBF", {{"COYCODE", 1}, {"BUSNAME", "Corner Shop"}});
    f.insert("Materials.DBF", {{"COYCODE", 1}, {"MATCODE", "APPLE"}, {"MATDESC", "Apple box"}, {"NOITEMS", 4},
                               {"MATPRICE", 2.5}, {"MATACTIVE", 1}, {"SRCHNAME", "FRUIT"}});
    // LAST_SOLD is the only date given here, and the card's date label further down is expected to
    // show it. APPLE has none, so its label is empty.
    f.insert("Materials.DBF", {{"COYCODE", 1}, {"MATCODE", "PEAR"}, {"MATDESC", "Pear"}, {"MATACTIVE", 0},
                               {"LAST_SOLD", QDate(2024, 1, 2)}});
    // No item is named, so the card opens on the company's first one, APPLE.
    stockreports::forms::TMatStatsForm card(f.path(), 1, QString());
    EXPECT_EQ(card.windowTitle(), QStringLiteral("Stock card summary for :  Corner Shop"));
    EXPECT_EQ(card.CodeLabel->text(), QStringLiteral("APPLE"));
    // The value is stock times price: 4 at 2.50 makes 10.00.
    EXPECT_EQ(card.ValueLabel->text(), QStringLiteral("10.00"));
    EXPECT_EQ(card.StatusLabel->text(), QStringLiteral("Active"));
    EXPECT_TRUE(card.CreatedLabel->text().isEmpty());
    // The totals run items, amount, last date, in that order, for the orders as well as the sales.
    EXPECT_EQ(card.SalesTotals[0]->text(), QStringLiteral("4.00"));
    EXPECT_EQ(card.SalesTotals[1]->text(), QStringLiteral("10.00"));
    EXPECT_EQ(card.SalesGrid->rowCount(), 3);
    // The third row is the refund, its quantity shown with the sign already turned.
    EXPECT_EQ(card.SalesGrid->item(2, 2)->text(), QStringLiteral("-1.00"));
    EXPECT_EQ(card.OrderTotals[2]->text(), QStringLiteral("31 March 2024"));
    for (const QTableWidget* grid : {card.OrderGrid, card.SalesGrid, card.InvoiceGrid}) {
        EXPECT_EQ(grid->palette().color(QPalette::Base), QColor(166, 202, 240)) << "the first record sky blue";
        EXPECT_EQ(grid->palette().color(QPalette::AlternateBase), grid->palette().color(QPalette::Window));
        EXPECT_EQ(grid->palette().color(QPalette::HighlightedText), QColor(Qt::white));
    }

    // Setting the text is enough to move the card, with no key or button needed, and the start of
    // a description matches whatever its letter case.
    card.DescSearch->setText(QStringLiteral("pea"));
    EXPECT_EQ(card.CodeLabel->text(), QStringLiteral("PEAR"));
    EXPECT_EQ(card.StatusLabel->text(), QStringLiteral("Discontinued."));
    EXPECT_EQ(card.CreatedLabel->text(), QStringLiteral("Created on: 02/01/2024"));
    EXPECT_EQ(card.SalesTotals[1]->text(), QStringLiteral("9.00")) << "the pear line of slip 100";
    // This search goes by SRCHNAME, where APPLE has FRUIT; neither its code nor its description
    // begins with these letters.
    card.AltSearch->setText(QStringLiteral("fru"));
    EXPECT_EQ(card.CodeLabel->text(), QStringLiteral("APPLE"));

    // The grids' navigators move within their rows and stop at the ends.
    const struct {
        int button;   // first, prior, next, last
        int row;
    } moves[] = {{2, 1}, {2, 2}, {2, 2}, {1, 1}, {0, 0}, {1, 0}, {3, 2}};
    // Traced over three rows: next goes to 1, then 2, and stays at 2; prior goes to 1; first goes
    // to 0; prior stays at 0; last goes to 2. The first step reaches row 1 only if the grid starts
    // on its first row.
    for (const auto& m : moves) {
        card.SalesNav[m.button]->click();
        EXPECT_EQ(card.SalesGrid->currentRow(), m.row) << "button " << m.button;
    }
    card.OrderNav[3]->click();
    EXPECT_EQ(card.OrderGrid->currentRow(), 0) << "APPLE has one order in the range";
    // The item navigator over the company's items.
    card.LastButton->click();
    EXPECT_EQ(card.CodeLabel->text(), QStringLiteral("PEAR"));
    card.NextButton->click();
    EXPECT_EQ(card.CodeLabel->text(), QStringLiteral("PEAR")) << "stays on the last item";
    card.PriorButton->click();
    EXPECT_EQ(card.CodeLabel->text(), QStringLiteral("APPLE"));

    // Changing the date reloads the grids at once. No order is dated from 1 April on, so none is
    // left.
    card.StartEdit->setDate(QDate(2024, 4, 1));
    EXPECT_EQ(card.OrderGrid->rowCount(), 0);
    // All four buttons are tried on the empty grid, as each could otherwise pick a row that does
    // not exist.
    for (QPushButton* b : card.OrderNav)
        b->click();
    EXPECT_EQ(card.OrderGrid->currentRow(), -1) << "an empty grid has no row to move to";
    EXPECT_TRUE(dialogs.texts().isEmpty()) << dialogs.texts().join('|').toStdString();
}

// Fault: the hub's "Stock statistics" opened the card on the company's
// first item whichever item the hub stood on.
TEST(StockCard, TheHubOpensTheCardOnItsCurrentItem)
{
    DataFixture f;
    // The shop fixture omits tables that the card reads, so these are taken off its list and
    // created as well.
    QStringList leaveOut = brindle::testing::StockShop::tablesLeftOut();
    for (const char* table : {"StkOrder.DBF", "CshSales.dbf", "JXInvoice.DBF", "InvDetail.DBF"})
        leaveOut.removeAll(QString::fromLatin1(table));
    f.create({.leaveOut = leaveOut});
    platform::Paths paths(f.programDir(), f.path());
    // The global paths point at a local object, so they must be reset before this test returns.
    platform::setPaths(&paths);
    brindle::testing::FakeClock clock{QDateTime(QDate(2024, 3, 31), QTime(9, 0))};
    brindle::testing::ScriptedDialogs dialogs;
    f.insert("JXCntrl.DBF", {{"COYCODE", 1}, {"BUSNAME", "Corner Shop"}});
    f.insert("StkCntrl.DBF", {{"COYCODE", 1}, {"BOOKLIST", 0}});
    for (const char* code : {"APPLE", "BANANA", "CHEESE"})
        f.insert("Materials.DBF", {{"COYCODE", 1}, {"MATCODE", code}, {"MATCODECOY", QString::fromLatin1(code) + "-1"},
                                   {"MATDESC", code}, {"MATACTIVE", 1}});
    // The hub's statistics button reaches the card through the screens installed here, so this has
    // to come before the hub runs, and they are removed again afterwards.
    stockreports::forms::installStockReportScreens(f.path());

    QStringList shown;
    QList<int> heights;   // each card as it is shown
    platform::IniFile ini(f.programDir() + "/YWQCash.ini");
    // A stored height of 900 lets the first card show that it reads its placement from the file.
    ini.writeInteger("MatStatsForm", "Height", 900);
    // Stands in for the user on a card: it notes the item asked for, the item shown and the
    // height, then resizes the card and closes it. The height is noted before the resize, so 950
    // can only turn up on the next card.
    const auto look = [&](QDialog& d) {
        auto* card = dynamic_cast<stockreports::forms::TMatStatsForm*>(&d);
        EXPECT_NE(card, nullptr) << d.metaObject()->className();
        // A failed EXPECT does not leave the lambda, so the null pointer still has to be guarded
        // against.
        if (card)
            shown << card->sMatCode + " " + card->CodeLabel->text();
        heights << d.height();
        d.resize(d.width(), 950);
        return int(QDialog::Rejected);
    };
    // The second card also picks an item through the look-up beside "By code:".
    const auto lookAndPick = [&](QDialog& d) {
        // The result is dropped on purpose; this handler goes on working with the open card and
        // returns its own.
        look(d);
        auto* card = dynamic_cast<stockreports::forms::TMatStatsForm*>(&d);
        if (!card)
            return int(QDialog::Rejected);
        // The picker's handler is registered before the click that opens the picker and bound to
        // its class name, which is also what the cast inside relies on.
        dialogs.onModal(
            [&](QDialog& picker) {
                auto& p = static_cast<stock::forms::ItemPickerForm&>(picker);
                p.DescEdit->setText(QStringLiteral("chee"));
                p.SelectButton->click();
                return picker.result();
            },
            "brindle::stock::forms::TListMatCodesForm");
        // The click returns only after the picker has closed, so the label read next already shows
        // the item picked.
        card->LookupButton->click();
        shown << card->CodeLabel->text();
        return int(QDialog::Rejected);
    };
    QString duringHub;
    dialogs.onModal(
        [&](QDialog& d) {
            auto& hub = static_cast<stock::forms::TMaterialsForm&>(d);
            auto* statistics = hub.findChild<QPushButton*>(QStringLiteral("Stock statistics"));
            EXPECT_NE(statistics, nullptr);
            if (!statistics)
                return int(QDialog::Rejected);
            // The rows are APPLE, BANANA and CHEESE from 0 up. Starting on row 2 and then taking
            // row 1 keeps clear of the first item, which a card that ignored the hub's row would
            // show.
            hub.StockGrid->selectRow(2);
            statistics->click();
            hub.StockGrid->selectRow(1);
            statistics->click();
            // Read while the hub is still open but after both cards have closed, to show that no
            // item is left behind for another screen.
            duringHub = stock::forms::hubScreenItem();
            return int(QDialog::Rejected);
        },
        "brindle::stock::forms::TMaterialsForm");
    // These two are taken in turn, the first by the CHEESE card and the second by the BANANA card.
    // They must be in place before the hub starts, since that call returns only when the hub
    // closes.
    dialogs.onModal(look).onModal(lookAndPick);
    stock::StockHubRequest request;
    request.iCoyCode = 1;
    stock::forms::runStockHub(f.path(), request, nullptr);
    // The clean-up comes before the checks, so the global state is already restored whatever they
    // find.
    stockreports::forms::removeStockReportScreens();
    platform::setPaths(nullptr);

    // The first two entries pair the code handed to the card with the code on its label; the third
    // is the label alone, after the look-up.
    EXPECT_EQ(shown, (QStringList{"CHEESE CHEESE", "BANANA BANANA", "CHEESE"}));
    // 900 comes from the file, and 950 is what the first card was resized to before it closed.
    EXPECT_EQ(heights, (QList<int>{900, 950})) << "each card is placed as the last was left";
    // The file is opened afresh to see what was really saved; the default of -1 would give away a
    // missing entry.
    EXPECT_EQ(platform::IniFile(f.programDir() + "/YWQCash.ini").readInteger("MatStatsForm", "Height", -1), 950);
    EXPECT_TRUE(duringHub.isEmpty()) << "the hub's item is handed only to the opener that runs";
    EXPECT_TRUE(dialogs.texts().isEmpty()) << dialogs.texts().join('|').toStdString();
}

}  // namespace stock_card_test
