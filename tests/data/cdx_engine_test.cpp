// The compound index file engine on its own: page codec, tree maintenance
// against a model, persistence, free pages, and damage detection.
#include "data/DataError.h"
#include "data/cdx/CdxFile.h"
#include "data/cdx/CdxKey.h"
#include "data/cdx/CdxNode.h"
#include "FileBytes.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <memory>
#include <random>
#include <set>
#include <csignal>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace brindle::data;
using namespace brindle::data::cdx;

namespace {

using Entry = std::pair<std::string, uint32_t>;

std::string padded(std::string s, size_t len, char fill = ' ')
{
    s.resize(len, fill);
    return s;
}

// Keys that share prefixes and end in blanks, the cases leaf compression works on.
std::string randomKey(std::mt19937& rng, size_t len)
{
    static const char* stems[] = {"ABC", "ABD", "B", "BARCODE-", "ZZ", "", "9400", "AB"};
    std::string k = stems[rng() % 8];
    size_t extra = rng() % (len + 1);
    for (size_t i = 0; i < extra && k.size() < len; ++i)
        k.push_back(static_cast<char>("AB0189 -z"[rng() % 9]));
    return padded(k.substr(0, len), len);
}

off_t fileSize(const std::string& path)
{
    struct stat st {};
    ::stat(path.c_str(), &st);
    return st.st_size;
}

} // namespace

TEST(CdxNode, LeafAndInteriorPagesRoundTrip)
{
    std::mt19937 rng(7);
    struct Case {
        uint16_t keyLen;
        uint8_t trail;
        uint32_t maxRecno;
    };
    for (Case c : {Case{1, 0, 5}, Case{4, 0, 70000}, Case{8, 0, 300}, Case{10, ' ', 0xFFFFFFF0u},
                   Case{25, ' ', 200000}, Case{240, ' ', 3}}) {
        SCOPED_TRACE(c.keyLen);
        Node leaf;
        leaf.attr = kAttrLeaf | kAttrRoot;
        leaf.keyLen = c.keyLen;
        leaf.left = 1024;
        std::set<Entry> sorted;
        for (int i = 0; i < 200; ++i) {
            std::string k = c.trail == ' ' ? randomKey(rng, c.keyLen) : padded(std::string(rng() % (c.keyLen + 1), '\x07'), c.keyLen, '\0');
            sorted.insert({k, 1 + static_cast<uint32_t>(rng() % c.maxRecno)});
        }
        uint8_t page[kPageSize];
        for (auto& e : sorted) {
            Node trial = leaf;
            trial.insert(trial.count(), reinterpret_cast<const uint8_t*>(e.first.data()), e.second);
            if (!encodeNode(trial, c.trail, page))
                break;
            leaf = trial;
        }
        ASSERT_GT(leaf.count(), 0u);
        ASSERT_TRUE(encodeNode(leaf, c.trail, page));
        Node back;
        std::string why;
        ASSERT_TRUE(decodeNode(page, c.keyLen, c.trail, back, why)) << why;
        EXPECT_EQ(back.keys, leaf.keys);
        EXPECT_EQ(back.recnos, leaf.recnos);
        EXPECT_EQ(back.attr, leaf.attr);
        EXPECT_EQ(back.left, 1024u);
        EXPECT_EQ(back.right, kNoPage);

        Node inner;
        inner.attr = 0;
        inner.keyLen = c.keyLen;
        for (size_t i = 0; i < interiorCapacity(c.keyLen) && i < leaf.count(); ++i)
            inner.insert(i, leaf.key(i), leaf.recnos[i], static_cast<uint32_t>(1536 + 512 * i));
        ASSERT_TRUE(encodeNode(inner, c.trail, page));
        ASSERT_TRUE(decodeNode(page, c.keyLen, c.trail, back, why)) << why;
        EXPECT_EQ(back.keys, inner.keys);
        EXPECT_EQ(back.children, inner.children);
    }
}

TEST(CdxNode, ALeafKeepsOfEachKeyOnlyWhatItSharesWithNeitherItsNeighbourNorItsFill)
{
    // Pairs of keys sharing a lead of every length, each ending in a run of
    // fill bytes of every length (and one fill byte inside the key, and keys
    // that are all fill): the second entry stores exactly the bytes between
    // the longest lead it shares with the first (within what both store) and
    // its longest run of fill, and the page reads back as written.
    for (const uint16_t keyLen : {1, 7, 8, 9, 16, 17, 24, 33, 60}) {
        for (const uint8_t trail : {uint8_t(' '), uint8_t(0)}) {
            for (size_t lead = 0; lead <= keyLen; lead += (keyLen > 20 ? 3 : 1)) {
                for (size_t fill = 0; fill <= keyLen; fill += (keyLen > 20 ? 5 : 1)) {
                    SCOPED_TRACE(testing::Message() << "key " << keyLen << " lead " << lead << " fill " << fill);
                    std::string first(keyLen, 'M'), second(keyLen, 'M');
                    for (size_t i = 0; i < keyLen; ++i)
                        first[i] = second[i] = static_cast<char>('A' + (i * 7) % 23);
                    if (keyLen > 2)
                        first[keyLen / 2] = second[keyLen / 2] = static_cast<char>(trail);
                    if (lead < keyLen)
                        second[lead] = 'z';
                    for (size_t i = 0; i < fill; ++i)
                        second[keyLen - 1 - i] = static_cast<char>(trail);
                    if (second < first)
                        std::swap(first, second);
                    if (first == second)
                        continue;
                    // What each stores, counted a byte at a time.
                    auto fillOf = [&](const std::string& k) {
                        size_t n = 0;
                        while (n < keyLen && static_cast<uint8_t>(k[keyLen - 1 - n]) == trail)
                            ++n;
                        return n;
                    };
                    const size_t firstFill = fillOf(first), secondFill = fillOf(second);
                    const size_t limit = std::min(keyLen - firstFill, keyLen - secondFill);
                    size_t shared = 0;
                    while (shared < limit && first[shared] == second[shared])
                        ++shared;
                    Node leaf;
                    leaf.keyLen = keyLen;
                    leaf.insert(0, reinterpret_cast<const uint8_t*>(first.data()), 1);
                    leaf.insert(1, reinterpret_cast<const uint8_t*>(second.data()), 2);
                    EXPECT_EQ(leafKeyBytes(leaf, 0, trail), keyLen - firstFill);
                    EXPECT_EQ(leafKeyBytes(leaf, 1, trail), keyLen - secondFill - shared);
                    uint8_t page[kPageSize];
                    ASSERT_TRUE(encodeNode(leaf, trail, page));
                    EXPECT_EQ(page[12] | page[13] << 8,
                              int(kPageSize - leafInfoBytes(keyLen, 2, 2) - (keyLen - firstFill)
                                  - (keyLen - secondFill - shared)));
                    Node back;
                    std::string why;
                    ASSERT_TRUE(decodeNode(page, keyLen, trail, back, why)) << why;
                    EXPECT_EQ(back.keys, leaf.keys);
                }
            }
        }
    }
}

TEST(CdxNode, BinaryKeysOfEveryLengthFilledToTheFullestStoreWhatAByteByByteCountSays)
{
    // Sorted runs of keys drawn from few byte values (zero, one, blank, the
    // top bit either side, 0xFF), so neighbours share leads that end on every
    // side of an eight-byte boundary and fill runs mix with bytes like the
    // fill: every key's stored bytes, counted a byte at a time, and the room
    // a leaf filled until the next key would not fit leaves, match what the
    // encoder keeps, and the page reads back as the keys.
    const uint8_t alphabet[] = {0x00, 0x01, 0x20, 0x7F, 0x80, 0xFE, 0xFF};
    std::mt19937 rng(240);
    int leaves = 0, fullLeaves = 0;
    for (uint16_t keyLen = 1; keyLen <= 240; keyLen += (keyLen < 40 ? 1 : 13)) {
        for (const uint8_t trail : {uint8_t(' '), uint8_t(0)}) {
            SCOPED_TRACE(testing::Message() << "key " << keyLen << " fill " << int(trail));
            std::set<std::string> sorted;
            // A common stem of random length, then a random tail, then a run
            // of the fill of random length.
            const std::string stem = [&] {
                std::string s(keyLen, '\0');
                for (auto& c : s)
                    c = static_cast<char>(alphabet[rng() % std::size(alphabet)]);
                return s;
            }();
            for (int draw = 0; draw < 400; ++draw) {
                std::string k = stem;
                const size_t from = rng() % (keyLen + 1);
                for (size_t i = from; i < keyLen; ++i)
                    k[i] = static_cast<char>(alphabet[rng() % std::size(alphabet)]);
                const size_t fill = rng() % 3 == 0 ? rng() % (keyLen + 1) : 0;
                for (size_t i = 0; i < fill; ++i)
                    k[keyLen - 1 - i] = static_cast<char>(trail);
                sorted.insert(k);
                if (rng() % 8 == 0)
                    sorted.insert(std::string(keyLen, static_cast<char>(trail)));
            }
            auto fillOf = [&](const std::string& k) {
                size_t n = 0;
                while (n < keyLen && static_cast<uint8_t>(k[keyLen - 1 - n]) == trail)
                    ++n;
                return n;
            };
            Node leaf;
            leaf.keyLen = keyLen;
            size_t stored = 0;
            uint32_t recno = 0;
            std::string prior;
            uint8_t page[kPageSize];
            bool full = false;
            for (auto at = sorted.begin(); at != sorted.end() && !full; ++at) {
                const std::string& k = *at;
                // Equal keys too: the same key under the next record number.
                for (int copies = (rng() % 5 == 0 ? 2 : 1); copies > 0 && !full; --copies) {
                    const size_t kFill = fillOf(k);
                    size_t bytes = keyLen - kFill;
                    if (!prior.empty()) {
                        const size_t limit = std::min(keyLen - kFill, keyLen - fillOf(prior));
                        size_t shared = 0;
                        while (shared < limit && prior[shared] == k[shared])
                            ++shared;
                        bytes -= shared;
                    }
                    Node grown = leaf;
                    grown.insert(grown.count(), reinterpret_cast<const uint8_t*>(k.data()), ++recno);
                    ASSERT_EQ(leafKeyBytes(grown, grown.count() - 1, trail), bytes) << "entry " << grown.count();
                    if (!encodeNode(grown, trail, page)) {
                        EXPECT_GT(leafInfoBytes(keyLen, recno, grown.count()) + stored + bytes, kPageSize)
                            << "refused with room left";
                        full = true;
                        break;
                    }
                    leaf = grown;
                    stored += bytes;
                    prior = k;
                    EXPECT_EQ(page[12] | page[13] << 8, int(kPageSize - leafInfoBytes(keyLen, recno, leaf.count()) - stored));
                }
            }
            fullLeaves += full;
            ++leaves;
            ASSERT_GT(leaf.count(), 0u);
            ASSERT_TRUE(encodeNode(leaf, trail, page));
            Node back;
            std::string why;
            ASSERT_TRUE(decodeNode(page, keyLen, trail, back, why)) << why;
            EXPECT_EQ(back.keys, leaf.keys);
            EXPECT_EQ(back.recnos, leaf.recnos);
        }
    }
    EXPECT_GT(fullLeaves * 10, leaves * 9) << "most leaves were filled to the last key that fits";
}

TEST(CdxNode, TheSpaceALeafTakesIsWhatItsEncodingNeeds)
{
    // Leaves grown one entry at a time past their page: the space worked out
    // from each entry's stored key bytes says "fits" exactly when the page
    // encodes, whatever the key length, fill byte and record numbers.
    std::mt19937 rng(5);
    struct Case {
        uint16_t keyLen;
        uint8_t trail;
        uint32_t maxRecno;
    };
    for (Case c : {Case{4, 0, 300000}, Case{4, 0, 200}, Case{10, ' ', 70000}, Case{25, ' ', 0xFFFFFFF0u},
                   Case{240, ' ', 9}}) {
        SCOPED_TRACE(c.keyLen);
        std::set<Entry> sorted;
        for (int i = 0; i < 400; ++i) {
            std::string k = c.trail == ' ' ? randomKey(rng, c.keyLen)
                                           : padded(std::string(rng() % 3, '\x01'), c.keyLen, '\0');
            sorted.insert({k, 1 + static_cast<uint32_t>(rng() % c.maxRecno)});
        }
        std::vector<Entry> shuffled(sorted.begin(), sorted.end());
        std::shuffle(shuffled.begin(), shuffled.end(), rng);
        Node leaf;
        leaf.keyLen = c.keyLen;
        uint8_t page[kPageSize];
        int fitting = 0, overflowing = 0;
        for (const Entry& e : shuffled) {
            const auto* key = reinterpret_cast<const uint8_t*>(e.first.data());
            size_t pos = 0;
            while (pos < leaf.count() && compareEntries(leaf.key(pos), leaf.recnos[pos], key, e.second, c.keyLen) < 0)
                ++pos;
            leaf.insert(pos, key, e.second);
            size_t bytes = 0;
            uint32_t top = 0;
            for (size_t i = 0; i < leaf.count(); ++i) {
                bytes += leafKeyBytes(leaf, i, c.trail);
                top = std::max(top, leaf.recnos[i]);
            }
            const bool fits = leafInfoBytes(c.keyLen, top, leaf.count()) + bytes <= kPageSize;
            ASSERT_EQ(fits, encodeNode(leaf, c.trail, page)) << leaf.count() << " entries";
            (fits ? fitting : overflowing)++;
            if (!fits)
                leaf.erase(pos);
        }
        EXPECT_GT(fitting, 0);
        EXPECT_GT(overflowing, 0) << "the leaf reached a full page";
    }
}

TEST(CdxNode, GarbagePagesAreRejectedNotFollowed)
{
    std::mt19937 rng(3);
    int rejected = 0;
    for (int i = 0; i < 400; ++i) {
        uint8_t page[kPageSize];
        for (auto& b : page)
            b = static_cast<uint8_t>(rng());
        page[0] = static_cast<uint8_t>(rng() % 4);
        page[1] = 0;
        Node n;
        std::string why;
        if (!decodeNode(page, 25, ' ', n, why))
            ++rejected;
        else
            EXPECT_EQ(n.keys.size(), n.count() * 25);
    }
    EXPECT_GT(rejected, 380);
}

// A page's key count is the page's own word: a damaged page that says it
// holds 65,535 keys is refused before anything is sized from the count
// (65,535 keys of 240 bytes would be 15 MB for one page).
TEST(CdxNode, AKeyCountNoPageCanHoldIsRefusedBeforeAnythingIsSizedFromIt)
{
    for (const uint16_t attr : {uint16_t(0), kAttrRoot, kAttrLeaf, uint16_t(kAttrLeaf | kAttrRoot)}) {
        SCOPED_TRACE(attr);
        uint8_t page[kPageSize] = {};
        page[0] = static_cast<uint8_t>(attr);
        page[2] = page[3] = 0xFF;
        page[23] = 1;   // a leaf's bytes per entry
        Node n;
        std::string why;
        EXPECT_FALSE(decodeNode(page, 240, ' ', n, why));
        EXPECT_NE(why.find("too many keys"), std::string::npos) << why;
        EXPECT_LE(n.keys.capacity(), size_t(kPageSize));
        EXPECT_LE(n.recnos.capacity(), size_t(kPageSize));
    }
}

TEST(CdxKey, EncodingsSortLikeTheirValues)
{
    const double doubles[] = {-1e300, -12345.678, -1.0, -0.5, 0.0, 1e-300, 0.5, 1.0, 2.0, 99999.99, 1e300};
    for (size_t i = 0; i + 1 < std::size(doubles); ++i) {
        uint8_t a[8], b[8];
        encodeDouble(doubles[i], a);
        encodeDouble(doubles[i + 1], b);
        EXPECT_LT(std::memcmp(a, b, 8), 0) << doubles[i] << " vs " << doubles[i + 1];
        EXPECT_EQ(decodeDouble(a), doubles[i]);
    }
    const int32_t ints[] = {INT32_MIN, -70000, -1, 0, 1, 255, 256, 70000, INT32_MAX};
    for (size_t i = 0; i + 1 < std::size(ints); ++i) {
        uint8_t a[4], b[4];
        encodeInteger(ints[i], a);
        encodeInteger(ints[i + 1], b);
        EXPECT_LT(std::memcmp(a, b, 4), 0) << ints[i];
        EXPECT_EQ(decodeInteger(a), ints[i]);
    }
    uint8_t z1[8], z2[8];
    encodeDouble(-0.0, z1);
    encodeDouble(0.0, z2);
    EXPECT_EQ(std::memcmp(z1, z2, 8), 0);
}

class CdxFileTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    std::string path() const { return dir.filePath("t.cdx").toStdString(); }
};

TEST_F(CdxFileTest, RandomChangesMatchAModelAndSurviveReopening)
{
    std::mt19937 rng(11);
    std::set<Entry> model;
    {
        CdxFile f(path(), "T", nullptr, true);
        {
            CdxFile::WriteTxn txn(f);
            f.addTag("code", "CODE", 25, ' ', false, {});
            txn.commit();
        }
        for (int round = 0; round < 40; ++round) {
            CdxFile::WriteTxn txn(f);
            int tag = f.findTag("CODE");
            ASSERT_GE(tag, 0);
            for (int i = 0; i < 150; ++i) {
                if (!model.empty() && rng() % 3 == 0) {
                    auto it = model.begin();
                    std::advance(it, rng() % model.size());
                    EXPECT_TRUE(f.removeKey(tag, reinterpret_cast<const uint8_t*>(it->first.data()), it->second));
                    model.erase(it);
                } else {
                    Entry e{randomKey(rng, 25), 1 + static_cast<uint32_t>(rng() % 100000)};
                    f.insertKey(tag, reinterpret_cast<const uint8_t*>(e.first.data()), e.second);
                    model.insert(e);
                }
            }
            Entry missing{padded("NOT THERE", 25), 5};
            EXPECT_FALSE(f.removeKey(tag, reinterpret_cast<const uint8_t*>(missing.first.data()), missing.second));
            txn.commit();
        }
    }
    CdxFile g(path(), "T", nullptr, false);
    CdxFile::ReadLock lock(g);
    int tag = g.findTag("code");
    ASSERT_GE(tag, 0);
    auto got = g.entries(tag);
    std::vector<Entry> want(model.begin(), model.end());
    EXPECT_EQ(got, want);
    EXPECT_EQ(g.countKeys(tag), model.size());
    // Walking backwards gives the same entries reversed.
    std::vector<Entry> back;
    for (Cursor c = g.last(tag); !c.atEnd(); c = g.prior(tag, c))
        back.emplace_back(std::string(reinterpret_cast<const char*>(g.keyAt(tag, c)), 25), g.recnoAt(tag, c));
    std::reverse(back.begin(), back.end());
    EXPECT_EQ(back, want);
    // lowerBound lands on the model's lower bound for probes in and between keys.
    for (int i = 0; i < 300; ++i) {
        Entry probe{randomKey(rng, 25), static_cast<uint32_t>(rng() % 100000)};
        auto it = model.lower_bound(probe);
        Cursor c = g.lowerBound(tag, reinterpret_cast<const uint8_t*>(probe.first.data()), probe.second);
        if (it == model.end()) {
            EXPECT_TRUE(c.atEnd());
        } else {
            ASSERT_FALSE(c.atEnd());
            EXPECT_EQ(g.recnoAt(tag, c), it->second);
            EXPECT_EQ(std::string(reinterpret_cast<const char*>(g.keyAt(tag, c)), 25), it->first);
        }
    }
}

TEST_F(CdxFileTest, KeysAddedTogetherLandAsKeysAddedOneByOne)
{
    // Batches of keys, each in order, added together to one file and one by
    // one to another: keys that fall between, before and after those there,
    // keys there already, keys repeated in the batch, removals between the
    // batches, and record numbers that outgrow a leaf's entry width.  Both
    // files then hold the model's entries, forward, backward and by seek,
    // once reopened from disk.
    struct Case {
        const char* name;
        uint16_t keyLen;
        uint8_t trail;
        bool sameKey;   // every key alike, record numbers rising (a company's rows)
    };
    for (Case c : {Case{"codes", 25, ' ', false}, Case{"one company", 4, 0, true}}) {
        SCOPED_TRACE(c.name);
        std::mt19937 rng(23);
        std::set<Entry> model;
        const std::string together = dir.filePath(QString("%1-together.cdx").arg(c.keyLen)).toStdString();
        const std::string single = dir.filePath(QString("%1-single.cdx").arg(c.keyLen)).toStdString();
        const auto keyOf = [&] {
            return c.sameKey ? padded("\x01", c.keyLen, '\0') : randomKey(rng, c.keyLen);
        };
        {
            CdxFile a(together, "T", nullptr, true), b(single, "T", nullptr, true);
            for (CdxFile* f : {&a, &b}) {
                CdxFile::WriteTxn txn(*f);
                f->addTag("code", "CODE", c.keyLen, c.trail, false, {});
                txn.commit();
            }
            uint32_t next = 1;
            for (int round = 0; round < 30; ++round) {
                std::vector<Entry> batch;
                const int n = 1 + int(rng() % 300);
                for (int i = 0; i < n; ++i) {
                    if (!model.empty() && rng() % 10 == 0) {
                        auto it = model.begin();
                        std::advance(it, rng() % model.size());
                        batch.push_back(*it);   // there already
                    } else {
                        // Past 65,535 from round 15 on: a leaf's entries widen.
                        next += round == 15 ? 70000 : 1 + rng() % 3;
                        batch.emplace_back(keyOf(), c.sameKey ? next : 1 + uint32_t(rng() % 200000));
                    }
                    if (rng() % 20 == 0)
                        batch.push_back(batch.back());   // repeated in the batch
                }
                std::sort(batch.begin(), batch.end());
                std::vector<uint8_t> keys;
                std::vector<uint32_t> recnos;
                for (const Entry& e : batch) {
                    keys.insert(keys.end(), e.first.begin(), e.first.end());
                    recnos.push_back(e.second);
                    model.insert(e);
                }
                {
                    CdxFile::WriteTxn txn(a);
                    a.insertKeys(a.findTag("CODE"), keys.data(), recnos.data(), recnos.size());
                    txn.commit();
                }
                {
                    CdxFile::WriteTxn txn(b);
                    for (const Entry& e : batch)
                        b.insertKey(b.findTag("CODE"), reinterpret_cast<const uint8_t*>(e.first.data()), e.second);
                    txn.commit();
                }
                for (int i = 0; i < 20 && !model.empty(); ++i) {
                    auto it = model.begin();
                    std::advance(it, rng() % model.size());
                    for (CdxFile* f : {&a, &b}) {
                        CdxFile::WriteTxn txn(*f);
                        EXPECT_TRUE(f->removeKey(f->findTag("CODE"), reinterpret_cast<const uint8_t*>(it->first.data()),
                                                 it->second));
                        txn.commit();
                    }
                    model.erase(it);
                }
            }
        }
        const std::vector<Entry> want(model.begin(), model.end());
        ASSERT_GT(want.size(), 2000u) << "the tree is several levels deep";
        for (const std::string& path : {together, single}) {
            SCOPED_TRACE(path);
            CdxFile g(path, "T", [&](const std::string&) { return c.trail; }, false);
            CdxFile::ReadLock lock(g);
            const int tag = g.findTag("code");
            ASSERT_GE(tag, 0);
            EXPECT_EQ(g.entries(tag), want);
            std::vector<Entry> back;
            for (Cursor cur = g.last(tag); !cur.atEnd(); cur = g.prior(tag, cur))
                back.emplace_back(std::string(reinterpret_cast<const char*>(g.keyAt(tag, cur)), c.keyLen),
                                  g.recnoAt(tag, cur));
            std::reverse(back.begin(), back.end());
            EXPECT_EQ(back, want);
            for (size_t i = 0; i < want.size(); i += 7) {
                Cursor cur = g.lowerBound(tag, reinterpret_cast<const uint8_t*>(want[i].first.data()), want[i].second);
                ASSERT_FALSE(cur.atEnd());
                EXPECT_EQ(g.recnoAt(tag, cur), want[i].second);
                EXPECT_EQ(std::string(reinterpret_cast<const char*>(g.keyAt(tag, cur)), c.keyLen), want[i].first);
            }
        }
    }
}

TEST_F(CdxFileTest, FreedPagesAreReusedAndTagsComeAndGo)
{
    CdxFile f(path(), "T", nullptr, true);
    std::vector<Entry> many;
    for (uint32_t r = 1; r <= 5000; ++r)
        many.push_back({padded("K" + std::to_string(r * 7919 % 5000), 10), r});
    {
        CdxFile::WriteTxn txn(f);
        f.addTag("A", "A", 10, ' ', false, many);
        f.addTag("B", "B", 10, ' ', true, many);
        txn.commit();
    }
    const off_t full = fileSize(path());
    {
        CdxFile::WriteTxn txn(f);
        int a = f.findTag("A");
        for (auto& e : many)
            ASSERT_TRUE(f.removeKey(a, reinterpret_cast<const uint8_t*>(e.first.data()), e.second));
        txn.commit();
    }
    {
        CdxFile::WriteTxn txn(f);
        int a = f.findTag("A");
        EXPECT_EQ(f.countKeys(a), 0u);
        for (auto& e : many)
            f.insertKey(a, reinterpret_cast<const uint8_t*>(e.first.data()), e.second);
        txn.commit();
    }
    // Pages freed by the deletions took the new keys (splits leave pages
    // half full, so allow some growth, but nowhere near a second copy).
    EXPECT_LT(fileSize(path()), full + full / 2);
    {
        CdxFile::WriteTxn txn(f);
        EXPECT_TRUE(f.dropTag("b"));
        EXPECT_FALSE(f.dropTag("b"));
        f.addTag("C", "C", 10, ' ', false, many);
        txn.commit();
    }
    CdxFile g(path(), "T", nullptr, false);
    CdxFile::ReadLock lock(g);
    ASSERT_EQ(g.tags().size(), 2u);
    EXPECT_EQ(g.tags()[0].name, "A");
    EXPECT_EQ(g.tags()[1].name, "C");
    std::sort(many.begin(), many.end());
    EXPECT_EQ(g.entries(g.findTag("A")), many);
    EXPECT_EQ(g.entries(g.findTag("C")), many);
}

TEST_F(CdxFileTest, AnUncommittedChangeWritesNothing)
{
    CdxFile f(path(), "T", nullptr, true);
    {
        CdxFile::WriteTxn txn(f);
        f.addTag("A", "A", 10, ' ', false, {{padded("X", 10), 1}});
        txn.commit();
    }
    try {
        CdxFile::WriteTxn txn(f);
        f.insertKey(f.findTag("A"), reinterpret_cast<const uint8_t*>(padded("Y", 10).data()), 2);
        throw std::runtime_error("stop");
    } catch (const std::runtime_error&) {
    }
    CdxFile::ReadLock lock(f);
    EXPECT_EQ(f.entries(f.findTag("A")).size(), 1u);
}

TEST_F(CdxFileTest, PagesAFewApartGoInOneWriteAndLeaveTheFileAsPageByPageWrites)
{
    // Four tags taking one key of every appended row, as a table of sale
    // lines does: the last leaves of the tags, which every row changes, end
    // up a few pages apart as their splits take pages at the end of the
    // file.  One file is written with the pages between carried along, the
    // other page by page; after every commit both files hold the same bytes,
    // and the first took fewer writes.
    struct Side {
        std::string path;
        uint32_t gap;
        std::unique_ptr<CdxFile> f;
    };
    Side sides[] = {{dir.filePath("carried.cdx").toStdString(), 8, nullptr},
                    {dir.filePath("paged.cdx").toStdString(), 0, nullptr}};
    const char* names[] = {"DOCKET", "ITEM", "CLERK", "STAMP"};
    for (Side& s : sides) {
        s.f = std::make_unique<CdxFile>(s.path, "T", nullptr, true);
        s.f->setGapPages(s.gap);
        CdxFile::WriteTxn txn(*s.f);
        for (const char* n : names)
            s.f->addTag(n, n, 12, ' ', false, {});
        txn.commit();
    }
    std::mt19937 rng(5);
    for (uint32_t row = 1; row <= 900; ++row) {
        // Rising keys in two tags (every row goes at the end), keys from a
        // small set in the others (rows go in among those there).
        const std::string keys[] = {padded("D" + std::to_string(100000 + row / 20), 12),
                                    padded("ITEM" + std::to_string(rng() % 40), 12),
                                    padded("C" + std::to_string(rng() % 3), 12),
                                    padded(std::to_string(1000000 + row), 12)};
        for (Side& s : sides) {
            CdxFile::WriteTxn txn(*s.f);
            for (int t = 0; t < 4; ++t)
                s.f->insertKey(s.f->findTag(names[t]), reinterpret_cast<const uint8_t*>(keys[t].data()), row);
            txn.commit();
        }
        if (row % 25 == 0) {
            const QByteArray carried = brindle::testing::readAll(QString::fromStdString(sides[0].path));
            ASSERT_FALSE(carried.isEmpty());
            ASSERT_TRUE(carried == brindle::testing::readAll(QString::fromStdString(sides[1].path)))
                << "after row " << row;
        }
    }
    EXPECT_LT(sides[0].f->pageWrites() * 3, sides[1].f->pageWrites() * 2)
        << sides[0].f->pageWrites() << " writes carrying pages along, " << sides[1].f->pageWrites() << " page by page";
    CdxFile g(sides[0].path, "T", nullptr, false);
    CdxFile::ReadLock lock(g);
    for (const char* n : names)
        EXPECT_EQ(g.countKeys(g.findTag(n)), 900u) << n;
}

TEST_F(CdxFileTest, APageAnotherWriterChangedIsNeverWrittenBackFromAnOldCopy)
{
    // Tags X, Z and Y, each a header (two pages) and a root leaf one after
    // another: a change to X and Y writes the pages between them again, from
    // this lane's copies.  Once another writer has changed Z's leaf in place, this
    // lane's next change to X and Y must leave Z's leaf as that writer left
    // it.
    auto key = [](const std::string& k) { return padded(k, 10); };
    auto insert = [&](CdxFile& f, const char* tag, const std::string& k, uint32_t recno) {
        const std::string bytes = key(k);
        f.insertKey(f.findTag(tag), reinterpret_cast<const uint8_t*>(bytes.data()), recno);
    };
    CdxFile lane(path(), "T", nullptr, true);
    lane.setGapPages(8);   // (Z's header and leaf, and Y's header, lie between)
    {
        CdxFile::WriteTxn txn(lane);
        lane.addTag("X", "X", 10, ' ', false, {{key("X1"), 1}});
        lane.addTag("Z", "Z", 10, ' ', false, {{key("Z1"), 1}});
        lane.addTag("Y", "Y", 10, ' ', false, {{key("Y1"), 1}});
        txn.commit();
    }
    const uint64_t before = lane.pageWrites();
    {
        CdxFile::WriteTxn txn(lane);
        insert(lane, "X", "X2", 2);
        insert(lane, "Y", "Y2", 2);
        txn.commit();
    }
    ASSERT_EQ(lane.pageWrites(), before + 1) << "the change to X and Y went in one write";
    {
        CdxFile other(path(), "T", nullptr, false);
        CdxFile::WriteTxn txn(other);
        insert(other, "Z", "Z2", 2);
        txn.commit();
    }
    {
        CdxFile::WriteTxn txn(lane);
        insert(lane, "X", "X3", 3);
        insert(lane, "Y", "Y3", 3);
        txn.commit();
    }
    CdxFile check(path(), "T", nullptr, false);
    CdxFile::ReadLock lock(check);
    EXPECT_EQ(check.entries(check.findTag("Z")), (std::vector<Entry>{{key("Z1"), 1}, {key("Z2"), 2}}));
    EXPECT_EQ(check.entries(check.findTag("X")).size(), 3u);
    EXPECT_EQ(check.entries(check.findTag("Y")).size(), 3u);
}

TEST_F(CdxFileTest, PagesAnotherWriterAddedAtTheEndAreNotTakenAgain)
{
    // Two lanes take turns adding keys that split pages, so each turn takes
    // new pages at the end of the file: a lane whose last turn left the file
    // shorter must put its new pages after the other's, never over them.
    std::set<Entry> model;
    CdxFile a(path(), "T", nullptr, true);
    {
        CdxFile::WriteTxn txn(a);
        a.addTag("K", "K", 20, ' ', false, {});
        txn.commit();
    }
    CdxFile b(path(), "T", nullptr, false);
    uint32_t recno = 0;
    for (int turn = 0; turn < 12; ++turn) {
        CdxFile& lane = turn % 2 ? b : a;
        CdxFile::WriteTxn txn(lane);
        for (int i = 0; i < 60; ++i) {
            const Entry e{padded("KEY" + std::to_string(1000 + (recno * 7919) % 5000), 20), ++recno};
            lane.insertKey(lane.findTag("K"), reinterpret_cast<const uint8_t*>(e.first.data()), e.second);
            model.insert(e);
        }
        txn.commit();
    }
    CdxFile check(path(), "T", nullptr, false);
    CdxFile::ReadLock lock(check);
    EXPECT_EQ(check.entries(check.findTag("K")), std::vector<Entry>(model.begin(), model.end()));
}

TEST_F(CdxFileTest, AnIndexLargerThanTheKnownPagesHoldIsWrittenAsPageByPageEvenWhenTheyFillMidTransaction)
{
    // Long keys of random bytes, two or three a leaf, make an index of more
    // pages than this lane keeps copies of: walking it inside a transaction
    // fills the copies and starts them again part way, and the change that
    // follows (keys put in among the first and the last keys of the tag, so
    // changed leaves lie a few pages apart, some of them known and some
    // forgotten) must leave the file as a lane writing page by page does.
    // Between turns another lane changes a leaf.
    const std::string paths[2] = {dir.filePath("carried.cdx").toStdString(), dir.filePath("paged.cdx").toStdString()};
    constexpr uint16_t kLen = 240;
    std::mt19937 rng(8192);
    auto randomKey = [&] {
        std::string k(kLen, '\0');
        for (auto& c : k)
            c = static_cast<char>('A' + rng() % 26);
        return k;
    };
    std::set<Entry> model;
    uint32_t recno = 0;
    while (model.size() < 22000)
        model.insert({randomKey(), ++recno});
    std::unique_ptr<CdxFile> lanes[2];
    for (int s = 0; s < 2; ++s) {
        lanes[s] = std::make_unique<CdxFile>(paths[s], "T", nullptr, true);
        lanes[s]->setGapPages(s == 0 ? 8 : 0);
        CdxFile::WriteTxn txn(*lanes[s]);
        lanes[s]->addTag("K", "K", kLen, ' ', false, std::vector<Entry>(model.begin(), model.end()));
        txn.commit();
    }
    struct stat st {};
    ASSERT_EQ(::stat(paths[0].c_str(), &st), 0);
    ASSERT_GT(st.st_size / off_t(kPageSize), 9000) << "more pages than the copies hold";
    for (int turn = 0; turn < 4; ++turn) {
        SCOPED_TRACE(testing::Message() << "turn " << turn);
        std::vector<Entry> added;
        for (int i = 0; i < 150; ++i) {
            std::string k = randomKey();
            k[0] = i % 2 ? 'A' : 'Z';
            added.push_back({k, ++recno});
        }
        for (auto& lane : lanes) {
            CdxFile::WriteTxn txn(*lane);
            const int tag = lane->findTag("K");
            ASSERT_EQ(lane->countKeys(tag), model.size());
            for (const Entry& e : added)
                lane->insertKey(tag, reinterpret_cast<const uint8_t*>(e.first.data()), e.second);
            txn.commit();
        }
        model.insert(added.begin(), added.end());
        ASSERT_TRUE(brindle::testing::readAll(QString::fromStdString(paths[0]))
                    == brindle::testing::readAll(QString::fromStdString(paths[1])));
        const Entry other{randomKey(), ++recno};
        for (const std::string& p : paths) {
            CdxFile lane(p, "T", nullptr, false);
            CdxFile::WriteTxn txn(lane);
            lane.insertKey(lane.findTag("K"), reinterpret_cast<const uint8_t*>(other.first.data()), other.second);
            txn.commit();
        }
        model.insert(other);
    }
    EXPECT_LT(lanes[0]->pageWrites(), lanes[1]->pageWrites()) << "pages between were carried along";
    CdxFile::ReadLock lock(*lanes[0]);
    EXPECT_EQ(lanes[0]->entries(lanes[0]->findTag("K")), std::vector<Entry>(model.begin(), model.end()));
}

TEST_F(CdxFileTest, LanesTakingTurnsAmongOtherWritersLeaveTheBytesOfAPageByPageWriter)
{
    // Two files given one long run of changes: the first carries the pages
    // it knows along between the pages it changes, the second writes page by
    // page.  Each file has two handles taking turns, and between their turns
    // come other writers: a forked lane, a program that fills a free page
    // with bytes of its own or adds a page at the end (and moves the change
    // counter), a re-index (the file cut short and grown again, or built
    // afresh beyond its old pages), a tag dropped and built again, a
    // transaction given up half way, a commit that fails half way and is
    // mended.  After every step both files hold the same bytes, and every
    // tag reads back as the model.
    const std::string paths[2] = {dir.filePath("carried.cdx").toStdString(), dir.filePath("paged.cdx").toStdString()};
    const uint32_t gaps[2] = {8, 0};
    const char* names[3] = {"A", "B", "C"};
    constexpr uint16_t kLen = 14;
    std::set<Entry> model[3];
    auto addTags = [&](CdxFile& f) {
        for (int t = 0; t < 3; ++t)
            f.addTag(names[t], names[t], kLen, ' ', false, std::vector<Entry>(model[t].begin(), model[t].end()));
    };
    auto mender = [&](CdxFile& f, const std::vector<uint32_t>&, bool rebuild) {
        ASSERT_TRUE(rebuild);
        f.resetTags();
        addTags(f);
    };
    std::unique_ptr<CdxFile> lanes[2][2];
    for (int s = 0; s < 2; ++s)
        for (auto& lane : lanes[s]) {
            lane = std::make_unique<CdxFile>(paths[s], "T", nullptr, true);
            lane->setGapPages(gaps[s]);
            lane->setMender(mender);
        }
    for (auto& side : lanes) {
        CdxFile::WriteTxn txn(*side[0]);
        addTags(*side[0]);
        txn.commit();
    }
    struct Change {
        int tag;
        std::string key;
        uint32_t recno;
        bool remove;
    };
    std::mt19937 rng(98);
    uint32_t nextRecno = 1;
    auto changes = [&](size_t n, bool keep) {
        std::vector<Change> out;
        for (size_t i = 0; i < n; ++i) {
            const int t = int(rng() % 3);
            if (!model[t].empty() && rng() % 4 == 0) {
                auto it = model[t].begin();
                std::advance(it, rng() % model[t].size());
                out.push_back({t, it->first, it->second, true});
                if (keep)
                    model[t].erase(it);
            } else {
                Change c{t, padded("K" + std::to_string(rng() % 4000), kLen), nextRecno++, false};
                if (!keep || model[t].insert({c.key, c.recno}).second)
                    out.push_back(c);
            }
        }
        return out;
    };
    auto apply = [](CdxFile& f, const std::vector<Change>& cs) {
        for (const Change& c : cs) {
            const auto* k = reinterpret_cast<const uint8_t*>(c.key.data());
            if (c.remove)
                EXPECT_TRUE(f.removeKey(f.findTag(std::string(1, "ABC"[c.tag])), k, c.recno));
            else
                f.insertKey(f.findTag(std::string(1, "ABC"[c.tag])), k, c.recno);
        }
    };
    auto readWord = [](int fd, off_t at) {
        uint8_t b[4] = {};
        EXPECT_EQ(::pread(fd, b, 4, at), 4);
        return uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24;
    };
    // Another program's write, then the change counter (big-endian, at 8)
    // moved on, as such a program moves it.
    auto foreignWrite = [&](const std::string& p, off_t at, const std::vector<uint8_t>& bytes) {
        const int fd = ::open(p.c_str(), O_RDWR);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(::pwrite(fd, bytes.data(), bytes.size(), at), ssize_t(bytes.size()));
        uint8_t v[4];
        ASSERT_EQ(::pread(fd, v, 4, 8), 4);
        const uint32_t version = (uint32_t(v[0]) << 24 | uint32_t(v[1]) << 16 | uint32_t(v[2]) << 8 | v[3]) + 1;
        const uint8_t w[4] = {uint8_t(version >> 24), uint8_t(version >> 16), uint8_t(version >> 8), uint8_t(version)};
        ASSERT_EQ(::pwrite(fd, w, 4, 8), 4);
        ::close(fd);
    };
    for (int step = 0; step < 500; ++step) {
        const unsigned op = rng() % 20;
        const int h = int(rng() % 2);
        SCOPED_TRACE(testing::Message() << "step " << step << " op " << op << " handle " << h);
        if (op < 9) {
            const auto cs = changes(1 + rng() % 40, true);
            for (auto& side : lanes) {
                CdxFile::WriteTxn txn(*side[h]);
                apply(*side[h], cs);
                txn.commit();
            }
        } else if (op == 9) {   // given up half way
            const auto cs = changes(1 + rng() % 40, false);
            for (auto& side : lanes) {
                CdxFile::WriteTxn txn(*side[h]);
                for (const Change& c : cs)
                    if (!c.remove)
                        side[h]->insertKey(side[h]->findTag(std::string(1, "ABC"[c.tag])),
                                           reinterpret_cast<const uint8_t*>(c.key.data()), c.recno);
            }
        } else if (op == 10) {   // a tag dropped and built again
            const int t = int(rng() % 3);
            for (auto& side : lanes) {
                CdxFile::WriteTxn txn(*side[h]);
                ASSERT_TRUE(side[h]->dropTag(names[t]));
                side[h]->addTag(names[t], names[t], kLen, ' ', false,
                                std::vector<Entry>(model[t].begin(), model[t].end()));
                txn.commit();
            }
        } else if (op == 11 || op == 12) {   // re-indexed: cut short, or afresh beyond the old pages
            for (auto& side : lanes) {
                CdxFile::WriteTxn txn(*side[h]);
                if (op == 11)
                    side[h]->resetTags();
                else
                    side[h]->resetTagsAfresh();
                addTags(*side[h]);
                txn.commit();
            }
        } else if (op == 13 || op == 14) {   // another program: a free page's bytes, or a page at the end
            std::vector<uint8_t> junk(op == 13 ? kPageSize - 4 : kPageSize);
            for (auto& b : junk)
                b = uint8_t(rng());
            const int fd = ::open(paths[0].c_str(), O_RDONLY);
            ASSERT_GE(fd, 0);
            const uint32_t freeHead = readWord(fd, 4);
            struct stat st {};
            ASSERT_EQ(::fstat(fd, &st), 0);
            ::close(fd);
            if (op == 13 && (freeHead == kNoPage || freeHead == 0))
                continue;
            const off_t at = op == 13 ? off_t(freeHead) + 4 : (st.st_size + kPageSize - 1) / kPageSize * kPageSize;
            for (const std::string& p : paths)
                foreignWrite(p, at, junk);
        } else if (op == 15) {   // a forked lane
            const auto cs = changes(1 + rng() % 60, true);
            const pid_t pid = ::fork();
            ASSERT_GE(pid, 0);
            if (pid == 0) {
                int rc = 0;
                try {
                    for (int s = 0; s < 2; ++s) {
                        CdxFile f(paths[s], "T", nullptr, false);
                        f.setGapPages(gaps[s]);
                        CdxFile::WriteTxn txn(f);
                        apply(f, cs);
                        txn.commit();
                    }
                } catch (...) {
                    rc = 1;
                }
                ::_exit(rc);
            }
            int status = 0;
            ASSERT_EQ(::waitpid(pid, &status, 0), pid);
            ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        } else if (op == 16) {   // a commit that fails half way, mended by the next transaction
            const auto cs = changes(20 + rng() % 40, false);
            const int after = int(rng() % 2);
            for (auto& side : lanes) {
                int left = after;
                CdxFile::midCommit = [&left] {
                    if (left-- == 0)
                        throw DataError("cut");
                };
                {
                    CdxFile::WriteTxn txn(*side[h]);
                    for (const Change& c : cs)
                        if (!c.remove)
                            side[h]->insertKey(side[h]->findTag(std::string(1, "ABC"[c.tag])),
                                               reinterpret_cast<const uint8_t*>(c.key.data()), c.recno);
                    EXPECT_THROW(txn.commit(), DataError);
                }
                CdxFile::midCommit = nullptr;
                CdxFile::WriteTxn mend(*side[1 - h]);
                mend.commit();
            }
        } else if (op == 17) {   // a forked lane killed half way through its commit, mended here
            const auto cs = changes(20 + rng() % 40, false);
            const int after = int(rng() % 2);
            for (int s = 0; s < 2; ++s) {
                const pid_t pid = ::fork();
                ASSERT_GE(pid, 0);
                if (pid == 0) {
                    int left = after;
                    CdxFile::midCommit = [&left] {
                        if (left-- == 0)
                            ::raise(SIGKILL);
                    };
                    try {
                        CdxFile f(paths[s], "T", nullptr, false);
                        f.setGapPages(gaps[s]);
                        CdxFile::WriteTxn txn(f);
                        for (const Change& c : cs)
                            if (!c.remove)
                                f.insertKey(f.findTag(std::string(1, "ABC"[c.tag])),
                                            reinterpret_cast<const uint8_t*>(c.key.data()), c.recno);
                        txn.commit();
                    } catch (...) {
                        ::_exit(1);
                    }
                    ::_exit(2);
                }
                int status = 0;
                ASSERT_EQ(::waitpid(pid, &status, 0), pid);
                ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "status " << status;
            }
            for (auto& side : lanes) {
                CdxFile::WriteTxn mend(*side[h]);
                mend.commit();
            }
        } else {   // read under the lock (pages known from the disk)
            for (int t = 0; t < 3; ++t)
                for (auto& side : lanes) {
                    CdxFile::ReadLock lock(*side[h]);
                    ASSERT_EQ(side[h]->entries(side[h]->findTag(names[t])),
                              std::vector<Entry>(model[t].begin(), model[t].end()));
                }
        }
        const QByteArray carried = brindle::testing::readAll(QString::fromStdString(paths[0]));
        ASSERT_FALSE(carried.isEmpty());
        ASSERT_TRUE(carried == brindle::testing::readAll(QString::fromStdString(paths[1])));
    }
    EXPECT_LT(lanes[0][0]->pageWrites() + lanes[0][1]->pageWrites(),
              lanes[1][0]->pageWrites() + lanes[1][1]->pageWrites())
        << "pages between were carried along";
    for (const std::string& p : paths) {
        CdxFile g(p, "T", nullptr, false);
        CdxFile::ReadLock lock(g);
        for (int t = 0; t < 3; ++t)
            EXPECT_EQ(g.entries(g.findTag(names[t])), std::vector<Entry>(model[t].begin(), model[t].end())) << p;
    }
}

TEST_F(CdxFileTest, DamageIsReportedWithTheTableAndTheRemedy)
{
    {
        CdxFile f(path(), "Materials", nullptr, true);
        CdxFile::WriteTxn txn(f);
        std::vector<Entry> many;
        for (uint32_t r = 1; r <= 3000; ++r)
            many.push_back({padded(std::to_string(r), 10), r});
        f.addTag("A", "A", 10, ' ', false, many);
        txn.commit();
    }
    const std::string clean = [&] {
        std::ifstream in(path(), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }();
    auto writeFile = [&](const std::string& bytes) {
        std::ofstream out(path(), std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    };
    auto expectDamaged = [&](const char* what) {
        SCOPED_TRACE(what);
        try {
            CdxFile f(path(), "Materials", nullptr, false);
            CdxFile::ReadLock lock(f);
            int tag = f.findTag("A");
            ASSERT_GE(tag, 0);
            f.entries(tag);
            ADD_FAILURE() << "no error";
        } catch (const DataError& e) {
            std::string m = e.what();
            EXPECT_NE(m.find("Materials"), std::string::npos) << m;
            EXPECT_NE(m.find("re-index"), std::string::npos) << m;
        }
    };
    // A writer that died between its first and last write left the flag set.
    std::string dirty = clean;
    dirty[0x104] = 1;
    writeFile(dirty);
    expectDamaged("dirty flag");
    // A file cut short.
    writeFile(clean.substr(0, clean.size() / 2));
    expectDamaged("truncated");
    // A leaf overwritten with garbage.
    std::string garbage = clean;
    for (size_t i = 4096; i < 4096 + 512; ++i)
        garbage[i] = static_cast<char>(0xEE);
    writeFile(garbage);
    expectDamaged("garbage page");

    // A repair transaction starts the file afresh.
    writeFile(dirty);
    CdxFile f(path(), "Materials", nullptr, false);
    {
        CdxFile::WriteTxn txn(f, true);
        f.resetFile();
        f.addTag("A", "A", 10, ' ', false, {{padded("1", 10), 1}});
        txn.commit();
    }
    CdxFile::ReadLock lock(f);
    EXPECT_EQ(f.entries(f.findTag("A")).size(), 1u);
}
