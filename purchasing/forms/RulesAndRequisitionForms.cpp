/*
 * Four dialogs for purchasing: supplier replenishment rules, the requisitions report, a
 * requisition picker and the mail server settings. Each builds its widgets in its constructor and
 * leaves the reading, checking and writing of data to the rule, requisition, printout and mail
 * functions it calls. The two forms with a grid empty it and read it again from the data folder,
 * and the current row's cells then supply the boxes or the result. Checks come before a write or a
 * print, and a refusal is shown as a message while the form stays open.
 */
#include "purchasing/forms/RulesAndRequisitionForms.h"

#include "documents/forms/ReceiptPreviewForm.h"
#include "platform/Clock.h"
#include "platform/Dialogs.h"
#include "platform/WindowPlacement.h"
#include "purchasing/OrderMail.h"
#include "purchasing/PurchasingPrintouts.h"
#include "purchasing/Requisitions.h"
#include "purchasing/SupplierReplenishRules.h"
#include "purchasing/forms/PurchasingGrids.h"
#include "purchasing/forms/ReportPreviews.h"
#include "report/ReportLayout.h"
#include "report/ReportPreview.h"
#include "report/ReportPrint.h"
#include "shell/CompanyControl.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace brindle::purchasing {

namespace {

// Fixed notation with two decimals: 12.5 gives "12.50". The grid, the boxes and save() all work
// from this text, so a stored 1.239 is shown, and handed on by a save, as 1.24.
QString twoPlaces(double v)
{
    return QString::number(v, 'f', 2);
}

} // namespace

// Each button keeps its own copy of move. The bar is the context of the connections, so they end
// with it, and whatever move captures has to live as long as the bar.
QWidget* recordNavigator(QWidget* parent, std::function<void(NavStep)> move)
{
    auto* bar = new QWidget(parent);
    auto* h = new QHBoxLayout(bar);
    h->setContentsMargins(0, 0, 0, 0);
    const std::pair<const char*, NavStep> steps[] = {
        {"First", NavStep::First}, {"Prior", NavStep::Prior}, {"Next", NavStep::Next}, {"Last", NavStep::Last}};
    for (const auto& [caption, navStep] : steps) {
        auto* b = new QPushButton(QString::fromLatin1(caption), bar);
        // Clang before 16 cannot capture a structured binding in a lambda
        // (a C++20 rule), so the step is captured under a name of its own.
        QObject::connect(b, &QPushButton::clicked, bar, [move, step = navStep] { move(step); });
        h->addWidget(b);
    }
    return bar;
}

// --- supplier rules -----------------------------------------------------------

TSupplierReplenishForm::TSupplierReplenishForm(QString dataFolder, QString suppCode, int coyNo,
                                               const QString& supplierName, QWidget* parent)
    : QDialog(parent), sSuppCode(std::move(suppCode)), iCoyNo(coyNo), dataFolder_(std::move(dataFolder))
{
    setWindowTitle(SupplierRulesText::Caption);
    auto* v = new QVBoxLayout(this);
    Heading = new QLabel(SupplierRulesText::Heading + supplierName, this);
    v->addWidget(Heading);
    AutoReplenish = new QCheckBox(QStringLiteral("Auto replenish on"), this);
    ApplyToAll = new QCheckBox(QStringLiteral("Apply to all items"), this);
    v->addWidget(AutoReplenish);
    v->addWidget(ApplyToAll);
    auto* form = new QFormLayout;
    MinimumBox = new QLineEdit(this);
    MaximumBox = new QLineEdit(this);
    form->addRow(QStringLiteral("Minimum stock level :"), MinimumBox);
    form->addRow(QStringLiteral("Maximum order level :"), MaximumBox);
    v->addLayout(form);
    auto* buttons = new QHBoxLayout;
    SaveButton = new QPushButton(QStringLiteral("Save"), this);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
    buttons->addWidget(SaveButton);
    buttons->addWidget(cancel);
    v->addLayout(buttons);
    // The column order is relied on below: refill() writes the cells in this order and showRule()
    // reads the two levels back from columns 1 and 2.
    Grid = purchasingGrid(this, {"Item description", "Warn level", "Max. order level"});
    v->addWidget(Grid);
    v->addWidget(recordNavigator(this, [this](NavStep step) {
        // A negative result means there is no row to go to, and the selection stays. selectRow()
        // also makes the row current, which brings its rule into the boxes through
        // currentCellChanged.
        const int row = stock::movedRow(Grid->currentRow(), Grid->rowCount(), step);
        if (row >= 0)
            Grid->selectRow(row);
    }));
    connect(SaveButton, &QPushButton::clicked, this, [this] { save(); });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(Grid, &QTableWidget::currentCellChanged, this, [this] { showRule(); });
    refill();
}

// The grid is emptied before the read, so when items() throws, the warning is followed by an empty
// list, a disabled Save and boxes at 0.00 rather than by stale rows.
void TSupplierReplenishForm::refill(int row)
{
    Grid->setRowCount(0);
    try {
        const std::vector<SupplierRuleItem> items = SupplierReplenishRules(dataFolder_, iCoyNo, sSuppCode).items();
        Grid->setRowCount(int(items.size()));
        for (int i = 0; i < int(items.size()); ++i) {
            const SupplierRuleItem& it = items[size_t(i)];
            setPurchasingGridRow(Grid, i, {it.matDesc, twoPlaces(it.itemWarn), twoPlaces(it.totalOrd)});
            // The record number and the auto-replenish flag have no column of their own. They
            // travel as user data on cells 0 and 1, where save() and showRule() look for them.
            Grid->item(i, 0)->setData(Qt::UserRole, it.recNo);
            Grid->item(i, 1)->setData(Qt::UserRole, it.autoReplenish);
        }
    } catch (const std::exception& e) {
        platform::dialogs().warning(QString::fromStdString(e.what()));
    }
    SaveButton->setEnabled(Grid->rowCount() > 0);
    // The list may be shorter than when row was noted: row 7 of a list now 5 long becomes 4, its
    // last row. std::clamp needs a lower bound no greater than the upper one, hence the test for
    // an empty grid.
    if (Grid->rowCount() > 0)
        Grid->selectRow(std::clamp(row, 0, Grid->rowCount() - 1));
    // Called outright because an empty grid has no current cell to change, and the signal alone
    // would then not reset the boxes.
    showRule();
}

// Works from the grid's cells, not from the data folder, so moving between items reads nothing.
// Edits not yet saved are overwritten when another item becomes current.
void TSupplierReplenishForm::showRule()
{
    const int row = Grid->currentRow();
    if (row < 0 || !Grid->item(row, 0)) {
        AutoReplenish->setChecked(false);
        MinimumBox->setText(twoPlaces(0));
        MaximumBox->setText(twoPlaces(0));
        return;
    }
    AutoReplenish->setChecked(Grid->item(row, 1)->data(Qt::UserRole).toBool());
    MinimumBox->setText(Grid->item(row, 1)->text());
    MaximumBox->setText(Grid->item(row, 2)->text());
}

// Takes the rule from the boxes and applies it to the current item or, with "Apply to all items"
// ticked, to the supplier's items together. Even the save for all needs a current row. A
// successful single save leaves the form open for the next item.
bool TSupplierReplenishForm::save()
{
    const int row = Grid->currentRow();
    if (row < 0 || !Grid->item(row, 0))
        return false;
    const bool all = ApplyToAll->isChecked();
    const QString failed = all ? SupplierRulesText::AllNotSaved : SupplierRulesText::OneNotSaved;
    ReplenishRule rule;
    // An empty text means that rule has been filled in; otherwise it is the reason to show, and
    // nothing has been written yet.
    if (const QString why = readReplenishRule(AutoReplenish->isChecked(), MinimumBox->text(), MaximumBox->text(),
                                              failed, &rule);
        !why.isEmpty()) {
        platform::dialogs().beep();
        platform::dialogs().showMessage(why);
        return false;
    }
    SupplierReplenishRules rules(dataFolder_, iCoyNo, sSuppCode);
    const RuleSaveOutcome out =
        all ? rules.saveAll(rule) : rules.saveItem(Grid->item(row, 0)->data(Qt::UserRole).toUInt(), rule);
    // Comes after the rule and the record number were taken, since it rewrites the boxes and cells
    // they came from. It runs for a failed save too, so the form is back at the stored values
    // before the message appears.
    refill(row);
    if (!out.ok) {
        if (all)
            platform::dialogs().beep();
        platform::dialogs().showMessage(failed + QLatin1Char('\n') + out.failure);
        return false;
    }
    if (all)
        accept();
    return true;
}

// --- requisitions report dialog ---------------------------------------------------

TRequisitionsDiaForm::TRequisitionsDiaForm(QString dataFolder, int coyCode, QWidget* parent)
    : QDialog(parent), iCoyCode(coyCode), dataFolder_(std::move(dataFolder))
{
    setWindowTitle(QStringLiteral("Requisitions report for : ")
                   + shell::CompanyControl(dataFolder_).businessName(iCoyCode));
    auto* v = new QVBoxLayout(this);
    // The range starts as the last 30 days by the program's clock: opened on 31 March, it runs
    // from 1 March to 31 March.
    const QDate today = platform::appClock().today();
    FromDate = new QDateEdit(today.addDays(-30), this);
    ToDate = new QDateEdit(today, this);
    for (QDateEdit* d : {FromDate, ToDate}) {
        d->setDisplayFormat(QStringLiteral("dddd, d MMMM yyyy"));
        d->setCalendarPopup(true);
    }
    v->addWidget(new QLabel(QStringLiteral("Requisitions between"), this));
    v->addWidget(FromDate);
    v->addWidget(new QLabel(QStringLiteral("and :"), this));
    v->addWidget(ToDate);
    auto* buttons = new QHBoxLayout;
    PrintButton = new QPushButton(QStringLiteral("Print"), this);
    PreviewButton = new QPushButton(QStringLiteral("Pre&View"), this);
    auto* exitButton = new QPushButton(QStringLiteral("E&xit"), this);
    for (QPushButton* b : {PrintButton, PreviewButton, exitButton})
        buttons->addWidget(b);
    v->addLayout(buttons);
    connect(PrintButton, &QPushButton::clicked, this, &TRequisitionsDiaForm::Print);
    connect(PreviewButton, &QPushButton::clicked, this, &TRequisitionsDiaForm::Preview);
    connect(exitButton, &QPushButton::clicked, this, &TRequisitionsDiaForm::reject);
    platform::WindowPlacement::keep(*this, QStringLiteral("RequisitionsDiaForm"));
}

// True when the report must not start: its preview is open, or no
// requisition in the range has a line (each with its message).
bool TRequisitionsDiaForm::refusedOrEmpty()
{
    // The open preview is looked for first, under the report's caption, so that case is settled
    // without reading any requisitions.
    if (report::ReportPreview::isActive(PrintoutText::RequisitionsCaption)) {
        platform::dialogs().beep();
        platform::dialogs().beep();
        platform::dialogs().showMessage(PrintoutText::PreviewActive);
        return true;
    }
    if (!requisitionsBetween(dataFolder_, iCoyCode, FromDate->date(), ToDate->date())) {
        platform::dialogs().beep();
        platform::dialogs().showMessage(PrintoutText::NoRequisitions);
        return true;
    }
    return false;
}

// Both the check and the building of the report sit inside the try, so an exception from either
// becomes a message instead of leaving the slot. The print's result is dropped because
// printPurchasingReport() has already shown a failure.
void TRequisitionsDiaForm::Print()
{
    try {
        if (refusedOrEmpty())
            return;
        printPurchasingReport(requisitionsReport(dataFolder_, iCoyCode, FromDate->date(), ToDate->date()));
    } catch (const std::exception& e) {
        platform::dialogs().error(QString::fromStdString(e.what()));
    }
}

// The result can be dropped: false means that a preview of this title is open, and
// refusedOrEmpty() has just dealt with that case.
void TRequisitionsDiaForm::Preview()
{
    try {
        if (refusedOrEmpty())
            return;
        previewPurchasingReport(requisitionsReport(dataFolder_, iCoyCode, FromDate->date(), ToDate->date()), this);
    } catch (const std::exception& e) {
        platform::dialogs().error(QString::fromStdString(e.what()));
    }
}

// QDialog also calls this for Escape and for closing the window, so those are held back in the
// same way as the button. Only the base call at the end closes the dialog.
void TRequisitionsDiaForm::reject()
{
    if (report::ReportPreview::isActive(PrintoutText::RequisitionsCaption)) {
        platform::dialogs().beep();
        platform::dialogs().beep();
        platform::dialogs().showMessage(PrintoutText::PreviewStillActive);
        return;
    }
    QDialog::reject();
}

// --- requisition picker -----------------------------------------------------------

TRequisitionListForm::TRequisitionListForm(QString dataFolder, int coyCode, QWidget* parent)
    : QDialog(parent), iCoyCode(coyCode), dataFolder_(std::move(dataFolder))
{
    setWindowTitle(QStringLiteral("View/select stock order for : ")
                   + shell::CompanyControl(dataFolder_).businessName(iCoyCode));
    auto* v = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    SearchBox = new QLineEdit(this);
    form->addRow(QStringLiteral("Search by employee :"), SearchBox);
    v->addLayout(form);
    Grid = purchasingGrid(this, {"Number.", "Reason", "Date", "Who for"});
    v->addWidget(Grid);
    v->addWidget(recordNavigator(this, [this](NavStep step) {
        const int row = stock::movedRow(Grid->currentRow(), Grid->rowCount(), step);
        if (row >= 0)
            Grid->selectRow(row);
    }));
    auto* buttons = new QHBoxLayout;
    SelectButton = new QPushButton(QStringLiteral("Select"), this);
    // The form opens for viewing only; a caller that wants a choice enables the button after
    // construction. The double click below tests the same button, so it follows the same rule.
    SelectButton->setEnabled(false);
    auto* exitButton = new QPushButton(QStringLiteral("Exit"), this);
    buttons->addWidget(SelectButton);
    buttons->addWidget(exitButton);
    v->addLayout(buttons);
    connect(SearchBox, &QLineEdit::textChanged, this, [this] { refill(); });
    connect(SelectButton, &QPushButton::clicked, this, &TRequisitionListForm::select);
    connect(Grid, &QTableWidget::cellDoubleClicked, this, [this] {
        if (SelectButton->isEnabled())
            select();
    });
    connect(exitButton, &QPushButton::clicked, this, &QDialog::reject);
    refill();
}

// Runs at construction and again on each change of the search text, reading the data folder every
// time. A failure gives a warning and leaves the list empty.
void TRequisitionListForm::refill()
{
    Grid->setRowCount(0);
    try {
        const std::vector<Requisition> found = Requisitions(dataFolder_, iCoyCode).search(SearchBox->text());
        Grid->setRowCount(int(found.size()));
        for (int i = 0; i < int(found.size()); ++i) {
            const Requisition& r = found[size_t(i)];
            setPurchasingGridRow(Grid, i, {r.reqNo, r.reason, r.reqDate.toString(QStringLiteral("dd/MM/yyyy")), r.whoFor});
        }
    } catch (const std::exception& e) {
        platform::dialogs().warning(QString::fromStdString(e.what()));
    }
    // With the first row current, Select works at once, without a click in the list.
    if (Grid->rowCount() > 0)
        Grid->selectRow(0);
}

// The number is taken from the text of column 0, so that column has to stay the requisition
// number. It is stored before accept(), as the caller reads CodeHolder once the dialog has ended;
// leaving by Exit does not touch it.
void TRequisitionListForm::select()
{
    const int row = Grid->currentRow();
    if (row < 0 || !Grid->item(row, 0))
        return;
    CodeHolder = Grid->item(row, 0)->text();
    accept();
}

// --- mail server ------------------------------------------------------------------

TMailServerForm::TMailServerForm(QString iniPath, QWidget* parent) : QDialog(parent), iniPath_(std::move(iniPath))
{
    setWindowTitle(QStringLiteral("Mail server"));
    auto* v = new QVBoxLayout(this);
    v->addWidget(new QLabel(QStringLiteral("Leave the server empty to send through the server of the sender's "
                                           "address."),
                            this));
    auto* form = new QFormLayout;
    HostBox = new QLineEdit(this);
    PortBox = new QLineEdit(this);
    CaFileBox = new QLineEdit(this);
    // The two buttons share a parent, so Qt keeps at most one of them checked; save() therefore
    // tests just the first.
    ImplicitTls = new QRadioButton(QStringLiteral("TLS from the start (port 465)"), this);
    StartTls = new QRadioButton(QStringLiteral("STARTTLS (port 587 or 25)"), this);
    form->addRow(QStringLiteral("Mail server :"), HostBox);
    form->addRow(QStringLiteral("Port :"), PortBox);
    form->addRow(ImplicitTls);
    form->addRow(StartTls);
    form->addRow(QStringLiteral("Extra trusted CA file :"), CaFileBox);
    v->addLayout(form);
    auto* buttons = new QHBoxLayout;
    auto* saveButton = new QPushButton(QStringLiteral("Save"), this);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
    buttons->addWidget(saveButton);
    buttons->addWidget(cancel);
    v->addLayout(buttons);
    connect(saveButton, &QPushButton::clicked, this, [this] { save(); });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

    const MailServerSettings now = readMailServerSettings(iniPath_);
    HostBox->setText(now.host);
    // A port of zero or below counts as not set and shows as an empty box, which save() accepts
    // and turns into the default of MailServerSettings.
    PortBox->setText(now.port > 0 ? QString::number(now.port) : QString());
    (now.security == MailSecurity::ImplicitTls ? ImplicitTls : StartTls)->setChecked(true);
    CaFileBox->setText(now.caFile);
}

bool TMailServerForm::save()
{
    MailServerSettings s;
    s.host = HostBox->text().trimmed();
    s.security = ImplicitTls->isChecked() ? MailSecurity::ImplicitTls : MailSecurity::StartTls;
    s.caFile = CaFileBox->text().trimmed();
    const QString port = PortBox->text().trimmed();
    // An empty box is fine and leaves s.port at its default. Otherwise the text must be a whole
    // number above zero: " 587 " gives 587, while "0", "-5" and "abc" end in BadPort. What passes
    // here still goes through checkMailServerSettings().
    bool portOk = port.isEmpty();
    if (!portOk) {
        s.port = port.toInt(&portOk);
        portOk = portOk && s.port > 0;
    }
    QString why = portOk ? checkMailServerSettings(s) : MailSettingsText::BadPort;
    // The write is tried only while no reason against it has been found. Its own failure fills the
    // same text, so a bad port, a refused setting and a failed write share one message path and
    // leave the form open.
    if (why.isEmpty() && !writeMailServerSettings(iniPath_, s))
        why = MailSettingsText::NotSaved;
    if (!why.isEmpty()) {
        platform::dialogs().beep();
        platform::dialogs().showMessage(why);
        return false;
    }
    accept();
    return true;
}

} // namespace brindle::purchasing
