// The records of a sale: keys, codes, the docket counter and the till float.
#include "data/DataError.h"
#include "data/Table.h"
#include "pos/KeptColumns.h"
#include "pos/SaleRecords.h"
#include "counter_fixture.h"
#include "journalled_sale.h"
#include "turned_columns.h"
#include "support/SyncedDisk.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <set>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace brindle;
using namespace brindle::pos;
using brindle::testing::CounterLane;
using brindle::testing::PosDataFolder;
using brindle::testing::ShownMessage;
using brindle::testing::typeCashier;

namespace {

const QDate kToday(2024, 3, 15);

struct SaleFolder : PosDataFolder {
    QString path() const { return dataDir; }
};

// A line of docket slip, company 1, of kToday.
DocketLine lineOf(double slip, double netPrice)
{
    DocketLine line;
    line.coyCode = 1;
    line.slipNo = int(slip);
    line.slipCoy = docketKey(slip, 1);
    line.matCode = "ITEM";
    line.netPrice = netPrice;
    line.saleDate = kToday;
    return line;
}

// SalesDet holding the lines of 1,000 older dockets.
void fillLines(const QString& dataDir)
{
    data::Table t;
    t.open(dataDir, kDocketLineTable);
    for (int i = 1; i <= 1000; ++i)
        t.appendRow([&](data::Table& row) { writeDocketLine(row, lineOf(i, 1)); });
}

// Records 700 to 799 of SalesDet zeroed in place, as a fault leaves them:
// a read of them, a seek to them and the folder check refuse the table.
void tearLines(const QString& dataDir)
{
    QFile f(data::findTableFile(dataDir, kDocketLineTable));
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    QByteArray b = f.readAll();
    const int headerLength = uint8_t(b[8]) | uint8_t(b[9]) << 8, recordLength = uint8_t(b[10]) | uint8_t(b[11]) << 8;
    ASSERT_GE(b.size(), headerLength + 800 * recordLength);
    b.replace(headerLength + 699 * recordLength, 100 * recordLength, QByteArray(100 * recordLength, '\0'));
    ASSERT_TRUE(f.seek(0));
    ASSERT_EQ(f.write(b), b.size());
}

double lastSlipNo(const QString& dataDir)
{
    data::Table t;
    t.open(dataDir, kStockControlTable);
    t.first();
    return t.field("LASTSLIPNO").asFloat();
}

} // namespace

TEST(SaleKeys, DocketKeyIsTheShortestNumberTextAndTheCompany)
{
    EXPECT_EQ(docketKey(1234, 1), "1234-1");
    EXPECT_EQ(docketKey(57, 3), "57-3");
    EXPECT_NE(docketKey(15, 1), docketKey(15, 2));
    EXPECT_EQ(docketNumberText(1234.0), "1234");
    const PaymentRow p = PaymentRow::forDocket(3, 57, kToday);
    EXPECT_EQ(p.receiptNo, "57");
    EXPECT_EQ(p.coyCode, "3");
}

// Keys asked for one after another, as a lane asks for them: each is the
// key of its own number and company, whichever was asked for before.
TEST(SaleKeys, DocketKeysAskedInTurnEachGiveTheirOwnNumberAndCompany)
{
    struct Ask {
        double slip;
        int coy;
        QString key;
    };
    const std::vector<Ask> asks = {
        {15, 1, "15-1"},   {15, 1, "15-1"},   {15, 2, "15-2"}, {16, 2, "16-2"},
        {15, 1, "15-1"},   {1234, 1, "1234-1"}, {0.5, 1, "0.5-1"},
        {0.0, 7, "0-7"},   {-0.0, 7, docketNumberText(-0.0) + "-7"}, {0.0, 7, "0-7"},
    };
    for (const Ask& a : asks) {
        SCOPED_TRACE(a.key.toStdString());
        EXPECT_EQ(docketKey(a.slip, a.coy), a.key);
    }
}

TEST(SaleKeys, LineOrderCodeCarriesOnlyNoAndKitch)
{
    struct Case { const char* item; const char* line; };
    const Case cases[] = {{"NO", "NO"}, {"KITCH", "KITCH"}, {"KITCH2", ""}, {"KITCH3", ""},
                          {"SC", ""},   {"", ""},           {"RECEIPT", ""}};
    for (const Case& c : cases)
        EXPECT_EQ(lineOrderCode(c.item), c.line) << c.item;
}

TEST(SaleKeys, SpecialLineCodes)
{
    for (const QString& code : {LineCode::CashOut, LineCode::Expense, LineCode::Layby, LineCode::Voucher})
        EXPECT_TRUE(LineCode::standsForNoItem(code)) << code.toStdString();
    EXPECT_FALSE(LineCode::standsForNoItem(LineCode::Misc));
    EXPECT_FALSE(LineCode::standsForNoItem("PAYMENT"));
    EXPECT_EQ(LineCode::CashOut, "CASH OUT");
}

TEST(SaleRecords, LinesAreStoredWithTheirKeyAndShortSecondLanguageText)
{
    SaleFolder f;
    SaleRecords records(f.path(), 1);
    records.appendHeader(DocketHeader::opened(1, 15, "100", kToday));
    DocketLine line;
    line.coyCode = 1;
    line.slipNo = 15;
    line.slipCoy = docketKey(15, 1);
    line.matCode = "ABC";
    line.saleDesc = "Widget";
    line.netPrice = 11.5;
    line.fdesc = QString(40, QLatin1Char('x'));
    line.linkCode = lineOrderCode("KITCH2");
    const DocketLine stored = records.appendLine(line);
    DocketLine payout = line;
    payout.matCode = LineCode::Expense;
    payout.netPrice = 20;
    records.appendLine(payout);
    // A line of another company's docket 15 is not this docket's.
    SaleRecords(f.path(), 2).appendLine([&] { DocketLine o = line; o.coyCode = 2; o.slipCoy = docketKey(15, 2); return o; }());

    const auto lines = records.lines(15);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].fdesc, QString(25, QLatin1Char('x')));
    EXPECT_EQ(lines[0].linkCode, "");
    EXPECT_EQ(lines[1].matCode, "EXPENSE");
    EXPECT_EQ(lines[1].netPrice, 20);
    EXPECT_NE(stored.tranCount, 0);
    EXPECT_EQ(records.header(15)->slipCoy, "15-1");
    EXPECT_FALSE(records.deleteHeaderIfEmpty(15)) << "a docket with lines keeps its header";
}

// The line table's stamp is that of the file at the records' own path as
// it is now: another program putting a file in its place shows at once, and
// the records of another folder in the same lane keep to theirs.
TEST(SaleRecords, TheLineTableStampIsOfTheFileAtTheRecordsOwnPathNow)
{
    SaleFolder a;
    SaleFolder b;
    SaleRecords inA(a.path(), 1);
    SaleRecords inB(b.path(), 1);
    inA.appendLine(lineOf(5, 1));
    inB.appendLine(lineOf(5, 1));
    const auto inodeAt = [](const QString& dir) {
        struct stat st {};
        EXPECT_EQ(::stat(QFile::encodeName(data::findTableFile(dir, kDocketLineTable)).constData(), &st), 0);
        return uint64_t(st.st_ino);
    };
    const std::optional<LineTableStamp> a1 = inA.lineTableStamp();
    const std::optional<LineTableStamp> b1 = inB.lineTableStamp();
    ASSERT_TRUE(a1 && b1);
    EXPECT_EQ(a1->inode, inodeAt(a.path()));
    EXPECT_EQ(b1->inode, inodeAt(b.path()));
    EXPECT_NE(a1->inode, b1->inode);
    EXPECT_TRUE(inA.lineTableStamp()->standsAs(*a1));

    // A copy put in place of A's file, as a restore does.
    const QString path = data::findTableFile(a.path(), kDocketLineTable);
    ASSERT_TRUE(QFile::copy(path, path + QStringLiteral(".new")));
    ASSERT_EQ(::rename(QFile::encodeName(path + QStringLiteral(".new")).constData(), QFile::encodeName(path).constData()), 0);
    const std::optional<LineTableStamp> a2 = inA.lineTableStamp();
    ASSERT_TRUE(a2);
    EXPECT_EQ(a2->inode, inodeAt(a.path()));
    EXPECT_NE(a2->inode, a1->inode);
    EXPECT_FALSE(a2->standsAs(*a1));
    const std::optional<LineTableStamp> b2 = inB.lineTableStamp();
    ASSERT_TRUE(b2);
    EXPECT_TRUE(b2->standsAs(*b1)) << "B's stamp moved with A's file";
}

TEST(SaleRecords, EmptyDocketHeaderIsDeletedButNotOneWithATotal)
{
    SaleFolder f;
    SaleRecords records(f.path(), 1);
    records.appendHeader(DocketHeader::opened(1, 1, "100", kToday));
    records.appendHeader(DocketHeader::opened(1, 2, "100", kToday));
    records.setHeaderTotal(2, 5, 0.65);
    EXPECT_TRUE(records.deleteHeaderIfEmpty(1));
    EXPECT_FALSE(records.header(1).has_value());
    EXPECT_FALSE(records.deleteHeaderIfEmpty(2));
    EXPECT_EQ(records.header(2)->netAmt, 5);
}

TEST(SaleRecords, DocketNumbersRiseByOneAndAMissingCounterRowIsMade)
{
    SaleFolder f;
    SaleRecords records(f.path(), 4);
    EXPECT_EQ(records.provisionalDocketNumber(), 1);
    EXPECT_EQ(records.takeDocketNumber(), 1);
    EXPECT_EQ(records.takeDocketNumber(), 2);
    EXPECT_EQ(records.provisionalDocketNumber(), 3);
    f.insert("StkCntrl.DBF", {{"COYCODE", 5}, {"LASTSLIPNO", 1233.0}});
    EXPECT_EQ(SaleRecords(f.path(), 5).takeDocketNumber(), 1234);
    EXPECT_EQ(f.recordCount("StkCntrl.DBF"), 2u);
}

// Regression: the counter was read, raised and posted back without a lock,
// so two lanes could open dockets with one number.
TEST(SaleRecords, TwoProcessesOpeningDocketsAtOnceGetDifferentNumbers)
{
    SaleFolder f;
    f.insert("StkCntrl.DBF", {{"COYCODE", 1}, {"LASTSLIPNO", 100.0}});
    constexpr int kPerLane = 40;
    int fds[2][2];
    pid_t pids[2];
    for (int lane = 0; lane < 2; ++lane) {
        ASSERT_EQ(pipe(fds[lane]), 0);
        pids[lane] = fork();
        ASSERT_GE(pids[lane], 0);
        if (pids[lane] == 0) {
            ::close(fds[lane][0]);
            int status = 0;
            try {
                SaleRecords records(f.path(), 1);
                for (int i = 0; i < kPerLane; ++i) {
                    const int n = int(records.takeDocketNumber());
                    records.appendHeader(DocketHeader::opened(1, n, QString::number(lane), kToday));
                    if (::write(fds[lane][1], &n, sizeof n) != sizeof n)
                        status = 2;
                }
            } catch (...) {
                status = 1;
            }
            _exit(status);
        }
        ::close(fds[lane][1]);
    }
    std::multiset<int> numbers;
    for (int lane = 0; lane < 2; ++lane) {
        int n = 0;
        while (::read(fds[lane][0], &n, sizeof n) == sizeof n)
            numbers.insert(n);
        ::close(fds[lane][0]);
        int status = 0;
        waitpid(pids[lane], &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "lane " << lane;
    }
    ASSERT_EQ(numbers.size(), size_t(2 * kPerLane));
    EXPECT_EQ(std::set<int>(numbers.begin(), numbers.end()).size(), numbers.size()) << "a number given twice";
    EXPECT_EQ(*numbers.begin(), 101);
    EXPECT_EQ(*numbers.rbegin(), 100 + 2 * kPerLane);
    EXPECT_EQ(SaleRecords(f.path(), 1).provisionalDocketNumber(), 101 + 2 * kPerLane);
}

// Caught: the counter's raise reached the disk only with a later flush, while
// the header of the docket that took the number reached it with another
// lane's sale flush; after a power cut the next docket took that number again.
TEST(SaleRecords, AfterAPowerCutTheNextDocketTakesANumberNoDocketHolds)
{
    SaleFolder f;
    f.insert("StkCntrl.DBF", {{"COYCODE", 1}, {"LASTSLIPNO", 41.0}});
    const QString cut = f.root.path() + "/cut";
    {
        brindle::testing::SyncedDisk disk(f.path());
        SaleRecords open(f.path(), 1), paid(f.path(), 1);
        const double slip = open.takeDocketNumber();   // a docket opened, not paid yet
        open.appendHeader(DocketHeader::opened(1, slip, "A", kToday));
        paid.flushSale();   // another lane's sale reaches the disk, with the open docket's header
        disk.cutTo(cut);
    }
    SaleRecords after(cut, 1);
    ASSERT_TRUE(after.header(42).has_value()) << "the open docket's header is on the disk";
    EXPECT_EQ(after.takeDocketNumber(), 43);
}

TEST(SaleRecords, FloatOfTheLogonIsReusedOnTheSameDayAndTidiedAtClose)
{
    SaleFolder f;
    SaleRecords records(f.path(), 1);
    const QString lane = "TILL1:0000000a";
    EXPECT_FALSE(records.currentFloat(kToday).has_value());
    const TillFloat first = records.reuseOrOpenFloat("100", 200, kToday, lane);
    EXPECT_EQ(first.totInTill, 200);
    EXPECT_EQ(first.lane, lane);
    const TillFloat again = records.reuseOrOpenFloat("101", 150, kToday, lane);
    EXPECT_EQ(again.recNo, first.recNo) << "the lane's undeposited row of today is written over";
    EXPECT_EQ(again.cashier, "101");
    EXPECT_EQ(again.cashFloat, 150);
    EXPECT_NE(records.reuseOrOpenFloat("100", 200, kToday.addDays(1), lane).recNo, first.recNo);

    // With sales the row stays with CASHFLOAT 0; without, it goes.
    data::Table t;
    t.open(f.path(), kFloatTable);
    t.goTo(first.recNo);
    t.edit();
    t.field("TOTSALES").setFloat(12);
    t.post();
    t.close();
    records.closeFloat(first.recNo, lane);
    EXPECT_EQ(records.currentFloat(kToday)->cashFloat, 0);
    const TillFloat empty = records.openFloat("102", 100, kToday, lane);
    records.closeFloat(empty.recNo, lane);
    EXPECT_EQ(records.currentFloat(kToday)->recNo, first.recNo);
}

// Regression: "Log on to POS" took the company's last row of the day
// whichever lane had opened it, and closing deleted or zeroed it.
TEST(SaleRecords, ALaneReusesAndClosesOnlyTheFloatRowsItOpened)
{
    SaleFolder f;
    SaleRecords records(f.path(), 1);
    const QString mine = "TILL1:0000000a", other = "TILL2:0000000b";
    // A row from before lanes marked theirs, then the other lane's.
    f.insert(kFloatTable, {{"COYCODE", 1}, {"CASHIER", "100"}, {"CASHFLOAT", 90.0}, {"FLOATDATE", kToday}});
    const TillFloat theirs = records.openFloat("102", 120, kToday, other);
    const TillFloat reused = records.reuseOrOpenFloat("101", 150, kToday, mine);
    EXPECT_NE(reused.recNo, theirs.recNo);
    EXPECT_NE(reused.recNo, 1u);
    EXPECT_EQ(reused.lane, mine);
    EXPECT_EQ(records.reuseOrOpenFloat("101", 150, kToday, mine).recNo, reused.recNo);

    records.closeFloat(theirs.recNo, mine);   // not this lane's: left alone
    records.closeFloat(1, mine);
    {
        data::Table t;
        t.open(f.path(), kFloatTable);
        t.goTo(theirs.recNo);
        EXPECT_FALSE(t.isDeleted());
        EXPECT_EQ(t.field("CASHFLOAT").asFloat(), 120);
        EXPECT_EQ(t.field("LINKCODE").asString(), other);
        t.goTo(1);
        EXPECT_FALSE(t.isDeleted());
        EXPECT_EQ(t.field("CASHFLOAT").asFloat(), 90);
    }
    EXPECT_EQ(floatLaneMark("/srv/lane1"), floatLaneMark("/srv/lane1"));
    EXPECT_NE(floatLaneMark("/srv/lane1"), floatLaneMark("/srv/lane2"));
    EXPECT_LE(floatLaneMark("/srv/lane1").size(), 25);
}

// Caught: the float rows named their lane by its host name and folder path,
// which a till installed from the same image shares: two lanes of one name
// shared a float row.  A lane takes its own rows by its identity, and the
// rows an earlier build of it opened by its name, the only mark they carry.
TEST(SaleRecords, AFloatRowIsTheLanesByItsIdentityOrByTheNameAnEarlierBuildWrote)
{
    SaleFolder f;
    SaleRecords records(f.path(), 1);
    const QTemporaryDir programs;
    const QString laneDir = programs.path() + "/lane";
    ASSERT_TRUE(QDir().mkpath(laneDir));
    const FloatLane lane = floatLaneOf(laneDir);
    // A namesake: the same former mark (host name and path), its own identity.
    const FloatLane namesake(QStringLiteral("@0123456789abcdef01234567"), lane.former);
    EXPECT_NE(lane.mark, namesake.mark);
    EXPECT_LE(lane.mark.size(), 25);
    const struct {
        const char* name;
        QString rowMark;
        bool lanes;
    } cases[] = {
        {"the lane's own", lane.mark, true},
        {"an earlier build of it", lane.former, true},
        {"a namesake's", namesake.mark, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const TillFloat row = records.openFloat("100", 90, kToday, FloatLane(c.rowMark));
        EXPECT_EQ(lane.owns(row.lane), c.lanes);
        EXPECT_EQ(records.reuseOrOpenFloat("101", 150, kToday, lane).recNo == row.recNo, c.lanes);
        // Deposited: the next case starts with no row of today open.
        data::Table t;
        t.open(f.path(), kFloatTable);
        for (t.first(); !t.eof(); t.next())
            t.editRow([](data::Table& r) { r.field("DEPOSITED").setInteger(1); });
    }
}

// Caught: a row by the lane's name (what an earlier build wrote) was taken
// as readily as one by its identity, the last in the table winning: a till
// of the same name still on an earlier build opening its float row after
// this lane had opened its own took this lane's sales into that till's row.
// A lane's own row by its identity comes first; a row by its name is taken
// only where the lane has none (the lane's first start after an upgrade).
TEST(SaleRecords, ALanesRowByItsIdentityComesBeforeARowByItsName)
{
    SaleFolder f;
    SaleRecords records(f.path(), 1);
    const QTemporaryDir programs;
    const QString laneDir = programs.path() + "/lane";
    ASSERT_TRUE(QDir().mkpath(laneDir));
    const FloatLane lane = floatLaneOf(laneDir);
    const TillFloat own = records.openFloat("100", 90, kToday, lane);
    // A namesake on an earlier build opens its own row after.
    const TillFloat namesakes = records.openFloat("200", 90, kToday, FloatLane(lane.former));
    ASSERT_GT(namesakes.recNo, own.recNo);
    EXPECT_EQ(records.reuseOrOpenFloat("101", 150, kToday, lane).recNo, own.recNo);
}

TEST(SaleRecords, InterruptedAndPartPaidDocketsAreCounted)
{
    SaleFolder f;
    auto header = [&](double slip, double net, double tendered, const char* type, const char* state) {
        f.insert(kDocketHeaderTable, {{"COYCODE", 1}, {"SLIPNO", slip}, {"SLIPCOY", docketKey(slip, 1)},
                                              {"NETAMT", net}, {"TENDERED", tendered}, {"SALETYPE", type},
                                              {"LINKCODE", state}});
    };
    header(1, 10, 0, "", "");          // interrupted
    header(2, 12, 0, "", "");          // interrupted
    header(3, 12, 0, "", "HOLD");      // held
    header(4, 0, 0, "", "");           // empty
    header(5, 12, 12, "CASH", "");     // done
    header(6, 20, 5, "EFTPOS", "");    // part paid
    header(7, 20.4, 19.6, "EFTPOS", "");  // 20 against 20 in whole dollars
    f.insert(kDocketHeaderTable, {{"COYCODE", 2}, {"SLIPNO", 1.0}, {"NETAMT", 9.0}});
    SaleRecords records(f.path(), 1);
    EXPECT_EQ(records.interruptedDockets(), 2);
    EXPECT_EQ(records.partPaidEftposDockets(), 1);
    // The logon's one read of the headers counts both alike.
    const LogonDockets logon = records.logonDockets();
    EXPECT_EQ(logon.interrupted, 2);
    EXPECT_EQ(logon.partPaidEftpos, 1);
}

TEST(SaleRecords, HeaderAndPaymentRowsReadBackAsWritten)
{
    SaleFolder f;
    SaleRecords records(f.path(), 3);
    DocketHeader h = DocketHeader::opened(3, 57, "101", kToday);
    h.linkCode = DocketState::Held;
    h.netAmt = 23.45;
    h.gstAmt = 3.06;
    h.saleType = SaleType::CashEftpos;
    h.cashIn = -4.5;
    records.appendHeader(h);
    const auto back = records.header(57);
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(back->slipCoy, "57-3");
    EXPECT_EQ(back->linkCode, "HOLD");
    EXPECT_EQ(back->saleType, "Cash/EFTPOS");
    EXPECT_EQ(back->cashier, "101");
    EXPECT_EQ(back->slipDate, kToday);
    EXPECT_DOUBLE_EQ(back->netAmt, 23.45);
    EXPECT_DOUBLE_EQ(back->cashIn, -4.5);

    PaymentRow p = PaymentRow::forDocket(3, 57, kToday);
    p.cash = 10;
    p.eftpos = 13.45;
    p.credNote = 13.45;
    p.cc1Name = "Visa";
    records.appendPayment(p);
    data::Table t;
    t.open(f.path(), kPaymentTable);
    t.first();
    const PaymentRow stored = readPaymentRow(t);
    EXPECT_EQ(stored.receiptNo, "57");
    EXPECT_EQ(stored.coyCode, "3");
    EXPECT_EQ(stored.cash, 10);
    EXPECT_EQ(stored.credNote, 13.45);
    EXPECT_EQ(stored.cc1Name, "Visa");
    EXPECT_EQ(stored.recDate, kToday);
    EXPECT_EQ(t.field("BANKED").asInteger(), 0);
}

// Lines and headers written to and read from tables of other layouts, one
// after another, go to and come from each column where that table holds it:
// two tables of the same columns in other orders, taken in turn, and a table
// written again after a column was added to it (a column it lacked is
// neither written nor read until then).
TEST(SaleRecords, LineAndHeaderColumnsFollowEachTablesLayout)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    using data::ColumnDef;
    data::createTable(dir.path(), "LinesA",
                      {ColumnDef::character("MATCODE", 10), ColumnDef::numeric("NETPRICE", 10, 2),
                       ColumnDef::character("SLIPCOY", 12), ColumnDef::numeric("NOITEMS", 8, 2)});
    data::createTable(dir.path(), "LinesB",
                      {ColumnDef::numeric("NOITEMS", 8, 2), ColumnDef::character("SALEDESC", 20),
                       ColumnDef::character("SLIPCOY", 12), ColumnDef::numeric("NETPRICE", 10, 2),
                       ColumnDef::character("MATCODE", 10)});
    data::createTable(dir.path(), "HeadsA",
                      {ColumnDef::numeric("NETAMT", 10, 2), ColumnDef::character("SLIPCOY", 12),
                       ColumnDef::numeric("GSTAMT", 10, 2)});
    data::createTable(dir.path(), "HeadsB",
                      {ColumnDef::character("CLICODE", 8), ColumnDef::numeric("GSTAMT", 10, 2),
                       ColumnDef::character("SLIPCOY", 12), ColumnDef::numeric("NETAMT", 10, 2)});
    struct Case {
        QString lines, heads;
        double net;
        bool hasDesc, hasClient;
    };
    auto check = [&](const Case& c) {
        SCOPED_TRACE(c.lines.toStdString());
        DocketLine line = lineOf(c.net, c.net);
        line.matCode = "CODE" + QString::number(int(c.net));
        line.noItems = c.net + 1;
        line.saleDesc = "Text " + QString::number(int(c.net));
        DocketHeader head = DocketHeader::opened(1, c.net, "101", kToday);
        head.netAmt = c.net;
        head.gstAmt = c.net / 10;
        head.cliCode = "C" + QString::number(int(c.net));
        data::Table lines;
        lines.open(dir.path(), c.lines);
        lines.appendRow([&](data::Table& row) { writeDocketLine(row, line); });
        data::Table heads;
        heads.open(dir.path(), c.heads);
        heads.appendRow([&](data::Table& row) { writeDocketHeader(row, head); });
        // As stored, by name, and as read back.
        EXPECT_EQ(lines.field("MATCODE").asString(), line.matCode);
        EXPECT_DOUBLE_EQ(lines.field("NETPRICE").asFloat(), c.net);
        EXPECT_DOUBLE_EQ(lines.field("NOITEMS").asFloat(), c.net + 1);
        EXPECT_EQ(heads.field("SLIPCOY").asString(), head.slipCoy);
        EXPECT_DOUBLE_EQ(heads.field("NETAMT").asFloat(), c.net);
        const DocketLine back = readDocketLine(lines);
        EXPECT_EQ(back.matCode, line.matCode);
        EXPECT_EQ(back.slipCoy, line.slipCoy);
        EXPECT_DOUBLE_EQ(back.netPrice, c.net);
        EXPECT_DOUBLE_EQ(back.noItems, c.net + 1);
        EXPECT_EQ(back.saleDesc, c.hasDesc ? line.saleDesc : QString());
        const DocketHeader headBack = readDocketHeader(heads);
        EXPECT_EQ(headBack.slipCoy, head.slipCoy);
        EXPECT_DOUBLE_EQ(headBack.netAmt, c.net);
        EXPECT_DOUBLE_EQ(headBack.gstAmt, c.net / 10);
        EXPECT_EQ(headBack.cliCode, c.hasClient ? head.cliCode : QString());
    };
    const Case a{"LinesA", "HeadsA", 11, false, false};
    const Case b{"LinesB", "HeadsB", 22, true, true};
    for (const Case& c : {a, b, a, b})
        check(c);
    {
        // One kept column: found where each table holds it, none where a
        // table lacks it (a DataError naming it for a column the caller needs).
        KeptColumn client("CLICODE");
        data::Table headsA, headsB;
        headsA.open(dir.path(), "HeadsA");
        headsB.open(dir.path(), "HeadsB");
        EXPECT_EQ(client.find(headsB), 0);
        EXPECT_EQ(client.find(headsA), -1);
        EXPECT_THROW(client.in(headsA), data::DataError);
        EXPECT_EQ(client.in(headsB), 0);
    }
    data::addColumns(dir.path(), "LinesA", {ColumnDef::character("SALEDESC", 20)});
    data::addColumns(dir.path(), "HeadsA", {ColumnDef::character("CLICODE", 8)});
    check({"LinesA", "HeadsA", 33, true, true});
    check(b);
}

// Payment and till-float rows written to and read from the catalogued
// tables of two folders, one with its columns in the other order, taken in
// turn: every value goes to and comes from the column of its name, and the
// payment row is written unbanked.
TEST(SaleRecords, PaymentAndFloatRowsFollowEachFoldersLayout)
{
    PosDataFolder usual;
    PosDataFolder turned;
    brindle::testing::turnColumnsAround(turned.dataDir);
    struct Case {
        const PosDataFolder& folder;
        int mark;
    };
    const Case cases[] = {{usual, 1}, {turned, 2}, {turned, 3}, {usual, 4}, {turned, 5}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mark);
        PaymentRow p = PaymentRow::forDocket(c.mark, 100 + c.mark, kToday.addDays(c.mark));
        p.linkCode = QString("TAG%1").arg(c.mark);
        p.cash = c.mark + 0.5;
        p.eftpos = c.mark + 0.25;
        p.cashOut = c.mark * 2;
        p.cc2 = c.mark + 0.75;
        p.cc2Name = QString("Card %1").arg(c.mark);
        p.redemption = c.mark * 3;
        TillFloat f;
        f.coyCode = c.mark;
        f.lane = QString("LANE%1").arg(c.mark);
        f.cashier = QString("10%1").arg(c.mark);
        f.cashFloat = 100 + c.mark;
        f.cashIn = c.mark + 0.1;
        f.floatDate = kToday.addDays(-c.mark);
        f.totSales = c.mark * 10;
        f.deposited = c.mark % 2;
        f.tendered = c.mark + 0.9;

        data::Table payments;
        payments.open(c.folder.dataDir, kPaymentTable);
        payments.appendRow([&](data::Table& row) {
            row.field("BANKED").setInteger(1);
            writePaymentRow(row, p);
        });
        EXPECT_EQ(payments.field("BANKED").asInteger(), 0);
        EXPECT_EQ(payments.field("RECEIPTNO").asString(), QString::number(100 + c.mark));
        EXPECT_DOUBLE_EQ(payments.field("CASH").asFloat(), c.mark + 0.5);
        const PaymentRow back = readPaymentRow(payments);
        EXPECT_EQ(back.linkCode, p.linkCode);
        EXPECT_EQ(back.coyCode, p.coyCode);
        EXPECT_EQ(back.receiptNo, p.receiptNo);
        EXPECT_EQ(back.recDate, p.recDate);
        EXPECT_DOUBLE_EQ(back.cash, p.cash);
        EXPECT_DOUBLE_EQ(back.eftpos, p.eftpos);
        EXPECT_DOUBLE_EQ(back.cashOut, p.cashOut);
        EXPECT_DOUBLE_EQ(back.cc2, p.cc2);
        EXPECT_EQ(back.cc2Name, p.cc2Name);
        EXPECT_DOUBLE_EQ(back.redemption, p.redemption);
        EXPECT_DOUBLE_EQ(back.cc1, 0);

        data::Table floats;
        floats.open(c.folder.dataDir, kFloatTable);
        floats.appendRow([&](data::Table& row) { writeTillFloat(row, f); });
        EXPECT_EQ(floats.field("CASHIER").asString(), f.cashier);
        EXPECT_DOUBLE_EQ(floats.field("CASHFLOAT").asFloat(), f.cashFloat);
        const TillFloat fb = readTillFloat(floats);
        EXPECT_EQ(fb.coyCode, f.coyCode);
        EXPECT_EQ(fb.lane, f.lane);
        EXPECT_EQ(fb.cashier, f.cashier);
        EXPECT_DOUBLE_EQ(fb.cashFloat, f.cashFloat);
        EXPECT_DOUBLE_EQ(fb.cashIn, f.cashIn);
        EXPECT_EQ(fb.floatDate, f.floatDate);
        EXPECT_DOUBLE_EQ(fb.totSales, f.totSales);
        EXPECT_EQ(fb.deposited, f.deposited);
        EXPECT_DOUBLE_EQ(fb.tendered, f.tendered);
        EXPECT_DOUBLE_EQ(fb.cashOut, 0);
        EXPECT_EQ(fb.recNo, floats.recNo());
    }
}

// A SalesDet a read refuses: the counter starts no docket in it.  Its
// number is not taken and no header is written (a docket whose lines the
// table would refuse one by one); the message names the damage.
TEST(SaleRecords, ADocketIsNotStartedWhenItsLineTableIsDamaged)
{
    CounterLane lane;
    lane.insert(kStockControlTable, {{"COYCODE", 1}, {"LASTSLIPNO", 9.0}});
    fillLines(lane.dataDir);
    tearLines(lane.dataDir);
    lane.fakes.prompts.onLogon(typeCashier("101"));
    auto counter = lane.session();
    counter->FormActivate();
    EXPECT_FALSE(counter->docketOpen());
    bool named = false;
    for (const ShownMessage& m : lane.dialogs.messages())
        named = named || (m.message.text.contains("record 700 is not a row") && m.message.text.contains("SalesDet"));
    EXPECT_TRUE(named) << "no message names the damaged record";
    EXPECT_EQ(lastSlipNo(lane.dataDir), 9) << "a docket number was taken";
    EXPECT_EQ(lane.recordCount(kDocketHeaderTable), 0u) << "a header was written";
    EXPECT_EQ(lane.recordCount(kDocketLineTable), 1000u);
}

// A paid sale stored into a SalesDet that a fault damaged after its line
// went in (the next start of the lane carrying the journalled sale into
// the tables; storing it dates the line, which has no date yet): refused
// before the float is counted or the payment row written, the journal
// kept, so the sale is stored whole once the table is mended, never half.
TEST(SaleRecords, ASaleIsNotHalfStoredIntoADamagedLineTable)
{
    brindle::testing::JournalledSale sale;
    fillLines(sale.lane.dataDir);
    tearLines(sale.lane.dataDir);
    SaleRecords next(sale.lane.dataDir, 1);
    SaleJournal journal(sale.lane.programDir);
    try {
        completeInterruptedSale(next, journal);
        ADD_FAILURE() << "the sale was stored";
    } catch (const data::DataError& e) {
        EXPECT_NE(std::string(e.what()).find("record 700 is not a row"), std::string::npos) << e.what();
    }
    EXPECT_TRUE(QFile::exists(journal.path()));
    EXPECT_TRUE(FloatTotals::of(*tillFloatAt(next, sale.counter->floatRecNo())).sameAs(sale.stored.floatBefore))
        << "the float was counted";
    EXPECT_FALSE(hasPaymentRow(next, sale.slip));
    EXPECT_EQ(sale.lane.recordCount(kPaymentTable), 0u);
    EXPECT_TRUE(next.header(sale.slip)->saleType.isEmpty());
}
