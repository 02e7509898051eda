// The shared case table of line postings, read by both roads onto a docket.
#include "line_cases.h"
#include "pos/LineRules.h"

#include <gtest/gtest.h>

using namespace brindle;
using namespace brindle::pos;
using namespace brindle::testing;

namespace {

void expectLine(const LineValues& v, const LineExpect& e)
{
    EXPECT_NEAR(v.netPrice, e.netPrice, 1e-9);
    // Presence must agree before either optional is dereferenced; a mismatch returns from this
    // helper alone, skipping the row's remaining checks while the caller's loop goes on.
    ASSERT_EQ(v.gstAmt.has_value(), e.gstAmt.has_value());
    if (e.gstAmt) {
        EXPECT_NEAR(*v.gstAmt, *e.gstAmt, 1e-9);
    }
    EXPECT_EQ(v.noItems, e.noItems);
    EXPECT_EQ(v.writesTime, e.writesTime);
}

} // namespace

TEST(LineRules, KeyedRoadFollowsTheCaseTable)
{
    for (const LineCaseRow& row : kLineCases) {
        // Failures are reported inside expectLine, at the same lines for every row, so the trace
        // tells which row failed.
        SCOPED_TRACE(row.name);
        expectLine(lineValues(row.lineCase(PostingPath::Keyed), row.amounts(PostingPath::Keyed)), row.keyed);
    }
}

TEST(LineRules, ButtonRoadFollowsTheCaseTable)
{
    for (const LineCaseRow& row : kLineCases) {
        SCOPED_TRACE(row.name);
        // Case, amounts and expected column must all name the same road.
        expectLine(lineValues(row.lineCase(PostingPath::Button), row.amounts(PostingPath::Button)), row.button);
    }
}
