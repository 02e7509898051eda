#pragma once
// The case table of whole entries, shared by the tests of both roads onto a
// docket (the keyed entry and the button sale): each row is a basket of the
// fixture shop's items (fixture_shop.h), each entered or pressed with its
// quantity in turn, and the docket and stock it leaves.  A basket costs the
// same by either road: where the roads differ on purpose (entrySteps(),
// pos/LineRules.h) they differ in how they get there, which the helpers
// below read from the same table the roads read.
#include "pos/DetailItems.h"
#include "pos/LineRules.h"
#include "pos/Money.h"
#include "pos/SaleRecords.h"

#include <QString>
#include <QStringList>

#include <vector>

namespace brindle::testing {

struct BasketItem {
    const char* code;
    const char* quantity;
};

struct StockAfter {
    const char* code;
    double inStock;
};

struct BasketRow {
    const char* name;
    std::vector<BasketItem> items;
    const char* docket;   // basketText() of the docket's lines
    const char* due;
    std::vector<StockAfter> stock;
};

// "code quantity amount" a line, with " in PACKID PACKITEMS" for a
// package's component, joined by "; ".
inline QString basketText(const std::vector<pos::DocketLine>& lines)
{
    QStringList out;
    for (const pos::DocketLine& l : lines) {
        QString text = QStringLiteral("%1 %2 %3").arg(l.matCode, QString::number(l.noItems), pos::Money::text(l.netPrice));
        if (!l.packId.trimmed().isEmpty())
            text += QStringLiteral(" in %1 %2").arg(l.packId.trimmed(), QString::number(l.packItems));
        out << text;
    }
    return out.join(QStringLiteral("; "));
}

// SETA and SETB: set 7, 2 for 1.50 each, 2.00 alone.  PACK (12.00): PLAIN
// and SERVICE (non-stock), one of each.
inline const std::vector<BasketRow> kBaskets = {
    {"SetOfTwo", {{"SETA", "1"}, {"SETB", "1"}}, "SETA 1 1.50; SETB 1 1.50", "3.00", {{"SETA", 19}, {"SETB", 19}}},
    {"SetOfTwoAndOneMore", {{"SETA", "1"}, {"SETB", "1"}, {"SETA", "1"}}, "SETA 2 3.00; SETB 1 2.00", "5.00",
     {{"SETA", 18}}},
    {"ThreeOfOneMember", {{"SETA", "3"}}, "SETA 3 5.00", "5.00", {{"SETA", 17}}},
    // Regression: keyed, the first line was put back at 2.00 while the
    // entry carried the remainder too (5.50 and 8.50).
    {"OneThenTwo", {{"SETA", "1"}, {"SETB", "2"}}, "SETA 1 1.50; SETB 2 3.50", "5.00", {{"SETB", 18}}},
    {"OneThenFour", {{"SETA", "1"}, {"SETB", "4"}}, "SETA 1 1.50; SETB 4 6.50", "8.00", {{"SETB", 16}}},
    {"TwoThenOne", {{"SETB", "2"}, {"SETA", "1"}}, "SETB 2 3.00; SETA 1 2.00", "5.00", {{"SETA", 19}}},
    {"ASetBesideAnotherItem", {{"SETA", "1"}, {"PLAIN", "1"}, {"SETB", "1"}},
     "SETA 1 1.50; PLAIN 1 2.50; SETB 1 1.50", "5.50", {{"PLAIN", 99}}},
    {"Package", {{"PACK", "1"}}, "PACK 1 12.00; PLAIN 1 0.00 in PACK 1; SERVICE 1 0.00 in PACK 1", "12.00",
     {{"PLAIN", 99}}},
    {"TwoPackagesThenOneMore", {{"PACK", "2"}, {"PACK", "1"}},
     "PACK 3 36.00; PLAIN 1 0.00 in PACK 3; SERVICE 1 0.00 in PACK 3", "36.00", {{"PLAIN", 97}}},
};

// The detail dialogs a refund of a detail item opens on the road, in
// order: the one before the posting, and the one the posted refund opens.
inline QStringList detailDialogsOfARefund(pos::PostingPath path)
{
    const pos::EntrySteps& steps = pos::entrySteps(path);
    QStringList actions{steps.refundPiecesBeforePosting ? pos::DetailAction::Refund : pos::DetailAction::Sale};
    if (steps.refundPiecesAfterPosting)
        actions << pos::DetailAction::Return;
    return actions;
}

} // namespace brindle::testing
