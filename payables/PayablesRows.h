#pragma once
// For the .cpp files of payables only: the department rows (JXCoy.DBF) and
// the supplier row the payables rules read.
#include <QString>

#include <optional>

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

} // namespace brindle::payables
