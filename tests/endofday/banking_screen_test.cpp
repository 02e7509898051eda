// The banking screen's rules without its window: activation, the figures
// shown, the cash and EFTPOS checks as the boxes change, "Calculate",
// "Banking summary", "Bank ", "Refresh", failures, and other lanes selling
// while the screen is open (real processes); the screen writes nothing.
#include "day_fixture.h"

#include "endofday/BankingScreen.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

#include <csignal>

#include <sys/wait.h>
#include <unistd.h>

using namespace brindle;
using namespace brindle::endofday;
using brindle::testing::TestDay;
using platform::Answer;
namespace Till = brindle::pos::TenderCode;

namespace {

struct Screen {
    explicit Screen(TestDay& day, bool use60mm = false)
    {
        BankingSeams seams;
        seams.calculator = [this]() -> std::optional<double> {
            ++calculatorRuns;
            return calculatorAnswer;
        };
        seams.summary = [this](const SummaryRequest& r) { summaries.push_back(r); };
        seams.audit = [this](const AuditRequest& r) { audits.push_back(r); };
        seams.securityLog = [this] { ++securityLogs; };
        screen = std::make_unique<BankingScreen>(day.dataDir, 1, use60mm, seams, QLatin1Char('.'));
    }
    BankingScreen& operator*() { return *screen; }
    BankingScreen* operator->() { return screen.get(); }

    std::unique_ptr<BankingScreen> screen;
    std::optional<double> calculatorAnswer;
    int calculatorRuns = 0;
    int securityLogs = 0;
    std::vector<SummaryRequest> summaries;
    std::vector<AuditRequest> audits;
};

// A day of company 1: a cash sale of 42.50 paid with 50.00, an EFTPOS sale
// of 25.00 with 40.00 cash out, a credit card sale of 30.00, a pay-out of
// 20.00.  Expected in the drawer: 50 - 7.50 - 40 - 20 = -17.50.
void sellADay(TestDay& day)
{
    const uint32_t till = day.openFloat(1, "101", 150);
    day.counterSale(1, till, Till::Cash, 42.50, {.cash = 50});
    day.counterSale(1, till, Till::Eftpos, 25, {.eftpos = 65, .cashOut = 40});
    day.counterSale(1, till, Till::CreditCard, 30, {.eftpos = 30});
    day.payOut(1, 20, "Milk");
}

// Every file of the data folder with its bytes' hash.
std::map<QString, QByteArray> folderState(const QString& dir)
{
    std::map<QString, QByteArray> state;
    for (const QFileInfo& f : QDir(dir).entryInfoList(QDir::Files)) {
        QFile file(f.filePath());
        if (file.open(QIODevice::ReadOnly))
            state[f.fileName()] = QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256);
    }
    return state;
}

} // namespace

TEST(BankingScreen, ActivationShowsTheDaysFigures)
{
    TestDay day;
    sellADay(day);
    Screen s(day);
    s->FormActivate();
    EXPECT_EQ(s->caption, "Cash Register end of day processing for : Corner Shop");
    EXPECT_EQ(s->Label14, "150.00");
    EXPECT_EQ(s->FloatEdit, "150.00");
    EXPECT_EQ(s->Label15, "50.00");
    EXPECT_EQ(s->Label19, "40.00");
    EXPECT_EQ(s->Label20, "7.50");
    EXPECT_EQ(s->Label32, "20.00");
    EXPECT_EQ(s->Label27, "-17.50");
    // Beside it, why it is below 0: the 40.00 cash out and 20.00 pay-out.
    EXPECT_EQ(s->DepositNote, "(less 60.00 of cash outs and pay outs)");
    EXPECT_EQ(s->DrawerAmtEdit, "");   // below 0: no count to offer
    EXPECT_EQ(s->Label17, "65.00");
    EXPECT_EQ(s->Label7, "30.00");
    EXPECT_EQ(s->Label30, "95.00");
    EXPECT_EQ(s->Label22, "77.50");
    EXPECT_TRUE(s->bankEnabled);
    EXPECT_EQ(s->sPrinter, "Receipt");
    EXPECT_EQ(s->iA4Idx, 2);   // "Office A4" in the printer list
    EXPECT_EQ(s->Label35, "");
    EXPECT_TRUE(day.dialogs.texts().isEmpty());
    // Later activations change nothing.
    s->Label15 = "x";
    s->FormActivate();
    EXPECT_EQ(s->Label15, "x");
}

TEST(BankingScreen, ADayWithNothingToBankSaysSoAndResets)
{
    TestDay day;
    Screen s(day);
    s->FormActivate();
    EXPECT_EQ(day.dialogs.texts(), QStringList{BankingText::NothingBanked});
    EXPECT_FALSE(s->bankEnabled);
    EXPECT_TRUE(s->bDeposited);
    EXPECT_EQ(s->Label22, "0.00");
    s->setSalesOn(day.today().addDays(-3));
    s->BitBtn6Click();
    EXPECT_EQ(day.dialogs.texts().size(), 2);   // once per calculation
    EXPECT_EQ(s->DateTimePicker1, day.today());
}

TEST(BankingScreen, CountedCashGivesTheDiscrepancy)
{
    TestDay day;
    const uint32_t till = day.openFloat(1, "101", 150);
    day.counterSale(1, till, Till::Cash, 42.50, {.cash = 50});   // 42.50 expected
    Screen s(day);
    s->FormActivate();
    EXPECT_EQ(s->Label41, "42.50");
    EXPECT_EQ(s->Label34, BankingText::Discrepancy);
    EXPECT_EQ(s->Label35, "0.00");
    s->setDrawerAmt("40");
    EXPECT_EQ(s->Label34, BankingText::Under);
    EXPECT_EQ(s->Label35, "2.50");
    s->setDrawerAmt("45.00");
    EXPECT_EQ(s->Label34, BankingText::Over);
    EXPECT_EQ(s->Label35, "2.50");
    s->setDrawerAmt("0");
    EXPECT_EQ(s->Label34, BankingText::Under);
    EXPECT_EQ(s->Label35, "42.50");
    s->setDrawerAmt("");
    EXPECT_EQ(s->Label35, "");
    EXPECT_EQ(s->Label41, "");
    EXPECT_TRUE(day.dialogs.texts().isEmpty());
    s->setDrawerAmt("-");
    s->setDrawerAmt("-4");
    s->setDrawerAmt("-45");
    EXPECT_EQ(day.dialogs.texts(), QStringList{BankingText::NegativeCount});   // once, not per key
    EXPECT_EQ(s->Label35, "");
    // The EFTPOS check.
    s->setEftpos("0");
    EXPECT_EQ(s->Label55, "0.00");
    s->setEftpos("10");
    EXPECT_EQ(s->Label55, "10.00");
    EXPECT_EQ(s->Label56, BankingText::Over);
    EXPECT_EQ(s->Label57, "10.00");
}

TEST(BankingScreen, CalculateTakesTheCountLessTomorrowsFloat)
{
    TestDay day;
    Screen s(day);
    s->FormActivate();
    s->setFloat("50.00");
    s.calculatorAnswer = 250.0;
    s->BitBtn1Click();
    EXPECT_EQ(s->DrawerAmtEdit, "200.00");
    s->setFloat("0");
    s->BitBtn1Click();
    EXPECT_EQ(s->DrawerAmtEdit, "250.00");
    s.calculatorAnswer.reset();   // "Cancel"
    s->BitBtn1Click();
    EXPECT_EQ(s->DrawerAmtEdit, "250.00");
    EXPECT_EQ(s.calculatorRuns, 3);
    day.dialogs.clearRecord();
    s->setFloat("");
    s->BitBtn1Click();
    s->setFloat("-");
    s->BitBtn1Click();
    EXPECT_EQ(day.dialogs.texts(), (QStringList{BankingText::FloatNeeded,
                                                BankingText::notAnAmount("Minus next day's float :", "-")}));
    EXPECT_EQ(s.calculatorRuns, 3);
}

TEST(BankingScreen, SummaryIsHandedTheDayValuesAndTheReceiptPrinter)
{
    TestDay day;
    sellADay(day);
    Screen s(day, true);
    s->FormActivate();
    s->setDrawerAmt("0");
    s->setEftpos("-");
    s->BitBtn5Click();
    EXPECT_TRUE(s.summaries.empty());
    EXPECT_FALSE(s->bPrinted);
    EXPECT_EQ(day.dialogs.texts().last(), BankingText::notAnAmount("EFTPOS", "-"));
    s->setEftpos("65");
    s->setSalesOn(day.today().addDays(-1));   // not calculated: the summary keeps the shown day
    s->BitBtn5Click();
    ASSERT_EQ(s.summaries.size(), 1u);
    const SummaryRequest& r = s.summaries[0];
    EXPECT_TRUE(s->bPrinted);
    EXPECT_TRUE(r.use57mm);
    EXPECT_EQ(r.printer, "Receipt");
    EXPECT_EQ(r.day, day.today());
    EXPECT_EQ(r.coyCode, 1);
    EXPECT_DOUBLE_EQ(r.values.dCashin, 50);   // the day's, whatever was counted
    EXPECT_DOUBLE_EQ(r.values.dTotEFTPOS, 65);
    EXPECT_DOUBLE_EQ(r.values.dCrCTot, 30);
    EXPECT_DOUBLE_EQ(r.values.dFloat, 150);
    s->BitBtn2Click();
    ASSERT_EQ(s.audits.size(), 1u);
    EXPECT_EQ(s.audits[0].printerIndex, 2);
    EXPECT_EQ(s.audits[0].day, day.today());
    s->Button1Click();
    EXPECT_EQ(s.securityLogs, 1);
}

TEST(BankingScreen, BankChecksTheTotalsThenPostsAndCloses)
{
    TestDay day;
    sellADay(day);
    Screen s(day);
    s->FormActivate();
    // Not printed: No stops before anything.
    day.dialogs.answer(Answer::No, BankingText::NotPrinted);
    s->BitBtn3Click();
    EXPECT_TRUE(s.summaries.empty());
    EXPECT_FALSE(s->bBanked);
    // Yes: the summary is produced, the totals differ from what was
    // checked, and "Yes" banks the drawer balance.
    s->setDrawerAmt("5");
    s->setEftpos("65");
    s->setCrCard("30");
    day.dialogs.answer(Answer::Yes, BankingText::NotPrinted).answer(Answer::Yes, BankingText::CheckTotals);
    s->BitBtn3Click();
    ASSERT_EQ(s.summaries.size(), 1u);
    EXPECT_TRUE(s.summaries[0].printNow);   // printed as promised, not previewed
    EXPECT_FALSE(s->bPrinted);
    EXPECT_TRUE(s->bBankDrawer);
    EXPECT_TRUE(s->bBanked);
    // The posting is confirmed with what was banked and its reference.
    const QString confirmed = day.dialogs.texts().last();
    EXPECT_TRUE(confirmed.startsWith(BankingText::banked(500, day.today(), 0, QLatin1Char('.'))))
        << confirmed.toStdString();
    EXPECT_TRUE(confirmed.contains("Deposit reference ")) << confirmed.toStdString();
    EXPECT_NE(confirmed, BankingText::NothingBanked);
    // The day is banked: the screen shows today afresh, with nothing left.
    EXPECT_EQ(s->DateTimePicker1, day.today());
    EXPECT_EQ(s->Label22, "0.00");
    EXPECT_EQ(s->FloatEdit, "0.00");
    EXPECT_FALSE(s->bankEnabled);

    // Counted as expected: no question.
    TestDay other;
    sellADay(other);
    Screen t(other);
    t->FormActivate();
    t->BitBtn5Click();
    t->setDrawerAmt("");
    t->setEftpos("");
    other.dialogs.clearRecord();
    t->BitBtn3Click();
    EXPECT_FALSE(t->bBankDrawer);
    EXPECT_TRUE(t->bBanked);
    EXPECT_FALSE(other.dialogs.texts().contains(BankingText::CheckTotals));
}

TEST(BankingScreen, NothingToBank)
{
    TestDay day;
    const uint32_t till = day.openFloat(1, "101", 150);
    day.payMethod(1, till, 33.50, "MANEFTCC", 33.50);   // offline only: nothing in the drawer or the bank
    Screen s(day);
    s->FormActivate();
    EXPECT_TRUE(s->bankEnabled);
    s->BitBtn5Click();
    s->BitBtn3Click();
    EXPECT_EQ(day.dialogs.texts().last(), BankingText::NothingToBankBang);
}

TEST(BankingScreen, ADatabaseErrorIsShownAndTheFiguresStay)
{
    TestDay day;
    sellADay(day);
    Screen s(day);
    s->FormActivate();
    ASSERT_TRUE(QFile::remove(day.dataDir + "/CshSales.dbf"));
    s->BitBtn6Click();
    ASSERT_EQ(day.dialogs.texts().size(), 1);
    EXPECT_TRUE(day.dialogs.texts()[0].startsWith(BankingText::DatabaseError));
    EXPECT_EQ(s->Label22, "77.50");
}

TEST(BankingScreen, AmountBoxesTakeTheLocalesSeparator)
{
    TestDay day;
    BankingScreen comma(day.dataDir, 1, false, {}, QLatin1Char(','));
    EXPECT_EQ(comma.keyRefusal("12", ',', 2), std::nullopt);
    EXPECT_EQ(comma.keyRefusal("12,5", ',', 4), amounts::NotANumberPart);
    EXPECT_EQ(comma.keyRefusal("12", '.', 2), amounts::NotANumberPart);
    EXPECT_EQ(comma.keyRefusal("12", '-', 2), amounts::MinusAtStart);
    EXPECT_EQ(comma.keyRefusal("", '-', 0), std::nullopt);
    EXPECT_EQ(comma.keyRefusal("-1", '-', 0), amounts::NotANumberPart);
    EXPECT_EQ(comma.keyRefusal("1", QChar(0x20AC), 1), amounts::NotANumberPart);
    EXPECT_EQ(comma.keyRefusal("1", 'a', 1), amounts::NotANumberPart);
    EXPECT_EQ(comma.keyRefusal("1", '\b', 1), std::nullopt);
    const uint32_t till = day.openFloat(1, "101", 150);
    day.counterSale(1, till, Till::Cash, 42.50, {.cash = 50});
    comma.FormActivate();
    EXPECT_EQ(comma.Label27, "42,50");
    EXPECT_EQ(comma.DepositNote, "");   // no cash out, no pay-out: no note
    comma.setDrawerAmt("40,5");
    EXPECT_EQ(comma.Label35, "2,00");
}

// Everything but "Bank " only reads.
TEST(BankingScreen, WritesNothingButTheDeposit)
{
    TestDay day;
    sellADay(day);
    const auto before = folderState(day.dataDir);
    Screen s(day);
    s->FormActivate();
    s->setDrawerAmt("10");
    s->BitBtn5Click();
    s->BitBtn2Click();
    s->BitBtn6Click();
    s->BitBtn1Click();
    EXPECT_EQ(folderState(day.dataDir), before);
}

// Another lane (a real process) sells while the screen is open: the screen
// keeps its last calculation until "Refresh" reads the day again.
TEST(BankingScreen, OtherLanesSellWhileItIsOpen)
{
    TestDay day;
    const uint32_t till = day.openFloat(1, "101", 150);
    day.counterSale(1, till, Till::Cash, 42.50, {.cash = 50});
    Screen s(day);
    s->FormActivate();
    EXPECT_EQ(s->Label22, "42.50");
    const pid_t lane = fork();
    ASSERT_GE(lane, 0);
    if (lane == 0) {
        TestDay& other = day;   // the child's own copy of the lane
        const uint32_t otherTill = other.openFloat(1, "102", 100);
        other.counterSale(1, otherTill, Till::Eftpos, 30, {.eftpos = 30});
        other.counterSale(1, otherTill, Till::Cash, 10, {.cash = 10});
        _exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(lane, &status, 0), lane);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_EQ(s->Label22, "42.50");
    s->setDrawerAmt("42.50");
    EXPECT_EQ(s->Label35, "0.00");
    s->BitBtn6Click();
    EXPECT_EQ(s->Label22, "82.50");
    EXPECT_EQ(s->Label15, "60.00");
    EXPECT_EQ(s->Label30, "30.00");
    EXPECT_EQ(s->DrawerAmtEdit, "52.50");
}

// Caught: a sale paid on a lane that stopped before storing it waited in
// the data folder unseen by the screen, which offered the day for banking
// without it and without a word.
TEST(BankingScreen, SaysWhichDocketsSaleWaitsToBeStored)
{
    TestDay day;
    const uint32_t till = day.openFloat(1, "101", 150);
    day.counterSale(1, till, Till::Cash, 42.50, {.cash = 50});
    day.journalOnly = day.root.path() + "/laneB";
    QDir().mkpath(day.journalOnly);
    const double waiting = day.tender(1, till, day.docket(1, {12}), Till::Cash, 12, {.cash = 12});
    // Another company's waiting sale is not this screen's.
    day.tender(2, day.openFloat(2, "101", 80), day.docket(2, {5}), Till::Cash, 5, {.cash = 5});
    day.journalOnly.clear();
    ASSERT_EQ(pos::paidDocketsWaiting(day.dataDir).size(), 2u);

    Screen s(day);
    s->FormActivate();
    EXPECT_EQ(s->WaitingNote, BankingText::salesWaiting({waiting}));
    EXPECT_TRUE(s->WaitingNote.startsWith("The sale of docket " + pos::docketNumberText(waiting) + " was paid"));
    EXPECT_EQ(s->Label15, "50.00");

    // Stored by a lane, then "Refresh": the note goes, the sale is counted.
    EXPECT_TRUE(pos::completePaidDocket(day.records(1), waiting));
    s->BitBtn6Click();
    EXPECT_EQ(s->WaitingNote, "");
    EXPECT_EQ(s->Label15, "62.00");
    EXPECT_EQ(BankingText::salesWaiting({12, 15}).left(31), "The sales of dockets 12, 15 wer");
}

// Caught: a sale stored by a lane that stopped before removing its
// paid-docket journal (after the flush of the sale, before the removal)
// was counted in the figures, and the note told the manager it was not:
// banked twice.  A journal whose sale's payment row is there is not named.
TEST(BankingScreen, ASaleStoredWhoseJournalWasLeftIsCountedAndNotNamedAsWaiting)
{
    TestDay day;
    const uint32_t till = day.openFloat(1, "101", 150);
    day.counterSale(1, till, Till::Cash, 42.50, {.cash = 50});
    const QString laneB = day.root.path() + "/laneB";
    const QString laneC = day.root.path() + "/laneC";
    QDir().mkpath(laneB);
    QDir().mkpath(laneC);
    day.journalOnly = laneB;
    const double stored = day.tender(1, till, day.docket(1, {12}), Till::Cash, 12, {.cash = 12});
    day.journalOnly = laneC;
    const double waiting = day.tender(1, till, day.docket(1, {7}), Till::Cash, 7, {.cash = 7});
    day.journalOnly.clear();
    ASSERT_EQ(pos::paidDocketsWaiting(day.dataDir).size(), 2u);
    // Lane B starts again and stores its sale, stopping dead after the
    // flush (its fourth write), before the journals are removed.
    const pid_t lane = fork();
    ASSERT_GE(lane, 0);
    if (lane == 0) {
        pos::SaleRecords records(day.dataDir, 1);
        const std::optional<pos::StoredSale> sale = pos::SaleJournal(laneB, day.dataDir).read();
        int writes = 0;
        if (sale)
            pos::storeSale(records, *sale, [&] {
                if (++writes == 4)
                    std::raise(SIGKILL);
            });
        _exit(3);
    }
    int status = 0;
    ASSERT_EQ(waitpid(lane, &status, 0), lane);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "the lane did not stop after the flush";
    ASSERT_TRUE(QFile::exists(pos::paidDocketPath(day.dataDir, 1, stored)));

    Screen s(day);
    s->FormActivate();
    EXPECT_EQ(s->WaitingNote, BankingText::salesWaiting({waiting})) << "the stored sale named as waiting";
    EXPECT_EQ(s->Label15, "62.00") << "the stored sale is in the figures";
}
