/*
 * Feeds arbitrary bytes to the table, index and query code and aborts when a rule is broken. Each
 * target cuts or copies its input into files in a scratch folder, opens them through the data
 * layer and works them over. The work is split into steps: a DataError is an accepted answer to
 * damaged files and ends only its step, while a crash, another exception or an abort is a finding.
 * Files that an index or query input does not supply come from a sample table that is built once
 * per process. The builders of that sample can also be called from outside.
 */
#include "fuzz/FuzzTargets.h"

#include "data/DataError.h"
#include "data/Table.h"
#include "data/cdx/CdxFile.h"
#include "data/cdx/CdxNode.h"
#include "data/cdx/CdxTableIndex.h"
#include "data/dbf/DbfFormat.h"
#include "data/sql/Connection.h"
#include "data/sql/Query.h"

#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <string>

using namespace brindle::data;
using namespace brindle::data::cdx;

namespace brindle::fuzz {

namespace {

// No walk or loop here runs longer than this, so a loop in the files (which
// the data layer must catch) cannot hang the target instead.
constexpr int kSteps = 300;
// 1,048,576 bytes; an input of exactly this size is still taken, a larger one is skipped by
// accept.
constexpr size_t kMaxInput = 1u << 20;

void ensureApplication()
{
    if (QCoreApplication::instance())
        return;
    // Static because QCoreApplication keeps references to argc and argv for its whole life. An
    // application made by the host, as in a test run, is used as it is.
    static int argc = 1;
    static char name[] = "brindle_fuzz";
    static char* argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
}

// A folder of its own for one input, gone when the input is done.
struct Scratch {
    // QTemporaryDir replaces the X's with a unique suffix and removes the folder in its
    // destructor, so tables opened in it should be closed before the Scratch goes.
    QTemporaryDir dir{QDir::tempPath() + "/brindle-fuzz-XXXXXX"};
    QString file(const QString& name) const { return QDir(dir.path()).filePath(name); }
};

// A file that cannot be opened is passed over silently; the target then meets a missing file,
// which the data layer has to handle anyway.
void writeFile(const QString& path, const char* data, size_t size)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return;
    f.write(data, qint64(size));
}

// A file that cannot be read gives the same empty array as an empty file.
QByteArray readFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The input cut at the markers: the part before the first one, and the part
// after each marker that is there.
struct Parts {
    std::string head;
    std::map<std::string, std::string> sections;
};

Parts split(const uint8_t* data, size_t size)
{
    static const char* const kMarkers[] = {"\n--DBF--\n", "\n--FPT--\n", "\n--CDX--\n"};
    const std::string in(reinterpret_cast<const char*>(data), size);
    struct Cut {
        size_t at;
        std::string marker;
    };
    std::vector<Cut> cuts;
    // Only the first occurrence of each marker cuts; a repeated one stays in the data of its
    // section.
    for (const char* m : kMarkers) {
        const size_t at = in.find(m);
        if (at != std::string::npos)
            cuts.push_back({at, m});
    }
    // The markers may come in any order, and each section ends where the next marker in the input
    // begins, so the cuts have to be in input order.
    std::sort(cuts.begin(), cuts.end(), [](const Cut& a, const Cut& b) { return a.at < b.at; });
    Parts p;
    p.head = in.substr(0, cuts.empty() ? in.size() : cuts.front().at);
    for (size_t i = 0; i < cuts.size(); ++i) {
        const size_t from = cuts[i].at + cuts[i].marker.size();
        // Two markers can share a newline. In "\n--DBF--\n--FPT--\n" the first marker ends at 9
        // but the second begins at 8, so the DBF section is empty; without the test below, the
        // length would wrap round and take in the rest of the input.
        const size_t to = i + 1 < cuts.size() ? cuts[i + 1].at : in.size();
        p.sections[cuts[i].marker.substr(3, 3)] = from <= to ? in.substr(from, to - from) : std::string();
    }
    return p;
}

// Runs one step; a DataError ends the step, not the input.
// With BRINDLE_FUZZ_VERBOSE set, each error is printed.
template <typename F>
void step(F&& f)
{
    static const bool verbose = qEnvironmentVariableIsSet("BRINDLE_FUZZ_VERBOSE");
    // Only DataError is caught. Anything else thrown leaves the step and the target, so it shows
    // up as a failure.
    try {
        f();
    } catch (const DataError& e) {
        if (verbose)
            std::fprintf(stderr, "%s\n", e.what());
    }
}

// Asks each field for every conversion, whatever its type, to reach the decoding paths for damaged
// contents. A DataError here ends the step around the caller's walk, not just this row. The
// null-flags field is skipped.
void readRow(const Table& t)
{
    const RecordLayout& layout = t.structure();
    for (size_t i = 0; i < layout.fields.size(); ++i) {
        if (layout.fields[i].type == FieldType::NullFlags)
            continue;
        Field f = t.field(int(i));
        (void)f.asString();
        (void)f.asFloat();
        (void)f.asInteger();
        (void)f.asDate();
        (void)f.asDateTime();
        (void)f.asBoolean();
        (void)f.asBytes();
        (void)f.isNull();
    }
}

// A value of the field's kind to write, made from n.
QVariant valueFor(const FieldDesc& f, int n)
{
    // For n = 7 this gives the text "Fuzz é 7", the 8th of February 2024, false or the number 7.
    // Other field types give an invalid value, which writableFields uses to leave them out.
    switch (f.type) {
    case FieldType::Character:
    case FieldType::Varchar:
    case FieldType::Memo:
        return QString::fromUtf8("Fuzz é %1").arg(n);
    case FieldType::Date:
    case FieldType::DateTime:
        return QDate(2024, 2, 1).addDays(n);
    case FieldType::Logical:
        return n % 2 == 0;
    case FieldType::Numeric:
    case FieldType::Float:
    case FieldType::Double:
    case FieldType::Currency:
    case FieldType::Integer:
        return n;
    default:
        return {};
    }
}

// The writable fields of a table, by index.
std::vector<int> writableFields(const Table& t)
{
    std::vector<int> out;
    const auto& fields = t.structure().fields;
    // At most eight fields, to bound the work per row. A field counts as auto-increment only when
    // all bits of the mask are set, hence the comparison with the mask and not with zero.
    for (size_t i = 0; i < fields.size() && out.size() < 8; ++i)
        if (fields[i].type != FieldType::NullFlags && valueFor(fields[i], 0).isValid()
            && (fields[i].flags & dbf::kFlagAutoInc) != dbf::kFlagAutoInc)
            out.push_back(int(i));
    return out;
}

// Forwards it decodes each row, backwards it only moves and asks for the record number. Each
// direction has its own limit of kSteps, so a cycle in the index cannot keep it running.
void walkOrder(Table& t)
{
    int n = 0;
    for (t.first(); !t.eof() && n < kSteps; t.next(), ++n)
        readRow(t);
    n = 0;
    for (t.last(); !t.bof() && n < kSteps; t.prior(), ++n)
        (void)t.recNo();
}

// Every tag: walked both ways, each of a few rows sought by its own value in
// every mode, and a range of one value walked.
void exerciseTags(Table& t)
{
    // Null for a table without an index or with another kind of index; there are then no tags to
    // try.
    auto* ix = dynamic_cast<CdxTableIndex*>(t.index());
    if (!ix)
        return;
    std::vector<std::string> tags;
    // If the tag names cannot be read the list stays empty and the loop below does nothing.
    step([&] { tags = ix->tagNames(); });
    for (size_t i = 0; i < tags.size() && i < 8; ++i) {
        // One step per tag, so a damaged tag does not keep the next from being tried.
        step([&] {
            const QString tag = QString::fromStdString(tags[i]);
            t.setOrder(tag);
            walkOrder(t);
            // Negative when no field has the tag's name; the value to seek must then come from the
            // index key.
            const int field = t.fieldIndex(tag);
            // The first three record numbers, not the first three rows in the tag's order.
            for (uint32_t r = 1; r <= t.recordCount() && r <= 3; ++r) {
                t.goTo(r);
                QVariant v;
                if (field >= 0) {
                    v = t.field(field).value();
                } else {
                    // A tag on an expression: sought by the key the row gives.
                    CdxFile::ReadLock lock(ix->file());
                    // Only text keys are used. When entryFor gives no entry for the row, v stays
                    // invalid and the row is skipped below. A nullable tag's key has its first
                    // byte dropped before it serves as the value to seek. The read lock ends with
                    // this block, before the seeks begin.
                    for (const auto& b : ix->bound()) {
                        std::string key;
                        if (b.name == tags[i] && b.spec.kind == KeyKind::Text && b.entryFor(t.recordData(), key))
                            v = QByteArray::fromStdString(key.substr(b.spec.nullable ? 1 : 0));
                    }
                }
                if (!v.isValid())
                    continue;
                // Each mode is a step of its own, so an error in one seek still leaves the others
                // to run.
                for (SeekMode mode : {SeekMode::Exact, SeekMode::Partial, SeekMode::Nearest})
                    step([&] { t.seek({v}, mode); });
                step([&] {
                    t.setRange({v}, {v});
                    walkOrder(t);
                });
                // Separate from the walk above, so the range is lifted even when that walk ended
                // in an error and does not narrow the next row's seeks.
                step([&] { t.clearRange(); });
            }
        });
    }
    step([&] { t.setOrder(""); });
}

void exerciseWrites(Table& t)
{
    // Taken once up front; the same fields are set in the append, the look-up-and-append and the
    // edit.
    const std::vector<int> fields = writableFields(t);
    // Starts a row, sets the fields to values made from n and posts it; a
    // row that is refused is dropped.
    auto write = [&](const std::function<void()>& start, int n) {
        step([&] {
            start();
            for (int f : fields)
                t.field(f).setValue(valueFor(t.structure().fields[size_t(f)], n));
            t.post();
        });
        // A step that ended before its post completed leaves the row open; it is cancelled so that
        // the next write starts from Browse.
        if (t.state() != TableState::Browse)
            step([&] { t.cancel(); });
    };
    write([&] { t.append(); }, int(t.recordCount()));
    // The look-up-and-append, of a row just added (found) and a new one.
    for (int n : {int(t.recordCount()) - 1, int(t.recordCount()) + 100})
        step([&] {
            // The two values of n are fixed before the loop starts. With six rows at first, the
            // append above used 6 and made it seven, so n is 6, repeating that row, and then 107,
            // a new one.
            t.append();
            for (int f : fields)
                t.field(f).setValue(valueFor(t.structure().fields[size_t(f)], n));
            // The first writable field alone is the key; a table without one passes an empty list.
            QStringList key;
            if (!fields.empty())
                key << t.field(fields.front()).name();
            t.postIfAbsent(key);
        });
    if (t.state() != TableState::Browse)
        step([&] { t.cancel(); });
    if (t.recordCount() > 0)
        write(
            [&] {
                t.goTo(1);
                t.edit();
            },
            7);
    // Deletes, recalls and deletes the last row again, so both changes of the deletion mark are
    // exercised and the row ends deleted.
    step([&] {
        if (t.recordCount() == 0)
            return;
        t.goTo(t.recordCount());
        t.deleteRecord();
        t.recall();
        t.deleteRecord();
    });
}

// Opens the table as the program does and works it over; then re-indexes
// it with the tags it had and reads it again.
void exerciseTable(const QString& folder, const QString& name)
{
    // Kept outside the first step, because the second needs the old tag names after the first has
    // closed its table.
    std::vector<std::string> tags;
    QStringList fieldNames;
    step([&] {
        Table t;
        t.open(folder, name, OpenMode::Shared);
        for (const FieldDesc& f : t.structure().fields)
            fieldNames << QString::fromStdString(f.name);
        // No waiting for locks, so a refused lock comes back at once and does not stall the run.
        t.setLockWait(0);
        t.setShowDeleted(true);
        walkOrder(t);
        // A step within the step: unreadable tag names do not stop the row and write work that
        // follows.
        if (auto* ix = dynamic_cast<CdxTableIndex*>(t.index()))
            step([&] { tags = ix->tagNames(); });
        exerciseTags(t);
        const std::vector<int> fields = writableFields(t);
        if (!fields.empty() && t.recordCount() > 0)
            step([&] {
                t.goTo(1);
                const QVariant v = t.field(fields.front()).value();
                t.locate({t.field(fields.front()).name()}, {v});
                t.locate({t.field(fields.front()).name()}, {v}, {.partialKey = true});
            });
        // The walks so far included deleted rows; from here they are hidden, so the writes and the
        // last walk run with the other setting.
        t.setShowDeleted(false);
        exerciseWrites(t);
        walkOrder(t);
    });
    step([&] {
        // As the re-index does: the tags named after a field on that field,
        // every other tag on its own expression.
        QStringList names;
        for (size_t i = 0; i < tags.size() && i < 12; ++i)
            if (fieldNames.contains(QString::fromStdString(tags[i]), Qt::CaseInsensitive))
                names << QString::fromStdString(tags[i]);
        // Empty when the table did not open, has no compound index or would not give its tag
        // names; there is nothing to rebuild then.
        if (tags.empty())
            return;
        reindexTable(folder, name, names, true);
        Table t;
        t.open(folder, name, OpenMode::Shared);
        exerciseTags(t);
    });
}

// ------------------------------------------------------------------ pages

bool sameNode(const Node& a, const Node& b)
{
    return a.attr == b.attr && a.left == b.left && a.right == b.right && a.keys == b.keys && a.recnos == b.recnos
           && (a.isLeaf() || a.children == b.children);
}

// A page that decodes must encode again to a page that decodes to the same node.
void pageRoundTrip(const uint8_t* page, uint16_t keyLen, uint8_t trail)
{
    Node n;
    std::string why;
    // Arbitrary bytes are mostly not a page; refusing them is a correct answer and ends the check.
    if (!decodeNode(page, keyLen, trail, n, why))
        return;
    uint8_t again[kPageSize];
    if (!encodeNode(n, trail, again))
        return;   // a page packed tighter than this encoder packs: allowed
    Node m;
    // The page was accepted once, so losing or changing anything on the way back is an error in
    // the code and not in the input. Aborting is what makes the run report it.
    if (!decodeNode(again, keyLen, trail, m, why) || !sameNode(n, m))
        std::abort();
}

// The sample table's files, made once.
struct SampleFiles {
    QByteArray dbf, fpt, cdx;
    QByteArray heads;   // a second table for joins
};

const SampleFiles& sample()
{
    // Built on the first call only. sampleTable has closed its table when it returns, so the files
    // are complete when they are read here, and the scratch folder goes once the bytes are in
    // memory.
    static const SampleFiles files = [] {
        Scratch s;
        sampleTable(s.dir.path(), 0x03);
        // Shares the SLIPCOY field with Lines, which gives a query something to join on.
        createTable(s.dir.path(), "Heads", {ColumnDef::character("SLIPCOY", 12), ColumnDef::character("CASHIER", 10)});
        return SampleFiles{readFile(s.file("Lines.dbf")), readFile(s.file("Lines.fpt")),
                           readFile(s.file("Lines.cdx")), readFile(s.file("Heads.dbf"))};
    }();
    return files;
}

void layOut(const Scratch& s, const std::string* dbf, const std::string* fpt, const std::string* cdx)
{
    const SampleFiles& base = sample();
    // A null pointer means that the input has no such section and takes the sample's file; an
    // empty section is not null and writes an empty file.
    auto put = [&](const char* name, const std::string* given, const QByteArray& fallback) {
        if (given)
            writeFile(s.file(name), given->data(), given->size());
        else
            writeFile(s.file(name), fallback.constData(), size_t(fallback.size()));
    };
    put("Lines.dbf", dbf, base.dbf);
    put("Lines.fpt", fpt, base.fpt);
    put("Lines.cdx", cdx, base.cdx);
    writeFile(s.file("Heads.dbf"), base.heads.constData(), size_t(base.heads.size()));
}

// Null for an absent section, which is different from one that is present but empty. The pointer
// is into p and holds only as long as p does.
const std::string* section(const Parts& p, const char* name)
{
    auto it = p.sections.find(name);
    return it == p.sections.end() ? nullptr : &it->second;
}

} // namespace

// ------------------------------------------------------------------ sample

void sampleTable(const QString& folder, uint8_t codePageMark)
{
    createTable(folder, "Lines",
                {ColumnDef::character("SLIPCOY", 12), ColumnDef::integer("COYCODE"),
                 ColumnDef::numeric("NETPRICE", 10, 2), ColumnDef::date("SALEDATE"), ColumnDef::logical("VOID"),
                 ColumnDef::character("FDESC", 20), ColumnDef::memo("NOTES")});
    {
        // Overwrites the byte at offset 29 of the header. This comes before any row is added, and
        // the block closes the file before the re-index and the table open it.
        QFile f(QDir(folder).filePath("Lines.dbf"));
        if (!f.open(QIODevice::ReadWrite) || !f.seek(29) || f.write(reinterpret_cast<const char*>(&codePageMark), 1) != 1)
            throw DataError("Cannot set the code page of the sample table");
    }
    // The tags are made on the empty table, so the rows below enter them one by one through post.
    reindexTable(folder, "Lines", {"SLIPCOY", "COYCODE", "NETPRICE", "SALEDATE", "FDESC"});
    Table t;
    t.open(folder, "Lines");
    const char* const names[] = {"Éclair", "Ölkuchen", "Tarte", "Crème brûlée", "Pie", "Éclair"};
    for (int i = 0; i < 6; ++i) {
        t.append();
        // Gives 12-0, 12-5, 12-10, 12-15, 12-20 and 12-1: the last is a prefix of two others and
        // is out of order, which tests how keys of different length compare.
        t.field("SLIPCOY").setString(QString("12-%1").arg(i == 5 ? 1 : i * 5));
        t.field("COYCODE").setInteger(1 + i % 2);
        // Runs from -3 and -0.75 up to 8.25, so the numeric keys cover both signs.
        t.field("NETPRICE").setFloat(i * 2.25 - 3);
        t.field("SALEDATE").setDate(QDate(2024, 3, 1).addDays(i));
        t.field("VOID").setBoolean(i == 3);
        t.field("FDESC").setString(QString::fromUtf8(names[i]));
        if (i % 2 == 0)
            t.field("NOTES").setString(QString::fromUtf8("Note for row %1: à la carte").arg(i + 1));
        t.post();
    }
    // Row 4 is also the one row with VOID set, so the sample has a single row that is both void
    // and deleted.
    t.goTo(4);
    t.deleteRecord();
}

// Expects the Lines table that sampleTable makes in the folder; the tags go into the index it
// already has.
void addExpressionTags(const QString& folder)
{
    Table t;
    t.open(folder, "Lines");
    auto* ix = dynamic_cast<CdxTableIndex*>(t.index());
    if (!ix)
        throw DataError("The sample table has no compound index.");
    struct Def {
        const char* name;
        const char* key;
        const char* condition;
        bool descending;
        uint8_t options;
    };
    // Covers a function, joined keys, a condition, descending order and the unique and candidate
    // options. FIRSTDESC has a real duplicate: rows 1 and 6 both hold "Éclair" and give the same
    // four letters. The conditions of DAYSLIP and SLIPCAND each leave out row 4.
    const Def defs[] = {
        {"UPFDESC", "UPPER(FDESC)", "", false, 0},
        {"PRICESLIP", "STR(NETPRICE,10,2)+SLIPCOY", "", false, 0},
        {"DAYSLIP", "DTOS(SALEDATE)+SLIPCOY", "!DELETED()", false, 0},
        {"NETDOWN", "NETPRICE", "", true, 0},
        {"FIRSTDESC", "LEFT(ALLTRIM(FDESC),4)", "", false, kTagUnique},
        {"SLIPCAND", "SLIPCOY", "NOT VOID", false, kTagCandidate},
    };
    for (const Def& d : defs)
        ix->addTag(TagInfo::of(d.name, d.key, d.condition, d.descending, d.options), recordsOf(t));
}

// Makes two tags of the same name in one index by adding the second under a temporary name and
// then changing its first letter in the file. For "FDESC" the tag is added as "XDESC" and the X is
// overwritten with F. The name must not be empty.
void addSecondTagNamed(const QString& folder, const QString& table, const std::string& name,
                       const std::string& otherField)
{
    std::string standIn = name;
    standIn[0] = 'X';   // sorts after the others, so the directory stores it whole
    std::string path;
    {
        // The block closes the table before the index file is changed underneath it.
        Table t;
        t.open(folder, table);
        auto* ix = dynamic_cast<CdxTableIndex*>(t.index());
        if (!ix)
            throw DataError("The table " + table.toStdString() + " has no compound index.");
        ix->addTag(standIn, otherField, false, recordsOf(t));
        path = ix->file().path();
    }
    QFile f(QString::fromStdString(path));
    const QByteArray bytes = f.open(QIODevice::ReadWrite) ? f.readAll() : QByteArray();
    // The temporary name must occur exactly once in the file, otherwise the wrong bytes could be
    // changed. A file that did not open gives no bytes, so it is refused by the same test.
    const qsizetype at = bytes.indexOf(QByteArray::fromStdString(standIn));
    if (at < 0 || bytes.indexOf(QByteArray::fromStdString(standIn), at + 1) >= 0 || !f.seek(at)
        || f.write(name.data(), 1) != 1)
        throw DataError("Cannot rename the tag " + standIn + " in " + path);
}

// ------------------------------------------------------------------ targets

namespace {

// Whether to take an input (not too large), with the application set up.
bool accept(size_t size)
{
    // Checked before anything is copied or written, so an oversized input costs nothing.
    if (size > kMaxInput)
        return false;
    ensureApplication();
    return true;
}

} // namespace

// The part before the first marker is the table file itself. The memo and index files are written
// only when the input has their sections, so a table lacking a companion file is tried as well.
int dbfInput(const uint8_t* data, size_t size)
{
    if (!accept(size))
        return 0;
    const Parts p = split(data, size);
    Scratch s;
    writeFile(s.file("f.dbf"), p.head.data(), p.head.size());
    if (const std::string* fpt = section(p, "FPT"))
        writeFile(s.file("f.fpt"), fpt->data(), fpt->size());
    if (const std::string* cdx = section(p, "CDX"))
        writeFile(s.file("f.cdx"), cdx->data(), cdx->size());
    exerciseTable(s.dir.path(), "f");
    return 0;
}

int cdxInput(const uint8_t* data, size_t size)
{
    if (!accept(size))
        return 0;
    // Each whole page is tried with six key lengths, and a partial page at the end is left out:
    // two and a half pages give 2 x 6 = 12 round trips. Lengths 10 and 25 use a blank as trailing
    // byte, the others zero. At most 64 pages are tried this way.
    for (size_t off = 0; off + kPageSize <= size && off < 64 * kPageSize; off += kPageSize)
        for (uint16_t keyLen : {uint16_t(1), uint16_t(4), uint16_t(8), uint16_t(10), uint16_t(25), uint16_t(240)})
            pageRoundTrip(data + off, keyLen, keyLen == 10 || keyLen == 25 ? ' ' : 0);
    Scratch s;
    const std::string cdx(reinterpret_cast<const char*>(data), size);
    // The whole input then serves as the index of the sample table, so the pages are also read
    // through the table code against real rows.
    layOut(s, nullptr, nullptr, &cdx);
    exerciseTable(s.dir.path(), "Lines");
    return 0;
}

int sqlInput(const uint8_t* data, size_t size)
{
    if (!accept(size))
        return 0;
    const Parts p = split(data, size);
    const QString statement = QString::fromUtf8(p.head.data(), qsizetype(p.head.size()));
    if (statement.trimmed().startsWith("ALTER", Qt::CaseInsensitive))
        return 0;   // structure changes are not queries
    Scratch s;
    const std::string* dbf = section(p, "DBF");
    layOut(s, dbf, section(p, "FPT"), section(p, "CDX"));
    // Gives -1 when the table does not open, since n is assigned only after the open.
    auto count = [&]() -> int64_t {
        int64_t n = -1;
        step([&] {
            Table t;
            t.open(s.dir.path(), "Lines", OpenMode::Shared);
            n = t.recordCount();
        });
        return n;
    };
    // Taken after the files are laid out and before the statement runs; the check at the end
    // compares against it.
    const int64_t before = count();
    step([&] {
        sql::Connection db(s.dir.path());
        sql::Query q(db);
        q.setSql(statement);
        // Every parameter gets the value 1, so a statement with parameters can be opened.
        for (const QString& name : q.paramNames())
            q.setParam(name, 1);
        q.open();
        int n = 0;
        for (q.first(); !q.eof() && n < kSteps; q.next(), ++n)
            for (int i = 0; i < q.fieldCount(); ++i)
                (void)q.fieldText(i);
        // A live result writes through to the table.
        if (q.canModify() && !q.isEmpty()) {
            q.first();
            // Writes the first four fields back with the values just read, so the update path runs
            // without meaning to change the contents. A refused edit ends only this inner step,
            // and the row is cancelled after it.
            step([&] {
                q.edit();
                for (int i = 0; i < q.fieldCount() && i < 4; ++i)
                    q.setFieldValue(i, q.fieldValue(i));
                q.post();
            });
            if (q.state() != TableState::Browse)
                q.cancel();
        }
    });
    // A table that could not be opened beforehand proves nothing and is skipped. One that opened
    // before but no longer does counts as changed, because count() then gives -1.
    if (before >= 0 && count() != before)
        std::abort();   // a query must never add or drop rows
    return 0;
}

const std::vector<Target>& targets()
{
    // Static, so the returned reference stays valid for the rest of the run.
    static const std::vector<Target> all = {{"dbf", dbfInput}, {"cdx", cdxInput}, {"sql", sqlInput}};
    return all;
}

} // namespace brindle::fuzz
