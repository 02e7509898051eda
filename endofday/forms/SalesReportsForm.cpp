/*
 * Builds the two report menus and turns a click on one of their buttons into a modal dialog. Each
 * report button takes its caption and its object name from the rules' button lists, and that
 * object name is the dialog class to open. A click goes to openReportDialog, which opens the
 * dialog itself or asks the helpers of the other dialog groups in turn until one accepts the name.
 * The menu model supplies the folder, company and printer index. Its FormActivate runs on the
 * first show and its FormClose when the window is done.
 */
#include "endofday/forms/SalesReportsForm.h"

#include "endofday/ReportDialogs.h"
#include "endofday/forms/ItemSalesForms.h"
#include "endofday/forms/LineStatsForms.h"
#include "endofday/forms/ReceiptsDiaForm.h"
#include "endofday/forms/SalesChartsForm.h"
#include "endofday/forms/SalesTypeDialogs.h"
#include "endofday/forms/StockOrderDialogs.h"
#include "platform/Dialogs.h"
#include "platform/WindowPlacement.h"
#include "shell/forms/MainMenu.h"
#include "shell/CompanyControl.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace brindle::endofday {

namespace {

// The object name doubles as the key in buttons_. Auto-default is off because a push button in a
// QDialog otherwise takes the Enter key when it has the focus.
QPushButton* menuButtonFor(QWidget* parent, const QString& caption, const QString& name)
{
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(name);
    b->setAutoDefault(false);
    b->setMinimumHeight(48);
    return b;
}

} // namespace

// An exact, case-sensitive comparison with a fixed list; nothing is created. The list stands apart
// from the branches of openReportDialog, so a new dialog class has to be added in both places.
bool reportDialogBuilt(const QString& dialogClass)
{
    for (const char* built : {"TReceiptsDiaForm", "TSalesDiaForm", "TLibSalesDiaForm", "TSalesMarDiaForm",
                              "TLinkedSalesDiaForm", "TSaleTypeSumDia", "TCashierRptDiaForm", "TSupplierSalesForm",
                              "TCouponSalesForm", "TStockTurnoverForm", "TStockReplaceDiaForm", kSalesCharts,
                              "TSalesStatsDiaForm", "TLibSalesStatsDiaForm", "TLineGrpsDiaForm", "TLibLineGrpsDiaForm",
                              "TLinesDiaForm"})
        if (dialogClass == QLatin1String(built))
            return true;
    return false;
}

// The dialogs opened here live on the stack: runModal returns when the dialog closes, and leaving
// the block destroys it before the owner can. A name that no branch and no helper knows ends in
// the message at the bottom.
void openReportDialog(const QString& dialogClass, const QString& dataFolder, int iCoyCode, int iCurrPrnt,
                      QWidget* owner)
{
    if (dialogClass == QLatin1String("TReceiptsDiaForm")) {
        TReceiptsDiaForm dialog(dataFolder, iCoyCode, iCurrPrnt, owner);
        platform::dialogs().runModal(dialog);
        return;
    }
    // Two class names share one dialog class; the flag tells it whether it was asked for as the
    // library variant.
    if (dialogClass == QLatin1String("TSalesDiaForm") || dialogClass == QLatin1String("TLibSalesDiaForm")) {
        TSalesDiaForm dialog(dataFolder, iCoyCode, iCurrPrnt, dialogClass == QLatin1String("TLibSalesDiaForm"), owner);
        platform::dialogs().runModal(dialog);
        return;
    }
    if (dialogClass == QLatin1String("TSalesMarDiaForm")) {
        TSalesMarDiaForm dialog(dataFolder, iCoyCode, iCurrPrnt, owner);
        platform::dialogs().runModal(dialog);
        return;
    }
    if (dialogClass == QLatin1String("TLinkedSalesDiaForm")) {
        TLinkedSalesDiaForm dialog(dataFolder, iCoyCode, iCurrPrnt, owner);
        platform::dialogs().runModal(dialog);
        return;
    }
    // Each helper returns true once its dialog has been run and closed, so the return keeps the
    // same name from reaching the message at the end.
    if (openSalesTypeDialog(dialogClass, dataFolder, iCoyCode, iCurrPrnt, owner))
        return;
    if (openStockOrderDialog(dialogClass, dataFolder, iCoyCode, iCurrPrnt, owner))
        return;
    if (openLineStatsDialog(dialogClass, dataFolder, iCoyCode, iCurrPrnt, owner))
        return;
    if (dialogClass == QLatin1String(kSalesCharts)) {
        runSalesGraphs(dataFolder, iCoyCode, owner);
        return;
    }
    // Every dialog of both menus opens above; any other class is not part of
    // the program.
    platform::dialogs().information(
        shell::TWZMainForm::notBuiltMessage(QStringLiteral("The report \"%1\"").arg(dialogClass)));
}

TSalesReportsForm::TSalesReportsForm(QString dataFolder, int iCoyCode, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint), menu(std::move(dataFolder), iCoyCode)
{
    setObjectName(QStringLiteral("SalesReportsForm"));
    // A first title from the company's business name; FormActivate replaces it with the model's
    // caption when the window is shown.
    setWindowTitle(ReportMenuText::CaptionPrefix + shell::CompanyControl(menu.dataFolder()).businessName(iCoyCode));
    auto* outer = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    top->addStretch(1);
    QPushButton* back = menuButtonFor(this, ReportMenuText::Back, QStringLiteral("BackBtn"));
    top->addWidget(back);
    outer->addLayout(top);
    buttons_.insert(back->objectName(), back);
    connect(back, &QPushButton::clicked, this, &QDialog::accept);
    auto* grid = new QGridLayout;
    outer->addLayout(grid);
    for (const ReportMenuButton& b : salesReportButtons()) {
        QPushButton* button = menuButtonFor(this, QString::fromUtf8(b.caption), QString::fromLatin1(b.opens));
        grid->addWidget(button, b.row, b.column);
        buttons_.insert(button->objectName(), button);
        // The lambda holds a reference to the list entry, not a copy, so the list behind
        // salesReportButtons() has to outlive the form.
        connect(button, &QPushButton::clicked, this, [this, &b] { openFrom(b); });
    }
    platform::WindowPlacement::keep(*this, QStringLiteral("SalesReportsForm"));
}

// Covers a form destroyed without passing through done(). After a normal close this is the second
// FormClose on the same model, so FormClose must stand being called twice.
TSalesReportsForm::~TSalesReportsForm()
{
    menu.FormClose();
}

void TSalesReportsForm::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // The dialogs it opens are modal: closing one does not activate it again.
    if (!activated_)
        FormActivate();
}

// The flag is set first, so later show events skip this. The button lookup gives null for an
// unknown name, so the button list must contain the kLibraryMenu entry.
void TSalesReportsForm::FormActivate()
{
    activated_ = true;
    menu.FormActivate();
    setWindowTitle(menu.caption);
    buttons_.value(QString::fromLatin1(kLibraryMenu))->setEnabled(menu.libraryEnabled);
}

// accept() and reject() both end here, so the model is closed for "Back" and for Escape alike,
// before the dialog hides.
void TSalesReportsForm::done(int result)
{
    menu.FormClose();
    QDialog::done(result);
}

void TSalesReportsForm::openFrom(const ReportMenuButton& b)
{
    const QString opens = QString::fromLatin1(b.opens);
    if (opens == QLatin1String(kLibraryMenu)) {
        TLibraryReportsForm library(menu.dataFolder(), this);
        // The library menu's constructor takes neither company nor printer; both must be set
        // before it runs, or its reports would open with company 0 and printer index -1.
        library.iCoyCode = menu.iCoyCode();
        library.iCurrPrnt = menu.iCurrPrntIndx;
        platform::dialogs().runModal(library);
        return;
    }
    openReportDialog(opens, menu.dataFolder(), menu.iCoyCode(), menu.iCurrPrntIndx, this);
}

TLibraryReportsForm::TLibraryReportsForm(QString dataFolder, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint), dataFolder_(std::move(dataFolder))
{
    setObjectName(QStringLiteral("LibraryReportsForm"));
    setWindowTitle(ReportMenuText::LibraryCaption);
    auto* column = new QVBoxLayout(this);
    for (const ReportMenuButton& b : libraryReportButtons()) {
        QPushButton* button = menuButtonFor(this, QString::fromUtf8(b.caption), QString::fromLatin1(b.opens));
        column->addWidget(button);
        buttons_.insert(button->objectName(), button);
        // Copied into the lambda, while company and printer are read through this at the click, so
        // values assigned after construction are the ones used.
        const QString opens = button->objectName();
        connect(button, &QPushButton::clicked, this,
                [this, opens] { openReportDialog(opens, dataFolder_, iCoyCode, iCurrPrnt, this); });
    }
    QPushButton* back = menuButtonFor(this, ReportMenuText::Back, QStringLiteral("BackBtn"));
    column->addWidget(back);
    buttons_.insert(back->objectName(), back);
    connect(back, &QPushButton::clicked, this, &QDialog::accept);
}

// Returns when the menu is closed; the menu's destructor then runs at the end of the function.
void runSalesReports(const QString& dataFolder, int iCoyCode, QWidget* owner)
{
    TSalesReportsForm menu(dataFolder, iCoyCode, owner);
    platform::dialogs().runModal(menu);
}

} // namespace brindle::endofday
