#pragma once
// The supplier order tables: order headers (StkOrder.DBF) and order lines
// (OrdDetail.dbf) as typed records, their keys, the order number rule and
// the look-up of the item an order line names.
//
//   double n = StockControlRecords(dataFolder, coy).takeOrderNumber();   // locked raise
//   QString no = orderNumberText(n);                    // "125"
//   QString key = orderKey(no, coy);                    // "125-1": ORDCOYNO / ORDNOCOY
//   SupplierOrders orders(dataFolder, coy);
//   std::vector<OrderLine> lines = orders.lines(key);
//   OrderItemFinder finder(dataFolder, coy);
//   std::optional<stock::StockItem> item = finder.find("ABC");
//
// Numbers.  LASTSTKORD of the company's stock-control row counts orders and
// requisitions together: each new order or requisition raises it by one in
// one locked step (StockControlRecords::takeOrderNumber) and takes the new
// value, written as its shortest decimal text (125, never 125.0 or 0125).
// A number drawn is never drawn again, whether or not its order is saved.
//
// Keys.  ORDCOYNO is the order number, "-" and the company number; the
// lines carry it as ORDNOCOY and the number alone as ORDNUM.  StkOrder.DBF
// keeps the company as text (COYCODE "1"), OrdDetail.dbf as a number.
//
// Item look-up.  A line's STOCKNO names an item of the company by its code
// (MATCODE), its bar code (BARCODE) or its supplier's code (BUSCODE); the
// columns are tried in that order and the first match wins.  An empty code
// names no item (many items have no bar code or supplier code).
//
// Item identity.  Codes are given to new items once the old ones are
// deleted, so a saved line names its item by the item's own identity
// (ITEMUID, minted once for the row and never written to another) together
// with the key the row had (ITEMKEY, by which it is found with one look-up
// of the MATCODECOY tag).  A row an earlier build or another program wrote
// has no identity until a step of this program locks it: the step mints
// one.  A line without one (an earlier build's) is found by its code as
// before, once; the step that found it keeps the identity on the line.
//
// Readers of missing columns (an OrdDetail.dbf from before the batch
// columns) give empty values; failures throw data::DataError naming the
// table.
#include "stock/StockRecords.h"

#include <QDate>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace brindle::data {
class Table;
}

namespace brindle::purchasing {

inline const QString kOrderTable = QStringLiteral("StkOrder.DBF");
inline const QString kOrderLineTable = QStringLiteral("OrdDetail.dbf");

// The widths the keys must fit (ORDERNO C(10), ORDNOCOY C(22)).
inline constexpr int kOrderNumberWidth = 10;
inline constexpr int kOrderLineKeyWidth = 22;

// One row of StkOrder.DBF.
struct SupplierOrder {
    uint32_t recNo = 0;
    QString coyCode;          // COYCODE: the company number as text
    QString orderNo;          // ORDERNO
    QString ordCoyNo;         // ORDCOYNO: ORDERNO-company
    QString ordSupNo;         // ORDSUPNO: ORDERNO-SUPPCODE
    QString suppCode;         // SUPPCODE: empty on a client order
    QString desc;             // DESC
    QDate ordDate;            // ORDDATE
    QDate dueDate;            // DUEDATE
    double ordAmount = 0;     // ORDAMOUNT: the sum of the lines' LINEAMT
    int sent = 0;             // SENT: 1 = placed with the supplier
    int status = 0;           // STATUS: 1 = closed
    QString cliCode;          // CLICODE: the customer of a client order
    QString clientCoy;        // CLIENTCOY
    double ordGst = 0;        // ORDGST
    int hasDetails = 0;       // HASDETAILS
    QString linkCode;         // LINKCODE

    bool placed() const { return sent == 1; }
    bool closed() const { return status == 1; }
    // An order of a customer, which the order screen does not list.
    bool clientOrder() const { return suppCode.isEmpty(); }
    // A closed order takes no header edit and no new line; a placed one no
    // new line and no line deletion.
    bool acceptsNewLines() const { return !closed() && !placed(); }
    bool acceptsLineDeletion() const { return !placed(); }
};

// One row of OrdDetail.dbf.
struct OrderLine {
    uint32_t recNo = 0;
    double coyCode = 0;       // COYCODE
    QString ordNum;           // ORDNUM: the order's ORDERNO
    QString ordNoCoy;         // ORDNOCOY: the order's ORDCOYNO
    QString suppCode;         // SUPPCODE
    QString stockNo;          // STOCKNO: item code, bar code or supplier's code
    QString lineDesc;         // LINEDESC
    double lineUnits = 0;     // LINEUNITS: number ordered
    double ordProv = 0;       // ORDPROV: number provided so far
    double unitChar = 0;      // UNITCHAR: buy price per unit
    double lineAmt = 0;       // LINEAMT
    double netAmt = 0;        // NETAMT: retail price per unit
    QString lineItem;         // LINEITEM: "S" from the line screen, else empty
    QString batchId;          // BATCHID
    QDate manDate;            // MANDATE
    QDate expDate;            // EXPDATE
    double ordLineNum = 0;    // ORDLINENUM
    double lineDisc = 0;      // LINEDISC
    double lineGst = 0;       // LINEGST
    // The item the line was saved against: its own identity (ITEMUID of
    // Materials.DBF) and its key then (MATCODECOY).  Empty on a line an
    // earlier build or another program wrote, until a step has found its
    // item by its code once.
    QString itemUid;          // ITEMUID
    QString itemKey;          // ITEMKEY
    bool knowsItem() const { return !itemUid.trimmed().isEmpty() && !itemKey.trimmed().isEmpty(); }
};

// LINEITEM of a line written by the line screen.
inline const QString kLineScreenLine = QStringLiteral("S");

// The order number of a raised counter value: its shortest decimal text.
QString orderNumberText(double number);
// ORDCOYNO / ORDNOCOY: "125-1".
QString orderKey(const QString& orderNo, int coyCode);
// ORDSUPNO: "125-ABC".
QString orderSupplierKey(const QString& orderNo, const QString& suppCode);
// Whether the order number and its line key fit their columns; an order
// whose number would be cut is never written.
bool orderNumberFits(const QString& orderNo, int coyCode);

SupplierOrder readSupplierOrder(const data::Table& t);
OrderLine readOrderLine(const data::Table& t);
// Every column of the record into the row in edit or append.
void writeSupplierOrder(data::Table& t, const SupplierOrder& o);
void writeOrderLine(data::Table& t, const OrderLine& l);

class SupplierOrders {
public:
    SupplierOrders(QString dataFolder, int coyCode);

    // The order with that key (ORDCOYNO), read from the file.
    std::optional<SupplierOrder> order(const QString& ordCoyNo) const;
    // The lines of the order with that key (ORDNOCOY), in file order.
    std::vector<OrderLine> lines(const QString& ordCoyNo) const;
    // Appends a header, in one step no other lane's append can split, only
    // when no order holds its key (ORDCOYNO) yet: DataError "The order
    // number N is taken already." otherwise, nothing added.  Returns it as
    // stored.
    SupplierOrder appendOrder(const SupplierOrder& order);
    // The same, nullopt when the number is taken (nothing added): for a
    // number the program picks itself, which then takes the next.
    std::optional<SupplierOrder> appendOrderIfFree(const SupplierOrder& order);
    // Appends a line; returns it as stored.
    OrderLine appendLine(const OrderLine& line);

private:
    QString dataFolder_;
    int coyCode_;
};

// The columns a line's code is matched against, in order: MATCODE,
// BARCODE, BUSCODE.  One rule for every step on a line (the line screen's
// save, the delete of a line or an order, each kind of receipt), so a step
// finds the item the line was saved against.
enum class ItemMatch { MatCode, BarCode, BusCode };
const std::vector<ItemMatch>& itemMatchColumns();

// The rule itself, over any look-up: lookUp(column, code) gives the item
// whose column equals code, if any; the first column that gives one wins.
// An empty code looks nothing up.
std::optional<stock::StockItem> resolveItem(
    const QString& code, const std::function<std::optional<stock::StockItem>(ItemMatch, const QString&)>& lookUp);

// The item a saved line names.  The line screen stores the found item's
// own code (MATCODE, which no screen changes once the item is made), so a
// line it saved names its item by the first column whatever becomes of the
// bar code or supplier's code it was typed as.  A line keyed by a bar code
// or supplier's code (stored so by an earlier build or another program)
// cannot be told from one keyed by an item code, so a line names an item
// only while one item alone answers its code in any of the three columns:
// when another item is given the same code, bar code or supplier's code
// the line names both, and no step may guess which of them holds its
// number on order.
struct ItemOfLine {
    std::optional<stock::StockItem> item;   // the one item the code names
    std::vector<stock::StockItem> named;    // every item it names, when more than one (item empty)
    // The line knows its item's identity and no row holds it now: the item
    // was deleted (another item may hold its code since; it is not this
    // line's).  item and named are empty.
    bool gone = false;
    // The identity item was found by (empty when found by its code): the
    // row of item among any others holding its key.
    QString uid;
    bool ambiguous() const { return named.size() > 1; }
};

// A new item identity: 16 hexadecimal digits from the system's random
// source, so two lanes minting at once never draw the same.
QString newItemUid();
// The identity column of Materials.DBF and OrdDetail.dbf, and the line's
// item key column.
inline const QString kItemUidColumn = QStringLiteral("ITEMUID");
inline const QString kLineItemKeyColumn = QStringLiteral("ITEMKEY");

// The rule over the company's items in Materials.DBF: the first item in
// file order whose column equals the code exactly.
class OrderItemFinder {
public:
    OrderItemFinder(QString dataFolder, int coyCode);
    ~OrderItemFinder();
    OrderItemFinder(const OrderItemFinder&) = delete;
    OrderItemFinder& operator=(const OrderItemFinder&) = delete;

    std::optional<stock::StockItem> find(const QString& code) const;
    std::optional<stock::StockItem> findBy(ItemMatch column, const QString& code) const;
    // The item a saved line's code names (see ItemOfLine).
    ItemOfLine itemOfLine(const QString& stockNo) const;
    // The item a saved line was saved against: by the identity it keeps
    // (one look-up of the key; gone when no row holds the identity), or by
    // its code (itemOfLine) when it keeps none or when the item it names
    // no longer answers the line's code (the line's code was changed by a
    // program that does not keep the identity).
    ItemOfLine itemOfSavedLine(const OrderLine& line) const;

private:
    // The items of the company whose column equals the code, in file
    // order, at most `most` of them.
    std::vector<stock::StockItem> allBy(ItemMatch column, const QString& code, size_t most = SIZE_MAX) const;

    QString dataFolder_;
    int coyCode_;
    std::unique_ptr<data::Table> items_;
};

} // namespace brindle::purchasing
