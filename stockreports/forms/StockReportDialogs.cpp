/*
 * Lets the user choose, preview and print the stock reports, and hooks these dialogs and the stock
 * card into the hub. The base dialog owns the buttons and the flow: Preview and Print go through
 * run, which stops if a preview with the title from guard() is open and otherwise calls the
 * derived runReport. Leaving the dialog passes the same check. Each runReport turns the widgets
 * into options and gives stockReportRun a function that builds the report, so errors in building,
 * layout or printing end as a warning. installStockReportScreens registers the openers and
 * removeStockReportScreens clears them.
 */
#include "stockreports/forms/StockReportDialogs.h"

#include "stockreports/forms/StockCardForm.h"

#include "platform/Dialogs.h"
#include "report/ReportLayout.h"
#include "report/ReportPreview.h"
#include "report/ReportPrint.h"
#include "shell/forms/FormParts.h"
#include "stock/forms/HubScreens.h"
#include "stock/forms/StockFormParts.h"
#include "stockreports/BatchExpiryReport.h"
#include "stockreports/ReorderReport.h"
#include "stockreports/StockListReport.h"
#include "stockreports/SupplierStockReport.h"
#include "stock/StockRecords.h"
#include "stock/forms/SupplierForms.h"
#include "data/Table.h"
#include "stock/StockContext.h"
#include "platform/Clock.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QRadioButton>
#include <QVBoxLayout>

#include <exception>
#include <functional>

namespace brindle::stockreports::forms {

namespace {

// An open preview is looked up by its title, so these must stay equal to the titles the previews
// are opened under. With a different text the guard would find nothing and let a second preview
// start.
const QString kReorderTitle = QStringLiteral("Stock reorder");

const QString kBatchTitle = QStringLiteral("Batch report");
const QString kStockListTitle = QStringLiteral("Stock report");

// True, after two beeps and the message, while a preview of the title is open.
bool stockReportPreviewOpen(const QString& title, const QString& text)
{
    if (!report::ReportPreview::isActive(title))
        return false;
    platform::dialogs().beep();
    platform::dialogs().beep();
    platform::dialogs().warning(text);
    return true;
}

// Lays the report out and previews it over owner or prints it.
void stockReportRun(const std::function<report::Report()>& build, bool preview, QWidget* owner)
{
    // The report is built inside the try, so a table that can't be opened shows a warning and the
    // dialog stays up. The build function is called before this returns, which is why callers may
    // capture their locals by reference.
    try {
        report::Report r = build();
        report::PageList pages = report::layoutReport(r);
        if (preview) {
            // The preview takes over the pages, so they can't be used after this; hence the
            // return.
            report::ReportPreview::open(std::move(pages), report::PrintTarget::current(), owner);
            return;
        }
        // Printing can fail in two ways: a false result with its text in error, handled here, or
        // an exception, handled below.
        QString error;
        if (!report::printReport(pages, report::PrintTarget::current(), 1, &error))
            platform::dialogs().warning(error);
    } catch (const std::exception& e) {
        platform::dialogs().warning(QString::fromUtf8(e.what()));
    }
}

}  // namespace

// Makes the buttons and connects them but doesn't place them; each derived constructor does that
// through buttonRow. The handlers reach guard() and runReport() only on a click, when the derived
// object is complete.
StockReportDialog::StockReportDialog(const QString& objectName, const QString& previewCaption, QWidget* parent)
    : QDialog(parent)
{
    setObjectName(objectName);
    // With only the title hint the window has no close button of its own, so the user leaves by
    // Exit or the Escape key, and both pass the preview check.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setStyleSheet(QStringLiteral("QDialog { background-color: rgb(245, 222, 179); }"));
    ExitButton = shell::formparts::button(this, "ExitButton", QStringLiteral("Exit"));
    PreviewButton = shell::formparts::button(this, "PreviewButton", previewCaption);
    PrintButton = shell::formparts::button(this, "PrintButton", QStringLiteral("Print"));
    connect(ExitButton, &QPushButton::clicked, this, [this] { ExitButtonClick(); });
    connect(PreviewButton, &QPushButton::clicked, this, [this] { PreviewButtonClick(); });
    connect(PrintButton, &QPushButton::clicked, this, [this] { PrintButtonClick(); });
}

// The layout has no parent yet; the caller takes it on by adding it to its own. Call it once for a
// dialog, as a widget can sit in only one layout. The order is Print, Preview, Exit with
// printFirst, otherwise the reverse.
QHBoxLayout* StockReportDialog::buttonRow(bool printFirst)
{
    auto* buttons = new QHBoxLayout;
    if (printFirst) {
        buttons->addWidget(PrintButton);
        buttons->addWidget(PreviewButton);
        buttons->addWidget(ExitButton);
    } else {
        buttons->addWidget(ExitButton);
        buttons->addWidget(PreviewButton);
        buttons->addWidget(PrintButton);
    }
    return buttons;
}

void StockReportDialog::PreviewButtonClick()
{
    run(true);
}

void StockReportDialog::PrintButtonClick()
{
    run(false);
}

void StockReportDialog::run(bool preview)
{
    // Asked anew at each click. An open preview of the same title holds back printing as well as a
    // second preview.
    const Guard g = guard();
    if (stockReportPreviewOpen(g.title, g.running))
        return;
    runReport(preview);
}

void StockReportDialog::ExitButtonClick()
{
    const Guard g = guard();
    if (stockReportPreviewOpen(g.title, g.exit))
        return;
    // Must name QDialog: a plain reject() would call the override below, which calls this method
    // again without end.
    QDialog::reject();
}

// Escape reaches a dialog through reject, so sending it to the Exit handler keeps it from closing
// the dialog while a preview is open.
void StockReportDialog::reject()
{
    ExitButtonClick();
}

TReOrderStockForm::TReOrderStockForm(QString dataFolder, int coyCode, QWidget* parent)
    : StockReportDialog(QStringLiteral("ReOrderStockForm"), QStringLiteral("Preview "), parent), iCoyCode(coyCode),
      dataFolder_(std::move(dataFolder))
{
    setWindowTitle(QStringLiteral("Stock reorder selection."));

    auto* format = new QGroupBox(QStringLiteral("  Define Format  "), this);
    auto* formatLayout = new QVBoxLayout(format);
    ReceiptButton = new QRadioButton(QStringLiteral("Receipt printer"), format);
    ReceiptButton->setObjectName(QStringLiteral("ReceiptButton"));
    A4Button = new QRadioButton(QStringLiteral("A4 Printer"), format);
    A4Button->setObjectName(QStringLiteral("A4Button"));
    formatLayout->addWidget(ReceiptButton);
    formatLayout->addWidget(A4Button);
    // Radio buttons with the same parent exclude each other, so one of the two is on from the
    // start and runReport needs to test only A4Button.
    ReceiptButton->setChecked(true);
    NoDiscontinuedBox = new QCheckBox(QStringLiteral("No discontinued items."), this);
    NoDiscontinuedBox->setObjectName(QStringLiteral("NoDiscontinuedBox"));
    NoDiscontinuedBox->setChecked(true);


    auto* layout = new QVBoxLayout(this);
    layout->addWidget(format);
    layout->addWidget(NoDiscontinuedBox);
    layout->addLayout(buttonRow(false));
}

StockReportDialog::Guard TReOrderStockForm::guard() const
{
    // The title to look for, then the message when Preview or Print is refused, then the one when
    // Exit is refused.
    return {kReorderTitle, QStringLiteral("The preview is already active.  Reselect it."), QStringLiteral("The preview is still active.  Close it.")};
}

void TReOrderStockForm::runReport(bool preview)
{
    // Untouched, the dialog gives the receipt layout without discontinued items.
    ReorderOptions options;
    options.coyCode = iCoyCode;
    options.layout = A4Button->isChecked() ? ReorderLayout::A4 : ReorderLayout::Receipt;
    options.noDiscontinued = NoDiscontinuedBox->isChecked();
    stockReportRun([&] { return reorderReport(dataFolder_, options); }, preview, this);
}

TBatchPrintForm::TBatchPrintForm(QString dataFolder, int coyCode, QWidget* parent)
    : StockReportDialog(QStringLiteral("BatchPrintForm"), QStringLiteral("Preview"), parent), iCoyCode(coyCode),
      dataFolder_(std::move(dataFolder))
{
    setWindowTitle(QStringLiteral("Select batches to print"));
    // Looks forward, as it is about expiry: opened on 1 June, the range runs from 1 June to 1
    // July.
    const QDate today = platform::appClock().today();
    StartEdit = new QDateEdit(today, this);
    StartEdit->setObjectName(QStringLiteral("StartEdit"));
    StopEdit = new QDateEdit(today.addDays(30), this);
    StopEdit->setObjectName(QStringLiteral("StopEdit"));

    auto* layout = new QVBoxLayout(this);
    auto* range = new QHBoxLayout;
    range->addWidget(shell::formparts::label(this, "StartCaption", QStringLiteral("Expires between : ")));
    range->addWidget(StartEdit);
    range->addWidget(shell::formparts::label(this, "StopCaption", QStringLiteral("and :")));
    range->addWidget(StopEdit);
    layout->addLayout(range);
    layout->addLayout(buttonRow(false));
}

StockReportDialog::Guard TBatchPrintForm::guard() const
{
    return {kBatchTitle, QStringLiteral("The preview is already active.  Reselect it."), QStringLiteral("The preview is still active.  Close it.")};
}

void TBatchPrintForm::runReport(bool preview)
{
    // Both dates are read before the report is built, so the builder works from fixed values and
    // not from the edits.
    const QDate from = StartEdit->date();
    const QDate to = StopEdit->date();
    stockReportRun([&] { return batchExpiryReport(dataFolder_, iCoyCode, from, to); }, preview, this);
}

// hasClothing isn't offered as a choice in the dialog; it comes from the caller and goes unchanged
// into the report options.
TStockRptsForm::TStockRptsForm(QString dataFolder, int coyCode, bool hasClothing, QWidget* parent)
    : StockReportDialog(QStringLiteral("StockRptsForm"), QStringLiteral("Preview "), parent), iCoyCode(coyCode),
      bHasclothing(hasClothing), dataFolder_(std::move(dataFolder))
{
    setWindowTitle(QStringLiteral("Stock report selection."));
    ExportBox = new QCheckBox(QStringLiteral("Export as text"), this);
    ExportBox->setObjectName(QStringLiteral("ExportBox"));
    NoDiscontinuedBox = new QCheckBox(QStringLiteral("No discontinued items."), this);
    NoDiscontinuedBox->setObjectName(QStringLiteral("NoDiscontinuedBox"));
    NoDiscontinuedBox->setChecked(true);
    FormatGroup = new QGroupBox(QStringLiteral("  Define Format  "), this);
    auto* formatLayout = new QVBoxLayout(FormatGroup);
    GroupedButton = new QRadioButton(QStringLiteral("By lines and groups"), FormatGroup);
    NoGroupingButton = new QRadioButton(QStringLiteral("No grouping"), FormatGroup);
    formatLayout->addWidget(GroupedButton);
    formatLayout->addWidget(NoGroupingButton);
    GroupedButton->setChecked(true);
    // The format choice has no effect on an export, so it is hidden while the box is ticked. The
    // radio button keeps its state and counts again once the box is cleared.
    connect(ExportBox, &QCheckBox::toggled, FormatGroup, [this](bool on) { FormatGroup->setVisible(!on); });
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(ExportBox);
    layout->addWidget(NoDiscontinuedBox);
    layout->addWidget(FormatGroup);
    layout->addLayout(buttonRow(false));
}

StockReportDialog::Guard TStockRptsForm::guard() const
{
    return {kStockListTitle, QStringLiteral("The report is already running.  Reselect it."), QStringLiteral("The stock report is still running.  Close it.")};
}

void TStockRptsForm::runReport(bool preview)
{
    StockListOptions options;
    options.coyCode = iCoyCode;
    options.clothing = bHasclothing;
    options.noDiscontinued = NoDiscontinuedBox->isChecked();
    // The export box is tested first: with it ticked and "No grouping" chosen, the result is still
    // ExportAsText. With neither, the report goes by lines and groups.
    options.layout = ExportBox->isChecked()          ? StockListLayout::ExportAsText
                     : NoGroupingButton->isChecked() ? StockListLayout::NoGrouping
                                                     : StockListLayout::ByLinesAndGroups;
    stockReportRun([&] { return stockListReport(dataFolder_, options); }, preview, this);
}

// Serves two hub screens. details sets the object name and window title here, and later the
// guard's title and the report layout, so the two forms are told apart throughout.
TSupplierAuditForm::TSupplierAuditForm(QString dataFolder, int coyCode, bool details, bool isBooks, QWidget* parent)
    : StockReportDialog(details ? QStringLiteral("DetAuditRptForm") : QStringLiteral("MatAuditRptForm"),
                        QStringLiteral("Preview"), parent),
      iCoyCode(coyCode), bIsBooks(isBooks), dataFolder_(std::move(dataFolder)), details_(details)
{
    SuppCodeEdit = new QLineEdit(this);
    SuppCodeEdit->setObjectName(QStringLiteral("SuppCodeEdit"));
    LookupButton = shell::formparts::button(this, "LookupButton", QStringLiteral("..."));
    SuppNameLabel = shell::formparts::label(this, "SuppNameLabel");
    auto* selection = new QGroupBox(QStringLiteral("  Report Selection  "), this);
    auto* selectionLayout = new QVBoxLayout(selection);
    AllButton = new QRadioButton(QStringLiteral("All"), selection);
    InStockButton = new QRadioButton(QStringLiteral("In stock"), selection);
    FromNumberButton = new QRadioButton(QStringLiteral("From selected number"), selection);
    selectionLayout->addWidget(AllButton);
    selectionLayout->addWidget(InStockButton);
    selectionLayout->addWidget(FromNumberButton);
    AllButton->setChecked(true);
    auto* fromCaption = shell::formparts::label(this, "FromCaption", QStringLiteral("From :"));
    FromEdit = new QSpinBox(this);
    // Reaches below zero, so a negative minimum can be asked for as well.
    FromEdit->setRange(-999999, 999999);
    FromEdit->setValue(1);
    fromCaption->hide();
    FromEdit->hide();
    // The number is seen only while its choice is on, and goes back to 1 each time that choice is
    // made: enter 12, choose "All", return, and it reads 1.
    connect(FromNumberButton, &QRadioButton::toggled, this, [fromCaption, this](bool on) {
        fromCaption->setVisible(on);
        FromEdit->setVisible(on);
        if (on)
            FromEdit->setValue(1);
    });
    // The edit is the one source of the supplier: typing, the picker and the navigator all change
    // its text, and the name follows from this signal.
    connect(SuppCodeEdit, &QLineEdit::textChanged, this, [this](const QString& t) { showSupplier(t); });
    connect(LookupButton, &QPushButton::clicked, this, [this] {
        // An empty result means no supplier was picked, and the edit keeps its text.
        if (const std::optional<QString> code = stock::forms::pickSupplier(dataFolder_, iCoyCode, this, true))
            SuppCodeEdit->setText(code->trimmed());
    });

    auto* layout = new QVBoxLayout(this);
    auto* codeRow = new QHBoxLayout;
    codeRow->addWidget(shell::formparts::label(this, "SuppCodeCaption", QStringLiteral("Supplier code :")));
    codeRow->addWidget(SuppCodeEdit);
    codeRow->addWidget(LookupButton);
    layout->addLayout(codeRow);
    layout->addWidget(SuppNameLabel);
    // The navigator over the company's suppliers fills the edit.
    layout->addLayout(stock::forms::navigator(this, QStringLiteral("Supplier"), [this](stock::NavMove move) {
        // Moves within suppliers_, the list filled further down; the handler runs on a click, so
        // it finds the list complete. A negative result leaves the position and the edit as they
        // are. Setting the text also refreshes the name.
        const int at = stock::movedRow(supplierAt_, int(suppliers_.size()), move);
        if (at < 0)
            return;
        supplierAt_ = at;
        SuppCodeEdit->setText(suppliers_.at(at));
    }));
    layout->addWidget(selection);
    auto* fromRow = new QHBoxLayout;
    fromRow->addWidget(fromCaption);
    fromRow->addWidget(FromEdit);
    layout->addLayout(fromRow);
    layout->addLayout(buttonRow(true));

    // The caption names the company; the edit starts on its first supplier.
    QString busName;
    QString firstSupplier;
    // A failure leaves what was read so far and the dialog still opens. The control table comes
    // first, so if that one can't be opened the supplier list is empty too, and a code has to be
    // typed or picked.
    try {
        data::Table control;
        control.open(dataFolder_, QStringLiteral("JXCntrl.DBF"));
        control.forEachEqual(QStringLiteral("COYCODE"), iCoyCode, [&](const data::Table& t) {
            if (busName.isEmpty())
                busName = t.field(QStringLiteral("BUSNAME")).asString().trimmed();
        });
        data::Table suppliers;
        suppliers.open(dataFolder_, stock::kSupplierTable);
        suppliers.forEachEqual(QStringLiteral("COYNO"), iCoyCode, [&](const data::Table& t) {
            // Kept in the order the table gives them, which is also the order the navigator steps
            // through. The codes are trimmed, as showSupplier and runReport also trim what is in
            // the edit.
            suppliers_ << t.field(QStringLiteral("SUPPCODE")).asString().trimmed();
        });
        if (!suppliers_.isEmpty()) {
            firstSupplier = suppliers_.first();
            supplierAt_ = 0;
        }
    } catch (const std::exception& e) {
        platform::dialogs().warning(QString::fromUtf8(e.what()));
    }
    setWindowTitle((details ? QStringLiteral("Stock report (including details) by supplier for :  ")
                            : QStringLiteral("Stock report by supplier for :  ")) +
                   busName);
    SuppCodeEdit->setText(firstSupplier);
    // textChanged is sent only when the text really changes. Without a first supplier the edit was
    // empty already and no signal comes, so this call sees to the label in that case.
    showSupplier(firstSupplier);
}

// Reads the supplier table at each change of the text, so the label follows every keystroke. A
// blank code clears the label; if the table can't be read, the label keeps its last text.
void TSupplierAuditForm::showSupplier(const QString& code)
{
    const QString wanted = code.trimmed();
    if (wanted.isEmpty()) {
        SuppNameLabel->clear();
        return;
    }
    QString name;
    // Kept apart from the name, so a supplier whose name is blank shows an empty label and not
    // "Supplier not found."
    bool found = false;
    try {
        data::Table suppliers;
        suppliers.open(dataFolder_, stock::kSupplierTable);
        suppliers.forEachEqual(QStringLiteral("COYNO"), iCoyCode, [&](const data::Table& t) {
            // The first match wins if a code occurs twice. The comparison takes case into account:
            // "acme" doesn't find "ACME".
            if (!found && t.field(QStringLiteral("SUPPCODE")).asString().trimmed() == wanted) {
                found = true;
                name = t.field(QStringLiteral("BUSNAME")).asString().trimmed();
            }
        });
    } catch (const std::exception& e) {
        platform::dialogs().warning(QString::fromUtf8(e.what()));
        return;
    }
    SuppNameLabel->setText(found ? name : QStringLiteral("Supplier not found."));
}

StockReportDialog::Guard TSupplierAuditForm::guard() const
{
    // The two titles are those supplierStockReport gives its reports, with and without details. As
    // they differ, an open preview of one kind doesn't hold back the other.
    if (details_)
        return {QStringLiteral("Supplier stock"), QStringLiteral("The preview is already active.  Reselect it."),
                QStringLiteral("The preview is still active.  Close it.")};
    return {QStringLiteral("Stock audit report"), QStringLiteral("The report is already running.  Reselect it."),
            QStringLiteral("The stock audit report is still running.  Close it.")};
}

void TSupplierAuditForm::runReport(bool preview)
{
    SupplierStockOptions options;
    options.coyCode = iCoyCode;
    options.suppCode = SuppCodeEdit->text().trimmed();
    // "All" sets nothing, and the empty minimum lists every item. "In stock" gives 1, and "From
    // selected number" with 5 in the box gives 5.
    if (InStockButton->isChecked())
        options.minimumStock = 1;
    else if (FromNumberButton->isChecked())
        options.minimumStock = FromEdit->value();
    // Details come before book mode: a company with books gets WithDetails on the details form,
    // and Books only on the plain one.
    options.layout = details_ ? SupplierStockLayout::WithDetails
                     : bIsBooks ? SupplierStockLayout::Books
                                : SupplierStockLayout::Items;
    // Needs its own try, as it runs before stockReportRun. The check doesn't know the minimum: a
    // supplier whose items all fall below it passes here, and the report is still built.
    try {
        if (!supplierHasItems(dataFolder_, iCoyCode, options.suppCode)) {
            platform::dialogs().beep();
            platform::dialogs().beep();
            platform::dialogs().warning(QStringLiteral("No stock entries for this supplier."));
            return;
        }
    } catch (const std::exception& e) {
        platform::dialogs().warning(QString::fromUtf8(e.what()));
        return;
    }
    stockReportRun([&] { return supplierStockReport(dataFolder_, options); }, preview, this);
}

// The openers are kept after this call returns, so each captures the folder by value. Each one
// builds its dialog on the stack, so the dialog lives just as long as runModal.
void installStockReportScreens(const QString& dataFolder)
{
    stock::forms::setHubScreenOpener(stock::forms::HubScreen::StockStatistics,
                                     [dataFolder](int coyCode, QWidget* owner) {
                                         // hubScreenItem is asked when the screen is opened, not
                                         // at installation, so the card starts on the item of that
                                         // moment.
                                         TMatStatsForm card(dataFolder, coyCode, stock::forms::hubScreenItem(), owner);
                                         platform::dialogs().runModal(card);
                                     });
    // One pass for each supplier screen: false registers BySupplier, true SuppliersDetails.
    // details is captured by value, so each opener keeps its own.
    for (const bool details : {false, true})
        stock::forms::setHubScreenOpener(
            details ? stock::forms::HubScreen::SuppliersDetails : stock::forms::HubScreen::BySupplier,
            [dataFolder, details](int coyCode, QWidget* owner) {
                bool books = false;
                // The modes are read at each opening. If that fails, the user gets the message and
                // no dialog, unlike the stock card, which reports the failure itself and opens
                // empty.
                try {
                    stock::StockHubRequest request;
                    request.iCoyCode = coyCode;
                    stock::StockContext context(dataFolder, request);
                    books = context.readModes().bHasBooks;
                } catch (const std::exception& e) {
                    platform::dialogs().warning(QString::fromUtf8(e.what()));
                    return;
                }
                TSupplierAuditForm form(dataFolder, coyCode, details, books, owner);
                platform::dialogs().runModal(form);
            });
    stock::forms::setHubScreenOpener(stock::forms::HubScreen::FullList, [dataFolder](int coyCode, QWidget* owner) {
        // The clothing mode is needed before the form can be made, so a failure to read it ends
        // here in the same way.
        bool clothing = false;
        try {
            stock::StockHubRequest request;
            request.iCoyCode = coyCode;
            stock::StockContext context(dataFolder, request);
            clothing = context.readModes().bClothing;
        } catch (const std::exception& e) {
            platform::dialogs().warning(QString::fromUtf8(e.what()));
            return;
        }
        TStockRptsForm form(dataFolder, coyCode, clothing, owner);
        platform::dialogs().runModal(form);
    });
    // This form and the reorder form below need no company modes, so their openers read nothing
    // first. What fails while they run a report is caught in stockReportRun.
    stock::forms::setHubScreenOpener(stock::forms::HubScreen::BatchReport, [dataFolder](int coyCode, QWidget* owner) {
        TBatchPrintForm form(dataFolder, coyCode, owner);
        platform::dialogs().runModal(form);
    });
    stock::forms::setHubScreenOpener(stock::forms::HubScreen::ReorderItems, [dataFolder](int coyCode, QWidget* owner) {
        TReOrderStockForm form(dataFolder, coyCode, owner);
        platform::dialogs().runModal(form);
    });
}

// Must name the same six screens as installStockReportScreens. A screen added there and not here
// would keep its opener, along with the folder it captured.
void removeStockReportScreens()
{
    stock::forms::setHubScreenOpener(stock::forms::HubScreen::StockStatistics, nullptr);
    stock::forms::setHubScreenOpener(stock::forms::HubScreen::BySupplier, nullptr);
    stock::forms::setHubScreenOpener(stock::forms::HubScreen::SuppliersDetails, nullptr);
    stock::forms::setHubScreenOpener(stock::forms::HubScreen::FullList, nullptr);
    stock::forms::setHubScreenOpener(stock::forms::HubScreen::BatchReport, nullptr);
    stock::forms::setHubScreenOpener(stock::forms::HubScreen::ReorderItems, nullptr);
}

}  // namespace brindle::stockreports::forms
