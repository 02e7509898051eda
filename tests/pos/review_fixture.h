#pragma once
// A shop with stored dockets for the review and held dockets tests: the
// counter lane of counter_fixture.h with customers, and dockets of every
// kind written straight into the sale tables.
//
//   ReviewShop shop;
//   shop.docket(101, 20.00, "CASH", 20.00);
//
// Company 1's dockets (number: total, sale type, tendered, date text, customer):
//   101  20.00 CASH     20.00  01/03/2026  C1      paid
//   102  15.00 -         0     02/03/2026          interrupted
//   103  30.00 EFTPOS   20.00  02/03/2026          part-paid
//   104   0    FREE      0     03/03/2026  C1      free sale
//   105  12.00 LOYALTY  12.00  03/03/2026          loyalty redemption
//   106   8.50 -         0     04/03/2026  C1      held (2 lines)
//   107   0    -         0     04/03/2026          the open docket
//   109   0    -         0     05/03/2026          held, nothing on it
//   110  20.05 CASH     20.00  05/03/2026          paid (short by 5 cents)
//   111  20.20 CASH     20.00  05/03/2026          not paid (short by 20 cents)
// Company 2: 108 (40.00 CASH) and 112 (held).
// Each docket's time text is 10:NN:30, NN the last two digits of its number.
// Customers of company 1: C1 Ann Smith, C2 Bob Brown (no dockets); of
// company 2: C9 Ann Smith.
#include "counter_fixture.h"
#include "data/catalogue/Catalogue.h"
#include "pos/SaleRecords.h"
#include "pos/seams/DocketScreens.h"

#include <algorithm>
#include <deque>

namespace brindle::testing {

class ReviewShop : public CounterLane {
public:
    ReviewShop()
    {
        data::createCatalogueTable(dataDir, *data::schema::findTable("Clients.DBF"), false);
        customer(1, "C1", "Ann", "Smith");
        customer(1, "C2", "Bob", "Brown");
        customer(2, "C9", "Ann", "Smith");
        docket(101, 20.00, "CASH", 20.00, "01/03/2026", "C1");
        docket(102, 15.00, "", 0, "02/03/2026");
        docket(103, 30.00, "EFTPOS", 20.00, "02/03/2026");
        docket(104, 0, "FREE", 0, "03/03/2026", "C1");
        docket(105, 12.00, "LOYALTY", 12.00, "03/03/2026");
        docket(106, 8.50, "", 0, "04/03/2026", "C1", pos::DocketState::Held);
        line(106, "MILK", "Milk 1L", 2, 2.50);
        line(106, "BREAD", "Bread", 1, 3.50);
        docket(107, 0, "", 0, "04/03/2026");
        docket(108, 40.00, "CASH", 40.00, "04/03/2026", "", {}, 2);
        docket(109, 0, "", 0, "05/03/2026", "", pos::DocketState::Held);
        docket(110, 20.05, "CASH", 20.00, "05/03/2026");
        docket(111, 20.20, "CASH", 20.00, "05/03/2026");
        docket(112, 9.00, "", 0, "05/03/2026", "", pos::DocketState::Held, 2);
    }

    void customer(int coy, const QString& code, const QString& first, const QString& last)
    {
        insert("Clients.DBF", {{"COYCODE", QString::number(coy)}, {"CLICODE", code}, {"FNAME", first},
                               {"LNAME", last}, {"FULLNAME", first + " " + last}});
    }

    void docket(double slipNo, double netAmt, const QString& saleType, double tendered, const QString& dateStr,
                const QString& cliCode = {}, const QString& linkCode = {}, int coy = 1)
    {
        pos::DocketHeader h = pos::DocketHeader::opened(coy, slipNo, "101", QDate(2026, 3, 1));
        h.netAmt = netAmt;
        h.saleType = saleType;
        h.tendered = tendered;
        h.dateStr = dateStr;
        h.timeStr = QStringLiteral("10:%1:30").arg(int(slipNo) % 100, 2, 10, QLatin1Char('0'));
        h.cliCode = cliCode;
        h.linkCode = linkCode;
        pos::SaleRecords(dataDir, coy).appendHeader(h);
    }

    void line(double slipNo, const QString& code, const QString& desc, double qty, double unit, int coy = 1)
    {
        pos::DocketLine l;
        l.coyCode = coy;
        l.slipNo = int(slipNo);
        l.slipCoy = pos::docketKey(slipNo, coy);
        l.matCode = code;
        l.saleDesc = desc;
        l.noItems = qty;
        l.unitPrice = unit;
        l.netPrice = qty * unit;
        pos::SaleRecords(dataDir, coy).appendLine(l);
    }
};

// The review screens answering from a script; records whether the select
// button was on each time.
class FakeDocketScreens : public pos::DocketScreens {
public:
    std::deque<std::optional<pos::ReviewChoice>> reviews;
    std::deque<std::optional<pos::HeldChoice>> helds;
    std::vector<bool> selectEnabled;

    std::optional<pos::ReviewChoice> reviewDocket(int, bool enabled) override { return next(reviews, enabled); }
    std::optional<pos::HeldChoice> heldDocket(int, bool enabled) override { return next(helds, enabled); }

private:
    template <typename C>
    std::optional<C> next(std::deque<std::optional<C>>& script, bool enabled)
    {
        selectEnabled.push_back(enabled);
        if (script.empty())
            return std::nullopt;
        std::optional<C> c = script.front();
        script.pop_front();
        return c;
    }
};

// The docket numbers of a list, all of it read.
inline std::vector<int> numbersOf(pos::DocketList& list)
{
    list.fetchAll();
    std::vector<int> out;
    for (const pos::DocketHeader& h : list.rows())
        out.push_back(int(h.slipNo));
    return out;
}

inline bool lists(const std::vector<int>& numbers, double slipNo)
{
    return std::find(numbers.begin(), numbers.end(), int(slipNo)) != numbers.end();
}

// The review's "Display interrupted transactions only" list of company 1.
inline std::vector<int> interruptedList(const QString& dataDir)
{
    pos::DocketReview review(dataDir, 1);
    review.setFilter(pos::ReviewFilter::Interrupted);
    return numbersOf(review.list());
}

// What "Review (F4)" hands back for the docket as it stands.
inline pos::ReviewChoice reviewChoiceOf(const pos::DocketHeader& h)
{
    return {h.slipCoy, pos::docketNumberText(h.slipNo), pos::notFullyPaid(h)};
}

} // namespace brindle::testing
