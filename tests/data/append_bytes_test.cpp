// What an append leaves in the table file, row after row: the new record as
// the table holds it, the rows before it untouched, one end-of-file mark
// after the last row and nothing beyond it; and, with a reader keeping the
// table's log of rows, the log following each append as the file's stamps
// move.
#include "data/RowLog.h"
#include "data/Table.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace brindle::data;

namespace {

QByteArray fileBytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

RowLog::Stamp stampOf(const QString& path)
{
    struct stat st {};
    ::stat(QFile::encodeName(path).constData(), &st);
    return {int64_t(st.st_mtim.tv_sec) * 1'000'000'000 + st.st_mtim.tv_nsec,
            int64_t(st.st_ctim.tv_sec) * 1'000'000'000 + st.st_ctim.tv_nsec};
}

} // namespace

TEST(AppendBytes, EachAppendWritesItsRowAndOneEndMarkAfterIt)
{
    QTemporaryDir dir;
    createTable(dir.path(), "Lines",
                {ColumnDef::character("NAME", 12), ColumnDef::numeric("QTY", 6, 2), ColumnDef::autoInc("LINENO")});
    for (const bool logged : {false, true}) {
        SCOPED_TRACE(logged ? "with a reader's log" : "with no log");
        zap(dir.path(), "Lines");
        Table t;
        t.open(dir.path(), "Lines");
        const QString path = t.filePath();
        struct stat st {};
        ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &st), 0);
        std::unique_ptr<RowLog::Reader> log;
        if (logged) {
            log = std::make_unique<RowLog::Reader>(uint64_t(st.st_dev), uint64_t(st.st_ino));
            ASSERT_TRUE(log->open());
        }
        const QByteArray empty = fileBytes(path);
        ASSERT_GE(empty.size(), 32);
        const size_t headerLength = size_t(uint8_t(empty[8])) | size_t(uint8_t(empty[9])) << 8;
        const size_t length = t.structure().recordLength;
        // Long, short and blank names: a row written over what an earlier
        // append left would show the earlier one's bytes.
        const QStringList names = {"A long name.", "Short", "", "Mid length"};
        std::vector<QByteArray> rows;
        qint64 firstNumber = 0;
        for (int i = 0; i < names.size(); ++i) {
            const uint64_t seen = log ? log->next() : 0;
            const RowLog::Stamp before = stampOf(path);
            t.appendRow([&](Table& r) {
                r.field("NAME").setString(names[i]);
                r.field("QTY").setFloat(i + 0.5);
            });
            rows.emplace_back(reinterpret_cast<const char*>(t.recordData()), qsizetype(length));
            const QByteArray bytes = fileBytes(path);
            ASSERT_EQ(size_t(bytes.size()), headerLength + rows.size() * length + 1) << "after row " << i + 1;
            EXPECT_EQ(bytes.back(), '\x1A') << "after row " << i + 1;
            for (size_t k = 0; k < rows.size(); ++k)
                EXPECT_EQ(bytes.mid(qsizetype(headerLength + k * length), qsizetype(length)), rows[k])
                    << "row " << k + 1 << " after row " << i + 1;
            EXPECT_EQ(t.field("NAME").asString(), names[i]);
            // Numbered on from where the counter stood (a zap leaves it).
            if (i > 0)
                EXPECT_EQ(t.field("LINENO").asInteger(), firstNumber + i);
            else
                firstNumber = t.field("LINENO").asInteger();
            if (log) {
                const auto noted = log->rowsSince(seen, log->next(), before, stampOf(path));
                ASSERT_TRUE(noted.has_value()) << "the append of row " << i + 1 << " is not in the log";
                EXPECT_EQ(*noted, std::vector<uint32_t>{uint32_t(i + 1)});
            }
        }
    }
}
