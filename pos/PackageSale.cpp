/*
 * Keeps the component lines of a package and the stock counters of their items in step with the
 * packages on the current docket. A confirmation reads the component rows, asks the cashier
 * through option buttons or a list, and in the list's case writes those same rows. Later changes
 * of quantity go through raiseComponents, which moves a line's packItems and its item's counter by
 * the same units. Each write is noted once it succeeds, so a DataError part way can take back what
 * went before. The writes go to s_.dCurrSlipNo, so the docket must stay current throughout.
 */
#include "pos/PackageSale.h"

#include "data/DataError.h"
#include "data/Table.h"
#include "platform/Clock.h"
#include "pos/CounterSession.h"
#include "pos/LinePosting.h"
#include "pos/OptionButtons.h"
#include "pos/seams/CounterPrompts.h"
#include "pos/seams/SaleDocuments.h"

#include <utility>
#include <vector>

namespace brindle::pos {

// The session, lookup and posting are held by reference and must outlive this object.
PackageSale::PackageSale(CounterSession& session, const ItemLookup& lookup, LinePosting& posting)
    : s_(session), lookup_(lookup), posting_(posting)
{
}

std::vector<stock::SubRow> PackageSale::componentRows(const StockItem& package) const
{
    return lookup_.subRowsOf(package.matCode, package.subGroup, std::nullopt);
}

// Gives component and option lines but not the package's own line, whose packId is empty. An empty
// code would match the lines that belong to no package, so a real one is needed. A DataError
// passes to the caller.
std::vector<DocketLine> PackageSale::FindAllPackageItems(const QString& packageCode) const
{
    std::vector<DocketLine> out;
    const QString code = packageCode.toUpper();
    for (const DocketLine& l : posting_.docketLines(s_.dCurrSlipNo))
        if (l.packId.trimmed() == code)
            out.push_back(l);
    return out;
}

// With option buttons the answer is Confirmed whatever was chosen. Without them, a package with no
// rows, or a refund that is not manual, asks nothing and ends as Declined.
PackageOutcome PackageSale::ConfirmPackageComponents(const StockItem& package, double packages, bool refund,
                                                     bool manual)
{
    const bool options = s_.settings.bUseOptns;
    std::vector<stock::SubRow> rows;
    try {
        rows = componentRows(package);
    } catch (const data::DataError&) {
        rows.clear();
    }
    bool confirmed = false;
    if (!rows.empty() && (options || !refund || manual)) {
        // Given up first because the option dialog claims the display itself; it is taken back
        // below after either kind of dialog.
        s_.releasePoleDisplay();
        if (options) {
            OptionButtons level1(s_, 1);
            level1.sMatCode = package.matCode;
            level1.sDesc = package.matDesc;
            level1.bEpsonDriver = s_.bLineDispOk;
            level1.bRefund = refund;
            level1.FormActivate();
            s_.seams().prompts.showOptions(level1);
            level1.FormClose();
            confirmed = level1.bConfirmed;
        } else {
            PackageListRequest request;
            request.iCoyCode = s_.iCoyCode;
            request.sMatCode = package.matCode;
            request.sDesc = package.matDesc;
            request.sPrintSize = s_.settings.bPrint60 ? QStringLiteral("60") : QStringLiteral("80");
            confirmed = s_.seams().documents.showPackageList(request);
        }
        s_.reclaimPoleDisplay();
    }
    // With option buttons the package line stays: the options chosen are
    // lines of their own.
    if (options)
        return PackageOutcome::Confirmed;
    // The rows the confirmation was asked for are the ones written.
    if (confirmed && changePackageDetails(package, rows, packages, refund))
        return PackageOutcome::Confirmed;
    // Failed means the cashier agreed but the writing did not go through; Declined means nothing
    // was written.
    return confirmed ? PackageOutcome::Failed : PackageOutcome::Declined;
}

namespace {

// What a package's components had written, to take back should a later
// component fail: newest first; a step that fails again leaves its part for
// the cashier's void.
struct ComponentWrites {
    std::vector<std::pair<StockItem, double>> moved;   // item, ITEMSOLD moved by
    std::vector<qint64> appended;                      // component lines added
    std::vector<std::pair<qint64, double>> raised;     // line, PACKITEMS raised by

    // Each step has its own try, so one that fails does not keep the rest from being taken back.
    void takeBack(LinePosting& posting, double slipNo) const
    {
        for (auto it = moved.rbegin(); it != moved.rend(); ++it) {
            try {
                posting.moveCounters(it->first, -it->second);
            } catch (const data::DataError&) {
            }
        }
        for (qint64 tranCount : appended) {
            try {
                posting.deleteLine(slipNo, tranCount);
            } catch (const data::DataError&) {
            }
        }
        for (auto it = raised.rbegin(); it != raised.rend(); ++it) {
            try {
                raisePackItems(posting, slipNo, it->first, -it->second);
            } catch (const data::DataError&) {
            }
        }
    }

    // Adds to what the row holds at the edit instead of setting a total, so the same call with the
    // sign turned undoes it.
    static void raisePackItems(LinePosting& posting, double slipNo, qint64 tranCount, double units)
    {
        posting.editLine(slipNo, tranCount, [units](data::Table& t) {
            t.field(QStringLiteral("PACKITEMS")).setFloat(t.field(QStringLiteral("PACKITEMS")).asFloat() + units);
        });
    }
};

} // namespace

// For a caller without confirmed rows: they are read here, and a failed read returns before
// anything is written.
bool PackageSale::ChangePackageDetails(const StockItem& package, double packages, bool refund)
{
    std::vector<stock::SubRow> rows;
    try {
        rows = componentRows(package);
    } catch (const data::DataError&) {
        return false;
    }
    return changePackageDetails(package, rows, packages, refund);
}

bool PackageSale::changePackageDetails(const StockItem& package, const std::vector<stock::SubRow>& rows,
                                       double packages, bool refund)
{
    const QString code = package.matCode;
    ComponentWrites done;
    const QDate today = platform::appClock().today();
    try {
        // The items are all looked up before the first write, so a failure here leaves nothing to
        // undo. A row whose item is not found gets neither a counter move nor a line.
        std::vector<std::pair<stock::SubRow, StockItem>> found;
        for (const stock::SubRow& r : rows) {
            if (std::optional<StockItem> item = lookup_.componentItem(r.itemCode))
                found.push_back({r, *item});
        }
        // The counters first, each item row re-read under its lock.
        for (const auto& [row, item] : found) {
            // Two units per package and 3 packages move the counter by 6, or by -6 on a refund.
            const double units = row.itemStkd * packages;
            const double sold = refund ? -units : units;
            posting_.moveCounters(item, sold);
            // Noted only after the move succeeded; a move that threw must not be taken back.
            done.moved.push_back({item, sold});
        }
        // New on the docket unless lines of this package are there already.
        const std::vector<DocketLine> docket = posting_.currentLines(s_.dCurrSlipNo);
        const QString packId = code.toUpper();
        // Decided once, before lines are added; judged inside the loop, the first component
        // appended would make the rest look present already.
        bool onDocket = false;
        for (const DocketLine& l : docket)
            onDocket = onDocket || l.packId.trimmed() == packId;
        for (const auto& [row, item] : found) {
            // The units its counters moved by: a refund's give stock back.
            const double units = (refund ? -row.itemStkd : row.itemStkd) * packages;
            if (onDocket) {
                for (const DocketLine& l : docket) {
                    if (l.matCode != row.itemCode || l.packId.trimmed() != packId)
                        continue;
                    ComponentWrites::raisePackItems(posting_, s_.dCurrSlipNo, l.tranCount, units);
                    done.raised.push_back({l.tranCount, units});
                    // One line takes the units; raising a second match as well would count them
                    // twice.
                    break;
                }
                continue;
            }
            DocketLine l;
            l.coyCode = s_.iCoyCode;
            l.slipCoy = docketKey(s_.dCurrSlipNo, s_.iCoyCode);
            l.slipNo = int(s_.dCurrSlipNo);
            l.cliCode = s_.sCliCode;
            l.saleDesc = QLatin1Char('.') + row.itemDesc;
            l.matCode = row.itemCode;
            // noItems holds the units of one package and packItems those of all: 2 per package and
            // 3 packages give 2 and 6. raiseComponents relies on this difference.
            l.noItems = row.itemStkd;
            // The row's price covers all its units: 4 units at 10.00 give 2.50 each. With 0 units
            // the price is taken whole, which avoids the division.
            l.unitPrice = row.itemStkd != 0 ? row.itemPrice / row.itemStkd : row.itemPrice;
            l.saleDate = today;
            l.packId = packId;
            l.packItems = units;
            done.appended.push_back(posting_.appendLine(l).tranCount);
        }
    } catch (const data::DataError&) {
        done.takeBack(posting_, s_.dCurrSlipNo);
        return false;
    }
    return true;
}

// Works from the docket as it stands, so the package's line must be changed first. With 2 units
// per package, 5 packages now and packItems 6, the line is raised by 10 - 6 = 4; a second call
// finds a difference of 0.
bool PackageSale::ChangePackageLevels(const QString& packageCode)
{
    double packages = 0;
    try {
        const QString code = packageCode.toUpper();
        // The empty packId picks out the package's own lines; the same item inside another package
        // carries that package's code.
        for (const DocketLine& l : posting_.docketLines(s_.dCurrSlipNo))
            if (l.packId.trimmed().isEmpty() && l.matCode.toUpper() == code)
                packages += lineStockUnits(l);
    } catch (const data::DataError&) {
        return false;
    }
    return raiseComponents(packageCode,
                           [packages](const DocketLine& l) { return l.noItems * packages - l.packItems; });
}

// Takes 3 packages of 2 units out as -6. The change is relative, so calling it twice takes the
// units out twice.
bool PackageSale::TakeOutPackages(const QString& packageCode, double packageUnits)
{
    return raiseComponents(packageCode, [packageUnits](const DocketLine& l) { return -packageUnits * l.noItems; });
}

// raisedBy returns the units to add to a line, negative to lower it; 0 leaves both line and
// counter alone.
bool PackageSale::raiseComponents(const QString& packageCode, const std::function<double(const DocketLine&)>& raisedBy)
{
    ComponentWrites done;
    try {
        for (const DocketLine& l : FindAllPackageItems(packageCode)) {
            // An option's line (no units per package) stays whatever the
            // number of packages.
            const double units = l.noItems != 0 ? raisedBy(l) : 0;
            if (units == 0)
                continue;
            ComponentWrites::raisePackItems(posting_, s_.dCurrSlipNo, l.tranCount, units);
            done.raised.push_back({l.tranCount, units});
            // When the item is not found, the line keeps its new units and no counter moves.
            if (std::optional<StockItem> item = lookup_.componentItem(l.matCode)) {
                posting_.moveCounters(*item, units);
                done.moved.push_back({*item, units});
            }
        }
    } catch (const data::DataError&) {
        done.takeBack(posting_, s_.dCurrSlipNo);
        return false;
    }
    return true;
}

} // namespace brindle::pos
