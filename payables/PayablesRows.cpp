#include "payables/PayablesRows.h"

#include "data/Table.h"
#include "pos/Money.h"

namespace brindle::payables {

using data::Table;

std::optional<DepartmentRow> findDepartment(const QString& dataFolder, int coyCode, const QString& column,
                                            const QString& value)
{
    if (value.isEmpty() || !data::tableExists(dataFolder, QStringLiteral("JXCoy.DBF")))
        return std::nullopt;
    Table t;
    t.open(dataFolder, QStringLiteral("JXCoy.DBF"));
    std::optional<DepartmentRow> found;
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

InvoiceListColumns::InvoiceListColumns(const Table& t)
{
    const auto at = [&](const char* name) { return t.fieldIndex(QLatin1String(name)); };
    coy_ = at("COYCODE");
    suppCoy_ = at("SUPPCOY");
    no_ = at("INVOICENO");
    supp_ = at("SUPPCODE");
    key_ = at("INVSUPCOY");
    desc_ = at("DESC");
    entry_ = at("ENTRYDATE");
    due_ = at("DUEDATE");
    amount_ = at("AMOUNT");
    paid_ = at("AMTPAID");
    credit_ = at("TOTCREDIT");
    debit_ = at("TOTDEBIT");
}

purchasing::SupplierInvoice InvoiceListColumns::read(const Table& t) const
{
    const auto text = [&](int i) { return i >= 0 ? t.field(i).asString() : QString(); };
    const auto cents = [&](int i) { return i >= 0 ? pos::Money::cents(t.field(i).asFloat()) : qint64(0); };
    purchasing::SupplierInvoice inv;
    inv.recNo = t.recNo();
    inv.coyCode = text(coy_);
    inv.suppCoy = text(suppCoy_);
    inv.invoiceNo = text(no_);
    inv.suppCode = text(supp_);
    inv.invSupCoy = text(key_);
    inv.desc = text(desc_);
    inv.entryDate = entry_ >= 0 ? t.field(entry_).asDate() : QDate();
    inv.dueDate = due_ >= 0 ? t.field(due_).asDate() : QDate();
    inv.amount = cents(amount_);
    inv.amtPaid = cents(paid_);
    inv.totCredit = cents(credit_);
    inv.totDebit = cents(debit_);
    return inv;
}

} // namespace brindle::payables
