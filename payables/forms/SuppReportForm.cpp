/*
 * Gathers the user's choices into one ReportChoice, then previews or prints the supplier charges
 * report built from it. The supplier code field is where the ways of picking a supplier meet: the
 * navigator and the lookup both write into it, and its change handler refreshes the name label.
 * suppliers_ and supplierNames_ are parallel lists, and supplierAt_ is the navigator's place in
 * them. Preview and Print both go through run(), which reads the data and lays out the pages
 * before it branches to a window or the printer.
 */
#include "payables/forms/SuppReportForm.h"

#include "data/Table.h"
#include "payables/forms/PayablesScreens.h"
#include "platform/Clock.h"
#include "platform/Dialogs.h"
#include "platform/WindowPlacement.h"
#include "report/ReadingProgress.h"
#include "report/ReportLayout.h"
#include "report/ReportModel.h"
#include "report/ReportPreview.h"
#include "report/ReportPrint.h"
#include "shell/CompanyControl.h"
#include "shell/forms/FormParts.h"
#include "stock/Navigator.h"
#include "stock/StockRecords.h"
#include "stock/forms/StockFormParts.h"
#include "stock/forms/SupplierForms.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <algorithm>
#include <exception>

namespace brindle::payables {

namespace {

const QString kSuppRptPreviewActive = QStringLiteral("The preview is already active.  Reselect it.");
const QString kSuppRptCodeNotFound = QStringLiteral("Cannot find this supplier code.");
const QString kSuppRptNothingChosen = QStringLiteral("No invoices to report for these choices.");

// The wait cursor while a report reads and lays out its tables.
struct SuppRptBusyCursor {
    // Qt keeps override cursors on a stack, so this push needs exactly one matching pop. The
    // destructor gives it on every way out of the scope, an early return or an exception included.
    SuppRptBusyCursor() { QGuiApplication::setOverrideCursor(Qt::WaitCursor); }
    ~SuppRptBusyCursor() { QGuiApplication::restoreOverrideCursor(); }
    // A copy would pop the cursor stack a second time for a single push.
    SuppRptBusyCursor(const SuppRptBusyCursor&) = delete;
    SuppRptBusyCursor& operator=(const SuppRptBusyCursor&) = delete;
};

// Radio buttons exclude each other among those with the same parent, so the group box must be
// passed here: with the dialog as parent, choosing Summary would clear Unpaid.
QRadioButton* suppRptRadio(QWidget* parent, const char* name, const QString& caption)
{
    auto* r = new QRadioButton(caption, parent);
    r->setObjectName(QLatin1String(name));
    return r;
}

} // namespace

TSuppRptDiaForm::TSuppRptDiaForm(QString dataFolder, int coyCode, QWidget* parent)
    : QDialog(parent), iCoyCode(coyCode), dataFolder_(std::move(dataFolder))
{
    setObjectName(QStringLiteral("SuppRptDiaForm"));
    setStyleSheet(QStringLiteral("QDialog { background-color: rgb(245, 222, 179); }"));

    auto* status = new QGroupBox(QStringLiteral("  Charges Status  "), this);
    auto* statusLayout = new QVBoxLayout(status);
    AllRadio = suppRptRadio(status, "AllRadio", QStringLiteral("All "));
    UnpaidRadio = suppRptRadio(status, "UnpaidRadio", QStringLiteral("Unpaid"));
    PaidRadio = suppRptRadio(status, "PaidRadio", QStringLiteral("Paid"));
    for (QRadioButton* r : {AllRadio, UnpaidRadio, PaidRadio})
        statusLayout->addWidget(r);
    AllRadio->setChecked(true);

    auto* content = new QGroupBox(QStringLiteral("  Report Content  "), this);
    auto* contentLayout = new QVBoxLayout(content);
    DetailRadio = suppRptRadio(content, "DetailRadio", QStringLiteral("Detail"));
    SummaryRadio = suppRptRadio(content, "SummaryRadio", QStringLiteral("Summary"));
    contentLayout->addWidget(DetailRadio);
    contentLayout->addWidget(SummaryRadio);
    DetailRadio->setChecked(true);

    const QDate today = platform::appClock().now().date();
    FromDateBox = new QCheckBox(QStringLiteral("Enter 'From' &date"), this);
    FromDateBox->setObjectName(QStringLiteral("FromDateBox"));
    FromDateLabel = shell::formparts::label(this, "FromDateLabel", QStringLiteral("&Date payments entered from "));
    FromDate = new QDateEdit(today, this);
    FromDate->setObjectName(QStringLiteral("FromDate"));
    FromDate->setCalendarPopup(true);
    FromDateLabel->setBuddy(FromDate);
    auto* toLabel = shell::formparts::label(this, "ToLabel", QStringLiteral("To"));
    ToDate = new QDateEdit(today, this);
    ToDate->setObjectName(QStringLiteral("ToDate"));
    ToDate->setCalendarPopup(true);
    toLabel->setBuddy(ToDate);

    SupplierBox = new QCheckBox(QStringLiteral("&Report for selected supplier :"), this);
    SupplierBox->setObjectName(QStringLiteral("SupplierBox"));
    SuppCodeLabel = shell::formparts::label(this, "SuppCodeLabel", QStringLiteral("Supplier Code :"));
    SuppCodeEdit = new QLineEdit(this);
    SuppCodeEdit->setObjectName(QStringLiteral("SuppCodeEdit"));
    SuppCodeLabel->setBuddy(SuppCodeEdit);
    SuppNameLabel = shell::formparts::label(this, "SuppNameLabel");
    LookupButton = shell::formparts::button(this, "LookupButton", QStringLiteral("..."));
    // Push buttons in a QDialog are auto-default, so Enter in a field could otherwise press this
    // one and open the lookup.
    LookupButton->setAutoDefault(false);
    SupplierNavigator = new QWidget(this);
    SupplierNavigator->setObjectName(QStringLiteral("SupplierNavigator"));
    // The move starts from supplierAt_, not from the text, so a code typed by hand does not shift
    // the navigator's place. A negative row leaves both place and code as they are. Otherwise
    // setText raises textChanged, which fills in the name.
    auto* navLayout = stock::forms::navigator(SupplierNavigator, QStringLiteral("Supplier"), [this](stock::NavMove move) {
        const int at = stock::movedRow(supplierAt_, int(suppliers_.size()), move);
        if (at < 0)
            return;
        supplierAt_ = at;
        SuppCodeEdit->setText(suppliers_.at(at));
    });
    navLayout->setContentsMargins(0, 0, 0, 0);
    SupplierNavigator->setLayout(navLayout);

    PreviewButton = shell::formparts::button(this, "PreviewButton", QStringLiteral("Pre&View"));
    PrintButton = shell::formparts::button(this, "PrintButton", QStringLiteral("Print"));
    ExitButton = shell::formparts::button(this, "ExitButton", QStringLiteral("E&xit"));

    auto* layout = new QVBoxLayout(this);
    auto* choices = new QHBoxLayout;
    choices->addWidget(status);
    choices->addWidget(content);
    layout->addLayout(choices);
    auto* dates = new QGridLayout;
    dates->addWidget(FromDateBox, 0, 0, 1, 2);
    dates->addWidget(FromDateLabel, 1, 0);
    dates->addWidget(FromDate, 1, 1);
    dates->addWidget(toLabel, 2, 0);
    dates->addWidget(ToDate, 2, 1);
    layout->addLayout(dates);
    layout->addWidget(SupplierBox);
    auto* codeRow = new QHBoxLayout;
    codeRow->addWidget(SuppCodeLabel);
    codeRow->addWidget(SuppCodeEdit);
    codeRow->addWidget(LookupButton);
    layout->addLayout(codeRow);
    layout->addWidget(SuppNameLabel);
    layout->addWidget(SupplierNavigator);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(PreviewButton);
    buttons->addWidget(PrintButton);
    buttons->addWidget(ExitButton);
    layout->addLayout(buttons);

    connect(FromDateBox, &QCheckBox::toggled, this, [this] { FromDateBoxClick(); });
    connect(SupplierBox, &QCheckBox::toggled, this, [this] { SupplierBoxClick(); });
    connect(SuppCodeEdit, &QLineEdit::textChanged, this, [this] { SuppCodeChange(); });
    connect(LookupButton, &QPushButton::clicked, this, [this] { LookupClick(); });
    connect(PreviewButton, &QPushButton::clicked, this, [this] { PreviewClick(); });
    connect(PrintButton, &QPushButton::clicked, this, [this] { PrintClick(); });
    connect(ExitButton, &QPushButton::clicked, this, [this] { ExitClick(); });

    // The caption names the company; the navigator walks its suppliers.
    QString busName;
    // A failure here costs only the name in the caption: busName stays empty and the dialog still
    // opens.
    try {
        busName = shell::CompanyControl(dataFolder_).businessName(iCoyCode);
    } catch (const std::exception& e) {
        platform::dialogs().warning(QString::fromUtf8(e.what()));
    }
    loadSuppliers();
    setWindowTitle(QStringLiteral("Supplier charges report selection for : ") + busName);
    // Both boxes start unticked and toggled has not fired, so the handlers are called by hand to
    // hide the optional fields.
    FromDateBoxClick();
    SupplierBoxClick();
    platform::WindowPlacement::keep(*this, QStringLiteral("SuppRptDiaForm"));
}

ReportChoice TSuppRptDiaForm::choice() const
{
    ReportChoice c;
    c.coyCode = iCoyCode;
    c.status = UnpaidRadio->isChecked() ? InvoiceStatus::Unpaid
               : PaidRadio->isChecked() ? InvoiceStatus::Paid
                                        : InvoiceStatus::All;
    c.details = !SummaryRadio->isChecked();
    // The picker holds a date even while it is hidden, so it counts only when the box is ticked;
    // otherwise c.from keeps its default. The To date applies either way.
    if (FromDateBox->isChecked())
        c.from = FromDate->date();
    c.to = ToDate->date();
    // Text left in the hidden code field is ignored. An empty suppCode makes run() build the
    // all-suppliers report.
    if (SupplierBox->isChecked())
        c.suppCode = SuppCodeEdit->text().trimmed();
    return c;
}

void TSuppRptDiaForm::FromDateBoxClick()
{
    const bool on = FromDateBox->isChecked();
    FromDateLabel->setVisible(on);
    FromDate->setVisible(on);
}

void TSuppRptDiaForm::SupplierBoxClick()
{
    const bool on = SupplierBox->isChecked();
    for (QWidget* w : std::initializer_list<QWidget*>{SuppCodeLabel, SuppCodeEdit, SuppNameLabel, LookupButton,
                                                      SupplierNavigator})
        w->setVisible(on);
    // Ticking the box puts the navigator's supplier back in the field, replacing a code typed
    // earlier. With no suppliers supplierAt_ is -1 and the field is left alone.
    if (on && supplierAt_ >= 0)
        SuppCodeEdit->setText(suppliers_.at(supplierAt_));
}

void TSuppRptDiaForm::SuppCodeChange()
{
    const QString code = SuppCodeEdit->text().trimmed();
    if (code.isEmpty())
        return;
    // The match needs the whole code in the same case: on the way to "AB12" the label says not
    // found at "AB1", unless that is a code too. The index serves both lists because they are
    // filled in step.
    const qsizetype at = suppliers_.indexOf(code);
    SuppNameLabel->setText(at >= 0 ? supplierNames_.at(at) : kSuppRptCodeNotFound);
}

void TSuppRptDiaForm::LookupClick()
{
    const std::optional<QString> code = stock::forms::pickSupplier(dataFolder_, iCoyCode, this, true);
    // The lookup can add suppliers (its "Suppliers" button): read them again.
    loadSuppliers();
    // This must follow the reload: setText runs SuppCodeChange, which looks in suppliers_ and
    // would not find a supplier added during the lookup.
    if (code)
        SuppCodeEdit->setText(code->trimmed());
}

void TSuppRptDiaForm::loadSuppliers()
{
    // The code is remembered rather than the index, since added or removed suppliers can shift the
    // rows.
    const QString current = supplierAt_ >= 0 ? suppliers_.value(supplierAt_) : QString();
    suppliers_.clear();
    supplierNames_.clear();
    try {
        data::Table suppliers;
        suppliers.open(dataFolder_, stock::kSupplierTable);
        suppliers.forEachEqual(QStringLiteral("COYNO"), iCoyCode, [&](const data::Table& t) {
            const stock::Supplier s = stock::readSupplier(t);
            // Tests the company again on the record itself. The return skips this row only, not
            // the rest of the walk.
            if (s.coyNo != iCoyCode)
                return;
            // Both lists grow together once the row has been read, so an exception part way leaves
            // them equally long, and the rows read so far stay in use.
            suppliers_ << s.suppCode.trimmed();
            supplierNames_ << s.busName.trimmed();
        });
    } catch (const std::exception& e) {
        platform::dialogs().warning(QString::fromUtf8(e.what()));
    }
    // With B current in A, B, C, a reload giving A, AB, B, C moves the place from 1 to 2. If B is
    // gone, indexOf gives -1 and max turns it into 0, the first supplier. An empty list gives -1.
    supplierAt_ = suppliers_.isEmpty() ? -1 : std::max<int>(0, int(suppliers_.indexOf(current)));
}

void TSuppRptDiaForm::PreviewClick()
{
    run(true);
}

void TSuppRptDiaForm::PrintClick()
{
    // After a refusal or a failed print the dialog stays open with its choices, ready for another
    // try.
    if (run(false))
        accept();
}

void TSuppRptDiaForm::ExitClick()
{
    reject();
}

bool TSuppRptDiaForm::run(bool preview)
{
    // Asked before any table is read. The report's title is set below from the same constant, and
    // the two must stay equal for an open preview to be recognised.
    if (report::ReportPreview::isActive(kSupplierChargesCaption)) {
        platform::dialogs().beep();
        platform::dialogs().beep();
        platform::dialogs().warning(kSuppRptPreviewActive);
        return false;
    }
    const ReportChoice c = choice();
    report::PageList pages;
    try {
        // The cursor lasts only as long as the try block. On an exception it is restored before
        // the handler runs, so the warning appears under the normal pointer.
        SuppRptBusyCursor busy;
        report::ReadingProgress reading(this, QStringLiteral("Reading the supplier charges..."));
        const PayablesReportData d = payablesReportData(dataFolder_, c, reading.callback());
        if (!d.refusal.isEmpty()) {
            platform::dialogs().showMessage(d.refusal);
            return false;
        }
        if (d.suppliers.empty()) {
            platform::dialogs().showMessage(kSuppRptNothingChosen);
            return false;
        }
        const QDateTime now = platform::appClock().now();
        // One clock reading is passed to whichever report is built. The title has to be set before
        // layoutReport, which turns the report into the finished pages.
        report::Report r = c.suppCode.isEmpty() ? allSuppliersReport(d, now) : selectedSupplierReport(d, now);
        r.title = kSupplierChargesCaption;
        report::ReportPreview::removeMinimiseButtons();
        pages = report::layoutReport(r);
    } catch (const std::exception& e) {
        platform::dialogs().warning(QString::fromUtf8(e.what()));
        return false;
    }
    // The pages can be moved away here because this branch returns; the printing below still needs
    // them. A null window counts as failure.
    if (preview)
        return report::ReportPreview::open(std::move(pages), report::PrintTarget::current(), this) != nullptr;
    QString error;
    if (!report::printReport(pages, report::PrintTarget::current(), 1, &error)) {
        platform::dialogs().warning(error);
        return false;
    }
    return true;
}

void showPayablesReports(const QString& dataFolder, int coyCode, QWidget* owner)
{
    // The form is local to this call, so each call starts again from the default choices.
    TSuppRptDiaForm form(dataFolder, coyCode, owner);
    platform::dialogs().runModal(form);
}

} // namespace brindle::payables
