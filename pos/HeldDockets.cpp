/*
 * Lists and searches dockets through one DocketList limited to DocketState::Held, reads a docket's
 * lines through a new SaleRecords on each call, and turns the selected header into a HeldChoice.
 */
#include "pos/HeldDockets.h"

#include "data/Table.h"
#include "platform/Dialogs.h"

namespace brindle::pos {

// Members are built in declaration order, so customers_ and list_ must take dataFolder_: the
// parameter has already been moved from.
HeldDockets::HeldDockets(QString dataFolder, int coyCode)
    : dataFolder_(std::move(dataFolder)), coyCode_(coyCode), customers_(dataFolder_, coyCode),
      list_(std::make_unique<DocketList>(dataFolder_, coyCode, nullptr, DocketState::Held))
{
}

std::vector<DocketLine> HeldDockets::lines(const DocketHeader& h) const
{
    return SaleRecords(dataFolder_, coyCode_).lines(h.slipNo);
}

std::optional<int> HeldDockets::findSlip(const QString& typed)
{
    return findDocketRow(dataFolder_, coyCode_, *list_, typed);
}

std::optional<HeldChoice> HeldDockets::release(const DocketHeader* selected)
{
    if (!selected)
        return std::nullopt;
    return HeldChoice{selected->slipCoy, docketNumberText(selected->slipNo)};
}

std::optional<HeldChoice> HeldDockets::releaseByKey(const DocketHeader* selected)
{
    // Only the key tests for a zero total; release itself accepts such a docket.
    if (!selected || selected->netAmt == 0) {
        platform::dialogs().beep();
        platform::dialogs().showMessage(ReviewText::ActiveRecord);
        return std::nullopt;
    }
    return release(selected);
}

} // namespace brindle::pos
