// Tables of customers and job cards.
#include "data/catalogue/CatalogueBuilders.h"

namespace brindle::data::schema::detail {

std::vector<TableDef> customerTables()
{
    std::vector<TableDef> t;

    t.push_back({
        "Clients.DBF",
        {
            C("CLICODE", 20), C("COYCODE", 3), C("CLIENTCOY", 22), B("PAYREF"), C("FNAME", 15),
            C("INITIALS", 5), C("LNAME", 25), C("FULLNAME", 45), D("OPENDATE"), D("CLOSEDATE"),
            C("RESPEMP", 10), I("CANBILL"), I("OPEN"), C("LASTJOBNO", 10), C("PHOTOLOC", 250),
            I("statement"),
        },
        tags({"CLIENTCOY", "COYCODE"}),
        false,
        "this system (customers); shared with the accounting product",
        "CLICODE is 20 characters as the customer tables give it (a reports description "
        "says 10).",
    });

    t.push_back({
        "Cliwip.DBF",
        {
            C("CLICODE", 10), C("COYCODE", 3), C("CLIENTCOY", 14), C("TYPECODE", 5),
            C("ADDRESS1", 25), C("ADDRESS2", 25), C("ADDRESS3", 25), C("POSTADDR1", 25),
            C("POSTADDR2", 25), C("POSTADDR3", 25), C("POSTZONE", 10), C("PHONENUM", 18),
            C("FAXNUM", 18), C("DESCR", 100), C("EMAILID", 40), C("NOTES", 250), L("BUDGET"),
            B("BUDGAMT"),
        },
        tags({"CLIENTCOY"}),
        false,
        "this system (customer details)",
        "CLIENTCOY is 14 characters here against 22 in Clients.DBF; each as its table gives it.",
    });

    t.push_back({
        "Cliledg.DBF",
        {C("CLICODE", 20), C("COYCODE", 3), C("CLIENTCOY", 22)},
        tags({"CLIENTCOY"}),
        false,
        "accounting product; this system only creates and deletes a customer's row",
        "Only the columns this system writes; their widths follow Clients.DBF.",
    });

    t.push_back({
        "Contacts.DBF",
        {
            I("COYCODE"), C("CLIENTCOY", 35), C("CLICODE", 20), C("CONTCODE", 10),
            C("FIRSTNAME", 20), C("INITIALS", 5), C("LASTNAME", 25), D("BIRTHDAY"),
            I("PREFERENCE"), C("POSITION", 30), C("HOMEADDR1", 25), C("HOMEADDR2", 25),
            C("HOMEADDR3", 25), C("POSTADDR1", 25), C("POSTADDR2", 25), C("POSTADDR3", 25),
            C("POSTZONE", 20), C("EMAIL", 40), C("DDI", 20), C("MOBILE", 20), C("CATCODE", 10),
            C("PURPOSE", 10), C("STAGE", 10), I("SPAMOK"), I("SELLADDR"), C("NOTES", 254),
        },
        tags({"CLIENTCOY"}),
        false,
        "this system (customer contacts)",
        "",
    });

    std::vector<ColumnDef> jobs = {
        C("CLICODE", 20), C("JOBNO", 20), C("CLIJOBLINK", 25), C("CLIJOBNO", 25),
        C("COYCODE", 3), C("LINKCODE", 10), C("DEPTCODE", 20), C("CLIENTCOY", 22),
        C("EMPCODE", 10), C("CONTACT", 40), C("WORKTYPE", 20), C("DESC", 250),
        C("LOCATION1", 40), C("LOCATION2", 40), C("LOCATION3", 40), B("BUDGET"), I("OPEN"),
        I("ENABLED"), I("INVOICED"), D("STARTDATE"), D("ENDDATE"), I("PRIORITY"), I("BAYNO"),
        I("JOBOPEN"), C("REGIOID", 25), C("ITEMID", 25), C("REASON", 50), C("JOBNOTES", 250),
        C("TESTBY", 50), C("CHECKBY", 50),
    };
    for (const char* total :
         {"TOTALCHARG", "TOTALWROFF", "TOTALCOST", "TOTALBILL", "TOTALDEBIT", "TOTALCRED",
          "TOTALGST",   "CURRDUE",    "UNCHTIME",  "UNCHDISB",  "UNCHMAT",    "C_TSCHARG",
          "C_DISCHARG", "C_MATCHARG", "ACTTIMCHA", "ACTDISCHA", "ACTMATCHA",  "YTDDISCOST",
          "YTDMATCOST", "YTDBILLED",  "YTDPAID",   "LYRBILLED", "C_TSCOST",   "C_DISCOST",
          "C_MATCOST",  "YTDTSCOST",  "YTDTSCHA",  "YTDMATCH",  "YTDDICHA",   "WITHHELD",
          "C_WROFF",    "YTDWROFF",   "LYTIMCHA",  "LYTIMCOST", "LYMATCHA",   "LTMATCOST",
          "LYDISCHA",   "LYRWROFF",   "LYRPAID",   "LYPLTCOST", "LYPLTCHAR",  "YTDPLTCOST",
          "YTDPLTCHAR"})
        jobs.push_back(B(total));
    jobs.push_back(D("LASTIDATE"));
    jobs.push_back(D("CHARDATE"));
    t.push_back({
        "cliJobs.DBF",
        std::move(jobs),
        tags({"CLIENTCOY", "JOBNO", "COYCODE", "CLIJOBLINK"}),
        false,
        "this system (job cards); the running totals belong to the accounting product",
        "Chosen: the running totals are doubles, after the job's own columns.",
    });

    t.push_back({
        "JXInvCon.DBF",
        {
            I("COYCODE"), C("CLICODE", 20), C("CONCODE", 20), C("INVNUM", 40),
            C("INVCLIENT", 51), C("CLIENTCOY", 50), C("INVLINK", 60),
        },
        tags({"CLIENTCOY"}),
        false,
        "this system (contact person of a job)",
        "",
    });

    t.push_back({
        "WZService.dbf",
        {
            I("COYCODE"), C("SERVCODE", 30), C("SERVDESCR", 250), C("STARTTIME", 20),
            C("STOPTIME", 10), I("HASMENU"), C("SERVTYPE", 10),
        },
        tags({"COYCODE"}),
        false,
        "shared with a sibling hospitality program; this system keeps its \"POS\" services",
        "Chosen: the COYCODE tag.",
    });

    t.push_back({
        "WZMENU.DBF",
        {
            I("COYCODE"), C("SERVCODE", 25), I("MENUID"), C("MATCODE", 50), C("MENDESC", 200),
            I("CURRENT"), I("SPECIAL"), I("KITCHENPR"), B("DISCOUNT"),
        },
        {},
        false,
        "sibling hospitality program; read by the job sheet",
        "The system names it without an extension; the file is WZMENU.DBF. Read by SQL only, "
        "so it has no index file.",
    });

    t.push_back({
        "Jobtype.DBF",
        {I("COYCODE"), C("TYPECODE", 20), C("TYPEDESC", 100)},
        tags({"COYCODE"}),
        false,
        "accounting product's jobs module; read only",
        "Chosen: TYPECODE C(20) as the job's WORKTYPE, TYPEDESC C(100).",
    });

    t.push_back({
        "INVNOTES.DBF",
        {I("COYCODE"), C("DEPTCODE", 10), I("LINENO"), C("NOTE", 250)},
        {},
        false,
        "accounting product; standing notes printed on job sheets",
        "The system names it without an extension; the file is INVNOTES.DBF. Read by SQL only, "
        "so it has no index file. Chosen: DEPTCODE C(10).",
    });

    return t;
}

} // namespace brindle::data::schema::detail
