#pragma once
// Docket discount, card surcharge and tax exemption.  A discount or a
// surcharge is a "VOUCHER" line on the docket and changes the header's
// total; it is not spread over the item lines.
//
//   DocketDiscount discount(counter);
//   if (discount.approve())                       // level 1-2, or a manager
//       discount.IncludeVoucherDiscount(DiscountKind::Percent, 10);
//
// The line's GST is its share of the docket's GST (the sum of the lines'
// GST times the line's amount over the total due), so GST-free and
// tax-exempt lines add none to it, and a discount given under "Tax exempt"
// keeps its share of the taxed goods' GST; the header's GSTAMT becomes the sum of the
// lines' GST with the new line.  The header is written first and the line
// appended after it; should the append fail, the header is taken back to
// what it held and the message says why.
//
// A discount works on the goods of the docket: its total due less the cash
// handed out on it ("CASH OUT" lines; pay-out lines are no part of the total
// either), so 10 % off 10.00 of goods with 40.00 of cash out is 1.00.  A
// surcharge works on the whole total, cash out included, as the card is
// charged for it.
//
// Each discount or surcharge is taken from the lines before it.  After every
// posting the docket's lines are priced again (pos/DocketPricing.h), its
// discounts on the goods left (those before it, less the refunds after it
// of goods sold before it): a percentage on what is left, a dollar discount
// at its value but never more than those goods, so a docket of goods is
// never left owing the customer.
//
// What the counter refuses (each with a message, nothing written):
// - a negative value, a percentage above 100, a dollar discount above the
//   goods -- a discount never turns a sale into money paid out; a discount
//   on a docket without goods (only cash out or a pay-out);
// - any of them, and tax exemption, on a stored docket under review: they
//   would clear the stored sale's tender and sale type.
#include "pos/SaleRecords.h"

#include <QString>

#include <optional>
#include <utility>
#include <vector>

namespace brindle::data {
class DataError;
}

namespace brindle::pos {

class CounterSession;

enum class DiscountKind { Percent, Dollar, Surcharge };

namespace DiscountText {
inline const QString Approved = QStringLiteral("Docket discount approved");
inline const QString Negative = QStringLiteral("A discount cannot be less than 0.");
inline const QString OverHundred = QStringLiteral("A percentage discount cannot be more than 100.");
inline const QString OverTotal = QStringLiteral("The discount cannot be more than the total due.");
inline const QString OverGoods =
    QStringLiteral("The discount cannot be more than the goods on the docket; cash out is not discounted.");
inline const QString NoGoods = QStringLiteral("There are no goods on the docket to discount.");
inline const QString NotAdded =
    QStringLiteral("The discount or surcharge was not added; the docket is as it was.\n");
inline const QString HeaderNotTakenBack =
    QStringLiteral("The docket's total could not be put back either; press \"Refresh due Amount\".\n");
inline const QString UnderReview =
    QStringLiteral("A docket under review cannot be discounted, surcharged or made tax exempt.");
} // namespace DiscountText

// SALEDESC of the line: "Less 10.00% discount", "Less $5.00 discount",
// "Surcharge of 2.50%".
QString voucherLineText(DiscountKind kind, double value);
// The kind and value of a "VOUCHER" line of an older build from its
// SALEDESC; nullopt for a text voucherLineText does not write.  A line of
// this build keeps them in DISCKIND and DISCOUNT, which its text does not
// change ("Item text").
std::optional<std::pair<DiscountKind, double>> voucherOfText(const QString& saleDesc);
// DISCKIND of a "VOUCHER" line, and back.
QString discKindOf(DiscountKind kind);
DiscountKind voucherKindOf(const QString& discKind);
// The amount the line takes off (or adds) for a total due, to the cent.
double voucherAmount(DiscountKind kind, double value, double totalDue);

class DocketDiscount {
public:
    explicit DocketDiscount(CounterSession& session);

    // "Docket discount" may go ahead: nothing is being edited, something is
    // due, and the cashier (or a manager) approves.
    bool approve();
    // Adds the line and rewrites the header; true when both were posted.
    // Refusals and database errors leave the docket as it was.
    bool IncludeVoucherDiscount(DiscountKind kind, double value);
    // The card surcharge line of the lane's percentage, before a credit
    // card tender; the line as stored, nullopt when none was added.
    std::optional<DocketLine> addSurcharge();
    // Takes the surcharge line off again (the tender was not accepted).
    void removeSurcharge(const DocketLine& line);
    // "Tax exempt": switches bTaxExempt; false (refused) under review.
    bool toggleTaxExempt();

private:
    bool refuse(const QString& message);
    // Beep and "not added" with the reason; false.
    bool notAdded(const QString& why);
    bool notAdded(const data::DataError& e);
    CounterSession& session_;
};

} // namespace brindle::pos
