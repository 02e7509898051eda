#pragma once
// The tender screen's copy of one provider's protocol, as the lane's
// provider (LaneEftposProvider.h) hands the tender operations to it.  Each
// provider folder implements one over its protocol core; the main menu's
// copies are separate classes over the same core with their own
// parameters (time limits, read modes, what a logon means).
#include "payment/EftposProvider.h"

namespace brindle::payment {

class TenderCopy {
public:
    virtual ~TenderCopy() = default;
    EftposTenderHost* host = nullptr;

    virtual bool configure(const EftposTenderLink& link) = 0;
    virtual bool connect() { return true; }
    // Serial terminals: opens the port again when it is closed.
    virtual bool reopenPort() { return false; }
    virtual void checkIncompleteSig() {}
    virtual bool send(const EftposTenderRequest& request) = 0;
    virtual bool poll(bool reprinting) { return true; }
    virtual void cancel() {}
    virtual bool reverse() { return false; }
    virtual void lastReceipt() {}
    virtual void disconnect() {}
    virtual void pinpadButton(const QString&) {}
    virtual bool awaiting() const { return true; }
    // The screen gave up on the request in hand (EftposProvider::tenderAbandon).
    virtual void abandon() {}
};

// Ticks a tender copy waits, after its link was lost mid-transaction, for
// the terminal's answer to the last-transaction query before it reports
// the result as unknown.
inline constexpr int kRecoveryTicks = 30;

// The two message lines while a lost link is checked for the last
// transaction.
inline const QString kLinkLostLine1 = QStringLiteral("Connection lost.");
inline const QString kLinkLostLine2 = QStringLiteral("Checking the last transaction...");

} // namespace brindle::payment
