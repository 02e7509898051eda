// The counter session: start-up, cashier logon, lock, manager approval,
// new dockets and closing, driven through recording fakes.
#include "counter_fixture.h"
#include "pos/CounterAccess.h"
#include "pos/SaleRecords.h"
#include "platform/Printers.h"
#include "support/FakePrinters.h"

#include <QFile>
#include <gtest/gtest.h>

using namespace brindle;
using namespace brindle::pos;
using namespace brindle::testing;

namespace {

// Scripts a logon by number alone, then activates the session so that it runs its start-up.
// Settings, extra rows and files must be in the lane before this call. Callers declare the lane
// first, so the session is destroyed before the lane whose paths and fakes it was made with.
std::unique_ptr<CounterSession> loggedOn(CounterLane& lane, const QString& id = "101")
{
    lane.fakes.prompts.onLogon(typeCashier(id));
    auto counter = lane.session();
    counter->FormActivate();
    return counter;
}

} // namespace

TEST(CounterLogon, ByNumberOpensAFloatRowAndTheFirstDocket)
{
    CounterLane lane;
    // The last number used is 41, so the first docket must be 42, and its key joins the slip
    // number and the company as "42-1".
    lane.insert("StkCntrl.DBF", {{"COYCODE", 1}, {"LASTSLIPNO", 41.0}});
    auto counter = loggedOn(lane);

    EXPECT_TRUE(counter->bLoggedOn);
    EXPECT_TRUE(counter->panelsEnabled());
    EXPECT_EQ(counter->sCashier, "101");
    EXPECT_EQ(counter->sCashierName, "Cal");
    EXPECT_EQ(counter->iAccesslevel, 3);
    EXPECT_EQ(counter->dDiscLimit, 20);
    EXPECT_EQ(counter->dCurrSlipNo, 42);
    EXPECT_EQ(counter->lockCaption(), "Lock POS");
    EXPECT_EQ(counter->dueText(), "0.00");
    EXPECT_EQ(counter->title(), "Brindle Cash Register : Operator  Cal Cashier");
    EXPECT_EQ(lane.fakes.prompts.shown, QStringList{"logon: Cash Register logon: Enter cashier id."});

    const auto header = counter->records().header(42);
    ASSERT_TRUE(header.has_value());
    EXPECT_EQ(header->slipCoy, "42-1");
    EXPECT_EQ(header->cashier, "101");
    EXPECT_EQ(header->netAmt, 0);
    // The float is looked up by the fake clock's day, not the machine's date. Its 150 comes from
    // the FLOATAMT the lane writes into its settings row.
    const auto till = counter->records().currentFloat(lane.clock.today());
    ASSERT_TRUE(till.has_value());
    EXPECT_EQ(till->cashier, "101");
    EXPECT_EQ(till->cashFloat, 150);
    EXPECT_EQ(till->totInTill, 150);
    // The size is asserted before the row is indexed, so a missing row ends the test instead of
    // reading past the end.
    ASSERT_EQ(lane.securityLog().size(), 1u);
    EXPECT_EQ(lane.securityLog()[0].purpose, "Logging on to POS.");
    EXPECT_EQ(lane.securityLog()[0].userNo, 101);
    EXPECT_EQ(lane.securityLog()[0].fname, "Cal");
}

TEST(CounterLogon, TheIdIsLookedUpOnEveryChange)
{
    CounterLane lane;
    CounterUsers users(lane.dataDir);
    CashierLogon logon(users, false);
    // "10" begins all three user numbers of the lane but equals none of them, so a partial number
    // must not enable OK.
    logon.idChanged("10");
    EXPECT_FALSE(logon.okEnabled());
    EXPECT_EQ(logon.label, "This is not a correct user number.");
    logon.idChanged("102");
    EXPECT_TRUE(logon.okEnabled());
    EXPECT_EQ(logon.label, "Meg Manager");
    EXPECT_EQ(logon.iAccLevel, 2);
    logon.idChanged("");
    EXPECT_FALSE(logon.okEnabled());
}

// Mend: with password access on, the number alone no longer logs on (typing
// the administrator's number gave manager rights).
TEST(CounterLogon, PasswordAccessAsksForThePassword)
{
    CounterLane lane({{"SECON", 1}});
    CounterUsers users(lane.dataDir);
    // The logon is told directly to ask for a password; the SECON setting of the lane matters
    // further down, where the session has to pass it on.
    CashierLogon logon(users, true);
    EXPECT_TRUE(logon.asksPassword());
    logon.idChanged("100");
    ASSERT_TRUE(logon.okEnabled());
    EXPECT_FALSE(logon.logOn(""));
    // "till" is a real password, but Cal's, while the number typed is Ada's. The password has to
    // match the user chosen, not just some user.
    EXPECT_FALSE(logon.logOn("till"));
    EXPECT_EQ(logon.label, "That password is not correct.");
    EXPECT_FALSE(logon.bLoggedOn);
    EXPECT_TRUE(logon.logOn("boss"));
    // Every attempt leaves a row, the empty password included: two failures, then the logon.
    EXPECT_EQ(lane.purposes(), (QStringList{"Failed POS logon.", "Failed POS logon.", "Logging on to POS."}));

    // The session hands the setting to the logon.
    lane.fakes.prompts.onLogon([](CashierLogon& r, QString&) {
        // Expectations inside the script run while FormActivate is waiting for the logon, the
        // moment at which the session's own CashierLogon can be inspected.
        EXPECT_TRUE(r.asksPassword());
        r.idChanged("101");
        return r.logOn("till");
    });
    auto counter = lane.session();
    counter->FormActivate();
    EXPECT_TRUE(counter->bLoggedOn);
}

// Mend: inactive users and users whose password has expired are refused at
// the logon, the unlock and an approval.
TEST(CounterLogon, InactiveAndExpiredUsersAreRefusedEverywhere)
{
    CounterLane lane;
    // Both users have level 1 and a right password, so a refusal can come from nothing but the
    // inactive flag or the expiry date.
    lane.addUser("201", "Ina", "Gone", "pw", 1, 0, false);
    // The expiry date is today, which fixes the boundary: the password has already expired on that
    // day.
    lane.addUser("202", "Exa", "Past", "pw", 1, 0, true, lane.clock.today());
    CounterUsers users(lane.dataDir);
    struct Case { const char* number; const char* message; };
    const Case cases[] = {{"201", "Ina Gone is not an active user."},
                          {"202", "The password of Exa Past has expired."}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.number);
        CashierLogon logon(users, false);
        logon.idChanged(c.number);
        EXPECT_FALSE(logon.logOn());
        EXPECT_EQ(logon.label, c.message);
        // One check serves two dialogs: false is the unlock and true the manager's approval. The
        // flag also decides which failure text goes to the security log.
        for (bool manager : {false, true}) {
            SuspendCheck check(users, manager, "101");
            // Refused, not NotManager, even for the approval: the state of the user is judged
            // ahead of the access level, and iAccLevel stays 0 so no rights leak out of a failed
            // try.
            EXPECT_EQ(check.submit(c.number, "pw"), SuspendCheck::Result::Refused);
            EXPECT_EQ(check.label, c.message);
            EXPECT_EQ(check.iAccLevel, 0);
        }
    }
    // Two users with three refusals each give six rows, in the order logon, unlock, authorisation
    // for each user.
    EXPECT_EQ(lane.purposes(), (QStringList{"Failed POS logon.", "Failed POS unlock.", "Failed authorisation.",
                                            "Failed POS logon.", "Failed POS unlock.", "Failed authorisation."}));
}

TEST(CounterLogon, CancelledLogonLeavesTheCounterWaitingForLogOnToPos)
{
    CounterLane lane;
    // Returning false from the script stands for the cashier cancelling the logon.
    lane.fakes.prompts.onLogon([](CashierLogon&, QString&) { return false; });
    auto counter = lane.session();
    counter->FormActivate();
    EXPECT_FALSE(counter->bLoggedOn);
    EXPECT_FALSE(counter->panelsEnabled());
    EXPECT_EQ(counter->lockCaption(), "Log on to POS");
    EXPECT_EQ(lane.dialogs.texts(), QStringList{"Click 'Log on to POS' to activate Cash Register POS."});
    EXPECT_EQ(lane.dialogs.beeps(), 1);
    // Without a cashier no float row is opened, so the row inserted next becomes record 1.
    EXPECT_FALSE(counter->records().currentFloat(lane.clock.today()).has_value());

    // "Log on to POS" asks for number and password; an undeposited float
    // row of today that this lane opened is written over.
    lane.insert(kFloatTable, {{"COYCODE", 1}, {"CASHIER", "100"}, {"FLOATDATE", lane.clock.today()},
                              {"CASHFLOAT", 80.0}, {"LINKCODE", floatLaneMark(lane.programDir)}});
    lane.fakes.prompts.onSuspend(typeUser("102", "mgr"));
    // While nobody is logged on, SuspendFC acts as the logon instead of locking: it asks for
    // number and password, then opens the float and the docket.
    counter->SuspendFC();
    EXPECT_EQ(lane.fakes.prompts.shown.last(), "suspend: Cashier id and password required.");
    EXPECT_FALSE(lane.fakes.prompts.lastCancelVisible);
    EXPECT_TRUE(counter->panelsEnabled());
    EXPECT_EQ(counter->sCashier, "102");
    EXPECT_EQ(counter->dDiscLimit, 50);
    EXPECT_EQ(counter->title(), "Brindle Cash Register : Operator :  Meg Manager");
    const auto till = counter->records().currentFloat(lane.clock.today());
    // Still record 1, so the row was rewritten in place and not joined by a second one: the
    // cashier 100 becomes 102 and the 80.00 becomes the 150.00 of the settings.
    EXPECT_EQ(till->recNo, 1u);
    EXPECT_EQ(till->cashier, "102");
    EXPECT_EQ(till->cashFloat, 150);
    // The cancelled logon has left no row; it is not counted as a failed try.
    EXPECT_EQ(lane.purposes(), QStringList{"Unlocking POS."});
}

TEST(CounterLogon, ReceiptMessageIsOfferedWhenTheCompanyAsksForIt)
{
    CounterLane lane;
    data::Table t;
    // The lane's constructor has already written the company row, so it is edited rather than
    // inserted again. It is posted and closed before the session exists, as the session reads it
    // at start-up.
    t.open(lane.dataDir, "JXCntrl.DBF");
    t.first();
    t.edit();
    t.field("USEDITBL1").setInteger(1);
    t.post();
    t.close();
    // The second argument works both ways: it arrives holding the default text built from the
    // company's name, and what the script leaves in it becomes the session's message.
    lane.fakes.prompts.onLogon([](CashierLogon& r, QString& message) {
        message = "Merry Christmas";
        r.idChanged("101");
        return r.logOn();
    });
    auto counter = lane.session();
    counter->FormActivate();
    EXPECT_EQ(lane.fakes.prompts.offeredMessage, "Corner Shop thanks you, please call again.");
    EXPECT_EQ(counter->sMessage, "Merry Christmas");
}

// Mend: unlocking as another cashier takes that cashier's limit and rights.
TEST(CounterLock, UnlockingAsAnotherCashierTakesTheirRightsAndLimit)
{
    CounterLane lane;
    auto counter = loggedOn(lane);
    // Docket and float are noted before the lock, because changing the cashier must leave both as
    // they are; the sale day goes on under another name.
    const double docket = counter->dCurrSlipNo;
    const uint32_t till = counter->floatRecNo();
    lane.fakes.prompts.onSuspend(typeUser("102", "mgr"));
    counter->SuspendFC();
    EXPECT_EQ(lane.fakes.prompts.shown.last(), "suspend: Cash Register suspended.");
    EXPECT_FALSE(lane.fakes.prompts.lastCancelVisible) << "a locked screen cannot be cancelled";
    EXPECT_EQ(counter->sCashier, "102");
    EXPECT_EQ(counter->iAccesslevel, 2);
    EXPECT_EQ(counter->dDiscLimit, 50);
    EXPECT_EQ(counter->sCashierName, "Meg");
    EXPECT_EQ(counter->dCurrSlipNo, docket);
    EXPECT_EQ(counter->floatRecNo(), till);
    EXPECT_EQ(lane.purposes(), (QStringList{"Logging on to POS.", "Unlocking POS."}));
}

TEST(CounterLock, ADocketWithADueAmountCannotBeLocked)
{
    CounterLane lane;
    auto counter = loggedOn(lane);
    // The due text alone is set and no line is added, so the refusal goes by the displayed amount.
    counter->setDueText("12.50");
    counter->SuspendFC();
    EXPECT_EQ(lane.dialogs.texts(), QStringList{"Cannot lock Cash Register. Complete, or void, the sale first."});
    EXPECT_EQ(lane.dialogs.beeps(), 2);
    // The one prompt recorded is the logon from loggedOn, so SuspendFC has opened nothing.
    EXPECT_EQ(lane.fakes.prompts.shown.size(), 1) << "no lock dialog";
    // An empty text is a case of its own. "0.00" lets the lock go ahead, "12.50" refuses it with a
    // message, and an empty string opens no dialog.
    counter->setDueText("");
    counter->SuspendFC();
    EXPECT_EQ(lane.fakes.prompts.shown.size(), 1) << "an empty due amount does nothing";
}

// Mend: the password is checked on OK, each failure is logged, and after
// four failures no try is taken for a while.
TEST(CounterLock, FourWrongPasswordsMakeTheDialogWait)
{
    CounterLane lane;
    CounterUsers users(lane.dataDir);
    SuspendCheck lock(users, false);
    lock.userNumberLeft("101");
    EXPECT_EQ(lock.label, "Unlocking Kestrin as Cal Cashier");
    // A wrong password counts as a try however short it is. The four counted here are "ti", the
    // unknown number 999, "x" and "y".
    EXPECT_EQ(lock.submit("101", "ti"), SuspendCheck::Result::Refused) << "no check per keystroke";
    EXPECT_EQ(lock.submit("999", "till"), SuspendCheck::Result::Refused);
    EXPECT_EQ(lock.label, "That user number is not recognised.");
    EXPECT_EQ(lock.submit("101", "x"), SuspendCheck::Result::Refused);
    EXPECT_EQ(lock.submit("101", "y"), SuspendCheck::Result::Refused);
    // The right password is given, yet the answer is Waiting: during the wait the password does
    // not help.
    EXPECT_EQ(lock.submit("101", "till"), SuspendCheck::Result::Waiting);
    EXPECT_EQ(lock.label, "Too many wrong tries.  Try again in 30 seconds.");
    // The clock moves in milliseconds. 29 seconds is still inside the wait, and one more makes
    // exactly 30, when the next try is taken.
    lane.clock.advance(29'000);
    EXPECT_EQ(lock.submit("101", "till"), SuspendCheck::Result::Waiting);
    lane.clock.advance(1'000);
    EXPECT_EQ(lock.submit("101", "till"), SuspendCheck::Result::Accepted);
    EXPECT_EQ(lock.iAccLevel, 3);
    const auto log = lane.securityLog();
    // Four failures and one success: the two tries answered with Waiting add no row.
    ASSERT_EQ(log.size(), 5u);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(log[size_t(i)].purpose, "Failed POS unlock.");
    // The number is logged as it was typed, even though no such user exists.
    EXPECT_EQ(log[1].userNo, 999);
    EXPECT_EQ(log[4].purpose, "Unlocking POS.");
}

TEST(CounterApproval, OnlyCashiersOfLevelThreeAndFourAskAndOnlyWithAuthReqd)
{
    struct Case { int authReqd; const char* cashier; bool asks; };
    // Cal (101) has level 3, Meg (102) level 2 and Ada (100) level 1. The last row repeats Cal
    // with AUTHREQD off, showing that level alone does not bring up the question.
    const Case cases[] = {{1, "101", true}, {1, "102", false}, {1, "100", false}, {0, "101", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cashier);
        CounterLane lane({{"AUTHREQD", c.authReqd}});
        auto counter = loggedOn(lane, c.cashier);
        EXPECT_EQ(counter->needsManager(), c.asks);
    }
}

// Mend: rows written after an approval carry the cashier's number with the
// cashier's own names; the approval row carries the manager.
TEST(CounterApproval, ManagerApprovesAndLaterRowsStayTheCashiers)
{
    CounterLane lane({{"AUTHREQD", 1}});
    auto counter = loggedOn(lane);
    // The cashier's own number: recognised as the same cashier, refused.
    lane.fakes.prompts.onSuspend([](SuspendCheck& r) {
        r.userNumberLeft("101");
        EXPECT_EQ(r.label, "Selected cashier id is the same as Kestrin cashier.");
        // NotManager differs from Refused: the password is right, but level 3 is not enough to
        // approve. It is still logged as a failed authorisation.
        EXPECT_EQ(r.submit("101", "till"), SuspendCheck::Result::NotManager);
        EXPECT_EQ(r.label, "This staff member does not have manager's access.");
        return false;
    });
    // A dialog left without approval gives an empty optional, which callers must tell apart from a
    // level.
    EXPECT_FALSE(counter->authoriseManager("101").has_value());
    lane.fakes.prompts.onSuspend([](SuspendCheck& r) {
        r.userNumberLeft("102");
        EXPECT_EQ(r.label, "Manager recognised as Meg Manager");
        return r.submit("102", "mgr") == SuspendCheck::Result::Accepted;
    });
    // The value returned is the access level of the person who approved, 2 for Meg, not the
    // cashier's 3.
    EXPECT_EQ(counter->authoriseManager("101"), 2);
    EXPECT_EQ(lane.fakes.prompts.shown.last(), "suspend: Manager authorisation required.");
    // An approval may be called off, so its dialog shows Cancel; the lock uses the same dialog
    // with Cancel hidden.
    EXPECT_TRUE(lane.fakes.prompts.lastCancelVisible);
    EXPECT_EQ(counter->iAccesslevel, 3) << "the approval does not change the cashier";
    // Written after the approval on purpose: this row must take its number and names from the
    // cashier, although the manager was the last user checked.
    counter->UpdateSecLog(shell::SecLogPurpose::VoidingItem);

    const auto log = lane.securityLog();
    // The rows in order are the logon, Cal's failed approval, Meg's approval and the voided item.
    ASSERT_EQ(log.size(), 4u);
    EXPECT_EQ(log[1].purpose, "Failed authorisation.");
    EXPECT_EQ(log[2].purpose, "Authorising action.");
    EXPECT_EQ(log[2].userNo, 102);
    EXPECT_EQ(log[2].fname, "Meg");
    EXPECT_EQ(log[3].purpose, "Voiding item.");
    EXPECT_EQ(log[3].userNo, 101);
    EXPECT_EQ(log[3].fname, "Cal");
    EXPECT_EQ(log[3].lname, "Cashier");
}

// Mend: a docket whose header cannot be written stops with a message, and
// no line can be posted against it.
TEST(CounterDocket, AHeaderThatCannotBeWrittenStopsTheDocket)
{
    CounterLane lane;
    // The logon is cancelled first so that start-up succeeds with sound tables and no docket is
    // begun; the docket is then started by SuspendFC, after the table has been spoiled.
    lane.fakes.prompts.onLogon([](CashierLogon&, QString&) { return false; });
    auto counter = lane.session();
    counter->FormActivate();
    lane.dialogs.clearRecord();
    {
        // The inner block closes the file at its end, so the bad contents are on disk before the
        // counter tries to write a header.
        QFile header(lane.dataDir + "/CshSales.dbf");
        ASSERT_TRUE(header.open(QIODevice::WriteOnly | QIODevice::Truncate));
        header.write("not a table");
    }
    lane.fakes.prompts.onSuspend(typeUser("101", "till"));
    counter->SuspendFC();
    EXPECT_FALSE(counter->docketOpen());
    EXPECT_FALSE(counter->panelsEnabled());
    // The user and password were valid, but a counter without a docket must not look open, so the
    // logon is undone along with it.
    EXPECT_FALSE(counter->bLoggedOn);
    EXPECT_EQ(counter->lockCaption(), "Log on to POS");
    ASSERT_EQ(lane.dialogs.texts().size(), 1);
    EXPECT_TRUE(lane.dialogs.texts()[0].startsWith("A new docket could not be started"));
    EXPECT_TRUE(counter->lines().empty());
}

TEST(CounterDocket, DueAmountIsTheSumOfTheLinesAndGoesIntoTheHeader)
{
    CounterLane lane;
    auto counter = loggedOn(lane);
    // Two lines carrying GST and a GST-free one.
    for (auto [price, gst] : {std::pair{10.0, 10.0 * 15 / 115}, std::pair{1.15, 0.15}, std::pair{0.1, 0.0}}) {
        // The prices include GST at 15 %: 10.00 carries 10 * 15 / 115, about 1.304, and 1.15
        // carries 0.15, while the 0.10 line carries none.
        DocketLine line;
        line.coyCode = 1;
        line.slipNo = int(counter->dCurrSlipNo);
        line.slipCoy = docketKey(counter->dCurrSlipNo, 1);
        line.matCode = "X";
        line.netPrice = price;
        line.gstAmt = gst;
        // The line goes straight into the records, past the sale entry, so RefreshDueAmount has to
        // find it by the docket's number and key.
        counter->records().appendLine(line);
    }
    counter->RefreshDueAmount();
    EXPECT_EQ(counter->dueText(), "11.25");
    const auto header = counter->records().header(counter->dCurrSlipNo);
    // The lines carry about 1.454 of GST; taking 15/115 of the whole 11.25 would give about 1.467.
    // The gap is far wider than the tolerance, so the two ways cannot be confused.
    EXPECT_DOUBLE_EQ(header->netAmt, 11.25);
    // The docket's GST is that of its lines, not the content of the total.
    EXPECT_NEAR(header->gstAmt, 10.0 * 15 / 115 + 0.15, 1e-9);
}

TEST(CounterStartUp, InterruptedDocketsAreCountedAfterTheLogon)
{
    CounterLane lane;
    // These three have an amount and nothing tendered, which makes them interrupted. The fourth
    // has 5.00 of 20.00 tendered and counts as partially complete, not in both groups.
    for (double slip : {1.0, 2.0, 3.0})
        lane.insert(kDocketHeaderTable, {{"COYCODE", 1}, {"SLIPNO", slip}, {"NETAMT", 5.0}});
    lane.insert(kDocketHeaderTable,
                {{"COYCODE", 1}, {"SLIPNO", 4.0}, {"NETAMT", 20.0}, {"TENDERED", 5.0}, {"SALETYPE", "EFTPOS"}});
    auto counter = loggedOn(lane);
    EXPECT_EQ(lane.dialogs.texts(), (QStringList{"3 sale(s) were interrupted.  Please review and complete.",
                                                 "1 sale(s) are partially complete.  Please review and complete."}));
    EXPECT_EQ(lane.dialogs.beeps(), 2);
    // FormActivate can run again whenever the screen regains focus, so the start-up work must
    // happen once per session.
    counter->FormActivate();
    EXPECT_EQ(lane.dialogs.texts().size(), 2) << "a later activation repeats nothing";
}

TEST(CounterStartUp, AMissingTableStopsTheStartUp)
{
    // The table is left out of the data folder altogether. No logon is scripted, as start-up has
    // to stop before asking for one.
    CounterLane lane({}, {"StkLine.dbf"});
    auto counter = lane.session();
    counter->FormActivate();
    EXPECT_EQ(lane.dialogs.texts(), QStringList{"Could not open all tables."});
    EXPECT_FALSE(counter->bTablesOpen);
    EXPECT_FALSE(counter->bLoggedOn);
}

TEST(CounterStartUp, SettingsCompanyAndCountryAreRead)
{
    CounterLane lane({{"AUTODEF", 0}, {"MARKUP", 1.5}, {"RECEIPT80", 1}, {"STORESALE", 1},
                      {"SALESTART", QDate(2024, 3, 1)}, {"SALESTOP", QDate(2024, 3, 15)}, {"SALEPERC", 10.0}});
    QFile ini(lane.dataDir + "/IntSettings.ini");
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
    ini.write("[Country]\nCountry=Fiji\n");
    // Closed before the session is made, so the text is on disk when the country is read at
    // start-up.
    ini.close();
    auto counter = loggedOn(lane);
    // The flag is the reverse of the column: AUTODEF 0 turns bManDef on.
    EXPECT_TRUE(counter->settings.bManDef);
    EXPECT_FALSE(counter->settings.bUseSLBtns) << "only MARKUP 1.0 switches the buttons on";
    EXPECT_TRUE(counter->settings.bPrint60);
    EXPECT_TRUE(counter->settings.bStoreSaleOn) << "the last day of the sale is still on";
    EXPECT_EQ(counter->settings.dStoreDisc, 10);
    EXPECT_EQ(counter->country(), CashCountry::Fiji);
    EXPECT_TRUE(counter->bGSTEnabled);
    EXPECT_EQ(counter->dGSTPercent, 15);
    EXPECT_EQ(counter->sBusName, "Corner Shop");
    EXPECT_TRUE(counter->title().endsWith("Cal Cashier Store sale in currently on."));
}

TEST(CounterPoleDisplay, ClaimedAtLogonAndReleasedAtClose)
{
    CounterLane lane;
    auto counter = loggedOn(lane);
    EXPECT_TRUE(counter->bLineDispOk);
    // The order matters as much as the calls: the display is opened, claimed and enabled before it
    // is checked, and text is sent last, after a clear.
    EXPECT_EQ(lane.fakes.display.calls,
              (QStringList{"open LineDisplay", "claim 100", "enabled 1", "health 1", "clear",
                           "text 0,0 Corner Shop", "text 1,0 Welcome"}));
    // The start-up calls are dropped so that the next check sees what closing does: clear the text
    // while the display is still claimed, then release it.
    lane.fakes.display.calls.clear();
    counter->FormClose();
    EXPECT_EQ(lane.fakes.display.calls, (QStringList{"clear", "release"}));
}

TEST(CounterClose, EmptyDocketAndUnusedFloatAreRemovedAndTheCashierLogsOff)
{
    CounterLane lane;
    auto counter = loggedOn(lane);
    // The number is read before closing, since the test needs it afterwards to look for the
    // deleted header.
    const double slip = counter->dCurrSlipNo;
    counter->FormClose();
    EXPECT_FALSE(counter->records().header(slip).has_value());
    EXPECT_FALSE(counter->records().currentFloat(lane.clock.today()).has_value());
    EXPECT_EQ(lane.purposes(), (QStringList{"Logging on to POS.", "Logged off"}));
    EXPECT_EQ(lane.securityLog()[1].userNo, 101);
}

TEST(CounterStartUp, TheReceiptPrinterBecomesTheCurrentPrinter)
{
    // The last three columns are the expected receipt index, kitchen index and current printer. A
    // name that is not installed gives -1.
    struct Case { const char* receipt; const char* kitchen; int receiptIdx; int kitchenIdx; int current; };
    const Case cases[] = {
        {"Kitchen", "", 1, 1, 1},
        {"Receipt", "Kitchen", 0, 1, 0},
        {"Gone", "", -1, -1, -1},
        {"", "Kitchen", -1, 1, 2},   // no receipt printer: the current printer is left alone
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.receipt);
        ScopedFakePrinters printers;
        // Starting from 2, an index no receipt printer in the cases has, shows whether the choice
        // was made. An unknown name such as "Gone" moves the current printer to -1, while an empty
        // name leaves it at 2.
        platform::Printers::instance().setCurrentIndex(2);
        CounterLane lane(Values{{"RECEIPTPRN", QString(c.receipt)}, {"KITCHPRN", QString(c.kitchen)}});
        auto counter = loggedOn(lane);
        EXPECT_EQ(counter->iReceiptIdx, c.receiptIdx);
        EXPECT_EQ(counter->iKitchenIdx, c.kitchenIdx);
        EXPECT_EQ(platform::Printers::instance().currentIndex(), c.current);
    }
}

TEST(CounterStartUp, StockLineButtonsAreReadOnlyWhenMarkupIsOne)
{
    for (double markup : {1.0, 1.5, 0.0}) {
        SCOPED_TRACE(markup);
        CounterLane lane(Values{{"MARKUP", markup}});
        // The lane's own folder does not include this table, so it is created here. It gets a row
        // for every markup, which means an empty button list comes from the setting and not from
        // missing data.
        data::createCatalogueTable(lane.dataDir, *data::schema::findTable("HospBtn.dbf"), false);
        lane.insert(kStockLineButtonTable, {{"COYCODE", 1}, {"STKLINE", "FOOD"}, {"MENUID", "0"}});
        auto counter = loggedOn(lane);
        EXPECT_EQ(counter->settings.bUseSLBtns, markup == 1.0);
        EXPECT_EQ(counter->stockLineButtons.size(), markup == 1.0 ? 1u : 0u);
    }
}

// Mend: the lock never comes back to an unlocked screen without a valid user.
TEST(CounterLock, ALockLeftWithoutAValidUserKeepsTheCounterShut)
{
    CounterLane lane;
    auto counter = loggedOn(lane);
    const double first = counter->dCurrSlipNo;
    // The password is wrong, so the dialog ends without an accepted user, and the counter must
    // treat that as logged off rather than as unlocked.
    lane.fakes.prompts.onSuspend(typeUser("101", "wrong"));
    counter->SuspendFC();
    EXPECT_FALSE(counter->bLoggedOn);
    EXPECT_FALSE(counter->panelsEnabled());
    EXPECT_EQ(counter->lockCaption(), "Log on to POS");
    lane.fakes.prompts.onSuspend(typeUser("101", "till"));
    counter->SuspendFC();
    EXPECT_TRUE(counter->panelsEnabled());
    // Coming back this way is a new logon, so a new docket is started. After an ordinary unlock
    // the docket number stays the same.
    EXPECT_NE(counter->dCurrSlipNo, first);
    EXPECT_FALSE(counter->records().header(first).has_value()) << "the empty docket is not left behind";
}

TEST(CounterMoney, ChangeIsRoundedAgainstTheDueAmountByTheLanesCountry)
{
    CounterLane lane;
    auto counter = loggedOn(lane);
    counter->setDueText("12.35");
    // Exact change is 20.00 - 12.35 = 7.65. The first rounding gives 7.60, and the Fiji one keeps
    // 7.65.
    EXPECT_DOUBLE_EQ(counter->RoundChange(20.0), 7.6);
    EXPECT_DOUBLE_EQ(counter->RoundFijiChange(20.0), 7.65);
    EXPECT_DOUBLE_EQ(counter->changeFor(20.0), 7.6) << "no IntSettings.ini: New Zealand";
    // 12.00 is less than the 12.35 due, so the change is 0 and not a negative amount.
    EXPECT_EQ(counter->RoundChange(12.0), 0);
    // changeFor chooses the rounding from sCountry at the time of the call, so changing it takes
    // effect without a new session.
    counter->sCountry = "Fiji";
    EXPECT_DOUBLE_EQ(counter->changeFor(20.0), 7.65);
    // A refund is negative and is rounded on its size: 12.96 goes to 13.00 and the sign is kept.
    EXPECT_DOUBLE_EQ(CounterSession::SetRefundRounding(-12.96), -13.0);
    // The amount passed in already includes the tax: 115.00 * 15 / 115 = 15.00, not 15 % added on
    // top.
    EXPECT_NEAR(counter->CalcGST(115.0), 15.0, 1e-9);
}
