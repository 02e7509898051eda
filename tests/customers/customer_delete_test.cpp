/*
 * Checks customer deletion on real table files at three levels: the question whether a delete is
 * refused, the plan, journal and run functions called directly, and the maintenance screen's model
 * with scripted answers to its dialogs. The tests fill a data folder, act through a
 * CustomerContext opened on it, and count rows afterwards. A direct run takes the stored header,
 * makes a plan from it, and hands plan and journal to runDelete; packing comes after that. The
 * last two tests cover the screen's delete button, list order and quick searches.
 */
#include "customers/CustomerContext.h"
#include "customers/CustomerDelete.h"
#include "customers/CustomerMaintenance.h"
#include "customer_fixture.h"
#include "support/ScriptedDialogs.h"

#include "data/DataError.h"
#include "data/LaneProcesses.h"
#include "data/dbf/TableImpl.h"

#include <QFile>
#include <QProcess>

#include <gtest/gtest.h>

#include <csignal>

using namespace brindle;
using namespace brindle::customers;
using brindle::testing::CustomerFolder;
using brindle::testing::ScriptedDialogs;
using platform::Answer;

namespace {

// A customer SMITH of company 1 with a row in every ledger table, and a
// customer SMITHS whose rows must all stay.
struct LedgerFolder : CustomerFolder {
    // The base makes every table but those in leaveOut, and the body tests the same list before it
    // fills an optional ledger. That test minds letter case, so a ledger must be named as it is
    // spelled here, "MatLedg.dbf" for one. Timcode.DBF gets no rows and needs no test.
    explicit LedgerFolder(QStringList leaveOut = {}) : CustomerFolder(leaveOut)
    {
        customer("SMITH", 1, "John", "Smith");
        // SMITHS begins with SMITH, so a match on only the start of a code would take rows of both
        // customers and fail the tests that count what is left.
        customer("SMITHS", 1, "Jane", "Smiths");
        for (const char* code : {"SMITH", "SMITHS"}) {
            const QString key = customers::clientKey(code, 1);
            contact(code, 1, "A1", "Jones");
            for (const char* t : {"Writeoff.DBF", "Debtors.DBF"})
                data.insert(t, {{"COYCODE", "1"}, {"CLICODE", code}, {"CLIENTCOY", key}});
            // DEPOSITED 0 here, and BILLED 1 and MATBILLED 1 below, are the values that do not
            // block a delete. A test that wants a refusal adds a row with the opposite value.
            data.insert("Tranjou.DBF", {{"COYCODE", "1"}, {"CLICODE", code}, {"CLIENTCOY", key}, {"DEPOSITED", 0}});
            // Invoice lines carry no CLIENTCOY. They hang on their invoice through INVCLICOY,
            // "INV7-SMITH-1" for SMITH, and can be found only by way of it.
            data.insert("JXInvoice.DBF", {{"COYCODE", "1"}, {"CLIENTCOY", key}, {"INVCLICOY", QString("INV7-") + key}});
            data.insert("InvDetail.DBF", {{"INVCLICOY", QString("INV7-") + key}, {"NETAMT", 10.0}});
            data.insert("InvDetail.DBF", {{"INVCLICOY", QString("INV7-") + key}, {"NETAMT", 20.0}});
            // These rows name the customer by CLIENTCODE alone. A full delete empties CLIENTCODE
            // and CLIJOBNO and keeps the row.
            data.insert("JXActTr.DBF", {{"COYCODE", 1}, {"CLIENTCODE", code}, {"CLIJOBNO", "J1"}, {"REF", "keep"}});
            data.insert("cliJobs.DBF", {{"COYCODE", "1"}, {"CLICODE", code}, {"CLIENTCOY", key}, {"JOBNO", "1"}});
            for (const char* t : {"Tsledger.DBF", "PLTLedger.dbf"})
                if (!leaveOut.contains(t))
                    data.insert(t, {{"COYCODE", "1"}, {"CLICODE", code}, {"CLIENTCOY", key}, {"BILLED", 1}});
            if (!leaveOut.contains("MatLedg.dbf"))
                data.insert("MatLedg.dbf", {{"COYCODE", "1"}, {"CLICODE", code}, {"CLIENTCOY", key}, {"MATBILLED", 1}});
        }
        // The one account row of company 1. With it deleted, keepsLedgerAccounts() is false and
        // the journal transactions keep their customer code.
        data.insert("JXAccDet.DBF", {{"COYCODE", "1"}});
    }

    // Takes away the invoice headers but not their lines, so both INV7 lines of the customer stay
    // in InvDetail.DBF without an invoice. The line counts in the tests below include them.
    void withoutInvoicesAndDebts(const QString& key)
    {
        // The mended checks refuse a customer with invoices or debts: the
        // cascade tests take them away first, as the accounting product
        // does once they are settled.
        for (const char* t : {"JXInvoice.DBF", "Debtors.DBF"}) {
            data::Table tb;
            tb.open(path(), t);
            // The qualifier is needed: inside this struct plain keyRows is the fixture's member,
            // which returns a count and not record numbers.
            for (uint32_t r : customers::keyRows(tb, "CLIENTCOY", key)) {
                tb.goTo(r);
                tb.deleteRecord();
            }
        }
    }

    // Counts the rows of all customers, for tables such as InvDetail.DBF where the fixture's
    // keyRows has no CLIENTCOY to go by.
    int liveRows(const QString& table) const
    {
        data::Table t;
        t.open(path(), table);
        int n = 0;
        for (t.first(); !t.eof(); t.next())
            ++n;
        return n;
    }
};

// In each of these tables a new LedgerFolder holds exactly one row per customer, which is why the
// tests can expect 1 before a delete and 0 after it. JXInvoice.DBF and Debtors.DBF are not listed
// because most tests empty them for SMITH beforehand.
const char* kEveryKeyTable[] = {"Clients.DBF", "Cliwip.DBF", "Cliledg.DBF", "Contacts.DBF", "Writeoff.DBF",
                                "Tranjou.DBF", "cliJobs.DBF", "Tsledger.DBF", "MatLedg.dbf", "PLTLedger.dbf"};

} // namespace

// Each case adds at most one row to a customer who could otherwise be deleted, so a refusal can
// have only that row as its cause.
TEST(CustomerDelete, RefusedWithUnbilledWorkBankedPaymentsInvoicesOrDebts)
{
    struct Case {
        const char* name;
        std::function<void(LedgerFolder&)> make;
        bool refused;
    } cases[] = {
        {"all settled", [](LedgerFolder&) {}, false},
        {"unbilled materials row", [](LedgerFolder& f) {
             // The added rows have no CLICODE, so the check has to find them by CLIENTCOY.
             f.data.insert("MatLedg.dbf", {{"COYCODE", "1"}, {"CLIENTCOY", "SMITH-1"}, {"MATBILLED", 0}});
         }, true},
        {"unbilled timesheet row", [](LedgerFolder& f) {
             f.data.insert("Tsledger.DBF", {{"COYCODE", "1"}, {"CLIENTCOY", "SMITH-1"}, {"BILLED", 0}});
         }, true},
        {"banked payment", [](LedgerFolder& f) {
             f.data.insert("Tranjou.DBF", {{"COYCODE", "1"}, {"CLIENTCOY", "SMITH-1"}, {"DEPOSITED", 1}});
         }, true},
        // Regression: invoices and debts were deleted with the customer.
        {"invoice", [](LedgerFolder& f) {
             f.data.insert("JXInvoice.DBF", {{"COYCODE", "1"}, {"CLIENTCOY", "SMITH-1"}});
         }, true},
        {"debt", [](LedgerFolder& f) {
             // Neither this row nor the invoice above has an amount: that the row exists is enough
             // for a refusal.
             f.data.insert("Debtors.DBF", {{"COYCODE", "1"}, {"CLIENTCOY", "SMITH-1"}});
         }, true},
        {"unbilled row of another customer", [](LedgerFolder& f) {
             f.data.insert("MatLedg.dbf", {{"COYCODE", "1"}, {"CLIENTCOY", "SMITHS-1"}, {"MATBILLED", 0}});
         }, false},
    };
    for (const Case& c : cases) {
        // A new folder for every case keeps the blocking row of one case out of the next.
        LedgerFolder f({"Timcode.DBF"});   // refused without the jobs module too
        f.withoutInvoicesAndDebts("SMITH-1");
        c.make(f);
        CustomerContext ctx(f.path(), 1);
        EXPECT_EQ(deleteRefused(ctx, "SMITH-1"), c.refused) << c.name;
    }
}

TEST(CustomerDelete, RefusalSaysSoAndDeletesNothing)
{
    // The folder keeps the invoice and the debt its constructor wrote, so SMITH is refused without
    // any further row. No answer is scripted, as the refusal comes before the question.
    LedgerFolder f;
    ScriptedDialogs dialogs;
    CustomerContext ctx(f.path(), 1);
    CustomerMaintenance m(ctx);
    m.activate("SMITH");
    ASSERT_EQ(m.selected()->cliCode, "SMITH");
    EXPECT_FALSE(m.DeleteClient());
    EXPECT_EQ(dialogs.texts(), QStringList{"Cannot delete the customer. They have invoices, or deposited payments."});
    EXPECT_EQ(dialogs.beeps(), 1);
    for (const char* t : kEveryKeyTable)
        EXPECT_EQ(f.keyRows(t, "SMITH-1"), 1) << t;
}

// Regression: the refusal was looked at only before "Confirm deletion": an
// invoice another lane recorded while the question was open was deleted
// with the customer.
TEST(CustomerDelete, LooksAgainAfterTheQuestion)
{
    LedgerFolder f;
    // Without this the first look would refuse already and the question would never be put.
    f.withoutInvoicesAndDebts("SMITH-1");
    ScriptedDialogs dialogs;
    // The insert runs while the question is open and Yes is given after it, so the row lands
    // between the first look and the delete.
    dialogs.answerAfter(
        [&f] {
            EXPECT_EQ(brindle::testing::inAnotherLane([&f] {
                          f.data.insert("JXInvoice.DBF", {{"COYCODE", "1"}, {"CLIENTCOY", "SMITH-1"},
                                                          {"INVCLICOY", "INV8-SMITH-1"}});
                      }),
                      "done");
        },
        Answer::Yes, "Confirm deletion of client John  Smith");
    CustomerContext ctx(f.path(), 1);
    CustomerMaintenance m(ctx);
    m.activate("SMITH");
    EXPECT_FALSE(m.DeleteClient());
    EXPECT_EQ(dialogs.texts().last(), "Cannot delete the customer. They have invoices, or deposited payments.");
    EXPECT_EQ(f.keyRows("Clients.DBF", "SMITH-1"), 1);
    EXPECT_EQ(f.keyRows("JXInvoice.DBF", "SMITH-1"), 1) << "the new invoice stays";
}

TEST(CustomerDelete, FullDeleteRemovesEveryRowOfTheCustomerOnly)
{
    LedgerFolder f;
    f.withoutInvoicesAndDebts("SMITH-1");
    // This invoice belongs to OTHER-1 although its INVCLICOY contains SMITH-1. Its two lines must
    // stay, which shows that lines are chosen through invoices matched by CLIENTCOY and not by the
    // text of their own key.
    f.data.insert("JXInvoice.DBF", {{"COYCODE", "1"}, {"CLIENTCOY", "OTHER-1"}, {"INVCLICOY", "INV7-SMITH-1"}});
    ScriptedDialogs dialogs;
    dialogs.answer(Answer::Yes, "Confirm deletion of client John  Smith");
    CustomerContext ctx(f.path(), 1);
    CustomerMaintenance m(ctx);
    m.activate("SMITH");
    ASSERT_TRUE(m.DeleteClient());
    EXPECT_EQ(dialogs.texts().last(), "Customer deleted.");
    for (const char* t : kEveryKeyTable) {
        EXPECT_EQ(f.keyRows(t, "SMITH-1"), 0) << t;
        EXPECT_EQ(f.keyRows(t, "SMITHS-1"), 1) << t;
    }
    // The journal rows stay, with the code and job cleared.
    EXPECT_EQ(f.liveRows("JXActTr.DBF"), 2);
    // The journal serves only to resume, so a delete that completes leaves no file of it.
    EXPECT_FALSE(QFile::exists(DeleteJournal(f.path(), "SMITH-1").path()));

    // Another reader agrees, and the accounting product's columns of the
    // other customer's ledger row are as they were.
    const QString script = R"(
import sys, dbfread
d = sys.argv[1]
def rows(name):
    return [r for r in dbfread.DBF(d + '/' + name, ignore_missing_memofile=True)]
print(sorted(r['CLIENTCOY'] for r in rows('Clients.DBF')))
print([(r['CLIENTCOY'], r['CREDITLIM'], r['TERMS']) for r in rows('Cliledg.DBF')])
print(sorted((r['CLIENTCODE'], r['CLIJOBNO']) for r in rows('JXActTr.DBF')))
print(sorted(r['NETAMT'] for r in rows('InvDetail.DBF')))
)";
    // Needs Python with the dbfread module at this path. If the script fails, its output differs
    // from the expected text and its error output is printed with the failure.
    QProcess py;
    py.start("/usr/bin/python3", {"-c", script, f.path()});
    ASSERT_TRUE(py.waitForFinished(30000));
    // Two journal rows are left, SMITH's with both columns empty. All four invoice lines are left
    // too, 10 and 20 for each customer.
    EXPECT_EQ(QString::fromUtf8(py.readAllStandardOutput()),
              "['SMITHS-1']\n[('SMITHS-1', 500.0, '20th month')]\n[('', ''), ('SMITHS', 'J1')]\n[10.0, 10.0, 20.0, 20.0]\n")
        << py.readAllStandardError().toStdString();
}

TEST(CustomerDelete, InvoiceLinesGoWithTheirInvoice)
{
    LedgerFolder f;
    f.withoutInvoicesAndDebts("SMITH-1");
    CustomerContext ctx(f.path(), 1);
    // An invoice that arrives after the checks still goes with its lines.
    f.data.insert("JXInvoice.DBF", {{"COYCODE", "1"}, {"CLIENTCOY", "SMITH-1"}, {"INVCLICOY", "INV9-SMITH-1"}});
    // Four lines were there already, two for each customer, so this makes five and the run must
    // bring them back to four.
    f.data.insert("InvDetail.DBF", {{"INVCLICOY", "INV9-SMITH-1"}, {"NETAMT", 5.0}});
    DeleteJournal journal(f.path(), "SMITH-1");
    ASSERT_TRUE(journal.acquire());
    // Going straight to the plan passes by deleteRefused, so the run meets an invoice that the
    // screen would have stopped at. The customer must exist, as the result of readCustomer is used
    // unchecked.
    DeletePlan plan = planDelete(ctx, readCustomer(f.path(), "SMITH-1")->header);
    ASSERT_TRUE(runDelete(f.path(), plan, journal).complete);
    EXPECT_EQ(f.liveRows("InvDetail.DBF"), 4);   // INV9's line went; the others have no invoice of SMITH's
    EXPECT_EQ(f.liveRows("JXInvoice.DBF"), 1);
}

TEST(CustomerDelete, StepThatFailsNamesItsTableAndTheNextAttemptFinishes)
{
    LedgerFolder f;
    f.withoutInvoicesAndDebts("SMITH-1");
    ScriptedDialogs dialogs;
    CustomerContext ctx(f.path(), 1);
    CustomerMaintenance m(ctx);
    m.activate("SMITH");
    // The hook is called with each step before that step touches its table, so throwing here acts
    // as a lock met at Contacts. DeleteClient turns the exception into a message and returns
    // false.
    m.beforeDeleteStep = [](DeleteStep s) {
        if (s == DeleteStep::Contacts)
            throw data::DataError("Record 1 of table Contacts is locked by another user.");
    };
    dialogs.answer(Answer::Yes);
    EXPECT_FALSE(m.DeleteClient());
    ASSERT_FALSE(dialogs.texts().isEmpty());
    EXPECT_TRUE(dialogs.texts().last().startsWith("Could not delete all customer records!\nContacts.DBF"))
        << dialogs.texts().last().toStdString();
    // Everything before the failed step is gone; the header is still there.
    EXPECT_EQ(f.keyRows("Tranjou.DBF", "SMITH-1"), 0);
    EXPECT_EQ(f.keyRows("Contacts.DBF", "SMITH-1"), 1);
    // The header has to outlast a failed run: the second attempt selects SMITH from the list
    // again, and the list is read from the headers.
    EXPECT_EQ(f.keyRows("Clients.DBF", "SMITH-1"), 1);
    EXPECT_EQ(f.keyRows("Cliledg.DBF", "SMITH-1"), 1);
    DeleteJournal journal(f.path(), "SMITH-1");
    ASSERT_TRUE(journal.exists());
    const auto left = journal.read();
    ASSERT_TRUE(left.has_value());
    // The journal marks each step as it finishes. After a stop at Contacts the first is done and
    // the last is not.
    EXPECT_TRUE(left->steps.front().done);
    EXPECT_FALSE(left->steps.back().done);

    // Another lane adds a contact meanwhile; the second run takes it too.
    f.contact("SMITH", 1, "B2", "Late");
    // Left in place, the hook would stop the second run at the same step.
    m.beforeDeleteStep = nullptr;
    m.activate("SMITH");
    dialogs.answer(Answer::Yes);
    EXPECT_TRUE(m.DeleteClient());
    for (const char* t : kEveryKeyTable)
        EXPECT_EQ(f.keyRows(t, "SMITH-1"), 0) << t;
    EXPECT_FALSE(journal.exists());
}

// A delete cut short by a killed lane part way through a ledger of more
// rows than one batch holds is finished by the next attempt from its
// journal: every row of the customer goes, every row of the other stays.
TEST(CustomerDelete, ADeleteKilledPartWayIsFinishedFromItsJournal)
{
    LedgerFolder f;
    f.withoutInvoicesAndDebts("SMITH-1");
    // With the row from the constructor each customer has 701 timesheet rows, and the two
    // customers' rows alternate in the table.
    constexpr int kMore = 700;
    for (int i = 0; i < kMore; ++i)
        for (const char* code : {"SMITH", "SMITHS"})
            f.data.insert("Tsledger.DBF",
                          {{"COYCODE", "1"}, {"CLICODE", code}, {"CLIENTCOY", customers::clientKey(code, 1)}, {"BILLED", 1}});
    const QString dir = f.path();
    brindle::testing::Signal cut;
    const pid_t lane = brindle::testing::startLane([&] {
        int written = 0;
        data::Table::Impl::afterRecordWritten = [&](uint32_t) {
            // SMITH has at most ten rows to write outside Tsledger.DBF, so by the 300th write at
            // least 290 fall in that ledger, fewer than its 701. The cut therefore lands in the
            // middle of it.
            if (++written == 300) {
                cut.send();
                // pause() returns when a handled signal arrives, so the loop keeps the lane still
                // until it is killed.
                for (;;)
                    pause();   // killed here, the ledger part way
            }
        };
        CustomerContext ctx(dir, 1);
        DeletePlan plan = planDelete(ctx, readCustomer(dir, "SMITH-1")->header);
        DeleteJournal journal(dir, "SMITH-1");
        // Both return values mean the lane ended by itself, and either would fail the check for
        // "killed by signal 9" below.
        if (!journal.acquire())
            return 1;
        runDelete(dir, plan, journal);
        return 2;
    });
    ASSERT_TRUE(cut.wait());
    ::kill(lane, SIGKILL);
    // This result is known only once the process has ended, so the counts that follow read tables
    // the lane no longer writes.
    EXPECT_EQ(brindle::testing::laneResult(lane), "killed by signal 9");
    const int left = f.keyRows("Tsledger.DBF", "SMITH-1");
    EXPECT_GT(left, 0);
    EXPECT_LT(left, kMore + 1);
    EXPECT_EQ(f.keyRows("Clients.DBF", "SMITH-1"), 1) << "the header goes last";

    DeleteJournal again(dir, "SMITH-1");
    // The killed lane never gave its journal up, and still the next one must be able to take it.
    ASSERT_TRUE(again.acquire());
    // The plan comes from the journal and is not made anew, so this checks that what the first
    // lane stored is enough to finish.
    std::optional<DeletePlan> plan = again.read();
    ASSERT_TRUE(plan);
    ASSERT_TRUE(runDelete(dir, *plan, again).complete);
    for (const char* t : kEveryKeyTable) {
        EXPECT_EQ(f.keyRows(t, "SMITH-1"), 0) << t;
        EXPECT_EQ(f.keyRows(t, "SMITHS-1"), QString(t) == "Tsledger.DBF" ? kMore + 1 : 1) << t;
    }
}

// Both journals live in one process here, so the claim has to hold between two objects as well as
// between two lanes. Removing the first lets the second in.
TEST(CustomerDelete, OneLaneAtATimeRunsACustomersJournal)
{
    LedgerFolder f;
    DeleteJournal first(f.path(), "SMITH-1");
    ASSERT_TRUE(first.acquire());
    DeleteJournal second(f.path(), "SMITH-1");
    EXPECT_FALSE(second.acquire());
    first.remove();
    EXPECT_TRUE(second.acquire());
}

TEST(CustomerDelete, WithoutTheJobsModuleOrOptionalLedgersOrAccountsTheRestStillGoes)
{
    LedgerFolder f({"Timcode.DBF", "Tsledger.DBF", "MatLedg.dbf"});
    // The file becomes PLTLEDGER.dbf, so the delete must find the ledger by name whatever its
    // letter case.
    f.renameTable("PLTLedger.dbf", "PLTLEDGER");
    f.withoutInvoicesAndDebts("SMITH-1");
    {
        // The block closes the table again before the context is opened.
        data::Table acc;
        acc.open(f.path(), "JXAccDet.DBF");
        acc.first();
        acc.deleteRecord();
    }
    CustomerContext ctx(f.path(), 1);
    EXPECT_FALSE(ctx.hasJobs());
    EXPECT_FALSE(ctx.keepsLedgerAccounts());
    DeletePlan plan = planDelete(ctx, readCustomer(f.path(), "SMITH-1")->header);
    DeleteJournal journal(f.path(), "SMITH-1");
    ASSERT_TRUE(runDelete(f.path(), plan, journal).complete);
    // Tsledger.DBF and MatLedg.dbf were never made and cliJobs.DBF keeps its row, so the shared
    // list of tables cannot be used here.
    for (const char* t : {"Clients.DBF", "Cliwip.DBF", "Cliledg.DBF", "Contacts.DBF", "Writeoff.DBF", "Tranjou.DBF",
                          "PLTLEDGER.dbf"})
        EXPECT_EQ(f.keyRows(t, "SMITH-1"), 0) << t;
    EXPECT_EQ(f.keyRows("cliJobs.DBF", "SMITH-1"), 1);   // no jobs module: job cards are not its business
    // No ledger accounts: the journal transactions keep the code.
    data::Table tr;
    tr.open(f.path(), "JXActTr.DBF");
    EXPECT_TRUE(tr.locate({"CLIENTCODE"}, {"SMITH"}));
}

TEST(CustomerDelete, PacksSkipATableAnotherLaneHolds)
{
    LedgerFolder f;
    f.withoutInvoicesAndDebts("SMITH-1");
    CustomerContext ctx(f.path(), 1);
    DeletePlan plan = planDelete(ctx, readCustomer(f.path(), "SMITH-1")->header);
    DeleteJournal journal(f.path(), "SMITH-1");
    ASSERT_TRUE(runDelete(f.path(), plan, journal).complete);
    data::Table held;
    // Packing needs a table to itself, and this open handle prevents it. It must stay open until
    // the counts below are taken.
    held.open(f.path(), "Writeoff.DBF");
    const auto packed = packAfterDelete(f.path(), plan);
    EXPECT_NE(std::find(packed.begin(), packed.end(), "Tranjou.DBF"), packed.end());
    EXPECT_EQ(std::find(packed.begin(), packed.end(), "Writeoff.DBF"), packed.end());
    // recordCount includes deleted rows: both tables had two records, and only the packed one
    // drops to one.
    EXPECT_EQ(f.data.recordCount("Tranjou.DBF"), 1u);    // SMITHS's row only, the deleted one packed away
    EXPECT_EQ(f.data.recordCount("Writeoff.DBF"), 2u);   // held: the deleted row stays, hidden
}

TEST(CustomerMaintenanceScreen, LedgerHistoryHidesTheDeleteAndF6FollowsTheButton)
{
    // Regression: F6 deleted a customer with ledger history whose button was hidden.
    LedgerFolder f;
    CustomerContext ctx(f.path(), 1);
    ASSERT_TRUE(ctx.hasJobs());
    CustomerMaintenance m(ctx);
    m.activate("SMITH");
    // The billed ledger rows from the constructor are the history. A customer without any, like
    // NEW below, shows the button even with the jobs module.
    EXPECT_TRUE(m.ledgerHistory());
    EXPECT_FALSE(m.deleteButtonShown());

    LedgerFolder noJobs({"Timcode.DBF"});
    CustomerContext ctx2(noJobs.path(), 1);
    CustomerMaintenance m2(ctx2);
    m2.activate("SMITH");
    EXPECT_TRUE(m2.deleteButtonShown());   // without the jobs module the button always shows

    CustomerFolder plain;
    plain.customer("NEW", 1, "", "New");
    CustomerContext ctx3(plain.path(), 1);
    CustomerMaintenance m3(ctx3);
    m3.activate();
    EXPECT_FALSE(m3.ledgerHistory());
    EXPECT_TRUE(m3.deleteButtonShown());
}

TEST(CustomerMaintenanceScreen, ListOrdersAndQuickSearches)
{
    CustomerFolder f;
    f.customer("A12", 1, "Zoe", "Able");
    f.customer("B7", 1, "Amy", "Brown");
    f.customer("C120", 1, "Bo", "Cole");
    // Only a header is written, and its name begins with two spaces, which put it first when names
    // ascend.
    f.data.insert("Clients.DBF", {{"CLICODE", "D1"}, {"COYCODE", "1"}, {"CLIENTCOY", "D1-1"}, {"FULLNAME", "  Dee"}});
    f.customer("Z9", 2, "", "Other");
    CustomerContext ctx(f.path(), 1);
    CustomerMaintenance m(ctx);
    m.activate();
    // Z9 belongs to company 2 and is not listed.
    ASSERT_EQ(m.rows().size(), 4u);   // a header without details shows here
    EXPECT_EQ(m.selected()->cliCode, "D1");   // code order, descending
    EXPECT_EQ(ctx.selectedKey, "D1-1");
    // A12 and C120 both contain 12. The match may lie anywhere in the code, and C120 comes first
    // in descending order.
    EXPECT_TRUE(m.quickSearchCode("12"));
    EXPECT_EQ(m.selected()->cliCode, "C120");
    EXPECT_TRUE(m.quickSearchName("AMY"));
    EXPECT_EQ(m.selected()->cliCode, "B7");
    // A search that finds nothing leaves the selection where it was.
    EXPECT_FALSE(m.quickSearchName("nobody"));
    EXPECT_EQ(m.selected()->cliCode, "B7");
    m.clickTitle(1);   // name, ascending
    EXPECT_EQ(m.rows().front().cliCode, "D1");
    // Sorting keeps the selected customer, not the row number.
    EXPECT_EQ(m.selected()->cliCode, "B7");
    m.clickTitle(3);   // another title only flips the direction
    EXPECT_TRUE(m.descending());
    EXPECT_EQ(m.rows().front().cliCode, "D1");
}
