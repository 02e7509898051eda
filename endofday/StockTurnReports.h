#pragma once
// Two reports over the stock orders (StkOrder.DBF, OrdDetail.dbf):
//   - the stock turn report (TTurnoverRptForm): each line of the orders
//     dated in a period with the item's stock on hand, the number sold
//     since the period began and the shortest, average and longest days
//     from the order date to its sales;
//   - the stock expiry report (TReplaceStockForm): each item of the company
//     with batches expiring between two days, and those batches.
//
//   if (!stockOrdersInPeriod(db, 1, from, to)) ... // "No stock orders fulfilled ..."
//   report::PageList pages = layOutStockTurn(readStockTurn(db, dataFolder, 1, from, to));
//   report::PageList expiry = layOutStockExpiry(readStockExpiry(db, dataFolder, 1, from, to));
//
// Each order's lines print under a "Stock Order :" heading of their own,
// orders by date and number.  A line's day figures count only the sales on
// or after its order's date (a sale before the order cannot have come from
// it); the number sold counts every sale from the start of the period on,
// up to today, each line by the quantity rule of every sales report (a
// refund line's items taken off; signedQuantity in ItemSalesReports.h).
// Both ends of a period are whole days.  A statement that
// fails throws data::DataError.
#include <QDate>
#include <QDateTime>
#include <QString>

#include <optional>
#include <vector>

namespace brindle::data::sql {
class Connection;
}
namespace brindle::report {
struct PageList;
}

namespace brindle::endofday {

namespace StockTurnText {
inline const QString NoOrders = QStringLiteral("No stock orders fulfilled in the selected period.");
inline const QString OrderHeading = QStringLiteral("Stock Order :");
inline const QString InStock = QStringLiteral("In stock :");
} // namespace StockTurnText

// The days from an order to its sales: the first, the mean over the sale
// lines (each line once, whatever its quantity) and the last; all 0 when
// there is no sale.  saleDays are in date order.
struct TurnDays {
    double shortest = 0;
    double average = 0;
    double longest = 0;
};
TurnDays turnDays(const QDate& orderDate, const std::vector<QDate>& saleDays);

struct StockTurnLine {
    QString orderNo;                 // ORDERNO of the header (ORDNUM of the line)
    QDate orderDate;                 // ORDDATE
    QString stockNo;                 // STOCKNO
    QString lineDesc;                // LINEDESC
    std::optional<double> inStock;   // NOITEMS of the item; nothing when the code is no item
    double sold = 0;                 // sales of the code from the period's first day on
    TurnDays days;
};

struct StockTurnData {
    QString busName;
    QDate from, to;
    QDateTime printed;
    std::vector<StockTurnLine> lines;   // by order date, order number, line number
};

// True when the company has an order header dated in the period.
bool stockOrdersInPeriod(data::sql::Connection& db, int coyCode, const QDate& from, const QDate& to);
StockTurnData readStockTurn(data::sql::Connection& db, const QString& dataFolder, int coyCode, const QDate& from,
                            const QDate& to);
report::PageList layOutStockTurn(const StockTurnData& data);

struct ExpiringBatch {
    QString batchId;   // BATCHID
    QDate manDate;     // MANDATE
    QDate expDate;     // EXPDATE
};

struct ExpiringItem {
    QString matCode, matDesc;
    double itemStock = 0;   // ITEMSTOCK: on order
    double noItems = 0;     // NOITEMS: in stock
    std::vector<ExpiringBatch> batches;   // in expiry order
};

struct StockExpiryData {
    QString busName;
    QDate from, to;
    bool companyHasItems = false;
    std::vector<ExpiringItem> items;   // only items with a batch expiring in the range
};

StockExpiryData readStockExpiry(data::sql::Connection& db, const QString& dataFolder, int coyCode, const QDate& from,
                                const QDate& to);
// No pages for a company without items; the title and headings alone when
// no batch expires in the range.
report::PageList layOutStockExpiry(const StockExpiryData& data);

} // namespace brindle::endofday
