/*
 * Drives the customer record form and the context beneath it against real table files, then reads
 * the stored columns back. A test sets up a CustomerRecord, fills its entry and calls SaveClient,
 * or skips the form and passes a CustomerEntry straight to the context. One customer is spread
 * over a header in Clients.DBF, details in Cliwip.DBF and a ledger row in Cliledg.DBF, tied by the
 * same key. The later tests make a write fail partway and expect the tables to be as they were
 * before. In the form tests ScriptedDialogs collects the messages, so it is created before the
 * record that may show them.
 */
#include "customers/CustomerRecord.h"
#include "customer_fixture.h"
#include "support/FakeClock.h"
#include "support/ScriptedDialogs.h"

#include "data/DataError.h"

#include <gtest/gtest.h>

using namespace brindle;
using namespace brindle::customers;
using brindle::testing::CustomerFolder;
using brindle::testing::ScriptedDialogs;

namespace {

// Scans the table from the top and gives the column of the first row whose trimmed key is equal,
// letter case included. With no such row it returns an empty QVariant, which reads as 0 or as
// empty text, so a check for 0 does not by itself prove that the row exists.
QVariant value(const CustomerFolder& f, const QString& table, const QString& key, const QString& column)
{
    data::Table t;
    t.open(f.path(), table);
    for (t.first(); !t.eof(); t.next())
        if (t.field("CLIENTCOY").asString().trimmed() == key)
            return t.field(column).value();
    return {};
}

} // namespace

TEST(CustomerRecord, TypedCodeIsTrimmedUpperCasedAndStoredUnderItsKey)
{
    CustomerFolder f;
    ScriptedDialogs dialogs;
    CustomerContext ctx(f.path(), 1);
    CustomerRecord rec(ctx, RecordForm::ViewClients, RecordMode::Adding);
    rec.setUp();
    EXPECT_EQ(rec.caption, "Adding new customer.");
    EXPECT_FALSE(rec.saveEnabled);
    // The duplicate check runs on each change of the text, while the code itself is tidied only by
    // codeLeft. That is why " smith" becomes "SMITH" after the second call.
    rec.codeChanged(" smith");
    EXPECT_EQ(rec.duplicateLabel, "Unique code - okay");
    rec.codeLeft();
    EXPECT_EQ(rec.entry.code, "SMITH");
    rec.entry.fName = "John";
    rec.entry.initials = "A";
    rec.entry.lName = "Smith ";
    rec.entry.details.descr = " 021 55 ";
    rec.entry.details.phoneNum = " 09 1 ";
    ASSERT_TRUE(rec.SaveClient());
    EXPECT_EQ(rec.sCliCode, "SMITH");
    // The full name is built from the three parts, and the blank typed after "Smith" does not show
    // in what is read back. The mobile in DESCR keeps its leading blank, but the phone number
    // loses it.
    EXPECT_EQ(value(f, "Clients.DBF", "SMITH-1", "FULLNAME").toString(), "John A Smith");
    EXPECT_EQ(value(f, "Clients.DBF", "SMITH-1", "LNAME").toString(), "Smith");
    EXPECT_EQ(value(f, "Clients.DBF", "SMITH-1", "COYCODE").toString(), "1");
    EXPECT_EQ(value(f, "Clients.DBF", "SMITH-1", "CANBILL").toInt(), 1);
    EXPECT_EQ(value(f, "Clients.DBF", "SMITH-1", "statement").toInt(), 1);
    EXPECT_EQ(value(f, "Cliwip.DBF", "SMITH-1", "DESCR").toString(), " 021 55");   // as typed (trailing blanks are padding)
    EXPECT_EQ(value(f, "Cliwip.DBF", "SMITH-1", "PHONENUM").toString(), "09 1");
    EXPECT_EQ(f.keyRows("Cliledg.DBF", "SMITH-1"), 1);
    EXPECT_TRUE(dialogs.texts().isEmpty());
}

TEST(CustomerRecord, CodeDifferingOnlyInCaseIsRefusedOnSave)
{
    CustomerFolder f;
    f.customer("SMITH", 1, "", "Smith");
    ScriptedDialogs dialogs;
    CustomerContext ctx(f.path(), 1);
    CustomerRecord rec(ctx, RecordForm::ViewClients, RecordMode::Adding);
    rec.setUp();
    rec.codeChanged("smith");
    EXPECT_EQ(rec.duplicateLabel, "Unique code - okay");   // exact, as typed
    rec.codeChanged("SMITH");
    EXPECT_EQ(rec.duplicateLabel, "Duplicate - not acceptable.");
    rec.codeChanged("smith");
    // Leaving the box turns "smith" into "SMITH", which is taken. The label still reflects the
    // earlier text, so the save has to check the final code again.
    rec.codeLeft();
    rec.entry.lName = "Other";
    EXPECT_FALSE(rec.SaveClient());
    EXPECT_EQ(dialogs.texts(), QStringList{"Duplicate Client Code!"});
    EXPECT_EQ(dialogs.beeps(), 1);
    EXPECT_EQ(f.keyRows("Clients.DBF", "SMITH-1"), 1);
    EXPECT_EQ(f.keyRows("Cliwip.DBF", "SMITH-1"), 1);
}

TEST(CustomerRecord, ElevenCharacterCodeIsCutOnlyInTheDetailsCode)
{
    CustomerFolder f;
    ScriptedDialogs dialogs;
    CustomerContext ctx(f.path(), 1);
    CustomerEntry e;
    e.code = "ABCDEFGHIJK";
    e.lName = "Long";
    ASSERT_TRUE(ctx.addCustomer(e).saved());
    EXPECT_EQ(value(f, "Clients.DBF", "ABCDEFGHIJK-1", "CLICODE").toString(), "ABCDEFGHIJK");
    // The code column of the details holds 10 characters and drops the "K", while the key column
    // keeps all 13 of "ABCDEFGHIJK-1". Details must therefore be matched by CLIENTCOY, since two
    // long codes can look the same in CLICODE.
    EXPECT_EQ(value(f, "Cliwip.DBF", "ABCDEFGHIJK-1", "CLICODE").toString(), "ABCDEFGHIJ");
    EXPECT_EQ(value(f, "Cliwip.DBF", "ABCDEFGHIJK-1", "CLIENTCOY").toString(), "ABCDEFGHIJK-1");
}

TEST(CustomerRecord, CodeWhoseKeyWouldNotFitIsRefused)
{
    // Regression: an 11-character code of company 100 was cut in the
    // 14-character key, so two codes could share one key.
    CustomerFolder f;
    f.data.insert("JXCntrl.DBF", {{"COYCODE", 100}, {"BUSNAME", "Third"}});
    CustomerContext ctx(f.path(), 100);
    CustomerRecord rec(ctx, RecordForm::ViewClients, RecordMode::Adding);
    // 10 characters, a hyphen and the three digits of 100 make 14. The code below has 11, so its
    // key would need 15.
    EXPECT_EQ(rec.codeMaxLength(), 10);
    CustomerEntry e;
    e.code = "ABCDEFGHIJK";
    e.lName = "Long";
    const SaveResult r = ctx.addCustomer(e);
    EXPECT_EQ(r.outcome, SaveOutcome::Failed);
    // The refusal leaves no header behind, cut or whole.
    EXPECT_EQ(f.data.recordCount("Clients.DBF"), 0u);
}

TEST(CustomerRecord, AutomaticCodeIsTakenWhenTheCustomerIsSaved)
{
    // The second argument turns automatic codes on; the counter SCHEDTABNO then starts at 41.
    CustomerFolder f({}, true);
    ScriptedDialogs dialogs;
    CustomerContext ctx(f.path(), 1);
    CustomerRecord rec(ctx, RecordForm::ViewClients, RecordMode::Adding);
    rec.setUp();
    EXPECT_FALSE(rec.codeShown);
    EXPECT_EQ(f.data.value("JXCntrl.DBF", 1, "SCHEDTABNO").toDouble(), 41);   // nothing taken on opening
    // With no code box to fill in, leaving the first name is what enables saving, even though the
    // last name is still empty.
    rec.firstNameLeft();
    EXPECT_TRUE(rec.saveEnabled);
    rec.entry.lName = "Auto";
    ASSERT_TRUE(rec.SaveClient());
    // The save raises the counter from 41 to 42 and uses the raised value as the code. A form that
    // is opened and then abandoned uses up no number.
    EXPECT_EQ(rec.sCliCode, "42");
    EXPECT_EQ(f.data.value("JXCntrl.DBF", 1, "SCHEDTABNO").toDouble(), 42);
    EXPECT_EQ(f.keyRows("Cliwip.DBF", "42-1"), 1);
}

TEST(CustomerRecord, EditStoresTheOpenBoxInCanBillAndAlwaysOpenOne)
{
    CustomerFolder f;
    f.customer("SMITH", 1, "John", "Smith");
    ScriptedDialogs dialogs;
    CustomerContext ctx(f.path(), 1);
    CustomerRecord rec(ctx, RecordForm::ViewClients, RecordMode::Editing, "SMITH-1");
    rec.setUp();
    EXPECT_EQ(rec.caption, "Maintaining customer");
    EXPECT_FALSE(rec.codeShown);
    EXPECT_TRUE(rec.entry.open);
    // The open box is stored in CANBILL, as 0 when unticked. The column named OPEN stays 1
    // whatever the box says, so it cannot tell whether a customer is closed.
    rec.entry.open = false;
    rec.statementChecked = false;
    rec.entry.details.emailId = " j@s.nz ";
    ASSERT_TRUE(rec.SaveClient());
    EXPECT_EQ(value(f, "Clients.DBF", "SMITH-1", "CANBILL").toInt(), 0);
    EXPECT_EQ(value(f, "Clients.DBF", "SMITH-1", "OPEN").toInt(), 1);
    EXPECT_EQ(value(f, "Clients.DBF", "SMITH-1", "statement").toInt(), 0);
    EXPECT_EQ(value(f, "Cliwip.DBF", "SMITH-1", "EMAILID").toString(), "j@s.nz");
}

TEST(CustomerRecord, JobCardFormWritesNoStatementAndStoresItsClosedBox)
{
    CustomerFolder f;
    ScriptedDialogs dialogs;
    CustomerContext ctx(f.path(), 1);
    CustomerRecord rec(ctx, RecordForm::NewClient, RecordMode::Editing);
    // NewClient only adds: asked for Editing with no key, it switches to Adding.
    EXPECT_EQ(rec.mode(), RecordMode::Adding);
    rec.setUp();
    rec.codeChanged("JC1");
    rec.codeLeft();
    rec.entry.lName = "Job";
    rec.entry.open = false;   // "Closed" ticked
    ASSERT_TRUE(rec.SaveClient());
    EXPECT_EQ(value(f, "Clients.DBF", "JC1-1", "CANBILL").toInt(), 0);
    // This form leaves the statement column unwritten, so a null and a 0 are both accepted.
    EXPECT_TRUE(value(f, "Clients.DBF", "JC1-1", "statement").isNull()
                || value(f, "Clients.DBF", "JC1-1", "statement").toInt() == 0);
}

TEST(CustomerRecord, ViewModeWritesNothing)
{
    CustomerFolder f;
    f.customer("SMITH", 1, "John", "Smith");
    CustomerContext ctx(f.path(), 1);
    CustomerRecord rec(ctx, RecordForm::ViewClients, RecordMode::Browsing, "SMITH-1");
    rec.setUp();
    EXPECT_EQ(rec.caption, "Viewing customer record.");
    EXPECT_FALSE(rec.entriesEnabled);
    EXPECT_TRUE(rec.closeShown);
    EXPECT_FALSE(rec.saveShown);
    EXPECT_EQ(rec.entry.fName, "John");
    // The save itself refuses in this mode, so hiding the button is not the only guard.
    EXPECT_FALSE(rec.SaveClient());
}

TEST(CustomerRecord, MissingLastNameOrCodeKeepsTheFormOpen)
{
    CustomerFolder f;
    ScriptedDialogs dialogs;
    CustomerContext ctx(f.path(), 1);
    CustomerRecord rec(ctx, RecordForm::ViewClients, RecordMode::Adding);
    rec.setUp();
    // Code and last name are both missing, but the save stops at the first problem and reports the
    // code alone. The second attempt has a code and so gets as far as the last name.
    EXPECT_FALSE(rec.SaveClient());
    rec.entry.code = "X";
    EXPECT_FALSE(rec.SaveClient());
    EXPECT_EQ(dialogs.texts(), (QStringList{"Client code required!", "Please enter a company or last name."}));
    EXPECT_EQ(f.data.recordCount("Clients.DBF"), 0u);
}

TEST(CustomerRecord, HeaderDetailsAndLedgerRowAreWrittenTogetherOrNotAtAll)
{
    // Regression: a header posted before a failed detail write stayed.
    for (const QString& failAfter : {QString("Clients.DBF"), QString("Cliwip.DBF"), QString("Cliledg.DBF")}) {
        CustomerFolder f;
        CustomerContext ctx(f.path(), 1);
        // The hook runs after a table has been written, so throwing there leaves that row to be
        // undone as well. When Cliledg.DBF is the one that fails, all three rows are already in
        // place and all three must go.
        ctx.afterWrite = [&](const QString& table) {
            if (table == failAfter)
                throw data::DataError("disk full");
        };
        CustomerEntry e;
        e.code = "HALF";
        e.lName = "Half";
        const SaveResult r = ctx.addCustomer(e);
        EXPECT_EQ(r.outcome, SaveOutcome::Failed) << failAfter.toStdString();
        EXPECT_TRUE(r.message.contains("disk full"));
        EXPECT_EQ(f.keyRows("Clients.DBF", "HALF-1"), 0) << failAfter.toStdString();
        EXPECT_EQ(f.keyRows("Cliwip.DBF", "HALF-1"), 0) << failAfter.toStdString();
        EXPECT_EQ(f.keyRows("Cliledg.DBF", "HALF-1"), 0) << failAfter.toStdString();
        ctx.afterWrite = nullptr;
        // The same context adds the same code again. A row left from the failed attempt would make
        // this a duplicate or give the key two rows.
        EXPECT_TRUE(ctx.addCustomer(e).saved());
        EXPECT_EQ(f.keyRows("Cliwip.DBF", "HALF-1"), 1);
    }
}

TEST(CustomerRecord, FailedHeaderEditPutsTheDetailsBack)
{
    CustomerFolder f;
    f.customer("SMITH", 1, "John", "Smith", "1 Old Rd");
    CustomerContext ctx(f.path(), 1);
    ctx.afterWrite = [](const QString& table) {
        // The error comes after the header write, so the old last name has to be restored along
        // with the old address.
        if (table == "Clients.DBF")
            throw data::DataError("locked");
    };
    CustomerEntry e = {};
    e.lName = "Smythe";
    e.details.postAddr1 = "2 New Rd";
    // The entry carries no code; the key passed alongside it picks the customer to change.
    EXPECT_EQ(ctx.updateCustomer("SMITH-1", e).outcome, SaveOutcome::Failed);
    EXPECT_EQ(value(f, "Cliwip.DBF", "SMITH-1", "POSTADDR1").toString(), "1 Old Rd");
    EXPECT_EQ(value(f, "Clients.DBF", "SMITH-1", "LNAME").toString(), "Smith");
}

TEST(CustomerRecord, EditOfACustomerDeletedElsewhereIsReported)
{
    CustomerFolder f;
    CustomerContext ctx(f.path(), 1);
    CustomerEntry e;
    e.lName = "Gone";
    const SaveResult r = ctx.updateCustomer("GONE-1", e);
    EXPECT_EQ(r.outcome, SaveOutcome::Failed);
    // An update whose key matches nothing must fail and must not create the missing customer's
    // details.
    EXPECT_EQ(f.data.recordCount("Cliwip.DBF"), 0u);
}
