#pragma once
// For the .cpp files of payables only: the department rows (JXCoy.DBF),
// the invoice columns the payables rules read, and the column indexes the
// walks over whole tables use.
#include "purchasing/SupplierInvoices.h"

#include <QDate>
#include <QString>

#include <initializer_list>
#include <optional>
#include <vector>

namespace brindle::data {
class Table;
}

namespace brindle::payables {

struct DepartmentRow {
    QString deptCode;        // DEPTCODE
    QString linkCode;        // LINKCODE
    QString busName;         // BUSNAME
    int branch = 0;          // BRANCH
    bool gstEnabled = false; // GSTENABLED = 1
};

// The company's department whose column (DEPTCODE or LINKCODE) equals value.
std::optional<DepartmentRow> findDepartment(const QString& dataFolder, int coyCode, const QString& column,
                                            const QString& value);

// Columns of a table by place in names, their indexes looked up once for a
// walk over many rows.  A column an older table lacks reads as empty, 0 or
// an unset date; cents() rounds the column's value to cents.
class ColumnIndexes {
public:
    ColumnIndexes(const data::Table& t, std::initializer_list<const char*> names);
    QString text(const data::Table& t, int i) const;
    qint64 cents(const data::Table& t, int i) const;
    double number(const data::Table& t, int i) const;
    QDate date(const data::Table& t, int i) const;

private:
    std::vector<int> at_;
};

// The invoice columns lists and reports show (keys, number, supplier,
// description, dates, AMOUNT, AMTPAID, TOTCREDIT, TOTDEBIT).
class InvoiceListColumns {
public:
    explicit InvoiceListColumns(const data::Table& t);
    purchasing::SupplierInvoice read(const data::Table& t) const;

private:
    ColumnIndexes columns_;
};

} // namespace brindle::payables
