#pragma once
// The job card tables as typed records: the job cards (cliJobs.DBF), the
// contact attached to a job (JXInvCon.DBF), the services or booking reasons
// (WZService.dbf, "POS" rows only), their checklists (WZMENU), the work
// types (Jobtype.DBF), the standing notes (INVNOTES) and the employees and
// vehicles of the jobs module (Timcode.DBF).
//
//   JobCard job = readJobCard(table);                   // the row the table is on
//   for (const JobService& s : posServices(dataDir, 1)) ...
//   for (const QString& line : checklist(dataDir, 1, job.reason)) ...
//
// Keys.  A job belongs to one customer through CLIENTCOY (the customer's
// key, customers/CustomerTables.h); its code JOBNO is the customer's code,
// "-" and the job number (JobNumbers.h).  The company is text in
// cliJobs.DBF ("1") and an integer in the other tables.
//
// The readers throw data::DataError naming the table when it cannot be
// opened or read; an optional table that is missing (WZMENU, INVNOTES,
// Jobtype.DBF, Timcode.dbf, WZService.dbf) reads as empty.
#include <QDate>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>
#include <vector>

namespace brindle::data {
class Table;
}

namespace brindle::customers::jobs {

inline const QString kJobTable = QStringLiteral("cliJobs.DBF");
inline const QString kJobContactTable = QStringLiteral("JXInvCon.DBF");
inline const QString kServiceTable = QStringLiteral("WZService.dbf");
inline const QString kChecklistTable = QStringLiteral("WZMENU");
inline const QString kWorkTypeTable = QStringLiteral("Jobtype.DBF");
inline const QString kStandingNoteTable = QStringLiteral("INVNOTES");
inline const QString kEmployeeTable = QStringLiteral("Timcode.dbf");

// SERVTYPE of every service this system shows and writes.
inline const QString kPosServiceType = QStringLiteral("POS");
// INVNOTES DEPTCODE of the notes printed on job sheets.
inline const QString kJobNotesDept = QStringLiteral("JOB");

// Column widths the screens keep their entries to.
namespace jobwidth {
constexpr int kJobNo = 20;        // JOBNO
constexpr int kJobLink = 25;      // CLIJOBLINK
constexpr int kServiceCode = 30;  // WZService.dbf SERVCODE
} // namespace jobwidth

// The accounting product's running totals that a new job starts at 0; the
// other totals of the row keep the table's default.
const QStringList& newJobZeroTotals();

enum class JobPriority { Low = 0, Medium = 1, High = 2 };
// "Low", "Medium", "High"; empty for any other value.
QString priorityText(int priority);

// One row of cliJobs.DBF (the columns this system uses).
struct JobCard {
    uint32_t recNo = 0;
    QString cliCode;      // CLICODE
    QString jobNo;        // JOBNO: the job code
    QString cliJobLink;   // CLIJOBLINK
    QString cliJobNo;     // CLIJOBNO: the bar code, or empty
    QString coyCode;      // COYCODE (text)
    QString linkCode;     // LINKCODE
    QString clientCoy;    // CLIENTCOY: the customer's key
    QString empCode;      // EMPCODE: staff member
    QString contact;      // CONTACT: the contact's name as shown
    QString workType;     // WORKTYPE
    QString desc;         // DESC
    QString location1, location2, location3;   // LOCATION1..3
    double budget = 0;    // BUDGET: fixed price
    int enabled = 1;      // ENABLED
    int invoiced = 0;     // INVOICED
    QDate startDate;      // STARTDATE
    QDate endDate;        // ENDDATE
    int priority = 0;     // PRIORITY
    int bayNo = 0;        // BAYNO
    int jobOpen = 1;      // JOBOPEN: 1 open, 0 closed
    QString regioId;      // REGIOID
    QString reason;       // REASON: the standard service
    QString jobNotes;     // JOBNOTES
    QString testBy;       // TESTBY
    QString checkBy;      // CHECKBY

    bool closed() const { return jobOpen == 0; }
};

JobCard readJobCard(const data::Table& jobs);

// One row of JXInvCon.DBF.
struct JobContactRow {
    uint32_t recNo = 0;
    int coyCode = 0;      // COYCODE
    QString cliCode;      // CLICODE
    QString conCode;      // CONCODE
    QString invNum;       // INVNUM: the job code
    QString invClient;    // INVCLIENT
    QString clientCoy;    // CLIENTCOY
};

// One "POS" row of WZService.dbf.
struct JobService {
    uint32_t recNo = 0;
    int coyCode = 0;
    QString servCode;     // SERVCODE
    QString servDescr;    // SERVDESCR
    int hasMenu = 0;      // HASMENU: 1 = a checklist exists; read only
};

// One row of Timcode.DBF.
struct Employee {
    QString empCode;      // EMPCODE
    QString empFullName;  // EMPFULLNA
};

// One row of Jobtype.DBF.
struct WorkType {
    uint32_t recNo = 0;
    QString typeCode;     // TYPECODE
    QString typeDesc;     // TYPEDESC
};

// The company's "POS" services in file order.
std::vector<JobService> posServices(const QString& dataDir, int coyCode);
// The company's employees and vehicles in file order.
std::vector<Employee> employees(const QString& dataDir, int coyCode);
// EMPFULLNA of the company's employee empCode; empty when none.
std::optional<QString> employeeName(const QString& dataDir, int coyCode, const QString& empCode);
// The company's work types in file order.
std::vector<WorkType> workTypes(const QString& dataDir, int coyCode);
// MENDESC of the service's checklist items (WZMENU) in file order.
QStringList checklist(const QString& dataDir, int coyCode, const QString& servCode);
// NOTE of the company's standing notes of a department (INVNOTES) in file order.
QStringList standingNotes(const QString& dataDir, int coyCode, const QString& deptCode);

} // namespace brindle::customers::jobs
