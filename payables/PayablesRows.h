#pragma once
// For the .cpp files of payables only: the department rows (JXCoy.DBF) and
// the supplier row the payables rules read.
#include "purchasing/SupplierInvoices.h"

#include <QString>

#include <optional>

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

// The invoice columns lists and reports show (keys, number, supplier,
// description, dates, AMOUNT, AMTPAID, TOTCREDIT, TOTDEBIT), read through
// indexes looked up once for a walk over many rows.
class InvoiceListColumns {
public:
    explicit InvoiceListColumns(const data::Table& t);
    purchasing::SupplierInvoice read(const data::Table& t) const;

private:
    int coy_, suppCoy_, no_, supp_, key_, desc_, entry_, due_, amount_, paid_, credit_, debit_;
};

} // namespace brindle::payables
