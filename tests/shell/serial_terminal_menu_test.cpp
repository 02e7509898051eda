// The main menu with the lane's real EFTPOS provider and a serial terminal
// simulated on a pseudo-terminal pair: the start-up opens the terminal's
// port (or says it cannot), and "Logon to EFTPOS", "EFTPOS balances" and
// "Settlement cutover" reach the terminal over it.
#include "shell/forms/MainMenu.h"

#include "main_menu_fixture.h"
#include "payment/LaneEftposProvider.h"
#include "support/EftposSimulators.h"
#include "support/PtyTerminal.h"

#include <deque>
#include <functional>

namespace serial_terminal_menu_test {

using namespace brindle;
using namespace brindle::shell;
using brindle::testing::PtyTerminal;
using brindle::testing::twoWayMessage;
using brindle::testing::vxReply;

namespace {

// The exact text of the question that the scripted Yes below is given for, double space included.
const QString kWarning =
    QStringLiteral("Settlement cutovers can only be carried out once a day.  Confirm you wish to do so.");

// Members are destroyed in reverse order, so the form goes before the provider it uses, and the
// provider before the terminal at the other end of the port.
struct SerialMenuLane : brindle::testing::MainMenuLane {
    explicit SerialMenuLane(PtyTerminal::Protocol p) : MainMenuLane(false), terminal(p, data.root()) {}

    // Writes the company, settings and user rows before the form is built and activated. A failed
    // ASSERT returns from this helper only; the calling test carries on.
    void start(const QString& eftProv, const QString& ocxLoc)
    {
        setCompany("Corner Dairy");
        setSettings({.eftposOn = 1, .ocxLoc = ocxLoc, .eftProv = eftProv});
        data.insert("Vuxpword.DBF", {{"USERNO", "100"}, {"FNAME", "System"}, {"LNAME", "Administrator"},
                                     {"ACCESLEVEL", 1}, {"ACTIVE", true}});
        form = std::make_unique<TWZMainForm>(*paths, provider, runner, backup);
        form->FormActivate();
        ASSERT_TRUE(form->bTablesOpen);
    }
    // Runs a slot by name. The direct connection finishes the handler before the call returns, and
    // a name the form does not have makes it return false; settle then gives the terminal its
    // turn.
    void invoke(const char* handler)
    {
        ASSERT_TRUE(QMetaObject::invokeMethod(form.get(), handler, Qt::DirectConnection)) << handler;
        terminal.settle();
    }
    bool until(const std::function<bool()>& done) { return brindle::testing::pumpUntil(done); }

    PtyTerminal terminal;
    payment::LaneEftposProvider provider;
    std::unique_ptr<TWZMainForm> form;
};

} // namespace

TEST(SerialTerminalMenu, TwoWayStartUpLogonBalancesAndCutover)
{
    SerialMenuLane m(PtyTerminal::Protocol::TwoWay);
    // The request "I" gets the logon reply; the enquiry "P" and the cutover "S" both fall through
    // to the "S00" one. Each request is answered with two messages.
    m.terminal.respond = [](const QByteArray& r) -> QList<QByteArray> {
        if (r == "I")
            return {twoWayMessage("I00APPROVED"), twoWayMessage("DPAYMARK EFTPOS")};
        return {twoWayMessage("S00APPROVED"), twoWayMessage("DPAYMARK EFTPOS")};
    };
    m.start("TWOWAY1", m.terminal.devicePath());
    EXPECT_TRUE(m.form->bEftposOn) << "the terminal's port opened";
    EXPECT_TRUE(m.form->button(MenuButton::LogonToEftpos).visible);
    EXPECT_TRUE(m.form->button(MenuButton::CashRegister).enabled);

    m.invoke("Button2Click");
    EXPECT_TRUE(m.until([&] { return m.form->statusText() == "Connection to Paymark successful."; }));
    EXPECT_TRUE(m.form->bEftposOn);
    EXPECT_EQ(m.form->buttonCaption(MenuButton::EftposBalances), "Settlement Enq.");

    m.invoke("BitBtn10Click");
    EXPECT_TRUE(m.until([&] { return m.form->statusText() == "Settlement enquiry complete."; }));
    EXPECT_FALSE(m.form->bJournal);

    // Queued before the click, because the handler asks its question while invoke is still
    // running.
    m.dialogs.answer(platform::Answer::Yes, kWarning);
    m.invoke("Button1Click");
    // Three requests times two reply messages makes six acknowledgements, so the last reply is in
    // before the status is read.
    EXPECT_TRUE(m.until([&] { return m.terminal.acknowledgements == 6; }));
    EXPECT_EQ(m.form->statusText(), "Settlement - status -  APPROVED");
    EXPECT_EQ(m.terminal.requests, (QList<QByteArray>{"I", "P", "S"}));

    // The sale screen's tender opens the port itself: the menu lets go.
    m.invoke("SmthBtn5Click");
}

TEST(SerialTerminalMenu, VxLinkLogonThroughTheButton)
{
    SerialMenuLane m(PtyTerminal::Protocol::VxLink);
    // The first reply has an empty code and reads PROCESSING, the second has 00 and reads
    // APPROVED; once the queue is empty, replies go on approving.
    std::deque<QByteArray> codes = {"", "00"};
    m.terminal.respond = [&](const QByteArray& p) -> QList<QByteArray> {
        const QByteArray code = codes.empty() ? "00" : codes.front();
        if (!codes.empty())
            codes.pop_front();
        // Echoes the first two letters and the second comma field of the request: "LO,1,0" gives
        // "LO" and "1".
        return {vxReply(p.left(2), p.split(',').value(1), code, code.isEmpty() ? "PROCESSING" : "APPROVED")};
    };
    m.start("VXLink", m.terminal.devicePath());
    ASSERT_TRUE(m.form->bEftposOn);
    m.invoke("Button2Click");
    // Moves the clock on at most three times by 1500, stopping as soon as the logon succeeds, so a
    // logon that stays pending fails the check below and does not hang.
    for (int k = 0; k < 3 && m.form->statusText() != "Connection to Paymark successful."; ++k) {
        m.clock.advance(1500);
        m.terminal.settle();
    }
    EXPECT_EQ(m.form->statusText(), "Connection to Paymark successful.");
    EXPECT_EQ(m.form->buttonCaption(MenuButton::EftposBalances), "Terminal Admin.");
    EXPECT_EQ(m.terminal.requests.value(0), "LO,1,0");
}

TEST(SerialTerminalMenu, PortThatWillNotOpenLeavesTheLaneWithoutIntegratedEftpos)
{
    // The simulated terminal's protocol does not matter here, as the path given is not its own.
    for (const char* prov : {"TWOWAY", "Wolfstrike", "VXLink"}) {
        SCOPED_TRACE(prov);
        SerialMenuLane m(PtyTerminal::Protocol::TwoWay);
        m.start(prov, m.data.root() + "/ttyUSB9");   // no such port
        EXPECT_FALSE(m.form->bEftposOn) << "the sale screen gets the plain tender screen";
        EXPECT_EQ(m.form->statusText(), "Connection not possible.  Check connections.");
        EXPECT_EQ(m.dialogs.beeps(), 2);
        EXPECT_TRUE(m.form->button(MenuButton::CashRegister).enabled);
        EXPECT_TRUE(m.form->button(MenuButton::LogonToEftpos).visible);
    }
}

} // namespace serial_terminal_menu_test
