#pragma once
// One 512-byte page of a compound index tree, decoded.
//
// Interior pages hold, per entry, the key and record number of the last
// (greatest) entry below the child, and the child's file offset:
//   0 attributes (bit 0 root, bit 1 leaf; other programs set further bits,
//     which are kept as they are on every page rewritten), 2 key count,
//   4 left sibling, 8 right sibling (-1 when none; little-endian),
//   12.. entries of key, record number and child offset (both big-endian).
// Leaf pages compress their keys:
//   12 free bytes, 14 record number mask, 18 duplicate count mask,
//   19 trailing count mask, 20 record number bits, 21 duplicate count bits,
//   22 trailing count bits, 23 bytes per entry, 24.. one little-endian
//   integer per entry (record number in the low bits, then the count of
//   leading bytes shared with the previous key, then the count of trailing
//   blanks or zeros left out), and from the end of the page backwards the
//   remaining bytes of each key.
// Siblings link the pages of one level from left to right.  Within a page
// the entries rise strictly by key, then record number; a page whose
// entries do not is refused as damaged.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace brindle::data::cdx {

constexpr uint32_t kPageSize = 512;
constexpr uint32_t kNoPage = 0xFFFFFFFFu;

// A leaf's bytes before its entries (each entry takes at least one more).
constexpr uint32_t kLeafHeaderSize = 24;

constexpr uint16_t kAttrRoot = 1;
constexpr uint16_t kAttrLeaf = 2;
// The attribute bits beyond root and leaf, which this program does not use
// but keeps.
constexpr uint16_t kAttrOther = static_cast<uint16_t>(~(kAttrRoot | kAttrLeaf));

struct Node {
    uint16_t attr = kAttrLeaf;
    uint32_t left = kNoPage;
    uint32_t right = kNoPage;
    uint16_t keyLen = 0;
    std::vector<uint8_t> keys;       // count() * keyLen bytes
    std::vector<uint32_t> recnos;
    std::vector<uint32_t> children;  // interior pages only

    bool isLeaf() const { return (attr & kAttrLeaf) != 0; }
    bool isRoot() const { return (attr & kAttrRoot) != 0; }
    size_t count() const { return recnos.size(); }
    const uint8_t* key(size_t i) const { return keys.data() + i * keyLen; }
    void insert(size_t i, const uint8_t* key, uint32_t recno, uint32_t child = 0);
    void erase(size_t i);
    // Moves entries [from, count) to the end of other.
    void moveTail(size_t from, Node& other);
};

// Orders two entries: key bytes first (memcmp), then record number.
int compareEntries(const uint8_t* a, uint32_t ra, const uint8_t* b, uint32_t rb, uint16_t keyLen);

// Decodes a page; false with a reason when the page cannot be a valid node
// of a tag with this key length (with ordered set, its entries out of order
// included; the tag directory's need no order).
bool decodeNode(const uint8_t* page, uint16_t keyLen, uint8_t trail, Node& out, std::string& why,
                bool ordered = true);

// Encodes a node into page[0..512); false when its entries do not fit.
bool encodeNode(const Node& node, uint8_t trail, uint8_t* page);

// The bytes entry i of a leaf takes in its page for its key: the key less
// the leading bytes it shares with the entry before and its trailing fill
// bytes.  A leaf fits its page when leafInfoBytes plus these bytes of every
// entry come to at most kPageSize (as encodeNode lays it out).
size_t leafKeyBytes(const Node& node, size_t i, uint8_t trail);
// The bytes of a leaf's header and entry information for n entries whose
// highest record number is maxRecno.
size_t leafInfoBytes(uint16_t keyLen, uint32_t maxRecno, size_t n);

// The most entries an interior page holds for this key length.
inline size_t interiorCapacity(uint16_t keyLen) { return (kPageSize - 12) / (keyLen + 8u); }

} // namespace brindle::data::cdx
