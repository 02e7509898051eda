// The sales reports menu: the report printer every dialog receives (none
// set and a name not installed both mean the default printer, the latter
// said), put back to the default when the menu closes; the library reports
// only with the library table; the buttons in their grid, the dockets
// dialog opened with the company and printer, and the reports of later
// versions saying so.
#include "day_fixture.h"

#include "data/catalogue/DataFolder.h"
#include "endofday/SalesReportsMenu.h"
#include "endofday/forms/ReceiptsDiaForm.h"
#include "endofday/forms/ItemSalesForms.h"
#include "endofday/forms/LineStatsForms.h"
#include "endofday/forms/SalesReportsForm.h"
#include "platform/Printers.h"
#include "shell/forms/MainMenu.h"

#include <QGridLayout>
#include <QPushButton>
#include <QSettings>
#include <QTest>
#include <gtest/gtest.h>

using namespace brindle;
using namespace brindle::endofday;
using brindle::testing::TestDay;

namespace report_menu_test {

// Changes the REPORTPRN setting in company 1's existing row. It must run before the menu's rules
// are activated, because the tests expect the setting to be in force from then on.
void setReportPrinter(TestDay& day, const QString& name)
{
    data::Table t;
    t.open(day.dataDir, "WZGlobal.dbf");
    ASSERT_TRUE(t.locate({"COYCODE"}, {1}));
    t.edit();
    t.field("REPORTPRN").setString(name);
    t.post();
}

// One setting and its outcome: index is the expected current printer, with -1 for the default,
// printsOn is the printer the job must reach, and said tells whether the not-installed message is
// expected.
struct PrinterCase {
    const char* reportPrn;
    int index;
    const char* printsOn;
    bool said;
};

class ReportPrinterOfTheMenu : public ::testing::TestWithParam<PrinterCase> {};

// The printers are "Receipt", "Kitchen" (the default) and "Office A4".
TEST_P(ReportPrinterOfTheMenu, EveryDialogGetsItAndTheMenuPutsTheDefaultBack)
{
    const PrinterCase& c = GetParam();
    TestDay day;
    day.printers.driver().defaultName = "Kitchen";
    setReportPrinter(day, QString::fromUtf8(c.reportPrn));

    SalesReportsMenu rules(day.dataDir, 1);
    rules.FormActivate();
    // The menu's own index and the process-wide printer selection must agree, since dialogs are
    // handed the first while the second is shared by the whole program.
    EXPECT_EQ(rules.iCurrPrntIndx, c.index);
    EXPECT_EQ(platform::Printers::instance().currentIndex(), c.index);
    EXPECT_EQ(rules.caption, "Kestrin reports for :  Corner Shop");
    // The whole list of messages is compared, so an unexpected message fails the case as surely as
    // a missing one.
    const QStringList said = c.said ? QStringList{ReportMenuText::printerNotInstalled(c.reportPrn)} : QStringList{};
    EXPECT_EQ(day.dialogs.texts(), said);
    rules.FormClose();
    // Closing must reset the shared selection to -1 whatever the case chose, or the report printer
    // would stay in force for later printing.
    EXPECT_EQ(platform::Printers::instance().currentIndex(), -1);

    // Through the menu: the dockets dialog prints on that printer (the
    // menu's step first, then the dialog's it opens).
    day.dialogs.clearRecord();
    // Emptied so that the single job counted at the end can only come from the dockets dialog.
    day.printers.driver().jobs.clear();
    // Both answers are queued before the menu runs, because runSalesReports does not return until
    // the menu is closed. The click on the dockets button opens the second dialog inside this
    // handler, so that dialog's handler finishes before Back is clicked.
    day.dialogs.onModal(
        [&](QDialog& d) {
            auto& menu = static_cast<TSalesReportsForm&>(d);
            QTest::mouseClick(menu.button("TReceiptsDiaForm"), Qt::LeftButton);
            QTest::mouseClick(menu.button("BackBtn"), Qt::LeftButton);
            return int(QDialog::Accepted);
        },
        "brindle::endofday::TSalesReportsForm");
    day.dialogs.onModal(
        [&](QDialog& d) {
            auto& dockets = static_cast<TReceiptsDiaForm&>(d);
            EXPECT_EQ(dockets.model.iCoyCode(), 1);
            // The dialog receives the index, not the printer's name; for "Gone" that is -1, the
            // same as when none is set.
            EXPECT_EQ(dockets.model.iCurrPrnt(), c.index);
            QTest::mouseClick(qobject_cast<QPushButton*>(dockets.control("PrintBtn")), Qt::LeftButton);
            return int(QDialog::Rejected);
        },
        "brindle::endofday::TReceiptsDiaForm");
    // A docket so that the report has a page to print.
    day.insert("CshSales.dbf", {{"COYCODE", 1}, {"SLIPNO", 5.0}, {"SLIPDATE", day.today()}, {"TENDERED", 4.0}});
    runSalesReports(day.dataDir, 1, nullptr);
    ASSERT_EQ(day.printers.driver().jobs.size(), 1u);
    // The index is followed through to the driver: "Office A4" gives 2 and prints there, while
    // "Gone" gives -1 and prints on "Kitchen", the default.
    EXPECT_EQ(day.printers.driver().jobs[0].printer, QString::fromUtf8(c.printsOn));
    EXPECT_EQ(platform::Printers::instance().currentIndex(), -1);
}

INSTANTIATE_TEST_SUITE_P(Settings, ReportPrinterOfTheMenu,
                         ::testing::Values(PrinterCase{"", -1, "Kitchen", false},
                                           PrinterCase{"Office A4", 2, "Office A4", false},
                                           PrinterCase{"Receipt", 0, "Receipt", false},
                                           PrinterCase{"Gone", -1, "Kitchen", true}),
                         [](const auto& info) {
                             // Googletest takes only letters, digits and underscores in these
                             // names, so "Office A4" cannot serve as it stands. It becomes
                             // "Index2" and "Receipt" becomes "Index0"; the two cases that share
                             // -1 get words instead, as names must be unique.
                             const std::string name = info.param.reportPrn;
                             return name.empty() ? std::string("NoneSet")
                                                 : name == "Gone" ? std::string("NotInstalled")
                                                                  : std::string("Index") + std::to_string(info.param.index);
                         });

TEST(SalesReportsForm, ButtonsStandInTheirGridAndLaterReportsSaySo)
{
    TestDay day;
    TSalesReportsForm menu(day.dataDir, 1);
    menu.show();
    EXPECT_EQ(menu.windowTitle(), "Kestrin reports for :  Corner Shop");
    // One list for each grid row. Buttons are appended in the order of salesReportButtons(), so
    // the comparisons below fix both the row and the order within it.
    QStringList rows[5];
    for (const ReportMenuButton& b : salesReportButtons()) {
        QPushButton* button = menu.button(QString::fromLatin1(b.opens));
        ASSERT_NE(button, nullptr) << b.opens;
        rows[b.row] << button->text();
    }
    EXPECT_EQ(rows[0], QStringList({"Cash sales", "By Payment type", "Linked items - alternate code"}));
    EXPECT_EQ(rows[1], QStringList({"Dockets by period", "Margin analysis", "Sales statistics"}));
    EXPECT_EQ(rows[2], QStringList({"Cashier sales", "Coupon sales", "Sales by supplier"}));
    EXPECT_EQ(rows[3], QStringList({"By stock line", "Stock expiration", "Library reports"}));
    EXPECT_EQ(rows[4], QStringList({"Stock lines and groups", "Sales turn", "Sales graphs"}));

    QStringList expected;
    // The dialogs that exist. A new one has to be added here, or the loop below will expect its
    // button to show the not-built message.
    const QStringList built = {"TReceiptsDiaForm", "TSalesDiaForm", "TLinkedSalesDiaForm", "TSalesMarDiaForm",
                               "TSaleTypeSumDia", "TCashierRptDiaForm", "TSupplierSalesForm", "TCouponSalesForm",
                               "TStockTurnoverForm", "TStockReplaceDiaForm", "TTCStockSalesGraph",
                               "TSalesStatsDiaForm", "TLinesDiaForm", "TLineGrpsDiaForm"};
    for (const ReportMenuButton& b : salesReportButtons()) {
        const QString opens = QString::fromLatin1(b.opens);
        // The library button depends on a table in the data folder and has its own test below.
        if (opens == kLibraryMenu)
            continue;
        if (built.contains(opens)) {
            // Built dialogs are only asked about, not clicked: a click would open a modal dialog
            // for which no answer is queued here.
            EXPECT_TRUE(reportDialogBuilt(opens)) << b.opens;
            continue;
        }
        EXPECT_FALSE(reportDialogBuilt(opens)) << b.opens;
        QTest::mouseClick(menu.button(opens), Qt::LeftButton);
        // Collected in click order, so the comparison after the loop also checks that each click
        // gave exactly one message. The charts button has its own wording; the others quote their
        // caption.
        expected << shell::TWZMainForm::notBuiltMessage(
            opens == kSalesCharts ? QStringLiteral("The sales graphs")
                                  : QStringLiteral("The report \"%1\"").arg(QString::fromUtf8(b.caption)));
    }
    EXPECT_EQ(day.dialogs.texts(), expected);
    // Goes through the list itself, because the loop over the buttons would pass over a name that
    // no button opens.
    for (const QString& dialog : built)
        EXPECT_TRUE(reportDialogBuilt(dialog)) << dialog.toStdString();
    QTest::mouseClick(menu.button("BackBtn"), Qt::LeftButton);
    EXPECT_FALSE(menu.isVisible());
    // The menu's placement is kept under its own name.
    QSettings ini(day.programDir + "/YWQCash.ini", QSettings::IniFormat);
    // Looked up after Back has closed the menu. The group is the class name without its leading T.
    EXPECT_TRUE(ini.childGroups().contains("SalesReportsForm"));
}

// "Library reports" only when RSalesDet.dbf is in the data folder, as found
// when the menu opens; the library menu's reports are of a later version.
TEST(SalesReportsForm, LibraryReportsNeedTheLibraryTableWhenTheMenuOpens)
{
    TestDay day;
    {
        TSalesReportsForm menu(day.dataDir, 1);
        menu.show();
        EXPECT_FALSE(menu.button(kLibraryMenu)->isEnabled());
        data::createCatalogueTable(day.dataDir, *data::schema::findTable("RSalesDet.dbf"));
        // Creating the table does not enable a button on a menu already open; the second menu,
        // made after the table exists, is the one that sees it.
        EXPECT_FALSE(menu.button(kLibraryMenu)->isEnabled());
    }
    TSalesReportsForm menu(day.dataDir, 1);
    menu.show();
    ASSERT_TRUE(menu.button(kLibraryMenu)->isEnabled());
    day.dialogs.onModal(
        [&](QDialog& d) {
            auto& library = static_cast<TLibraryReportsForm&>(d);
            EXPECT_EQ(library.windowTitle(), "Library Reports Form");
            EXPECT_EQ(library.iCoyCode, 1);
            EXPECT_EQ(library.iCurrPrnt, 2);
            // Each click opens a dialog inside this handler, answered by the handlers queued below
            // for the item sales, lines and groups, and statistics forms.
            for (const ReportMenuButton& b : libraryReportButtons())
                QTest::mouseClick(library.button(QString::fromLatin1(b.opens)), Qt::LeftButton);
            QTest::mouseClick(library.button("BackBtn"), Qt::LeftButton);
            return int(QDialog::Accepted);
        },
        "brindle::endofday::TLibraryReportsForm");
    // "Cash sales" opens the library's item sales dialog.
    day.dialogs.onModal(
        [&](QDialog& d) {
            auto& sales = static_cast<TSalesDiaForm&>(d);
            EXPECT_TRUE(sales.library());
            EXPECT_EQ(sales.windowTitle(), "Sales report for : Corner Shop");
            // The library variant has no CheckBox4, so the pointer is null there and code shared
            // by both variants must test it before use.
            EXPECT_EQ(sales.CheckBox4, nullptr);
            return int(QDialog::Rejected);
        },
        "brindle::endofday::TSalesDiaForm");
    // "Lines and groups" and "Sales statistics" open the library twins.
    day.dialogs.onModal(
        [&](QDialog& d) {
            auto& lines = static_cast<TLineGrpsDiaForm&>(d);
            EXPECT_EQ(lines.windowTitle(), "Report sales summary by lines and groups");
            EXPECT_EQ(lines.CheckBox1->text(), "Selected stock line");
            return int(QDialog::Rejected);
        },
        "brindle::endofday::TLineGrpsDiaForm");
    day.dialogs.onModal(
        [&](QDialog& d) {
            EXPECT_EQ(d.windowTitle(), "Sales analysis report for : Corner Shop");
            // The form is registered as TSalesStatsDiaForm in both menus; only the class named in
            // its spec shows that the library twin was opened.
            EXPECT_EQ(static_cast<ReportDialog&>(d).model.spec().dialogClass, std::string("TLibSalesStatsDiaForm"));
            return int(QDialog::Rejected);
        },
        "brindle::endofday::TSalesStatsDiaForm");
    QTest::mouseClick(menu.button(kLibraryMenu), Qt::LeftButton);
    // The click returns once the library menu has closed, so the handlers' checks are done by now.
    // An empty list means that no library button answered with a message.
    EXPECT_TRUE(day.dialogs.texts().isEmpty());
}

} // namespace report_menu_test
