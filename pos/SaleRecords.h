#pragma once
// The records of a sale: the docket header (CshSales.dbf), the docket lines
// (SalesDet.dbf), the payment row (Receipt.dbf), the till float of a cashier
// logon (JXFloat.dbf) and the docket counter LASTSLIPNO of the
// stock-control record (StkCntrl.DBF), with the key texts and code values
// they carry.
//
//   SaleRecords records(dataFolder, coyCode);
//   double slip = records.takeDocketNumber();          // locked raise by one
//   records.appendHeader(DocketHeader::opened(coyCode, slip, "100", today));
//   for (const DocketLine& line : records.lines(slip)) ...
//
// Keys.  A docket is keyed by SLIPCOY: the docket number as its shortest
// decimal text, "-" and the company number ("1234-1").  Its payment row
// carries RECEIPTNO = the number as text and COYCODE = the company as text.
//
// Docket numbers.  Every lane raises the company's LASTSLIPNO by one through
// the stock-control record's counter step (stock/StockControlCounter.h, the
// same step that numbers supplier orders), so two lanes starting dockets at
// the same moment never get the same number.  Numbers are never reused; a
// docket held, voided or deleted keeps its number.
//
// The docket header, line, payment and stock-control tables are opened
// shared on their first use and kept open for the life of the object, as the
// sale screen keeps its tables for a shift (KeptTables, data/KeptTables.h):
// every look-up goes through an index or reads the table's count again, so
// rows other lanes wrote are always seen.  The lines of a docket are read
// with one index look-up and one locked read per run of neighbouring rows.
// The till float calls open the float table for each call.  Every failure
// throws data::DataError naming the table, with nothing half written: an
// append that fails is cancelled.
#include <QDate>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <memory>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

namespace brindle::data {
class Table;
}

namespace brindle::pos {

class OpenDockets;

inline const QString kDocketHeaderTable = QStringLiteral("CshSales.dbf");
inline const QString kDocketLineTable = QStringLiteral("SalesDet.dbf");
inline const QString kPaymentTable = QStringLiteral("Receipt.dbf");
inline const QString kFloatTable = QStringLiteral("JXFloat.dbf");
inline const QString kStockControlTable = QStringLiteral("StkCntrl.DBF");

// Special item codes of docket lines (MATCODE).  The first four stand in
// place of an item: no item row is read or changed for them.
namespace LineCode {
inline const QString CashOut = QStringLiteral("CASH OUT");
inline const QString Expense = QStringLiteral("EXPENSE");   // pay-out
inline const QString Layby = QStringLiteral("LAYBY");
inline const QString Voucher = QStringLiteral("VOUCHER");   // docket discount or surcharge
inline const QString Misc = QStringLiteral("MISC");         // miscellaneous button item, one line per press
// True for the four codes that stand for no item.
bool standsForNoItem(const QString& matCode);
} // namespace LineCode

// Order-docket codes of a line (LINKCODE).
namespace OrderCode {
inline const QString Never = QStringLiteral("NO");       // never on an order docket
inline const QString Kitchen = QStringLiteral("KITCH");  // on the kitchen order docket
} // namespace OrderCode

// The line's order-docket code from the item's LINKCODE: "NO" and "KITCH"
// are carried, every other value ("SC", "KITCH2", blank…) gives empty.
QString lineOrderCode(const QString& itemLinkCode);
// A line keeps the first 25 characters of the item's second-language text.
QString lineSecondLanguageText(const QString& itemFdesc);

// Line texts (SALEDESC) of the special lines.
namespace LineText {
inline const QString CashOut = QStringLiteral("Cash out.");
inline const QString Layby = QStringLiteral("Lay by payment.");
} // namespace LineText

// Docket header states (LINKCODE of CshSales).
namespace DocketState {
inline const QString Held = QStringLiteral("HOLD");
inline const QString AwaitingSignature = QStringLiteral("SIG");
} // namespace DocketState

// SALETYPE values the sale screen writes; empty while a docket is open.
namespace SaleType {
inline const QString Cash = QStringLiteral("CASH");
inline const QString Eftpos = QStringLiteral("EFTPOS");
inline const QString CreditCard = QStringLiteral("CREDITCARD");
inline const QString CashEftpos = QStringLiteral("Cash/EFTPOS");
inline const QString Refund = QStringLiteral("Refund");
inline const QString Payout = QStringLiteral("Payout");
inline const QString Free = QStringLiteral("FREE");
} // namespace SaleType

// Tender codes handed to the tender screens.
namespace TenderCode {
inline const QString Cash = QStringLiteral("CASH");
inline const QString Eftpos = QStringLiteral("EFTPOS");
inline const QString CashEftpos = QStringLiteral("CASHEFTPOS");
inline const QString CreditCard = QStringLiteral("CC");
} // namespace TenderCode

// The docket number as its shortest decimal text: 1234, not 1234.0.
QString docketNumberText(double slipNo);
// SLIPCOY: "1234-1".
QString docketKey(double slipNo, int coyCode);

// One row of CshSales.dbf.
struct DocketHeader {
    int coyCode = 0;        // COYCODE
    QString linkCode;       // LINKCODE: DocketState or empty
    double slipNo = 0;      // SLIPNO
    QString slipCoy;        // SLIPCOY
    QDate slipDate;         // SLIPDATE
    double netAmt = 0;      // NETAMT, GST-inclusive total
    double gstAmt = 0;      // GSTAMT
    QString cliCode;        // CLICODE
    QString saleType;       // SALETYPE
    double tendered = 0;    // TENDERED
    double change = 0;      // CHANGE
    QString cashier;        // CASHIER: user number
    double cashOut = 0;     // CASHOUT
    double cashIn = 0;      // CASHIN
    int banked = 0;         // BANKED
    QString customer;       // CUSTOMER
    QString timeStr;        // TIMESTR
    QString dateStr;        // DATESTR

    // A new docket's header: its key, today, NETAMT 0, BANKED 0.
    static DocketHeader opened(int coyCode, double slipNo, const QString& cashier, const QDate& today);
};

// One row of SalesDet.dbf.
struct DocketLine {
    int coyCode = 0;        // COYCODE
    QString linkCode;       // LINKCODE: OrderCode or empty
    QString slipCoy;        // SLIPCOY
    int slipNo = 0;         // SLIPNO
    QString matCode;        // MATCODE: item code or LineCode
    QString saleDesc;       // SALEDESC
    double netPrice = 0;    // NETPRICE
    double gstAmt = 0;      // GSTAMT
    double noItems = 0;     // NOITEMS
    QDate saleDate;         // SALEDATE
    QString cliCode;        // CLICODE
    double cashOut = 0;     // CASHOUT
    double unitPrice = 0;   // UNITPRICE
    double discount = 0;    // DISCOUNT
    QString timeStr;        // TIMESTR
    qint64 tranCount = 0;   // TRANCOUNT: given by the table on append
    QString packId;         // PACKID
    double packItems = 0;   // PACKITEMS
    QString fdesc;          // fdesc, at most 25 characters
    QString lineRecpt;      // linerecpt
    QString prnGrp;         // prngrp
    // What the line's entry was priced from, kept as entered: the docket's
    // pricing (pos/DocketPricing.h) reads these, never the line's text, the
    // session's flags or the date.  A row of an older build (or another
    // program's) has DISCKIND empty: the counter reads its amounts as what
    // was entered for it, and writes these fields so, the first time it
    // reads the docket's lines (LinePosting::currentLines).
    double dayPrice = 0;    // DAYPRICE: the item's unit price on the day of entry, its special,
                            // group sale or store-wide sale applied
    double salePerc = 0;    // SALEPERC: the special's or group sale's percentage that day
    double typedPrice = 0;  // TYPEDPRICE: a unit price typed over it, when PRICETYPED is 1
    int priceTyped = 0;     // PRICETYPED
    QString discKind;       // DISCKIND: what DISCOUNT is: LineDiscountKind
    QString discPrior;      // DISCPRIOR: the discounts "Item disc" gave the line before DISCOUNT,
                            // in the order given, as lineDiscountsText writes them (pos/DocketPricing.h)
    int taxExempt = 0;      // TAXEXEMPT: 1 entered tax exempt (charged less its GST, carrying
                            // none); 2 by a touch button (a plain item charged in full)
    double listPrice = 0;   // LISTPRICE: the item's list price (MATPRICE) the entry showed, which
                            // a price-break line's units below its first break are charged;
                            // 0 on a row of an older build (the item's list price as it stands)
    QString priceRow;       // PRICEROW: the item's set or break prices the entry was charged from
                            // (priceRowText, pos/DocketPricing.h); empty when it had none, and on a
                            // row of an older build (the item's price-table row as it stands)
};

// DISCKIND of a docket line: the kind of its DISCOUNT ("Item disc" on an
// item's line; the docket discount or surcharge on a VOUCHER line).
namespace LineDiscountKind {
inline const QString Percent = QStringLiteral("%");
inline const QString Dollar = QStringLiteral("$");
inline const QString Surcharge = QStringLiteral("+");
} // namespace LineDiscountKind

// The units a docket line moved its item's stock counters by (ITEMSOLD up,
// NOITEMS down): the one quantity rule of the counter's void and of every
// report that counts items sold.
//  - A package's component (PACKID set): its PACKITEMS, the units its
//    packages took, less those a refund of the package gave back (a
//    component of packages sold and returned on one docket holds 0).
//  - A line of a negative quantity (a negative quantity keyed in sale mode,
//    a return at 0.00, or a line of an older docket whose refund outgrew
//    the sale it joined): its NOITEMS as they stand.
//  - Any other line: NOITEMS, taken off when NETPRICE is negative (a refund
//    line); a free line (NETPRICE 0) counts up.
double lineStockUnits(double netPrice, double noItems, bool component, double packItems);
inline double lineStockUnits(const DocketLine& l)
{
    return lineStockUnits(l.netPrice, l.noItems, !l.packId.trimmed().isEmpty(), l.packItems);
}
// A line that took goods back: a refund line (a negative amount over a
// positive count), a line of a negative count keyed in sale mode, or a
// return at 0.00, which is written with a negative count so that every
// reader of lineStockUnits tells it from a sale.
inline bool lineIsReturn(const DocketLine& l)
{
    return l.netPrice < 0 || l.noItems < 0;
}

// One row of Receipt.dbf.
struct PaymentRow {
    // LINKCODE: the tag of the stored sale that wrote the row (paymentTag,
    // pos/SaleJournal.h), so a sale stored again knows its own row from
    // another payment of the docket; empty on rows of the builds before.
    // Nothing else reads the column.
    QString linkCode;
    QString coyCode;        // COYCODE, the company as text
    double cash = 0;        // CASH
    double eftpos = 0;      // EFTPOS
    double cashOut = 0;     // CASHOUT
    double coupon = 0;      // COUPON
    QString receiptNo;      // RECEIPTNO, the docket number as text
    QDate recDate;          // RECDATE
    double cc1 = 0, cc2 = 0, cc3 = 0;            // CC1 CC2 CC3
    QString cc1Name, cc2Name, cc3Name;           // CC1NAME CC2NAME CC3NAME
    double cheque = 0, travCheque = 0, invoice = 0;  // CHEQUE TRAVCHEQUE INVOICE
    double credNote = 0;    // CREDNOTE
    double redemption = 0;  // REDEMPTION

    // The row of a docket: RECEIPTNO and COYCODE as texts.
    static PaymentRow forDocket(int coyCode, double slipNo, const QDate& paid);
};

// One row of JXFloat.dbf: the till of one cashier logon.
struct TillFloat {
    uint32_t recNo = 0;     // where it is, once read
    int coyCode = 0;        // COYCODE
    QString lane;           // LINKCODE: the lane that opened the row (floatLaneMark)
    QString cashier;        // CASHIER
    double cashFloat = 0;   // CASHFLOAT
    double cashIn = 0;      // CASHIN
    double cashOut = 0;     // CASHOUT
    QDate floatDate;        // FLOATDATE
    double totSales = 0;    // TOTSALES
    double totRefunds = 0;  // TOTREFUNDS
    double totInTill = 0;   // TOTINTILL
    int deposited = 0;      // DEPOSITED
    double change = 0;      // CHANGE
    double tendered = 0;    // TENDERED
};

DocketHeader readDocketHeader(const data::Table& t);
// Reads headers from one open table with the positions of its columns
// looked up once: for walks over many rows.
class DocketHeaderReader {
public:
    explicit DocketHeaderReader(const data::Table& t);
    DocketHeader read(const data::Table& t) const;

private:
    std::vector<int> columns_;   // in the order of the record's columns; -1: absent
};
DocketLine readDocketLine(const data::Table& t);
PaymentRow readPaymentRow(const data::Table& t);
TillFloat readTillFloat(const data::Table& t);
// Write every column of the record into a row in edit or append (TRANCOUNT
// is left to the table).
void writeDocketHeader(data::Table& t, const DocketHeader& h);
void writeDocketLine(data::Table& t, const DocketLine& l);
void writePaymentRow(data::Table& t, const PaymentRow& p);
void writeTillFloat(data::Table& t, const TillFloat& f);

// The mark a lane writes into LINKCODE of the float rows it opens: "@" and
// the first 24 digits of the lane's identity (platform/LaneIdentity.h), so
// two lanes of one host name and one folder path -- tills installed from
// one image -- never share a row.  The same lane gets the same mark at
// every start, under any host name.
QString floatLaneMark(const QString& programDir);
// The mark builds before wrote instead, the lane's name: the machine's name
// (at most 16 characters), ":" and 8 hexadecimal digits of a hash of that
// name and the lane's program folder.  A lane of another machine with the
// same name has the same one.
QString formerFloatLaneMark(const QString& programDir);
// The float rows a lane takes for its own: those with its mark, and those
// an earlier build of it opened (which carry its name alone, the only mark
// that build had).
struct FloatLane {
    QString mark;     // written into the rows the lane opens
    QString former;   // a row that carries it is the lane's too (empty: none)
    FloatLane(const QString& mark) : mark(mark) {}   // NOLINT: a mark alone names the lane
    FloatLane(const char* mark) : mark(QString::fromUtf8(mark)) {}   // NOLINT
    FloatLane(QString mark, QString former) : mark(std::move(mark)), former(std::move(former)) {}
    bool owns(const QString& linkCode) const;
};
// The float lane of the lane in programDir.
FloatLane floatLaneOf(const QString& programDir);
// How a lane names itself to other lanes: "till-2 (/home/till/.config/brindle)".
QString laneDisplayName(const QString& programDir);

// A docket not held, of sale type "EFTPOS", with a total and a tendered
// amount other than 0, whose goods in whole dollars exceed what its
// payments paid for goods in whole dollars (pos/CounterCommands.h,
// owedCents): an EFTPOS sale left part-paid.  lineCashOutCents: what its
// "CASH OUT" lines hand out (SaleRecords::lineCashOutOf); without it, all
// of the header's cash-out is taken as the lines'.
bool isPartPaidEftpos(const DocketHeader& h, qint64 lineCashOutCents);
bool isPartPaidEftpos(const DocketHeader& h);

// The dockets the lane's logon tells of (SaleRecords::logonDockets).
struct LogonDockets {
    int interrupted = 0;      // SaleRecords::interruptedDockets
    int partPaidEftpos = 0;   // SaleRecords::partPaidEftposDockets
};

// A docket that took cash whose TENDERED differs from NETAMT by no more
// than the 10-cent rounding of that cash (-5 to 5 cents): paid, nothing
// owed or over.
bool paidWithCashRounding(const DocketHeader& h);

// The docket line table's change mark and record count as they stand
// (data::Table::changeMark, headerCount): every change of an existing line
// by a lane of this program raises the mark by one, every line appended the
// count by one.  Another program (an xBase program writing a row in place)
// moves neither: only the file's times, which are joined to them.  Lines
// read after taking it are as they stand while the table keeps it, when
// the file's times were those a lane's logged write left (data/RowLog.h:
// any later write, by any program, moves them).
struct LineTableStamp {
    uint32_t mark = 0;
    uint32_t count = 0;
    uint64_t device = 0;
    uint64_t inode = 0;
    int64_t modifiedNs = 0;
    int64_t changedNs = 0;
    uint64_t logNext = 0;   // the table's write log's entries, taken first
    bool vouched = false;   // the file's times are those its last logged write left
    // The table stands as it stood at `o`: the same mark, count and file.
    bool standsAs(const LineTableStamp& o) const
    {
        return mark == o.mark && count == o.count && device == o.device && inode == o.inode
            && modifiedNs == o.modifiedNs && changedNs == o.changedNs;
    }
};

class SaleRecords {
public:
    SaleRecords(QString dataFolder, int coyCode);
    ~SaleRecords();
    SaleRecords(SaleRecords&&) noexcept;
    SaleRecords& operator=(SaleRecords&&) noexcept;

    const QString& dataFolder() const { return dataFolder_; }
    int coyCode() const { return coyCode_; }

    // LASTSLIPNO + 1 without raising it: the provisional number shown
    // before the first docket of a logon.
    double provisionalDocketNumber() const;
    // Raises LASTSLIPNO by one in one locked step and returns the new value.
    double takeDocketNumber();

    // Headers.
    void appendHeader(const DocketHeader& header);
    std::optional<DocketHeader> header(double slipNo) const;
    // The header whose SLIPCOY is key, of any company.
    std::optional<DocketHeader> headerByKey(const QString& key) const;
    // Rewrites NETAMT and GSTAMT of the docket; false when it has no header.
    bool setHeaderTotal(double slipNo, double netAmt, double gstAmt);
    // Deletes the docket's header when it has no lines and its NETAMT is 0;
    // true when it did.
    bool deleteHeaderIfEmpty(double slipNo);

    // Lines of a docket in the order they were written.
    std::vector<DocketLine> lines(double slipNo) const;
    // The line table's stamp now; nullopt when the table cannot tell (not
    // mapped: a share).
    std::optional<LineTableStamp> lineTableStamp() const;
    // The line table's file moved from `from` to `to` by the logged writes
    // of this machine's lanes alone (its write log accounts for every move
    // of the file's times): no other program wrote it between.
    bool lineTableMovedByLanesAlone(const LineTableStamp& from, const LineTableStamp& to) const;
    // What the docket's "CASH OUT" lines hand out, in cents; its lines are
    // read only when its header holds a cash-out.
    qint64 lineCashOutOf(const DocketHeader& h) const;
    // Appends a line; returns it as stored (with its TRANCOUNT).
    DocketLine appendLine(const DocketLine& line);
    // Sets SALEDATE of the docket's lines that carry another date to day,
    // each line in its locked step; returns how many changed.
    int dateLines(double slipNo, const QDate& day);

    void appendPayment(const PaymentRow& payment);

    // Till floats.  Every lane keeps one row per cashier logon and marks
    // the rows it opens with its lane mark (floatLaneMark) in LINKCODE, a
    // column nothing else writes; a lane reuses, changes and deletes only
    // rows with its own mark (FloatLane::owns), so the lanes' tills never
    // mix.  (A row number
    // kept in the program folder would not do: packing the table or the
    // housekeeping of end of day renumbers the rows.)  Rows written before
    // lanes marked them carry no mark and are never reused.
    //
    // The last of today's undeposited rows of the company, of any lane.
    std::optional<TillFloat> currentFloat(const QDate& today) const;
    // Appends a logon's float row marked with lane: CASHFLOAT and TOTINTILL
    // the float, FLOATDATE today, the running totals and DEPOSITED 0.
    TillFloat openFloat(const QString& cashier, double floatAmt, const QDate& today, const FloatLane& lane);
    // "Log on to POS": the last of today's undeposited rows this lane opened
    // gets the new cashier and float written over it, or a new row is opened
    // when the lane has none.
    TillFloat reuseOrOpenFloat(const QString& cashier, double floatAmt, const QDate& today, const FloatLane& lane);
    // The float row a sale paid today goes into: the logon's row at recNo
    // while it is today's and not yet deposited.  A logon that goes on past
    // midnight, or past the banking of its row, goes on in a row of today
    // that is not deposited: the lane's own (opened for it before), or a
    // new one with the logon's cashier and float (the float stays in the
    // till), so that a float row holds only money of its own day and of no
    // deposit yet.  DataError when the logon's row is gone.
    TillFloat payingFloat(uint32_t recNo, const QDate& today, const FloatLane& lane);
    // At close: the lane's float row with sales or refunds keeps its totals
    // with CASHFLOAT 0; one without either is deleted.  A row that is gone,
    // or is not the lane's, is left alone.
    void closeFloat(uint32_t recNo, const FloatLane& lane);

    // The company's dockets that are not held, have no sale type, a total
    // other than 0 and nothing tendered, that no other lane has open
    // (pos/OpenDockets.h; mine: this lane's marks, which do not count as
    // another's; none while the marks cannot be read), and that were not
    // paid on a lane that stopped before storing them (their paid-docket
    // journal, pos/SaleJournal.h).
    int interruptedDockets(const OpenDockets* mine = nullptr) const;
    // Dockets not held, of sale type "EFTPOS", with a total and a tendered
    // amount other than 0, whose total in whole dollars exceeds the tendered
    // amount in whole dollars.
    int partPaidEftposDockets() const;
    // Both counts the lane's logon tells, in one read of the docket headers.
    LogonDockets logonDockets(const OpenDockets* mine = nullptr) const;

    // Before the first write of a step that writes several of the sale's
    // tables (a docket's start, a sale stored): the checks each write makes
    // (data::Table::checkBeforeWrite) on every table the step writes, so
    // that a table a read would refuse (damaged rows, a damaged index)
    // refuses the step with nothing written, not half way.  DataError
    // naming the table and the damage.
    void checkTablesBeforeWrite(const QStringList& tables);

    // The commit point of a stored sale: the docket's lines, its header, its
    // payment row and the till float row on the disk, in one flush of the
    // four tables together (data::Table::flushTogether).  DataError when the
    // disk refuses them.
    void flushSale();

private:
    // isPartPaidEftpos with the docket's own line cash-out.
    std::function<bool(const DocketHeader&)> partPaidTest() const;
    // The tables kept open, opened on first use; tag empty for record order.
    data::Table& table(const QString& name, const QString& tag = {}) const;

    QString dataFolder_;
    int coyCode_;
    struct Kept;
    std::unique_ptr<Kept> kept_;
};

} // namespace brindle::pos
