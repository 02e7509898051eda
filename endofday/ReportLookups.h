#pragma once
// The look-ups the sales report dialogs share: the text beside a typed item
// code or stock line code, and the record navigators (first, prior, next,
// last) that step through the company's items, stock lines, suppliers or
// customers, or the cashiers, and hand back the code of the row they reach.
//
//   ReportLookups look(dataFolder, 1);
//   label->setText(look.itemLabel(edit->text(), true));   // "Code not found." when there is none
//   RecordNavigator nav(dataFolder, NavigatorTable::Items, 1);
//   if (auto code = nav.next()) edit->setText(*code);
//
// A code is looked up within the dialog's company (the joined keys
// MATCODECOY and STKCOY).  A code that finds nothing only changes the text:
// the report still runs with the code as typed.  Every look-up reads the
// row from the file, so it shows what other lanes last wrote.  A table that
// cannot be read throws data::DataError naming it.
#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace brindle::data {
class Table;
}

namespace brindle::endofday {

namespace LookupText {
inline const QString CodeNotFound = QStringLiteral("Code not found.");
inline const QString Discontinued = QStringLiteral("Discontinued item.");
inline const QString LineNotFound = QStringLiteral("Could not find this stock line.");
inline const QString SupplierNotFound = QStringLiteral("Could not find this supplier code.");
inline const QString CustomerNotFound = QStringLiteral("Could not find this client code.");
} // namespace LookupText

class ReportLookups {
public:
    ReportLookups(QString dataFolder, int iCoyCode);

    // MATDESC of the company's item with that code, "Code not found." when
    // there is none, empty for an empty code; with markDiscontinued, a
    // discontinued item's description is followed by ". Discontinued item.".
    QString itemLabel(const QString& code, bool markDiscontinued) const;
    // STKDESC of the company's stock line with that code, "Could not find
    // this stock line." when there is none, empty for an empty code.
    QString lineLabel(const QString& code) const;

private:
    QString dataFolder_;
    int iCoyCode_;
};

// The tables a navigator steps through, each in the order of its code.
enum class NavigatorTable {
    Items,        // Materials.DBF, the company's, by MATCODE
    StockLines,   // StkLine.dbf, the company's, by CNTRLCODE
    Cashiers,     // Vuxpword.DBF, every user, by USERNO
    Suppliers,    // JXSupp.DBF, the company's (COYNO), by SUPPCODE
    Customers,    // Clients.DBF, the company's (COYCODE as text), by CLIENTCOY
};

class RecordNavigator {
public:
    // Opens the table (shared) in its order; DataError when it cannot.
    RecordNavigator(const QString& dataFolder, NavigatorTable table, int iCoyCode);
    ~RecordNavigator();
    RecordNavigator(const RecordNavigator&) = delete;
    RecordNavigator& operator=(const RecordNavigator&) = delete;

    // Each moves and returns the code of the row reached; nothing when the
    // company has no row.  prior() on the first row and next() on the last
    // stay there.
    std::optional<QString> first();
    std::optional<QString> prior();
    std::optional<QString> next();
    std::optional<QString> last();
    std::optional<QString> current() const;

    // Moves to the company's row with that code (blanks around it do not
    // count, letter case does) and returns true; stays where it was and
    // returns false when there is none.
    bool locate(const QString& code);
    // Moves to the first of the company's rows, in code order, whose column
    // holds text (trimmed) in any letter case and returns its code; stays
    // where it was and returns nothing when no row does or text is blank.
    std::optional<QString> locateContaining(const QString& column, const QString& text);
    // A column of the row reached, trimmed; empty on no row.
    QString text(const QString& column) const;

private:
    // Moves to the first row from the top that passes match; stays where it
    // was when none does.
    bool locateWhere(const std::function<bool(const data::Table&)>& match);

    std::unique_ptr<data::Table> table_;
    QString codeColumn_;
};

} // namespace brindle::endofday
