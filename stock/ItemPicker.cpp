/*
 * Holds the state of an item picker and turns each user action into a new list. Set the company
 * and the supplier, then call FormShow, which resets the choice, loads the stock lines and runs
 * the first list. Title clicks, ticks, line changes and searches update the state and end in
 * run(), which combines baseQuery with the search, fills rows_, resets the current row and calls
 * onListChanged. SelectClick finally copies the current row's codes into the public fields for the
 * caller.
 */
#include "stock/ItemPicker.h"

#include "platform/Dialogs.h"
#include "shell/CompanyControl.h"
#include "stock/StockLineMaintenance.h"

namespace brindle::stock {

using platform::dialogs;

namespace {

// Lists take the record numbers alone; the rows drawn are read from the table.
const QString kSelectItemCodes = QStringLiteral("SELECT MATCODE FROM MATERIALS");

} // namespace

// Both tables are local statics, built on first use and kept to the end of the program, so a
// picker can hold a reference to its own. The values are given by position: a member added to
// PickerDifferences must be added at the same place in both, or the neighbouring flags shift.
const PickerDifferences& pickerDifferences(PickerKind kind)
{
    using C = ItemColumn;
    // The numbers in the title lists are positions in the columns above them: 2 is Supplier, 3 is
    // Group, 4 is Description. Moving a column means renumbering them. A column not named there,
    // such as 1 (Bar code), runs no list when clicked.
    static const PickerDifferences byLine{
        PickerKind::ByLine,
        QStringLiteral("TListDisCodesForm"),
        QStringLiteral("View stock items"),
        true,
        true,
        true,
        QStringLiteral("Alternate code :"),
        {{C::StockCode, QStringLiteral("Stock code")},
         {C::BarCode, QStringLiteral("Bar code")},
         {C::Supplier, QStringLiteral("Supplier")},
         {C::Group, QStringLiteral("Group")},
         {C::Description, QStringLiteral("Description")},
         {C::Price, QStringLiteral("Price ")},
         {C::InStock, QStringLiteral("In stock")},
         {C::AltCode, QStringLiteral("Alternate code")}},
        {{0, ItemList::PlainByCode}, {2, ItemList::BySupplier}, {3, ItemList::PlainByGroup},
         {4, ItemList::ByDescription}},
        WhenEmptied::Unchanged,
        WhenEmptied::Refresh,
        false,
        false,
        true,
        QStringLiteral("Stock item has been discontinued. Select anyway?"),
        QStringLiteral("ListDisCodesForm"),
    };
    // Title numbers count this picker's own columns, so 3 is Description here but Group in the
    // picker by line.
    static const PickerDifferences plain{
        PickerKind::Plain,
        QStringLiteral("TListMatCodesForm"),
        QStringLiteral("View Stock Items"),
        false,
        false,
        false,
        QStringLiteral("Alternate code: "),
        {{C::BarCode, QStringLiteral("Bar code")},
         {C::Supplier, QStringLiteral("Supplier")},
         {C::StockCode, QStringLiteral("Stock Code")},
         {C::Description, QStringLiteral("Description")},
         {C::Price, QStringLiteral("Price ")},
         {C::InStock, QStringLiteral("Items in stock")},
         {C::AltCode, QStringLiteral("Alternate code")}},
        {{0, ItemList::PlainByCode}, {3, ItemList::ByDescription}},
        WhenEmptied::PlainList,
        WhenEmptied::PlainList,
        true,
        true,
        false,
        QStringLiteral("Item has been discontinued. Select anyway?"),
        QStringLiteral("ListMatCodesForm"),
    };
    return kind == PickerKind::ByLine ? byLine : plain;
}

QString itemCell(const ItemRow& row, ItemColumn column)
{
    switch (column) {
    case ItemColumn::StockCode:
        return row.matCode;
    case ItemColumn::BarCode:
        return row.barCode;
    case ItemColumn::Supplier:
        return row.suppCode;
    case ItemColumn::Group:
        return row.stkGroup;
    case ItemColumn::Description:
        return row.matDesc;
    case ItemColumn::Price:
        return localAmountText(row.matPrice);
    case ItemColumn::InStock:
        return localAmountText(row.noItems);
    case ItemColumn::AltCode:
        break;
    }
    // The alternate code is returned after the switch, so a value outside the enum also gets a
    // result.
    return row.srchName;
}

// rows_ is built from the member dataFolder_, because the parameter has already been moved from.
// This relies on dataFolder_ being declared before rows_.
ItemPicker::ItemPicker(QString dataFolder, PickerKind kind)
    : dataFolder_(std::move(dataFolder)), differences_(pickerDifferences(kind)), rows_(dataFolder_)
{
}

ItemPicker::~ItemPicker() = default;

void ItemPicker::FormShow()
{
    // Set before the first list, since baseQuery would otherwise limit it to a stock line.
    displayAll_ = true;
    CodeHolder.clear();
    sAltCodeHolder.clear();
    bSelected = false;
    try {
        caption_ = PickerText::CaptionPrefix + shell::CompanyControl(dataFolder_).businessName(iCoyCode);
        lines_ = differences_.stockLines ? companyLines(dataFolder_, iCoyCode) : std::vector<StockLine>{};
    } catch (const std::exception& e) {
        // A failure here does not stop the opening: the picker goes on without stock lines and
        // still runs its first list.
        lines_.clear();
        dialogs().error(QString::fromUtf8(e.what()));
    }
    // activeLine_ is an index into lines_, or -1 when there are none; activeLine() depends on
    // this.
    activeLine_ = lines_.empty() ? -1 : 0;
    lineCode_ = activeLine();
    lineLabel_ = lines_.empty() ? QString() : lines_.front().stkDesc;
    // titleClick flips the order before it lists, so the first click on a title sorts ascending.
    sSortOrder = QStringLiteral("DESC");
    boldTitle_ = -1;
    runList(ItemList::PlainByCode);
    rows_.readAhead(itemSearchColumns());
    if (differences_.supplierMessageOnOpening && rows_.empty() && !sSuppCode.isEmpty()) {
        dialogs().beep();
        dialogs().beep();
        dialogs().showMessage(PickerText::NoSupplierItems);
    }
}

QString ItemPicker::activeLine() const
{
    return activeLine_ >= 0 ? lines_[size_t(activeLine_)].cntrlCode : QString();
}

ItemQuery ItemPicker::baseQuery() const
{
    ItemQuery q;
    q.selectLine = kSelectItemCodes;
    q.coyCode = iCoyCode;
    // The line counts only in the picker by line with "Display all items" off. If the company has
    // no lines, activeLine() is empty and the condition selects the items of no line. With company
    // 1, line BAR and supplier ACME the query asks for all three together.
    if (differences_.stockLines && !displayAll_)
        q.stkLine = activeLine();
    q.nonStockOnly = nonStockOnly_;
    q.suppCode = sSuppCode;
    return q;
}

// Every new list passes through here. The list kind, rows and current row are all set before
// onListChanged runs, so the listener can read them. A table failure has by then been shown by
// rows_.show, and the empty list gives a current row of -1.
void ItemPicker::run(ItemList list, const std::optional<ItemSearch>& search, const QString& orderField, SortWay way)
{
    ItemQuery q = baseQuery();
    q.search = search;
    list_ = list;
    rows_.show(q, orderField, way);
    current_ = rows_.empty() ? -1 : 0;
    if (onListChanged)
        onListChanged();
}

// Adds rows without moving the current row or calling onListChanged; the caller learns of new rows
// from the result, which is 0 after a failure.
int ItemPicker::fetchMore(int rows)
{
    try {
        return rows_.fetchMore(rows);
    } catch (const std::exception& e) {
        dialogs().error(QString::fromUtf8(e.what()));
        return 0;
    }
}

int ItemPicker::fetchMore()
{
    return fetchMore(kPageRows);
}

void ItemPicker::fetchAll()
{
    try {
        rows_.fetchAll();
    } catch (const std::exception& e) {
        dialogs().error(QString::fromUtf8(e.what()));
    }
}

void ItemPicker::runList(ItemList list)
{
    const SortWay way = sortWayOf(sSortOrder);
    switch (list) {
    case ItemList::PlainByGroup:
        // The group list ignores sSortOrder: its order line carries neither ASC nor DESC.
        run(list, std::nullopt, QStringLiteral("STKGROUP"), SortWay::None);
        return;
    case ItemList::BySupplier:
        run(list, std::nullopt, QStringLiteral("SUPPCODE"), way);
        return;
    case ItemList::ByDescription:
        run(list, std::nullopt, QStringLiteral("MATDESC"), way);
        return;
    default:
        // Search kinds also end here, as their text is not kept to run them again. The kind passed
        // on is PlainByCode, so list() names what is really shown.
        run(ItemList::PlainByCode, std::nullopt, QStringLiteral("MATCODE"), way);
        return;
    }
}

void ItemPicker::refresh()
{
    // No search is passed on, so a refresh also drops the search that was showing.
    runList(differences_.stockLines && !displayAll_ ? ItemList::PlainByGroup : ItemList::PlainByCode);
}

void ItemPicker::setLineCode(const QString& code)
{
    // The typed code is kept even when it matches no line, while activeLine_ moves only on an
    // exact match. With lines BAR and WINE and BAR active, typing "WI" shows the not-found label
    // and still lists BAR; "WINE" then makes index 1 active.
    lineCode_ = code;
    if (code.isEmpty()) {
        lineLabel_.clear();
    } else if (lines_.empty()) {
        lineLabel_ = PickerText::NoLines;
    } else {
        lineLabel_ = PickerText::LineNotFound;
        for (size_t i = 0; i < lines_.size(); ++i) {
            if (lines_[i].cntrlCode == code) {
                activeLine_ = int(i);
                lineLabel_ = lines_[i].stkDesc;
                break;
            }
        }
    }
    refresh();
}

void ItemPicker::moveLine(NavMove move)
{
    const int to = movedRow(activeLine_, int(lines_.size()), move);
    // Goes through setLineCode, so the edit's code, the label and the list change together. A
    // negative row from movedRow changes nothing.
    if (to >= 0)
        setLineCode(lines_[size_t(to)].cntrlCode);
}

void ItemPicker::setDisplayAll(bool ticked)
{
    displayAll_ = ticked;
    refresh();
}

void ItemPicker::setNonStockOnly(bool ticked)
{
    // Stored before the list is run, because baseQuery reads it.
    nonStockOnly_ = ticked;
    if (differences_.nonStockTickShowsPlainList)
        runList(ItemList::PlainByCode);
    else
        refresh();
}

void ItemPicker::searchCode(const QString& text)
{
    const QString s = text.trimmed().toUpper();
    if (s.isEmpty()) {
        runList(ItemList::PlainByCode);
        return;
    }
    const QString order = QStringLiteral("MATCODE");
    run(ItemList::CodeSearch, codeSearch(s), order, sortWayOf(sSortOrder));
    // Bar codes are tried only when no stock code matches: "ab" becomes "AB", is looked for in
    // MATCODE and, with nothing found, in BARCODE. Both passes count as CodeSearch, and
    // onListChanged is called after each.
    if (rows_.empty())
        run(ItemList::CodeSearch, barCodeSearch(s), order, sortWayOf(sSortOrder));
}

void ItemPicker::searchGroup(const QString& text)
{
    const QString s = text.trimmed();
    if (s.isEmpty()) {
        refresh();
        return;
    }
    // The text keeps its typed case, as the condition puts both sides in capitals.
    run(ItemList::GroupSearch, groupSearch(s), QStringLiteral("MATCODE"), SortWay::None);
}

void ItemPicker::searchDescription(const QString& text)
{
    const QString s = text.trimmed();
    if (s.isEmpty()) {
        if (differences_.emptiedDescription == WhenEmptied::PlainList)
            runList(ItemList::PlainByCode);
        else
            refresh();
        return;
    }
    run(ItemList::DescriptionSearch, descriptionSearch(s), QStringLiteral("MATCODE"), sortWayOf(sSortOrder));
    // Asked only with all items displayed; within a line, the line itself could be why nothing was
    // found.
    if (differences_.supplierMessageOnDescriptionSearch && rows_.empty() && displayAll_ && !sSuppCode.isEmpty()) {
        dialogs().beep();
        dialogs().beep();
        dialogs().showMessage(PickerText::NoSupplierItems);
    }
}

void ItemPicker::searchAltCode(const QString& text)
{
    const QString s = text.trimmed().toUpper();
    if (s.isEmpty()) {
        // In the picker by line an emptied box does nothing, so the last list stays on screen.
        if (differences_.emptiedAltCode == WhenEmptied::PlainList)
            runList(ItemList::PlainByCode);
        return;
    }
    run(ItemList::AltCodeSearch, altCodeSearch(s), QStringLiteral("SRCHNAME"), sortWayOf(sSortOrder));
}

void ItemPicker::titleClick(int column)
{
    // Every click flips the order, even on a title without a list; the new order then takes effect
    // with the next list that uses it.
    sSortOrder = sSortOrder == QLatin1String("DESC") ? QStringLiteral("ASC") : QStringLiteral("DESC");
    boldTitle_ = -1;
    for (const auto& [title, list] : differences_.titleLists) {
        if (title == column) {
            // Set before runList, whose onListChanged lets the form draw the bold title.
            boldTitle_ = column;
            runList(list);
            return;
        }
    }
    if (onListChanged)
        onListChanged();   // the titles' type changed
}

void ItemPicker::setCurrentRow(int index)
{
    // An index outside the rows listed so far is ignored and the current row stays, so fetch a
    // further page before selecting in it.
    if (index >= 0 && index < rows_.count())
        current_ = index;
}

QString ItemPicker::cell(int index, int column) const
{
    if (column < 0 || size_t(column) >= differences_.columns.size())
        return {};
    return itemCell(row(index), differences_.columns[size_t(column)].first);
}

bool ItemPicker::SelectClick()
{
    if (current_ < 0)
        return false;
    ItemRow chosen;
    try {
        // Uses the reader that throws, not row(), which gives an empty item on failure. An empty
        // item has matActive 0 and would be offered as a discontinued item with no code.
        chosen = rows_.row(current_);
    } catch (const std::exception& e) {
        dialogs().error(QString::fromUtf8(e.what()));
        return false;
    }
    if (chosen.matActive == 0) {
        dialogs().beep();
        if (dialogs().ask(differences_.discontinuedQuestion, platform::MessageButtons::YesNo)
            != platform::Answer::Yes) {
            // Refusing leaves CodeHolder and sAltCodeHolder as they were, so callers must look at
            // bSelected before using them.
            bSelected = false;
            return false;
        }
    }
    bSelected = true;
    CodeHolder = chosen.matCode;
    sAltCodeHolder = chosen.srchName;
    return true;
}

bool ItemPicker::imageVisible() const
{
    // A row that cannot be read comes back empty, names no picture and so hides the button.
    return current_ >= 0 && !row(current_).imageLoc.isEmpty();
}

ItemImageRequest ItemPicker::imageRequest() const
{
    // Does not check for a current row itself; call it only while imageVisible() is true.
    const ItemRow r = row(current_);
    return {PickerText::PictureCaption + r.matCode, matCodeCoy(r.matCode, iCoyCode), r.imageLoc, {}};
}

} // namespace brindle::stock
