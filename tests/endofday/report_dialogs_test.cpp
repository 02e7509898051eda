// The sales report dialog frame, driven by the table of the sixteen dialogs:
// each dialog's caption, report title, exit message and date defaults (set
// on creation, first showing or every activation), kept when a picker
// returns and set again when a preview it opened closes; the guard that
// refuses Preview, Print and Exit while a preview of the title is open; a
// report that fails is shown and nothing is previewed.
#include "day_fixture.h"

#include "endofday/ReportDialogs.h"
#include "endofday/forms/ReportDialog.h"
#include "endofday/forms/ReportPickers.h"
#include "report/PageList.h"
#include "report/ReportLayout.h"
#include "report/ReportModel.h"
#include "report/ReportPreview.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

#include <stdexcept>

using namespace brindle;
using namespace brindle::endofday;
using brindle::testing::TestDay;

namespace report_dialogs_test {

enum class SetAt { Creation, FirstShown, EveryActivation };

// What the Part gives each dialog, written out here apart from the table
// the program reads.
struct Expected {
    const char* dialogClass;
    const char* caption;       // after the first showing, the company being "Corner Shop"
    const char* title;
    const char* exitMessage;
    const char* switchCaption; // empty: no from-date switch
    SetAt setAt;
    int fromDays;              // the from date (or, with a switch on, the from date) is today - fromDays
    int toDays;                // the to date is today + toDays
    bool fromEveryActivation = false;   // the cashier report: only the from date comes back
};

const char* const kStill = "The preview is still active.  Close it.";
const char* const kAlready = "The preview is already active.  Reselect it.";

const Expected kExpected[] = {
    {"TSalesDiaForm", "Sales reports for : Corner Shop", "Sales", kStill, "Use from date", SetAt::EveryActivation, 7, 0},
    {"TSaleTypeSumDia", "Cash sales reports.", "Summary", kStill, "Set a date range", SetAt::EveryActivation, 7, 0},
    {"TLinkedSalesDiaForm", "Sales reports for : Corner Shop", "Alternate code", kAlready, "Use from date",
     SetAt::FirstShown, 7, 0},
    {"TReceiptsDiaForm", "Dockets report for : Corner Shop", "Receipts",
     "The receipts preview is still active.  Close it.", "", SetAt::EveryActivation, 7, 0},
    {"TSalesMarDiaForm", "Sales margins report for : Corner Shop", "Sales margin", kStill, "Use from date",
     SetAt::EveryActivation, 7, 0},
    {"TSalesStatsDiaForm", "Sales analysis report for : Corner Shop", "Sale stats", kAlready, "", SetAt::Creation, 30,
     0},
    {"TCashierRptDiaForm", "Cashier sales report.", "Cashier sales", kStill, "Select report from date", SetAt::Creation,
     7, 0, true},
    {"TCouponSalesForm", "Coupon sales reports for :  Corner Shop", "Coupons", kAlready, "Select from date",
     SetAt::FirstShown, 30, 0},
    {"TSupplierSalesForm", "Supplier sales reports for :  Corner Shop", "Supplier sales", kStill, "Select from date",
     SetAt::EveryActivation, 30, 0},
    {"TLinesDiaForm", "Report sales by stock lines.", "Line report",
     "The line report preview is still active.  Close it.", "", SetAt::Creation, 7, 0},
    {"TStockReplaceDiaForm", "Select the expiry dates for the report.", "Replace stock", kStill, "",
     SetAt::EveryActivation, 0, 30},
    {"TLineGrpsDiaForm", "Report sales summary for items with lines and groups", "Groups", kStill, "", SetAt::Creation,
     7, 0},
    {"TStockTurnoverForm", "Stock turnover report for:  Corner Shop", "Turnover", kStill, "", SetAt::EveryActivation,
     30, 0},
    {"TLibSalesDiaForm", "Sales report for : Corner Shop", "Sales", kStill, "Use from date", SetAt::EveryActivation, 7,
     0},
    {"TLibLineGrpsDiaForm", "Report sales summary by lines and groups", "Group", kStill, "", SetAt::Creation, 7, 0},
    {"TLibSalesStatsDiaForm", "Sales analysis report for : Corner Shop", "Sales stats", kStill, "", SetAt::Creation,
     30, 0},
};

// A one-page report.
report::PageList onePage(const ReportDialog&)
{
    report::Report r;
    r.page = report::PageSetup::of(report::Paper::A4Portrait);
    report::Band& title = r.addTitle(10);
    title.add(report::Item::label(QStringLiteral("text"), {0, 0, 100, 8}, QStringLiteral("A report")));
    return report::layoutReport(r);
}

struct PickersThatChoose : ReportPickers {
    std::optional<QString> pickItem(int, QWidget*) override { return QStringLiteral("ABC"); }
};

// The pickers and the preview wait of one test, put back afterwards.
struct FrameSeams {
    PickersThatChoose pickers;
    FrameSeams() { setReportPickers(&pickers); }
    ~FrameSeams()
    {
        setReportPickers(nullptr);
        ReportDialog::setPreviewWait({});
    }
};

void click(ReportDialog& d, const char* name)
{
    auto* b = qobject_cast<QPushButton*>(d.control(QString::fromLatin1(name)));
    ASSERT_NE(b, nullptr) << name;
    QTest::mouseClick(b, Qt::LeftButton);
}

QCheckBox* dateSwitch(ReportDialog& d)
{
    return qobject_cast<QCheckBox*>(d.control(QStringLiteral("DateSwitch")));
}

TEST(ReportDialogFrame, TheTableHoldsTheSixteenDialogs)
{
    ASSERT_EQ(reportDialogs().size(), std::size(kExpected));
    for (const Expected& e : kExpected)
        EXPECT_NO_THROW(reportDialog(QString::fromLatin1(e.dialogClass))) << e.dialogClass;
    EXPECT_THROW(reportDialog(QStringLiteral("TNoSuchForm")), std::out_of_range);
}

class EveryReportDialog : public ::testing::TestWithParam<Expected> {};

// Created on the 15th, first shown on the 16th, previewed on the 17th.
TEST_P(EveryReportDialog, CaptionTitleExitMessageAndDateDefaults)
{
    const Expected& e = GetParam();
    TestDay day;
    FrameSeams seams;
    const QDate created = day.today();
    const bool hasSwitch = *e.switchCaption != 0;
    const bool oneDay = QLatin1String(e.dialogClass) == QLatin1String("TSaleTypeSumDia");

    ReportDialog d(reportDialog(QString::fromLatin1(e.dialogClass)), day.dataDir, 1, 2);
    d.setReportBuilder(&onePage);
    day.clock.advance(24 * 3600 * 1000);
    const QDate shown = day.today();
    d.show();
    EXPECT_EQ(d.windowTitle(), QString::fromUtf8(e.caption));
    EXPECT_EQ(d.model.reportTitle(), QString::fromUtf8(e.title));
    const QDate base = e.setAt == SetAt::Creation ? created : shown;
    EXPECT_EQ(d.toPicker()->date(), base.addDays(e.toDays));
    if (!hasSwitch) {
        EXPECT_EQ(d.fromPicker()->date(), base.addDays(-e.fromDays));
        EXPECT_FALSE(d.fromPicker()->isHidden());
        EXPECT_EQ(dateSwitch(d), nullptr);
    } else {
        ASSERT_NE(dateSwitch(d), nullptr);
        EXPECT_EQ(dateSwitch(d)->text(), QString::fromUtf8(e.switchCaption));
        EXPECT_FALSE(dateSwitch(d)->isChecked());
        if (oneDay) {
            EXPECT_EQ(d.fromPicker()->date(), base);   // the one day
            EXPECT_TRUE(d.toPicker()->isHidden());
        } else {
            EXPECT_TRUE(d.fromPicker()->isHidden());
        }
        // The switch on: the from date (the first day of a range) is today
        // minus the dialog's default.
        dateSwitch(d)->setChecked(true);
        EXPECT_FALSE(d.fromPicker()->isHidden());
        EXPECT_FALSE(d.toPicker()->isHidden());
        EXPECT_EQ(d.fromPicker()->date(), shown.addDays(-e.fromDays));
    }

    // The user's dates; a picker chosen from and returning keeps them.
    d.fromPicker()->setDate(QDate(2020, 1, 1));
    d.toPicker()->setDate(QDate(2020, 1, 31));
    CodeLookupBox* item = d.addLookup(CodeLookupBox::Kind::Item, QStringLiteral("Item :"));
    QTest::mouseClick(item->pickButton(), Qt::LeftButton);
    EXPECT_EQ(item->code(), "ABC");
    EXPECT_EQ(item->label()->text(), "Code not found.");
    EXPECT_EQ(d.fromPicker()->date(), QDate(2020, 1, 1));
    EXPECT_EQ(d.toPicker()->date(), QDate(2020, 1, 31));

    // A preview: while it is open Preview, Print and Exit are refused; when
    // it closes the dialog is active again.
    day.clock.advance(24 * 3600 * 1000);
    const QDate previewed = day.today();
    bool waited = false;
    ReportDialog::setPreviewWait([&](report::ReportPreview& preview) {
        waited = true;
        EXPECT_EQ(preview.windowTitle(), QString::fromUtf8(e.title));
        day.dialogs.clearRecord();
        click(d, "PreviewBtn");
        click(d, "PrintBtn");
        click(d, "ExitBtn");
        EXPECT_EQ(day.dialogs.texts(), QStringList({kAlready, kAlready, QString::fromUtf8(e.exitMessage)}));
        EXPECT_EQ(day.dialogs.beeps(), 6);
        EXPECT_TRUE(d.isVisible());
        preview.close();
    });
    click(d, "PreviewBtn");
    EXPECT_TRUE(waited);
    EXPECT_FALSE(report::ReportPreview::isActive(QString::fromUtf8(e.title)));
    if (e.setAt == SetAt::EveryActivation) {
        EXPECT_EQ(d.toPicker()->date(), previewed.addDays(e.toDays));
        if (hasSwitch) {
            EXPECT_FALSE(dateSwitch(d)->isChecked());
            EXPECT_TRUE((oneDay ? d.toPicker() : d.fromPicker())->isHidden());
            if (oneDay) {
                EXPECT_EQ(d.fromPicker()->date(), previewed);
            }
        } else {
            EXPECT_EQ(d.fromPicker()->date(), previewed.addDays(-e.fromDays));
        }
    } else if (e.fromEveryActivation) {
        EXPECT_EQ(d.toPicker()->date(), QDate(2020, 1, 31));
        EXPECT_TRUE(dateSwitch(d)->isChecked());
        EXPECT_EQ(d.fromPicker()->date(), previewed.addDays(-e.fromDays));
    } else {
        EXPECT_EQ(d.fromPicker()->date(), QDate(2020, 1, 1));
        EXPECT_EQ(d.toPicker()->date(), QDate(2020, 1, 31));
        if (hasSwitch) {
            EXPECT_TRUE(dateSwitch(d)->isChecked());
        }
    }

    // Exit closes the dialog now.
    click(d, "ExitBtn");
    EXPECT_FALSE(d.isVisible());
}

INSTANTIATE_TEST_SUITE_P(Table, EveryReportDialog, ::testing::ValuesIn(kExpected),
                         [](const auto& info) { return std::string(info.param.dialogClass); });

// A switch turned on and off again hides the from date: the report runs
// from 1 January 1900, or only up to the end date, or for one day.
TEST(ReportDialogFrame, ASwitchTurnedOffAgainGivesThePeriodItsMeaning)
{
    TestDay day;
    const std::pair<const char*, ReportPeriod> cases[] = {
        {"TSalesDiaForm", {QDate(1900, 1, 1), day.today()}},
        {"TCouponSalesForm", {std::nullopt, day.today()}},
        {"TSaleTypeSumDia", {day.today(), day.today()}},
        {"TReceiptsDiaForm", {QDate(2024, 1, 5), day.today()}},   // no switch: both dates apply
    };
    for (const auto& [dialogClass, want] : cases) {
        ReportDialogModel m(reportDialog(QString::fromLatin1(dialogClass)), 1, -1);
        m.created();
        m.activated(QStringLiteral("Corner Shop"));
        m.setSwitch(true);
        m.setFrom(QDate(2024, 1, 5));
        m.setSwitch(false);
        const ReportPeriod p = m.period();
        EXPECT_EQ(p.from, want.from) << dialogClass;
        EXPECT_EQ(p.to, want.to) << dialogClass;
    }
}

// While the preview is open all three buttons are refused; once it has
// closed they work again: Print goes to the dialog's report printer.
TEST(ReportDialogFrame, GuardRefusesPreviewPrintAndExitUntilThePreviewCloses)
{
    TestDay day;
    FrameSeams seams;
    ReportDialog d(reportDialog(QStringLiteral("TLinesDiaForm")), day.dataDir, 1, 1);
    d.setReportBuilder(&onePage);
    d.show();
    report::ReportPreview* open = nullptr;
    ReportDialog::setPreviewWait([&](report::ReportPreview& preview) { open = &preview; });
    click(d, "PreviewBtn");   // returns with the preview still open
    ASSERT_NE(open, nullptr);
    ASSERT_TRUE(report::ReportPreview::isActive("Line report"));
    day.dialogs.clearRecord();
    day.printers.driver().jobs.clear();
    click(d, "PrintBtn");
    click(d, "ExitBtn");
    EXPECT_EQ(day.dialogs.texts(),
              QStringList({kAlready, "The line report preview is still active.  Close it."}));
    EXPECT_EQ(day.dialogs.beeps(), 4);
    EXPECT_TRUE(day.printers.driver().jobs.empty());
    EXPECT_TRUE(d.isVisible());
    // Another dialog with the same title is held back too.
    ReportDialog other(reportDialog(QStringLiteral("TLinesDiaForm")), day.dataDir, 1, 1);
    other.setReportBuilder(&onePage);
    other.show();
    QTest::mouseClick(qobject_cast<QPushButton*>(other.control("PreviewBtn")), Qt::LeftButton);
    EXPECT_EQ(day.dialogs.texts().last(), kAlready);

    open->close();
    day.dialogs.clearRecord();
    click(d, "PrintBtn");
    ASSERT_EQ(day.printers.driver().jobs.size(), 1u);
    EXPECT_EQ(day.printers.driver().jobs[0].printer, "Kitchen");   // printer index 1
    EXPECT_TRUE(day.dialogs.texts().isEmpty());
    ReportDialog::setPreviewWait([](report::ReportPreview& preview) { preview.close(); });
    click(d, "PreviewBtn");
    EXPECT_TRUE(day.dialogs.texts().isEmpty());
    click(d, "ExitBtn");
    EXPECT_FALSE(d.isVisible());
}

// A report whose statement fails: the message is shown, nothing is
// previewed or printed, and the dialog stays usable.
TEST(ReportDialogFrame, AReportThatFailsIsShownAndNothingPreviewed)
{
    TestDay day;
    FrameSeams seams;
    ReportDialog d(reportDialog(QStringLiteral("TLinesDiaForm")), day.dataDir, 1, 1);
    d.setReportBuilder([](const ReportDialog&) -> report::PageList {
        throw std::runtime_error("The table SalesDet was not found in the data folder.");
    });
    d.show();
    bool previewed = false;
    ReportDialog::setPreviewWait([&](report::ReportPreview& preview) {
        previewed = true;
        preview.close();
    });
    day.printers.driver().jobs.clear();
    click(d, "PreviewBtn");
    click(d, "PrintBtn");
    EXPECT_FALSE(previewed);
    EXPECT_FALSE(report::ReportPreview::isActive("Line report"));
    EXPECT_TRUE(day.printers.driver().jobs.empty());
    ASSERT_EQ(day.dialogs.texts().size(), 2);
    EXPECT_EQ(day.dialogs.texts()[0],
              "The report could not be made: The table SalesDet was not found in the data folder.");
    click(d, "ExitBtn");
    EXPECT_FALSE(d.isVisible());
}

bool withoutMinimiseButton(const QWidget& w)
{
    return (w.windowFlags() & Qt::CustomizeWindowHint) && !(w.windowFlags() & Qt::WindowMinimizeButtonHint)
           && (w.windowFlags() & Qt::WindowCloseButtonHint);
}

// A report run, previewed or printed, takes the minimise button off every
// open preview, its own included; a shown preview stays shown as it was.
TEST(ReportDialogFrame, AReportRunTakesTheMinimiseButtonOffEveryOpenPreview)
{
    TestDay day;
    FrameSeams seams;
    ReportDialog d(reportDialog(QStringLiteral("TReceiptsDiaForm")), day.dataDir, 1, -1);
    d.setReportBuilder(&onePage);
    d.show();
    const auto openOther = [&](const char* title) {
        report::PageList pages = onePage(d);
        pages.title = QString::fromLatin1(title);
        report::ReportPreview* p = report::ReportPreview::open(std::move(pages));
        EXPECT_NE(p, nullptr);
        return p;
    };
    report::ReportPreview* other = openOther("Other report");
    ASSERT_NE(other, nullptr);
    ASSERT_FALSE(withoutMinimiseButton(*other));
    bool ownWithout = false;
    ReportDialog::setPreviewWait([&](report::ReportPreview& preview) {
        ownWithout = withoutMinimiseButton(preview);
        preview.close();
    });
    click(d, "PreviewBtn");
    EXPECT_TRUE(ownWithout);
    EXPECT_TRUE(withoutMinimiseButton(*other));
    EXPECT_TRUE(other->isVisible());
    EXPECT_TRUE(other->windowState() & Qt::WindowMaximized);
    other->close();

    report::ReportPreview* third = openOther("Third report");
    ASSERT_NE(third, nullptr);
    click(d, "PrintBtn");
    EXPECT_TRUE(withoutMinimiseButton(*third));
    EXPECT_TRUE(third->isVisible());
    third->close();
}

// Escape does what Exit does: refused while the preview is open.
TEST(ReportDialogFrame, EscapeIsExit)
{
    TestDay day;
    FrameSeams seams;
    ReportDialog d(reportDialog(QStringLiteral("TReceiptsDiaForm")), day.dataDir, 1, -1);
    d.setReportBuilder(&onePage);
    d.show();
    report::ReportPreview* open = nullptr;
    ReportDialog::setPreviewWait([&](report::ReportPreview& preview) { open = &preview; });
    click(d, "PreviewBtn");
    ASSERT_NE(open, nullptr);
    QTest::keyClick(&d, Qt::Key_Escape);
    EXPECT_TRUE(d.isVisible());
    EXPECT_EQ(day.dialogs.texts().last(), "The receipts preview is still active.  Close it.");
    open->close();
    QTest::keyClick(&d, Qt::Key_Escape);
    EXPECT_FALSE(d.isVisible());
}

} // namespace report_dialogs_test
