#include "pos/LineCommands.h"

#include "data/DataError.h"
#include "platform/Dialogs.h"
#include "pos/CounterSession.h"
#include "pos/Money.h"
#include "pos/PackageSale.h"
#include "pos/SaleEntry.h"
#include "shell/CashierTables.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace brindle::pos {

namespace {

void refuseCommand(const QString& text, int beeps = 1)
{
    for (int i = 0; i < beeps; ++i)
        platform::dialogs().beep();
    platform::dialogs().showMessage(text);
}

// The option lines chosen with a package's line, of the lines of its
// package (parts): each option touched goes on the docket after the entry
// of its package, so the options of the line's direction (sold, or given
// back) that stand after it and before the package's next line of that
// direction are its own.  A component's line (units per package) is none.
std::vector<DocketLine> optionsChosenWith(const std::vector<DocketLine>& docket, const std::vector<DocketLine>& parts,
                                          const DocketLine& package)
{
    const QString code = package.matCode.toUpper();
    const bool returned = lineIsReturn(package);
    qint64 next = std::numeric_limits<qint64>::max();
    for (const DocketLine& l : docket)
        if (l.packId.trimmed().isEmpty() && l.matCode.toUpper() == code && lineIsReturn(l) == returned
            && l.tranCount > package.tranCount)
            next = std::min(next, l.tranCount);
    std::vector<DocketLine> out;
    for (const DocketLine& l : parts)
        if (l.noItems == 0 && (l.packItems < 0) == returned && l.tranCount > package.tranCount && l.tranCount < next)
            out.push_back(l);
    return out;
}

} // namespace

std::optional<QString> discountRefusal(double discount, double cashierLimit, double itemLimit)
{
    // Compared in cents, so a discount equal to the limit passes.
    const qint64 d = Money::cents(discount);
    if (cashierLimit != 0)
        return d > Money::cents(cashierLimit) ? std::optional(LineCommandText::OverYourLimit + Money::text(cashierLimit))
                                              : std::nullopt;
    if (itemLimit != 0)
        return d > Money::cents(itemLimit) ? std::optional(LineCommandText::OverStockLimit + Money::text(itemLimit))
                                           : std::nullopt;
    return std::nullopt;
}

LineCommands::LineCommands(CounterSession& session) : s_(session)
{
}

SaleEntry& LineCommands::entry()
{
    return s_.entry();
}

bool LineCommands::SaveBtnClick()
{
    if (!s_.takes(entry().bCashOut && !entry().bEditing ? CounterCommand::CashOut : CounterCommand::Accept))
        return false;
    SaleEntry& e = entry();
    if (e.bPayment || e.bCashOut) {
        const QString amount = e.cashEditText.trimmed();
        if (const std::optional<double> a = entryNumber(amount); !amount.isEmpty() && a && *a != 0)
            e.dCharge = *a;
    }
    if (s_.bAllowZero || e.dCharge != 0) {
        // The discount limit is checked by the posting, on the docket as
        // the entry would leave it (SaleEntry::PostEntries).
        if (e.bPayment && !s_.lines().empty()) {
            refuseCommand(LineCommandText::PayOutOnly, 2);
            return false;
        }
        // An entry refused keeps its price breaks: its next quantity is
        // priced by them again.
        const bool ok = e.UpDateEntry();
        if (ok)
            e.bPriceBreaks = false;
        return ok;
    }
    refuseCommand(e.bOverRide ? LineCommandText::EnterQuantity : LineCommandText::NoUnitPrice);
    return false;
}

bool LineCommands::ChangeSale(const DocketLine& line)
{
    SaleEntry& e = entry();
    if (!s_.takes(CounterCommand::ChangeItem) || s_.lines().empty())
        return false;
    if (line.matCode == LineCode::Voucher) {
        refuseCommand(LineCommandText::DocketDiscountNoChange, 2);
        return false;
    }
    if (!line.packId.trimmed().isEmpty()) {
        refuseCommand(LineCommandText::PackageNoChange, 2);
        return false;
    }
    if (lineIsReturn(line) && line.matCode != LineCode::Layby && line.matCode != LineCode::Expense
        && line.cashOut == 0) {
        // Changing a refund line needs the refund's approval.
        if (s_.needsManager() && !s_.authoriseManager(s_.sCashier))
            return false;
        s_.UpdateSecLog(shell::SecLogPurpose::ApprovingItemRefund);
    }
    e.bEditing = true;
    e.bAdding = false;
    e.selectedLine = line;
    e.bIsLayby = line.matCode == LineCode::Layby;
    if (line.matCode == LineCode::Expense) {
        e.bPayment = true;
        e.bCashOut = false;
    }
    // DisplayFields.
    if (line.cashOut != 0) {
        e.bCashOut = true;
        e.dCharge = line.cashOut;
    } else {
        s_.bRefund = lineIsReturn(line);
    }
    if (!line.cliCode.trimmed().isEmpty())
        s_.sCliCode = line.cliCode;
    e.MatCodeEditChange(line.matCode);
    e.noUnitsText = Money::text(std::fabs(line.noItems));
    e.dCharge = line.cashOut != 0 ? line.cashOut : line.netPrice;
    if (line.cashOut != 0)
        e.cashEditText = Money::text(line.cashOut);
    // A cash-out, pay-out or lay-by line is changed in the amount panel.
    e.ChangeFields();
    if (s_.onChanged)
        s_.onChanged();
    return true;
}

VoidOutcome LineCommands::voidItem(const std::optional<DocketLine>& line)
{
    if (!s_.takes(CounterCommand::VoidItem))
        return VoidOutcome::Refused;
    SaleEntry& e = entry();
    const bool manual = e.bOverRide;
    if (manual && !e.bEditing && !e.matCodeText.trimmed().isEmpty()) {
        refuseCommand(LineCommandText::VoidUnaccepted);
        s_.UpdateSecLog(shell::SecLogPurpose::VoidingItem);
        return VoidOutcome::Refused;
    }
    if (!manual && s_.lines().empty()) {
        refuseCommand(LineCommandText::NoItemsToVoid);
        return VoidOutcome::Refused;
    }
    if (!line) {
        refuseCommand(LineCommandText::NoEntriesToVoid, 2);
        return VoidOutcome::Refused;
    }
    // Refund mode is the void's own business (ReverseSale): a refused void
    // leaves the counter as it was.
    const VoidOutcome v = ReverseSale(*line);
    s_.UpdateSecLog(shell::SecLogPurpose::VoidingItem);
    return v;
}

VoidOutcome LineCommands::ReverseSale(const DocketLine& line, bool keepEmptyDocket)
{
    SaleEntry& e = entry();
    if (s_.bReviewing) {
        refuseCommand(LineCommandText::CannotVoidReviewed);
        return VoidOutcome::Refused;
    }
    if (e.bEditing) {
        refuseCommand(LineCommandText::AcceptOrCancelToVoid, 2);
        return VoidOutcome::Refused;
    }
    const double slipNo = s_.dCurrSlipNo;
    std::vector<DocketLine> docket;
    std::optional<StockItem> item;
    std::optional<DocketHeader> header;
    try {
        docket = s_.records().lines(slipNo);
        header = s_.records().header(slipNo);
        if (line.matCode != LineCode::CashOut && !LineCode::standsForNoItem(line.matCode))
            item = e.lookup().byCode(line.matCode);
    } catch (const data::DataError& err) {
        platform::dialogs().error(QString::fromStdString(err.what()));
        return VoidOutcome::Failed;
    }
    if (docket.empty()) {
        refuseCommand(LineCommandText::NoEntriesToVoid, 2);
        return VoidOutcome::Refused;
    }
    const bool isCombo = item && item->isCombo();
    if (!line.packId.trimmed().isEmpty() && !isCombo) {
        refuseCommand(LineCommandText::VoidThePackage, 2);
        return VoidOutcome::Refused;
    }
    std::vector<DocketLine> components;
    bool otherPackageLine = false;
    if (item && item->isPackage()) {
        const QString code = line.matCode.toUpper();
        for (const DocketLine& l : docket) {
            if (l.tranCount == line.tranCount)
                continue;
            if (l.packId.trimmed() == code)
                components.push_back(l);
            else if (l.packId.trimmed().isEmpty() && l.matCode.toUpper() == code)
                otherPackageLine = true;
        }
    }
    // The package sold (or returned) on another line too: its components
    // stay for that line and lose only this line's share, before the line
    // goes; the share put back should the line's void fail.
    const bool shareOut = otherPackageLine && !components.empty();
    // A docket that holds a payment keeps what its payment paid for: the
    // void is decided on the docket as it would be after it, priced again
    // without the line and the options that go with it.
    if (header && Money::cents(header->tendered) != 0) {
        const std::vector<DocketLine> goingWith = shareOut ? optionsChosenWith(docket, components, line) : components;
        std::vector<DocketLine> after;
        for (const DocketLine& l : docket) {
            const bool goes = l.tranCount == line.tranCount
                              || std::any_of(goingWith.begin(), goingWith.end(),
                                             [&](const DocketLine& g) { return g.tranCount == l.tranCount; });
            if (!goes)
                after.push_back(l);
        }
        try {
            after = e.pricedAsTheyWouldBe(std::move(after));
        } catch (const data::DataError& err) {
            platform::dialogs().error(QString::fromStdString(err.what()));
            return VoidOutcome::Failed;
        }
        if (const std::optional<QString> refusal = voidRefusal(*header, after, line)) {
            refuseCommand(*refusal, 2);
            return VoidOutcome::Refused;
        }
    }
    const double packageUnits = lineStockUnits(line);
    if (shareOut && !e.packages().TakeOutPackages(line.matCode, packageUnits)) {
        refuseCommand(LineCommandText::StockNotUpdated, 2);
        return VoidOutcome::Failed;
    }
    // The options chosen with this line go with it all the same.
    if (shareOut)
        components = optionsChosenWith(docket, components, line);
    if (line.matCode == LineCode::Expense) {
        e.bPayment = true;
        e.dPayment = line.cashOut;
    } else if (lineIsReturn(line)) {
        s_.bRefund = true;
        e.bPayment = false;
        s_.dCashOut = 0;
    }
    const bool cashOut = line.matCode == LineCode::CashOut;
    e.selectedLine = line;
    // The package line goes last but one: a docket its void empties keeps
    // its header while the components are still to go.
    const bool ok = e.voidSelectedLine(keepEmptyDocket || !components.empty());
    s_.bRefund = false;
    if (!ok && shareOut)
        e.packages().TakeOutPackages(line.matCode, -packageUnits);
    if (!ok) {
        s_.RefreshDueAmount();
        refuseCommand(LineCommandText::StockNotUpdated, 2);
        return VoidOutcome::Failed;
    }
    ReversePackageItems(components, keepEmptyDocket);
    e.bIsCombo = false;
    if (cashOut)
        e.InitFields();
    return VoidOutcome::Voided;
}

void LineCommands::ReversePackageItems(const std::vector<DocketLine>& components, bool keepEmptyDocket)
{
    SaleEntry& e = entry();
    for (size_t i = 0; i < components.size(); ++i) {
        e.selectedLine = components[i];
        const bool last = i + 1 == components.size();
        if (!e.voidSelectedLine(keepEmptyDocket || !last))
            s_.RefreshDueAmount();
        e.dCharge = e.dGSTAmt = 0;
        e.bPayment = false;
        e.dPayment = 0;
    }
}

} // namespace brindle::pos
