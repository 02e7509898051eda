#pragma once
// The held dockets screen's rules (THeldSalesReviewForm): the company's held
// dockets, newest number first, the lines of the one selected, the docket
// number search and the docket handed back to be released.
// pos/forms/HeldDocketsForm.h shows it; tests drive it directly.
//
//   HeldDockets held(dataFolder, coyCode);
//   held.list().fetch(40);
//   std::vector<DocketLine> lines = held.lines(held.list().rows()[0]);
//   std::optional<HeldChoice> c = held.release(&held.list().rows()[0]);
//
// The list is a DocketList over the SLIPNO tag (no sort of the table); the
// screen only reads.  Table failures throw data::DataError.
#include "pos/DocketReview.h"

namespace brindle::pos {

// bSelected, sSlipCoy and sSlipNo of the screen.
struct HeldChoice {
    QString sSlipCoy;
    QString sSlipNo;
};

class HeldDockets {
public:
    HeldDockets(QString dataFolder, int coyCode);

    DocketList& list() { return *list_; }
    // The lines of the docket, in their stored order.
    std::vector<DocketLine> lines(const DocketHeader& h) const;
    // The customer's name column.
    QString customerName(const QString& cliCode) const { return customers_.fullName(cliCode); }
    // The docket number box, as on the review screen.
    std::optional<int> findSlip(const QString& typed);

    // "Release (F4)": nothing without a selected docket.
    static std::optional<HeldChoice> release(const DocketHeader* selected);
    // The F4 key: with no docket or one whose total is 0, a beep and
    // ReviewText::ActiveRecord; otherwise the button's choice.
    static std::optional<HeldChoice> releaseByKey(const DocketHeader* selected);

private:
    QString dataFolder_;
    int coyCode_;
    CustomerNames customers_;
    std::unique_ptr<DocketList> list_;
};

} // namespace brindle::pos
