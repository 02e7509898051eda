// Lines, groups and suppliers added by two lanes at the same moment, each
// lane a process of its own: one row is stored, the other add is refused.
#include "stock/StockCodes.h"

#include "data/LaneProcesses.h"
#include "stock_fixture.h"

#include <gtest/gtest.h>

using namespace brindle;
using namespace brindle::stock;
using namespace brindle::testing;

namespace stock_codes_lanes_test {

enum class Adds { Supplier, Line, Group };

// A lane that waits for the go signal, then adds the code once; it exits
// 0 when it stored the row, 50 when it was refused as a duplicate.
pid_t addingLane(const QString& dir, Adds what, Signal& ready, Signal& go)
{
    return startLane([=, &ready, &go] {
        ready.send();
        go.wait();
        AddResult r;
        switch (what) {
        case Adds::Supplier: {
            SupplierValues v;
            v.code = QStringLiteral("SAME");
            v.busName = QStringLiteral("Lane %1").arg(getpid());
            r = appendSupplierIfNew(dir, 1, v);
            break;
        }
        case Adds::Line:
            r = appendLineIfNew(dir, 1, {QStringLiteral("SAME"), QStringLiteral("Lane line"), {}});
            break;
        case Adds::Group: {
            StockLine line;
            line.cntrlCode = QStringLiteral("BAR");
            line.stkCoy = QStringLiteral("BAR-1");
            GroupValues v;
            v.code = QStringLiteral("SAME");
            r = appendGroupIfNew(dir, 1, line, v);
            break;
        }
        }
        return r.outcome == AddOutcome::Added ? 0 : 50;
    });
}

TEST(StockCodeLanes, TwoLanesAddingOneCodeStoreItOnce)
{
    // Regression: a look-up and an append in two steps let both lanes find
    // the code free and store it twice.
    struct Case {
        Adds what;
        QString table, column;
    };
    const Case cases[] = {{Adds::Supplier, "JXSupp.DBF", "SUPPCODE"},
                          {Adds::Line, "StkLine.dbf", "CNTRLCODE"},
                          {Adds::Group, "StckGrp.DBF", "STKGRP"}};
    for (const Case& c : cases) {
        for (int round = 0; round < 5; ++round) {
            SCOPED_TRACE(c.table.toStdString() + " round " + std::to_string(round));
            StockShop shop;
            shop.line(1, "BAR", "Bar drinks");
            Signal readyA, readyB, goA, goB;
            const pid_t a = addingLane(shop.dataDir(), c.what, readyA, goA);
            const pid_t b = addingLane(shop.dataDir(), c.what, readyB, goB);
            readyA.wait();
            readyB.wait();
            goA.send();
            goB.send();
            const std::string ra = laneResult(a), rb = laneResult(b);
            EXPECT_TRUE((ra == "done" && rb == "50 failed checks") || (rb == "done" && ra == "50 failed checks"))
                << ra << " / " << rb;
            EXPECT_EQ(shop.rowsWith(c.table, c.column, "SAME"), 1);
        }
    }
}

} // namespace stock_codes_lanes_test
