/*
 * Maps stored employment codes to list positions and back, and saves a staff row with the code
 * chosen. The order of the list matters, because callers pass positions in it.
 */
#include "shell/StaffDetailsEdit.h"

#include "data/Table.h"

namespace brindle::shell {

const std::vector<EmploymentType>& employmentTypes()
{
    static const std::vector<EmploymentType> list{
        {QStringLiteral("Full time - permanent"), QStringLiteral("FTP")},
        {QStringLiteral("Part time - permanent"), QStringLiteral("PTP")},
        {QStringLiteral("Full time - casual"), QStringLiteral("FTC")},
        {QStringLiteral("Part time - casual"), QStringLiteral("PTC")},
        {QStringLiteral("Full time - temporary"), QStringLiteral("FTT")},
        {QStringLiteral("Part time - temporary"), QStringLiteral("PTT")},
        {QStringLiteral("Probationary"), QStringLiteral("PROB")},
    };
    return list;
}

// Blanks around the code are ignored: "PTC " gives 3. The match is case-sensitive, so "ptc" gives
// -1.
int employmentTypeIndex(const QString& code)
{
    const QString trimmed = code.trimmed();
    if (trimmed.isEmpty())
        return 0;
    const auto& list = employmentTypes();
    for (size_t i = 0; i < list.size(); ++i) {
        if (list[i].code == trimmed)
            return int(i);
    }
    return -1;
}

void saveStaffDetails(data::Table& staff, StaffDetails details, int coyCode, int typeIndex)
{
    const auto& list = employmentTypes();
    // Any index outside the list keeps the row's own code, so a code the list does not know
    // survives a save. staff must already stand on the row.
    if (typeIndex >= 0 && typeIndex < int(list.size()))
        details.empType = list[size_t(typeIndex)].code;
    else
        details.empType = staff.field("EMPTYPE").asString();
    writeStaffDetails(staff, details, coyCode);
}

} // namespace brindle::shell
