#include "customers/CustomerList.h"
#include "customers/CustomerContext.h"
#include "data/Table.h"
#include "customer_fixture.h"
#include "data/LaneProcesses.h"

#include <random>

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

// The kept rows and a fresh read of the tables, column by column.
void expectSameAsAFreshRead(CustomerRows& kept, const QString& folder, const std::string& what)
{
    CustomerRows fresh(folder, 1);
    const std::vector<CustomerRow> a = kept.current();
    const std::vector<CustomerRow>& b = fresh.current();
    ASSERT_EQ(a.size(), b.size()) << what;
    for (size_t i = 0; i < a.size(); ++i) {
        SCOPED_TRACE(what + " row " + std::to_string(i) + " " + b[i].clientCoy.toStdString());
        EXPECT_EQ(a[i].clientCoy, b[i].clientCoy);
        EXPECT_EQ(a[i].lName, b[i].lName);
        EXPECT_EQ(a[i].fName, b[i].fName);
        EXPECT_EQ(a[i].canBill, b[i].canBill);
        EXPECT_EQ(a[i].hasDetails, b[i].hasDetails);
        EXPECT_EQ(a[i].postAddr1, b[i].postAddr1);
        EXPECT_EQ(a[i].phoneNum, b[i].phoneNum);
        EXPECT_EQ(a[i].emailId, b[i].emailId);
    }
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

    // An edit moves the change mark; only the records it changed are read
    // again (the tables were read whole on every edit before).
    e.lName = "Fraser";
    e.details.postAddr1 = "12 Bay Rd";
    ASSERT_TRUE(ctx.updateCustomer("F6-1", e).saved());
    list.search(ListSearch::LastName, "ba");
    EXPECT_EQ(codes(list), (QStringList{"B2"}));
    list.search(ListSearch::PostalAddress, "bay rd");
    EXPECT_EQ(codes(list), (QStringList{"F6"}));
    EXPECT_EQ(list.source().reads(), 1);

    // What cannot change in place reads the tables again: a customer gone.
    {
        data::Table t;
        t.open(f.path(), "Clients.DBF");
        ASSERT_TRUE(t.locate({"CLIENTCOY"}, {"F6-1"}));
        t.deleteRecord();
    }
    list.search(ListSearch::PostalAddress, "bay rd");
    EXPECT_TRUE(codes(list).isEmpty());
    EXPECT_EQ(list.source().reads(), 2);
}

// Every kind of change another lane makes to the two tables leaves the rows
// as a fresh read of them gives.
TEST(CustomerList, RowsKeptAfterChangesMatchAFreshRead)
{
    ListFolder f;
    CustomerRows kept(f.path(), 1);
    kept.current();
    CustomerContext ctx(f.path(), 1);
    const auto edit = [&](const char* table, const char* key, const char* column, const QVariant& value) {
        data::Table t;
        t.open(f.path(), table);
        ASSERT_TRUE(t.locate({"CLIENTCOY"}, {key})) << table << " " << key;
        t.edit();
        if (value.typeId() == QMetaType::Int)
            t.field(column).setInteger(value.toInt());
        else
            t.field(column).setString(value.toString());
        t.post();
    };
    const auto same = [&](const char* what) { expectSameAsAFreshRead(kept, f.path(), what); };
    edit("Clients.DBF", "B2-1", "LNAME", "Bakerson");
    same("a last name");
    edit("Cliwip.DBF", "B2-1", "PHONENUM", "555 0101");
    same("a phone number");
    edit("Clients.DBF", "B2-1", "CANBILL", 0);
    same("closed");
    edit("Clients.DBF", "B2-1", "COYCODE", "3");
    same("moved to another company");
    edit("Clients.DBF", "B2-1", "COYCODE", "1");
    same("moved back");
    edit("Cliwip.DBF", "B2-1", "CLIENTCOY", "ZZ-1");
    same("details given to no customer");
    CustomerEntry e;
    e.code = "G7";
    e.lName = "Grey";
    ASSERT_TRUE(ctx.addCustomer(e).saved());
    edit("Clients.DBF", "G7-1", "FNAME", "Gil");
    same("added, then edited");
}

namespace {

// One change another lane makes: a details row left by an add cut short
// (its header never written), a customer added through the record
// screen's add (which takes such a row over), edited through its save, or
// deleted as a delete's last steps delete it.
void changeOnALane(const QString& folder, int what, const QString& code, int step)
{
    const QString key = clientKey(code, 1);
    CustomerContext ctx(folder, 1);
    CustomerEntry e;
    e.code = code;
    e.lName = QStringLiteral("Last%1").arg(step);
    e.details.postAddr1 = QStringLiteral("%1 Lane St").arg(step);
    e.details.phoneNum = QStringLiteral("09 %1").arg(step);
    if (what == 0) {
        data::Table c, w;
        c.open(folder, "Clients.DBF");
        w.open(folder, "Cliwip.DBF");
        if (!c.locate({"CLIENTCOY"}, {key}) && !w.locate({"CLIENTCOY"}, {key})) {
            w.append();
            w.field("CLICODE").setString(code);
            w.field("COYCODE").setString("1");
            w.field("CLIENTCOY").setString(key);
            w.field("PHONENUM").setString("left behind");
            w.post();
        }
    } else if (what == 1) {
        ctx.addCustomer(e);
    } else if (what == 2) {
        ctx.updateCustomer(key, e);
    } else {
        for (const char* table : {"Cliwip.DBF", "Clients.DBF"}) {
            data::Table t;
            t.open(folder, table);
            if (t.locate({"CLIENTCOY"}, {key}))
                t.deleteRecord();
        }
    }
}

void changeOnALane(const QString& folder, std::mt19937& random, int step)
{
    const int what = int(random() % 4);
    changeOnALane(folder, what, QStringLiteral("R%1").arg(random() % 6), step);
}

} // namespace

// Fault caught: a customer another lane added over a details row an add cut
// short had left showed in the kept rows without its details (and the
// list's search hid it) while a fresh read was right; the same gap opened
// when the two tables' counts were read on either side of another lane's
// add.  After adds, edits and deletes on another lane, one at a time and
// while the list reads, the kept rows equal a fresh read.
TEST(CustomerList, KeptRowsEqualAFreshReadAfterRandomChangesOnAnotherLane)
{
    for (const unsigned seed : {1u, 2u}) {
        SCOPED_TRACE(seed);
        ListFolder f;
        const QString folder = f.path();
        CustomerRows kept(folder, 1);
        kept.current();
        // The row left behind is read; then another lane's add takes it over.
        ASSERT_EQ(brindle::testing::inAnotherLane([&] { changeOnALane(folder, 0, "H8", 0); }), "done");
        expectSameAsAFreshRead(kept, folder, "a details row left");
        ASSERT_EQ(brindle::testing::inAnotherLane([&] { changeOnALane(folder, 1, "H8", 1); }), "done");
        expectSameAsAFreshRead(kept, folder, "the row taken over");
        ASSERT_TRUE(kept.current().back().hasDetails);
        std::mt19937 random(seed);
        for (int step = 2; step < 10; ++step) {
            const unsigned laneSeed = random();
            ASSERT_EQ(brindle::testing::inAnotherLane([&] {
                          std::mt19937 lane(laneSeed);
                          changeOnALane(folder, lane, step);
                      }),
                      "done");
            expectSameAsAFreshRead(kept, folder, "step " + std::to_string(step));
        }
        // Changes while the list reads, until the lane is done.
        const unsigned laneSeed = random();
        const pid_t lane = brindle::testing::startLane([&] {
            std::mt19937 r(laneSeed);
            for (int step = 100; step < 112; ++step)
                changeOnALane(folder, r, step);
            return 0;
        });
        int status = 0;
        while (waitpid(lane, &status, WNOHANG) == 0)
            kept.current();
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        expectSameAsAFreshRead(kept, folder, "after the lane's changes");
    }
}
