/*
 * Fills two pick lists from the stock tables, the lines of a company and the groups of one line,
 * and hands the chosen code back in sCodeHolder. FormActivate must run first, since it does the
 * reading; SelectClick then copies the code of the current row. The group list sends each change
 * of line through setLineCode, where the description and groups are looked up. Failures are shown
 * as messages, and a row index is -1 when its list is empty.
 */
#include "stock/StockLineLookups.h"

#include "data/sql/Connection.h"
#include "data/sql/Query.h"
#include "platform/Dialogs.h"
#include "shell/CompanyControl.h"
#include "stock/StockLineMaintenance.h"

namespace brindle::stock {

namespace {

void showLookupFailure(const std::exception& e)
{
    platform::dialogs().error(QString::fromUtf8(e.what()));
}

} // namespace

// ---- StockLineList ---------------------------------------------------------

StockLineList::StockLineList(QString dataFolder, int coyCode) : dataFolder_(std::move(dataFolder)), coyCode_(coyCode)
{
}

void StockLineList::FormActivate()
{
    try {
        caption_ = LookupText::LineCaptionPrefix + shell::CompanyControl(dataFolder_).businessName(coyCode_);
    } catch (const std::exception& e) {
        // A missing caption does not stop the list from being read below.
        showLookupFailure(e);
    }
    boldTitle_ = -1;
    run({});
}

void StockLineList::run(const QString& orderLine)
{
    statement_ = {QStringLiteral("SELECT * FROM STKLINE"), QStringLiteral("WHERE COYCODE =:iCoyCode")};
    if (!orderLine.isEmpty())
        statement_ << orderLine;
    rows_.clear();
    try {
        data::sql::Connection db(dataFolder_);
        data::sql::Query q(db);
        q.setSql(statement_);
        q.setParam(QStringLiteral("iCoyCode"), coyCode_);
        q.open();
        for (q.first(); !q.eof(); q.next()) {
            StockLine l;
            l.recNo = q.recNo();
            l.coyCode = int(q.field(QStringLiteral("COYCODE")).asInteger());
            l.cntrlCode = q.field(QStringLiteral("CNTRLCODE")).asString();
            l.stkCoy = q.field(QStringLiteral("STKCOY")).asString();
            l.stkDesc = q.field(QStringLiteral("STKDESC")).asString();
            rows_.push_back(std::move(l));
        }
    } catch (const std::exception& e) {
        // Drops rows read before the failure, so a partial list is not shown as if it were
        // complete.
        rows_.clear();
        showLookupFailure(e);
    }
    current_ = rows_.empty() ? -1 : 0;
}

void StockLineList::setCurrentRow(int index)
{
    if (index >= 0 && index < int(rows_.size()))
        current_ = index;
}

void StockLineList::titleClick(int column)
{
    if (column != 0 && column != 1)
        return;
    // One direction serves both columns: a first click on column 0 gives DESC, and a click on
    // column 1 after it gives ASC.
    sSortOrder = sSortOrder == QLatin1String("DESC") ? QStringLiteral("ASC") : QStringLiteral("DESC");
    boldTitle_ = column;
    const QString way = sSortOrder == QLatin1String("ASC") ? QStringLiteral(" ASC") : QStringLiteral(" DESC");
    run((column == 0 ? QStringLiteral("ORDER BY CNTRLCODE") : QStringLiteral("ORDER BY STKDESC")) + way);
}

void StockLineList::SelectClick()
{
    sCodeHolder = current_ >= 0 ? rows_[size_t(current_)].cntrlCode : QString();
}

// ---- StockGroupList --------------------------------------------------------

StockGroupList::StockGroupList(QString dataFolder, int coyCode)
    : dataFolder_(std::move(dataFolder)), coyCode_(coyCode)
{
}

void StockGroupList::FormActivate()
{
    try {
        caption_ = LookupText::GroupCaptionPrefix + shell::CompanyControl(dataFolder_).businessName(coyCode_);
        lines_ = companyLines(dataFolder_, coyCode_);
    } catch (const std::exception& e) {
        // A failed caption also ends up here, before the lines are read, so the list is emptied
        // instead of keeping old lines.
        lines_.clear();
        showLookupFailure(e);
    }
    if (currentLine_ < 0 || currentLine_ >= int(lines_.size()))
        currentLine_ = lines_.empty() ? -1 : 0;
    if (!sLineCode.isEmpty())
        setLineCode(sLineCode);
    else
        setLineCode(currentLine_ >= 0 ? lines_[size_t(currentLine_)].cntrlCode : QString());
}

void StockGroupList::setLineCode(const QString& code)
{
    lineCode_ = code;
    for (size_t i = 0; i < lines_.size(); ++i) {
        if (lines_[i].cntrlCode != code)
            continue;
        currentLine_ = int(i);
        lineDescription_ = lines_[i].stkDesc;
        try {
            groups_ = StockRecords(dataFolder_).groupsOfLine(lines_[i].stkCoy);
        } catch (const std::exception& e) {
            groups_.clear();
            showLookupFailure(e);
        }
        currentGroup_ = groups_.empty() ? -1 : 0;
        return;
    }
    // currentLine_ and groups_ are left alone, so a half-typed code does not empty the grid and
    // moveLine goes on from the line that was current.
    lineDescription_ = LookupText::LineNotFound;
}

void StockGroupList::moveLine(NavMove move)
{
    const int to = movedRow(currentLine_, int(lines_.size()), move);
    if (to >= 0)
        setLineCode(lines_[size_t(to)].cntrlCode);
}

void StockGroupList::setCurrentGroup(int index)
{
    if (index >= 0 && index < int(groups_.size()))
        currentGroup_ = index;
}

void StockGroupList::readAgain()
{
    // setLineCode goes back to the first group when it finds the line, so the position is saved
    // here and restored at the end. It is a row number, not a record: with 3 kept and only two
    // groups left, setCurrentGroup ignores it and the first group stays current.
    const int keep = currentGroup_;
    try {
        lines_ = companyLines(dataFolder_, coyCode_);
    } catch (const std::exception& e) {
        showLookupFailure(e);
    }
    if (currentLine_ >= int(lines_.size()))
        currentLine_ = lines_.empty() ? -1 : 0;
    setLineCode(lineCode_);
    setCurrentGroup(keep);
}

void StockGroupList::SelectClick()
{
    sCodeHolder = currentGroup_ >= 0 ? groups_[size_t(currentGroup_)].stkGrp : QString();
}

} // namespace brindle::stock
