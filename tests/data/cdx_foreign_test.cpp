// Tables and indexes another FoxPro program wrote, made here with our writer
// and hand-set bytes: tags on expressions, FOR conditions, descending,
// unique, candidate and nullable keys kept as FoxPro keeps them (and read
// back by XBase::Index); pages with further attribute bits; a tag this
// program cannot keep, which leaves the table readable and refuses writes;
// long field names of a database container; and hostile files whose links
// loop, which are reported, never followed for ever.
#include "data/DataError.h"
#include "data/Table.h"
#include "data/catalogue/DataFolder.h"
#include "data/cdx/CdxFile.h"
#include "data/cdx/CdxNode.h"
#include "data/cdx/CdxTableIndex.h"
#include "data/sql/Connection.h"
#include "data/sql/Query.h"
#include "LaneProcesses.h"
#include "TagChecks.h"
#include "oracle/CdxOracle.h"
#include "support/SourceTree.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <set>

using namespace brindle::data;
using namespace brindle::data::cdx;
namespace cdxoracle = brindle::testing::cdxoracle;

namespace {

std::string readAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void writeAll(const std::string& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

uint32_t le32(const std::string& b, size_t at)
{
    return uint32_t(uint8_t(b[at])) | uint32_t(uint8_t(b[at + 1])) << 8 | uint32_t(uint8_t(b[at + 2])) << 16
           | uint32_t(uint8_t(b[at + 3])) << 24;
}

void putLe32(std::string& b, size_t at, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b[at + size_t(i)] = char(v >> (8 * i));
}

uint32_t be32(const std::string& b, size_t at)
{
    return uint32_t(uint8_t(b[at])) << 24 | uint32_t(uint8_t(b[at + 1])) << 16 | uint32_t(uint8_t(b[at + 2])) << 8
           | uint32_t(uint8_t(b[at + 3]));
}

// Runs a write that must be refused with a DataError whose text has every
// one of words.
void expectRefusedNaming(const std::function<void()>& write, std::initializer_list<std::string> words)
{
    try {
        write();
        ADD_FAILURE() << "written";
    } catch (const DataError& e) {
        const std::string m = e.what();
        for (const std::string& w : words)
            EXPECT_NE(m.find(w), std::string::npos) << m;
    }
}

// Sets further attribute bits on every tree page reachable from the roots of
// the tag directory and of the tags (as Visual FoxPro does on some pages).
std::set<uint32_t> setAttributeBit(const std::string& path, const std::vector<TagInfo>& tags, uint32_t dirRoot,
                                   uint16_t bit)
{
    std::string file = readAll(path);
    std::set<uint32_t> pages;
    std::vector<std::pair<uint32_t, uint16_t>> todo = {{dirRoot, 10}};
    for (const TagInfo& t : tags)
        todo.emplace_back(t.root, t.keyLen);
    while (!todo.empty()) {
        auto [off, keyLen] = todo.back();
        todo.pop_back();
        if (!pages.insert(off).second)
            continue;
        const uint16_t attr = uint16_t(uint8_t(file[off]) | uint8_t(file[off + 1]) << 8);
        if (!(attr & kAttrLeaf)) {
            const size_t n = uint16_t(uint8_t(file[off + 2]) | uint8_t(file[off + 3]) << 8);
            for (size_t i = 0; i < n; ++i)
                todo.emplace_back(be32(file, off + 12 + i * (keyLen + 8u) + keyLen + 4), keyLen);
        }
        file[off] = char(attr | bit);
    }
    writeAll(path, file);
    return pages;
}

// The tags other programs add, one of each kind (below).
const std::vector<TagInfo>& expressionTags();

class ForeignIndexTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        folder = dir.path();
        ColumnDef note = ColumnDef::character("NOTE", 8);
        note.nullable = true;
        createTable(folder, "Shippers",
                    {ColumnDef::integer("SHIPPERID"), ColumnDef::character("COMPANY", 20), ColumnDef::character("PHONE", 12),
                     ColumnDef::date("SINCE"), ColumnDef::numeric("QTY", 8, 2), note});
        reindexTable(folder, "Shippers", {"SHIPPERID"});
    }
    void TearDown() override { resetTableIndexFactory(); }

    static void add(Table& t, int id, const QString& company, const QString& phone, double qty = 1,
                    const QVariant& note = QString("n"), const QDate& since = QDate(2024, 1, 1))
    {
        t.append();
        t.field("SHIPPERID").setInteger(id);
        t.field("COMPANY").setString(company);
        t.field("PHONE").setString(phone);
        t.field("SINCE").setDate(since.isValid() ? since.addDays(id) : since);
        t.field("QTY").setFloat(qty);
        t.field("NOTE").setValue(note);
        t.post();
    }

    void addTags(const std::vector<TagInfo>& tags)
    {
        Table t;
        t.open(folder, "Shippers");
        auto* ix = dynamic_cast<CdxTableIndex*>(t.index());
        ASSERT_NE(ix, nullptr);
        for (const TagInfo& each : tags)
            ix->addTag(each, recordsOf(t));
    }

    std::string cdxPath() const { return indexPathFor(findTableFile(folder, "Shippers").toStdString()); }

    // 400 rows whose names fill the 20 characters of their column, and a
    // tag on UPPER(COMPANY) whose leaves hang under an interior root; the
    // index file's bytes.
    std::string companiesTaggedInSeveralLeaves()
    {
        {
            Table t;
            t.open(folder, "Shippers");
            for (int i = 1; i <= 400; ++i)
                add(t, i, QString("Company %1 of a lo").arg(i, 4, 10, QChar('0')), QString::number(i));
        }
        addTags({expressionTags()[0]});
        return readAll(cdxPath());
    }

    // Sets a tag's header options and key length by hand (the tag's tree
    // empty, so its pages hold for any key length).
    void setTagHeader(const std::string& tag, uint8_t options, uint16_t keyLen)
    {
        uint32_t header = 0;
        {
            CdxFile f(cdxPath(), "Shippers", nullptr, false);
            CdxFile::ReadLock lock(f);
            const int i = f.findTag(tag);
            ASSERT_GE(i, 0) << tag;
            header = f.tags()[size_t(i)].header;
        }
        std::string file = readAll(cdxPath());
        file[header + 12] = char(keyLen);
        file[header + 13] = char(keyLen >> 8);
        file[header + 14] = char(options);
        writeAll(cdxPath(), file);
    }
    uint8_t tagOptions(const std::string& tag)
    {
        CdxFile f(cdxPath(), "Shippers", nullptr, false);
        CdxFile::ReadLock lock(f);
        const int i = f.findTag(tag);
        return i < 0 ? 0 : f.tags()[size_t(i)].options;
    }
    // A tag's entries as XBase::Index reads them, without those of the rows
    // given.
    std::vector<std::string> oracleEntries(const std::string& tag, std::set<uint32_t> leaveOut = {})
    {
        std::vector<std::string> out;
        for (const std::string& line : cdxoracle::run("'" + cdxPath() + "' " + tag + " raw")) {
            const size_t tab = line.find('\t');
            if (tab == std::string::npos || !leaveOut.count(uint32_t(std::stoul(line.substr(tab + 1)))))
                out.push_back(line);
        }
        return out;
    }
    std::string dbfPath() const { return findTableFile(folder, "Shippers").toStdString(); }

    // Our entries of every tag as XBase::Index reads them.
    void expectTheOracleReadsEveryTag()
    {
        Table t;
        t.open(folder, "Shippers");
        auto* ix = dynamic_cast<CdxTableIndex*>(t.index());
        ASSERT_NE(ix, nullptr);
        CdxFile::ReadLock lock(ix->file());
        std::vector<std::string> names;
        for (const TagInfo& each : ix->file().tags())
            names.push_back(each.name);
        EXPECT_EQ(cdxoracle::run("'" + ix->file().path() + "'"), names);
        for (const auto& b : ix->bound()) {
            SCOPED_TRACE(b.name);
            const auto ours = cdxoracle::rawLines(ix->file().entries(ix->file().findTag(b.name)), b.spec.trail);
            EXPECT_EQ(cdxoracle::run("'" + ix->file().path() + "' " + b.name + " raw"), ours);
        }
    }

    static QStringList walk(Table& t, const char* field)
    {
        QStringList out;
        for (t.first(); !t.eof(); t.next())
            out << t.field(field).asString();
        return out;
    }

    QTemporaryDir dir;
    QString folder;
};

const std::vector<TagInfo>& expressionTags()
{
    static const std::vector<TagInfo> tags = [] {
        return std::vector<TagInfo>{
            TagInfo::of("COMPANY", "UPPER(COMPANY)"),
            TagInfo::of("QTYPHONE", "STR(QTY,8,2)+PHONE"),
            TagInfo::of("SINCECO", "DTOS(SINCE)+COMPANY"),
            TagInfo::of("LIVE", "COMPANY", "!DELETED()"),
            TagInfo::of("QTYDOWN", "QTY", {}, true),
            TagInfo::of("PHONE", "PHONE", {}, false, kTagCandidate),
            TagInfo::of("FIRSTCO", "UPPER(COMPANY)", {}, false, kTagUnique),
            TagInfo::of("NOTE", "NOTE"),
            TagInfo::of("TRIMMED", "ALLTRIM(COMPANY)+'-'+PHONE"),
            TagInfo::of("IDSTR", "STR(SHIPPERID,5)+STR(QTY)"),
            TagInfo::of("BIG", "COMPANY", "QTY > 10"),
        };
    }();
    return tags;
}

} // namespace

// Every kind of tag other programs add, kept through appends, edits,
// deletes and recalls as a build from the rows would make it, and read back
// the same by XBase::Index.
TEST_F(ForeignIndexTest, TagsOnExpressionsAreKeptAsFoxProKeepsThem)
{
    {
        Table t;
        t.open(folder, "Shippers");
        add(t, 1, "Speedy Express", "503-555-9831", 5);
        add(t, 2, "United Package", "503-555-3199", 12.5, QVariant());
        add(t, 3, "federal shipping", "503-555-9931", 40);
    }
    addTags(expressionTags());
    {
        Table t;
        t.open(folder, "Shippers");
        add(t, 4, "Speedy express", "503-555-0001", 2);
        add(t, 5, "Acme", "503-555-0002", 99, QVariant());
        t.goTo(2);
        t.edit();
        t.field("COMPANY").setString("Zeta Freight");
        t.field("QTY").setFloat(7);
        t.post();
        t.goTo(3);
        t.deleteRecord();
        t.goTo(5);
        t.edit();
        t.field("NOTE").setValue(QString("now"));
        t.post();
        t.goTo(3);
        t.recall();
        t.goTo(1);
        t.deleteRecord();
    }
    brindle::testing::expectTagsMatchRecords(folder, "Shippers");
    expectTheOracleReadsEveryTag();

    Table t;
    t.open(folder, "Shippers");
    t.setOrder("COMPANY");
    ASSERT_TRUE(t.seek({"ACME"}));
    EXPECT_EQ(t.field("SHIPPERID").asInteger(), 5);
    ASSERT_TRUE(t.seek({"SPEEDY"}, SeekMode::Partial));
    EXPECT_EQ(t.field("SHIPPERID").asInteger(), 4);   // row 1 is deleted
    t.setOrder("LIVE");
    EXPECT_EQ(walk(t, "SHIPPERID"), QStringList({"5", "4", "2", "3"}));   // by company, as stored
    t.setShowDeleted(true);
    EXPECT_EQ(walk(t, "SHIPPERID"), QStringList({"5", "4", "2", "3"}));   // the deleted row is not in the tag
    t.setShowDeleted(false);
    t.setOrder("QTYDOWN");
    EXPECT_EQ(walk(t, "SHIPPERID"), QStringList({"5", "3", "2", "4"}));
    t.setOrder("FIRSTCO");   // one row per key: the first row of "SPEEDY EXPRESS" is deleted, so none shows
    EXPECT_EQ(walk(t, "SHIPPERID"), QStringList({"5", "3", "2"}));
    t.setOrder("BIG");
    EXPECT_EQ(walk(t, "SHIPPERID"), QStringList({"5", "3"}));
    t.setOrder("NOTE");
    ASSERT_TRUE(t.seek({QString("now")}));
    EXPECT_EQ(t.field("SHIPPERID").asInteger(), 5);
    ASSERT_TRUE(t.seek({QVariant()}));
    EXPECT_EQ(t.field("SHIPPERID").asInteger(), 2);   // nulls first
    t.setOrder("SINCECO");
    ASSERT_TRUE(t.seek({"20240104"}, SeekMode::Partial));
    EXPECT_EQ(t.field("SHIPPERID").asInteger(), 3);

    // A re-index builds the tags again on their own expressions.
    t.close();
    rebuildTags(folder, "Shippers", {"SHIPPERID"});
    reindexTable(folder, "Shippers", {"SHIPPERID"}, true);
    brindle::testing::expectTagsMatchRecords(folder, "Shippers");
    {
        Table again;
        again.open(folder, "Shippers");
        auto* ix = dynamic_cast<CdxTableIndex*>(again.index());
        EXPECT_EQ(ix->tagNames().size(), expressionTags().size() + 1);
        CdxFile::ReadLock lock(ix->file());
        const TagInfo& phone = ix->file().tags()[size_t(ix->file().findTag("PHONE"))];
        EXPECT_TRUE(phone.candidate());
        EXPECT_EQ(ix->file().tags()[size_t(ix->file().findTag("BIG"))].forExpr, "QTY > 10");
    }
    expectTheOracleReadsEveryTag();
}

// Visual FoxPro sets further bits in a page's attribute word; such an index
// opens, walks and takes writes, and the pages rewritten keep the bits.
TEST_F(ForeignIndexTest, PagesWithFurtherAttributeBitsOpenWalkAndTakeWrites)
{
    {
        Table t;
        t.open(folder, "Shippers");
        for (int i = 1; i <= 300; ++i)
            add(t, i, QString("Firm %1 of the list").arg(i % 97), QString("PH%1").arg(i, 6, 10, QChar('0')), i % 13);
    }
    addTags({expressionTags()[0], expressionTags()[5]});
    std::vector<TagInfo> tags;
    uint32_t dirRoot = 0;
    {
        CdxFile f(cdxPath(), "Shippers", nullptr, false);
        CdxFile::ReadLock lock(f);
        tags = f.tags();
        dirRoot = le32(readAll(cdxPath()), 0);
    }
    const std::set<uint32_t> marked = setAttributeBit(cdxPath(), tags, dirRoot, 0x04);
    ASSERT_GT(marked.size(), 10u);
    {
        Table t;
        t.open(folder, "Shippers");
        t.setOrder("COMPANY");
        EXPECT_EQ(walk(t, "SHIPPERID").size(), 300);
        for (int i = 301; i <= 340; ++i)
            add(t, i, QString("Firm %1 of the list").arg(i % 97), QString("PH%1").arg(i, 6, 10, QChar('0')));
        t.setOrder("PHONE");
        ASSERT_TRUE(t.seek({"PH000320"}));
        EXPECT_EQ(t.field("SHIPPERID").asInteger(), 320);
    }
    brindle::testing::expectTagsMatchRecords(folder, "Shippers");
    expectTheOracleReadsEveryTag();
    // The pages that had the bit and are still in use keep it.
    const std::string file = readAll(cdxPath());
    int kept = 0;
    CdxFile f(cdxPath(), "Shippers", nullptr, false);
    CdxFile::ReadLock lock(f);
    std::vector<uint32_t> inUse;
    for (const TagInfo& each : f.tags()) {
        std::vector<std::pair<uint32_t, uint16_t>> todo = {{each.root, each.keyLen}};
        while (!todo.empty()) {
            auto [off, keyLen] = todo.back();
            todo.pop_back();
            inUse.push_back(off);
            if (!(uint8_t(file[off]) & kAttrLeaf))
                for (size_t i = 0, n = uint8_t(file[off + 2]); i < n; ++i)
                    todo.emplace_back(be32(file, off + 12 + i * (keyLen + 8u) + keyLen + 4), keyLen);
        }
    }
    for (uint32_t off : inUse)
        if (marked.count(off)) {
            EXPECT_TRUE(uint8_t(file[off]) & 0x04) << "page " << off;
            ++kept;
        }
    EXPECT_GT(kept, 10);
}

// A tag this program cannot keep: the table opens, its other tags and SQL
// work, the tag itself can be walked, and every change is refused naming the
// table, the tag and its expression, with nothing written.
TEST_F(ForeignIndexTest, ATagThatCannotBeKeptLeavesTheTableReadableAndRefusesWrites)
{
    {
        Table t;
        t.open(folder, "Shippers");
        add(t, 1, "Speedy Express", "1");
        add(t, 2, "United Package", "2");
        add(t, 3, "Federal Shipping", "3");
    }
    addTags({expressionTags()[0]});
    struct Case {
        const char* name;
        std::function<void()> patch;
        const char* tag;
        const char* words;
    };
    const std::string clean = readAll(cdxPath());
    auto headerOf = [&](const std::string& name) {
        CdxFile f(cdxPath(), "Shippers", nullptr, false);
        CdxFile::ReadLock lock(f);
        return f.tags()[size_t(f.findTag(name))].header;
    };
    const Case cases[] = {
        {"an expression with a function it does not know",
         [&] {
             // Another program's tag, on a function this program lacks.
             CdxFile f(cdxPath(), "Shippers", nullptr, false);
             CdxFile::WriteTxn txn(f);
             std::vector<std::pair<std::string, uint32_t>> entries;
             for (uint32_t r = 1; r <= 3; ++r)
                 entries.push_back({std::string(1, char('A' + r)), r});
             f.addTag("WORDS", "GETWORDNUM(COMPANY,1)", 20, ' ', false, entries);
             txn.commit();
         },
         "WORDS", "GETWORDNUM(COMPANY,1)"},
        {"a tag of another collation",
         [&] {
             std::string file = readAll(cdxPath());
             const uint32_t h = headerOf("COMPANY");
             file.replace(h + 0x44, 7, "GENERAL");
             writeAll(cdxPath(), file);
         },
         "COMPANY", "collation GENERAL"},
        {"keys not built as this program builds them",
         [&] {
             // The first key of the tag, "FEDERAL SHIPPING", built by other
             // rules than this program's (still in order).
             std::string file = readAll(cdxPath());
             const size_t at = file.find("FEDERAL SHIPPING");
             ASSERT_NE(at, std::string::npos);
             file[at + 15] = 'F';
             writeAll(cdxPath(), file);
         },
         "COMPANY", "is not the one this program builds"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        writeAll(cdxPath(), clean);
        c.patch();
        const std::string dbfBefore = readAll(dbfPath()), cdxBefore = readAll(cdxPath());
        Table t;
        t.open(folder, "Shippers");
        t.setOrder("SHIPPERID");
        ASSERT_TRUE(t.seek({2}));
        EXPECT_EQ(t.field("COMPANY").asString(), "United Package");
        t.setOrder(c.tag);
        EXPECT_EQ(walk(t, "SHIPPERID").size(), 3);
        EXPECT_THROW(t.seek({"X"}), DataError);
        auto expectRefused = [&](const char* what, const std::function<void()>& write) {
            SCOPED_TRACE(what);
            expectRefusedNaming(write, {"Shippers", c.tag, c.words});
            if (t.state() != TableState::Browse)
                t.cancel();
        };
        t.setOrder("");
        expectRefused("append", [&] { t.append(); });
        expectRefused("edit", [&] {
            t.goTo(1);
            t.edit();
        });
        expectRefused("delete", [&] {
            t.goTo(1);
            t.deleteRecord();
        });
        expectRefused("counter", [&] { t.incrementCounter("QTY", 1); });
        t.close();
        expectRefused("pack", [&] { pack(folder, "Shippers"); });
        {
            brindle::data::sql::Connection db(folder);
            brindle::data::sql::Query q(db);
            q.setSql("SELECT COMPANY FROM SHIPPERS WHERE SHIPPERID = :id");
            q.setParam("id", 3);
            q.open();
            ASSERT_FALSE(q.isEmpty());
            EXPECT_EQ(q.fieldText(0), "Federal Shipping");
        }
        EXPECT_EQ(readAll(dbfPath()), dbfBefore);
        EXPECT_EQ(readAll(cdxPath()), cdxBefore);
    }
}

// A candidate tag refuses a second row of a key, by append or by edit,
// naming the table, the tag and the key, and writes nothing; deleted rows
// keep their keys, as in FoxPro, unless the tag's condition leaves them out.
TEST_F(ForeignIndexTest, CandidateTagsRefuseASecondRowOfAKey)
{
    {
        Table t;
        t.open(folder, "Shippers");
        add(t, 1, "Speedy", "503-1");
        add(t, 2, "United", "503-2");
    }
    addTags({expressionTags()[5], TagInfo::of("LIVECO", "UPPER(COMPANY)", "!DELETED()", false, kTagCandidate)});
    Table t;
    t.open(folder, "Shippers");
    auto expectRefused = [&](const std::function<void()>& write, const char* tagName, const char* key) {
        const std::string before = readAll(dbfPath());
        expectRefusedNaming(write, {"Shippers", tagName, key, "nothing was written"});
        t.cancel();
        EXPECT_EQ(readAll(dbfPath()), before);
    };
    expectRefused([&] { add(t, 3, "Other", "503-2"); }, "PHONE", "\"503-2\"");
    expectRefused([&] { add(t, 3, "united", "503-3"); }, "LIVECO", "\"UNITED\"");
    expectRefused(
        [&] {
            t.goTo(1);
            t.edit();
            t.field("PHONE").setString("503-2");
            t.post();
        },
        "PHONE", "\"503-2\"");
    t.goTo(2);
    t.deleteRecord();
    add(t, 3, "United", "503-3");   // the deleted row leaves the !DELETED() tag
    expectRefused([&] { add(t, 4, "Fourth", "503-2"); }, "PHONE", "\"503-2\"");   // but not the plain one
    expectRefused(
        [&] {
            t.goTo(2);
            t.recall();
        },
        "LIVECO", "\"UNITED\"");
    t.goTo(1);
    t.edit();
    t.field("PHONE").setString("503-9");
    t.post();
    add(t, 4, "Fourth", "503-1");   // its old key is free again
    t.close();
    brindle::testing::expectTagsMatchRecords(folder, "Shippers");
}

// Two lanes adding the same candidate keys at the same moment: each key ends
// up in one row, and the other lane's append is refused.
TEST_F(ForeignIndexTest, TwoLanesAppendingTheSameCandidateKeyGiveOneRowAndOneRefusal)
{
    addTags({expressionTags()[5]});
    constexpr int kKeys = 25;
    brindle::testing::Signal go[2];
    auto lane = [&](int n) {
        return brindle::testing::startLane([&, n] {
            Table t;
            t.open(folder, "Shippers");
            go[n].wait();
            int added = 0, refused = 0;
            for (int k = 0; k < kKeys; ++k) {
                try {
                    add(t, 100 * n + k, QString("Lane %1").arg(n), QString("KEY%1").arg(k));
                    ++added;
                } catch (const DataError& e) {
                    if (std::string(e.what()).find("candidate index tag PHONE") == std::string::npos)
                        return 100;
                    t.cancel();
                    ++refused;
                }
            }
            return added + refused == kKeys ? 0 : 1;
        });
    };
    const pid_t a = lane(0), b = lane(1);
    go[0].send();
    go[1].send();
    EXPECT_EQ(brindle::testing::laneResult(a), "done");
    EXPECT_EQ(brindle::testing::laneResult(b), "done");
    Table t;
    t.open(folder, "Shippers");
    EXPECT_EQ(t.recordCount(), uint32_t(kKeys));
    std::set<QString> keys;
    for (t.first(); !t.eof(); t.next())
        keys.insert(t.field("PHONE").asString());
    EXPECT_EQ(keys.size(), size_t(kKeys));
    t.close();
    brindle::testing::expectTagsMatchRecords(folder, "Shippers");
}

// A table of a database container: its index names the long field names,
// which the file cut to ten characters.
TEST_F(ForeignIndexTest, LongFieldNamesOfADatabaseContainerAreUnderstood)
{
    createTable(folder, "Customers", {ColumnDef::character("CUSTOMERID", 5), ColumnDef::character("COMPANYNAM", 30)});
    createTable(folder, "Shop",
                {ColumnDef::integer("OBJECTID"), ColumnDef::integer("PARENTID"), ColumnDef::character("OBJECTTYPE", 10),
                 ColumnDef::character("OBJECTNAME", 128), ColumnDef::memo("PROPERTY")});
    {
        Table dbc;
        dbc.open(folder, "Shop");
        const std::tuple<int, int, const char*, const char*> rows[] = {
            {1, 1, "Database", "Database"}, {2, 1, "Table", "customers"}, {3, 2, "Field", "customerid"},
            {4, 2, "Field", "companyname"}, {5, 1, "Table", "orders"}, {6, 5, "Field", "orderid"}};
        for (const auto& [id, parent, type, name] : rows) {
            dbc.append();
            dbc.field("OBJECTID").setInteger(id);
            dbc.field("PARENTID").setInteger(parent);
            dbc.field("OBJECTTYPE").setString(type);
            dbc.field("OBJECTNAME").setString(name);
            dbc.post();
        }
    }
    ASSERT_TRUE(QDir(folder).rename("Shop.dbf", "Shop.dbc"));
    ASSERT_TRUE(QDir(folder).rename("Shop.fpt", "Shop.dct"));
    // The table's backlink names its container.
    const std::string path = findTableFile(folder, "Customers").toStdString();
    {
        std::string file = readAll(path);
        const size_t terminator = 32 + 2 * 32;
        ASSERT_EQ(uint8_t(file[terminator]), 0x0D);
        file.replace(terminator + 1, 8, "shop.dbc");
        writeAll(path, file);
    }
    reindexTable(folder, "Customers", {"CUSTOMERID"});
    {
        Table t;
        t.open(folder, "Customers");
        auto* ix = dynamic_cast<CdxTableIndex*>(t.index());
        ix->addTag(TagInfo::of("COMPANY", "UPPER(companyname)"), recordsOf(t));
        const char* names[] = {"Alfreds Futterkiste", "around the Horn", "Bólido Comidas"};
        for (int i = 0; i < 3; ++i) {
            t.append();
            t.field("CUSTOMERID").setString(QString("C%1").arg(i));
            t.field("COMPANYNAM").setString(QString::fromUtf8(names[i]));
            t.post();
        }
        t.setOrder("COMPANY");
        ASSERT_TRUE(t.seek({QString::fromUtf8("BÓLIDO")}, SeekMode::Partial));
        EXPECT_EQ(t.field("CUSTOMERID").asString(), "C2");
    }
    brindle::testing::expectTagsMatchRecords(folder, "Customers");
    // dbfread reads the table with its backlink as we do.
    QProcess p;
    p.start("/usr/bin/python3", {brindle::testing::sourceFile("tests/data/oracle/dbf_oracle.py"), "read-vfp",
                                 QString::fromStdString(path)});
    ASSERT_TRUE(p.waitForFinished(60000));
    const QJsonArray rows = QJsonDocument::fromJson(p.readAllStandardOutput()).object()["dbfread"].toArray();
    ASSERT_EQ(rows.size(), 3);
    EXPECT_EQ(rows[2].toObject()["COMPANYNAM"].toString(), QString::fromUtf8("Bólido Comidas"));

    // Without its container the long name means nothing: readable, not writable.
    ASSERT_TRUE(QFile::remove(QDir(folder).filePath("Shop.dbc")));
    Table t;
    t.open(folder, "Customers");
    t.setOrder("CUSTOMERID");
    EXPECT_TRUE(t.seek({"C1"}));
    try {
        t.append();
        ADD_FAILURE() << "appending";
    } catch (const DataError& e) {
        EXPECT_NE(std::string(e.what()).find("UPPER(companyname)"), std::string::npos) << e.what();
        EXPECT_NE(std::string(e.what()).find("no field companyname"), std::string::npos) << e.what();
    }
}

// Index files whose links lead back: a tag directory page that is its own
// right sibling, a leaf that is its own, a leaf whose right sibling is an
// earlier leaf, a page that is its own child.  Each is reported as damage
// naming the index file (a loop would hang the test), and a write that
// would go through such a page or next to it is refused before anything
// is written.
TEST_F(ForeignIndexTest, LoopsInTheIndexAreReportedNeverFollowed)
{
    const std::string clean = companiesTaggedInSeveralLeaves();
    std::vector<TagInfo> tags;
    {
        CdxFile f(cdxPath(), "Shippers", nullptr, false);
        CdxFile::ReadLock lock(f);
        tags = f.tags();
    }
    const TagInfo& company = tags[0].name == "COMPANY" ? tags[0] : tags[1];
    const uint32_t root = company.root;
    ASSERT_EQ(uint8_t(clean[root]) & kAttrLeaf, 0) << "the tag needs an interior root";
    const uint32_t firstLeaf = be32(clean, root + 12 + 20 + 4);
    const uint32_t secondLeaf = be32(clean, root + 12 + 28 + 20 + 4);
    // A company whose key goes into the second leaf.
    QString inSecondLeaf;
    {
        Table t;
        t.open(folder, "Shippers");
        auto* ix = dynamic_cast<CdxTableIndex*>(t.index());
        CdxFile::ReadLock lock(ix->file());
        const int tag = ix->file().findTag("COMPANY");
        Cursor c = ix->file().first(tag);
        while (c.page != secondLeaf)
            c = ix->file().next(tag, c);
        t.goTo(ix->file().recnoAt(tag, c));
        inSecondLeaf = t.field("COMPANY").asString();
    }
    struct Case {
        const char* name;
        std::function<void(std::string&)> patch;
        QString company;   // of the row a lane then tries to add
    };
    const Case cases[] = {
        {"a tag directory page that is its own right sibling",
         [](std::string& f) { putLe32(f, le32(f, 0) + 8, le32(f, 0)); }, "Company 0000 first"},
        {"a leaf that is its own right sibling", [&](std::string& f) { putLe32(f, firstLeaf + 8, firstLeaf); },
         "Company 0000 first"},
        {"a leaf whose right sibling is an earlier leaf", [&](std::string& f) { putLe32(f, secondLeaf + 8, firstLeaf); },
         inSecondLeaf},
        {"a page that is its own child",
         [&](std::string& f) {
             const uint32_t self = root;
             f[root + 12 + 20 + 4] = char(self >> 24);
             f[root + 12 + 20 + 5] = char(self >> 16);
             f[root + 12 + 20 + 6] = char(self >> 8);
             f[root + 12 + 20 + 7] = char(self);
         },
         "Company 0000 first"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string file = clean;
        c.patch(file);
        writeAll(cdxPath(), file);
        const std::string dbfBefore = readAll(dbfPath());
        auto expectDamage = [&](const std::function<void()>& work) {
            try {
                work();
                ADD_FAILURE() << "no error";
            } catch (const DataError& e) {
                const std::string m = e.what();
                EXPECT_NE(m.find("damaged"), std::string::npos) << m;
                EXPECT_NE(m.find(cdxPath()), std::string::npos) << m;
            }
        };
        expectDamage([&] {
            Table t;
            t.open(folder, "Shippers");
            t.setOrder("COMPANY");
            for (t.first(); !t.eof(); t.next()) {
            }
            for (t.last(); !t.bof(); t.prior()) {
            }
            t.seek({"COMPANY 0001"}, SeekMode::Partial);
            t.seek({"COMPANY 0399"}, SeekMode::Partial);
        });
        expectDamage([&] {
            Table t;
            t.open(folder, "Shippers");
            add(t, 1000, c.company, "X");
        });
        // Nothing but the mark of the lane that found the loop.
        std::string marked = file;
        marked.replace(0x190, 4, "Loop");
        EXPECT_TRUE(readAll(cdxPath()) == marked) << "a write went into the index";
        EXPECT_EQ(readAll(dbfPath()), dbfBefore);
    }
}

// A folder where a table's, an index's or a memo's file should be is named
// as such, and a header length that disagrees with the fields is named, by
// the open and by the folder check.
TEST_F(ForeignIndexTest, FoldersAndWrongHeaderLengthsAreNamedForWhatTheyAre)
{
    auto expectError = [&](const QString& table, const char* words) {
        try {
            Table t;
            t.open(folder, table);
            ADD_FAILURE() << "opened";
        } catch (const DataError& e) {
            EXPECT_NE(std::string(e.what()).find(words), std::string::npos) << e.what();
        }
    };
    ASSERT_TRUE(QDir(folder).mkdir("Ghost.dbf"));
    expectError("Ghost", "is not a file (it is a folder)");
    ASSERT_TRUE(QFile::remove(QString::fromStdString(cdxPath())));
    ASSERT_TRUE(QDir(folder).mkdir("Shippers.cdx"));
    expectError("Shippers", "Shippers.cdx of table Shippers is not a file");
    ASSERT_TRUE(QDir(folder).rmdir("Shippers.cdx"));
    createTable(folder, "Notes", {ColumnDef::character("CODE", 4), ColumnDef::memo("TEXT")});
    ASSERT_TRUE(QFile::remove(QDir(folder).filePath("Notes.fpt")));
    ASSERT_TRUE(QDir(folder).mkdir("Notes.fpt"));
    expectError("Notes", "Notes.fpt is not a file (it is a folder)");

    createTable(folder, "Counted", {ColumnDef::character("CODE", 4)});
    {
        Table t;
        t.open(folder, "Counted");
        for (int i = 0; i < 3; ++i) {
            t.append();
            t.field("CODE").setString("C");
            t.post();
        }
    }
    const std::string path = findTableFile(folder, "Counted").toStdString();
    std::string file = readAll(path);
    file[8] = char(uint8_t(file[8]) + 32);   // 32 bytes more than the fields take
    writeAll(path, file);
    expectError("Counted", "the header length");

    // The folder check says the same, and reports an index whose tag
    // directory loops as damaged instead of walking it for ever.
    const QString data = dir.path() + "/data";
    createDataFolder(data);
    ASSERT_TRUE(QFile::remove(data + "/Vuxpword.DBF"));
    ASSERT_TRUE(QDir(data).mkdir("Vuxpword.DBF"));
    const std::string materials = (data + "/Materials.CDX").toStdString();
    std::string index = readAll(materials);
    putLe32(index, le32(index, 0) + 8, le32(index, 0));
    writeAll(materials, index);
    bool named = false, looped = false;
    for (const FolderDifference& d : checkDataFolder(data)) {
        named = named || (d.table == "Vuxpword.DBF" && d.text.contains("not a file"));
        looped = looped || (d.table == "Materials.DBF" && d.text.contains("damaged"));
    }
    EXPECT_TRUE(named);
    EXPECT_TRUE(looped);
}

// FoxPro takes a tag's null byte from its header's option (0x02), not from
// the fields being nullable, and its null key of a text tag is 0x00 in every
// byte.  Tags with hand-set headers of both kinds over the nullable NOTE
// (8 characters) are kept as FoxPro keeps them, as XBase::Index reads them.
TEST_F(ForeignIndexTest, NullKeysFollowTheNullOptionOfTheTagHeader)
{
    addTags({TagInfo::of("NOTEFOX", "NOTE"), TagInfo::of("NOTEBARE", "NOTE"),
             TagInfo::of("NOTEPHONE", "ALLTRIM(NOTE)+'-'+PHONE")});
    setTagHeader("NOTEFOX", kTagCompact | kTagCompound | kTagNullable, 1 + 8);
    setTagHeader("NOTEBARE", kTagCompact | kTagCompound, 8);
    // As FoxPro made a candidate tag of customerid+"-"+customertypeid: options
    // 0x64, the key as long as the text, no null byte.
    setTagHeader("NOTEPHONE", 0x64, 8 + 1 + 12);
    {
        Table t;
        t.open(folder, "Shippers");
        add(t, 1, "Speedy Express", "503-555-9831", 1, QString("abc"));
        add(t, 2, "United Package", "503-555-3199", 1, QVariant());
        add(t, 3, "Federal Shipping", "503-555-9931", 1, QString("zz"));
    }
    // (What FoxPro keys for a null in a tag without the null byte is not
    // known here: row 2 is left out of those.)
    const std::vector<std::string> fox = {"000000000000000000\t2", "80616263\t1", "807a7a\t3"};
    EXPECT_EQ(oracleEntries("NOTEFOX"), fox);
    EXPECT_EQ(oracleEntries("NOTEBARE", {2}), std::vector<std::string>({"616263\t1", "7a7a\t3"}));
    EXPECT_EQ(oracleEntries("NOTEPHONE", {2}),
              std::vector<std::string>({"6162632d3530332d3535352d39383331\t1", "7a7a2d3530332d3535352d39393331\t3"}));
    {
        Table t;
        t.open(folder, "Shippers");
        t.setOrder("NOTEFOX");
        ASSERT_TRUE(t.seek({QVariant()}));
        EXPECT_EQ(t.field("SHIPPERID").asInteger(), 2);
        t.setOrder("NOTEBARE");
        ASSERT_TRUE(t.seek({QString("zz")}));
        EXPECT_EQ(t.field("SHIPPERID").asInteger(), 3);
        // A null becomes a value and a value a null: the old keys are found
        // and taken out.
        t.goTo(2);
        t.edit();
        t.field("NOTE").setValue(QString("mid"));
        t.post();
        t.goTo(1);
        t.edit();
        t.field("NOTE").setValue(QVariant());
        t.post();
    }
    brindle::testing::expectTagsMatchRecords(folder, "Shippers");
    EXPECT_EQ(oracleEntries("NOTEFOX"),
              std::vector<std::string>({"000000000000000000\t1", "806d6964\t2", "807a7a\t3"}));
    EXPECT_EQ(oracleEntries("NOTEBARE", {1}), std::vector<std::string>({"6d6964\t2", "7a7a\t3"}));

    // A re-index keeps each tag's kind.
    reindexTable(folder, "Shippers", {"SHIPPERID"}, true);
    EXPECT_EQ(tagOptions("NOTEFOX") & kTagNullable, kTagNullable);
    EXPECT_EQ(tagOptions("NOTEBARE") & kTagNullable, 0);
    EXPECT_EQ(tagOptions("NOTEPHONE"), 0x64);
    EXPECT_EQ(oracleEntries("NOTEFOX"),
              std::vector<std::string>({"000000000000000000\t1", "806d6964\t2", "807a7a\t3"}));
    EXPECT_EQ(oracleEntries("NOTEBARE", {1}), std::vector<std::string>({"6d6964\t2", "7a7a\t3"}));
}

// A tag this program built over a nullable field before it set the null
// option: the null byte in every key though the header lacks the option,
// and a null key of 0x00 then blanks.  Told by its key length, it is kept so
// (its null keys found again when rows change), and a re-index builds it as
// FoxPro builds one, the option set.
TEST_F(ForeignIndexTest, TagsThisProgramBuiltBeforeTheNullOptionKeepWorking)
{
    addTags({TagInfo::of("NOTE", "NOTE")});
    setTagHeader("NOTE", kTagCompact | kTagCompound, 1 + 8);
    {
        Table t;
        t.open(folder, "Shippers");
        add(t, 1, "Speedy Express", "503-555-9831", 1, QString("abc"));
        add(t, 2, "United Package", "503-555-3199", 1, QVariant());
        t.goTo(1);
        t.edit();
        t.field("NOTE").setValue(QVariant());
        t.post();
        t.goTo(2);
        t.edit();
        t.field("NOTE").setValue(QString("zz"));
        t.post();
        t.setOrder("NOTE");
        ASSERT_TRUE(t.seek({QVariant()}));
        EXPECT_EQ(t.field("SHIPPERID").asInteger(), 1);
    }
    EXPECT_EQ(oracleEntries("NOTE"), std::vector<std::string>({"00\t1", "807a7a\t2"}));
    brindle::testing::expectTagsMatchRecords(folder, "Shippers");

    reindexTable(folder, "Shippers", {"SHIPPERID"}, true);
    EXPECT_EQ(tagOptions("NOTE") & kTagNullable, kTagNullable);
    EXPECT_EQ(oracleEntries("NOTE"), std::vector<std::string>({"000000000000000000\t1", "807a7a\t2"}));
    brindle::testing::expectTagsMatchRecords(folder, "Shippers");
}

// A write whose own way down does not cross a loop, but goes in beside one
// or where every walk from the start would meet it: the first leaf naming
// itself as its right sibling, a leaf naming itself as its right sibling
// just left of the leaf an append goes to, an interior page naming itself
// as a child on the way an append takes.  Each is refused before anything is written.  And a loop far from
// any write: once a lane has met it, no lane writes into the file until a
// re-index builds it afresh.
TEST_F(ForeignIndexTest, NoWriteGoesIntoAnIndexWhosePagesLoop)
{
    const std::string clean = companiesTaggedInSeveralLeaves();
    uint32_t root = 0;
    {
        CdxFile f(cdxPath(), "Shippers", nullptr, false);
        CdxFile::ReadLock lock(f);
        root = f.tags()[size_t(f.findTag("COMPANY"))].root;
    }
    ASSERT_EQ(uint8_t(clean[root]) & kAttrLeaf, 0) << "the tag needs an interior root";
    const size_t entries = uint8_t(clean[root + 2]) | uint8_t(clean[root + 3]) << 8;
    ASSERT_GE(entries, 4u) << "the tag needs a leaf away from the last";
    auto leaf = [&](size_t i) { return be32(clean, root + 12 + i * 28 + 20 + 4); };
    auto link = [](std::string& f, uint32_t at, uint32_t to) { putLe32(f, at, to); };
    const QString last = "Zeta Freight";   // its key goes into the last leaf
    const std::string dbfBefore = readAll(dbfPath());
    auto expectRefused = [&](const std::function<void()>& write) {
        try {
            write();
            ADD_FAILURE() << "written";
        } catch (const DataError& e) {
            const std::string m = e.what();
            EXPECT_NE(m.find("damaged"), std::string::npos) << m;
            EXPECT_NE(m.find(cdxPath()), std::string::npos) << m;
        }
        EXPECT_TRUE(readAll(dbfPath()) == dbfBefore) << "the row went in";
    };
    auto append = [&] {
        Table t;
        t.open(folder, "Shippers");
        add(t, 1000, last, "X");
    };

    struct Case {
        const char* name;
        std::function<void(std::string&)> patch;
    };
    const Case beside[] = {
        {"the first leaf is its own right sibling, far from the append's leaf",
         [&](std::string& f) { link(f, leaf(0) + 8, leaf(0)); }},
        {"a leaf that is its own right sibling, left of the append's leaf",
         [&](std::string& f) { link(f, leaf(entries - 2) + 8, leaf(entries - 2)); }},
        {"an interior page that is its own child, off the append's way",
         [&](std::string& f) {
             const uint32_t at = root + 12 + 28 + 20 + 4;   // the second child of the root
             for (int b = 0; b < 4; ++b)
                 f[at + b] = char(root >> (24 - 8 * b));
         }},
    };
    for (const Case& c : beside) {
        SCOPED_TRACE(c.name);
        std::string file = clean;
        c.patch(file);
        writeAll(cdxPath(), file);
        expectRefused(append);
        const std::string after = readAll(cdxPath());
        EXPECT_TRUE(after.substr(0, 0x190) == file.substr(0, 0x190) && after.substr(0x194) == file.substr(0x194))
            << "a write went into the index";
    }

    // Far from the append: the leaf after the first loops on itself.
    std::string file = clean;
    link(file, leaf(1) + 8, leaf(1));
    writeAll(cdxPath(), file);
    try {
        Table walker;
        walker.open(folder, "Shippers");
        walker.setOrder("COMPANY");
        for (walker.first(); !walker.eof(); walker.next()) {
        }
        ADD_FAILURE() << "walked through a loop";
    } catch (const DataError& e) {
        EXPECT_NE(std::string(e.what()).find("loop"), std::string::npos) << e.what();
    }
    expectRefused(append);
    expectRefused([&] {
        Table t;
        t.open(folder, "Shippers");
        t.goTo(5);
        t.edit();
        t.field("COMPANY").setString("Aardvark Couriers");
        t.post();
    });
    std::string marked = file;
    marked.replace(0x190, 4, "Loop");
    EXPECT_TRUE(readAll(cdxPath()) == marked) << "more than the mark was written";

    // A re-index builds the file afresh: walks and writes work again.
    reindexTable(folder, "Shippers", {"SHIPPERID"}, true);
    append();
    brindle::testing::expectTagsMatchRecords(folder, "Shippers");
    expectTheOracleReadsEveryTag();
}
