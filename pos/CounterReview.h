#pragma once
// Docket review at the counter: "Review sale F8" brings back a stored docket
// to look at and reprint, or to finish when it was left part-paid;
// "Clear review" ends the review.  The loading step (DisplaySalesSlip)
// also serves the release of a held docket.
//
//   CounterReview review(session, docketScreens);
//   review.ReviewSale(false);         // the review screen, then the docket
//   if (session.bReviewing) review.ClearReview();   // reprint?, next docket
//
// The review works on the session's fields (bReviewing, bToProcess,
// dCurrSlipNo, dTotRefund, sCliCode) and shows through its seams: the
// review screen through DocketScreens, the reprint question through
// seams.prompts, the receipt through seams.documents and a part-paid
// docket's payment through seams.tenders.  Table failures are shown and
// leave the counter on the docket it had.
//
// A docket another lane has open (pos/OpenDockets.h) is not loaded; a held
// docket found through the customer search is taken from hold as "Rel.
// sale" takes it (DocketLifeCycle::claimHeld), so it is paid once and never
// listed as held again.
#include "pos/seams/TenderScreens.h"

#include <QString>

namespace brindle::pos {

class CounterSession;
class DocketScreens;
struct DocketHeader;

namespace ReviewCounterText {
inline const QString VoidOrTenderFirst =
    QStringLiteral("Please void, or tender, the docket if you wish to review any sales.");
inline const QString ReprintQuestion = QStringLiteral("Reprint sales receipt?");
inline const QString OpenOnAnotherLane =
    QStringLiteral("The docket you selected is open on another lane.  Cannot review it.");
inline const QString NoLongerStored =
    QStringLiteral("The docket you selected is no longer stored: it was voided on another lane.  Cannot review it.");
// "This docket has not been fully paid. There is $<amount> still to pay."
QString notFullyPaid(double outstanding);
} // namespace ReviewCounterText

// Captions of the keys that change while a docket is reviewed.
namespace ReviewCaption {
inline const QString OtherTender = QStringLiteral("Other tender");
inline const QString ClearReview = QStringLiteral("Clear review");
inline const QString ChangeItem = QStringLiteral("Change item F7");
inline const QString ReviewDetails = QStringLiteral("Review Details F7");
inline const QString Refund = QStringLiteral("Refund / credit F9");
} // namespace ReviewCaption

class CounterReview {
public:
    CounterReview(CounterSession& session, DocketScreens& screens);

    // "Review sale F8"; editing: an entry is being edited (the review
    // screen's select key is then off).
    void ReviewSale(bool editing);
    // Makes the docket with the key the current one and shows it; unless it
    // comes from hold, an amount still to pay ends the review and becomes the
    // due amount.  False when there is no such docket.
    bool DisplaySalesSlip(const QString& slipCoy, bool fromHold);
    // "Clear review": the reprint question, then the next docket.
    void ClearReview();
    // The amount a part-paid docket still owes (0 when none).
    double outstanding() const { return outstanding_; }
    // Tenders what a docket loaded for completion still owes: the tender
    // screen gets the outstanding amount with bToProcess set, and the sale
    // is stored once paid, the docket's paying mark standing till then.
    TenderResult tenderOutstanding(const QString& payType);

    // Key captions as a review left them; empty until a review changes
    // them (the keys keep the captions the screen gave them).
    QString otherTendersCaption() const { return otherTenders_; }
    QString changeItemCaption() const { return changeItem_; }
    QString refundCaption() const { return refund_; }

private:
    CounterSession& session_;
    DocketScreens& screens_;
    double outstanding_ = 0;
    QString otherTenders_;
    QString changeItem_;
    QString refund_;
};

} // namespace brindle::pos
