// The order dockets as the report engine lays them out: the family table
// seen on the display list, the layout file's fonts, which lines print, the
// split order, and printing through the fake printer layer.
#include "docket_fixture.h"

#include "documents/DocketVariant.h"
#include "documents/OrderLayout.h"
#include "platform/Printers.h"
#include "shell/Settings.h"
#include "support/FakePrinters.h"

#include <gtest/gtest.h>

namespace order_docket_test {

using namespace brindle;
using namespace brindle::documents;
using brindle::testing::DocketFolder;

namespace {

// A wrong page count is recorded without stopping the test, and a docket with no pages gives an
// empty page, so front() is not reached on an empty list.
report::Page onlyPage(const PrintedDocket& docket)
{
    EXPECT_EQ(docket.pages.pageCount(), 1);
    return docket.pages.pages.empty() ? report::Page() : docket.pages.pages.front();
}

// Names repeat as often as the band was placed, in page order: a docket of three printable lines
// gives "line" three times between "title" and "footer".
QStringList bandSequence(const report::Page page)
{
    QStringList names;
    for (const auto& b : page.bands)
        names << b.name;
    return names;
}

// Height in millimetres of the first band of that name. A missing band gives -1, which no expected
// height can match, so the comparison fails instead of passing by chance.
double bandHeight(const report::Page page, const QString& name)
{
    for (const auto& b : page.bands)
        if (b.name == name)
            return b.rect.height();
    return -1;
}

// Joins every text placed under the item name with line breaks. No text and one empty text both
// give "", so tests that need an item to be absent check find() against nullptr instead.
QString textOf(const report::Page page, const QString& item)
{
    return page.texts(item).join(u'\n');
}

// For requests that must succeed, which includes those that lay out no docket at all. A test that
// expects a failure calls layOutOrderDockets directly, since this helper would report it as a test
// error.
DocketOutcome layOut(DocketLayout layout, const OrderDocketRequest& request)
{
    DocketOutcome out = layOutOrderDockets(layout, request);
    EXPECT_TRUE(out.ok) << out.error.toStdString();
    return out;
}

}  // namespace

// One row per form of the family: what its table row gives it, on the page.
TEST(OrderDocketVariants, PageBandsAndHeadingFollowTheTable)
{
    // Page width is in millimetres, while the three Px values are design pixels that pxToMm
    // converts before they are compared.
    struct Case {
        DocketLayout layout;
        ReceiptWidth width;
        const char* formName;
        // The 58 mm paper choice is laid out on a page 57 mm wide.
        double pageWidth;
        QStringList bands;
        // The lines of docket 600 store no linerecpt, so the stock-line forms fall back to the
        // docket's own number here.
        const char* number;
        double titlePx;
        // Counted from the left margin of 5 mm, not from the edge of the paper.
        double lineLeftPx;
        double linePx;  // the line band without amounts or a layout file
    };
    // Docket 600 has four lines, but the gift card's link code is "NO", so three line bands
    // remain.
    const QStringList fixedBands = {"title", "line", "line", "line", "footer"};
    const QStringList laidOutBands = {"title", "line", "line", "line", "footer", "payment"};
    const QStringList stockLineBands = {"title", "line", "line", "line", "footer"};
    const Case cases[] = {
        {DocketLayout::Fixed, ReceiptWidth::Mm80, "TPOSOrder80Form", 80, fixedBands, "Docket No.  600", 72, 17, 24},
        {DocketLayout::Fixed, ReceiptWidth::Mm58, "TPOSOrder60Form", 57, fixedBands, "Docket No.  600", 72, 23, 24},
        {DocketLayout::LaidOut, ReceiptWidth::Mm80, "TPOSOrder80LOForm", 80, laidOutBands, "Docket No.  600", 164, 16,
         26},
        {DocketLayout::LaidOut, ReceiptWidth::Mm58, "TPOSOrderLO60Form", 57, laidOutBands, "Docket No.  600", 144, 9,
         26},
        {DocketLayout::StockLine, ReceiptWidth::Mm80, "TPOSOrder80SLLOForm", 80, stockLineBands, "Order no: 600", 164,
         16, 26},
        {DocketLayout::StockLine, ReceiptWidth::Mm58, "TPOSOrderSLLO60Form", 57, stockLineBands, "Order No: 600", 144,
         9, 26},
    };
    DocketFolder folder;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.formName);
        OrderDocketRequest request = folder.docket(600, c.width);
        // Asked of all six forms, so that a missing payment band on the fixed and stock-line forms
        // comes from the form and not from the request.
        request.inputs.payDetails = true;
        const DocketOutcome out = layOut(c.layout, request);
        ASSERT_EQ(out.dockets.size(), 1u);  // docket 600 is all pizza: no main docket beside it
        EXPECT_EQ(out.dockets[0].formName, c.formName);
        const report::Page page = onlyPage(out.dockets[0]);
        EXPECT_DOUBLE_EQ(page.widthMm, c.pageWidth);
        // The page keeps this height on both widths, however few lines the docket has.
        EXPECT_DOUBLE_EQ(page.heightMm, 297.0);
        EXPECT_EQ(bandSequence(page), c.bands);
        EXPECT_NEAR(bandHeight(page, "title"), pxToMm(c.titlePx), 0.01);
        // Looks at the first line band only. Without a layout file it stays at 24 pixels on the
        // fixed forms and 26 on the others.
        EXPECT_NEAR(bandHeight(page, "line"), pxToMm(c.linePx), 0.01);
        EXPECT_EQ(textOf(page, "customer"), "For : Smith NOT PAID");
        EXPECT_EQ(textOf(page, "number"), c.number);
        EXPECT_EQ(textOf(page, "cashier"), "Cashier: Anna");
        // the date heads the display-order dockets and follows the lines of the fixed ones
        const report::PlacedItem* date = page.find("date");
        ASSERT_NE(date, nullptr);
        EXPECT_EQ(date->band, c.layout == DocketLayout::Fixed ? "footer" : "title");
        EXPECT_EQ(date->text, dateTimeText(brindle::testing::kReceiptNow));
        const report::PlacedItem* desc = page.find("desc");
        ASSERT_NE(desc, nullptr);
        EXPECT_NEAR(desc->rect.left(), 5 + pxToMm(c.lineLeftPx), 0.01);
        EXPECT_EQ(desc->font.pointSize, 10);
        EXPECT_EQ(page.texts("desc").size(), 3);  // the "NO" line never prints
        for (const auto& item : page.items)
            EXPECT_LE(item.rect.right(), c.pageWidth + 0.01) << item.item.toStdString();
    }
}

TEST(OrderDocket, LinesOfEachFormWithTheirMarkers)
{
    DocketFolder folder;
    // "#" puts the whole quantity in front, ">" drops "Extra" and leaves six blanks, and a line
    // with neither marker gets two decimals and its second description. All three amounts are
    // above zero, so the rules that depend on the amount give both forms the same text.
    const QStringList fixed = {"2 X Margherita", "      Olives", "1.00 X Garlic bread Pain"};
    EXPECT_EQ(onlyPage(layOut(DocketLayout::Fixed, folder.docket(600)).dockets.at(0)).texts("desc"), fixed);
    EXPECT_EQ(onlyPage(layOut(DocketLayout::LaidOut, folder.docket(600, ReceiptWidth::Mm58)).dockets.at(0))
                  .texts("desc"),
              fixed);
}

TEST(OrderDocket, LayoutFileSetsHeadingAndLineFontsOnBothWidths)
{
    DocketFolder folder;
    folder.addDocket(610, 3, 0.39, "", 0, 0);
    // With quantity 0 the "#" prints no prefix, so the text is just "Tea", short enough for one
    // row even at 30 points.
    folder.orderLine(610, "#Tea", 0, 3, "", "");
    // The heading size is read from the key "size" in [ORDER], but the line size from the key
    // "style" in [DESCSIZE]. Style values are letters that can be combined, such as B for bold and
    // U for underline.
    folder.writeFile("OrderLO.ini",
                     "[ORDER]\r\nsize=20\r\n[ORDSTYLE]\r\nstyle=BU\r\n"
                     "[DESCSIZE]\r\nstyle=30\r\n[DESCSTYLE]\r\nstyle=B\r\n");
    for (ReceiptWidth width : {ReceiptWidth::Mm80, ReceiptWidth::Mm58}) {
        const report::Page page = onlyPage(layOut(DocketLayout::LaidOut, folder.docket(600, width)).dockets.at(0));
        for (const char* heading : {"customer", "number", "cashier"}) {
            const auto* item = page.find(heading);
            ASSERT_NE(item, nullptr) << heading;
            EXPECT_EQ(item->font.pointSize, 20) << heading;
            EXPECT_TRUE(item->font.bold && item->font.underline && !item->font.italic) << heading;
        }
        // The date takes the heading's size but not its style, so "BU" leaves it neither bold nor
        // underlined.
        const auto* date = page.find("date");
        EXPECT_EQ(date->font.pointSize, 20);
        EXPECT_FALSE(date->font.bold || date->font.underline);
        const auto* desc = page.find("desc");
        EXPECT_EQ(desc->font.pointSize, 30);
        EXPECT_TRUE(desc->font.bold);
        // a short line keeps the design height, twice the size in pixels; a long one wraps and grows
        const report::Page tea = onlyPage(layOut(DocketLayout::LaidOut, folder.docket(610, width)).dockets.at(0));
        // Band 0 is the title, so band 1 is the first order line: 30 points give 60 pixels.
        EXPECT_NEAR(tea.bands.at(1).rect.height(), pxToMm(60), 0.01);
        EXPECT_GT(page.bands.at(1).rect.height(), pxToMm(60));
        // Each wrapped row counts as a text of its own, so three order lines give more than three
        // texts.
        EXPECT_GT(page.texts("desc").size(), 3);
        // the heading lines do not overlap however large their font
        EXPECT_GE(page.find("number")->rect.top(), page.find("customer")->rect.bottom() - 0.01);
        // A hundredth of a millimetre is allowed for rounding, here and in the other position
        // checks.
        EXPECT_GE(date->rect.top(), page.find("cashier")->rect.bottom() - 0.01);
    }
    // a lower-case style code leaves the heading plain; the fixed docket reads only the line size
    folder.writeFile("OrderLO.ini", "[ORDSTYLE]\r\nstyle=bu\r\n[DESCSIZE]\r\nstyle=30\r\n[DESCSTYLE]\r\nstyle=B\r\n");
    // The layout file was rewritten between two calls, and the new contents apply at once, so each
    // layout must read the file afresh.
    const report::Page laidOut = onlyPage(layOut(DocketLayout::LaidOut, folder.docket(600)).dockets.at(0));
    EXPECT_FALSE(laidOut.find("customer")->font.bold);
    const report::Page fixed = onlyPage(layOut(DocketLayout::Fixed, folder.docket(600)).dockets.at(0));
    // The size 30 from [DESCSIZE] reaches the fixed docket, while the B from [DESCSTYLE] does not.
    EXPECT_EQ(fixed.find("desc")->font.pointSize, 30);
    EXPECT_FALSE(fixed.find("desc")->font.bold);
}

TEST(OrderDocket, FixedDocketsTakeTheReceiptHeadingStyleAndTheirAmounts)
{
    DocketFolder folder;
    // [COYNAME] is left empty and [ADDR] holds I, so italic on the customer line shows that the
    // style comes from [ADDR]. The narrow docket takes it from this same Receipt80.ini.
    folder.writeFile("Receipt80.ini", "[COYNAME]\r\nstyle=\r\n[ADDR]\r\nstyle=I\r\n");
    // Switches amounts on for the 80 mm fixed docket through the table. The 58 mm one ignores this
    // and follows printAmounts in the request.
    folder.data.insert("WZGlobal.dbf", {{"COYCODE", 1}, {"amtonord", 1}});
    for (ReceiptWidth width : {ReceiptWidth::Mm80, ReceiptWidth::Mm58}) {
        SCOPED_TRACE(width == ReceiptWidth::Mm80 ? "80" : "60");
        OrderDocketRequest request = folder.docket(600, width);
        request.inputs.printAmounts = false;  // the 80 mm docket reads amtonord instead
        const report::Page page = onlyPage(layOut(DocketLayout::Fixed, request).dockets.at(0));
        EXPECT_TRUE(page.find("customer")->font.italic);  // whatever [COYNAME] style holds
        EXPECT_EQ(page.find("customer")->font.pointSize, 10);
        if (width == ReceiptWidth::Mm80) {
            EXPECT_EQ(page.texts("amount"), (QStringList{"$24.00", "$1.00", "$4.00"}));
            EXPECT_NEAR(page.find("amount")->rect.right(), 5 + pxToMm(263), 0.01);
            // Amounts make the line band taller: 46 pixels with them, 24 without.
            EXPECT_NEAR(page.bands.at(1).rect.height(), pxToMm(46), 0.01);
        } else {
            EXPECT_EQ(page.find("amount"), nullptr);
            EXPECT_NEAR(page.bands.at(1).rect.height(), pxToMm(24), 0.01);
        }
    }
    // The same narrow docket with only the request changed now prints the amounts.
    OrderDocketRequest request = folder.docket(600, ReceiptWidth::Mm58);
    request.inputs.printAmounts = true;
    EXPECT_EQ(onlyPage(layOut(DocketLayout::Fixed, request).dockets.at(0)).texts("amount"),
              (QStringList{"$24.00", "$1.00", "$4.00"}));
}

TEST(OrderDocket, DocketOfNoPrintableLine)
{
    DocketFolder folder;
    folder.addDocket(800, 50, 6.5, "", 0, 0);
    // The only line is marked "NO", so the docket exists but has nothing to print.
    folder.orderLine(800, "Gift card", 1, 50, "NO", "");
    const DocketOutcome fixed80 = layOut(DocketLayout::Fixed, folder.docket(800));
    ASSERT_EQ(fixed80.dockets.size(), 1u);
    // The 80 mm fixed form still produces a docket, made of the title alone without a footer. The
    // other forms checked below produce none, and that counts as success, not as an error.
    EXPECT_EQ(bandSequence(onlyPage(fixed80.dockets[0])), (QStringList{"title"}));
    EXPECT_TRUE(layOut(DocketLayout::Fixed, folder.docket(800, ReceiptWidth::Mm58)).dockets.empty());
    EXPECT_TRUE(layOut(DocketLayout::LaidOut, folder.docket(800)).dockets.empty());
    EXPECT_TRUE(layOut(DocketLayout::StockLine, folder.docket(800)).dockets.empty());
}

TEST(OrderDocket, PaymentStateAndBand)
{
    DocketFolder folder;
    // Docket 600 has no payment, so the cash and EFTPOS amounts stay blank beside their labels,
    // while change still prints as zero.
    OrderDocketRequest request = folder.docket(600);
    request.inputs.payDetails = true;
    const report::Page unpaid = onlyPage(layOut(DocketLayout::LaidOut, request).dockets.at(0));
    EXPECT_EQ(textOf(unpaid, "payState"), "NOT PAID");
    EXPECT_EQ(textOf(unpaid, "eftposLabel"), "EFTPOS");
    EXPECT_EQ(textOf(unpaid, "eftpos"), "");
    EXPECT_EQ(textOf(unpaid, "cash"), "");
    EXPECT_EQ(textOf(unpaid, "change"), "0.00");

    // docket 1234 is paid 20.00 cash with 2.50 change
    folder.data.insert("SalesDet.dbf", {{"COYCODE", 1}, {"SLIPNO", 1234}, {"SALEDESC", "Coffee"}, {"NOITEMS", 1.0},
                                        {"NETPRICE", 4.5}});
    // The narrow form drops trailing zeros: 20.00 prints as "20" and 2.50 as "2.5". With a payment
    // on the docket, the unused EFTPOS amount prints "0" instead of a blank.
    request = folder.docket(1234, ReceiptWidth::Mm58);
    request.inputs.payDetails = true;
    // The paid state is the caller's to set; laying out the docket does not work it out from the
    // payments.
    request.inputs.paid = true;
    const report::Page paid = onlyPage(layOut(DocketLayout::LaidOut, request).dockets.at(0));
    EXPECT_EQ(textOf(paid, "payState"), "PAID");
    EXPECT_EQ(textOf(paid, "cash"), "20");
    EXPECT_EQ(textOf(paid, "eftpos"), "0");
    EXPECT_EQ(textOf(paid, "change"), "2.5");

    // paid stays true, yet without payDetails neither the state nor the labels of the payment band
    // appear.
    request.inputs.payDetails = false;
    const report::Page plain = onlyPage(layOut(DocketLayout::LaidOut, request).dockets.at(0));
    EXPECT_EQ(textOf(plain, "payState"), "");
    EXPECT_EQ(plain.find("cashLabel"), nullptr);
}

// Regression: a paid docket printed "NOT PAID" on the fixed and stock-line dockets.
TEST(OrderDocket, EveryKindShowsThePaidStateItIsGiven)
{
    // Docket 600 has no payment stored, so "PAID" in the title can come only from the request.
    DocketFolder folder;
    for (DocketLayout layout : {DocketLayout::Fixed, DocketLayout::LaidOut, DocketLayout::StockLine}) {
        OrderDocketRequest request = folder.docket(600);
        request.inputs.paid = true;
        EXPECT_EQ(textOf(onlyPage(layOut(layout, request).dockets.at(0)), "customer"), "For : Smith PAID");
    }
}

TEST(OrderDocket, CustomerByCodeAndMissingDocket)
{
    DocketFolder folder;
    // Only a customer code is given, so the name on the docket has to be looked up as FULLNAME in
    // the client table.
    folder.addDocket(900, 4, 0.52, "", 0, 0, {{"CLICODE", "JB1"}});
    folder.orderLine(900, "Tea", 1, 4, "", "");
    EXPECT_EQ(textOf(onlyPage(layOut(DocketLayout::LaidOut, folder.docket(900)).dockets.at(0)), "customer"),
              "Jo Bloggs NOT PAID");
    // An unknown docket number is a failure with a message, unlike a docket that exists but has no
    // printable line.
    const DocketOutcome missing = layOutOrderDockets(DocketLayout::Fixed, folder.docket(999));
    EXPECT_FALSE(missing.ok);
    EXPECT_EQ(missing.error, "Docket 999 was not found, so no order docket was printed.");
}

// Regression: in a split order the lines of no stock line printed on no docket.
TEST(OrderDocketSplit, LinesOfNoStockLinePrintOnTheMainDocket)
{
    DocketFolder folder;
    const DocketOutcome out = layOut(DocketLayout::StockLine, folder.docket(700));
    // Dockets follow the stock lines, with the main docket last. The group GONE belongs to company
    // 2, so for company 1 the chips count as having no stock line and go to the main docket with
    // the cola.
    ASSERT_EQ(out.dockets.size(), 2u);  // PIZZA; BAR has no line; then the main docket
    EXPECT_EQ(out.dockets[0].stockLine, "PIZZA");
    EXPECT_EQ(out.dockets[0].formName, "TPOSOrder80SLLOForm");
    const report::Page pizza = onlyPage(out.dockets[0]);
    EXPECT_EQ(pizza.texts("desc"), (QStringList{"1 X Hawaiian", "      Pineapple"}));
    // The number comes from the linerecpt stored with the Hawaiian line; the main docket below
    // prints the plain docket number.
    EXPECT_EQ(textOf(pizza, "number"), "Order no: Pizzas700");
    EXPECT_EQ(out.dockets[1].stockLine, "");
    // What is left over is printed on the laid-out form, not on a stock-line form.
    EXPECT_EQ(out.dockets[1].formName, "TPOSOrder80LOForm");
    const report::Page main = onlyPage(out.dockets[1]);
    EXPECT_EQ(main.texts("desc"), (QStringList{"2.00 X Cola", "1.00 X Chips"}));
    EXPECT_EQ(textOf(main, "number"), "Docket No.  700");
}

// Asking for one docket of a split order lays out only that one.
TEST(OrderDocketSplit, OneStockLineAskedLaysOutOnlyItsDocket)
{
    DocketFolder folder;
    OrderDocketRequest request = folder.docket(700);
    // Leaving onlyStockLine unset lays out every docket of the order; a name picks that stock
    // line's docket alone.
    request.onlyStockLine = QStringLiteral("PIZZA");
    DocketOutcome out = layOut(DocketLayout::StockLine, request);
    ASSERT_EQ(out.dockets.size(), 1u);
    EXPECT_EQ(out.dockets[0].stockLine, "PIZZA");
    EXPECT_EQ(onlyPage(out.dockets[0]).texts("desc"), (QStringList{"1 X Hawaiian", "      Pineapple"}));

    // An empty name is not the same as unset: it asks for the main docket only.
    request.onlyStockLine = QString();
    out = layOut(DocketLayout::StockLine, request);
    ASSERT_EQ(out.dockets.size(), 1u);
    EXPECT_EQ(out.dockets[0].formName, "TPOSOrder80LOForm");
    EXPECT_EQ(onlyPage(out.dockets[0]).texts("desc"), (QStringList{"2.00 X Cola", "1.00 X Chips"}));

    request.onlyStockLine = QStringLiteral("BAR");  // no line of the docket
    EXPECT_TRUE(layOut(DocketLayout::StockLine, request).dockets.empty());
}

TEST(OrderDocketChoice, LaneSettingsAndLayoutFileChooseTheKind)
{
    DocketFolder folder;
    shell::PosSettings settings;
    settings.receiptPrn = "Receipt";
    // Without a kitchen printer of its own, the lane sends its dockets to the receipt printer.
    EXPECT_EQ(kitchenPrinterFor(settings), "Receipt");
    settings.kitchPrn = "Kitchen";
    EXPECT_EQ(kitchenPrinterFor(settings), "Kitchen");
    folder.writeFile("OrderLO.ini", "[GROUP]\r\nOn=Yes\r\n");
    // With display orders off the docket is the fixed one, whatever [GROUP] says.
    EXPECT_EQ(orderDocketLayoutFor(settings, folder.path()), DocketLayout::Fixed);
    settings.useDispOrd = 1;
    // Once display orders are on, the file decides, and letter case matters: "Yes" gives the
    // stock-line dockets here, "yes" the laid-out one below.
    EXPECT_EQ(orderDocketLayoutFor(settings, folder.path()), DocketLayout::StockLine);
    folder.writeFile("OrderLO.ini", "[GROUP]\r\nOn=yes\r\n");
    EXPECT_EQ(orderDocketLayoutFor(settings, folder.path()), DocketLayout::LaidOut);
}

TEST(OrderDocketPrinting, KitchenGetsTheDocketsAndTheReceiptPrinterStaysCurrent)
{
    // Declared first, so it is destroyed last and the fake driver outlives everything that prints
    // in this test.
    brindle::testing::ScopedFakePrinters printers;
    auto& lane = platform::Printers::instance();
    lane.selectByName("Receipt");
    DocketFolder folder;
    OrderDocketRequest request = folder.docket(700);
    request.printer = "Kitchen";
    const DocketOutcome split = printStockLineOrderDockets(request);
    ASSERT_TRUE(split.ok) << split.error.toStdString();
    // One job for each docket of the split order: PIZZA, then the main docket.
    ASSERT_EQ(printers.driver().jobs.size(), 2u);
    for (const auto& job : printers.driver().jobs) {
        EXPECT_EQ(job.printer, "Kitchen");
        EXPECT_EQ(job.copies, 1);
        EXPECT_NEAR(job.pageSizeMm.width(), 80, 0.01);
    }
    // Printing to the kitchen must put the earlier printer back, because later jobs that name no
    // printer go to the current one.
    EXPECT_EQ(lane.currentName(), "Receipt");

    // no printer named: the current printer, the receipt printer
    request.printer.clear();
    ASSERT_TRUE(printFixedOrderDocket(request).ok);
    ASSERT_TRUE(printLaidOutOrderDocket(request).ok);
    // The fixed and laid-out kinds do not split the order, so each adds one job to the two already
    // there.
    ASSERT_EQ(printers.driver().jobs.size(), 4u);
    EXPECT_EQ(printers.driver().jobs[2].printer, "Receipt");
    EXPECT_EQ(printers.driver().jobs[3].printer, "Receipt");
    EXPECT_EQ(lane.currentName(), "Receipt");

    // the sale's receipt after its kitchen docket still goes to the receipt printer
    request.printer = "Kitchen";
    ASSERT_TRUE(printLaidOutOrderDocket(request).ok);
    ASSERT_TRUE(printSaleReceipt(folder.request()).ok);
    ASSERT_EQ(printers.driver().jobs.size(), 6u);
    EXPECT_EQ(printers.driver().jobs[4].printer, "Kitchen");
    EXPECT_EQ(printers.driver().jobs[5].printer, "Receipt");
}

// Regression: a kitchen printer that was not found sent the docket to the first printer of the system.
TEST(OrderDocketPrinting, APrinterThatIsNotInstalledIsReportedAndNothingPrints)
{
    brindle::testing::ScopedFakePrinters printers;
    DocketFolder folder;
    OrderDocketRequest request = folder.docket(600);
    request.printer = "Bar printer";
    // The three print functions share one signature, so a single loop can hold each of them to the
    // same message.
    for (auto print : {printFixedOrderDocket, printLaidOutOrderDocket, printStockLineOrderDockets}) {
        const DocketOutcome out = print(request);
        EXPECT_FALSE(out.ok);
        EXPECT_EQ(out.error,
                  "The printer \"Bar printer\" is not installed on this lane, so the order docket was not printed.");
    }
    EXPECT_TRUE(printers.driver().jobs.empty());
}

TEST(OrderDocketPrinting, FailuresAreReportedNotThrown)
{
    brindle::testing::ScopedFakePrinters printers;
    // Makes the driver refuse jobs, so laying out succeeds and the failure comes at the printing
    // stage.
    printers.driver().failJobs = true;
    DocketFolder folder;
    OrderDocketRequest request = folder.docket(600);
    request.printer = "Kitchen";
    DocketOutcome out = printLaidOutOrderDocket(request);
    EXPECT_FALSE(out.ok);
    // Only the opening words are compared, since the reason after them comes from the layer that
    // failed.
    EXPECT_TRUE(out.error.startsWith("The order docket could not be printed: ")) << out.error.toStdString();
    // A failed print hands back no dockets, although they had already been laid out.
    EXPECT_TRUE(out.dockets.empty());

    // Jobs are accepted again, so the next failure can come only from the removed table. Its
    // message says "made" instead of "printed", which tells the two stages apart.
    printers.driver().failJobs = false;
    ASSERT_TRUE(QFile::remove(folder.path() + "/SalesDet.dbf"));
    EXPECT_NO_THROW(out = printFixedOrderDocket(request));
    EXPECT_FALSE(out.ok);
    EXPECT_TRUE(out.error.startsWith("The order docket could not be made: ")) << out.error.toStdString();
    // Covers both attempts: neither the refused job nor the docket that could not be made left
    // anything in the job list.
    EXPECT_TRUE(printers.driver().jobs.empty());
}

} // namespace order_docket_test
