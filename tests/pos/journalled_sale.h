#pragma once
// A lane with a paid docket journalled, ready to be stored: company 1, its
// docket counter at 9, a cashier logged on with docket 10 open, one line of
// 12.34 (no sale date) and the sale paid 20 in cash on 2 January 2026, its
// journal written.
//
//   JournalledSale sale;
//   storeSale(sale.counter->records(), sale.stored);
#include "counter_fixture.h"
#include "pos/SaleCompletion.h"
#include "pos/SaleCompletionFlow.h"
#include "pos/SaleJournal.h"

#include <memory>

namespace brindle::testing {

struct JournalledSale {
    CounterLane lane;
    std::unique_ptr<pos::CounterSession> counter;
    double slip = 0;
    pos::StoredSale stored;

    JournalledSale()
    {
        lane.insert("StkCntrl.DBF", {{"COYCODE", 1}, {"LASTSLIPNO", 9.0}});
        lane.fakes.prompts.onLogon(typeCashier("101"));
        counter = lane.session();
        counter->FormActivate();
        slip = counter->dCurrSlipNo;
        pos::DocketLine line;
        line.coyCode = 1;
        line.slipNo = int(slip);
        line.slipCoy = pos::docketKey(slip, 1);
        line.matCode = "ITEM";
        line.netPrice = 12.34;
        counter->records().appendLine(line);
        counter->RefreshDueAmount();
        pos::SaleContext c;
        c.coyCode = 1;
        c.slipNo = slip;
        c.due = 12.34;
        c.cashier = "101";
        const pos::TillFloat before = *pos::tillFloatAt(counter->records(), counter->floatRecNo());
        stored = pos::composeTenderedSale(c, {pos::TenderCode::Cash, 0, 20, 0}, before,
                                          *counter->records().header(slip), QDate(2026, 1, 2), QTime(9, 0));
        pos::SaleJournal(lane.programDir).write(stored);
    }
};

} // namespace brindle::testing
