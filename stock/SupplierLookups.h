#pragma once
// The two lists that choose a supplier of a company, without widgets
// (stock/forms/SupplierForms.h shows them): the supplier lookup
// TSupplierViewForm, used wherever a supplier code is chosen, with its two
// searches and sort toggles, and the simpler picker TSupplierListForm of
// the supplier sales report.
//
//   SupplierLookup lookup(dataFolder);
//   lookup.iCoyNo = 1;
//   lookup.FormActivate();                 // by code, descending
//   lookup.searchByCode("ac");             // each change of the box
//   lookup.setCurrentRow(0);  lookup.SelectClick();   // sSelCode
//
// Every list is one parameterised statement over JXSUPP for the company;
// typed text goes in only as the LIKE pattern's parameter ("%" + trimmed
// text + "%"), so a typed "%" or "_" stays a wildcard of the pattern and
// nothing typed changes the statement.  The lists keep record numbers and
// read the rows a grid draws (ListedRows), so a statement selects the code
// column only ("SELECT SUPPCODE FROM JXSupp ..."): 20,000 suppliers list
// at once.  A table failure is shown as a message through platform::dialogs()
// and leaves an empty list.
#include "stock/ListedRows.h"
#include "stock/Navigator.h"
#include "stock/StockRecords.h"

#include <QColor>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace brindle::stock {

// The lookup's grid columns, left to right.
enum class SupplierColumn { Code, CompanyName, Contact, Phone, Mobile, Street, Email, Fax };
inline constexpr int kSupplierColumns = 8;
QString supplierColumnTitle(SupplierColumn column);
QString supplierCell(const Supplier& s, SupplierColumn column);

// TSupplierViewForm.
class SupplierLookup {
public:
    explicit SupplierLookup(QString dataFolder);
    ~SupplierLookup();

    // Public fields.
    int iCoyNo = 0;
    QString sSelCode;   // the chosen SUPPCODE; empty until "Select"

    // Opening: descending, sSelCode emptied, the company's suppliers by code.
    void FormActivate();
    bool descending() const { return descending_; }
    // "Search by Code :" and "Search by Coy Name : ", run at each change.
    void searchByCode(const QString& text);
    void searchByName(const QString& text);
    // "Display all": the opening list in the current direction.
    void displayAll();
    // A click on a column title: the direction flips; "Code" and "Company
    // Name" turn bold and list every supplier by that column.
    void titleClick(SupplierColumn column);
    std::optional<SupplierColumn> boldTitle() const { return bold_; }
    // After the maintenance screen saved a supplier: the last list again.
    void readAgain();
    // "Select": sSelCode = the current row's code (empty for an empty list).
    void SelectClick();

    const ListStatement& statement() const { return statement_; }
    int rowCount() const { return rows_.count(); }
    Supplier row(int index) const { return rows_.rowOrEmpty(index); }
    int currentRow() const { return current_; }
    void setCurrentRow(int index);
    void move(NavMove m) { setCurrentRow(movedRow(current_, rows_.count(), m)); }

    // Told after every new list.
    std::function<void()> onListChanged;

private:
    void run(ListStatement s);

    QString dataFolder_;
    bool descending_ = true;
    std::optional<SupplierColumn> bold_;
    ListStatement statement_;
    ListQueries queries_;
    ListedRows<Supplier> rows_;
    int current_ = -1;
};

// The picker's grid columns, left to right.
enum class PickerColumn { Name, BusinessName, Description, Company };
inline constexpr int kPickerColumns = 4;
QString pickerColumnTitle(PickerColumn column);

// TSupplierListForm.
class SupplierPicker {
public:
    explicit SupplierPicker(QString dataFolder);
    ~SupplierPicker();

    // Public fields.
    int iCoyCode = 0;
    QString sSuppCode;   // the chosen SUPPCODE

    // Opening and "Display all": the company's suppliers by code.
    void FormActivate();
    void displayAll();
    // "Code : " and "Business Name :", run at each change.
    void searchByCode(const QString& text);
    void searchByName(const QString& text);
    // "Selected Code : ".
    const QString& selectedCode() const { return selected_; }
    // "Select": sSuppCode = the current row's code.
    void SelectClick();

    const ListStatement& statement() const { return statement_; }
    int rowCount() const { return rows_.count(); }
    Supplier row(int index) const { return rows_.rowOrEmpty(index); }
    QString cell(int index, PickerColumn column) const;
    // Rows alternate: odd rows (counted from 1) sky blue, even rows white.
    static QColor rowColour(int index);
    int currentRow() const { return current_; }
    // Moving (a click, the navigator): the selected code follows the row.
    void setCurrentRow(int index);
    void move(NavMove m) { setCurrentRow(movedRow(current_, rows_.count(), m)); }

    std::function<void()> onListChanged;

private:
    bool run(ListStatement s);

    QString dataFolder_;
    QString companyName_;
    QString selected_;
    ListStatement statement_;
    ListQueries queries_;
    ListedRows<Supplier> rows_;
    int current_ = -1;
};

} // namespace brindle::stock
