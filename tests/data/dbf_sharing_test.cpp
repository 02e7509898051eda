// Shared and exclusive opening, record locks and the locked counter, and
// structure changes (add columns, pack, zap) that replace the files safely.
#include "data/Table.h"
#include "data/dbf/FileIo.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <functional>

#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

using namespace brindle::data;

namespace {

class DbfSharingTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QString folder() const { return dir.path(); }

    void makeCounters()
    {
        createTable(folder(), "StkCntrl", {ColumnDef::integer("COYCODE"), ColumnDef::numeric("LASTSLIPNO", 12, 0),
                                              ColumnDef::integer("LASTORD")});
        Table t;
        t.open(folder(), "StkCntrl");
        t.append();
        t.field("COYCODE").setInteger(1);
        t.field("LASTSLIPNO").setFloat(41);
        t.post();
    }
};

TEST_F(DbfSharingTest, ExclusiveAndSharedOpenExcludeEachOther)
{
    makeCounters();
    Table a, b;
    a.open(folder(), "StkCntrl", OpenMode::Shared);
    EXPECT_NO_THROW(b.open(folder(), "stkcntrl", OpenMode::Shared));
    b.close();
    try {
        b.open(folder(), "StkCntrl", OpenMode::Exclusive);
        FAIL() << "exclusive open succeeded while the table is open";
    } catch (const DataError& e) {
        EXPECT_NE(std::string(e.what()).find("StkCntrl"), std::string::npos) << e.what();
    }
    a.close();
    b.open(folder(), "StkCntrl", OpenMode::Exclusive);
    try {
        a.open(folder(), "StkCntrl", OpenMode::Shared);
        FAIL() << "shared open succeeded while the table is open exclusively";
    } catch (const DataError& e) {
        EXPECT_NE(std::string(e.what()).find("StkCntrl"), std::string::npos) << e.what();
        EXPECT_NE(std::string(e.what()).find("exclusively"), std::string::npos) << e.what();
    }
    EXPECT_THROW(pack(folder(), "StkCntrl"), DataError);
    b.close();
    EXPECT_NO_THROW(a.open(folder(), "StkCntrl", OpenMode::Shared));
}

TEST_F(DbfSharingTest, EditLocksTheRecordAgainstOtherWriters)
{
    makeCounters();
    Table a, b;
    a.open(folder(), "StkCntrl");
    b.open(folder(), "StkCntrl");
    b.setLockWait(20);
    a.edit();
    EXPECT_THROW(b.edit(), DataError);
    EXPECT_THROW(b.incrementCounter("LASTSLIPNO", 1), DataError);
    // Appending is not blocked by a record lock.
    b.append();
    b.field("COYCODE").setInteger(2);
    b.post();
    a.field("LASTORD").setInteger(7);
    a.post();
    b.refresh();
    EXPECT_EQ(b.recordCount(), 2u);
    b.goTo(1);
    EXPECT_EQ(b.field("LASTORD").asInteger(), 7);
    EXPECT_EQ(b.incrementCounter("LASTSLIPNO", 1), 42.0);
    a.refresh();
    EXPECT_EQ(a.recordCount(), 2u);
    EXPECT_EQ(a.field("LASTSLIPNO").asFloat(), 42.0);
    // Closing in the middle of an edit lets go of the record.
    a.edit();
    a.close();
    EXPECT_NO_THROW(b.edit());
    b.cancel();
}

TEST_F(DbfSharingTest, LocksUseTheFoxProByteOffsets)
{
    makeCounters();
    Table a;
    a.open(folder(), "StkCntrl");
    a.setLockWait(20);
    const std::string path = a.filePath().toStdString();
    const int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    // Another program holding record 1's lock blocks our edit of it ...
    ASSERT_TRUE(dbf::tryLock(fd, dbf::LockKind::Write, 0x7FFFFFFE - 1, 1));
    EXPECT_THROW(a.edit(), DataError);
    dbf::unlock(fd, 0x7FFFFFFE - 1, 1);
    // ... and its header lock blocks our append.
    ASSERT_TRUE(dbf::tryLock(fd, dbf::LockKind::Write, 0x7FFFFFFE, 1));
    a.edit();
    a.field("LASTORD").setInteger(3);
    a.post();   // an edit needs no header lock
    a.append();
    EXPECT_THROW(a.post(), DataError);
    a.cancel();
    dbf::unlock(fd, 0x7FFFFFFE, 1);
    // Our own record lock shows at the same byte.
    a.edit();
    EXPECT_FALSE(dbf::tryLock(fd, dbf::LockKind::Write, 0x7FFFFFFE - 1, 1));
    a.cancel();
    EXPECT_TRUE(dbf::tryLock(fd, dbf::LockKind::Write, 0x7FFFFFFE - 1, 1));
    ::close(fd);
}

TEST_F(DbfSharingTest, AddColumnsKeepsRowsAndWritesDefaults)
{
    createTable(folder(), "Materials", {ColumnDef::character("MATCODE", 10), ColumnDef::memo("NOTES")});
    {
        Table t;
        t.open(folder(), "Materials");
        for (int i = 0; i < 3; ++i) {
            t.append();
            t.field("MATCODE").setString(QString("ITEM%1").arg(i));
            t.field("NOTES").setString(QString("note %1").arg(i));
            t.post();
        }
        t.goTo(2);
        t.deleteRecord();
    }
    ColumnDef disp = ColumnDef::integer("disptext");
    disp.defaultValue = 0;
    ColumnDef flag = ColumnDef::integer("NONSTOCK");
    ColumnDef label = ColumnDef::character("DEPT", 20);
    label.defaultValue = QString("MAIN");
    ColumnDef when = ColumnDef::date("MANDATE");
    when.defaultValue = QDate(2024, 1, 2);
    ColumnDef nul = ColumnDef::numeric("PACKITEMS", 10, 2);
    nul.nullable = true;
    addColumns(folder(), "MATERIALS", {disp, flag, label, when, nul, ColumnDef::nvarchar("fdesc", 250),
                                          ColumnDef::autoInc("TRANCOUNT"), ColumnDef::varchar("kitch2", 250)});
    Table t;
    t.open(folder(), "Materials");
    ASSERT_EQ(t.recordCount(), 3u);
    t.setShowDeleted(true);
    int n = 0;
    for (t.first(); !t.eof(); t.next(), ++n) {
        EXPECT_EQ(t.field("MATCODE").asString(), QString("ITEM%1").arg(n));
        EXPECT_EQ(t.field("NOTES").asString(), QString("note %1").arg(n));
        EXPECT_EQ(t.field("DISPTEXT").asInteger(), 0);
        EXPECT_FALSE(t.field("DISPTEXT").isNull());
        EXPECT_EQ(t.field("DEPT").asString(), QString("MAIN"));
        EXPECT_EQ(t.field("MANDATE").asDate(), QDate(2024, 1, 2));
        EXPECT_TRUE(t.field("PACKITEMS").isNull());
        EXPECT_EQ(t.field("FDESC").asString(), QString());
        EXPECT_EQ(t.field("TRANCOUNT").asInteger(), n + 1);
        EXPECT_EQ(t.isDeleted(), n == 1);
    }
    EXPECT_EQ(n, 3);
    t.append();
    t.field("fdesc").setString(QString::fromUtf8("Ünïcödé ✓"));
    t.post();
    EXPECT_EQ(t.field("TRANCOUNT").asInteger(), 4);
    EXPECT_EQ(t.field("FDESC").asString(), QString::fromUtf8("Ünïcödé ✓"));
    t.close();
    // A failing change leaves the table as it was.
    EXPECT_THROW(addColumns(folder(), "Materials", {ColumnDef::character("MATCODE", 5)}), DataError);
    EXPECT_THROW(addColumns(folder(), "Materials", {ColumnDef::character("TOOLONGNAME1", 5)}), DataError);
    t.open(folder(), "Materials");
    EXPECT_EQ(t.recordCount(), 4u);
    EXPECT_EQ(t.structure().fields.size(), 11u);   // 10 columns and the null flags
}

// An index that cannot take the key of a stored row: the append reports the
// failure, but the row is stored once and a second post() adds nothing.
class IndexThatFailsOnAppend : public TableIndex {
public:
    void recordAppended(uint32_t, const uint8_t*) override { throw DataError("The index is locked by another user."); }
    void recordChanged(uint32_t, const uint8_t*, const uint8_t*) override {}
    void rebuild(const RecordLayout&, const RecordSource&) override {}
    std::unique_ptr<RowOrder> order(const std::string&, std::function<const uint8_t*(uint32_t)>) override
    {
        return nullptr;
    }
};

TEST_F(DbfSharingTest, AnAppendWhoseIndexFailsStoresTheRowOnce)
{
    createTable(folder(), "Lines", {ColumnDef::character("CODE", 10), ColumnDef::memo("NOTES")});
    struct FactoryBack {
        ~FactoryBack() { resetTableIndexFactory(); }
    } factoryBack;
    setTableIndexFactory([](const TableIndexContext&) { return std::make_unique<IndexThatFailsOnAppend>(); });
    Table t;
    t.open(folder(), "Lines");
    t.append();
    t.field("CODE").setString("ONCE");
    t.field("NOTES").setString("memo");
    EXPECT_THROW(t.post(), DataError);
    EXPECT_EQ(t.state(), TableState::Browse);
    EXPECT_EQ(t.recNo(), 1u);
    EXPECT_EQ(t.field("CODE").asString(), QString("ONCE"));
    t.post();
    t.first();
    t.next();
    EXPECT_TRUE(t.eof());
    resetTableIndexFactory();
    Table other;
    other.open(folder(), "Lines");
    EXPECT_EQ(other.recordCount(), 1u);
    EXPECT_EQ(other.field("NOTES").asString(), QString("memo"));
}

// Every column type can be added, each with a default that every existing
// row takes; a row that changes a memo default leaves the others' value be.
TEST_F(DbfSharingTest, AddColumnsTakesEveryTypeWithItsDefault)
{
    createTable(folder(), "Upg", {ColumnDef::character("CODE", 5)});
    {
        Table t;
        t.open(folder(), "Upg");
        for (const char* code : {"A", "B"}) {
            t.append();
            t.field("CODE").setString(code);
            t.post();
        }
    }
    const QDateTime stamp(QDate(2024, 3, 4), QTime(5, 6, 7));
    struct Case {
        ColumnDef column;
        QVariant defaultValue;
        QVariant expected;   // as Field::value() reads it back
    };
    const Case cases[] = {
        {ColumnDef::character("DEPT", 20), QString("MAIN"), QString("MAIN")},
        {ColumnDef::numeric("NUM", 10, 2), 2.25, 2.25},
        {ColumnDef::floating("FLT", 10, 4), 0.5, 0.5},
        {ColumnDef::integer("DISPTEXT"), 0, qint64(0)},
        {ColumnDef::doubleValue("PACKITEMS", 2), 1.5, 1.5},
        {ColumnDef::currency("AMT"), 19.99, 19.99},
        {ColumnDef::date("MANDATE"), QDate(2024, 1, 2), QDate(2024, 1, 2)},
        {ColumnDef::dateTime("STAMP"), stamp, stamp},
        {ColumnDef::logical("OK"), true, true},
        {ColumnDef::memo("NOTES"), QString("default note"), QString("default note")},
        {ColumnDef::blob("PIC"), QByteArray("\x00\xff", 2), QByteArray("\x00\xff", 2)},
        {ColumnDef::varchar("KITCH2", 250), QString("Kitchen"), QString("Kitchen")},
        {ColumnDef::varbinary("RAW", 4), QByteArray("\x01\x02", 2), QByteArray("\x01\x02", 2)},
        {ColumnDef::nvarchar("FDESC", 250), QString::fromUtf8("寿司 ♥"), QString::fromUtf8("寿司 ♥")},
        {ColumnDef::integer("NOVALUE"), QVariant(), qint64(0)},
    };
    std::vector<ColumnDef> columns;
    for (const Case& c : cases) {
        columns.push_back(c.column);
        columns.back().defaultValue = c.defaultValue;
    }
    ColumnDef nullable = ColumnDef::numeric("MAYBE", 8, 2);
    nullable.nullable = true;
    columns.push_back(nullable);
    columns.push_back(ColumnDef::autoInc("TRANCOUNT"));
    addColumns(folder(), "Upg", columns);

    Table t;
    t.open(folder(), "Upg");
    ASSERT_EQ(t.recordCount(), 2u);
    int row = 0;
    for (t.first(); !t.eof(); t.next(), ++row) {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.column.name);
            EXPECT_EQ(t.field(QString::fromStdString(c.column.name)).value(), c.expected);
        }
        EXPECT_TRUE(t.field("MAYBE").isNull());
        EXPECT_EQ(t.field("TRANCOUNT").asInteger(), row + 1);
    }
    t.first();
    t.edit();
    t.field("NOTES").setString("changed");
    t.post();
    t.next();
    EXPECT_EQ(t.field("NOTES").asString(), QString("default note"));
    t.append();
    t.post();
    EXPECT_EQ(t.field("TRANCOUNT").asInteger(), 3);
    EXPECT_EQ(t.field("DEPT").asString(), QString());   // defaults are for the rows that were there
}

// A structure change that fails half way (here a memo value it cannot read)
// leaves the table as it was, deleted rows and all.
TEST_F(DbfSharingTest, AStructureChangeThatFailsHalfWayLeavesTheTableAsItWas)
{
    createTable(folder(), "Half", {ColumnDef::integer("N"), ColumnDef::memo("M")});
    {
        Table t;
        t.open(folder(), "Half");
        for (int i = 1; i <= 3; ++i) {
            t.append();
            t.field("N").setInteger(i);
            t.field("M").setString(QString("memo %1").arg(i));
            t.post();
        }
        t.goTo(1);
        t.deleteRecord();
    }
    {
        // The third row's memo pointer runs past the end of the memo file.
        QFile f(QDir(folder()).filePath("Half.dbf"));
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        const QByteArray head = f.read(12);
        const int headerLength = uchar(head[8]) | uchar(head[9]) << 8;
        const int recordLength = uchar(head[10]) | uchar(head[11]) << 8;
        ASSERT_TRUE(f.seek(headerLength + 2 * recordLength + 1 + 4));
        f.write(QByteArray("\xff\xff\x00\x00", 4));
    }
    QFile dbf(QDir(folder()).filePath("Half.dbf"));
    ASSERT_TRUE(dbf.open(QIODevice::ReadOnly));
    const QByteArray before = dbf.readAll();
    dbf.close();
    try {
        pack(folder(), "Half");
        FAIL() << "pack read a memo block past the end of the file";
    } catch (const DataError& e) {
        EXPECT_NE(std::string(e.what()).find("Half.fpt"), std::string::npos) << e.what();
    }
    ASSERT_TRUE(dbf.open(QIODevice::ReadOnly));
    EXPECT_EQ(dbf.readAll(), before);
    dbf.close();
    for (const char* left : {"Half.swap", "Half.dbf.new", "Half.fpt.new"})
        EXPECT_FALSE(QFile::exists(QDir(folder()).filePath(left))) << left;
    Table t;
    t.open(folder(), "Half", OpenMode::Exclusive);   // nothing of the failed change holds it
    EXPECT_EQ(t.recordCount(), 3u);
    EXPECT_EQ(t.field("N").asInteger(), 2);
    EXPECT_EQ(t.field("M").asString(), QString("memo 2"));
}

TEST_F(DbfSharingTest, PackDropsDeletedRowsAndCompactsMemo)
{
    createTable(folder(), "SalesDet", {ColumnDef::integer("N"), ColumnDef::memo("NOTES"), ColumnDef::autoInc("TC")});
    {
        Table t;
        t.open(folder(), "SalesDet");
        for (int i = 1; i <= 6; ++i) {
            t.append();
            t.field("N").setInteger(i);
            t.field("NOTES").setString(QString(200, QChar('a' + i)));
            t.post();
            t.edit();   // leaves the first value as garbage in the memo file
            t.field("NOTES").setString(QString(200, QChar('A' + i)));
            t.post();
        }
        for (int r : {2, 4, 5}) {
            t.goTo(uint32_t(r));
            t.deleteRecord();
        }
    }
    const QString fpt = QDir(folder()).filePath("SalesDet.fpt");
    const qint64 before = QFileInfo(fpt).size();
    pack(folder(), "salesdet");
    EXPECT_LT(QFileInfo(fpt).size(), before / 2);
    Table t;
    t.open(folder(), "SalesDet");
    EXPECT_EQ(t.recordCount(), 3u);
    std::vector<qint64> seen;
    for (t.first(); !t.eof(); t.next()) {
        seen.push_back(t.field("N").asInteger());
        EXPECT_EQ(t.field("NOTES").asString(), QString(200, QChar('A' + int(seen.back()))));
    }
    EXPECT_EQ(seen, (std::vector<qint64>{1, 3, 6}));
    t.append();
    t.post();
    EXPECT_EQ(t.field("TC").asInteger(), 7);   // the counter is kept
    t.close();
    zap(folder(), "SalesDet");
    t.open(folder(), "SalesDet");
    EXPECT_EQ(t.recordCount(), 0u);
    EXPECT_TRUE(t.eof());
}

// The lanes may share the folder under several accounts, through the files'
// group permissions: the replaced files keep the modes the old ones had.
TEST_F(DbfSharingTest, StructureChangesKeepTheFilesPermissions)
{
    createTable(folder(), "SalesDet", {ColumnDef::integer("N"), ColumnDef::memo("NOTES")});
    const QString dbf = QDir(folder()).filePath("SalesDet.dbf");
    const QString fpt = QDir(folder()).filePath("SalesDet.fpt");
    const auto groupShared = QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser
                           | QFile::ReadGroup | QFile::WriteGroup;
    const auto ownerOnly = QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser;
    ASSERT_TRUE(QFile::setPermissions(dbf, groupShared));
    ASSERT_TRUE(QFile::setPermissions(fpt, ownerOnly));
    const struct {
        const char* what;
        std::function<void()> change;
    } changes[] = {
        {"add columns", [&] { addColumns(folder(), "SalesDet", {ColumnDef::character("CODE", 5)}); }},
        {"pack", [&] { pack(folder(), "SalesDet"); }},
        {"zap", [&] { zap(folder(), "SalesDet"); }},
    };
    for (const auto& c : changes) {
        SCOPED_TRACE(c.what);
        c.change();
        EXPECT_EQ(QFile::permissions(dbf), groupShared);
        EXPECT_EQ(QFile::permissions(fpt), ownerOnly);
    }
}

TEST_F(DbfSharingTest, AnInterruptedSwapIsFinishedByTheNextOpener)
{
    createTable(folder(), "T", {ColumnDef::integer("N"), ColumnDef::memo("M")});
    {
        Table t;
        t.open(folder(), "T");
        t.append();
        t.field("N").setInteger(1);
        t.field("M").setString("old");
        t.post();
    }
    // The state a structure change leaves when it dies after its commit mark:
    // new files beside the old ones and the mark.
    QDir d(folder());
    ASSERT_TRUE(QFile::copy(d.filePath("T.dbf"), d.filePath("T.dbf.new")));
    ASSERT_TRUE(QFile::copy(d.filePath("T.fpt"), d.filePath("T.fpt.new")));
    {
        Table t;
        t.open(folder(), "T");
        t.edit();
        t.field("M").setString("changed after the copy");
        t.post();
    }
    QFile mark(d.filePath("T.swap"));
    ASSERT_TRUE(mark.open(QIODevice::WriteOnly));
    mark.close();
    Table t;
    t.open(folder(), "T");
    EXPECT_EQ(t.field("M").asString(), QString("old"));
    EXPECT_FALSE(QFile::exists(d.filePath("T.swap")));
    EXPECT_FALSE(QFile::exists(d.filePath("T.dbf.new")));
}

} // namespace
