#pragma once
// The button sale: an item sold from an item button (or weighed on the
// weigh panel) without the code field.  CalcBtnSale looks the button's item
// up, sets the entry flags, works out the unit price and, in detail mode,
// has the item's pieces chosen in the detail dialog; UpdateBtnSale posts
// the line, the item's counters and the docket header through the one
// posting of the counter (pos/LinePosting.h with PostingPath::Button, whose
// line values are lineValues()' button column, pos/LineRules.h), then runs
// the keyed entry's own steps: a package's contents confirmed in its
// package list or option dialog with its component lines and their stock
// (pos/PackageSale.h), a set member's set priced as a whole
// (pos/SetPricing.h), and shows the line on the pole display.  Where the
// two roads differ on purpose, entrySteps() (pos/LineRules.h) says so.
//
//   ButtonSale sale(counter);
//   const double u = sale.CalcBtnSale("COFFEE", "2.00", scaleOk);
//   if (sale.found && !sale.weighed)
//       sale.UpdateBtnSale("COFFEE", u, sale.units);
//
// Unit price of a button item, by the store-wide sale, the item's special
// (its one reader, stock::specialPrice) and a multi-item set:
//
//   store-wide sale  special  set     unit price
//   on               on       member  the special price
//   on               on       -       the store-wide price
//   on               off      member  MATPRICE
//   on               off      -       the store-wide price
//   off              on       either  the special price
//   off              off      either  MATPRICE
//
// A weighed item (LINKCODE "SC") with the scale ready is not posted here:
// CalcBtnSale answers 0 with weighed set, and the weigh panel posts the
// weight (pos/TouchButtons.h).  Failures: an item that is not found says
// "Could not find the selected item!"; a line that could not be posted, or
// a package whose components could not be written, says "Something went
// wrong.  Try again." and leaves the docket as it was (the posting takes
// back what it wrote); a package declined, or a detail item of which no
// piece was chosen, leaves it as it was without a word.
//
// Choices: a detail item's line is the pieces chosen, their number as its
// quantity and their value as its amount, priced as the keyed entry prices
// them (the panel's quantity does not multiply them again).
#include "pos/ItemLookup.h"
#include "pos/LinePosting.h"
#include "pos/PriceRules.h"

#include <QString>

#include <optional>

namespace brindle::pos {

class CounterSession;

namespace ButtonSaleText {
inline const QString NotFound = QStringLiteral("Could not find the selected item!");
inline const QString SomethingWrong = QStringLiteral("Something went wrong.  Try again.");
} // namespace ButtonSaleText

// The unit price of the table above.
double buttonUnitPrice(const StockItem& item, const StoreSale& store, bool saleOn, bool setMember);
// The pole display's line of a button item: up to 12 characters of the
// description followed directly by "$" and the amount, a longer one cut to
// 12 characters and followed by a blank.
QString buttonDisplayText(const QString& desc, double amount);

class ButtonSale {
public:
    explicit ButtonSale(CounterSession& session);

    // Entry flags CalcBtnSale sets (the sale screen's fields of the same
    // name; bSaleOn, bNoPrint and bIsOrder are the session's).
    bool bIsStock = false;
    bool bIsPackage = false;
    bool bIsCombo = false;
    bool bHasDetails = false;
    QString sDesc;
    double dNormUnit = 0;
    bool bBucketPrice = false;
    double dBucketPrice = 0;
    int iBucketUnits = 0;
    int iBucketId = 0;
    double dGSTAmt = 0;        // the GST of one unit
    bool found = false;        // the last CalcBtnSale found its item to sell (not when no detail piece was chosen)
    bool weighed = false;      // … and it is to be weighed
    double units = 0;          // … the quantity to post: the panel's, or the detail pieces chosen
    std::optional<StockItem> item;

    // The unit price of the button's item; 0 when it is not found or is to
    // be weighed.  qtyText: the button panel's quantity (empty: 1).
    // scaleOk: the scale is ready (bScaleOk).
    double CalcBtnSale(const QString& code, const QString& qtyText, bool scaleOk);
    // Posts q units at unit price u of the item CalcBtnSale found for the
    // code, with dGSTAmt as the GST of one unit, and runs the steps after
    // the line (package, set); true when the line, the counters and the
    // header were written and stay.  The line carries the item's
    // own code (also when the button named it by its bar code), so a void
    // finds the item again.
    bool UpdateBtnSale(const QString& code, double u, double q, const QString& miscDesc = {});
    // The weigh panel opened by the last CalcBtnSale is done with: the
    // entry's description and GST are cleared.
    void clearEntry();

private:
    std::optional<StockItem> find(const QString& s, bool& byBarCode) const;
    // Takes a posted line back (its package declined or not written).
    void takeBack(const PostingRequest& r, const PostingResult& result);

    CounterSession& s_;
    ItemLookup lookup_;
    LinePosting posting_;
    double dayPrice_ = 0;       // the unit price CalcBtnSale gave: the item's price of the day
    double salePercent_ = 0;    // the special's or group sale's percentage that day
};

} // namespace brindle::pos
