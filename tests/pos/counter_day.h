#pragma once
// A shop day rung up at the counter, docket by docket, with every docket
// and the day's reports held to what the cashier keyed.
//
// The shop is the touch shop (touch_fixture.h) with every item in stock in
// thousands, its touch buttons widened to the priced items, and the lane's
// EFTPOS tender screen (tender/EftposTender.h) behind a fake provider that
// approves what is sent.  A docket is a list of steps as the cashier keys
// them -- an entry (its code, quantity and a typed price), a refund, a
// touch button, "Change item", "Void item", "Item disc", a docket discount
// -- and the tender: cash, EFTPOS, or cash and EFTPOS.
//
//   CounterDay day;
//   QStringList faults = day.ring({{sell("PLAIN", 3, 1.00), refund("PLAIN", 1)}, Pay::Cash});
//   faults += day.dayEnd();
//
// After each docket (ring) the docket must hold together:
//  (i)   its total is the sum of its lines, and the tender less the change
//        (the cash part rounded to 10 cents);
//  (ii)  a docket of goods kept (no item returned beyond what it sold; a
//        combo component as its lines record, its first entry taking the
//        deal's quantity) owes the customer nothing, and a unit returned
//        gives back no more than a unit of it was charged on the docket
//        (units beyond those at the list price, or at the unit price typed
//        on the refund when that is higher; a set member's unit as the set
//        rule charges it, see setUnitBack);
//  (iii) its GST is its lines' GST; a GST-free item's line carries none, and
//        any other item's line the GST content of its amount;
//  (iv)  each stock item's counters (NOITEMS down, ITEMSOLD up) moved by
//        what its lines record (pos::lineStockUnits) and by the cashier's
//        own count: units sold less units returned, as keyed, changed and
//        voided (a package's components by the package's units); a
//        non-stock item's counters stay;
//  (v)   one payment row holding the tender, and the float's cash in the
//        till moved by the cash kept.
// At the day's end (dayEnd) every report that counts items sold -- the
// item sales summary, the sales statistics, the stock line summary, the
// stock card -- counts each item as its counters moved over the day, and
// the summary and the statistics value the day at the dockets' totals.
//
// A fault is one line, starting with the invariant it breaks ("(iv) ...").
// The log (log()) holds the steps as the counter took them, with the
// lines a step named.
#include "touch_fixture.h"

#include "data/sql/Connection.h"
#include "endofday/ItemSalesReports.h"
#include "endofday/LineSalesReports.h"
#include "endofday/SalesStatistics.h"
#include "pos/DocketDiscount.h"
#include "pos/LineCommands.h"
#include "pos/LineDialogs.h"
#include "pos/Refunds.h"
#include "pos/SaleCompletion.h"
#include "pos/SaleCompletionFlow.h"
#include "pos/SaleEntry.h"
#include "pos/TouchButtons.h"
#include "pos/seams/TenderScreens.h"
#include "stockreports/StockCard.h"
#include "support/FakeEftposProvider.h"
#include "support/FakePrinters.h"
#include "tender/EftposTender.h"

#include <QStringList>

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <optional>
#include <random>
#include <set>
#include <vector>

namespace brindle::testing::counter_day {

enum class Act { Sell, Refund, Button, ButtonRefund, Change, Void, ItemDisc, DocketDisc };
enum class Pay { Cash, Card, CashAndCard };

struct Step {
    Act act = Act::Sell;
    QString code;                   // the item keyed or pressed
    double qty = 1;                 // units keyed, or the new quantity of "Change item"
    std::optional<double> price;    // a unit price typed over the item's
    int line = 1;                   // the docket's line a command is on, from 1 (wraps round the lines)
    double value = 0;               // "Item disc" percent; docket discount $ or %
    bool percent = true;            // docket discount in % (else $)

    QString text() const
    {
        const QString units = QStringLiteral("%1 ×%2").arg(code).arg(qty);
        const QString at = price ? QStringLiteral(" at %1").arg(pos::Money::text(*price)) : QString();
        switch (act) {
        case Act::Sell:
            return units + at;
        case Act::Refund:
            return QStringLiteral("refund ") + units + at;
        case Act::Button:
            return QStringLiteral("touch button ") + units;
        case Act::ButtonRefund:
            return QStringLiteral("refund by touch button ") + units;
        case Act::Change:
            return QStringLiteral("\"Change item\" on line %1 to %2").arg(line).arg(qty);
        case Act::Void:
            return QStringLiteral("\"Void item\" on line %1").arg(line);
        case Act::ItemDisc:
            return QStringLiteral("\"Item disc\" %1 % on line %2").arg(value).arg(line);
        case Act::DocketDisc:
            return percent ? QStringLiteral("docket discount %1 %").arg(value)
                           : QStringLiteral("docket discount $%1").arg(value);
        }
        return {};
    }
};

inline Step sell(const QString& code, double qty = 1, std::optional<double> price = {})
{
    return {Act::Sell, code, qty, price};
}
inline Step refund(const QString& code, double qty = 1, std::optional<double> price = {})
{
    return {Act::Refund, code, qty, price};
}
inline Step button(const QString& code, double qty = 1) { return {Act::Button, code, qty, {}}; }
inline Step buttonRefund(const QString& code, double qty = 1) { return {Act::ButtonRefund, code, qty, {}}; }
inline Step changeItem(int line, double qty) { return {Act::Change, {}, qty, {}, line}; }
inline Step voidItem(int line) { return {Act::Void, {}, 1, {}, line}; }
inline Step itemDisc(int line, double percent) { return {Act::ItemDisc, {}, 1, {}, line, percent}; }
inline Step docketDisc(double value, bool percent) { return {Act::DocketDisc, {}, 1, {}, 1, value, percent}; }

struct Docket {
    std::vector<Step> steps;
    Pay pay = Pay::Cash;
    int cash = 0;   // how the cash is handed over: 0 the amount due, 1..3 the next $5, $10, $20 note

    QString text() const
    {
        QStringList out;
        for (const Step& s : steps)
            out << s.text();
        out << (pay == Pay::Cash ? QStringLiteral("Cash") : pay == Pay::Card ? QStringLiteral("EFTPOS")
                                                                           : QStringLiteral("Cash and EFTPOS"));
        return out.join(QStringLiteral("; "));
    }
};

// The items of the day.  Combo components take the deal's quantity when
// the deal is on the docket, so only their lines count them.
inline const QStringList kItems = {"PLAIN", "SPECIAL", "SPECPCT", "GROUPED", "NOGST",   "BREAK", "SETA",
                                   "SETB",  "PACK",    "DEAL",    "BURGER",  "FRIES",   "SERVICE", "FREEBIE",
                                   "TEN",   "NOGSTTEN"};
inline const QStringList kButtons = {"PLAIN", "SPECIAL", "TEN", "NOGSTTEN", "SETA", "BREAK", "FREEBIE", "GROUPED", "PACK"};
inline const QStringList kGstFree = {"NOGST", "NOGSTTEN"};
inline const QStringList kComboParts = {"BURGER", "FRIES"};
// PACK's components: units of each per package.
inline const std::vector<std::pair<QString, double>> kPackParts = {{"PLAIN", 1}, {"SERVICE", 1}};

// The shop's multi-item set (fixture_shop.cpp): its members sell at the set
// unit price for the units that make whole sets of its size, the rest at
// their own unit price (the price typed on their sale, else the list).
struct SetRule {
    QStringList members;
    int size = 0;
    double unitPrice = 0;
};
inline const SetRule kSet = {{"SETA", "SETB"}, 2, 1.50};

// The most a set member's unit returned among those sold may give back,
// the set's units sold on the docket at own unit prices from `lowest` to
// `highest`.  A unit of a whole set returned breaks the set: its other
// units fall from the set price to their own, so it gives back its set
// price and, for each of them, what their own price lies below the set
// price (a whole set's price when they were keyed at nothing).  A unit
// beyond whole sets gives back its own price, which a price typed on its
// sale may put above the list.
inline double setUnitBack(const SetRule& set, double lowest, double highest)
{
    const double breaksASet = set.unitPrice + (set.size - 1) * std::max(0.0, set.unitPrice - lowest);
    return std::max(breaksASet, highest);
}

// The touch shop, its stock in thousands and its buttons over the priced
// items (stock line BAKERY, button 1).
struct DayShop : TouchShop {
    DayShop()
    {
        data::Table t;
        t.open(dataDir, "Materials.DBF");
        for (t.first(); !t.eof(); t.next()) {
            t.edit();
            t.field("NOITEMS").setValue(t.field("NONSTOCK").asInteger() ? 0.0 : 100000.0);
            t.field("STKLINE").setValue(QStringLiteral("SHOP"));
            t.post();
        }
        insert("StkLine.dbf", {{"COYCODE", 1}, {"CNTRLCODE", "SHOP"}, {"STKDESC", "Shop"}});
        // Sales at no charge are stored as free sales.
        data::Table c;
        c.open(dataDir, "JXCntrl.DBF");
        c.first();
        c.edit();
        c.field("LINKDEPTS").setValue(1);
        c.post();
        // The tables the stock card reads besides the sales.
        for (const char* name : {"StkOrder.DBF", "OrdDetail.dbf", "InvDetail.DBF", "JXInvoice.DBF"})
            data::createCatalogueTable(dataDir, *data::schema::findTable(name), false);
        int id = 8;
        for (const char* code : {"SETA", "BREAK", "FREEBIE", "GROUPED", "PACK"})
            item("BAKERY", id++, code);
        data::Table w;
        w.open(dataDir, "WZGlobal.dbf");
        w.first();
        w.edit();
        w.field("EFTPOSON").setValue(1);
        w.field("EFTPROV").setValue(QStringLiteral("SmartConnect"));
        w.field("OCXLOC").setValue(QStringLiteral("https://pos.example/POS/"));
        w.field("PROMPTRECP").setValue(1);   // no receipts
        w.post();
    }
};

// The lane's EFTPOS tender screen without its widgets, keyed as the cashier
// keys it: the cash typed in its first field and "Accept", or "To pinpad"
// with the card part, which the fake terminal approves as sent.
class CashierAtTheTenderScreen : public pos::TenderScreens {
public:
    CashierAtTheTenderScreen(FakeEftposProvider& provider, QString programDir)
        : provider_(provider), programDir_(std::move(programDir))
    {
        provider_.answerInSend = [this](payment::EftposTenderHost& host) {
            host.resetTicks();
            host.stopPoll();
            host.ResetAmounts(provider_.sent.back().amount, true);
            return true;
        };
    }
    pos::CounterSession* session = nullptr;
    Pay pay = Pay::Cash;
    double cash = 0;           // typed in the cash field (a refund: the amount given back)
    bool opened = false;

    pos::TenderResult tender(const pos::TenderRequest& request) override
    {
        opened = true;
        payment::EftposTender screen(provider_, session->records(), programDir_);
        screen.amounts.sPayType = request.sPayType;
        screen.amounts.dTotal = request.dTotal;
        screen.amounts.bIsRefund = request.bIsRefund;
        screen.amounts.dRefundAmt = request.dRefundAmt;
        screen.dCurrSlipNo = request.dCurrSlipNo;
        screen.bToProcess = request.bToProcess;
        screen.bFrmCounter = request.bFrmCounter;
        const auto result = [&screen] {
            const payment::TenderAmounts& a = screen.amounts;
            pos::TenderResult r;
            r.bAccept = a.bAccept;
            r.bTranOk = a.bTranOk;
            r.dAmtPaid = a.dAmtPaid;
            r.dEdit1 = a.dEdit1;
            r.dCashPaid = a.dCashPaid;
            r.dCashOut = a.dCashOut;
            return r;
        };
        if (request.approved)
            screen.onApproved = [&] {
                pos::TenderResult r = result();
                r.bAccept = r.bTranOk = true;
                request.approved(r);
            };
        screen.settings = {1, QStringLiteral("SmartConnect"), QStringLiteral("https://pos.example/POS/"), {}, false, {}};
        screen.FormActivate();
        if (pay != Pay::Card)
            screen.amounts.setText(1, pos::Money::text(cash));
        if (pay == Pay::Cash)
            screen.Button11Click();
        else
            screen.BitBtn3Click();
        if (!screen.closed())
            screen.Button13Click();
        screen.FormClose();
        return result();
    }
    pos::PayMethodResult payMethod(const pos::PayMethodRequest&, pos::CounterSession&) override { return {}; }

private:
    FakeEftposProvider& provider_;
    QString programDir_;
};

// An item's counters.
struct Counters {
    double inStock = 0, sold = 0;
    bool nonStock = false;
    double price = 0;
};

class CounterDay {
public:
    CounterDay()
    {
        shop.fakes.prompts.onLogon(typeCashier("101"));
        counter = std::make_unique<pos::CounterSession>(
            *shop.paths, 1, true,
            pos::CounterSeams{shop.fakes.prompts, shop.fakes.display, screens, shop.fakes.documents, shop.fakes.stock});
        screens.session = counter.get();
        counter->FormActivate();
        commands = std::make_unique<pos::LineCommands>(*counter);
        touch = std::make_unique<pos::TouchButtons>(*counter, nullptr);
        touch->DisplayCaptions();
        dayStart_ = last_ = counters();
        day_ = shop.clock.today();
    }
    ~CounterDay()
    {
        touch.reset();
        commands.reset();
        if (counter)
            counter->FormClose();
    }

    const QStringList& log() const { return log_; }
    int dockets() const { return dockets_; }

    // Rings the docket up and tenders it; the faults it shows.
    QStringList ring(const Docket& d)
    {
        faults_.clear();
        const std::map<QString, Counters> before = last_;
        const double slipAtStart = counter->dCurrSlipNo;
        const pos::TillFloat floatBefore = *pos::tillFloatAt(counter->records(), counter->floatRecNo());
        net_.clear();
        keyed_.clear();
        refundTyped_.clear();
        setSold_.clear();
        log_ << QStringLiteral("-- docket %1").arg(dockets_ + 1);
        for (const Step& s : d.steps)
            apply(s);
        if (counter->entry().bEditing)
            counter->entry().CancelSale();
        const double slip = counter->dCurrSlipNo;
        const std::vector<pos::DocketLine> lines = counter->lines();
        if (lines.empty()) {
            // Nothing to tender: every line voided (the docket may have gone).
            log_ << QStringLiteral("   (nothing left to tender)");
            checkCounters(before, lines);
            return faults_;
        }
        if (slip != slipAtStart)
            log_ << QStringLiteral("   (the docket was emptied and a new one started)");
        const double due = counter->records().header(slip)->netAmt;
        tender(d, due);
        if (counter->dCurrSlipNo == slip) {
            last_ = counters();
            fault(QStringLiteral("(v) docket of %1 due was not stored").arg(pos::Money::text(due)));
            return faults_;
        }
        ++dockets_;
        const std::vector<pos::DocketLine> stored = counter->records().lines(slip);
        const pos::DocketHeader h = *counter->records().header(slip);
        log_ << QStringLiteral("   stored: %1; due %2, GST %3, tendered %4, change %5")
                    .arg(linesText(stored), pos::Money::text(h.netAmt), pos::Money::text(h.gstAmt),
                         pos::Money::text(h.tendered), pos::Money::text(h.change));
        goodsPaid_ += pos::Money::cents(h.netAmt);
        for (const pos::DocketLine& l : stored)
            dayLines_[l.matCode.trimmed()] += pos::lineStockUnits(l);
        checkTotals(d, h, stored);
        checkRefunds(h, stored);
        checkGst(h, stored);
        checkCounters(before, stored);
        checkPayment(d, h, floatBefore);
        return faults_;
    }

    // The day's reports against the counters and the dockets paid.
    QStringList dayEnd()
    {
        faults_.clear();
        const std::map<QString, Counters> now = counters();
        data::sql::Connection db(shop.dataDir);
        const endofday::ItemSalesData summary = endofday::readItemSales(
            db, shop.dataDir, endofday::itemSalesMember("TSaleSummaryReportForm"), {1, day_, day_, std::nullopt});
        const endofday::SalesStatsData stats =
            endofday::readSalesStats(db, endofday::salesStatsForm("TSalesStatsAllSumForm"), {1, day_, day_});
        const endofday::LineSalesData lines = endofday::readLineSales(db, false, {1, day_, day_, {}, {}});
        const auto same = [this](const QString& what, double shown, double said) {
            if (std::fabs(shown - said) > 1e-6)
                fault(QStringLiteral("(vi) %1 is %2, should be %3").arg(what).arg(shown).arg(said));
        };
        double allUnits = 0;
        for (const QString& code : kItems) {
            const Counters& a = dayStart_.at(code);
            const Counters& b = now.at(code);
            const double recorded = dayLines_[code];
            allUnits += recorded;
            if (!a.nonStock) {
                same(code + QStringLiteral(" sold by its counter"), b.sold - a.sold, recorded);
                same(code + QStringLiteral(" taken out of stock"), a.inStock - b.inStock, recorded);
            }
            double summaryCount = 0, statsCount = 0;
            for (const endofday::ItemSalesGroup& g : summary.groups)
                if (g.code.trimmed() == code)
                    summaryCount += g.quantity;
            for (const endofday::SalesStatsGroup& g : stats.groups)
                if (g.code.trimmed() == code)
                    statsCount += g.footCount;
            same(code + QStringLiteral(" in the item sales summary"), summaryCount, recorded);
            same(code + QStringLiteral(" in the sales statistics"), statsCount, recorded);
            same(code + QStringLiteral(" on the stock card"),
                 stockreports::stockCardSummaries(shop.dataDir, 1, code, day_, day_).sales.totalItems, recorded);
        }
        double lineUnits = 0;
        for (const endofday::LineBlock& b : lines.lines)
            lineUnits += b.count;
        same(QStringLiteral("the items of the stock line summary"), lineUnits, allUnits);
        same(QStringLiteral("the value of the item sales summary"), double(pos::Money::cents(summary.value)),
             double(goodsPaid_));
        same(QStringLiteral("the value of the sales statistics"), double(pos::Money::cents(stats.totalValue)),
             double(goodsPaid_));
        return faults_;
    }

    DayShop shop;
    FakeEftposProvider provider;
    CashierAtTheTenderScreen screens{provider, shop.programDir};
    std::unique_ptr<pos::CounterSession> counter;
    std::unique_ptr<pos::LineCommands> commands;
    std::unique_ptr<pos::TouchButtons> touch;

private:
    void fault(const QString& f)
    {
        faults_ << f;
        log_ << QStringLiteral("   FAULT ") + f;
    }

    std::map<QString, Counters> counters() const
    {
        std::map<QString, Counters> out;
        data::Table t;
        t.open(shop.dataDir, "Materials.DBF");
        for (t.first(); !t.eof(); t.next())
            out[t.field("MATCODE").asString().trimmed()] = {t.field("NOITEMS").asFloat(), t.field("ITEMSOLD").asFloat(),
                                                             t.field("NONSTOCK").asInteger() != 0,
                                                             t.field("MATPRICE").asFloat()};
        return out;
    }

    static QString lineText(const pos::DocketLine& l)
    {
        QString s = QStringLiteral("%1 %2 %3").arg(l.matCode.trimmed()).arg(l.noItems).arg(pos::Money::text(l.netPrice));
        if (!l.packId.trimmed().isEmpty())
            s += QStringLiteral(" (in %1, %2)").arg(l.packId.trimmed()).arg(l.packItems);
        return s;
    }
    static QString linesText(const std::vector<pos::DocketLine>& lines)
    {
        QStringList out;
        for (const pos::DocketLine& l : lines)
            out << lineText(l);
        return out.join(QStringLiteral(", "));
    }

    // A sale of a set member keyed at its own unit price: the price typed,
    // else the item's list price (no set member is on special).
    void soldAt(const QString& code, std::optional<double> typed)
    {
        if (kSet.members.contains(code))
            setSold_.insert(typed ? *typed : dayStart_.at(code).price);
    }

    // The cashier's count of an item moved by units (a package's
    // components with it).
    void count(const QString& code, double units)
    {
        keyed_[code] += units;
        if (kComboParts.contains(code))
            return;
        net_[code] += units;
        if (code == QLatin1String("PACK"))
            for (const auto& [part, each] : kPackParts)
                net_[part] += units * each;
    }

    static std::map<QString, double> unitsOf(const std::vector<pos::DocketLine>& lines)
    {
        std::map<QString, double> units;
        for (const pos::DocketLine& l : lines)
            if (kItems.contains(l.matCode.trimmed()))
                units[l.matCode.trimmed()] += pos::lineStockUnits(l);
        std::erase_if(units, [](const auto& u) { return u.second == 0; });
        return units;
    }

    int dirOf(const pos::DocketLine& l) const
    {
        const auto it = dir_.find(l.tranCount);
        return it != dir_.end() ? it->second : (l.netPrice < 0 ? -1 : 1);
    }

    // Lines the step made take its direction.
    void markNew(const std::vector<pos::DocketLine>& before, int dir)
    {
        std::set<qint64> old;
        for (const pos::DocketLine& l : before)
            old.insert(l.tranCount);
        for (const pos::DocketLine& l : counter->lines())
            if (!old.count(l.tranCount) && !dir_.count(l.tranCount))
                dir_[l.tranCount] = dir;
    }

    static bool sameLines(const std::vector<pos::DocketLine>& a, const std::vector<pos::DocketLine>& b)
    {
        if (a.size() != b.size())
            return false;
        for (size_t i = 0; i < a.size(); ++i)
            if (a[i].tranCount != b[i].tranCount || a[i].noItems != b[i].noItems || a[i].netPrice != b[i].netPrice)
                return false;
        return true;
    }

    bool refundMode(bool on)
    {
        if (counter->bRefund == on)
            return true;
        pos::CounterRefunds(*counter).RefundCredit();
        return counter->bRefund == on;
    }

    void apply(const Step& s)
    {
        const std::vector<pos::DocketLine> before = counter->lines();
        QString said = QStringLiteral("   ") + s.text();
        std::optional<pos::DocketLine> target;
        if (s.act == Act::Change || s.act == Act::Void || s.act == Act::ItemDisc) {
            if (before.empty()) {
                log_ << said + QStringLiteral(" (no lines)");
                return;
            }
            target = before[size_t(s.line - 1) % before.size()];
            said += QStringLiteral(" (%1)").arg(lineText(*target));
        }
        bool done = false;
        int dir = 1;
        switch (s.act) {
        case Act::Refund:
        case Act::Sell: {
            dir = s.act == Act::Refund ? -1 : 1;
            if (!refundMode(dir < 0))
                break;
            pos::SaleEntry& e = counter->entry();
            e.MatCodeEditChange(s.code);
            e.setNoUnitsText(QString::number(s.qty));
            if (s.price)
                e.setUnitPriceText(pos::Money::text(*s.price));
            done = commands->SaveBtnClick();
            if (!done)
                e.CancelSale();
            refundMode(false);
            if (done)
                count(s.code, dir * s.qty);
            if (done && dir < 0 && s.price)
                refundTyped_[s.code] = std::max(refundTyped_[s.code], *s.price);
            if (done && dir > 0)
                soldAt(s.code, s.price);
            break;
        }
        case Act::Button:
        case Act::ButtonRefund: {
            dir = s.act == Act::ButtonRefund ? -1 : 1;
            if (!refundMode(dir < 0))
                break;
            touch->DisplayItemButtons(1);
            touch->edQtyText = QString::number(s.qty);
            for (const pos::DrawnItemButton& b : touch->itemButtons)
                if (b.row.matCode == s.code) {
                    touch->StockItemsClicked(b.row.btnId);
                    break;
                }
            touch->ClosePOSButtons();
            refundMode(false);
            done = !sameLines(before, counter->lines());
            if (done)
                count(s.code, dir * s.qty);
            if (done && dir > 0)
                soldAt(s.code, {});
            break;
        }
        case Act::Change: {
            dir = dirOf(*target);
            if (!commands->ChangeSale(*target))
                break;
            counter->entry().setNoUnitsText(QString::number(s.qty));
            done = commands->SaveBtnClick();
            if (!done)
                counter->entry().CancelSale();
            else if (target->packId.trimmed().isEmpty())
                count(target->matCode.trimmed(), dir * (s.qty - std::abs(target->noItems)));
            break;
        }
        case Act::Void:
            dir = dirOf(*target);
            done = commands->voidItem(target) == pos::VoidOutcome::Voided;
            if (done && target->packId.trimmed().isEmpty())
                count(target->matCode.trimmed(), -dir * std::abs(target->noItems));
            break;
        case Act::ItemDisc: {
            dir = dirOf(*target);
            const double percent = s.value;
            pos::LineDialogs dialogs(*counter, {[percent](pos::QtyDiscount& q) {
                                                    q.edDiscountChange(QString::number(percent));
                                                    q.accept();
                                                },
                                                {}});
            done = dialogs.AdvSmoothButton10Click(target);
            break;
        }
        case Act::DocketDisc:
            done = pos::DocketDiscount(*counter).IncludeVoucherDiscount(
                s.percent ? pos::DiscountKind::Percent : pos::DiscountKind::Dollar, s.value);
            break;
        }
        markNew(before, dir);
        log_ << said + (done ? QString() : QStringLiteral(" (refused)"));
        // A discount moves no units.
        if (s.act == Act::ItemDisc || s.act == Act::DocketDisc) {
            const std::map<QString, double> was = unitsOf(before), now = unitsOf(counter->lines());
            if (was != now)
                fault(QStringLiteral("(iv) %1 changed the units on the docket: %2")
                          .arg(s.act == Act::ItemDisc ? QStringLiteral("\"Item disc\"") : QStringLiteral("docket discount"),
                               linesText(counter->lines())));
        }
    }

    void tender(const Docket& d, double due)
    {
        const qint64 dueCents = pos::Money::cents(due);
        screens.opened = false;
        if (dueCents == 0) {
            log_ << QStringLiteral("   \"Other tenders\": nothing due");
            pos::SaleCompletionFlow(*counter).SaveSale();
            return;
        }
        Pay pay = d.pay;
        if (dueCents < 0 && pay == Pay::CashAndCard)
            pay = Pay::Cash;
        const qint64 rounded = dueCents < 0 ? pos::Money::refundRounding(dueCents) : pos::Money::roundTo10(dueCents);
        // Cents that round to no cash are paid by card.
        if (rounded == 0)
            pay = Pay::Card;
        qint64 cash = 0;
        if (pay == Pay::Cash) {
            cash = rounded;
            if (dueCents > 0 && d.cash > 0) {
                const qint64 note = d.cash == 1 ? 500 : d.cash == 2 ? 1000 : 2000;
                cash = (rounded + note - 1) / note * note;
            }
        } else if (pay == Pay::CashAndCard) {
            // Part of it in cash: whole dollars, less than the total.
            cash = std::max<qint64>(0, (dueCents / 2) / 100 * 100);
            if (cash == 0)
                pay = Pay::Card;
        }
        screens.pay = pay;
        screens.cash = pos::Money::dollars(cash);
        cashHanded_ = pay == Pay::Card ? 0 : cash;
        const QString code = pay == Pay::Cash ? pos::TenderCode::Cash
                             : pay == Pay::Card ? pos::TenderCode::Eftpos
                                                : pos::TenderCode::CashEftpos;
        log_ << QStringLiteral("   %1 of %2 due%3")
                    .arg(code, pos::Money::text(due),
                         pay == Pay::Card ? QString() : QStringLiteral(", %1 cash").arg(pos::Money::text(screens.cash)));
        pos::SaleCompletionFlow(*counter).TenderKey(code);
        if (!screens.opened)
            fault(QStringLiteral("(v) the tender screen did not open for %1").arg(pos::Money::text(due)));
        payWay_ = pay;
    }

    void checkTotals(const Docket&, const pos::DocketHeader& h, const std::vector<pos::DocketLine>& lines)
    {
        qint64 sum = 0;
        for (const pos::DocketLine& l : lines)
            sum += pos::Money::cents(l.netPrice);
        const qint64 total = pos::Money::cents(h.netAmt);
        if (sum != total)
            fault(QStringLiteral("(i) docket total %1, its lines add up to %2")
                      .arg(pos::Money::textOfCents(total), pos::Money::textOfCents(sum)));
        if (total == 0)
            return;
        const qint64 paid = pos::Money::cents(h.tendered) - pos::Money::cents(h.change) - pos::Money::cents(h.cashOut);
        // Cash is paid to 10 cents: a refund's total rounded, a sale's to
        // either side of a 5 (the change rounds a 5 down).
        bool right = paid == total;
        if (payWay_ == Pay::Cash)
            right = total < 0 ? paid == pos::Money::refundRounding(total) : paid % 10 == 0 && std::llabs(paid - total) <= 5;
        else if (payWay_ == Pay::CashAndCard)
            right = std::llabs(paid - total) <= 5;
        if (!right)
            fault(QStringLiteral("(i) docket total %1, tendered %2 less change %3: %4")
                      .arg(pos::Money::textOfCents(total), pos::Money::text(h.tendered), pos::Money::text(h.change),
                           pos::Money::textOfCents(paid)));
    }

    void checkRefunds(const pos::DocketHeader& h, const std::vector<pos::DocketLine>& lines)
    {
        // A combo component's first entry on a docket takes the deal's
        // quantity whatever was keyed, so its lines say how many were sold.
        const std::map<QString, double> recorded = unitsOf(lines);
        bool goodsKept = true;
        for (const auto& [code, units] : keyed_) {
            const auto it = recorded.find(code);
            const double kept = !kComboParts.contains(code) ? units : it != recorded.end() ? it->second : 0;
            goodsKept = goodsKept && kept >= 0;
        }
        if (goodsKept && h.netAmt < -0.005)
            fault(QStringLiteral("(ii) no goods returned beyond those sold, yet the docket owes the customer %1")
                      .arg(pos::Money::text(-h.netAmt)));
        const std::map<QString, Counters>& items = dayStart_;
        std::map<QString, std::vector<const pos::DocketLine*>> byCode;
        for (const pos::DocketLine& l : lines)
            if (l.packId.trimmed().isEmpty() && items.count(l.matCode.trimmed()))
                byCode[l.matCode.trimmed()].push_back(&l);
        for (const auto& [code, ls] : byCode) {
            double sold = 0, returned = 0, dearest = 0;
            qint64 back = 0;
            for (const pos::DocketLine* l : ls) {
                if (dirOf(*l) > 0 && l->netPrice >= 0) {
                    sold += l->noItems;
                    if (l->noItems > 0)
                        dearest = std::max(dearest, l->netPrice / l->noItems);
                } else if (dirOf(*l) < 0) {
                    returned += l->noItems;
                    back -= pos::Money::cents(l->netPrice);
                }
            }
            if (sold <= 0 || returned <= 0)
                continue;
            const double list = std::max(items.at(code).price, dearest);
            // A set line's units beyond whole sets are charged at their own
            // price, and a return takes the last units sold back first: such
            // a unit may give back up to that price, above the line's
            // average; a unit of a whole set, up to what the set loses
            // (setUnitBack).
            const bool setMember = kSet.members.contains(code);
            double each = dearest;
            if (setMember && !setSold_.empty())
                each = std::max(list, setUnitBack(kSet, *setSold_.begin(), *setSold_.rbegin()));
            else if (setMember)
                each = list;
            // A unit returned beyond those sold goes back at what its refund
            // entered, as the same unit refunded alone: a typed price may
            // be above the list price.
            const auto typed = refundTyped_.find(code);
            const double beyondEach = std::max(list, typed != refundTyped_.end() ? typed->second : 0.0);
            const double bound = each * std::min(sold, returned) + beyondEach * std::max(0.0, returned - sold);
            if (back > pos::Money::cents(bound))
                fault(QStringLiteral("(ii) %1: %2 returned of %3 sold give back %4, charged at most %5")
                          .arg(code)
                          .arg(returned)
                          .arg(sold)
                          .arg(pos::Money::textOfCents(back), pos::Money::text(bound)));
        }
    }

    void checkGst(const pos::DocketHeader& h, const std::vector<pos::DocketLine>& lines)
    {
        // A line keeps its GST to the fraction of a cent; the docket's is
        // their sum to the cent.
        double sum = 0;
        for (const pos::DocketLine& l : lines) {
            sum += l.gstAmt;
            const QString code = l.matCode.trimmed();
            if (!kItems.contains(code))
                continue;
            const double content = kGstFree.contains(code) ? 0 : counter->CalcGST(l.netPrice);
            if (std::fabs(l.gstAmt - content) > 0.0101)
                fault(QStringLiteral("(iii) line %1 carries GST %2, its amount %3")
                          .arg(lineText(l), pos::Money::text(l.gstAmt), pos::Money::text(content)));
        }
        if (std::fabs(sum - h.gstAmt) > 0.0051)
            fault(QStringLiteral("(iii) docket GST %1, its lines' GST %2")
                      .arg(pos::Money::text(h.gstAmt), QString::number(sum, 'f', 4)));
    }

    void checkCounters(const std::map<QString, Counters>& before, const std::vector<pos::DocketLine>& lines)
    {
        const std::map<QString, Counters> now = last_ = counters();
        std::map<QString, double> recorded;
        for (const pos::DocketLine& l : lines)
            recorded[l.matCode.trimmed()] += pos::lineStockUnits(l);
        for (const QString& code : kItems) {
            const Counters& a = before.at(code);
            const Counters& b = now.at(code);
            if (a.nonStock) {
                if (b.inStock != a.inStock || b.sold != a.sold)
                    fault(QStringLiteral("(iv) non-stock %1 moved its counters").arg(code));
                continue;
            }
            const double lines_ = recorded[code];
            if (a.inStock - b.inStock != lines_ || b.sold - a.sold != lines_)
                fault(QStringLiteral("(iv) %1: stock down %2, sold up %3, its lines record %4")
                          .arg(code)
                          .arg(a.inStock - b.inStock)
                          .arg(b.sold - a.sold)
                          .arg(lines_));
            if (!kComboParts.contains(code) && net_[code] != lines_)
                fault(QStringLiteral("(iv) %1: the cashier sold %2 net, its lines record %3")
                          .arg(code)
                          .arg(net_[code])
                          .arg(lines_));
        }
    }

    void checkPayment(const Docket&, const pos::DocketHeader& h, const pos::TillFloat& floatBefore)
    {
        // The docket's rows are the last of the table.
        std::vector<pos::PaymentRow> rows;
        data::Table t;
        t.open(shop.dataDir, pos::kPaymentTable);
        int looked = 0;
        for (t.last(); !t.bof() && t.recNo() != 0 && looked < 8; t.prior(), ++looked) {
            const pos::PaymentRow p = pos::readPaymentRow(t);
            if (p.receiptNo.trimmed() == pos::docketNumberText(h.slipNo))
                rows.push_back(p);
        }
        if (rows.size() != 1) {
            fault(QStringLiteral("(v) %1 payment rows for the docket").arg(rows.size()));
            return;
        }
        const pos::PaymentRow& p = rows[0];
        const qint64 total = pos::Money::cents(h.netAmt);
        const qint64 cashIn = pos::Money::cents(p.cash);
        if (cashIn + pos::Money::cents(p.eftpos) != pos::Money::cents(h.tendered))
            fault(QStringLiteral("(v) payment row: cash %1 + EFTPOS %2, tendered %3")
                      .arg(pos::Money::text(p.cash), pos::Money::text(p.eftpos), pos::Money::text(h.tendered)));
        const qint64 handed = total < 0 ? -std::llabs(cashHanded_) : cashHanded_;
        if (total != 0 && cashIn != handed)
            fault(QStringLiteral("(v) payment row: cash %1, the cashier took %2")
                      .arg(pos::Money::text(p.cash), pos::Money::textOfCents(handed)));
        const pos::TillFloat after = *pos::tillFloatAt(counter->records(), counter->floatRecNo());
        const qint64 kept = total == 0 ? 0 : handed - pos::Money::cents(h.change);
        const qint64 moved = pos::Money::cents(after.totInTill) - pos::Money::cents(floatBefore.totInTill);
        if (moved != kept)
            fault(QStringLiteral("(v) the float's cash in the till moved %1, the cash kept is %2")
                      .arg(pos::Money::textOfCents(moved), pos::Money::textOfCents(kept)));
    }

    std::map<QString, Counters> dayStart_;
    std::map<QString, Counters> last_;   // as the last docket left them
    QDate day_;
    std::map<qint64, int> dir_;          // each line's direction, as the step that made it
    std::map<QString, double> net_;      // the cashier's count of the docket
    std::map<QString, double> keyed_;    // the same, combo components with it
    std::map<QString, double> refundTyped_;   // the highest unit price typed on a refund of each item
    std::multiset<double> setSold_;      // the own unit price of each sale of a set member keyed
    std::map<QString, double> dayLines_; // units the day's stored lines record
    qint64 goodsPaid_ = 0;
    qint64 cashHanded_ = 0;
    Pay payWay_ = Pay::Cash;
    int dockets_ = 0;
    QStringList faults_;
    QStringList log_;
};

// A docket at random.
inline Docket randomDocket(std::mt19937& rng)
{
    const auto pick = [&rng](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    Docket d;
    const int steps = pick(1, 6);
    for (int i = 0; i < steps; ++i) {
        const int kind = pick(0, 19);
        Step s;
        if (kind < 7) {
            s = sell(kItems[pick(0, int(kItems.size()) - 1)], pick(1, 4) == 4 ? pick(5, 25) : pick(1, 3));
            if (pick(0, 5) == 0)
                s.price = pick(0, 3) == 0 ? 0.0 : pick(50, 1200) / 100.0;
        } else if (kind < 10) {
            s = refund(kItems[pick(0, int(kItems.size()) - 1)], pick(1, 3));
            if (pick(0, 7) == 0)
                s.price = pick(50, 1200) / 100.0;
        } else if (kind < 12) {
            s = button(kButtons[pick(0, int(kButtons.size()) - 1)], pick(1, 3));
        } else if (kind < 13) {
            s = buttonRefund(kButtons[pick(0, int(kButtons.size()) - 1)], pick(1, 2));
        } else if (kind < 15) {
            s = changeItem(pick(1, 4), pick(1, 4) == 4 ? pick(5, 25) : pick(1, 4));
        } else if (kind < 17) {
            s = voidItem(pick(1, 4));
        } else if (kind < 19) {
            static const double percents[] = {10, 25, 43, 50, 100};
            s = itemDisc(pick(1, 4), percents[pick(0, 4)]);
        } else {
            const bool percent = pick(0, 1) == 0;
            s = docketDisc(percent ? pick(1, 4) * 5.0 : pick(1, 5), percent);
        }
        d.steps.push_back(s);
    }
    d.pay = Pay(pick(0, 2));
    d.cash = pick(0, 3);
    return d;
}

// A day of dockets at random.
inline std::vector<Docket> randomDay(unsigned seed, int dockets)
{
    std::mt19937 rng(seed);
    std::vector<Docket> day;
    for (int i = 0; i < dockets; ++i)
        day.push_back(randomDocket(rng));
    return day;
}

// The invariant a fault breaks: "(iv)".
inline QString invariantOf(const QString& fault) { return fault.section(QLatin1Char(' '), 0, 0); }

// A day rung up in a fresh shop: the first docket that shows a fault of the
// invariant (any when empty) and its faults, or the day end's.
struct Outcome {
    int docket = -1;   // the docket's index; dockets.size() for the day end; -1 none
    QStringList faults;
    QStringList log;
};
inline Outcome ringUp(const std::vector<Docket>& dockets, const QString& invariant = {}, bool dayEnd = true)
{
    CounterDay day;
    Outcome o;
    const auto hit = [&](const QStringList& faults) {
        for (const QString& f : faults)
            if (invariant.isEmpty() || invariantOf(f) == invariant)
                return true;
        return false;
    };
    for (size_t i = 0; i < dockets.size(); ++i) {
        const QStringList faults = day.ring(dockets[i]);
        if (hit(faults)) {
            o.docket = int(i);
            o.faults = faults;
            o.log = day.log();
            return o;
        }
    }
    if (dayEnd) {
        const QStringList faults = day.dayEnd();
        if (hit(faults)) {
            o.docket = int(dockets.size());
            o.faults = faults;
        }
    }
    o.log = day.log();
    return o;
}

// The dockets up to the failing one, shrunk while they still break the
// invariant: dockets dropped, then steps.  A step dropped keeps the others
// as keyed: a command names its line by place, so it may fall on another
// line; the shrunk day is rung up again to show what it did.
inline std::vector<Docket> shrink(std::vector<Docket> dockets, const QString& invariant, int tries = 60)
{
    // At most `tries` days rung up again: a long day shrinks part way.
    const auto fails = [&](const std::vector<Docket>& ds) {
        return !ds.empty() && tries-- > 0 && ringUp(ds, invariant).docket >= 0;
    };
    // Dockets: halves first, then one at a time from the last.
    for (size_t chunk = dockets.size() / 2; chunk >= 1; chunk /= 2) {
        for (size_t at = 0; at + chunk <= dockets.size();) {
            std::vector<Docket> fewer = dockets;
            fewer.erase(fewer.begin() + long(at), fewer.begin() + long(at + chunk));
            if (fails(fewer))
                dockets = fewer;
            else
                at += chunk;
        }
        if (chunk == 1)
            break;
    }
    // Steps, until no step can go.
    for (bool progress = true; progress;) {
        progress = false;
        for (size_t d = 0; d < dockets.size(); ++d)
            for (size_t s = 0; s < dockets[d].steps.size();) {
                std::vector<Docket> fewer = dockets;
                fewer[d].steps.erase(fewer[d].steps.begin() + long(s));
                if (fails(fewer)) {
                    dockets = fewer;
                    progress = true;
                } else {
                    ++s;
                }
            }
    }
    return dockets;
}

// A named day of dockets, for tables of cases whose days must ring up
// with no fault.
struct NamedDay {
    const char* name;
    std::vector<Docket> dockets;
};
inline void PrintTo(const NamedDay& d, std::ostream* os) { *os << d.name; }
inline std::string nameOf(const ::testing::TestParamInfo<NamedDay>& i) { return i.param.name; }
inline void expectNoFault(const NamedDay& d)
{
    const Outcome o = ringUp(d.dockets);
    EXPECT_EQ(o.docket, -1) << o.faults.join(QStringLiteral("\n")).toStdString() << "\nas the counter took it:\n"
                            << o.log.join(QStringLiteral("\n")).toStdString();
}

inline QString dayText(const std::vector<Docket>& dockets)
{
    QStringList out;
    for (const Docket& d : dockets)
        out << d.text();
    return out.join(QStringLiteral("\n"));
}

} // namespace brindle::testing::counter_day
