#include "stockreports/forms/StockReportDialogs.h"

#include "platform/Dialogs.h"
#include "report/ReportLayout.h"
#include "report/ReportPreview.h"
#include "report/ReportPrint.h"
#include "shell/forms/FormParts.h"
#include "stock/forms/HubScreens.h"
#include "stockreports/BatchExpiryReport.h"
#include "stockreports/ReorderReport.h"
#include "stockreports/StockListReport.h"
#include "stock/StockContext.h"
#include "platform/Clock.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QLabel>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QRadioButton>
#include <QVBoxLayout>

#include <exception>
#include <functional>

namespace brindle::stockreports::forms {

namespace {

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
    try {
        report::Report r = build();
        report::PageList pages = report::layoutReport(r);
        if (preview) {
            report::ReportPreview::open(std::move(pages), report::PrintTarget::current(), owner);
            return;
        }
        QString error;
        if (!report::printReport(pages, report::PrintTarget::current(), 1, &error))
            platform::dialogs().warning(error);
    } catch (const std::exception& e) {
        platform::dialogs().warning(QString::fromUtf8(e.what()));
    }
}

}  // namespace

TReOrderStockForm::TReOrderStockForm(QString dataFolder, int coyCode, QWidget* parent)
    : QDialog(parent), iCoyCode(coyCode), dataFolder_(std::move(dataFolder))
{
    setObjectName(QStringLiteral("ReOrderStockForm"));
    setWindowTitle(QStringLiteral("Stock reorder selection."));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setStyleSheet(QStringLiteral("QDialog { background-color: rgb(245, 222, 179); }"));

    auto* format = new QGroupBox(QStringLiteral("  Define Format  "), this);
    auto* formatLayout = new QVBoxLayout(format);
    ReceiptButton = new QRadioButton(QStringLiteral("Receipt printer"), format);
    ReceiptButton->setObjectName(QStringLiteral("ReceiptButton"));
    A4Button = new QRadioButton(QStringLiteral("A4 Printer"), format);
    A4Button->setObjectName(QStringLiteral("A4Button"));
    formatLayout->addWidget(ReceiptButton);
    formatLayout->addWidget(A4Button);
    ReceiptButton->setChecked(true);
    NoDiscontinuedBox = new QCheckBox(QStringLiteral("No discontinued items."), this);
    NoDiscontinuedBox->setObjectName(QStringLiteral("NoDiscontinuedBox"));
    NoDiscontinuedBox->setChecked(true);

    ExitButton = shell::formparts::button(this, "ExitButton", QStringLiteral("Exit"));
    PreviewButton = shell::formparts::button(this, "PreviewButton", QStringLiteral("Preview "));
    PrintButton = shell::formparts::button(this, "PrintButton", QStringLiteral("Print"));
    connect(ExitButton, &QPushButton::clicked, this, [this] { ExitButtonClick(); });
    connect(PreviewButton, &QPushButton::clicked, this, [this] { PreviewButtonClick(); });
    connect(PrintButton, &QPushButton::clicked, this, [this] { PrintButtonClick(); });

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(format);
    layout->addWidget(NoDiscontinuedBox);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(ExitButton);
    buttons->addWidget(PreviewButton);
    buttons->addWidget(PrintButton);
    layout->addLayout(buttons);
}

void TReOrderStockForm::PreviewButtonClick()
{
    run(true);
}

void TReOrderStockForm::PrintButtonClick()
{
    run(false);
}

void TReOrderStockForm::run(bool preview)
{
    if (stockReportPreviewOpen(kReorderTitle, QStringLiteral("The preview is already active.  Reselect it.")))
        return;
    ReorderOptions options;
    options.coyCode = iCoyCode;
    options.layout = A4Button->isChecked() ? ReorderLayout::A4 : ReorderLayout::Receipt;
    options.noDiscontinued = NoDiscontinuedBox->isChecked();
    stockReportRun([&] { return reorderReport(dataFolder_, options); }, preview, this);
}

void TReOrderStockForm::ExitButtonClick()
{
    if (stockReportPreviewOpen(kReorderTitle, QStringLiteral("The preview is still active.  Close it.")))
        return;
    QDialog::reject();
}

void TReOrderStockForm::reject()
{
    ExitButtonClick();
}

TBatchPrintForm::TBatchPrintForm(QString dataFolder, int coyCode, QWidget* parent)
    : QDialog(parent), iCoyCode(coyCode), dataFolder_(std::move(dataFolder))
{
    setObjectName(QStringLiteral("BatchPrintForm"));
    setWindowTitle(QStringLiteral("Select batches to print"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setStyleSheet(QStringLiteral("QDialog { background-color: rgb(245, 222, 179); }"));
    const QDate today = platform::appClock().today();
    StartEdit = new QDateEdit(today, this);
    StartEdit->setObjectName(QStringLiteral("StartEdit"));
    StopEdit = new QDateEdit(today.addDays(30), this);
    StopEdit->setObjectName(QStringLiteral("StopEdit"));
    ExitButton = shell::formparts::button(this, "ExitButton", QStringLiteral("Exit"));
    PreviewButton = shell::formparts::button(this, "PreviewButton", QStringLiteral("Preview"));
    PrintButton = shell::formparts::button(this, "PrintButton", QStringLiteral("Print"));
    connect(ExitButton, &QPushButton::clicked, this, [this] { ExitButtonClick(); });
    connect(PreviewButton, &QPushButton::clicked, this, [this] { PreviewButtonClick(); });
    connect(PrintButton, &QPushButton::clicked, this, [this] { PrintButtonClick(); });

    auto* layout = new QVBoxLayout(this);
    auto* range = new QHBoxLayout;
    range->addWidget(shell::formparts::label(this, "StartCaption", QStringLiteral("Expires between : ")));
    range->addWidget(StartEdit);
    range->addWidget(shell::formparts::label(this, "StopCaption", QStringLiteral("and :")));
    range->addWidget(StopEdit);
    layout->addLayout(range);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(ExitButton);
    buttons->addWidget(PreviewButton);
    buttons->addWidget(PrintButton);
    layout->addLayout(buttons);
}

void TBatchPrintForm::PreviewButtonClick()
{
    run(true);
}

void TBatchPrintForm::PrintButtonClick()
{
    run(false);
}

void TBatchPrintForm::run(bool preview)
{
    if (stockReportPreviewOpen(kBatchTitle, QStringLiteral("The preview is already active.  Reselect it.")))
        return;
    const QDate from = StartEdit->date();
    const QDate to = StopEdit->date();
    stockReportRun([&] { return batchExpiryReport(dataFolder_, iCoyCode, from, to); }, preview, this);
}

void TBatchPrintForm::ExitButtonClick()
{
    if (stockReportPreviewOpen(kBatchTitle, QStringLiteral("The preview is still active.  Close it.")))
        return;
    QDialog::reject();
}

void TBatchPrintForm::reject()
{
    ExitButtonClick();
}

TStockRptsForm::TStockRptsForm(QString dataFolder, int coyCode, bool hasClothing, QWidget* parent)
    : QDialog(parent), iCoyCode(coyCode), bHasclothing(hasClothing), dataFolder_(std::move(dataFolder))
{
    setObjectName(QStringLiteral("StockRptsForm"));
    setWindowTitle(QStringLiteral("Stock report selection."));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setStyleSheet(QStringLiteral("QDialog { background-color: rgb(245, 222, 179); }"));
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
    connect(ExportBox, &QCheckBox::toggled, FormatGroup, [this](bool on) { FormatGroup->setVisible(!on); });
    ExitButton = shell::formparts::button(this, "ExitButton", QStringLiteral("Exit"));
    PreviewButton = shell::formparts::button(this, "PreviewButton", QStringLiteral("Preview "));
    PrintButton = shell::formparts::button(this, "PrintButton", QStringLiteral("Print"));
    connect(ExitButton, &QPushButton::clicked, this, [this] { ExitButtonClick(); });
    connect(PreviewButton, &QPushButton::clicked, this, [this] { PreviewButtonClick(); });
    connect(PrintButton, &QPushButton::clicked, this, [this] { PrintButtonClick(); });
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(ExportBox);
    layout->addWidget(NoDiscontinuedBox);
    layout->addWidget(FormatGroup);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(ExitButton);
    buttons->addWidget(PreviewButton);
    buttons->addWidget(PrintButton);
    layout->addLayout(buttons);
}

void TStockRptsForm::PreviewButtonClick()
{
    run(true);
}

void TStockRptsForm::PrintButtonClick()
{
    run(false);
}

void TStockRptsForm::run(bool preview)
{
    if (stockReportPreviewOpen(kStockListTitle, QStringLiteral("The report is already running.  Reselect it.")))
        return;
    StockListOptions options;
    options.coyCode = iCoyCode;
    options.clothing = bHasclothing;
    options.noDiscontinued = NoDiscontinuedBox->isChecked();
    options.layout = ExportBox->isChecked()          ? StockListLayout::ExportAsText
                     : NoGroupingButton->isChecked() ? StockListLayout::NoGrouping
                                                     : StockListLayout::ByLinesAndGroups;
    stockReportRun([&] { return stockListReport(dataFolder_, options); }, preview, this);
}

void TStockRptsForm::ExitButtonClick()
{
    if (stockReportPreviewOpen(kStockListTitle, QStringLiteral("The stock report is still running.  Close it.")))
        return;
    QDialog::reject();
}

void TStockRptsForm::reject()
{
    ExitButtonClick();
}

void installStockReportScreens(const QString& dataFolder)
{
    stock::forms::setHubScreenOpener(stock::forms::HubScreen::FullList, [dataFolder](int coyCode, QWidget* owner) {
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
    stock::forms::setHubScreenOpener(stock::forms::HubScreen::BatchReport, [dataFolder](int coyCode, QWidget* owner) {
        TBatchPrintForm form(dataFolder, coyCode, owner);
        platform::dialogs().runModal(form);
    });
    stock::forms::setHubScreenOpener(stock::forms::HubScreen::ReorderItems, [dataFolder](int coyCode, QWidget* owner) {
        TReOrderStockForm form(dataFolder, coyCode, owner);
        platform::dialogs().runModal(form);
    });
}

void removeStockReportScreens()
{
    stock::forms::setHubScreenOpener(stock::forms::HubScreen::FullList, nullptr);
    stock::forms::setHubScreenOpener(stock::forms::HubScreen::BatchReport, nullptr);
    stock::forms::setHubScreenOpener(stock::forms::HubScreen::ReorderItems, nullptr);
}

}  // namespace brindle::stockreports::forms
