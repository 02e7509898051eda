#pragma once
// Checks every tag of a table's compound index against its records: each tag
// holds exactly one key per record (deleted ones included), in key order, as
// a fresh build from the records would.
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
        std::vector<std::pair<std::string, uint32_t>> want;
        for (uint32_t r = 1; r <= t.recordCount(); ++r) {
            t.goTo(r);
            std::string k(b.spec.length, '\0');
            keyFromRecord(b.spec, ix->layout().fields[size_t(b.field)], t.recordData(),
                          reinterpret_cast<uint8_t*>(k.data()));
            want.emplace_back(k, r);
        }
        std::sort(want.begin(), want.end());
        EXPECT_EQ(ix->file().entries(ix->file().findTag(b.name)), want);
    }
}

} // namespace brindle::testing
