#include "pos/LinePosting.h"

#include "data/DataError.h"
#include "data/Table.h"
#include "pos/CounterCommands.h"
#include "pos/KeptColumns.h"
#include "pos/Refunds.h"

#include <QLocale>

#include <algorithm>
#include <cmath>

namespace brindle::pos {

using data::Table;

QString longTimeText(const QTime& time)
{
    const QLocale system = QLocale::system();
    QString format = system.timeFormat(QLocale::LongFormat);
    format.remove(QLatin1Char('t'));
    format = format.trimmed();
    // Every line of an entry, and the entries of a busy minute, are stamped
    // in the same second: the last text made is kept for the second and the
    // format it was made with, unless the format shows parts of a second.
    struct Last {
        QString format;
        int second = -1;
        QString text;
    };
    thread_local Last last;
    if (!time.isValid() || format.contains(QLatin1Char('z')))
        return system.toString(time, format);
    const int second = time.msecsSinceStartOfDay() / 1000;
    if (last.second != second || last.format != format)
        last = Last{format, second, system.toString(time, format)};
    return last.text;
}

LinePosting::LinePosting(SaleRecords& records, const ItemLookup& lookup)
    : records_(records), lookup_(lookup), tables_(records.dataFolder()), facts_(lookup)
{
}

namespace {

const DocketLine* firstWithCode(const std::vector<DocketLine>& lines, const QString& code)
{
    for (const DocketLine& l : lines)
        if (l.matCode == code)
            return &l;
    return nullptr;
}

// The lines an added entry may join: a sale joins sale lines, a refund
// refund lines (returns at 0.00 included), so that a line's quantity and
// amount keep telling one direction (lineStockUnits): a refund of an item
// sold on the docket is a line of its own, priced by the docket's pricing
// (pos/DocketPricing.h).  A line of a negative count keyed in sale mode, a
// line with a discount of its own (its discount is for its units) and a
// package's component take no further entry; nor does a line keyed with
// another exemption than the entry's (a line is exempt or not as a whole),
// or at another price: another price of the day (a special or sale that
// started or ended since), another typed price, or another list price (the
// back office changed the item's since).  A line holds its units at one
// price; units keyed at another are a line of their own.
// The line's TAXEXEMPT for the entry: 1 keyed tax exempt (charged less its
// GST), 2 exempt by a touch button (a plain item charged in full).
int entryExemption(const PostingRequest& r)
{
    return !r.taxExempt ? 0 : r.path == PostingPath::Button ? 2 : 1;
}

bool keptAtTheEntrysPrice(const DocketLine& l, const PostingRequest& r, const QString& entryRow)
{
    const bool typed = l.priceTyped != 0;
    return Money::cents(l.dayPrice) == Money::cents(r.dayPrice) && Money::cents(l.salePerc) == Money::cents(r.salePercent)
           && typed == r.typedPrice.has_value() && (!typed || Money::cents(l.typedPrice) == Money::cents(*r.typedPrice))
           && (l.listPrice == 0 || Money::cents(l.listPrice) == Money::cents(r.item.matPrice))
           && l.priceRow.trimmed() == entryRow;
}

// entryRow: the set or break prices the entry was charged from (priceRowText).
std::vector<const DocketLine*> linesEntryMayJoin(const std::vector<DocketLine>& lines, const PostingRequest& r,
                                                 const QString& entryRow)
{
    std::vector<const DocketLine*> out;
    for (const DocketLine& l : lines) {
        if (!l.packId.trimmed().isEmpty() || l.discount != 0)
            continue;
        if (!l.discKind.trimmed().isEmpty()
            && (l.taxExempt != entryExemption(r) || !keptAtTheEntrysPrice(l, r, entryRow)))
            continue;
        const bool refundLine = l.netPrice < 0 ? l.noItems >= 0 : l.noItems < 0;
        if (r.refund ? refundLine : !lineIsReturn(l))
            out.push_back(&l);
    }
    return out;
}

const DocketLine* lineNumbered(const std::vector<DocketLine>& lines, qint64 tranCount)
{
    for (const DocketLine& l : lines)
        if (l.tranCount == tranCount)
            return &l;
    return nullptr;
}

// The line a further entry of a combo component joins: the last line of the
// item it may join (its direction and exemption), never the item's first line
// on the docket, which holds the units sold at the deal's price.
const DocketLine* lastComboLineToJoin(const std::vector<DocketLine>& lines,
                                      const std::vector<const DocketLine*>& joinable, const QString& code)
{
    const DocketLine* first = firstWithCode(lines, code);
    for (auto l = joinable.rbegin(); l != joinable.rend(); ++l)
        if ((*l)->matCode == code && (!first || (*l)->tranCount != first->tranCount))
            return lineNumbered(lines, (*l)->tranCount);
    return nullptr;
}

// A package's options are its lines by their place: those of its direction
// after its line and before its next line of that direction (the void of a
// package line takes them).  An entry of a package joins its line only when
// no later line of the package stands in the entry's direction, so that the
// options chosen with the entry stand where they go with that line.
bool laterPackageLine(const std::vector<DocketLine>& lines, const DocketLine& joined, bool refund)
{
    return std::any_of(lines.begin(), lines.end(), [&](const DocketLine& l) {
        return l.packId.trimmed().isEmpty() && l.matCode == joined.matCode && lineIsReturn(l) == refund
               && l.tranCount > joined.tranCount;
    });
}

// Puts t on the docket's line with the TRANCOUNT.
bool seekLine(Table& t, const QString& slipCoy, qint64 tranCount)
{
    if (!t.seek({slipCoy}))
        return false;
    thread_local KeptColumn slipColumn("SLIPCOY");
    thread_local KeptColumn numberColumn("TRANCOUNT");
    const data::Field slip = t.field(slipColumn.in(t));
    const data::Field number = t.field(numberColumn.in(t));
    for (; !t.eof() && slip.asString() == slipCoy; t.next())
        if (number.asInteger() == tranCount)
            return true;
    return false;
}

// Puts t on record rec when that is a live row whose field holds key (a row
// found by the key before, asked for again: its place in the file stays
// while the table is open shared), else seeks the key in t's order, as the
// row would be found without it; false when no row has the key.
bool rowOfKey(Table& t, uint32_t rec, const QString& field, const QString& key)
{
    if (rec != 0 && rec <= t.recordCount()) {
        t.goTo(rec);
        if (!t.isDeleted() && t.field(field).asString() == key)
            return true;
    }
    return t.seek({key});
}

QString failureText(const std::exception& e)
{
    return QString::fromStdString(e.what());
}

// What the entry was priced from, written to its line for the pricing.  A
// discount given to a line ("Item disc") changes only the discount; an entry
// joins only a line of its own price (linesEntryMayJoin); "Change item" keys
// the line again, at the price of the day the lookup gives it now, as it
// does for a plain line's charge, whatever kind of line it is.
void keepEntry(const PostingRequest& r, const DocketLine* before, DocketLine& line, const QString& entryRow)
{
    const bool entered = before && !before->discKind.trimmed().isEmpty();
    const bool sameItem =
        entered && before->matCode.trimmed().compare(line.matCode.trimmed(), Qt::CaseInsensitive) == 0;
    if (r.itemDisc > 0) {
        // A further discount works from what the line charged with those
        // given before it, which the line keeps in order.
        if (sameItem && before->discount != 0) {
            line.discPrior = lineDiscountsText(lineDiscountsOf(*before));
            if (line.discPrior.size() > kLineDiscountsWidth)
                throw data::DataError("The line has all the discounts it can keep.");
        }
        line.discKind = r.dollDisc ? LineDiscountKind::Dollar : LineDiscountKind::Percent;
    } else if (line.discount != 0 && !entered) {
        line.discKind = lineDiscountOf(line).percent ? LineDiscountKind::Percent : LineDiscountKind::Dollar;
    } else if (line.discKind.trimmed().isEmpty()) {
        line.discKind = LineDiscountKind::Percent;
    }
    if (sameItem && (r.perDisc || r.dollDisc))
        return;
    line.dayPrice = r.dayPrice;
    line.salePerc = r.salePercent;
    line.priceTyped = r.typedPrice ? 1 : 0;
    line.typedPrice = r.typedPrice.value_or(0);
    line.taxExempt = entryExemption(r);
    line.listPrice = r.item.matPrice;
    line.priceRow = entryRow;
}

// Whether the row carries no entry where its pricing reads one (DISCKIND
// empty): an item's line an older build or another program wrote, or such
// a docket discount.  Lines of no item, "MISC" lines, package components
// and options stand as written and need none.
bool carriesNoEntry(const DocketLine& l)
{
    if (!QStringView(l.discKind).trimmed().isEmpty())
        return false;
    if (l.matCode == LineCode::Voucher)
        return true;
    return !LineCode::standsForNoItem(l.matCode) && l.matCode != LineCode::Misc
           && QStringView(l.packId).trimmed().isEmpty();
}

// What was entered for a row that kept no entry, read from what it holds,
// so that every command works on it as on a row this build wrote: its
// units; the unit price they were charged (its amount with its own
// discount and exemption taken off again), kept as its price of the day;
// its discount's kind (dollars when its text says so, else a percentage);
// its exemption (an item that carries GST charged none); and its item's set
// or break prices as they stand when the row is first read (what it was
// charged at is not told): a set member's unit price is what its amount
// charged the units outside whole sets (outsideSets, the set's units over
// its sale lines, the last carrying the rest), or, with none outside, the
// unit price its row shows (UNITPRICE, the item's list price at entry); a
// break line's special is the share its amount is below the break price of
// the units the item's sale lines hold (itemUnits).  A docket discount
// takes its kind and value from its text.  False when the row says nothing
// that can be read (a docket discount whose text does not read): it stands
// as written.
bool readEntryOf(DocketLine& row, const ItemFacts& f, const GstRule& gst, double itemUnits, double outsideSets)
{
    if (row.matCode == LineCode::Voucher) {
        const std::optional<std::pair<DiscountKind, double>> v = voucherOfText(row.saleDesc);
        if (!v)
            return false;
        row.discKind = discKindOf(v->first);
        row.discount = v->second;
        row.taxExempt = 0;
        return true;
    }
    const LineDiscount own = lineDiscountOf(row);
    row.discKind = own.percent ? LineDiscountKind::Percent : LineDiscountKind::Dollar;
    row.discPrior.clear();
    const bool carriesGst = !(f.group && f.group->withoutGst());
    const bool exempt = carriesGst && gst.content(100) != 0 && row.gstAmt == 0 && row.netPrice != 0;
    row.taxExempt = exempt ? 1 : 0;
    double amount = std::fabs(row.netPrice);
    if (exempt)
        amount = amount * (100 + gst.percent) / 100;
    // A discount of the whole amount tells no price: the item's is taken.
    const bool told = !(own.percent && own.value >= 100);
    if (own.value != 0 && own.percent)
        amount = told ? amount * 100 / (100 - own.value) : 0;
    else if (own.value != 0)
        amount += own.value;
    const double units = std::fabs(row.noItems);
    double unit = units != 0 ? amount / units : amount;
    // Prices are keyed to the cent: the cent the amount was worked from,
    // when it gives the amount again.
    const double cent = Money::dollars(Money::cents(unit));
    double again = applyLineDiscounts((units != 0 ? units : 1) * cent, lineDiscountsOf(row));
    if (exempt)
        again -= gst.content(again);
    if (Money::cents(again) == Money::cents(std::fabs(row.netPrice)))
        unit = cent;
    const std::optional<stock::PriceTableRow>& priceRow = f.row;
    const bool set = priceRow && priceRow->setMember() && priceRow->setUnits() >= 1;
    if (set && told && outsideSets > 0)
        unit = Money::dollars(Money::cents((amount - (units - outsideSets) * priceRow->setUnitPrice()) / outsideSets));
    else if ((set || !told) && f.item)
        unit = row.discount == 0 && row.unitPrice > 0 ? row.unitPrice : f.item->matPrice;
    row.salePerc = 0;
    if (priceRow && priceRow->priceBreaks() && f.item && units != 0) {
        const double rate = GetJCUnitRate(GetPriceBreaks(*priceRow), itemUnits, f.item->matPrice);
        const double share = rate > 0 ? std::round(10000 * (1 - amount / (units * rate))) / 100 : 0;
        row.salePerc = share > 0 && share < 100 ? share : 0;
    }
    row.dayPrice = unit;
    row.priceTyped = 0;
    row.typedPrice = 0;
    row.listPrice = 0;
    row.priceRow = priceRowText(priceRow);
    return true;
}

void takeEntry(DocketLine& l, const DocketLine& row)
{
    l.discKind = row.discKind;
    l.discount = row.discount;
    l.discPrior = row.discPrior;
    l.taxExempt = row.taxExempt;
    l.dayPrice = row.dayPrice;
    l.salePerc = row.salePerc;
    l.typedPrice = row.typedPrice;
    l.priceTyped = row.priceTyped;
    l.listPrice = row.listPrice;
    l.priceRow = row.priceRow;
}

} // namespace

Table& LinePosting::keptTable(Table*& at, const QString& name, const QString& tag)
{
    if (!at) {
        at = &tables_.get(name, tag);
        return *at;
    }
    // As tables_ hands a kept table out again: an edit a failure left
    // pending is dropped.
    at->cancel();
    return *at;
}

Table& LinePosting::lineTable()
{
    return keptTable(lineTable_, kDocketLineTable, QStringLiteral("SLIPCOY"));
}

Table& LinePosting::headerTable()
{
    return keptTable(headerTable_, kDocketHeaderTable, QStringLiteral("SLIPCOY"));
}

Table& LinePosting::itemTable()
{
    return keptTable(itemTable_, kItemTable, QStringLiteral("MATCODECOY"));
}

std::vector<DocketLine> LinePosting::docketLines(const QString& slipCoy)
{
    std::vector<DocketLine> out;
    Table& t = lineTable();
    // Only what the choice of the row and the package steps read; a row
    // that is changed is read whole when it is locked.
    thread_local std::vector<int> kept;
    const CheckedInTurn at{t, kept};
    const int code = at("MATCODE");
    const int net = at("NETPRICE");
    const int gst = at("GSTAMT");
    const int units = at("NOITEMS");
    const int number = at("TRANCOUNT");
    const int packId = at("PACKID");
    const int packItems = at("PACKITEMS");
    const int group = at("prngrp");
    const int discount = at("DISCOUNT");
    const int discKind = at("DISCKIND");
    const int exempt = at("TAXEXEMPT");
    // The price an entry joins a line at (linesEntryMayJoin).
    const int dayPrice = at("DAYPRICE");
    const int salePerc = at("SALEPERC");
    const int typedPrice = at("TYPEDPRICE");
    const int priceTyped = at("PRICETYPED");
    const int listPrice = at("LISTPRICE");
    const int priceRow = at("PRICEROW");
    bool older = false;
    t.forEachEqual(QStringLiteral("SLIPCOY"), slipCoy, [&](const Table& row) {
        DocketLine& l = out.emplace_back();
        l.slipCoy = slipCoy;
        l.matCode = row.field(code).asString();
        l.netPrice = row.field(net).asFloat();
        l.gstAmt = row.field(gst).asFloat();
        l.noItems = row.field(units).asFloat();
        l.tranCount = number >= 0 ? row.field(number).asInteger() : 0;
        if (packId >= 0)
            l.packId = row.field(packId).asString();
        if (packItems >= 0)
            l.packItems = row.field(packItems).asFloat();
        if (group >= 0)
            l.prnGrp = row.field(group).asString();
        if (discount >= 0)
            l.discount = row.field(discount).asFloat();
        if (discKind >= 0)
            l.discKind = row.field(discKind).asString();
        if (exempt >= 0)
            l.taxExempt = int(row.field(exempt).asInteger());
        if (dayPrice >= 0 && salePerc >= 0 && typedPrice >= 0 && priceTyped >= 0) {
            l.dayPrice = row.field(dayPrice).asFloat();
            l.salePerc = row.field(salePerc).asFloat();
            l.typedPrice = row.field(typedPrice).asFloat();
            l.priceTyped = int(row.field(priceTyped).asInteger());
        }
        if (listPrice >= 0)
            l.listPrice = row.field(listPrice).asFloat();
        if (priceRow >= 0)
            l.priceRow = row.field(priceRow).asString();
        older = older || carriesNoEntry(l);
    });
    if (older)
        enterOlderRows(slipCoy, out);
    return out;
}

// The columns a line keeps its entry in (DocketLine, pos/SaleRecords.h).
const char* const kEntryColumns[] = {"DAYPRICE", "SALEPERC",  "TYPEDPRICE", "PRICETYPED", "DISCKIND",
                                     "TAXEXEMPT", "DISCPRIOR", "LISTPRICE",  "PRICEROW"};

void LinePosting::checkEntryColumns()
{
    Table& t = lineTable();
    QStringList missing;
    for (const char* name : kEntryColumns)
        if (t.fieldIndex(QLatin1String(name)) < 0)
            missing << QLatin1String(name);
    if (!missing.isEmpty())
        throw data::DataError(entryColumnsMissing(missing).toStdString());
}

QString entryColumnsMissing(const QStringList& columns)
{
    return kDocketLineTable + QStringLiteral(" has no column ") + columns.join(QStringLiteral(", "))
        + QStringLiteral(
              ": the upgrade at start could not add the columns a docket line keeps what was entered in, so no "
              "line can be priced as it was entered and no docket is rung up on this lane.  Start the program "
              "again once the table can be upgraded.");
}

void LinePosting::enterOlderRows(const QString& slipCoy, std::vector<DocketLine>& lines)
{
    facts_.useDocket(slipCoy.section(QLatin1Char('-'), 0, 0).toDouble());
    Table& t = lineTable();
    for (DocketLine& l : lines) {
        if (!carriesNoEntry(l) || l.tranCount == 0)
            continue;
        // The units the item's sale lines hold, for a break line's special.
        double itemUnits = 0;
        for (const DocketLine& o : lines)
            if (o.matCode == l.matCode && QStringView(o.packId).trimmed().isEmpty() && !lineIsReturn(o))
                itemUnits += std::fabs(o.noItems);
        const ItemFacts& f = facts_.of(l.matCode);
        // A set member's units outside whole sets: the set's units over its
        // sale lines, the rest carried by the last.
        double outsideSets = 0;
        if (f.row && f.row->setMember() && f.row->setUnits() >= 1 && !lineIsReturn(l)) {
            std::vector<const DocketLine*> members;
            double total = 0;
            for (const DocketLine& o : lines) {
                if (!QStringView(o.packId).trimmed().isEmpty() || lineIsReturn(o) || LineCode::standsForNoItem(o.matCode)
                    || o.matCode == LineCode::Misc)
                    continue;
                const ItemFacts& g = facts_.of(o.matCode);
                if (g.row && g.row->setMember() && g.row->setNumber() == f.row->setNumber()) {
                    members.push_back(&o);
                    total += std::fabs(o.noItems);
                }
            }
            double rest = std::fmod(total, double(f.row->setUnits()));
            for (auto m = members.rbegin(); m != members.rend(); ++m) {
                const double n = std::min(std::fabs((*m)->noItems), rest);
                rest -= n;
                if (*m == &l) {
                    outsideSets = n;
                    break;
                }
            }
        }
        if (!seekLine(t, slipCoy, l.tranCount))
            continue;
        t.editRow([&](Table& row) {
            DocketLine whole = readDocketLine(row);
            if (carriesNoEntry(whole)) {
                if (!readEntryOf(whole, f, gst_, itemUnits, outsideSets))
                    return;
                writeDocketLine(row, whole);
            }
            takeEntry(l, whole);
        });
    }
}

std::vector<DocketLine> LinePosting::currentLines(double slipNo)
{
    const std::optional<LineTableStamp> now = records_.lineTableStamp();
    if (kept_ && now && kept_->slipNo == slipNo && now->standsAs(kept_->stamp)) {
        // With room for the line the entry is about to add (linesAfter).
        std::vector<DocketLine> lines;
        lines.reserve(kept_->lines.size() + 1);
        lines.assign(kept_->lines.begin(), kept_->lines.end());
        return lines;
    }
    kept_.reset();
    // The stamp before the lines: a change made while they are read shows
    // at the next look.  Kept only when any write since would move the
    // file's times (another program's write moves nothing else).
    std::vector<DocketLine> lines = records_.lines(slipNo);
    if (std::any_of(lines.begin(), lines.end(), carriesNoEntry)) {
        // Written as entered now: the table moved since the stamp.
        enterOlderRows(docketKey(slipNo, records_.coyCode()), lines);
        return lines;
    }
    if (now && now->vouched)
        kept_ = KeptLines{slipNo, lines, *now};
    return lines;
}

void LinePosting::keptLinesWritten(double slipNo, uint32_t marks, uint32_t appends,
                                   const std::function<bool(std::vector<DocketLine>&)>& place)
{
    if (!kept_)
        return;
    const std::optional<LineTableStamp> now = records_.lineTableStamp();
    if (kept_->slipNo != slipNo || !now || now->mark != kept_->stamp.mark + marks
        || now->count != kept_->stamp.count + appends || !now->vouched
        || !records_.lineTableMovedByLanesAlone(kept_->stamp, *now) || !place(kept_->lines)) {
        kept_.reset();
        return;
    }
    kept_->stamp = *now;
}

qint64 LinePosting::FindComboEntry(const std::vector<DocketLine>& lines, const QString& code, bool& onDocket)
{
    int count = 0;
    qint64 result = 0;
    for (const DocketLine& l : lines) {
        if (l.matCode != code)
            continue;
        if (++count >= 2)
            result = l.tranCount;
    }
    onDocket = count > 0;
    return result;
}

ComboStep LinePosting::comboStep(const StockItem& item, const std::vector<DocketLine>& lines) const
{
    ComboStep step;
    // A deal's own item, and a "COMBO" item of no deal, sell at their price.
    const std::optional<QString> deal = lookup_.comboDealOf(item.matCode);
    if (!deal)
        return step;
    bool onDocket = false;
    step.tranCnt = FindComboEntry(lines, item.matCode, onDocket);
    if (onDocket)
        return step;
    for (const ComboComponent& c : lookup_.comboComponents(*deal)) {
        if (c.itemCode == item.matCode) {
            step.atComboPrice = true;
            step.price = c.itemBuy;
            step.units = c.itemStkd;
            break;
        }
    }
    return step;
}

KeyedText LinePosting::keyedText(const PostingRequest& r, bool atComboPrice,
                                 const std::optional<QString>& existingText)
{
    const QString& d = r.item.matDesc;
    const bool details = r.hasDetails;
    const bool chosenPieces = details && r.clSh && !r.itemsDesc.isEmpty();
    const QString combo = d + PostingText::ComboSuffix;
    if (r.refund) {
        const bool hasText = existingText && !existingText->isEmpty();
        return {hasText ? *existingText : PostingText::ReturnOf + d, QString()};
    }
    if (r.saleOn) {
        if (chosenPieces)
            return {r.itemsDesc + PostingText::PromotionSuffix, PostingText::SalePrice};
        if (atComboPrice)
            return {combo, combo};
        if (details)
            return {d + PostingText::PromotionSuffix, PostingText::SalePrice};
        return {d + PostingText::PromotionSuffix + QLatin1Char('.'), PostingText::SalePrice};
    }
    if (chosenPieces)
        return {r.itemsDesc, r.itemsDesc};
    if (atComboPrice)
        return {combo, combo};
    if (details)
        return {d, d};
    if (existingText) {
        if (r.itemDisc != 0 && r.perDisc)
            return {d + PostingText::DiscountOf + QString::number(r.itemDisc, 'f', 2) + QLatin1Char('%'), d};
        if (r.itemDisc != 0)
            return {d + PostingText::DiscountOf + QLatin1Char('$') + QString::number(r.itemDisc, 'f', 2), d};
        if (existingText->size() == d.size())
            return {d, d};
        return {*existingText, d};
    }
    return {d, d};
}

QString LinePosting::buttonText(const PostingRequest& r, bool atComboPrice, const std::optional<QString>& existingText)
{
    if (r.refund) {
        const bool hasText = existingText && !existingText->isEmpty();
        return hasText ? r.item.matDesc : PostingText::ReturnOf + r.item.matDesc;
    }
    if (!r.miscDesc.isEmpty())
        return r.miscDesc;
    if (atComboPrice)
        return r.desc + PostingText::ComboSuffix;
    if (r.saleOn || r.storeSaleOn)
        return r.desc + QStringLiteral(".") + PostingText::PromotionSuffix + QLatin1Char('.');
    return r.desc;
}

double LinePosting::moveCounters(const StockItem& item, double soldDelta)
{
    if (!item.isStock() || soldDelta == 0)
        return 0;
    Table& t = itemTable();
    // The row is read under its lock, so the counters move from what other
    // lanes last posted.
    thread_local KeptColumn soldColumn("ITEMSOLD");
    thread_local KeptColumn unitsColumn("NOITEMS");
    thread_local KeptColumn keyColumn("MATCODECOY");
    const auto move = [&](data::Table&) {
        data::Field sold = t.field(soldColumn.in(t));
        data::Field units = t.field(unitsColumn.in(t));
        sold.setFloat(sold.asFloat() + soldDelta);
        units.setFloat(units.asFloat() - soldDelta);
    };
    // The row the look-up found the item on, when it still holds the item:
    // read once, under the lock.
    if (item.recNo != 0 && item.recNo <= t.recordCount() && t.editAt(item.recNo)) {
        if (t.field(keyColumn.in(t)).asString() == item.matCodeCoy) {
            try {
                move(t);
                t.post();
            } catch (...) {
                t.cancel();
                throw;
            }
            return soldDelta;
        }
        t.cancel();
    }
    // Else the row that holds the item now, as it would be found without it.
    if (!t.seek({item.matCodeCoy}))
        throw data::DataError("The item " + item.matCode.toStdString() + " is no longer in the item table.");
    t.editRow(move);
    return soldDelta;
}

void LinePosting::moveHeader(double slipNo, double netDelta, double gstDelta, double* netAfter,
                             const QString& cliCode, std::optional<double> cashOut, double* gstAfter)
{
    Table& t = headerTable();
    const QString key = docketKey(slipNo, records_.coyCode());
    // The row the docket's header was found on before, when it still holds it.
    const uint32_t known = headerRow_.first == key ? headerRow_.second : 0;
    if (!rowOfKey(t, known, QStringLiteral("SLIPCOY"), key))
        throw data::DataError("The docket " + key.toStdString() + " has no header row.");
    headerRow_ = {key, t.recNo()};
    t.edit();
    try {
        thread_local KeptColumn netColumn("NETAMT");
        thread_local KeptColumn gstColumn("GSTAMT");
        thread_local KeptColumn cliColumn("CLICODE");
        thread_local KeptColumn cashOutColumn("CASHOUT");
        data::Field netField = t.field(netColumn.in(t));
        data::Field gstField = t.field(gstColumn.in(t));
        const double net = netField.asFloat() + netDelta;
        const double gst = gstField.asFloat() + gstDelta;
        netField.setFloat(net);
        gstField.setFloat(gst);
        if (!cliCode.isEmpty()) {
            data::Field cli = t.field(cliColumn.in(t));
            if (cli.asString().isEmpty())
                cli.setString(cliCode);
        }
        if (cashOut)
            t.field(cashOutColumn.in(t)).setFloat(*cashOut);
        t.post();
        if (netAfter)
            *netAfter = net;
        if (gstAfter)
            *gstAfter = gstField.asFloat();
    } catch (...) {
        t.cancel();
        throw;
    }
}

bool LinePosting::rowOfEntry(const PostingRequest& r, const std::vector<DocketLine>& lines, const ComboStep& combo,
                             const QString& entryRow, const DocketLine*& joins)
{
    joins = nullptr;
    const QString code = r.item.matCode;
    const bool button = r.path == PostingPath::Button;
    if (r.editing && r.changeTranCount != 0) {
        joins = lineNumbered(lines, r.changeTranCount);
        return joins != nullptr;
    }
    const std::vector<const DocketLine*> joinable = linesEntryMayJoin(lines, r, entryRow);
    if (button ? code != LineCode::Misc : !r.hasDetails) {
        const auto firstJoinable = std::find_if(joinable.begin(), joinable.end(),
                                                [&](const DocketLine* l) { return l->matCode == code; });
        if (const DocketLine* first = firstJoinable != joinable.end() ? *firstJoinable : nullptr) {
            if (combo.atComboPrice)
                joins = nullptr;
            else if (r.item.isPackage() && laterPackageLine(lines, *first, r.refund))
                joins = nullptr;
            else if (!r.item.isCombo())
                joins = lineNumbered(lines, first->tranCount);
            else if (combo.tranCnt != 0)
                joins = lastComboLineToJoin(lines, joinable, code);
        }
    }
    return true;
}

KeyedText LinePosting::composeEntryLine(const PostingRequest& r, const ComboStep& combo, const QString& entryRow,
                                        const DocketLine* joined, DocketLine& line, double& charge)
{
    const bool button = r.path == PostingPath::Button;
    const bool discounting = r.perDisc || r.dollDisc;
    const bool atCombo = combo.atComboPrice;
    const double comboAmount = combo.price * combo.units;
    double gst = atCombo ? r.gstRule.content(comboAmount) : r.gst;
    charge = r.charge;
    const DocketLine before = joined ? *joined : DocketLine{};
    LineCase lineCase{r.path, r.refund, r.manual, r.taxExempt, r.gstOff, atCombo, false, false};
    if (joined) {
        lineCase.added = true;
        lineCase.changing = !button && (r.editing || discounting);
    }
    // A change of a line's quantity keeps the discount the line was
    // given ("Item disc"): it is part of what was entered.
    if (lineCase.changing && !discounting && before.discount != 0) {
        const double kept = applyLineDiscounts(std::fabs(charge), lineDiscountsOf(before));
        charge = charge < 0 ? -kept : kept;
        gst = r.gstRule.content(kept);
    }
    LineAmounts amounts{charge, gst, r.quantity, comboAmount, combo.units,
                        before.netPrice, before.gstAmt, std::fabs(before.noItems)};
    const LineValues v = lineValues(lineCase, amounts);
    const std::optional<QString> existing = joined ? std::optional<QString>(before.saleDesc) : std::nullopt;
    const KeyedText text = button ? KeyedText{buttonText(r, atCombo, existing), r.desc}
                                  : keyedText(r, atCombo, existing);
    line.linkCode = r.noPrint ? OrderCode::Never : r.isOrder ? OrderCode::Kitchen : QString();
    line.matCode = r.item.matCode;
    if (!r.lineRecpt.isEmpty())
        line.lineRecpt = r.lineRecpt;
    line.saleDesc = text.saleDesc;
    line.netPrice = v.netPrice;
    if (v.gstAmt)
        line.gstAmt = *v.gstAmt;
    if (!r.item.fdesc.isEmpty())
        line.fdesc = lineSecondLanguageText(r.item.fdesc);
    line.cashOut = 0;
    // The units the line holds: a refund's written positive, or, for a
    // return at 0.00, negative, so that it reads as a return.
    line.noItems = v.noItems;
    if (joined && !lineCase.changing)
        line.noItems = std::fabs(before.noItems) + r.quantity;
    if (r.refund) {
        const double units = std::fabs(line.noItems);
        line.noItems = line.netPrice == 0 ? -units : units;
    }
    line.unitPrice = atCombo ? combo.price : r.item.matPrice;
    if (r.itemDisc > 0) {
        const double amount = r.charge - (r.taxExempt ? gst : 0);
        line.discount = r.itemDisc;
        line.unitPrice = line.noItems != 0 ? std::fabs(amount / line.noItems) : amount;
    }
    keepEntry(r, joined ? &before : nullptr, line, entryRow);
    // A component sold inside its deal, added or changed to: the deal's
    // price is the unit price its line charges, whatever price was typed.
    if (atCombo) {
        line.dayPrice = combo.price;
        line.priceTyped = 0;
        line.typedPrice = 0;
    }
    line.saleDate = r.today;
    if (v.writesTime)
        line.timeStr = r.timeText;
    return text;
}

std::optional<std::vector<DocketLine>> LinePosting::linesIfPosted(const PostingRequest& r)
{
    if (r.mode == PostingMode::Void || r.special != SpecialLine::None)
        return std::nullopt;
    facts_.entered(r.item.matCode, r.itemFacts ? &*r.itemFacts : nullptr);
    std::vector<DocketLine> lines = r.docketLines ? *r.docketLines : docketLines(docketKey(r.slipNo, records_.coyCode()));
    ComboStep combo;
    if (r.isCombo && !r.refund)
        combo = comboStep(r.item, lines);
    const QString entryRow = r.item.matCode != LineCode::Misc
        ? priceRowText(r.itemFacts ? r.itemFacts->row : facts_.of(r.item.matCode).row)
        : QString();
    const DocketLine* joins = nullptr;
    if (!rowOfEntry(r, lines, combo, entryRow, joins))
        return std::nullopt;
    DocketLine line = joins ? *joins : DocketLine{};
    if (!joins) {
        line.coyCode = records_.coyCode();
        line.slipCoy = docketKey(r.slipNo, records_.coyCode());
        line.slipNo = int(r.slipNo);
    }
    double charge = 0;
    composeEntryLine(r, combo, entryRow, joins, line, charge);
    if (joins) {
        const qint64 at = joins->tranCount;
        for (DocketLine& l : lines)
            if (l.tranCount == at)
                l = line;
    } else {
        lines.push_back(line);
    }
    return lines;
}

PostingResult LinePosting::PostEntries(const PostingRequest& r)
{
    if (r.mode == PostingMode::Void)
        return voidLine(r);
    if (r.special != SpecialLine::None)
        return specialLine(r);

    PostingResult res;
    const QString code = r.item.matCode;
    const QString slipCoy = docketKey(r.slipNo, records_.coyCode());
    gst_ = r.gstRule;
    // The entry was charged from the item as it is now: its lines are
    // priced from the same facts, and its line keeps the set or break
    // prices it was charged from.
    facts_.entered(code, r.itemFacts ? &*r.itemFacts : nullptr);
    QString entryRow;
    if (code != LineCode::Misc) {
        try {
            entryRow = priceRowText(r.itemFacts ? r.itemFacts->row : facts_.of(code).row);
        } catch (const data::DataError& e) {
            res.failure = failureText(e);
            return res;
        }
    }
    // The caller's lines when it read them, not copied.
    std::vector<DocketLine> readLines;
    if (!r.docketLines) {
        try {
            readLines = docketLines(slipCoy);
        } catch (const data::DataError& e) {
            res.failure = failureText(e);
            return res;
        }
    }
    const std::vector<DocketLine>& lines = r.docketLines ? *r.docketLines : readLines;

    // The combo step: a component sold inside its deal.  A component
    // returned goes back at what the docket charged for it (the pricing).
    ComboStep combo;
    if (r.isCombo && !r.refund) {
        try {
            combo = comboStep(r.item, lines);
        } catch (const data::DataError& e) {
            res.failure = failureText(e);
            return res;
        }
    }
    const bool atCombo = combo.atComboPrice;

    // The choice of the row: a change ("Change item", "Item disc") writes
    // the line it opened; an added entry joins the first line of its item
    // and direction.
    const DocketLine* joins = nullptr;
    if (!rowOfEntry(r, lines, combo, entryRow, joins)) {
        res.failure = QStringLiteral("The docket line %1 is no longer there.").arg(r.changeTranCount);
        return res;
    }

    // The line write.
    Table* lineRows = nullptr;
    try {
        lineRows = &lineTable();
    } catch (const std::exception& e) {
        res.failure = failureText(e);
        return res;
    }
    Table& t = *lineRows;
    DocketLine before;
    DocketLine line;
    double charge = r.charge;
    try {
        if (joins) {
            if (!seekLine(t, slipCoy, joins->tranCount))
                throw data::DataError("The docket line " + std::to_string(joins->tranCount) + " is no longer there.");
            t.edit();
            before = readDocketLine(t);
            line = before;
        } else {
            t.append();
            line.coyCode = records_.coyCode();
            line.slipCoy = slipCoy;
            line.slipNo = int(r.slipNo);
        }
        const KeyedText text = composeEntryLine(r, combo, entryRow, joins ? &before : nullptr, line, charge);
        writeDocketLine(t, line);
        t.post();
        line = readDocketLine(t);
        res.displayText = text.displayText;
    } catch (const std::exception& e) {
        t.cancel();
        res.failure = failureText(e);
        return res;
    }
    const uint32_t rec = t.recNo();
    // The kept lines take the line as stored.
    keptLinesWritten(r.slipNo, joins ? 1 : 0, joins ? 0 : 1, [&](std::vector<DocketLine>& kept) {
        const auto at = std::find_if(kept.begin(), kept.end(),
                                     [&](const DocketLine& l) { return l.tranCount == line.tranCount; });
        if (line.tranCount == 0 || (at != kept.end()) != (joins != nullptr))
            return false;
        if (joins)
            *at = line;
        else
            kept.push_back(line);
        return true;
    });
    res.lineWritten = true;
    res.line = line;
    res.added = joins != nullptr;
    res.before = before;
    res.atComboPrice = atCombo;
    res.comboUnits = combo.units;
    res.oldQuantity = before.noItems;
    res.oldAmount = before.netPrice;
    res.amountPosted = line.netPrice;
    res.displayAmount = Money::dollars(Money::cents(charge));

    // Stock counters: by what the line records less what it recorded.  A
    // line changed to another item gives the units it recorded back to the
    // item it held, and the new item takes all it records now.
    const bool otherItem = joins && before.matCode.trimmed().compare(line.matCode.trimmed(), Qt::CaseInsensitive) != 0;
    const double sold = lineStockUnits(line) - (joins && !otherItem ? lineStockUnits(before) : 0);

    // Undoes the line write after a later step failed.
    auto takeBackLine = [&]() {
        if (joins) {
            t.goTo(rec);
            t.edit();
            writeDocketLine(t, before);
            t.post();
        } else {
            t.goTo(rec);
            t.deleteRecord();
        }
        res.lineWritten = false;
    };
    try {
        res.soldDelta = moveCounters(r.item, sold);
        if (otherItem && lineStockUnits(before) != 0) {
            try {
                if (const std::optional<StockItem> was = lookup_.byCode(before.matCode))
                    moveCounters(*was, -lineStockUnits(before));
            } catch (const std::exception&) {
                moveCounters(r.item, -res.soldDelta);
                throw;
            }
        }
    } catch (const std::exception& e) {
        res.failure = failureText(e);
        try {
            takeBackLine();
        } catch (const std::exception& again) {
            res.failure += QLatin1Char('\n') + failureText(again);
        }
        return res;
    }

    // The header, by what the line changed.
    res.netDelta = line.netPrice - before.netPrice;
    res.gstDelta = line.gstAmt - before.gstAmt;
    try {
        moveHeader(r.slipNo, res.netDelta, res.gstDelta, &res.headerNetAmt, r.cliCode, std::nullopt,
                   &res.headerGstAmt);
    } catch (const std::exception& e) {
        res.failure = failureText(e);
        try {
            moveCounters(r.item, -res.soldDelta);
            res.soldDelta = 0;
            takeBackLine();
        } catch (const std::exception& again) {
            res.failure += QLatin1Char('\n') + failureText(again);
        }
        res.netDelta = res.gstDelta = 0;
        return res;
    }
    res.ok = true;
    return res;
}

// A cash-out, pay-out or lay-by line: always a row of its own, no item row
// touched.  A cash-out adds its amount to the docket and sets the header's
// CASHOUT; a pay-out leaves the docket's total and CASHOUT alone (its
// amount waits in dPayment for the completion); a lay-by payment is priced
// like a sale line.
PostingResult LinePosting::specialLine(const PostingRequest& r)
{
    PostingResult res;
    DocketLine line;
    line.coyCode = records_.coyCode();
    line.slipCoy = docketKey(r.slipNo, records_.coyCode());
    line.slipNo = int(r.slipNo);
    line.linkCode = r.noPrint ? OrderCode::Never : r.isOrder ? OrderCode::Kitchen : QString();
    line.saleDate = r.today;
    line.timeStr = r.timeText;
    double netDelta = 0;
    double gstDelta = 0;
    std::optional<double> headerCashOut;
    // A cash-out line changed ("Change item") is rewritten, never joined by
    // a second one; the header's cash-out is the sum of the docket's
    // "CASH OUT" lines.
    std::vector<DocketLine> lines;
    try {
        lines = r.docketLines ? *r.docketLines : docketLines(line.slipCoy);
    } catch (const std::exception& e) {
        res.failure = failureText(e);
        return res;
    }
    const DocketLine* changed =
        r.special == SpecialLine::CashOut && r.editing ? lineNumbered(lines, r.changeTranCount) : nullptr;
    switch (r.special) {
    case SpecialLine::CashOut:
        line.matCode = LineCode::CashOut;
        line.saleDesc = LineText::CashOut;
        line.netPrice = line.cashOut = r.charge;
        res.displayText = QStringLiteral("Cash out");
        netDelta = r.charge - (changed ? changed->netPrice : 0);
        headerCashOut = Money::dollars(lineCashOutCents(lines) + Money::cents(netDelta));
        res.cashOut = *headerCashOut;
        break;
    case SpecialLine::PayOut:
        line.matCode = r.specialCode;
        line.saleDesc = r.payOutReason;
        line.netPrice = r.charge;
        res.displayText = QStringLiteral("Pay out");
        res.payment = r.charge;
        headerCashOut = 0.0;
        break;
    case SpecialLine::Layby:
    case SpecialLine::None:
        line.matCode = LineCode::Layby;
        line.saleDesc = LineText::Layby;
        line.netPrice = Money::dollars(Money::cents(r.charge - (r.taxExempt ? r.gst : 0)));
        line.gstAmt = (r.taxExempt || r.gstOff) ? 0 : r.gst;
        netDelta = line.netPrice;
        gstDelta = line.gstAmt;
        break;
    }
    try {
        if (changed) {
            const DocketLine before = *changed;
            if (!editLine(r.slipNo, changed->tranCount, [&](Table& t) {
                    t.field(QStringLiteral("NETPRICE")).setFloat(r.charge);
                    t.field(QStringLiteral("CASHOUT")).setFloat(r.charge);
                }))
                throw data::DataError("The docket line " + std::to_string(changed->tranCount)
                                      + " is no longer there.");
            line.tranCount = before.tranCount;
            res.before = before;
            res.added = true;
        } else {
            line = appendLine(line);
        }
    } catch (const std::exception& e) {
        res.failure = failureText(e);
        return res;
    }
    res.lineWritten = true;
    res.line = line;
    res.amountPosted = r.special == SpecialLine::Layby ? line.netPrice : line.cashOut;
    res.displayAmount = Money::dollars(Money::cents(r.charge));
    try {
        moveHeader(r.slipNo, netDelta, gstDelta, &res.headerNetAmt, r.cliCode, headerCashOut);
    } catch (const std::exception& e) {
        res.failure = failureText(e);
        try {
            if (changed) {
                const DocketLine before = res.before;
                editLine(r.slipNo, before.tranCount, [&](Table& t) {
                    t.field(QStringLiteral("NETPRICE")).setFloat(before.netPrice);
                    t.field(QStringLiteral("CASHOUT")).setFloat(before.netPrice);
                });
            } else {
                Table& t = lineTable();
                if (seekLine(t, line.slipCoy, line.tranCount))
                    t.deleteRecord();
            }
            res.lineWritten = false;
        } catch (const std::exception& again) {
            res.failure += QLatin1Char('\n') + failureText(again);
        }
        return res;
    }
    res.netDelta = netDelta;
    res.gstDelta = gstDelta;
    res.ok = true;
    return res;
}

std::vector<PricingLine> LinePosting::pricingLines(const std::vector<DocketLine>& lines,
                                                   const SettleContext& ctx) const
{
    std::vector<PricingLine> out;
    out.reserve(lines.size());
    for (const DocketLine& l : lines) {
        PricingLine& p = out.emplace_back();
        // A row of an older build carries no entry fields: its kind of
        // discount comes from its text, its exemption from the session and
        // its price of the day from the item (as those builds priced it).
        p.entered = !l.discKind.trimmed().isEmpty();
        p.code = l.matCode;
        p.units = std::fabs(l.noItems);
        p.returned = lineIsReturn(l);
        p.amount = l.netPrice;
        p.gst = l.gstAmt;
        p.discounts = lineDiscountsOf(l);
        p.cashOut = l.matCode == LineCode::CashOut;
        p.payOut = l.matCode == LineCode::Expense;
        if (l.matCode == LineCode::Voucher) {
            std::optional<std::pair<DiscountKind, double>> v;
            if (p.entered)
                v = std::pair{voucherKindOf(l.discKind), l.discount};
            else
                v = voucherOfText(l.saleDesc);
            if (v) {
                p.rule = LineRule::Voucher;
                p.voucherKind = v->first;
                p.voucherValue = v->second;
            }
            continue;
        }
        if (LineCode::standsForNoItem(l.matCode))
            continue;
        p.goods = true;
        p.part = !l.packId.trimmed().isEmpty();
        if (l.matCode == LineCode::Misc || p.part)
            continue;
        const ItemFacts& f = facts_.of(l.matCode);
        if (!f.item)
            continue;
        // The list price the entry showed; a row that kept none (an older
        // build's) is priced from the item's as it stands, as it was then.
        p.listPrice = p.entered && l.listPrice != 0 ? l.listPrice : f.item->matPrice;
        p.unitPrice = !p.entered ? f.item->matPrice : l.priceTyped ? l.typedPrice : l.dayPrice;
        p.carriesGst = !(f.group && f.group->withoutGst());
        p.taxExempt = p.carriesGst
                      && (p.entered ? l.taxExempt != 0 : ctx.taxExempt && l.gstAmt == 0 && l.netPrice != 0);
        p.exemptInFull = p.entered && l.taxExempt == 2;
        // The set or break prices the line was rung up at stand for the
        // item's: break prices (the line's own charge) whatever the back
        // office did to the item's row since, its kind too; a set's while
        // the item is in that set still (a member the back office took out
        // of its set no longer counts towards it).  A line that kept none is
        // priced from the row as it stands.
        const std::optional<stock::PriceTableRow> kept =
            p.entered && f.row ? priceRowOfText(l.priceRow) : std::nullopt;
        const bool keptStands =
            kept && (kept->priceBreaks() || (f.row->setMember() && kept->setNumber() == f.row->setNumber()));
        const std::optional<stock::PriceTableRow>& row = keptStands ? kept : f.row;
        if (row && row->priceBreaks()) {
            p.rule = LineRule::Breaks;
            p.breaks = GetPriceBreaks(*row);
            p.specialPercent =
                p.entered ? l.salePerc : priceItem(*f.item, f.group, ctx.store, ctx.today).dDisc;
        } else if (row && row->setMember() && row->setUnits() >= 1) {
            p.rule = LineRule::Set;
            p.setNumber = row->setNumber();
            p.setSize = row->setUnits();
            p.setPrice = row->setUnitPrice();
        } else {
            p.rule = LineRule::Plain;
            // A detail item's units are charged at what its details sold
            // for; a combo component's, as a plain item's, at the unit price
            // its entry showed (the deal's on the line that took the deal).
            p.byUnits = p.entered && f.item->hasItems != 1;
            if (p.byUnits && f.item->isCombo()) {
                // The line that took its deal: its price of the day is the
                // deal's, or (a row of an earlier build, which kept the
                // item's price of the day or a price typed over the deal
                // there) its UNITPRICE shows the deal's price below the
                // item's.  Its units are charged at the deal's unit price
                // as one amount: a deal's price may hold parts of a cent.
                const std::optional<double> deal = facts_.dealPrice(l.matCode);
                const bool kept = deal && !l.priceTyped && l.dayPrice == *deal;
                const bool shown = deal && l.discount == 0 && l.unitPrice == *deal && *deal < f.item->matPrice;
                if (kept || shown) {
                    p.unitPrice = *deal;
                    p.wholeAmount = true;
                }
            }
        }
    }
    return out;
}

std::optional<std::vector<DocketLine>> LinePosting::linesAfter(std::vector<DocketLine> before,
                                                               const PostingResult& posted)
{
    if (!posted.lineWritten || posted.line.tranCount == 0)
        return std::nullopt;
    const auto it = std::find_if(before.begin(), before.end(),
                                 [&](const DocketLine& l) { return l.tranCount == posted.line.tranCount; });
    if ((it != before.end()) != posted.added)
        return std::nullopt;
    if (posted.added)
        *it = posted.line;
    else
        before.push_back(posted.line);
    return before;
}

SettleResult LinePosting::settleDocket(double slipNo, const SettleContext& ctx,
                                       const std::vector<DocketLine>* standing, const HeaderTotals* known)
{
    SettleResult res;
    gst_ = ctx.gst;
    facts_.useDocket(slipNo);
    std::vector<DocketLine> readLines;
    const std::vector<DocketLine>& lines = standing ? *standing : (readLines = currentLines(slipNo));
    const std::vector<PricingLine> in = pricingLines(lines, ctx);
    const std::vector<PricedLine> priced = priceDocket(in, ctx.gst);
    std::optional<data::DataError> failed;
    // Each line's amounts as priced (as they were, for a line not rewritten).
    struct Settled {
        double netPrice, gstAmt, noItems;
    };
    std::vector<Settled> settled;
    settled.reserve(lines.size());
    for (const DocketLine& l : lines)
        settled.push_back({l.netPrice, l.gstAmt, l.noItems});
    std::vector<DocketLine> stored;   // the lines as they now stand, once one is rewritten
    uint32_t written = 0;   // lines rewritten
    bool gone = false;      // a line was no longer there
    for (size_t i = 0; i < lines.size(); ++i) {
        const DocketLine& was = lines[i];
        Settled& now = settled[i];
        now.netPrice = priced[i].netPrice;
        now.gstAmt = priced[i].gstAmt;
        // A return keeps its form: a positive count under a negative
        // amount, a negative count at 0.00 (a count keyed negative stays).
        if (in[i].returned && in[i].rule != LineRule::Stands && in[i].rule != LineRule::Voucher) {
            const double units = std::fabs(was.noItems);
            if (now.netPrice == 0)
                now.noItems = -units;
            else if (!(was.noItems < 0 && was.netPrice != 0))
                now.noItems = units;
        }
        if (Money::cents(now.netPrice) == Money::cents(was.netPrice) && std::abs(now.gstAmt - was.gstAmt) < 1e-9
            && now.noItems == was.noItems)
            continue;
        const bool component = !was.packId.trimmed().isEmpty();
        const double moved = lineStockUnits(now.netPrice, now.noItems, component, was.packItems)
                             - lineStockUnits(was);
        try {
            if (stored.empty())
                stored = lines;
            thread_local KeptColumn netColumn("NETPRICE");
            thread_local KeptColumn gstColumn("GSTAMT");
            thread_local KeptColumn unitsColumn("NOITEMS");
            if (!editLine(slipNo, was.tranCount, [&](Table& t) {
                    data::Field netField = t.field(netColumn.in(t));
                    data::Field gstField = t.field(gstColumn.in(t));
                    data::Field unitsField = t.field(unitsColumn.in(t));
                    netField.setFloat(now.netPrice);
                    gstField.setFloat(now.gstAmt);
                    unitsField.setFloat(now.noItems);
                    // As stored (a column rounds to what it holds), for the kept lines.
                    DocketLine& kept = stored[i];
                    kept.netPrice = netField.asFloat();
                    kept.gstAmt = gstField.asFloat();
                    kept.noItems = unitsField.asFloat();
                })) {
                now = {was.netPrice, was.gstAmt, was.noItems};
                gone = true;
                continue;
            }
            ++written;
            if (moved != 0)
                if (std::optional<StockItem> item = lookup_.byCode(was.matCode))
                    moveCounters(*item, moved);
        } catch (const data::DataError& e) {
            // The lines from this one on stay as they were written.
            for (size_t k = i; k < lines.size(); ++k)
                settled[k] = {lines[k].netPrice, lines[k].gstAmt, lines[k].noItems};
            failed = e;
            break;
        }
        res.changed = true;
        if (in[i].returned)
            res.refundDelta += now.netPrice - was.netPrice;
    }
    // The header is its lines' total and GST (pos/Refunds.h), worked out in
    // the same step from the lines as they now stand.  The totals the
    // posting just wrote under the header's lock are its own: not read again.
    std::optional<HeaderTotals> header;
    if (known && standing) {
        header = *known;
    } else if (const std::optional<DocketHeader> read = records_.header(slipNo)) {
        header = HeaderTotals{read->netAmt, read->gstAmt};
    }
    const DocketSums sums = docketSums(
        settled.size(), [&](size_t i) -> const QString& { return lines[i].matCode; },
        [&](size_t i) { return settled[i].netPrice; }, [&](size_t i) { return settled[i].gstAmt; });
    const double net = Money::dollars(sums.totalCents);
    const double gst = sums.gst;
    if (header && (Money::cents(header->netAmt) != Money::cents(net) || std::abs(header->gstAmt - gst) > 1e-9)) {
        records_.setHeaderTotal(slipNo, net, gst);
        res.changed = true;
    }
    res.headerNetAmt = net;
    // The kept lines become the lines as priced, when these were the lines
    // as they stood and the pricing's rewrites are all that moved the table.
    // A pricing that rewrote nothing leaves them as they are: the next look
    // at them compares the table with the stamp they were kept under, which
    // any write since (another lane's, another program's) moves.
    if (failed || gone)
        kept_.reset();
    else if (written > 0)
        keptLinesWritten(slipNo, written, 0, [&](std::vector<DocketLine>& kept) {
            kept = std::move(stored);
            return true;
        });
    if (failed)
        throw *failed;
    return res;
}

double LinePosting::takeBack(const PostingRequest& r, const PostingResult& res)
{
    if (res.added)
        editLine(r.slipNo, res.line.tranCount, [&res](Table& t) { writeDocketLine(t, res.before); });
    else
        deleteLine(r.slipNo, res.line.tranCount);
    moveCounters(r.item, -res.soldDelta);
    double net = 0;
    moveHeader(r.slipNo, -res.netDelta, -res.gstDelta, &net);
    return net;
}

bool LinePosting::editLine(double slipNo, qint64 tranCount, const std::function<void(Table&)>& change)
{
    Table& t = lineTable();
    if (!seekLine(t, docketKey(slipNo, records_.coyCode()), tranCount))
        return false;
    t.editRow(change);
    return true;
}

bool LinePosting::deleteLine(double slipNo, qint64 tranCount)
{
    Table& t = lineTable();
    if (!seekLine(t, docketKey(slipNo, records_.coyCode()), tranCount))
        return false;
    t.deleteRecord();
    return true;
}

DocketLine LinePosting::appendLine(const DocketLine& line)
{
    Table& t = lineTable();
    t.appendRow([&](Table& row) { writeDocketLine(row, line); });
    DocketLine stored = readDocketLine(t);
    // The kept lines of its docket take it (a package's component).
    if (kept_ && docketKey(kept_->slipNo, records_.coyCode()) == stored.slipCoy)
        keptLinesWritten(kept_->slipNo, 0, 1, [&](std::vector<DocketLine>& kept) {
            kept.push_back(stored);
            return stored.tranCount != 0;
        });
    else
        kept_.reset();
    return stored;
}

void LinePosting::deleteHeader(double slipNo)
{
    Table& t = headerTable();
    if (t.seek({docketKey(slipNo, records_.coyCode())}))
        t.deleteRecord();
}

PostingResult LinePosting::voidLine(const PostingRequest& r)
{
    PostingResult res;
    const QString slipCoy = docketKey(r.slipNo, records_.coyCode());
    Table* table = nullptr;
    try {
        table = &lineTable();
        if (!seekLine(*table, slipCoy, r.selectedTranCount))
            throw data::DataError("The docket line " + std::to_string(r.selectedTranCount) + " is no longer there.");
        res.line = readDocketLine(*table);
        table->deleteRecord();
    } catch (const std::exception& e) {
        res.failure = failureText(e);
        return res;
    }
    Table& t = *table;
    const uint32_t rec = t.recNo();
    const DocketLine& line = res.line;
    res.voidedRefund = lineIsReturn(line);
    res.oldQuantity = line.noItems;
    res.oldAmount = line.netPrice;
    // A void moves the counters back by what the line moved them
    // (lineStockUnits): a package's component by its PACKITEMS, which is 0
    // for packages sold and returned on the docket.
    const bool itemRow = !LineCode::standsForNoItem(line.matCode);
    try {
        if (itemRow)
            res.soldDelta = moveCounters(r.item, -lineStockUnits(line));
    } catch (const std::exception& e) {
        res.failure = failureText(e);
        try {
            t.goTo(rec);
            t.recall();
        } catch (const std::exception& again) {
            res.failure += QLatin1Char('\n') + failureText(again);
        }
        return res;
    }
    res.netDelta = -line.netPrice;
    res.gstDelta = -line.gstAmt;
    try {
        // The header's cash-out is its "CASH OUT" lines' (none once a pay-out
        // line goes).
        const std::vector<DocketLine> left = docketLines(slipCoy);
        std::optional<double> cashOut;
        if (line.matCode == LineCode::CashOut)
            cashOut = Money::dollars(lineCashOutCents(left));
        else if (line.matCode == LineCode::Expense)
            cashOut = 0.0;
        moveHeader(r.slipNo, res.netDelta, res.gstDelta, &res.headerNetAmt, {}, cashOut);
        res.docketEmpty = left.empty();
        if (res.docketEmpty && !r.keepEmptyDocket)
            deleteHeader(r.slipNo);
    } catch (const std::exception& e) {
        res.failure = failureText(e);
        try {
            moveCounters(r.item, -res.soldDelta);
            t.goTo(rec);
            t.recall();
        } catch (const std::exception& again) {
            res.failure += QLatin1Char('\n') + failureText(again);
        }
        return res;
    }
    res.ok = true;
    return res;
}

} // namespace brindle::pos
