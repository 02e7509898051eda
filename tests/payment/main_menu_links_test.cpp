// The main menu's copies of the network providers, through the lane's
// provider as the main menu drives it (start-up connect and logon, "Logon to
// EFTPOS", "EFTPOS balances", "Settlement cutover"), against simulated
// terminals over their real transports.  The poll steps on the FakeClock.
#include "payment/LaneEftposProvider.h"
#include "payment/nzeftpos/NzEftposLinks.h"

#include "https_test_server.h"
#include "main_menu_host.h"
#include "platform/Paths.h"
#include "support/EftposSimulators.h"
#include "support/FakeClock.h"
#include "support/FakePrinters.h"
#include "support/ScriptedDialogs.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QDir>
#include <QFileInfo>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <map>

using namespace brindle;
using namespace brindle::payment;
using brindle::testing::FakeClock;
using brindle::testing::HttpsTestServer;
using brindle::testing::NzEftposClient;
using brindle::testing::NzScript;
using brindle::testing::pumpEvents;
using brindle::testing::pumpUntil;
using brindle::testing::ScriptedDialogs;
using brindle::testing::TcpTerminal;

using brindle::testing::Menu;
using brindle::testing::MenuHost;

// Each case gets a fresh Menu and terminal, so no status, button or poll carries over from the
// case before. The logon is the only request answered, and the checks read what the provider has
// left in the host after its poll has run. "garbled" closes Message while ResponseText is still
// open. It must end with the same status as "silent", because a reply that is not well-formed
// counts as no reply even though it contains ACCEPTED.
TEST(MainMenuDps, StartUpLogon)
{
    const struct {
        const char* name;
        QByteArray reply;
        const char* status;
        bool on;
    } cases[] = {
        {"accepted", brindle::testing::dpsResult("ACCEPTED"), "DPS - Payment Express logon successful.", true},
        {"offline", brindle::testing::dpsResult("PINPAD OFFLINE"),
         "Pinpad offline. Please contact DPS Payment Express or reconnect.", false},
        {"busy", brindle::testing::dpsResult("BUSY"),
         "Pinpad is busy.  You need to complete/cancel an interrupted sig req+ 'd transaction.", false},
        {"silent", {}, "Could not connect.  Contact DPS Payment Express.", false},
        {"garbled", "<Message><ResponseText>ACCEPTED</Message>", "Could not connect.  Contact DPS Payment Express.",
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Menu m;
        TcpTerminal terminal(TcpTerminal::Framing::DpsXml);
        // An empty array makes the simulated terminal keep quiet, which is how the "silent" case
        // and requests other than the logon go unanswered.
        terminal.respond = [&](const QByteArray& r) { return r.contains("type=\"Logon\"") ? c.reply : QByteArray(); };
        m.select(kDps, brindle::testing::writeDpsConfig(m.paths.programDir(), terminal.port()), "LANE1");
        m.provider.startPoll();
        ASSERT_TRUE(m.provider.GetDPSConfig(m.host.state.sLocStr));
        ASSERT_TRUE(m.provider.CheckDPSConnection());
        // The return value is only the starting state. bEftposOn is checked after the ticks, by
        // which time the reply, or the lack of one, has had its say.
        m.host.state.bEftposOn = m.provider.LogonDPS("LANE1");
        // The request has to reach the terminal before the fake clock moves. Otherwise the ticks
        // could use up the wait while the logon is still on its way through the socket.
        ASSERT_TRUE(m.until([&] { return !terminal.requests.isEmpty(); }));
        // Eleven ticks of 1000 ms move the fake clock on by 11 s, enough for the unanswered cases
        // to run out of waiting. The answered cases have finished by then too, so one count serves
        // them all.
        m.ticks(11);
        EXPECT_EQ(m.host.status, c.status);
        EXPECT_EQ(m.host.state.bEftposOn, c.on);
        EXPECT_TRUE(m.host.cashRegister);
        EXPECT_FALSE(m.provider.pollActive());
        // The map has an entry only if setEftposButton was called for that button. This checks
        // that the cutover button was touched after a good logon and left alone after a failed
        // one, not whether it is visible or enabled.
        EXPECT_EQ(m.host.buttons.count(EftposHost::Button::Cutover) == 1, c.on);
    }
}

// The configuration points at port 1, where nothing is expected to listen. The results of the
// connection check and the logon are deliberately not asserted. What counts is the state once the
// event loop has delivered the failure, with two beeps in total over both calls.
TEST(MainMenuDps, NoClientListening)
{
    Menu m;
    m.select(kDps, brindle::testing::writeDpsConfig(m.paths.programDir(), 1), "LANE1");
    ASSERT_TRUE(m.provider.GetDPSConfig(m.host.state.sLocStr));
    m.provider.CheckDPSConnection();
    m.provider.LogonDPS("LANE1");
    ASSERT_TRUE(m.until([&] { return m.host.cashRegister; }));
    EXPECT_EQ(m.host.status, "Connection not possible.  Check connections.");
    EXPECT_FALSE(m.host.state.bEftposOn);
    EXPECT_EQ(m.dialogs.beeps(), 2);
}

// The enquiry is answered with a display message saying it was declined, and that alone must end
// the journal wait. The cutover gets no answer, so there only the clock can end the wait.
TEST(MainMenuDps, BalancesAndCutoverWaitWithALimit)
{
    Menu m;
    TcpTerminal terminal(TcpTerminal::Framing::DpsXml);
    terminal.respond = [](const QByteArray& r) {
        return r.contains("type=\"Enquiry\"") ? brindle::testing::dpsDisplay("CANNOT COMPLETE DECLINED") : QByteArray();
    };
    m.select(kDps, brindle::testing::writeDpsConfig(m.paths.programDir(), terminal.port()), "LANE1");
    ASSERT_TRUE(m.provider.GetDPSConfig(m.host.state.sLocStr));
    // For the enquiry the caller raises bJournal and the provider lowers it when the answer comes.
    // For the cutover the provider raises bCutOver itself, which is why the test does not set that
    // flag.
    m.host.state.bJournal = true;
    m.provider.SendSettlementEnquiry(QDate(2024, 3, 14));
    ASSERT_TRUE(m.until([&] { return !m.host.state.bJournal; }));
    ASSERT_EQ(terminal.requests.size(), 1);
    // The date goes out as year, month and day without separators, so 14 March 2024 becomes
    // 20240314.
    EXPECT_TRUE(terminal.requests[0].contains("<SettleDate>20240314</SettleDate>"));
    EXPECT_FALSE(m.provider.pollActive());

    m.provider.SendSettlementCutover();
    EXPECT_TRUE(m.host.state.bCutOver);
    EXPECT_TRUE(m.provider.pollActive());
    m.ticks(6);   // the client never answers: the wait ends by itself
    EXPECT_FALSE(m.host.state.bCutOver);
    EXPECT_FALSE(m.provider.pollActive());
    EXPECT_TRUE(terminal.requests.last().contains("type=\"Cutover\""));
}

// The terminal picks its answer by the first byte of the frame body, the "#" and the length having
// been stripped already. The whole logon runs on replies alone, without a single tick of the
// clock.
TEST(MainMenuNitro, LogonDialogSettingsLastTransactionAndReceipt)
{
    Menu m;
    TcpTerminal terminal(TcpTerminal::Framing::Nitro);
    terminal.respond = [](const QByteArray& body) -> QByteArray {
        switch (body.at(0)) {
        // The text field is padded to 20 columns: APPROVED is 8 characters, so 12 blanks follow.
        // The status checked below must show it without that padding.
        case 'G': return brindle::testing::nitroFrame("G01" + QByteArray("00") + QByteArray("APPROVED").leftJustified(20, ' '));
        case '2': return brindle::testing::nitroFrame("201");
        case 'N': return brindle::testing::nitroFrame("N010 ");
        case 'C': return brindle::testing::nitroFrame("C01" + QByteArray(20, ' ') + "LAST RECEIPT");
        case '5': return brindle::testing::nitroFrame("3RSETTLEMENT TOTALS");
        default: return {};
        }
    };
    QTemporaryDir folder;
    // For this provider the location is the folder of the configuration file and the merchant id
    // field carries the terminal's port number.
    m.select(kNitro, brindle::testing::writeNitroConfig(folder.path()), QString::number(terminal.port()));
    m.host.state.bUseTouch = true;
    ASSERT_TRUE(m.provider.GetNitroConfig(m.host.state.sLocStr));
    ASSERT_TRUE(m.provider.SetNitroConnection());
    m.host.state.bEftposOn = true;
    m.provider.LogonNitro("1");
    // The printed receipt is the last effect of the logon waited for. Once the job exists, the
    // status, the captions and the number of requests can be checked at once.
    ASSERT_TRUE(m.until([&] { return !m.printers.driver().jobs.empty(); }));
    EXPECT_EQ(m.host.status, "Paymark connection is : APPROVED Dialog settings applied.");
    EXPECT_TRUE(m.host.state.bEftposOn);
    EXPECT_EQ(m.host.captions[EftposHost::Button::Balances], "Control panel.");
    EXPECT_TRUE(m.host.cashRegister);
    ASSERT_EQ(terminal.requests.size(), 4);
    // Request 1 is the dialog settings frame, the one sent after the logon. Its third byte must be
    // '1' because bUseTouch was set before the logon.
    EXPECT_EQ(terminal.requests[1].at(2), '1') << "touch dialogs";
    EXPECT_EQ(m.printers.driver().jobs[0].printer, "Receipt");
    EXPECT_TRUE(brindle::testing::pdfText(m.printers.driver().jobs[0].pdf).contains("LAST RECEIPT"));

    // "EFTPOS balances": the terminal prints through a print request, which
    // is acknowledged.
    m.provider.NitroCheckJournal("Settle");
    // The four logon requests are followed by the report request and by the acknowledgement of the
    // print request that the terminal sends back, making six.
    ASSERT_TRUE(m.until([&] { return terminal.requests.size() == 6; }));
    EXPECT_EQ(terminal.requests[4], "50110");
    EXPECT_EQ(terminal.requests[5], "3 ");
}

// The terminal accepts the connection but has no respond function, so the logon arrives and
// nothing comes back. Six ticks of 1000 ms must be enough to end the wait, free the cash register
// and stop the poll.
TEST(MainMenuNitro, SilentTerminalEndsTheLogonWait)
{
    Menu m;
    TcpTerminal terminal(TcpTerminal::Framing::Nitro);
    QTemporaryDir folder;
    m.select(kNitro, brindle::testing::writeNitroConfig(folder.path()), QString::number(terminal.port()));
    ASSERT_TRUE(m.provider.GetNitroConfig(m.host.state.sLocStr));
    ASSERT_TRUE(m.provider.SetNitroConnection());
    m.provider.LogonNitro("1");
    ASSERT_TRUE(m.until([&] { return !terminal.requests.isEmpty(); }));
    m.ticks(6);
    EXPECT_EQ(m.host.status, "Paymark connection failed. Check with Paymark.");
    EXPECT_FALSE(m.host.state.bEftposOn);
    EXPECT_TRUE(m.host.cashRegister);
    EXPECT_FALSE(m.provider.pollActive());
}

// Requests and answers pass as files in a shared folder, and one client serves a logon, a journal
// and a last-transaction request in turn. Before each of the three waits the test checks that
// TXN.OUT is there, and only then lets the clock run.
TEST(MainMenuNzEftpos, LogonJournalAndLastTransaction)
{
    Menu m;
    const QString folder = m.dir.filePath("exchange");
    QDir().mkpath(folder);
    NzScript script;
    script.receipt = "JOURNAL TOTALS\n";
    NzEftposClient client(folder, script);
    // The client is another process: the fake clock moves on only once it
    // has answered, so a slow start of the client never reads as silence.
    const auto answered = [&] { return QFileInfo(folder + "/TXN.OUT").isFile(); };
    m.select(kNzEftpos, folder + "/");
    m.host.state.bEftposOn = true;
    m.provider.DoLogon();
    ASSERT_TRUE(m.until(answered));
    // The condition has a side effect: each time it is evaluated it moves the clock on by one 150
    // ms step. The poll therefore advances only as far as it needs to reach the result.
    ASSERT_TRUE(m.until([&] {
        m.ticks(1, 150);
        return m.host.cashRegister;
    }));
    EXPECT_EQ(m.host.status, "NZ EFTPOS connected successfully. Logon succeeded.");
    EXPECT_TRUE(m.host.state.bLoggedOn);
    EXPECT_EQ(m.host.captions[EftposHost::Button::Cutover], "Get last trans.");

    // "EFTPOS balances": the journal's receipt prints on the receipt printer.
    ASSERT_TRUE(m.provider.ClearOldTXNFiles());
    m.host.state.bJournal = true;
    ASSERT_TRUE(m.provider.OpenEFTPOSJournal());
    // This looks only at whether TXN.OUT exists, so the logon's answer would satisfy it at once if
    // it were still there. That is why the old files are cleared before the journal is opened.
    ASSERT_TRUE(m.until(answered));
    ASSERT_TRUE(m.until([&] {
        m.ticks(1, 150);
        return !m.host.state.bJournal;
    }));
    ASSERT_EQ(m.printers.driver().jobs.size(), 1u);
    EXPECT_EQ(m.printers.driver().jobs[0].printer, "Receipt");
    EXPECT_TRUE(brindle::testing::pdfText(m.printers.driver().jobs[0].pdf).contains("JOURNAL TOTALS"));

    // "Get last trans.": the answer's question, no duplicate asked for.
    m.dialogs.answer(platform::Answer::No, "The last transaction was completed correctly. Print duplicate?");
    // The scripted answer has to be in place before the request, since the question comes up while
    // the poll reads the client's answer.
    m.provider.GetLastTransaction();
    ASSERT_TRUE(m.until(answered));
    ASSERT_TRUE(m.until([&] {
        m.ticks(1, 150);
        return !m.provider.pollActive();
    }));
    // The client has taken the logon, the journal and the last-transaction request. Index 2 is
    // therefore the third, and value() gives an empty string instead of failing if fewer arrived.
    EXPECT_EQ(client.taken().size(), 3);
    EXPECT_EQ(client.taken().value(2), "T001");
}

// No client runs here, so the request file stays where it was written. bEftposOn is set beforehand
// so that the final check shows the provider clearing it.
TEST(MainMenuNzEftpos, ClientThatNeverTakesTheLogon)
{
    Menu m;
    const QString folder = m.dir.filePath("exchange");
    QDir().mkpath(folder);
    m.select(kNzEftpos, folder + "/");
    m.host.state.bEftposOn = true;
    m.provider.DoLogon();
    EXPECT_TRUE(QFile::exists(folder + "/TXN.INP"));
    // The "<=" adds one step to the rounded-down quotient, so the total passes the limit even when
    // it is no multiple of 150. With a limit of 1000, 1000 / 150 is 6 and the loop makes 7 steps,
    // or 1050 ms.
    for (int k = 0; k <= nzeftpos::kMainAnswerLimitMs / 150; ++k)
        m.clock.advance(150);
    EXPECT_EQ(m.host.status, "Connection not possible.  Check connections.");
    EXPECT_FALSE(m.host.state.bEftposOn);
    EXPECT_TRUE(m.host.cashRegister);
    EXPECT_FALSE(QFile::exists(folder + "/TXN.INP")) << "the request is withdrawn";
}

// One status request decides both runs. OK-ACCEPTED is shown without its "OK-" and leads to two
// more requests, a receipt reprint and an upload of offline transactions. OFFLINE ends the logon
// with an error.
TEST(MainMenuSmartLink, LogonConnectsAndAsksForStatus)
{
    for (const bool accepted : {true, false}) {
        Menu m;
        TcpTerminal terminal(TcpTerminal::Framing::SmartLink);
        terminal.respond = [&](const QByteArray& body) {
            return body.contains("Terminal.GetStatus")
                       ? brindle::testing::smartLinkReply("Status", "OK", accepted ? "OK-ACCEPTED" : "OFFLINE")
                       : QByteArray();
        };
        m.select(kSmartLink, "x", QString::number(terminal.port()));
        ASSERT_TRUE(m.provider.LogonSmartLink(m.host.state.sMerchId));
        ASSERT_TRUE(m.until([&] { return m.host.cashRegister; }));
        if (accepted) {
            EXPECT_EQ(m.host.status, "Paymark connection is : ACCEPTED Last transaction reprinted.");
            EXPECT_TRUE(m.host.state.bEftposOn);
            // The cash register can be free before the last request has crossed the socket, so the
            // count is waited for instead of being checked directly.
            ASSERT_TRUE(m.until([&] { return terminal.requests.size() == 3; }));
            EXPECT_TRUE(terminal.requests[1].contains("Journal.ReprintReceipt"));
            EXPECT_TRUE(terminal.requests[2].contains("Acquirer.UploadOfflineTxs"));
        } else {
            EXPECT_EQ(m.host.status, "Error :  OFFLINE Paymark connection failed. Check with Paymark.");
            EXPECT_FALSE(m.host.state.bEftposOn);
        }
    }
}

// A port that is a number but has no listener still returns true, because the failure only arrives
// later through the event loop. Text that is no port number is refused at once with false.
TEST(MainMenuSmartLink, NoLinkProgram)
{
    Menu m;
    m.select(kSmartLink, "x", "1");
    ASSERT_TRUE(m.provider.LogonSmartLink("1"));
    ASSERT_TRUE(m.until([&] { return m.host.cashRegister; }));
    EXPECT_EQ(m.host.status, "Connection not possible.  Check connections.");
    EXPECT_FALSE(m.provider.LogonSmartLink("not a port"));
}

// The status inquiry decides whether EFTPOS is on. The cutover that follows is accepted in all
// three cases, so it does not depend on what the inquiry found.
TEST(MainMenuSmartConnect, StatusInquiryAndCutover)
{
    const struct {
        QByteArray answer;
        const char* status;
        bool on;
    } cases[] = {
        {R"({"data":{"Status":"READY"}})", "Terminal is ready and connected.", true},
        {R"({"data":{"Status":"NOT_LOGGED_ON"}})", "The terminal is not logged on. Click 'EFTPOS Logon' to log on.",
         false},
        {"not json", "Something wrong with the response", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.status);
        Menu m;
        // The two answers are used in order, the first for the status inquiry and the second for
        // the cutover.
        HttpsTestServer server({{200, c.answer}, {200, R"({"data":{"TransactionResult":"OK-ACCEPTED"}})"}});
        QFile ini(m.paths.programDir() + "/brindle.ini");
        ini.open(QIODevice::WriteOnly);
        // The provider has to trust the test server's certificate, so the CA file must be named in
        // brindle.ini before the first request is made.
        ini.write("[SmartConnect]\r\nCAFile=" + server.caFile().toUtf8() + "\r\n");
        ini.close();
        m.select(kSmartConnect, server.url("/POS/"));
        ASSERT_TRUE(m.provider.CheckSmartConnect());
        ASSERT_TRUE(m.until([&] { return m.host.cashRegister; }));
        EXPECT_EQ(m.host.status, c.status);
        EXPECT_EQ(m.host.state.bEftposOn, c.on);
        ASSERT_EQ(server.requests().size(), 1u);
        EXPECT_EQ(server.requests()[0].path, "/POS/Transaction");
        // The business name contains "&", which would start a new form field if sent as it is. It
        // goes out as %26, and the blanks as %20.
        EXPECT_TRUE(server.requests()[0].body.contains("POSBusinessName=Fish%20%26%20Chips"));
        EXPECT_TRUE(server.requests()[0].body.endsWith("TransactionType=Terminal.GetStatus"));

        // The inquiry has already set this flag. Without the reset the next wait would end at
        // once, before the cutover's answer was in.
        m.host.cashRegister = false;
        m.provider.CreateSmartConnectCutOver();
        ASSERT_TRUE(m.until([&] { return m.host.cashRegister; }));
        EXPECT_EQ(m.host.status, "The request has been accepted");
        EXPECT_TRUE(server.requests()[1].body.endsWith("TransactionType=Acquirer.Settlement.Cutover"));
    }
}
