#pragma once
// Stock replenishment: orders a supplier's items that have fallen to their
// minimum level, each by its own rule on the item (AUTOLOAD 1 takes part,
// ITEMWARN the minimum, TOTAL_ORD the quantity ordered each time).
//
//   Replenishment rep(dataFolder, 1);
//   std::vector<SupplierOrder> open = rep.openOrders("ACME");   // the screen's grid
//   ReplenishOutcome r = open.empty() ? rep.run("ACME", {}, today)        // a new order
//                                     : rep.run("ACME", open.back().orderNo, today);
//   if (!r.ok) dialogs().warning(ReplenishText::Aborted + r.orderNo);
//
// An item is due when, for the company and the supplier, AUTOLOAD is 1,
// NOITEMS is at or below ITEMWARN, MATACTIVE is 1 and TOTAL_ORD is not 0,
// and no open order of the supplier (STATUS not 1) has a line for it
// already: a second run before the goods arrive orders nothing twice.
//
// A new order takes its number from the shared order counter (a locked
// raise).  Each item is one step: its line appended and its ITEMSTOCK
// raised by TOTAL_ORD on a fresh read under the item's lock; should the
// item's write fail the line is deleted again and the run stops.  At the
// end, and also after a stopped run, the order's ORDAMOUNT is set to the
// sum of its lines' LINEAMT on a fresh read, so the order value always
// matches the lines written.
//
// Failures never throw: the outcome says what was written and why it stopped.
#include "purchasing/SupplierOrders.h"

#include <QDate>
#include <QString>

#include <vector>

namespace brindle::purchasing {

namespace ReplenishText {
inline const QString NoSuppliers = QStringLiteral("No suppliers set up.");
inline const QString NothingDue = QStringLiteral("No stock at level to require replenishing.");
inline const QString Confirm = QStringLiteral("Order to be used is  %1. Confirm?");
inline const QString Wait = QStringLiteral("Please wait..generating stock order.");
inline const QString Created = QStringLiteral("Stock order created successfully. The new order is ");
inline const QString Aborted = QStringLiteral("Order creation was aborted.  Please review ");
inline const QString Description = QStringLiteral("Stock replenishment order");
} // namespace ReplenishText

struct ReplenishOutcome {
    bool ok = false;
    QString failure;          // why the run stopped
    QString orderNo;          // the order used or created; empty when none
    bool newOrder = false;
    int linesWritten = 0;
    double runTotal = 0;      // the sum of the line amounts written
    double orderAmount = 0;   // ORDAMOUNT afterwards
};

class Replenishment {
public:
    Replenishment(QString dataFolder, int coyCode);

    void setLockWait(int milliseconds) { lockWait_ = milliseconds; }

    // The supplier's orders that are not closed, in file order.
    std::vector<SupplierOrder> openOrders(const QString& suppCode) const;
    // The items due for the supplier, in file order.
    std::vector<stock::StockItem> dueItems(const QString& suppCode) const;
    // Orders every due item: into the open order numbered useOrderNo, or a
    // new order dated today when it is empty.  Nothing due: ok with no
    // order and no line.
    ReplenishOutcome run(const QString& suppCode, const QString& useOrderNo, const QDate& today);

private:
    QString dataFolder_;
    int coyCode_;
    int lockWait_ = -1;
};

} // namespace brindle::purchasing
