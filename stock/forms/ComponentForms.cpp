/*
 * Runs one entry screen for the component lines of a stock item, moving each line between the
 * grid, the edit boxes and list_. Rows read from list_ go to rows_ and the grid, the current row
 * goes to the boxes, and Save hands the box text back to list_. The mode flags bBrowsing,
 * bAppending and bEditing decide what a handler may do. While code sets the code or units box,
 * filling_ is raised so that their change handlers return at once. dMatPrice and dTradeprice keep
 * the prices of the last lookup that proposed any, ready for a change of units.
 */
#include "stock/forms/ComponentForms.h"

#include "data/forms/ColumnBoxes.h"
#include "platform/Dialogs.h"
#include "platform/TouchLook.h"
#include "platform/WindowPlacement.h"
#include "stock/StockValues.h"
#include "stock/forms/SubRowFormParts.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace brindle::stock {

namespace {

// Fixed two decimals with a point whatever the locale, as QString::number works in the C locale.
// Quantities pass through here as well as prices, so 3 units read "3.00" and a price of 2.5 reads
// "2.50".
QString componentCents(double v)
{
    return QString::number(v, 'f', 2);
}

} // namespace

TComponentItemsForm::TComponentItemsForm(const QString& dataFolder, int iCoyCode_, const QString& sMatCode_,
                                         ComponentScreen screen, QWidget* parent)
    : SubRowScreen(parent), iCoyCode(iCoyCode_), sMatCode(sMatCode_), dataFolder_(dataFolder),
      list_(dataFolder, iCoyCode_, sMatCode_, screen)
{
    const ComponentScreenTraits& tr = list_.traits();
    setObjectName(tr.placementSection);
    setStyleSheet(QStringLiteral("QDialog { background: rgb(245, 222, 179); }"));
    auto* layout = new QVBoxLayout(this);

    ComponentBox = new QGroupBox(tr.groupBox, this);
    ComponentBox->setObjectName(QStringLiteral("ComponentBox"));
    auto* box = new QGridLayout(ComponentBox);
    const forms::CodeWithPicker code = forms::addCodeRow(ComponentBox, box, 0);
    CodeEdit = code.code;
    PickButton = code.pick;
    DescEdit = forms::namedEdit(ComponentBox, "DescEdit");
    data::forms::fitToColumn(DescEdit, kSubRowTable, QStringLiteral("ITEMDESC"));
    UnitsEdit = forms::namedEdit(ComponentBox, "UnitsEdit");
    TradeEdit = forms::namedEdit(ComponentBox, "TradeEdit");
    RetailEdit = forms::namedEdit(ComponentBox, "RetailEdit");
    box->addWidget(new QLabel(QStringLiteral("Description :"), ComponentBox), 1, 0);
    box->addWidget(DescEdit, 1, 1);
    box->addWidget(new QLabel(QStringLiteral("Number of units :"), ComponentBox), 2, 0);
    box->addWidget(UnitsEdit, 2, 1);
    box->addWidget(new QLabel(tr.tradeLabel, ComponentBox), 3, 0);
    box->addWidget(TradeEdit, 3, 1);
    box->addWidget(new QLabel(QStringLiteral("Retail price:"), ComponentBox), 4, 0);
    box->addWidget(RetailEdit, 4, 1);
    layout->addWidget(ComponentBox);

    const forms::SubRowButtons bar = forms::addSubRowButtonBar(this, layout, tr.addButton, "AddButton");
    AddButton = bar.add;
    EditButton = bar.edit;
    SaveButton = bar.save;
    CancelButton = bar.cancel;
    DeleteButton = bar.remove;
    ExitButton = bar.exit;

    Grid = forms::subRowGrid(this, {QStringLiteral("Code"), QStringLiteral("Description"),
                                    QStringLiteral("No. of items")});
    layout->addWidget(Grid);

    connect(AddButton, &QPushButton::clicked, this, &TComponentItemsForm::AddButtonClick);
    connect(EditButton, &QPushButton::clicked, this, &TComponentItemsForm::EditButtonClick);
    connect(SaveButton, &QPushButton::clicked, this, &TComponentItemsForm::SaveButtonClick);
    connect(CancelButton, &QPushButton::clicked, this, &TComponentItemsForm::CancelButtonClick);
    connect(DeleteButton, &QPushButton::clicked, this, &TComponentItemsForm::DeleteButtonClick);
    connect(ExitButton, &QPushButton::clicked, this, &QDialog::accept);
    connect(PickButton, &QToolButton::clicked, this, &TComponentItemsForm::PickButtonClick);
    connect(CodeEdit, &QLineEdit::textChanged, this, &TComponentItemsForm::CodeEditChange);
    connect(UnitsEdit, &QLineEdit::textChanged, this, &TComponentItemsForm::UnitsEditChange);
    followGrid();

    platform::touch::highlightFocusedEdits(*this);
    platform::WindowPlacement::keep(*this, tr.placementSection);

    // Has to stay last: filling the screen and setting its mode touch the boxes, buttons and grid
    // made above. Called from this constructor, it also reaches the overrides of this class, which
    // a call from the SubRowScreen constructor could not do.
    openFirstTime();
}

// Re-reads the list and rebuilds the grid from it. keepRecNo names the record to stay on and
// fallback the grid row to use otherwise; rows_ is replaced first, so the grid is built from the
// new list.
void TComponentItemsForm::GetPackageItems(uint32_t keepRecNo, int fallback)
{
    filling_ = true;
    rows_ = list_.rows();
    forms::fillSubRowGrid(
        Grid, rows_,
        [](const SubRow& row, int column) {
            auto* cell = new QTableWidgetItem(column == 0   ? row.itemCode
                                              : column == 1 ? row.itemDesc
                                                            : componentCents(row.itemStkd));
            cell->setBackground(column == 2 ? kSkyBlue : kMoneyGreen);
            return cell;
        },
        keepRecNo, fallback);
    filling_ = false;
}

void TComponentItemsForm::SetControls()
{
    forms::setSubRowControls({AddButton, EditButton, SaveButton, CancelButton, DeleteButton, ExitButton},
                             ComponentBox, Grid, {CodeEdit, PickButton}, {bBrowsing, bAppending, bEditing},
                             list_.traits().cancelWhileBrowsing);
}

// Puts the boxes in their state for a new line. dMatPrice and dTradeprice are left alone until a
// code is looked up.
void TComponentItemsForm::InitFields()
{
    filling_ = true;
    CodeEdit->clear();
    DescEdit->clear();
    UnitsEdit->setText(QStringLiteral("1"));
    TradeEdit->setText(QStringLiteral("0.00"));
    RetailEdit->setText(QStringLiteral("0.00"));
    filling_ = false;
    // Done by hand because CodeEditChange, which otherwise disables Save for an empty code,
    // returned early while filling_ was up.
    SaveButton->setEnabled(false);
    CodeEdit->setFocus();
}

// Shows the current grid row in the boxes, or empties them all when there is none. The amounts
// shown are those stored with the line, which may differ from the item's own prices looked up
// below.
void TComponentItemsForm::DisplayFields()
{
    const std::optional<SubRow> row = currentRow();
    if (!row) {
        filling_ = true;
        for (QLineEdit* e : {CodeEdit, DescEdit, UnitsEdit, TradeEdit, RetailEdit})
            e->clear();
        filling_ = false;
        return;
    }
    filling_ = true;
    CodeEdit->setText(row->itemCode);
    DescEdit->setText(row->itemDesc);
    TradeEdit->setText(componentCents(row->itemBuy));
    UnitsEdit->setText(componentCents(row->itemStkd));
    RetailEdit->setText(componentCents(row->itemPrice));
    filling_ = false;
    // The item's own prices, for the proposals when the units change.
    const ComponentLookup found = list_.resolve(row->itemCode);
    if (found.item && found.propose) {
        dMatPrice = found.item->matPrice;
        dTradeprice = found.item->matCost;
    }
}

// Collects the entry as text, unparsed. Only the code is trimmed; the other boxes go to list_
// exactly as they stand.
ComponentEntry TComponentItemsForm::boxes() const
{
    return {CodeEdit->text().trimmed(), DescEdit->text(), UnitsEdit->text(), TradeEdit->text(), RetailEdit->text()};
}

// Looks the code up at each change of the text, so Save follows what is in the box now. A refusal
// is told but does not end the handler, because the Save button still has to be set from the
// result.
void TComponentItemsForm::CodeEditChange(const QString& text)
{
    if (filling_)
        return;
    if (text.trimmed().isEmpty()) {
        SaveButton->setEnabled(false);
        return;
    }
    const ComponentLookup found = list_.resolve(text);
    if (found.refusal)
        refuse(found.refusal->beeps, found.refusal->message);
    if (found.item && found.propose) {
        dMatPrice = found.item->matPrice;
        dTradeprice = found.item->matCost;
        // A new line takes over the item's description and prices. While editing, just the two
        // remembered prices change and the amounts in the boxes stay as they are.
        if (bAppending) {
            filling_ = true;
            DescEdit->setText(found.item->matDesc);
            RetailEdit->setText(componentCents(found.item->matPrice));
            TradeEdit->setText(componentCents(found.item->matCost));
            filling_ = false;
        }
    }
    if (!bBrowsing)
        SaveButton->setEnabled(found.found());
}

// Proposes both amounts afresh from the remembered prices, replacing whatever the trade and retail
// boxes held. It applies only while adding or editing, and only on a screen whose traits ask for
// it.
void TComponentItemsForm::UnitsEditChange(const QString& text)
{
    if (filling_ || bBrowsing || !list_.traits().unitsPropose)
        return;
    const std::optional<double> units = componentNumber(text);
    // Text that is no number, or zero, leaves the amounts alone. Typing 0.5 begins with "0", which
    // is passed over here, so the old amounts stay until a usable number stands in the box.
    if (!units || *units == 0)
        return;
    const ComponentProposal p = proposeAmounts(*units, dMatPrice, dTradeprice);
    filling_ = true;
    RetailEdit->setText(p.retail);
    TradeEdit->setText(p.trade);
    filling_ = false;
}

void TComponentItemsForm::PickButtonClick()
{
    // The picker gets the code box itself, so a new code set there raises textChanged and runs
    // through CodeEditChange like a typed one.
    forms::pickCodeInto(CodeEdit, dataFolder_, iCoyCode, this);
}

void TComponentItemsForm::AddButtonClick()
{
    startAdding();
}

void TComponentItemsForm::EditButtonClick()
{
    // The callback keeps the boxes as they stood before any change; SaveButtonClick later passes
    // that copy to list_.save() beside the new entry.
    startEditing(ComponentText::NoComponents, [this] { shownWhenEditing_ = boxes(); });
}

void TComponentItemsForm::SaveButtonClick()
{
    std::optional<SubRow> editing;
    if (!rowToSave(editing))
        return;
    // The earlier entry goes along only in edit mode, as shownWhenEditing_ may still hold the copy
    // of a former edit. The boxes are reloaded only when takeSaved() returns true, so otherwise
    // the typed text stays.
    if (takeSaved(list_.save(boxes(), editing,
                             bEditing ? std::optional<ComponentEntry>(shownWhenEditing_) : std::nullopt)))
        DisplayFields();
}

void TComponentItemsForm::CancelButtonClick()
{
    cancelEntry();
}

void TComponentItemsForm::DeleteButtonClick()
{
    const std::optional<SubRow> row = currentRow();
    // The order matters: the question is put only while browsing and with a row present, and
    // confirmDelete() needs that row.
    if (!bBrowsing || !row || !confirmDelete(*row))
        return;
    if (const std::optional<QString> failure = list_.remove(*row)) {
        refuse(1, *failure);
        // After a failure the list is read again and the same record is asked for by its number.
        GetPackageItems(row->recNo);
        DisplayFields();
        return;
    }
    // The deleted record cannot be kept, so 0 is passed with the old grid position as fallback.
    // Deleting row 2 of rows 0 to 3 moves the former row 3 up to position 2.
    GetPackageItems(0, Grid->currentRow());
    // Kept up to date for the caller, who reads it after the dialog has closed.
    bHasComponents = !rows_.empty();
    DisplayFields();
}

} // namespace brindle::stock
