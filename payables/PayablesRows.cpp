/*
 * Reads department and invoice rows from tables for the payables code. findDepartment opens the
 * department table itself, while InvoiceListColumns reads whatever table its caller passes, at
 * that table's current row. Column positions are resolved once at construction, so the same table
 * layout must be passed to every later read.
 */
#include "payables/PayablesRows.h"

#include "data/Table.h"
#include "pos/Money.h"

namespace brindle::payables {

using data::Table;

std::optional<DepartmentRow> findDepartment(const QString& dataFolder, int coyCode, const QString& column,
                                            const QString& value)
{
    // A blank value is refused before the table is opened, since it would otherwise match a row
    // whose column is blank.
    if (value.isEmpty() || !data::tableExists(dataFolder, QStringLiteral("JXCoy.DBF")))
        return std::nullopt;
    Table t;
    t.open(dataFolder, QStringLiteral("JXCoy.DBF"));
    std::optional<DepartmentRow> found;
    // The callback cannot end the walk, so found makes it ignore the rows after the first match.
    // Comparing the column again as text lets only an exact, case-sensitive match through.
    t.forEachEqual(column, value, [&](const Table& row) {
        if (found || row.field(QStringLiteral("COYCODE")).asInteger() != coyCode
            || row.field(column).asString() != value)
            return;
        DepartmentRow d;
        d.deptCode = row.field(QStringLiteral("DEPTCODE")).asString();
        d.linkCode = row.field(QStringLiteral("LINKCODE")).asString();
        d.busName = row.field(QStringLiteral("BUSNAME")).asString();
        d.branch = int(row.field(QStringLiteral("BRANCH")).asFloat());
        d.gstEnabled = row.field(QStringLiteral("GSTENABLED")).asInteger() == 1;
        found = d;
    });
    return found;
}

ColumnIndexes::ColumnIndexes(const Table& t, std::initializer_list<const char*> names)
{
    at_.reserve(names.size());
    // A name's place in the list is the i passed to the readers. A negative index marks a missing
    // column.
    for (const char* n : names)
        at_.push_back(t.fieldIndex(QLatin1String(n)));
}

QString ColumnIndexes::text(const Table& t, int i) const
{
    return at_[size_t(i)] >= 0 ? t.field(at_[size_t(i)]).asString() : QString();
}

qint64 ColumnIndexes::cents(const Table& t, int i) const
{
    return at_[size_t(i)] >= 0 ? pos::Money::cents(t.field(at_[size_t(i)]).asFloat()) : 0;
}

double ColumnIndexes::number(const Table& t, int i) const
{
    return at_[size_t(i)] >= 0 ? t.field(at_[size_t(i)]).asFloat() : 0.0;
}

QDate ColumnIndexes::date(const Table& t, int i) const
{
    return at_[size_t(i)] >= 0 ? t.field(at_[size_t(i)]).asDate() : QDate();
}

InvoiceListColumns::InvoiceListColumns(const Table& t)
    : columns_(t, {"COYCODE", "SUPPCOY", "INVOICENO", "SUPPCODE", "INVSUPCOY", "DESC", "ENTRYDATE", "DUEDATE",
                   "AMOUNT", "AMTPAID", "TOTCREDIT", "TOTDEBIT"})
{
}

purchasing::SupplierInvoice InvoiceListColumns::read(const Table& t) const
{
    // These numbers are places in the constructor's list, so 8 is AMOUNT. Inserting a name there
    // shifts every later number.
    purchasing::SupplierInvoice inv;
    inv.recNo = t.recNo();
    inv.coyCode = columns_.text(t, 0);
    inv.suppCoy = columns_.text(t, 1);
    inv.invoiceNo = columns_.text(t, 2);
    inv.suppCode = columns_.text(t, 3);
    inv.invSupCoy = columns_.text(t, 4);
    inv.desc = columns_.text(t, 5);
    inv.entryDate = columns_.date(t, 6);
    inv.dueDate = columns_.date(t, 7);
    inv.amount = columns_.cents(t, 8);
    inv.amtPaid = columns_.cents(t, 9);
    inv.totCredit = columns_.cents(t, 10);
    inv.totDebit = columns_.cents(t, 11);
    return inv;
}

} // namespace brindle::payables
