#pragma once
// A counter whose "EFTPOS" key opens the real EFTPOS tender screen on the
// lane's real provider, for the card scenario tables and their days: the
// lane (company 1, dockets numbered from 100), the terminal its settings
// name, a docket line at a time, the key and the screen it opens; and what
// the lane recorded of a docket, read back by the real readers: its header,
// its payment rows and the till float.
//
//   CardCounter c({{"EFTPOSON", 1}, {"PROMPTRECP", 1}});
//   setLaneTerminal(c.lane.dataDir, "NITRO", config, port);
//   c.start(c.screens);
//   c.addLine(10);
//   c.tenderKey([&](EftposTender& s) { press(s, "10.00", {}); ... });
#include "counter_fixture.h"

#include "payment/LaneEftposProvider.h"
#include "pos/SaleCompletion.h"
#include "pos/SaleCompletionFlow.h"
#include "tender/forms/TenderForms.h"

#include "support/FakePrinters.h"

#include <QProcessEnvironment>
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <optional>

namespace brindle::testing::card_counter {

using payment::EftposTender;

inline qint64 cents(double amount)
{
    return std::llround(amount * 100);
}

// The lane's terminal, as its settings name it: the provider, where the
// terminal is, and the merchant (or port) it answers as.
inline void setLaneTerminal(const QString& dataDir, const QString& eftProv, const QString& ocxLoc,
                            const QString& merchId)
{
    data::Table t;
    t.open(dataDir, "WZGlobal.dbf");
    t.first();
    t.edit();
    t.field("EFTPROV").setValue(eftProv);
    t.field("OCXLOC").setValue(ocxLoc);
    t.field("MERCHID").setValue(merchId);
    t.post();
}

// The counter's "EFTPOS" key on the docket in hand; step runs the tender
// screen it opens (the screen closes when step leaves it).
inline void tenderByCard(ScriptedDialogs& dialogs, pos::CounterSession& counter,
                         const std::function<void(EftposTender&)>& step)
{
    dialogs.onModal(
        [step](QDialog& d) {
            step(static_cast<payment::TTSEFTPOSPayForm&>(d).tender);
            return int(QDialog::Rejected);
        },
        "brindle::payment::TTSEFTPOSPayForm");
    pos::SaleCompletionFlow(counter).TenderKey(pos::TenderCode::Eftpos);
}

// Keys the card amount and the cash-out with it, and presses "To pinpad".
inline void press(EftposTender& s, const QString& card, const QString& cashOut)
{
    if (!cashOut.isEmpty())
        s.amounts.setText(3, cashOut);
    s.amounts.setText(1, card);
    s.BitBtn3Click();
}

// One lane and its counter, logged on by cashier 101 once start() is
// called (the lane's settings, its terminal among them, are read then).
struct CardCounter {
    explicit CardCounter(const Values& settings) : lane(settings)
    {
        lane.insert("StkCntrl.DBF", {{"COYCODE", 1}, {"LASTSLIPNO", 99.0}});
    }

    // The counter starts, its tenders opened through tenders (screens, or
    // a seam around them).
    void start(pos::TenderScreens& tenders)
    {
        lane.fakes.prompts.onLogon(typeCashier("101"));
        counter = std::make_unique<pos::CounterSession>(
            *lane.paths, 1, true,
            pos::CounterSeams{lane.fakes.prompts, lane.fakes.display, tenders, lane.fakes.documents,
                              lane.fakes.stock});
        screens.attach(counter.get());
        counter->FormActivate();
    }

    // A line of amount on the docket in hand.
    void addLine(double amount)
    {
        pos::DocketLine line;
        line.coyCode = 1;
        line.slipNo = int(counter->dCurrSlipNo);
        line.slipCoy = pos::docketKey(counter->dCurrSlipNo, 1);
        line.matCode = "TEA";
        line.saleDesc = "Pot of tea";
        line.netPrice = line.unitPrice = amount;
        line.noItems = 1;
        line.saleDate = lane.clock.today();
        counter->records().appendLine(line);
        counter->RefreshDueAmount();
    }

    // The "EFTPOS" key; step runs the tender screen it opens.
    void tenderKey(const std::function<void(EftposTender&)>& step) { tenderByCard(lane.dialogs, *counter, step); }

    pos::TillFloat tillFloat() { return *pos::tillFloatAt(counter->records(), counter->floatRecNo()); }

    ScopedFakePrinters printers{{"Receipt"}, "Receipt"};
    CounterLane lane;
    payment::LaneEftposProvider provider;
    payment::PaymentScreens screens{provider};
    std::unique_ptr<pos::CounterSession> counter;
};

// The docket in hand paid by card for what it still owes; answered(s)
// runs the terminal's answer to the request.
inline void payDocketInHand(CardCounter& c, const std::function<void(EftposTender&)>& answered)
{
    c.tenderKey([&](EftposTender& s) {
        press(s, QString::number(s.amounts.dTotal - s.amounts.dAmtPaid, 'f', 2), {});
        answered(s);
        ASSERT_TRUE(s.closed()) << s.edMessage.toStdString()
                                << " | told: " << c.lane.dialogs.texts().join('|').toStdString();
    });
}

// What the lane recorded of one docket, read back: its header, and its
// payment rows' card money, the cash-out in it, and how many there are.
struct DocketRecord {
    std::optional<pos::DocketHeader> header;
    qint64 eftpos = 0;
    qint64 cashOut = 0;
    int rows = 0;
};

inline DocketRecord docketRecord(const CounterLane& lane, const pos::SaleRecords& records, double slip)
{
    DocketRecord r;
    r.header = records.header(slip);
    for (const pos::PaymentRow& p : paymentRows(lane.dataDir)) {
        if (p.receiptNo.trimmed() != pos::docketNumberText(slip))
            continue;
        ++r.rows;
        r.eftpos += cents(p.eftpos);
        r.cashOut += cents(p.cashOut);
    }
    return r;
}

// The docket records card (cents, with its sign) paid by card and cashOut
// of it given as cash, on one payment row, in its header's TENDERED and
// SALETYPE and in the float (after, against before); card 0: nothing paid
// and the float as it was.
inline void expectCardRecorded(const DocketRecord& r, const pos::TillFloat& before, const pos::TillFloat& after,
                               qint64 card, qint64 cashOut)
{
    ASSERT_TRUE(r.header.has_value());
    if (card == 0) {
        EXPECT_EQ(r.rows, 0);
        EXPECT_TRUE(r.header->saleType.trimmed().isEmpty()) << r.header->saleType.toStdString();
        EXPECT_EQ(cents(r.header->tendered), 0) << "nothing tendered";
        EXPECT_EQ(cents(after.totSales), cents(before.totSales));
        EXPECT_EQ(cents(after.cashOut), cents(before.cashOut));
        EXPECT_EQ(cents(after.totInTill), cents(before.totInTill));
        return;
    }
    EXPECT_EQ(r.rows, 1);
    EXPECT_EQ(r.header->saleType, pos::SaleType::Eftpos);
    EXPECT_EQ(cents(r.header->tendered), card) << "the docket records what the card paid";
    EXPECT_EQ(r.cashOut, cashOut);
    EXPECT_EQ(cents(after.cashOut) - cents(before.cashOut), cashOut) << "the float's cash-out";
    EXPECT_EQ(cents(after.totInTill) - cents(before.totInTill), -cashOut) << "the cash-out left the till";
}

// The card money, cash-out and cash of every payment row of the day.
struct DayTotals {
    qint64 eftpos = 0;
    qint64 cashOut = 0;
    qint64 cash = 0;   // taken in, or handed back for a refund
};

inline DayTotals dayTotals(const CounterLane& lane)
{
    DayTotals d;
    for (const pos::PaymentRow& p : paymentRows(lane.dataDir)) {
        d.eftpos += cents(p.eftpos);
        d.cashOut += cents(p.cashOut);
        d.cash += cents(p.cash);
    }
    return d;
}

// The lane's floats of the day, summed over their rows (each logon of the
// counter, a restart's among them, opens a row of its own): cash-out given
// and the cash the till took in beyond each row's opening float.
struct DayFloats {
    qint64 cashOut = 0;
    qint64 inTill = 0;
};

inline DayFloats dayFloats(const CounterLane& lane)
{
    DayFloats d;
    data::Table floats;
    floats.open(lane.dataDir, pos::kFloatTable);
    for (floats.first(); !floats.eof(); floats.next()) {
        const pos::TillFloat f = pos::readTillFloat(floats);
        d.cashOut += cents(f.cashOut);
        d.inTill += cents(f.totInTill) - cents(f.cashFloat);
    }
    return d;
}

// A number from the environment, or fallback.
inline int envNumber(const char* name, int fallback)
{
    bool ok = false;
    const int n = QProcessEnvironment::systemEnvironment().value(name).toInt(&ok);
    return ok ? n : fallback;
}

} // namespace brindle::testing::card_counter
