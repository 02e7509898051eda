// Tables of the stock side: items, suppliers, item sub-rows, price breaks and
// multi-item sets, stock lines and groups, and the label print queue.
#include "data/catalogue/CatalogueBuilders.h"

namespace brindle::data::schema::detail {

// Builds a fresh list on each call and returns it by value. Entries are filled by position: file
// name, columns, tags, a flag, where the table comes from, and a note on choices made. The last
// two are both plain strings, so swapping them would still compile. Each tag name below is also a
// column of its own table, so renaming a column means renaming its tag as well.
std::vector<TableDef> stockTables()
{
    std::vector<TableDef> t;

    // MATCODECOY is 30 wide here and in StkItems.dbf, so a value from one fits the other. SUPPCODE
    // is 25 wide here but 10 in JXSupp.DBF, so the two differ in trailing blanks when read at full
    // width.
    t.push_back({
        "Materials.DBF",
        {
            I("COYCODE"), C("BUSCODE", 10), C("LINKCODE", 10), C("MATCODECOY", 30),
            C("STKLINE", 20), C("STKGROUP", 20), C("SUBGROUP", 20), C("MATCODE", 25),
            C("SUPPCODE", 25), C("BARCODE", 25), I("MATACTIVE"), C("MATDESC", 240),
            B("MATCOST"), B("MATPRICE"), B("MATNUM"), B("MATBUY"), B("OPENSTK"), B("LINENO"),
            B("NOITEMS"), B("ITEMSOLD"), B("ITEMWARN"), D("ITEMDATE"), B("ITEMLIFE"),
            B("ITEMSTOCK"), D("REPLACE"), C("STOCKCODE", 50), I("AUTOLOAD"), C("UNITS", 10),
            B("WARNPER"), I("HASITEMS"), C("AUTHOR", 100), C("PUBLISHER", 200),
            C("EDITION", 10), C("SRCHNAME", 30), B("TOTALSOLD"), B("RETURNED"), D("RET_DATE"),
            D("LAST_ORD"), B("TOTAL_ORD"), D("LAST_SOLD"), B("NO_SOLD"), C("IMAGELOC", 100),
            B("DISCLIMIT"), up(I("NONSTOCK")), up(I("PROMPT")), up(I("NOLOYALTY")),
            up(WideText("fdesc", 250)), up(I("disptext")), up(C("ITEMUID", 16)),
        },
        tags({"BARCODE", "COYCODE", "LINKCODE", "MATCODE", "MATCODECOY", "STKGROUP", "STOCKCODE",
              "SUPPCODE"}),
        false,
        "this system (stock subsystem)",
        "Chosen: the floating number columns are doubles.",
    });

    // The company tag follows the column and is called COYNO too, so code shared with the COYCODE
    // tables has to ask for a different name here.
    t.push_back({
        "JXSupp.DBF",
        {
            C("SUPPCODE", 10), I("COYNO"), C("SUPPCOY", 16), C("CONFNAME", 25),
            C("CONINITIAL", 10), C("CONLNAME", 40), C("FULLNAME", 75), C("BUSNAME", 50),
            C("DESCR", 250), C("BANKACCT", 19), C("POST_ADDR1", 35), C("POST_ADDR2", 35),
            C("POST_ADDR3", 35), C("PHY_ADDR1", 35), C("PHY_ADDR2", 35), C("PHY_ADDR3", 35),
            C("POSTCODE", 5), C("PHONENO", 40), C("MOBNO", 40), C("EMAIL", 40), C("FAXNO", 40),
            C("SUPTRNO", 10), I("GSTREG"), C("COUNTRY", 50),
        },
        tags({"COYNO", "SUPPCODE", "SUPPCOY"}),
        false,
        "this system (stock subsystem); the company column is COYNO",
        "",
    });

    // tags() gets two lists here: the tags this system adds for the counter's lookups stand apart
    // in the second one.
    t.push_back({
        "StkItems.dbf",
        {
            I("COYCODE"), C("STKCODE", 25), C("ITEMCODE", 20), C("ITEMCOY", 30), C("EDITION", 10),
            C("MATCODECOY", 30), C("ITEMDESC", 200), B("ITEMPRICE"), B("ITEMBUY"),
            B("ITEMSTKD"), I("SOLD"), C("BARCODE", 50), D("ITEMIN"), D("ITEMOUT"),
            C("PICLOC", 250), up(WideText("fdesc", 250)), up(C("prngrp", 50)),
        },
        tags({"MATCODECOY"}, {"STKCODE", "ITEMCODE"}),
        false,
        "this system (stock subsystem)",
        "Chosen: floating columns are doubles.  The STKCODE and ITEMCODE tags are this system's: the counter "
        "finds an item's packages, combos, options, details and prompt note through them instead of reading "
        "the whole table.",
    });

    // BREAK1, BREAK2 and MINSTOCK pass an explicit 0 to B(), while the prices and MAXSTOCK take
    // its default. Keep that argument when moving or copying columns.
    t.push_back({
        "rizavaspl.DBF",
        {
            I("COYCODE"), C("PRODCODE", 20), B("RRP"), B("PRICE1"), B("BREAK1", 0), B("PRICE2"),
            B("BREAK2", 0), B("PRICE3"), B("MINSTOCK", 0), B("MAXSTOCK"), I("AUTOORDER"),
        },
        tags({"COYCODE", "PRODCODE"}),
        true,
        "this system; its presence (with rows) switches the counter's price breaks on",
        "Chosen: floating columns are doubles.",
    });

    // COYCODE is a character column here but an integer in WZBuckCode.dbf, so the two need
    // converting before they are compared.
    t.push_back({
        "WZBuckPr.dbf",
        {C("COYCODE", 3), AutoInc("BUCKETCODE"), B("QUANTITY"), B("PRICE")},
        tags({"BUCKETCODE"}),
        true,
        "this system; its presence switches the multi-item discount screens on",
        "",
    });

    // BUCKETCODE ties a member to its set in WZBuckPr.dbf, where the number is assigned by
    // auto-increment. The tag finds one set's members without reading the other rows.
    t.push_back({
        "WZBuckCode.dbf",
        {I("COYCODE"), I("BUCKETCODE"), C("MATCODE", 50)},
        tags({"BUCKETCODE"}),
        true,
        "this system; members of the multi-item discount sets",
        "",
    });

    t.push_back({
        "StkLine.dbf",
        {
            I("COYCODE"), C("LINKCODE", 20), C("CNTRLCODE", 20), C("STKCOY", 25),
            C("STKDESC", 150), up(WideText("fdesc", 250)),
        },
        tags({"COYCODE", "CNTRLCODE", "STKCOY"}),
        false,
        "this system (stock subsystem)",
        "Chosen: the column order (the order of the column list).",
    });

    // Carries the same three tags as StkLine.dbf, and STKCOY has the same width in both, though it
    // is the last column here.
    t.push_back({
        "StckGrp.DBF",
        {
            I("COYCODE"), C("LINKCODE", 20), C("CNTRLCODE", 20), C("STKGRP", 10),
            C("STKSUBGRP", 10), C("GRPDESC", 200), I("GRPSALE"), B("GRPPERCENT"), D("SALESTART"),
            D("SALEEND"), C("STKCOY", 25),
        },
        tags({"COYCODE", "CNTRLCODE", "STKCOY"}),
        false,
        "this system (stock subsystem)",
        "Chosen: the column order (the order of the column list).",
    });

    // Only the company is tagged, so finding one barcode means going through that company's rows.
    t.push_back({
        "BarCodes.dbf",
        {I("COYCODE"), C("BARCODE", 25), I("NOOFLABELS")},
        tags({"COYCODE"}),
        false,
        "this system (label print queue)",
        "",
    });

    return t;
}

} // namespace brindle::data::schema::detail
