/*
 * Builds the five dialogs of stock ordering: the order screen, and the line, detail-item,
 * "Selected" and batch dialogs around it. Each form owns an object that holds the values and the
 * rules; widget signals write into it, and the form then reads it back. Activation waits for the
 * first show, marked by opened_, since show events can repeat. Where a fill would raise signals
 * that look like user input, drawing_ is set for its length. The order screen runs three of the
 * dialogs modally and calls showCurrent after each, whatever the dialog returned; the detail-item
 * prompt is opened from the line dialog.
 */
#include "purchasing/forms/StockOrderForms.h"

#include "data/TextValues.h"
#include "platform/Clock.h"
#include "platform/Dialogs.h"
#include "platform/TouchLook.h"
#include "platform/WindowPlacement.h"
#include "pos/Money.h"
#include "purchasing/OrderContext.h"
#include "purchasing/OrderFulfilment.h"
#include "purchasing/OrderScreen.h"
#include "purchasing/PurchasingPickers.h"
#include "shell/forms/FormWidgets.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QDateEdit>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace brindle::purchasing {

using shell::forms::box;
using shell::forms::button;

namespace {

// The number is the same colour packed into one integer: 216 * 65536 + 191 * 256 + 216 = 14204888.
// The first and last parts are equal, so it reads the same with red or blue in the high byte.
const QColor kOrderFormColour(216, 191, 216);   // 14204888
const QColor kOrderYellow(255, 255, 0);

// The draw() methods run from inside textEdited handlers, while the user is still in the box.
// setText would throw the cursor to the end each time, so it is called only when the rules hold a
// different text from the one shown.
void setOrderBoxText(QLineEdit* b, const QString& text)
{
    if (b->text() != text)
        b->setText(text);
}

QLineEdit* readOnlyOrderBox(QWidget* parent, const char* name)
{
    QLineEdit* b = box(parent, name);
    b->setReadOnly(true);
    QPalette p = b->palette();
    p.setColor(QPalette::Base, kOrderYellow);
    b->setPalette(p);
    return b;
}

QCheckBox* orderCheck(QWidget* parent, const QString& caption, const char* name)
{
    return shell::forms::named(new QCheckBox(caption, parent), name);
}

QDateEdit* longDateEdit(QWidget* parent, const char* name)
{
    QDateEdit* d = shell::forms::named(new QDateEdit(parent), name);
    d->setDisplayFormat(QLocale().dateFormat(QLocale::LongFormat));
    d->setCalendarPopup(true);
    return d;
}

void paintOrderForm(QWidget& w, const QColor& colour)
{
    w.setAutoFillBackground(true);
    QPalette p = w.palette();
    p.setColor(QPalette::Window, colour);
    w.setPalette(p);
}

// setItem hands the item to the grid, which deletes the one it replaces, so no pointer to a cell
// may be kept across a redraw. It also raises cellChanged, so a grid that listens to that signal
// has to be filled with drawing_ set. Flags and alignment are set before the item joins the grid
// and raise nothing.
void fillOrderCell(QTableWidget* grid, int row, int column, const QString& text, bool editable = false,
                   bool right = false)
{
    auto* item = new QTableWidgetItem(text);
    if (!editable)
        item->setFlags(item->flags() & ~Qt::ItemIsEditable);
    if (right)
        item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    grid->setItem(row, column, item);
}

} // namespace

// ---- the line ----------------------------------------------------------------

TSuppOrderDetailForm::TSuppOrderDetailForm(const OrderContext& ctx, LineStatus sStatus, const OrderLine& current,
                                           QWidget* parent)
    : QDialog(parent), entry_(ctx, sStatus, current)
{
    setObjectName(QStringLiteral("SuppOrderDetailForm"));
    auto* group = new QGroupBox(QStringLiteral("  Order Details  "), this);
    AddTaxBox = orderCheck(group, QStringLiteral("Add tax to buy price"), "AddTaxBox");
    CodeEdit = box(group, "CodeEdit", kOrderLineTable, QStringLiteral("STOCKNO"));
    PickerButton = button(group, QStringLiteral("..."), "PickerButton");
    PickerButton->setFixedWidth(30);
    SuppStockEdit = box(group, "SuppStockEdit", stock::kItemTable, QStringLiteral("BUSCODE"));
    DescEdit = box(group, "DescEdit", kOrderLineTable, QStringLiteral("LINEDESC"));
    PriceEdit = box(group, "PriceEdit");
    OrderedEdit = box(group, "OrderedEdit");
    TotalEdit = readOnlyOrderBox(group, "TotalEdit");
    RetailLabel = new QLabel(group);
    RetailEdit = box(group, "RetailEdit");
    TotalProvEdit = box(group, "TotalProvEdit");
    TotalProvEdit->setReadOnly(true);
    ProvidedEdit = box(group, "ProvidedEdit");
    ProvidedEdit->setToolTip(QStringLiteral("Enter new amount of items provided"));
    CurrentAmtEdit = box(group, "CurrentAmtEdit");
    CurrentAmtEdit->setReadOnly(true);
    StockLevelLabel = shell::forms::named(new QLabel(group), "StockLevelLabel");
    ZeroNegBox = orderCheck(group, QStringLiteral("Zero negative stock level and add balance (if any)"), "ZeroNegBox");
    auto* codeRow = new QHBoxLayout;
    codeRow->addWidget(CodeEdit);
    codeRow->addWidget(PickerButton);
    auto* rows = new QFormLayout(group);
    rows->addRow(QString(), AddTaxBox);
    rows->addRow(QStringLiteral("Stock Code :"), codeRow);
    rows->addRow(QStringLiteral("Supplier stock Code : "), SuppStockEdit);
    rows->addRow(QStringLiteral("Description :"), DescEdit);
    rows->addRow(QStringLiteral("Buy price per unit :"), PriceEdit);
    rows->addRow(QStringLiteral("Number Ordered :"), OrderedEdit);
    rows->addRow(QStringLiteral("Total :"), TotalEdit);
    // Its caption changes with the mode (and may be blank): the box keeps
    // its own name.
    RetailEdit->setAccessibleName(QStringLiteral("Retail price"));
    rows->addRow(RetailLabel, RetailEdit);
    rows->addRow(QStringLiteral("Total provided :"), TotalProvEdit);
    rows->addRow(QStringLiteral("Number Provided :"), ProvidedEdit);
    rows->addRow(QStringLiteral("Current amount :"), CurrentAmtEdit);
    rows->addRow(StockLevelLabel, ZeroNegBox);
    SaveButton = button(this, QStringLiteral("Save F2"), "SaveButton");
    CancelButton = button(this, QStringLiteral("Cancel F5"), "CancelButton");
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(SaveButton);
    buttons->addWidget(CancelButton);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(group);
    layout->addLayout(buttons);

    // Passes the whole new text to one OrderLineEntry method and then redraws everything, because
    // the method may alter other values than the one typed, such as total or saveEnabled, and only
    // draw() brings these to the screen.
    const auto typed = [this](QLineEdit* b, void (OrderLineEntry::*change)(const QString&)) {
        connect(b, &QLineEdit::textEdited, this, [this, change](const QString& t) {
            if (drawing_)
                return;
            (entry_.*change)(t);
            draw();
        });
    };
    // Any change of the code, typed or set by an assistive client, runs the
    // look-up; its refusals are told when the code is finished.
    connect(CodeEdit, &QLineEdit::textChanged, this, [this](const QString& t) {
        if (drawing_)
            return;
        entry_.codeTyped(t);
        draw();
    });
    // editingFinished comes on Enter or on leaving the box. A function key does neither, which is
    // why keyPressEvent calls codeFinished itself for F2.
    connect(CodeEdit, &QLineEdit::editingFinished, this, [this] { entry_.codeFinished(); });
    typed(PriceEdit, &OrderLineEntry::priceChanged);
    typed(OrderedEdit, &OrderLineEntry::orderedChanged);
    typed(ProvidedEdit, &OrderLineEntry::providedChanged);
    // These three only store the text and need no redraw. Storing it at once matters all the same:
    // the next draw() copies entry_ back over the boxes, and an unstored edit would be overwritten
    // by the old value.
    connect(DescEdit, &QLineEdit::textEdited, this, [this](const QString& t) { entry_.desc = t; });
    connect(SuppStockEdit, &QLineEdit::textEdited, this, [this](const QString& t) { entry_.suppStockCode = t; });
    connect(RetailEdit, &QLineEdit::textEdited, this, [this](const QString& t) { entry_.retail = t; });
    connect(AddTaxBox, &QCheckBox::toggled, this, [this](bool on) {
        if (!drawing_)
            entry_.addTax = on;
    });
    connect(ZeroNegBox, &QCheckBox::toggled, this, [this](bool on) {
        if (!drawing_)
            entry_.zeroNegative = on;
    });
    // An empty optional means that nothing was picked, and the line stays as it is. A picked code
    // goes to codeChanged directly; draw() then puts it in CodeEdit with drawing_ set, so
    // codeTyped does not run for it as well. When adding, the cursor goes to the ordered count
    // with its text selected, so that typing replaces it.
    connect(PickerButton, &QPushButton::clicked, this, [this] {
        const OrderContext& c = entry_.context();
        if (const std::optional<QString> code =
                purchasingPickers().pickItem(itemPickerFor(c.dataFolder), c.coyCode, true, this)) {
            entry_.codeChanged(*code);
            draw();
            if (entry_.status() == LineStatus::Add) {
                OrderedEdit->setFocus();
                OrderedEdit->selectAll();
            }
        }
    });
    connect(SaveButton, &QPushButton::clicked, this, [this] { saveLine(); });
    connect(CancelButton, &QPushButton::clicked, this, &QDialog::reject);
    // Lets entry_ ask for a detail item without dealing with widgets: the call returns once the
    // modal prompt is closed. Anything but Accepted gives a default DetailItemChoice. The result
    // is returned by value, so it outlives the local prompt. The lambda uses this form's address,
    // which holds because entry_ is a member of the form.
    entry_.detailPrompt = [this](const QString& sMatCode, const QString& sDesc) {
        TItemsPromptForm prompt(entry_.context().dataFolder, entry_.context().coyCode, sMatCode, sDesc, this);
        if (platform::dialogs().runModal(prompt) != QDialog::Accepted)
            return DetailItemChoice{};
        return prompt.prompt().result;
    };
}

TSuppOrderDetailForm::~TSuppOrderDetailForm() = default;

// The flag is raised before the work, so a show event arriving while FormActivate is still running
// does not start it twice. A later show keeps what the user has typed.
void TSuppOrderDetailForm::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (opened_)
        return;
    opened_ = true;
    platform::touch::highlightFocusedEdits(*this);
    entry_.FormActivate();
    draw();
}

// Copies entry_ to the widgets. drawing_ covers the whole copy because setText on CodeEdit and
// setChecked on the check boxes raise signals whose handlers would otherwise write to entry_
// halfway through. The state given to SaveButton here also governs F2, which looks at the button.
void TSuppOrderDetailForm::draw()
{
    drawing_ = true;
    setOrderBoxText(CodeEdit, entry_.code);
    setOrderBoxText(SuppStockEdit, entry_.suppStockCode);
    setOrderBoxText(DescEdit, entry_.desc);
    setOrderBoxText(PriceEdit, entry_.price);
    setOrderBoxText(OrderedEdit, entry_.ordered);
    setOrderBoxText(TotalEdit, entry_.total);
    setOrderBoxText(RetailEdit, entry_.retail);
    setOrderBoxText(TotalProvEdit, entry_.totalProvided);
    setOrderBoxText(ProvidedEdit, entry_.provided);
    setOrderBoxText(CurrentAmtEdit, entry_.currentAmount);
    RetailLabel->setText(entry_.retailLabel);
    StockLevelLabel->setText(entry_.stockLevel);
    AddTaxBox->setChecked(entry_.addTax);
    ZeroNegBox->setVisible(entry_.zeroNegativeVisible);
    ZeroNegBox->setChecked(entry_.zeroNegative);
    SaveButton->setEnabled(entry_.saveEnabled);
    drawing_ = false;
}

// Only Saved closes the form, with Accepted. On other results it stays open and is redrawn, so
// that values which save() altered in entry_ become visible.
void TSuppOrderDetailForm::saveLine()
{
    if (entry_.save() == OrderLineEntry::Saved)
        accept();
    else
        draw();
}

// The function keys work from whichever box has the focus, because a line edit passes on keys it
// does not use. F2 finishes the code first, as the focus has not moved, and then obeys the Save
// button's enabled state as a click would. Other keys go to QDialog, which handles Enter and
// Escape.
void TSuppOrderDetailForm::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_F2) {
        entry_.codeFinished();
        if (SaveButton->isEnabled())
            saveLine();
        return;
    }
    if (event->key() == Qt::Key_F5) {
        reject();
        return;
    }
    QDialog::keyPressEvent(event);
}

// ---- the detail-item prompt ------------------------------------------------

TItemsPromptForm::TItemsPromptForm(const QString& dataFolder, int iCoyCode, const QString& sMatCode,
                                   const QString& sDesc, QWidget* parent)
    : QDialog(parent), prompt_(dataFolder, iCoyCode, sMatCode, sDesc, platform::appClock().today())
{
    setObjectName(QStringLiteral("ItemsPromptForm"));
    // The font is set on the dialog, and child widgets without a font of their own inherit it: 9
    // points become 15, for example.
    QFont large = font();
    large.setPointSize(large.pointSize() + 6);
    setFont(large);
    setWindowTitle(prompt_.caption());
    ItemsGrid = shell::forms::named(new QTableWidget(0, 4, this), "ItemsGrid");
    ItemsGrid->setHorizontalHeaderLabels({QStringLiteral("Item Code"), QStringLiteral("Description"),
                                          QStringLiteral("Price"), QStringLiteral("In stock")});
    ItemsGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
    // Rows are picked, not edited, and sorting is left off: a grid row number is used directly as
    // the index into prompt_.details.
    ItemsGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    ItemsGrid->setAlternatingRowColors(true);
    ItemsGrid->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
    QuantityEdit = box(this, "QuantityEdit");
    OrderButton = button(this, QStringLiteral("Order item"), "OrderButton");
    CloseButton = button(this, QStringLiteral("Close"), "CloseButton");
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(new QLabel(QStringLiteral("Quantity :"), this));
    bottom->addWidget(QuantityEdit);
    bottom->addStretch();
    bottom->addWidget(OrderButton);
    bottom->addWidget(CloseButton);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(ItemsGrid);
    layout->addLayout(bottom);
    resize(760, 520);
    connect(QuantityEdit, &QLineEdit::textEdited, this, [this](const QString& t) { prompt_.quantity = t; });
    // currentRow is -1 while no cell is current, so orderItem is handed -1 then. A false answer
    // keeps the prompt open; a true one closes it with Accepted, and the line dialog then reads
    // prompt().result.
    connect(OrderButton, &QPushButton::clicked, this, [this] {
        if (prompt_.orderItem(ItemsGrid->currentRow()))
            accept();
    });
    connect(CloseButton, &QPushButton::clicked, this, &QDialog::reject);
}

TItemsPromptForm::~TItemsPromptForm() = default;

void TItemsPromptForm::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (opened_)
        return;
    opened_ = true;
    prompt_.FormActivate();
    // setText does not raise textEdited, so filling the box does not write back to prompt_. The
    // grid is filled only here, which means that details must not change after FormActivate, or
    // rows and indexes would part.
    QuantityEdit->setText(prompt_.quantity);
    ItemsGrid->setRowCount(int(prompt_.details.size()));
    for (int r = 0; r < int(prompt_.details.size()); ++r) {
        const stock::SubRow& d = prompt_.details[size_t(r)];
        fillOrderCell(ItemsGrid, r, 0, d.barCode);
        fillOrderCell(ItemsGrid, r, 1, d.itemDesc);
        fillOrderCell(ItemsGrid, r, 2, pos::Money::text(d.itemPrice), false, true);
        fillOrderCell(ItemsGrid, r, 3, data::doubleText(d.itemStkd), false, true);
    }
    if (!prompt_.details.empty())
        ItemsGrid->setCurrentCell(0, 0);
    OrderButton->setEnabled(prompt_.orderEnabled());
}

// ---- "Selected" --------------------------------------------------------------

TOrderFullForm::TOrderFullForm(const OrderContext& ctx, QWidget* parent)
    : QDialog(parent), entry_(std::make_unique<OrderFullEntry>(ctx))
{
    setObjectName(QStringLiteral("OrderFullForm"));
    setWindowTitle(entry_->caption());
    LinesGrid = shell::forms::named(new QTableWidget(0, 4, this), "LinesGrid");
    LinesGrid->setAccessibleName(QStringLiteral("Order lines"));
    LinesGrid->setHorizontalHeaderLabels(
        {QStringLiteral("Stock Code"), QStringLiteral("Description"), QStringLiteral("On order"),
         QStringLiteral("Provided")});
    LinesGrid->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
    AllButton = button(this, QStringLiteral("All"), "AllButton");
    ExitButton = button(this, QStringLiteral("Exit"), "ExitButton");
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(AllButton);
    buttons->addWidget(ExitButton);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(LinesGrid);
    layout->addLayout(buttons);
    resize(640, 420);

    // Provided is the only editable column, and each finished edit is posted at once, not on
    // closing. The redraw then shows the number as the entry holds it, in place of what was typed.
    // Filling cells raises this same signal, so without the drawing_ test draw() would post the
    // filled values and call itself again.
    connect(LinesGrid, &QTableWidget::cellChanged, this, [this](int row, int column) {
        if (drawing_ || column != 3)
            return;
        entry_->postProvided(row, LinesGrid->item(row, column)->text());
        draw();
    });
    connect(AllButton, &QPushButton::clicked, this, [this] {
        entry_->all(LinesGrid->currentRow());
        draw();
    });
    connect(ExitButton, &QPushButton::clicked, this, &QDialog::close);
}

// Defaulted here, where OrderFullEntry is a complete type; the unique_ptr needs that to delete it.
TOrderFullForm::~TOrderFullForm() = default;

void TOrderFullForm::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (opened_)
        return;
    opened_ = true;
    // restore here and save in closeEvent must use the same name, or the placement is not found
    // next time.
    platform::WindowPlacement().restore(*this, QStringLiteral("OrderFullForm"));
    entry_->FormActivate();
    draw();
    if (!entry_->lines.empty())
        LinesGrid->setCurrentCell(0, 3);
}

// The cell editor is a child of the grid, so a focus widget other than the grid itself is taken to
// be an open editor. Moving the focus to the grid makes the view commit the editor's text, which
// raises cellChanged and so runs postProvided. This has to happen before the base class lets the
// window close.
void TOrderFullForm::closeEvent(QCloseEvent* event)
{
    // A Provided box still being typed in is posted first.
    if (QWidget* editor = LinesGrid->focusWidget(); editor && editor != LinesGrid)
        LinesGrid->setFocus();
    platform::WindowPlacement().save(*this, QStringLiteral("OrderFullForm"));
    QDialog::closeEvent(event);
}

// The row number is the index into entry_->lines in both directions: cellChanged passes it back to
// postProvided. Only the last fillOrderCell leaves its cell editable, which has to agree with the
// column 3 test in the handler.
void TOrderFullForm::draw()
{
    drawing_ = true;
    LinesGrid->setRowCount(int(entry_->lines.size()));
    for (int r = 0; r < int(entry_->lines.size()); ++r) {
        const OrderLine& l = entry_->lines[size_t(r)];
        fillOrderCell(LinesGrid, r, 0, l.stockNo);
        fillOrderCell(LinesGrid, r, 1, l.lineDesc);
        fillOrderCell(LinesGrid, r, 2, data::doubleText(l.lineUnits), false, true);
        fillOrderCell(LinesGrid, r, 3, data::doubleText(l.ordProv), true, true);
    }
    drawing_ = false;
}

// ---- the batch ---------------------------------------------------------------

TOrderBatchForm::TOrderBatchForm(const OrderContext& ctx, const OrderLine& line, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      entry_(std::make_unique<OrderBatchEntry>(ctx, line, platform::appClock().today()))
{
    // CustomizeWindowHint turns off the default decorations and only the title is put back, so
    // there is no close button. The user leaves through Save, Cancel or Escape.
    setObjectName(QStringLiteral("OrderBatchForm"));
    setWindowTitle(entry_->caption());
    BatchEdit = box(this, "BatchEdit", kOrderLineTable, QStringLiteral("BATCHID"));
    ManDateEdit = longDateEdit(this, "ManDateEdit");
    ExpDateEdit = longDateEdit(this, "ExpDateEdit");
    SaveButton = button(this, QStringLiteral("Save"), "SaveButton");
    CancelButton = button(this, QStringLiteral("Cancel"), "CancelButton");
    auto* rows = new QFormLayout;
    rows->addRow(QStringLiteral("Batch number :"), BatchEdit);
    rows->addRow(QStringLiteral("Manufactured date :"), ManDateEdit);
    rows->addRow(QStringLiteral("Expiration date :"), ExpDateEdit);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(SaveButton);
    buttons->addWidget(CancelButton);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(rows);
    layout->addLayout(buttons);

    connect(BatchEdit, &QLineEdit::textEdited, this, [this](const QString& t) {
        entry_->batchChanged(t);
        SaveButton->setEnabled(entry_->saveEnabled);
    });
    connect(ManDateEdit, &QDateEdit::dateChanged, this, [this](const QDate& d) { entry_->manDate = d; });
    connect(ExpDateEdit, &QDateEdit::dateChanged, this, [this](const QDate& d) { entry_->expDate = d; });
    connect(SaveButton, &QPushButton::clicked, this, [this] {
        // save() has three outcomes: Saved closes with Accepted, Close ends the dialog with
        // Rejected, and Stay leaves it open with the input as it is.
        switch (entry_->save()) {
        case OrderBatchEntry::Saved:
            accept();
            break;
        case OrderBatchEntry::Close:
            reject();
            break;
        case OrderBatchEntry::Stay:
            break;
        }
    });
    connect(CancelButton, &QPushButton::clicked, this, &QDialog::reject);
}

TOrderBatchForm::~TOrderBatchForm() = default;

// entry_ has to be activated before the boxes are filled from it. BatchEdit's setText does not
// raise textEdited, so the handler that updates the Save button does not run and its state is set
// here by hand.
void TOrderBatchForm::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (opened_)
        return;
    opened_ = true;
    entry_->FormActivate();
    BatchEdit->setText(entry_->batchId);
    ManDateEdit->setDate(entry_->manDate);
    ExpDateEdit->setDate(entry_->expDate);
    SaveButton->setEnabled(entry_->saveEnabled);
}

// ---- the order screen --------------------------------------------------------

TStockOrderForm::TStockOrderForm(const QString& dataFolder, const StockOrderRequest& request, QWidget* parent)
    : QDialog(parent), screen_(std::make_unique<StockOrderScreen>(dataFolder, request))
{
    setObjectName(QStringLiteral("StockOrderForm"));
    OrderGroup = new QGroupBox(QStringLiteral("  Order  "), this);
    NumberEdit = readOnlyOrderBox(OrderGroup, "NumberEdit");
    QFont bold = NumberEdit->font();
    bold.setBold(true);
    NumberEdit->setFont(bold);
    DescEdit = box(OrderGroup, "DescEdit", kOrderTable, QStringLiteral("DESC"));
    SuppCodeEdit = box(OrderGroup, "SuppCodeEdit", kOrderTable, QStringLiteral("SUPPCODE"));
    SuppLookupButton = button(OrderGroup, QStringLiteral("..."), "SuppLookupButton");
    SuppLookupButton->setFixedWidth(30);
    SuppNameLabel = shell::forms::named(new QLabel(OrderGroup), "SuppNameLabel");
    DateEdit = longDateEdit(OrderGroup, "DateEdit");
    ValueEdit = readOnlyOrderBox(OrderGroup, "ValueEdit");
    InvoicedBox = orderCheck(OrderGroup, QStringLiteral("Invoice created"), "InvoicedBox");
    // Display only. Ignoring the mouse and taking no focus blocks clicks and the space bar without
    // the grey look of a disabled box; no handler is connected, and draw() alone sets it.
    InvoicedBox->setAttribute(Qt::WA_TransparentForMouseEvents);
    InvoicedBox->setFocusPolicy(Qt::NoFocus);
    PlacedBox = orderCheck(OrderGroup, QStringLiteral("Placed"), "PlacedBox");
    ClosedBox = orderCheck(OrderGroup, QStringLiteral("Closed"), "ClosedBox");
    auto* suppRow = new QHBoxLayout;
    suppRow->addWidget(SuppCodeEdit);
    suppRow->addWidget(SuppLookupButton);
    suppRow->addWidget(SuppNameLabel, 1);
    auto* checks = new QHBoxLayout;
    for (QCheckBox* c : {InvoicedBox, PlacedBox, ClosedBox})
        checks->addWidget(c);
    auto* orderRows = new QFormLayout(OrderGroup);
    orderRows->addRow(QStringLiteral("Number :"), NumberEdit);
    orderRows->addRow(QStringLiteral("Description :"), DescEdit);
    orderRows->addRow(QStringLiteral("Supplier Code :"), suppRow);
    orderRows->addRow(QStringLiteral("Order Date :"), DateEdit);
    orderRows->addRow(QStringLiteral("Order value:"), ValueEdit);
    orderRows->addRow(QString(), checks);

    AddButton = button(this, QStringLiteral("Add"), "AddButton");
    EditButton = button(this, QStringLiteral("Edit"), "EditButton");
    SaveButton = button(this, QStringLiteral("Save"), "SaveButton");
    CancelButton = button(this, QStringLiteral("Cancel"), "CancelButton");
    DeleteButton = button(this, QStringLiteral("Delete"), "DeleteButton");
    ExitButton = button(this, QStringLiteral("Exit"), "ExitButton");
    FindButton = button(this, QStringLiteral("Find"), "FindButton");
    PrintButton = button(this, QStringLiteral("Print"), "PrintButton");
    PrintButton->setToolTip(QStringLiteral("Print currently displayed order"));
    FirstButton = button(this, QStringLiteral("|<"), "FirstButton");
    PriorButton = button(this, QStringLiteral("<"), "PriorButton");
    NextButton = button(this, QStringLiteral(">"), "NextButton");
    LastButton = button(this, QStringLiteral(">|"), "LastButton");
    auto* headerButtons = new QHBoxLayout;
    for (QPushButton* b : {AddButton, EditButton, SaveButton, CancelButton, DeleteButton, FindButton, PrintButton,
                           FirstButton, PriorButton, NextButton, LastButton, ExitButton})
        headerButtons->addWidget(b);

    LinesGrid = shell::forms::named(new QTableWidget(0, 5, this), "LinesGrid");
    LinesGrid->setAccessibleName(QStringLiteral("Order lines"));
    LinesGrid->setHorizontalHeaderLabels({QStringLiteral("Stock Code"), QStringLiteral("Description"),
                                          QStringLiteral("No. Ordered"), QStringLiteral("No. Provided"),
                                          QStringLiteral("Amount")});
    LinesGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
    LinesGrid->setSelectionMode(QAbstractItemView::SingleSelection);
    LinesGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    LinesGrid->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);

    DetailsGroup = new QGroupBox(QStringLiteral("  Details  "), this);
    AddLineButton = button(DetailsGroup, QStringLiteral("Add F10"), "AddLineButton");
    EditLineButton = button(DetailsGroup, QStringLiteral("Edit F11"), "EditLineButton");
    DeleteLineButton = button(DetailsGroup, QStringLiteral("Delete F12"), "DeleteLineButton");
    FromSalesButton = button(DetailsGroup, QStringLiteral("From sales"), "FromSalesButton");
    FromSalesButton->setToolTip(QStringLiteral("Load order from existing stock sales"));
    BatchButton = button(DetailsGroup, QStringLiteral("Order batch"), "BatchButton");
    auto* details = new QVBoxLayout(DetailsGroup);
    for (QPushButton* b : {AddLineButton, EditLineButton, DeleteLineButton, FromSalesButton, BatchButton})
        details->addWidget(b);
    OperationsGroup = new QGroupBox(QStringLiteral("  Operations  "), this);
    ChargesButton = button(OperationsGroup, QStringLiteral("Charges"), "ChargesButton");
    ChargesButton->setToolTip(QStringLiteral("Add/edit supplier charges"));
    InvoiceButton = button(OperationsGroup, QStringLiteral("Invoice"), "InvoiceButton");
    InvoiceButton->setToolTip(QStringLiteral("Create a supplier invoice based on the current order"));
    EmailButton = button(OperationsGroup, QStringLiteral("Email"), "EmailButton");
    EmailButton->setToolTip(QStringLiteral("Email an existing order - create an Adobe acrobat file first"));
    InventoryButton = button(OperationsGroup, QStringLiteral("Inventory"), "InventoryButton");
    auto* operations = new QVBoxLayout(OperationsGroup);
    for (QPushButton* b : {ChargesButton, InvoiceButton, EmailButton, InventoryButton})
        operations->addWidget(b);
    FulfilmentGroup = new QGroupBox(QStringLiteral("  Fullfillment  "), this);
    FullfilledButton = button(FulfilmentGroup, QStringLiteral("Fullfilled"), "FullfilledButton");
    FullfilledButton->setToolTip(QStringLiteral("Order completely fullfilled"));
    SelectedButton = button(FulfilmentGroup, QStringLiteral("Selected"), "SelectedButton");
    auto* fulfilment = new QVBoxLayout(FulfilmentGroup);
    fulfilment->addWidget(FullfilledButton);
    fulfilment->addWidget(SelectedButton);
    auto* side = new QVBoxLayout;
    side->addWidget(DetailsGroup);
    side->addWidget(OperationsGroup);
    side->addWidget(FulfilmentGroup);
    side->addStretch();
    auto* body = new QHBoxLayout;
    body->addWidget(LinesGrid, 1);
    body->addLayout(side);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(OrderGroup);
    layout->addLayout(headerButtons);
    layout->addLayout(body, 1);
    resize(900, 640);

    // run is a lambda that takes the screen, kept by value in the connection. The redraw follows
    // each one, so the actions below need only change screen_.
    const auto act = [this](QPushButton* b, auto run) {
        connect(b, &QPushButton::clicked, this, [this, run] {
            run(*screen_);
            draw();
        });
    };
    connect(DescEdit, &QLineEdit::textEdited, this, [this](const QString& t) { screen_->descBox = t; });
    connect(SuppCodeEdit, &QLineEdit::textEdited, this, [this](const QString& t) {
        screen_->supplierChanged(t);
        draw();
    });
    // dateChanged and toggled are raised by program changes too, unlike textEdited. Without the
    // drawing_ tests here and below, draw() would write to screen_ while reading from it.
    connect(DateEdit, &QDateEdit::dateChanged, this, [this](const QDate& d) {
        if (!drawing_)
            screen_->dateBox = d;
    });
    connect(PlacedBox, &QCheckBox::toggled, this, [this](bool on) {
        if (!drawing_)
            screen_->placedBox = on;
    });
    connect(ClosedBox, &QCheckBox::toggled, this, [this](bool on) {
        if (!drawing_)
            screen_->closedBox = on;
    });
    // The grid moves its current cell by itself when rows are removed. During draw() that must not
    // reach screen_: if the third of three lines was current and two remain, the grid would report
    // another row before draw() has used currentLine to place the selection.
    connect(LinesGrid, &QTableWidget::currentCellChanged, this, [this](int row) {
        if (!drawing_)
            screen_->currentLine = row;
    });
    connect(SuppLookupButton, &QPushButton::clicked, this, [this] {
        if (const std::optional<QString> code = purchasingPickers().pickSupplier(screen_->ctx.coyCode, true, this)) {
            screen_->supplierChanged(*code);
            draw();
        }
    });
    act(AddButton, [](StockOrderScreen& x) { x.add(); });
    act(EditButton, [](StockOrderScreen& x) { x.edit(); });
    act(SaveButton, [](StockOrderScreen& x) { x.save(); });
    act(CancelButton, [](StockOrderScreen& x) { x.cancel(); });
    act(DeleteButton, [](StockOrderScreen& x) { x.deleteOrder(); });
    act(FirstButton, [](StockOrderScreen& x) { x.first(); });
    act(PriorButton, [](StockOrderScreen& x) { x.prior(); });
    act(NextButton, [](StockOrderScreen& x) { x.next(); });
    act(LastButton, [](StockOrderScreen& x) { x.last(); });
    act(FullfilledButton, [](StockOrderScreen& x) { x.fullfilled(); });
    connect(FindButton, &QPushButton::clicked, this, [this] {
        if (const std::optional<QString> no = orderScreenSeams().findOrder(screen_->ctx, this))
            screen_->numberChanged(*no);
        draw();
    });
    act(PrintButton, [this](StockOrderScreen& x) { orderScreenSeams().printOrder(x.ctx, this); });
    // bTablesOpen is cleared before the seam is called and FormActivate runs after it, in that
    // order, here and for Email. Charges and Invoice leave the flag alone and only call
    // showCurrent.
    act(FromSalesButton, [this](StockOrderScreen& x) {
        x.bTablesOpen = false;
        orderScreenSeams().linesFromSales(x.ctx, this);
        x.FormActivate();
    });
    act(EmailButton, [this](StockOrderScreen& x) {
        x.bTablesOpen = false;
        orderScreenSeams().emailOrder(x.ctx, this);
        x.FormActivate();
    });
    act(ChargesButton, [this](StockOrderScreen& x) {
        orderScreenSeams().supplierCharges(x.ctx, this);
        x.showCurrent();
    });
    act(InvoiceButton, [this](StockOrderScreen& x) {
        if (x.canCreateInvoice())
            orderScreenSeams().invoiceFromOrder(x.ctx, this);
        x.showCurrent();
    });
    act(InventoryButton, [this](StockOrderScreen& x) { orderScreenSeams().inventory(x.ctx, this); });
    // These go to member functions and not through act, because F10, F11 and F12 call the same
    // functions and each one redraws by itself.
    connect(AddLineButton, &QPushButton::clicked, this, &TStockOrderForm::addLine);
    connect(EditLineButton, &QPushButton::clicked, this, &TStockOrderForm::editLine);
    connect(DeleteLineButton, &QPushButton::clicked, this, &TStockOrderForm::deleteLine);
    connect(BatchButton, &QPushButton::clicked, this, [this] {
        if (!screen_->canOpenBatch())
            return;
        // The line is taken by index without a range check, so canOpenBatch has to have confirmed
        // that currentLine names a line: -1 cast to size_t would be a huge index.
        TOrderBatchForm form(screen_->ctx, screen_->lines[size_t(screen_->currentLine)], this);
        platform::dialogs().runModal(form);
        screen_->showCurrent();
        draw();
    });
    connect(SelectedButton, &QPushButton::clicked, this, [this] {
        // The dialog posts each Provided value as it is entered, so there is no result to check;
        // the order is shown anew however it was closed.
        TOrderFullForm form(screen_->ctx, this);
        platform::dialogs().runModal(form);
        screen_->showCurrent();
        draw();
    });
    connect(ExitButton, &QPushButton::clicked, this, &QDialog::close);
}

TStockOrderForm::~TStockOrderForm() = default;

// On a refusal the screen is still redrawn, in case canAddLine changed something in it. Otherwise
// the dialog is given an empty line, and the order is shown again afterwards whether the line was
// saved or cancelled, as the dialog's result is not looked at.
void TStockOrderForm::addLine()
{
    if (!screen_->canAddLine()) {
        draw();
        return;
    }
    TSuppOrderDetailForm form(screen_->ctx, LineStatus::Add, {}, this);
    form.setWindowTitle(screen_->lineCaption);
    platform::dialogs().runModal(form);
    screen_->showCurrent();
    draw();
}

// canEditLine comes first because the line is then taken by index: with currentLine 1 the dialog
// gets lines[1], the second row of the grid. Grid row, currentLine and position in lines are one
// and the same number.
void TStockOrderForm::editLine()
{
    if (!screen_->canEditLine()) {
        draw();
        return;
    }
    TSuppOrderDetailForm form(screen_->ctx, LineStatus::Edit, screen_->lines[size_t(screen_->currentLine)], this);
    form.setWindowTitle(screen_->lineCaption);
    platform::dialogs().runModal(form);
    screen_->showCurrent();
    draw();
}

void TStockOrderForm::deleteLine()
{
    screen_->deleteLine();
    draw();
}

void TStockOrderForm::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (opened_)
        return;
    opened_ = true;
    platform::WindowPlacement().restore(*this, QStringLiteral("StockOrderForm"));
    platform::touch::highlightFocusedEdits(*this);
    paintOrderForm(*this, kOrderFormColour);
    // FormActivate has to come before draw(), which copies whatever state screen_ is in and loads
    // nothing itself.
    screen_->FormActivate();
    draw();
}

void TStockOrderForm::closeEvent(QCloseEvent* event)
{
    platform::WindowPlacement().save(*this, QStringLiteral("StockOrderForm"));
    QDialog::closeEvent(event);
}

// lineKeysAct judges the mode, so the keys do not look at the enabled state of the Details
// buttons; addLine and editLine then ask canAddLine and canEditLine as they do for a click. In
// other modes these keys go on to QDialog like the rest.
void TStockOrderForm::keyPressEvent(QKeyEvent* event)
{
    if (lineKeysAct(screen_->mode())) {
        switch (event->key()) {
        case Qt::Key_F10:
            addLine();
            return;
        case Qt::Key_F11:
            editLine();
            return;
        case Qt::Key_F12:
            deleteLine();
            return;
        default:
            break;
        }
    }
    QDialog::keyPressEvent(event);
}

// A one-way copy from screen_ to the widgets. drawing_ stays set to the end, past the grid fill,
// because dropping rows and placing the current cell also raise a signal that the constructor's
// handlers listen to.
void TStockOrderForm::draw()
{
    drawing_ = true;
    const StockOrderScreen& s = *screen_;
    setWindowTitle(s.caption);
    setOrderBoxText(NumberEdit, s.numberBox);
    setOrderBoxText(DescEdit, s.descBox);
    setOrderBoxText(SuppCodeEdit, s.suppBox);
    SuppNameLabel->setText(s.suppName);
    DateEdit->setDate(s.dateBox);
    setOrderBoxText(ValueEdit, s.valueBox);
    InvoicedBox->setChecked(s.invoicedBox);
    PlacedBox->setChecked(s.placedBox);
    ClosedBox->setChecked(s.closedBox);

    // A widget inside a disabled group is disabled whatever its own setting. So InvoiceButton can
    // be clicked only when both operations and invoiceAvailable are true; with operations false
    // and invoiceAvailable true it stays grey. Save likewise needs both c.save and s.saveEnabled.
    const OrderControls c = s.controls();
    OrderGroup->setEnabled(c.orderGroup);
    SaveButton->setEnabled(c.save && s.saveEnabled);
    CancelButton->setEnabled(c.cancel);
    ExitButton->setEnabled(c.exit);
    FindButton->setEnabled(c.find);
    AddButton->setEnabled(c.add);
    EditButton->setEnabled(c.edit);
    DeleteButton->setEnabled(c.remove);
    PrintButton->setEnabled(c.print);
    for (QPushButton* b : {FirstButton, PriorButton, NextButton, LastButton})
        b->setEnabled(c.navigators);
    LinesGrid->setEnabled(c.grid);
    // The grid is hidden in one case only: Adding while linesVisible is false. In any other mode
    // it shows regardless of linesVisible.
    LinesGrid->setVisible(s.linesVisible || s.mode() != OrderMode::Adding);
    DetailsGroup->setEnabled(c.details);
    OperationsGroup->setEnabled(c.operations);
    InvoiceButton->setEnabled(s.invoiceAvailable);
    InventoryButton->setEnabled(s.request.inventoryEnabled);
    FulfilmentGroup->setEnabled(c.fulfilment);

    LinesGrid->setRowCount(int(s.lines.size()));
    for (int r = 0; r < int(s.lines.size()); ++r) {
        const OrderLine& l = s.lines[size_t(r)];
        fillOrderCell(LinesGrid, r, 0, l.stockNo);
        fillOrderCell(LinesGrid, r, 1, l.lineDesc);
        fillOrderCell(LinesGrid, r, 2, data::doubleText(l.lineUnits), false, true);
        fillOrderCell(LinesGrid, r, 3, data::doubleText(l.ordProv), false, true);
        fillOrderCell(LinesGrid, r, 4, pos::Money::text(l.lineAmt), false, true);
    }
    // A negative currentLine means that no line is selected, and the grid's own current cell is
    // then left untouched.
    if (s.currentLine >= 0)
        LinesGrid->setCurrentCell(s.currentLine, 0);
    drawing_ = false;
}

// draw() takes the state of InventoryButton from the request, and this entry point asks for
// inventory to be off. The form is a local, destroyed on return, before owner could delete it as a
// child.
void runStockOrders(const QString& dataFolder, int iCoyCode, QWidget* owner)
{
    TStockOrderForm form(dataFolder, StockOrderRequest{.iCoyCode = iCoyCode, .inventoryEnabled = false}, owner);
    platform::dialogs().runModal(form);
}

} // namespace brindle::purchasing
