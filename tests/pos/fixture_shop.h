#pragma once
// The fixture shop: a counter lane (counter_fixture.h) stocked with a small
// catalogue that every sale screen test can use, on a fake clock set to the
// last day of the shop's March promotions (10 March 2024, so a test that
// moves one day on sees them end).  Company 1 sells with GST at 15 %.
//
//   code       what it is                                       MATPRICE  stock
//   PLAIN      plain stock item, bar code 9400000000017          2.50     100
//   SPECIAL    item special 1–10 March, 2.00 off (ITEMLIFE)     10.00     50
//   SPECPCT    item special 1–10 March, 10 % off (MATNUM)        9.99     50
//   GROUPED    in group SUMMER: group sale 20 % 1–10 March       5.00     40
//   NOGST      in group EXEMPT, whose sales carry no GST         3.00     30
//   BREAK      volume price breaks (price table, AUTOORDER 0)    4.00     60
//   SETA SETB  members of multi-item set 7: 2 for 3.00 each      2.00     20
//   PACK       package of PLAIN and SERVICE                     12.00      0
//   DEAL       combo deal: BURGER (6.00 × 1), FRIES (2.00 × 2)  10.00      0
//   BURGER     combo component                                   8.00     25
//   FRIES      combo component                                   3.00     25
//   LONER      marked COMBO but in no deal                       1.50     10
//   SHIRT      item with detail rows                            30.00      5
//   APPLES     weighed item (LINKCODE SC), per kg                4.99     80
//   SERVICE    non-stock item                                   15.00      0
//   OLD        discontinued (MATACTIVE 0)                        1.00      3
//   12         short code; bar code 1234567890123 is FULLCODE    1.20     10
//   FULLCODE   item scanned as 1234567890123                     7.00     10
//   COFFEE     kitchen order item with a prompt note             4.50      0 (non-stock)
//   FREEBIE    priced 0                                          0.00     10
//
//   FixtureShop shop;                          // manual entry is the default
//   FixtureShop shop(ShopOptions::automaticEntry());
//   auto counter = shop.openCounter();         // cashier 101 logged on, docket open
#include "counter_fixture.h"
#include "pos/SaleEntry.h"

#include <QDate>

namespace brindle::testing {

struct ShopOptions {
    bool automatic = false;   // AUTODEF 1: automatic entry mode
    bool storeSale = false;   // a store-wide sale of 20 % from 1 to 10 March
    Values settings;          // further settings columns

    static ShopOptions automaticEntry()
    {
        ShopOptions o;
        o.automatic = true;
        return o;
    }
    static ShopOptions storeWideSale()
    {
        ShopOptions o;
        o.storeSale = true;
        return o;
    }
    // No receipt question after a sale (PROMPTRECP 1).
    static ShopOptions noReceipt()
    {
        ShopOptions o;
        o.settings = {{"PROMPTRECP", 1}};
        return o;
    }
};

class FixtureShop : public CounterLane {
public:
    explicit FixtureShop(const ShopOptions& options = {});

    static QDate promotionFirstDay() { return {2024, 3, 1}; }
    static QDate promotionLastDay() { return {2024, 3, 10}; }

    // A session with cashier 101 logged on and its first docket open.
    std::unique_ptr<pos::CounterSession> openCounter();

    void addItem(const Values& values);
    // Columns of an item row as stored now.
    double itemNumber(const QString& matCode, const QString& column) const;
    double inStock(const QString& matCode) const { return itemNumber(matCode, "NOITEMS"); }
    double sold(const QString& matCode) const { return itemNumber(matCode, "ITEMSOLD"); }
};

// Manual entry at the counter: code, quantity, "Accept item F4"; true when
// the line was posted.
inline bool sellAtCounter(pos::CounterSession& c, const QString& code, const QString& qty)
{
    pos::SaleEntry& e = c.entry();
    e.MatCodeEditChange(code);
    e.setNoUnitsText(qty);
    return e.UpDateEntry();
}

} // namespace brindle::testing
