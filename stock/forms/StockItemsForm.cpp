/*
 * Lists the details held under one stock item in a grid, with a running total, and lets the user
 * add, edit, delete, return or label them. Each action takes the grid's current row, hands it to
 * details_, then reads the rows again through UpDateItemsQu, so rows_ and the grid stay in step.
 * Successful changes set bItemsChanged, and leaving the screen uses that flag to read the total
 * once more into dNoOfItems, which the opener picks up after the modal run. The smaller dialog
 * only carries text and a date in and out as a DetailEntry; saving is left to details_.
 */
#include "stock/forms/StockItemsForm.h"

#include "data/forms/ColumnBoxes.h"
#include "platform/Clock.h"
#include "platform/Dialogs.h"
#include "platform/TouchLook.h"
#include "shell/forms/MainMenu.h"
#include "stock/StockValues.h"
#include "stock/forms/LabelScreenOpeners.h"
#include "stock/forms/SubRowFormParts.h"

#include <QDateEdit>
#include <QFont>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace brindle::stock {

namespace {

// Serves both as the button's caption and as the screen name in the message shown when no label
// screen opens, so the two stay the same.
const QString kDetailLabelsScreen = QStringLiteral("Print labels - no bar codes");
const QString kDetailDeleteQuestion = QStringLiteral("Delete the detail %1?");

} // namespace

TEditItemsForm::TEditItemsForm(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("EditItemsForm"));
    auto* layout = new QVBoxLayout(this);
    DetailsBox = new QGroupBox(QStringLiteral("  Item details   "), this);
    auto* box = new QGridLayout(DetailsBox);
    DescEdit = forms::namedEdit(DetailsBox, "DescEdit");
    RetailEdit = forms::namedEdit(DetailsBox, "RetailEdit");
    BuyEdit = forms::namedEdit(DetailsBox, "BuyEdit");
    BarCodeEdit = forms::namedEdit(DetailsBox, "BarCodeEdit");
    PurchasedDate = new QDateEdit(DetailsBox);
    PurchasedDate->setObjectName(QStringLiteral("PurchasedDate"));
    PurchasedDate->setCalendarPopup(true);
    PurchasedDate->setDisplayFormat(QLocale().dateFormat(QLocale::LongFormat));
    StockLevelEdit = forms::namedEdit(DetailsBox, "StockLevelEdit");
    data::forms::fitToColumn(DescEdit, kSubRowTable, QStringLiteral("ITEMDESC"));
    data::forms::fitToColumn(BarCodeEdit, kSubRowTable, QStringLiteral("BARCODE"));
    // Label and field pairs in display order. The loop puts both on grid row r and steps r only
    // after the field, so "Buy Price :" and its box share row 2.
    const std::pair<const char*, QWidget*> rows[] = {
        {"Description :", DescEdit},  {"Retail Price : ", RetailEdit},   {"Buy Price :", BuyEdit},
        {"Bar code  :", BarCodeEdit}, {"Purchased :", PurchasedDate}, {"Stock level :", StockLevelEdit}};
    int r = 0;
    for (const auto& [label, w] : rows) {
        box->addWidget(new QLabel(QString::fromLatin1(label), DetailsBox), r, 0);
        box->addWidget(w, r++, 1);
    }
    layout->addWidget(DetailsBox);
    auto* buttons = new QHBoxLayout;
    CancelButton = forms::namedButton(this, QStringLiteral("Cancel "), "CancelButton");
    SaveButton = forms::namedButton(this, QStringLiteral("Save"), "SaveButton");
    buttons->addWidget(CancelButton);
    buttons->addWidget(SaveButton);
    layout->addLayout(buttons);
    connect(CancelButton, &QPushButton::clicked, this, &QDialog::reject);
    connect(SaveButton, &QPushButton::clicked, this, &QDialog::accept);
    platform::touch::highlightFocusedEdits(*this);
}

// Only fills the fields. It hides QWidget::show() for this class, so the window is opened by
// running the dialog modally, not by this call.
void TEditItemsForm::show(const DetailEntry& e)
{
    DescEdit->setText(e.description);
    RetailEdit->setText(e.retail);
    BuyEdit->setText(e.buy);
    BarCodeEdit->setText(e.barCode);
    PurchasedDate->setDate(e.purchased);
    StockLevelEdit->setText(e.stockLevel);
}

DetailEntry TEditItemsForm::entry() const
{
    // The values are matched to DetailEntry by position, so this order has to follow its fields.
    // Prices and stock level go out as typed text; nothing is parsed here.
    return {DescEdit->text(),    RetailEdit->text(),      BuyEdit->text(),
            BarCodeEdit->text(), PurchasedDate->date(), StockLevelEdit->text()};
}

TStockItemsForm::TStockItemsForm(const QString& dataFolder, int iCoyCode_, const QString& sMatCode_,
                                 const QString& sDesc_, QWidget* parent)
    : QDialog(parent), iCoyCode(iCoyCode_), sMatCode(sMatCode_), sDesc(sDesc_), dataFolder_(dataFolder),
      details_(dataFolder, iCoyCode_, sMatCode_)
{
    setObjectName(QStringLiteral("StockItemsForm"));
    // With no close button on the title bar, the ways out are "Exit" and Escape, and both end in
    // ExitButtonClick.
    setWindowFlags(windowFlags() & ~Qt::WindowCloseButtonHint);
    auto* layout = new QVBoxLayout(this);
    Grid = forms::subRowGrid(this, {QStringLiteral("Item Code"), QStringLiteral("Description"),
                                    QStringLiteral("Price"), QStringLiteral("In stock")});
    layout->addWidget(Grid);
    TotalLabel = new QLabel(this);
    TotalLabel->setObjectName(QStringLiteral("TotalLabel"));
    QFont bold = TotalLabel->font();
    bold.setBold(true);
    bold.setUnderline(true);
    TotalLabel->setFont(bold);
    layout->addWidget(TotalLabel);
    auto* buttons = new QHBoxLayout;
    ExitButton = forms::namedButton(this, QStringLiteral("Exit"), "ExitButton");
    AddButton = forms::namedButton(this, QStringLiteral("Add"), "AddButton");
    EditButton = forms::namedButton(this, QStringLiteral("Edit"), "EditButton");
    DeleteButton = forms::namedButton(this, QStringLiteral("Delete"), "DeleteButton");
    ReturnButton = forms::namedButton(this, QStringLiteral("Return"), "ReturnButton");
    LabelsButton = forms::namedButton(this, kDetailLabelsScreen, "LabelsButton");
    for (QPushButton* b : {ExitButton, AddButton, EditButton, DeleteButton, ReturnButton, LabelsButton})
        buttons->addWidget(b);
    layout->addLayout(buttons);

    connect(ExitButton, &QPushButton::clicked, this, &TStockItemsForm::ExitButtonClick);
    connect(AddButton, &QPushButton::clicked, this, &TStockItemsForm::AddButtonClick);
    connect(EditButton, &QPushButton::clicked, this, &TStockItemsForm::EditButtonClick);
    connect(DeleteButton, &QPushButton::clicked, this, &TStockItemsForm::DeleteButtonClick);
    connect(ReturnButton, &QPushButton::clicked, this, &TStockItemsForm::ReturnButtonClick);
    connect(LabelsButton, &QPushButton::clicked, this, &TStockItemsForm::LabelsButtonClick);
    // Filling the grid moves its current cell while the rows are being replaced. filling_ holds
    // ChangeButtons back until then, so whoever refills the grid calls ChangeButtons afterwards.
    connect(Grid, &QTableWidget::currentCellChanged, this, [this] {
        if (!filling_)
            ChangeButtons();
    });

    // Activation.
    UpDateItemsQu(0);
    iRecCount = int(rows_.size());
    setWindowTitle(QStringLiteral("Operating on details of:  ") + sMatCode + QLatin1Char(' ') + sDesc);
    showTotal();
    bItemsChanged = false;
    SetButtons();
    ChangeButtons();
}

// Empty when the grid stands on no row; the click handlers test for that before they act. The
// result is a copy, so it stays usable after rows_ has been read again.
std::optional<SubRow> TStockItemsForm::currentRow() const
{
    return forms::gridSubRow(Grid, rows_);
}

// Reads the rows afresh and refills the grid. keepRecNo names the record the grid should stand on,
// and 0 is passed when there is none to name, as after an add or a delete.
void TStockItemsForm::UpDateItemsQu(uint32_t keepRecNo)
{
    filling_ = true;
    // The row number has to be taken before the refill, which replaces the grid's contents.
    const int at = Grid->currentRow();
    rows_ = details_.rows();
    forms::fillSubRowGrid(
        Grid, rows_,
        [](const SubRow& row, int column) {
            // Prices and stock are formatted with two decimals and a point in any locale, so 12.5
            // shows as "12.50". The first column shows the bar code.
            auto* cell = new QTableWidgetItem(column == 0   ? row.barCode
                                              : column == 1 ? row.itemDesc
                                              : column == 2 ? QString::number(row.itemPrice, 'f', 2)
                                                            : QString::number(row.itemStkd, 'f', 2));
            cell->setBackground(kMoneyGreen);
            if (column >= 2)
                cell->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            return cell;
        },
        keepRecNo, at);
    filling_ = false;
}

// Takes the total from details_ rather than adding up rows_, and keeps it in dNoOfItems as well as
// on the label.
void TStockItemsForm::showTotal()
{
    dNoOfItems = details_.total();
    TotalLabel->setText(ItemDetails::totalLine(dNoOfItems));
}

// Edit and Delete depend only on there being rows at all; ChangeButtons deals with what depends on
// the current one.
void TStockItemsForm::SetButtons()
{
    EditButton->setEnabled(!rows_.empty());
    DeleteButton->setEnabled(!rows_.empty());
}

void TStockItemsForm::ChangeButtons()
{
    const std::optional<SubRow> row = currentRow();
    // With no current row the test stops at the empty optional, so "Return" is off and sold is not
    // read.
    ReturnButton->setEnabled(row && row->sold == 1);
}

// The common path of Add and Edit, told apart by bEditing, which the caller sets before and clears
// after. From here on an empty editing means a new detail: it picks the caption, the starting
// values, what save is told and the row shown afterwards.
void TStockItemsForm::UpDateItems()
{
    const std::optional<SubRow> editing = bEditing ? currentRow() : std::nullopt;
    // Without this check, Edit with no current row would go on as an add.
    if (bEditing && !editing)
        return;
    TEditItemsForm dialog(this);
    // The key is the item code, a hyphen and the company number: SHIRT in company 2 is looked up
    // as "SHIRT-2". If no such record is found, the caption falls back on the description given to
    // the constructor.
    const std::optional<StockItem> item = StockRecords(dataFolder_).item(sMatCode + QLatin1Char('-')
                                                                         + QString::number(iCoyCode));
    const QString itemDesc = item ? item->matDesc : sDesc;
    if (editing) {
        dialog.setWindowTitle(DetailText::EditCaption + itemDesc);
        dialog.show(details_.shown(*editing));
    } else {
        dialog.setWindowTitle(DetailText::AddCaption + itemDesc);
        dialog.show(details_.proposal(platform::appClock().today()));
    }
    if (platform::dialogs().runModal(dialog) != QDialog::Accepted)
        return;
    // save answers with a message on failure and with nothing on success. After a failure the
    // grid, iRecCount and bItemsChanged are left as they were.
    if (const std::optional<QString> failure = details_.save(dialog.entry(), editing)) {
        platform::dialogs().information(*failure);
        return;
    }
    UpDateItemsQu(editing ? editing->recNo : 0);
    // A new detail has no record number known here, so the grid goes to the last row instead: with
    // 5 rows, row 4. The check for an empty list keeps the index from becoming -1.
    if (!editing && !rows_.empty())
        Grid->selectRow(int(rows_.size()) - 1);
    iRecCount = int(rows_.size());
    bItemsChanged = true;
}

void TStockItemsForm::AddButtonClick()
{
    bAdding = true, bEditing = false;
    UpDateItems();
    bAdding = false;
    showTotal();
    SetButtons();
    ChangeButtons();
}

void TStockItemsForm::EditButtonClick()
{
    bAdding = false, bEditing = true;
    UpDateItems();
    bEditing = false;
    showTotal();
    SetButtons();
    ChangeButtons();
}

// The rows are read again whether or not the return succeeded, and the grid is asked to stay on
// the same record, so "Return" is then set from its present sold value.
void TStockItemsForm::ReturnButtonClick()
{
    const std::optional<SubRow> row = currentRow();
    if (!row)
        return;
    if (const std::optional<QString> failure = details_.returnToStock(*row, platform::appClock().today()))
        platform::dialogs().information(*failure);
    else
        bItemsChanged = true;
    UpDateItemsQu(row->recNo);
    ChangeButtons();
}

void TStockItemsForm::DeleteButtonClick()
{
    const std::optional<SubRow> row = currentRow();
    if (!row)
        return;
    // The question names the bar code, or the item code when the bar code is empty. Any answer but
    // Yes leaves everything untouched.
    if (platform::dialogs().ask(kDetailDeleteQuestion.arg(row->barCode.isEmpty() ? row->itemCode : row->barCode),
                                platform::MessageButtons::YesNo)
        != platform::Answer::Yes)
        return;
    if (const std::optional<QString> failure = details_.remove(*row))
        platform::dialogs().information(*failure);
    else
        bItemsChanged = true;   // the hub is handed the new total, 0 after the last
    // The deleted record can no longer be kept as the current one, so 0 is passed. SetButtons
    // follows the refill because the last row may just have gone, which turns Edit and Delete off.
    UpDateItemsQu(0);
    showTotal();
    SetButtons();
    ChangeButtons();
}

void TStockItemsForm::LabelsButtonClick()
{
    const std::optional<SubRow> row = currentRow();
    if (!row)
        return;
    forms::LabelScreenCall call;
    call.dataFolder = dataFolder_;
    call.iCoyCode = iCoyCode;
    // The label screen is given the bar code of the current detail here, not the code of the stock
    // item it belongs to.
    call.sMatCode = row->barCode;
    call.owner = this;
    if (!forms::openLabelScreen(forms::LabelScreen::ItemDetailLabels, call))
        platform::dialogs().information(shell::TWZMainForm::notBuiltMessage(kDetailLabelsScreen));
}

void TStockItemsForm::ExitButtonClick()
{
    // The total is read again because a return sets bItemsChanged without calling showTotal.
    // Without a change, dNoOfItems still holds the figure read earlier.
    if (bItemsChanged)
        dNoOfItems = details_.total();
    QDialog::accept();
}

// QDialog calls this for Escape. Sending it through ExitButtonClick means the total is brought up
// to date on this way out too, and the dialog ends as accepted.
void TStockItemsForm::reject()
{
    ExitButtonClick();
}

} // namespace brindle::stock
