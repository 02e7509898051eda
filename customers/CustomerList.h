#pragma once
// The customer list of one company (the picker TClientListForm shows): the
// customers joined with their details, five sorts by column title, four
// live searches, and the selection handed back to the caller.
//
//   CustomerList list(dataDir, 1);
//   list.activate();                         // last-name order, descending
//   list.search(ListSearch::LastName, "smi");
//   list.sortBy(ListColumn::Code);           // first click: ascending
//   list.select(0);                          // bSelected, CodeHolder
//
// The rules are those of the list's statements: a customer shows only with
// its details row; a search keeps the rows whose field holds the trimmed
// text anywhere, without regard to letter case (the text is matched as
// typed: "%" and "_" are plain characters); an empty search text shows the
// whole list in last-name order.  Each sort or search flips or keeps the
// direction as the screen's title clicks do.  Rows with equal sort values
// keep Clients.DBF record order.  Rows come from CustomerRows, so a search
// answers from memory until another lane changes the customers.
#include "customers/CustomerRows.h"

#include <QString>

#include <vector>

namespace brindle::customers {

enum class ListColumn { Code, FullName, LastName, PostalAddress, Phone };
enum class ListSearch { LastName, FirstName, PostalAddress, Phone };
enum class SortDirection { Descending, Ascending };

// Sorts rows by one of their columns; stable.
void sortRows(std::vector<CustomerRow>& rows, ListColumn column, SortDirection direction);
// "ASC" or "DESC".
QString directionText(SortDirection direction);

class CustomerList {
public:
    CustomerList(QString dataDir, int coyCode);

    // Each time the screen becomes active: selection cleared, direction
    // descending, no bold title, the whole list by last name.
    void activate();
    // A click on a column title: the direction flips, that title is bold
    // and the list is read again ordered by the column.
    void sortBy(ListColumn column);
    // A change of a search box's text.
    void search(ListSearch box, const QString& text);
    // Reads the list again as last shown (after another lane's change).
    void reload();

    const std::vector<CustomerRow>& rows() const { return shown_; }
    SortDirection direction() const { return direction_; }
    // The bold title's column; -1 when none.
    int boldColumn() const { return bold_; }

    // "Select": the row's code (empty when there is no such row).
    void select(int row);
    bool bSelected = false;
    QString CodeHolder;

    CustomerRows& source() { return source_; }

private:
    struct Shown {
        bool searching = false;
        ListSearch box = ListSearch::LastName;
        QString text;
        ListColumn order = ListColumn::LastName;
    };
    void show(const Shown& what);

    CustomerRows source_;
    std::vector<CustomerRow> shown_;
    SortDirection direction_ = SortDirection::Descending;
    int bold_ = -1;
    Shown last_;
};

} // namespace brindle::customers
