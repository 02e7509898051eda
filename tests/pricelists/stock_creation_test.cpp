/*
 * Tests how stock lines, groups, suppliers and new items are made for a company. The table tests
 * create rows in a PriceShop folder and judge them by what the create calls return or by rows read
 * back through a separately opened Table. One of them creates from two processes at once; the last
 * checks a new item's default values without a table.
 */
#include "pricelists/StockCreation.h"

#include "data/Table.h"

#include "pricelists_fixture.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

namespace stock_creation_test {

using namespace brindle::pricelists;
using brindle::data::Table;
using brindle::testing::PriceShop;

TEST(StockCreation, LinesAreTheCompanysAndALineTakesManyGroups)
{
    PriceShop shop;
    Table lines, groups, suppliers;
    lines.open(shop.folder(), "StkLine.dbf");
    groups.open(shop.folder(), "StckGrp.DBF");
    suppliers.open(shop.folder(), "JXSupp.DBF");
    EXPECT_TRUE(createStockLine(lines, 1, "TOOLS", "Tools"));    // company 2's TOOLS does not count
    EXPECT_FALSE(createStockLine(lines, 1, "TOOLS", "Again"));
    EXPECT_FALSE(createStockLine(lines, 1, "FRUIT", "Fruit"));
    // A group is told apart by company, line and code together: DRILLS beside SAWS is new, a
    // second SAWS is refused, and SAWS for company 2 is new again.
    EXPECT_TRUE(createStockGroup(groups, 1, "TOOLS", "SAWS", "Saws"));
    EXPECT_TRUE(createStockGroup(groups, 1, "TOOLS", "DRILLS", "Drills"));
    EXPECT_FALSE(createStockGroup(groups, 1, "TOOLS", "SAWS", "Saws"));
    EXPECT_TRUE(createStockGroup(groups, 2, "TOOLS", "SAWS", "Saws"));
    EXPECT_FALSE(createSupplier(suppliers, 1, "ACME", "ACME"));
    EXPECT_TRUE(createSupplier(suppliers, 2, "ACME", "ACME"));
    const auto made = shop.rows("StckGrp.DBF", {"STKCOY", "STKGRP", "GRPSALE"}, "COYCODE", 1);
    ASSERT_EQ(made.size(), 2u);
    EXPECT_EQ(made[0]["STKCOY"].toString(), "TOOLS-1");
    EXPECT_EQ(made[1]["STKGRP"].toString(), "DRILLS");
    const auto acme2 = shop.rows("JXSupp.DBF", {"SUPPCOY", "SUPTRNO", "GSTREG"}, "COYNO", 2);
    ASSERT_EQ(acme2.size(), 1u);
    // The supplier key puts the company first, 2-ACME, while a group's STKCOY puts it last,
    // TOOLS-1.
    EXPECT_EQ(acme2[0]["SUPPCOY"].toString(), "2-ACME");
    EXPECT_EQ(acme2[0]["SUPTRNO"].toString(), "0");
}

TEST(StockCreation, TwoLanesCreatingTheSameLinesMakeEachOnce)
{
    PriceShop shop;
    const QString folder = shop.folder();
    constexpr int kLines = 40;
    std::vector<pid_t> lanes;
    for (int lane = 0; lane < 2; ++lane) {
        const pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            int code = 0;
            try {
                // Opened after the fork, so each lane has a Table of its own.
                Table lines;
                lines.open(folder, "StkLine.dbf");
                for (int i = 0; i < kLines; ++i)
                    createStockLine(lines, 1, QStringLiteral("L%1").arg(i), QStringLiteral("Line %1").arg(i));
                lines.flush();
            } catch (...) {
                code = 1;
            }
            // Ends the child without running the destructor of its copy of shop; returning would
            // let it carry on with the test program as a second copy.
            _exit(code);
        }
        lanes.push_back(pid);
    }
    for (pid_t pid : lanes) {
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    // L0 to L39 and FRUIT make 41 rows; lanes that each added every line would leave 81.
    EXPECT_EQ(shop.rows("StkLine.dbf", {"CNTRLCODE"}, "COYCODE", 1).size(), size_t(kLines) + 1);   // and FRUIT
}

TEST(StockCreation, NewItemDefaults)
{
    const std::vector<FieldWrite> f = newItemFields(3, "ABC", 4, QDate(2024, 3, 10));
    EXPECT_EQ(plannedValue(f, "MATCODECOY").toString(), "ABC-3");
    EXPECT_EQ(plannedValue(f, "MATACTIVE").toInt(), 1);
    EXPECT_EQ(plannedValue(f, "AUTOLOAD").toInt(), 1);
    EXPECT_EQ(plannedValue(f, "HASITEMS").toInt(), 0);
    EXPECT_DOUBLE_EQ(plannedValue(f, "LINENO").toDouble(), 4);
    EXPECT_DOUBLE_EQ(plannedValue(f, "ITEMSTOCK").toDouble(), 0);
    EXPECT_EQ(plannedValue(f, "LAST_SOLD").toDate(), QDate(2024, 3, 10));
    EXPECT_FALSE(plannedValue(f, "NOSUCH").isValid());
}

} // namespace stock_creation_test
