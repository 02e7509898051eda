/*
 * Four report dialogs that differ in captions, options and the report they lay out, while the
 * shared frame supplies the dates and runs the report. Each constructor sets the captions, adds
 * its controls and hands the frame a builder, which opens its own connection, reads the controls
 * as they stand at that moment and returns the laid-out pages. The cashier dialog also installs a
 * pre-check that can refuse with a text. openSalesTypeDialog picks the dialog by class name and
 * reports whether the name was one of these.
 */
#include "endofday/forms/SalesTypeDialogs.h"

#include "data/sql/Connection.h"
#include "endofday/CashierReport.h"
#include "endofday/CouponReports.h"
#include "endofday/PaymentTypeReport.h"
#include "endofday/SupplierSalesReport.h"
#include "endofday/forms/ReportLookupBoxes.h"
#include "platform/Dialogs.h"
#include "report/PageList.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace brindle::endofday {

namespace {

// The dialog's switch: the from-date switch of the frame.
QCheckBox* salesTypeSwitch(const ReportDialog& d)
{
    // Null when the frame has no control of that name or it is not a check box, which is why the
    // callers test it before connecting.
    return qobject_cast<QCheckBox*>(d.control(QStringLiteral("DateSwitch")));
}

// A group box holding a look-up box, shown while its switch is on.
QGroupBox* salesTypeGroup(ReportDialog& d, const QString& title, CodeLookupBox::Kind kind, const QString& caption,
                          CodeLookupBox*& lookup)
{
    // The group belongs to the dialog and the look-up box to the group, so Qt frees both with the
    // dialog.
    auto* group = new QGroupBox(title, &d);
    auto* layout = new QHBoxLayout(group);
    layout->addWidget(new QLabel(caption, group));
    // Written through the reference, so the caller's member is already set when this returns and
    // can be used by the connections that follow.
    lookup = new CodeLookupBox(kind, d.dataFolder(), d.model.iCoyCode(), group);
    layout->addWidget(lookup, 1);
    d.optionsArea()->addWidget(group);
    // Starts hidden to match a check box that starts clear; the caller connects the switch that
    // shows it.
    group->setVisible(false);
    return group;
}

} // namespace

TSaleTypeSumDia::TSaleTypeSumDia(QString dataFolder, int iCoyCode, int iCurrPrnt, QWidget* owner)
    : ReportDialog(reportDialog(QStringLiteral("TSaleTypeSumDia")), std::move(dataFolder), iCoyCode, iCurrPrnt, owner)
{
    setDateCaptions(QStringLiteral("Sales on :"), QStringLiteral("and :"));
    // Only the first caption follows the switch: "Sales on :" for a single day, "Sales from :" for
    // a range.
    if (QCheckBox* range = salesTypeSwitch(*this))
        connect(range, &QCheckBox::toggled, this, [this](bool on) {
            setDateCaptions(on ? QStringLiteral("Sales from :") : QStringLiteral("Sales on :"), QStringLiteral("and :"));
        });
    CheckBox1 = addCheck(QStringLiteral("Print summary"), QStringLiteral("CheckBox1"));
    // The lambda reads CheckBox1 through this when the report runs, so a tick changed between two
    // previews counts in the second.
    setReportBuilder([this](const ReportDialog& d) {
        data::sql::Connection db(d.dataFolder());
        const ReportDates& dates = d.model.dates();
        // With the switch off the end date is ignored. With dates from the 3rd to the 9th, switch
        // on gives the 3rd to the 9th and switch off gives the 3rd alone.
        const PaymentPeriod p =
            dates.switchOn ? PaymentPeriod::between(dates.from, dates.to) : PaymentPeriod::oneDay(dates.from);
        if (CheckBox1->isChecked())
            return layOutPaymentSummary(readPaymentSummary(db, d.dataFolder(), d.model.iCoyCode(), p));
        return layOutPaymentDetail(readPaymentDetail(db, d.dataFolder(), d.model.iCoyCode(), p));
    });
}

TCashierRptDiaForm::TCashierRptDiaForm(QString dataFolder, int iCoyCode, int iCurrPrnt, QWidget* owner)
    : ReportDialog(reportDialog(QStringLiteral("TCashierRptDiaForm")), std::move(dataFolder), iCoyCode, iCurrPrnt,
                   owner)
{
    setDateCaptions(QStringLiteral("Sales between :"), QStringLiteral("Cashier sales to :"));
    // While the from-date is off the second date stands alone, so its caption says what it limits;
    // with it on, a plain "To :" completes the range.
    if (QCheckBox* from = salesTypeSwitch(*this))
        connect(from, &QCheckBox::toggled, this, [this](bool on) {
            setDateCaptions(QStringLiteral("Sales between :"),
                            on ? QStringLiteral("To :") : QStringLiteral("Cashier sales to :"));
        });
    CheckBox2 = addCheck(QStringLiteral("For selected cashier "), QStringLiteral("CheckBox2"));
    cashierBox = salesTypeGroup(*this, QStringLiteral("  Cashier  "), CodeLookupBox::Kind::Cashier,
                                QStringLiteral("Cashier :"), cashier);
    // Connected after salesTypeGroup has returned, since the group is the receiver and must exist
    // by then.
    connect(CheckBox2, &QCheckBox::toggled, cashierBox, &QWidget::setVisible);
    CheckBox3 = addCheck(QStringLiteral("Include dockets"), QStringLiteral("CheckBox3"));
    CheckBox4 = addCheck(QStringLiteral("Include docket details"), QStringLiteral("CheckBox4"));
    CheckBox4->setVisible(false);
    // Hiding a check box does not clear it. Tick both, then clear "Include dockets": CheckBox4 is
    // still checked, so the choice below has to test the dockets as well.
    connect(CheckBox3, &QCheckBox::toggled, CheckBox4, &QWidget::setVisible);
    // One reading of the controls shared by the pre-check and the builder, so both ask about the
    // same dockets. Each of them keeps its own copy of the lambda, which outlives this
    // constructor.
    const auto choice = [this](const ReportDialog& d) {
        const ReportPeriod p = d.model.period();
        CashierChoice c;
        // Switch off leaves the start open. Switch on with no start in the period falls back to
        // the end day, so a period ending on the 9th becomes the 9th to the 9th.
        c.from = d.model.dates().switchOn ? std::optional<QDate>(p.from.value_or(p.to)) : std::nullopt;
        c.to = p.to;
        // A code left in the hidden look-up box does not count; a clear check box gives an empty
        // code.
        c.cashier = CheckBox2->isChecked() ? cashier->code() : QString();
        c.dockets = CheckBox3->isChecked();
        // The hidden box counts for nothing.
        c.details = c.dockets && CheckBox4->isChecked();
        return c;
    };
    // Returning nothing lets the report go on; returning a text refuses it with that text.
    setPreCheck([choice](const ReportDialog& d) -> std::optional<QString> {
        data::sql::Connection db(d.dataFolder());
        if (cashierEntriesExist(db, d.model.iCoyCode(), choice(d)))
            return std::nullopt;
        return CashierText::NoMatch;
    });
    setReportBuilder([choice](const ReportDialog& d) {
        data::sql::Connection db(d.dataFolder());
        return layOutCashierReport(readCashierReport(db, d.dataFolder(), d.model.iCoyCode(), choice(d)));
    });
}

TSupplierSalesForm::TSupplierSalesForm(QString dataFolder, int iCoyCode, int iCurrPrnt, QWidget* owner)
    : ReportDialog(reportDialog(QStringLiteral("TSupplierSalesForm")), std::move(dataFolder), iCoyCode, iCurrPrnt,
                   owner)
{
    setDateCaptions(QStringLiteral("Sales up to:"), QStringLiteral("Sales from :"));
    // With the start switched on, the first caption turns from a lone limit into the second half
    // of a range.
    if (QCheckBox* from = salesTypeSwitch(*this))
        connect(from, &QCheckBox::toggled, this, [this](bool on) {
            setDateCaptions(on ? QStringLiteral("and up to :") : QStringLiteral("Sales up to:"),
                            QStringLiteral("Sales from :"));
        });
    supplier = addLookup(CodeLookupBox::Kind::Supplier, QStringLiteral("Code :"));
    supplier->addSearch(QStringLiteral("Search by coy. name: "));
    setReportBuilder([this](const ReportDialog& d) {
        data::sql::Connection db(d.dataFolder());
        const ReportPeriod p = d.model.period();
        // The start is passed on as it is, possibly absent, without the fall-back to the end day
        // that the cashier dialog uses.
        return layOutSupplierSales(
            readSupplierSales(db, d.dataFolder(), d.model.iCoyCode(), {p.from, p.to, supplier->code()}));
    });
}

// Every activation reads the company's suppliers again and starts on the
// first of them; a picker returns to the dialog unchanged.
void TSupplierSalesForm::onFirstShown()
{
    supplier->reopen();
}

// Coming back from the preview counts as an activation too, so the supplier chosen for that
// preview does not stay selected.
void TSupplierSalesForm::onPreviewClosed()
{
    supplier->reopen();
}

TCouponSalesForm::TCouponSalesForm(QString dataFolder, int iCoyCode, int iCurrPrnt, QWidget* owner)
    : ReportDialog(reportDialog(QStringLiteral("TCouponSalesForm")), std::move(dataFolder), iCoyCode, iCurrPrnt, owner)
{
    // "Select from date" is offered whatever files the data folder holds.
    setDateCaptions(QStringLiteral("Sales up to:"), QStringLiteral("Sales from :"));
    if (QCheckBox* from = salesTypeSwitch(*this))
        connect(from, &QCheckBox::toggled, this, [this](bool on) {
            setDateCaptions(on ? QStringLiteral("and up to :") : QStringLiteral("Sales up to:"),
                            QStringLiteral("Sales from :"));
        });
    CheckBox2 = addCheck(QStringLiteral("For selected customer."), QStringLiteral("CheckBox2"));
    customerBox = salesTypeGroup(*this, QStringLiteral("  Active customer  "), CodeLookupBox::Kind::Customer,
                                 QStringLiteral("Code :"), customer);
    customer->addSearch(QStringLiteral("Search by last name: "));
    // Showing the group also fills the look-up box through fillCurrent, so this needs a lambda
    // where the cashier dialog connects straight to setVisible. Clearing the tick only hides the
    // group.
    connect(CheckBox2, &QCheckBox::toggled, this, [this](bool on) {
        customerBox->setVisible(on);
        if (on)
            customer->fillCurrent();
    });
    setReportBuilder([this](const ReportDialog& d) {
        data::sql::Connection db(d.dataFolder());
        const ReportPeriod p = d.model.period();
        // The customer counts only while the box is ticked; a code left in the hidden group is
        // replaced by an empty one.
        const QString cliCode = CheckBox2->isChecked() ? customer->code() : QString();
        return layOutCouponReport(readCouponReport(db, d.dataFolder(), d.model.iCoyCode(), {p.from, p.to, cliCode}));
    });
}

// The dialog is local to its branch, so it is destroyed as soon as the modal run ends. False means
// that nothing was opened and the caller may try the name elsewhere.
bool openSalesTypeDialog(const QString& dialogClass, const QString& dataFolder, int iCoyCode, int iCurrPrnt,
                         QWidget* owner)
{
    const auto run = [](ReportDialog& dialog) { platform::dialogs().runModal(dialog); };
    if (dialogClass == QLatin1String("TSaleTypeSumDia")) {
        TSaleTypeSumDia dialog(dataFolder, iCoyCode, iCurrPrnt, owner);
        run(dialog);
    } else if (dialogClass == QLatin1String("TCashierRptDiaForm")) {
        TCashierRptDiaForm dialog(dataFolder, iCoyCode, iCurrPrnt, owner);
        run(dialog);
    } else if (dialogClass == QLatin1String("TSupplierSalesForm")) {
        TSupplierSalesForm dialog(dataFolder, iCoyCode, iCurrPrnt, owner);
        run(dialog);
    } else if (dialogClass == QLatin1String("TCouponSalesForm")) {
        TCouponSalesForm dialog(dataFolder, iCoyCode, iCurrPrnt, owner);
        run(dialog);
    } else {
        return false;
    }
    return true;
}

} // namespace brindle::endofday
