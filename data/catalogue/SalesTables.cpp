// Tables of the sale screen: docket header, docket lines, payment record,
// till float, touch buttons, and the sales library (archive) tables.
#include "data/catalogue/CatalogueBuilders.h"

namespace brindle::data::schema::detail {

namespace {

std::vector<ColumnDef> headerColumns(bool library)
{
    std::vector<ColumnDef> c = {
        I("COYCODE"), C("LINKCODE", 10), B("SLIPNO", 0), C("SLIPCOY", 20), D("SLIPDATE"),
        B("NETAMT"), B("GSTAMT"), C("CLICODE", 20), C("SALETYPE", 20), B("TENDERED"),
        B("CHANGE"), C("CASHIER", 25), B("CASHOUT"), B("CASHIN"), I("BANKED"),
    };
    if (!library) {
        for (auto col : {C("CUSTOMER", 100), C("TIMESTR", 20), up(C("DATESTR", 25)),
                         up(C("DEPT", 20)), up(WideText("saletext", 250)), C("ROOMID", 20)})
            c.push_back(col);
    } else {
        // The library header has no saletext; its later columns are those the
        // start-up upgrade appends to an old library table, in its order and
        // at its widths (CUSTOMER and DATESTR 20), so that an upgraded shop's
        // table and a new one are alike.
        for (auto col : {C("ROOMID", 20), up(C("TIMESTR", 20)), up(C("CUSTOMER", 20)),
                         up(C("DATESTR", 20)), up(C("DEPT", 20))})
            c.push_back(col);
    }
    return c;
}

std::vector<ColumnDef> lineColumns(bool library)
{
    std::vector<ColumnDef> c = {
        I("COYCODE"), C("LINKCODE", 10), C("SLIPCOY", 20), I("SLIPNO"), C("MATCODE", 25),
        C("SALEDESC", 240), B("NETPRICE"), B("GSTAMT"), B("NOITEMS"), D("SALEDATE"),
        C("CLICODE", 25), B("CASHOUT"), B("UNITPRICE"), B("DISCOUNT"), B("TAXPERCENT"),
    };
    auto laybyTime = [&](bool upgraded) {
        c.push_back(upgraded ? up(C("LAYBYCODE", 20)) : C("LAYBYCODE", 20));
        c.push_back(upgraded ? up(C("TIMESTR", 20)) : C("TIMESTR", 20));
    };
    laybyTime(library);
    for (auto col : {up(C("DEPT", 20)), up(AutoInc("TRANCOUNT")), up(C("PACKID", 25)),
                     up(B("PACKITEMS", 2))})
        c.push_back(col);
    if (!library) {
        for (auto col : {up(WideText("fdesc", 250)), up(WideText("linerecpt", 50)),
                         up(C("prngrp", 50))})
            c.push_back(col);
        // What the line's entry was priced from (pos/SaleRecords.h, DocketLine).
        for (auto col : {up(B("DAYPRICE", 2)), up(B("SALEPERC", 2)), up(B("TYPEDPRICE", 2)), up(I("PRICETYPED")),
                         up(C("DISCKIND", 1)), up(I("TAXEXEMPT")), up(C("DISCPRIOR", 120)),
                         up(B("LISTPRICE", 2)), up(C("PRICEROW", 60))})
            c.push_back(col);
    }
    return c;
}

std::vector<ColumnDef> receiptColumns()
{
    return {
        C("LINKCODE", 10), C("COYCODE", 3), I("BANKED"), B("CASH"), B("EFTPOS"), B("CASHOUT"),
        B("COUPON"), C("RECEIPTNO", 15), D("RECDATE"), B("CC1"), B("CC2"), C("CC1NAME", 20),
        C("CC2NAME", 20), B("CC3"), C("CC3NAME", 20), B("CHEQUE"), B("TRAVCHEQUE"),
        B("INVOICE"), B("CREDNOTE"), B("REDEMPTION"), up(C("DEPT", 20)),
    };
}

const char* kFloatingNote = "Chosen: floating columns are doubles; CLICODE, SALETYPE, TIMESTR and "
                            "ROOMID 20 characters.";

} // namespace

std::vector<TableDef> salesTables()
{
    std::vector<TableDef> t;

    t.push_back({"CshSales.dbf", headerColumns(false), tags({"SLIPCOY", "COYCODE", "SLIPNO"}, {"LINKCODE"}),
                 false, "this system (sale screen, tender screens)",
                 std::string(kFloatingNote) + " The LINKCODE tag is this system's: the held dockets screen finds the "
                 "held dockets through it instead of reading every docket."});

    t.push_back({"SalesDet.dbf", lineColumns(false), tags({"SLIPCOY", "COYCODE"}, {"MATCODE", "SALEDATE"}), false,
                 "this system (sale screen)",
                 "DAYPRICE, SALEPERC, TYPEDPRICE, PRICETYPED, DISCKIND, TAXEXEMPT, DISCPRIOR and LISTPRICE are this "
                 "system's: "
                 "what a line's entry was priced from, which the docket's pricing reads instead of the line's text, "
                 "the session's flags or the date; rows of older builds have DISCKIND empty. DISCPRIOR holds "
                 "the line discounts given before the one in DISCOUNT and DISCKIND, in order (\"10%;0.5$\"); "
                 "empty when the line has one discount or none. LISTPRICE is the item's list price the entry "
                 "showed (MATPRICE then), which a price-break line's units below its first break are charged; "
                 "0 on rows of older builds, which are priced from the item's list price as it stands. PRICEROW "
                 "keeps the item's set or break prices the entry was charged from (\"S;1.5;2;7\": the set's "
                 "unit price, units and number; \"B;3.8;10;3.5;20;3\": the break prices and units), so a "
                 "docket held while the back office changes them keeps its prices; empty when the item had "
                 "none. A row of an older build is read as what was entered for it the first time the "
                 "counter takes it, and these columns written from its amounts then. "
                 "MATCODE is 25 characters as the line record gives it (another description "
                 "says 20). Chosen: numeric columns are doubles, SLIPNO an integer. The MATCODE tag is "
                 "this system's: the item sales reports read each item's lines through it (their "
                 "case-blind code conditions too) instead of reading every line once per item. So is "
                 "the SALEDATE tag: the sales reports read a period's lines through it, in date order, "
                 "instead of every line of the table."});

    t.push_back({"Receipt.dbf", receiptColumns(), tags({"COYCODE"}), false,
                 "this system (sale screen, payment-method screen)",
                 "Chosen: floating columns are doubles."});

    t.push_back({"JXFloat.dbf",
                 {
                     I("COYCODE"), C("LINKCODE", 25), C("CASHIER", 25), B("CASHFLOAT"),
                     B("CASHIN"), B("CASHOUT"), D("FLOATDATE"), B("TOTSALES"), B("TOTREFUNDS"),
                     B("TOTINTILL"), I("DEPOSITED"), B("CHANGE"), B("TENDERED"),
                 },
                 tags({"COYCODE"}), false, "this system (sale screen, end of day)",
                 "Chosen: floating columns are doubles."});

    t.push_back({"HospBtn.dbf",
                 {
                     I("COYCODE"), C("STKLINE", 50), I("BTNID"), C("BTNCAPTION", 50),
                     C("MENUID", 20), up(WideText("fdescptn", 250)), up(I("HASPICS")),
                     up(WideText("btncolor", 50)), up(I("fixedbtn")),
                 },
                 tags({"COYCODE", "STKLINE"}), true,
                 "this system; its presence switches the stock-line buttons on",
                 "MENUID is character 20 as the button table gives it, although buttons are "
                 "selected with an integer menu number."});

    t.push_back({"HospBtnLnk.dbf",
                 {
                     I("COYCODE"), C("STKLINE", 50), I("BTNID"), C("MATCODE", 25),
                     C("SHORTDESC", 240), C("IMAGELOC", 250), C("button", 20),
                     up(WideText("fdesc", 25)), up(I("MENUID")), up(I("fixedbtn")),
                 },
                 tags({"COYCODE", "STKLINE"}), true, "this system; item buttons of the stock-line buttons",
                 "Chosen: STKLINE 50 (as the stock-line button), MATCODE 25 and SHORTDESC 240 (as the "
                 "stock item), IMAGELOC 250, button 20 (the longest colour text is 12)."});

    t.push_back({"RCashSales.dbf", headerColumns(true), tags({"SLIPCOY", "COYCODE", "SLIPNO"}),
                 true, "this system (housekeeping); library copy of CshSales.dbf",
                 "The file is RCashSales.dbf as housekeeping, the upgrade and the SQL name have it "
                 "(the save and restore lists say RCshSales.dbf). CUSTOMER and DATESTR are 20 wide "
                 "as the upgrade adds them to an old library table (the live table has 100 and 25; "
                 "a later upgrade statement adds DATESTR at 25 only where the first did not run). "
                 "No saletext."});

    t.push_back({"RSalesDet.dbf", lineColumns(true), tags({"SLIPCOY", "COYCODE"}, {"MATCODE", "SALEDATE"}), true,
                 "this system (housekeeping); library copy of SalesDet.dbf; its presence switches "
                 "the library features on",
                 "No fdesc, linerecpt or prngrp: they are not archived. The MATCODE and SALEDATE tags "
                 "are this system's, as on SalesDet.dbf."});

    t.push_back({"RReceipt.dbf", receiptColumns(), tags({"COYCODE"}), true,
                 "this system (housekeeping); library copy of Receipt.dbf", ""});

    return t;
}

} // namespace brindle::data::schema::detail
