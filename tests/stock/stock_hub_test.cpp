// The stock hub's model over two companies: the activation, the list and
// its sort orders, the totals, the searches, the positioning calls, the
// modes and the state of the buttons that follow the current item.
#include "stock/StockHub.h"

#include "stock/StockContext.h"
#include "stock/StockRecords.h"
#include "stock_fixture.h"

#include <gtest/gtest.h>

using namespace brindle;
using namespace brindle::stock;
using namespace brindle::testing;

namespace {

// Codes are read through row(i) in list position, so a comparison with this result checks the sort
// order as well as which items are shown.
QStringList listed(const StockHub& hub)
{
    QStringList out;
    for (int i = 0; i < hub.rowCount(); ++i)
        out << hub.row(i).matCode;
    return out;
}

// An empty list has current row -1, which must not be passed to row(), so that case gives an empty
// string. Tests can then compare the current code without first asking whether there is one.
QString current(const StockHub& hub)
{
    return hub.currentRow() < 0 ? QString() : hub.row(hub.currentRow()).matCode;
}

// The hub is built and activated in the constructor, so records or files that a test needs in
// place at opening must be prepared before an OpenHub is declared. Tests that set up the request
// themselves, or that look at a failing first activation, build StockHub directly instead.
struct OpenHub {
    explicit OpenHub(StockShop& shop, int coy = 1, bool fromMainMenu = true)
        : hub(shop.dataDir(), shop.request(coy, fromMainMenu))
    {
        hub.FormActivate(StockHub::Activation::FirstShow);
    }
    StockHub hub;
};

} // namespace

TEST(StockHub, OpensOnTheCompanysItemsWithItsCaptionAndTotals)
{
    StockShop shop;
    OpenHub h(shop);
    StockHub& hub = h.hub;
    EXPECT_TRUE(hub.bTablesOpen);
    EXPECT_TRUE(hub.bBrowsing);
    // The order starts at DESC although the rows are still in record order: a title click flips
    // the order before it sorts, so the first click comes out ascending.
    EXPECT_EQ(hub.sSortOrder, "DESC");
    EXPECT_EQ(hub.caption(), "Stock management for :  Corner Shop");
    EXPECT_EQ(hub.statusDate(), "10 March 2024");
    // The codes are not in alphabetical order, OLD stands before HAMPER, so a list sorted by code
    // would fail here.
    EXPECT_EQ(listed(hub), (QStringList{"APPLE", "BANANA", "CHEESE", "OLD", "HAMPER", "SERVICE", "MINUS"}))
        << "company 1's items in record order";
    EXPECT_EQ(current(hub), "APPLE");
    EXPECT_EQ(hub.context().currentKey(), "APPLE-1");
    // Stock items with stock on hand only: SERVICE is non-stock, HAMPER has
    // none and MINUS is below zero.
    const HubTotals& t = hub.totals();
    // The terms are the stock of APPLE, BANANA, CHEESE and OLD, 23 in all. OLD counts although its
    // row is drawn as discontinued. The value multiplies the same quantities by cost, 20 + 4 + 24
    // + 1.5 = 49.50, and the retail total by price, 50 + 12 + 48 + 3 = 113.00.
    EXPECT_DOUBLE_EQ(t.items, 10 + 4 + 6 + 3);
    EXPECT_DOUBLE_EQ(t.value, 10 * 2.0 + 4 * 1.0 + 6 * 4.0 + 3 * 0.5);
    EXPECT_DOUBLE_EQ(t.retail, 10 * 5.0 + 4 * 3.0 + 6 * 8.0 + 3 * 1.0);
    // The texts are compared to the letter, including the two blanks after the first two colons
    // and the blank before the third. The item count has two decimals like the amounts, because
    // stock can be a fraction.
    EXPECT_EQ(t.itemsText(), "Total items:  23.00");
    EXPECT_EQ(t.valueText(), "Total value:  49.50");
    EXPECT_EQ(t.retailText(), "Total retail value : 113.00");
    EXPECT_TRUE(shop.dialogs.texts().isEmpty());

    // A second hub opens on the same tables while the first is still open. Both companies have an
    // APPLE, and the key joins code and company number, so APPLE-2 and APPLE-1 stay separate
    // items.
    OpenHub other(shop, 2);
    EXPECT_EQ(listed(other.hub), QStringList{"APPLE"});
    EXPECT_EQ(other.hub.context().currentKey(), "APPLE-2");
    EXPECT_EQ(other.hub.totals().retailText(), "Total retail value : 42.00");
}

TEST(StockHub, ACompanyWithoutItems)
{
    StockShop shop;
    // Company 3 gets its control record but no items, so the empty list comes from the item table
    // and not from an unknown company. The record has to be there before the hub opens.
    shop.data.insert("JXCntrl.DBF", {{"COYCODE", 3}, {"BUSNAME", "Empty"}});
    OpenHub h(shop, 3);
    StockHub& hub = h.hub;
    EXPECT_TRUE(hub.isEmpty());
    EXPECT_EQ(hub.currentRow(), -1);
    EXPECT_TRUE(hub.context().currentKey().isEmpty());
    EXPECT_EQ(hub.totals().itemsText(), "Total items:  0.00");
    EXPECT_EQ(hub.totals().valueText(), "Total value:  0.00");
    EXPECT_EQ(hub.totals().retailText(), "Total retail value : 0.00");
    EXPECT_FALSE(hub.buttons().packageItemsEnabled);
    EXPECT_FALSE(hub.buttons().itemDetailsEnabled);
    // APPLE exists for companies 1 and 2, so a search that forgot the company would succeed here.
    // A miss on an empty list also has to leave the current row at -1.
    EXPECT_FALSE(hub.searchCode("APPLE"));
    EXPECT_FALSE(hub.GotoStockCode("APPLE")) << "another company's item is not found";
    EXPECT_EQ(hub.currentRow(), -1);
}

TEST(StockHub, AMissingTableIsReportedAndTriedAgainAtTheNextActivation)
{
    StockShop shop;
    // The full path is looked up while the table still has its name, because the same path is
    // needed to put the file back further down.
    const QString supp = data::findTableFile(shop.dataDir(), "JXSupp.DBF");
    QFile::rename(supp, supp + ".away");
    StockHub hub(shop.dataDir(), shop.request());
    hub.FormActivate(StockHub::Activation::FirstShow);
    EXPECT_FALSE(hub.bTablesOpen);
    EXPECT_EQ(shop.dialogs.texts(), QStringList{"Unable to open all tables"});
    QFile::rename(supp + ".away", supp);
    // The same hub recovers without being built again: an activation that finds the tables still
    // closed opens them and fills the list. It need not be a FirstShow; the return from a preview
    // window does it too.
    hub.FormActivate(StockHub::Activation::NonModalWindowClosed);
    EXPECT_TRUE(hub.bTablesOpen);
    EXPECT_EQ(hub.rowCount(), 7);
}

TEST(StockHub, TitleClicksSortAscendingFirstAndOnlyByCodeDescriptionAndPrice)
{
    StockShop shop;
    OpenHub h(shop);
    StockHub& hub = h.hub;
    // Each entry holds the column clicked and what must be true afterwards: the sort order, the
    // title in bold (nullopt for none) and the codes in the first and last rows. The entries run
    // on one hub, so each builds on the one before and they cannot be reordered freely.
    struct Click {
        HubColumn column;
        QString order;
        std::optional<HubColumn> bold;
        QString first, last;
    } const clicks[] = {
        {HubColumn::Price, "ASC", HubColumn::Price, "OLD", "HAMPER"},
        {HubColumn::Price, "DESC", HubColumn::Price, "HAMPER", "OLD"},
        {HubColumn::InStock, "ASC", std::nullopt, "HAMPER", "OLD"},   // flips the order, sorts nothing
        {HubColumn::Code, "DESC", HubColumn::Code, "SERVICE", "APPLE"},
        {HubColumn::Description, "ASC", HubColumn::Description, "APPLE", "MINUS"},
        {HubColumn::AddDescr, "DESC", std::nullopt, "APPLE", "MINUS"},
    };
    // One order is shared by all columns. After two Price clicks it is DESC; InStock flips it to
    // ASC but leaves the rows as Price sorted them, HAMPER to OLD. The Code click then flips it to
    // DESC, so the list begins with SERVICE, not APPLE. AddDescr likewise flips the order and
    // keeps the description order, APPLE to MINUS, while the bold title goes.
    for (const Click& c : clicks) {
        hub.titleClick(c.column);
        EXPECT_EQ(hub.sSortOrder, c.order) << hubColumnTitle(c.column).toStdString();
        EXPECT_EQ(hub.boldTitle(), c.bold) << hubColumnTitle(c.column).toStdString();
        EXPECT_EQ(hub.row(0).matCode, c.first) << hubColumnTitle(c.column).toStdString();
        EXPECT_EQ(hub.row(hub.rowCount() - 1).matCode, c.last) << hubColumnTitle(c.column).toStdString();
    }
    hub.FormActivate(StockHub::Activation::NonModalWindowClosed);
    EXPECT_EQ(hub.sSortOrder, "DESC") << "each activation starts the title clicks ascending again";
}

TEST(StockHub, SearchesMoveTheGridToTheirFirstRowAndLeaveItWhenNothingMatches)
{
    StockShop shop;
    OpenHub h(shop);
    StockHub& hub = h.hub;
    // The search is a pointer to a StockHub member, called with the hub as its first argument.
    // "moves" is the expected return value and "at" the current code afterwards. Where "moves" is
    // false, "at" repeats the code of the entry before, which is how a missed search is shown to
    // leave the grid alone.
    struct Case {
        std::function<bool(StockHub&, const QString&)> search;
        QString typed;
        bool moves;
        QString at;
    } const cases[] = {
        {&StockHub::searchCode, "cheese", true, "CHEESE"},        // codes compare in upper case
        {&StockHub::searchCode, " old ", true, "OLD"},
        {&StockHub::searchCode, "CHE", false, "OLD"},            // the whole code only
        {&StockHub::searchDescription, "bunch", true, "BANANA"}, // descriptions in any case
        {&StockHub::searchDescription, "APPLE", true, "APPLE"},
        {&StockHub::searchDescription, "nothing", false, "APPLE"},
        {&StockHub::searchAltCode, "ret", true, "MINUS"},
        {&StockHub::searchAltCode, "", false, "MINUS"},
        {&StockHub::searchDescription, "' OR 1=1 --", false, "MINUS"},  // typed text is only a value
    };
    // The position carries over from case to case. " old " goes to OLD with its blanks ignored,
    // then "CHE" misses and stays on OLD, whereas "bunch" is enough to find BANANA because
    // descriptions match on a part. An empty alternative code is a miss, not a match with the
    // first item.
    for (const Case& c : cases) {
        EXPECT_EQ(c.search(hub, c.typed), c.moves) << c.typed.toStdString();
        EXPECT_EQ(current(hub), c.at) << c.typed.toStdString();
    }
    // The searches move the context's key together with the grid row, so screens that work from
    // the context see the item found.
    EXPECT_EQ(hub.context().currentKey(), "MINUS-1");
}

TEST(StockHub, FindMatCodeByCodeOrBarCodeAndGotoStockCodeInAnyCase)
{
    StockShop shop;
    shop.item(1, "lower", "Lower case code", "", 1.0, 0.5, 1, 0);
    OpenHub h(shop);
    StockHub& hub = h.hub;
    // viaGoto picks GotoStockCode, otherwise FindMatCode is called. As the cases share one hub, a
    // miss has to show the code reached by the last hit.
    struct Case {
        bool viaGoto;
        QString text;
        bool found;
        QString at;
    } const cases[] = {
        {false, "CHEESE", true, "CHEESE"},
        {false, "banana", false, "CHEESE"},      // compared with UPPER(MATCODE) as given
        {true, "banana", true, "BANANA"},        // upper case first
        {false, "9400004", true, "OLD"},         // no item has that code: its bar code
        {false, "NOTHING", false, "OLD"},
        {true, "Nothing", false, "OLD"},
        {true, "9400001", true, "APPLE"},        // company 1's item with that bar code
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.viaGoto ? hub.GotoStockCode(c.text) : hub.FindMatCode(c.text), c.found) << c.text.toStdString();
        EXPECT_EQ(current(hub), c.at) << c.text.toStdString();
    }
    // locateMatCode compares the letter case as well, so "hamper" misses and HAMPER stays current.
    // Callers that pass typed text need GotoStockCode instead.
    EXPECT_TRUE(hub.locateMatCode("HAMPER"));
    EXPECT_EQ(current(hub), "HAMPER");
    EXPECT_FALSE(hub.locateMatCode("hamper"));
    EXPECT_EQ(current(hub), "HAMPER");
}

TEST(StockHub, OpensPositionedOnTheCounterPickersItem)
{
    StockShop shop;
    stock::StockHubRequest r = shop.request(1, false);
    // The code must be in the request before the hub is built, since the first activation does the
    // positioning. It is given in lower case to show that it is found in any case, like a code
    // passed to GotoStockCode.
    r.sStockCode = "cheese";
    StockHub hub(shop.dataDir(), r);
    hub.FormActivate(StockHub::Activation::FirstShow);
    EXPECT_EQ(current(hub), "CHEESE");
    EXPECT_EQ(hub.context().currentKey(), "CHEESE-1");
}

TEST(StockHub, ActivationRunsWhenShownAndAfterAPreviewNotAfterAModalScreen)
{
    StockShop shop;
    OpenHub h(shop);
    StockHub& hub = h.hub;
    // The click turns the order to ASC, so the reset to DESC by a real activation can be told from
    // an activation that did nothing.
    hub.titleClick(HubColumn::Code);
    EXPECT_EQ(hub.sSortOrder, "ASC");
    shop.item(1, "NEWONE", "New one", "", 1, 1, 100, 0);
    // The result tells whether the activation ran. After a modal screen it is false, and both the
    // sort order and the totals stay as they were, although NEWONE is already in the table. The
    // next activation that runs counts its 100 pieces: 23 + 100 = 123.
    EXPECT_FALSE(hub.FormActivate(StockHub::Activation::ModalScreenClosed));
    EXPECT_EQ(hub.sSortOrder, "ASC");
    EXPECT_DOUBLE_EQ(hub.totals().items, 23) << "closing a modal screen recomputes nothing";
    EXPECT_TRUE(hub.FormActivate(StockHub::Activation::NonModalWindowClosed));
    EXPECT_EQ(hub.sSortOrder, "DESC");
    EXPECT_DOUBLE_EQ(hub.totals().items, 123);
}

TEST(StockHub, ModesSetTheButtonsAndTheLegend)
{
    // The first fields are written to the tables before the hub opens; the rest is what the modes
    // and buttons must then show. CLOTHING brings the two detail buttons, and HASOPTIONS brings
    // the options button and its legend in place of the package button. A book list overrides part
    // of this: the book shop has both settings on, yet clothing stays off and the package button
    // shows beside the options.
    struct Case {
        const char* name;
        int bookList;
        std::optional<std::pair<int, int>> settings;   // CLOTHING, HASOPTIONS; none: no settings file
        bool books, clothing, details, options, packages;
        QString legend;
    } const cases[] = {
        {"plain shop", 0, std::pair{0, 0}, false, false, false, false, true, "Is a package"},
        {"clothing", 0, std::pair{1, 0}, false, true, true, false, true, "Is a package"},
        {"option buttons", 0, std::pair{0, 1}, false, false, false, true, false, "Has options"},
        {"no settings file", 0, std::nullopt, false, false, false, false, true, "Is a package"},
        {"book shop", 1, std::pair{1, 1}, true, false, false, true, true, "Has options"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets its own shop, because it changes the control record and may delete the
        // settings file, which would otherwise carry over to the next case.
        StockShop shop;
        data::Table stkCntrl;
        // The flag is changed in the existing control record, and the table is posted and closed
        // before OpenHub, because the hub takes its modes from what is stored when it opens.
        stkCntrl.open(shop.dataDir(), "StkCntrl.DBF");
        stkCntrl.first();
        stkCntrl.edit();
        stkCntrl.field("BOOKLIST").setInteger(c.bookList);
        stkCntrl.post();
        stkCntrl.close();
        if (c.settings)
            shop.data.insert("WZGlobal.dbf", {{"COYCODE", 1}, {"CLOTHING", c.settings->first},
                                              {"HASOPTIONS", c.settings->second}});
        else
            QFile::remove(data::findTableFile(shop.dataDir(), "WZGlobal.dbf"));
        OpenHub h(shop);
        const StockModes& m = h.hub.context().modes();
        EXPECT_EQ(m.bHasBooks, c.books);
        EXPECT_EQ(m.bClothing, c.clothing);
        const HubButtons& b = h.hub.buttons();
        EXPECT_EQ(b.itemDetailsVisible, c.details);
        EXPECT_EQ(b.suppliersDetailsVisible, c.details);
        EXPECT_EQ(b.optionsVisible, c.options);
        EXPECT_EQ(b.packageItemsVisible, c.packages);
        EXPECT_EQ(b.packageLegend, c.legend);
    }
}

TEST(StockHub, TheCurrentItemSetsThePackageDetailAndBatchButtons)
{
    StockShop shop;
    shop.item(1, "SHIRT", "Shirt", "", 30, 10, 5, 0, {{"HASITEMS", 1}});
    // Order 0002 is added before 0001, so record order and order-number order differ and the batch
    // list has to sort to put B-1 first.
    shop.data.insert("OrdDetail.dbf", {{"COYCODE", 1.0}, {"ORDNUM", "0002"}, {"STOCKNO", "APPLE"},
                                       {"BATCHID", "B-2"}, {"EXPDATE", QDate(2024, 9, 1)},
                                       {"MANDATE", QDate(2024, 2, 1)}});
    shop.data.insert("OrdDetail.dbf", {{"COYCODE", 1.0}, {"ORDNUM", "0001"}, {"STOCKNO", "APPLE"},
                                       {"BATCHID", "B-1"}, {"EXPDATE", QDate(2024, 6, 1)}});
    shop.data.insert("OrdDetail.dbf", {{"COYCODE", 1.0}, {"ORDNUM", "0003"}, {"STOCKNO", "APPLE"}});
    shop.data.insert("OrdDetail.dbf", {{"COYCODE", 2.0}, {"ORDNUM", "0004"}, {"STOCKNO", "BANANA"},
                                       {"BATCHID", "B-9"}});
    OpenHub h(shop);
    StockHub& hub = h.hub;
    ASSERT_EQ(current(hub), "APPLE");
    EXPECT_TRUE(hub.buttons().batchDetailsVisible);
    // The size is asserted, not just expected, because the lines below index both entries.
    ASSERT_EQ(hub.batches().size(), 2u) << "order lines without a batch id are not listed";
    EXPECT_EQ(hub.batches()[0].batchId, "B-1") << "in order-number order";
    EXPECT_EQ(hub.batches()[1].manDate, QDate(2024, 2, 1));
    struct Case {
        QString code;
        bool packages, details, batches;
    } const cases[] = {
        {"HAMPER", true, false, false},
        {"SHIRT", false, true, false},
        {"BANANA", true, true, false},   // company 2's batch of the same code does not count
        {"APPLE", true, true, true},
    };
    // Moving to an item is enough to set the buttons again. HAMPER is a package, so its item
    // details are off; SHIRT has HASITEMS set, so it cannot be made a package; BANANA is neither
    // and allows both. The batch button shows for APPLE alone.
    for (const Case& c : cases) {
        ASSERT_TRUE(hub.locateMatCode(c.code));
        EXPECT_EQ(hub.buttons().packageItemsEnabled, c.packages) << c.code.toStdString();
        EXPECT_EQ(hub.buttons().itemDetailsEnabled, c.details) << c.code.toStdString();
        EXPECT_EQ(hub.buttons().batchDetailsVisible, c.batches) << c.code.toStdString();
    }
}

TEST(StockHub, RowsShowWhatTheTableHoldsWhenDrawnAndAreNeverWrittenBack)
{
    StockShop shop;
    OpenHub h(shop);
    StockHub& hub = h.hub;
    // This is a copy of the row, so its texts stay as drawn. The check after the sale calls
    // hub.row(0) again to get the stored quantity.
    const HubRow apple = hub.row(0);
    EXPECT_EQ(apple.text(HubColumn::Price), "5.00");
    EXPECT_EQ(apple.text(HubColumn::InStock), "10");
    EXPECT_EQ(hub.row(1).look(), RowLook::Reorder);
    EXPECT_EQ(hub.row(3).look(), RowLook::Discontinued);
    EXPECT_EQ(hub.row(4).look(), RowLook::Package);
    // Another lane sells three apples.
    data::Table lane;
    // A second table object on the same file plays the other lane. The hub is not activated
    // between its post and the next row(0), so the 7 must come from the table and not from a list
    // kept since opening.
    lane.open(shop.dataDir(), "Materials.DBF");
    ASSERT_TRUE(lane.locate({"MATCODECOY"}, {"APPLE-1"}));
    lane.edit();
    lane.field("NOITEMS").setFloat(7);
    lane.post();
    EXPECT_EQ(hub.row(0).text(HubColumn::InStock), "7");
    // Leaving a row and coming back is where a grid that posts its rows would write the old 10
    // over the 7.
    hub.setCurrentRow(2);
    hub.setCurrentRow(0);
    EXPECT_DOUBLE_EQ(shop.itemValue("APPLE-1", "NOITEMS").toDouble(), 7) << "moving about writes nothing";
}

TEST(StockHub, ClosingIsRefusedWhileAnItemIsWritten)
{
    StockShop shop;
    OpenHub h(shop);
    EXPECT_TRUE(h.hub.canClose());
    h.hub.bEditing = true;
    EXPECT_FALSE(h.hub.canClose());
    // The first flag is cleared before the second is set, so each of the two is shown to refuse
    // the close by itself.
    h.hub.bEditing = false;
    h.hub.bAppending = true;
    EXPECT_FALSE(h.hub.canClose());
}

TEST(StockHub, ColumnsWithAMinimumShareTheSpareWidth)
{
    // The columns whose minimum is not 0 share the spare width equally, and the others keep
    // theirs. In the first case 83 + 144 = 227 and 310 + 144 = 454. In the second 873 + 11 = 884,
    // spare 600 - 884 - 15 = -299, so -149 each: 227 would fall to 78 and is held at 100, while
    // 454 becomes 305. What the first column could not give is not taken from the second.
    struct Case {
        std::vector<int> widths;
        int client;
        std::vector<int> fitted;
    } const cases[] = {
        // 83+310+64*3 = 585, +11 = 596; spare 900-596-15 = 289, 144 each.
        {{83, 310, 64, 64, 64}, 900, {227, 454, 64, 64, 64}},
        // A narrower window takes width away (-149 each), not below a minimum.
        {{227, 454, 64, 64, 64}, 600, {100, 305, 64, 64, 64}},
        // A window that fits the columns exactly leaves them.
        {{100, 220, 64, 64, 64}, 538, {100, 220, 64, 64, 64}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(fittedColumnWidths(c.widths, hubColumnMinimums(), c.client), c.fitted) << c.client;
    // With both minimums 0 there is no column to divide the spare width among, so the widths come
    // back unchanged however wide the window is.
    EXPECT_EQ(fittedColumnWidths({50, 60}, {0, 0}, 900), (std::vector<int>{50, 60})) << "no column to fit";
}
