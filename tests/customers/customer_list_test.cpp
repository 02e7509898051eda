#include "customers/CustomerList.h"
#include "customers/CustomerContext.h"
#include "customer_fixture.h"

#include <gtest/gtest.h>

using namespace brindle::customers;
using brindle::testing::CustomerFolder;

namespace {

// Two companies; company 2's customers must never show in company 1's list.
struct ListFolder : CustomerFolder {
    ListFolder()
    {
        customer("B2", 1, "Ann", "Baker", "12 Quay St", "09 555 1234");
        customer("A1", 1, "zed", "adams", "4 Hill Rd", "03 111 2222", 0);
        customer("C3", 1, "Bob", "Carter", "PO Box 9", "021 777");
        customer("D4", 2, "Dan", "Baker", "12 Quay St", "09 555 1234");
        // A header without its details row shows on no list.
        data.insert("Clients.DBF", {{"CLICODE", "E5"}, {"COYCODE", "1"}, {"CLIENTCOY", "E5-1"}, {"LNAME", "Evans"}});
    }
};

QStringList codes(const CustomerList& l)
{
    QStringList out;
    for (const CustomerRow& r : l.rows())
        out << r.cliCode;
    return out;
}

} // namespace

TEST(CustomerList, OpensByLastNameDescendingWithTheCompanysJoinedRows)
{
    ListFolder f;
    CustomerList list(f.path(), 1);
    list.activate();
    // "adams" sorts after the capitals, as the binary order of the statement does.
    EXPECT_EQ(codes(list), (QStringList{"A1", "C3", "B2"}));
    EXPECT_EQ(list.direction(), SortDirection::Descending);
    EXPECT_TRUE(list.rows()[0].closed());
    EXPECT_FALSE(list.rows()[1].closed());
}

TEST(CustomerList, EachTitleSortsAscendingFirstThenDescending)
{
    ListFolder f;
    CustomerList list(f.path(), 1);
    list.activate();
    struct Case {
        ListColumn column;
        QStringList ascending;
    } cases[] = {
        {ListColumn::Code, {"A1", "B2", "C3"}},
        {ListColumn::FullName, {"B2", "C3", "A1"}},   // "Ann  Baker", "Bob  Carter", "zed  adams"
        {ListColumn::LastName, {"B2", "C3", "A1"}},
        {ListColumn::PostalAddress, {"B2", "A1", "C3"}},
        {ListColumn::Phone, {"C3", "A1", "B2"}},
    };
    for (const Case& c : cases) {
        list.activate();
        list.sortBy(c.column);
        EXPECT_EQ(codes(list), c.ascending) << int(c.column);
        EXPECT_EQ(list.boldColumn(), int(c.column));
        list.sortBy(c.column);
        QStringList desc = c.ascending;
        std::reverse(desc.begin(), desc.end());
        EXPECT_EQ(codes(list), desc) << int(c.column);
    }
}

TEST(CustomerList, SearchesMatchAnywhereWithoutRegardToCase)
{
    ListFolder f;
    CustomerList list(f.path(), 1);
    list.activate();
    struct Case {
        ListSearch box;
        const char* text;
        QStringList codes;
    } cases[] = {
        {ListSearch::LastName, "AK", {"B2"}},
        {ListSearch::LastName, "a", {"A1", "C3", "B2"}},     // by last name, descending
        {ListSearch::FirstName, " o ", {"C3"}},              // trimmed
        {ListSearch::PostalAddress, "quay", {"B2"}},
        {ListSearch::Phone, "555", {"B2"}},
        {ListSearch::Phone, "%", {}},                        // typed characters are plain
        {ListSearch::LastName, "   ", {"A1", "C3", "B2"}},   // blanks: the whole list, by last name
    };
    for (const Case& c : cases) {
        list.search(c.box, c.text);
        EXPECT_EQ(codes(list), c.codes) << c.text;
    }
}

TEST(CustomerList, SelectHandsBackTheCodeAndAnEmptyListGivesAnEmptyCode)
{
    ListFolder f;
    CustomerList list(f.path(), 1);
    list.activate();
    list.select(1);
    EXPECT_TRUE(list.bSelected);
    EXPECT_EQ(list.CodeHolder, "C3");
    list.activate();
    EXPECT_FALSE(list.bSelected);
    EXPECT_TRUE(list.CodeHolder.isEmpty());

    CustomerList empty(f.path(), 3);
    empty.activate();
    EXPECT_TRUE(empty.rows().empty());
    empty.select(0);
    EXPECT_TRUE(empty.bSelected);
    EXPECT_TRUE(empty.CodeHolder.isEmpty());
}

TEST(CustomerList, SearchesAnswerFromMemoryUntilAnotherWriteChangesTheTables)
{
    ListFolder f;
    CustomerList list(f.path(), 1);
    list.activate();
    list.search(ListSearch::LastName, "b");
    list.search(ListSearch::LastName, "ba");
    EXPECT_EQ(list.source().reads(), 1);

    CustomerContext ctx(f.path(), 1);
    CustomerEntry e;
    e.code = "F6";
    e.lName = "Bain";
    ASSERT_TRUE(ctx.addCustomer(e).saved());
    list.search(ListSearch::LastName, "ba");
    EXPECT_EQ(codes(list), (QStringList{"B2", "F6"}));
    EXPECT_EQ(list.source().reads(), 1);   // an add: only the new records were read

    e.lName = "Fraser";
    ASSERT_TRUE(ctx.updateCustomer("F6-1", e).saved());   // an edit moves the change mark
    list.search(ListSearch::LastName, "ba");
    EXPECT_EQ(codes(list), (QStringList{"B2"}));
    EXPECT_EQ(list.source().reads(), 2);
}
