// Every file of a new data folder read by readers that share no code with
// the table and index layers: dbfread (Python) for the tables and
// XBase::Index (Perl) for the compound indexes.
#include "data/Table.h"
#include "data/catalogue/DataFolder.h"
#include "support/DataFixture.h"
#include "support/SourceTree.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QProcess>

#include <map>
#include <set>

namespace data_folder_readers_test {

using namespace brindle::data;
using brindle::testing::DataFixture;

namespace {

QString run(const QString& program, const QStringList& args, int* exitCode = nullptr)
{
    QProcess p;
    p.start(program, args);
    if (!p.waitForFinished(60000))
        return "timed out";
    if (exitCode)
        *exitCode = p.exitCode();
    return QString::fromUtf8(p.readAllStandardOutput() + p.readAllStandardError());
}

// The Perl index reader.
QString cdxDumper()
{
    return brindle::testing::sourceFile("tests/data/oracle/cdx_dump.pl");
}

// One line per table file: "FILE|RECORDS|NAME TYPE LENGTH DECIMALS;..."
const char* kDbfReader = R"(
import os, sys, dbfread
folder = sys.argv[1]
for name in sorted(os.listdir(folder)):
    if not name.lower().endswith('.dbf'):
        continue
    t = dbfread.DBF(os.path.join(folder, name), load=False, ignore_missing_memofile=True)
    fields = ';'.join('%s %s %d %d' % (f.name, f.type, f.length, f.decimal_count) for f in t.fields)
    print('%s|%d|%s' % (name, len(list(t)), fields))
)";

// One line per field of every record: "FILE<TAB>RECNO<TAB>FIELD<TAB>VALUE".
// Varchar fields and memos (the Unicode columns) are given as the hex of
// their stored bytes, numbers with four decimals, dates in ISO form.  A table
// with memo fields must have its memo file.  (dbfread looks for a memo file
// beside any table with B fields too, which in these tables are doubles.)
const char* kDbfRowReader = R"(
import os, sys, dbfread
from dbfread.field_parser import FieldParser
class Parser(FieldParser):
    def parseV(self, field, data):
        return data.hex()
    def parseM(self, field, data):
        memo = self.get_memo(self._parse_memo_index(data))
        return '' if memo is None else bytes(memo).hex()
folder = sys.argv[1]
for name in sorted(os.listdir(folder)):
    if not name.lower().endswith('.dbf'):
        continue
    t = dbfread.DBF(os.path.join(folder, name), parserclass=Parser, ignore_missing_memofile=True)
    if any(f.type == 'M' for f in t.fields) and not t.memofilename:
        sys.exit('missing memo file for ' + name)
    for i, rec in enumerate(t.records):
        for f in t.fields:
            if f.type == '0':
                continue
            v = rec[f.name]
            if v is None:
                v = ''
            elif f.type in 'NFB':
                v = '%.4f' % float(v)
            elif f.type == 'D':
                v = v.isoformat()
            elif f.type == 'L':
                v = '1' if v else '0'
            print('%s\t%d\t%s\t%s' % (name, i + 1, f.name, v))
)";

// What the row reader prints for a catalogued column holding the fixture's
// sample value; for a varchar field, the start of it.
QString expectedReading(const schema::ColumnDef& c)
{
    const QVariant v = DataFixture::sampleValue(c);
    if (c.kind == schema::ColumnKind::WideText)
        return QString::fromLatin1(v.toString().toUtf8().toHex());
    switch (c.type) {
    case 'V': return QString::fromLatin1(v.toString().toLatin1().toHex());
    case 'N': case 'B': return QString::number(v.toDouble(), 'f', 4);
    case 'I': return c.autoinc ? "1" : v.toString();
    case 'D': return v.toDate().toString(Qt::ISODate);
    case 'L': return v.toBool() ? "1" : "0";
    default: return v.toString();
    }
}

} // namespace

TEST(DataFolderReaders, DbfreadReadsEveryTableAsTheTableLayerDoes)
{
    DataFixture f;
    f.create({.newShopRow = true});
    int code = -1;
    const QString out = run("/usr/bin/python3", {"-c", kDbfReader, f.path()}, &code);
    ASSERT_EQ(code, 0) << out.toStdString();

    std::map<QString, QStringList> read;   // file -> [records, fields]
    for (const QString& line : out.split('\n', Qt::SkipEmptyParts)) {
        const QStringList parts = line.split('|');
        ASSERT_EQ(parts.size(), 3) << line.toStdString();
        read[parts[0]] = {parts[1], parts[2]};
    }
    EXPECT_EQ(read.size(), schema::catalogue().size());
    for (const auto& t : schema::catalogue()) {
        const QString file = QString::fromStdString(t.fileName);
        SCOPED_TRACE(t.fileName);
        ASSERT_TRUE(read.count(file));
        Table table;
        table.open(f.path(), file, OpenMode::Shared);
        EXPECT_EQ(read[file][0].toUInt(), table.recordCount());
        QStringList expected;
        for (const FieldDesc& fd : table.structure().fields) {
            if (fd.type == FieldType::NullFlags)
                continue;   // dbfread hides the null flags field
            expected << QString("%1 %2 %3 %4").arg(QString::fromStdString(fd.name))
                            .arg(QChar(char(fd.type))).arg(fd.length).arg(fd.decimals);
        }
        QStringList got = read[file][1].split(';');
        got.removeIf([](const QString& s) { return s.startsWith("_NullFlags"); });
        EXPECT_EQ(got, expected);
    }
}

TEST(DataFolderReaders, XBaseIndexReadsTheTagsOfEveryIndexFile)
{
    DataFixture f;
    f.create({.newShopRow = true});
    const QString dumper = cdxDumper();
    for (const auto& t : schema::catalogue()) {
        if (t.tags.empty())
            continue;
        SCOPED_TRACE(t.fileName);
        int code = -1;
        const QString out = run("perl", {dumper, f.path() + "/" + QString::fromStdString(t.indexFileName())}, &code);
        ASSERT_EQ(code, 0) << out.toStdString();
        QStringList tags = out.split('\n', Qt::SkipEmptyParts);
        QStringList expected;
        for (const auto& tag : t.tags)
            expected << QString::fromStdString(tag.name).toUpper();
        tags.sort();
        expected.sort();
        EXPECT_EQ(tags, expected);
    }
    // The new shop's company row is in the COYCODE tag.
    int code = -1;
    const QString out = run("perl", {dumper, f.path() + "/JXCntrl.CDX", "COYCODE", "raw"}, &code);
    ASSERT_EQ(code, 0) << out.toStdString();
    const QStringList entries = out.split('\n', Qt::SkipEmptyParts);
    ASSERT_EQ(entries.size(), 1) << out.toStdString();
    EXPECT_TRUE(entries[0].endsWith("\t1"));
}

// A folder with one row in every table, every column filled: dbfread reads
// back each value (memos from the memo files), and XBase::Index finds the
// row, under its own key, in every tag of every index file.
TEST(DataFolderReaders, ReadersReadARowInEveryTableAndTag)
{
    DataFixture f;
    f.create();
    for (const auto& t : schema::catalogue())
        ASSERT_EQ(f.insertSampleRow(t), 1u) << t.fileName;

    int code = -1;
    const QString out = run("/usr/bin/python3", {"-c", kDbfRowReader, f.path()}, &code);
    ASSERT_EQ(code, 0) << out.toStdString();
    std::map<std::pair<QString, QString>, QString> read;   // (file, FIELD) -> value
    for (const QString& line : out.split('\n', Qt::SkipEmptyParts)) {
        const QStringList parts = line.split('\t');
        ASSERT_EQ(parts.size(), 4) << line.toStdString();
        EXPECT_EQ(parts[1], "1") << line.toStdString();
        read[{parts[0], parts[2].toUpper()}] = parts[3];
    }
    std::set<QString> files;
    for (const auto& t : schema::catalogue()) {
        const QString file = QString::fromStdString(t.fileName);
        files.insert(file);
        for (const auto& c : t.columns) {
            SCOPED_TRACE(t.fileName + " " + c.name);
            const auto it = read.find({file, QString::fromStdString(c.name).toUpper()});
            ASSERT_NE(it, read.end());
            const QString want = expectedReading(c);
            if (c.type == 'V' && c.kind == schema::ColumnKind::Plain)
                EXPECT_TRUE(it->second.startsWith(want)) << it->second.toStdString();
            else
                EXPECT_EQ(it->second, want);
        }
    }
    for (const auto& [key, value] : read)
        EXPECT_TRUE(files.count(key.first)) << key.first.toStdString();

    const QString dumper = cdxDumper();
    for (const auto& t : schema::catalogue()) {
        for (const auto& tag : t.tags) {
            SCOPED_TRACE(t.fileName + " " + tag.name);
            const QString out = run("perl", {dumper, f.path() + "/" + QString::fromStdString(t.indexFileName()),
                                             QString::fromStdString(tag.name), "raw"}, &code);
            ASSERT_EQ(code, 0) << out.toStdString();
            const QStringList entries = out.split('\n', Qt::SkipEmptyParts);
            ASSERT_EQ(entries.size(), 1) << out.toStdString();
            const QStringList keyRecno = entries[0].split('\t');
            ASSERT_EQ(keyRecno.size(), 2);
            EXPECT_EQ(keyRecno[1], "1");
            const schema::ColumnDef* c = t.findColumn(tag.expression);
            ASSERT_NE(c, nullptr);
            if (c->type == 'C') {
                QByteArray key = QByteArray::fromHex(keyRecno[0].toLatin1());
                while (key.endsWith(' '))
                    key.chop(1);
                EXPECT_EQ(key, DataFixture::sampleValue(*c).toString().toLatin1());
            }
        }
    }
}

} // namespace data_folder_readers_test
