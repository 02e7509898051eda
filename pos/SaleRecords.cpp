/*
 * Turns rows of the sale tables into records and back, and carries out one company's work on
 * docket numbers, headers, lines, payments and till floats. Records and rows are joined by column
 * lists: a list is walked with a visitor that picks the conversion from the field's type and takes
 * the column's position from a functor. SaleRecords reaches dockets and payments through tables
 * kept open in Kept, while the float calls and the header counts open a table of their own. A step
 * that writes several tables calls checkTablesBeforeWrite before its first write and flushSale
 * after its last. Positions handed out in turn fit only the list they were found with, so both
 * directions must walk the same one.
 */
#include "pos/SaleRecords.h"

#include "pos/CounterCommands.h"

#include "data/RowLog.h"
#include "data/Table.h"
#include "data/TextValues.h"
#include "platform/LaneIdentity.h"
#include "pos/ItemLookup.h"
#include "pos/KeptColumns.h"
#include "pos/Money.h"
#include "pos/OpenDockets.h"
#include "pos/SaleColumns.h"
#include "pos/SaleJournal.h"
#include "stock/StockControlCounter.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QSysInfo>

#include <sys/stat.h>

#include <array>
#include <bit>
#include <optional>

namespace brindle::pos {

using data::Table;

// The match is exact, with no trimming or change of case: "CASH OUT" stands for no item, "CASH OUT
// " does not. MISC is left out on purpose of the rule, since such a line is still treated as an
// item.
bool LineCode::standsForNoItem(const QString& matCode)
{
    return matCode == CashOut || matCode == Expense || matCode == Layby || matCode == Voucher;
}

QString lineOrderCode(const QString& itemLinkCode)
{
    // Blanks around the code are dropped before the comparison, so " KITCH " is carried as
    // "KITCH"; the comparison itself minds upper and lower case.
    const QString code = itemLinkCode.trimmed();
    if (code == OrderCode::Never || code == OrderCode::Kitchen)
        return code;
    return {};
}

QString lineSecondLanguageText(const QString& itemFdesc)
{
    return itemFdesc.left(25);
}

QString docketNumberText(double slipNo)
{
    return data::doubleText(slipNo);
}

// The order of the tests matters. A component answers with packItems whatever its price or count.
// A negative count comes next, before the price is looked at: -3 units at a price of -9.00 gives
// -3, where the last step would negate it to 3. Only a count of 0 or more takes its sign from the
// price: 2 units at -8.00 gives -2, and 2 units at 0.00 gives 2.
double lineStockUnits(double netPrice, double noItems, bool component, double packItems)
{
    if (component)
        return packItems;
    if (noItems < 0)
        return noItems;
    return netPrice < 0 ? -noItems : noItems;
}

QString docketKey(double slipNo, int coyCode)
{
    // A lane asks for its docket's key many times an entry: the last one
    // made is kept, for the same number (to the bit: -0 is written "-0")
    // and company.
    struct Last {
        uint64_t slipBits = 0;
        int coyCode = 0;
        QString key;
    };
    // One entry per thread, so no lock is needed. Asking in turn for two dockets makes the key
    // anew each time, which costs time but gives the same text.
    thread_local Last last;
    const uint64_t bits = std::bit_cast<uint64_t>(slipNo);
    // A null key means nothing has been made yet on this thread; without that test the zeroed
    // entry would answer for docket 0 of company 0 with a null text.
    if (last.key.isNull() || last.slipBits != bits || last.coyCode != coyCode)
        last = Last{bits, coyCode, docketNumberText(slipNo) + QLatin1Char('-') + QString::number(coyCode)};
    return last.key;
}

// Sale type, tendered amount and state stay at their defaults, which is how an open docket looks.
// As NETAMT is 0 too, InterruptedTest does not count the docket until a total is written to it.
DocketHeader DocketHeader::opened(int coyCode, double slipNo, const QString& cashier, const QDate& today)
{
    DocketHeader h;
    h.coyCode = coyCode;
    h.slipNo = slipNo;
    h.slipCoy = docketKey(slipNo, coyCode);
    h.slipDate = today;
    h.cashier = cashier;
    return h;
}

// Only the fields that tie the row to its docket and day are set; the amounts stay 0 and linkCode
// empty for the caller to fill.
PaymentRow PaymentRow::forDocket(int coyCode, double slipNo, const QDate& paid)
{
    PaymentRow p;
    p.coyCode = QString::number(coyCode);
    p.receiptNo = docketNumberText(slipNo);
    p.recDate = paid;
    return p;
}

namespace {

// Each record's columns are listed once (pos/SaleColumns.h); reading and
// writing walk the same list.  Columns the start-up upgrade adds are read as
// empty and written only where the table has them.  A column's position is
// looked up by its name (ByName), or taken in turn from the positions of the
// whole list found once for a table (InTurn), for many rows of one table.
struct ByName {
    const Table& t;
    int operator()(const char* name) const { return t.fieldIndex(QLatin1String(name)); }
};

// Ignores the name and hands out the next position, so it is right only when the walk visits the
// columns in the order they were found in. The counter starts at 0 and is never reset: each row
// needs a new InTurn. It is mutable because the visitors call it through const operators.
struct InTurn {
    const std::vector<int>& at;
    mutable size_t next = 0;
    int operator()(const char*) const { return at[next++]; }
};

// The overload is chosen by the type of the record's field, so changing a field's type also
// changes how its column is converted. A negative position means the table lacks the column: the
// field is then set to empty or 0, overwriting what the record held. Each overload asks for the
// position exactly once, which keeps functors that count in step.
template <typename Position>
struct ReaderAt {
    const Table& t;
    Position pos;
    void operator()(const char* n, QString& v) const { const int f = pos(n); v = f < 0 ? QString() : t.field(f).asString(); }
    void operator()(const char* n, double& v) const { const int f = pos(n); v = f < 0 ? 0.0 : t.field(f).asFloat(); }
    void operator()(const char* n, int& v) const { const int f = pos(n); v = f < 0 ? 0 : int(t.field(f).asInteger()); }
    void operator()(const char* n, qint64& v) const { const int f = pos(n); v = f < 0 ? 0 : t.field(f).asInteger(); }
    void operator()(const char* n, QDate& v) const { const int f = pos(n); v = f < 0 ? QDate() : t.field(f).asDate(); }
};

template <typename Position>
struct WriterAt {
    Table& t;
    Position pos;
    void operator()(const char* n, const QString& v) const { if (const int f = pos(n); f >= 0) t.field(f).setString(v); }
    void operator()(const char* n, double v) const { if (const int f = pos(n); f >= 0) t.field(f).setFloat(v); }
    void operator()(const char* n, int v) const { if (const int f = pos(n); f >= 0) t.field(f).setInteger(v); }
    // Nothing is written, yet the position is still asked for: a functor that hands positions out
    // in turn would otherwise give TRANCOUNT's place to the next column and shift all that follow.
    void operator()(const char* n, qint64) const { pos(n); }   // TRANCOUNT: numbered by the table
    void operator()(const char* n, const QDate& v) const { if (const int f = pos(n); f >= 0) t.field(f).setDate(v); }
};

struct ColumnReader : ReaderAt<ByName> {
    explicit ColumnReader(const Table& table) : ReaderAt<ByName>{table, ByName{table}} {}
};

struct ColumnWriter : WriterAt<ByName> {
    explicit ColumnWriter(Table& table) : WriterAt<ByName>{table, ByName{table}} {}
};

// The double parameter makes the float overload the one used, even when the caller passes a whole
// number such as 0.
void setNumber(Table& t, const char* name, double v)
{
    ColumnWriter{t}(name, v);
}

// Rounds to the nearest dollar with halves away from zero. The division cuts toward zero, so 50 is
// moved in the direction of the sign first: 12.50 is 1250 cents, 1300 / 100 = 13; 12.49 gives 1299
// / 100 = 12; -12.50 gives -1300 / 100 = -13.
qint64 wholeDollars(double amount)
{
    const qint64 c = Money::cents(amount);
    return (c < 0 ? c - 50 : c + 50) / 100;
}

} // namespace

namespace {

// The kept positions of each record's columns (pos/KeptColumns.h), one set
// per list and thread, shared by its reader and writer (both walk the list
// in one order).
std::vector<int>& keptHeaderColumns()
{
    // Each list needs a vector of its own: positions found for one record's columns mean nothing
    // for another's, and the walk takes them by order, not by name.
    thread_local std::vector<int> kept;
    return kept;
}

std::vector<int>& keptLineColumns()
{
    thread_local std::vector<int> kept;
    return kept;
}

std::vector<int>& keptPaymentColumns()
{
    thread_local std::vector<int> kept;
    return kept;
}

std::vector<int>& keptFloatColumns()
{
    thread_local std::vector<int> kept;
    return kept;
}

// The visitor and its functor are made anew for each row, so the walk starts at the first column
// again, while the vector of positions outlives the call.
template <typename Record, typename Columns>
void readKept(const Table& t, Record& r, std::vector<int>& kept, Columns columns)
{
    columns(r, ReaderAt<CheckedInTurn>{t, CheckedInTurn{t, kept}});
}

// Takes the same vector as readKept for the same record, so a read and a write on one thread share
// the positions. The row must already be in edit or append.
template <typename Record, typename Columns>
void writeKept(Table& t, const Record& r, std::vector<int>& kept, Columns columns)
{
    columns(r, WriterAt<CheckedInTurn>{t, CheckedInTurn{t, kept}});
}

} // namespace

DocketHeader readDocketHeader(const Table& t)
{
    DocketHeader h;
    readKept(t, h, keptHeaderColumns(), [](auto& r, auto&& c) { headerColumns(r, c); });
    return h;
}

// The scratch record exists only because the list can be walked over a record alone; its values
// are neither read nor set. Absent columns are pushed too, as a negative position, since leaving
// them out would shift the later ones.
DocketHeaderReader::DocketHeaderReader(const Table& t)
{
    DocketHeader scratch;
    headerColumns(scratch, [&](const char* name, auto&) { columns_.push_back(t.fieldIndex(QLatin1String(name))); });
}

// The table must have the same column layout as the one given to the constructor: the positions
// are used without looking at the names again.
DocketHeader DocketHeaderReader::read(const Table& t) const
{
    DocketHeader h;
    headerColumns(h, ReaderAt<InTurn>{t, InTurn{columns_}});
    return h;
}

void writeDocketHeader(Table& t, const DocketHeader& h)
{
    writeKept(t, h, keptHeaderColumns(), [](auto& r, auto&& c) { headerColumns(r, c); });
}

DocketLine readDocketLine(const Table& t)
{
    DocketLine l;
    readKept(t, l, keptLineColumns(), [](auto& r, auto&& c) { lineColumns(r, c); });
    return l;
}

// The cut is made here so that every line written through this function keeps to the 25
// characters, whoever filled the record. The record is copied only when its text was really
// shortened; the caller's own is left as it was.
void writeDocketLine(Table& t, const DocketLine& l)
{
    const auto write = [&](const DocketLine& line) {
        writeKept(t, line, keptLineColumns(), [](auto& r, auto&& c) { lineColumns(r, c); });
    };
    const QString cut = lineSecondLanguageText(l.fdesc);
    if (cut.size() == l.fdesc.size()) {
        write(l);
        return;
    }
    DocketLine stored = l;
    stored.fdesc = cut;
    write(stored);
}

PaymentRow readPaymentRow(const Table& t)
{
    PaymentRow p;
    readKept(t, p, keptPaymentColumns(), [](auto& r, auto&& c) { paymentColumns(r, c); });
    return p;
}

void writePaymentRow(Table& t, const PaymentRow& p)
{
    writeKept(t, p, keptPaymentColumns(), [](auto& r, auto&& c) { paymentColumns(r, c); });
    // PaymentRow has no field for BANKED, so the column is set by name after the walk. Every write
    // through here therefore puts it back to 0.
    ColumnWriter{t}("BANKED", 0);
}

TillFloat readTillFloat(const Table& t)
{
    TillFloat f;
    // The row number is not a column, so the list does not fill it. Callers such as
    // reuseOrOpenFloat need it to go back to the row after their walk has moved on.
    f.recNo = t.recNo();
    readKept(t, f, keptFloatColumns(), [](auto& r, auto&& c) { floatColumns(r, c); });
    return f;
}

void writeTillFloat(Table& t, const TillFloat& f)
{
    writeKept(t, f, keptFloatColumns(), [](auto& r, auto&& c) { floatColumns(r, c); });
}

// What an object keeps between calls. It is reached through a pointer, so const look-ups can still
// open a table, find positions or renew the write log's reader.
struct SaleRecords::Kept {
    explicit Kept(const QString& folder) : tables(folder) {}
    KeptTables tables;
    // Positions of the line's columns in the kept line table, found on its
    // first use (a table's columns cannot change while it is open).
    std::vector<int> lineColumns;
    // The line table file's write log, held while the lane looks at its
    // stamp: while a reader holds it, this machine's lanes log their
    // writes of the file.
    std::unique_ptr<data::RowLog::Reader> lineLog;
    // The line table's path as the file system takes it, made again only
    // when the table's path is another.
    QString linePath;
    // Null until the first stamp is taken, which is what makes lineTableStamp encode the path on
    // its first call.
    QByteArray lineFileName;
};

// Kept is built from the member dataFolder_, not from the parameter, which has been moved from by
// then. This relies on dataFolder_ being declared before kept_ in the class.
SaleRecords::SaleRecords(QString dataFolder, int coyCode)
    : dataFolder_(std::move(dataFolder)), coyCode_(coyCode), kept_(std::make_unique<Kept>(dataFolder_))
{
}

// Defined here, where Kept is a complete type, as the unique_ptr needs to delete it. A moved-from
// object has no Kept left, so its table calls must not be used until it is assigned again.
SaleRecords::~SaleRecords() = default;
SaleRecords::SaleRecords(SaleRecords&&) noexcept = default;
SaleRecords& SaleRecords::operator=(SaleRecords&&) noexcept = default;

Table& SaleRecords::table(const QString& name, const QString& tag) const
{
    return kept_->tables.get(name, tag, KeptTables::Use::LookUp);
}

void SaleRecords::flushSale()
{
    Table::flushTogether({&table(kDocketLineTable), &table(kFloatTable), &table(kPaymentTable),
                          &table(kDocketHeaderTable)});
}

// Stops at the first table that throws, so the caller has to name all the tables of the step and
// call this before writing to any of them.
void SaleRecords::checkTablesBeforeWrite(const QStringList& tables)
{
    for (const QString& name : tables)
        table(name).checkBeforeWrite();
}

// A company without a stock-control row counts from 0 and is shown 1; a LASTSLIPNO of 1233 shows
// 1234. Nothing is reserved: another lane may take the number first, so a docket must be started
// with takeDocketNumber.
double SaleRecords::provisionalDocketNumber() const
{
    Table& control = table(kStockControlTable);
    const bool found = control.locate({QStringLiteral("COYCODE")}, {coyCode_});
    return (found ? control.field("LASTSLIPNO").asFloat() : 0.0) + 1;
}

double SaleRecords::takeDocketNumber()
{
    return stock::raiseStockControlCounter(table(kStockControlTable), coyCode_, stock::StockCounter::LastSlipNo);
}

void SaleRecords::appendHeader(const DocketHeader& header)
{
    table(kDocketHeaderTable).appendRow([&](Table& row) { writeDocketHeader(row, header); });
}

// The key is made with this object's company, so a docket of the same number in another company is
// not found; headerByKey is the way to reach that one.
std::optional<DocketHeader> SaleRecords::header(double slipNo) const
{
    return headerByKey(docketKey(slipNo, coyCode_));
}

std::optional<DocketHeader> SaleRecords::headerByKey(const QString& key) const
{
    Table& t = table(kDocketHeaderTable, QStringLiteral("SLIPCOY"));
    if (!t.seek({key}))
        return std::nullopt;
    return readDocketHeader(t);
}

bool SaleRecords::setHeaderTotal(double slipNo, double netAmt, double gstAmt)
{
    Table& t = table(kDocketHeaderTable, QStringLiteral("SLIPCOY"));
    if (!t.seek({docketKey(slipNo, coyCode_)}))
        return false;
    // The two positions are kept between calls on a thread, and find is given the row each time. A
    // negative position skips that amount alone, and the call still returns true.
    thread_local KeptColumn net("NETAMT");
    thread_local KeptColumn gst("GSTAMT");
    t.editRow([&](Table& row) {
        if (const int f = net.find(row); f >= 0)
            row.field(f).setFloat(netAmt);
        if (const int f = gst.find(row); f >= 0)
            row.field(f).setFloat(gstAmt);
    });
    return true;
}

// The lines are looked at first, so a docket with lines keeps its header even when they add up to
// 0.00. A missing header and a total other than 0 both give false, and the caller cannot tell the
// two apart.
bool SaleRecords::deleteHeaderIfEmpty(double slipNo)
{
    if (!lines(slipNo).empty())
        return false;
    Table& t = table(kDocketHeaderTable, QStringLiteral("SLIPCOY"));
    if (!t.seek({docketKey(slipNo, coyCode_)}) || t.field("NETAMT").asFloat() != 0)
        return false;
    t.deleteRecord();
    return true;
}

namespace {

// An empty vector means not looked up yet. It is filled once, in list order, and later calls
// return it without touching the table, so one vector must be used for the line table only.
const std::vector<int>& lineColumnsOf(const Table& t, std::vector<int>& kept)
{
    if (kept.empty()) {
        DocketLine scratch;
        lineColumns(scratch, [&](const char* name, auto&) { kept.push_back(t.fieldIndex(QLatin1String(name))); });
    }
    return kept;
}

} // namespace

std::vector<DocketLine> SaleRecords::lines(double slipNo) const
{
    std::vector<DocketLine> out;
    Table& t = table(kDocketLineTable);
    const std::vector<int>& at = lineColumnsOf(t, kept_->lineColumns);
    t.forEachEqual(QStringLiteral("SLIPCOY"), docketKey(slipNo, coyCode_), [&](const Table& row) {
        DocketLine& l = out.emplace_back();
        // A new InTurn for each row starts again at the first column; one shared by all rows would
        // run past the end of the positions at the second row.
        lineColumns(l, ReaderAt<InTurn>{row, InTurn{at}});
    });
    return out;
}

// Gives nullopt when the file cannot be looked at or the table has no mark or count to tell; a
// caller must then take the lines as possibly changed. The order of the steps is part of the
// result: a write that comes between them must show up in a later stamp and not be hidden by this
// one.
std::optional<LineTableStamp> SaleRecords::lineTableStamp() const
{
    const Table& t = table(kDocketLineTable);
    if (const QString filePath = t.filePath(); filePath != kept_->linePath || kept_->lineFileName.isNull()) {
        kept_->lineFileName = QFile::encodeName(filePath);
        kept_->linePath = filePath;
    }
    const QByteArray& path = kept_->lineFileName;
    struct stat st {};
    std::unique_ptr<data::RowLog::Reader>& log = kept_->lineLog;
    // The log is opened by the file's device and inode, so the first call has to ask for these
    // before anything else. The times of this first look are not used: the file is asked again
    // below.
    if (!log) {
        if (::stat(path.constData(), &st) != 0)
            return std::nullopt;
        log = std::make_unique<data::RowLog::Reader>(uint64_t(st.st_dev), uint64_t(st.st_ino));
    }
    LineTableStamp s;
    // The log's entries first, then the mark before the count, then the
    // file's times: the lines are read after all of them.
    s.logNext = log->next();
    const std::optional<uint32_t> mark = t.changeMark();
    const std::optional<uint32_t> count = t.headerCount();
    if (!mark || !count || ::stat(path.constData(), &st) != 0)
        return std::nullopt;
    s.mark = *mark;
    s.count = *count;
    s.device = uint64_t(st.st_dev);
    s.inode = uint64_t(st.st_ino);
    // Seconds and nanoseconds are joined into one number, so two writes within the same second can
    // still be told apart: 5 s and 20 ns become 5,000,000,020.
    s.modifiedNs = int64_t(st.st_mtim.tv_sec) * 1'000'000'000 + st.st_mtim.tv_nsec;
    s.changedNs = int64_t(st.st_ctim.tv_sec) * 1'000'000'000 + st.st_ctim.tv_nsec;
    // The reader still held belongs to the file that was there before, so its entries cannot vouch
    // for the new one. The stamp goes back with vouched false.
    if (log->device() != s.device || log->inode() != s.inode) {
        // Another file at the path (the table restored or rebuilt): its log.
        log = std::make_unique<data::RowLog::Reader>(s.device, s.inode);
        return s;
    }
    // Both times must match those the last logged write left. A write that was not logged moves
    // the file's times away from them, and a log with no such entry gives no stamp to compare;
    // either way vouched stays false.
    const std::optional<data::RowLog::Stamp> left = log->leftBy(s.logNext);
    s.vouched = left && *left == data::RowLog::Stamp{s.modifiedNs, s.changedNs};
    return s;
}

// Both stamps and the log held now must speak of the same file, or the entry numbers of one log
// would be looked up in another. Any doubt gives false, which sends the caller back to reading the
// lines.
bool SaleRecords::lineTableMovedByLanesAlone(const LineTableStamp& from, const LineTableStamp& to) const
{
    const std::unique_ptr<data::RowLog::Reader>& log = kept_->lineLog;
    if (!log || from.device != to.device || from.inode != to.inode || log->device() != to.device
        || log->inode() != to.inode)
        return false;
    return log->rowsSince(from.logNext, to.logNext, {from.modifiedNs, from.changedNs}, {to.modifiedNs, to.changedNs})
        .has_value();
}

DocketLine SaleRecords::appendLine(const DocketLine& line)
{
    Table& t = table(kDocketLineTable);
    t.appendRow([&](Table& row) { writeDocketLine(row, line); });
    // Read back from the row just appended, on which the table still stands. The copy thus carries
    // the TRANCOUNT the table gave and the shortened fdesc, which the caller's record lacks.
    DocketLine stored;
    lineColumns(stored, ReaderAt<InTurn>{t, InTurn{lineColumnsOf(t, kept_->lineColumns)}});
    return stored;
}

int SaleRecords::dateLines(double slipNo, const QDate& day)
{
    Table& t = table(kDocketLineTable);
    // The row numbers are collected first and the rows edited afterwards, so that no edit moves
    // the table while it is still walking the docket's rows. Lines that already carry the day are
    // not written at all.
    std::vector<uint32_t> other;
    t.forEachEqual(QStringLiteral("SLIPCOY"), docketKey(slipNo, coyCode_), [&](const Table& row) {
        if (row.field(QStringLiteral("SALEDATE")).asDate() != day)
            other.push_back(row.recNo());
    });
    for (const uint32_t recNo : other) {
        t.goTo(recNo);
        t.editRow([&](Table& row) { row.field(QStringLiteral("SALEDATE")).setDate(day); });
    }
    return int(other.size());
}

void SaleRecords::appendPayment(const PaymentRow& payment)
{
    table(kPaymentTable).appendRow([&](Table& row) { writePaymentRow(row, payment); });
}

// "@" and 24 characters make at most 25, the same limit the former mark keeps to (16 + 1 + 8).
QString floatLaneMark(const QString& programDir)
{
    return QLatin1Char('@') + platform::LaneIdentity::of(programDir).left(24);
}

// The hash takes the whole machine name, though only 16 characters of it are shown, so names that
// differ later on still give different marks. The recipe must stay as it is: rows already in the
// table are recognised only by making the same text again.
QString formerFloatLaneMark(const QString& programDir)
{
    const QString host = QSysInfo::machineHostName();
    const QByteArray id = (host + QLatin1Char('\n') + QFileInfo(programDir).absoluteFilePath()).toUtf8();
    const QByteArray hash = QCryptographicHash::hash(id, QCryptographicHash::Sha1).toHex().left(8);
    return host.left(16) + QLatin1Char(':') + QString::fromLatin1(hash);
}

bool FloatLane::owns(const QString& linkCode) const
{
    const QString code = linkCode.trimmed();
    // Both sides are trimmed, so blanks around a stored code do not matter. The test for an empty
    // former mark is needed because a row with a blank LINKCODE would otherwise match it and be
    // taken for the lane's.
    return code == mark.trimmed() || (!former.isEmpty() && code == former.trimmed());
}

FloatLane floatLaneOf(const QString& programDir)
{
    return FloatLane(floatLaneMark(programDir), formerFloatLaneMark(programDir));
}

QString laneDisplayName(const QString& programDir)
{
    return QSysInfo::machineHostName() + QStringLiteral(" (") + programDir + QLatin1Char(')');
}

namespace {

// Any DEPOSITED other than 1 counts as not yet deposited.
bool isTodaysOpenFloat(const Table& t, int coyCode, const QDate& today)
{
    return t.field("COYCODE").asInteger() == coyCode && t.field("FLOATDATE").asDate() == today
           && t.field("DEPOSITED").asInteger() != 1;
}

// Today's last undeposited row of the company; of the lane only, when
// given: its last by its mark, else (the lane's first start after an
// upgrade) its last by the name an earlier build wrote, which a till of the
// same name still on that build writes too.
std::optional<TillFloat> lastFloatOf(Table& t, int coyCode, const QDate& today,
                                     const FloatLane* lane = nullptr)
{
    std::optional<TillFloat> current;
    std::optional<TillFloat> byName;
    // The walk runs to the end and later rows overwrite earlier finds, so the last match wins. If
    // rows 4 and 9 carry the lane's mark and row 12 its former name, row 9 is returned: byName
    // counts only when no row has the mark. Without a lane every open row of today goes into
    // current.
    for (t.first(); !t.eof(); t.next()) {
        if (!isTodaysOpenFloat(t, coyCode, today))
            continue;
        const QString code = t.field("LINKCODE").asString();
        if (!lane || code.trimmed() == lane->mark.trimmed())
            current = readTillFloat(t);
        else if (lane->owns(code))
            byName = readTillFloat(t);
    }
    return current ? current : byName;
}

// The till starts out holding its float, so both amounts get the same value; the running totals
// stay 0.
TillFloat newFloat(int coyCode, const QString& cashier, double floatAmt, const QDate& today, const FloatLane& lane)
{
    TillFloat f;
    f.coyCode = coyCode;
    f.lane = lane.mark;
    f.cashier = cashier;
    f.cashFloat = floatAmt;
    f.totInTill = floatAmt;
    f.floatDate = today;
    return f;
}

} // namespace

std::optional<TillFloat> SaleRecords::currentFloat(const QDate& today) const
{
    Table t;
    t.open(dataFolder_, kFloatTable);
    return lastFloatOf(t, coyCode_, today);
}

TillFloat SaleRecords::openFloat(const QString& cashier, double floatAmt, const QDate& today, const FloatLane& lane)
{
    Table t;
    t.open(dataFolder_, kFloatTable);
    TillFloat f = newFloat(coyCode_, cashier, floatAmt, today, lane);
    t.appendRow([&](Table& row) { writeTillFloat(row, f); });
    // Known only after the append; the caller keeps it for payingFloat and closeFloat.
    f.recNo = t.recNo();
    return f;
}

TillFloat SaleRecords::reuseOrOpenFloat(const QString& cashier, double floatAmt, const QDate& today,
                                        const FloatLane& lane)
{
    Table t;
    t.open(dataFolder_, kFloatTable);
    std::optional<TillFloat> current = lastFloatOf(t, coyCode_, today, &lane);
    if (!current)
        return openFloat(cashier, floatAmt, today, lane);
    t.goTo(current->recNo);
    // Only these three columns change. The running totals go on from where they stood, and
    // LINKCODE stays too, so a row found by the former name keeps that name.
    t.editRow([&](Table& row) {
        // Another lane cannot have taken the row meanwhile: only this lane
        // writes rows with its mark.
        ColumnWriter w{row};
        w("CASHIER", cashier);
        w("CASHFLOAT", floatAmt);
        w("COYCODE", coyCode_);
    });
    return readTillFloat(t);
}

TillFloat SaleRecords::payingFloat(uint32_t recNo, const QDate& today, const FloatLane& lane)
{
    Table t;
    t.open(dataFolder_, kFloatTable);
    // Row numbers start at 1, and 0 means the record was never read from or written to the table.
    // Both ends are checked before goTo, so that a table made shorter since logon gives an error
    // that names the cause.
    if (recNo == 0 || recNo > t.recordCount())
        throw data::DataError("JXFloat: the till float row of this logon is missing");
    t.goTo(recNo);
    if (t.isDeleted())
        throw data::DataError("JXFloat: the till float row of this logon was deleted");
    // Read before the search below, which moves through the table: the logon's cashier and float
    // are needed again if a new row has to be opened.
    const TillFloat logon = readTillFloat(t);
    if (isTodaysOpenFloat(t, coyCode_, today))
        return logon;
    // Looked for before opening a new row, so that the second sale after midnight finds the row
    // the first one opened. Without this each such sale would add a row.
    if (std::optional<TillFloat> current = lastFloatOf(t, coyCode_, today, &lane))
        return *current;
    return openFloat(logon.cashier, logon.cashFloat, today, lane);
}

void SaleRecords::closeFloat(uint32_t recNo, const FloatLane& lane)
{
    Table t;
    t.open(dataFolder_, kFloatTable);
    if (recNo == 0 || recNo > t.recordCount())
        return;
    t.goTo(recNo);
    // The row number may point to another lane's row once the table has been renumbered, so the
    // mark is checked before anything is changed or deleted.
    if (t.isDeleted() || !lane.owns(t.field("LINKCODE").asString()))
        return;
    // Sales and refunds are tested apart, not as a sum, so a till with either one keeps its row. A
    // logon that took 85.00 keeps its totals with the float set to 0; one that sold nothing leaves
    // no row.
    if (t.field("TOTSALES").asFloat() != 0 || t.field("TOTREFUNDS").asFloat() != 0)
        t.editRow([](Table& row) { setNumber(row, "CASHFLOAT", 0); });
    else
        t.deleteRecord();
}

namespace {

// Counts the company's dockets that pass each test, in one read of the
// headers through column positions found once for the whole table.
template <typename... Tests>
std::array<int, sizeof...(Tests)> countHeaders(const QString& dataFolder, int coyCode, const Tests&... tests)
{
    Table t;
    t.open(dataFolder, kDocketHeaderTable);
    const DocketHeaderReader reader(t);
    std::array<int, sizeof...(Tests)> counts{};
    for (t.first(); !t.eof(); t.next()) {
        const DocketHeader h = reader.read(t);
        if (h.coyCode != coyCode)
            continue;
        size_t i = 0;
        ((counts[i++] += tests(h) ? 1 : 0), ...);
    }
    return counts;
}

// The test of an interrupted docket (SaleRecords::interruptedDockets), with
// what it asks of the other lanes read once.
class InterruptedTest {
public:
    InterruptedTest(const QString& dataFolder, int coyCode, const OpenDockets* mine)
    {
        // A docket another lane has open is being rung up, not interrupted.
        if (!mine)
            probe_.emplace(dataFolder);
        // Points either to the caller's marks, which must outlive this object, or to probe_ inside
        // it. A copy would still point into the object it was made from, which is why copying is
        // deleted.
        open_ = mine ? mine : &*probe_;
        // A docket paid on a lane that stopped waits to be stored from its
        // journal (pos/SaleJournal.h): paid, not interrupted.  While the
        // marks cannot be read, no docket is known to be free.
        for (const WaitingDocket& d : paidDocketsWaiting(dataFolder)) {
            if (d.coyCode == coyCode)
                paid_.insert(d.slipNo);
        }
    }
    InterruptedTest(const InterruptedTest&) = delete;
    InterruptedTest& operator=(const InterruptedTest&) = delete;

    // The header's own fields are tested first, so the other lanes' marks are asked only for
    // dockets that could be interrupted. Only a clear No counts: if the answer is anything else,
    // the docket is left out.
    bool operator()(const DocketHeader& h) const
    {
        return h.linkCode != DocketState::Held && h.saleType.isEmpty() && h.netAmt != 0 && h.tendered == 0
               && !paid_.contains(h.slipNo) && open_->openElsewhere(h.slipNo, h.coyCode) == OpenDockets::Answer::No;
    }

private:
    std::optional<OpenDockets> probe_;
    const OpenDockets* open_ = nullptr;
    QSet<double> paid_;
};

} // namespace

int SaleRecords::interruptedDockets(const OpenDockets* mine) const
{
    return countHeaders(dataFolder_, coyCode_, InterruptedTest(dataFolder_, coyCode_, mine))[0];
}

LogonDockets SaleRecords::logonDockets(const OpenDockets* mine) const
{
    // The part-paid test may read a docket's lines during the walk. It does so through the kept
    // line table, so the header table being walked keeps its place.
    const auto [interrupted, partPaid] =
        countHeaders(dataFolder_, coyCode_, InterruptedTest(dataFolder_, coyCode_, mine), partPaidTest());
    return {interrupted, partPaid};
}

// The cash handed out is taken off the total, leaving the goods, and both sides are rounded to
// whole dollars. With a total of 50.00 and 20.00 cash-out the goods are 30.00: 20.00 paid for them
// is part-paid (30 > 20), while 29.60 is not, as it rounds to 30 as well.
bool isPartPaidEftpos(const DocketHeader& h, qint64 lineCashOutCents)
{
    return h.linkCode != DocketState::Held && h.saleType == SaleType::Eftpos && h.netAmt != 0 && h.tendered != 0
           && wholeDollars(h.netAmt - Money::dollars(lineCashOutCents))
                  > wholeDollars(Money::dollars(paidForGoodsCents(h)));
}

bool isPartPaidEftpos(const DocketHeader& h)
{
    return isPartPaidEftpos(h, Money::cents(h.cashOut));
}

// The returned function holds this object's address, so it must not be kept beyond the object's
// life or used after the object is moved.
std::function<bool(const DocketHeader&)> SaleRecords::partPaidTest() const
{
    return [this](const DocketHeader& h) { return isPartPaidEftpos(h, lineCashOutOf(h)); };
}

qint64 SaleRecords::lineCashOutOf(const DocketHeader& h) const
{
    return Money::cents(h.cashOut) == 0 ? 0 : lineCashOutCents(lines(h.slipNo));
}

bool paidWithCashRounding(const DocketHeader& h)
{
    // Cash must have been taken, since only cash is rounded. A total of 20.03 with 20.00 tendered
    // leaves 3 cents, which round to 0: paid. With 19.80 tendered, 23 cents are left and round to
    // 20, so the docket is not settled.
    return Money::cents(h.cashIn) != 0 && Money::roundTo10(Money::cents(h.netAmt) - Money::cents(h.tendered)) == 0;
}

int SaleRecords::partPaidEftposDockets() const
{
    return countHeaders(dataFolder_, coyCode_, partPaidTest())[0];
}

} // namespace brindle::pos
