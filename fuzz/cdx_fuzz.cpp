// Fuzzes the compound index reader: the input is a whole .cdx file, opened
// and read through every tag it lists (first to last and back, lower bounds,
// key counts); a tag whose expression starts with C is read as a character
// tag (blank trail byte), any other as a binary one.  The first pages of the
// input are also decoded on their own; a page that decodes must encode again
// to a page that decodes to the same node.  Any DataError is an accepted
// outcome; crashes, sanitizer reports and hangs are not.
#include "data/DataError.h"
#include "data/cdx/CdxFile.h"
#include "data/cdx/CdxNode.h"

#include <QDir>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

using namespace brindle::data;
using namespace brindle::data::cdx;

namespace {

QString folder()
{
    static std::unique_ptr<QTemporaryDir> dir = std::make_unique<QTemporaryDir>(QDir::tempPath() + "/cdx-fuzz-XXXXXX");
    return dir->path();
}

bool sameNode(const Node& a, const Node& b)
{
    return a.attr == b.attr && a.left == b.left && a.right == b.right && a.keys == b.keys && a.recnos == b.recnos
           && (a.isLeaf() || a.children == b.children);
}

void pageRoundTrip(const uint8_t* page, uint16_t keyLen, uint8_t trail)
{
    Node n;
    std::string why;
    if (!decodeNode(page, keyLen, trail, n, why))
        return;
    uint8_t again[kPageSize];
    if (!encodeNode(n, trail, again))
        return;   // a page packed tighter than this encoder packs: allowed
    Node m;
    if (!decodeNode(again, keyLen, trail, m, why) || !sameNode(n, m))
        std::abort();
}

// Walks one tag both ways, with a bound on the steps so a loop in the pages
// (which the reader must catch) cannot hang the walk here instead.
void walk(CdxFile& f, int tag)
{
    const uint16_t len = f.tags()[static_cast<size_t>(tag)].keyLen;
    size_t steps = 0;
    for (Cursor c = f.first(tag); !c.atEnd() && steps < 100000; c = f.next(tag, c), ++steps) {
        (void)f.keyAt(tag, c);
        (void)f.recnoAt(tag, c);
    }
    steps = 0;
    for (Cursor c = f.last(tag); !c.atEnd() && steps < 100000; c = f.prior(tag, c), ++steps)
        (void)f.recnoAt(tag, c);
    std::string probe(len, '\0');
    for (int fill : {0x00, 0x41, 0xFF}) {
        std::memset(probe.data(), fill, len);
        Cursor c = f.lowerBound(tag, reinterpret_cast<const uint8_t*>(probe.data()), 0);
        if (!c.atEnd())
            (void)f.keyAt(tag, c);
    }
    (void)f.countKeys(tag);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (1u << 20))
        return 0;
    for (size_t off = 0; off + kPageSize <= size && off < 64 * kPageSize; off += kPageSize)
        for (uint16_t keyLen : {uint16_t(1), uint16_t(4), uint16_t(8), uint16_t(10), uint16_t(25), uint16_t(240)})
            pageRoundTrip(data + off, keyLen, keyLen == 10 || keyLen == 25 ? ' ' : 0);

    const std::string path = QDir(folder()).filePath("f.cdx").toStdString();
    FILE* out = std::fopen(path.c_str(), "wb");
    if (!out)
        return 0;
    if (size)
        std::fwrite(data, 1, size, out);
    std::fclose(out);
    try {
        CdxFile f(path, "f", [](const std::string& expr) -> uint8_t { return expr.starts_with("C") ? ' ' : 0; }, false);
        CdxFile::ReadLock lock(f);
        for (size_t t = 0; t < f.tags().size() && t < 16; ++t) {
            try {
                walk(f, static_cast<int>(t));
            } catch (const DataError&) {
            }
        }
    } catch (const DataError&) {
    }
    return 0;
}
