// Our .cdx files read by an independent implementation: Perl's XBase::Index
// (Debian's libdbd-xbase-perl) must list our tags and find, per tag, the same
// keys in the same order with the same record numbers, for every key type.
#include "data/cdx/CdxFile.h"
#include "data/cdx/CdxKey.h"
#include "oracle/CdxOracle.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <random>
#include <sstream>

namespace cdx_oracle_test {

using namespace brindle::data;
using namespace brindle::data::cdx;

namespace {

// Args is one string: the quoted path alone asks for the tag list, and the path followed by a tag
// name and "raw" or "number" asks for that tag's entries.
std::vector<std::string> runOracle(const std::string& args) { return brindle::testing::cdxoracle::run(args); }

FieldDesc field(const char* name, FieldType type, uint32_t offset, uint8_t length, uint8_t decimals = 0)
{
    FieldDesc f;
    f.name = name;
    f.type = type;
    f.offset = offset;
    f.length = length;
    f.decimals = decimals;
    return f;
}

// Writes the low byte first whatever the host's byte order. Signed callers cast to unsigned first,
// so -2 in 4 bytes is stored as FE FF FF FF.
void putLe(uint8_t* p, uint64_t v, int bytes)
{
    for (int i = 0; i < bytes; ++i, v >>= 8)
        p[i] = static_cast<uint8_t>(v);
}

// Text longer than width is cut, and the rest of the field is blanks. With rightAlign, "12.50" in
// a width of 10 starts at byte 5; an empty string leaves the whole field blank.
void putText(uint8_t* p, const std::string& s, size_t width, bool rightAlign)
{
    std::memset(p, ' ', width);
    std::string t = s.substr(0, width);
    std::memcpy(p + (rightAlign ? width - t.size() : 0), t.data(), t.size());
}

} // namespace

TEST(CdxOracle, XBaseIndexReadsEveryKeyTypeAsWeDo)
{
    // Offsets start at 1, after the record's deletion flag, and each is the previous offset plus
    // its length: 1 + 12 = 13, up to FLAG at 71. A change of width moves every later offset,
    // recLen and the literal offsets in the loop below.
    const std::vector<FieldDesc> fields = {
        field("NAME", FieldType::Character, 1, 12),   field("AMOUNT", FieldType::Numeric, 13, 10, 2),
        field("RATE", FieldType::Float, 23, 12, 4),   field("QTY", FieldType::Integer, 35, 4),
        field("PRICE", FieldType::Double, 39, 8),     field("COST", FieldType::Currency, 47, 8),
        field("WHEN", FieldType::Date, 55, 8),        field("STAMP", FieldType::DateTime, 63, 8),
        field("FLAG", FieldType::Logical, 71, 1),
    };
    const size_t recLen = 72;
    // A fixed seed repeats the same draws on each run, so a failing entry can be reproduced.
    std::mt19937 rng(2024);
    const uint32_t count = 700;
    // Slot 0 is unused, so records[r] is record number r.
    std::vector<std::vector<uint8_t>> records(count + 1, std::vector<uint8_t>(recLen, ' '));
    for (uint32_t r = 1; r <= count; ++r) {
        uint8_t* rec = records[r].data();
        // Few names and small suffixes give many equal keys, told apart only by record number,
        // along with prefixes, mixed case, a blank and a byte above 127.
        static const char* names[] = {"APPLE", "APPLES", "BANANA", "", "Zed", "apple", "APPLE PIE", "\xE9tude"};
        putText(rec + 1, std::string(names[rng() % 8]) + (rng() % 2 ? std::to_string(rng() % 50) : ""), 12, false);
        char num[32];
        std::snprintf(num, sizeof num, "%.2f", (static_cast<int>(rng() % 20000) - 10000) / 100.0);
        putText(rec + 13, rng() % 10 == 0 ? "" : num, 10, true);
        std::snprintf(num, sizeof num, "%.4f", (static_cast<int>(rng() % 2000000) - 1000000) / 10000.0);
        putText(rec + 23, num, 12, true);
        putLe(rec + 35, static_cast<uint32_t>(static_cast<int32_t>(rng() % 200000) - 100000), 4);
        // Dividing by 7 mostly gives values with no exact binary form, which fill the double's low
        // bits too.
        double price = (static_cast<int>(rng() % 100000) - 50000) / 7.0;
        uint64_t bits;
        std::memcpy(&bits, &price, 8);
        putLe(rec + 39, bits, 8);
        putLe(rec + 47, static_cast<uint64_t>(static_cast<int64_t>(rng() % 10000000) - 5000000), 8);
        // Days stop at 28, so the date is valid in any month.
        std::snprintf(num, sizeof num, "%04d%02d%02d", 1990 + int(rng() % 40), 1 + int(rng() % 12), 1 + int(rng() % 28));
        putText(rec + 55, rng() % 8 == 0 ? "" : num, 8, false);
        putLe(rec + 63, 2450000 + rng() % 20000, 4);
        putLe(rec + 67, rng() % 86400000, 4);
        rec[71] = "TFtf?"[rng() % 5];
    }

    QTemporaryDir dir;
    const std::string path = dir.filePath("ORACLE.cdx").toStdString();
    std::vector<KeySpec> specs;
    for (auto& f : fields)
        specs.push_back(keySpecForField(f));
    // Keys can hold zero bytes, so the string is sized from the spec and must not be treated as
    // zero-terminated.
    auto keyOf = [&](size_t fi, uint32_t r) {
        std::string k(specs[fi].length, '\0');
        keyFromRecord(specs[fi], fields[fi], records[r].data(), reinterpret_cast<uint8_t*>(k.data()));
        return k;
    };
    CdxFile f(path, "ORACLE", nullptr, true);
    {
        // Most keys built in bulk, the rest inserted one by one (splitting
        // pages), then some removed, so both ways of writing pages are read.
        CdxFile::WriteTxn txn(f);
        for (size_t fi = 0; fi < fields.size(); ++fi) {
            std::vector<std::pair<std::string, uint32_t>> entries;
            // Entries are passed in record order, not key order.
            for (uint32_t r = 1; r <= 400; ++r)
                entries.push_back({keyOf(fi, r), r});
            // The flag is true for PRICE alone, chosen by position: a field put before it would
            // move the flag to another tag.
            f.addTag(fields[fi].name, fields[fi].name, specs[fi].length, specs[fi].trail, fi == 4, entries);
        }
        txn.commit();
    }
    {
        CdxFile::WriteTxn txn(f);
        for (size_t fi = 0; fi < fields.size(); ++fi) {
            // Tags are listed by name while fields are not, so fi cannot serve as the tag number.
            int tag = f.findTag(fields[fi].name);
            for (uint32_t r = 401; r <= count; ++r)
                f.insertKey(tag, reinterpret_cast<const uint8_t*>(keyOf(fi, r).data()), r);
            // Takes out records 5, 14, 23 up to 698, from both the bulk-built and the inserted
            // keys. The record number picks the right one among equal keys.
            for (uint32_t r = 5; r <= count; r += 9)
                ASSERT_TRUE(f.removeKey(tag, reinterpret_cast<const uint8_t*>(keyOf(fi, r).data()), r));
        }
        txn.commit();
    }

    CdxFile::ReadLock lock(f);
    std::vector<std::string> names;
    for (auto& t : f.tags())
        names.push_back(t.name);
    EXPECT_TRUE(std::is_sorted(names.begin(), names.end()));
    std::vector<std::string> oracleTags = runOracle("'" + path + "'");
    EXPECT_EQ(oracleTags, names);

    for (size_t fi = 0; fi < fields.size(); ++fi) {
        SCOPED_TRACE(fields[fi].name);
        const int tag = f.findTag(fields[fi].name);
        auto ours = f.entries(tag);
        // The removals number (700 - 5) / 9 + 1 = 78, leaving 622 entries.
        ASSERT_EQ(ours.size(), count - (count - 5) / 9 - 1);
        // Raw key bytes (the oracle leaves out the trailing blanks or zeros).
        const std::vector<std::string> want = brindle::testing::cdxoracle::rawLines(ours, specs[fi].trail);
        auto raw = runOracle("'" + path + "' " + fields[fi].name + " raw");
        // Not fatal, so that the loop can still show where the two lists part.
        EXPECT_EQ(raw.size(), want.size());
        for (size_t i = 0; i < std::min(raw.size(), want.size()); ++i)
            if (raw[i] != want[i]) {
                ADD_FAILURE() << "entry " << i << ": oracle " << raw[i] << ", ours " << want[i];
                // One missing entry shifts all those after it, so only the first difference is
                // reported.
                break;
            }
        // Decoded values, where the oracle decodes this kind of key.
        if (specs[fi].kind == KeyKind::Double) {
            auto lines = runOracle("'" + path + "' " + fields[fi].name + " number");
            // Fatal, because lines is indexed up to ours.size() below.
            ASSERT_EQ(lines.size(), ours.size());
            for (size_t i = 0; i < ours.size(); ++i) {
                std::istringstream in(lines[i]);
                double v = 0;
                uint32_t recno = 0;
                in >> v >> recno;
                const double mine = decodeDouble(reinterpret_cast<const uint8_t*>(ours[i].first.data()));
                EXPECT_EQ(recno, ours[i].second);
                // The oracle's value arrives as decimal text and may be rounded, hence the
                // relative tolerance. For a zero key the tolerance is zero as well, so only zero
                // matches.
                EXPECT_TRUE(v == mine || std::fabs(v - mine) <= 1e-9 * std::fabs(mine)) << lines[i] << " vs " << mine;
            }
        }
    }
}

} // namespace cdx_oracle_test
