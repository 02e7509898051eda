#pragma once
// The order list behind the order screen's "Find" (TStockListForm): every
// order of the company, client orders included, in one of three sort
// orders or narrowed by a search on the client or supplier code.
//
//   OrderList list(dataFolder, 1);
//   std::vector<OrderListRow> rows = list.sorted(OrderListSort::BySupplier, {});   // SUPPCODE, ORDDATE
//   rows = list.searchSupplier("ab");          // SUPPCODE containing "ab" in any letter case
//   QString chosen = rows[i].orderNo;          // CodeHolder
//
// The rows are read through the SQL layer when asked for; a search text is
// a parameter (never part of the statement).  DataError when the order
// table cannot be read.
#include <QDate>
#include <QString>

#include <vector>

namespace brindle::purchasing {

namespace OrderListText {
inline const QString Caption = QStringLiteral("View/select stock order for : ");
} // namespace OrderListText

enum class OrderListSort { BySupplier, ByDate, ByCustomer };

struct OrderListRow {
    QString orderNo;       // "Order No."
    QString desc;          // "Description"
    QDate ordDate;         // "Date"
    double ordAmount = 0;  // "Order Value"
    QString suppCode;      // "Supplier"
    QString cliCode;       // "Customer code"
};

class OrderList {
public:
    OrderList(QString dataFolder, int coyCode);

    // " Set order ": by supplier (SUPPCODE, ORDDATE) limited to keyCode
    // when not empty; by date; by customer (CLICODE, ORDDATE) limited to
    // keyCode when not empty.  keyCode is the matching search box.
    std::vector<OrderListRow> sorted(OrderListSort sort, const QString& keyCode) const;
    // Typing in a search box: codes containing the trimmed text in any
    // letter case; an empty box gives the list by supplier again.
    std::vector<OrderListRow> searchClient(const QString& text) const;
    std::vector<OrderListRow> searchSupplier(const QString& text) const;

private:
    std::vector<OrderListRow> search(const char* column, const QString& text) const;
    QString dataFolder_;
    int coyCode_;
};

} // namespace brindle::purchasing
