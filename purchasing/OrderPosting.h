#pragma once
// The writes of supplier orders: saving a line on the line screen (with the
// order value and the item it receives into), deleting a line or an order
// with the reversal of its stock effect, "Fullfilled", the number provided
// of "Selected" and "All", a line's batch, and the order header.
//
//   OrderPosting posting(ctx);                  // ctx names the order shown
//   PostingOutcome r = posting.saveLine(save);  // line + ORDAMOUNT + item, or nothing
//   if (!r.ok) dialogs().warning(r.failure);
//
// Each operation is one unit over three tables, which the data layer cannot
// write in one transaction; it is done in locked steps, in this order:
//
//   1. the order row is locked and read again (ORDCOYNO): its guards (closed,
//      placed) and ORDAMOUNT are taken from this fresh read;
//   2. the line is locked and read again (an edited line) or started (a new
//      one): the number ordered, provided and amount it held come from here,
//      never from what a screen showed earlier;
//   3. the item is locked and read again by its key (MATCODECOY); the new
//      NOITEMS and ITEMSTOCK are the stock rules of StockEffects.h applied
//      to this read, so a sale another lane posts is never written over;
//   4. the line is posted, then the item, then the order with ORDAMOUNT
//      moved in cents by what the line's LINEAMT moved.
//
// Should a write of step 4 fail, the writes before it are taken back (a new
// line deleted, an edited one given its values back, the item's counters
// moved back on a fresh read, a created item deleted) and the outcome says
// why; nothing of the save stays.  Locks are always taken order, line,
// item, so two lanes never wait on each other in a circle, and each waits
// at most the tables' lock wait.
//
// Failures never throw: the outcome carries ok false and the reason.
#include "purchasing/StockEffects.h"
#include "purchasing/SupplierOrders.h"

#include <QDate>
#include <QString>

#include <cstdint>
#include <memory>
#include <vector>

namespace brindle::purchasing {

struct OrderContext;

// A line as the line screen saves it.
struct LineSave {
    bool newLine = true;          // "ADD"; else "ED" of the line at lineRecNo
    uint32_t lineRecNo = 0;
    QString itemKey;              // MATCODECOY of the item the look-up found; empty: a new item
    QString stockNo;              // STOCKNO
    QString lineDesc;             // LINEDESC
    double ordered = 0;           // LINEUNITS
    double provided = 0;          // received now: added to the line's ORDPROV and to stock on hand
    double unitChar = 0;          // UNITCHAR
    qint64 lineAmtCents = 0;      // LINEAMT
    double netAmt = 0;            // NETAMT: retail price per unit
    bool zeroNegative = false;    // "Zero negative stock level and add balance (if any)"
    bool replacePrices = false;   // bAddGST: the company's stock prices include GST
    double buyPrice = 0;          // MATBUY written when replacePrices
    double retail = 0;            // MATPRICE written when replacePrices, retailTyped and above 0
    bool retailTyped = false;     // the person typed a new retail price in this save
    // A new item's own columns.
    QString newCode;              // MATCODE (upper case)
    QString typedCode;            // BARCODE: the code as typed, trimmed
    QString busCode;              // BUSCODE
    double plainBuy = 0;          // MATBUY: the unit price without GST
    // An edited line whose stored code names no item now (or several): what
    // the person said of the item it was saved against.  Unknown refuses
    // the save, naming the code and the items, since the line's number on
    // order may sit on the item found now or on no item at all.
    enum class FormerItem {
        Unknown,
        TheFoundItem,   // the item found now is it (its code changed): its share is there already
        Gone,           // it was deleted: the item found now (or made) takes the share
    };
    FormerItem formerItem = FormerItem::Unknown;
};

// What a line's stored code names when a step cannot take it for one item
// (OrderItemFinder::itemOfLine): the refusal, naming the code and the items.
QString lineItemMissing(const QString& code);
// A step that would move the item of a line whose item was deleted: the
// refusal, naming the line and what to do (change its item, or delete it).
QString lineItemGone(const OrderLine& line);
QString lineItemsNamed(const QString& code, const std::vector<stock::StockItem>& named);

struct PostingOutcome {
    bool ok = false;
    QString failure;              // why not; nothing of the step was kept
    OrderLine line;               // the line as written
    double orderAmount = 0;       // ORDAMOUNT afterwards
    QString itemKey;              // the item changed or created; empty when none
    ItemStock itemAfter;          // its stock afterwards
    bool itemCreated = false;
};

struct FulfilmentOutcome {
    bool ok = false;              // every line received and the order closed
    QString failure;              // the line that stopped the run and why
    int linesReceived = 0;        // lines that took stock in this run
};

// The header fields of the order screen.
struct OrderHeaderEntry {
    QString orderNo;
    QString desc;
    QString suppCode;
    QDate ordDate;
    bool placed = false;
    bool closed = false;
};

class OrderPosting {
public:
    explicit OrderPosting(const OrderContext& ctx);
    ~OrderPosting();
    OrderPosting(const OrderPosting&) = delete;
    OrderPosting& operator=(const OrderPosting&) = delete;

    // How long each write waits for another lane's lock (5 seconds unless set).
    void setLockWait(int milliseconds);

    // The line screen's save of the context's order.  An edited line whose
    // code now names another item first takes its share off the item it
    // named (afterLineDeleted) and puts it on the new one
    // (afterLineMovedIn), in the same unit: a failure later in the save
    // puts the first item's share back too.  A line whose item was deleted
    // moves only onto the item it is changed to (nothing comes off another
    // item).  A line of an earlier build whose stored code names no item
    // (or several) moves stock only as save.formerItem says.  The line
    // keeps the identity of the item it is saved against.
    PostingOutcome saveLine(const LineSave& save);
    // "Delete F12": what the line left on its item taken back
    // (StockEffects.h), the line deleted and ORDAMOUNT reduced by its
    // LINEAMT; refused on a placed order.  An item that cannot be written
    // keeps the line; a line whose item was deleted is deleted alone.
    PostingOutcome deleteLine(uint32_t lineRecNo);
    // "Delete": every line of the order as above (placed or not), then the
    // header.  Stops at the first line that cannot be deleted; the header
    // then stays.
    PostingOutcome deleteOrder();
    // "Fullfilled": each line, from the first, receives what is outstanding
    // (ordered - provided) into its item and gets ORDPROV = LINEUNITS, each
    // line in one step; then the order is placed and closed.  A line whose
    // item is not found or was deleted, or that cannot be written, stops
    // the run with the lines before it received; running it again receives
    // only what is still outstanding.
    FulfilmentOutcome fulfilOrder();
    // "Selected": the line's ORDPROV becomes provided and its item moves by
    // the change from what the line held (afterProvidedChanged).  A line
    // whose item is not found or was deleted is refused (lineItemGone),
    // nothing written.
    PostingOutcome setProvided(uint32_t lineRecNo, double provided);
    // "All": setProvided with the line's number ordered.
    PostingOutcome receiveAll(uint32_t lineRecNo);
    // The batch dialog's "Save".
    PostingOutcome saveBatch(uint32_t lineRecNo, const QString& batchId, const QDate& manDate, const QDate& expDate);
    // The header's "Save": a new order (ORDAMOUNT 0, SENT from placed) or
    // the context's order edited on a fresh read.  ORDAMOUNT is never
    // written from the header: the lines keep it.
    PostingOutcome saveHeader(const OrderHeaderEntry& entry, bool adding, SupplierOrder* saved = nullptr);

    struct Tables;

private:
    const OrderContext& ctx_;
    std::unique_ptr<Tables> t_;
};

} // namespace brindle::purchasing
