// Damaged table and memo files give a clear error naming the file, never a
// crash or a wrong read.
#include "data/Table.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <functional>

#include <gtest/gtest.h>

using namespace brindle::data;

namespace {

class DbfBadFileTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QString path(const char* file) const { return QDir(dir.path()).filePath(file); }

    void SetUp() override
    {
        createTable(dir.path(), "Bad", {ColumnDef::character("CODE", 8), ColumnDef::numeric("PRICE", 8, 2),
                                           ColumnDef::memo("NOTES")});
        Table t;
        t.open(dir.path(), "Bad");
        for (int i = 0; i < 3; ++i) {
            t.append();
            t.field("CODE").setString(QString("C%1").arg(i));
            t.field("NOTES").setString("some memo text");
            t.post();
        }
    }

    void patch(const char* file, const std::function<void(QByteArray&)>& change)
    {
        QFile f(path(file));
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        QByteArray bytes = f.readAll();
        change(bytes);
        f.resize(0);
        f.seek(0);
        f.write(bytes);
    }

    // Opens and reads every field of every row; returns the error text.
    std::string openAndReadAll()
    {
        try {
            Table t;
            t.open(dir.path(), "Bad");
            for (t.first(); !t.eof(); t.next())
                for (const char* name : {"CODE", "PRICE", "NOTES"})
                    (void)t.field(name).asString();
        } catch (const DataError& e) {
            return e.what();
        }
        return std::string();
    }
};

TEST_F(DbfBadFileTest, DamagedTablesAreRefusedNamingTheFile)
{
    constexpr int headerLength = 32 + 3 * 32 + 1 + 263;
    struct Case {
        const char* what;
        std::function<void(QByteArray&)> change;
        const char* expected;
    };
    const Case cases[] = {
        {"truncated inside the records", [](QByteArray& b) { b.chop(30); }, "counts 3 records"},
        {"header counts more rows", [](QByteArray& b) { b[4] = 9; }, "counts 9 records"},
        {"shorter than a header", [](QByteArray& b) { b.truncate(20); }, "shorter than a table header"},
        {"header length past the end", [](QByteArray& b) { b[8] = char(0xFF); b[9] = char(0x7F); }, "header length"},
        {"record length lies", [](QByteArray& b) { b[10] = 50; }, "record length"},
        {"unknown field type", [](QByteArray& b) { b[32 + 11] = 'X'; }, "unknown type"},
        {"impossible numeric width", [](QByteArray& b) { b[32 + 32 + 16] = 40; }, "impossible size"},
        {"unknown version", [](QByteArray& b) { b[0] = 0x42; }, "version"},
        {"no end of fields", [](QByteArray& b) {
             for (int i = 32 + 3 * 32; i < headerLength; ++i)
                 b[i] = 'Z';
         }, "field"},
    };
    QFile original(path("Bad.dbf"));
    ASSERT_TRUE(original.open(QIODevice::ReadOnly));
    const QByteArray good = original.readAll();
    original.close();
    for (const Case& c : cases) {
        patch("Bad.dbf", [&](QByteArray& b) {
            b = good;
            c.change(b);
        });
        const std::string error = openAndReadAll();
        EXPECT_NE(error.find("Bad.dbf"), std::string::npos) << c.what << ": " << error;
        EXPECT_NE(error.find(c.expected), std::string::npos) << c.what << ": " << error;
    }
}

TEST_F(DbfBadFileTest, MissingOrDamagedMemoFileIsNamed)
{
    patch("Bad.fpt", [](QByteArray& b) { b.truncate(520); });
    std::string error = openAndReadAll();
    EXPECT_NE(error.find("Bad.fpt"), std::string::npos) << error;
    EXPECT_NE(error.find("damaged"), std::string::npos) << error;

    ASSERT_TRUE(QFile::remove(path("Bad.fpt")));
    error = openAndReadAll();
    EXPECT_NE(error.find("Bad.fpt"), std::string::npos) << error;
    EXPECT_NE(error.find("missing"), std::string::npos) << error;
}

TEST_F(DbfBadFileTest, LeftoverBytesOfAnUnfinishedAppendAreIgnored)
{
    // A lane that died between writing a record and counting it in the header.
    patch("Bad.dbf", [](QByteArray& b) {
        b.chop(1);
        b.append(QByteArray(" HALF   ", 8));
    });
    Table t;
    t.open(dir.path(), "Bad");
    EXPECT_EQ(t.recordCount(), 3u);
    int n = 0;
    for (t.first(); !t.eof(); t.next())
        ++n;
    EXPECT_EQ(n, 3);
    t.append();
    t.field("CODE").setString("NEW");
    t.post();
    t.close();
    t.open(dir.path(), "Bad");
    t.last();
    EXPECT_EQ(t.recNo(), 4u);
    EXPECT_EQ(t.field("CODE").asString(), QString("NEW"));
    EXPECT_EQ(t.field("NOTES").asString(), QString());
}

} // namespace
