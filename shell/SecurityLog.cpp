/*
 * Reads the security log and the staff list into plain row structs, and empties the log. Each
 * function opens its own tables and keeps nothing between calls. A list is therefore a snapshot:
 * after clearSecurityLog a viewer must load again, and an index from findLastName fits only the
 * vector searched.
 */
#include "shell/SecurityLog.h"

#include "data/Table.h"
#include "shell/CashierTables.h"

#include <algorithm>

namespace brindle::shell {

std::vector<SecLogRow> loadSecurityLog(const QString& dataFolder)
{
    // The record number travels with the row only for sorting and is dropped before the result is
    // returned.
    struct Read {
        SecLogRow row;
        uint32_t recno;
    };
    std::vector<Read> read;
    data::Table log;
    log.open(dataFolder, kSecurityLogTable);
    const bool hasPurpose = log.hasField("PURPOSE");
    for (log.first(); !log.eof(); log.next()) {
        SecLogRow row;
        row.userNo = int(log.field("USERNO").asInteger());
        row.fname = log.field("FNAME").asString();
        row.lname = log.field("LNAME").asString();
        row.date = log.field("ENDATE").asDate();
        row.time = log.field("ENTIME").asString();
        if (hasPurpose)
            row.purpose = log.field("PURPOSE").asString();
        read.push_back({row, log.recNo()});
    }
    // Times compare as stored text, so "14:30" comes before "09:15" on the same day.
    std::sort(read.begin(), read.end(), [](const Read& a, const Read& b) {
        if (a.row.date != b.row.date)
            return a.row.date > b.row.date;  // an unset date counts as oldest
        if (a.row.time != b.row.time)
            return a.row.time > b.row.time;
        // Record numbers differ, so rows of equal date and time still get a fixed order, which
        // std::sort alone does not promise.
        return a.recno > b.recno;
    });
    std::vector<SecLogRow> rows;
    rows.reserve(read.size());
    for (Read& r : read)
        rows.push_back(std::move(r.row));
    return rows;
}

void clearSecurityLog(const QString& dataFolder)
{
    data::Table log;
    log.open(dataFolder, kSecurityLogTable);
    // Restarts at the first row after each deletion instead of stepping on, until no row is left.
    for (log.first(); !log.eof(); log.first())
        log.deleteRecord();
}

std::vector<StaffListRow> loadStaffList(const QString& dataFolder)
{
    data::Table users;
    users.open(dataFolder, kPasswordTable);
    std::unique_ptr<data::Table> details;
    if (data::tableExists(dataFolder, kStaffTable)) {
        details = std::make_unique<data::Table>();
        details->open(dataFolder, kStaffTable);
        details->setOrder(QStringLiteral("STAFFID"));
    }
    std::vector<StaffListRow> rows;
    for (users.first(); !users.eof(); users.next()) {
        StaffListRow row;
        row.userNo = users.field("USERNO").asString();
        row.fname = users.field("FNAME").asString();
        row.lname = users.field("LNAME").asString();
        // A user without a details row stays in the list with these four texts empty.
        if (details && details->locate({QStringLiteral("STAFFID")}, {row.userNo.trimmed()})) {
            row.position = details->field("POSITION").asString();
            row.onFrom = details->field("PRESTART").asString();
            row.onTo = details->field("PRESTOP").asString();
            row.daysOn = details->field("DAYSON").asString();
        }
        rows.push_back(row);
    }
    return rows;
}

int findLastName(const std::vector<StaffListRow>& rows, const QString& text)
{
    if (text.isEmpty())
        return -1;
    for (size_t i = 0; i < rows.size(); ++i) {
        if (rows[i].lname == text)
            return int(i);
    }
    return -1;
}

} // namespace brindle::shell
