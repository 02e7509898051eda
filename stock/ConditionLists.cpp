/*
 * Runs the stock lists that each show the items meeting one condition, with every difference
 * between them held in a table of members. FormActivate resets the state and runs the full list;
 * searches and title clicks build further statements. They all pass through run(), which loads the
 * rows, picks the current one and tells the listener. The drawing calls then read cells and
 * colours by index, and SelectClick hands the current item's code to the caller.
 */
#include "stock/ConditionLists.h"

#include "platform/Dialogs.h"
#include "shell/CompanyControl.h"
#include "stock/ItemLists.h"

namespace brindle::stock {

namespace {

// Lists take the record numbers alone; the rows drawn are read from the table.
const QString kSelectConditionItems = QStringLiteral("SELECT MATCODE FROM MATERIALS");
const Qt::Alignment kNumber = Qt::AlignRight;

} // namespace

// The table is built once and shared by all lists. Each member carries two statements: the full
// list uses the condition with its parameter name, while a search uses its own lines and
// parameters. The names must match the placeholders in their own text and may differ between the
// two, as dNoItems and iNoItems do for low stock. That condition is <= 2, so an item with 2 left
// is listed and one with 3 is not.
const std::vector<ConditionMember>& conditionMembers()
{
    using F = ConditionField;
    using V = SearchValue;
    const QColor highlight;   // invalid: the system's highlight colour
    static const std::vector<ConditionMember> members = {
        {ConditionKind::NoBuyPrice,
         QStringLiteral("TNoBuyPriceForm"),
         QStringLiteral("No buy price"),
         QStringLiteral("List of stock items with no buy price for  "),
         QStringLiteral("AND MATBUY =:dBuyPrice"),
         QStringLiteral("dBuyPrice"),
         0.0,
         ConditionOrder::CodeToggled,
         {{QStringLiteral("Code"), F::Code, 0, kMoneyGreen},
          {QStringLiteral("Description"), F::Description, 300, kMoneyGreen},
          {QStringLiteral("Items in Stock"), F::InStock, 0, kMoneyGreen, false, kNumber},
          {QStringLiteral("Retail Price"), F::Price, 0, highlight, false, kNumber, true}},
         QStringLiteral("Search by description :"),
         {QStringLiteral("WHERE COYCODE=:iCoyCode"), QStringLiteral("AND MATBUY =:dBuyPrice"),
          QStringLiteral("AND UPPER(MATDESC) LIKE UPPER(:sMatDesc)")},
         {{QStringLiteral("iCoyCode"), V::Company}, {QStringLiteral("dBuyPrice"), V::ConditionValue},
          {QStringLiteral("sMatDesc"), V::Pattern}},
         false,
         true,
         false,
         0,
         QStringLiteral("NoBuyPriceForm")},
        {ConditionKind::LowStock,
         QStringLiteral("TStockBelowZeroForm"),
         QStringLiteral("Level below 2"),
         QStringLiteral("Stock items with level less than three for:   "),
         QStringLiteral("AND NOITEMS <=:dNoItems"),
         QStringLiteral("dNoItems"),
         2,
         ConditionOrder::CodeDesc,
         {{QStringLiteral("Code"), F::Code, 0, kMoneyGreen},
          {QStringLiteral("Description"), F::Description, 430, kMoneyGreen},
          {QStringLiteral("Items in Stock"), F::InStock, 0, kSkyBlue, false, kNumber}},
         QStringLiteral("Search by description :"),
         {QStringLiteral("WHERE COYCODE =:iCoyCode"), QStringLiteral("AND NOITEMS <=:iNoItems"),
          QStringLiteral("AND UPPER(MATDESC) LIKE UPPER(:S)"), QStringLiteral("ORDER BY MATCODE DESC")},
         {{QStringLiteral("iCoyCode"), V::Company}, {QStringLiteral("iNoItems"), V::ConditionValue},
          {QStringLiteral("S"), V::Pattern}},
         false,
         false,
         false,
         13,
         QStringLiteral("StockBelowZeroForm")},
        {ConditionKind::Specials,
         QStringLiteral("TListSaleItemsForm"),
         QStringLiteral("Specials"),
         QStringLiteral("Stock items on special for:  "),
         QStringLiteral("AND WARNPER =:iOnSale"),
         QStringLiteral("iOnSale"),
         1,
         ConditionOrder::Code,
         {{QStringLiteral("Code"), F::Code, 100, kMoneyGreen},
          {QStringLiteral("Description"), F::Description, 240, kMoneyGreen},
          {QStringLiteral("Price "), F::Price, 0, kMoneyGreen, false, kNumber},
          {QStringLiteral("Items in stock"), F::InStock, 0, kMoneyGreen, false, kNumber},
          {QStringLiteral("Special starts"), F::SpecialStarts, 80, kMoneyGreen, true, Qt::AlignHCenter},
          {QStringLiteral("Percent off"), F::PercentOff, 0, kMoneyGreen, false, kNumber},
          {QStringLiteral("Flat decrease"), F::FlatDecrease, 0, kMoneyGreen, false, kNumber}},
         QStringLiteral("Search description : "),
         {QStringLiteral("WHERE COYCODE=:iCoyCode"), QStringLiteral("AND UPPER(MATDESC) LIKE UPPER(:sMatDesc)"),
          QStringLiteral("AND WARNPER =:iOnSale")},
         {{QStringLiteral("iCoyCode"), V::Company}, {QStringLiteral("sMatDesc"), V::Pattern},
          {QStringLiteral("iOnSale"), V::ConditionValue}},
         true,
         true,
         false,
         0,
         QStringLiteral("ListSaleItemsForm")},
        {ConditionKind::Packages,
         QStringLiteral("TPackagesListForm"),
         QStringLiteral("Packages"),
         QStringLiteral("List of stock packages/options for  "),
         QStringLiteral("AND SUBGROUP =:sPackage"),
         QStringLiteral("sPackage"),
         ItemKind::Package,
         ConditionOrder::Code,
         {{QStringLiteral("Code"), F::Code, 0, kMoneyGreen},
          {QStringLiteral("Description"), F::Description, 0, kMoneyGreen},
          {QStringLiteral("Items in Stock"), F::InStock, 0, kMoneyGreen, false, kNumber},
          {QStringLiteral("Retail Price"), F::Price, 0, kSkyBlue, false, kNumber, true}},
         {},
         {},
         {},
         false,
         true,
         true,
         0,
         QStringLiteral("PackagesListForm")},
    };
    return members;
}

// A kind without an entry falls back to the first member, so a valid reference is returned as long
// as the table is not empty.
const ConditionMember& conditionMember(ConditionKind kind)
{
    for (const ConditionMember& m : conditionMembers())
        if (m.kind == kind)
            return m;
    return conditionMembers().front();
}

QString conditionCell(const StockItem& item, ConditionField field)
{
    switch (field) {
    case ConditionField::Code:
        return item.matCode;
    case ConditionField::Description:
        return item.matDesc;
    case ConditionField::InStock:
        return localAmountText(item.noItems);
    case ConditionField::Price:
        return localAmountText(item.matPrice);
    // An item without a set date shows an empty cell, not a placeholder date.
    case ConditionField::SpecialStarts:
        return dateSet(item.itemDate) ? item.itemDate.toString(QStringLiteral("dd/MM/yyyy")) : QString();
    case ConditionField::PercentOff:
        // The special's percentage (MATNUM), as the item editor keeps it.
        return localAmountText(item.matNum);
    // Leaves the switch for the return below, which also gives a value for anything outside the
    // enum.
    case ConditionField::FlatDecrease:
        break;
    }
    return localAmountText(item.itemLife);
}

// No statement is run here. iCoyCode must be set before FormActivate, which uses it for both the
// caption and the first list.
ConditionList::ConditionList(QString dataFolder, ConditionKind kind)
    : dataFolder_(std::move(dataFolder)), member_(conditionMember(kind)), queries_(dataFolder_),
      rows_(dataFolder_, kItemTable, readStockItem)
{
}

ConditionList::~ConditionList() = default;

// Starts afresh on each activation, dropping an earlier selection and sort. If the business name
// cannot be read, the error is shown, the caption stays as it was and the list is still run.
void ConditionList::FormActivate()
{
    try {
        caption_ = member_.captionPrefix + shell::CompanyControl(dataFolder_).businessName(iCoyCode);
    } catch (const std::exception& e) {
        platform::dialogs().error(QString::fromUtf8(e.what()));
    }
    sCode.clear();
    CodeHolder.clear();
    bSelected = false;
    // Must be set before fullOrderLine() reads it. The first list of a toggled member is therefore
    // by MATCODE descending.
    sortOrder_ = QStringLiteral("DESC");
    orderColumn_ = QStringLiteral("MATCODE");
    boldTitle_ = -1;
    runFull(fullOrderLine());
}

// Only a CodeToggled member follows the column and direction chosen by title clicks; the others
// have a fixed order and ignore both.
QString ConditionList::fullOrderLine() const
{
    switch (member_.order) {
    case ConditionOrder::CodeToggled:
        return itemOrderLine(orderColumn_, sortWayOf(sortOrder_));
    case ConditionOrder::CodeDesc:
        return itemOrderLine(QStringLiteral("MATCODE"), SortWay::Descending);
    case ConditionOrder::Code:
        break;
    }
    return itemOrderLine(QStringLiteral("MATCODE"), SortWay::None);
}

// The statement is stored before it is shown, so statement_ is the one last run. The current row
// goes to the first row, or to -1 for an empty list, before onListChanged, so the listener sees
// rows and position that belong together.
void ConditionList::run(ListStatement s)
{
    statement_ = std::move(s);
    queries_.show(statement_, rows_);
    current_ = rows_.empty() ? -1 : 0;
    if (onListChanged)
        onListChanged();
}

void ConditionList::runFull(const QString& orderLine)
{
    run({{kSelectConditionItems, QStringLiteral("WHERE COYCODE =:iCoyCode"), member_.condition, orderLine},
         {{QStringLiteral("iCoyCode"), iCoyCode}, {member_.conditionParam, member_.conditionValue}}});
}

void ConditionList::searchDescription(const QString& text)
{
    // A member without search lines, such as Packages, has no search, and its list stays as it is.
    if (member_.searchSql.isEmpty())
        return;
    // Searching drops the order chosen by title clicks. The next click on a sorting title flips
    // DESC and so gives ascending.
    if (member_.order == ConditionOrder::CodeToggled) {
        sortOrder_ = QStringLiteral("DESC");
        orderColumn_ = QStringLiteral("MATCODE");
    }
    // Clearing the box brings back the full list. The text is tested untrimmed, so blanks alone
    // still run a search, with a pattern made from an empty string.
    if (text.isEmpty()) {
        runFull(fullOrderLine());
        return;
    }
    ListStatement s;
    // The member's lines bring their own WHERE and, for low stock, their own ORDER BY; no order
    // line is added here, so the other searches ask for no order.
    s.sql << kSelectConditionItems << member_.searchSql;
    // Walks the parameters in the member's own order, which differs between members: the pattern
    // is second for specials and last for low stock.
    for (const auto& [name, value] : member_.searchParams) {
        switch (value) {
        case SearchValue::Company:
            s.params.emplace_back(name, iCoyCode);
            break;
        case SearchValue::ConditionValue:
            s.params.emplace_back(name, member_.conditionValue);
            break;
        case SearchValue::Pattern:
            s.params.emplace_back(name, likePattern(text.trimmed()));
            break;
        }
    }
    run(std::move(s));
}

// Reorders a CodeToggled list by the clicked title; the other members ignore clicks. The test for
// a negative column comes before the cast to size_t, which would turn it into a huge number.
void ConditionList::titleClick(int column)
{
    if (member_.order != ConditionOrder::CodeToggled || column < 0 || size_t(column) >= member_.columns.size())
        return;
    const ConditionField field = member_.columns[size_t(column)].field;
    const bool sorts = field == ConditionField::Code || field == ConditionField::Description;
    boldTitle_ = sorts ? column : -1;
    // The direction flips on every click, even when the column changes. From the initial MATCODE
    // DESC, a click on Code gives MATCODE ASC and one on Description after that gives MATDESC
    // DESC.
    sortOrder_ = sortOrder_ == QLatin1String("DESC") ? QStringLiteral("ASC") : QStringLiteral("DESC");
    // Other columns cannot be sorted by, so the rows stay, but the listener is called because the
    // bold title has been cleared. The flip above still counts for the next sorting click.
    if (!sorts) {
        if (onListChanged)
            onListChanged();
        return;
    }
    orderColumn_ = field == ConditionField::Code ? QStringLiteral("MATCODE") : QStringLiteral("MATDESC");
    runFull(fullOrderLine());
}

// A column outside the member's list gives an empty text; index goes on to row() as given.
QString ConditionList::cell(int index, int column) const
{
    if (column < 0 || size_t(column) >= member_.columns.size())
        return {};
    return conditionCell(row(index), member_.columns[size_t(column)].field);
}

// With alternate rows the colour depends on the row alone: rows 0, 2 and 4 are sky blue and the
// others take the window colour. Otherwise it is the column's own colour, and an invalid one
// stands for the highlight passed in. In that case column must be a valid index, as it is used
// directly.
QColor ConditionList::background(int index, int column, const QColor& windowColour, const QColor& highlight) const
{
    if (member_.alternateRows)
        return index % 2 == 0 ? kSkyBlue : windowColour;
    const QColor c = member_.columns[size_t(column)].background;
    return c.isValid() ? c : highlight;
}

// An index outside the list leaves the current row unchanged, so current_ is either a valid row or
// -1.
void ConditionList::setCurrentRow(int index)
{
    if (index >= 0 && index < rows_.count())
        current_ = index;
}

// Returns false only when the row cannot be read, and then leaves the selection fields untouched.
// An empty list still returns true, with an empty code.
bool ConditionList::SelectClick()
{
    QString code;   // an empty list gives an empty code
    try {
        if (current_ >= 0)
            code = rows_.row(current_).matCode;
    } catch (const std::exception& e) {
        platform::dialogs().error(QString::fromUtf8(e.what()));
        return false;
    }
    // The member decides where the caller finds the code: in CodeHolder with bSelected set, or in
    // sCode alone.
    if (member_.selectedFlag) {
        bSelected = true;
        CodeHolder = code;
    } else {
        sCode = code;
    }
    return true;
}

} // namespace brindle::stock
