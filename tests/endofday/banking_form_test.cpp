// The banking window over a test day: the labels bound to the rules, the
// key filter, the calculator opened modally, the summary and the audit
// previewed and printed on their printers (the current printer left as it
// was), and the security log viewer.
#include "day_fixture.h"

#include "endofday/forms/CashCalculatorForm.h"
#include "endofday/forms/SalesBankingForm.h"
#include "report/ReportPreview.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

using namespace brindle;
using namespace brindle::endofday;
using brindle::testing::TestDay;
namespace CounterTender = brindle::pos::TenderCode;

namespace {

QString textOf(TSalesBankingForm& form, const char* name)
{
    QWidget* w = form.control(QString::fromLatin1(name));
    if (auto* l = qobject_cast<QLabel*>(w))
        return l->text();
    if (auto* e = qobject_cast<QLineEdit*>(w))
        return e->text();
    ADD_FAILURE() << "no control " << name;
    return {};
}

void press(TSalesBankingForm& form, const char* button)
{
    auto* b = qobject_cast<QPushButton*>(form.control(QString::fromLatin1(button)));
    ASSERT_NE(b, nullptr) << button;
    QTest::mouseClick(b, Qt::LeftButton);
}

} // namespace

TEST(SalesBankingForm, ShowsTheFiguresAndPrintsOnTheRightPrinters)
{
    TestDay day;
    const uint32_t till = day.openFloat(1, "101", 150);
    day.counterSale(1, till, CounterTender::Cash, 42.50, {.cash = 50});
    day.counterSale(1, till, CounterTender::Eftpos, 20, {.eftpos = 20});
    day.printers.driver().jobs.clear();
    platform::Printers::instance().setCurrentIndex(1);   // the kitchen printer is current
    TSalesBankingForm form(day.dataDir, 1, false);
    form.show();
    EXPECT_EQ(form.windowTitle(), "Cash Register end of day processing for : Corner Shop");
    EXPECT_EQ(textOf(form, "Label15"), "50.00");
    EXPECT_EQ(textOf(form, "Label27"), "42.50");
    EXPECT_EQ(textOf(form, "DrawerAmtEdit"), "42.50");
    EXPECT_EQ(textOf(form, "Label35"), "0.00");
    EXPECT_TRUE(form.control("BitBtn3")->isEnabled());
    EXPECT_EQ(form.control("BitBtn3")->toolTip(), BankingText::BankHint);

    // Typing a count: the key filter and the discrepancy.
    auto* drawer = qobject_cast<QLineEdit*>(form.control("DrawerAmtEdit"));
    drawer->selectAll();
    QTest::keyClicks(drawer, "40x");
    EXPECT_EQ(drawer->text(), "40");
    EXPECT_EQ(day.dialogs.texts(), QStringList{amounts::NotANumberPart});
    EXPECT_EQ(textOf(form, "Label34"), BankingText::Under);
    EXPECT_EQ(textOf(form, "Label35"), "2.50");

    // "Calculate": the calculator counts 192.50; less tomorrow's 150.00.
    day.dialogs.onModal(
        [](QDialog& d) {
            auto& calc = static_cast<TCashCalculatorForm&>(d);
            QTest::keyClicks(calc.countEdit(9), "1");   // 100
            QTest::keyClicks(calc.countEdit(8), "1");   // 50
            QTest::keyClicks(calc.countEdit(7), "2");   // 40
            QTest::keyClicks(calc.countEdit(5), "0.5"); // 2.50
            calc.BitBtn1Click();
            return int(QDialog::Accepted);
        },
        "brindle::endofday::TCashCalculatorForm");
    press(form, "BitBtn1");
    EXPECT_EQ(textOf(form, "DrawerAmtEdit"), "42.50");
    EXPECT_EQ(textOf(form, "Label35"), "0.00");

    // "Banking summary": previewed, printed from the preview on the receipt printer.
    press(form, "BitBtn5");
    report::ReportPreview* summary = report::ReportPreview::find("Daily banking summary");
    ASSERT_NE(summary, nullptr);
    EXPECT_TRUE(summary->pages().allTexts().contains("42.50"));
    QString error;
    ASSERT_TRUE(summary->print(&error)) << error.toStdString();
    // "Audit": previewed, printed on the report printer.
    press(form, "BitBtn2");
    report::ReportPreview* audit = report::ReportPreview::find("Banking audit");
    ASSERT_NE(audit, nullptr);
    ASSERT_TRUE(audit->print(&error)) << error.toStdString();
    const auto& jobs = day.printers.driver().jobs;
    ASSERT_EQ(jobs.size(), 2u);
    EXPECT_EQ(jobs[0].printer, "Receipt");
    EXPECT_EQ(jobs[0].pageSizeMm, QSizeF(80, 297));
    EXPECT_EQ(jobs[1].printer, "Office A4");
    EXPECT_EQ(jobs[1].pageSizeMm, QSizeF(297, 210));
    EXPECT_EQ(platform::Printers::instance().currentIndex(), 1);

    // "Security log": the viewer, modally.
    day.dialogs.onModal([](QDialog&) { return int(QDialog::Accepted); }, "brindle::shell::TSecurityLogForm");
    press(form, "Button1");
    summary->close();
    audit->close();
}

// "Bank " before the summary was printed: "Yes" to the question prints the
// summary on the receipt printer as it promises (no preview that closes
// with the screen), and the posting is confirmed with its amount.
// The word of a sale paid but not yet stored is on the window.
TEST(SalesBankingForm, ShowsWhichDocketsSaleWaitsToBeStored)
{
    TestDay day;
    const uint32_t till = day.openFloat(1, "101", 150);
    day.journalOnly = day.root.path() + "/laneB";
    QDir().mkpath(day.journalOnly);
    const double waiting = day.tender(1, till, day.docket(1, {12}), CounterTender::Cash, 12, {.cash = 12});
    TSalesBankingForm form(day.dataDir, 1, false);
    form.show();
    EXPECT_EQ(textOf(form, "WaitingNote"), BankingText::salesWaiting({waiting}));
    EXPECT_TRUE(textOf(form, "WaitingNote").contains(pos::docketNumberText(waiting)));
}

TEST(SalesBankingForm, BankPrintsThePromisedSummaryAndConfirmsThePosting)
{
    TestDay day;
    const uint32_t till = day.openFloat(1, "101", 150);
    day.counterSale(1, till, CounterTender::Cash, 42.50, {.cash = 50});
    day.printers.driver().jobs.clear();
    TSalesBankingForm form(day.dataDir, 1, false);
    form.show();
    day.dialogs.answer(platform::Answer::Yes, BankingText::NotPrinted);
    press(form, "BitBtn3");
    EXPECT_EQ(report::ReportPreview::find("Daily banking summary"), nullptr);
    const auto& jobs = day.printers.driver().jobs;
    ASSERT_EQ(jobs.size(), 1u);
    EXPECT_EQ(jobs[0].printer, "Receipt");
    EXPECT_EQ(jobs[0].pageSizeMm.width(), 80);
    const QStringList texts = day.dialogs.texts();
    ASSERT_FALSE(texts.isEmpty());
    EXPECT_TRUE(texts.last().startsWith(BankingText::banked(4250, day.today(), 0, QLatin1Char('.'))))
        << texts.join('\n').toStdString();
    EXPECT_FALSE(texts.contains(BankingText::NothingBanked));
}

// A preview that has just opened has the focus: Escape closes it, and only
// it, never the banking screen under it.
TEST(SalesBankingForm, EscapeOnANewPreviewClosesOnlyThePreview)
{
    TestDay day;
    const uint32_t till = day.openFloat(1, "101", 150);
    day.counterSale(1, till, CounterTender::Cash, 42.50, {.cash = 50});
    TSalesBankingForm form(day.dataDir, 1, false);
    form.show();
    form.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    for (const char* button : {"BitBtn2", "BitBtn5"}) {
        SCOPED_TRACE(button);
        press(form, button);
        report::ReportPreview* preview = nullptr;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* p = qobject_cast<report::ReportPreview*>(w); p && p->isVisible())
                preview = p;
        ASSERT_NE(preview, nullptr);
        const QPointer<report::ReportPreview> open(preview);
        // The preview takes the focus as it opens (waited for as the
        // activation event, not for a time).
        EXPECT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == preview; }, 2000));
        QWidget* active = QApplication::activeWindow();
        ASSERT_EQ(active, preview) << "the active window is " << (active ? active->metaObject()->className() : "none");
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : active, Qt::Key_Escape);
        QCoreApplication::processEvents();
        EXPECT_TRUE(open.isNull() || !open->isVisible());
        EXPECT_TRUE(form.isVisible());
        form.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    }
}
