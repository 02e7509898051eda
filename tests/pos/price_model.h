#pragma once
// A small reference model of the shop's prices, written from the counter's
// pricing rules and not from its code, for the priced day
// (priced_day_test.cpp) to hold the counter to.  Given what the cashier
// keyed -- each line's item, units, direction, the price of the day at its
// entry or a typed price, its own discount, its exemption -- it predicts
// every line's amount and GST, the docket's total, GST and cash-out, and
// the units each item's stock moved.
//
//   price_model::Docket d;
//   d.lines.push_back(price_model::itemLine(shop, "PLAIN", 3, date));
//   std::vector<price_model::Priced> out = price_model::price(shop, d);
//
// One function per rule:
//   priceOfTheDay   item special (percent, else dollars), else group sale
//   breakUnitPrice  volume price breaks over an item's units on the docket
//   charges         what an item's (or a set's) sale lines charge for the
//                   units they hold: whole sets at the set price, the rest
//                   (the last units sold) at the price of the day they were
//                   keyed at; breaks over all the units; plain lines as keyed
//   refundAmount    what a return gives back: what its units were charged
//                   on the docket (never below nothing), units beyond those
//                   sold at what they cost alone at the refund's own price
//                   (costAlone)
//   lineDiscount    a line's own discounts, percent or dollars, never below 0
//   exemptAmount    a tax-exempt line: its amount less its GST, no GST
//   takesComboPrice the first entry of a combo's component on a docket
//   optionAmount    an option chosen with a package: the option item's own
//                   price (MATPRICE, not the price of the day) and GST rule,
//                   negated on a refund, its own discount and exemption; an
//                   option returned gives back what its sale was charged
// A line keeps the prices of its item at its entry (its set price, its
// breaks, an option's price): the shop may change them while the docket is
// held, and the line is charged as it was rung up (itemOf).
//   voucherAmount   a docket discount on the total of its moment (goods and
//                   earlier discounts, cash-out apart) less the returns
//                   after it of goods (and options) sold before it
// GST is the content of an inclusive amount at 15 %, none for an item whose
// group carries none.  All amounts are in cents.
#include "pos/Money.h"

#include <QDate>
#include <QString>

#include <algorithm>
#include <cmath>
#include <map>
#include <optional>
#include <vector>

namespace brindle::testing::price_model {

using Cents = qint64;

inline Cents cents(double dollars) { return pos::Money::cents(dollars); }
// A percentage of an amount, to the cent, half away from zero (10 % of 87.95 is 8.80).
inline Cents percentOf(Cents amount, double percent) { return Cents(std::llround(double(amount) * percent / 100.0)); }
// An amount less a percentage of it, rounded as a whole (1.50 less 5 % is 1.43).
inline Cents lessPercent(Cents amount, double percent)
{
    return Cents(std::llround(double(amount) - double(amount) * percent / 100.0));
}

// What the shop knows of an item (its row, its group, its price table).
struct Item {
    Cents list = 0;                 // MATPRICE
    Cents specialDollars = 0;       // item special: dollars off (ITEMLIFE)
    double specialPercent = 0;      // item special: percent off (MATNUM)
    double groupPercent = 0;        // group sale
    QDate saleFrom, saleTo;         // when the special or group sale runs
    bool carriesGst = true;         // the group's STKSUBGRP is not "NO"
    bool stock = true;              // NONSTOCK 0
    // Volume price breaks: PRICE1 from 2 units, PRICE2 from BREAK1, PRICE3 from BREAK2.
    bool breaks = false;
    Cents price1 = 0, price2 = 0, price3 = 0;
    double break1 = 0, break2 = 0;
    // A member of a multi-item set.
    int setNumber = 0;
    int setSize = 0;
    Cents setPrice = 0;
    // A component of a combo deal: its first entry on a docket is sold at
    // its price in the deal, in the deal's quantity.
    Cents comboPrice = 0;
    double comboUnits = 0;
    // A package: its components, each so many to a package.
    std::vector<std::pair<QString, double>> components;
};
using Shop = std::map<QString, Item>;

enum class Kind { Goods, Voucher, CashOut, Component, Option };

// A line's own discount as "Item disc" gave it: each works from what the
// line charged before it.
struct Discount {
    bool percent = true;
    double value = 0;
};

struct Priced {
    Cents amount = 0;   // signed: a return is negative
    double gst = 0;     // unrounded, as the line stores it
};

// One docket line as keyed.
struct Line {
    qint64 id = 0;                  // the counter's TRANCOUNT of the line
    Kind kind = Kind::Goods;
    QString code;
    double units = 0;               // unsigned
    bool returned = false;
    Cents unitPrice = 0;            // the price of the day at entry, or the typed price
    double dayPercent = 0;          // the special or group percentage in force at entry (breaks)
    bool typed = false;
    Cents dayPrice = 0;             // the price of the day at entry, typed over or not
    std::vector<Discount> discounts;   // "Item disc" on the line, in the order given
    bool exempt = false;            // keyed while the docket was tax exempt
    bool voucherPercent = true;     // Voucher: Less x% or Less $x
    double voucherValue = 0;
    Cents cashOut = 0;              // CashOut: the amount
    double packUnits = 0;           // Component: the units its packages took
    qint64 package = 0;             // Option: the package line it was chosen with
    std::optional<Item> entry;      // the item as the entry priced it, kept with the line
    std::optional<Priced> givenBack;   // Option returned: what its sale was charged, negated
};

// The item's prices a line is charged from: those kept at its entry.
inline const Item& itemOf(const Shop& shop, const Line& l) { return l.entry ? *l.entry : shop.at(l.code); }
// Whether two reads of an item give a line the same prices (an entry joins
// only a line of its own prices).
inline bool samePrices(const Item& a, const Item& b)
{
    return a.list == b.list && a.setPrice == b.setPrice && a.setSize == b.setSize && a.price1 == b.price1
           && a.price2 == b.price2 && a.price3 == b.price3 && a.break1 == b.break1 && a.break2 == b.break2;
}

struct Docket {
    std::vector<Line> lines;
};

inline double gstOf(Cents amount) { return pos::Money::dollars(amount) * 15.0 / 115.0; }

// The unit price the lookup shows on the day: a store-wide sale is not run
// by the shop; an item special excludes the group sale.
inline Cents priceOfTheDay(const Item& item, const QDate& day)
{
    const bool on = day >= item.saleFrom && day <= item.saleTo;
    if (on && item.specialPercent != 0)
        return lessPercent(item.list, item.specialPercent);
    if (on && item.specialDollars != 0)
        return item.list - item.specialDollars;
    if (on && item.groupPercent != 0)
        return lessPercent(item.list, item.groupPercent);
    return item.list;
}
// The percentage a price-break entry is reduced by on the day (a dollar
// special does not apply to breaks).
inline double dayPercent(const Item& item, const QDate& day)
{
    const bool on = day >= item.saleFrom && day <= item.saleTo;
    if (!on || (item.specialPercent == 0 && item.specialDollars != 0))
        return 0;
    return item.specialPercent != 0 ? item.specialPercent : item.groupPercent;
}

// The break unit price of q units together: one unit at the list price.
inline Cents breakUnitPrice(const Item& item, double q)
{
    if (q <= 1)
        return item.list;
    if (item.break1 == 0 || q < item.break1)
        return item.price1;
    if (item.break2 == 0 || q < item.break2)
        return item.price2;
    return item.price3;
}

// The line's own discounts, one after the other, never below 0; share is
// the part of the line's units the amount is for (a dollar discount is
// spread over them: the amount less its share, rounded as a whole, so 22.80
// less 6/8 of $0.50 is 22.43).
inline Cents lineDiscount(Cents amount, const Line& line, double share = 1)
{
    for (const Discount& d : line.discounts)
        amount = std::max<Cents>(0, d.percent ? lessPercent(amount, d.value)
                                              : cents(pos::Money::dollars(amount) - d.value * share));
    return amount;
}

inline Cents exemptAmount(Cents amount, const Item& item)
{
    return item.carriesGst ? amount - cents(gstOf(amount)) : amount;
}

// The sale lines of an item, or of its whole set, with the units each
// still holds after `kept` units of the set remain (the rest taken off the
// last lines first).  Each entry: the line and its units.
using Holding = std::vector<std::pair<const Line*, double>>;

inline bool sameRule(const Shop& shop, const Line& a, const QString& code)
{
    const Item& x = shop.at(a.code);
    const Item& y = shop.at(code);
    return a.code == code || (x.setNumber != 0 && x.setNumber == y.setNumber);
}

inline Cents sumOf(const std::vector<Cents>& v)
{
    Cents s = 0;
    for (Cents c : v)
        s += c;
    return s;
}

// What the held units are charged, line by line, before exemption.
inline std::vector<Cents> charges(const Shop& shop, const Holding& held)
{
    std::vector<Cents> out(held.size(), 0);
    if (held.empty())
        return out;
    const Item& first = itemOf(shop, *held.front().first);
    double total = 0;
    for (const auto& [l, u] : held)
        total += u;
    if (first.setNumber != 0) {
        // Whole sets at the set price; the remainder carried by the last units.
        double rest = std::fmod(total, double(first.setSize));
        for (size_t i = held.size(); i-- > 0;) {
            const auto& [l, u] = held[i];
            const double normal = std::min(u, rest);
            rest -= normal;
            out[i] = cents((u - normal) * pos::Money::dollars(itemOf(shop, *l).setPrice)
                           + normal * pos::Money::dollars(l->unitPrice));
        }
    } else if (first.breaks) {
        for (size_t i = 0; i < held.size(); ++i) {
            const auto& [l, u] = held[i];
            const Cents unit = breakUnitPrice(itemOf(shop, *l), total);
            out[i] = cents(u * pos::Money::dollars(unit) * (1 - l->dayPercent / 100.0));
        }
    } else {
        for (size_t i = 0; i < held.size(); ++i)
            out[i] = cents(held[i].second * pos::Money::dollars(held[i].first->unitPrice));
    }
    // A line's own discount and its exemption apply to the line as a whole
    // (the units joined to it with it); its amount is kept on its first entry.
    for (size_t i = 0; i < held.size(); ++i) {
        const Line& l = *held[i].first;
        if (i > 0 && held[i - 1].first->id == l.id && l.id != 0)
            continue;
        Cents amount = 0, full = 0;
        double units = 0, lineUnits = 0;
        size_t j = i;
        for (; j < held.size() && (j == i || (held[j].first->id == l.id && l.id != 0)); ++j) {
            amount += out[j];
            full += cents(held[j].first->units * pos::Money::dollars(held[j].first->unitPrice));
            units += held[j].second;
            lineUnits += held[j].first->units;
            out[j] = 0;
        }
        // A plain line's units are alike: some of them cost their share of it.
        if (first.setNumber == 0 && !first.breaks && lineUnits != 0)
            amount = cents(pos::Money::dollars(full) * units / lineUnits);
        // A discount given before units joined the line is theirs alone:
        // then each entry takes its own.
        bool alike = true;
        for (size_t k = i; k < j; ++k)
            alike = alike && held[k].first->discounts.size() == l.discounts.size();
        if (alike) {
            amount = lineDiscount(amount, l, lineUnits == 0 ? 1 : units / lineUnits);
        } else {
            const std::vector<Cents> own = [&] {
                std::vector<Cents> o;
                for (size_t k = i; k < j; ++k) {
                    const Line& p = *held[k].first;
                    const Cents raw = first.setNumber == 0 && !first.breaks
                                          ? cents(held[k].second * pos::Money::dollars(p.unitPrice))
                                          : amount * Cents(held[k].second) / Cents(std::max(1.0, units));
                    o.push_back(lineDiscount(raw, p, p.units == 0 ? 1 : held[k].second / p.units));
                }
                return o;
            }();
            amount = sumOf(own);
        }
        if (l.exempt)
            amount = exemptAmount(amount, shop.at(l.code));
        out[i] = amount;
    }
    return out;
}

// The item's (or set's) sale lines less `returned` units of `code`, taken
// from its last sale lines back.
inline Holding salesHeld(const Shop& shop, const Docket& d, const std::map<QString, double>& returned)
{
    Holding held;
    for (const Line& l : d.lines)
        if (l.kind == Kind::Goods && !l.returned)
            held.push_back({&l, l.units});
    std::map<QString, double> left = returned;
    for (size_t i = held.size(); i-- > 0;) {
        double& take = left[held[i].first->code];
        const double t = std::min(take, held[i].second);
        held[i].second -= t;
        take -= t;
    }
    return held;
}

inline Holding ofRule(const Shop& shop, const Holding& all, const QString& code)
{
    Holding out;
    for (const auto& h : all)
        if (sameRule(shop, *h.first, code))
            out.push_back(h);
    return out;
}

inline double gstOfHolding(const Shop& shop, const Holding& held, const std::vector<Cents>& amounts)
{
    double g = 0;
    for (size_t i = 0; i < held.size(); ++i)
        if (!held[i].first->exempt && shop.at(held[i].first->code).carriesGst)
            g += gstOf(amounts[i]);
    return g;
}

// The units of each item sold on the docket.
inline std::map<QString, double> unitsSold(const Docket& d)
{
    std::map<QString, double> sold;
    for (const Line& l : d.lines)
        if (l.kind == Kind::Goods && !l.returned)
            sold[l.code] += l.units;
    return sold;
}

// The sale lines: each item, or each set, priced over its units.
inline void saleCharges(const Shop& shop, const Docket& d, std::vector<Priced>& out)
{
    const Holding all = salesHeld(shop, d, {});
    std::map<QString, bool> done;
    for (const auto& h : all) {
        const Item& item = shop.at(h.first->code);
        const QString rule = item.setNumber != 0 ? QStringLiteral("#%1").arg(item.setNumber) : h.first->code;
        if (done[rule])
            continue;
        done[rule] = true;
        const Holding group = ofRule(shop, all, h.first->code);
        const std::vector<Cents> c = charges(shop, group);
        for (size_t i = 0; i < group.size(); ++i) {
            const size_t at = size_t(group[i].first - d.lines.data());
            const Line& l = *group[i].first;
            out[at] = {c[i], l.exempt || !shop.at(l.code).carriesGst ? 0.0 : gstOf(c[i])};
        }
    }
}

// What u units of a return's item cost alone at the return's entry: the
// break price of u units less the day's percentage; whole sets at the set
// price and the rest at its unit price; else its unit price.
inline Cents costAlone(const Item& item, const Line& l, double u)
{
    if (u <= 0)
        return 0;
    if (item.breaks)
        return cents(u * pos::Money::dollars(breakUnitPrice(item, u)) * (1 - l.dayPercent / 100.0));
    if (item.setNumber != 0) {
        const double rest = std::fmod(u, double(item.setSize));
        return cents((u - rest) * pos::Money::dollars(item.setPrice) + rest * pos::Money::dollars(l.unitPrice));
    }
    return cents(u * pos::Money::dollars(l.unitPrice));
}

// A return gives back what its units were charged on the docket (the sale
// lines' charge for the units sold less their charge for the units kept,
// GST with it), units beyond those sold at the refund's own price; its own
// discount then applies.  `returned` counts the units returned so far.
inline Priced refundAmount(const Shop& shop, const Docket& d, const Line& l, std::map<QString, double>& returned)
{
    const Item& item = itemOf(shop, l);
    const std::map<QString, double> sold = unitsSold(d);
    const double left = std::max(0.0, (sold.count(l.code) ? sold.at(l.code) : 0.0) - returned[l.code]);
    const double within = std::min(left, l.units);
    const Holding before = ofRule(shop, salesHeld(shop, d, returned), l.code);
    returned[l.code] += within;
    const Holding after = ofRule(shop, salesHeld(shop, d, returned), l.code);
    const std::vector<Cents> cb = charges(shop, before), ca = charges(shop, after);
    // Never below nothing: a return of units charged less than what taking
    // them off adds to the goods kept gives nothing back for them, and
    // charges nothing either.
    Cents back = std::max<Cents>(0, sumOf(cb) - sumOf(ca));
    double gst = back == 0 ? 0 : gstOfHolding(shop, before, cb) - gstOfHolding(shop, after, ca);
    Cents beyond = costAlone(item, l, l.units - within);
    if (l.exempt)
        beyond = exemptAmount(beyond, item);
    else if (item.carriesGst)
        gst += gstOf(beyond);
    back += beyond;
    const Cents given = lineDiscount(back, l);
    if (given != back && back != 0)
        gst = gst * double(given) / double(back);
    return {-given, -gst};
}

// An option line: one option at its item's own price, whatever the number
// of packages; no units on the docket.
inline Priced optionAmount(const Shop& shop, const Line& l)
{
    if (l.givenBack)
        return *l.givenBack;
    const Item& item = itemOf(shop, l);
    Cents amount = lineDiscount(item.list, l);
    if (l.exempt)
        amount = exemptAmount(amount, item);
    const double gst = l.exempt || !item.carriesGst ? 0.0 : gstOf(amount);
    return l.returned ? Priced{-amount, -gst} : Priced{amount, gst};
}

// A docket discount on the total of its moment without cash-out, less the
// returns after it of goods sold before it; a dollar discount never more
// than that.  Its GST is its share of that base's GST.
inline bool goodsOrOption(const Line& l) { return l.kind == Kind::Goods || l.kind == Kind::Option; }

inline Priced voucherAmount(const Docket& d, size_t at, const std::vector<Priced>& out)
{
    const Line& v = d.lines[at];
    Cents base = 0;
    double baseGst = 0;
    std::map<QString, bool> soldBefore;
    for (size_t i = 0; i < at; ++i)
        if (d.lines[i].kind != Kind::CashOut) {
            base += out[i].amount;
            baseGst += out[i].gst;
            if (goodsOrOption(d.lines[i]) && !d.lines[i].returned)
                soldBefore[d.lines[i].code] = true;
        }
    for (size_t i = at + 1; i < d.lines.size(); ++i)
        if (goodsOrOption(d.lines[i]) && d.lines[i].returned && soldBefore[d.lines[i].code]) {
            base += out[i].amount;
            baseGst += out[i].gst;
        }
    base = std::max<Cents>(0, base);
    const Cents off = v.voucherPercent ? percentOf(base, v.voucherValue) : std::min(base, cents(v.voucherValue));
    return {-off, base == 0 ? 0.0 : -baseGst * double(off) / double(base)};
}

// Prices the whole docket: sales, then returns in docket order, then
// cash-outs and docket discounts.
inline std::vector<Priced> price(const Shop& shop, const Docket& d)
{
    std::vector<Priced> out(d.lines.size());
    saleCharges(shop, d, out);
    std::map<QString, double> returned;
    // A refund line is priced as one, the units joined to it with its own
    // (whole sets and breaks over them all), as a sale line is.
    for (size_t at = 0; at < d.lines.size(); ++at) {
        if (d.lines[at].kind != Kind::Goods || !d.lines[at].returned)
            continue;
        Line whole = d.lines[at];
        size_t end = at + 1;
        for (; end < d.lines.size() && whole.id != 0 && d.lines[end].id == whole.id; ++end)
            whole.units += d.lines[end].units;
        out[at] = refundAmount(shop, d, whole, returned);
        for (size_t k = at + 1; k < end; ++k)
            out[k] = {0, 0};
        at = end - 1;
    }
    for (size_t at = 0; at < d.lines.size(); ++at)
        if (d.lines[at].kind == Kind::Option)
            out[at] = optionAmount(shop, d.lines[at]);
    for (size_t at = 0; at < d.lines.size(); ++at) {
        if (d.lines[at].kind == Kind::CashOut)
            out[at] = {d.lines[at].cashOut, 0};
        if (d.lines[at].kind == Kind::Voucher)
            out[at] = voucherAmount(d, at, out);
    }
    return out;
}

// The first entry of a combo's component on the docket takes the deal's
// price and quantity; every later one is sold at the price of the day.
inline bool takesComboPrice(const Item& item, const Docket& d, const QString& code, bool refund)
{
    if (refund || item.comboUnits == 0)
        return false;
    return std::none_of(d.lines.begin(), d.lines.end(), [&](const Line& l) { return l.code == code; });
}

// Units each stock item moved (sold less returned) by the docket; a
// package's components by the units its packages took; an option's item by
// one unit.
inline std::map<QString, double> stockMoves(const Shop& shop, const Docket& d)
{
    std::map<QString, double> moved;
    for (const Line& l : d.lines) {
        if (l.kind == Kind::Goods && shop.at(l.code).stock)
            moved[l.code] += l.returned ? -l.units : l.units;
        if (l.kind == Kind::Component && shop.at(l.code).stock)
            moved[l.code] += l.packUnits;
        // One unit an option, back again on a refund.
        if (l.kind == Kind::Option && shop.at(l.code).stock)
            moved[l.code] += l.returned ? -1 : 1;
    }
    return moved;
}

} // namespace brindle::testing::price_model
