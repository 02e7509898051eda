// The package list and its contents slip: the two widths seen on the
// display list, the receipt look on the title, the slip's printer, and the
// dialog's Print, Confirm and Cancel.
#include "docket_fixture.h"
#include "form_helpers.h"

#include "documents/PackageSlip.h"
#include "documents/forms/PackageListForm.h"
#include "platform/Printers.h"
#include "support/FakePrinters.h"

#include <QDir>
#include <QImage>
#include <QPushButton>
#include <QTableWidget>
#include <QtTest/QTest>
#include <gtest/gtest.h>

using namespace brindle;
using namespace brindle::documents;

namespace {

// The docket folder with a lunch box of three components, as the process's data folder.
class PackageFolder : public brindle::testing::InstalledFolder<brindle::testing::DocketFolder> {
public:
    // The fourth row shares the company and stock code of the three components and differs in
    // ITEMCOY, so it shows up on the slip or in the list if that column is not checked. The 1.5
    // covers a count that is not whole.
    PackageFolder()
    {
        component("SANDW", "Ham sandwich", 6.5, 1);
        component("APPLE", "Apple", 2, 2);
        component("JUICE", "Orange juice", 3, 1.5);
        data.insert("StkItems.dbf", {{"COYCODE", 1}, {"STKCODE", "LUNCHBOX"}, {"ITEMCOY", "OPTION"},
                                     {"ITEMCODE", "NAPKIN"}, {"ITEMDESC", "Not a component"}});
    }

    // Rows are added in call order, and the tests expect the slip and the list to keep that order.
    // A test can call this again to add a further component.
    void component(const QString& code, const QString& desc, double price, double count)
    {
        data.insert("StkItems.dbf", {{"COYCODE", 1}, {"STKCODE", "LUNCHBOX"}, {"ITEMCOY", "PACKAGE"},
                                     {"ITEMCODE", code}, {"ITEMDESC", desc}, {"ITEMPRICE", price},
                                     {"ITEMSTKD", count}});
    }
    // The printer is left unset because laying out a slip does not need one; the printing test
    // fills it in. The fixed time makes the printed date predictable.
    PackageSlipRequest slip(ReceiptWidth width) const
    {
        PackageSlipRequest r;
        r.coyCode = 1;
        r.matCode = "LUNCHBOX";
        r.desc = "Lunch box";
        r.width = width;
        r.dataDir = path();
        r.now = brindle::testing::kReceiptNow;
        return r;
    }
    // The list of the lunch box, shown, its slips for that printer.
    void open(TPackageListForm& list, const QString& printer) const
    {
        list.iCoyCode = 1;
        list.sMatCode = "LUNCHBOX";
        list.sDesc = "Lunch box";
        list.sPrintSize = "60";
        list.sPrinter = printer;
        list.show();
    }
};

// A fatal assertion cannot be used in a function that returns a value, so these checks only record
// the failure. The blank page then keeps the function from taking the front of an empty list.
report::Page slipPage(const SlipOutcome& out)
{
    EXPECT_TRUE(out.ok) << out.error.toStdString();
    EXPECT_EQ(out.pages.pageCount(), 1);
    return out.pages.pages.empty() ? report::Page() : out.pages.pages.front();
}

}  // namespace

TEST(PackageSlip, BothWidthsFollowTheirTable)
{
    // One row holds what differs between the widths; the checks in the loop that use no field of
    // it must hold for both.
    struct Case {
        ReceiptWidth width;
        double pageWidth, titleHeight, titlePt, componentPt;
        bool itemCodes;
    };
    const Case cases[] = {
        {ReceiptWidth::Mm58, 58.0, 37.3, 6, 8, false},
        {ReceiptWidth::Mm80, 79.9, 43.7, 10, 10, true},
    };
    PackageFolder folder;
    for (const Case& c : cases) {
        // The form name is added to each failure message, which tells the two passes of the loop
        // apart.
        SCOPED_TRACE(packageSlipVariant(c.width).formName.toStdString());
        const report::Page page = slipPage(layOutPackageSlip(folder.slip(c.width)));
        EXPECT_DOUBLE_EQ(page.widthMm, c.pageWidth);
        QStringList bands;
        for (const auto& b : page.bands)
            bands << b.name;
        // There is one component band per stored component, between the group and the footer, so a
        // further component moves the later bands down by one.
        EXPECT_EQ(bands, (QStringList{"title", "group", "component", "component", "component", "footer", "summary"}));
        EXPECT_NEAR(page.bands.front().rect.height(), c.titleHeight, 0.01);
        EXPECT_NEAR(page.bands.front().rect.top(), 5.0, 0.01);  // the top margin
        EXPECT_EQ(page.texts("busName"), QStringList{"Brindle Corner Store"});
        EXPECT_EQ(page.texts("phone"), QStringList{"Ph 09 555 0101"});
        EXPECT_EQ(page.texts("date"), QStringList{dateTimeText(brindle::testing::kReceiptNow)});
        EXPECT_EQ(page.texts("heading"), QStringList{"Details of package: Lunch box"});
        EXPECT_EQ(page.find("heading")->font.pointSize, c.titlePt);
        // in stored order; the option row is no component
        EXPECT_EQ(page.texts("component"),
                  (QStringList{"Ham sandwich. 1 items", "Apple. 2 items", "Orange juice. 1.5 items"}));
        EXPECT_EQ(page.find("component")->font.pointSize, c.componentPt);
        // The price is printed as stored, not multiplied by the count: two apples at 2 show
        // "$2.00", not "$4.00".
        EXPECT_EQ(page.texts("price"), (QStringList{"$6.50", "$2.00", "$3.00"}));
        // Only the 80 mm slip has the item code column; on the 58 mm slip the element must be
        // absent, not just empty.
        EXPECT_EQ(page.find("itemCode") != nullptr, c.itemCodes);
        if (c.itemCodes) {
            EXPECT_EQ(page.texts("itemCode"), (QStringList{"SANDW", "APPLE", "JUICE"}));
        }
    }
}

// Only the exact text "60" gives the narrow slip. Nothing is trimmed, so "60 " with its trailing
// space falls to 80 mm like any other text.
TEST(PackageSlip, PrintSizeChoosesTheWidth)
{
    EXPECT_EQ(packageSlipWidthFor("60"), ReceiptWidth::Mm58);
    for (const char* other : {"80", "", "60 "})
        EXPECT_EQ(packageSlipWidthFor(other), ReceiptWidth::Mm80) << other;
}

TEST(PackageSlip, ReceiptLookStylesTheTitleOnlyWhenTheNameHasAStyle)
{
    PackageFolder folder;
    // The name's style is not empty, so the whole look applies: the name gets 12 points, bold and
    // underlined, and the address style turns the other three title lines italic.
    folder.writeFile("Receipt80.ini", "[COYNAME]\r\nsize=12\r\nstyle=BU\r\n[ADDR]\r\nstyle=I\r\n");
    report::Page page = slipPage(layOutPackageSlip(folder.slip(ReceiptWidth::Mm80)));
    const auto* name = page.find("busName");
    EXPECT_EQ(name->font.pointSize, 12);
    EXPECT_TRUE(name->font.bold && name->font.underline && !name->font.italic);
    for (const char* line : {"phone", "date", "heading"})
        EXPECT_TRUE(page.find(line)->font.italic) << line;

    // With the name's style empty, the rest of the look is dropped too: the size of 12 is ignored
    // in favour of the designed 10 points, and the address lines lose their italics.
    folder.writeFile("Receipt80.ini", "[COYNAME]\r\nsize=12\r\nstyle=\r\n[ADDR]\r\nstyle=I\r\n");
    page = slipPage(layOutPackageSlip(folder.slip(ReceiptWidth::Mm80)));
    EXPECT_EQ(page.find("busName")->font.pointSize, 10);
    EXPECT_FALSE(page.find("phone")->font.italic);
}

TEST(PackageSlip, LogoComesFromTheFixedFileOnceItIsRecorded)
{
    PackageFolder folder;
    // Saving an image does not create missing folders, so this one has to exist first.
    QDir().mkpath(folder.path() + "/images");
    QImage logo(100, 30, QImage::Format_RGB32);
    logo.fill(Qt::black);
    ASSERT_TRUE(logo.save(folder.path() + "/images/logoss.bmp", "BMP"));
    EXPECT_EQ(slipPage(layOutPackageSlip(folder.slip(ReceiptWidth::Mm80))).find("logo"), nullptr);  // no key yet
    // The recorded path names another picture that the test never creates, yet the logo appears:
    // the key switches the logo on, and the picture comes from logoss.bmp.
    folder.writeFile("images/Imageloc.ini", "[1]\r\nLogoss=C:\\Pictures\\other.bmp\r\n");
    for (ReceiptWidth width : {ReceiptWidth::Mm80, ReceiptWidth::Mm58}) {
        const report::Page page = slipPage(layOutPackageSlip(folder.slip(width)));
        const auto* shown = page.find("logo");
        // The pointer is used just below, so a missing logo has to end the test here.
        ASSERT_NE(shown, nullptr);
        const QRectF frame = packageSlipVariant(width).logoFrame;
        // The logo is centred across its frame and may be narrower than it, but not wider.
        EXPECT_NEAR(shown->rect.center().x(), frame.center().x(), 0.01);
        EXPECT_LE(shown->rect.width(), frame.width() + 0.01);
    }
    // The key is still recorded, but the bytes no longer decode as an image. The slip must still
    // be laid out, only without its logo.
    folder.writeFile("images/logoss.bmp", "not a picture");
    EXPECT_EQ(slipPage(layOutPackageSlip(folder.slip(ReceiptWidth::Mm80))).find("logo"), nullptr);
}

TEST(PackageSlip, ALongDescriptionWrapsAndTheBandGrows)
{
    PackageFolder folder;
    folder.component("CAKE", "Chocolate mud cake with whipped cream, fresh raspberries and shaved dark chocolate from "
                     "the bakery on the corner, boxed and ribboned, with candles, a card and a knife to cut it "
                     "with, for twelve people",
                     5, 1);
    const report::Page page = slipPage(layOutPackageSlip(folder.slip(ReceiptWidth::Mm58)));
    // Each printed line counts as one text. The three short components take one line each, so nine
    // or more means the long one wrapped onto at least six.
    EXPECT_GE(page.texts("component").size(), 3 + 6);  // more lines than the designed band holds
    // Index 5 is the long component: title and group are 0 and 1, and the three short components
    // are 2 to 4.
    EXPECT_GT(page.bands.at(5).rect.height(), 16.7);
}

// Regression: the slip went to the system's default printer, not the lane's receipt printer.
TEST(PackageSlip, PrintsOnTheReceiptPrinterItIsGiven)
{
    brindle::testing::ScopedFakePrinters printers;  // the default is "Office A4"
    PackageFolder folder;
    PackageSlipRequest request = folder.slip(ReceiptWidth::Mm80);
    request.printer = "Receipt";
    ASSERT_TRUE(printPackageSlip(request).ok);
    // The count is checked fatally because the next line indexes the first job.
    ASSERT_EQ(printers.driver().jobs.size(), 1u);
    EXPECT_EQ(printers.driver().jobs[0].printer, "Receipt");

    // This name is not among the installed printers. The request must fail with a message naming
    // it, and the job count of 1 below shows that the slip did not go to the default printer
    // instead.
    request.printer = "Front counter";
    const SlipOutcome missing = printPackageSlip(request);
    EXPECT_FALSE(missing.ok);
    EXPECT_EQ(missing.error,
              "The printer \"Front counter\" is not installed on this lane, so the package slip was not printed.");
    EXPECT_EQ(printers.driver().jobs.size(), 1u);
}

TEST(PackageListForm, ListsTheComponentsPrintsAndConfirms)
{
    brindle::testing::ScopedFakePrinters printers;
    PackageFolder folder;
    TPackageListForm list;
    folder.open(list, "Receipt");
    EXPECT_EQ(list.windowTitle(), "Package details for:  Lunch box");
    auto* grid = list.findChild<QTableWidget*>("Grid");
    ASSERT_NE(grid, nullptr);
    // The cells are read without a null check below, so a wrong row count has to stop the test.
    // Three rows also means that the option row was left out.
    ASSERT_EQ(grid->rowCount(), 3);
    // The columns are description, price and count. The price is shown with two decimals, while
    // the count keeps its stored form.
    EXPECT_EQ(grid->item(1, 0)->text(), "Apple");
    EXPECT_EQ(grid->item(1, 1)->text(), "2.00");
    EXPECT_EQ(grid->item(2, 2)->text(), "1.5");

    // printing three times leaves the list open and unconfirmed
    for (int i = 0; i < 3; ++i)
        brindle::testing::click(list, "PrintBtn");
    ASSERT_EQ(printers.driver().jobs.size(), 3u);
    for (const auto& job : printers.driver().jobs) {
        EXPECT_EQ(job.printer, "Receipt");
        // The list was opened with print size "60", so each job must come out on the 58 mm page.
        EXPECT_NEAR(job.pageSizeMm.width(), 58.0, 0.01);
    }
    EXPECT_TRUE(list.isVisible());
    EXPECT_FALSE(list.bConfirmed);
    brindle::testing::click(list, "ConfirmBtn");
    EXPECT_TRUE(list.bConfirmed);
    EXPECT_FALSE(list.isVisible());

    // shown again and cancelled: not confirmed
    list.show();
    // The flag was still true from the earlier Confirm when the list was shown again, so a false
    // value here proves that it was reset and not merely never set.
    brindle::testing::click(list, "CancelBtn");
    EXPECT_FALSE(list.bConfirmed);
    EXPECT_TRUE(folder.dialogs.messages().empty());
}

TEST(PackageListForm, ASlipThatCannotPrintIsShown)
{
    brindle::testing::ScopedFakePrinters printers;
    PackageFolder folder;
    TPackageListForm list;
    // An unknown printer does not keep the list from opening; the error comes only when Print is
    // clicked.
    folder.open(list, "Nowhere");
    brindle::testing::click(list, "PrintBtn");
    // The text is the one printPackageSlip returns for a missing printer, and comparing the whole
    // list shows that it appears exactly once.
    EXPECT_EQ(folder.dialogs.texts(),
              QStringList{"The printer \"Nowhere\" is not installed on this lane, "
                          "so the package slip was not printed."});
    EXPECT_TRUE(printers.driver().jobs.empty());
}
