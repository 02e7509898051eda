/*
 * Filters, sorts and hands out one company's customer rows. Activation, sorts, searches and
 * reloads all end in show, which rebuilds shown_ from source_, so filter and order are worked out
 * afresh each time. The request is kept in last_ for reload, while the direction lives apart in
 * direction_ and carries over from a title click to a later search.
 */
#include "customers/CustomerList.h"

#include <algorithm>

namespace brindle::customers {

namespace {

const QString& columnOf(const CustomerRow& r, ListColumn c)
{
    switch (c) {
    case ListColumn::Code: return r.cliCode;
    case ListColumn::FullName: return r.fullName;
    case ListColumn::LastName: return r.lName;
    case ListColumn::PostalAddress: return r.postAddr1;
    case ListColumn::Phone: return r.phoneNum;
    }
    return r.lName;
}

const QString& searchedField(const CustomerRow& r, ListSearch box)
{
    switch (box) {
    case ListSearch::LastName: return r.lName;
    case ListSearch::FirstName: return r.fName;
    case ListSearch::PostalAddress: return r.postAddr1;
    case ListSearch::Phone: return r.phoneNum;
    }
    return r.lName;
}

// The order line of each search box: its own column.  The first-name search
// orders by first name, which no title sorts by.
const QString& searchOrderField(const CustomerRow& r, ListSearch box)
{
    return searchedField(r, box);
}

} // namespace

QString directionText(SortDirection d)
{
    return d == SortDirection::Ascending ? QStringLiteral("ASC") : QStringLiteral("DESC");
}

void sortRows(std::vector<CustomerRow>& rows, ListColumn column, SortDirection direction)
{
    // Both tests are strict, so rows with equal values keep their incoming order in either
    // direction; reversing an ascending result would turn them round. The comparison is
    // case-sensitive: ascending, "Zed" comes before "adams".
    std::stable_sort(rows.begin(), rows.end(), [&](const CustomerRow& a, const CustomerRow& b) {
        const int c = QString::compare(columnOf(a, column), columnOf(b, column));
        return direction == SortDirection::Ascending ? c < 0 : c > 0;
    });
}

CustomerList::CustomerList(QString dataDir, int coyCode) : source_(std::move(dataDir), coyCode) {}

void CustomerList::activate()
{
    CodeHolder.clear();
    bSelected = false;
    direction_ = SortDirection::Descending;
    bold_ = -1;
    show({});
}

void CustomerList::sortBy(ListColumn column)
{
    // The flip is not tied to a column: after activate, a click on Code sorts ascending and a
    // following click on Phone sorts descending.
    direction_ = direction_ == SortDirection::Descending ? SortDirection::Ascending : SortDirection::Descending;
    bold_ = int(column);
    // A fresh Shown has searching false, so a title click drops the current search and lists the
    // whole company again.
    Shown s;
    s.order = column;
    show(s);
}

void CustomerList::search(ListSearch box, const QString& text)
{
    Shown s;
    s.text = text.trimmed();
    s.searching = !s.text.isEmpty();
    s.box = box;
    show(s);
}

void CustomerList::reload()
{
    show(last_);
}

void CustomerList::show(const Shown& what)
{
    last_ = what;
    shown_.clear();
    for (const CustomerRow& r : source_.current()) {
        if (!r.hasDetails)
            continue;
        if (what.searching && !searchedField(r, what.box).contains(what.text, Qt::CaseInsensitive))
            continue;
        shown_.push_back(r);
    }
    if (what.searching) {
        const bool asc = direction_ == SortDirection::Ascending;
        std::stable_sort(shown_.begin(), shown_.end(), [&](const CustomerRow& a, const CustomerRow& b) {
            const int c = QString::compare(searchOrderField(a, what.box), searchOrderField(b, what.box));
            return asc ? c < 0 : c > 0;
        });
    } else {
        sortRows(shown_, what.order, direction_);
    }
}

void CustomerList::select(int row)
{
    bSelected = true;
    // The row number indexes shown_, the filtered and sorted list, not the company's records.
    CodeHolder = row >= 0 && row < int(shown_.size()) ? shown_[size_t(row)].cliCode : QString();
}

} // namespace brindle::customers
