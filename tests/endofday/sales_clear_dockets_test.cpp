// "Clear old transactions" on dockets the counter wrote: a docket goes
// whole, by its header's day, whatever the days of its lines.
#include "day_fixture.h"

#include "endofday/Housekeeping.h"

#include <gtest/gtest.h>

using namespace brindle;
using brindle::testing::TestDay;

namespace {

// The live rows of a table that belong to the docket (SLIPCOY).
int rowsOfDocket(const QString& dataDir, const QString& table, const QString& slipCoy)
{
    data::Table t;
    t.open(dataDir, table);
    int n = 0;
    for (t.first(); !t.eof(); t.next())
        n += t.field("SLIPCOY").asString().trimmed() == slipCoy ? 1 : 0;
    return n;
}

// A line written on the docket now, as the counter writes one.
void lineNow(TestDay& day, double slip, double amount)
{
    pos::DocketLine line;
    line.coyCode = 1;
    line.slipNo = int(slip);
    line.slipCoy = pos::docketKey(slip, 1);
    line.matCode = QStringLiteral("ITEM");
    line.saleDesc = QStringLiteral("Item");
    line.netPrice = amount;
    line.unitPrice = amount;
    line.noItems = 1;
    line.saleDate = day.today();
    day.records(1).appendLine(line);
}

} // namespace

// Regression: the clear took headers by the day the docket started and lines
// by the day each was written: a banked docket started before midnight with
// a line after it lost its header, and the later line stayed, naming a
// docket that no longer existed.
TEST(SalesClear, ClearsADocketWholeByItsHeadersDay)
{
    TestDay day;   // 15 March 2024
    day.clock.setNow(QDateTime(QDate(2024, 3, 15), QTime(23, 58)));
    const double across = day.docket(1, {2.00});
    day.clock.setNow(QDateTime(QDate(2024, 3, 16), QTime(0, 1)));
    lineNow(day, across, 3.00);
    day.records(1).setHeaderTotal(across, 5.00, 0);
    const double next = day.docket(1, {4.00});
    for (const double slip : {across, next})
        day.markBanked(1, slip);
    day.clock.setNow(QDateTime(QDate(2024, 3, 18), QTime(9, 0)));

    const endofday::ClearOutcome out = endofday::SalesClear(day.dataDir).run(QDate(2024, 3, 15));
    ASSERT_TRUE(out.ok()) << out.failure.toStdString();
    const QString acrossKey = pos::docketKey(across, 1), nextKey = pos::docketKey(next, 1);
    EXPECT_EQ(rowsOfDocket(day.dataDir, pos::kDocketHeaderTable, acrossKey), 0);
    EXPECT_EQ(rowsOfDocket(day.dataDir, pos::kDocketLineTable, acrossKey), 0) << "the line after midnight goes too";
    EXPECT_EQ(rowsOfDocket(day.dataDir, pos::kDocketHeaderTable, nextKey), 1) << "a docket of the next day stays";
    EXPECT_EQ(rowsOfDocket(day.dataDir, pos::kDocketLineTable, nextKey), 1);
    EXPECT_EQ(out.deleted, 3u);
}
