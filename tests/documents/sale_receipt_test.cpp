// The receipt as the report engine lays it out: the variant table seen on
// the display list (bands, texts, fonts, sizes), the docket read from the
// tables, and printing through the printer layer.
#include "receipt_fixture.h"

#include "documents/ReceiptLook.h"
#include "support/FakePrinters.h"
#include "support/PrivateCups.h"
#include "support/QtPrinting.h"

#include <QFile>
#include <gtest/gtest.h>

namespace sale_receipt_test {

using namespace brindle;
using namespace brindle::documents;
using brindle::testing::ReceiptFolder;

namespace {

// Returns a copy rather than a reference, because several tests pass a temporary ReceiptOutcome
// that is gone once the call ends. The expectations here don't stop a test, so an outcome without
// pages yields a blank Page instead of calling front() on an empty container.
report::Page onlyPage(const ReceiptOutcome& out)
{
    EXPECT_TRUE(out.ok) << out.error.toStdString();
    EXPECT_EQ(out.pages.pageCount(), 1);
    return out.pages.pages.empty() ? report::Page() : out.pages.pages.front();
}

// An empty list joins to an empty string, just as a single blank text does, so a "" result can't
// tell a missing item from a blank one. Checks that an item is absent use find() against nullptr
// instead.
QString textOf(const report::Page& page, const QString& item)
{
    return page.texts(item).join(u'\n');
}

// Repeats and order are kept, so a docket with two printed lines gives "line" twice, between
// "title" and "totals".
QStringList bandSequence(const report::Page& page)
{
    QStringList names;
    for (const auto& b : page.bands)
        names << b.name;
    return names;
}

// Takes the first band of that name. A missing band gives -1, which no expected height comes near,
// so the caller's comparison fails rather than passing by accident.
double bandHeight(const report::Page& page, const QString& name)
{
    for (const auto& b : page.bands)
        if (b.name == name)
            return b.rect.height();
    return -1;
}

}  // namespace

// One row per printed variant: what the table gives it, seen on the page.
TEST(SaleReceiptVariants, PageBandsCaptionsAndFontsFollowTheTable)
{
    struct Case {
        ReceiptWidth width;
        ReceiptHeader header;
        // Sizes are in millimetres; left is the lowest left edge an item may have, not the exact
        // position of one.
        double pageWidth, pageHeight, left;
        const char* slipCaption;
        double titleHeight;  // cashier shown
        double lineTextPt, totalsPt, titleLinePt;
    };
    // The four rows are the two widths crossed with the two headers. "Receipt No." goes only with
    // the narrow standard receipt. The captions hold two blanks before the number, which textOf
    // keeps.
    const Case cases[] = {
        {ReceiptWidth::Mm80, ReceiptHeader::Standard, 80.0, 297.0, 0, "Transaction No.  1234", 50.5, 8, 10, 10},
        {ReceiptWidth::Mm58, ReceiptHeader::Standard, 58.0, 297.13, 5, "Receipt No.  1234", 47.0, 8, 8, 6},
        {ReceiptWidth::Mm80, ReceiptHeader::UserDefined, 80.0, 297.0, 0, "Transaction No.  1234", 53.5, 8, 10, 8},
        {ReceiptWidth::Mm58, ReceiptHeader::UserDefined, 58.0, 297.13, 5, "Transaction No.  1234", 48.5, 8, 8, 6},
    };
    ReceiptFolder folder;
    for (const Case& c : cases) {
        // All four variants run in one test, so a failure message needs the form name to show
        // which row it came from.
        SCOPED_TRACE(receiptVariant(c.width, c.header, ReceiptUse::Print).formName.toStdString());
        const ReceiptOutcome out = layOutSaleReceipt(folder.request(1234, c.width, c.header));
        const report::Page page = onlyPage(out);
        EXPECT_DOUBLE_EQ(page.widthMm, c.pageWidth);
        EXPECT_DOUBLE_EQ(page.heightMm, c.pageHeight);
        // Docket 1234 has two lines, hence two "line" bands.
        EXPECT_EQ(bandSequence(page), (QStringList{"title", "line", "line", "totals", "message"}));
        EXPECT_NEAR(bandHeight(page, "title"), c.titleHeight, 0.01);
        EXPECT_NEAR(bandHeight(page, "totals"), c.width == ReceiptWidth::Mm80 ? 36.0 : 28.0, 0.01);
        EXPECT_EQ(textOf(page, "slipNo"), c.slipCaption);
        // A fatal check, since the next line dereferences the item; if it fails, the remaining
        // rows aren't run either.
        ASSERT_NE(page.find("desc"), nullptr);
        EXPECT_EQ(page.find("desc")->font.pointSize, c.lineTextPt);
        EXPECT_EQ(page.find("total")->font.pointSize, c.totalsPt);
        EXPECT_EQ(page.find("date")->font.pointSize, c.titleLinePt);
        // everything inside the printable width
        for (const auto& item : page.items)
            EXPECT_GE(item.rect.left(), c.left - 0.01) << item.item.toStdString();
        // the phone line only on the standard receipts
        EXPECT_EQ(page.find("phone") != nullptr, c.header == ReceiptHeader::Standard);
    }
}

TEST(SaleReceipt, Prints80mmStandardReceiptOfADocket)
{
    ReceiptFolder folder;
    const ReceiptOutcome out = layOutSaleReceipt(folder.request());
    const report::Page page = onlyPage(out);
    EXPECT_EQ(textOf(page, "busName"), "Brindle Corner Store");
    EXPECT_EQ(textOf(page, "phone"), "Ph 09 555 0101");
    EXPECT_EQ(textOf(page, "date"), dateTimeText(brindle::testing::kReceiptNow));
    // The check above builds its expected text with a library function, so this one pins the time
    // part to a literal.
    EXPECT_TRUE(textOf(page, "date").endsWith(" 09:30:05"));
    EXPECT_EQ(textOf(page, "taxNumber"), "G.S.T. 12-345-678");
    EXPECT_EQ(textOf(page, "title"), "******** TAX INVOICE ********");
    EXPECT_EQ(textOf(page, "cashier"), "Cashier : Anna");
    EXPECT_EQ(page.texts("code"), (QStringList{"MILK2L", "9400002"}));
    // the bread is found by its barcode
    EXPECT_EQ(page.texts("desc"),
              (QStringList{"2.00 EA of Milk 2 litre @ 3.50", "2.00 LOAF of Wholemeal bread @ 5.25"}));
    // Quantity times price: 2 x 3.50 = 7.00 and 2 x 5.25 = 10.50, which add up to the 17.50 total.
    // Taking that from the 20.00 tendered leaves the 2.50 change.
    EXPECT_EQ(page.texts("amount"), (QStringList{"$7.00", "$10.50"}));
    EXPECT_EQ(textOf(page, "totalLabel"), "TOTAL SALE");
    EXPECT_EQ(textOf(page, "total"), "$17.50");
    EXPECT_EQ(textOf(page, "tender1Label"), "Cash tendered");
    EXPECT_EQ(textOf(page, "tender1"), "$20.00");
    EXPECT_EQ(textOf(page, "tender2"), "");
    EXPECT_EQ(textOf(page, "change"), "$2.50");
    EXPECT_EQ(textOf(page, "taxLabel"), "Includes G.S.T.");
    // Fits a 15% tax already contained in the total: 17.50 x 15 / 115 = 2.2826, shown as 2.28.
    EXPECT_EQ(textOf(page, "tax"), "$2.28");
    // 36 mm: the card rows do not fit and do not print
    EXPECT_EQ(page.find("card1Label"), nullptr);

    // the amount is right-aligned to 70.1 mm, the code starts at 4 mm
    const auto* amount = page.find("amount");
    EXPECT_NEAR(amount->rect.right(), 70.1, 0.01);
    EXPECT_EQ(amount->align, report::Align::Right);
    EXPECT_NEAR(page.find("code")->rect.left(), 4.0, 0.01);
    // the title lines are centred about 36 mm
    EXPECT_NEAR(page.find("title")->rect.center().x(), 36.0, 0.01);
    EXPECT_NEAR(page.find("title")->rect.top(), 38.9, 0.01);
}

TEST(SaleReceipt, CardRowsShowAsTheTotalsBandGrows)
{
    ReceiptFolder folder;
    // After the docket number come the total, the tax in it, the payment name, the amount tendered
    // and the change.
    folder.addDocket(77, 50, 6.52, "Visa", 50, 0);
    folder.addLine(77, "MILK2L", "Milk 2 litre", 50, 1, 50);
    // The two cards add up to the docket's 50.00. Recording them makes the totals band 40 mm high
    // instead of 36 mm, which leaves room for the first card row only.
    folder.addPayment(77, {{"CC1", 30.0}, {"CC1NAME", "Visa"}, {"CC2", 20.0}, {"CC2NAME", "Amex"}});
    const report::Page page = onlyPage(layOutSaleReceipt(folder.request(77)));
    EXPECT_NEAR(bandHeight(page, "totals"), 40.0, 0.01);
    EXPECT_EQ(textOf(page, "card1Label"), "Visa");
    EXPECT_EQ(textOf(page, "card1"), "$30.00");
    EXPECT_EQ(page.find("card2Label"), nullptr);  // 38.1 mm + a row is past 40 mm
}

TEST(SaleReceipt, UserDefinedHeaderAndNotesComeFromTheTextFiles)
{
    ReceiptFolder folder;
    // The blank middle line produces no text of its own, so headerBlock has two entries for three
    // lines in the file; only the spacing checked below shows that the blank was counted.
    folder.writeFile("Receipt80.txt", "12 Main Road\r\n\r\nOpen 7 days\r\n");
    folder.writeFile("ReceiptNotes.txt", "No refunds on sale items\r\n");
    ReceiptRequest request = folder.request(1234, ReceiptWidth::Mm80, ReceiptHeader::UserDefined);
    // The request's message and the notes file end up in the same "notes" item, message first.
    request.inputs.message = "Thank you";
    const report::Page page = onlyPage(layOutSaleReceipt(request));
    EXPECT_EQ(page.texts("headerBlock"), (QStringList{"12 Main Road", "Open 7 days"}));
    // the empty middle line keeps its place: the third line is two lines below the first
    const auto* first = page.find("headerBlock", 0);
    const auto* third = page.find("headerBlock", 1);
    EXPECT_NEAR(third->rect.top() - first->rect.top(), 2 * first->rect.height(), 0.01);
    // three lines grow the band and push the date line down
    EXPECT_GT(bandHeight(page, "title"), 53.5);
    EXPECT_GT(page.find("date")->rect.top(), 21.5);
    EXPECT_EQ(page.texts("notes"), (QStringList{"Thank you", "No refunds on sale items"}));
}

TEST(SaleReceipt, DocketThatIsNotThereIsNotPrinted)
{
    // Put in place before printing, so that the driver's job list can prove that nothing was sent.
    brindle::testing::ScopedFakePrinters printers;
    ReceiptFolder folder;
    const ReceiptOutcome out = printSaleReceipt(folder.request(999));
    EXPECT_FALSE(out.ok);
    EXPECT_EQ(out.error, "Docket 999 was not found, so no receipt was printed.");
    EXPECT_TRUE(printers.driver().jobs.empty());
}

TEST(SaleReceipt, ATableThatCannotBeReadIsReportedNotThrown)
{
    brindle::testing::ScopedFakePrinters printers;
    ReceiptFolder folder;
    // Fatal, because with the table still present the rest of the test would prove nothing.
    ASSERT_TRUE(QFile::remove(folder.path() + "/SalesDet.dbf"));
    // Declared outside the EXPECT_NO_THROW statement so that the result can still be inspected
    // after it.
    ReceiptOutcome out;
    EXPECT_NO_THROW(out = printSaleReceipt(folder.request()));
    EXPECT_FALSE(out.ok);
    // Only the opening words are compared. They differ from the "could not be printed" message,
    // which keeps a failure to build the receipt apart from a failure to print it.
    EXPECT_TRUE(out.error.startsWith("The receipt could not be made: ")) << out.error.toStdString();
    EXPECT_TRUE(printers.driver().jobs.empty());
}

TEST(SaleReceipt, PrinterFailureIsReported)
{
    brindle::testing::ScopedFakePrinters printers;
    // Must be set before the print call. The docket itself is good, so the error can only come
    // from the printing step.
    printers.driver().failJobs = true;
    ReceiptFolder folder;
    const ReceiptOutcome out = printSaleReceipt(folder.request());
    EXPECT_FALSE(out.ok);
    EXPECT_TRUE(out.error.startsWith("The receipt could not be printed: ")) << out.error.toStdString();
}

TEST(SaleReceipt, PrintsOneCopyOnTheCurrentPrinter)
{
    brindle::testing::ScopedFakePrinters printers;
    // The request names no printer, so the current selection decides where the job goes.
    platform::Printers::instance().selectByName("Receipt");
    ReceiptFolder folder;
    const ReceiptOutcome out = printSaleReceipt(folder.request(1234, ReceiptWidth::Mm58));
    ASSERT_TRUE(out.ok) << out.error.toStdString();
    // Fatal, since front() on an empty list is undefined.
    ASSERT_EQ(printers.driver().jobs.size(), 1u);
    const auto& job = printers.driver().jobs.front();
    EXPECT_EQ(job.printer, "Receipt");
    EXPECT_EQ(job.copies, 1);
    EXPECT_NEAR(job.pageSizeMm.width(), 58.0, 0.01);
    const QString text = brindle::testing::pdfText(job.pdf);
    EXPECT_TRUE(text.contains("Receipt No. 1234")) << text.toStdString();  // pdftotext folds blanks
    EXPECT_TRUE(text.contains("TOTAL SALE")) << text.toStdString();
}

TEST(SaleReceipt, ReprintShowsThePaymentDate)
{
    ReceiptFolder folder;
    ReceiptRequest request = folder.request();
    // With review set, the date item shows the docket's payment date alone, not the current date
    // and time that a first print carries.
    request.inputs.review = true;
    const report::Page page = onlyPage(layOutSaleReceipt(request));
    EXPECT_EQ(textOf(page, "date"), shortDateText(QDate(2024, 3, 14)));
}

TEST(SaleReceipt, DepartmentDocketShowsTheDepartment)
{
    ReceiptFolder folder;
    // The department row is tied to the docket by the CAFE code, given here as DEPTCODE and below
    // as the docket's DEPT. It replaces the name and phone but holds no tax number, so the usual
    // one is still expected.
    folder.data.insert("JXCoy.DBF", {{"COYCODE", 1}, {"DEPTCODE", "CAFE"}, {"BUSNAME", "Brindle Cafe"},
                                     {"PHONENO", "09 555 0202"}});
    folder.addDocket(55, 4, 0.52, "CASH", 4, 0, {{"DEPT", "CAFE"}});
    folder.addLine(55, "MILK2L", "Milk 2 litre", 4, 1, 4);
    const report::Page page = onlyPage(layOutSaleReceipt(folder.request(55)));
    EXPECT_EQ(textOf(page, "busName"), "Brindle Cafe");
    EXPECT_EQ(textOf(page, "phone"), "Ph 09 555 0202");
    EXPECT_EQ(textOf(page, "taxNumber"), "G.S.T. 12-345-678");
    // no payment record: the tender comes from the docket header
    EXPECT_EQ(textOf(page, "tender2Label"), "Total  CASH");
}

TEST(SaleReceipt, DocketWithoutLinesHasNoLineOrTotalsBand)
{
    ReceiptFolder folder;
    // No addLine call follows: without lines the totals band is dropped too, and only the title
    // and message remain.
    folder.addDocket(66, 0, 0, "CASH", 0, 0);
    const report::Page page = onlyPage(layOutSaleReceipt(folder.request(66)));
    EXPECT_EQ(bandSequence(page), (QStringList{"title", "message"}));
}

TEST(SaleReceipt, FreeMiscLineIsLeftOutAndSavingsPrint)
{
    ReceiptFolder folder;
    folder.addDocket(88, 8, 1.04, "CASH", 10, 2);
    // Amount, quantity and unit price, in that order: two loaves at 4.00 make 8.00. Against the
    // 5.00 full price that saves 2 x 1.00 = 2.00.
    folder.addLine(88, "BREAD", "Bread", 8, 2, 4);
    // A MISC line with a zero amount, which must give no band; the single "line" expected below is
    // the bread.
    folder.addLine(88, "MISC", "", 0, 0, 0);
    const report::Page page = onlyPage(layOutSaleReceipt(folder.request(88)));
    EXPECT_EQ(bandSequence(page), (QStringList{"title", "line", "totals", "message"}));
    // two loaves at 5.00 full price, sold for 8.00
    EXPECT_EQ(page.texts("message").join(u' '), "You have saved a total of $2.00 from specials/discounts.");
}

// The receipt through the real print path: a private CUPS queue that keeps
// the PDF it is sent, read back with pdftotext.
class ReceiptThroughCups : public brindle::testing::PrivateCups {};

// No fake printers are set up here, so the job goes through CUPS and the text is read from the PDF
// the queue received.
TEST_F(ReceiptThroughCups, PrintsTheReceiptOnThePrinterQueue)
{
    ReceiptFolder folder;
    const ReceiptOutcome out = printSaleReceipt(folder.request());
    ASSERT_TRUE(out.ok) << out.error.toStdString();
    const QByteArray pdf = waitForOutput();
    // Fatal, so that text is extracted only from output that starts as a PDF.
    ASSERT_TRUE(pdf.startsWith("%PDF")) << "no job arrived";
    const QString text = brindle::testing::pdfText(pdf);
    for (const char* expected : {"Brindle Corner Store", "Transaction No. 1234", "TAX INVOICE",
                                 "2.00 EA of Milk 2 litre @ 3.50", "TOTAL SALE", "$17.50", "Cashier : Anna"})
        EXPECT_TRUE(text.contains(QString::fromLatin1(expected))) << expected << "\n" << text.toStdString();
}

TEST(SaleReceipt, LongReceiptGoesOnToAFurtherPageWithoutTheTitle)
{
    ReceiptFolder folder;
    folder.addDocket(500, 80, 10.43, "CASH", 80, 0);
    // Forty lines of 2.00 match the docket total of 80.00 and are too many for one page.
    for (int i = 0; i < 40; ++i)
        folder.addLine(500, "MILK2L", "Milk 2 litre", 2, 1, 2);
    // onlyPage isn't used, as it expects exactly one page.
    const ReceiptOutcome out = layOutSaleReceipt(folder.request(500));
    ASSERT_TRUE(out.ok);
    // Fatal, because the checks below index the second page.
    ASSERT_EQ(out.pages.pageCount(), 2);
    EXPECT_EQ(out.pages.bandCount("title"), 1);
    EXPECT_EQ(out.pages.bandCount("line"), 40);
    EXPECT_EQ(out.pages.pages[1].find("busName"), nullptr);
    // The totals follow the last line, so they land on the second page, while the title band with
    // the business name stays on the first.
    EXPECT_NE(out.pages.pages[1].find("total"), nullptr);
}

} // namespace sale_receipt_test
