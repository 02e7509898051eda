// Tables of the accounting product that shares the data folder.  This system
// opens, tests, empties or packs them but does not own their layout: only the
// columns it reads or writes (and the columns its index tags need) are
// defined, with widths chosen where none is known.
#include "data/catalogue/CatalogueBuilders.h"

namespace brindle::data::schema::detail {

namespace {

const char* kOwner = "accounting product";

// A ledger table reached by the customer key, and by job code where a job
// card is deleted.
TableDef ledger(std::string file, std::vector<ColumnDef> extra, bool optional)
{
    std::vector<ColumnDef> cols = {C("COYCODE", 3), C("CLICODE", 20), C("CLIENTCOY", 22)};
    for (auto& c : extra)
        cols.push_back(std::move(c));
    return {std::move(file), std::move(cols), tags({"CLIENTCOY"}), optional,
            optional ? "accounting product's jobs module; optional ledger" : kOwner,
            "Only the columns this system uses; widths chosen."};
}

// A report work table known to this system only by name and index tags.
TableDef reportTable(std::string file, std::vector<ColumnDef> cols, std::vector<TagDef> tagDefs)
{
    return {std::move(file), std::move(cols), std::move(tagDefs), false,
            "accounting product (report work table); this system only saves, restores, packs "
            "or re-indexes it",
            "Columns chosen: the company and the columns its tags name."};
}

} // namespace

std::vector<TableDef> accountingTables()
{
    std::vector<TableDef> t;

    t.push_back({
        "JXBnkAct.DBF",
        {
            I("COYCODE"), C("BANKCODE", 20), C("ACCTNO", 20), B("LASTREFNO", 0),
            C("BANKLINK", 50), C("BRANCH", 20), C("DESC", 100), I("DEFAULT"), B("CURRBAL"),
            B("OPENBAL"), B("LASTCHQ", 0), B("LASTDEPNO", 0), B("LASTEFTNO", 0),
        },
        tags({"COYCODE"}),
        false,
        "accounting product; read by the end-of-day banking screen",
        "Chosen: every width, and the types of the columns this system does not use.",
    });

    t.push_back({
        "JXBnkTr.DBF",
        {I("COYCODE"), C("BNKTRNLNK", 50), C("BANKACCT", 30), D("TRANDATE"), C("REF", 40),
         B("AMOUNT")},
        tags({"COYCODE"}),
        false,
        "accounting product; opened and closed by the banking screen, never read",
        "Columns chosen.",
    });

    t.push_back({
        "JXActTr.DBF",
        {
            I("TRANNUM"), I("COYCODE"), I("BRANCH"), C("LINKCODE", 10), C("BNKLINKNO", 50),
            C("BANKACCT", 30), I("HASBNKACCT"), C("BNKTRNLNK", 50), C("REF", 40),
            C("TRANTYPE", 1), C("SRCHCODE", 40), C("ACCTCODE", 15), C("FULLCODE", 25),
            D("TRANDATE"), C("DESC", 250), I("GSTCALC"), C("REASON", 10), C("GSTTYPE", 1),
            I("ZERORATED"), B("AMOUNT"), B("BUSAMT"), C("CLIENTCODE", 20), C("CLIJOBNO", 40),
            I("HASGST"), B("GSTAMT"),
        },
        tags({"COYCODE"}),
        false,
        "accounting product; journal rows",
        "Chosen: the text widths.",
    });

    t.push_back({
        "Tranjou.DBF",
        {
            C("COYCODE", 3), C("CLIENTCOY", 22), C("INVOICENO", 20), B("GSTAMT"),
            C("LINKCODE", 5), C("REF", 40), B("AMOUNT"), C("ACCTCODE", 25), C("BANKLINK", 50),
            C("BNKTRNLNK", 50), I("DEPOSITED"), C("CLICODE", 20), C("CLIJOBNO", 40),
            C("PAYMETHOD", 3), D("PAY_DATE"),
        },
        tags({"COYCODE", "CLIENTCOY", "CLIJOBNO"}),
        false,
        "accounting product; payments journal",
        "Chosen: CLIENTCOY C(22) as the customer table, PAYMETHOD C(3).",
    });

    t.push_back({"JXRecTr.DBF", {I("COYCODE")}, tags({"COYCODE"}), false,
                 "accounting product; opened by the company form and not otherwise used",
                 "Columns chosen."});

    t.push_back(ledger("Debtors.DBF", {C("CLIJOBNO", 40)}, false));
    t.push_back(ledger("Writeoff.DBF", {C("CLIJOBNO", 40)}, false));
    t.push_back(ledger("Tsledger.DBF", {C("JOBNO", 20), I("BILLED")}, true));
    t.push_back(ledger("MatLedg.dbf", {C("CLIJOBNO", 40), I("MATBILLED")}, true));
    t.push_back(ledger("PLTLedger.dbf", {C("CLIJOBNO", 40), I("BILLED")}, true));

    t.push_back({
        "JXInvoice.DBF",
        {C("COYCODE", 3), C("INVOICENO", 25), D("INVDATE"), C("INVCLICOY", 50),
         C("CLICODE", 20), C("CLIENTCOY", 22), C("CLIJOBNO", 40)},
        tags({"CLIENTCOY", "INVCLICOY"}),
        false,
        "accounting product; customer invoice headers, read by the invoiced sales statistics",
        "Chosen: INVCLICOY C(50), CLIJOBNO C(40).",
    });

    t.push_back({
        "InvDetail.DBF",
        {B("COYCODE", 0), C("INVNUM", 25), C("STOCKNO", 25), B("LINEUNITS"), B("NETAMT"),
         C("INVCLICOY", 50), C("CLIJOBNO", 40)},
        tags({"INVCLICOY"}),
        false,
        "accounting product; customer invoice lines",
        "Chosen: INVCLICOY C(50), CLIJOBNO C(40).",
    });

    t.push_back({"Invoices.dbf", {C("COYCODE", 3), C("INVOICENO", 25), D("INVDATE")},
                 tags({"COYCODE"}), true,
                 "accounting product; its presence offers the from-date of the coupon reports",
                 "Only its presence is tested; columns chosen."});

    t.push_back({"WZBooking.dbf", {I("COYCODE")}, tags({"COYCODE"}), true,
                 "sibling bookings module; its presence offers \"Enable customer bookings\"",
                 "Only its presence is tested; columns chosen."});

    t.push_back(reportTable("JXRptHdr.dbf", {I("COYCODE")}, {}));
    t.push_back(reportTable("JXXTabCol.dbf", {I("COYCODE")}, tags({"COYCODE"})));
    t.push_back(reportTable("JXXTabFm.dbf", {I("COYCODE")}, {}));
    t.push_back(reportTable("JXXTabHD.dbf", {I("COYCODE")}, {}));
    t.push_back(reportTable("XTab1Mth.dbf",
                            {I("COYCODE"), C("KEYCODE", 20), C("ACCTCODE", 15), C("ACCTKEY", 40)},
                            tags({"ACCTCODE", "ACCTKEY", "KEYCODE"})));
    t.push_back(reportTable("XTab2Mth.dbf",
                            {I("COYCODE"), C("KEYCODE", 20), C("ACCTCODE", 15), C("ACCTKEY", 40)},
                            tags({"ACCTKEY", "KEYCODE"})));
    t.push_back(reportTable("XTab3mth.dbf",
                            {I("COYCODE"), C("KEYCODE", 20), C("ACCTCODE", 15), C("ACCTKEY", 40)},
                            {}));
    t.push_back(reportTable("XTabAct1.dbf",
                            {I("COYCODE"), C("KEYCODE", 20), C("ACCTCODE", 15), C("ACCTKEY", 40)},
                            tags({"KEYCODE", "ACCTCODE", "ACCTKEY"})));
    t.push_back(reportTable("JXHdrAct.dbf", {I("COYCODE"), C("KEYCODE", 20)}, tags({"KEYCODE"})));

    return t;
}

} // namespace brindle::data::schema::detail
