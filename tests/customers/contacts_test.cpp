/*
 * Runs adding, editing, deleting and searching of a customer's contacts against a data folder
 * built for each test. CustomerContext, opened on that folder and company 1, is what the record,
 * maintenance and list classes work through, so what one saves can be read back through it. A
 * record is set up first, then filled, then saved with UpdateContact. ScriptedDialogs supplies the
 * answers to prompts and keeps the texts shown, which the tests compare.
 */
#include "customers/ContactRecord.h"
#include "customers/CustomerMaintenance.h"
#include "customers/jobs/JobBook.h"
#include "customer_fixture.h"
#include "support/FakeClock.h"
#include "support/ScriptedDialogs.h"

#include <gtest/gtest.h>

using namespace brindle;
using namespace brindle::customers;
using brindle::testing::CustomerFolder;
using brindle::testing::ScriptedDialogs;
using platform::Answer;

namespace {

// Only JONES starts with a contact. A1 is therefore taken in the company but still free for SMITH,
// which the uniqueness tests depend on.
struct ContactFolder : CustomerFolder {
    ContactFolder()
    {
        customer("SMITH", 1, "John", "Smith");
        customer("JONES", 1, "Ann", "Jones");
        contact("JONES", 1, "A1", "Brown", "5 Bay Rd");
    }
};

} // namespace

TEST(Contacts, CodeIsUniqueOnlyWithinItsCustomer)
{
    ContactFolder f;
    ScriptedDialogs dialogs;
    CustomerContext ctx(f.path(), 1);
    ContactRecord rec(ctx, ContactForm::ClientContact, true, "SMITH", {});
    rec.setUp();
    EXPECT_EQ(rec.caption, "Contacts maintenance for : John  Smith");
    EXPECT_FALSE(rec.saveEnabled);
    rec.codeChanged("a1");
    EXPECT_EQ(rec.duplicateLabel, "Unique code");
    // Once the box is left the entry holds the code in capitals: "a1" typed becomes "A1".
    rec.codeLeft();
    EXPECT_EQ(rec.entry.contCode, "A1");
    rec.entry.lastName = "White";
    rec.entry.ddi = " 09 1 ";
    rec.entry.position = " Boss ";
    ASSERT_TRUE(rec.UpdateContact());   // JONES has A1 too: no matter
    const auto saved = ctx.contacts("SMITH-1");
    ASSERT_EQ(saved.size(), 1u);
    EXPECT_EQ(saved[0].ddi, "09 1");
    // Unlike ddi, which loses the blanks at both ends, position loses only the trailing one.
    EXPECT_EQ(saved[0].position, " Boss");
    EXPECT_EQ(saved[0].cliCode, "SMITH");
    EXPECT_TRUE(saved[0].firstName.isEmpty());

    ContactRecord again(ctx, ContactForm::ClientContact, true, "SMITH", {});
    again.setUp();
    again.codeChanged("A1");
    EXPECT_EQ(again.duplicateLabel, "Duplicate contact code");
    // The duplicate label does not stop the user from going on; UpdateContact has to refuse the
    // save itself.
    again.codeLeft();
    again.entry.lastName = "Other";
    EXPECT_FALSE(again.UpdateContact());
    // The whole list is compared, so this also shows that the first save raised no message.
    EXPECT_EQ(dialogs.texts(), QStringList{"Duplicate Contact Code!"});
    EXPECT_EQ(ctx.contacts("SMITH-1").size(), 1u);
}

TEST(Contacts, CodeAndLastNameAreCompulsory)
{
    ContactFolder f;
    ScriptedDialogs dialogs;
    CustomerContext ctx(f.path(), 1);
    ContactRecord rec(ctx, ContactForm::ClientContact, true, "SMITH", {});
    rec.setUp();
    EXPECT_FALSE(rec.UpdateContact());
    rec.entry.contCode = "B";
    EXPECT_FALSE(rec.UpdateContact());
    // One message per attempt: with both fields empty only the code is asked for, and the last
    // name once "B" is filled in.
    EXPECT_EQ(dialogs.texts(), (QStringList{"Contact code required!", "Please enter a last name."}));
}

TEST(Contacts, EditWritesTheContactByItsKey)
{
    ContactFolder f;
    ScriptedDialogs dialogs;
    CustomerContext ctx(f.path(), 1);
    ContactRecord rec(ctx, ContactForm::ClientContact, false, "JONES", "A1");
    rec.setUp();
    EXPECT_FALSE(rec.codeEnabled);
    EXPECT_EQ(rec.entry.lastName, "Brown");
    rec.entry.lastName = "Browne";
    ASSERT_TRUE(rec.UpdateContact());
    EXPECT_EQ(ctx.contacts("JONES-1")[0].lastName, "Browne");
}

TEST(Contacts, NewContactFormTestsAllContactsWhenNoCustomerIsSelected)
{
    ContactFolder f;
    // The clock is fixed because the status date and the default birthday both come from today's
    // date.
    brindle::testing::FakeClock clock(QDateTime(QDate(2026, 3, 9), QTime(10, 0)));
    ScriptedDialogs dialogs;
    CustomerContext ctx(f.path(), 1);
    // The flag passed is false, yet this form still appends.
    ContactRecord rec(ctx, ContactForm::NewContact, false, "SMITH", {});
    EXPECT_TRUE(rec.appending());
    rec.setUp();
    EXPECT_EQ(rec.caption, "New contact.");
    EXPECT_EQ(rec.statusDate, "9 March 2026");
    EXPECT_EQ(rec.entry.birthday, QDate(2026, 3, 9));
    rec.codeChanged("A1");
    EXPECT_EQ(rec.duplicateLabel, "Duplicate contact code");   // JONES's, no customer selected
    // The scope of the check comes from the context's selected key, not from the "SMITH" given to
    // the record. It is read at each codeChanged, so the code is entered again to renew the label.
    ctx.selectedKey = "SMITH-1";
    rec.codeChanged("A1");
    EXPECT_EQ(rec.duplicateLabel, "Unique code");
}

TEST(Contacts, DeletingAContactAsksFirst)
{
    // Regression: F12 deleted the contact at once.
    ContactFolder f;
    ScriptedDialogs dialogs;
    CustomerContext ctx(f.path(), 1);
    CustomerMaintenance m(ctx);
    m.activate("JONES");
    ASSERT_EQ(m.contacts().size(), 1u);
    dialogs.answer(Answer::No, "Confirm deletion of contact Brown");
    EXPECT_FALSE(m.DeleteContact(0));
    EXPECT_EQ(m.contacts().size(), 1u);
    dialogs.answer(Answer::Yes);
    EXPECT_TRUE(m.DeleteContact(0));
    EXPECT_TRUE(m.contacts().empty());
    // The list is now empty, so row 0 no longer exists: the call fails with a message.
    EXPECT_FALSE(m.DeleteContact(0));
    EXPECT_EQ(dialogs.texts().last(), "No contact to delete.");
}

// Regression: a deleted contact's job links stayed, so a new contact given
// its code showed on the old jobs.
TEST(Contacts, DeletingAContactTakesItsJobLinks)
{
    ContactFolder f;
    f.contact("JONES", 1, "A2", "Green");
    jobs::JobBook book(f.path(), 1);
    // Each contact is on a job of its own, A1 on job JONES-1 and A2 on JONES-2, to tell removal by
    // contact from removal of all the customer's links.
    book.setContactLink("JONES-1", "JONES", "JONES-1", "JONES-1-JONES", "A1");
    book.setContactLink("JONES-1", "JONES", "JONES-2", "JONES-2-JONES", "A2");
    ScriptedDialogs dialogs;
    CustomerContext ctx(f.path(), 1);
    CustomerMaintenance m(ctx);
    m.activate("JONES");
    ASSERT_EQ(m.contacts().size(), 2u);
    // DeleteContact takes a row position, so row 0 must be A1 for the checks below to mean
    // anything.
    ASSERT_EQ(m.contacts()[0].contCode, "A1");
    dialogs.answer(Answer::Yes);
    ASSERT_TRUE(m.DeleteContact(0));
    Contact again;
    again.contCode = "A1";
    again.lastName = "White";
    ASSERT_TRUE(ctx.addContact("JONES-1", "JONES", again).saved());
    EXPECT_FALSE(book.contactLink("JONES-1", "JONES-1")) << "the new A1 is on none of the old contact's jobs";
    EXPECT_TRUE(book.contactLink("JONES-1", "JONES-2")) << "another contact's link stays";
}

TEST(Contacts, ListSearchesTheCustomersContactsByLastNameOrAddress)
{
    ContactFolder f;
    f.contact("JONES", 1, "B2", "Adams", "1 Quay St");
    f.contact("SMITH", 1, "C3", "Adamson", "1 Quay St");
    CustomerContext ctx(f.path(), 1);
    ContactList list(ctx, "JONES-1");
    list.activate();
    ASSERT_EQ(list.rows().size(), 2u);
    // Adams comes first although Brown was added earlier and has the lower code.
    EXPECT_EQ(list.rows()[0].lastName, "Adams");
    list.searchLastName("ADA");
    ASSERT_EQ(list.rows().size(), 1u);
    // The address search replaces the last name search: "bay" finds Brown at 5 Bay Rd, whom "ADA"
    // had left out.
    list.searchPostalAddress("bay");
    ASSERT_EQ(list.rows().size(), 1u);
    EXPECT_EQ(list.rows()[0].contCode, "A1");
    list.select(0);
    EXPECT_TRUE(list.bSelected);
    EXPECT_EQ(list.CodeHolder, "A1");
}
