// Every file of a new data folder read by readers that share no code with
// the table and index layers: dbfread (Python) for the tables and
// XBase::Index (Perl) for the compound indexes.
#include "data/Table.h"
#include "data/catalogue/DataFolder.h"
#include "support/DataFixture.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QProcess>

#include <map>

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
    const QString dumper = QFileInfo(QStringLiteral(__FILE__)).dir().filePath("oracle/cdx_dump.pl");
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
