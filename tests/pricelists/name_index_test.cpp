/*
 * Checks that a NameIndex calls its maker once for each distinct text and afterwards hands back
 * the stored value, whichever QString object or buffer brings the text.
 */
#include "pricelists/NameIndex.h"

#include <gtest/gtest.h>

namespace name_index_test {

using brindle::pricelists::NameIndex;

TEST(NameIndex, ANameIsMadeOnceWhereverItsTextLies)
{
    NameIndex<int> index;
    int made = 0;
    auto make = [&](const QString& name) {
        ++made;
        // Returning the length makes the results easy to tell apart: 8 for MATPRICE, 5 for UNITS.
        return int(name.size());
    };
    const QString literal = QStringLiteral("MATPRICE");
    const QString copy = literal;                    // the same text
    const QString again = QString("MATPRI") + "CE";  // the same letters elsewhere
    EXPECT_EQ(index.of(literal, make), 8);
    EXPECT_EQ(index.of(copy, make), 8);
    EXPECT_EQ(index.of(again, make), 8);
    EXPECT_EQ(made, 1);
    EXPECT_EQ(index.of(QStringLiteral("UNITS"), make), 5);
    EXPECT_EQ(made, 2);
}

} // namespace name_index_test
