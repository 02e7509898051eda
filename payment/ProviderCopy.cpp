#include "payment/ProviderCopy.h"

#include "platform/Dialogs.h"
#include "platform/Paths.h"

namespace brindle::payment {

void TenderCopy::openLedger(const EftposTenderLink& link)
{
    ledger_ = HeldRequestFile(link.laneFolder.isEmpty() ? platform::paths().programDir() : link.laneFolder);
    QString error;
    earlier_ = ledger_.read(&error);
    if (!error.isEmpty()) {
        host->trace(QStringLiteral("The held request could not be read: ") + error);
        platform::dialogs().beep();
        platform::dialogs().showMessage(HeldText::damaged(earlier_ ? earlier_->exchange : ledger_.path()));
    }
    if (earlier_)
        host->trace(QStringLiteral("held from before: ") + earlier_->describe());
    // Approved and journalled with its sale before the lane stopped: the
    // sale stored at the next start holds it, nothing is left to settle (a
    // result the terminal gives for it again is not another docket's).
    // Only the sale the entry names is taken for it: the docket paid some
    // other way (cash, a coupon, another lane's card) leaves the request
    // with the terminal, to be settled by its result or let go by the
    // cashier.
    if (earlier_ && error.isEmpty() && recordedBySale(*earlier_)) {
        host->trace(QStringLiteral("recorded by its docket's sale: ") + earlier_->describe());
        releaseHeld();
    }
}

bool TenderCopy::recordedBySale(const HeldRequest& held) const
{
    if (held.damaged || held.kind == HeldRequest::Kind::Reversal)
        return false;
    if (!held.id.isEmpty())
        return !held.saleTag.isEmpty() && host->saleHolds(held.coyCode, held.slipNo, held.saleTag);
    const std::optional<EftposTenderHost::DocketTendered> now = host->docketTendered(held.coyCode, held.slipNo);
    return now && held.recordedByBuildBefore(now->cents, now->saleType);
}

bool TenderCopy::keepRequest(const HeldRequest& entry)
{
    // The entry is down before the terminal can read the request: its
    // result is never taken for another request's, even after a stop.
    ++kept_;
    stoppedByHeld_ = false;
    QString error;
    if (ledger_.write(entry, &error))
        return true;
    host->trace(QStringLiteral("The request could not be kept: ") + error);
    return false;
}

void TenderCopy::releaseHeld()
{
    letGoHeld();
    ledger_.remove();
    earlier_.reset();
}

void TenderCopy::foldThenRelease(const std::function<void()>& fold)
{
    const int kept = kept_;
    folding_ = true;
    fold();
    folding_ = false;
    if (kept_ == kept)
        releaseHeld();
}

bool TenderCopy::cashierReleases(const HeldRequest& held)
{
    platform::dialogs().beep();
    const QString question = held.damaged ? HeldText::damagedQuestion() : HeldText::releaseQuestion(held);
    if (platform::dialogs().ask(question, platform::MessageButtons::YesNo) != platform::Answer::Yes)
        return false;
    // The answer lets go only the entry it was asked of: another lane on
    // this ledger may have let that one go while the question was open and
    // kept a request of its own, which the terminal has now.
    const std::optional<HeldRequest> now = ledger_.read();
    if (now && !now->sameEntry(held)) {
        host->trace(QStringLiteral("held now instead: ") + now->describe());
        earlier_ = now;
        return false;
    }
    host->trace(QStringLiteral("let go by the cashier: ") + held.describe());
    releaseHeld();
    return true;
}

bool TenderCopy::heldStopsSend()
{
    stoppedByHeld_ = false;
    if (!earlier_)
        return false;
    if (cashierReleases(*earlier_))
        return false;
    stoppedByHeld_ = true;
    host->requestNotSent();
    host->setTerminalMessages(HeldText::waitingOn(*earlier_), QStringLiteral("Check the terminal."));
    host->enableToPinpad();
    return true;
}

TenderCopy::Admit TenderCopy::admit(const EftposTenderRequest& request, const char* provider)
{
    if (!earlier_)
        earlier_ = ledger_.read();
    if (heldStopsSend())
        return Admit::Stopped;
    return keepRequest(HeldRequest::of(request, QString::fromLatin1(provider))) ? Admit::Send : Admit::Failed;
}

bool TenderCopy::reverseCharge()
{
    // The entry of the approval being folded is the charge reversed.
    if (const auto held = folding_ ? std::nullopt : ledger_.read()) {
        host->trace(QStringLiteral("no reversal while the terminal may have ") + held->describe());
        return false;
    }
    if (host->amountPaidCents() < 0) {
        host->trace(QStringLiteral("no reversal of a refund"));
        return false;
    }
    return reverse();
}

TenderNow TenderCopy::tenderNow() const
{
    return {host->docketNo(), host->refunding(), host->docketCents(), host->docketCompany()};
}

} // namespace brindle::payment
