/*
 * Checks how a customer code and a company number become the key shared by the customer tables,
 * first with literal cases that need no files. The later tests build table files in a
 * CustomerFolder and look customers up through those keys. The two halves depend on each other: a
 * lookup finds one customer only if clientKey gives each code and company its own text and
 * maxCodeLength keeps that text short enough for its column.
 */
#include "customers/CustomerTables.h"
#include "customer_fixture.h"

#include <gtest/gtest.h>

using namespace brindle::customers;

TEST(CustomerKeys, KeyIsTrimmedCodeHyphenCompany)
{
    // A hyphen inside the code is kept as it is, so "A-1" of company 12 gives "A-1-12". The
    // company number is therefore what follows the last hyphen, not the first.
    struct Case {
        const char* code;
        int coy;
        const char* key;
    } cases[] = {
        {"SMITH", 1, "SMITH-1"},
        {"  SMITH ", 1, "SMITH-1"},
        {"A-1", 12, "A-1-12"},
        {"12345678901", 1, "12345678901-1"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(clientKey(c.code, c.coy), c.key) << c.code;
}

TEST(CustomerKeys, CodeIsTrimmedAndOnlyAtoZUpperCased)
{
    EXPECT_EQ(normaliseCode(" smith "), "SMITH");
    // Only a to z change, so the "ä" stays as typed.
    EXPECT_EQ(normaliseCode("o'brien-ä"), "O'BRIEN-ä");
    EXPECT_EQ(normaliseCode("   "), "");
}

TEST(CustomerKeys, FullNameKeepsEachPartAsTyped)
{
    struct Case {
        const char* f;
        const char* i;
        const char* l;
        const char* full;
    } cases[] = {
        {"John", "A", "Smith", "John A Smith"},
        {"", "", "Acme Ltd", "  Acme Ltd"},      // a company name: two leading blanks
        {"John", "", "Smith", "John  Smith"},   // no initials: two blanks between
        {" Jo", "", "Li ", " Jo  Li "},         // not trimmed
    };
    for (const Case& c : cases)
        EXPECT_EQ(fullName(c.f, c.i, c.l), c.full) << c.full;
}

TEST(CustomerKeys, LongestCodeKeepsTheKeyWithinTheDetailsColumn)
{
    // The company's digits use up room: 11 + 1 + 2 = 14 characters for company 99, but 10 + 1 + 3
    // = 14 for company 100. Company 1 stays at 11 although its key is then only 13 long.
    EXPECT_EQ(maxCodeLength(1), 11);
    EXPECT_EQ(maxCodeLength(99), 11);
    EXPECT_EQ(maxCodeLength(100), 10);
    for (int coy : {1, 9, 99, 100, 999})
        EXPECT_LE(clientKey(QString(maxCodeLength(coy), 'X'), coy).size(), width::kDetailKey) << coy;
}

TEST(CustomerKeys, OptionalLedgersFoundInAnyLetterCase)
{
    brindle::testing::CustomerFolder f({"Tsledger.DBF", "MatLedg.dbf"});
    f.renameTable("PLTLedger.dbf", "pltLEDGER");
    const OptionalLedgers l = OptionalLedgers::find(f.path());
    EXPECT_FALSE(l.tsLedger);
    EXPECT_FALSE(l.matLedg);
    EXPECT_TRUE(l.pltLedger);
}

TEST(CustomerKeys, KeyRowsDoNotTakeALongerKeyWithTheSameStart)
{
    brindle::testing::CustomerFolder f;
    f.customer("SMITH", 1, "", "Smith");
    f.customer("SMITH", 10, "", "Smith Ten");
    brindle::data::Table t;
    t.open(f.path(), kClientsTable);
    // "SMITH-1" is also the start of "SMITH-10", so a match on the leading characters alone would
    // return two rows here.
    EXPECT_EQ(keyRows(t, kKeyTag, "SMITH-1").size(), 1u);
    EXPECT_EQ(readCustomer(f.path(), "SMITH-10")->header.lName, "Smith Ten");
    // Unlike clientKey, this lookup does not trim: the leading blank makes it a different code.
    EXPECT_FALSE(findByCode(f.path(), 1, " SMITH").has_value());
    EXPECT_TRUE(findByCode(f.path(), 1, "SMITH").has_value());
    EXPECT_FALSE(findByCode(f.path(), 2, "SMITH").has_value());
}
