// Lines, groups and suppliers added by two lanes at the same moment, each
// lane a process of its own: one row is stored, the other add is refused.
#include "stock/StockCodes.h"

#include "data/LaneProcesses.h"
#include "stock/StockLineMaintenance.h"
#include "stock/StockRecords.h"
#include "stock/SupplierMaintenance.h"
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

// Regression: "Delete group" and the supplier delete looked for what keeps
// the row before "Delete X?" and deleted on Yes without looking again: an
// item another lane saved into the group, or an invoice another lane
// recorded for the supplier, while the question was open was left naming a
// row that no longer existed.
TEST(StockCodeLanes, ADeleteLooksAgainAfterItsQuestion)
{
    {
        SCOPED_TRACE("group");
        StockShop shop;
        shop.line(1, "BAR", "Bar drinks");
        shop.group(1, "BAR", "BEER", "Beer");
        StockLineMaintenance m(shop.dataDir(), 1);
        m.FormActivate();
        ASSERT_EQ(m.group.code, "BEER");
        const QString dir = shop.dataDir();
        shop.dialogs.answerAfter(
            [dir] {
                EXPECT_EQ(inAnotherLane([dir] {
                              StockRecords(dir).updateItem("APPLE-1", [](data::Table& t) {
                                  t.field("STKLINE").setString("BAR");
                                  t.field("STKGROUP").setString("BEER");
                              });
                          }),
                          "done");
            },
            platform::Answer::Yes, "Delete the group BEER?");
        m.DeleteGroupClick();
        EXPECT_EQ(shop.rowsWith("StckGrp.DBF", "STKGRP", "BEER"), 1) << "the group its new item names stays";
        EXPECT_EQ(shop.dialogs.texts().last(), LineText::GroupInUse);
    }
    {
        SCOPED_TRACE("supplier");
        StockShop shop;
        shop.supplier(1, "ACME", "Acme Ltd");
        SupplierMaintenance m(shop.dataDir());
        m.iCoyCode = 1;
        m.FormActivate();
        ASSERT_EQ(m.boxes.code, "ACME");
        shop.dialogs.answerAfter(
            [&shop] {
                // The invoice's row, as the supplier invoice screen posts it.
                EXPECT_EQ(inAnotherLane([&shop] {
                              shop.data.insert("Creditors.DBF",
                                               {{"COYCODE", "1"}, {"SUPPCODE", "ACME"}, {"SUPPCOY", "1-ACME"}});
                          }),
                          "done");
            },
            platform::Answer::Yes, "Delete the supplier ACME?");
        m.DeleteClick();
        EXPECT_EQ(shop.rowsWith("JXSupp.DBF", "SUPPCODE", "ACME"), 1) << "the supplier its new invoice names stays";
        EXPECT_EQ(shop.dialogs.texts().last(), SupplierText::HasInvoices);
    }
}

// Regression: a group saved under a line another lane had deleted stood
// under no line, where no screen lists it and nobody can remove it.
TEST(StockCodeLanes, AGroupIsNotSavedUnderALineAnotherLaneDeleted)
{
    StockShop shop;
    const uint32_t bar = shop.line(1, "BAR", "Bar drinks");
    StockLineMaintenance m(shop.dataDir(), 1);
    m.FormActivate();
    ASSERT_EQ(m.line.code, "BAR");
    m.NewGroupClick();
    m.group.code = "BEER";
    m.group.description = "Beer";
    ASSERT_EQ(inAnotherLane([&] {
                  if (deleteLineIfNoGroups(shop.dataDir(), 1, bar) != DeleteLineResult::Deleted)
                      _exit(1);
              }),
              "done");
    m.SaveGroupClick();
    EXPECT_EQ(shop.rowsWith("StckGrp.DBF", "STKGRP", "BEER"), 0);
    EXPECT_EQ(shop.dialogs.texts().last(), LineText::LineGone);
    EXPECT_EQ(m.mode(), MaintenanceMode::Browsing);
    EXPECT_TRUE(m.lines().empty());
}

} // namespace stock_codes_lanes_test
