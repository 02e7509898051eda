#pragma once
// The unit price rules of the counter, without tables or widgets: which of
// the store-wide sale, the item special and the group sale prices an item,
// the unit price that gives, and the charge of an entry.
//
//   PriceDecision p = priceItem(item, group, {storeSaleOn, storeDisc}, today);
//   edUnitPrice = p.unitPriceText;                         // "8.99"
//   EntryCharge c = calcCharge(8.99, 3, {}, p);            // 26.97
//
// Precedence: at most one rule prices an item.  An active store-wide sale
// excludes the item special and the group sale; otherwise an item special
// excludes the group sale.  Date windows include both end days.
//
// The special's two decrease columns, the special's and the group sale's
// date windows and the group's GST switch are read by the rules of the
// stock records (stock/StockRecords.h), which every stock screen shares:
// MATNUM is the percentage, ITEMLIFE the dollar amount, and at the counter a
// dollar amount, when not 0, wins over the percentage.  The keyed entry and
// the button sale both read them through specialDecrease, as every price
// label does.
//
// Unit prices pass through the "0.00" text of the price field, so the price
// in force is the displayed value, half away from zero to the cent.
#include "pos/ItemLookup.h"

#include <QDate>
#include <QString>

#include <optional>

namespace brindle::pos {

using stock::itemSpecialOn;
using stock::SpecialDecrease;
using stock::specialDecrease;
using stock::specialPrice;
using stock::withinDays;

// MATPRICE less the store-wide percentage.
double storeSalePrice(double matPrice, double storeDisc);

struct StoreSale {
    bool on = false;     // bStoreSaleOn
    double percent = 0;  // dStoreDisc
};

enum class PriceRule { Normal, StoreSale, ItemSpecial, GroupSale };

// What the lookup sets from the price rules.
struct PriceDecision {
    PriceRule rule = PriceRule::Normal;
    bool bSaleOn = false;        // item special or group sale
    double dDisc = 0;            // percentage off (special or group)
    double dSpecAmt = 0;         // dollars off (special)
    double dNormUnit = 0;        // MATPRICE while bSaleOn, else 0
    bool loadDiscLimit = false;  // no sale percentage: the item's DISCLIMIT applies
    std::optional<bool> gstOff;  // set from the group row when one was found
    double unitPrice = 0;        // before the "0.00" text
    QString unitPriceText;       // as written to the price field
};

// The price of an item.  detailsUnitPrice: the unit price of detail items
// chosen in the detail-items dialog.  A lay-by payment entry takes no
// special.
PriceDecision priceItem(const StockItem& item, const std::optional<StockGroup>& group, const StoreSale& store,
                        const QDate& today, std::optional<double> detailsUnitPrice = std::nullopt,
                        bool layby = false);

// A number typed in the quantity or price field: nullopt when the text,
// trimmed, is not a plain decimal number.
std::optional<double> entryNumber(const QString& text);

// The charge of an entry and what it adds to the docket's savings.
struct EntryCharge {
    double charge = 0;         // units × price, less a percentage discount
    double fullSaleDelta = 0;  // units × dNormUnit
    double actTotDelta = 0;    // the charge, when it was discounted
};
// CalcCharge: itemDisc is a line discount from the discount dialog (0:
// none; negative counts as 0).  price not above 0 gives a charge of 0.
EntryCharge calcCharge(double price, double units, double itemDisc, const PriceDecision& p);

} // namespace brindle::pos
