/*
 * Runs the supplier charges screen: one supplier, its invoices, the header and lines of one
 * invoice, and a panel for one line. Display runs downwards: showSupplier reads the invoices,
 * showInvoiceAt reads one afresh with its lines, showLine fills the panel, and applyMode then sets
 * what is enabled and visible. mode_ says whether the user browses or edits a header or a line,
 * and the commands check it first. showing_ is raised while code fills the fields, so the change
 * handlers do not take that for typing. gst_ follows the supplier, invoice and account shown and
 * must be told of each change before applyMode runs.
 */
#include "payables/forms/SuppChargesForm.h"

#include "data/DataError.h"
#include "data/forms/ColumnBoxes.h"
#include "payables/InvoiceLedger.h"
#include "payables/LedgerAccounts.h"
#include "payables/PayablesRows.h"
#include "payables/forms/InvoiceListForm.h"
#include "payables/forms/NoteForm.h"
#include "payables/forms/NotesListForm.h"
#include "payables/forms/PayablesScreens.h"
#include "platform/Clock.h"
#include "platform/Dialogs.h"
#include "platform/WindowPlacement.h"
#include "platform/TouchLook.h"
#include "platform/TypedNumber.h"
#include "pos/Money.h"
#include "shell/CompanyControl.h"
#include "shell/forms/SettingsPickers.h"
#include "stock/StockLevels.h"
#include "stock/StockValues.h"
#include "stock/forms/SupplierForms.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace brindle::payables {

namespace {

// The five status texts match the five values of Mode; setMode puts the right one in StatusPanel1.
const QString kChargesBrowsing = QStringLiteral("Browsing supplier invoices.");
const QString kChargesAddingLine = QStringLiteral("Adding invoice details.");
const QString kChargesEditingLine = QStringLiteral("Editing invoice details.");
const QString kChargesAddingHeader = QStringLiteral("Adding charge.");
const QString kChargesEditingHeader = QStringLiteral("Editing charge.");
const QString kChargesBlankAmount = QStringLiteral("A blank field is not a valid line amount!");
// SaveBtnClick shows this in place of the data error's own text. DeleteBtnClick does the same with
// the text below, while the line commands show the error's text itself.
const QString kChargesSaveFailed = QStringLiteral("Save did not succeed. Try again.");
const QString kChargesDeleteFailed = QStringLiteral("Unable to delete invoice...may be in use.");
// Used as the label for a link no department holds, as the label for a typed code that matches
// nothing, and as the message that stops a header save.
const QString kChargesDeptNotFound = QStringLiteral("Department not found.");

// An amount of the line fields: "00.00", at least two whole digits.
QString chargesFieldText(qint64 cents)
{
    QString text = pos::Money::textOfCents(cents < 0 ? -cents : cents);
    if (text.indexOf(QLatin1Char('.')) < 2)
        text.prepend(QLatin1Char('0'));
    return cents < 0 ? QLatin1Char('-') + text : text;
}

// The value of a number box; an empty box is 0.
// A charge's amounts: up to a trillion dollars either way.
const platform::NumberRange kChargeRange = platform::NumberRange::between(-1e12, 1e12);

// Gives nothing when the text cannot be read as a number within the range, and 0 for an empty box.
// The change handlers treat "nothing" as typing in progress and do no more; LineSaveClick reports
// it to the user.
std::optional<qint64> chargesFieldCents(const QLineEdit* edit)
{
    const platform::TypedNumber n = platform::readTypedNumber(edit->text(), kChargeRange.emptyIsZero());
    if (!n.ok())
        return std::nullopt;
    return pos::Money::cents(*n.value);
}

void chargesNotANumber(const QLineEdit* edit)
{
    platform::dialogs().showMessage(platform::notANumberMessage(edit->text()));
}

QString chargesErrorText(const std::exception& e)
{
    return QString::fromLocal8Bit(e.what());
}

// Auto-default is off because QDialog would otherwise let Enter in an edit field press one of
// these buttons.
QPushButton* chargesButton(QWidget* owner, const QString& caption)
{
    auto* b = new QPushButton(caption, owner);
    b->setAutoDefault(false);
    return b;
}

QLineEdit* chargesReadOnly(QWidget* owner)
{
    auto* e = new QLineEdit(owner);
    e->setReadOnly(true);
    e->setAlignment(Qt::AlignRight);
    return e;
}

} // namespace

// Builds the widgets and connections but reads no tables; that waits for showEvent, when the
// caller has set the company, supplier and invoice. gst_ needs an object from the start because
// applyMode, called at the end here, asks it about the account. opening replaces that object with
// the one loaded for the company.
TSuppChargesForm::TSuppChargesForm(QString dataFolder, QWidget* parent)
    : QDialog(parent), dataFolder_(std::move(dataFolder)), gst_(std::make_unique<ChargesGst>(false, 0))
{
    setObjectName(QStringLiteral("SuppChargesForm"));
    platform::WindowPlacement::keep(*this, QStringLiteral("SuppChargesForm"));
    setWindowTitle(QStringLiteral("Supplier Charges Maintenance"));
    resize(980, 720);
    auto* outer = new QVBoxLayout(this);

    // The supplier, its navigation and searches.
    auto* supplierBox = new QGroupBox(this);
    auto* sg = new QGridLayout(supplierBox);
    SuppCodeEdit = new QLineEdit(supplierBox);
    SuppCodeEdit->setReadOnly(true);
    SuppNameLabel = new QLabel(supplierBox);
    sg->addWidget(new QLabel(QStringLiteral("Supplier Code :"), supplierBox), 0, 0);
    sg->addWidget(SuppCodeEdit, 0, 1);
    sg->addWidget(new QLabel(QStringLiteral("Name : "), supplierBox), 0, 2);
    sg->addWidget(SuppNameLabel, 0, 3, 1, 3);
    auto* suppNav = new QHBoxLayout;
    SuppFirstBtn = chargesButton(supplierBox, QStringLiteral("|<"));
    SuppPriorBtn = chargesButton(supplierBox, QStringLiteral("<"));
    SuppNextBtn = chargesButton(supplierBox, QStringLiteral(">"));
    SuppLastBtn = chargesButton(supplierBox, QStringLiteral(">|"));
    for (QPushButton* b : {SuppFirstBtn, SuppPriorBtn, SuppNextBtn, SuppLastBtn})
        suppNav->addWidget(b);
    sg->addLayout(suppNav, 0, 6);
    auto* suppSearch = new QGroupBox(QStringLiteral("  Search for Supplier  "), supplierBox);
    auto* ss = new QHBoxLayout(suppSearch);
    SuppSearchEdit = new QLineEdit(suppSearch);
    SuppSearchBtn = chargesButton(suppSearch, QStringLiteral("Search"));
    SuppSearchLabel = new QLabel(suppSearch);
    ViewSelectBtn = chargesButton(suppSearch, QStringLiteral("View/Select"));
    ss->addWidget(new QLabel(QStringLiteral("Code :"), suppSearch));
    ss->addWidget(SuppSearchEdit);
    ss->addWidget(SuppSearchBtn);
    ss->addWidget(SuppSearchLabel, 1);
    ss->addWidget(ViewSelectBtn);
    sg->addWidget(suppSearch, 1, 0, 1, 7);
    outer->addWidget(supplierBox);

    // The invoice header.
    auto* headerBox = new QGroupBox(this);
    auto* hg = new QGridLayout(headerBox);
    InvRefEdit = new QLineEdit(headerBox);
    data::forms::fitToColumn(InvRefEdit, purchasing::kInvoiceTable, QStringLiteral("INVOICENO"));
    InvListBtn = chargesButton(headerBox, QStringLiteral("..."));
    InvDescEdit = new QLineEdit(headerBox);
    data::forms::fitToColumn(InvDescEdit, purchasing::kInvoiceTable, QStringLiteral("DESC"));
    DueDateEdit = new QDateEdit(headerBox);
    ChargedEdit = new QDateEdit(headerBox);
    for (QDateEdit* d : {DueDateEdit, ChargedEdit})
        d->setCalendarPopup(true);
    ToPayEdit = chargesReadOnly(headerBox);
    TotalPaidEdit = chargesReadOnly(headerBox);
    InvTaxEdit = chargesReadOnly(headerBox);
    // Two fields on this screen carry the caption "Tax :", so each gets its own accessible name;
    // the line's field is named further down.
    InvTaxEdit->setAccessibleName(QStringLiteral("Invoice tax"));
    CreditsEdit = chargesReadOnly(headerBox);
    DebitsEdit = chargesReadOnly(headerBox);
    GstCalcLabel = new QLabel(headerBox);
    DeptEdit = new QLineEdit(headerBox);
    DeptBtn = chargesButton(headerBox, QStringLiteral("..."));
    DeptLabel = new QLabel(headerBox);
    auto* refRow = new QHBoxLayout;
    refRow->addWidget(InvRefEdit);
    refRow->addWidget(InvListBtn);
    hg->addWidget(new QLabel(QStringLiteral("Invoice Ref :"), headerBox), 0, 0);
    hg->addLayout(refRow, 0, 1);
    hg->addWidget(new QLabel(QStringLiteral("Description :"), headerBox), 1, 0);
    hg->addWidget(InvDescEdit, 1, 1, 1, 3);
    hg->addWidget(new QLabel(QStringLiteral("Due Date :"), headerBox), 2, 0);
    hg->addWidget(DueDateEdit, 2, 1);
    hg->addWidget(new QLabel(QStringLiteral("Charged :"), headerBox), 2, 2);
    hg->addWidget(ChargedEdit, 2, 3);
    auto* deptRow = new QHBoxLayout;
    deptRow->addWidget(DeptEdit);
    deptRow->addWidget(DeptBtn);
    deptRow->addWidget(DeptLabel, 1);
    hg->addWidget(new QLabel(QStringLiteral("Department :"), headerBox), 3, 0);
    hg->addLayout(deptRow, 3, 1, 1, 3);
    const std::pair<const char*, QLineEdit*> totals[] = {{"To pay :", ToPayEdit},     {"Total Paid :", TotalPaidEdit},
                                                         {"Tax :", InvTaxEdit},       {"Credits :", CreditsEdit},
                                                         {"Debits :", DebitsEdit}};
    int totalRow = 0;
    // The caption and its field share a row because totalRow goes up only in the second call. "To
    // pay :" is on row 0 and "Debits :" on row 4, in columns 4 and 5.
    for (const auto& [caption, edit] : totals) {
        hg->addWidget(new QLabel(QString::fromLatin1(caption), headerBox), totalRow, 4);
        hg->addWidget(edit, totalRow++, 5);
    }
    hg->addWidget(GstCalcLabel, 4, 0, 1, 4);
    auto* headerButtons = new QHBoxLayout;
    AddBtn = chargesButton(headerBox, QStringLiteral("Add F2"));
    EditBtn = chargesButton(headerBox, QStringLiteral("Edit F3"));
    SaveBtn = chargesButton(headerBox, QStringLiteral("Save F4"));
    CancelBtn = chargesButton(headerBox, QStringLiteral("Cancel F5"));
    DeleteBtn = chargesButton(headerBox, QStringLiteral("Delete F6"));
    InvFirstBtn = chargesButton(headerBox, QStringLiteral("|<"));
    InvPriorBtn = chargesButton(headerBox, QStringLiteral("<"));
    InvNextBtn = chargesButton(headerBox, QStringLiteral(">"));
    InvLastBtn = chargesButton(headerBox, QStringLiteral(">|"));
    for (QPushButton* b : {AddBtn, EditBtn, SaveBtn, CancelBtn, DeleteBtn, InvFirstBtn, InvPriorBtn, InvNextBtn,
                           InvLastBtn})
        headerButtons->addWidget(b);
    auto* invSearch = new QGroupBox(QStringLiteral("  Search for Invoice Number  "), headerBox);
    auto* is = new QHBoxLayout(invSearch);
    InvSearchEdit = new QLineEdit(invSearch);
    InvSearchBtn = chargesButton(invSearch, QStringLiteral("Search"));
    is->addWidget(new QLabel(QStringLiteral("Invoice No. :"), invSearch));
    is->addWidget(InvSearchEdit);
    is->addWidget(InvSearchBtn);
    headerButtons->addWidget(invSearch);
    hg->addLayout(headerButtons, 5, 0, 1, 6);
    outer->addWidget(headerBox);

    // The lines and the line panel.
    auto* linesRow = new QHBoxLayout;
    auto* gridColumn = new QVBoxLayout;
    LinesGrid = new QTableWidget(0, 3, this);
    LinesGrid->setObjectName(QStringLiteral("LinesGrid"));
    LinesGrid->setHorizontalHeaderLabels({QStringLiteral("Narrative"), QStringLiteral("Amount"), QStringLiteral("Tax")});
    LinesGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
    LinesGrid->setSelectionMode(QAbstractItemView::SingleSelection);
    LinesGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    LinesGrid->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    LinesGrid->setStyleSheet(QStringLiteral("QTableWidget { selection-background-color: blue; "
                                            "selection-color: palette(window); }"));
    gridColumn->addWidget(LinesGrid, 1);
    auto* lineButtons = new QHBoxLayout;
    NewLineBtn = chargesButton(this, QStringLiteral("New F10"));
    EditLineBtn = chargesButton(this, QStringLiteral("Edit F11"));
    DeleteLineBtn = chargesButton(this, QStringLiteral("Delete F12"));
    CrDrBtn = chargesButton(this, QStringLiteral("Credits/Debits"));
    CrDrBtn->setToolTip(QStringLiteral("Enter credit/debit notes."));
    for (QPushButton* b : {NewLineBtn, EditLineBtn, DeleteLineBtn, CrDrBtn})
        lineButtons->addWidget(b);
    gridColumn->addLayout(lineButtons);
    linesRow->addLayout(gridColumn, 1);

    LinePanel = new QGroupBox(QStringLiteral("   Maintain details"), this);
    auto* lg = new QGridLayout(LinePanel);
    LineNoEdit = new QLineEdit(LinePanel);
    LineNoEdit->setReadOnly(true);
    AcctEdit = new QLineEdit(LinePanel);
    data::forms::fitToColumn(AcctEdit, purchasing::kChargeLineTable, QStringLiteral("ACCTNO"));
    AcctBtn = chargesButton(LinePanel, QStringLiteral("..."));
    AcctLabel = new QLabel(LinePanel);
    AcctLabel->setWordWrap(true);
    AcctDeptLabel = new QLabel(LinePanel);
    AcctDeptLabel->setWordWrap(true);
    NarrativeEdit = new QLineEdit(LinePanel);
    data::forms::fitToColumn(NarrativeEdit, purchasing::kChargeLineTable, QStringLiteral("NARRATIVE"));
    AmountEdit = new QLineEdit(LinePanel);
    LineChargeCaption = new QLabel(QStringLiteral("Line  Charge: "), LinePanel);
    LineChargeEdit = new QLineEdit(LinePanel);
    LineTaxCaption = new QLabel(QStringLiteral("Tax :"), LinePanel);
    LineTaxEdit = new QLineEdit(LinePanel);
    LineTaxEdit->setAccessibleName(QStringLiteral("Line tax"));
    UnitsEdit = new QLineEdit(LinePanel);
    AddTaxCheck = new QCheckBox(QStringLiteral("Add tax"), LinePanel);
    LineSaveBtn = chargesButton(LinePanel, QStringLiteral("Save"));
    LineCancelBtn = chargesButton(LinePanel, QStringLiteral("Cancel"));
    // Row counter for the panel: a call that ends a row uses r++, so a caption placed with plain r
    // lands beside the field that follows it. Insert a new row as such a pair and the rows below
    // move down by themselves.
    int r = 0;
    lg->addWidget(new QLabel(QStringLiteral("Line No."), LinePanel), r, 0);
    lg->addWidget(LineNoEdit, r++, 1);
    auto* acctRow = new QHBoxLayout;
    acctRow->addWidget(AcctEdit);
    acctRow->addWidget(AcctBtn);
    lg->addWidget(new QLabel(QStringLiteral("Ledger account :"), LinePanel), r, 0);
    lg->addLayout(acctRow, r++, 1);
    lg->addWidget(AcctLabel, r++, 0, 1, 2);
    lg->addWidget(AcctDeptLabel, r++, 0, 1, 2);
    lg->addWidget(new QLabel(QStringLiteral("Narrative : "), LinePanel), r, 0);
    lg->addWidget(NarrativeEdit, r++, 1);
    lg->addWidget(LineChargeCaption, r, 0);
    lg->addWidget(LineChargeEdit, r++, 1);
    lg->addWidget(new QLabel(QStringLiteral("Amount :"), LinePanel), r, 0);
    lg->addWidget(AmountEdit, r++, 1);
    lg->addWidget(LineTaxCaption, r, 0);
    lg->addWidget(LineTaxEdit, r++, 1);
    lg->addWidget(AddTaxCheck, r++, 1);
    lg->addWidget(new QLabel(QStringLiteral("No. of Units : "), LinePanel), r, 0);
    lg->addWidget(UnitsEdit, r++, 1);
    auto* panelButtons = new QHBoxLayout;
    panelButtons->addWidget(LineSaveBtn);
    panelButtons->addWidget(LineCancelBtn);
    lg->addLayout(panelButtons, r++, 0, 1, 2);
    linesRow->addWidget(LinePanel);
    outer->addLayout(linesRow, 1);

    auto* bottom = new QHBoxLayout;
    ListNotesBtn = chargesButton(this, QStringLiteral("List Notes"));
    PrintBtn = chargesButton(this, QStringLiteral("Print"));
    PrintBtn->setToolTip(QStringLiteral("View/Print supplier charges by date due."));
    ExitBtn = chargesButton(this, QStringLiteral("Exit"));
    bottom->addWidget(ListNotesBtn);
    bottom->addWidget(PrintBtn);
    bottom->addStretch(1);
    bottom->addWidget(ExitBtn);
    outer->addLayout(bottom);
    auto* status = new QHBoxLayout;
    StatusPanel1 = new QLabel(this);
    StatusPanel2 = new QLabel(this);
    StatusPanel1->setFrameShape(QFrame::Panel);
    StatusPanel2->setFrameShape(QFrame::Panel);
    status->addWidget(StatusPanel1, 1);
    status->addWidget(StatusPanel2);
    outer->addLayout(status);

    // These four take numbers; eventFilter sees their key presses before the fields do and can
    // refuse a character.
    for (QLineEdit* e : {LineChargeEdit, AmountEdit, LineTaxEdit, UnitsEdit}) {
        e->setAlignment(Qt::AlignRight);
        e->installEventFilter(this);
    }
    platform::touch::highlightFocusedEdits(*this);

    connect(AddBtn, &QPushButton::clicked, this, &TSuppChargesForm::AddBtnClick);
    connect(EditBtn, &QPushButton::clicked, this, &TSuppChargesForm::EditBtnClick);
    connect(SaveBtn, &QPushButton::clicked, this, &TSuppChargesForm::SaveBtnClick);
    connect(CancelBtn, &QPushButton::clicked, this, &TSuppChargesForm::CancelBtnClick);
    connect(DeleteBtn, &QPushButton::clicked, this, &TSuppChargesForm::DeleteBtnClick);
    connect(NewLineBtn, &QPushButton::clicked, this, &TSuppChargesForm::NewLineClick);
    connect(EditLineBtn, &QPushButton::clicked, this, &TSuppChargesForm::EditLineClick);
    connect(DeleteLineBtn, &QPushButton::clicked, this, &TSuppChargesForm::DeleteLineClick);
    connect(LineSaveBtn, &QPushButton::clicked, this, &TSuppChargesForm::LineSaveClick);
    connect(LineCancelBtn, &QPushButton::clicked, this, &TSuppChargesForm::LineCancelClick);
    connect(AcctEdit, &QLineEdit::textChanged, this, &TSuppChargesForm::AcctEditChange);
    connect(AmountEdit, &QLineEdit::textChanged, this, &TSuppChargesForm::AmountEditChange);
    connect(LineChargeEdit, &QLineEdit::textChanged, this, &TSuppChargesForm::LineChargeEditChange);
    // The tick changes the tax shown, but clearLineFields and showLine also reset it while filling
    // the panel, and that must not recalculate a stored line.
    connect(AddTaxCheck, &QCheckBox::toggled, this, [this] {
        if (!showing_ && lineMode())
            showTax();
    });
    connect(DeptEdit, &QLineEdit::textChanged, this, &TSuppChargesForm::DeptEditChange);
    // SaveBtn depends on this text while an invoice is being added, so each change works out the
    // buttons again.
    connect(InvRefEdit, &QLineEdit::textChanged, this, [this] { applyMode(); });
    connect(DeptBtn, &QPushButton::clicked, this, &TSuppChargesForm::DeptBtnClick);
    connect(AcctBtn, &QPushButton::clicked, this, &TSuppChargesForm::AcctBtnClick);
    connect(InvListBtn, &QPushButton::clicked, this, &TSuppChargesForm::InvListBtnClick);
    connect(InvSearchBtn, &QPushButton::clicked, this, &TSuppChargesForm::InvSearchClick);
    connect(SuppSearchBtn, &QPushButton::clicked, this, &TSuppChargesForm::SuppSearchClick);
    connect(ViewSelectBtn, &QPushButton::clicked, this, &TSuppChargesForm::ViewSelectClick);
    connect(CrDrBtn, &QPushButton::clicked, this, &TSuppChargesForm::CrDrBtnClick);
    connect(ListNotesBtn, &QPushButton::clicked, this, &TSuppChargesForm::ListNotesClick);
    connect(PrintBtn, &QPushButton::clicked, this, &TSuppChargesForm::PrintClick);
    connect(ExitBtn, &QPushButton::clicked, this, &TSuppChargesForm::reject);
    connect(InvFirstBtn, &QPushButton::clicked, this, [this] { moveInvoice(stock::NavMove::First); });
    connect(InvPriorBtn, &QPushButton::clicked, this, [this] { moveInvoice(stock::NavMove::Prior); });
    connect(InvNextBtn, &QPushButton::clicked, this, [this] { moveInvoice(stock::NavMove::Next); });
    connect(InvLastBtn, &QPushButton::clicked, this, [this] { moveInvoice(stock::NavMove::Last); });
    connect(SuppFirstBtn, &QPushButton::clicked, this, [this] { moveSupplier(stock::NavMove::First); });
    connect(SuppPriorBtn, &QPushButton::clicked, this, [this] { moveSupplier(stock::NavMove::Prior); });
    connect(SuppNextBtn, &QPushButton::clicked, this, [this] { moveSupplier(stock::NavMove::Next); });
    connect(SuppLastBtn, &QPushButton::clicked, this, [this] { moveSupplier(stock::NavMove::Last); });
    // Shows the clicked row again even when it is already current, which the currentCellChanged
    // connection below skips.
    connect(LinesGrid, &QTableWidget::cellClicked, this, [this](int row) {
        if (mode_ == Mode::Browse)
            showLineAt(row);
    });
    // Catches moves by keyboard. While showing_ is set the grid is being refilled by readLines,
    // and showInvoiceAt calls showLine itself afterwards, so the signal is ignored then.
    connect(LinesGrid, &QTableWidget::currentCellChanged, this, [this](int row) {
        if (mode_ == Mode::Browse && !showing_ && row != lineIndex_)
            showLineAt(row);
    });
    // Puts the buttons in order before the first show; nothing is loaded yet, so commands that
    // need a supplier or an invoice start disabled.
    applyMode();
}

TSuppChargesForm::~TSuppChargesForm() = default;

// ---- opening and activation ------------------------------------------------

void TSuppChargesForm::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Show events come again, for example after the window was hidden, and must not reload the
    // tables or throw the user back to the first invoice.
    if (bTablesOpen)
        return;
    // Set before the call, since opening may run a message box and another show event must not
    // start it a second time.
    bTablesOpen = true;
    opening();
}

// Loads the company's name and GST, then the supplier the caller named, or the company's first
// when none was named. A data error is shown, and the screen still enters Browse mode and starts
// its clock.
void TSuppChargesForm::opening()
{
    try {
        const std::optional<shell::CompanyRecord> coy = shell::CompanyControl(dataFolder_).company(iCoyCode);
        companyName_ = coy ? coy->busName : QString();
        setWindowTitle(QStringLiteral("Supplier charges maintenance for : ") + companyName_);
        // Must come before showSupplier, which hands the supplier and invoice to gst_; an object
        // swapped in later would know neither.
        gst_ = std::make_unique<ChargesGst>(ChargesGst::load(dataFolder_, iCoyCode));
        const QString code = sSuppCode.trimmed();
        if (!code.isEmpty()) {
            const std::optional<stock::Supplier> s =
                stock::StockRecords(dataFolder_).supplier(stock::suppCoy(iCoyCode, code));
            if (s) {
                showSupplier(*s);
                // showSupplier has already put up the supplier's first invoice. A number that
                // matches none of the supplier's invoices leaves that one on the screen.
                if (!sInvoiceNo.trimmed().isEmpty())
                    showInvoiceByKey(purchasing::invoiceKey(sInvoiceNo.trimmed(), s->suppCode, iCoyCode));
            } else {
                SuppSearchLabel->setText(QStringLiteral("Not found!"));
                // Index -1 stands for "no invoice" and brings up the empty header with the lines
                // hidden.
                showInvoiceAt(-1);
            }
        } else {
            suppliers_ = companySuppliers(dataFolder_, iCoyCode);
            if (!suppliers_.empty())
                showSupplier(suppliers_.front());
            else
                showInvoiceAt(-1);
        }
    } catch (const data::DataError& e) {
        platform::dialogs().showMessage(chargesErrorText(e));
    }
    setMode(Mode::Browse);
    // Created after the loading, so a message box above runs without the timer. The one-second
    // tick rewrites the date, which therefore turns over at midnight while the screen stays open.
    dateTimer_ = platform::appClock().createTimer(1000, [this] { tickDate(); });
    dateTimer_->start();
}

void TSuppChargesForm::tickDate()
{
    StatusPanel2->setText(QLocale().toString(platform::appClock().today(), QLocale::ShortFormat));
}

// False also before opening has made the timer.
bool TSuppChargesForm::dateTimerActive() const
{
    return dateTimer_ && dateTimer_->isActive();
}

// Runs a dialog and then brings this screen up to date, whatever the result was. pauseTimer stops
// the date tick for the time of the dialog; pass the same value to both halves, as done here, or
// the timer stays stopped.
int TSuppChargesForm::runDialog(QDialog& dialog, bool pauseTimer)
{
    if (pauseTimer && dateTimer_)
        dateTimer_->stop();
    const int result = platform::dialogs().runModal(dialog);
    afterDialog(pauseTimer);
    return result;
}

// Call this after a dialog that was run without runDialog as well, as AcctBtnClick and PrintClick
// do. The error is caught here, so the caller still gets its dialog result.
void TSuppChargesForm::afterDialog(bool pauseTimer)
{
    if (pauseTimer && dateTimer_)
        dateTimer_->start();
    // The supplier, invoice and account shown keep their GST; other lanes may
    // have changed them while the dialog was open.
    try {
        gst_->reactivate(dataFolder_);
    } catch (const data::DataError& e) {
        platform::dialogs().showMessage(chargesErrorText(e));
    }
    // The account's validity or GST may have changed in the reload, and both decide which line
    // fields show and whether the line can be saved.
    applyMode();
}

// Serves the Exit button and also Escape, which QDialog turns into reject. During an edit it does
// nothing, so a stray Escape cannot drop what was typed; the user must save or cancel first.
void TSuppChargesForm::reject()
{
    if (mode_ != Mode::Browse)
        return;
    if (dateTimer_)
        dateTimer_->stop();
    QDialog::reject();
}

// The window's close button arrives here and is refused during an edit in the same way. Otherwise
// QDialog's own handler calls reject, which stops the timer.
void TSuppChargesForm::closeEvent(QCloseEvent* event)
{
    if (mode_ != Mode::Browse) {
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

// The function keys click the buttons, so the enabled state set by applyMode guards both ways in.
// A listed key whose button is disabled is swallowed and does not reach QDialog.
void TSuppChargesForm::keyPressEvent(QKeyEvent* event)
{
    const std::pair<int, QPushButton*> keys[] = {{Qt::Key_F2, AddBtn},       {Qt::Key_F3, EditBtn},
                                                 {Qt::Key_F4, SaveBtn},      {Qt::Key_F5, CancelBtn},
                                                 {Qt::Key_F6, DeleteBtn},    {Qt::Key_F10, NewLineBtn},
                                                 {Qt::Key_F11, EditLineBtn}, {Qt::Key_F12, DeleteLineBtn}};
    for (const auto& [key, button] : keys) {
        if (event->key() == key) {
            if (button->isEnabled())
                button->click();
            return;
        }
    }
    QDialog::keyPressEvent(event);
}

bool TSuppChargesForm::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        auto* edit = qobject_cast<QLineEdit*>(watched);
        const QString text = static_cast<QKeyEvent*>(event)->text();
        // Only printable characters and backspace, character 8, are checked. Keys without text,
        // such as the arrows, and other control characters go on to the field.
        if (edit && (edit == LineChargeEdit || edit == AmountEdit || edit == LineTaxEdit || edit == UnitsEdit)
            && !text.isEmpty() && (text.front().isPrint() || text.front() == QChar(8))) {
            const std::optional<QString> refusal =
                stock::numberKeyRefusal(edit->text(), text.front(), edit->cursorPosition(), QLatin1Char('.'));
            // Returning true stops the event, so the refused character never reaches the field.
            // The check uses the text before the key and the cursor position, because the edit has
            // not happened yet.
            if (refusal) {
                platform::dialogs().showMessage(*refusal);
                return true;
            }
        }
    }
    return QDialog::eventFilter(watched, event);
}

// ---- what is shown ---------------------------------------------------------

void TSuppChargesForm::showSupplier(const stock::Supplier& supplier)
{
    // supplier_ comes first because readInvoices takes the code from it, and gst_ must know the
    // supplier before showInvoiceAt passes on an invoice. Ends on the supplier's first invoice, or
    // on the empty header when there is none.
    supplier_ = supplier;
    SuppCodeEdit->setText(supplier.suppCode);
    SuppNameLabel->setText(supplier.gstReg == 0 ? supplier.busName + QStringLiteral(" Not G.S.T. registered.")
                                                : supplier.busName);
    sSupTrNo = supplier.supTrNo;
    gst_->showSupplier(dataFolder_, supplier.suppCoy);
    readInvoices();
    showInvoiceAt(invoices_.empty() ? -1 : 0);
}

// Refills invoices_ from the tables in record order, which is the order the navigation buttons
// walk. Positions may shift, so callers must set invIndex_ again through showInvoiceAt or
// showInvoiceByKey before it is used.
void TSuppChargesForm::readInvoices()
{
    invoices_.clear();
    if (!supplier_)
        return;
    invoices_ = InvoiceLedger(dataFolder_, iCoyCode).supplierInvoices(supplier_->suppCode, false, false);
    std::stable_sort(invoices_.begin(), invoices_.end(),
                     [](const purchasing::SupplierInvoice& a, const purchasing::SupplierInvoice& b) {
                         return a.recNo < b.recNo;
                     });
}

// Searches the list in memory, so call readInvoices first if the invoice may be new. A key that is
// not in the list changes nothing.
void TSuppChargesForm::showInvoiceByKey(const QString& invSupCoy)
{
    const auto it = std::find_if(invoices_.begin(), invoices_.end(),
                                 [&](const purchasing::SupplierInvoice& i) { return i.invSupCoy == invSupCoy; });
    if (it != invoices_.end())
        showInvoiceAt(int(it - invoices_.begin()));
}

// Sets the fields of a new invoice: charged today and due 20 days later, so 10 March gives 30
// March. Callers raise showing_ around it, since clearing the department would otherwise look like
// typing.
void TSuppChargesForm::clearHeaderFields()
{
    InvRefEdit->clear();
    InvDescEdit->clear();
    DeptEdit->clear();
    sDeptLink.clear();
    DeptLabel->setText(QStringLiteral("All departments."));
    const QDate today = platform::appClock().today();
    DueDateEdit->setDate(today.addDays(20));
    ChargedEdit->setDate(today);
    for (QLineEdit* e : {CreditsEdit, DebitsEdit, ToPayEdit, TotalPaidEdit})
        e->setText(QStringLiteral("00.00"));
    InvTaxEdit->setText(QStringLiteral("0.00"));
}

// Shows the invoice at this position of invoices_, or the empty header for an index outside the
// list. The list serves just to find the key; the record itself is read again, so totals changed
// by a line or note command come out fresh. An invoice that has since gone from the table is
// treated like a bad index.
void TSuppChargesForm::showInvoiceAt(int index)
{
    // Record number of the line now shown, taken before lines_ is replaced; 0 means there is none.
    // With the key below it lets a reload of the same invoice stay on the same line.
    const uint32_t keepLine =
        lineIndex_ >= 0 && size_t(lineIndex_) < lines_.size() ? lines_[size_t(lineIndex_)].recNo : 0;
    const QString wasKey = invoice_ ? invoice_->invSupCoy : QString();
    invIndex_ = index;
    invoice_.reset();
    if (index >= 0 && size_t(index) < invoices_.size())
        invoice_ = purchasing::SupplierInvoices(dataFolder_).invoice(invoices_[size_t(index)].invSupCoy);
    // From here to the reset below the fields are filled by code, so typing handlers such as
    // DeptEditChange must stay quiet.
    showing_ = true;
    if (!invoice_) {
        invIndex_ = -1;
        clearHeaderFields();
        GstCalcLabel->clear();
        // Tells gst_ there is no invoice, so it does not go on answering for the one shown before.
        gst_->showInvoice(nullptr);
        lines_.clear();
        lineIndex_ = -1;
        LinesGrid->setRowCount(0);
        LinesGrid->hide();
    } else {
        const purchasing::SupplierInvoice& inv = *invoice_;
        InvRefEdit->setText(inv.invoiceNo);
        InvDescEdit->setText(inv.desc);
        DueDateEdit->setDate(inv.dueDate);
        ChargedEdit->setDate(inv.entryDate);
        ToPayEdit->setText(pos::Money::textOfCents(inv.amount));
        TotalPaidEdit->setText(pos::Money::textOfCents(inv.amtPaid));
        InvTaxEdit->setText(pos::Money::textOfCents(inv.gstAmount));
        CreditsEdit->setText(pos::Money::textOfCents(inv.totCredit));
        DebitsEdit->setText(pos::Money::textOfCents(inv.totDebit));
        // Comes before showLine below, which enters the line's account and so needs gst_ to know
        // the invoice.
        gst_->showInvoice(&inv);
        GstCalcLabel->setText(inv.gstLocked() ? QStringLiteral("G.S.T. calculated.")
                                              : QStringLiteral("G.S.T. not calculated."));
        // Kept as stored, even when no department holds the link. An edit that leaves the
        // department field alone then saves the same link, because DeptEditChange is the one that
        // clears it on typing.
        sDeptLink = inv.linkCode;
        const QString link = inv.linkCode.trimmed();
        const std::optional<DepartmentRow> dept =
            link.isEmpty() ? std::nullopt : findDepartment(dataFolder_, iCoyCode, QStringLiteral("LINKCODE"), link);
        if (dept) {
            DeptEdit->setText(dept->deptCode);
            DeptLabel->setText(QStringLiteral("Invoice is for department  ") + dept->busName);
        } else {
            // "0" (an invoice made from an order) and a link no department
            // holds any more both read as the company's.
            DeptEdit->clear();
            DeptLabel->setText(link.isEmpty() || link == kCompanyLevelLink ? QStringLiteral("Company level invoice.")
                                                                           : kChargesDeptNotFound);
        }
        LinesGrid->show();
        // A line record is kept only when the same invoice is shown again. For another invoice 0
        // is passed, and its first line is selected.
        readLines(wasKey == inv.invSupCoy ? keepLine : 0);
    }
    showing_ = false;
    // Called after the flag is reset, because showLine sets and clears showing_ itself; it also
    // ends with applyMode, so no separate call is needed.
    showLine();
}

// Needs invoice_ to be set. Reads its lines in line-number order, fills the grid and picks the
// line with record keepRecNo, or the first one; lineIndex_ is -1 when there are no lines. Rows of
// the grid and positions in lines_ must match, since clicks use the row as the index.
void TSuppChargesForm::readLines(uint32_t keepRecNo)
{
    lines_ = purchasing::SupplierInvoices(dataFolder_).lines(invoice_->invSupCoy);
    std::stable_sort(lines_.begin(), lines_.end(),
                     [](const purchasing::ChargeLine& a, const purchasing::ChargeLine& b) { return a.lineNo < b.lineNo; });
    LinesGrid->setRowCount(int(lines_.size()));
    lineIndex_ = lines_.empty() ? -1 : 0;
    for (int r = 0; r < int(lines_.size()); ++r) {
        const purchasing::ChargeLine& l = lines_[size_t(r)];
        LinesGrid->setItem(r, 0, new QTableWidgetItem(l.narrative));
        auto* amount = new QTableWidgetItem(pos::Money::textOfCents(l.totAmt));
        auto* tax = new QTableWidgetItem(pos::Money::textOfCents(l.gstAmt));
        amount->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        tax->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        LinesGrid->setItem(r, 1, amount);
        LinesGrid->setItem(r, 2, tax);
        if (keepRecNo != 0 && l.recNo == keepRecNo)
            lineIndex_ = r;
    }
    // This raises currentCellChanged, which is ignored because showInvoiceAt holds showing_ at
    // this point.
    if (lineIndex_ >= 0)
        LinesGrid->setCurrentCell(lineIndex_, 0);
}

// Rows outside the list are ignored, so callers may pass -1 for an invoice that has no lines left.
void TSuppChargesForm::showLineAt(int row)
{
    if (row < 0 || size_t(row) >= lines_.size())
        return;
    lineIndex_ = row;
    showLine();
}

// A number of 0 or less leaves the line number blank, which is how an invoice without lines looks;
// NewLineClick passes the next number. Callers raise showing_ around it so the cleared amounts are
// not taken for typing.
void TSuppChargesForm::clearLineFields(int lineNo)
{
    LineNoEdit->setText(lineNo > 0 ? QString::number(lineNo) : QString());
    AcctEdit->clear();
    AcctLabel->clear();
    AcctDeptLabel->clear();
    NarrativeEdit->clear();
    for (QLineEdit* e : {AmountEdit, LineChargeEdit, LineTaxEdit, UnitsEdit})
        e->setText(QStringLiteral("00.00"));
    AddTaxCheck->setChecked(false);
}

// Fills the panel from lines_ in memory without reading the line again, which is why
// LineCancelClick can use it to undo typing. With no current line it clears the panel and the
// account held by gst_.
void TSuppChargesForm::showLine()
{
    showing_ = true;
    if (lineIndex_ < 0 || size_t(lineIndex_) >= lines_.size()) {
        clearLineFields(0);
        gst_->clearAccount();
    } else {
        const purchasing::ChargeLine& l = lines_[size_t(lineIndex_)];
        LineNoEdit->setText(QString::number(int(l.lineNo)));
        {
            // The signal is blocked and the handler called by hand, so it runs exactly once. Left
            // to the signal, it would not run when two lines share an account, because textChanged
            // is sent only for a new text.
            const QSignalBlocker quiet(AcctEdit);
            AcctEdit->setText(l.acctNo.trimmed());
        }
        AcctEditChange();   // the labels and GST of the line's own account
        NarrativeEdit->setText(l.narrative);
        // Amount is the business amount and Line Charge the full charge. They are the same two
        // stored values LineSaveClick builds as busAmt and charAmt.
        AmountEdit->setText(chargesFieldText(l.busAmt));
        LineChargeEdit->setText(chargesFieldText(l.totAmt));
        LineTaxEdit->setText(chargesFieldText(l.gstAmt));
        UnitsEdit->setText(QString::number(l.units, 'f', 2));
        AddTaxCheck->setChecked(false);
    }
    showing_ = false;
    applyMode();
}

// ---- modes -----------------------------------------------------------------

void TSuppChargesForm::setMode(Mode mode)
{
    // mode_ must change before applyMode, which reads it. The fields are not touched here; each
    // command fills or reloads them itself.
    mode_ = mode;
    switch (mode) {
    case Mode::Browse: StatusPanel1->setText(kChargesBrowsing); break;
    case Mode::AddLine: StatusPanel1->setText(kChargesAddingLine); break;
    case Mode::EditLine: StatusPanel1->setText(kChargesEditingLine); break;
    case Mode::AddHeader: StatusPanel1->setText(kChargesAddingHeader); break;
    case Mode::EditHeader: StatusPanel1->setText(kChargesEditingHeader); break;
    }
    applyMode();
}

// Works out the state of the controls from mode_, supplier_, invoice_, lineIndex_, the invoice
// number typed and gst_. It changes none of these, so it can be called at any time; call it after
// a change to any of them.
void TSuppChargesForm::applyMode()
{
    const bool browse = mode_ == Mode::Browse;
    const bool hasSupplier = supplier_.has_value();
    const bool hasInvoice = invoice_.has_value();
    const bool hasLines = lineIndex_ >= 0;
    // The list type is spelled out because buttons and edit fields are mixed, and the compiler
    // cannot deduce one element type from them.
    for (QWidget* w : std::initializer_list<QWidget*>{SuppFirstBtn, SuppPriorBtn, SuppNextBtn, SuppLastBtn,
                                                      SuppSearchEdit, SuppSearchBtn, ViewSelectBtn, InvSearchEdit,
                                                      InvSearchBtn, ListNotesBtn, PrintBtn, ExitBtn})
        w->setEnabled(browse);
    for (QWidget* w : {InvFirstBtn, InvPriorBtn, InvNextBtn, InvLastBtn})
        w->setEnabled(browse && hasInvoice);
    AddBtn->setEnabled(browse && hasSupplier);
    EditBtn->setEnabled(browse && hasInvoice);
    DeleteBtn->setEnabled(browse && hasInvoice);
    // Editing can be saved at once, but a new invoice needs a number first; spaces alone do not
    // count.
    SaveBtn->setEnabled(mode_ == Mode::EditHeader
                        || (mode_ == Mode::AddHeader && !InvRefEdit->text().trimmed().isEmpty()));
    CancelBtn->setEnabled(headerMode());
    // The number is part of the invoice's key (invoiceKey), so it can be typed for a new invoice
    // but not changed on an existing one.
    InvRefEdit->setReadOnly(mode_ != Mode::AddHeader);
    for (QWidget* w : std::initializer_list<QWidget*>{InvDescEdit, DeptEdit, DueDateEdit, ChargedEdit})
        w->setEnabled(headerMode());
    // Also open while browsing, to look at the departments; DeptBtnClick then turns the picker's
    // select button off. The account button below works the same way.
    DeptBtn->setEnabled(browse || headerMode());
    InvListBtn->setEnabled((browse || headerMode()) && hasSupplier);
    // A line needs an invoice to belong to.
    NewLineBtn->setEnabled(browse && hasInvoice);
    EditLineBtn->setEnabled(browse && hasInvoice && hasLines);
    DeleteLineBtn->setEnabled(browse && hasInvoice && hasLines);
    CrDrBtn->setEnabled(browse && hasInvoice && hasLines);
    LinesGrid->setEnabled(browse);
    for (QWidget* w : std::initializer_list<QWidget*>{AcctEdit, NarrativeEdit, AmountEdit, LineChargeEdit,
                                                      LineTaxEdit, UnitsEdit, LineCancelBtn})
        w->setEnabled(lineMode());
    AcctBtn->setEnabled(browse || lineMode());
    // LineSaveClick tests the account again, since its check must hold even if it is reached
    // without the button.
    LineSaveBtn->setEnabled(lineMode() && gst_->accountValid());
    // Hiding the box does not untick it, so LineSaveClick asks addTaxOffered again before it adds
    // tax.
    const bool offerTax = lineMode() && gst_->addTaxOffered();
    AddTaxCheck->setVisible(offerTax);
    AddTaxCheck->setEnabled(offerTax);
    // A domestic account takes the full charge, of which "Amount :" is the
    // business share; tax shows where the line's account carries GST.
    const bool domestic = gst_->accountValid() && gst_->businessShare() != 100;
    LineChargeCaption->setVisible(domestic);
    LineChargeEdit->setVisible(domestic);
    // With no valid account the field stays visible, so the panel shows all its usual boxes until
    // an account decides. Hidden tax is not stored, because LineSaveClick takes it only when
    // lineGst holds.
    const bool taxShown = !gst_->accountValid() || gst_->lineGst();
    LineTaxCaption->setVisible(taxShown);
    LineTaxEdit->setVisible(taxShown);
}

// ---- the line's account and amounts ----------------------------------------

void TSuppChargesForm::AcctEditChange()
{
    // Runs on each change of the account code and is called by showLine for a stored line. It
    // passes the code to gst_, writes the two labels, and during typing recalculates the tax; the
    // closing applyMode then shows the fields that fit the account.
    const QString code = AcctEdit->text().trimmed();
    AcctDeptLabel->clear();
    if (code.isEmpty()) {
        AcctLabel->clear();
        gst_->clearAccount();
        applyMode();
        return;
    }
    std::optional<LedgerAccount> account;
    try {
        // gst_ takes the code before the lookup, because showTax and applyMode below ask it and
        // not the account record. A data error leaves account empty, and the label then reads as
        // not found.
        gst_->enterAccount(dataFolder_, code);
        account = LedgerAccounts(dataFolder_, iCoyCode).account(code);
    } catch (const data::DataError& e) {
        platform::dialogs().showMessage(chargesErrorText(e));
    }
    if (!account) {
        AcctLabel->setText(QStringLiteral("Account not found!"));
    } else {
        if (!account->expense())
            AcctLabel->setText(account->descr + QLatin1Char(' ') + QStringLiteral("This is an income account.  Enter another."));
        else if (account->domestic == 1)
            AcctLabel->setText(account->descr + QLatin1Char(' ') + QString::number(account->allocPer)
                               + QStringLiteral(" percent is domestic."));
        else
            AcctLabel->setText(account->descr);
        if (account->expense()) {
            // The account's description is offered as the narrative of a new line. On an existing
            // line, or while the panel is being filled, it would overwrite the stored text.
            if (mode_ == Mode::AddLine && !showing_)
                NarrativeEdit->setText(account->descr);
            if (account->companyLevel()) {
                AcctDeptLabel->setText(QStringLiteral("Account is at company level."));
            } else {
                const std::optional<DepartmentRow> dept =
                    findDepartment(dataFolder_, iCoyCode, QStringLiteral("LINKCODE"), account->linkCode);
                if (dept)
                    AcctDeptLabel->setText(QStringLiteral("Account belongs to department : ") + dept->deptCode
                                           + QLatin1Char(' ') + dept->busName);
            }
        }
    }
    // A tick made for the former account must not carry over to this one. showTax is still called,
    // because unticking a box that is already clear sends no signal.
    if (lineMode() && !showing_) {
        AddTaxCheck->setChecked(false);
        showTax();
    }
    applyMode();
}

void TSuppChargesForm::showTax()
{
    // Recalculates the tax field from both amounts and the tick. Text that cannot be read, as may
    // happen halfway through typing, leaves the last tax standing.
    const std::optional<qint64> amount = chargesFieldCents(AmountEdit);
    const std::optional<qint64> full = chargesFieldCents(LineChargeEdit);
    if (!amount || !full)
        return;
    const LineAmounts a = gst_->lineAmounts(*amount, *full, AddTaxCheck->isChecked());
    // Put back to its former value and not to false, so a caller that is itself filling fields
    // keeps its protection.
    const bool was = showing_;
    showing_ = true;
    LineTaxEdit->setText(chargesFieldText(a.gstAmt));
    showing_ = was;
}

void TSuppChargesForm::AmountEditChange()
{
    // Acts only on typing in a line mode. An empty or zero amount is passed over, so clearing the
    // box to type a new figure leaves the charge and tax as they were.
    if (showing_ || !lineMode())
        return;
    const std::optional<qint64> amount = chargesFieldCents(AmountEdit);
    if (!amount || *amount == 0)
        return;
    // Without a domestic share the full charge is the amount itself. Its field is hidden then, but
    // LineSaveClick still reads it, so it must hold a readable number. showing_ keeps the copy
    // from setting off LineChargeEditChange.
    if (gst_->businessShare() == 100) {
        showing_ = true;
        LineChargeEdit->setText(AmountEdit->text());
        showing_ = false;
    }
    showTax();
}

void TSuppChargesForm::LineChargeEditChange()
{
    // For a domestic account the user types the full charge and the business amount follows from
    // it. At a share of 100 the copying goes the other way, in AmountEditChange, so this does
    // nothing.
    if (showing_ || !lineMode() || gst_->businessShare() == 100)
        return;
    const std::optional<qint64> full = chargesFieldCents(LineChargeEdit);
    if (!full || *full == 0)
        return;
    // showing_ is left off on purpose: setting the amount runs AmountEditChange, which works out
    // the tax. It does not loop, because at a share other than 100 that handler does not write to
    // the charge.
    AmountEdit->setText(chargesFieldText(gst_->lineAmounts(0, *full, false).busAmt));
}

// ---- line commands ---------------------------------------------------------

bool TSuppChargesForm::lineCommandAllowed(const QString& lockedText) const
{
    // Common check of the line commands: Browse mode and an invoice, and not locked. The lock is
    // the one condition that gets a message, worded by the calling command; the others fail
    // quietly, as the buttons are disabled then.
    if (mode_ != Mode::Browse || !invoice_)
        return false;
    if (gst_->invoiceLocked()) {
        platform::dialogs().showMessage(lockedText);
        return false;
    }
    return true;
}

void TSuppChargesForm::NewLineClick()
{
    if (!lineCommandAllowed(kLockedAdd))
        return;
    double last = 0;
    for (const purchasing::ChargeLine& l : lines_)
        last = std::max(last, l.lineNo);
    setMode(Mode::AddLine);
    // Covers the clearing, so the emptied fields do not start a tax calculation; the mode is
    // already AddLine by now.
    showing_ = true;
    clearLineFields(int(last) + 1);
    showing_ = false;
    // Clearing an account field that is already empty sends no signal, so gst_ is told directly.
    // The applyMode after it is needed because setMode ran while the former account was still
    // held.
    gst_->clearAccount();
    applyMode();
    AcctEdit->setFocus();
}

void TSuppChargesForm::EditLineClick()
{
    // The panel already holds the current line, and gst_ its account, from showLine, so only the
    // mode changes.
    if (lineIndex_ < 0 || !lineCommandAllowed(kLockedEdit))
        return;
    setMode(Mode::EditLine);
    AcctEdit->setFocus();
}

void TSuppChargesForm::DeleteLineClick()
{
    if (!lineCommandAllowed(kLockedDelete) || lineIndex_ < 0)
        return;
    try {
        const LedgerResult r =
            InvoiceLedger(dataFolder_, iCoyCode).deleteLine(invoice_->invSupCoy, lines_[size_t(lineIndex_)].recNo);
        // A refusal or a data error is reported and then falls through to the reload below, so the
        // screen shows what the tables now hold either way.
        if (!r.ok()) {
            platform::dialogs().beep();
            platform::dialogs().showMessage(r.refusal);
        }
    } catch (const data::DataError& e) {
        platform::dialogs().beep();
        platform::dialogs().showMessage(chargesErrorText(e));
    }
    const int keep = lineIndex_;
    showInvoiceAt(invIndex_);
    // Stays at the same position, or moves to the new last line. Deleting index 2 of three lines
    // leaves two and gives min(2, 1) = 1; deleting the only line gives -1, which showLineAt
    // ignores.
    showLineAt(std::min(keep, int(lines_.size()) - 1));
}

void TSuppChargesForm::LineSaveClick()
{
    // Checks the fields in turn, builds the draft and stores it. Until the ledger accepts, each
    // way out leaves the mode and the typed text alone, so the user can correct and save again.
    if (!lineMode() || !invoice_)
        return;
    const QString text = AmountEdit->text().trimmed();
    // Tested before the conversion, which would turn an empty box into 0 and lead to the less
    // exact message about a positive amount.
    if (text.isEmpty()) {
        platform::dialogs().beep();
        platform::dialogs().showMessage(kChargesBlankAmount);
        return;
    }
    const std::optional<qint64> amount = chargesFieldCents(AmountEdit);
    const std::optional<qint64> full = chargesFieldCents(LineChargeEdit);
    const std::optional<qint64> tax = chargesFieldCents(LineTaxEdit);
    // The first field that cannot be read is named in the message, in the order amount, charge,
    // tax. After this loop all three values may be used.
    for (const auto& [value, edit] : {std::pair{amount, AmountEdit}, std::pair{full, LineChargeEdit},
                                      std::pair{tax, LineTaxEdit}}) {
        if (!value) {
            chargesNotANumber(edit);
            return;
        }
    }
    // Units cannot be negative, while an empty box counts as 0.
    const platform::TypedNumber typedUnits =
        platform::readTypedNumber(UnitsEdit->text(), platform::NumberRange::notNegative().emptyIsZero());
    if (!typedUnits.ok()) {
        platform::dialogs().showMessage(typedUnits.message);
        return;
    }
    const double units = *typedUnits.value;
    if (*amount <= 0) {
        platform::dialogs().beep();
        platform::dialogs().showMessage(kLineAmountPositive);
        return;
    }
    if (!gst_->accountValid())
        return;
    // The fields are stored as shown: "Amount :" the business amount, "Line
    // Charge: " the full charge of a domestic account, "Tax :" the GST when
    // the line carries it, added to both when "Add tax" is ticked.
    const qint64 gst = gst_->lineGst() ? *tax : 0;
    // With amount 100.00, tax 10.00 and the box ticked, 10.00 is added and the business amount
    // becomes 110.00. For a domestic account with a full charge of 200.00 the charge becomes
    // 210.00. Without the tick both are stored as typed.
    const qint64 added = AddTaxCheck->isChecked() && gst_->addTaxOffered() ? gst : 0;
    LineDraft line;
    line.acctCode = AcctEdit->text().trimmed();
    line.linkCode = gst_->lineLink();
    line.narrative = NarrativeEdit->text();
    line.units = units;
    line.amounts.busAmt = *amount + added;
    line.amounts.charAmt = (gst_->businessShare() != 100 ? *full : *amount) + added;
    line.amounts.gstAmt = gst;
    line.hasGst = gst_->hasGst();
    LedgerResult r;
    try {
        InvoiceLedger ledger(dataFolder_, iCoyCode);
        // A changed line is found by its record number, not its position or line number.
        // lineIndex_ still points at it because the grid is disabled during a line edit.
        r = mode_ == Mode::AddLine ? ledger.addLine(invoice_->invSupCoy, line)
                                   : ledger.changeLine(invoice_->invSupCoy, lines_[size_t(lineIndex_)].recNo, line);
    } catch (const data::DataError& e) {
        platform::dialogs().beep();
        platform::dialogs().showMessage(chargesErrorText(e));
        return;
    }
    if (!r.ok()) {
        platform::dialogs().beep();
        platform::dialogs().showMessage(r.refusal);
        return;
    }
    // Browse must come before the reload, so that the row selection below is acted on by the
    // grid's handlers.
    setMode(Mode::Browse);
    showInvoiceAt(invIndex_);
    // The ledger's record number finds the saved line in the new order. showLineAt is called as
    // well as setCurrentCell, because no signal comes when that row is already current.
    const auto it = std::find_if(lines_.begin(), lines_.end(),
                                 [&](const purchasing::ChargeLine& l) { return l.recNo == r.recNo; });
    if (it != lines_.end()) {
        LinesGrid->setCurrentCell(int(it - lines_.begin()), 0);
        showLineAt(int(it - lines_.begin()));
    }
}

void TSuppChargesForm::LineCancelClick()
{
    if (!lineMode())
        return;
    // NewLineClick leaves lineIndex_ alone, so cancelling a new line also returns to the line
    // shown before. showLine gives gst_ that line's account again.
    setMode(Mode::Browse);
    showLine();
}

// ---- header commands -------------------------------------------------------

void TSuppChargesForm::AddBtnClick()
{
    // invoice_ and invIndex_ are left as they are, so Cancel can go back to the invoice shown
    // before. The grid is hidden because its lines belong to that invoice; showInvoiceAt shows it
    // again.
    if (mode_ != Mode::Browse || !supplier_)
        return;
    showing_ = true;
    clearHeaderFields();
    showing_ = false;
    LinesGrid->hide();
    setMode(Mode::AddHeader);
    InvRefEdit->setFocus();
}

void TSuppChargesForm::EditBtnClick()
{
    // A locked invoice is passed over without a message here, unlike in the line commands.
    if (mode_ != Mode::Browse || !invoice_ || gst_->invoiceLocked())
        return;
    setMode(Mode::EditHeader);
    InvDescEdit->setFocus();
}

void TSuppChargesForm::DeptEditChange()
{
    // Looks the code up at each change of the text. The fills by showInvoiceAt and
    // clearHeaderFields are skipped, as they set the link themselves.
    if (showing_ || !headerMode())
        return;
    const QString code = DeptEdit->text().trimmed();
    // Cleared before the lookup, so a half-typed or unknown code never keeps the link of the
    // department typed before. SaveBtnClick relies on this: text with an empty link means the code
    // was not found.
    sDeptLink.clear();
    if (code.isEmpty()) {
        DeptLabel->setText(QStringLiteral("All departments."));
        return;
    }
    std::optional<DepartmentRow> dept;
    try {
        dept = findDepartment(dataFolder_, iCoyCode, QStringLiteral("DEPTCODE"), code);
    } catch (const data::DataError& e) {
        platform::dialogs().showMessage(chargesErrorText(e));
    }
    if (!dept) {
        DeptLabel->setText(kChargesDeptNotFound);
        return;
    }
    sDeptLink = dept->linkCode;
    DeptLabel->setText(QStringLiteral("Invoice is for department :  ") + dept->busName);
}

void TSuppChargesForm::SaveBtnClick()
{
    if (!headerMode() || !supplier_)
        return;
    // A department code that names none would save the invoice as the
    // company's without a word.
    if (!DeptEdit->text().trimmed().isEmpty() && sDeptLink.isEmpty()) {
        platform::dialogs().beep();
        platform::dialogs().showMessage(kChargesDeptNotFound);
        return;
    }
    // The draft serves both adding and editing. Its department is the link found by DeptEditChange
    // or kept from the invoice, not the code on the screen.
    InvoiceDraft draft;
    draft.suppCode = supplier_->suppCode;
    draft.invoiceNo = InvRefEdit->text().trimmed();
    draft.desc = InvDescEdit->text();
    draft.entryDate = ChargedEdit->date();
    draft.dueDate = DueDateEdit->date();
    draft.linkCode = sDeptLink;
    draft.hasGst = gst_->hasGst();
    LedgerResult r;
    try {
        InvoiceLedger ledger(dataFolder_, iCoyCode);
        r = mode_ == Mode::AddHeader ? ledger.addInvoice(draft) : ledger.editInvoice(invoice_->invSupCoy, draft);
    } catch (const data::DataError&) {
        platform::dialogs().beep();
        platform::dialogs().showMessage(kChargesSaveFailed);
        // The mode is not changed on a failure or a refusal, so the typed header stays and Save
        // can be pressed again.
        return;
    }
    if (!r.ok()) {
        platform::dialogs().beep();
        platform::dialogs().showMessage(r.refusal);
        return;
    }
    // Taken before setMode, because the choice depends on the mode that was saved. A new invoice's
    // key comes from the ledger's result; an edited one keeps its own.
    const QString key = mode_ == Mode::AddHeader ? (r.invoice ? r.invoice->invSupCoy : QString()) : invoice_->invSupCoy;
    setMode(Mode::Browse);
    // The header is already stored here, so an error below concerns the display alone and gets its
    // own text, not the one for a failed save.
    try {
        // The ledger raised the supplier's counter with the new invoice.
        if (const std::optional<stock::Supplier> s = stock::StockRecords(dataFolder_).supplier(supplier_->suppCoy))
            sSupTrNo = s->supTrNo;
        readInvoices();
        const auto it = std::find_if(invoices_.begin(), invoices_.end(),
                                     [&](const purchasing::SupplierInvoice& i) { return i.invSupCoy == key; });
        // Positions may have changed with the reload, so the invoice is found by key. If it is
        // missing the last one is shown, and an empty list gives -1, the empty header.
        showInvoiceAt(it != invoices_.end() ? int(it - invoices_.begin()) : int(invoices_.size()) - 1);
    } catch (const data::DataError& e) {
        platform::dialogs().showMessage(chargesErrorText(e));
    }
}

void TSuppChargesForm::CancelBtnClick()
{
    if (!headerMode())
        return;
    // Reading the invoice again restores its fields and department link and brings back the grid
    // that AddBtnClick hid.
    setMode(Mode::Browse);
    showInvoiceAt(invIndex_);
}

void TSuppChargesForm::DeleteBtnClick()
{
    if (mode_ != Mode::Browse || !invoice_)
        return;
    try {
        // Read again, so that payments or notes entered elsewhere since it was shown count in the
        // refusal check. If the invoice is already gone, the question is skipped and only the list
        // is refreshed.
        const std::optional<purchasing::SupplierInvoice> now =
            purchasing::SupplierInvoices(dataFolder_).invoice(invoice_->invSupCoy);
        if (now) {
            // Checked before the question, so the user is not asked to confirm a deletion that
            // would be refused. The ledger can still refuse afterwards, and that is reported too.
            if (const QString why = invoiceDeleteRefusal(*now); !why.isEmpty()) {
                if (why == kPaidDelete)
                    platform::dialogs().beep();
                platform::dialogs().showMessage(why);
                return;
            }
            if (platform::dialogs().ask(QStringLiteral("Confirm you wish to delete this invoice."),
                                        platform::MessageButtons::YesNo)
                != platform::Answer::Yes)
                return;
            const LedgerResult r = InvoiceLedger(dataFolder_, iCoyCode).deleteInvoice(now->invSupCoy);
            if (!r.ok()) {
                platform::dialogs().beep();
                platform::dialogs().showMessage(r.refusal);
                return;
            }
        }
        const int was = invIndex_;
        readInvoices();
        // The next invoice moves into the freed place; after the last one is deleted the new last
        // is shown. Index 3 of four gives min(3, 2) = 2, and an empty list gives -1.
        showInvoiceAt(std::min(was, int(invoices_.size()) - 1));
    } catch (const data::DataError&) {
        platform::dialogs().beep();
        platform::dialogs().showMessage(kChargesDeleteFailed);
    }
}

// ---- navigation, searches and look-ups -------------------------------------

void TSuppChargesForm::moveInvoice(stock::NavMove step)
{
    if (mode_ != Mode::Browse || invoices_.empty())
        return;
    showInvoiceAt(stock::movedRow(invIndex_, int(invoices_.size()), step));
}

void TSuppChargesForm::moveSupplier(stock::NavMove step)
{
    if (mode_ != Mode::Browse)
        return;
    try {
        // Read at each move, so suppliers added or removed since the last one are taken into
        // account. The current position is then found by key, as the old one may no longer fit.
        suppliers_ = companySuppliers(dataFolder_, iCoyCode);
        if (suppliers_.empty())
            return;
        int current = -1;
        for (int i = 0; i < int(suppliers_.size()) && supplier_; ++i)
            if (suppliers_[size_t(i)].suppCoy == supplier_->suppCoy)
                current = i;
        showSupplier(suppliers_[size_t(stock::movedRow(current, int(suppliers_.size()), step))]);
    } catch (const data::DataError& e) {
        platform::dialogs().showMessage(chargesErrorText(e));
    }
}

void TSuppChargesForm::InvSearchClick()
{
    if (mode_ != Mode::Browse)
        return;
    const QString number = InvSearchEdit->text().trimmed();
    // Searches the current supplier's invoices in memory for an exact match, capitals included. An
    // empty search gets the same message as a number that is not found.
    const auto it = std::find_if(invoices_.begin(), invoices_.end(),
                                 [&](const purchasing::SupplierInvoice& i) { return i.invoiceNo == number; });
    if (number.isEmpty() || it == invoices_.end()) {
        platform::dialogs().showMessage(kInvoiceNotFound);
        return;
    }
    showInvoiceAt(int(it - invoices_.begin()));
}

void TSuppChargesForm::SuppSearchClick()
{
    if (mode_ != Mode::Browse)
        return;
    const QString code = SuppSearchEdit->text().trimmed();
    try {
        const std::optional<stock::Supplier> s =
            code.isEmpty() ? std::nullopt : stock::StockRecords(dataFolder_).supplier(stock::suppCoy(iCoyCode, code));
        if (!s) {
            SuppSearchLabel->setText(QStringLiteral("Not found!"));
            return;
        }
        SuppSearchLabel->clear();
        showSupplier(*s);
    } catch (const data::DataError& e) {
        platform::dialogs().showMessage(chargesErrorText(e));
    }
}

void TSuppChargesForm::ViewSelectClick()
{
    if (mode_ != Mode::Browse)
        return;
    stock::forms::TSupplierViewForm lookup(dataFolder_, this);
    lookup.model().iCoyNo = iCoyCode;
    lookup.BitBtn3->setVisible(true);
    lookup.setWindowTitle(QStringLiteral("View/select Suppliers for : ") + companyName_);
    if (runDialog(lookup, true) != QDialog::Accepted)
        return;
    try {
        // The lookup hands back just a code, so the full record is read here; a supplier that
        // cannot be found leaves the screen as it was.
        const std::optional<stock::Supplier> s =
            stock::StockRecords(dataFolder_).supplier(stock::suppCoy(iCoyCode, lookup.model().sSelCode));
        if (s)
            showSupplier(*s);
    } catch (const data::DataError& e) {
        platform::dialogs().showMessage(chargesErrorText(e));
    }
}

void TSuppChargesForm::InvListBtnClick()
{
    if (!supplier_ || lineMode())
        return;
    TSupplierChargesForm list(dataFolder_, this);
    list.iCoyCode = iCoyCode;
    list.sSuppCoy = supplier_->suppCoy;
    // While a header is being edited the list is for viewing: its select button is hidden, and an
    // accepted result is ignored below, so the edit is not replaced by another invoice.
    list.SelectBtn->setVisible(!headerMode());
    if (runDialog(list, false) != QDialog::Accepted || headerMode())
        return;
    InvRefEdit->setText(list.sSuppInv);
    try {
        readInvoices();
        showInvoiceByKey(list.sInvSupCoy);
    } catch (const data::DataError& e) {
        platform::dialogs().showMessage(chargesErrorText(e));
    }
}

void TSuppChargesForm::AcctBtnClick()
{
    if (!(mode_ == Mode::Browse || lineMode()))
        return;
    // pickLedgerAccount runs its own dialog, so the timer is stopped and the screen brought up to
    // date by hand, as runDialog does with pauseTimer set.
    if (dateTimer_)
        dateTimer_->stop();
    const std::optional<QString> code = pickLedgerAccount(dataFolder_, iCoyCode, lineMode(), this);
    afterDialog(true);
    if (code && lineMode()) {
        // Setting the text runs AcctEditChange, which looks the account up and sets the labels and
        // tax just as for typing. When the code equals the text already there, nothing changes.
        AcctEdit->setText(*code);
        NarrativeEdit->setFocus();
    }
}

void TSuppChargesForm::DeptBtnClick()
{
    if (!(mode_ == Mode::Browse || headerMode()))
        return;
    shell::TDeptViewForm picker(this);
    picker.iCoyCode = iCoyCode;
    if (auto* select = picker.findChild<QPushButton*>(QStringLiteral("SelectBtn")))
        select->setEnabled(headerMode());
    runDialog(picker, true);
    // The picker's own flag decides, not the dialog result. Setting the code runs DeptEditChange,
    // which finds the link that SaveBtnClick stores.
    if (picker.bSelected && headerMode())
        DeptEdit->setText(picker.CodeHolder);
}

void TSuppChargesForm::CrDrBtnClick()
{
    if (mode_ != Mode::Browse || !invoice_ || !supplier_)
        return;
    TSuppCrDrForm note(dataFolder_, iCoyCode, this);
    note.sSuppCoy = supplier_->suppCoy;
    note.sInvSupCoy = invoice_->invSupCoy;
    // The note takes the department link of the line selected. applyMode enables the button only
    // when there is a line, so the second choice covers a call without one.
    note.sLinkCode = lineIndex_ >= 0 ? lines_[size_t(lineIndex_)].linkCode : gst_->lineLink();
    note.dSuppCharge = pos::Money::dollars(invoice_->amount);
    note.setWindowTitle(QStringLiteral("Enter credit/debit note from : ") + supplier_->busName);
    // The dialog stores the note and moves the invoice's totals itself.
    if (runDialog(note, true) != QDialog::Accepted)
        return;
    try {
        // Reading the same position again is enough: showInvoiceAt takes the totals from the table
        // and keeps the selected line.
        showInvoiceAt(invIndex_);
    } catch (const data::DataError& e) {
        platform::dialogs().showMessage(chargesErrorText(e));
    }
}

void TSuppChargesForm::ListNotesClick()
{
    if (mode_ != Mode::Browse)
        return;
    TCrDrNotesListForm list(dataFolder_, iCoyCode, this);
    runDialog(list, false);
}

void TSuppChargesForm::PrintClick()
{
    if (mode_ != Mode::Browse)
        return;
    showPayablesReports(dataFolder_, iCoyCode, this);
    // showPayablesReports runs its dialog itself, so the refresh is called here. The timer was not
    // stopped and needs no restart.
    afterDialog(false);
}

// ---- the screen for other screens -------------------------------------------

void showSupplierCharges(const QString& dataFolder, int coyCode, const QString& suppCode, const QString& invoiceNo,
                         QWidget* owner)
{
    // The three fields must be set before runModal, because the first show event reads them.
    // runModal returns when the screen is closed, so the screen can live on the stack.
    TSuppChargesForm screen(dataFolder, owner);
    screen.iCoyCode = coyCode;
    screen.sSuppCode = suppCode;
    screen.sInvoiceNo = invoiceNo;
    platform::dialogs().runModal(screen);
}

} // namespace brindle::payables
