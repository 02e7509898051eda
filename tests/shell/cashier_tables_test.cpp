// Rows of the password table, the security log and the employee table.
#include "shell/CashierTables.h"

#include "security_fixture.h"
#include "support/QtPrinting.h"

#include <gtest/gtest.h>

using namespace brindle;
using namespace brindle::shell;

TEST(CashierTables, UserNumberValue)
{
    const struct {
        const char* text;
        int value;
    } cases[] = {
        {"100", 100}, {" 105 ", 105}, {"7", 7}, {"", 0}, {"   ", 0}, {"12a", 0}, {"1.5", 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(userNumberValue(c.text), c.value) << '"' << c.text << '"';
}

TEST(CashierTables, PasswordExpiresFromItsExpiryDay)
{
    const QDate today(2024, 3, 15);
    const struct {
        bool expires;
        QDate date;
        bool expired;
        const char* what;
    } cases[] = {
        {true, today, true, "expiring today counts as expired"},
        {true, today.addDays(-1), true, "yesterday"},
        {true, today.addDays(1), false, "tomorrow"},
        {true, QDate(), true, "no date at all"},
        {false, today.addDays(-400), false, "a password that never expires"},
    };
    for (const auto& c : cases) {
        CashierRow row;
        row.expires = c.expires;
        row.expireDate = c.date;
        EXPECT_EQ(row.passwordExpired(today), c.expired) << c.what;
    }
}

TEST(SecurityLog, RowKeepsSixCharactersOfTheTimeAndThePurpose)
{
    brindle::testing::ShellLane lane;
    appendSecLogRow(lane.dataDir, 105, "Mere", "Tane", SecLogPurpose::VoidingItem,
                    QDateTime(QDate(2024, 3, 15), QTime(14, 5, 33)));
    const auto log = lane.securityLog();
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].userNo, 105);
    EXPECT_EQ(log[0].fname, "Mere");
    EXPECT_EQ(log[0].lname, "Tane");
    EXPECT_EQ(log[0].date, QDate(2024, 3, 15));
    EXPECT_EQ(log[0].time, "14:05:");
    EXPECT_EQ(log[0].purpose, "Voiding item.");
}

TEST(SecurityLog, OlderLogWithoutPurposeStillTakesTheRow)
{
    brindle::testing::ShellLane lane({.leaveOut = {}, .oldStructure = {"Seclog.DBF"}, .newShopRow = true});
    appendSecLogRow(lane.dataDir, 100, "System", "Administrator", SecLogPurpose::SystemStartup,
                    QDateTime(QDate(2024, 3, 15), QTime(9, 0)));
    const auto log = lane.securityLog();
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].userNo, 100);
    EXPECT_EQ(log[0].time, "09:00:");
}

TEST(SecurityLog, EveryPurposeFitsTheColumnAndIsDistinct)
{
    const QStringList& all = secLogPurposes();
    EXPECT_EQ(all.size(), 17);
    EXPECT_EQ(QSet<QString>(all.begin(), all.end()).size(), all.size());
    brindle::testing::ShellLane lane;
    for (const QString& purpose : all)
        appendSecLogRow(lane.dataDir, 1, "A", "B", purpose, QDateTime(QDate(2024, 1, 1), QTime(8, 0)));
    QStringList stored;
    for (const auto& row : lane.securityLog())
        stored << row.purpose;
    EXPECT_EQ(stored, all) << "stored whole, not cut by the 50-character column";
}

TEST(EmployeeTable, NewUserRow)
{
    brindle::testing::ShellLane lane;
    {
        data::Table t;
        t.open(lane.dataDir, kEmployeeTable);
        appendEmployeeRow(t, 1, "105", "Mere", "Tane");
    }
    data::Table t;
    t.open(lane.dataDir, kEmployeeTable);
    t.first();
    ASSERT_FALSE(t.eof());
    EXPECT_EQ(t.field("EMPCODE").asString(), "105");
    EXPECT_EQ(t.field("EMPCOY").asString(), "105-1");
    EXPECT_EQ(t.field("EMPFULLNA").asString(), "Mere Tane");
    EXPECT_EQ(t.field("COYCODE").asInteger(), 1);
    EXPECT_EQ(t.field("INVLINENO").asInteger(), 1);
    EXPECT_EQ(t.field("ACTIVE").asInteger(), 1);
}

TEST(StaffTable, DetailsWrittenOverTheRowTheProfileMade)
{
    brindle::testing::ShellLane lane;
    data::Table t;
    t.open(lane.dataDir, kStaffTable);
    appendStaffRow(t, "105", 1);
    StaffDetails d;
    d.staffId = "999";  // never rewritten
    d.position = "Barista";
    d.address4 = "6011";
    d.birthday = QDate(1990, 2, 3);
    d.empType = "PTC";
    d.stActive = 1;
    d.preStart = "0730";
    d.preStop = "1300";
    d.daysOn = QString(249, 'M');
    writeStaffDetails(t, d);
    t.close();

    t.open(lane.dataDir, kStaffTable);
    t.first();
    const StaffDetails read = readStaffDetails(t);
    EXPECT_EQ(read.staffId, "105");
    EXPECT_EQ(read.coyCode, 1);
    EXPECT_EQ(read.position, "Barista");
    EXPECT_EQ(read.address4, "6011");
    EXPECT_EQ(read.birthday, QDate(1990, 2, 3));
    EXPECT_EQ(read.empType, "PTC");
    EXPECT_EQ(read.stActive, 1);
    EXPECT_EQ(read.preStart, "0730");
    EXPECT_EQ(read.preStop, "1300");
    EXPECT_EQ(read.daysOn, QString(249, 'M'));
    EXPECT_EQ(t.field("CURRON").asInteger(), 0);
}
