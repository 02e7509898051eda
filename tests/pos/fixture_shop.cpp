/*
 * Builds a stocked shop for the sale tests. The options become settings columns for the base lane,
 * then the constructor sets the clock, creates two further tables and fills in items, groups,
 * price rows and sub-rows. Rows refer to each other by code, and other tests rely on these prices
 * and on the order of the sub-rows, so a change here shifts their expected amounts. The
 * openCounter() and itemNumber() methods then give tests a logged-on session and the stored values
 * to check.
 */
#include "fixture_shop.h"

#include "data/catalogue/Catalogue.h"

namespace brindle::testing {

namespace {

// Runs before the base class is constructed, so it uses only the options and the static promotion
// dates. The sale columns are added only for a store-wide sale.
Values shopSettings(const ShopOptions& o)
{
    Values s = o.settings;
    s.push_back({"AUTODEF", o.automatic ? 1 : 0});
    if (o.storeSale) {
        s.push_back({"STORESALE", 1});
        s.push_back({"SALESTART", FixtureShop::promotionFirstDay()});
        s.push_back({"SALESTOP", FixtureShop::promotionLastDay()});
        s.push_back({"SALEPERC", 20.0});
    }
    return s;
}

} // namespace

FixtureShop::FixtureShop(const ShopOptions& options) : CounterLane(shopSettings(options))
{
    clock.setNow(QDateTime(promotionLastDay(), QTime(9, 0)));
    // These must exist before the rows below go in. With false the StkItems index has its STKCODE
    // and ITEMCODE tags, which the sub-row tests order by; they pass true to get an index without
    // them.
    for (const char* name : {"StkItems.dbf", "rizavaspl.DBF"})
        data::createCatalogueTable(dataDir, *data::schema::findTable(name), false);

    const QDate first = promotionFirstDay();
    const QDate last = promotionLastDay();
    addItem({{"MATCODE", "PLAIN"}, {"MATDESC", "Plain loaf"}, {"BARCODE", "9400000000017"}, {"MATPRICE", 2.50},
             {"NOITEMS", 100.0}});
    // On special one unit charges 10.00 - 2.00 = 8.00, and 10.00 again the day after.
    addItem({{"MATCODE", "SPECIAL"}, {"MATDESC", "Olive oil"}, {"MATPRICE", 10.00}, {"NOITEMS", 50.0},
             {"WARNPER", 1.0}, {"ITEMDATE", first}, {"LAST_ORD", last}, {"ITEMLIFE", 2.00}});
    // Ten per cent of 9.99 is 0.999, so this special does not come out in whole cents.
    addItem({{"MATCODE", "SPECPCT"}, {"MATDESC", "Honey"}, {"MATPRICE", 9.99}, {"NOITEMS", 50.0},
             {"WARNPER", 1.0}, {"ITEMDATE", first}, {"LAST_ORD", last}, {"MATNUM", 10.0}});
    addItem({{"MATCODE", "GROUPED"}, {"MATDESC", "Sunhat"}, {"MATPRICE", 5.00}, {"NOITEMS", 40.0},
             {"STKGROUP", "SUMMER"}});
    addItem({{"MATCODE", "NOGST"}, {"MATDESC", "Stamps"}, {"MATPRICE", 3.00}, {"NOITEMS", 30.0},
             {"STKGROUP", "EXEMPT"}});
    addItem({{"MATCODE", "BREAK"}, {"MATDESC", "Nails"}, {"MATPRICE", 4.00}, {"NOITEMS", 60.0}});
    addItem({{"MATCODE", "SETA"}, {"MATDESC", "Soap"}, {"MATPRICE", 2.00}, {"NOITEMS", 20.0}});
    addItem({{"MATCODE", "SETB"}, {"MATDESC", "Sponge"}, {"MATPRICE", 2.00}, {"NOITEMS", 20.0}});
    // The price equals the sum of its sub-rows below: 2.50 for PLAIN and 9.50 for SERVICE, which
    // costs 15.00 on its own.
    addItem({{"MATCODE", "PACK"}, {"MATDESC", "Starter pack"}, {"MATPRICE", 12.00}, {"SUBGROUP", "PACKAGE"}});
    addItem({{"MATCODE", "DEAL"}, {"MATDESC", "Burger meal"}, {"MATPRICE", 10.00}, {"SUBGROUP", "COMBO"}});
    addItem({{"MATCODE", "BURGER"}, {"MATDESC", "Burger"}, {"MATPRICE", 8.00}, {"NOITEMS", 25.0},
             {"SUBGROUP", "COMBO"}});
    addItem({{"MATCODE", "FRIES"}, {"MATDESC", "Fries"}, {"MATPRICE", 3.00}, {"NOITEMS", 25.0},
             {"SUBGROUP", "COMBO"}});
    // No sub-row below names this code, so it belongs to no deal although its SUBGROUP is COMBO.
    addItem({{"MATCODE", "LONER"}, {"MATDESC", "Lone combo"}, {"MATPRICE", 1.50}, {"NOITEMS", 10.0},
             {"SUBGROUP", "COMBO"}});
    addItem({{"MATCODE", "SHIRT"}, {"MATDESC", "Shirt"}, {"MATPRICE", 30.00}, {"NOITEMS", 5.0}, {"HASITEMS", 1}});
    addItem({{"MATCODE", "APPLES"}, {"MATDESC", "Apples per kg"}, {"MATPRICE", 4.99}, {"NOITEMS", 80.0},
             {"LINKCODE", "SC"}});
    addItem({{"MATCODE", "SERVICE"}, {"MATDESC", "Key cutting"}, {"MATPRICE", 15.00}, {"NONSTOCK", 1}});
    // The 0 replaces the MATACTIVE 1 that addItem() puts in each row by default.
    addItem({{"MATCODE", "OLD"}, {"MATDESC", "Old stock"}, {"MATPRICE", 1.00}, {"NOITEMS", 3.0},
             {"MATACTIVE", 0}});
    // The code is also the start of FULLCODE's bar code, so a look-up matching on a prefix would
    // confuse the two.
    addItem({{"MATCODE", "12"}, {"MATDESC", "Short code"}, {"MATPRICE", 1.20}, {"NOITEMS", 10.0}});
    addItem({{"MATCODE", "FULLCODE"}, {"MATDESC", "Scanned item"}, {"BARCODE", "1234567890123"},
             {"MATPRICE", 7.00}, {"NOITEMS", 10.0}});
    addItem({{"MATCODE", "COFFEE"}, {"MATDESC", "Flat white"}, {"MATPRICE", 4.50}, {"NONSTOCK", 1},
             {"LINKCODE", "KITCH"}, {"PROMPT", 1}});
    addItem({{"MATCODE", "FREEBIE"}, {"MATDESC", "Sample"}, {"MATPRICE", 0.0}, {"NOITEMS", 10.0}});

    insert("StckGrp.DBF", {{"COYCODE", 1}, {"STKGRP", "SUMMER"}, {"GRPSALE", 1}, {"GRPPERCENT", 20.0},
                           {"SALESTART", first}, {"SALEEND", last}});
    insert("StckGrp.DBF", {{"COYCODE", 1}, {"STKGRP", "EXEMPT"}, {"STKSUBGRP", "NO"}});
    // Twelve units reach the break of 10 and charge 12 × 3.50 = 42.00.
    insert("rizavaspl.DBF", {{"COYCODE", 1}, {"PRODCODE", "BREAK"}, {"AUTOORDER", 0}, {"PRICE1", 3.80},
                             {"BREAK1", 10.0}, {"PRICE2", 3.50}, {"BREAK2", 20.0}, {"PRICE3", 3.00}});
    // The shared MINSTOCK 7 ties the two rows into one set. Two units at 1.50 charge 3.00, where
    // MATPRICE would make 4.00.
    for (const char* member : {"SETA", "SETB"})
        insert("rizavaspl.DBF", {{"COYCODE", 1}, {"PRODCODE", member}, {"AUTOORDER", 1}, {"PRICE1", 1.50},
                                 {"BREAK1", 2.0}, {"MINSTOCK", 7.0}, {"RRP", 2.00}});
    // Sub-rows of one code are read back in file order, so PLAIN has to go in before SERVICE, and
    // BURGER before FRIES.
    insert("StkItems.dbf", {{"COYCODE", 1}, {"STKCODE", "PACK"}, {"ITEMCODE", "PLAIN"}, {"ITEMCOY", "PACKAGE"},
                            {"ITEMDESC", "Plain loaf"}, {"ITEMSTKD", 1.0}, {"ITEMPRICE", 2.50}});
    insert("StkItems.dbf", {{"COYCODE", 1}, {"STKCODE", "PACK"}, {"ITEMCODE", "SERVICE"}, {"ITEMCOY", "PACKAGE"},
                            {"ITEMDESC", "Key cutting"}, {"ITEMSTKD", 1.0}, {"ITEMPRICE", 9.50}});
    // ITEMBUY is the unit price within the deal and ITEMSTKD the units: 1 × 6.00 + 2 × 2.00 =
    // 10.00, the price of DEAL.
    insert("StkItems.dbf", {{"COYCODE", 1}, {"STKCODE", "DEAL"}, {"ITEMCODE", "BURGER"}, {"ITEMCOY", "COMBO"},
                            {"ITEMBUY", 6.00}, {"ITEMSTKD", 1.0}});
    insert("StkItems.dbf", {{"COYCODE", 1}, {"STKCODE", "DEAL"}, {"ITEMCODE", "FRIES"}, {"ITEMCOY", "COMBO"},
                            {"ITEMBUY", 2.00}, {"ITEMSTKD", 2.0}});
    // Found by EDITION; with no ITEMCOY, it is left out when PACKAGE sub-rows are asked for.
    insert("StkItems.dbf", {{"COYCODE", 1}, {"STKCODE", "SHIRT"}, {"ITEMCODE", "SHIRT-S"}, {"EDITION", "CLSH"},
                            {"BARCODE", "SHIRT-S-1"}, {"ITEMDESC", "Shirt small"}, {"ITEMSTKD", 1.0},
                            {"ITEMPRICE", 30.00}});
    // Names no component: the look-up returns ITEMDESC as the prompt note of COFFEE.
    insert("StkItems.dbf", {{"COYCODE", 1}, {"STKCODE", "COFFEE"}, {"EDITION", "PROMPT"},
                            {"ITEMDESC", "Ask: which milk?"}});
}

// Stores an item for company 1, active unless the caller says otherwise. Columns not given are not
// set here.
void FixtureShop::addItem(const Values& values)
{
    Values row = {{"COYCODE", 1}, {"MATACTIVE", 1}};
    QString code;
    for (const auto& [column, value] : values) {
        if (column == "MATCODE")
            code = value.toString();
    }
    // The key joins code and company, so PLAIN is stored as PLAIN-1. A caller may still give its
    // own MATCODECOY, as the merge below comes after.
    row.push_back({"MATCODECOY", code + "-1"});
    // Later values win over the defaults above.
    for (const auto& v : values) {
        // Replacing in place keeps each column in the row once, even when the caller names it
        // twice.
        auto it = std::find_if(row.begin(), row.end(), [&](const auto& r) { return r.first == v.first; });
        if (it != row.end())
            it->second = v.second;
        else
            row.push_back(v);
    }
    insert("Materials.DBF", row);
}

std::unique_ptr<pos::CounterSession> FixtureShop::openCounter()
{
    // The answer to the logon has to be waiting before FormActivate() runs, since that is where
    // the cashier logs on.
    fakes.prompts.onLogon(typeCashier("101"));
    auto counter = session();
    counter->FormActivate();
    return counter;
}

// Opens the table anew on each call, so a test sees what the counter has written so far. An
// unknown code gives -1, which inStock() and sold() pass on.
double FixtureShop::itemNumber(const QString& matCode, const QString& column) const
{
    data::Table t;
    t.open(dataDir, "Materials.DBF");
    if (!t.locate({"MATCODE"}, {matCode}))
        return -1;
    return t.field(column).asFloat();
}

} // namespace brindle::testing
