/*
 * Reads job cards and the small tables around them (services, employees, work types, checklists,
 * standing notes) into plain values. The readers of the small tables share companyRowsOf, which
 * opens the table, walks it and passes on the company's rows; each reader adds its own filter and
 * picks its columns. Nothing is kept between calls, so each call sees the table as it is then and
 * pays for a full walk. readJobCard differs: it takes a table the caller has opened and placed on
 * a record.
 */
#include "customers/jobs/JobTables.h"

#include "data/Table.h"

namespace brindle::customers::jobs {

using data::Table;

namespace {

QString jobText(const Table& t, const char* name)
{
    return t.field(QLatin1String(name)).asString();
}

int jobInt(const Table& t, const char* name)
{
    return int(t.field(QLatin1String(name)).asInteger());
}

// Visits the company's rows of an optional table (integer COYCODE) in file
// order; nothing when the table's file is missing.
template <typename Visit>
void companyRowsOf(const QString& dataDir, const QString& table, int coyCode, Visit visit)
{
    // A missing file counts as a table without rows, so the readers return empty lists instead of
    // failing in open.
    if (!data::tableExists(dataDir, table))
        return;
    Table t;
    t.open(dataDir, table);
    // Looked up once before the walk, which spares a search by name on every record.
    const int coy = t.fieldIndex(QStringLiteral("COYCODE"));
    for (t.first(); !t.eof(); t.next())
        if (t.field(coy).asInteger() == coyCode)
            visit(t);
}

} // namespace

const QStringList& newJobZeroTotals()
{
    // Built on the first call and kept to the end of the program, so the returned reference stays
    // valid.
    static const QStringList totals = {
        "TOTALCHARG", "TOTALWROFF", "TOTALCOST", "TOTALBILL",  "TOTALDEBIT", "TOTALCRED",
        "TOTALGST",   "CURRDUE",    "UNCHTIME",  "UNCHDISB",   "C_TSCHARG",  "C_DISCHARG",
        "ACTTIMCHA",  "ACTDISCHA",  "YTDDISCOST", "YTDBILLED", "YTDPAID",    "LYRBILLED",
        "C_TSCOST",   "C_DISCOST",  "YTDTSCOST", "YTDTSCHA",   "WITHHELD",   "C_WROFF",
        "LYTIMCHA",   "LYTIMCOST",  "LYDISCHA",  "LYRWROFF",   "LYRPAID",
    };
    return totals;
}

QString priorityText(int priority)
{
    switch (priority) {
    case 0: return QStringLiteral("Low");
    case 1: return QStringLiteral("Medium");
    case 2: return QStringLiteral("High");
    // An unknown number gives an empty text, so the job sheet prints just its caption.
    default: return {};
    }
}

// Reads the table's current record without moving it. The card holds its own values and can be
// used after the table moves on.
JobCard readJobCard(const Table& t)
{
    JobCard j;
    j.recNo = t.recNo();
    j.cliCode = jobText(t, "CLICODE");
    j.jobNo = jobText(t, "JOBNO");
    j.cliJobLink = jobText(t, "CLIJOBLINK");
    j.cliJobNo = jobText(t, "CLIJOBNO");
    // Kept as text and trimmed here, whereas companyRowsOf compares COYCODE as an integer.
    j.coyCode = jobText(t, "COYCODE").trimmed();
    j.linkCode = jobText(t, "LINKCODE");
    j.clientCoy = jobText(t, "CLIENTCOY");
    j.empCode = jobText(t, "EMPCODE");
    j.contact = jobText(t, "CONTACT");
    j.workType = jobText(t, "WORKTYPE");
    j.desc = jobText(t, "DESC");
    j.location1 = jobText(t, "LOCATION1");
    j.location2 = jobText(t, "LOCATION2");
    j.location3 = jobText(t, "LOCATION3");
    j.budget = t.field(QStringLiteral("BUDGET")).asFloat();
    j.enabled = jobInt(t, "ENABLED");
    j.invoiced = jobInt(t, "INVOICED");
    j.startDate = t.field(QStringLiteral("STARTDATE")).asDate();
    j.endDate = t.field(QStringLiteral("ENDDATE")).asDate();
    j.priority = jobInt(t, "PRIORITY");
    j.bayNo = jobInt(t, "BAYNO");
    j.jobOpen = jobInt(t, "JOBOPEN");
    j.regioId = jobText(t, "REGIOID");
    j.reason = jobText(t, "REASON");
    j.jobNotes = jobText(t, "JOBNOTES");
    j.testBy = jobText(t, "TESTBY");
    j.checkBy = jobText(t, "CHECKBY");
    return j;
}

std::vector<JobService> posServices(const QString& dataDir, int coyCode)
{
    std::vector<JobService> out;
    companyRowsOf(dataDir, kServiceTable, coyCode, [&](const Table& t) {
        // Returning from the visitor skips this row only; the walk goes on.
        if (jobText(t, "SERVTYPE") != kPosServiceType)
            return;
        JobService s;
        s.recNo = t.recNo();
        s.coyCode = coyCode;
        s.servCode = jobText(t, "SERVCODE");
        s.servDescr = jobText(t, "SERVDESCR");
        s.hasMenu = jobInt(t, "HASMENU");
        out.push_back(s);
    });
    return out;
}

std::vector<Employee> employees(const QString& dataDir, int coyCode)
{
    std::vector<Employee> out;
    companyRowsOf(dataDir, kEmployeeTable, coyCode, [&](const Table& t) {
        out.push_back({jobText(t, "EMPCODE"), jobText(t, "EMPFULLNA")});
    });
    return out;
}

// Walks the employee table on every call, so a sheet naming three people reads it three times. If
// two employees share a code, the first in file order is returned. An employee with an empty name
// gives an empty text, not nullopt.
std::optional<QString> employeeName(const QString& dataDir, int coyCode, const QString& empCode)
{
    const QString code = empCode.trimmed();
    for (const Employee& e : employees(dataDir, coyCode))
        if (e.empCode == code)
            return e.empFullName;
    return std::nullopt;
}

std::vector<WorkType> workTypes(const QString& dataDir, int coyCode)
{
    std::vector<WorkType> out;
    companyRowsOf(dataDir, kWorkTypeTable, coyCode, [&](const Table& t) {
        out.push_back({t.recNo(), jobText(t, "TYPECODE"), jobText(t, "TYPEDESC")});
    });
    return out;
}

QStringList checklist(const QString& dataDir, int coyCode, const QString& servCode)
{
    QStringList out;
    const QString code = servCode.trimmed();
    // Without this a blank code would match the rows whose SERVCODE is empty; it also saves
    // opening the table.
    if (code.isEmpty())
        return out;
    companyRowsOf(dataDir, kChecklistTable, coyCode, [&](const Table& t) {
        if (jobText(t, "SERVCODE") == code)
            out << jobText(t, "MENDESC");
    });
    return out;
}

QStringList standingNotes(const QString& dataDir, int coyCode, const QString& deptCode)
{
    QStringList out;
    companyRowsOf(dataDir, kStandingNoteTable, coyCode, [&](const Table& t) {
        // deptCode is compared as given, not trimmed as checklist does with its code, so the
        // caller must pass it without blanks around it.
        if (jobText(t, "DEPTCODE") == deptCode)
            out << jobText(t, "NOTE");
    });
    return out;
}

} // namespace brindle::customers::jobs
