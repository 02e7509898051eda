// The order docket layout file: its reader's defaults, its writer's keys,
// and a save that cannot be written.
#include "documents/OrderLayout.h"

#include "support/FileSizeLimit.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>


using namespace brindle::documents;

namespace {

// The assertion returns only from this helper, so a file that cannot be opened marks the test
// failed but lets the caller go on. The file is opened without the text flag, so the \r\n pairs
// reach the disk unchanged.
void write(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// The marker text keeps a file that cannot be opened from comparing equal to an empty one.
QByteArray read(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

}  // namespace

TEST(OrderLayoutFile, MissingFileAndKeysGiveTheDefaults)
{
    QTemporaryDir dir;
    EXPECT_EQ(readOrderLayout(dir.path()), OrderLayoutFile{});
    EXPECT_FALSE(readOrderLayout(dir.path()).splitsByStockLine());
    // Bad and absent keys fall back one by one: "big" leaves the heading size at 0, while the 30
    // in the next section is still read.
    write(dir.path() + "/OrderLO.ini", "[ORDER]\r\nsize=big\r\n[DESCSIZE]\r\nstyle=30\r\n[GROUP]\r\nOn=Yes\r\n");
    const OrderLayoutFile layout = readOrderLayout(dir.path());
    EXPECT_EQ(layout.headingSize, 0);  // not a number
    EXPECT_EQ(layout.lineSize, 30);
    EXPECT_TRUE(layout.splitsByStockLine());
}

TEST(OrderLayoutFile, SaveWritesEveryKeyAndKeepsTheRestOfTheFile)
{
    QTemporaryDir dir;
    const QString path = dir.path() + "/OrderLO.ini";
    // The comment line and the foreign section must come through byte for byte, with the layout's
    // own sections added after them.
    write(path, "; kitchen screens\r\n[OTHER]\r\nkey=kept\r\n");
    OrderLayoutFile layout;
    layout.headingSize = 20;
    layout.headingStyle = "BU";
    layout.lineSize = 100;
    layout.lineStyle = "B";
    layout.orderIdSize = 0;
    layout.orderIdStyle = "";  // written also when empty
    layout.groupOn = "Yes";
    QString error;
    ASSERT_TRUE(saveOrderLayout(dir.path(), layout, &error)) << error.toStdString();
    EXPECT_EQ(read(path), "; kitchen screens\r\n[OTHER]\r\nkey=kept\r\n"
                          "[ORDER]\r\nsize=20\r\n[ORDSTYLE]\r\nstyle=BU\r\n[DESCSTYLE]\r\nstyle=B\r\n"
                          "[DESCSIZE]\r\nstyle=100\r\n[ORDNOSIZE]\r\nstyle=0\r\n[ORDNOSTYLE]\r\nstyle=\r\n"
                          "[GROUP]\r\nOn=Yes\r\n");
    EXPECT_EQ(readOrderLayout(dir.path()), layout);
    // The sections exist by now, so this save has to replace a value instead of adding a section.
    // It also leaves out the error argument, which is optional.
    layout.groupOn = "No";
    ASSERT_TRUE(saveOrderLayout(dir.path(), layout));
    EXPECT_EQ(readOrderLayout(dir.path()).groupOn, "No");
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"OrderLO.ini"});  // no copy left behind
}

TEST(OrderLayoutFile, SaveThatCannotBeWrittenKeepsTheOldFile)
{
    QTemporaryDir dir;
    const QString path = dir.path() + "/OrderLO.ini";
    write(path, "[GROUP]\r\nOn=No\r\n");
    OrderLayoutFile layout;
    layout.groupOn = "Yes";
    QString error;
    {
        // the new file is written beside the old one first: a full disk stops the save
        const brindle::testing::FileSizeLimit full(0);
        // The limit lives only as long as this block, so the checks below run without it.
        EXPECT_FALSE(saveOrderLayout(dir.path(), layout, &error));
    }
    EXPECT_TRUE(error.startsWith("Cannot write")) << error.toStdString();
    EXPECT_EQ(read(path), "[GROUP]\r\nOn=No\r\n");
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"OrderLO.ini"});  // no copy left behind
}

TEST(OrderLayoutFile, SizeListsOfTheDialog)
{
    EXPECT_EQ(headingSizes(), (QStringList{"14", "16", "18", "20", "22", "24", "26", "28"}));
    EXPECT_EQ(orderIdSizes().size(), 19);
    EXPECT_EQ(orderIdSizes().last(), "50");
    // Steps of two from 16 to 100 give (100 - 16) / 2 + 1 = 43 entries, which puts "100" at index
    // 42.
    EXPECT_EQ(lineSizes().size(), 43);
    EXPECT_EQ(lineSizes().first(), "16");
    EXPECT_EQ(lineSizes().last(), "100");
}
