// An index a power cut tore is mended: the disk kept only part of a sync of
// the index (its header page saying it is up to date with every row, some of
// its other pages and of its growth from before the rows were keyed).  Tears
// are made by hand from the file as it was before and after the appends;
// each is followed by a lane's open, a seek of every row in every tag and
// the folder check.
#include "data/Table.h"
#include "data/catalogue/Catalogue.h"
#include "data/catalogue/DataFolder.h"
#include "data/cdx/CdxNode.h"
#include "data/cdx/CdxTableIndex.h"

#include "LaneProcesses.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

using namespace brindle::data;

namespace index_tear_test {

QStringList g_logged;

void keepMessage(QtMsgType, const QMessageLogContext&, const QString& text) { g_logged << text; }

constexpr int kBefore = 600;   // rows on the disk with the index's last sync
constexpr int kAfter = 900;    // rows keyed since, the table synced
constexpr uint32_t kPage = cdx::kPageSize;
const QStringList kTags = {"SLIPCOY", "COYCODE", "MATCODE", "SALEDATE"};

// The values of row i, spread over each tag so that its keys go in all
// along the trees (splitting pages here and there).
QVariant valueOf(const QString& column, int i)
{
    if (column == "SLIPCOY")
        return QStringLiteral("%1-%2").arg((i * 7919) % 100003, 6, 10, QChar('0')).arg(1 + i % 3);
    if (column == "COYCODE")
        return 1 + (i * 13) % 50;
    if (column == "MATCODE")
        return QStringLiteral("M%1").arg((i * 37) % 997, 4, 10, QChar('0'));
    return QDate(2025, 1, 1).addDays((i * 11) % 300);
}

// A list as a test message: its length and first few.
std::string shown(const QStringList& list)
{
    if (list.isEmpty())
        return "none";
    return std::to_string(list.size()) + ": " + list.mid(0, 6).join("; ").toStdString();
}

QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void writeAll(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(f.write(bytes), bytes.size());
}

class IndexTearTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        folder = dir.path();
        createCatalogueTable(folder, *schema::findTable("SalesDet.dbf"));
        Table t;
        t.open(folder, "SalesDet");
        append(t, 1, kBefore);
        t.flush();   // the index's sync completes: its header notes it
        t.close();
        before = readAll(cdxPath());
        t.open(folder, "SalesDet");
        append(t, kBefore + 1, kAfter);
        t.close();   // the rows and keys as a lane left them, not yet synced
        after = readAll(cdxPath());
        ASSERT_GT(after.size(), before.size()) << "the appends grow the index";
        ASSERT_EQ(after.size() % kPage, 0);
        g_logged.clear();
        previousHandler = qInstallMessageHandler(keepMessage);
    }
    void TearDown() override { qInstallMessageHandler(previousHandler); }

    static void append(Table& t, int from, int to)
    {
        for (int i = from; i <= to; ++i)
            t.appendRow([&](Table& r) {
                for (const QString& c : kTags)
                    if (c == "SALEDATE")
                        r.field(c).setDate(valueOf(c, i).toDate());
                    else if (c == "COYCODE")
                        r.field(c).setInteger(valueOf(c, i).toInt());
                    else
                        r.field(c).setString(valueOf(c, i).toString());
                r.field("SLIPNO").setInteger(i);
            });
    }
    QString cdxPath() const { return QDir(folder).filePath("SalesDet.cdx"); }

    // Rows a tag does not find by their own value, as "TAG row".
    QStringList rowsNotFound()
    {
        QStringList out;
        Table t;
        t.open(folder, "SalesDet");
        for (const QString& tag : kTags) {
            t.setOrder(tag);
            for (int i = 1; i <= kAfter; ++i) {
                bool found = false;
                if (t.seek({valueOf(tag, i)}))
                    for (; !t.eof() && t.field(tag).value() == valueOf(tag, i); t.next())
                        if (t.recNo() == uint32_t(i)) {
                            found = true;
                            break;
                        }
                if (!found)
                    out << QStringLiteral("%1 %2").arg(tag).arg(i);
            }
        }
        return out;
    }
    QStringList checkFinds()
    {
        QStringList out;
        for (const FolderDifference& d : checkDataFolder(folder))
            if (d.table.compare("SalesDet.dbf", Qt::CaseInsensitive) == 0)
                out << d.text;
        return out;
    }

    QTemporaryDir dir;
    QString folder;
    QByteArray before, after;
    QtMessageHandler previousHandler = nullptr;
};

// Caught: the index opened as up to date (its header page said so) while
// its tags lacked the keys of rows on pages the disk did not keep; seeks
// found nothing, or every lane refused the table as damaged, and the check
// reported the lack on every run but mended nothing.
TEST_F(IndexTearTest, WhateverPartOfASyncTheDiskKeptTheNextOpenMendsIt)
{
    enum class Growth { Kept, Zeros, Lost };
    struct Tear {
        const char* what;
        int firstPagesKept;   // pages after the header taken from after, in file order; -1: a random subset
        unsigned seed;
        Growth growth;
    };
    const uint32_t pages = uint32_t(before.size()) / kPage;
    const int half = int(pages / 2), quarter = int(pages / 4);
    const Tear tears[] = {
        {"the header page alone", 0, 0, Growth::Lost},
        {"the header page and the growth", 0, 0, Growth::Kept},
        {"the header page and the growth as zeros", 0, 0, Growth::Zeros},
        {"a quarter of the pages in file order", quarter, 0, Growth::Kept},
        {"half of the pages in file order", half, 0, Growth::Kept},
        {"half of the pages in file order, the growth lost", half, 0, Growth::Lost},
        {"all but the last page, the growth as zeros", int(pages) - 2, 0, Growth::Zeros},
        {"every page but the growth", int(pages) - 1, 0, Growth::Zeros},
        {"a random subset", -1, 1, Growth::Kept},
        {"a random subset", -1, 2, Growth::Kept},
        {"a random subset", -1, 3, Growth::Zeros},
        {"a random subset", -1, 4, Growth::Lost},
        {"a random subset", -1, 5, Growth::Kept},
        {"a random subset", -1, 6, Growth::Zeros},
    };
    int differing = 0;
    for (const Tear& tear : tears) {
        const std::string what = std::string(tear.what) + " (seed " + std::to_string(tear.seed) + ")";
        SCOPED_TRACE(what);
        // The header page from after; each page of the file as it was from
        // before or after; the growth kept, zeros or lost.
        QByteArray torn = before;
        torn.replace(0, kPage, after.left(kPage));
        std::mt19937 random(tear.seed);
        for (uint32_t p = 1; p < pages; ++p) {
            const bool fromAfter = tear.firstPagesKept >= 0 ? int(p) <= tear.firstPagesKept : random() % 2 == 0;
            if (fromAfter)
                torn.replace(int(p * kPage), kPage, after.mid(int(p * kPage), kPage));
        }
        if (tear.growth == Growth::Kept)
            torn += after.mid(before.size());
        else if (tear.growth == Growth::Zeros)
            torn += QByteArray(after.size() - before.size(), '\0');
        if (torn == after)
            continue;
        ++differing;
        writeAll(cdxPath(), torn);
        g_logged.clear();

        // The next lane's open, then a seek of every row.
        EXPECT_EQ(brindle::testing::inAnotherLane([&] {
            Table t;
            t.open(folder, "SalesDet");
            if (t.recordCount() != uint32_t(kAfter))
                _exit(2);
        }), "done");
        EXPECT_EQ(shown(rowsNotFound()), "none") << "rows a tag does not find";
        EXPECT_EQ(shown(checkFinds()), "none") << "what the check finds";
    }
    EXPECT_GE(differing, 10);
}

// Caught: the check reported a tag lacking rows on every run and mended
// nothing.  An index of the build before (no note of its last sync) that
// lacks keys: the check builds its tags again from the table and says so,
// and the next check finds nothing.
TEST_F(IndexTearTest, TheCheckMendsATagLackingRowsAndSaysSo)
{
    QByteArray torn = before;
    torn.replace(0, kPage, after.left(kPage));
    // (the note of the last sync: "BrSy" and a stamp, cleared)
    const int note = torn.indexOf("BrSy");
    ASSERT_GT(note, 0);
    torn.replace(note, 8, QByteArray(8, '\0'));
    writeAll(cdxPath(), torn);

    const QStringList found = checkFinds();
    ASSERT_EQ(found.size(), kTags.size()) << shown(found);
    for (const QString& text : found)
        EXPECT_TRUE(text.contains("lacks 300 of 900 rows (mended: the tags were built again from the table)"))
            << text.toStdString();
    const QStringList said = g_logged.filter("SalesDet");
    ASSERT_EQ(said.size(), 1) << g_logged.join("\n").toStdString();
    EXPECT_TRUE(said.front().contains("lacks 300 of 900 rows")) << said.front().toStdString();
    EXPECT_TRUE(said.front().contains("built again from the table")) << said.front().toStdString();
    EXPECT_EQ(shown(rowsNotFound()), "none") << "rows a tag does not find";
    EXPECT_EQ(shown(checkFinds()), "none") << "what the check finds, again";
}

} // namespace index_tear_test
