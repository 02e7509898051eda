#pragma once
// Stock level entry (TNewStockItems, "New stock levels" of the stock hub):
// scan or type an item code or bar code, type the number of new items,
// press Enter, and the item's stock on hand changes.  stock/forms shows it;
// tests drive this directly.
//
//   StockLevels levels(hub);
//   levels.codeChanged("9400001");          // the hub's grid moves to the item
//   if (levels.bFound) levels.accept("5");  // NOITEMS 10 -> 15
//
// The item is found as the hub's GotoStockCode finds it (code, then bar
// code; the text in upper case, lower case, then as typed) and the hub's
// grid stands on it.  A booking is one locked step on the item's row, read
// again under the lock: stock on hand above 0 gets the quantity added,
// stock at or below 0 becomes the quantity.  So the stock other lanes sold
// since the hub last read the row is kept.  A booking is reported booked
// only once the item table is flushed to the disk.
//
// Failures: a quantity that is not a number and a booking that cannot be
// written are reported through platform::dialogs() and nothing is written;
// the entries stay for another try.
#include <QString>

namespace brindle::stock {

class StockHub;

namespace StockLevelText {
inline const QString Caption = QStringLiteral("Change stock levels");
inline const QString NotFound = QStringLiteral("Could not find that item.");
inline const QString ZeroQuantity = QStringLiteral("0.00");
// Reported for a quantity that is not a number.
QString notANumber(const QString& typed);
// Reported when the booking could not be written.
QString notBooked(const QString& matCode, const QString& why);
} // namespace StockLevelText

// What stock on hand becomes when quantity is booked to it.
double bookedLevel(double onHand, double quantity);

class StockLevels {
public:
    explicit StockLevels(StockHub& hub);

    // The activation: the description label emptied.
    void FormActivate();

    // A change of the code box: an empty text does nothing; otherwise the
    // item is looked for and the hub's grid moves to it.
    void codeChanged(const QString& text);

    bool bFound = false;          // an item is selected
    QString itemDesc;             // the description label
    bool acceptEnabled() const { return bFound; }

    enum class Booking {
        Booked,       // written; the boxes are emptied for the next scan
        Ignored,      // no item, an empty quantity or 0: nothing happens
        NotANumber,   // reported; nothing written
        Failed,       // reported; nothing written
    };
    // "Accept <CR>" or Enter with the quantity box's text.
    Booking accept(const QString& quantityText);
    // "Clear": no item selected, the description emptied.
    void Clear();

    // Stock on hand as the last booking wrote it.
    double lastLevel() const { return lastLevel_; }

private:
    StockHub& hub_;
    QString foundKey_;
    QString foundCode_;
    double lastLevel_ = 0;
};

} // namespace brindle::stock
