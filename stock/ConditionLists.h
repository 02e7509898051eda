#pragma once
// The four stock condition lists of the stock hub's Lists group, without
// widgets (stock/forms/ConditionListForm.h shows them): items without a buy
// price (TNoBuyPriceForm), items with two or fewer in stock
// (TStockBelowZeroForm), items marked on special (TListSaleItemsForm) and
// packages (TPackagesListForm).  One pattern; what each member adds is one
// row of a table (conditionMembers) that the model, the form and the tests
// read: its condition, order, columns, search, result, colours and
// placement section.
//
//   ConditionList list(dataFolder, ConditionKind::LowStock);
//   list.iCoyCode = 1;
//   list.FormActivate();                  // the company's items with NOITEMS <= 2
//   list.searchDescription("apple");      // an empty box: the full list again
//   list.setCurrentRow(0);  list.SelectClick();   // sCode / CodeHolder
//
// A list keeps record numbers and reads the rows its grid draws (ListedRows).
// A table failure is shown as a message and leaves an empty list.
#include "stock/ListedRows.h"
#include "stock/Navigator.h"
#include "stock/StockRecords.h"

#include <QColor>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <optional>
#include <utility>
#include <vector>

namespace brindle::stock {

enum class ConditionKind { NoBuyPrice, LowStock, Specials, Packages };

// What a column shows.
enum class ConditionField { Code, Description, InStock, Price, SpecialStarts, PercentOff, FlatDecrease };

struct ConditionColumn {
    QString title;
    ConditionField field;
    int width = 0;                         // 0: the grid's default
    QColor background;                     // invalid: the highlight colour
    bool highlightText = false;            // text in the highlight colour
    Qt::Alignment align = Qt::AlignLeft;
    bool titleRight = false;               // the title right-aligned
};

// How a list orders its full list.
enum class ConditionOrder {
    CodeToggled,   // by code, "DESC" at first; title clicks on Code and Description change it
    CodeDesc,      // "ORDER BY MATCODE DESC"
    Code,          // "ORDER BY MATCODE"
};

// What a parameter of a search statement is bound to.
enum class SearchValue { Company, ConditionValue, Pattern };

struct ConditionMember {
    ConditionKind kind;
    QString className;                     // TNoBuyPriceForm, ...
    QString hubButton;                     // "No buy price", ...
    QString captionPrefix;                 // followed by the company's BUSNAME
    QString condition;                     // after "SELECT * FROM MATERIALS" / "WHERE COYCODE =:iCoyCode"
    QString conditionParam;
    QVariant conditionValue;
    ConditionOrder order;
    std::vector<ConditionColumn> columns;
    QString searchLabel;                   // empty: no search box
    QStringList searchSql;                 // the statement's lines after the select line while the box is not empty
    std::vector<std::pair<QString, SearchValue>> searchParams;   // its parameters, in order
    bool selectedFlag;                     // result bSelected and CodeHolder (else sCode)
    bool wheat;                            // the window coloured wheat
    bool alternateRows;                    // odd rows sky blue, even the window colour
    int textPixels;                        // grid text height, 0 the standard
    QString placementSection;
};
const std::vector<ConditionMember>& conditionMembers();
const ConditionMember& conditionMember(ConditionKind kind);

// A cell of a condition list's grid: "0.00" for amounts, the date as
// dd/MM/yyyy, text as stored.
QString conditionCell(const StockItem& item, ConditionField field);

class ConditionList {
public:
    ConditionList(QString dataFolder, ConditionKind kind);
    ~ConditionList();

    const ConditionMember& member() const { return member_; }

    // Public fields.
    int iCoyCode = 0;
    QString sCode;           // no buy price, low stock, packages: the chosen code
    bool bSelected = false;  // specials
    QString CodeHolder;      // specials

    // The activation steps: the caption, the results emptied, the list.
    void FormActivate();
    QString caption() const { return caption_; }
    // The description box, at each change; an empty box: the full list.
    void searchDescription(const QString& text);
    // A title click (the no-buy-price list sorts; the others do nothing).
    void titleClick(int column);
    int boldTitle() const { return boldTitle_; }
    const QString& sortOrder() const { return sortOrder_; }

    const ListStatement& statement() const { return statement_; }
    int rowCount() const { return rows_.count(); }
    StockItem row(int index) const { return rows_.rowOrEmpty(index); }
    QString cell(int index, int column) const;
    // The row's background: the column's colour, or the alternating colours.
    QColor background(int index, int column, const QColor& windowColour, const QColor& highlight) const;
    int currentRow() const { return current_; }
    void setCurrentRow(int index);
    void move(NavMove m) { setCurrentRow(movedRow(current_, rows_.count(), m)); }

    // "Select": the result takes the current row's code (empty for an
    // empty list); the window then closes.  False when the row could not be
    // read (the list stays open).
    bool SelectClick();

    std::function<void()> onListChanged;

private:
    void runFull(const QString& orderLine);
    void run(ListStatement s);
    QString fullOrderLine() const;

    QString dataFolder_;
    const ConditionMember& member_;
    QString caption_;
    QString sortOrder_ = QStringLiteral("DESC");
    int boldTitle_ = -1;
    QString orderColumn_ = QStringLiteral("MATCODE");
    ListStatement statement_;
    ListQueries queries_;
    ListedRows<StockItem> rows_;
    int current_ = -1;
};

} // namespace brindle::stock
