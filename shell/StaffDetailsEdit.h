#pragma once
// The rules of the staff details screen, without widgets: the employment
// types it offers and the save of one user's WZStaff.dbf row.
//
// A birthday or start day that was never set stays unset: the screen shows
// it as not set rather than as today, and saving writes the empty date back
// unless a date was chosen.
#include "shell/CashierTables.h"

#include <QString>

#include <vector>

namespace brindle::data {
class Table;
}

namespace brindle::shell {

struct EmploymentType {
    QString caption;  // as the list shows it
    QString code;     // EMPTYPE
};
// In list order: full and part time, permanent, casual and temporary, then
// probationary.
const std::vector<EmploymentType>& employmentTypes();
// The list entry of a stored code: the first one for an empty code, -1 for
// a code outside the list.
int employmentTypeIndex(const QString& code);

// Saves the details over the staff table's current row: the company
// number, every text as typed, the dates as given (invalid = unset),
// CURRON 0, STACTIVE; EMPTYPE the code of typeIndex, or the row's own code
// when typeIndex is -1.  A failure cancels the edit and throws
// data::DataError.
void saveStaffDetails(data::Table& staff, StaffDetails details, int coyCode, int typeIndex);

} // namespace brindle::shell
