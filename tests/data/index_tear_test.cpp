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
#include "data/dbf/TableImpl.h"

#include "FileBytes.h"
#include "LaneProcesses.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <functional>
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

using brindle::testing::readAll;
using brindle::testing::writeAll;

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

// ---------------------------------------------------------------- cuts at a sync

// The files of SalesDet as a sync takes them to the disk: the index and the
// table at the moment a lane's sync of the index begins.
struct SyncPoint {
    QByteArray index, table;
};

// One tear of the index between the sync before (prev, on the disk whole)
// and the one a power cut stopped (at): the header page from at or prev,
// each other page from prev or at (the first pages in file order, or a
// random subset), the growth kept, zeros or lost.
struct Shape {
    const char* what;
    bool headerFromAt;
    int firstPagesKept;   // -1: a random subset
    unsigned seed;
    enum { Kept, Zeros, Lost } growth;
};

QByteArray tornBetween(const QByteArray& prev, const QByteArray& at, const Shape& shape)
{
    const int common = int(std::min(prev.size(), at.size()) / kPage);
    QByteArray torn = prev.left(common * int(kPage));
    std::mt19937 random(shape.seed);
    for (int p = 0; p < common; ++p) {
        const bool fromAt = p == 0 ? shape.headerFromAt
                            : shape.firstPagesKept >= 0 ? p <= shape.firstPagesKept
                                                        : random() % 2 == 0;
        if (fromAt)
            torn.replace(p * int(kPage), int(kPage), at.mid(p * int(kPage), int(kPage)));
    }
    if (at.size() > torn.size()) {
        if (shape.growth == Shape::Kept)
            torn += at.mid(torn.size());
        else if (shape.growth == Shape::Zeros)
            torn += QByteArray(at.size() - torn.size(), '\0');
    }
    return torn;
}

const Shape kShapes[] = {
    {"the header page and half of the pages, the growth lost", true, -2, 0, Shape::Lost},
    {"the header page and a random subset, the growth as zeros", true, -1, 7, Shape::Zeros},
    {"a random subset without the header page, the growth kept", false, -1, 9, Shape::Kept},
};

class SyncCutTest : public IndexTearTest {
protected:
    void SetUp() override
    {
        IndexTearTest::SetUp();
        cdx::CdxFile::beforeSync = [this](const std::string& path) {
            if (QFileInfo(QString::fromStdString(path)).fileName().compare("SalesDet.cdx", Qt::CaseInsensitive) == 0)
                points.push_back(now());
        };
    }
    void TearDown() override
    {
        cdx::CdxFile::beforeSync = nullptr;
        Table::Impl::beforeFlushSync = nullptr;
        Table::Impl::afterRecordWritten = nullptr;
        IndexTearTest::TearDown();
    }
    // Every sync of the index from here on, a flush's or its own, as a
    // point: the index as the sync takes it to the disk, the table as the
    // last sync of its rows took it there.
    void followSyncs()
    {
        auto named = [](const std::string& path, const char* name) {
            return QFileInfo(QString::fromStdString(path)).fileName().compare(name, Qt::CaseInsensitive) == 0;
        };
        tableOnDisk = readAll(dbfPath());
        Table::Impl::beforeFlushSync = [this, named](const std::string& path) {
            if (named(path, "SalesDet.dbf"))
                tableOnDisk = readAll(dbfPath());
            else if (named(path, "SalesDet.cdx"))
                points.push_back({readAll(cdxPath()), tableOnDisk});
        };
        cdx::CdxFile::beforeSync = [this, named](const std::string& path) {
            if (named(path, "SalesDet.cdx"))
                points.push_back({readAll(cdxPath()), tableOnDisk});
        };
    }
    QString dbfPath() const { return QDir(folder).filePath("SalesDet.dbf"); }
    SyncPoint now() const { return {readAll(cdxPath()), readAll(dbfPath())}; }

    // Rows a tag does not find by the row's own value, as "TAG row".
    QStringList rowsNotFoundByTheirValues()
    {
        QStringList out;
        Table t;
        t.open(folder, "SalesDet");
        for (const QString& tag : kTags) {
            std::vector<QVariant> values;
            t.setOrder("");
            for (uint32_t r = 1; r <= t.recordCount(); ++r) {
                t.goTo(r);
                values.push_back(t.field(tag).value());
            }
            t.setOrder(tag);
            for (uint32_t r = 1; r <= values.size(); ++r) {
                bool found = false;
                if (t.seek({values[r - 1]}))
                    for (; !t.eof() && t.field(tag).value() == values[r - 1]; t.next())
                        if (t.recNo() == r) {
                            found = true;
                            break;
                        }
                if (!found)
                    out << QStringLiteral("%1 %2").arg(tag).arg(r);
            }
        }
        return out;
    }

    // Each sync of points cut in each shape, the table as tableAt gives it
    // for the pair (prev, at): the next lane opens the table, and every row
    // is found by its values in every tag and the check finds nothing.
    void cutEachSync(const std::function<const QByteArray&(const SyncPoint& prev, const SyncPoint& at)>& tableAt)
    {
        cdx::CdxFile::beforeSync = nullptr;   // (the syncs of the mends below are not cut)
        for (size_t k = 1; k < points.size(); ++k)
            for (const Shape& shape : kShapes) {
                const SyncPoint& prev = points[k - 1];
                const SyncPoint& at = points[k];
                Shape s = shape;
                if (s.firstPagesKept == -2)
                    s.firstPagesKept = int(std::min(prev.index.size(), at.index.size()) / kPage / 2);
                SCOPED_TRACE("sync " + std::to_string(k) + " of " + std::to_string(points.size() - 1) + ", "
                             + shape.what);
                writeAll(cdxPath(), tornBetween(prev.index, at.index, s));
                const QByteArray& table = tableAt(prev, at);
                writeAll(dbfPath(), table);
                // (the rows the table counts)
                const uint32_t rows = uint8_t(table[4]) | uint32_t(uint8_t(table[5])) << 8
                                      | uint32_t(uint8_t(table[6])) << 16 | uint32_t(uint8_t(table[7])) << 24;
                std::string opened = "refused";
                EXPECT_EQ(opened = brindle::testing::inAnotherLane([&] {
                    Table t;
                    t.open(folder, "SalesDet");
                    if (t.recordCount() != rows)
                        _exit(2);
                }), "done");
                if (opened != "done")
                    continue;
                EXPECT_EQ(shown(rowsNotFoundByTheirValues()), "none") << "rows a tag does not find";
                EXPECT_EQ(shown(checkFinds()), "none") << "what the check finds";
            }
    }

    // Two lanes' tables of SalesDet, the rows SetUp left synced and that
    // sync noted on the disk: each sync of work cut in each shape, the
    // table as the last sync of its rows left it.
    void cutEachSyncOfTwoLanes(const std::function<void(Table& a, Table& b)>& work)
    {
        followSyncs();
        {
            Table a, b;
            a.open(folder, "SalesDet");
            b.open(folder, "SalesDet");
            a.flush();
            a.flush();   // (the note of the sync before on the disk: no row after it)
            work(a, b);
        }
        ASSERT_GE(points.size(), 3u);
        cutEachSync([](const SyncPoint&, const SyncPoint& at) -> const QByteArray& { return at.table; });
    }

    std::vector<SyncPoint> points;
    QByteArray tableOnDisk;
};

// Caught: a rebuild of the index (the mend of an index a power cut tore)
// was written in place with no sync and no note of one: a cut while the
// first sync after it wrote the rebuilt pages left the index refused by
// every lane ("tag SLIPCOY has a bad header"), and a cut in a later sync
// was never looked at (the rows appended since missing from the tags).
TEST_F(SyncCutTest, AMendAndTheFirstSyncAfterItCutAtAnyOfTheirSyncsAreMendedAtTheNextOpen)
{
    constexpr int kLater = kAfter + 300;
    // The index a cut tore, as the disk holds it.
    const uint32_t pages = uint32_t(before.size()) / kPage;
    writeAll(cdxPath(), tornBetween(before, after, {"", true, int(pages / 2), 0, Shape::Lost}));
    points.push_back(now());
    {
        Table t;
        t.open(folder, "SalesDet");   // mends it
        ASSERT_EQ(g_logged.filter("built again from the table").size(), 1) << g_logged.join("\n").toStdString();
        append(t, kAfter + 1, kLater);
        points.push_back(now());   // the flush's sync
        t.flush();
    }
    ASSERT_GE(points.size(), 2u);
    cutEachSync([](const SyncPoint&, const SyncPoint& at) -> const QByteArray& { return at.table; });
}

// Caught: edits of keys did not move the index's record stamp, so a cut in
// a sync of edited keys was never looked at: rows missing from the tag of
// their new value (or found by their old one), for good.
TEST_F(SyncCutTest, EditsOfKeysCutInTheirSyncAreMendedAtTheNextOpen)
{
    {
        Table t;
        t.open(folder, "SalesDet");
        points.push_back(now());   // the flush's sync
        t.flush();
        for (int i = 10; i <= 300; i += 10) {
            t.goTo(uint32_t(i));
            t.editRow([&](Table& r) { r.field("MATCODE").setString(QStringLiteral("E%1").arg(i)); });
        }
        points.push_back(now());
        t.flush();
    }
    // The rows the disk holds: as the sync before left them, or as they
    // were when the cut one began.
    cutEachSync([](const SyncPoint& prev, const SyncPoint&) -> const QByteArray& { return prev.table; });
    cutEachSync([](const SyncPoint&, const SyncPoint& at) -> const QByteArray& { return at.table; });
}

// Caught: a flush took the index to the disk before the rows, so a cut in
// its index's sync kept keys of rows another lane had appended and the disk
// then lost (keys of rows past the table's end, which no look at the next
// open found), and keys of rows the disk kept past the count the index's
// header gave, which the next open keyed again (a row in a tag twice).
TEST_F(SyncCutTest, AppendsOfTwoLanesCutInAFlushsIndexSyncAreMendedAtTheNextOpen)
{
    cutEachSyncOfTwoLanes([&](Table& a, Table& b) {
        append(b, kAfter + 1, kAfter + 200);   // lane b's rows, not flushed yet
        append(a, kAfter + 201, kAfter + 210);
        a.flush();
        append(b, kAfter + 211, kAfter + 400);
        b.flush();
    });
}

// Caught: a keyed edit's row could reach the disk through another lane's
// flush before anything on the disk noted the edit (its change slot was in
// the index's header page, which a cut in that flush's index sync did not
// keep): the row missing from the tag of its new value for good.
TEST_F(SyncCutTest, AKeyedEditWhoseRowAnotherLanesFlushTookToTheDiskIsMendedAtTheNextOpen)
{
    cutEachSyncOfTwoLanes([&](Table& a, Table& b) {
        // Lane b flushes while lane a's edit has written its row and not yet
        // its keys.
        Table::Impl::afterRecordWritten = [&](uint32_t) {
            Table::Impl::afterRecordWritten = nullptr;
            b.flush();
        };
        a.goTo(10);
        a.editRow([&](Table& r) { r.field("MATCODE").setString("EDITED"); });
        ASSERT_FALSE(Table::Impl::afterRecordWritten) << "the edit wrote its row";
        a.flush();
    });
}

} // namespace index_tear_test
