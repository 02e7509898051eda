// Customers added by several lanes at once, each lane a process of its own.
#include "customers/CustomerContext.h"
#include "customers/CustomerList.h"
#include "customer_fixture.h"
#include "data/LaneProcesses.h"

#include <gtest/gtest.h>

using namespace brindle;
using namespace brindle::customers;
using brindle::testing::CustomerFolder;

namespace {

// Each lane waits for the go signal, then adds `count` customers.
pid_t addingLane(const QString& dir, brindle::testing::Signal& ready, brindle::testing::Signal& go, int count,
                 const QString& manualCode = {})
{
    return brindle::testing::startLane([=, &ready, &go] {
        CustomerContext ctx(dir, 1);
        ready.send();
        go.wait();
        int failures = 0;
        for (int i = 0; i < count; ++i) {
            CustomerEntry e;
            e.code = manualCode;
            e.lName = QStringLiteral("Lane %1").arg(getpid());
            const SaveResult r = ctx.addCustomer(e);
            if (!manualCode.isEmpty())
                return r.saved() ? 0 : (r.outcome == SaveOutcome::Duplicate ? 50 : 1);
            if (!r.saved()) {
                std::fprintf(stderr, "add failed: %s\n", qPrintable(r.message));
                ++failures;
            }
        }
        return failures;
    });
}

} // namespace

TEST(CustomerLanes, TwoLanesAddingWithAutomaticCodesGetTwoCodes)
{
    // Regression: the counter was raised when the form opened, so two lanes
    // could hold one number and the second add could only be cancelled.
    CustomerFolder f({}, true);
    constexpr int kEach = 15;
    brindle::testing::Signal readyA, readyB, goA, goB;
    const pid_t a = addingLane(f.path(), readyA, goA, kEach);
    const pid_t b = addingLane(f.path(), readyB, goB, kEach);
    readyA.wait();
    readyB.wait();
    goA.send();
    goB.send();
    EXPECT_EQ(brindle::testing::laneResult(a), "done");
    EXPECT_EQ(brindle::testing::laneResult(b), "done");

    CustomerList list(f.path(), 1);
    list.activate();
    ASSERT_EQ(list.rows().size(), size_t(2 * kEach));
    QSet<QString> codes;
    for (const CustomerRow& r : list.rows())
        codes.insert(r.cliCode);
    EXPECT_EQ(codes.size(), 2 * kEach);
    for (int n = 42; n < 42 + 2 * kEach; ++n)
        EXPECT_TRUE(codes.contains(QString::number(n))) << n;
    EXPECT_EQ(f.data.value("JXCntrl.DBF", 1, "SCHEDTABNO").toDouble(), 41 + 2 * kEach);
    EXPECT_EQ(f.data.recordCount("Cliwip.DBF"), uint32_t(2 * kEach));
    EXPECT_EQ(f.data.recordCount("Cliledg.DBF"), uint32_t(2 * kEach));
}

TEST(CustomerLanes, TwoLanesAddingOneTypedCodeStoreItOnce)
{
    for (int round = 0; round < 3; ++round) {
        CustomerFolder f;
        brindle::testing::Signal readyA, readyB, goA, goB;
        const pid_t a = addingLane(f.path(), readyA, goA, 1, "SAME");
        const pid_t b = addingLane(f.path(), readyB, goB, 1, "SAME");
        readyA.wait();
        readyB.wait();
        goA.send();
        goB.send();
        const std::string ra = brindle::testing::laneResult(a), rb = brindle::testing::laneResult(b);
        // One lane stored it, the other was told it is a duplicate.
        EXPECT_TRUE((ra == "done" && rb == "50 failed checks") || (rb == "done" && ra == "50 failed checks"))
            << ra << " / " << rb;
        EXPECT_EQ(f.keyRows("Clients.DBF", "SAME-1"), 1);
        EXPECT_EQ(f.keyRows("Cliwip.DBF", "SAME-1"), 1);
        EXPECT_EQ(f.keyRows("Cliledg.DBF", "SAME-1"), 1);
    }
}

TEST(CustomerLanes, AnotherLanesDeleteShowsInTheListAtOnce)
{
    CustomerFolder f;
    f.customer("KEEP", 1, "", "Keep");
    f.customer("GONE", 1, "", "Gone");
    CustomerList list(f.path(), 1);
    list.activate();
    ASSERT_EQ(list.rows().size(), 2u);
    EXPECT_EQ(brindle::testing::inAnotherLane([&] {
                  data::Table t;
                  t.open(f.path(), "Clients.DBF");
                  for (uint32_t r : keyRows(t, "CLIENTCOY", "GONE-1")) {
                      t.goTo(r);
                      t.deleteRecord();
                  }
              }),
              "done");
    list.search(ListSearch::LastName, "");
    ASSERT_EQ(list.rows().size(), 1u);
    EXPECT_EQ(list.rows()[0].cliCode, "KEEP");
}
