/*
 * Holds the table of sales report dialogs and works out each dialog's caption, dates and run guard
 * from its row. A ReportDialogModel points at one row; created(), activated() and previewClosed()
 * ask that row which defaults fall due, and setRange() and setFromDefault() write them into
 * dates_. setSwitch() edits the same dates, and period() turns them into what the report runs
 * over. Call created() and then activated(): a dialog that resets on activation starts with null
 * dates.
 */
#include "endofday/ReportDialogs.h"

#include "platform/Clock.h"
#include "report/ReportPreview.h"

#include <stdexcept>

namespace brindle::endofday {

namespace {

constexpr const char* kStill = "The preview is still active.  Close it.";
constexpr const char* kAlready = "The preview is already active.  Reselect it.";
constexpr DateReset kCreation = DateReset::Creation;
constexpr DateReset kFirst = DateReset::FirstActivation;
constexpr DateReset kEvery = DateReset::EveryActivation;

} // namespace

const std::vector<ReportDialogSpec>& reportDialogs()
{
    using M = ReportMenu;
    using F = FromDateOff;
    // Built once, on the first call, and never changed, so references to its rows stay valid until
    // the program exits. Values are matched to fields by position: the two day counts are
    // neighbours of one type, as are the two DateReset values, so swapping a pair would still
    // compile. The counts 7, 0 give the week up to today, while 0, 30 in TStockReplaceDiaForm
    // gives today to 30 days ahead.
    static const std::vector<ReportDialogSpec> specs = {
        {"TSalesDiaForm", M::Sales, "Cash sales", "Cash sales reports.", "Sales reports for : ", true, "Sales", kStill,
         7, 0, F::From1900, "Use from date", kEvery, kEvery, false, "Exit", false},
        {"TSaleTypeSumDia", M::Sales, "By Payment type", "Cash sales reports.", "Cash sales reports.", false, "Summary",
         kStill, 7, 0, F::OneDay, "Set a date range", kEvery, kEvery, false, "Exit", true},
        {"TLinkedSalesDiaForm", M::Sales, "Linked items - alternate code", "", "Sales reports for : ", true,
         "Alternate code", kAlready, 7, 0, F::From1900, "Use from date", kFirst, kFirst, false, "Exit", false},
        {"TReceiptsDiaForm", M::Sales, "Dockets by period", "", "Dockets report for : ", true, "Receipts",
         "The receipts preview is still active.  Close it.", 7, 0, F::NoSwitch, "", kEvery, kEvery, false, "Exit",
         false},
        {"TSalesMarDiaForm", M::Sales, "Margin analysis", "Sales margin analysis report.", "Sales margins report for : ",
         true, "Sales margin", kStill, 7, 0, F::From1900, "Use from date", kEvery, kEvery, false, "Exit", false},
        {"TSalesStatsDiaForm", M::Sales, "Sales statistics", "", "Sales analysis report for : ", true, "Sale stats",
         kAlready, 30, 0, F::NoSwitch, "", kCreation, kCreation, false, "Exit", false},
        {"TCashierRptDiaForm", M::Sales, "Cashier sales", "", "Cashier sales report.", false, "Cashier sales", kStill,
         7, 0, F::From1900, "Select report from date", kCreation, kEvery, false, "Exit", false},
        {"TCouponSalesForm", M::Sales, "Coupon sales", "", "Coupon sales reports for :  ", true, "Coupons", kAlready,
         30, 0, F::UpTo, "Select from date", kFirst, kFirst, true, "Exit", false},
        {"TSupplierSalesForm", M::Sales, "Sales by supplier", "", "Supplier sales reports for :  ", true,
         "Supplier sales", kStill, 30, 0, F::UpTo, "Select from date", kEvery, kEvery, true, "Exit", false},
        {"TLinesDiaForm", M::Sales, "By stock line", "", "Report sales by stock lines.", false, "Line report",
         "The line report preview is still active.  Close it.", 7, 0, F::NoSwitch, "", kCreation, kCreation, false,
         "Exit", false},
        {"TStockReplaceDiaForm", M::Sales, "Stock expiration", "", "Select the expiry dates for the report.", false,
         "Replace stock", kStill, 0, 30, F::NoSwitch, "", kEvery, kEvery, false, "Close", false},
        {"TLineGrpsDiaForm", M::Sales, "Stock lines and groups", "",
         "Report sales summary for items with lines and groups", false, "Groups", kStill, 7, 0, F::NoSwitch, "",
         kCreation, kCreation, false, "Exit", false},
        {"TStockTurnoverForm", M::Sales, "Sales turn", "", "Stock turnover report for:  ", true, "Turnover", kStill, 30,
         0, F::NoSwitch, "", kEvery, kEvery, false, "Exit", false},
        {"TLibSalesDiaForm", M::Library, "Cash sales", "", "Sales report for : ", true, "Sales", kStill, 7, 0,
         F::From1900, "Use from date", kEvery, kEvery, false, "Exit", false},
        {"TLibLineGrpsDiaForm", M::Library, "Lines and groups", "", "Report sales summary by lines and groups", false,
         "Group", kStill, 7, 0, F::NoSwitch, "", kCreation, kCreation, false, "Exit", false},
        {"TLibSalesStatsDiaForm", M::Library, "Sales statistics", "", "Sales analysis report for : ", true,
         "Sales stats", kStill, 30, 0, F::NoSwitch, "", kCreation, kCreation, false, "Exit", false},
    };
    return specs;
}

const ReportDialogSpec& reportDialog(const QString& dialogClass)
{
    // The match is exact, letter case included.
    for (const ReportDialogSpec& s : reportDialogs())
        if (dialogClass == QLatin1String(s.dialogClass))
            return s;
    throw std::out_of_range("no report dialog " + dialogClass.toStdString());
}

// Only the address of spec is kept, so spec must outlive the model, as the rows of reportDialogs()
// do. The pickers shown are those that suit a switch that starts off.
ReportDialogModel::ReportDialogModel(const ReportDialogSpec& spec, int iCoyCode, int iCurrPrnt)
    : spec_(&spec), iCoyCode_(iCoyCode), iCurrPrnt_(iCurrPrnt)
{
    dates_.fromShown = spec.fromOff == FromDateOff::NoSwitch || spec.fromOff == FromDateOff::OneDay;
    dates_.toShown = spec.fromOff != FromDateOff::OneDay;
}

// created() passes true, false and activated() passes false, true, so EveryActivation falls due at
// activation but not at creation. Its later resets come from previewClosed(), which tests for it
// directly.
bool ReportDialogModel::resetsAt(DateReset when, bool creation, bool first) const
{
    switch (when) {
    case DateReset::Creation: return creation;
    case DateReset::FirstActivation: return first;
    case DateReset::EveryActivation: return !creation;
    }
    return false;
}

void ReportDialogModel::created()
{
    if (resetsAt(spec_->rangeReset, true, false))
        setRange();
    if (resetsAt(spec_->fromReset, true, false))
        setFromDefault();
}

void ReportDialogModel::activated(const QString& busName)
{
    caption_ = QString::fromUtf8(spec_->caption);
    if (spec_->captionWithBusName)
        caption_ += busName;
    // A repeat call refreshes the caption but leaves the dates alone, so the user's choices
    // survive.
    if (shown_)
        return;
    shown_ = true;
    if (resetsAt(spec_->rangeReset, false, true))
        setRange();
    if (resetsAt(spec_->fromReset, false, true))
        setFromDefault();
}

// In TCashierRptDiaForm only the from date is set to EveryActivation: after a preview the to date
// and the switch stay as the user left them, and a from date in use returns to today - 7.
void ReportDialogModel::previewClosed()
{
    if (spec_->rangeReset == DateReset::EveryActivation)
        setRange();
    if (spec_->fromReset == DateReset::EveryActivation)
        setFromDefault();
}

// Sets both dates afresh and turns any switch off, so a setFromDefault() that follows in the same
// event finds it off and returns.
void ReportDialogModel::setRange()
{
    const QDate today = platform::appClock().today();
    dates_.to = today.addDays(spec_->toDays);
    switch (spec_->fromOff) {
    case FromDateOff::NoSwitch:
        dates_.from = today.addDays(-spec_->fromDays);
        break;
    case FromDateOff::OneDay:
        dates_.switchOn = false;
        dates_.from = today;
        dates_.toShown = false;
        break;
    case FromDateOff::From1900:
    case FromDateOff::UpTo:
        dates_.switchOn = false;
        dates_.fromShown = false;
        dates_.from = today.addDays(-spec_->fromDays);
        break;
    }
}

void ReportDialogModel::setFromDefault()
{
    // With the switch off, from is either not read by period() or, for OneDay, is the day
    // reported, which must not move back by fromDays.
    if (spec_->fromOff == FromDateOff::NoSwitch || !dates_.switchOn)
        return;
    const QDate today = platform::appClock().today();
    dates_.from = today.addDays(-spec_->fromDays);
    if (spec_->fromOff == FromDateOff::OneDay)
        dates_.to = today;
}

void ReportDialogModel::setSwitch(bool on)
{
    // Setting the state the switch already has must not touch the dates, or a from date the user
    // picked would be lost.
    if (spec_->fromOff == FromDateOff::NoSwitch || on == dates_.switchOn)
        return;
    dates_.switchOn = on;
    const QDate today = platform::appClock().today();
    if (spec_->fromOff == FromDateOff::OneDay) {
        dates_.toShown = on;
        // For TSaleTypeSumDia, on gives today - 7 to today and off goes back to today alone.
        // Turning it off leaves to as it was, since period() ignores it then.
        dates_.from = on ? today.addDays(-spec_->fromDays) : today;
        if (on)
            dates_.to = today;
        return;
    }
    dates_.fromShown = on;
    if (on)
        dates_.from = today.addDays(-spec_->fromDays);
}

// With to on 10 March and from on 3 March, From1900 gives 3 to 10 March when on and 1 January 1900
// to 10 March when off. UpTo differs only when off, where from is empty, so callers must test it.
ReportPeriod ReportDialogModel::period() const
{
    switch (spec_->fromOff) {
    case FromDateOff::NoSwitch:
        return {dates_.from, dates_.to};
    case FromDateOff::From1900:
        return {dates_.switchOn ? dates_.from : reportEpoch(), dates_.to};
    case FromDateOff::UpTo:
        return {dates_.switchOn ? std::optional<QDate>(dates_.from) : std::nullopt, dates_.to};
    case FromDateOff::OneDay:
        return {dates_.from, dates_.switchOn ? dates_.to : dates_.from};
    }
    return {dates_.from, dates_.to};
}

// Only the title is checked, so dialogs that share one hold each other back: TSalesDiaForm and
// TLibSalesDiaForm are both titled "Sales".
std::optional<QString> ReportDialogModel::previewRefusal() const
{
    if (report::ReportPreview::isActive(reportTitle()))
        return ReportFrameText::PreviewActive;
    return std::nullopt;
}

std::optional<QString> ReportDialogModel::exitRefusal() const
{
    // The same test as previewRefusal(), but the message is the row's own.
    if (report::ReportPreview::isActive(reportTitle()))
        return QString::fromUtf8(spec_->exitMessage);
    return std::nullopt;
}

} // namespace brindle::endofday
