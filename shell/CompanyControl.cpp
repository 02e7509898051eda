/*
 * Reads companies, departments and ledger links from their tables and writes the settings form's
 * switches back. The object holds only the data folder; each lookup opens its table anew, so it
 * sees the rows as they stand at that call. Company lookups share one helper that loads and sorts
 * the whole table, and department lookups build on the list of one company's departments. The row
 * readers work on whatever row the given table stands on, which lets other code with its own open
 * table use them. The receipt message functions work on a record already read and touch no table.
 */
#include "shell/CompanyControl.h"

#include "data/Table.h"

#include <algorithm>

namespace brindle::shell {

namespace {

const QString kControlTable = QStringLiteral("JXCntrl.DBF");
const QString kDepartmentTable = QStringLiteral("JXCoy.DBF");
const QString kLedgerTable = QStringLiteral("JXAccDet.DBF");

// Columns an older or foreign table may lack read as empty or 0.
QString text(data::Table& t, const char* name)
{
    return t.hasField(name) ? t.field(name).asString() : QString();
}

qint64 integer(data::Table& t, const char* name)
{
    return t.hasField(name) ? t.field(name).asInteger() : 0;
}

double number(data::Table& t, const char* name)
{
    return t.hasField(name) ? t.field(name).asFloat() : 0.0;
}

// A missing column arrives as 0 and so reads as off, as does a stored 2 or -1.
bool isOn(data::Table& t, const char* name) { return integer(t, name) == 1; }

// The company rows in company-number order, ties in file order.
std::vector<CompanyRecord> readCompanies(const QString& dataDir)
{
    data::Table t;
    t.open(dataDir, kControlTable, data::OpenMode::Shared);
    std::vector<CompanyRecord> rows;
    for (t.first(); !t.eof(); t.next())
        rows.push_back(readCompanyRecord(t));
    // The stable sort matters because activeCompany and company take the first match: with
    // duplicate numbers a plain sort could pick either row. File order 3, 1, 1 becomes 1, 1, 3
    // with the two 1s unswapped.
    std::stable_sort(rows.begin(), rows.end(),
                     [](const CompanyRecord& a, const CompanyRecord& b) { return a.coyCode < b.coyCode; });
    return rows;
}

} // namespace

CompanyRecord readCompanyRecord(data::Table& t)
{
    // The table must already be on a row; nothing here moves it.
    CompanyRecord r;
    r.coyCode = int(integer(t, "COYCODE"));
    r.busCode = text(t, "BUSCODE");
    r.busName = text(t, "BUSNAME");
    r.coyDesc = text(t, "COYDESC");
    r.address1 = text(t, "ADDRESS1");
    r.address2 = text(t, "ADDRESS2");
    r.address3 = text(t, "ADDRESS3");
    r.phoneNo = text(t, "PHONENO");
    r.faxNo = text(t, "FAXNO");
    r.sigName = text(t, "SIGNAME");
    r.gstEnabled = isOn(t, "GSTENABLED");
    r.gstPercent = number(t, "GSTPERCENT");
    r.gstNumber = text(t, "GSTNUMBER");
    r.gstType = text(t, "GSTTYPE");
    r.gstPeriod = int(integer(t, "GSTPERIOD"));
    r.gstExcl = isOn(t, "GSTEXCL");
    r.secondMonitor = isOn(t, "PAYMENT");
    r.splitNo = number(t, "SPLITNO");
    r.recAuto = isOn(t, "RECAUTO");
    r.linkDepts = isOn(t, "LINKDEPTS");
    r.schedTabNo = number(t, "SCHEDTABNO");
    r.budgetOn = isOn(t, "BUDGETON");
    r.useTable1 = isOn(t, "USETABLE1");
    r.useTable2 = isOn(t, "USETABLE2");
    r.useDiTbl1 = isOn(t, "USEDITBL1");
    r.useDiTbl2 = isOn(t, "USEDITBL2");
    r.useMat1 = isOn(t, "USEMAT1");
    // One column feeds two fields with different tests: a stored 0 gives false and false, 1 gives
    // true and true, and 2 gives useMat2 true but checkoutScaleOn false.
    r.useMat2 = integer(t, "USEMAT2") != 0;
    r.checkoutScaleOn = isOn(t, "USEMAT2");
    r.lastInv = number(t, "LASTINV");
    r.country = text(t, "COUNTRY");
    return r;
}

Department readDepartment(data::Table& t)
{
    Department d;
    d.coyCode = int(integer(t, "COYCODE"));
    d.deptCode = text(t, "DEPTCODE");
    d.busName = text(t, "BUSNAME");
    d.phoneNo = text(t, "PHONENO");
    d.gstEnabled = isOn(t, "GSTENABLED");
    d.linkCode = text(t, "LINKCODE");
    return d;
}

CompanyControl::CompanyControl(QString dataDir) : dataDir_(std::move(dataDir)) {}

std::optional<CompanyRecord> CompanyControl::activeCompany() const
{
    auto rows = readCompanies(dataDir_);
    if (rows.empty())
        return std::nullopt;
    // The rows are sorted, so the front one has the lowest number: companies 5 and 2 give 2.
    return rows.front();
}

std::optional<CompanyRecord> CompanyControl::company(int coyCode) const
{
    // The temporary vector lives until the loop ends, and the match is copied into the result, so
    // the caller holds no reference into it.
    for (auto& r : readCompanies(dataDir_))
        if (r.coyCode == coyCode)
            return r;
    return std::nullopt;
}

QString CompanyControl::businessName(int coyCode) const
{
    // Unlike the other lookups this one swallows a read error, since a caption can do without the
    // name. An empty result may thus mean no row, an unreadable table or a blank name.
    try {
        if (const auto r = company(coyCode))
            return r->busName;
    } catch (const data::DataError&) {
    }
    return {};
}

std::vector<CompanyRecord> CompanyControl::companies() const { return readCompanies(dataDir_); }

std::vector<Department> CompanyControl::departments(int coyCode) const
{
    data::Table t;
    t.open(dataDir_, kDepartmentTable, data::OpenMode::Shared);
    std::vector<Department> rows;
    // The company is compared as a number, and a table without COYCODE counts all its rows as
    // company 0.
    for (t.first(); !t.eof(); t.next())
        if (integer(t, "COYCODE") == coyCode)
            rows.push_back(readDepartment(t));
    return rows;
}

std::optional<Department> CompanyControl::department(int coyCode, const QString& deptCode) const
{
    // If a code occurs twice within the company, the earlier row in the file is returned.
    for (auto& d : departments(coyCode))
        if (d.deptCode == deptCode)
            return d;
    return std::nullopt;
}

bool CompanyControl::hasDepartments(int coyCode) const
{
    // Tested first because opening a missing table throws. The company deletion relies on the
    // difference: no table means nothing blocks it, while an unreadable one raises an error and
    // stops it.
    if (!data::tableExists(dataDir_, kDepartmentTable))
        return false;
    return !departments(coyCode).empty();
}

bool CompanyControl::hasLedgerAccounts(int coyCode) const
{
    if (!data::tableExists(dataDir_, kLedgerTable))
        return false;
    data::Table t;
    t.open(dataDir_, kLedgerTable, data::OpenMode::Shared);
    // The company column is text: "1", "  1" and "001" all name company 1.
    for (t.first(); !t.eof(); t.next()) {
        bool ok = false;
        const int coy = t.field("COYCODE").asString().trimmed().toInt(&ok);
        // The ok flag keeps blank or non-numeric text from matching company 0, because toInt
        // returns 0 when it fails.
        if (ok && coy == coyCode)
            return true;
    }
    return false;
}

bool CompanyControl::writeSettingsSwitches(int coyCode, const CompanySettingsSwitches& s) const
{
    // Declared outside the try block so that the handler can still reach the table and cancel the
    // edit.
    data::Table t;
    try {
        t.open(dataDir_, kControlTable, data::OpenMode::Shared);
        // A missing row returns before edit, so there is nothing to cancel.
        if (!t.locate({QStringLiteral("COYCODE")}, {coyCode}))
            return false;
        t.edit();
        // Stored as the number given, not turned into 1 or 0 like the switches below; here 0 means
        // yes.
        t.field("SPLITNO").setFloat(s.splitNo);
        t.field("USEDITBL1").setInteger(s.useDiTbl1 ? 1 : 0);
        t.field("USEDITBL2").setInteger(s.useDiTbl2 ? 1 : 0);
        t.field("LINKDEPTS").setInteger(s.linkDepts ? 1 : 0);
        t.field("PAYMENT").setInteger(s.secondMonitor ? 1 : 0);
        // Three cases: true writes 1, false writes 0, and no value leaves the column as stored.
        if (s.useMat1)
            t.field("USEMAT1").setInteger(*s.useMat1 ? 1 : 0);
        t.post();
        return true;
    } catch (const data::DataError&) {
        // If open itself failed there is no edit to drop; otherwise the cancel discards the
        // assignments that were not posted.
        if (t.isOpen())
            t.cancel();
        return false;
    }
}

QString defaultReceiptMessage(const CompanyRecord& company)
{
    // The literal starts with the separating blank, so a business named "Shop" gives "Shop thanks
    // you, please call again."
    return company.busName + QStringLiteral(" thanks you, please call again.");
}

QString receiptMessageAtLogon(const CompanyRecord& company, const QString& previousMessage)
{
    if (!company.useDiTbl1)
        return {};
    // Only a truly empty message falls back to the default; one made of blanks is kept.
    return previousMessage.isEmpty() ? defaultReceiptMessage(company) : previousMessage;
}

} // namespace brindle::shell
