// Data folders made from the catalogue: creation, refusal to overwrite,
// left-out and old-structure tables, the checker, and the index rebuild.
#include "data/DataError.h"
#include "data/Dataset.h"
#include "data/Table.h"
#include "data/catalogue/DataFolder.h"
#include "data/catalogue/IndexOps.h"
#include "data/cdx/CdxTableIndex.h"
#include "support/DataFixture.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <filesystem>
#include <map>

namespace data_folder_test {

using namespace brindle::data;
using brindle::testing::DataFixture;

namespace {

// Gives one line per difference, for the message of a failed expectation. An empty list gives an
// empty string.
QString join(const std::vector<FolderDifference>& diffs)
{
    QString s;
    for (const auto& d : diffs)
        s += d.table + ": " + d.text + "\n";
    return s;
}

// The table name has to match whole but in any letter case, while the text is a case-sensitive
// part of the message. A short text can therefore match more than one tag: "tag MATCODE" is also
// found in a message about "tag MATCODECOY".
bool mentions(const std::vector<FolderDifference>& diffs, const QString& table, const QString& text)
{
    return std::any_of(diffs.begin(), diffs.end(), [&](const FolderDifference& d) {
        return d.table.compare(table, Qt::CaseInsensitive) == 0 && d.text.contains(text);
    });
}

// Overwrites the stored bytes of one field of one record, behind the table
// layer's back (and so behind the index's).
void patchField(const QString& folder, const QString& table, uint32_t recno, const QString& column,
                const QByteArray& bytes)
{
    // The table layer is used only to learn the field's place and the file's path, and is closed
    // before the raw write. The column has to exist, as its index goes straight into the field
    // list.
    Table t;
    t.open(folder, table, OpenMode::Shared);
    const FieldDesc& f = t.structure().fields[size_t(t.fieldIndex(column))];
    const QString file = t.filePath();
    t.close();
    QFile dbf(file);
    // A failed assertion in this helper leaves only the helper. The calling test goes on and then
    // fails on its own expectations.
    ASSERT_TRUE(dbf.open(QIODevice::ReadWrite));
    // The first 12 bytes of a table file hold the header length at byte 8 and the record length at
    // byte 10, both 16 bits with the low byte first.
    const QByteArray head = dbf.read(12);
    const auto u16 = [&](int at) { return uint8_t(head[at]) | uint8_t(head[at + 1]) << 8; };
    // Record numbers start at 1, and the field offset counts from the start of the record. With a
    // header of 296 bytes, records of 50 and an offset of 1, record 3 has its field at 296 + 100 +
    // 1 = 397.
    const qint64 at = u16(8) + qint64(recno - 1) * u16(10) + f.offset;
    // Padded with spaces or cut to exactly the field's length, so the old value is covered in full
    // and the next field is not touched. "ZUCCHINI" in a C(25) column gets 17 spaces.
    QByteArray value = bytes.leftJustified(f.length, ' ', true);
    ASSERT_TRUE(dbf.seek(at));
    ASSERT_EQ(dbf.write(value), value.size());
}

// Keeps the file order. The null flags field is left out because it belongs to the stored layout
// and is not a column of the catalogue.
std::vector<std::string> fieldNames(const RecordLayout& layout)
{
    std::vector<std::string> out;
    for (const auto& f : layout.fields)
        if (f.type != FieldType::NullFlags)
            out.push_back(f.name);
    return out;
}

// The cast matters: toupper is undefined for a negative value, which a plain char above 127 can
// be.
std::string upper(std::string s)
{
    for (char& c : s)
        c = char(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

} // namespace

TEST(DataFolder, NewFolderHoldsEveryTableWithItsIndexAndMatchesTheCatalogue)
{
    // Compares the new folder with the catalogue directly, by file names, field names and types,
    // before asking the checker, so that an error shared by creation and checker is not hidden.
    DataFixture f;
    f.create({.newShopRow = true});
    const QStringList files = QDir(f.path()).entryList(QDir::Files);
    for (const auto& t : schema::catalogue()) {
        SCOPED_TRACE(t.fileName);
        EXPECT_TRUE(files.contains(QString::fromStdString(t.fileName)));
        // Works both ways: a table with tags must have its index file, and a table without tags
        // must not have one.
        EXPECT_EQ(files.contains(QString::fromStdString(t.indexFileName())), !t.tags.empty());

        Table table;
        table.open(f.path(), QString::fromStdString(t.fileName), OpenMode::Shared);
        // Field names are expected in upper case whatever the catalogue's spelling, and in the
        // catalogue's order.
        std::vector<std::string> expected;
        for (const auto& c : t.columns)
            expected.push_back(upper(c.name));
        EXPECT_EQ(fieldNames(table.structure()), expected);
        for (const auto& c : t.columns) {
            // Only plain columns keep the catalogue's type letter in the file. Others may be
            // stored as another type, as the Unicode column TABLEDIAG is stored as a memo in the
            // last test.
            if (c.kind == schema::ColumnKind::Plain) {
                const FieldDesc& fd = table.structure().fields[size_t(table.fieldIndex(QString::fromStdString(c.name)))];
                EXPECT_EQ(char(fd.type), c.type) << c.name;
            }
        }
    }
    // The new shop option puts one company row in JXCntrl and leaves Vuxpword empty.
    EXPECT_EQ(f.recordCount("JXCntrl.DBF"), 1u);
    EXPECT_EQ(f.value("JXCntrl.DBF", 1, "COYCODE").toInt(), 1);
    EXPECT_EQ(f.value("JXCntrl.DBF", 1, "BUSNAME").toString(), "Name");
    EXPECT_EQ(f.recordCount("Vuxpword.DBF"), 0u);

    const auto diffs = checkDataFolder(f.path());
    EXPECT_TRUE(diffs.empty()) << join(diffs).toStdString();
}

TEST(DataFolder, RefusesAFolderThatHoldsAnythingAndLeavesItAsItWas)
{
    // The data folder lies one level down, so anything creation leaves beside it can be seen in
    // the parent.
    QTemporaryDir dir;
    const QString path = dir.path() + "/data";
    ASSERT_TRUE(QDir().mkpath(path));
    // The file has the name of a catalogued table but other contents. Overwriting it would change
    // the bytes read back below, and adding tables next to it would change the file list.
    QFile keep(path + "/Materials.DBF");
    ASSERT_TRUE(keep.open(QIODevice::WriteOnly));
    keep.write("not a table");
    keep.close();

    EXPECT_THROW(createDataFolder(path), DataError);
    EXPECT_EQ(QDir(path).entryList(QDir::Files), QStringList{"Materials.DBF"});
    QFile again(path + "/Materials.DBF");
    ASSERT_TRUE(again.open(QIODevice::ReadOnly));
    EXPECT_EQ(again.readAll(), QByteArray("not a table"));
    // No working folder is left behind.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList{"data"});

    // An empty folder is taken.
    const QString empty = dir.path() + "/empty";
    ASSERT_TRUE(QDir().mkpath(empty));
    createDataFolder(empty);
    EXPECT_TRUE(tableExists(empty, "Materials"));
}

// The folder is shared by every lane: a new one gets the mode an ordinary
// mkdir gives it, and an empty folder that was taken keeps its own mode.
TEST(DataFolder, NewFolderIsOpenToTheLanesLikeAnyNewFolder)
{
    // Compares modes with a folder made by the same process and not with a fixed number, so the
    // test holds under any umask. With 022, for instance, both are 0755.
    QTemporaryDir dir;
    const auto mode = [](const QString& path) {
        return std::filesystem::status(path.toStdString()).permissions();
    };
    ASSERT_TRUE(QDir(dir.path()).mkdir("plain"));
    const QString created = dir.path() + "/data";
    createDataFolder(created);
    EXPECT_EQ(mode(created), mode(dir.path() + "/plain"));

    const QString taken = dir.path() + "/taken";
    ASSERT_TRUE(QDir(dir.path()).mkdir("taken"));
    // This is 0770, set exactly because of the replace option. An ordinary mkdir seldom gives it,
    // so a folder that was deleted and made again would show a different mode.
    const auto shared = std::filesystem::perms::owner_all | std::filesystem::perms::group_all;
    std::filesystem::permissions(taken.toStdString(), shared, std::filesystem::perm_options::replace);
    createDataFolder(taken);
    EXPECT_EQ(mode(taken), shared);
    EXPECT_TRUE(tableExists(taken, "Materials"));
}

TEST(DataFolder, UnknownTableNameCreatesNothing)
{
    // Names are checked before anything is written, so the folder itself must not exist
    // afterwards. "Material" is only the beginning of a table's name, which is not enough to match
    // it.
    QTemporaryDir dir;
    const QString path = dir.path() + "/data";
    EXPECT_THROW(createDataFolder(path, {.leaveOut = {"NoSuchTable.dbf"}}), DataError);
    EXPECT_THROW(createDataFolder(path, {.oldStructure = {"Material"}}), DataError);
    EXPECT_FALSE(QFileInfo::exists(path));
}

TEST(DataFolder, LeftOutTablesAreAbsentAndOldStructuresLackTheUpgradeColumns)
{
    // The names are given with and without extension and in different letter case, and all must
    // find their table.
    DataFixture f;
    f.create({.leaveOut = {"HospBtn.dbf", "rizavaspl.DBF", "RSalesDet.dbf", "WZBuckPr.dbf"},
              .oldStructure = {"materials", "SalesDet.dbf"}});
    for (const char* name : {"HospBtn", "rizavaspl", "RSalesDet", "WZBuckPr"}) {
        EXPECT_FALSE(tableExists(f.path(), name)) << name;
        // A table left out takes its index file with it. An empty path means that no index file
        // was found.
        EXPECT_TRUE(indexops::findIndexFile(f.path() + "/" + name + ".dbf").isEmpty()) << name;
    }
    Table m;
    m.open(f.path(), "Materials", OpenMode::Shared);
    EXPECT_TRUE(m.hasField("MATCODE"));
    for (const char* col : {"NONSTOCK", "PROMPT", "NOLOYALTY", "FDESC", "DISPTEXT", "ITEMUID"})
        EXPECT_FALSE(m.hasField(col)) << col;
    m.close();

    // Missing optional tables are no difference; the old structures are.
    const auto diffs = checkDataFolder(f.path());
    // Materials lacks 6 columns and SalesDet 16, as many as the upgrade statements add to each.
    // The other 2 are not columns; one of them is the missing MATCODE tag of SalesDet. The four
    // tables left out add nothing to the sum.
    EXPECT_EQ(diffs.size(), 6u + 16u + 2u) << join(diffs).toStdString();
    EXPECT_TRUE(mentions(diffs, "Materials.DBF", "column DISPTEXT is missing (the start-up upgrade adds it)"));
    EXPECT_TRUE(mentions(diffs, "SalesDet.dbf", "column TRANCOUNT is missing"));
    EXPECT_TRUE(mentions(diffs, "SalesDet.dbf", "tag MATCODE is missing"));
    EXPECT_FALSE(mentions(diffs, "HospBtn.dbf", ""));

    // A required table left out is reported.
    DataFixture g;
    g.create({.leaveOut = {"StkCntrl.DBF"}});
    const auto missing = checkDataFolder(g.path());
    // Exactly one difference: the table itself. Its index file and columns are not reported on top
    // of it.
    ASSERT_EQ(missing.size(), 1u) << join(missing).toStdString();
    EXPECT_TRUE(mentions(missing, "StkCntrl.DBF", "table is missing"));
}

TEST(DataFolder, CheckerReportsDifferentColumnsStrayFilesAndMissingIndexes)
{
    // Puts several kinds of damage into one folder and checks that each is named, so one finding
    // must not end the check before the others.
    DataFixture f;
    f.create();
    // StkTake.DBF replaced by a table of another layout, without an index.
    QDir dir(f.path());
    // Both files go, because an index left behind would belong to a table with other columns.
    ASSERT_TRUE(dir.remove("StkTake.DBF"));
    ASSERT_TRUE(dir.remove("StkTake.CDX"));
    // Has one column as catalogued, one too short (20 instead of 25) and one unknown, and lacks
    // STKAMOUNT. No tags are asked for, so no index file comes with it.
    createTable(f.path(), "StkTake.DBF",
                {ColumnDef::integer("COYCODE"), ColumnDef::character("MATCODE", 20),
                 ColumnDef::character("EXTRA", 5)});
    // A copy of a table under another letter case, and a stray table.
    ASSERT_TRUE(QFile::copy(f.path() + "/BarCodes.dbf", f.path() + "/BARCODES.DBF"));
    // A complete copy of a sound table, so it can be reported only for its name.
    ASSERT_TRUE(QFile::copy(f.path() + "/BarCodes.dbf", f.path() + "/Stray.dbf"));

    const auto diffs = checkDataFolder(f.path());
    EXPECT_TRUE(mentions(diffs, "StkTake.DBF", "column MATCODE is C(20), expected C(25)"))
        << join(diffs).toStdString();
    EXPECT_TRUE(mentions(diffs, "StkTake.DBF", "column EXTRA is not in the catalogue"));
    EXPECT_TRUE(mentions(diffs, "StkTake.DBF", "column STKAMOUNT is missing"));
    EXPECT_TRUE(mentions(diffs, "StkTake.DBF", "index file StkTake.CDX is missing"));
    EXPECT_TRUE(mentions(diffs, "BarCodes.dbf", "several files differ only in letter case"));
    EXPECT_TRUE(mentions(diffs, "Stray.dbf", "table is not in the catalogue"));
}

TEST(DataFolder, CheckerFindsAnIndexThatNoLongerMatchesItsRowsAndRebuildMendsIt)
{
    DataFixture f;
    f.create();
    // The rows differ in both keys, so a changed value in one tag cannot be hidden by an equal key
    // of another row.
    f.insertRows("Materials.DBF", {
        {{"COYCODE", 1}, {"MATCODE", "APPLE"}, {"MATCODECOY", "APPLE-1"}, {"MATPRICE", 1.5}},
        {{"COYCODE", 1}, {"MATCODE", "BREAD"}, {"MATCODECOY", "BREAD-1"}, {"MATPRICE", 3.0}},
        {{"COYCODE", 2}, {"MATCODE", "CHEESE"}, {"MATCODECOY", "CHEESE-2"}, {"MATPRICE", 9.0}},
    });
    // Shows that the folder is sound first, so whatever is found after the patch comes from the
    // patch.
    ASSERT_TRUE(checkDataFolder(f.path()).empty()) << join(checkDataFolder(f.path())).toStdString();

    // Row 1 now says ZUCCHINI while the MATCODE tag still holds APPLE for it.
    patchField(f.path(), "Materials.DBF", 1, "MATCODE", "ZUCCHINI");
    auto diffs = checkDataFolder(f.path());
    EXPECT_TRUE(mentions(diffs, "Materials.DBF", "tag MATCODE")) << join(diffs).toStdString();
    // Needed besides the line above, whose text would also match a message about MATCODECOY. With
    // this one false, the finding must be about MATCODE itself.
    EXPECT_FALSE(mentions(diffs, "Materials.DBF", "tag MATCODECOY"));

    rebuildIndexes(f.path());
    diffs = checkDataFolder(f.path());
    EXPECT_TRUE(diffs.empty()) << join(diffs).toStdString();
    // The rebuild takes its keys from the rows as they stand. It does not bring back the old value
    // or lose a row.
    EXPECT_EQ(f.value("Materials.DBF", 1, "MATCODE").toString(), "ZUCCHINI");
    EXPECT_EQ(f.recordCount("Materials.DBF"), 3u);

    Table t;
    t.open(f.path(), "Materials", OpenMode::Shared);
    // By record number ZUCCHINI comes first; by the rebuilt tag the order is BREAD, CHEESE,
    // ZUCCHINI. Seeing BREAD first shows that the index is followed.
    t.setOrder("MATCODE");
    t.first();
    EXPECT_EQ(t.field("MATCODE").asString(), "BREAD");
    t.last();
    EXPECT_EQ(t.field("MATCODE").asString(), "ZUCCHINI");
}

// The check reads each table once and walks each of its tags once, however
// often a key repeats (docket lines repeat their company's COYCODE key).
TEST(DataFolder, CheckerReadsEachRowOnceAndWalksEachTagOnce)
{
    // Measures the work through the progress reports, where a row read or a key visited counts as
    // one. Reading rows again for repeated keys would push the count past the expected total.
    DataFixture f;
    f.create();
    constexpr int kLines = 1200;
    std::vector<brindle::testing::Row> lines;
    for (int i = 0; i < kLines; ++i)
        lines.push_back({{"COYCODE", 1 + i % 2}, {"SLIPCOY", QString("%1-%2").arg(i / 4).arg(1 + i % 2)},
                         {"SLIPNO", i / 4}, {"NETPRICE", i * 0.25}});
    f.insertRows("SalesDet.dbf", lines);

    std::map<QString, std::vector<CheckProgress>> seen;
    CheckOptions options;
    // Small enough to give many reports for this table: 6000 units of work in steps of 300.
    options.progressStep = 300;
    options.progress = [&](const CheckProgress& p) { seen[p.table].push_back(p); };
    const auto diffs = checkDataFolder(f.path(), options);
    EXPECT_TRUE(diffs.empty()) << join(diffs).toStdString();

    // SalesDet has four tags: every row read once, and once more in each tag.
    const auto& steps = seen["SalesDet.dbf"];
    // Looking up a table that never reported gives an empty list, and front and back need at least
    // one element.
    ASSERT_FALSE(steps.empty());
    EXPECT_EQ(steps.front().done, 0u);
    // 1200 rows read once and 1200 keys in each of four tags make 6000.
    EXPECT_EQ(steps.back().done, uint64_t(kLines) * 5);
    EXPECT_EQ(steps.back().total, uint64_t(kLines) * 5);
    EXPECT_EQ(steps.size(), size_t(1 + kLines * 5 / 300));   // the start, then every 300 (the last is the end)
    // Strictly growing: a report that repeats a count or falls back at the start of the next tag
    // fails.
    for (size_t i = 1; i < steps.size(); ++i)
        EXPECT_GT(steps[i].done, steps[i - 1].done);
}

// A tag entry for a row the table does not have, and a row whose key was
// changed behind the index's back while the tag's order still holds.
TEST(DataFolder, CheckerFindsKeysOfRowsTheTableDoesNotHave)
{
    // Makes two faults that leave the tag in sorted order, so a check of the order alone would
    // pass: an entry too many, and an entry whose row now has another value.
    DataFixture f;
    f.create();
    f.insertRows("Materials.DBF", {
        {{"COYCODE", 1}, {"MATCODE", "APPLE"}, {"MATCODECOY", "APPLE-1"}},
        {{"COYCODE", 1}, {"MATCODE", "BREAD"}, {"MATCODECOY", "BREAD-1"}},
    });
    {
        Table t;
        t.open(f.path(), "Materials", OpenMode::Shared);
        // The table gives out its index through a general type. Writing a single key needs the
        // compound index file beneath it.
        auto* index = dynamic_cast<cdx::CdxTableIndex*>(t.index());
        ASSERT_NE(index, nullptr);
        // The key is written inside a write transaction and takes effect with the commit below.
        // The block then closes the table before the row is patched.
        cdx::CdxFile::WriteTxn txn(index->file());
        const int tag = index->file().findTag("MATCODE");
        ASSERT_GE(tag, 0);
        // A key has the full width of the column, so the 8 letters are followed by 17 spaces to
        // make 25.
        std::string key = std::string("ZUCCHINI").append(25 - 8, ' ');
        // Record 3 does not exist, as the table has two rows. ZUCCHINI sorts after BREAD, so the
        // order of the tag still holds.
        index->file().insertKey(tag, reinterpret_cast<const uint8_t*>(key.data()), 3);
        txn.commit();
    }
    // AVOCADO, like the indexed APPLE, sorts before BREAD, so the entries still run in the order
    // of the rows' new values.
    patchField(f.path(), "Materials.DBF", 1, "MATCODE", "AVOCADO");
    const auto diffs = checkDataFolder(f.path());
    EXPECT_TRUE(mentions(diffs, "Materials.DBF", "tag MATCODE holds 1 keys of rows the table does not have"))
        << join(diffs).toStdString();
    // Row 1 is stored under APPLE and is not found when looked up by AVOCADO. Row 2 is still
    // found, which makes the count 1.
    EXPECT_TRUE(mentions(diffs, "Materials.DBF", "tag MATCODE does not find 1 rows by their own value"));
    EXPECT_FALSE(mentions(diffs, "Materials.DBF", "tag MATCODECOY"));
}

// Gives an empty array for a file that cannot be opened as well as for an empty one, so a test
// that goes on to index the bytes checks for that first.
QByteArray fileBytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A docket line table grown with zeros where no row was written (its header
// counting a million rows more, the file sparse): the check names the file
// and the first record that is not a row without reading the million, and
// leaves the index as it was.
TEST(DataFolder, CheckerNamesRowsOfZerosAtOnceAndLeavesTheIndexAlone)
{
    DataFixture f;
    f.create();
    f.insertRows("SalesDet.dbf", {{{"COYCODE", 1}, {"SLIPCOY", "1-1"}, {"SLIPNO", 1}},
                                  {{"COYCODE", 1}, {"SLIPCOY", "2-1"}, {"SLIPNO", 2}}});
    const QString dbf = findTableFile(f.path(), "SalesDet.dbf");
    const QString cdx = indexops::findIndexFile(dbf);
    // Taken before the table is changed, to compare with the index after the check.
    const QByteArray index = fileBytes(cdx);
    {
        QFile file(dbf);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        const QByteArray head = file.read(12);
        // The header length at byte 8 and the record length at byte 10 give the file size that
        // fits the raised count.
        const qint64 headerLength = uint8_t(head[8]) | uint8_t(head[9]) << 8;
        const qint64 recordLength = uint8_t(head[10]) | uint8_t(head[11]) << 8;
        const uint32_t count = 2 + 1000000;
        // The count is stored at byte 4 with the low byte first: 1000002 is 0xF4242, written as 42
        // 42 0F 00.
        const char counted[4] = {char(count), char(count >> 8), char(count >> 16), char(count >> 24)};
        ASSERT_TRUE(file.seek(4));
        ASSERT_EQ(file.write(counted, 4), 4);
        // The size fits the raised count, with one byte more for the end mark, so the file is not
        // simply too short for its header. A row starts with a space or an asterisk, which zeros
        // are not, and records 1 and 2 are real, so record 3 is the first to be named.
        ASSERT_TRUE(file.resize(headerLength + count * recordLength + 1));
    }
    const auto diffs = checkDataFolder(f.path());
    EXPECT_TRUE(mentions(diffs, "SalesDet.dbf", "SalesDet.dbf is damaged: record 3 is not a row"))
        << join(diffs).toStdString();
    // Compared with == inside EXPECT_TRUE, so a failure prints the short message and not the bytes
    // of both files.
    EXPECT_TRUE(fileBytes(cdx) == index) << "the index was written";
}

// The check reads every memo a row points at as a lane does: a pointer past
// the end of the memo file, or a value whose stated length runs past it, is
// named with its row and column in the words a lane reading it refuses it.
TEST(DataFolder, CheckerNamesMemosALaneCannotRead)
{
    DataFixture f;
    f.create();
    f.insertRows("SalesDet.dbf", {{{"COYCODE", 1}, {"SLIPCOY", "1-1"}, {"FDESC", "Flat white"}},
                                  {{"COYCODE", 1}, {"SLIPCOY", "1-1"}, {"FDESC", "Long black"}},
                                  {{"COYCODE", 1}, {"SLIPCOY", "1-1"}, {"FDESC", "Scone"}}});
    ASSERT_TRUE(checkDataFolder(f.path()).empty()) << join(checkDataFolder(f.path())).toStdString();
    const QString fpt = f.path() + "/SalesDet.fpt";
    const QByteArray memo = fileBytes(fpt);
    ASSERT_FALSE(memo.isEmpty());
    // Row 3's block number is noted now, while its memo can still be read, to find the value in
    // the memo file later.
    uint32_t block3 = 0;
    {
        Table t;
        t.open(f.path(), "SalesDet");
        t.goTo(3);
        const FieldDesc& d = t.structure().fields[size_t(t.fieldIndex("FDESC"))];
        // The field holds the number of the memo's first block in four bytes, low byte first.
        const uint8_t* p = t.recordData() + d.offset;
        block3 = p[0] | p[1] << 8 | p[2] << 16 | uint32_t(p[3]) << 24;
    }
    // The memo file's own header has the high byte first, unlike the table's. Bytes 6 and 7 hold
    // the block size.
    const uint32_t blockSize = uint8_t(memo[6]) << 8 | uint8_t(memo[7]);
    // Block 0 would mean that the row has no memo, and the later write would land in the file's
    // header.
    ASSERT_GT(block3, 0u);

    // What a lane says reading the row's memo.
    auto laneError = [&](uint32_t recno) {
        // Returns the text of the error, or an empty string if the memo was read. The check's
        // message is compared with this text, so the two cannot drift apart in wording.
        try {
            Table t;
            t.open(f.path(), "SalesDet");
            t.goTo(recno);
            (void)t.field("FDESC").asString();
        } catch (const DataError& e) {
            return QString::fromStdString(e.what());
        }
        return QString();
    };
    // With the low byte first these bytes are 0x00FFFFFF, which is block 16777215. The length 4 is
    // given because the last byte is a zero.
    patchField(f.path(), "SalesDet.dbf", 1, "FDESC", QByteArray("\xFF\xFF\xFF\x00", 4));
    auto diffs = checkDataFolder(f.path());
    QString lane = laneError(1);
    EXPECT_TRUE(lane.contains("block 16777215 lies past the end of the file")) << lane.toStdString();
    EXPECT_TRUE(mentions(diffs, "SalesDet.dbf", "row 1 column FDESC: " + lane)) << join(diffs).toStdString();
    // Rows 2 and 3 still have readable memos, so the one bad pointer gives one difference.
    EXPECT_EQ(diffs.size(), 1u) << join(diffs).toStdString();

    // The pointer of row 1 mended, the length of row 3's value running past
    // the end of the file.
    patchField(f.path(), "SalesDet.dbf", 1, "FDESC", QByteArray(4, '\0'));
    {
        QFile file(fpt);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        // A block starts with a four-byte type, followed by the length of the value, so the length
        // is at byte 4.
        ASSERT_TRUE(file.seek(qint64(block3) * blockSize + 4));
        // The length has its high byte first: 00 10 00 00 is 1048576 bytes, far more than this
        // small file holds. The pointer itself stays good, so only the length is at fault.
        ASSERT_EQ(file.write(QByteArray("\x00\x10\x00\x00", 4)), 4);
    }
    diffs = checkDataFolder(f.path());
    lane = laneError(3);
    EXPECT_TRUE(lane.contains("has a length running past the end of the file")) << lane.toStdString();
    EXPECT_TRUE(mentions(diffs, "SalesDet.dbf", "row 3 column FDESC: " + lane)) << join(diffs).toStdString();

    // Both at once: the first is named, and the count of rows given.
    patchField(f.path(), "SalesDet.dbf", 2, "FDESC", QByteArray("\xFF\xFF\xFF\x00", 4));
    // Rows 2 and 3 are both unreadable now, one by its pointer and one by its length. They are
    // counted together, and the earlier row is the one named.
    diffs = checkDataFolder(f.path());
    EXPECT_TRUE(mentions(diffs, "SalesDet.dbf", "row 2 column FDESC")) << join(diffs).toStdString();
    EXPECT_TRUE(mentions(diffs, "SalesDet.dbf", "2 rows in all have a memo a lane cannot read"));
}

// An index a lane found looping (marked so at 0x190, wherever the loop
// lies): the check says so, and lanes write nothing into it until the
// rebuild makes it afresh.
TEST(DataFolder, CheckerNamesAnIndexALaneFoundLoopingAndRebuildMendsIt)
{
    DataFixture f;
    f.create();
    f.insert("Materials.DBF", {{"COYCODE", 1}, {"MATCODE", "APPLE"}, {"MATCODECOY", "APPLE-1"}});
    const QString cdx = indexops::findIndexFile(findTableFile(f.path(), "Materials.DBF"));
    {
        QFile file(cdx);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        // Only the mark is written and the pages stay as they were, so the finding has to come
        // from the mark and not from walking into a loop.
        ASSERT_TRUE(file.seek(0x190));
        ASSERT_EQ(file.write("Loop", 4), 4);
    }
    auto diffs = checkDataFolder(f.path());
    EXPECT_TRUE(mentions(diffs, "Materials.DBF", "a lane found the pages of a tag linked in a loop"))
        << join(diffs).toStdString();
    // The insert must fail as a whole. The count at the end of the test shows that it left no row
    // behind.
    EXPECT_THROW(f.insert("Materials.DBF", {{"COYCODE", 1}, {"MATCODE", "BREAD"}}), DataError);

    rebuildIndexes(f.path());
    diffs = checkDataFolder(f.path());
    EXPECT_TRUE(diffs.empty()) << join(diffs).toStdString();
    f.insert("Materials.DBF", {{"COYCODE", 1}, {"MATCODE", "BREAD"}, {"MATCODECOY", "BREAD-1"}});
    // APPLE and the second BREAD. A row left over from the refused insert would make it 3.
    EXPECT_EQ(f.recordCount("Materials.DBF"), 2u);
}

TEST(DataFolder, RebuildRecreatesALostIndexFileAndKeepsTagsItDoesNotKnow)
{
    DataFixture f;
    f.create();
    f.insert("Seclog.DBF", {{"USERNO", 100}, {"FNAME", "System"}});
    ASSERT_TRUE(QDir(f.path()).remove("Seclog.CDX"));
    // Adds a tag on a column for which the catalogue has none, to see whether the full rebuild
    // keeps it.
    rebuildTags(f.path(), "Materials", {"MATDESC"});

    rebuildIndexes(f.path());
    const auto diffs = checkDataFolder(f.path());
    // The extra tag is the only difference left, so the lost Seclog index is complete again, with
    // the key of the row added above.
    ASSERT_EQ(diffs.size(), 1u) << join(diffs).toStdString();
    EXPECT_TRUE(mentions(diffs, "Materials.DBF", "tag MATDESC is not in the catalogue"));
    EXPECT_FALSE(indexops::findIndexFile(f.path() + "/Seclog.DBF").isEmpty());
}

TEST(DataFolder, RebuildStopsAtATableOpenElsewhere)
{
    DataFixture f;
    f.create();
    Table held;
    // Stays open until the test ends. Even a shared opening is enough to stop the rebuild.
    held.open(f.path(), "Materials", OpenMode::Shared);
    // Caught by hand and not with EXPECT_THROW because the message matters: it has to name the
    // table that is in use.
    try {
        rebuildIndexes(f.path());
        FAIL() << "rebuild went through a table in use";
    } catch (const DataError& e) {
        EXPECT_NE(std::string(e.what()).find("Materials.DBF"), std::string::npos) << e.what();
    }
}

TEST(DataFolder, RebuildTagsBuildsTheNamedTagsAgain)
{
    DataFixture f;
    f.create();
    f.insertRows("HospBtn.dbf", {{{"COYCODE", 1}, {"STKLINE", "BAR"}, {"BTNID", 1}},
                                 {{"COYCODE", 1}, {"STKLINE", "FOOD"}, {"BTNID", 2}}});
    // Row 2 changes from FOOD to APPETISERS, which sorts before BAR, so the STKLINE tag has both
    // the wrong key and the wrong order.
    patchField(f.path(), "HospBtn.dbf", 2, "STKLINE", "APPETISERS");
    ASSERT_TRUE(mentions(checkDataFolder(f.path()), "HospBtn.dbf", "tag STKLINE"));

    // The table is named without its extension, and only the tags listed are built again.
    rebuildTags(f.path(), "HospBtn", {"COYCODE", "STKLINE"});
    const auto diffs = checkDataFolder(f.path());
    EXPECT_TRUE(diffs.empty()) << join(diffs).toStdString();
}

TEST(DataFixture, InsertsRowsAndRefusesUnknownColumns)
{
    DataFixture f;
    f.create();
    // Without the new shop option the company table starts empty, so the row inserted next is
    // record 1.
    EXPECT_EQ(f.recordCount("JXCntrl.DBF"), 0u);
    EXPECT_EQ(f.insert("JXCntrl.DBF", {{"COYCODE", 1}, {"BUSNAME", "Test"}}), 1u);
    EXPECT_EQ(f.value("jxcntrl", 1, "BUSNAME").toString(), "Test");
    // COYNAME is not a column of the table. The error has to come before a row is added, as the
    // unchanged count below shows.
    EXPECT_THROW(f.insert("JXCntrl.DBF", {{"COYCODE", 2}, {"COYNAME", "Typo"}}), DataError);
    EXPECT_EQ(f.recordCount("JXCntrl.DBF"), 1u);
}

// Every catalogued table takes a row of every column kind through the dataset
// API and gives it back; the indexes stay in step with the rows.
TEST(DataFolder, EveryTableTakesAndGivesBackARowThroughTheDatasetApi)
{
    DataFixture f;
    f.create();
    for (const auto& t : schema::catalogue()) {
        SCOPED_TRACE(t.fileName);
        Table table;
        table.open(f.path(), QString::fromStdString(t.fileName), OpenMode::Shared);
        TableDataset ds(table);
        // The dataset shows the catalogue's columns only, so a null flags field in the file must
        // not be counted.
        EXPECT_EQ(ds.fieldCount(), int(t.columns.size()));
        ds.append();
        // Autoinc columns are left unset, as the table numbers them itself. The first row is
        // expected to have 1.
        for (const auto& c : t.columns)
            if (!c.autoinc)
                ds.field(QString::fromStdString(c.name)).setValue(DataFixture::sampleValue(c));
        ds.post();
        // Moves to the row again after the post, so the values below come from a row found in the
        // table and not from the edit.
        ds.first();
        ASSERT_FALSE(ds.eof());
        for (const auto& c : t.columns) {
            const QVariant got = ds.field(QString::fromStdString(c.name)).value();
            if (c.autoinc)
                EXPECT_EQ(got.toLongLong(), 1) << c.name;
            else if (c.type == 'B' || c.type == 'N')
                EXPECT_DOUBLE_EQ(got.toDouble(), DataFixture::sampleValue(c).toDouble()) << c.name;
            else
                EXPECT_EQ(got, DataFixture::sampleValue(c)) << c.name << " " << got.toString().toStdString();
        }
    }
    // Checks all the tables at once at the end, which also shows that the posts kept every tag in
    // step.
    const auto diffs = checkDataFolder(f.path());
    EXPECT_TRUE(diffs.empty()) << join(diffs).toStdString();
}

TEST(DataFixture, LaneSettingsCopyHasPlainMarqueeColumnsAndAnOldStructure)
{
    DataFixture f;
    // Makes the settings table in the program folder, apart from the data folder the other tests
    // use.
    f.createLaneSettings();
    Table lane;
    lane.open(f.programDir(), "WZGlobal", OpenMode::Shared);
    const auto& fields = lane.structure().fields;
    const FieldDesc& marquee = fields[size_t(lane.fieldIndex("MARQUEE1"))];
    // The same Unicode kind of column is a memo elsewhere, so this pins the exception made for the
    // marquee columns: text kept in the record itself, 250 long.
    EXPECT_EQ(marquee.type, FieldType::Varchar);
    EXPECT_EQ(marquee.length, 250);
    // Other Unicode columns keep the table layer's Unicode form.
    EXPECT_EQ(fields[size_t(lane.fieldIndex("TABLEDIAG"))].type, FieldType::Memo);
    lane.close();

    DataFixture old;
    // The argument asks for the structure from before the upgrade.
    old.createLaneSettings(true);
    Table oldLane;
    oldLane.open(old.programDir(), "WZGlobal", OpenMode::Shared);
    // RECEIPT80 is not among the columns the upgrade statements add, so the old structure has it
    // too. The four names below are added by those statements and must be absent.
    EXPECT_TRUE(oldLane.hasField("RECEIPT80"));
    for (const char* col : {"KITCH2", "KITCH3", "MARQUEE1", "MARQUEE2"})
        EXPECT_FALSE(oldLane.hasField(col)) << col;
}

} // namespace data_folder_test
