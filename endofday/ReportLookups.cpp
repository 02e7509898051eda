/*
 * Finds the text shown beside a typed code and steps through the rows of one table. ReportLookups
 * keeps only the folder and company and builds a StockRecords for each look-up. RecordNavigator
 * keeps one table open, ordered and filtered by its constructor; its moves change the table's
 * current row, which current() and text() then read. Both searches go through locateWhere(), which
 * puts the old row back when nothing matches.
 */
#include "endofday/ReportLookups.h"

#include "data/Table.h"
#include "stock/StockRecords.h"
#include "stock/StockValues.h"

namespace brindle::endofday {

ReportLookups::ReportLookups(QString dataFolder, int iCoyCode)
    : dataFolder_(std::move(dataFolder)), iCoyCode_(iCoyCode)
{
}

QString ReportLookups::itemLabel(const QString& code, bool markDiscontinued) const
{
    if (code.isEmpty())
        return {};
    const auto item = stock::StockRecords(dataFolder_).item(stock::matCodeCoy(code, iCoyCode_));
    if (!item)
        return LookupText::CodeNotFound;
    // An item described as "Milk" is labelled "Milk. Discontinued item."; without markDiscontinued
    // it looks like any other.
    if (markDiscontinued && item->discontinued())
        return item->matDesc + QStringLiteral(". ") + LookupText::Discontinued;
    return item->matDesc;
}

QString ReportLookups::lineLabel(const QString& code) const
{
    if (code.isEmpty())
        return {};
    const auto line = stock::StockRecords(dataFolder_).stockLine(stock::stkCoy(code, iCoyCode_));
    return line ? line->stkDesc : LookupText::LineNotFound;
}

namespace {

struct NavigatorSource {
    const char* table;
    const char* tag;
    const char* companyColumn;   // empty: every row
    bool companyAsText;
    const char* codeColumn;
};

// Cashiers names no company column, so iCoyCode has no effect there. Customers holds the company
// as text, so its filter compares text.
NavigatorSource navigatorSource(NavigatorTable t)
{
    switch (t) {
    case NavigatorTable::Items: return {"Materials.DBF", "MATCODE", "COYCODE", false, "MATCODE"};
    case NavigatorTable::StockLines: return {"StkLine.dbf", "CNTRLCODE", "COYCODE", false, "CNTRLCODE"};
    case NavigatorTable::Cashiers: return {"Vuxpword.DBF", "USERNO", "", false, "USERNO"};
    case NavigatorTable::Suppliers: return {"JXSupp.DBF", "SUPPCODE", "COYNO", false, "SUPPCODE"};
    case NavigatorTable::Customers: return {"Clients.DBF", "CLIENTCOY", "COYCODE", true, "CLICODE"};
    }
    return {"Materials.DBF", "MATCODE", "COYCODE", false, "MATCODE"};
}

} // namespace

RecordNavigator::RecordNavigator(const QString& dataFolder, NavigatorTable table, int iCoyCode)
    : table_(std::make_unique<data::Table>())
{
    const NavigatorSource s = navigatorSource(table);
    codeColumn_ = QString::fromLatin1(s.codeColumn);
    table_->open(dataFolder, QString::fromLatin1(s.table), data::OpenMode::Shared);
    table_->setOrder(QString::fromLatin1(s.tag));
    if (*s.companyColumn) {
        const int column = table_->fieldIndex(QString::fromLatin1(s.companyColumn));
        const QString coyText = QString::number(iCoyCode);
        // Company 1 matches a field holding "1" with blanks around it, but not "01". The captures
        // are by value because the filter is used after the constructor returns.
        if (s.companyAsText)
            table_->setFilter([column, coyText](const data::Table& t) {
                return t.field(column).asString().trimmed() == coyText;
            });
        else
            table_->setFilter([column, iCoyCode](const data::Table& t) { return t.field(column).asInteger() == iCoyCode; });
    }
    // Comes after the order and the filter, so the navigator starts on the first row they let
    // through.
    table_->first();
}

// Defined here because the header only declares data::Table, and unique_ptr needs the full type to
// delete it.
RecordNavigator::~RecordNavigator() = default;

std::optional<QString> RecordNavigator::current() const
{
    if (table_->recNo() == 0)
        return std::nullopt;
    // The code is returned untrimmed, unlike the result of text().
    return table_->field(codeColumn_).asString();
}

std::optional<QString> RecordNavigator::first()
{
    table_->first();
    return current();
}

std::optional<QString> RecordNavigator::prior()
{
    table_->prior();
    return current();
}

std::optional<QString> RecordNavigator::next()
{
    table_->next();
    return current();
}

std::optional<QString> RecordNavigator::last()
{
    table_->last();
    return current();
}

bool RecordNavigator::locateWhere(const std::function<bool(const data::Table&)>& match)
{
    const uint32_t was = table_->recNo();
    for (table_->first(); !table_->eof(); table_->next())
        if (match(*table_))
            return true;
    // The scan has run off the end, so the old row is restored; record 0 means there was none to
    // go back to.
    if (was != 0)
        table_->goTo(was);
    else
        table_->first();
    return false;
}

bool RecordNavigator::locate(const QString& code)
{
    const QString wanted = code.trimmed();
    const int column = table_->fieldIndex(codeColumn_);
    return locateWhere([&](const data::Table& t) { return t.field(column).asString().trimmed() == wanted; });
}

std::optional<QString> RecordNavigator::locateContaining(const QString& column, const QString& text)
{
    const QString wanted = text.trimmed();
    // Every string contains the empty one, so a blank search would otherwise land on the first
    // row.
    if (wanted.isEmpty())
        return std::nullopt;
    const int index = table_->fieldIndex(column);
    if (!locateWhere([&](const data::Table& t) {
            return t.field(index).asString().contains(wanted, Qt::CaseInsensitive);
        }))
        return std::nullopt;
    return current();
}

QString RecordNavigator::text(const QString& column) const
{
    if (table_->recNo() == 0)
        return {};
    return table_->field(column).asString().trimmed();
}

} // namespace brindle::endofday
