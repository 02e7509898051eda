#pragma once
// The docket review and held dockets screens as the counter opens them:
// pos/forms/DocketReviewForm.h shows the real ones (FormDocketScreens);
// tests install a fake that answers from a script.
#include "pos/DocketReview.h"
#include "pos/HeldDockets.h"

#include <optional>

namespace brindle::pos {

class DocketScreens {
public:
    virtual ~DocketScreens() = default;
    // TSalesReviewForm with its select button on or off; the chosen docket,
    // nullopt when the screen closed without one.
    virtual std::optional<ReviewChoice> reviewDocket(int iCoyCode, bool selectEnabled) = 0;
    // THeldSalesReviewForm, likewise.
    virtual std::optional<HeldChoice> heldDocket(int iCoyCode, bool releaseEnabled) = 0;
};

} // namespace brindle::pos
