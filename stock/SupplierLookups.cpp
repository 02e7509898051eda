/*
 * Runs two supplier lists for one company and hands back the chosen supplier code. In both classes
 * a list request builds a ListStatement and passes it to run, which keeps it, fills rows_ through
 * queries_, puts the current row on the first entry or at -1, and then calls onListChanged. The
 * company field must be set before FormActivate, since the statements bind it. SupplierLookup
 * carries a sort direction from one list to the next and reads the code only in SelectClick;
 * SupplierPicker has fixed orders and reads the code whenever setCurrentRow accepts a row.
 */
#include "stock/SupplierLookups.h"

#include "data/sql/Connection.h"
#include "data/sql/Query.h"
#include "platform/Dialogs.h"
#include "shell/CompanyControl.h"
#include "stock/StockValues.h"

namespace brindle::stock {

namespace {

// The lists take only record numbers from their statements and read the
// rows a grid draws from the table, so a statement selects the code alone:
// its work is the search and the order, not copying every column.
const QString kSelectSuppliers = QStringLiteral("SELECT SUPPCODE FROM JXSupp");

// The column name becomes part of the SQL text because a parameter cannot stand for a column, so
// callers pass fixed names only, never typed text.
QString orderLine(const char* column, bool descending)
{
    return QStringLiteral("ORDER BY ") + QLatin1String(column)
         + (descending ? QStringLiteral(" DESC") : QStringLiteral(" ASC"));
}

void showSupplierListFailure(const std::exception& e)
{
    platform::dialogs().error(QString::fromUtf8(e.what()));
}

} // namespace

QString supplierColumnTitle(SupplierColumn column)
{
    switch (column) {
    case SupplierColumn::Code:
        return QStringLiteral("Code");
    case SupplierColumn::CompanyName:
        return QStringLiteral("Company Name");
    case SupplierColumn::Contact:
        return QStringLiteral("Contact");
    case SupplierColumn::Phone:
        return QStringLiteral("Phone");
    case SupplierColumn::Mobile:
        return QStringLiteral("Mobile");
    case SupplierColumn::Street:
        return QStringLiteral("Street");
    case SupplierColumn::Email:
        return QStringLiteral("E-Mail");
    case SupplierColumn::Fax:
        break;
    }
    return QStringLiteral("Fax");
}

QString supplierCell(const Supplier& s, SupplierColumn column)
{
    switch (column) {
    case SupplierColumn::Code:
        return s.suppCode;
    case SupplierColumn::CompanyName:
        return s.busName;
    case SupplierColumn::Contact:
        return s.fullName;
    case SupplierColumn::Phone:
        return s.phoneNo;
    case SupplierColumn::Mobile:
        return s.mobNo;
    case SupplierColumn::Street:
        return s.phyAddr1;
    case SupplierColumn::Email:
        return s.email;
    case SupplierColumn::Fax:
        break;
    }
    return s.faxNo;
}

// ---- SupplierLookup --------------------------------------------------------

SupplierLookup::SupplierLookup(QString dataFolder)
    : dataFolder_(std::move(dataFolder)), queries_(dataFolder_), rows_(dataFolder_, kSupplierTable, readSupplier)
{
}

SupplierLookup::~SupplierLookup() = default;

void SupplierLookup::run(ListStatement s)
{
    // Stored first because show works from statement_ and readAgain repeats it later.
    statement_ = std::move(s);
    queries_.show(statement_, rows_);
    // Set before the callback, so a listener that asks for currentRow gets a row of the new list;
    // -1 marks an empty one.
    current_ = rows_.empty() ? -1 : 0;
    if (onListChanged)
        onListChanged();
}

void SupplierLookup::FormActivate()
{
    descending_ = true;
    sSelCode.clear();
    bold_.reset();
    displayAll();
}

void SupplierLookup::displayAll()
{
    run({{kSelectSuppliers + QStringLiteral(" WHERE COYNO =:iCoyNo"), orderLine("SUPPCODE", descending_)},
         {{QStringLiteral("iCoyNo"), iCoyNo}}});
}

void SupplierLookup::searchByCode(const QString& text)
{
    run({{kSelectSuppliers + QStringLiteral(" WHERE UPPER(SUPPCODE) LIKE UPPER(:SuppCode)"),
          QStringLiteral("AND COYNO =:iCoyNo"), orderLine("SUPPCODE", descending_)},
         {{QStringLiteral("SuppCode"), likePattern(text.trimmed())}, {QStringLiteral("iCoyNo"), iCoyNo}}});
}

void SupplierLookup::searchByName(const QString& text)
{
    run({{kSelectSuppliers + QStringLiteral(" WHERE UPPER(BUSNAME) LIKE UPPER(:busname)"),
          QStringLiteral("AND COYNO =:iCoyNo"), orderLine("BUSNAME", descending_)},
         {{QStringLiteral("busname"), likePattern(text.trimmed())}, {QStringLiteral("iCoyNo"), iCoyNo}}});
}

void SupplierLookup::titleClick(SupplierColumn column)
{
    // Flips on every title, even those that list nothing: after opening, a click on Phone turns
    // the direction ascending, and a following click on Code lists descending.
    descending_ = !descending_;
    bold_.reset();
    if (column != SupplierColumn::Code && column != SupplierColumn::CompanyName)
        return;
    bold_ = column;
    run({{kSelectSuppliers + QStringLiteral(" WHERE COYNO =:iCoyNo"),
          orderLine(column == SupplierColumn::Code ? "SUPPCODE" : "BUSNAME", descending_)},
         {{QStringLiteral("iCoyNo"), iCoyNo}}});
}

void SupplierLookup::readAgain()
{
    // run takes its argument by value, so a copy of statement_ is moved back into it; a reference
    // parameter would move the member onto itself.
    run(statement_);
}

void SupplierLookup::SelectClick()
{
    // Emptied first, so a failed read or an empty list cannot leave an earlier choice standing.
    sSelCode.clear();
    try {
        if (current_ >= 0)
            sSelCode = rows_.row(current_).suppCode;
    } catch (const std::exception& e) {
        showSupplierListFailure(e);
    }
}

void SupplierLookup::setCurrentRow(int index)
{
    // No index passes while the list is empty, which keeps current_ at -1.
    if (index >= 0 && index < rows_.count())
        current_ = index;
}

// ---- SupplierPicker --------------------------------------------------------

QString pickerColumnTitle(PickerColumn column)
{
    switch (column) {
    case PickerColumn::Name:
        return QStringLiteral("Name");
    case PickerColumn::BusinessName:
        return QStringLiteral("Business name");
    case PickerColumn::Description:
        return QStringLiteral("Description");
    case PickerColumn::Company:
        break;
    }
    return QStringLiteral("Company");
}

// queries_ and rows_ are built from dataFolder_, not from the parameter, which has been moved from
// by then. Members initialise in declaration order, so dataFolder_ must stay declared ahead of
// both.
SupplierPicker::SupplierPicker(QString dataFolder)
    : dataFolder_(std::move(dataFolder)), queries_(dataFolder_), rows_(dataFolder_, kSupplierTable, readSupplier)
{
}

SupplierPicker::~SupplierPicker() = default;

bool SupplierPicker::run(ListStatement s)
{
    statement_ = std::move(s);
    queries_.show(statement_, rows_);
    current_ = rows_.empty() ? -1 : 0;
    if (onListChanged)
        onListChanged();
    return !rows_.empty();
}

void SupplierPicker::FormActivate()
{
    try {
        // Read once per opening, since cell shows the same name on every row; if the read throws,
        // the message is shown and the list still follows.
        companyName_ = shell::CompanyControl(dataFolder_).businessName(iCoyCode);
    } catch (const std::exception& e) {
        showSupplierListFailure(e);
    }
    displayAll();
}

void SupplierPicker::displayAll()
{
    // run sets only current_; setCurrentRow(0) is what reads the first supplier's code into
    // selected_.
    if (run({{kSelectSuppliers, QStringLiteral("WHERE COYNO =:iCoyCode"), QStringLiteral("ORDER BY SUPPCODE")},
             {{QStringLiteral("iCoyCode"), iCoyCode}}}))
        setCurrentRow(0);
}

void SupplierPicker::searchByCode(const QString& text)
{
    run({{kSelectSuppliers + QStringLiteral(" WHERE UPPER(SUPPCODE) LIKE UPPER(:SuppCode)"),
          QStringLiteral("AND COYNO =:iCoyCode"), QStringLiteral("ORDER BY BUSNAME")},
         {{QStringLiteral("SuppCode"), likePattern(text.trimmed())}, {QStringLiteral("iCoyCode"), iCoyCode}}});
    // Unlike the name search, this one makes the choice at once: the first match goes to sSuppCode
    // without SelectClick. Clearing comes first because setCurrentRow returns early on an empty
    // list, so no match leaves both codes empty.
    selected_.clear();
    setCurrentRow(0);
    sSuppCode = selected_;
}

void SupplierPicker::searchByName(const QString& text)
{
    if (run({{kSelectSuppliers + QStringLiteral(" WHERE UPPER(BUSNAME) LIKE UPPER(:busname)"),
              QStringLiteral("AND COYNO =:iCoyCode"), QStringLiteral("ORDER BY BUSNAME")},
             {{QStringLiteral("busname"), likePattern(text.trimmed())}, {QStringLiteral("iCoyCode"), iCoyCode}}}))
        setCurrentRow(0);
}

QString SupplierPicker::cell(int index, PickerColumn column) const
{
    const Supplier s = rows_.rowOrEmpty(index);
    switch (column) {
    case PickerColumn::Name:
        return s.fullName;
    case PickerColumn::BusinessName:
        return s.busName;
    case PickerColumn::Description:
        return s.descr;
    case PickerColumn::Company:
        break;
    }
    return companyName_;
}

QColor SupplierPicker::rowColour(int index)
{
    return index % 2 == 0 ? kSkyBlue : QColor(Qt::white);
}

void SupplierPicker::setCurrentRow(int index)
{
    if (index < 0 || index >= rows_.count())
        return;
    current_ = index;
    try {
        selected_ = rows_.row(index).suppCode;
    } catch (const std::exception& e) {
        showSupplierListFailure(e);
    }
}

void SupplierPicker::SelectClick()
{
    // Reads the current row's code afresh before it is handed over; setCurrentRow reports a failed
    // read itself, so no try is needed here.
    if (current_ >= 0)
        setCurrentRow(current_);
    sSuppCode = current_ >= 0 ? selected_ : QString();
}

} // namespace brindle::stock
