// A seeded day at the counter held, after every key, to a reference model
// of the shop's prices (price_model.h): each docket's lines, total, GST,
// cash-out and the stock each item moved.  Invariants see sums that
// disagree; only a model sees a wrong price.
//
// The cashier keys every key of the sale screen on every kind of line:
// entries and refunds (typed prices among them), combo components at their
// deal price and later at the price of the day, packages with their
// components (or, on a lane with option buttons, a meal with the options
// touched), "Change item" (refused on a docket discount, a component and an
// option), "Void item" (refused on a component and an option), "Item disc"
// in percent and dollars, "Item text", docket discounts of both kinds,
// "Tax exempt", cash-outs, "Clear fields", holds and releases, cash tenders
// rounded to 10 cents; and the clock passes midnight, so specials and group
// sales start and end with a docket open or held.  Between dockets the back
// office changes a set's price, an item's break prices or an option's price
// while dockets are held (their lines keep the prices they were rung up
// at), options are returned with a meal (giving back what their sale was
// charged), and a share of the dockets held are held across an upgrade:
// their rows rewritten with no entry fields, read again as what was entered.  A failing step prints
// the keys of its docket from the first, across holds.
// BRINDLE_PRICED_DAY_SEED / _STEPS run other days; faults still open are
// steered clear of by the guards of waits_for, which
// BRINDLE_PRICED_DAY_UNGUARD=F1,F2,… (or "all") lifts.
#include "fixture_shop.h"
#include "price_model.h"
#include "review_fixture.h"
#include "pos/CounterReview.h"
#include "pos/DocketDiscount.h"
#include "pos/DocketLifeCycle.h"
#include "pos/HeldDockets.h"
#include "pos/LineCommands.h"
#include "pos/LineDialogs.h"
#include "pos/Refunds.h"
#include "pos/SaleCompletionFlow.h"
#include "pos/SaleEntry.h"
#include "support/FakePrinters.h"
#include "turned_columns.h"

#include <gtest/gtest.h>

#include <cmath>
#include <iostream>
#include <random>

using namespace brindle;
using namespace brindle::pos;
using namespace brindle::testing;
namespace pm = brindle::testing::price_model;

namespace priced_day_test {

const QDate kFirst = FixtureShop::promotionFirstDay();
const QDate kLast = FixtureShop::promotionLastDay();

// The fixture shop with a few more items whose special or group sale meets
// a set or price breaks.
// On a lane that sells packages with option buttons (HASOPTIONS), MEAL
// offers SAUCE (id 1), DIP (GST-free, id 2) and SIDE (on special, id 3).
ShopOptions laneOptions(bool optionButtons)
{
    ShopOptions o = ShopOptions::noReceipt();
    if (optionButtons)
        o.settings.push_back({"HASOPTIONS", 1});
    return o;
}

struct PricedShop : FixtureShop {
    explicit PricedShop(bool optionButtons) : FixtureShop(laneOptions(optionButtons))
    {
        addItem({{"MATCODE", "SAUCE"}, {"MATDESC", "Sauce"}, {"MATPRICE", 0.50}, {"NOITEMS", 500.0}});
        addItem({{"MATCODE", "DIP"}, {"MATDESC", "Dip"}, {"MATPRICE", 0.80}, {"NOITEMS", 500.0}, {"STKGROUP", "EXEMPT"}});
        addItem({{"MATCODE", "SIDE"}, {"MATDESC", "Side salad"}, {"MATPRICE", 4.00}, {"NOITEMS", 500.0},
                 {"WARNPER", 1.0}, {"ITEMDATE", kFirst}, {"LAST_ORD", kLast}, {"MATNUM", 10.0}});
        if (!optionButtons)
            return;
        addItem({{"MATCODE", "MEAL"}, {"MATDESC", "Meal"}, {"MATPRICE", 10.00}, {"NOITEMS", 500.0},
                 {"SUBGROUP", "PACKAGE"}});
        int id = 0;
        for (const char* option : {"SAUCE", "DIP", "SIDE"})
            insert("StkItems.dbf", {{"COYCODE", 1}, {"STKCODE", "MEAL"}, {"ITEMCODE", option}, {"ITEMCOY", "PACKAGE"},
                                    {"ITEMDESC", option}, {"SOLD", ++id}});
        addItem({{"MATCODE", "SETC"}, {"MATDESC", "Bath salt"}, {"MATPRICE", 2.00}, {"NOITEMS", 500.0},
                 {"WARNPER", 1.0}, {"ITEMDATE", kFirst}, {"LAST_ORD", kLast}, {"ITEMLIFE", 0.50}});
        addItem({{"MATCODE", "SETG"}, {"MATDESC", "Beach towel"}, {"MATPRICE", 2.00}, {"NOITEMS", 500.0},
                 {"STKGROUP", "SUMMER"}});
        addItem({{"MATCODE", "BRKSPEC"}, {"MATDESC", "Screws"}, {"MATPRICE", 4.00}, {"NOITEMS", 500.0},
                 {"WARNPER", 1.0}, {"ITEMDATE", kFirst}, {"LAST_ORD", kLast}, {"MATNUM", 10.0}});
        for (const char* member : {"SETC", "SETG"})
            insert("rizavaspl.DBF", {{"COYCODE", 1}, {"PRODCODE", member}, {"AUTOORDER", 1}, {"PRICE1", 1.50},
                                     {"BREAK1", 2.0}, {"MINSTOCK", 7.0}, {"RRP", 2.00}});
        insert("rizavaspl.DBF", {{"COYCODE", 1}, {"PRODCODE", "BRKSPEC"}, {"AUTOORDER", 0}, {"PRICE1", 3.80},
                                 {"BREAK1", 10.0}, {"PRICE2", 3.50}, {"BREAK2", 20.0}, {"PRICE3", 3.00}});
        // Stock enough for a long day.
        for (const char* code : {"PLAIN", "SPECIAL", "SPECPCT", "GROUPED", "NOGST", "BREAK", "SETA", "SETB"}) {
            data::Table t;
            t.open(dataDir, "Materials.DBF");
            if (t.locate({"MATCODE"}, {QString::fromLatin1(code)})) {
                t.edit();
                t.field("NOITEMS").setValue(100000.0);
                t.post();
            }
        }
    }
};

// The same shop as the model reads it: the rows above and the fixture's.
pm::Shop modelShop(bool optionButtons)
{
    pm::Shop s;
    const auto item = [](double list) {
        pm::Item i;
        i.list = pm::cents(list);
        i.saleFrom = kFirst;
        i.saleTo = kLast;
        return i;
    };
    s["PLAIN"] = item(2.50);
    s["SPECIAL"] = item(10.00);
    s["SPECIAL"].specialDollars = pm::cents(2.00);   // ITEMLIFE: dollars off
    s["SPECPCT"] = item(9.99);
    s["SPECPCT"].specialPercent = 10;                // MATNUM: percent off
    s["GROUPED"] = item(5.00);
    s["GROUPED"].groupPercent = 20;
    s["NOGST"] = item(3.00);
    s["NOGST"].carriesGst = false;
    s["SERVICE"] = item(15.00);
    s["SERVICE"].stock = false;
    for (const char* code : {"BREAK", "BRKSPEC"}) {
        pm::Item& b = s[code] = item(4.00);
        b.breaks = true;
        b.price1 = pm::cents(3.80);
        b.break1 = 10;
        b.price2 = pm::cents(3.50);
        b.break2 = 20;
        b.price3 = pm::cents(3.00);
    }
    s["BRKSPEC"].specialPercent = 10;
    for (const char* code : {"SETA", "SETB", "SETC", "SETG"}) {
        pm::Item& m = s[code] = item(2.00);
        m.setNumber = 7;
        m.setSize = 2;
        m.setPrice = pm::cents(1.50);
    }
    s["DEAL"] = item(10.00);
    s["BURGER"] = item(8.00);
    s["BURGER"].comboPrice = pm::cents(6.00);
    s["BURGER"].comboUnits = 1;
    s["FRIES"] = item(3.00);
    s["FRIES"].comboPrice = pm::cents(2.00);
    s["FRIES"].comboUnits = 2;
    s["PACK"] = item(12.00);
    s["PACK"].components = {{"PLAIN", 1}, {"SERVICE", 1}};
    // With option buttons a package has options, not components.
    if (optionButtons)
        s["PACK"].components.clear();
    s["MEAL"] = item(10.00);
    s["SAUCE"] = item(0.50);
    s["DIP"] = item(0.80);
    s["DIP"].carriesGst = false;
    s["SIDE"] = item(4.00);
    s["SIDE"].specialPercent = 10;
    s["SETC"].specialDollars = pm::cents(0.50);
    s["SETG"].groupPercent = 20;
    return s;
}

const QStringList kGoods = {"PLAIN", "SPECIAL", "SPECPCT", "GROUPED", "NOGST", "SERVICE", "BREAK", "BRKSPEC",
                            "SETA",  "SETB",    "SETC",    "SETG",    "DEAL",  "BURGER",  "FRIES", "PACK"};
const QStringList kOptions = {"SAUCE", "DIP", "SIDE"};
// The lane with option buttons sells a meal with options as well.
QStringList goodsOf(bool optionButtons) { return optionButtons ? kGoods + QStringList{"MEAL"} : kGoods; }
// Items the day never types a price over: a combo's component and a package.
bool keyedAtItsOwnPrice(const QString& code, const pm::Item& item)
{
    return item.comboUnits != 0 || code == QLatin1String("PACK") || code == QLatin1String("MEAL");
}

// The lines an entry may have been joined to, in docket order: those
// whose units it changed.  A line of the docket the entry did not join may
// be rewritten by the same posting -- a return given back 0.00 keeps its
// units as a negative count, and turns it positive once the pricing gives
// it an amount -- so only the count of units tells, not its sign.
std::vector<qint64> linesJoined(const std::vector<DocketLine>& was, const std::vector<DocketLine>& now)
{
    std::vector<qint64> out;
    for (const DocketLine& w : was)
        for (const DocketLine& n : now)
            if (n.tranCount == w.tranCount && std::fabs(n.noItems) != std::fabs(w.noItems))
                out.push_back(n.tranCount);
    return out;
}

// 10-cent cash rounding of an amount due: 1 to 5 cents down, 6 to 9 up.
pm::Cents cashRounded(pm::Cents due)
{
    const pm::Cents m = std::abs(due), r = m % 10;
    const pm::Cents out = r <= 5 ? m - r : m - r + 10;
    return due < 0 ? -out : out;
}

// Findings the counter still gets wrong (each named for the entry in the
// findings list it waits for): the day steers clear of the case they need
// until the counter is mended, and drops the guard then.
namespace waits_for {
// BRINDLE_PRICED_DAY_UNGUARD=F1,F3 (or "all") runs the day without those
// guards, to see a mend take.
inline bool guarded(const char* finding)
{
    const QStringList off = qEnvironmentVariable("BRINDLE_PRICED_DAY_UNGUARD").split(',');
    return !off.contains(QLatin1String(finding)) && !off.contains(QLatin1String("all"));
}
} // namespace waits_for

class PricedDay {
public:
    PricedDay(unsigned seed, bool optionButtons, bool turned = false, bool limitsAndPartPayments = false)
        : random_(seed), optionButtons(optionButtons), limitsAndPartPayments(limitsAndPartPayments),
          shop(optionButtons), turned_(turned && turnColumnsAround(shop.dataDir)), model(modelShop(optionButtons))
    {
    }

    std::mt19937 random_;
    const bool optionButtons;
    // Cashiers of discount limits take turns at the lane, and dockets are
    // paid in part by card (then reviewed to be completed) before voids.
    const bool limitsAndPartPayments;
    ScopedFakePrinters printers;
    PricedShop shop;
    const bool turned_;   // the shop's tables laid out in the other order, before the counter opens
    std::unique_ptr<CounterSession> counter = shop.openCounter();
    FakeDocketScreens screens;
    LineCommands commands{*counter};
    DocketLifeCycle life{*counter, commands, screens};
    pm::Shop model;   // as the back office leaves it (backOffice)
    const QStringList goods = goodsOf(optionButtons);

    pm::Docket docket;                                  // the open docket, as keyed
    std::map<QString, pm::Docket> held;                 // held dockets by key
    std::map<QString, double> moved;                    // stock moved by dockets left (stored, held)
    std::map<QString, double> startStock;
    bool exempt = false;                                // "Tax exempt" on
    QStringList log;                                    // the keys since the open docket began
    QStringList unexpected;                             // keys the counter took that it must refuse
    std::map<QString, QStringList> heldLog;             // the keys of each held docket
    int dockets = 0;
    double limit = 0;                                   // the cashier's discount limit, dollars (0: none)
    pm::Cents paid = 0;                                 // a card's part payment of the open docket
    int partPayments = 0, voidsOnPayments = 0, refusedOverLimit = 0;   // for the long run's note

    int draw(int n) { return int(random_() % unsigned(n)); }
    QDate today() const { return shop.clock.now().date(); }
    // The keys of the docket that went wrong, from its first (across holds).
    QString trace() const { return log.join('\n'); }

    void start()
    {
        // The day opens before the promotions, so they start mid-docket.
        shop.clock.setNow(QDateTime(kFirst.addDays(-1), QTime(23, 0)));
        for (const QString& c : goods + kOptions)
            startStock[c] = shop.inStock(c);
    }

    // One key, then the counter against the model.
    QString step()
    {
        const std::vector<DocketLine> lines = counter->lines();
        if (limitsAndPartPayments) {
            const int turn = draw(100);
            if (turn < 3)
                nextCashier();
            else if (turn < 9)
                partPayment();
            else if (turn < 15)
                onLine(lines, [this](const DocketLine& l) { voidLine(l); });
            if (turn < 15)
                return compare();
        }
        const int what = draw(100);
        if (what < 30)
            entry(draw(5) == 0);
        else if (what < 36)
            onLine(lines, [this](const DocketLine& l) { change(l); });
        else if (what < 41)
            onLine(lines, [this](const DocketLine& l) { voidLine(l); });
        else if (what < 49)
            onLine(lines, [this](const DocketLine& l) { itemDisc(l, draw(2) == 0); });
        else if (what < 53)
            onLine(lines, [this](const DocketLine& l) { itemText(l); });
        else if (what < 58)
            docketDiscount(draw(2) == 0);
        else if (what < 63)
            taxExempt();
        else if (what < 66)
            cashOut();
        else if (what < 69)
            clearFields();
        else if (what < 73)
            midnight();
        else if (what < 77)
            hold();
        else if (what < 80)
            release();
        else if (what < 88)
            tender();
        else if (what < 90)
            backOffice();
        else
            entry(false);
        return compare();
    }

private:
    // ---- Cashiers with limits, part payments ----

    // What each line saves the customer by the rules, by line: its charge
    // with no discount of its own and at its price of the day (no typed
    // price), less its charge.
    std::map<qint64, pm::Cents> saved(const pm::Docket& d) const
    {
        pm::Docket plain = d;
        for (pm::Line& l : plain.lines) {
            if (l.kind != pm::Kind::Goods)
                continue;
            l.discounts.clear();
            if (l.typed) {
                l.typed = false;
                l.unitPrice = l.dayPrice;
            }
        }
        const std::vector<pm::Priced> charged = pm::price(model, d), full = pm::price(model, plain);
        std::map<qint64, pm::Cents> out;
        for (size_t i = 0; i < d.lines.size(); ++i)
            if (d.lines[i].kind == pm::Kind::Goods)
                out[d.lines[i].id] += full[i].amount - charged[i].amount;
        return out;
    }
    // A line saves more after than before, and more than the limit.
    bool overLimit(const pm::Docket& before, const pm::Docket& after) const
    {
        if (limit == 0)
            return false;
        std::map<qint64, pm::Cents> was = saved(before);
        for (const auto& [id, c] : saved(after))
            if (c > was[id] && c > pm::cents(limit))
                return true;
        return false;
    }
    bool saidOverLimit() const
    {
        return shop.dialogs.texts().contains(LineCommandText::OverYourLimit + Money::text(limit));
    }
    // After a command the counter took: no line of the docket saves more
    // than the limit allows.
    void heldToLimit(const pm::Docket& before, const QString& what)
    {
        if (overLimit(before, docket))
            unexpected << QStringLiteral("%1 gave a discount beyond the limit of %2").arg(what, Money::text(limit));
    }

    void nextCashier()
    {
        limit = QList<double>{0, 2.00, 5.00, 20.00}.at(draw(4));
        log << QStringLiteral("a cashier of limit %1 takes the lane").arg(Money::text(limit));
        counter->dDiscLimit = limit;
    }

    // The model's total of the open docket, in cents.
    pm::Cents modelTotal() const
    {
        pm::Cents total = 0;
        for (const pm::Priced& p : pm::price(model, docket))
            total += p.amount;
        return total;
    }
    // The goods the docket charges (no cash-out), in cents.
    pm::Cents modelGoods(const pm::Docket& d) const
    {
        const std::vector<pm::Priced> priced = pm::price(model, d);
        pm::Cents goods = 0;
        for (size_t i = 0; i < d.lines.size(); ++i)
            if (d.lines[i].kind != pm::Kind::CashOut)
                goods += priced[i].amount;
        return goods;
    }

    // A card pays part of the docket; the docket is then reviewed to be
    // completed, and owes the rest.
    void partPayment()
    {
        const bool cashOutLine = std::any_of(docket.lines.begin(), docket.lines.end(),
                                             [](const pm::Line& l) { return l.kind == pm::Kind::CashOut; });
        const pm::Cents total = modelTotal();
        if (paid != 0 || counter->bToProcess || counter->lines().empty() || cashOutLine || total < 200
            || counter->docketState() != CounterState::Open)
            return;
        const pm::Cents part = total / 2;
        const double slip = counter->dCurrSlipNo;
        const QString key = docketKey(slip, 1);
        log << QStringLiteral("card pays %1 of %2").arg(Money::textOfCents(part), Money::textOfCents(total));
        shop.fakes.tenders.tenderResults.push_back({true, true, Money::dollars(part), 0, 0, 0});
        SaleCompletionFlow(*counter).TenderKey(TenderCode::Eftpos);
        shop.fakes.tenders.tenderResults.clear();
        if (docketKey(counter->dCurrSlipNo, 1) == key) {
            unexpected << QStringLiteral("a part payment of %1 was not stored").arg(Money::textOfCents(part));
            return;
        }
        screens.reviews.clear();
        screens.reviews.push_back(ReviewChoice{key, QString::number(slip), true});
        CounterReview(*counter, screens).ReviewSale(false);
        if (docketKey(counter->dCurrSlipNo, 1) != key || !counter->bToProcess) {
            unexpected << QStringLiteral("the part-paid docket %1 could not be reviewed").arg(key);
            leave(key, false);
            return;
        }
        paid = part;
        ++partPayments;
        if (Money::centsFromText(counter->dueText()) != total - part)
            unexpected << QStringLiteral("part paid: due %1, want %2")
                              .arg(counter->dueText(), Money::textOfCents(total - part));
    }

    template <class F>
    void onLine(const std::vector<DocketLine>& lines, F f)
    {
        if (lines.empty())
            return entry(false);
        f(lines[size_t(draw(int(lines.size())))]);
    }

    pm::Line* modelLine(qint64 id)
    {
        for (pm::Line& l : docket.lines)
            if (l.id == id)
                return &l;
        return nullptr;
    }

    std::set<qint64> ids() const
    {
        std::set<qint64> out;
        for (const DocketLine& l : counter->lines())
            out.insert(l.tranCount);
        return out;
    }
    // The line a key just added: its TRANCOUNT, or 0.
    qint64 added(const std::set<qint64>& before) const
    {
        for (const DocketLine& l : counter->lines())
            if (!before.count(l.tranCount) && !kOptions.contains(l.matCode.trimmed()))
                return l.tranCount;
        return 0;
    }

    // The cashier's touches in the option dialog of the next package entered.
    std::vector<int> touches;
    void scriptOptions(const QString& code)
    {
        if (!optionButtons || (code != QLatin1String("MEAL") && code != QLatin1String("PACK")))
            return;
        touches.clear();
        for (int n = code == QLatin1String("MEAL") ? draw(3) : 0; n > 0; --n)
            touches.push_back(1 + draw(int(kOptions.size())));
        shop.fakes.prompts.onOptions([this](OptionButtons& level1) {
            if (level1.sMatCode.trimmed() == QLatin1String("MEAL"))
                for (int id : touches)
                    level1.OptionClicked(id);
        });
    }
    // The option lines the touches posted, after the package line `package`.
    void optionLines(const std::set<qint64>& before, bool refund)
    {
        if (!optionButtons)
            return;
        std::vector<qint64> fresh;
        for (const DocketLine& n : counter->lines())
            if (!before.count(n.tranCount) && kOptions.contains(n.matCode.trimmed()))
                fresh.push_back(n.tranCount);
        // Chosen with the last meal line of the entry's direction.
        qint64 package = 0;
        for (const pm::Line& p : docket.lines)
            if (p.kind == pm::Kind::Goods && p.code == QLatin1String("MEAL") && p.returned == refund)
                package = p.id;
        for (size_t i = 0; i < touches.size(); ++i) {
            pm::Line o;
            o.kind = pm::Kind::Option;
            o.code = kOptions.at(touches[i] - 1);
            o.id = i < fresh.size() ? fresh[i] : 0;
            o.returned = refund;
            o.exempt = exempt;
            o.package = package;
            o.entry = model.at(o.code);
            // Returned, it gives back what a sale of it on the docket was
            // charged: the sales from the last back, one for each return.
            if (refund) {
                std::vector<const pm::Line*> sales;
                int back = 0;
                for (const pm::Line& p : docket.lines)
                    if (p.kind == pm::Kind::Option && p.code == o.code)
                        p.returned ? void(++back) : sales.push_back(&p);
                if (back < int(sales.size())) {
                    const pm::Priced sold = pm::optionAmount(model, *sales[sales.size() - 1 - size_t(back)]);
                    o.givenBack = pm::Priced{-sold.amount, -sold.gst};
                }
            }
            docket.lines.push_back(o);
            log << QStringLiteral("  option %1").arg(o.code);
        }
        touches.clear();
    }

    void entry(bool refund)
    {
        const QString code = goods.at(draw(int(goods.size())));
        const pm::Item& item = model.at(code);
        const double units = 1 + draw(3);
        // A typed price on an item without breaks or a set.
        std::optional<pm::Cents> typed;
        if (!item.breaks && item.setNumber == 0 && !keyedAtItsOwnPrice(code, item) && draw(5) == 0)
            typed = pm::cents(QList<double>{1.00, 4.20, 12.00}.at(draw(3)));
        log << QStringLiteral("%1 %2 ×%3%4 on %5%6")
                   .arg(refund ? "refund" : "sell", code)
                   .arg(units)
                   .arg(typed ? QStringLiteral(" at ") + Money::textOfCents(*typed) : QString(),
                        today().toString(Qt::ISODate), exempt ? " (exempt)" : "");
        if (refund && !CounterRefunds(*counter).RefundCredit())
            return;
        const std::set<qint64> before = ids();
        const std::vector<DocketLine> was = counter->lines();
        SaleEntry& e = counter->entry();
        e.MatCodeEditChange(code);
        e.setNoUnitsText(QString::number(units));
        if (typed)
            e.setUnitPriceText(Money::textOfCents(*typed));
        scriptOptions(code);
        const bool posted = commands.SaveBtnClick();
        shop.fakes.prompts.dropUnusedOptions();
        if (!posted)
            e.CancelSale();
        if (counter->bRefund)
            CounterRefunds(*counter).RefundCredit();
        if (!posted) {
            log << "  (refused)";
            exempt = exempt && !!counter->bTaxExempt;
            return;
        }
        const pm::Docket modelWas = docket;
        place(code, units, refund, typed, before, was);
        if (code == QLatin1String("MEAL"))
            optionLines(before, refund);
        heldToLimit(modelWas, QStringLiteral("the entry"));
    }

    // The entry posted: a line of its own, or a piece joined to its item's line.
    void place(const QString& code, double units, bool refund, std::optional<pm::Cents> typed,
               const std::set<qint64>& before, const std::vector<DocketLine>& was)
    {
        const pm::Item& item = model.at(code);
        pm::Line l;
        l.code = code;
        l.units = units;
        l.returned = refund;
        l.typed = typed.has_value();
        l.dayPrice = pm::priceOfTheDay(item, today());
        l.unitPrice = typed ? *typed : l.dayPrice;
        l.dayPercent = pm::dayPercent(item, today());
        l.exempt = exempt;
        l.entry = item;
        if (pm::takesComboPrice(item, docket, code, refund)) {
            l.units = item.comboUnits;
            l.unitPrice = item.comboPrice;
        }
        // A package's components: new lines after it, or more units on theirs.
        const auto components = [&](bool newLines) {
            for (const auto& [part, each] : item.components) {
                if (newLines) {
                    pm::Line c;
                    c.kind = pm::Kind::Component;
                    c.code = part;
                    c.units = each;
                    c.packUnits = (refund ? -units : units) * each;
                    docket.lines.push_back(c);
                } else {
                    for (pm::Line& c : docket.lines)
                        if (c.kind == pm::Kind::Component && c.code == part)
                            c.packUnits += (refund ? -units : units) * each;
                }
            }
        };
        if (const qint64 id = added(before)) {
            l.id = id;
            docket.lines.push_back(l);
            const bool partsOnDocket = std::any_of(docket.lines.begin(), docket.lines.end(),
                                                   [](const pm::Line& p) { return p.kind == pm::Kind::Component; });
            if (!item.components.empty() && partsOnDocket) {
                components(false);
            } else if (!item.components.empty()) {
                components(true);
                // The component lines take the ids the counter gave them, in order.
                std::vector<qint64> fresh;
                for (const DocketLine& n : counter->lines())
                    if (!before.count(n.tranCount) && n.tranCount != id)
                        fresh.push_back(n.tranCount);
                for (size_t i = 0; i < item.components.size() && i < fresh.size(); ++i)
                    docket.lines[docket.lines.size() - item.components.size() + i].id = fresh[i];
            }
            return;
        }
        components(false);
        // Joined to a line of the item: its units keep the price they were
        // keyed at, as a piece of that line.
        for (const qint64 id : linesJoined(was, counter->lines())) {
            if (!modelLine(id))
                continue;
            log << QStringLiteral("  joined line %1").arg(id);
            // An entry joins only a line of its own direction, exemption
            // (none for a GST-free item) and price (typed, or the day's).
            const pm::Line& first = *modelLine(id);
            const bool exemptionTells = item.carriesGst;
            if (first.returned != l.returned || (exemptionTells && first.exempt != l.exempt) ||
                first.typed != l.typed || first.unitPrice != l.unitPrice || first.dayPercent != l.dayPercent ||
                !pm::samePrices(pm::itemOf(model, first), item))
                unexpected << QStringLiteral("the entry joined line %1 (%2) of another kind or price").arg(id).arg(code);
            l.id = id;
            const auto last = std::find_if(docket.lines.rbegin(), docket.lines.rend(),
                                           [&](const pm::Line& p) { return p.id == l.id; });
            docket.lines.insert(last.base(), l);
            return;
        }
        log << "  (posted, no line added or joined)";
    }

    void change(const DocketLine& target)
    {
        pm::Line* m = modelLine(target.tranCount);
        if (!m)
            return;
        // A docket discount, a package's component and an option are never changed.
        if (m->kind == pm::Kind::Voucher || m->kind == pm::Kind::Component || m->kind == pm::Kind::Option) {
            log << QStringLiteral("change line %1 (%2)").arg(target.tranCount).arg(m->code);
            if (commands.ChangeSale(target)) {
                unexpected << QStringLiteral("\"Change item\" took line %1 (%2)").arg(target.tranCount).arg(m->code);
                clearAfterRefusal();
            }
            return;
        }
        if (!commands.ChangeSale(target)) {
            log << QStringLiteral("change line %1 (refused)").arg(target.tranCount);
            return;
        }
        if (m->kind == pm::Kind::CashOut) {
            const int amount = 10 * (1 + draw(3));
            log << QStringLiteral("change cash out %1 to %2").arg(target.tranCount).arg(amount);
            counter->entry().cashEditText = QString::number(amount);
            if (commands.SaveBtnClick())
                m->cashOut = amount * 100;
            else
                clearAfterRefusal();
            return;
        }
        const double units = 1 + draw(3);
        scriptOptions(m->code);
        touches.clear();
        log << QStringLiteral("change line %1 (%2) to ×%3").arg(target.tranCount).arg(m->code).arg(units);
        counter->entry().setNoUnitsText(QString::number(units));
        const bool posted = commands.SaveBtnClick();
        shop.fakes.prompts.dropUnusedOptions();
        if (posted) {
            // "Change item" keys the line again: it holds the new units at
            // the price of the day the panel showed, exempt when "Tax exempt"
            // is on; pieces joined to it go.
            const pm::Docket was = docket;
            m = modelLine(target.tranCount);
            m->units = units;
            m->unitPrice = m->dayPrice = pm::priceOfTheDay(model.at(m->code), today());
            m->dayPercent = pm::dayPercent(model.at(m->code), today());
            m->typed = false;
            m->exempt = exempt;
            m->entry = model.at(m->code);
            const qint64 id = m->id;
            const bool package = !model.at(m->code).components.empty();
            bool first = true;
            std::erase_if(docket.lines, [&](const pm::Line& p) {
                if (p.id != id)
                    return false;
                const bool drop = !first;
                first = false;
                return drop;
            });
            if (package)
                packagesChanged();
            heldToLimit(was, QStringLiteral("\"Change item\""));
        } else
            clearAfterRefusal();
    }

    // A refused change is cleared with "Clear fields", which ends the exemption.
    void clearAfterRefusal()
    {
        log << "  (refused)";
        counter->entry().CancelSale();
        exempt = false;
    }

    // A package line's quantity changed: its components' stock follows the
    // packages the docket's package lines hold.
    void packagesChanged()
    {
        for (pm::Line& c : docket.lines) {
            if (c.kind != pm::Kind::Component)
                continue;
            c.packUnits = 0;
            for (const pm::Line& p : docket.lines)
                if (p.kind == pm::Kind::Goods)
                    for (const auto& [part, each] : model.at(p.code).components)
                        if (part == c.code)
                            c.packUnits += (p.returned ? -p.units : p.units) * each;
        }
    }

    void voidLine(const DocketLine& target)
    {
        log << QStringLiteral("void line %1 (%2)").arg(target.tranCount).arg(target.matCode.trimmed());
        const pm::Line* m = modelLine(target.tranCount);
        const bool partOfAPackage = m && (m->kind == pm::Kind::Component || m->kind == pm::Kind::Option);
        // On a docket paid in part: refused when the goods the docket would
        // charge after it are less than the card paid.
        std::optional<bool> underPayment;
        if (paid != 0 && m && !partOfAPackage) {
            pm::Docket after = docket;
            std::erase_if(after.lines, [&](const pm::Line& l) {
                return l.id == target.tranCount || (l.kind == pm::Kind::Option && l.package == target.tranCount);
            });
            underPayment = m->kind == pm::Kind::CashOut || modelGoods(after) < paid;
            ++voidsOnPayments;
        }
        if (commands.voidItem(target) != VoidOutcome::Voided) {
            log << "  (refused)";
            if (underPayment && !*underPayment)
                unexpected << QStringLiteral("\"Void item\" refused line %1 (%2), whose goods the payment of %3 did not take")
                                  .arg(target.tranCount).arg(m->code, Money::textOfCents(paid));
            return;
        }
        if (underPayment && *underPayment)
            unexpected << QStringLiteral("\"Void item\" took line %1 (%2) below the payment of %3")
                              .arg(target.tranCount).arg(m->code, Money::textOfCents(paid));
        // A component or an option goes only with its package.
        if (partOfAPackage)
            unexpected << QStringLiteral("\"Void item\" took line %1 (%2)").arg(target.tranCount).arg(m->code);
        const bool package = target.matCode.trimmed() == QLatin1String("PACK") && target.packId.trimmed().isEmpty();
        std::erase_if(docket.lines, [&](const pm::Line& l) {
            return l.id == target.tranCount || (l.kind == pm::Kind::Option && l.package == target.tranCount);
        });
        // A package's components go with the last package line; while
        // another stays, they hold its packages.
        const bool packagesLeft = std::any_of(docket.lines.begin(), docket.lines.end(), [&](const pm::Line& l) {
            return l.kind == pm::Kind::Goods && !model.at(l.code).components.empty();
        });
        if (package && packagesLeft)
            packagesChanged();
        else if (package)
            std::erase_if(docket.lines, [](const pm::Line& l) { return l.kind == pm::Kind::Component; });
        // The void of the docket's last line starts a new docket, which ends
        // the exemption; any other void leaves it.
        if (counter->lines().empty())
            exempt = false;
    }

    void itemDisc(const DocketLine& target, bool dollars)
    {
        const double value = dollars ? QList<double>{0.50, 1.00, 20.00}.at(draw(3))
                                     : QList<double>{5.0, 10.0, 50.0, 100.0}.at(draw(4));
        log << QStringLiteral("item disc %1%2 on line %3 (%4)")
                   .arg(dollars ? "$" : "")
                   .arg(value)
                   .arg(target.tranCount)
                   .arg(target.matCode.trimmed());
        LineDialogs dialogs(*counter, {[&](QtyDiscount& d) {
                                           if (dollars)
                                               d.toggleDiscountType();
                                           d.edDiscountChange(QString::number(value));
                                           d.accept();
                                       },
                                       {}});
        const pm::Docket was = docket;
        pm::Docket would = docket;
        for (pm::Line& p : would.lines)
            if (p.id == target.tranCount)
                p.discounts.push_back({!dollars, value});
        shop.dialogs.clearRecord();
        if (!dialogs.AdvSmoothButton10Click(target)) {
            log << "  (refused)";
            refusedOverLimit += saidOverLimit() ? 1 : 0;
            if (saidOverLimit() && !overLimit(was, would))
                unexpected << QStringLiteral("\"Item disc\" refused as beyond the limit of %1, within it by the rules")
                                  .arg(Money::text(limit));
            if (counter->docketState() == CounterState::LineOpen)
                life.CancelSale(), exempt = false;
            return;
        }
        docket = would;
        heldToLimit(was, QStringLiteral("\"Item disc\""));
    }

    void itemText(const DocketLine& target)
    {
        const QString text = QStringList{"Less 90.00% discount", "Less $50.00 discount", "Gift",
                                         " Discount of $5.00"}.at(draw(4));
        log << QStringLiteral("item text \"%1\" on line %2 (%3)").arg(text).arg(target.tranCount).arg(target.matCode.trimmed());
        LineDialogs(*counter, {{}, [text](const QString&) { return std::optional<QString>(text); }})
            .AdvSmoothButton11Click(target);
    }

    void docketDiscount(bool percent)
    {
        const double value = percent ? QList<double>{10.0, 25.0}.at(draw(2)) : QList<double>{1.00, 5.00, 500.00}.at(draw(3));
        log << QStringLiteral("docket discount %1%2%3").arg(percent ? "" : "$").arg(value).arg(percent ? "%" : "");
        const std::set<qint64> before = ids();
        if (!DocketDiscount(*counter).IncludeVoucherDiscount(percent ? DiscountKind::Percent : DiscountKind::Dollar,
                                                             value)) {
            log << "  (refused)";
            return;
        }
        pm::Line v;
        v.kind = pm::Kind::Voucher;
        v.code = "VOUCHER";
        v.id = added(before);
        v.voucherPercent = percent;
        v.voucherValue = value;
        v.exempt = exempt;
        docket.lines.push_back(v);
    }

    void taxExempt()
    {
        log << (exempt ? "tax exempt off" : "tax exempt on");
        if (DocketDiscount(*counter).toggleTaxExempt())
            exempt = !exempt;
        else
            log << "  (refused)";
    }

    void cashOut()
    {
        const int amount = QList<int>{5, 20}.at(draw(2));
        log << QStringLiteral("cash out %1").arg(amount);
        const std::set<qint64> before = ids();
        if (!counter->entry().enterCashOut(amount)) {
            log << "  (refused)";
            counter->entry().CancelSale();
            return;
        }
        pm::Line c;
        c.kind = pm::Kind::CashOut;
        c.code = "CASH OUT";
        c.id = added(before);
        c.cashOut = amount * 100;
        docket.lines.push_back(c);
    }

    void clearFields()
    {
        log << "clear fields";
        life.CancelSale();
        exempt = false;
    }

    // Between dockets, the back office changes a set's price, the break
    // prices of an item or an option's price: the dockets held keep the
    // prices their lines were rung up at.
    void backOffice()
    {
        if (!counter->lines().empty())
            return entry(false);
        const int what = draw(3);
        data::Table t;
        if (what == 0) {
            const double price = QList<double>{1.50, 1.75, 1.20}.at(draw(3));
            log << QStringLiteral("the back office sets set 7 to %1").arg(price);
            t.open(shop.dataDir, "rizavaspl.DBF");
            for (t.first(); !t.eof(); t.next())
                if (t.field("AUTOORDER").asInteger() != 0)
                    t.editRow([price](data::Table& row) { row.field("PRICE1").setFloat(price); });
            for (auto& [code, item] : model)
                if (item.setNumber != 0)
                    item.setPrice = pm::cents(price);
        } else if (what == 1) {
            const QString code = QStringList{"BREAK", "BRKSPEC"}.at(draw(2));
            const double price = QList<double>{3.50, 3.20, 3.60}.at(draw(3));
            log << QStringLiteral("the back office sets %1's second break to %2").arg(code).arg(price);
            t.open(shop.dataDir, "rizavaspl.DBF");
            for (t.first(); !t.eof(); t.next())
                if (t.field("PRODCODE").asString().trimmed() == code)
                    t.editRow([price](data::Table& row) { row.field("PRICE2").setFloat(price); });
            model[code].price2 = pm::cents(price);
        } else {
            const QString code = kOptions.at(draw(int(kOptions.size())));
            const double price = QList<double>{0.50, 0.70, 1.10}.at(draw(3));
            log << QStringLiteral("the back office prices %1 at %2").arg(code).arg(price);
            t.open(shop.dataDir, "Materials.DBF");
            for (t.first(); !t.eof(); t.next())
                if (t.field("MATCODE").asString().trimmed() == code)
                    t.editRow([price](data::Table& row) { row.field("MATPRICE").setFloat(price); });
            model[code].list = pm::cents(price);
        }
    }

    void midnight()
    {
        const QDate next = today() > kLast.addDays(1) ? kFirst.addDays(-1) : today().addDays(1);
        log << QStringLiteral("the clock to %1").arg(next.toString(Qt::ISODate));
        shop.clock.setNow(QDateTime(next, QTime(0, 1)));
    }

    // The docket left (held or stored): its stock moves stay.
    void leave(const QString& key, bool hold)
    {
        for (const auto& [code, u] : pm::stockMoves(model, docket))
            moved[code] += u;
        if (hold)
            held[key] = docket, heldLog[key] = log;
        log.clear();
        docket = {};
        exempt = false;
        paid = 0;
        ++dockets;
    }

    void hold()
    {
        if (counter->lines().empty())
            return release();
        const QString key = docketKey(counter->dCurrSlipNo, 1);
        log << QStringLiteral("hold %1").arg(key);
        if (!life.SmthBtn1Click() || docketKey(counter->dCurrSlipNo, 1) == key) {
            log << "  (refused)";
            return;
        }
        leave(key, true);
        if (draw(3) == 0)
            acrossAnUpgrade(key);
    }

    // A docket held across an upgrade: its rows rewritten as an older build
    // wrote them, with no entry fields, which the counter reads as what was
    // entered for them when it takes the docket again.  Only a docket of
    // plain lines keyed without a discount, whose amounts alone tell what
    // was entered; a typed price is then the line's price like any other.
    void acrossAnUpgrade(const QString& key)
    {
        pm::Docket& d = held[key];
        for (const pm::Line& l : d.lines) {
            if (l.kind == pm::Kind::CashOut)
                continue;
            if (l.kind != pm::Kind::Goods)
                return;
            const pm::Item& i = model.at(l.code);
            if (l.returned || !l.discounts.empty() || i.breaks || i.setNumber != 0
                || i.comboUnits != 0 || !i.components.empty() || l.code == QLatin1String("DEAL")
                || l.code == QLatin1String("MEAL"))
                return;
        }
        heldLog[key] << QStringLiteral("  (held across an upgrade: its rows as an older build wrote them)");
        data::Table t;
        t.open(shop.dataDir, kDocketLineTable);
        for (t.first(); !t.eof(); t.next())
            if (t.field("SLIPCOY").asString().trimmed() == key)
                t.editRow([](data::Table& row) {
                    for (const char* column : {"DAYPRICE", "SALEPERC", "TYPEDPRICE", "PRICETYPED", "DISCKIND",
                                               "TAXEXEMPT", "DISCPRIOR", "LISTPRICE", "PRICEROW"})
                        if (row.fieldIndex(column) >= 0)
                            row.field(column).clear();
                });
        for (pm::Line& l : d.lines) {
            l.typed = false;
            l.dayPercent = 0;
        }
    }

    void release()
    {
        // Whether a release keeps "Tax exempt" as it was switched on the
        // empty docket before it is not the rules' to say: it is off first.
        if (held.empty() || !counter->lines().empty() || exempt)
            return;
        const auto it = std::next(held.begin(), draw(int(held.size())));
        log << QStringLiteral("release %1 on %2").arg(it->first, today().toString(Qt::ISODate));
        screens.helds.clear();
        screens.helds.push_back(HeldChoice{it->first, it->first.section('-', 0, 0)});
        if (!life.ReleaseSale() || docketKey(counter->dCurrSlipNo, 1) != it->first) {
            log << "  (refused)";
            return;
        }
        for (const auto& [code, u] : pm::stockMoves(model, it->second))
            moved[code] -= u;
        docket = it->second;
        log = heldLog[it->first] << log;
        heldLog.erase(it->first);
        held.erase(it);
        exempt = false;
    }

    void tender()
    {
        pm::Cents total = -paid;
        for (const pm::Priced& p : pm::price(model, docket))
            total += p.amount;
        const QString key = docketKey(counter->dCurrSlipNo, 1);
        const pm::Cents cash = cashRounded(total);
        log << QStringLiteral("cash %1 for %2").arg(Money::textOfCents(cash), Money::textOfCents(total));
        if (counter->lines().empty())
            return;
        if (total == 0) {
            SaleCompletionFlow(*counter).SaveSale();
        } else {
            const double paid = Money::dollars(std::abs(cash));
            shop.fakes.tenders.tenderResults.push_back({true, true, paid, paid, 0, 0});
            SaleCompletionFlow(*counter).TenderKey(TenderCode::Cash);
            shop.fakes.tenders.tenderResults.clear();
        }
        if (docketKey(counter->dCurrSlipNo, 1) == key) {
            log << "  (not stored)";
            return;
        }
        leave(key, false);
    }

    static QString show(const QString& code, double units, pm::Cents amount, double gst)
    {
        return QStringLiteral("%1 ×%2 %3 (GST %4)").arg(code).arg(units).arg(Money::textOfCents(amount), Money::text(gst));
    }

    // The docket, header and stock against the model; empty when they agree.
    QString compare()
    {
        QStringList out = unexpected;
        unexpected.clear();
        const std::vector<DocketLine> lines = counter->lines();
        const std::vector<pm::Priced> want = pm::price(model, docket);
        QStringList got, expected;
        std::vector<pm::Cents> wantCents;
        struct Want {
            QString code;
            double units;
            double gst;
        };
        std::vector<Want> wantLines;
        for (const DocketLine& l : lines)
            got << show(l.matCode.trimmed(), std::abs(l.noItems), Money::cents(l.netPrice), l.gstAmt);
        pm::Cents total = 0, cashOut = 0;
        double gst = 0;
        for (size_t i = 0; i < docket.lines.size(); ++i) {
            const pm::Line& m = docket.lines[i];
            total += want[i].amount;
            gst += want[i].gst;
            if (m.kind == pm::Kind::CashOut)
                cashOut += m.cashOut;
            if (i > 0 && docket.lines[i - 1].id == m.id)
                continue;
            // The line and the pieces joined to it.
            double units = 0, lineGst = 0;
            pm::Cents amount = 0;
            for (size_t j = i; j < docket.lines.size() && docket.lines[j].id == m.id; ++j) {
                const pm::Kind k = docket.lines[j].kind;
                units += k == pm::Kind::Goods || k == pm::Kind::Component ? docket.lines[j].units : 0;
                amount += want[j].amount;
                lineGst += want[j].gst;
            }
            wantLines.push_back({m.code, units, lineGst});
            wantCents.push_back(amount);
        }
        for (size_t i = 0; i < wantLines.size(); ++i)
            expected << show(wantLines[i].code, wantLines[i].units, wantCents[i], wantLines[i].gst);
        if (got != expected)
            out << QStringLiteral("lines:\n    got  %1\n    want %2").arg(got.join("; "), expected.join("; "));
        if (const std::optional<DocketHeader> h = counter->records().header(counter->dCurrSlipNo)) {
            if (Money::cents(h->netAmt) != total || Money::cents(h->gstAmt) != pm::cents(gst) ||
                Money::cents(h->cashOut) != cashOut)
                out << QStringLiteral("header: got %1 GST %2 cash out %3, want %4 GST %5 cash out %6")
                           .arg(Money::text(h->netAmt), Money::text(h->gstAmt), Money::text(h->cashOut),
                                Money::textOfCents(total), Money::text(gst), Money::textOfCents(cashOut));
        }
        std::map<QString, double> now = moved;
        for (const auto& [code, u] : pm::stockMoves(model, docket))
            now[code] += u;
        data::Table items;
        items.open(shop.dataDir, "Materials.DBF");
        for (items.first(); !items.eof(); items.next()) {
            const QString c = items.field("MATCODE").asString().trimmed();
            if (!goods.contains(c) && !kOptions.contains(c))
                continue;
            const double want = startStock[c] - (model.at(c).stock ? now[c] : 0);
            if (items.field("NOITEMS").asFloat() != want)
                out << QStringLiteral("stock of %1: got %2, want %3").arg(c).arg(items.field("NOITEMS").asFloat()).arg(want);
        }
        return out.join('\n');
    }
};

// A day of BRINDLE_PRICED_DAY_STEPS keys (200 unless set) on seed
// BRINDLE_PRICED_DAY_SEED (98 unless set).
void runDay(bool optionButtons, bool turned = false, bool limitsAndPartPayments = false)
{
    const unsigned seed = qEnvironmentVariableIsSet("BRINDLE_PRICED_DAY_SEED")
                              ? unsigned(qEnvironmentVariableIntValue("BRINDLE_PRICED_DAY_SEED"))
                              : 98u;
    const int steps = qEnvironmentVariableIsSet("BRINDLE_PRICED_DAY_STEPS")
                          ? qEnvironmentVariableIntValue("BRINDLE_PRICED_DAY_STEPS")
                          : 200;
    PricedDay day(seed, optionButtons, turned, limitsAndPartPayments);
    day.start();
    for (int i = 0; i < steps; ++i) {
        const QString wrong = day.step();
        ASSERT_TRUE(wrong.isEmpty()) << "seed " << seed << ", step " << i << ":\n"
                                     << wrong.toStdString() << "\n"
                                     << day.trace().toStdString();
    }
    EXPECT_GT(day.dockets, 5);
    if (qEnvironmentVariableIsSet("BRINDLE_PRICED_DAY_STEPS"))
        std::cerr << "priced day" << (optionButtons ? " (option buttons)" : "")
                  << (limitsAndPartPayments ? " (limits, part payments)" : "") << ": seed " << seed << ", " << steps
                  << " keys, " << day.dockets << " dockets, " << day.partPayments << " part payments, "
                  << day.voidsOnPayments << " voids on them, " << day.refusedOverLimit
                  << " \"Item disc\" refused over a limit\n";
}

TEST(PricedDay, EveryDocketIsPricedAsTheRulesPriceIt)
{
    runDay(false);
}

// The same with cashiers of discount limits taking turns, whose refusals
// the model decides from what each line really saves, and dockets paid in
// part by card before voids, which the model refuses below the payment.
TEST(PricedDay, CashiersWithLimitsAndPartPaymentsBeforeVoidsAsTheRulesDecide)
{
    runDay(false, false, true);
    runDay(true, false, true);
}

// The same on a lane selling packages with option buttons.
TEST(PricedDay, EveryDocketWithOptionsIsPricedAsTheRulesPriceIt)
{
    runDay(true);
}

// The same on a lane whose tables hold their columns in the other order,
// after a day on a lane of the usual order in the same thread: what the
// counter keeps of one table's layout never reads or writes another's at
// the wrong column.
TEST(PricedDay, EveryDocketIsPricedAsTheRulesPriceItWhateverTheColumnOrder)
{
    runDay(true);
    runDay(true, true);
    runDay(false);
}

// The line a later entry joins, told from the counter's own lines: a set
// unit sold and given 100 % off, returned at 0.00 (a negative count), then
// another member entered twice.  The second entry joins the member's line
// and makes the set's units odd, so the return now gives back what the
// set loses (0.50) and turns its count positive; only the member's line
// is the one joined.
TEST(PricedDay, TheLineAnEntryJoinsIsTheOneItGrew)
{
    PricedDay day(1, false);
    CounterSession& counter = *day.counter;
    const auto enter = [&](const char* code, bool refund) {
        if (refund)
            ASSERT_TRUE(CounterRefunds(counter).RefundCredit());
        SaleEntry& e = counter.entry();
        e.MatCodeEditChange(QString::fromLatin1(code));
        e.setNoUnitsText(QStringLiteral("1"));
        ASSERT_TRUE(day.commands.SaveBtnClick()) << code;
        if (counter.bRefund)
            CounterRefunds(counter).RefundCredit();
    };
    const auto lineOf = [&](const char* code, bool returned) {
        for (const DocketLine& l : counter.lines())
            if (l.matCode.trimmed() == QLatin1String(code) && lineIsReturn(l) == returned)
                return l;
        ADD_FAILURE() << "no line of " << code;
        return DocketLine{};
    };
    enter("SETA", false);
    LineDialogs dialogs(counter, {[](QtyDiscount& d) {
                                      d.edDiscountChange(QStringLiteral("100"));
                                      d.accept();
                                  },
                                  {}});
    ASSERT_TRUE(dialogs.AdvSmoothButton10Click(lineOf("SETA", false)));
    enter("SETA", true);
    enter("SETB", false);
    const DocketLine returnedBefore = lineOf("SETA", true);
    ASSERT_EQ(returnedBefore.noItems, -1.0);
    ASSERT_EQ(returnedBefore.netPrice, 0.0);

    const std::vector<DocketLine> was = counter.lines();
    enter("SETB", false);
    const std::vector<DocketLine> now = counter.lines();
    ASSERT_EQ(now.size(), was.size());
    const DocketLine returnedAfter = lineOf("SETA", true);
    EXPECT_EQ(returnedAfter.noItems, 1.0);
    EXPECT_EQ(Money::cents(returnedAfter.netPrice), -50);
    const DocketLine member = lineOf("SETB", false);
    EXPECT_EQ(member.noItems, 2.0);
    EXPECT_EQ(linesJoined(was, now), std::vector<qint64>{member.tranCount});
}

} // namespace priced_day_test
