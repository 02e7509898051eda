/*
 * Puts the stock configuration screen together and passes traffic between its widgets and a
 * StockConfig, which decides what is allowed. Edits and clicks go straight into config_, and
 * changes come back through its onChanged callback, which runs showState to copy values and
 * enabled states onto the widgets. The drawing_ flag marks that copy, so signals raised by it are
 * not taken for user input. config_ is created on the first show, after the caller has set
 * iCoyCode.
 */
#include "purchasing/forms/StockConfigForm.h"

#include "platform/Dialogs.h"
#include "platform/TouchLook.h"
#include "platform/WindowPlacement.h"
#include "purchasing/StockConfig.h"
#include "shell/forms/FormWidgets.h"
#include "stock/StockValues.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace brindle::purchasing {

using shell::forms::box;
using shell::forms::button;

namespace {

// setText moves the cursor to the end and drops the selection, so a box that already holds the
// text is left alone. A redraw in the middle of typing then leaves the cursor where it was.
void setBoxText(QLineEdit* box, const QString& text)
{
    if (box->text() != text)
        box->setText(text);
}

} // namespace

TStockConfigForm::TStockConfigForm(const QString& dataFolder, QWidget* parent)
    : QDialog(parent), dataFolder_(dataFolder)
{
    setObjectName(QStringLiteral("StockConfigForm"));
    ConfigGroup = new QGroupBox(QStringLiteral(" Stock Configuration  "), this);
    ConfigGroup->setObjectName(QStringLiteral("ConfigGroup"));
    KeyEdit = box(ConfigGroup, "KeyEdit", QStringLiteral("StkCntrl.DBF"), QStringLiteral("STKKEY"));
    DescEdit = box(ConfigGroup, "DescEdit", QStringLiteral("StkCntrl.DBF"), QStringLiteral("DESC"));
    LastBarcEdit = box(ConfigGroup, "LastBarcEdit", QStringLiteral("StkCntrl.DBF"), QStringLiteral("LASTBARC"));
    LastStkOrdEdit = box(ConfigGroup, "LastStkOrdEdit");
    LastSlipEdit = box(ConfigGroup, "LastSlipEdit");
    BookListBox = new QCheckBox(QStringLiteral("Use book labels"), ConfigGroup);
    BookListBox->setObjectName(QStringLiteral("BookListBox"));
    auto* configRows = new QFormLayout(ConfigGroup);
    configRows->addRow(QStringLiteral("Unique code :"), KeyEdit);
    configRows->addRow(QStringLiteral("Description :"), DescEdit);
    configRows->addRow(QStringLiteral("Last bar code: "), LastBarcEdit);
    configRows->addRow(QStringLiteral("Last Stock Order :"), LastStkOrdEdit);
    configRows->addRow(QStringLiteral("Last Sales Slip No. :"), LastSlipEdit);
    configRows->addRow(QString(), BookListBox);

    EditButton = button(this, QStringLiteral("Edit"), "EditButton");
    SaveButton = button(this, QStringLiteral("Save"), "SaveButton");
    CancelButton = button(this, QStringLiteral("Cancel"), "CancelButton");
    DeleteButton = button(this, QStringLiteral("Delete"), "DeleteButton");
    ExitButton = button(this, QStringLiteral("Exit"), "ExitButton");
    auto* configButtons = new QHBoxLayout;
    for (QPushButton* b : {EditButton, SaveButton, CancelButton, DeleteButton, ExitButton})
        configButtons->addWidget(b);

    CustGroup = new QGroupBox(QStringLiteral("  Your customer number(s) - print on supplier orders  "), this);
    CustGroup->setObjectName(QStringLiteral("CustGroup"));
    SuppCodeEdit = box(CustGroup, "SuppCodeEdit", QStringLiteral("StkCust.dbf"), QStringLiteral("SUPPCODE"));
    SuppLookupButton = button(this, QStringLiteral("..."), "SuppLookupButton");
    SuppLookupButton->setFixedWidth(30);
    SuppNameLabel = new QLabel(CustGroup);
    SuppNameLabel->setObjectName(QStringLiteral("SuppNameLabel"));
    CustNumEdit = box(CustGroup, "CustNumEdit", QStringLiteral("StkCust.dbf"), QStringLiteral("CUSTNUM"));
    auto* custRows = new QFormLayout(CustGroup);
    custRows->addRow(QStringLiteral("For Supplier :"), SuppCodeEdit);
    custRows->addRow(QString(), SuppNameLabel);
    custRows->addRow(QStringLiteral("Number :"), CustNumEdit);
    auto* supplierRow = new QHBoxLayout;
    supplierRow->addWidget(CustGroup, 1);
    supplierRow->addWidget(SuppLookupButton, 0, Qt::AlignTop);

    FirstButton = button(this, QStringLiteral("First"), "FirstButton");
    PriorButton = button(this, QStringLiteral("Prior"), "PriorButton");
    NextButton = button(this, QStringLiteral("Next"), "NextButton");
    LastButton = button(this, QStringLiteral("Last"), "LastButton");
    CustAddButton = button(this, QStringLiteral("Add"), "CustAddButton");
    CustEditButton = button(this, QStringLiteral("Edit"), "CustEditButton");
    CustSaveButton = button(this, QStringLiteral("Save"), "CustSaveButton");
    CustCancelButton = button(this, QStringLiteral("Cancel"), "CustCancelButton");
    CustDeleteButton = button(this, QStringLiteral("Delete"), "CustDeleteButton");
    auto* custButtons = new QHBoxLayout;
    for (QPushButton* b : {FirstButton, PriorButton, NextButton, LastButton})
        custButtons->addWidget(b);
    custButtons->addSpacing(12);
    for (QPushButton* b : {CustAddButton, CustEditButton, CustSaveButton, CustCancelButton, CustDeleteButton})
        custButtons->addWidget(b);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(ConfigGroup);
    layout->addLayout(configButtons);
    layout->addLayout(supplierRow);
    layout->addLayout(custButtons);
    resize(560, 460);

    // What is typed goes to the rules at once.
    const auto typed = [this](QLineEdit* box, auto apply) {
        // textEdited is raised by typing but not by setText. Each lambda below writes one field,
        // so config_ holds the unsaved text at once and a redraw puts the same text back instead
        // of losing it.
        connect(box, &QLineEdit::textEdited, this, [this, apply](const QString& t) {
            if (config_ && !drawing_)
                apply(*config_, t);
        });
    };
    typed(KeyEdit, [](StockConfig& c, const QString& t) { c.record.stkKey = t; });
    typed(DescEdit, [](StockConfig& c, const QString& t) { c.record.desc = t; });
    typed(LastBarcEdit, [](StockConfig& c, const QString& t) { c.record.lastBarc = t; });
    typed(LastStkOrdEdit, [](StockConfig& c, const QString& t) { c.record.lastStkOrd = t; });
    typed(LastSlipEdit, [](StockConfig& c, const QString& t) { c.record.lastSlipNo = t; });
    typed(CustNumEdit, [](StockConfig& c, const QString& t) { c.customer.custNum = t; });
    // textChanged is raised by setText too, so a supplier code set by program also runs
    // supplierChanged. showState sets this box as well, and only the drawing_ test keeps that from
    // running it again.
    connect(SuppCodeEdit, &QLineEdit::textChanged, this, [this](const QString& t) {
        if (!config_ || drawing_)
            return;
        config_->customer.suppCode = t;
        config_->supplierChanged(t);
        SuppNameLabel->setText(config_->supplierName());
    });
    connect(BookListBox, &QCheckBox::toggled, this, [this](bool on) {
        if (config_ && !drawing_)
            config_->record.bookList = on;
    });

    // Takes StockConfig methods without arguments or result. The click handler does not redraw:
    // the widgets follow only when StockConfig calls onChanged, so a method that changed state
    // without reporting it would leave them stale.
    const auto command = [this](QPushButton* b, void (StockConfig::*run)()) {
        connect(b, &QPushButton::clicked, this, [this, run] {
            if (config_)
                (config_.get()->*run)();
        });
    };
    command(EditButton, &StockConfig::EditRecord);
    command(CancelButton, &StockConfig::CancelRecord);
    command(DeleteButton, &StockConfig::DeleteRecord);
    command(CustAddButton, &StockConfig::AddCustomer);
    command(CustEditButton, &StockConfig::EditCustomer);
    command(CustCancelButton, &StockConfig::CancelCustomer);
    command(CustDeleteButton, &StockConfig::DeleteCustomer);
    command(FirstButton, &StockConfig::firstCustomer);
    command(PriorButton, &StockConfig::priorCustomer);
    command(NextButton, &StockConfig::nextCustomer);
    command(LastButton, &StockConfig::lastCustomer);
    connect(SaveButton, &QPushButton::clicked, this, [this] {
        if (config_)
            config_->SaveRecord();
    });
    connect(CustSaveButton, &QPushButton::clicked, this, [this] {
        if (config_)
            config_->SaveCustomer();
    });
    connect(SuppLookupButton, &QPushButton::clicked, this, [this] {
        if (config_)
            config_->lookUpSupplier(this);
    });
    connect(ExitButton, &QPushButton::clicked, this, &QDialog::close);
}

// onChanged holds this form's address. config_ is destroyed after this body ends, and a report
// made during that would run showState on a form already being taken apart, so the callback is
// removed first.
TStockConfigForm::~TStockConfigForm()
{
    if (config_)
        config_->onChanged = nullptr;
}

// Show events can come again, for instance after the dialog is hidden and reshown; a non-null
// config_ marks the set-up as done, so edits in progress are not replaced. The set-up waits for
// the first show because the constructor has no company number: runStockConfig fills iCoyCode
// afterwards.
void TStockConfigForm::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (config_)
        return;
    platform::WindowPlacement::keep(*this, QStringLiteral("StockConfigForm"));
    platform::touch::highlightFocusedEdits(*this);
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, stock::kWheat);
    setPalette(p);
    config_ = std::make_unique<StockConfig>(dataFolder_, iCoyCode);
    // Set before FormActivate so that a change reported during activation is drawn. The explicit
    // showState below draws the first state even if nothing was reported.
    config_->onChanged = [this] { showState(); };
    config_->FormActivate();
    showState();
}

// When canClose answers false the event is ignored, which tells Qt to keep the dialog open with
// its edits. A form that was never shown has no config_ and closes without asking.
void TStockConfigForm::closeEvent(QCloseEvent* event)
{
    if (config_ && !config_->canClose()) {
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

void TStockConfigForm::showState()
{
    const StockConfig& c = *config_;
    // Read before the enabled states change below, so it tells how the screen was until now. Focus
    // moves only on the step from browsing to editing: when recordGroup turns true while both
    // boxes were disabled, wasEditing is false and the cursor goes to KeyEdit. A later redraw
    // during the same edit finds it true and leaves the cursor where the user put it.
    const bool wasEditing = KeyEdit->isEnabled() || SuppCodeEdit->isEnabled();
    drawing_ = true;
    setWindowTitle(c.caption());
    setBoxText(KeyEdit, c.record.stkKey);
    setBoxText(DescEdit, c.record.desc);
    setBoxText(LastBarcEdit, c.record.lastBarc);
    setBoxText(LastStkOrdEdit, c.record.lastStkOrd);
    setBoxText(LastSlipEdit, c.record.lastSlipNo);
    BookListBox->setChecked(c.record.bookList);
    setBoxText(SuppCodeEdit, c.customer.suppCode);
    setBoxText(CustNumEdit, c.customer.custNum);
    SuppNameLabel->setText(c.supplierName());
    drawing_ = false;

    const StockConfigControls s = c.controls();
    // The casts give the list one element type; QLineEdit* and QCheckBox* side by side would not
    // let the compiler deduce one.
    for (QWidget* w : {static_cast<QWidget*>(KeyEdit), static_cast<QWidget*>(DescEdit),
                       static_cast<QWidget*>(LastBarcEdit), static_cast<QWidget*>(LastStkOrdEdit),
                       static_cast<QWidget*>(LastSlipEdit), static_cast<QWidget*>(BookListBox)})
        w->setEnabled(s.recordGroup);
    SuppCodeEdit->setEnabled(s.customerGroup);
    CustNumEdit->setEnabled(s.customerGroup);
    ExitButton->setEnabled(s.exit);
    EditButton->setEnabled(s.recordEdit);
    DeleteButton->setEnabled(s.recordDelete);
    SaveButton->setEnabled(s.recordSave);
    CancelButton->setEnabled(s.recordCancel);
    CustAddButton->setEnabled(s.customerAdd);
    CustEditButton->setEnabled(s.customerEdit);
    CustDeleteButton->setEnabled(s.customerDelete);
    CustSaveButton->setEnabled(s.customerSave);
    CustCancelButton->setEnabled(s.customerCancel);
    for (QPushButton* b : {FirstButton, PriorButton, NextButton, LastButton})
        b->setEnabled(s.navigator);
    if (!wasEditing) {
        if (s.recordGroup)
            KeyEdit->setFocus();
        else if (s.customerGroup)
            SuppCodeEdit->setFocus();
    }
}

// iCoyCode has to be set before runModal, since the first show hands it to StockConfig and a later
// change is not read. The form is a local, destroyed on return, before owner could delete it as a
// child.
void runStockConfig(const QString& dataFolder, int iCoyCode, QWidget* owner)
{
    TStockConfigForm form(dataFolder, owner);
    form.iCoyCode = iCoyCode;
    platform::dialogs().runModal(form);
}

} // namespace brindle::purchasing
