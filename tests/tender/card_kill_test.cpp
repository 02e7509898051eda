// A lane killed between a card approval and the storing of its sale: the
// counter's real tender key and EFTPOS tender screen (behind the fake
// provider) in a process of its own, killed as the tender screen hands the
// approval back; the next start of the lane stores the sale, and the
// banking screen and the audit read the card payment alike.
#include "counter_fixture.h"
#include "data/sql/Connection.h"
#include "endofday/AuditReport.h"
#include "endofday/BankingFigures.h"
#include "endofday/DayTotals.h"
#include "pos/SaleCompletion.h"
#include "pos/SaleCompletionFlow.h"
#include "pos/SaleJournal.h"
#include "support/FakeEftposProvider.h"
#include "support/FakePrinters.h"
#include "tender/forms/TenderForms.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QPushButton>
#include <gtest/gtest.h>

#include <csignal>

namespace card_kill_test {

using namespace brindle;
using namespace brindle::pos;
using namespace brindle::testing;

namespace {

const Values kIntegrated = {{"EFTPOSON", 1}, {"EFTPROV", "SmartConnect"}, {"OCXLOC", "https://pos.example/POS/"}};

// The lane's tender screens, the process killed the moment a tender screen
// hands its result back to the counter.
class KilledAfterTheTender : public TenderScreens {
public:
    explicit KilledAfterTheTender(TenderScreens& screens) : screens_(screens) {}
    TenderResult tender(const TenderRequest& request) override
    {
        screens_.tender(request);
        std::raise(SIGKILL);
        return {};
    }
    PayMethodResult payMethod(const PayMethodRequest& request, CounterSession& session) override
    {
        return screens_.payMethod(request, session);
    }

private:
    TenderScreens& screens_;
};

} // namespace

// Run by the test below in a process of its own: a docket of 10.00, the
// "EFTPOS" key, "To pinpad", approved; killed before the sale is stored.
TEST(CardKillChild, ApprovedAndKilledBeforeTheStore)
{
    const QString program = qEnvironmentVariable("BRINDLE_CARD_KILL_PROGRAM");
    if (program.isEmpty())
        GTEST_SKIP() << "run by CardKill only";
    platform::Paths paths(program, qEnvironmentVariable("BRINDLE_CARD_KILL_DATA"));
    platform::setPaths(&paths);
    FakeClock clock;
    ScriptedDialogs dialogs;
    ScopedFakePrinters printers{{"Receipt"}, "Receipt"};
    CounterFakes fakes;
    fakes.prompts.onLogon(typeCashier("101"));
    FakeEftposProvider provider;
    provider.answerInSend = FakeEftposProvider::approve(10);
    payment::PaymentScreens screens{provider};
    KilledAfterTheTender killing{screens};
    CounterSession counter(paths, 1, true,
                           CounterSeams{fakes.prompts, fakes.display, killing, fakes.documents, fakes.stock});
    screens.attach(&counter);
    counter.FormActivate();
    DocketLine line;
    line.coyCode = 1;
    line.slipNo = int(counter.dCurrSlipNo);
    line.slipCoy = docketKey(counter.dCurrSlipNo, 1);
    line.matCode = "TEA";
    line.saleDesc = "Pot of tea";
    line.netPrice = line.unitPrice = 10;
    line.gstAmt = counter.CalcGST(10);
    line.noItems = 1;
    counter.records().appendLine(line);
    counter.RefreshDueAmount();
    dialogs.onModal(
        [](QDialog& form) {
            form.findChild<QPushButton*>("BitBtn3")->click();  // "To pinpad"
            return int(QDialog::Rejected);
        },
        "brindle::payment::TTSEFTPOSPayForm");
    SaleCompletionFlow(counter).TenderKey(TenderCode::Eftpos);
    ADD_FAILURE() << "the lane was not killed";
}

TEST(CardKill, TheNextStartStoresTheApprovedSaleAndBankingAndAuditAgree)
{
    CounterLane lane(kIntegrated);
    lane.insert("StkCntrl.DBF", {{"COYCODE", 1}, {"LASTSLIPNO", 99.0}});
    const double slip = 100;

    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("BRINDLE_CARD_KILL_PROGRAM", lane.programDir);
    env.insert("BRINDLE_CARD_KILL_DATA", lane.dataDir);
    child.setProcessEnvironment(env);
    child.start(QCoreApplication::applicationFilePath(), {"--gtest_filter=CardKillChild.*"});
    ASSERT_TRUE(child.waitForFinished(120000));
    ASSERT_EQ(child.exitStatus(), QProcess::CrashExit) << child.readAllStandardOutput().toStdString();
    // The card was approved and the docket stamped, the sale not stored.
    SaleRecords records(lane.dataDir, 1);
    EXPECT_EQ(records.header(slip)->saleType, SaleType::Eftpos);
    EXPECT_FALSE(hasPaymentRow(records, slip));

    // The lane starts again.
    lane.fakes.prompts.onLogon(typeCashier("101"));
    auto counter = lane.session();
    counter->FormActivate();
    EXPECT_TRUE(lane.dialogs.texts().contains(CounterText::saleCompleted(slip)));
    EXPECT_FALSE(QFile::exists(SaleJournal(lane.programDir).path()));
    EXPECT_EQ(paymentRowCount(records, slip), 1);
    const DocketHeader h = *records.header(slip);
    EXPECT_EQ(h.saleType, SaleType::Eftpos);
    EXPECT_DOUBLE_EQ(h.tendered, 10);

    const QDate day = lane.clock.now().date();
    data::sql::Connection db(lane.dataDir);
    const endofday::BankingFigures banking = endofday::BankingFigures::of(endofday::readDayTotals(db, 1, day), 150);
    const endofday::AuditData audit = endofday::readAudit(db, lane.dataDir, 1, day);
    EXPECT_EQ(banking.electronic, 1000);
    EXPECT_DOUBLE_EQ(audit.summary.dTotEFT, 10);
    EXPECT_EQ(banking.totalBanking, 1000);
}

} // namespace card_kill_test
