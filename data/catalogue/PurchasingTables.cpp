// Tables of purchasing, stock control and payables: the stock-control
// record, stock take, supplier orders, ledger accounts, supplier invoices,
// notes and payments, and requisitions.
#include "data/catalogue/CatalogueBuilders.h"

namespace brindle::data::schema::detail {

std::vector<TableDef> purchasingTables()
{
    std::vector<TableDef> t;

    t.push_back({
        "StkCntrl.DBF",
        {
            I("COYCODE"), C("STKKEY", 20), C("STKKEYCOY", 25), C("DESC", 100),
            C("LASTBARC", 25), B("LASTSTKORD", 0), B("LASTSLIPNO", 0), I("BOOKLIST"),
        },
        tags({"COYCODE"}),
        false,
        "this system (stock-control record; docket and order counters)",
        "Chosen: STKKEY C(20), STKKEYCOY C(25), DESC C(100), LASTBARC C(25); counters are doubles.",
    });

    t.push_back({
        "StkCust.dbf",
        {I("COYCODE"), C("STKKEY", 20), C("STKKEYCOY", 25), C("SUPPCODE", 10), C("CUSTNUM", 20)},
        {},
        false,
        "this system (our customer numbers at suppliers)",
        "No index is used, so the table has no index file. Chosen: the text widths.",
    });

    t.push_back({
        "StkTake.DBF",
        {
            I("COYCODE"), C("LINKCODE", 10), C("MATCODE", 25), C("BARCODE", 25),
            C("MATDESC", 240), B("NOITEMS"), C("AUTHOR", 100), B("STKAMOUNT"),
        },
        tags({"COYCODE"}),
        false,
        "this system (stock take)",
        "",
    });

    t.push_back({
        "StkOrder.DBF",
        {
            C("COYCODE", 3), C("ORDERNO", 10), C("ORDCOYNO", 25), C("ORDSUPNO", 25),
            C("SUPPCODE", 10), C("DESC", 200), D("ORDDATE"), D("DUEDATE"), B("ORDAMOUNT"),
            I("SENT"), I("STATUS"), C("CLICODE", 10), C("CLIENTCOY", 35), B("ORDGST"),
            I("HASDETAILS"), C("LINKCODE", 10),
        },
        tags({"ORDCOYNO"}),
        false,
        "this system (supplier orders)",
        "The order key ORDCOYNO is 25 characters here while the lines carry it in a 22-character "
        "ORDNOCOY; both as their tables give them.",
    });

    t.push_back({
        "OrdDetail.dbf",
        {
            B("COYCODE", 0), C("ORDNUM", 20), C("ORDNOCOY", 22), C("SUPPCODE", 25),
            C("STOCKNO", 25), C("LINEDESC", 50), B("LINEUNITS"), B("ORDPROV"), B("UNITCHAR"),
            B("LINEAMT"), B("NETAMT"), C("LINEITEM", 10), up(C("BATCHID", 25)), up(D("MANDATE")),
            up(D("EXPDATE")), B("ORDLINENUM", 0), B("LINEDISC"), B("LINEGST"),
            up(C("ITEMUID", 16)), up(C("ITEMKEY", 30)),
        },
        tags({"ORDNOCOY"}),
        false,
        "this system (supplier order lines)",
        "Chosen: float columns are doubles.",
    });

    t.push_back({
        "JXAccDet.DBF",
        {
            C("COYCODE", 3), C("BRANCH", 5), C("TYPECODE", 10), C("ACCTCODE", 15),
            C("RPTCAT", 1), C("LINKCODE", 9), C("FULLCODE", 25), C("DESCR", 250), I("COYACCT"),
            I("INCLPL"), I("DOMESTIC"), I("ALLOCPER"), I("ACTACTIVE"), C("EXPCODE", 15),
            C("BALCODE", 15), I("HASBUDGET"), C("DEFBALACCT", 15), B("ACTTODATE"),
            B("GSTTODATE"), I("LASTBNO"), C("BUDGLINK", 20), B("ACTRANNO", 0), I("GSTAPPLIES"),
            C("DOMLINK", 33), C("DOMACCT", 15), C("DOMDEPT", 5), C("DOMFULLCOD", 55),
            C("TAXTYPE", 1),
        },
        tags({"COYCODE"}),
        false,
        "accounting product; this system keeps the ledger accounts",
        "",
    });

    t.push_back({
        "Creditors.DBF",
        {
            C("COYCODE", 3), C("INVOICENO", 15), C("SUPPCODE", 10), C("SUPPCOY", 22),
            C("INVSUPLNK", 35), C("SUPTRNO", 25), C("INVSUPCOY", 35), C("DESC", 250),
            D("ENTRYDATE"), D("DUEDATE"), B("AMOUNT"), B("GSTAMOUNT"), B("BUSAMT"),
            B("MINUSGST"), B("TOTCREDIT"), B("TOTDEBIT"), I("GSTCALC"), B("AMTPAID"),
            I("HASNOTES"), I("HASGST"), C("LINKCODE", 10),
        },
        tags({"INVSUPCOY", "SUPPCOY", "SUPPCODE", "COYCODE"}),
        false,
        "accounting product; this system records supplier invoices",
        "SUPPCOY is 22 characters here against 16 in JXSupp.DBF and 20 in JXCrDet.DBF; each as "
        "its table gives it.",
    });

    t.push_back({
        "JXCrDet.DBF",
        {
            N("COYCODE", 3), C("SUPPCODE", 10), C("SUPPCOY", 20), C("ACCTNO", 20),
            C("LINKCODE", 9), C("INVOICENO", 15), C("INVSUPCOY", 20), C("INVSUPLINE", 25),
            C("NARRATIVE", 250), C("STATUS", 1), N("CHAR_AMT", 9, 2), N("TOT_AMT", 9, 2),
            N("BUS_AMT", 9, 2), N("GSTAMT", 9, 2), N("DOM_AMT", 9, 2), N("UNITS", 5, 2),
            N("LINENO", 3), N("CRAMT", 9, 2), N("DRAMT", 9, 2), N("HASGST", 1),
            C("STOCKNO", 25),
        },
        tags({"INVSUPCOY", "SUPPCOY"}),
        false,
        "accounting product; charge lines of supplier invoices",
        "",
    });

    t.push_back({
        "JXNotes.DBF",
        {
            C("SUPPCODE", 50), C("SUPPCOY", 75), C("CLICODE", 25), C("CLIENTCOY", 75),
            C("CLIJOBNO", 25), C("CLIJOBLNK", 30), C("INVCODECOY", 100), C("SUPPTYPE", 4),
            C("INVCODLINE", 60), C("COYCODE", 3), C("CRDR", 2), N("CRDRAMOUNT", 9, 2),
            N("BUSAMT", 9, 2), N("GSTAMT", 9, 2), D("CRDR_DATE"), N("GSTCALC", 1), D("GSTDATE"),
            N("TRANNUM", 11), C("DESC", 240), C("LINKCODE", 10),
        },
        tags({"INVCODECOY", "CLIJOBNO", "CLIENTCOY", "COYCODE"}),
        false,
        "accounting product; credit and debit notes",
        "Chosen: LINKCODE C(10).",
    });

    t.push_back({
        "JXChqDet.DBF",
        {
            N("COYCODE", 3), C("SUPPCODE", 10), C("CHEQUENO", 11), C("CHQBNKCOY", 60),
            C("SUPPCOY", 20), C("CHQSUPLNK", 55), C("ACCTNO", 20), C("CLICODE", 20),
            C("LINKCODE", 9), C("BANKACCT", 30), C("INVOICENO", 25), C("INVSUPLINE", 25),
            C("JOBNO", 10), C("NARRATIVE", 250), N("CHAR_AMT", 9, 2), C("STATUS", 1),
            N("TOT_AMT", 9, 2), N("BUS_AMT", 9, 2), N("DOM_AMT", 9, 2), N("GSTAMT", 9, 2),
            N("UNITS", 5, 2), D("CHARDATE"), D("DUE_DATE"), N("CRAMT", 9, 2), N("DRAMT", 9, 2),
            N("LINENO", 3), D("CHQDATE"), N("GSTCALC", 1), D("GST_DATE"), C("SUPTRNO", 10),
            N("SPLITNO", 3), C("SPLITDEST", 33), C("SPLITSOURC", 33), C("INVSUPCOY", 55),
            C("SUPTRNCOY", 55), N("HASGST", 1),
        },
        tags({"COYCODE"}),
        false,
        "accounting product; supplier payments, read only here",
        "Chosen: the numeric widths, following the charge lines (amounts N(9,2), units N(5,2)).",
    });

    t.push_back({
        "JXRequisition.DBF",
        {
            I("COYCODE"), C("REQNO", 40), C("REQNOCOY", 50), C("WHOFOR", 100), C("REASON", 240),
            D("REQDATE"), I("DRAWDOWN"),
        },
        tags({"COYCODE", "REQNOCOY"}),
        false,
        "this system (requisitions)",
        "",
    });

    t.push_back({
        "JXReqDet.DBF",
        {I("COYCODE"), C("REQNOCOY", 50), C("REQNO", 40), C("MATCODE", 40), B("QUANTITY")},
        tags({"REQNOCOY"}),
        false,
        "this system (requisition lines)",
        "",
    });

    return t;
}

} // namespace brindle::data::schema::detail
