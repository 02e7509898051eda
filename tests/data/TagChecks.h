#pragma once
// Checks every tag of a table's compound index against its records: each tag
// holds exactly one key per record its FOR condition takes (deleted ones
// included; a unique tag the first record of each key), in key order, as a
// fresh build from the records would.
#include "data/Table.h"
#include "data/cdx/CdxFile.h"
#include "data/cdx/CdxTableIndex.h"

#include <QString>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

namespace brindle::testing {

inline void expectTagsMatchRecords(const QString& folder, const QString& table)
{
    using namespace brindle::data;
    using namespace brindle::data::cdx;
    Table t;
    t.open(folder, table);
    t.setShowDeleted(true);
    auto* ix = dynamic_cast<CdxTableIndex*>(t.index());
    ASSERT_NE(ix, nullptr) << table.toStdString() << " has no compound index";
    CdxFile::ReadLock lock(ix->file());
    for (const auto& b : ix->bound()) {
        SCOPED_TRACE(b.name);
        ASSERT_TRUE(b.kept()) << b.refusal;
        std::vector<std::pair<std::string, uint32_t>> want;
        for (uint32_t r = 1; r <= t.recordCount(); ++r) {
            t.goTo(r);
            std::string k;
            if (b.entryFor(t.recordData(), k))
                want.emplace_back(k, r);
        }
        std::sort(want.begin(), want.end());
        if (b.unique)
            want.erase(std::unique(want.begin(), want.end(), [](const auto& x, const auto& y) { return x.first == y.first; }),
                       want.end());
        EXPECT_EQ(ix->file().entries(ix->file().findTag(b.name)), want);
    }
}

} // namespace brindle::testing
