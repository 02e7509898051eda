// The security log viewer (newest day first, clearing after a question)
// and the staff list.
#include "shell/SecurityLog.h"
#include "shell/forms/SecurityLogForm.h"
#include "shell/forms/StaffListForm.h"

#include "main_menu_fixture.h"
#include "security_fixture.h"
#include "support/QtPrinting.h"
#include "support/ScriptedDialogs.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <gtest/gtest.h>

using namespace brindle;
using namespace brindle::shell;
using brindle::testing::child;
using brindle::platform::Answer;

namespace {

const QString kClearQuestion = QStringLiteral("Clear every event from the security log?");

void log(const QString& dataDir, int userNo, const QString& purpose, QDate date, QTime time)
{
    appendSecLogRow(dataDir, userNo, "F" + QString::number(userNo), "L", purpose, QDateTime(date, time));
}

QStringList purposes(const std::vector<SecLogRow>& rows)
{
    QStringList list;
    for (const auto& r : rows)
        list << r.purpose;
    return list;
}

QStringList gridColumn(QDialog& form, int column)
{
    auto* grid = child<QTableWidget>(form, "SecurityDBGrid");
    QStringList cells;
    for (int r = 0; r < grid->rowCount(); ++r)
        cells << grid->item(r, column)->text();
    return cells;
}

} // namespace

TEST(SecurityLogViewer, NewestDayFirstThenLatestTime)
{
    brindle::testing::ShellLane lane;
    log(lane.dataDir, 100, "a", QDate(2024, 3, 14), QTime(9, 0));
    log(lane.dataDir, 105, "b", QDate(2024, 3, 15), QTime(8, 0));
    log(lane.dataDir, 106, "c", QDate(2024, 3, 13), QTime(17, 0));
    log(lane.dataDir, 107, "d", QDate(2024, 3, 15), QTime(14, 5, 33));
    log(lane.dataDir, 108, "e", QDate(2024, 3, 15), QTime(14, 5, 59));  // the same stored "14:05:"
    EXPECT_EQ(purposes(loadSecurityLog(lane.dataDir)), QStringList({"e", "d", "b", "a", "c"}));
}

TEST(SecurityLogViewer, GridColumnsAndClearOnlyAfterTheQuestion)
{
    brindle::testing::ShellLane lane;
    log(lane.dataDir, 105, SecLogPurpose::SystemStartup, QDate(2024, 3, 14), QTime(9, 0));
    log(lane.dataDir, 105, SecLogPurpose::LoggingOnToPos, QDate(2024, 3, 15), QTime(14, 5, 33));
    brindle::testing::ScriptedDialogs dialogs;
    dialogs.answer(Answer::Cancel, kClearQuestion).answer(Answer::Ok, kClearQuestion);
    dialogs.onModal([&](QDialog& form) {
        EXPECT_EQ(form.windowTitle(), "View and clear the security log");
        auto* grid = child<QTableWidget>(form, "SecurityDBGrid");
        QStringList titles;
        for (int c = 0; c < grid->columnCount(); ++c)
            titles << grid->horizontalHeaderItem(c)->text();
        EXPECT_EQ(titles, QStringList({"First Name", "Last Name", "Entry Date", "Entry Time", "Action"}));
        EXPECT_EQ(gridColumn(form, 4), QStringList({"Logging on to POS.", "System startup"}));
        EXPECT_EQ(gridColumn(form, 3), QStringList({"14:05:", "09:00:"})) << "as stored";
        EXPECT_EQ(gridColumn(form, 0), QStringList({"F105", "F105"}));

        QTest::mouseClick(child<QPushButton>(form, "ClearButton"), Qt::LeftButton);
        EXPECT_EQ(grid->rowCount(), 2) << "Cancel keeps every event";
        QTest::mouseClick(child<QPushButton>(form, "ClearButton"), Qt::LeftButton);
        EXPECT_EQ(grid->rowCount(), 0) << "empty at once";
        return int(QDialog::Rejected);
    });
    TSecurityLogForm form;
    platform::dialogs().runModal(form);
    EXPECT_TRUE(lane.securityLog().empty());

    // New events show again after a clear.
    log(lane.dataDir, 100, SecLogPurpose::SystemStartup, QDate(2024, 3, 16), QTime(7, 0));
    EXPECT_EQ(loadSecurityLog(lane.dataDir).size(), 1u);
}

TEST(SecurityLogViewer, ClearingAnEmptyLogLeavesItEmpty)
{
    brindle::testing::ShellLane lane;
    clearSecurityLog(lane.dataDir);
    EXPECT_TRUE(loadSecurityLog(lane.dataDir).empty());
}

TEST(StaffList, UsersInRowOrderWithTheirDetails)
{
    brindle::testing::ShellLane lane;
    lane.addCashier({"105", "Mere", "Tane", "pw_1"});
    lane.addCashier({"100", "System", "Administrator", "pw_2", 1});
    {
        data::Table staff;
        staff.open(lane.dataDir, kStaffTable);
        appendStaffRow(staff, "105", 1);
        StaffDetails d = readStaffDetails(staff);
        d.position = "Barista";
        d.preStart = "0730";
        d.preStop = "1300";
        d.daysOn = "Mon-Fri";
        writeStaffDetails(staff, d);
    }
    const auto rows = loadStaffList(lane.dataDir);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].userNo, "105") << "the table's own order";
    EXPECT_EQ(rows[0].position, "Barista");
    EXPECT_EQ(rows[0].onFrom, "0730");
    EXPECT_EQ(rows[0].onTo, "1300");
    EXPECT_EQ(rows[0].daysOn, "Mon-Fri");
    EXPECT_EQ(rows[1].position, "") << "no details row";
    EXPECT_EQ(findLastName(rows, "Administrator"), 1);
    EXPECT_EQ(findLastName(rows, "Admin"), -1) << "a prefix does not match";
    EXPECT_EQ(findLastName(rows, "administrator"), -1) << "letter case counts";
}

TEST(StaffList, WithoutTheDetailsTableTheUsersAreStillListed)
{
    brindle::testing::ShellLane lane({.leaveOut = {"WZStaff.dbf"}, .oldStructure = {}, .newShopRow = true});
    lane.addCashier({"105", "Mere", "Tane", "pw_1"});
    const auto rows = loadStaffList(lane.dataDir);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].lname, "Tane");
}

TEST(StaffList, SelectReturnsTheNumberAndCancelNothing)
{
    brindle::testing::ShellLane lane;
    lane.addCashier({"100", "System", "Administrator", "pw_2", 1});
    lane.addCashier({"105", "Mere", "Tane", "pw_1"});
    brindle::testing::ScriptedDialogs dialogs;
    dialogs.onModal([](QDialog& form) {
        EXPECT_EQ(form.windowTitle(), "List/select staff.");
        auto& list = static_cast<TStaffListForm&>(form);
        QTest::keyClicks(child<QLineEdit>(form, "edSrchLastName"), "Tan");
        EXPECT_EQ(list.currentRow(), 0) << "a prefix leaves the list where it is";
        QTest::keyClicks(child<QLineEdit>(form, "edSrchLastName"), "e");
        EXPECT_EQ(list.currentRow(), 1);
        QTest::mouseClick(child<QPushButton>(form, "SelectBtn"), Qt::LeftButton);
        return int(QDialog::Rejected);
    });
    dialogs.onModal([](QDialog& form) {
        QTest::mouseClick(child<QPushButton>(form, "CancelBtn"), Qt::LeftButton);
        return int(QDialog::Accepted);
    });
    TStaffListForm form;
    EXPECT_EQ(platform::dialogs().runModal(form), QDialog::Accepted);
    EXPECT_TRUE(form.bSelected);
    EXPECT_EQ(form.CodeHolder, "105");
    EXPECT_EQ(platform::dialogs().runModal(form), QDialog::Rejected);
    EXPECT_FALSE(form.bSelected);
    EXPECT_EQ(form.CodeHolder, "");
}
