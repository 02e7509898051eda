// The price-list fuzz targets' seeds (the inventory file and every list
// format) and every input that once crashed a reader,
// replayed through the target's entry point in the test build.
#include "fuzz/FuzzInputs.h"
#include "fuzz/PriceListFuzzTargets.h"

#include <gtest/gtest.h>

TEST(InventoryFuzzReplay, TheReaderTakesItsSeedsAndPastCrashes)
{
    const QString root = QStringLiteral(BRINDLE_FUZZ_DIR);
    int replayed = 0;
    for (const brindle::fuzz::Target& target : brindle::fuzz::priceListTargets()) {
        SCOPED_TRACE(target.name);
        auto all = brindle::fuzz::inputs(root + "/corpus/" + target.name);
        EXPECT_GE(all.size(), 5u) << "too few seeds for the target";
        for (auto& crash : brindle::fuzz::inputs(root + "/crashes/" + target.name))
            all.push_back(std::move(crash));
        for (const auto& in : all) {
            SCOPED_TRACE(in.path.toStdString());
            EXPECT_EQ(target.input(reinterpret_cast<const uint8_t*>(in.bytes.constData()), size_t(in.bytes.size())), 0);
            ++replayed;
        }
    }
    EXPECT_GT(replayed, 0);
}
