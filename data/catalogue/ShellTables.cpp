// Tables of the application shell: company control record, departments,
// settings, cashiers, security log, staff details and the employee table.
#include "data/catalogue/CatalogueBuilders.h"

namespace brindle::data::schema::detail {

std::vector<TableDef> shellTables()
{
    std::vector<TableDef> t;

    t.push_back({
        "JXCntrl.DBF",
        {
            C("BUSCODE", 10), I("COYCODE"), C("BUSNAME", 45), C("COYDESC", 100),
            C("ADDRESS1", 25), C("ADDRESS2", 25), C("ADDRESS3", 25), C("PHONENO", 25),
            C("FAXNO", 25), C("SIGNAME", 45), I("GSTENABLED"), B("GSTPERCENT"),
            C("GSTNUMBER", 18), C("GSTTYPE", 1), I("GSTEXCL"), I("PAYMENT"), I("INVOICE"),
            I("GSTPERIOD"), B("LSTTRANNO", 0), B("LASTINV", 0), B("SPLITNO", 0), I("RECAUTO"),
            I("LINKDEPTS"), I("CLIENTAUTO"), B("MINCLIENTB"), I("PAYDUEDAY"), I("SCHEDULER"),
            B("SCHEDTABNO", 0), B("MINBUDGET"), B("MAXBUDGET"), I("BUDGETON"), I("WARNON"),
            I("USETABLE1"), I("USETABLE2"), I("NOMINUTES"), I("USEDITBL1"), I("USEDITBL2"),
            B("WARNLEVEL"), I("USEMAT1"), I("USEMAT2"), B("INPUTTAX"), C("COUNTRY", 4),
            up(C("INCDEFAULT", 20)),
        },
        tags({"COYCODE", "BUSCODE"}),
        false,
        "this system; most columns belong to the accounting product that shares the folder",
        "Column order is this system's choice (the order of the column list). Small integers "
        "are I; numbers are doubles.",
    });

    t.push_back({
        "JXCoy.DBF",
        {
            I("COYCODE"), C("DEPTCODE", 10), C("BUSNAME", 45), C("PHONENO", 25), I("GSTENABLED"),
            C("LINKCODE", 9), B("BRANCH", 0), C("BUSCODE", 10), C("MANFNAME", 15),
            C("MANINIT", 4), C("MANLNAME", 25),
        },
        tags({"BRANCH", "BUSCODE", "BUSNAME", "COYCODE", "DEPTCODE", "LINKCODE", "MANLNAME"}),
        false,
        "accounting product; this system only reads the departments",
        "Chosen: PHONENO C(25), BUSCODE C(10), GSTENABLED I, BRANCH a double, and the column order.",
    });

    // Non-upgrade columns in the order of the column list, then the upgrade's
    // columns in the order the upgrade adds them, so that an upgraded old table
    // and a new one have the same layout.
    t.push_back({
        "WZGlobal.dbf",
        {
            I("COYCODE"), I("SECON"), I("AUTODEF"), I("CLOTHING"), B("MARKUP"), I("SWSTAFF"),
            I("SWTIMER"), I("SCANON"), I("HASOPTIONS"), I("OPENDRAWER"), I("PRINTALL"),
            I("VOUCHDISC"), C("SHOWSIZE", 5), I("CASHOUT"), I("USETSPAY"), I("EFTPOSON"),
            C("EFTPROV", 20), C("OCXLOC", 250), C("MERCHID", 20), C("RECEIPTPRN", 100),
            C("REPORTPRN", 100), C("LABELPRN", 100), C("KITCHPRN", 100), I("RECEIPT80"),
            B("FLOATAMT"), I("STORESALE"), D("SALESTART"), D("SALESTOP"), B("SALEPERC"),
            C("SALEDESC", 100),
            up(I("DISCBTNS")), up(I("IMAGEOPTN")), up(C("DEPT", 20)), up(I("AUTHREQD")),
            up(I("PROMPTRECP")), up(I("BUAUTO")), up(C("BUTIME", 20)), up(C("BUDRIVE", 50)),
            up(I("SURCHARGE")), up(B("SURAMOUNT")), up(V("KITCH2", 250)), up(V("KITCH3", 250)),
            up(I("keepitbtn")), up(I("usedispord")), up(I("printno")), up(I("amtonord")),
            up(I("A4Receipt")), up(I("incpaydet")), up(WideText("marquee1", 250)),
            up(WideText("marquee2", 250)), up(I("fixedbtns")), up(WideText("tablediag", 250)),
        },
        tags({"COYCODE"}),
        false,
        "this system (settings form, store-sale dialog); a lane-local copy of the same layout may "
        "lie in the program folder, with marquee1/marquee2 as plain varchar(250)",
        "Chosen: SHOWSIZE C(5), EFTPROV C(20), OCXLOC C(250), MERCHID C(20), printer names "
        "C(100), SALEDESC C(100); MARKUP, FLOATAMT, SALEPERC doubles; the column order.",
    });

    t.push_back({
        "Vuxpword.DBF",
        {
            C("USERNO", 3), C("FNAME", 10), C("LNAME", 20), C("PWORD", 15), I("ACCESLEVEL"),
            L("ACTIVE"), B("DISCLIMIT"), L("EXPIRES"), I("EXPIREDAYS"), D("EXPIREDATE"),
            D("ENDATE"),
        },
        tags({"USERNO"}),
        false,
        "this system",
        "Chosen: PWORD C(15), matching the 15 enciphered characters the logons compare.",
    });

    t.push_back({
        "Seclog.DBF",
        {
            I("USERNO"), C("FNAME", 10), C("LNAME", 20), D("ENDATE"), C("ENTIME", 6),
            up(C("PURPOSE", 50)),
        },
        tags({"USERNO"}),
        false,
        "this system",
        "",
    });

    t.push_back({
        "WZStaff.dbf",
        {
            C("STAFFID", 3), I("COYCODE"), C("POSITION", 30), C("ADDRESS1", 30),
            C("ADDRESS2", 30), C("ADDRESS3", 30), C("ADDRESS4", 30), C("PHONE", 20),
            C("MOBILE", 20), C("EMAIL", 50), D("BIRTHDAY"), D("STARTDAY"), I("CURRON"),
            C("EMPTYPE", 4), I("STACTIVE"), C("PRESTART", 4), C("PRESTOP", 4), C("DAYSON", 249),
        },
        tags({"STAFFID"}),
        true,
        "this system; optional staff details",
        "Chosen: every text width but DAYSON (249).",
    });

    t.push_back({
        "Timcode.DBF",
        {
            I("COYCODE"), C("EMPCODE", 10), C("EMPCOY", 15), C("EMPFNAME", 10),
            C("EMPLNAME", 20), C("EMPFULLNA", 45), I("INVLINENO"), I("ACTIVE"),
        },
        tags({"EMPCODE", "COYCODE", "EMPCOY"}),
        true,
        "jobs module; its presence switches the jobs functions of the customer screens on",
        "Chosen: every text width but EMPFULLNA (45); EMPCODE follows the job card's 10.",
    });

    return t;
}

} // namespace brindle::data::schema::detail
