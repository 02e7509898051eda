// The housekeeping windows: the options form offers the copy only with the
// library table; the copy asks first, moves the sales and says it is done,
// or says it was interrupted naming the table a lane holds; the clear asks
// first, starts a year back and reports on its status line.
#include "day_fixture.h"

#include "data/catalogue/DataFolder.h"
#include "endofday/forms/HousekeepingForms.h"

#include <QDateEdit>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

using namespace brindle;
using namespace brindle::endofday;
using brindle::testing::TestDay;
using platform::Answer;

namespace housekeeping_forms_test {

// Builds the three library tables from their catalogue definitions, empty. The options form offers
// the copy only when they exist, so a test calls this before it makes the form that needs them.
void addLibrary(TestDay& day)
{
    for (const char* name : {"RCashSales.dbf", "RReceipt.dbf", "RSalesDet.dbf"})
        data::createCatalogueTable(day.dataDir, *data::schema::findTable(name));
}

// Two forms are made in turn, one before and one after the library tables exist, to show both
// states of the copy button. The clear's button is enabled even without the library.
TEST(THKOptionForm, OffersTheCopyOnlyWithTheLibraryTable)
{
    TestDay day;
    {
        // The inner scope destroys this form before the tables are added, so the second one starts
        // afresh.
        THKOptionForm options(day.dataDir);
        options.iCoyCode = 1;
        options.show();
        EXPECT_EQ(options.windowTitle(), "House Keeping Options Form");
        EXPECT_FALSE(options.SmthBtn1->isEnabled());
        EXPECT_TRUE(options.SmthBtn2->isEnabled());
    }
    addLibrary(day);
    THKOptionForm options(day.dataDir);
    options.iCoyCode = 1;
    options.show();
    EXPECT_TRUE(options.SmthBtn1->isEnabled());
    // Each handler stands in for one modal window, picked by its class name. Both are set before
    // the clicks, because a modal window opens inside the click that asks for it.
    day.dialogs.onModal([](QDialog&) { return int(QDialog::Accepted); }, "brindle::endofday::TLibraryForm");
    day.dialogs.onModal(
        [](QDialog& d) {
            // The static cast relies on the class name given below. The check shows that the
            // options form hands its company number on to the clear.
            EXPECT_EQ(static_cast<TSalesHousekeepingForm&>(d).iCoyCode, 1);
            return int(QDialog::Accepted);
        },
        "brindle::endofday::TSalesHousekeepingForm");
    QTest::mouseClick(options.SmthBtn1, Qt::LeftButton);
    QTest::mouseClick(options.SmthBtn2, Qt::LeftButton);
    QTest::mouseClick(options.SmthBtn3, Qt::LeftButton);
    EXPECT_FALSE(options.isVisible());
}

TEST(TLibraryForm, AsksThenMovesTheSalesAndSaysSo)
{
    TestDay day;
    addLibrary(day);
    // A docket as the counter leaves it, banked (written here, so that no
    // table of this process stays open).
    day.insert("CshSales.dbf", {{"COYCODE", 1}, {"SLIPNO", 7.0}, {"SLIPCOY", "7-1"}, {"SLIPDATE", day.today()},
                                {"SALETYPE", "CASH"}, {"BANKED", 1}});
    day.insert("SalesDet.dbf", {{"COYCODE", 1}, {"SLIPNO", 7}, {"SLIPCOY", "7-1"}, {"NETPRICE", 12.5}});
    // Docket and payment are both marked banked, since the copy refuses while either is not. The
    // key "7-1" is slip 7 of company 1 and ties the line to its docket.
    day.insert("Receipt.dbf", {{"COYCODE", "1"}, {"RECEIPTNO", "7"}, {"RECDATE", day.today()}, {"CASH", 12.5},
                               {"BANKED", 1}});
    TLibraryForm form(day.dataDir);
    form.show();
    EXPECT_EQ(form.windowTitle(), "Save sales history to the sales archive");

    // Answering No must leave the docket in the live table.
    day.dialogs.answer(Answer::No, HousekeepingText::ConfirmCopy);
    QTest::mouseClick(form.BitBtn2, Qt::LeftButton);
    EXPECT_EQ(day.recordCount("CshSales.dbf"), 1u);

    // Forgets the refused round, so that the texts and beeps checked below belong to the second
    // click alone.
    day.dialogs.clearRecord();
    day.dialogs.answer(Answer::Yes, HousekeepingText::ConfirmCopy);
    QTest::mouseClick(form.BitBtn2, Qt::LeftButton);
    EXPECT_EQ(day.dialogs.texts(), QStringList({HousekeepingText::ConfirmCopy, HousekeepingText::CopyComplete}));
    EXPECT_EQ(day.dialogs.beeps(), 2);
    EXPECT_EQ(form.ProgressLabel->text(), HousekeepingText::CopyComplete);
    EXPECT_TRUE(form.BitBtn1->isEnabled());
    EXPECT_TRUE(form.BitBtn2->isEnabled());
    EXPECT_EQ(day.recordCount("CshSales.dbf"), 0u);
    EXPECT_EQ(day.recordCount("SalesDet.dbf"), 0u);
    data::Table library;
    library.open(day.dataDir, "RCashSales.dbf");
    EXPECT_EQ(library.recordCount(), 1u);
}

// Another lane (a real process) still has the docket lines open.
TEST(TLibraryForm, InterruptedWhileALaneHasTheLinesOpenNamesThem)
{
    TestDay day;
    addLibrary(day);
    // One pipe for each direction: the lane reports on the first that it has the table open, and
    // waits on the second until it may go.
    int ready[2], done[2];
    ASSERT_EQ(pipe(ready), 0);
    ASSERT_EQ(pipe(done), 0);
    const pid_t lane = fork();
    ASSERT_GE(lane, 0);
    if (lane == 0) {
        // Ends the lane after 20 seconds if it is never released. It holds a copy of the pipe's
        // write end itself, so its read would not end just because the test had gone.
        alarm(20);
        data::Table t;
        // Opened before the ready byte is written; otherwise the click could come first and find
        // the table free.
        t.open(day.dataDir, "SalesDet.dbf");
        char c = 0;
        (void)!write(ready[1], "r", 1);
        (void)!read(done[0], &c, 1);
        // Leaves at once, without running the rest of the test or the destructors of objects
        // copied by the fork, such as the test day.
        _exit(0);
    }
    char c = 0;
    ASSERT_EQ(read(ready[0], &c, 1), 1);
    TLibraryForm form(day.dataDir);
    form.show();
    day.dialogs.answer(Answer::Yes, HousekeepingText::ConfirmCopy);
    QTest::mouseClick(form.BitBtn2, Qt::LeftButton);
    (void)!write(done[1], "d", 1);
    int status = 0;
    waitpid(lane, &status, 0);
    for (int fd : {ready[0], ready[1], done[0], done[1]})
        ::close(fd);
    // The question comes first, then the interruption, whose detail after a blank line names the
    // table.
    ASSERT_EQ(day.dialogs.texts().size(), 2);
    EXPECT_TRUE(day.dialogs.texts()[1].startsWith(HousekeepingText::CopyInterrupted + "\n\n"));
    EXPECT_TRUE(day.dialogs.texts()[1].contains("SalesDet")) << day.dialogs.texts()[1].toStdString();
    EXPECT_EQ(day.dialogs.beeps(), 3);
    EXPECT_FALSE(form.outcome().ok());
}

// With today as 15 March 2024, the form starts at 16 March 2023. Slip 1 (400 days back) and slip 2
// (365, the chosen day itself) go; slip 3 (364) is too recent, and slip 4 (380) is old enough but
// not banked.
TEST(TSalesHousekeepingForm, StartsAYearBackAndClearsUpToTheChosenDay)
{
    TestDay day;
    day.insert("CshSales.dbf", {{"COYCODE", 1}, {"SLIPNO", 1.0}, {"SLIPDATE", day.today().addDays(-400)}, {"BANKED", 1}});
    // A row of company 2, while the form is set to company 1: the clear takes every company's
    // rows.
    day.insert("CshSales.dbf", {{"COYCODE", 2}, {"SLIPNO", 2.0}, {"SLIPDATE", day.today().addDays(-365)}, {"BANKED", 1}});
    day.insert("CshSales.dbf", {{"COYCODE", 1}, {"SLIPNO", 3.0}, {"SLIPDATE", day.today().addDays(-364)}, {"BANKED", 1}});
    // A day never banked: kept, and the manager is told why.
    day.insert("CshSales.dbf", {{"COYCODE", 1}, {"SLIPNO", 4.0}, {"SLIPDATE", day.today().addDays(-380)}});
    TSalesHousekeepingForm form(day.dataDir);
    form.iCoyCode = 1;
    form.show();
    EXPECT_EQ(form.windowTitle(), "Sales housekeeping for :  Corner Shop");
    EXPECT_EQ(form.DateTimePicker1->date(), day.today().addDays(-365));

    day.dialogs.answer(Answer::Yes, HousekeepingText::ConfirmClear);
    QTest::mouseClick(form.BitBtn1, Qt::LeftButton);
    EXPECT_EQ(form.Label3->text(), "Housekeeping completed.");
    EXPECT_TRUE(form.BitBtn2->isEnabled());
    // The list stays hidden because no row was locked by another lane; the unbanked row is
    // reported in a message instead.
    EXPECT_TRUE(form.PassedOverList->isHidden());
    EXPECT_EQ(day.dialogs.texts(), (QStringList{HousekeepingText::ConfirmClear, HousekeepingText::keptUnbanked(1)}));
    data::Table t;
    t.open(day.dataDir, "CshSales.dbf");
    QList<double> left;
    for (t.first(); !t.eof(); t.next())
        left << t.field("SLIPNO").asFloat();
    EXPECT_EQ(left, (QList<double>{3.0, 4.0}));
}

// Regression: a date of today or later was taken, and cleared the day's
// sales while lanes sold.
TEST(TSalesHousekeepingForm, RefusesTodayBeforeAskingAnything)
{
    TestDay day;
    day.insert("CshSales.dbf", {{"COYCODE", 1}, {"SLIPNO", 1.0}, {"SLIPDATE", day.today()}, {"BANKED", 1}});
    TSalesHousekeepingForm form(day.dataDir);
    form.iCoyCode = 1;
    form.show();
    // Set by hand, as the form itself starts a year back.
    form.DateTimePicker1->setDate(day.today());
    QTest::mouseClick(form.BitBtn1, Qt::LeftButton);
    // A single text proves the refusal came before the confirming question, for which no answer is
    // prepared.
    EXPECT_EQ(day.dialogs.texts(), QStringList{HousekeepingText::ClearTooRecent});
    EXPECT_EQ(day.recordCount("CshSales.dbf"), 1u);
    data::Table t;
    t.open(day.dataDir, "CshSales.dbf");
    t.first();
    // Walking the table leaves deleted rows out, so finding a first row shows that the sale is
    // still live, not merely counted.
    EXPECT_FALSE(t.eof());
}

} // namespace housekeeping_forms_test
