// The fuzz targets' seed corpus and every input that once crashed a target,
// replayed through the targets' entry points in the ordinary test build (with
// its sanitizers), so a regression shows without running the fuzzer.
#include "fuzz/FuzzTargets.h"

#include "fuzz/FuzzInputs.h"

#include <gtest/gtest.h>

using brindle::fuzz::Input;
using brindle::fuzz::inputs;

TEST(FuzzReplay, EveryTargetTakesItsSeedsAndPastCrashes)
{
    const QString root = QStringLiteral(BRINDLE_FUZZ_DIR);
    int replayed = 0;
    for (const brindle::fuzz::Target& target : brindle::fuzz::targets()) {
        SCOPED_TRACE(target.name);
        const auto seeds = inputs(root + "/corpus/" + target.name);
        EXPECT_FALSE(seeds.empty()) << "no seeds for the target";
        auto all = seeds;
        for (Input& crash : inputs(root + "/crashes/" + target.name))
            all.push_back(std::move(crash));
        for (const Input& in : all) {
            SCOPED_TRACE(in.path.toStdString());
            EXPECT_EQ(target.input(reinterpret_cast<const uint8_t*>(in.bytes.constData()), size_t(in.bytes.size())), 0);
            ++replayed;
        }
    }
    EXPECT_GT(replayed, 0);
}
