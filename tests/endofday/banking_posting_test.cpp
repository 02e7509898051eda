// "Bank ": the deposit of a day marks exactly the rows its figures were
// made of (another lane, a real process, sells while the screen is open),
// journals the day's customer payments of the company and no other, is
// posted once, and is all or nothing: a lane killed after any step leaves
// a journal that the next lane completes to the very state of a deposit
// that ran through.
#include "day_fixture.h"

#include "data/Table.h"
#include "data/catalogue/Catalogue.h"
#include "data/catalogue/DataFolder.h"
#include "data/sql/Connection.h"
#include "endofday/BankingPosting.h"
#include "endofday/BankingScreen.h"
#include "support/JournalFrame.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

using namespace brindle;
using namespace brindle::endofday;
using brindle::testing::TestDay;
using platform::Answer;
namespace Till = brindle::pos::TenderCode;

namespace banking_posting_test {

// A day of company 1 with the accounting product's tables: bank account
// 0201-12345 (last reference 7) and customer payments of several companies,
// methods and days, one with a journal row waiting for its deposit.
struct PostingDay {
    PostingDay()
    {
        for (const char* t : {"JXBnkAct.DBF", "JXBnkTr.DBF", "JXActTr.DBF", "Tranjou.DBF"})
            data::createCatalogueTable(day.dataDir, *data::schema::findTable(t), false);
        day.insert("JXBnkAct.DBF", {{"COYCODE", 1}, {"BANKCODE", "0201"}, {"ACCTNO", "12345"}, {"LASTREFNO", 7.0}});
        day.insert("JXBnkAct.DBF", {{"COYCODE", 2}, {"BANKCODE", "0300"}, {"ACCTNO", "999"}, {"LASTREFNO", 40.0}});
        const auto payment = [&](const char* coy, const char* ref, const char* method, const QDate& on,
                                 const char* link = "0-0-0") {
            day.insert("Tranjou.DBF", {{"COYCODE", coy}, {"INVOICENO", QString::fromLatin1(ref).toUpper()},
                                       {"REF", ref}, {"AMOUNT", 23.0}, {"GSTAMT", 3.0}, {"ACCTCODE", "4-100"},
                                       {"BNKTRNLNK", link}, {"PAYMETHOD", method}, {"PAY_DATE", on},
                                       {"CLICODE", "SMITH"}, {"LINKCODE", "L1"}});
        };
        const QDate today = day.today();
        payment("1", "inv1", "CSH", today);
        payment("1", "inv2", "CHQ", today);
        payment("2", "inv3", "CHQ", today);                  // another company's cheque
        payment("1", "inv4", "CSH", today.addDays(-1));      // another day's cash
        payment("1", "inv5", "CSH", today, "0201-12345-3-1");   // banked before
        payment("1", "inv6", "EFT", today);                  // not cash or cheque
        day.insert("JXActTr.DBF", {{"COYCODE", 1}, {"SRCHCODE", "inv1"}, {"HASBNKACCT", 0}, {"AMOUNT", 23.0}});
        till = day.openFloat(1, "101", 150);
        day.counterSale(1, till, Till::Cash, 42.50, {.cash = 50});
        day.counterSale(1, till, Till::Eftpos, 25, {.eftpos = 65, .cashOut = 40});
        day.payOut(1, 20, "Milk");
    }

    // Every row of the tables a deposit writes, as text, in record order.
    QStringList state() const
    {
        QStringList out;
        const std::pair<const char*, QStringList> tables[] = {
            {"JXBnkAct.DBF", {"COYCODE", "LASTREFNO"}},
            {"JXActTr.DBF", {"COYCODE", "TRANNUM", "SRCHCODE", "HASBNKACCT", "BNKLINKNO", "BNKTRNLNK", "REF", "DESC",
                             "AMOUNT", "FULLCODE", "TRANDATE", "HASGST", "GSTAMT"}},
            {"Tranjou.DBF", {"COYCODE", "REF", "BANKLINK", "BNKTRNLNK", "DEPOSITED"}},
            {"JXFloat.dbf", {"COYCODE", "CASHIER", "DEPOSITED"}},
            {"CshSales.dbf", {"SLIPCOY", "BANKED"}},
            {"Receipt.dbf", {"RECEIPTNO", "COYCODE", "BANKED"}},
        };
        for (const auto& [name, columns] : tables) {
            data::Table t;
            t.open(day.dataDir, QString::fromLatin1(name));
            for (t.first(); !t.eof(); t.next()) {
                QStringList row{QString::fromLatin1(name)};
                for (const QString& column : columns)
                    row << t.field(column).asString().trimmed();
                out << row.join(QLatin1Char('|'));
            }
        }
        return out;
    }

    DepositRequest request()
    {
        data::sql::Connection db(day.dataDir);
        DepositRequest r;
        r.coyCode = 1;
        r.day = day.today();
        r.bankedOn = day.today();
        r.counted = readDayRows(db, 1, DayRange::unbanked(day.today()));
        r.customerPayments = true;
        return r;
    }

    TestDay day;
    uint32_t till = 0;
};

int bankedIn(const QString& dataDir, const QString& table, const char* mark)
{
    data::Table t;
    t.open(dataDir, table);
    int n = 0;
    for (t.first(); !t.eof(); t.next())
        n += t.field(QString::fromLatin1(mark)).asInteger() == 1 ? 1 : 0;
    return n;
}

} // namespace banking_posting_test

using namespace banking_posting_test;

// Regression: "Bank " posted nothing, so a day could be banked for ever.
TEST(BankDeposit, MarksExactlyTheRowsCountedWhileAnotherLaneSells)
{
    PostingDay p;
    TestDay& day = p.day;
    BankingScreen s(day.dataDir, 1, false, {}, QLatin1Char('.'));
    s.FormActivate();
    ASSERT_EQ(s.Label22, "47.50");   // 50 - 7.50 - 40 - 20 in cash, 65 by card
    const pid_t lane = fork();
    ASSERT_GE(lane, 0);
    if (lane == 0) {
        TestDay& other = day;   // the child's own copy of the lane
        const uint32_t otherTill = other.openFloat(1, "102", 100, "lane-2");
        other.counterSale(1, otherTill, Till::Cash, 10, {.cash = 10});
        _exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(lane, &status, 0), lane);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);

    day.dialogs.answer(Answer::Yes, BankingText::NotPrinted);
    s.BitBtn3Click();
    ASSERT_TRUE(s.bBanked) << day.dialogs.texts().join('\n').toStdString();
    // The three dockets and two payment rows counted, the float row of the
    // logon; not the other lane's sale or float, written after "Refresh".
    EXPECT_EQ(bankedIn(day.dataDir, "CshSales.dbf", "BANKED"), 3);
    EXPECT_EQ(bankedIn(day.dataDir, "Receipt.dbf", "BANKED"), 2);
    EXPECT_EQ(bankedIn(day.dataDir, "JXFloat.dbf", "DEPOSITED"), 1);
    // The day left to bank is the other lane's sale alone.
    s.setSalesOn(day.today());
    s.BitBtn6Click();
    EXPECT_EQ(s.Label22, "10.00");
    EXPECT_EQ(s.Label32, "0.00");   // the pay-out went with its docket
}

TEST(BankDeposit, JournalsTheDaysCashAndChequePaymentsOfTheCompany)
{
    PostingDay p;
    const DepositOutcome o = postDeposit(p.day.dataDir, p.request());
    ASSERT_EQ(o.kind, DepositOutcome::Posted) << o.message.toStdString();
    EXPECT_EQ(o.refNo, 8);
    const QStringList state = p.state();
    // The reference is written back; the other company's account is untouched.
    EXPECT_TRUE(state.contains("JXBnkAct.DBF|1|8")) << state.join('\n').toStdString();
    EXPECT_TRUE(state.contains("JXBnkAct.DBF|2|40"));
    // The waiting journal row of inv1 taken over, a new one for inv2.
    const QStringList journal = state.filter(QStringLiteral("JXActTr.DBF|"));
    ASSERT_EQ(journal.size(), 2) << journal.join('\n').toStdString();
    EXPECT_TRUE(journal[0].startsWith("JXActTr.DBF|1|8|inv1|1|0201-12345-8|0201-12345-8-1|8|Payment of invoice:  INV1|"))
        << journal[0].toStdString();
    EXPECT_TRUE(journal[1].startsWith("JXActTr.DBF|1|8|inv2|1|0201-12345-8|0201-12345-8-1|8|Payment for invoice : INV2|"))
        << journal[1].toStdString();
    // Only the company's cash and cheque payments of the day, not yet banked.
    EXPECT_EQ(state.filter(QStringLiteral("Tranjou.DBF|")),
              (QStringList{"Tranjou.DBF|1|inv1|1-0201-12345|0201-12345-8-1|1",
                           "Tranjou.DBF|1|inv2|1-0201-12345|0201-12345-8-1|1", "Tranjou.DBF|2|inv3||0-0-0|0",
                           "Tranjou.DBF|1|inv4||0-0-0|0", "Tranjou.DBF|1|inv5||0201-12345-3-1|0",
                           "Tranjou.DBF|1|inv6||0-0-0|0"}));
    EXPECT_FALSE(QFile::exists(QDir(p.day.dataDir).filePath(kDepositJournal)));
}

// A day's money is posted once: a second screen left open on the same day
// is refused, and so is a screen whose counted rows changed since.
TEST(BankDeposit, ADayIsPostedOnce)
{
    PostingDay p;
    const DepositRequest first = p.request();
    const DepositRequest stale = p.request();
    ASSERT_EQ(postDeposit(p.day.dataDir, first).kind, DepositOutcome::Posted);
    const QStringList after = p.state();
    const DepositOutcome again = postDeposit(p.day.dataDir, stale);
    EXPECT_EQ(again.kind, DepositOutcome::Refused);
    EXPECT_EQ(again.message, DepositText::AlreadyBanked);
    EXPECT_EQ(p.state(), after);

    PostingDay q;
    const DepositRequest counted = q.request();
    q.day.setHeader(1, counted.counted.dockets.front().slipNo, [](pos::DocketHeader& h) { h.change = 0; });
    const QStringList before = q.state();
    const DepositOutcome changed = postDeposit(q.day.dataDir, counted);
    EXPECT_EQ(changed.kind, DepositOutcome::Refused);
    EXPECT_EQ(changed.message, DepositText::Changed);
    EXPECT_EQ(q.state(), before);
}

// A lane, a process of its own, posting the day's deposit stops dead after
// step stopAfter; true when it did, leaving the journal.
bool cutShortAfter(PostingDay& cut, int stopAfter)
{
    const pid_t lane = fork();
    if (lane == 0) {
        postDeposit(cut.day.dataDir, cut.request(), [stopAfter](int step) {
            if (step == stopAfter)
                _exit(0);
        });
        _exit(1);
    }
    int status = 0;
    return lane > 0 && waitpid(lane, &status, 0) == lane && WIFEXITED(status) && WEXITSTATUS(status) == 0
        && QFile::exists(QDir(cut.day.dataDir).filePath(kDepositJournal));
}

// A lane killed after any step of the deposit: the next lane completes it,
// to the state of a deposit that ran through.
class DepositCutShort : public ::testing::TestWithParam<int> {};

TEST_P(DepositCutShort, TheNextLaneCompletesIt)
{
    PostingDay whole;
    ASSERT_EQ(postDeposit(whole.day.dataDir, whole.request()).kind, DepositOutcome::Posted);
    const QStringList completed = whole.state();

    PostingDay cut;
    const QStringList before = cut.state();
    const int stopAfter = GetParam();
    ASSERT_TRUE(cutShortAfter(cut, stopAfter));
    if (stopAfter == 1) {
        EXPECT_EQ(cut.state(), before);   // the journal is written before any table
    }
    EXPECT_EQ(completeDepositLeft(cut.day.dataDir), DepositText::completed(cut.day.today(), 8));
    EXPECT_EQ(cut.state(), completed);
    EXPECT_FALSE(QFile::exists(QDir(cut.day.dataDir).filePath(kDepositJournal)));
    EXPECT_EQ(completeDepositLeft(cut.day.dataDir), QString());
}

INSTANTIATE_TEST_SUITE_P(EveryStep, DepositCutShort, ::testing::Range(1, 8));

// A deposit the build before left cut short (its journal plain JSON) is
// completed by the next lane; caught: one of this build with a value
// changed on the disk was posted as it read.
TEST(DepositJournal, OneOfTheBuildBeforeIsCompletedAndADamagedOneIsRefused)
{
    PostingDay whole;
    ASSERT_EQ(postDeposit(whole.day.dataDir, whole.request()).kind, DepositOutcome::Posted);
    const QStringList completed = whole.state();
    for (const bool damaged : {true, false}) {
        SCOPED_TRACE(damaged ? "damaged" : "of the build before");
        PostingDay cut;
        ASSERT_TRUE(cutShortAfter(cut, 3));
        const QString journal = QDir(cut.day.dataDir).filePath(kDepositJournal);
        const QStringList atTheCut = cut.state();
        if (damaged) {
            ASSERT_TRUE(brindle::testing::damageJournal(journal, "\"refNo\":8", "\"refNo\":9"));
            EXPECT_TRUE(completeDepositLeft(cut.day.dataDir).startsWith(DepositText::Failed));
            EXPECT_EQ(cut.state(), atTheCut);
            EXPECT_TRUE(QFile::exists(journal));
            continue;
        }
        ASSERT_TRUE(brindle::testing::unframeAsBefore(journal));
        EXPECT_EQ(completeDepositLeft(cut.day.dataDir), DepositText::completed(cut.day.today(), 8));
        EXPECT_EQ(cut.state(), completed);
        EXPECT_FALSE(QFile::exists(journal));
    }
}
