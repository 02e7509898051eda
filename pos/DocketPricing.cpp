#include "pos/DocketPricing.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <set>

namespace brindle::pos {

namespace {

double toCents(double amount)
{
    return Money::dollars(Money::cents(amount));
}

double exempted(double amount, bool taxExempt, const GstRule& gst)
{
    return taxExempt ? amount - gst.content(amount) : amount;
}

// A plain item exempted by a touch button is charged in full.
bool chargedLessGst(const PricingLine& l)
{
    return l.taxExempt && !(l.rule == LineRule::Plain && l.exemptInFull);
}

// The group of lines priced together: the lines of one item, or of one set.
struct Group {
    LineRule rule = LineRule::Plain;
    std::vector<size_t> sales;
    std::vector<size_t> refunds;
};

// Units of each item returned, by item code.
using Returned = std::map<QString, double>;

// The charge of each sale line of the group, to the cent, with the units
// `removed` of each item taken back from that item's last line back (a
// return of one member of a set takes back that member's units, not
// another's).
// Room the charges of one docket's groups are worked out in, made once a
// docket and reused group after group.
struct ChargeRoom {
    std::vector<double> kept;
    std::vector<double> normal;
};

void saleCharges(const std::vector<PricingLine>& lines, const Group& g, const Returned& removed, const GstRule& gst,
                 ChargeRoom& room, std::vector<double>& out)
{
    const size_t n = g.sales.size();
    std::vector<double>& kept = room.kept;
    kept.assign(n, 0.0);
    Returned left = removed;
    for (size_t i = n; i-- > 0;) {
        const double u = lines[g.sales[i]].units;
        if (removed.empty()) {
            // Nothing taken back.
            kept[i] = u - std::min(u, 0.0);
            continue;
        }
        double& l = left[lines[g.sales[i]].code];
        const double back = std::min(u, std::max(l, 0.0));
        kept[i] = u - back;
        l -= back;
    }
    out.assign(n, 0.0);
    double total = 0;
    for (double k : kept)
        total += k;
    // A set: the units beyond whole sets are carried by the last units.
    qint64 normalLeft = 0;
    if (g.rule == LineRule::Set) {
        const int size = lines[g.sales.front()].setSize;
        normalLeft = size >= 1 ? wholeUnits(total) % size : wholeUnits(total);
    }
    std::vector<double>& normal = room.normal;
    normal.assign(n, 0.0);
    for (size_t i = n; i-- > 0;) {
        const double take = std::min(kept[i], double(normalLeft));
        normal[i] = take;
        normalLeft -= qint64(take);
    }
    for (size_t i = 0; i < n; ++i) {
        const PricingLine& l = lines[g.sales[i]];
        const double share = l.units != 0 ? kept[i] / l.units : 1;
        double a = 0;
        switch (g.rule) {
        case LineRule::Plain:
            if (l.byUnits) {
                // The unit price as the entry showed it, to the cent; a
                // deal's units at its unit price, the amount to the cent.
                const double units = kept[i] * (l.wholeAmount ? l.unitPrice : toCents(l.unitPrice));
                a = exempted(applyLineDiscounts(units, l.discounts, share), chargedLessGst(l), gst);
            } else {
                // What the entries charged, spread over the units.
                a = l.amount * share;
            }
            break;
        case LineRule::Breaks: {
            // The special of the day at entry, then the line's own discount.
            a = kept[i] * GetJCUnitRate(l.breaks, total, l.listPrice);
            if (l.specialPercent != 0)
                a = toCents(applyLineDiscount(a, {true, l.specialPercent}));
            a = exempted(applyLineDiscounts(a, l.discounts, share), l.taxExempt, gst);
            break;
        }
        case LineRule::Set:
            a = (kept[i] - normal[i]) * l.setPrice + normal[i] * l.unitPrice;
            a = exempted(applyLineDiscounts(a, l.discounts, share), l.taxExempt, gst);
            break;
        default:
            a = l.amount;
        }
        out[i] = toCents(a);
    }
}

// Goods a refund returns: an item's own lines, or its options' and
// components' (a refund of an item sold only inside a package returns no
// goods of the package).
QString soldKey(const PricingLine& l)
{
    return l.part ? l.code + QStringLiteral("|part") : l.code;
}

double sum(const std::vector<double>& v)
{
    double s = 0;
    for (double x : v)
        s += x;
    return toCents(s);
}

bool itemLine(const PricingLine& l)
{
    return l.rule == LineRule::Plain || l.rule == LineRule::Breaks || l.rule == LineRule::Set;
}

double gstOf(const PricingLine& l, double amount, const GstRule& gst)
{
    return l.taxExempt || !l.carriesGst ? 0 : gst.content(amount);
}

// What a refund's units cost alone at its own entry: the break price of its
// units, whole sets at the set price, the rest at its unit price.
double chargeAlone(const PricingLine& r, double units, const GstRule& gst)
{
    double a = 0;
    switch (r.rule) {
    case LineRule::Breaks:
        a = units * GetJCUnitRate(r.breaks, units, r.listPrice);
        if (r.specialPercent != 0)
            a = applyLineDiscount(a, {true, r.specialPercent});
        break;
    case LineRule::Set: {
        const qint64 whole = wholeUnits(units);
        const double normal = r.setSize >= 1 ? double(whole % r.setSize) + (units - double(whole)) : units;
        a = (units - normal) * r.setPrice + normal * r.unitPrice;
        break;
    }
    default:
        a = units * toCents(r.unitPrice);
    }
    return toCents(exempted(a, chargedLessGst(r), gst));
}

} // namespace

std::pair<double, double> voucherOn(DiscountKind kind, double value, const VoucherBase& b)
{
    // A discount has nothing to work on when no goods are left.
    const qint64 base = kind == DiscountKind::Surcharge ? b.total : std::max<qint64>(b.goods, 0);
    double amount = voucherAmount(kind, value, Money::dollars(base));
    if (kind == DiscountKind::Dollar)
        amount = Money::dollars(std::min(Money::cents(amount), std::max<qint64>(base, 0)));
    const double signedAmount = kind == DiscountKind::Surcharge ? amount : -amount;
    const double gst = base == 0 ? 0 : b.gst * signedAmount / Money::dollars(base);
    return {signedAmount, gst};
}

double applyLineDiscount(double amount, const LineDiscount& d, double share)
{
    if (d.value == 0)
        return amount;
    const double a = d.percent ? amount - amount * d.value / 100 : amount - d.value * share;
    return std::max(a, 0.0);
}

double applyLineDiscounts(double amount, const LineDiscounts& discounts, double share)
{
    amount = toCents(amount);
    for (const LineDiscount& d : discounts)
        amount = toCents(applyLineDiscount(amount, d, share));
    return amount;
}

QString lineDiscountsText(const LineDiscounts& discounts)
{
    QStringList parts;
    for (const LineDiscount& d : discounts)
        if (d.value != 0)
            parts << QString::number(d.value, 'g', 12) + (d.percent ? LineDiscountKind::Percent : LineDiscountKind::Dollar);
    return parts.join(QLatin1Char(';'));
}

QString priceRowText(const std::optional<stock::PriceTableRow>& row)
{
    if (!row)
        return {};
    QStringList parts{row->priceBreaks() ? QStringLiteral("B") : QStringLiteral("S")};
    for (const double v : {row->price1, row->break1, row->price2, row->break2, row->price3, row->minStock, row->rrp})
        parts << QString::number(v, 'g', 12);
    const QString text = parts.join(QLatin1Char(';'));
    return text.size() <= kPriceRowWidth ? text : QString();
}

std::optional<stock::PriceTableRow> priceRowOfText(const QString& text)
{
    // Most lines are of items of neither kind: nothing to split.
    if (QStringView(text).trimmed().isEmpty())
        return std::nullopt;
    const QStringList parts = text.trimmed().split(QLatin1Char(';'));
    if (parts.size() != 8 || (parts[0] != QLatin1String("B") && parts[0] != QLatin1String("S")))
        return std::nullopt;
    double v[7];
    for (int i = 0; i < 7; ++i) {
        bool ok = false;
        v[i] = parts[i + 1].toDouble(&ok);
        if (!ok)
            return std::nullopt;
    }
    stock::PriceTableRow row;
    row.autoOrder = parts[0] == QLatin1String("B") ? 0 : 1;
    row.price1 = v[0];
    row.break1 = v[1];
    row.price2 = v[2];
    row.break2 = v[3];
    row.price3 = v[4];
    row.minStock = v[5];
    row.rrp = v[6];
    return row;
}

bool lineTakesAnotherDiscount(const DocketLine& line)
{
    return line.discount == 0 || lineDiscountsText(lineDiscountsOf(line)).size() <= kLineDiscountsWidth;
}

LineDiscounts lineDiscountsOfText(const QString& text)
{
    LineDiscounts out;
    // Most lines carry no discount before their own: nothing to split.
    if (QStringView(text).trimmed().isEmpty())
        return out;
    for (const QString& part : text.trimmed().split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const QString kind = part.right(1);
        bool ok = false;
        const double value = part.chopped(1).toDouble(&ok);
        if (ok && value != 0 && (kind == LineDiscountKind::Percent || kind == LineDiscountKind::Dollar))
            out.push_back({kind == LineDiscountKind::Percent, value});
    }
    return out;
}

LineDiscounts lineDiscountsOf(const DocketLine& line)
{
    LineDiscounts out = line.discKind.trimmed().isEmpty() ? LineDiscounts{} : lineDiscountsOfText(line.discPrior);
    if (line.discount != 0)
        out.push_back(lineDiscountOf(line));
    return out;
}

LineDiscount lineDiscountOf(const DocketLine& line)
{
    LineDiscount d;
    d.value = line.discount;
    const QString kind = line.discKind.trimmed();
    d.percent = kind.isEmpty() ? !line.saleDesc.contains(QStringLiteral(" Discount of $"))
                               : kind != LineDiscountKind::Dollar;
    return d;
}

std::vector<PricedLine> priceDocket(const std::vector<PricingLine>& lines, const GstRule& gst)
{
    std::vector<PricedLine> out(lines.size());
    for (size_t i = 0; i < lines.size(); ++i)
        out[i] = {lines[i].amount, lines[i].gst};

    // The item lines in the order of their group's key (a set by its
    // number, any other line by its item's code), each group's lines
    // in docket order; the lists are kept for the thread's next docket (a
    // docket is priced again after every entry), emptied, not freed.
    thread_local std::vector<size_t> byGroup;
    thread_local std::vector<Group> groups;
    byGroup.clear();
    for (size_t i = 0; i < lines.size(); ++i)
        if (itemLine(lines[i]))
            byGroup.push_back(i);
    // A set by its number, any other line by its item's code: below 0, 0
    // (one group) or above 0.
    const auto keyOrder = [&](size_t a, size_t b) {
        const PricingLine& x = lines[a];
        const PricingLine& y = lines[b];
        const bool xSet = x.rule == LineRule::Set;
        const bool ySet = y.rule == LineRule::Set;
        if (xSet != ySet)
            return xSet ? 1 : -1;
        if (xSet)
            return x.setNumber < y.setNumber ? -1 : x.setNumber > y.setNumber ? 1 : 0;
        return QString::compare(x.code, y.code);
    };
    std::sort(byGroup.begin(), byGroup.end(), [&](size_t a, size_t b) {
        const int c = keyOrder(a, b);
        return c != 0 ? c < 0 : a < b;
    });
    size_t used = 0;
    for (size_t k = 0; k < byGroup.size(); ++k) {
        const size_t i = byGroup[k];
        const PricingLine& l = lines[i];
        if (k == 0 || keyOrder(byGroup[k - 1], i) != 0) {
            if (used == groups.size())
                groups.emplace_back();
            Group& fresh = groups[used++];
            fresh.sales.clear();
            fresh.refunds.clear();
        }
        Group& g = groups[used - 1];
        g.rule = l.rule;
        (l.returned ? g.refunds : g.sales).push_back(i);
    }

    std::vector<bool> priced(lines.size(), false);
    std::vector<bool> gstGiven(lines.size(), false);
    ChargeRoom room;
    std::vector<double> charges;
    std::vector<double> after;
    for (size_t at = 0; at < used; ++at) {
        const Group& g = groups[at];
        if (g.sales.empty()) {
            // A refund of goods not sold here: what its units cost alone.
            // A row of an older build stands as entered.
            for (size_t j : g.refunds) {
                const PricingLine& r = lines[j];
                if (!r.entered)
                    continue;
                out[j].netPrice = -toCents(applyLineDiscounts(chargeAlone(r, r.units, gst), r.discounts, 1));
                priced[j] = true;
            }
            continue;
        }
        Returned sold;
        if (!g.refunds.empty())
            for (size_t i : g.sales)
                sold[lines[i].code] += lines[i].units;
        saleCharges(lines, g, {}, gst, room, charges);
        for (size_t k = 0; k < g.sales.size(); ++k) {
            // A detail item's sale line stands; its GST is worked out again.
            if (g.rule != LineRule::Plain || lines[g.sales[k]].byUnits)
                out[g.sales[k]].netPrice = charges[k];
            priced[g.sales[k]] = true;
        }
        // The GST of the sale lines' charges, the units taken back from the
        // last line back: a refund takes back what its units carried.
        const std::vector<size_t>& sales = g.sales;
        const auto keptGst = [&](const std::vector<double>& kept) {
            double total = 0;
            for (size_t k = 0; k < sales.size(); ++k)
                total += gstOf(lines[sales[k]], kept[k], gst);
            return total;
        };
        Returned taken;
        double keptBefore = sum(charges);
        double gstBefore = keptGst(charges);
        for (size_t j : g.refunds) {
            const PricingLine& r = lines[j];
            const double covered = std::min(r.units, std::max(sold[r.code] - taken[r.code], 0.0));
            const double beyond = r.units - covered;
            taken[r.code] += covered;
            saleCharges(lines, g, taken, gst, room, after);
            const double keptAfter = sum(after);
            const double gstAfter = keptGst(after);
            double give = std::max(keptBefore - keptAfter, 0.0);
            double giveGst = give != 0 ? gstBefore - gstAfter : 0;
            keptBefore = keptAfter;
            gstBefore = gstAfter;
            // Units beyond those sold: what they cost alone at the refund's
            // own entry (its breaks, whole sets), as a refund of goods not
            // sold here.
            const double beyondAmount = beyond > 0 ? chargeAlone(r, beyond, gst) : 0;
            give += beyondAmount;
            giveGst += gstOf(r, beyondAmount, gst);
            const double net = toCents(applyLineDiscounts(give, r.discounts, 1));
            out[j].netPrice = -net;
            out[j].gstAmt = give != 0 ? -giveGst * net / give : 0;
            priced[j] = gstGiven[j] = true;
        }
    }
    for (size_t i = 0; i < lines.size(); ++i) {
        if (priced[i] && !gstGiven[i])
            out[i].gstAmt = gstOf(lines[i], out[i].netPrice, gst);
    }

    // Docket discounts and surcharges, each on the lines before it.
    const auto firstVoucher = std::find_if(lines.begin(), lines.end(),
                                           [](const PricingLine& l) { return l.rule == LineRule::Voucher; });
    if (firstVoucher == lines.end())
        return out;
    VoucherBase base;
    std::set<QString> soldBefore;
    for (size_t i = 0; i < lines.size(); ++i) {
        const PricingLine& l = lines[i];
        if (l.payOut)
            continue;
        if (l.rule == LineRule::Voucher) {
            VoucherBase left = base;
            if (l.voucherKind != DiscountKind::Surcharge) {
                // The goods sold before it and returned after it are gone.
                for (size_t j = i + 1; j < lines.size(); ++j) {
                    if (!lines[j].returned || !lines[j].goods || !soldBefore.count(soldKey(lines[j])))
                        continue;
                    left.goods += Money::cents(out[j].netPrice);
                    left.total += Money::cents(out[j].netPrice);
                    left.gst += out[j].gstAmt;
                }
            }
            const auto [amount, lineGst] = voucherOn(l.voucherKind, l.voucherValue, left);
            out[i] = {amount, lineGst};
        }
        const qint64 cents = Money::cents(out[i].netPrice);
        base.total += cents;
        base.goods += l.cashOut ? 0 : cents;
        base.gst += out[i].gstAmt;
        if (l.goods && !l.returned)
            soldBefore.insert(soldKey(l));
    }
    return out;
}

} // namespace brindle::pos
