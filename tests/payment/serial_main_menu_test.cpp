// The main menu's copies of the serial terminals (TwoWay with its variants,
// VXLink), through the lane's provider as the main menu drives them
// ("Logon to EFTPOS", "EFTPOS balances", "Settlement cutover"), against
// simulated terminals on pseudo-terminal pairs.  The poll steps on the
// FakeClock; only the bytes crossing the pair are waited for.
#include "main_menu_host.h"
#include "support/PtyTerminal.h"

#include <QFile>
#include <gtest/gtest.h>

namespace serial_main_menu_test {

using namespace brindle;
using namespace brindle::payment;
using brindle::testing::Menu;
using brindle::testing::PtyTerminal;
using brindle::testing::twoWayMessage;
using brindle::testing::vxReply;

namespace {

using Chunks = QList<QByteArray>;

// What sets one TwoWay terminal apart from another: the two host settings that select it, its poll
// interval, and the number of silent ticks after which the lane gives up.
struct TwoWayVariant {
    const char* name;
    bool ict;
    const char* id;
    int pollMs;
    int giveUpTicks;
};
// The first variant waits 45 ticks of 1000 ms, which is 45 s. The other two wait 35 ticks of 800
// ms, which is 28 s.
const TwoWayVariant kTwoWayVariants[] = {
    {"TWOWAY", false, "", 1000, 45}, {"TWOWAY1", true, "", 800, 35}, {"Wolfstrike", false, "WS", 800, 35}};

// The Menu base is built before the terminal, so its temporary folder already exists when the
// terminal is given a path in it. On the way out the terminal goes first, while the folder is
// still there.
struct SerialMenu : Menu {
    explicit SerialMenu(PtyTerminal::Protocol p) : terminal(p, dir.path()) {}
    void twoWay(const TwoWayVariant& v)
    {
        select(kTwoWay, terminal.devicePath());
        host.state.bictTerm = v.ict;
        host.state.sEFTPOSId = QString::fromLatin1(v.id);
    }
    // One tick of the main poll at its interval, and the bytes it moved.
    void tick(int ms)
    {
        // The clock moves first, because it is the poll run by it that writes the bytes settle()
        // then lets through.
        clock.advance(ms);
        terminal.settle();
    }
    PtyTerminal terminal;
};

// What the TwoWay terminal answers each main-menu request with.
Chunks twoWayAdmin(const QByteArray& request)
{
    // The approval is the second of three messages. The tests rely on this order and count: a
    // finished logon means three acknowledgements, and the message damaged in the refusal test is
    // the one at index 1.
    if (request == "I")
        return {twoWayMessage("DPROCESSING NOW"), twoWayMessage("I00APPROVED"), twoWayMessage("DPAYMARK EFTPOS")};
    if (request == "P" || request == "S")
        return {twoWayMessage("S00APPROVED"), twoWayMessage("DPAYMARK EFTPOS")};
    return {};
}

} // namespace

// The same logon must give the same result for each variant. Only the host settings differ, and
// the exchange itself needs no tick of the clock.
TEST(SerialMainMenu, TwoWayLogonPerVariant)
{
    for (const TwoWayVariant& v : kTwoWayVariants) {
        SCOPED_TRACE(v.name);
        SerialMenu m(PtyTerminal::Protocol::TwoWay);
        m.twoWay(v);
        m.terminal.respond = twoWayAdmin;
        m.provider.startPoll();
        ASSERT_TRUE(m.provider.SetTwoWayConfig());
        m.host.state.bEftposOn = m.provider.CreateTwoWayInit();
        // The third acknowledgement is for the idle display message that follows the approval, so
        // by then the terminal has nothing more to send.
        ASSERT_TRUE(m.until([&] { return m.terminal.acknowledgements == 3; }));
        EXPECT_EQ(m.terminal.requests, QList<QByteArray>{"I"});
        EXPECT_EQ(m.host.status, "Connection to Paymark successful.");
        EXPECT_TRUE(m.host.state.bEftposOn);
        EXPECT_TRUE(m.host.cashRegister);
        EXPECT_EQ(m.host.captions[EftposHost::Button::Balances], "Settlement Enq.");
        EXPECT_EQ(m.host.captions[EftposHost::Button::Cutover], "Settlement cutover");
        EXPECT_FALSE(m.provider.pollActive());
        // Among the masked bits only CS8 may be set: eight data bits, no parity, one stop bit and
        // no hardware flow control. The speed is checked separately as 9600 baud.
        const termios t = m.terminal.lineSettings();
        EXPECT_EQ(cfgetospeed(&t), speed_t(B9600));
        EXPECT_EQ(t.c_cflag & (CSIZE | PARENB | CSTOPB | CRTSCTS), tcflag_t(CS8));
    }
}

// The terminal gives the same approval to "P" and to "S", so the differing status texts show that
// the provider remembers which of the two it asked for.
TEST(SerialMainMenu, TwoWayBalancesAndCutoverReportTheSettlement)
{
    for (const char* request : {"P", "S"}) {
        SCOPED_TRACE(request);
        SerialMenu m(PtyTerminal::Protocol::TwoWay);
        m.twoWay(kTwoWayVariants[0]);
        m.terminal.respond = twoWayAdmin;
        ASSERT_TRUE(m.provider.SetTwoWayConfig());
        // The loop variable is a C string. Wrapping it in a QByteArray compares the characters and
        // not the pointers.
        if (QByteArray(request) == "P") {
            m.host.state.bJournal = true;
            m.provider.TwoWayCheckJournal();
        } else {
            m.provider.TwoWayCutover();
        }
        ASSERT_TRUE(m.until([&] { return m.terminal.acknowledgements == 2; }));
        EXPECT_EQ(m.terminal.requests, QList<QByteArray>{request});
        EXPECT_EQ(m.host.status, QByteArray(request) == "P" ? "Settlement enquiry complete."
                                                            : "Settlement - status -  APPROVED");
        EXPECT_FALSE(m.host.state.bJournal);
        EXPECT_FALSE(m.host.state.bCutOver);
        EXPECT_FALSE(m.provider.pollActive());
    }
}

// No respond function is set, so the logon goes unanswered. The test checks both sides of the
// limit, since giving up one tick too early would be as wrong as waiting on.
TEST(SerialMainMenu, SilentTwoWayTerminalGivesUpAfterItsTicks)
{
    for (const TwoWayVariant& v : kTwoWayVariants) {
        SCOPED_TRACE(v.name);
        SerialMenu m(PtyTerminal::Protocol::TwoWay);
        m.twoWay(v);
        m.provider.startPoll();
        ASSERT_TRUE(m.provider.SetTwoWayConfig());
        m.provider.CreateTwoWayInit();
        // One tick short of the limit. For the first variant 44 ticks leave the poll running
        // without a beep, and the 45th ends it with exactly one.
        for (int k = 0; k < v.giveUpTicks - 1; ++k)
            m.ticks(1, v.pollMs);
        EXPECT_TRUE(m.provider.pollActive());
        EXPECT_EQ(m.dialogs.beeps(), 0);
        m.ticks(1, v.pollMs);
        EXPECT_EQ(m.host.status, "No response from terminal.  Check connections.");
        EXPECT_EQ(m.dialogs.beeps(), 1);
        EXPECT_FALSE(m.provider.pollActive());
        EXPECT_TRUE(m.host.cashRegister);
    }
}

// A damaged frame is refused and the terminal sends it again. The logon therefore still ends with
// three acknowledgements, plus one refusal, and the approval is not lost.
TEST(SerialMainMenu, TwoWayFramesThatFailTheirCheckAreRefused)
{
    SerialMenu m(PtyTerminal::Protocol::TwoWay);
    m.twoWay(kTwoWayVariants[1]);
    m.terminal.respond = twoWayAdmin;
    m.terminal.corruptAt = 1;   // the logon's approval, the first time
    ASSERT_TRUE(m.provider.SetTwoWayConfig());
    m.provider.CreateTwoWayInit();
    ASSERT_TRUE(m.until([&] { return m.terminal.acknowledgements == 3; }));
    EXPECT_EQ(m.terminal.refusals, 1);
    EXPECT_EQ(m.host.status, "Connection to Paymark successful.") << "taken when sent again whole";
}

// The device path does not exist. A logon tried after the failed set-up must return false and
// leave the poll stopped, so that nothing goes on asking a port that is not open.
TEST(SerialMainMenu, PortThatWillNotOpen)
{
    Menu m;
    m.select(kTwoWay, m.dir.filePath("no-such-port"));
    EXPECT_FALSE(m.provider.SetTwoWayConfig());
    EXPECT_FALSE(m.provider.CreateTwoWayInit());
    EXPECT_EQ(m.host.status, "Connection not possible.  Check connections.");
    EXPECT_FALSE(m.provider.pollActive());
    m.select(kVxLink, m.dir.filePath("no-such-port"));
    EXPECT_FALSE(m.provider.SetVXLinkConfig());
}

// The terminal takes the logon without answering and is then unplugged. The clock is not moved, so
// it is the lost line itself that ends the wait and not the limit on silent ticks.
TEST(SerialMainMenu, LineLostDuringTheLogon)
{
    SerialMenu m(PtyTerminal::Protocol::TwoWay);
    m.twoWay(kTwoWayVariants[0]);
    ASSERT_TRUE(m.provider.SetTwoWayConfig());
    m.provider.CreateTwoWayInit();
    ASSERT_TRUE(m.until([&] { return m.terminal.requests.size() == 1; }));
    m.terminal.unplug();
    ASSERT_TRUE(m.until([&] { return m.host.cashRegister; }));
    EXPECT_EQ(m.host.status, "Connection not possible.  Check connections.");
    EXPECT_FALSE(m.provider.pollActive());
}

// An approval that no request asked for is still acknowledged, as the line protocol expects, but
// must not switch EFTPOS on. The status is set to a known text first so that a change would show.
TEST(SerialMainMenu, UnaskedTwoWayMessagesLeaveTheMenuAlone)
{
    SerialMenu m(PtyTerminal::Protocol::TwoWay);
    m.twoWay(kTwoWayVariants[0]);
    ASSERT_TRUE(m.provider.SetTwoWayConfig());
    m.host.status = "EFTPOS integration not activated.";
    m.terminal.send(twoWayMessage("I00APPROVED") + twoWayMessage("DPAYMARK EFTPOS"));
    ASSERT_TRUE(m.until([&] { return m.terminal.acknowledgements == 2; }));
    EXPECT_EQ(m.host.status, "EFTPOS integration not activated.");
    EXPECT_FALSE(m.host.state.bEftposOn);
    EXPECT_FALSE(m.provider.pollActive());
}

// VXLink: the terminal answers each request; the poll asks its status.
namespace {
// A scripted VXLink terminal. It takes one text per request from the front of the queue and goes
// on repeating the last one when the queue is empty, so repeated status requests keep getting the
// same answer.
struct VxAnswers {
    std::deque<QByteArray> texts;   // "code|text", one per request; the last repeats
    QByteArray last;
    Chunks operator()(const QByteArray& payload)
    {
        if (!texts.empty()) {
            last = texts.front();
            texts.pop_front();
        }
        // Nothing was ever queued, so the terminal stays silent.
        if (last.isEmpty())
            return {};
        // The reply echoes the command and its second field. For "LO,1,0" and "00|APPROVED" it is
        // built from LO, 1, 00 and APPROVED. A text starting with "|" has an empty code, which is
        // how a reply that is not final is written.
        return {vxReply(payload.left(2), payload.split(',').value(1), last.split('|').value(0),
                        last.split('|').value(1))};
    }
};
} // namespace

// The request goes out at once, but its reply is read at the next tick. The first tick therefore
// finds PROCESSING and sends a status request, and the second finds the APPROVED that answered it.
TEST(SerialMainMenu, VxLinkLogon)
{
    SerialMenu m(PtyTerminal::Protocol::VxLink);
    m.select(kVxLink, m.terminal.devicePath());
    VxAnswers answers{{"|PROCESSING", "00|APPROVED"}, {}};
    m.terminal.respond = [&](const QByteArray& p) { return answers(p); };
    ASSERT_TRUE(m.provider.SetVXLinkConfig());
    EXPECT_TRUE(m.host.state.bTxtFileOpen);
    m.host.state.bEftposOn = m.provider.CreateVXLinkInit();
    ASSERT_TRUE(m.until([&] { return m.terminal.requests.size() == 1; }));
    // The reply must have arrived before the clock moves, or the tick would find nothing to read
    // and the steps below would be one tick out.
    m.terminal.settle();
    EXPECT_EQ(m.terminal.requests.value(0), "LO,1,0");
    m.tick(1500);
    EXPECT_EQ(m.host.status, "Connecting - PROCESSING Press 'Enter' button on terminal.");
    EXPECT_EQ(m.terminal.requests.value(1), "RS?,1,0") << "the status asked after a reply that is not final";
    m.tick(1500);
    EXPECT_EQ(m.host.status, "Connection to Paymark successful.");
    EXPECT_EQ(m.host.captions[EftposHost::Button::Balances], "Terminal Admin.");
    EXPECT_EQ(m.host.captions[EftposHost::Button::Cutover], "Settlement cutover");
    EXPECT_TRUE(m.host.cashRegister);
    EXPECT_TRUE(m.host.state.bEftposOn);
    EXPECT_FALSE(m.provider.pollActive());
    // The trace has to be closed before it is read, so that lines still held in a buffer are in
    // the file.
    m.provider.closeTraceFile();
    QFile trace(m.paths.programDir() + "/Twowaylog.txt");
    ASSERT_TRUE(trace.open(QIODevice::ReadOnly));
    const QByteArray text = trace.readAll();
    EXPECT_TRUE(text.contains("Sent:56 32 ")) << text.toStdString();
    EXPECT_TRUE(text.contains("Response RS,,,,APPROVED") || text.contains("Response LO,,,,APPROVED"))
        << text.toStdString();
}

// Only the reply with code 00 ends the cutover. The two without a code put their message on the
// panel and leave the poll running, because the terminal may still finish the request.
TEST(SerialMainMenu, VxLinkRepliesMatchedByTheirText)
{
    const struct {
        const char* reply;
        const char* status;
        bool final;
    } cases[] = {
        {"|HOST UNAVAILABLE", "Could not connect - HOST UNAVAILABLE", false},
        {"|TERMINAL BUSY", "The terminal is busy. Please wait.", false},
        {"00|SETTLED OK", "Paymark connected. Settlement carried out.", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reply);
        SerialMenu m(PtyTerminal::Protocol::VxLink);
        m.select(kVxLink, m.terminal.devicePath());
        VxAnswers answers{{c.reply}, {}};
        m.terminal.respond = [&](const QByteArray& p) { return answers(p); };
        ASSERT_TRUE(m.provider.SetVXLinkConfig());
        m.provider.VXLinkCutover();
        ASSERT_TRUE(m.until([&] { return m.terminal.requests.size() == 1; }));
        m.terminal.settle();
        EXPECT_EQ(m.terminal.requests.value(0), "SC,0,0");
        m.tick(1500);
        EXPECT_EQ(m.host.status, c.status);
        EXPECT_EQ(m.provider.pollActive(), !c.final);
    }
}

// The old approval is already waiting on the line when the cutover is sent. Taking it as the
// answer would report a settlement that the terminal has not confirmed. The panel must show the
// busy reply instead, and the captions that a logon sets must be absent.
TEST(SerialMainMenu, VxLinkAnswerLeftFromAnEarlierRequestIsNotTaken)
{
    SerialMenu m(PtyTerminal::Protocol::VxLink);
    m.select(kVxLink, m.terminal.devicePath());
    VxAnswers answers{{"|TERMINAL BUSY"}, {}};
    m.terminal.respond = [&](const QByteArray& p) { return answers(p); };
    ASSERT_TRUE(m.provider.SetVXLinkConfig());
    m.terminal.send(vxReply("LO", "1", "00", "APPROVED"));   // a logon's answer nobody read
    m.terminal.settle();
    m.provider.VXLinkCutover();
    ASSERT_TRUE(m.until([&] { return m.terminal.requests.size() == 1; }));
    m.terminal.settle();
    m.tick(1500);
    EXPECT_EQ(m.host.status, "The terminal is busy. Please wait.");
    EXPECT_TRUE(m.provider.pollActive()) << "the cutover's answer is still to come";
    EXPECT_TRUE(m.host.captions.empty()) << "no logon was taken";
}

// One final reply, read at the first tick, must clear the journal flag raised by the caller and
// stop the poll.
TEST(SerialMainMenu, VxLinkBalancesReadTheAnswer)
{
    SerialMenu m(PtyTerminal::Protocol::VxLink);
    m.select(kVxLink, m.terminal.devicePath());
    VxAnswers answers{{"00|APPROVED"}, {}};
    m.terminal.respond = [&](const QByteArray& p) { return answers(p); };
    ASSERT_TRUE(m.provider.SetVXLinkConfig());
    m.host.state.bJournal = true;
    m.provider.VXLinkCheckJournal();
    ASSERT_TRUE(m.until([&] { return m.terminal.requests.size() == 1; }));
    m.terminal.settle();
    m.tick(1500);
    EXPECT_EQ(m.host.status, "Settlement enquiry complete.");
    EXPECT_FALSE(m.host.state.bJournal);
    EXPECT_FALSE(m.provider.pollActive());
}

TEST(SerialMainMenu, SilentVxLinkTerminalGivesUpAfterFiftyTicks)
{
    SerialMenu m(PtyTerminal::Protocol::VxLink);
    m.select(kVxLink, m.terminal.devicePath());
    ASSERT_TRUE(m.provider.SetVXLinkConfig());
    m.provider.CreateVXLinkInit();
    // The logon and 49 status requests make the 50 requests counted below. The 50th tick, after 75
    // s on the fake clock, gives up.
    for (int k = 0; k < 49; ++k)
        m.ticks(1, 1500);
    EXPECT_TRUE(m.provider.pollActive());
    EXPECT_TRUE(m.until([&] { return m.terminal.requests.size() == 50; })) << "the logon and a status request each tick";
    m.ticks(1, 1500);
    EXPECT_EQ(m.host.status, "No response from terminal.  Check connections.");
    EXPECT_EQ(m.dialogs.beeps(), 1);
    EXPECT_FALSE(m.provider.pollActive());
}

} // namespace serial_main_menu_test
