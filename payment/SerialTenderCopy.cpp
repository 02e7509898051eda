#include "payment/SerialTenderCopy.h"

#include "platform/Dialogs.h"
#include "platform/Paths.h"
#include "platform/SerialPorts.h"

namespace brindle::payment {

SerialTenderCopy::SerialTenderCopy()
{
    line_.onData = [this] { onData(); };
    line_.onLost = [this](const QString& why) { onLost(why); };
}

bool SerialTenderCopy::configure(const EftposTenderLink& link)
{
    settings_ = link;
    device_ = platform::serialDeviceFor(link.sLocStr);
    return !device_.trimmed().isEmpty();
}

bool SerialTenderCopy::openPort()
{
    if (line_.open(device_))
        return true;
    host->trace(QStringLiteral("Could not open ") + device_ + QStringLiteral(": ") + line_.lastError());
    return false;
}

bool SerialTenderCopy::reopenPort()
{
    return line_.isOpen() || openPort();
}

void SerialTenderCopy::disconnect()
{
    line_.close();
    settled();
}

void SerialTenderCopy::awaitResult()
{
    awaiting_ = true;
    recovering_ = -1;
}

void SerialTenderCopy::resumeWaiting()
{
    host->trace(QStringLiteral("the request before has no result yet: waited on again"));
    host->setTerminalMessages(QStringLiteral("The terminal has the last request."), QStringLiteral("Please wait....."));
    host->startPoll();
}

void SerialTenderCopy::settled()
{
    awaiting_ = false;
    recovering_ = -1;
}

void SerialTenderCopy::unknown()
{
    // Told to the cashier; the awaited result, should it still come, counts.
    recovering_ = -1;
    host->resultUnknown();
}

void SerialTenderCopy::recoveryWithoutResult()
{
    if (recovering())
        unknown();
}

void SerialTenderCopy::foldApproval()
{
    if (!awaiting_)
        return;
    settled();
    if (host->reversing()) {
        host->reversalResult(true);
        return;
    }
    host->ResetAmounts(host->cardAmount(), true);
    host->cashOutTaken();
}

void SerialTenderCopy::foldDecline()
{
    if (!awaiting_)
        return;
    settled();
    if (host->reversing())
        host->reversalResult(false);
    else
        host->ResetAmounts(host->cardAmount(), false);
}

void SerialTenderCopy::readHeld(const char* provider)
{
    provider_ = QString::fromLatin1(provider);
    openLedger(settings_);
}

void SerialTenderCopy::holdOwnRequest()
{
    if (earlier_ || !awaiting_ || host->reversing())
        return;
    // This screen's request that got no result is held as one an earlier
    // screen left: the same wait, the same question before anything new
    // goes out, the same settling of a result that still comes.
    earlier_ = ledger_.read();
    if (!earlier_) {
        // Its entry is gone though the terminal may still have it: only
        // the cashier, who sees the terminal, lets it go.
        host->trace(QStringLiteral("the request out has no entry in the ledger"));
        earlier_ = HeldRequest{};
        earlier_->damaged = true;
    }
    waitedOnEarlier_ = false;
}

bool SerialTenderCopy::earlierFirst(const EftposTenderRequest& r, bool& sent)
{
    holdOwnRequest();
    if (!earlier_)
        return false;
    const HeldRequest held = *earlier_;
    if (held.damaged || held.provider != provider_) {
        // This terminal gives no result for it: only the cashier lets it go.
        if (heldStopsSend()) {
            sent = true;
            return true;
        }
        settled();   // let go by the cashier
        return false;
    }
    if (held.result == HeldRequest::Result::Declined
        || (held.kind == HeldRequest::Kind::Reversal && held.result == HeldRequest::Result::Approved)) {
        // Answered while no screen was open, and nothing is left to do with
        // the card: settled, then this tender's request goes out.
        settleEarlier(held.result == HeldRequest::Result::Approved);
        sent = !earlier_ && send(r);
        return true;
    }
    sent = true;
    if (held.result == HeldRequest::Result::Approved) {
        host->requestNotSent();
        settleEarlier(true);
        return true;
    }
    const auto wait = [&] {
        host->trace(QStringLiteral("no new request while the terminal may have ") + held.describe());
        host->requestNotSent();
        awaitResult();
        host->setTerminalMessages(HeldText::waitingOn(held), QStringLiteral("Please wait....."));
        waitOnEarlier();
    };
    if (!waitedOnEarlier_) {
        waitedOnEarlier_ = true;
        wait();
        return true;
    }
    // A whole wait went by without its result: only the cashier, who can
    // see the terminal, lets it go.
    if (!cashierReleases(held)) {
        wait();
        return true;
    }
    waitedOnEarlier_ = false;
    settled();
    sent = send(r);
    return true;
}

void SerialTenderCopy::resultApproved()
{
    if (earlier_) {
        settleEarlier(true);
        return;
    }
    foldAndRelease([this] { foldApproval(); });
}

void SerialTenderCopy::resultDeclined()
{
    if (earlier_) {
        settleEarlier(false);
        return;
    }
    foldAndRelease([this] { foldDecline(); });
}

void SerialTenderCopy::foldAndRelease(const std::function<void()>& fold)
{
    // The mark goes once the result is folded, unless the fold sent a
    // request of its own (a late approval reversed): that one's mark stays.
    if (awaiting_)
        foldThenRelease(fold);
    else
        fold();
}

void SerialTenderCopy::settleEarlier(bool approved)
{
    const HeldRequest held = *earlier_;
    waitedOnEarlier_ = false;   // what is held next gets its own wait
    host->trace(held.describe() + (approved ? QStringLiteral(": approved") : QStringLiteral(": declined")));
    const HeldSettling settling = settleHeld(held, approved, tenderNow(), hasReversal());
    switch (settling.step) {
    case HeldSettling::Step::Released:
    case HeldSettling::Step::ReversalDone:
        earlier_.reset();
        settled();
        ledger_.remove();
        if (settling.step == HeldSettling::Step::ReversalDone) {
            host->clearTranComplete();
            host->setFailed(false);
            host->stopPoll();
            platform::dialogs().showMessage(approved ? HeldText::reversed(held) : HeldText::reversalRefused(held));
            host->setTerminalMessages({}, {});
            host->setCancelEnabled(true);
            host->enableToPinpad();
        }
        return;
    case HeldSettling::Step::Reverse:
    case HeldSettling::Step::KeptCharged:
        otherDocketApproved(held);
        return;
    case HeldSettling::Step::ThisTender:
        break;
    }
    // This docket's own charge: the tender takes it as its approval.
    earlier_.reset();
    awaitResult();
    host->adoptCharge(settling.cardCents, settling.cashOutCents, held.otherCents);
    foldAndRelease([this] { foldApproval(); });
}

void SerialTenderCopy::otherDocketApproved(const HeldRequest& approved)
{
    host->clearTranComplete();
    host->stopPoll();
    const auto ready = [this] {
        host->setCancelEnabled(true);
        host->enableToPinpad();
    };
    if (!hasReversal() || approved.kind == HeldRequest::Kind::Refund) {
        earlier_.reset();
        settled();
        ledger_.remove();
        platform::dialogs().showMessage(HeldText::keptCharged(approved));
        ready();
        return;
    }
    platform::dialogs().showMessage(HeldText::approvedLate(approved));
    HeldRequest reversal = approved;
    reversal.kind = HeldRequest::Kind::Reversal;
    reversal.result = HeldRequest::Result::None;
    if (sendHeldReversal(reversal)) {
        earlier_ = reversal;
        host->setTerminalMessages(HeldText::waitingOn(reversal), QStringLiteral("Please wait....."));
        return;
    }
    // Kept as approved: the next "To pinpad" asks for the reversal again.
    HeldRequest kept = approved;
    kept.result = HeldRequest::Result::Approved;
    ledger_.write(kept);
    earlier_ = kept;
    settled();
    platform::dialogs().showMessage(HeldText::cannotReverse(approved));
    ready();
}

bool SerialTenderCopy::recoveryTick()
{
    if (recovering_ < 0)
        return false;
    if (++recovering_ > kRecoveryTicks) {
        unknown();
        return true;
    }
    if (!line_.isOpen() && openPort()) {
        host->trace(QStringLiteral("Port open again: ") + device_);
        askLastReceipt();
    }
    return true;
}

void SerialTenderCopy::onLost(const QString& why)
{
    host->trace(QStringLiteral("Line lost: ") + why);
    if (!awaiting_) {
        if (host->reprinting()) {
            host->stopPoll();
            host->setTerminalMessages(QStringLiteral("CONNECTION FAILED."), QStringLiteral("CONNECT AND TRY AGAIN."));
            host->reprintFailed();
        }
        return;
    }
    if (recovering_ >= 0)
        return;   // lost again while recovering: the next tick opens it again
    recovering_ = 0;
    host->setTerminalMessages(kLinkLostLine1, kLinkLostLine2);
    host->startPoll();
}

QString traceBytes(const QByteArray& bytes)
{
    QString out;
    for (char c : bytes) {
        const auto u = static_cast<unsigned char>(c);
        if (u >= 32 && u < 127 && c != '\\')
            out += QLatin1Char(c);
        else
            out += QStringLiteral("\\%1").arg(u, 2, 16, QLatin1Char('0')).toUpper();
    }
    return out;
}

} // namespace brindle::payment
