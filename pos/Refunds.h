#pragma once
// Refunds, pay-outs and cash-out at the counter: refund mode and its
// approval, the "Pay out" key, and the total of a docket that holds a
// pay-out.
//
//   CounterRefunds refunds(counter);
//   refunds.RefundCredit();     // "Refund / Credit F9"
//   refunds.PayOut();           // "Pay out"
//
// The total of a docket.  A pay-out line ("EXPENSE") records money paid out
// of the till: its NETPRICE is the amount paid out, and the docket header's
// total does not include it.  The total due of a docket is therefore the sum
// of its lines other than pay-out lines, to the cent; a pay-out docket is
// due 0.00, so "Other tenders" stores it as a pay-out and never hands its
// amount to the payment-method screen as a sale.  A docket whose lines add
// up to 0 (a sale and its refund) has a total of 0, stored as 0 in the
// header like every other total.
#include "pos/SaleRecords.h"

#include "pos/Money.h"

#include <QString>

#include <vector>

namespace brindle::pos {

class CounterSession;

// The total due of the docket's lines, in cents (see above).
qint64 docketTotalCents(const std::vector<DocketLine>& lines);
// The GST of a docket: the sum of its lines' GSTAMT, pay-out lines left out
// as for the total.  Lines of GST-free items and of a tax-exempt docket
// carry none, so neither does the docket.
double docketGst(const std::vector<DocketLine>& lines);
// The two sums of the lines as amounts: code(i), net(i) and gst(i) give
// line i's MATCODE, NETPRICE and GSTAMT (for lines whose amounts are being
// worked out, without copying them whole).
struct DocketSums {
    qint64 totalCents = 0;
    double gst = 0;
};
template <class Code, class Net, class Gst>
DocketSums docketSums(size_t count, Code code, Net net, Gst gst)
{
    double sum = 0;
    DocketSums out;
    for (size_t i = 0; i < count; ++i) {
        if (code(i) != LineCode::Expense) {
            sum += net(i);
            out.gst += gst(i);
        }
    }
    out.totalCents = count == 0 ? 0 : Money::totalsRounding(sum);
    return out;
}
// The docket's current line is a pay-out.
bool isPayoutDocket(const std::vector<DocketLine>& lines);

namespace RefundText {
inline const QString NotAuthorised = QStringLiteral("Your access level does not authorise refunds.");
inline const QString Approving = QStringLiteral("Approving item refund.");
inline const QString RefundLabel = QStringLiteral("REFUND");
inline const QString RefundKey = QStringLiteral("Refund / Credit F9");
inline const QString CancelRefundKey = QStringLiteral("Cancel refund F9");
inline const QString PayoutOnly = QStringLiteral("The cash pay out must be the only entry on the docket.");
inline const QString MakingPayout = QStringLiteral("Making cash pay out");
inline const QString ReasonRequired = QStringLiteral("A reason is required.");
inline const QString PayOutReasonTitle = QStringLiteral("Pay out reason");
} // namespace RefundText

class CounterRefunds {
public:
    explicit CounterRefunds(CounterSession& session);

    // "Refund / Credit F9": switches refund mode after the access check;
    // true when it was allowed.
    bool RefundCredit();
    // The refund key's access check: a cashier of level 1 or 2 may; a level
    // 3 or 4 cashier needs a manager when approval is required.  Refused:
    // two beeps and "Your access level does not authorise refunds.".  Also
    // asked before a line of a negative quantity, which gives money back as
    // a refund does.
    bool mayRefund();
    // "Pay out": starts a pay-out entry, or cancels the one under way.
    void PayOut();
    // Writes SALETYPE "Payout" to the current header; false on a database
    // error (the edit is cancelled).
    bool SavePayout();

    // The refund label and the key's caption as they should be shown.
    QString refundLabel() const;
    QString refundKeyCaption() const;

private:
    CounterSession& session_;
};

} // namespace brindle::pos
