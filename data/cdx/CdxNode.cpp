/*
 * Turns a 512-byte index page into a Node and back, and works out how many bytes a leaf's entries
 * will take. Decoding checks the page's counts and widths before it reads entries by them, then
 * rebuilds each leaf key from the one before it. Encoding goes the other way, choosing the bit
 * widths from the key length and the highest record number. Both directions pack key bytes down
 * from the page's end while the entry integers grow up from the header, so a leaf is full when the
 * two would meet. The size functions use the same helpers as the encoder, and must stay in step
 * with it.
 */
#include "data/cdx/CdxNode.h"

#include "data/Bytes.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace brindle::data::cdx {

namespace {


// Bit layout of a leaf's entry integers.
struct LeafBits {
    // The three bit counts together fill the entry exactly: recBits + dupBits + trlBits is 8 *
    // bytes.
    int bytes = 0, recBits = 0, dupBits = 0, trlBits = 0;
};

// Takes the fewest whole bytes that hold two counts up to keyLen and the highest record number,
// and gives the rounding to the record number. With keyLen 10 and maxRecno 1000 the counts need 4
// bits each and the number 10, so 3 bytes, of which 16 bits are for the number.
LeafBits leafBits(uint16_t keyLen, uint32_t maxRecno)
{
    const int b = std::bit_width(static_cast<unsigned>(keyLen));
    const int rb = std::max(1, static_cast<int>(std::bit_width(maxRecno)));
    LeafBits lb;
    lb.bytes = (2 * b + rb + 7) / 8;
    lb.recBits = 8 * lb.bytes - 2 * b;
    lb.dupBits = b;
    lb.trlBits = b;
    if (lb.recBits > 32) {   // the record mask is 32 bits: give the spare bits to the counts
        // With keyLen 20 and a 32-bit record number the entry takes 6 bytes, leaving 38 bits for
        // the number: the 6 spare ones widen both counts from 5 bits to 8.
        int extra = lb.recBits - 32;
        lb.recBits = 32;
        lb.dupBits += extra / 2;
        lb.trlBits += extra - extra / 2;
    }
    return lb;
}

// Shifting a 32-bit value by 32 is undefined in C++, so the full mask has its own case.
uint32_t mask(int bits) { return bits >= 32 ? 0xFFFFFFFFu : (1u << bits) - 1u; }

// trailOf and sharedLead look at eight bytes at a time while they can (the
// byte that lies first in memory is the low byte of a little-endian word).
constexpr bool kWordWise = std::endian::native == std::endian::little;

uint64_t word(const uint8_t* p)
{
    // Copied because p may be at any alignment, where a direct 64-bit read is undefined.
    uint64_t w;
    std::memcpy(&w, p, sizeof w);
    return w;
}

// The trailing fill bytes of a key.
size_t trailOf(const uint8_t* k, uint16_t keyLen, uint8_t trail)
{
    size_t trl = 0;
    if constexpr (kWordWise) {
        // The trail byte repeated in all eight places, so that XOR leaves zero bytes where the key
        // holds fill.
        const uint64_t fill = 0x0101010101010101ull * trail;
        // The key's last byte is the word's highest, so the leading zero bits count matching bytes
        // from the end. The remaining bytes, fewer than eight, are compared singly; a key that is
        // all fill gives keyLen.
        for (; trl + 8 <= keyLen; trl += 8)
            if (const uint64_t differ = word(k + keyLen - trl - 8) ^ fill)
                return trl + static_cast<size_t>(std::countl_zero(differ)) / 8;
    }
    while (trl < keyLen && k[keyLen - 1 - trl] == trail)
        ++trl;
    return trl;
}

// The leading bytes a key shares with the one before it, taken only from
// the stored part of the previous key: some readers rebuild its left-out
// tail with zeros whatever the trail byte.
size_t sharedLead(const uint8_t* prior, size_t priorTrl, const uint8_t* k, size_t trl, uint16_t keyLen)
{
    // Stopping before this key's own fill keeps dup + trl within keyLen, so the stored length
    // cannot go below zero. For 10-byte keys, a prior key of "AB" and 8 blanks allows at most 2
    // shared bytes, even where the blanks match too.
    const size_t limit = std::min(keyLen - trl, keyLen - priorTrl);
    size_t dup = 0;
    if constexpr (kWordWise)
        for (; dup + 8 <= limit; dup += 8)
            if (const uint64_t differ = word(prior + dup) ^ word(k + dup))
                return dup + static_cast<size_t>(std::countr_zero(differ)) / 8;
    while (dup < limit && prior[dup] == k[dup])
        ++dup;
    return dup;
}

} // namespace

int compareEntries(const uint8_t* a, uint32_t ra, const uint8_t* b, uint32_t rb, uint16_t keyLen)
{
    const int c = std::memcmp(a, b, keyLen);
    if (c != 0)
        return c;
    // Compared rather than subtracted: a difference of unsigned numbers would wrap.
    return ra < rb ? -1 : (ra > rb ? 1 : 0);
}

// Takes i from 0 to count(), the latter appending. The caller picks the place that keeps the
// order, and k must not point into this node's own keys, which the insertion moves. A leaf ignores
// child.
void Node::insert(size_t i, const uint8_t* k, uint32_t recno, uint32_t child)
{
    keys.insert(keys.begin() + static_cast<ptrdiff_t>(i * keyLen), k, k + keyLen);
    recnos.insert(recnos.begin() + static_cast<ptrdiff_t>(i), recno);
    if (!isLeaf())
        children.insert(children.begin() + static_cast<ptrdiff_t>(i), child);
}

void Node::erase(size_t i)
{
    auto kb = keys.begin() + static_cast<ptrdiff_t>(i * keyLen);
    keys.erase(kb, kb + keyLen);
    recnos.erase(recnos.begin() + static_cast<ptrdiff_t>(i));
    if (!isLeaf())
        children.erase(children.begin() + static_cast<ptrdiff_t>(i));
}

// Both nodes must be of one kind and key length, and other must be a different node whose entries
// sort before the moved ones. The sibling links are left for the caller to set.
void Node::moveTail(size_t from, Node& other)
{
    other.keys.insert(other.keys.end(), keys.begin() + static_cast<ptrdiff_t>(from * keyLen), keys.end());
    keys.resize(from * keyLen);
    other.recnos.insert(other.recnos.end(), recnos.begin() + static_cast<ptrdiff_t>(from), recnos.end());
    recnos.resize(from);
    if (!isLeaf()) {
        other.children.insert(other.children.end(), children.begin() + static_cast<ptrdiff_t>(from), children.end());
        children.resize(from);
    }
}

bool decodeNode(const uint8_t* page, uint16_t keyLen, uint8_t trail, Node& out, std::string& why, bool ordered)
{
    // The result is built up in place, so after a false return out may be partly filled and must
    // not be used.
    out = Node{};
    out.keyLen = keyLen;
    out.attr = getLE16(page);
    const size_t n = getLE16(page + 2);
    out.left = getLE32(page + 4);
    out.right = getLE32(page + 8);
    // The count is the page's own word: checked against what a page holds
    // before anything is sized from it.
    if (!out.isLeaf() && n > interiorCapacity(keyLen)) {
        why = "too many keys in an interior page";
        return false;
    }
    // A first bound, at one byte per entry, that limits the allocations below; the page's real
    // entry width is checked further down.
    if (out.isLeaf() && n > kPageSize - kLeafHeaderSize) {
        why = "too many keys in a leaf page";
        return false;
    }
    out.keys.resize(n * keyLen);
    out.recnos.resize(n);
    if (!out.isLeaf()) {
        out.children.resize(n);
        const uint8_t* p = page + 12;
        for (size_t i = 0; i < n; ++i, p += keyLen + 8) {
            std::memcpy(out.keys.data() + i * keyLen, p, keyLen);
            out.recnos[i] = getBE32(p + keyLen);
            out.children[i] = getBE32(p + keyLen + 4);
            // Only the form of the offset is checked here, not whether the file reaches that far.
            if (out.children[i] % kPageSize != 0 || out.children[i] == 0) {
                why = "bad child page pointer";
                return false;
            }
            // Equal entries are refused too: the same key may repeat only with a higher record
            // number.
            if (ordered && i > 0 && compareEntries(out.key(i - 1), out.recnos[i - 1], out.key(i), out.recnos[i], keyLen) >= 0) {
                why = "keys out of order in an interior page";
                return false;
            }
        }
        return true;
    }
    const uint32_t recMask = getLE32(page + 14);
    const uint32_t dupMask = page[18], trlMask = page[19];
    const int recBits = page[20], dupBits = page[21], bytes = page[23];
    // The widths are the page's own, not those leafBits would choose, so leaves packed with other
    // widths can be read. An entry is gathered in 64 bits, hence at most 8 bytes. An empty leaf
    // passes whatever its widths, as no entry is read by them.
    if (n > 0 && (bytes < 1 || bytes > 8 || recBits > 32 || recBits + dupBits + page[22] > 8 * bytes
                  || kLeafHeaderSize + n * static_cast<size_t>(bytes) > kPageSize)) {
        why = "bad leaf page layout";
        return false;
    }
    size_t pos = kPageSize;
    const size_t infoEnd = kLeafHeaderSize + n * static_cast<size_t>(bytes);
    std::vector<uint8_t> prev(keyLen, trail);
    for (size_t i = 0; i < n; ++i) {
        uint64_t v = 0;
        const uint8_t* e = page + kLeafHeaderSize + i * static_cast<size_t>(bytes);
        for (int b = bytes - 1; b >= 0; --b)
            v = v << 8 | e[b];
        const uint32_t recno = static_cast<uint32_t>(v) & recMask;
        size_t dup = static_cast<size_t>(v >> recBits) & dupMask;
        const size_t trl = static_cast<size_t>(v >> (recBits + dupBits)) & trlMask;
        // The first key has none before it, so a shared count there is ignored rather than
        // refused.
        if (i == 0)
            dup = 0;
        // Must come before the subtraction below, which is unsigned and would wrap.
        if (dup + trl > keyLen || recno == 0) {
            why = "bad leaf entry";
            return false;
        }
        const size_t stored = keyLen - dup - trl;
        // Tested before pos moves, so that it neither wraps nor runs into the entry integers.
        if (pos < infoEnd + stored) {
            why = "leaf keys overlap";
            return false;
        }
        pos -= stored;
        uint8_t* k = out.keys.data() + i * keyLen;
        // With 6-byte keys, a previous key "ABCD" and two blanks, dup 2, trl 3 and the stored byte
        // "X" give "ABX" and three blanks.
        std::memcpy(k, prev.data(), dup);
        std::memcpy(k + dup, page + pos, stored);
        std::memset(k + dup + stored, trail, trl);
        // The whole key is kept, fill included, because the next entry's shared count refers to
        // it.
        std::memcpy(prev.data(), k, keyLen);
        out.recnos[i] = recno;
        if (ordered && i > 0 && compareEntries(out.key(i - 1), out.recnos[i - 1], k, recno, keyLen) >= 0) {
            why = "keys out of order in a leaf page";
            return false;
        }
    }
    return true;
}

// The page is overwritten from the start, so after a false return it holds an incomplete node and
// must not be written out.
bool encodeNode(const Node& node, uint8_t trail, uint8_t* page)
{
    std::memset(page, 0, kPageSize);
    const size_t n = node.count();
    const uint16_t keyLen = node.keyLen;
    putLE16(page, node.attr);
    putLE16(page + 2, static_cast<uint16_t>(n));
    putLE32(page + 4, node.left);
    putLE32(page + 8, node.right);
    if (!node.isLeaf()) {
        if (n > interiorCapacity(keyLen))
            return false;
        uint8_t* p = page + 12;
        for (size_t i = 0; i < n; ++i, p += keyLen + 8) {
            std::memcpy(p, node.key(i), keyLen);
            putBE32(p + keyLen, node.recnos[i]);
            putBE32(p + keyLen + 4, node.children[i]);
        }
        return true;
    }
    // Starting at 1 gives an empty leaf valid widths as well.
    uint32_t maxRec = 1;
    for (uint32_t r : node.recnos)
        maxRec = std::max(maxRec, r);
    // One high record number can widen every entry: with keyLen 10, going from 65535 to 65536
    // takes each from 3 bytes to 4, so a leaf may stop fitting without gaining a key.
    const LeafBits lb = leafBits(keyLen, maxRec);
    putLE32(page + 14, mask(lb.recBits));
    page[18] = static_cast<uint8_t>(mask(lb.dupBits));
    page[19] = static_cast<uint8_t>(mask(lb.trlBits));
    page[20] = static_cast<uint8_t>(lb.recBits);
    page[21] = static_cast<uint8_t>(lb.dupBits);
    page[22] = static_cast<uint8_t>(lb.trlBits);
    page[23] = static_cast<uint8_t>(lb.bytes);
    const size_t infoEnd = kLeafHeaderSize + n * static_cast<size_t>(lb.bytes);
    if (infoEnd > kPageSize)
        return false;
    size_t pos = kPageSize;
    size_t prevTrl = keyLen;
    for (size_t i = 0; i < n; ++i) {
        const uint8_t* k = node.key(i);
        const size_t trl = trailOf(k, keyLen, trail);
        const size_t dup = i > 0 ? sharedLead(node.key(i - 1), prevTrl, k, trl, keyLen) : 0;
        prevTrl = trl;
        const size_t stored = keyLen - dup - trl;
        // The same test as in decodeNode, so key bytes may touch the entry integers but not
        // overlap them.
        if (pos < infoEnd + stored)
            return false;
        pos -= stored;
        std::memcpy(page + pos, k + dup, stored);
        // With 16 record bits and 4 shared-count bits, record 5 with dup 2 and trl 3 packs to
        // 0x320005, stored as 05 00 32.
        uint64_t v = uint64_t(node.recnos[i]) | uint64_t(dup) << lb.recBits
                     | uint64_t(trl) << (lb.recBits + lb.dupBits);
        uint8_t* e = page + kLeafHeaderSize + i * static_cast<size_t>(lb.bytes);
        for (int b = 0; b < lb.bytes; ++b, v >>= 8)
            e[b] = static_cast<uint8_t>(v);
    }
    // The free bytes are the gap between the entry integers and the lowest key byte: 488 for an
    // empty leaf.
    putLE16(page + 12, static_cast<uint16_t>(pos - infoEnd));
    return true;
}

// Depends on the entry before, so inserting or erasing an entry also changes the size of the one
// that follows it. Entry 0 shares nothing and is stored up to its fill.
size_t leafKeyBytes(const Node& node, size_t i, uint8_t trail)
{
    const uint16_t keyLen = node.keyLen;
    const size_t trl = trailOf(node.key(i), keyLen, trail);
    if (i == 0)
        return keyLen - trl;
    const size_t priorTrl = trailOf(node.key(i - 1), keyLen, trail);
    return keyLen - trl - sharedLead(node.key(i - 1), priorTrl, node.key(i), trl, keyLen);
}

// The floor of 1 matches the encoder's. With keyLen 10, maxRecno 1000 and 20 entries the result is
// 24 + 20 * 3 = 84.
size_t leafInfoBytes(uint16_t keyLen, uint32_t maxRecno, size_t n)
{
    return kLeafHeaderSize + n * static_cast<size_t>(leafBits(keyLen, std::max(1u, maxRecno)).bytes);
}

} // namespace brindle::data::cdx
