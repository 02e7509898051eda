// Card sales through the counter's real screens against simulated
// terminals: the sale screen and the EFTPOS tender screen (offscreen)
// against the terminal simulator started as a process of its own
// (eftpos_simulator), and a card payment approved on a docket whose sale
// could not be stored, through the payment-method screen against a DPS
// client on loopback.
#include "counter_fixture.h"
#include "docket_lines.h"
#include "eftpos_lane_fixture.h"
#include "documents/CounterDocuments.h"
#include "documents/form_helpers.h"
#include "payment/LaneEftposProvider.h"
#include "pos/forms/SaleScreen.h"
#include "tender/forms/TenderForms.h"
#include "support/EftposSimulators.h"
#include "support/FakePrinters.h"

#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <gtest/gtest.h>

namespace card_sale_test {

using namespace brindle;
using namespace brindle::pos;
using namespace brindle::testing;
namespace PayMethodText = payment::PayMethodText;
using payment::TTSEFTPOSPayForm;

namespace {

// A lane whose counter reaches the lane's real EFTPOS provider through the
// real tender screens, and prints its receipts on the fake printers.
struct CardLane {
    explicit CardLane(const Values& settings = {}) : lane(withReceipts(settings))
    {
        lane.insert("StkCntrl.DBF", {{"COYCODE", 1}, {"LASTSLIPNO", 99.0}});
        lane.insert("Materials.DBF", {{"COYCODE", 1}, {"MATACTIVE", 1}, {"MATCODE", "TEA"}, {"MATCODECOY", "TEA-1"},
                                      {"MATDESC", "Pot of tea"}, {"MATPRICE", 12.50}, {"NOITEMS", 10.0}});
        lane.fakes.prompts.onLogon(typeCashier("101"));
    }
    static Values withReceipts(Values settings)
    {
        settings.push_back({"PROMPTRECP", 2});
        settings.push_back({"RECEIPTPRN", "Receipt"});
        return settings;
    }
    // The lane's EFTPOS settings, once the terminal is there.
    void eftposSettings(const QString& eftProv, const QString& ocxLoc, const QString& merchId)
    {
        data::Table t;
        t.open(lane.dataDir, "WZGlobal.dbf");
        t.first();
        t.edit();
        t.field("EFTPOSON").setValue(1);
        t.field("EFTPROV").setValue(eftProv);
        t.field("OCXLOC").setValue(ocxLoc);
        t.field("MERCHID").setValue(merchId);
        t.post();
    }
    CounterSeams seams() { return {lane.fakes.prompts, lane.fakes.display, screens, documents, lane.fakes.stock}; }

    ScopedFakePrinters printers{{"Receipt"}, "Receipt"};
    CounterLane lane;
    payment::LaneEftposProvider provider;
    payment::PaymentScreens screens{provider};
    documents::CounterDocuments documents;
};

// The simulator program, started for a lane: the settings it prints, and
// commands written to it.
struct SimulatorProcess {
    SimulatorProcess(const QString& protocol, const QString& folder)
    {
        process.start(QStringLiteral(BRINDLE_EFTPOS_SIMULATOR), {protocol, "--folder", folder});
        EXPECT_TRUE(process.waitForStarted(30000));
        EXPECT_TRUE(waitFor("ready")) << output.toStdString();
        for (const QByteArray& line : output.split('\n')) {
            const qsizetype eq = line.indexOf('=');
            if (eq > 0)
                settings[QString::fromLatin1(line.left(eq))] = QString::fromUtf8(line.mid(eq + 1));
        }
    }
    ~SimulatorProcess()
    {
        process.write("quit\n");
        if (!process.waitForFinished(3000))
            process.kill();
    }
    void command(const QByteArray& c)
    {
        process.write(c + "\n");
        EXPECT_TRUE(waitFor("answer: " + c)) << output.toStdString();
    }
    // Reads the program's output (running the event loop) until it holds text.
    bool waitFor(const QByteArray& text)
    {
        // (A bound for a program that starts or answers slowly on a busy
        // machine, never a wait that must run out.)
        return pumpUntil(
            [&] {
                output += process.readAllStandardOutput();
                return output.contains(text);
            },
            30000);
    }
    QProcess process;
    QByteArray output;
    QHash<QString, QString> settings;
};

} // namespace

// The whole card sale as a cashier makes it: an item typed on the sale
// screen, its "EFTPOS" key, the tender screen's "To pinpad" against the
// terminal (a separate program), declined first and approved on the second
// try; the sale is stored as paid by EFTPOS and its receipt printed.
TEST(CardSale, ThroughTheSaleScreenAndTheTenderScreenAgainstATerminalProgram)
{
    CardLane f;
    SimulatorProcess terminal("dps", f.lane.programDir);
    ASSERT_EQ(terminal.settings.value("EFTPROV"), "Payment Express");
    f.eftposSettings(terminal.settings.value("EFTPROV"), terminal.settings.value("OCXLOC"),
                     terminal.settings.value("MERCHID"));
    terminal.command("decline");

    CounterSeams seams = f.seams();
    TJXPOSaleQSForm form(*f.lane.paths, 1, true, &seams);
    f.screens.attach(&form.session());
    form.FormActivate();
    const double slip = form.session().dCurrSlipNo;
    QTest::keyClicks(form.MatCodeEdit, "TEA");
    form.SaveBtn->click();
    ASSERT_EQ(form.DBGrid1->rowCount(), 1);
    ASSERT_EQ(form.TotalEdit->text(), "12.50");

    f.lane.dialogs.onModal(
        [&](QDialog& d) {
            auto& tender = static_cast<TTSEFTPOSPayForm&>(d);
            EXPECT_EQ(tender.Label3->text(), "Total due: $12.50");
            EXPECT_TRUE(tender.BitBtn3->isEnabled());
            tender.BitBtn3->click();   // "To pinpad": declined
            EXPECT_TRUE(pumpUntil([&] { return tender.BitBtn3->isEnabled() && !tender.tender.timerActive(); }));
            EXPECT_EQ(tender.edMessage->text(), "CARD DECLINED");
            terminal.command("approve");
            tender.BitBtn3->click();   // approved: the screen closes itself
            EXPECT_TRUE(pumpUntil([&] { return !tender.isVisible(); }));
            return int(QDialog::Rejected);
        },
        "brindle::payment::TTSEFTPOSPayForm");
    form.AdvSmoothButton2->click();   // "EFTPOS"

    const auto header = form.session().records().header(slip);
    ASSERT_TRUE(header);
    EXPECT_EQ(header->saleType, "EFTPOS");
    EXPECT_DOUBLE_EQ(header->tendered, 12.50);
    data::Table payments;
    payments.open(f.lane.dataDir, kPaymentTable);
    payments.first();
    ASSERT_FALSE(payments.eof());
    EXPECT_DOUBLE_EQ(readPaymentRow(payments).eftpos, 12.50);
    EXPECT_EQ(form.session().dCurrSlipNo, slip + 1) << "the next docket is started";
    const auto& jobs = f.printers.driver().jobs;
    ASSERT_FALSE(jobs.empty());
    const QString receipt = pdfText(jobs.back().pdf);
    EXPECT_TRUE(receipt.contains("EFTPOS payment")) << receipt.toStdString();
    EXPECT_TRUE(receipt.contains("$12.50")) << receipt.toStdString();
    // Two purchases reached the terminal, each for this docket.
    EXPECT_TRUE(terminal.waitFor(QStringLiteral("card request %1: approved").arg(slip).toUtf8()))
        << terminal.output.toStdString();
    EXPECT_TRUE(terminal.output.contains(QStringLiteral("card request %1: declined").arg(slip).toUtf8()));
}

// Regression: when the sale could not be stored after its card payment was
// approved, the payment-method screen's "Cancel" closed without a word and
// the docket could be charged again.  Now the cashier is told the amount,
// the payment is kept with the docket, and the next try stores it without
// charging the card again.
TEST(CardSale, ApprovedCardOfASaleNotStoredIsKeptWithTheDocket)
{
    CardLane f;
    TcpTerminal terminal(TcpTerminal::Framing::DpsXml);
    int purchases = 0;
    terminal.respond = [&](const QByteArray& r) -> QByteArray {
        if (!r.contains("<TxnType>Purchase"))
            return {};
        ++purchases;
        return dpsResult("ACCEPTED", "00", "1");
    };
    f.eftposSettings("Payment Express", writeDpsConfig(f.lane.programDir, terminal.port()), "LANE1");
    CounterSession counter(*f.lane.paths, 1, true, f.seams());
    f.screens.attach(&counter);
    counter.FormActivate();
    const double slip = counter.dCurrSlipNo;
    appendDocketLine(counter, "TEA", {}, 30);
    // The docket's header cannot be found: the sale cannot be stored.
    data::Table headers;
    headers.open(f.lane.dataDir, kDocketHeaderTable);
    headers.first();
    headers.deleteRecord();

    PayMethodRequest request;
    request.dChkTotal = 30;
    request.bEFTPOSOn = true;
    f.lane.dialogs.onModal(
        [&](QDialog& form) {
            click(form, "BitBtn10");   // "EFTPOS / Coupon": the tender screen below
            click(form, "BitBtn1");    // "Cancel": the sale was not stored
            return int(QDialog::Rejected);
        },
        "brindle::payment::TTSQSPayMethodForm");
    f.lane.dialogs.onModal(
        [&](QDialog& d) {
            auto& tender = static_cast<TTSEFTPOSPayForm&>(d);
            tender.tender.amounts.setText(1, "10.00");   // the coupon
            tender.tender.amounts.setText(2, "20.00");   // the card
            tender.refresh();
            tender.BitBtn3->click();
            EXPECT_TRUE(pumpUntil([&] { return !tender.isVisible(); }));
            return int(QDialog::Rejected);
        },
        "brindle::payment::TTSEFTPOSPayForm");
    EXPECT_FALSE(f.screens.payMethod(request, counter).bSaveOk);
    EXPECT_EQ(purchases, 1);
    EXPECT_TRUE(f.lane.dialogs.texts().contains(PayMethodText::NotCompleted));
    EXPECT_TRUE(f.lane.dialogs.texts().contains(PayMethodText::cardKeptForDocket(20))) << "told the amount approved";

    // The header is back.  The sale screen's card key does not charge the
    // docket again ...
    headers.setShowDeleted(true);
    headers.first();
    headers.recall();
    f.lane.dialogs.clearRecord();
    TenderRequest card;
    card.sPayType = "EFTPOS";
    card.dTotal = 30;
    card.dCurrSlipNo = slip;
    card.integratedEftpos = true;
    EXPECT_FALSE(f.screens.tender(card).bAccept);
    EXPECT_EQ(f.lane.dialogs.texts(), QStringList{PayMethodText::cardKeptForDocket(20)});
    // ... and the payment-method screen opens with the payment kept: its
    // card tender is refused, "Accept F2" stores the sale as tendered.
    f.lane.fakes.prompts.answerConfirm(false);
    f.lane.dialogs.onModal(
        [&](QDialog& form) {
            EXPECT_EQ(child<QLabel>(form, "Label13")->text(), "30.00");
            click(form, "BitBtn10");
            click(form, "Button1");   // "Accept F2"
            return int(QDialog::Rejected);
        },
        "brindle::payment::TTSQSPayMethodForm");
    EXPECT_TRUE(f.screens.payMethod(request, counter).bSaveOk);
    EXPECT_EQ(purchases, 1) << "charged once";
    const auto header = counter.records().header(slip);
    ASSERT_TRUE(header);
    EXPECT_EQ(header->saleType, "EFTPOS/Coupon");
    data::Table payments;
    payments.open(f.lane.dataDir, kPaymentTable);
    payments.first();
    ASSERT_FALSE(payments.eof());
    const PaymentRow row = readPaymentRow(payments);
    EXPECT_DOUBLE_EQ(row.eftpos, 20);
    EXPECT_DOUBLE_EQ(row.coupon, 10);
}

// Each simulated terminal as a program: the lane's settings it prints
// reach it, and it declines, holds and then approves on command.
class TerminalProgram : public ::testing::TestWithParam<const char*> {
protected:
    EftposLane lane;
};

TEST_P(TerminalProgram, DeclinesHoldsAndApprovesOnCommand)
{
    const QString protocol = GetParam();
    const bool serial = protocol.startsWith("twoway") || protocol == "wolfstrike" || protocol == "vxlink";
    const QString folder = protocol == "nzeftpos" ? lane.root.path() + "/exchange"
                           : serial             ? lane.root.path()
                                                : lane.programDir;
    SimulatorProcess terminal(protocol, folder);
    if (terminal.output.contains("brindle.ini:")) {
        QFile ini(lane.programDir + "/brindle.ini");
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
        ini.write(terminal.output.mid(terminal.output.indexOf("brindle.ini:\n") + 13).replace("ready\n", ""));
    }
    const int interval = protocol == "nzeftpos" ? 150 : protocol == "smartlink" ? 500 : protocol == "twoway" ? 2300
                         : serial                                                                ? 800
                                                                                                 : 1000;
    auto s = lane.screen(terminal.settings.value("EFTPROV"), terminal.settings.value("OCXLOC"),
                         terminal.settings.value("MERCHID"));
    ASSERT_TRUE(s->bEFTPOSOn) << terminal.output.toStdString();
    const auto until = [&](const std::function<bool()>& done) {
        return lane.settle([&] { return done() || s->closed(); }, interval);
    };

    terminal.command("decline");
    s->amounts.setText(1, "10.00");
    s->BitBtn3Click();
    ASSERT_TRUE(until([&] { return !s->timerActive() && s->amounts.toPinpadEnabled; })) << s->edMessage.toStdString();
    EXPECT_FALSE(s->closed());
    EXPECT_DOUBLE_EQ(s->amounts.dAmtPaid, 0);

    terminal.command("silent");
    s->BitBtn3Click();
    ASSERT_TRUE(terminal.waitFor(": held")) << terminal.output.toStdString();
    terminal.command("approve");   // the purchase held is approved late
    ASSERT_TRUE(until([&] { return s->closed(); })) << s->edMessage.toStdString();
    EXPECT_TRUE(s->amounts.bTranOk);
    EXPECT_DOUBLE_EQ(s->amounts.dAmtPaid, 10);
}

INSTANTIATE_TEST_SUITE_P(Protocols, TerminalProgram,
                         ::testing::Values("dps", "nitro", "smartlink", "nzeftpos", "twoway", "twoway1", "wolfstrike",
                                           "vxlink", "smartconnect"),
                         [](const auto& info) { return std::string(info.param); });

// The link dropped by the program while it holds the purchase, approved
// then: the lane asks the DPS client for its last transaction, which names
// this docket, and the sale is paid once.
TEST(TerminalProgramDps, LinkDroppedThenApprovedIsFoundByTheLastTransaction)
{
    EftposLane lane;
    SimulatorProcess terminal("dps", lane.programDir);
    auto s = lane.screen(terminal.settings.value("EFTPROV"), terminal.settings.value("OCXLOC"),
                         terminal.settings.value("MERCHID"));
    terminal.command("silent");
    s->amounts.setText(1, "10.00");
    s->BitBtn3Click();
    ASSERT_TRUE(terminal.waitFor(": held"));
    terminal.process.write("drop\n");
    ASSERT_TRUE(terminal.waitFor("link dropped"));
    terminal.command("approve");
    ASSERT_TRUE(lane.settle([&] { return s->closed(); }, 1000)) << s->edMessage.toStdString();
    EXPECT_DOUBLE_EQ(s->amounts.dAmtPaid, 10);
    EXPECT_TRUE(terminal.waitFor("last transaction asked for"));
    EXPECT_EQ(terminal.output.count("card request"), 1) << "the purchase is never sent again";
}

} // namespace card_sale_test
