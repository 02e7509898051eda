#pragma once
// The tender screen's copy of one provider's protocol, as the lane's
// provider (LaneEftposProvider.h) hands the tender operations to it.  Each
// provider folder implements one over its protocol core; the main menu's
// copies are separate classes over the same core with their own
// parameters (time limits, read modes, what a logon means).
#include "payment/EftposProvider.h"
#include "payment/HeldRequest.h"

#include <functional>
#include <optional>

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
    // The one road to every provider's reversal of the part this tender's
    // card paid: refused (false, traced) while the ledger holds a request
    // whose result is not folded (a reversal written now would take that
    // request's place, and its approval would be recorded nowhere), and for
    // a refund (every provider's reversal gives money back: it would refund
    // the card a second time).
    bool reverseCharge();
    virtual void lastReceipt() {}
    virtual void disconnect() {}
    virtual void pinpadButton(const QString&) {}
    virtual bool awaiting() const { return true; }
    // The screen gave up on the request in hand (EftposProvider::tenderAbandon).
    virtual void abandon() {}
    // The last "To pinpad" stopped at a request held from before: nothing
    // of this tender went out, and nothing is awaited.
    bool stoppedByHeld() const { return stoppedByHeld_; }

protected:
    // Every copy keeps its card requests in the lane's ledger
    // (HeldRequest.h): openLedger at configure reads what an earlier screen
    // or lane left (a damaged entry is shown to the cashier); keepRequest
    // writes each request before it goes out (false, traced: nothing may be
    // sent); releaseHeld takes the entry out once its result is folded.
    void openLedger(const EftposTenderLink& link);
    // The entry's approval is in the sale it names, stored or journalled.
    bool recordedBySale(const HeldRequest& held) const;
    bool keepRequest(const HeldRequest& entry);
    void releaseHeld();
    // Called as the ledger's entry goes (releaseHeld), before it is removed.
    virtual void letGoHeld() {}
    // Folds a result into the tender, then lets the entry go, unless the
    // fold kept a request of its own (an approval after "Cancel" reversed):
    // that one's entry stays.
    void foldThenRelease(const std::function<void()>& fold);
    // The question before anything new goes out while the terminal may
    // have the entry held and gave no result for it: true when the cashier,
    // who sees the terminal, lets it go (the entry is then out).
    bool cashierReleases(const HeldRequest& held);
    // For a copy that cannot learn an earlier request's result from its
    // terminal (or the entry is another provider's, or damaged): "To
    // pinpad" with an entry held asks the cashier; true when the press
    // stops there (nothing of this tender is sent).
    bool heldStopsSend();
    // What send() does first for a copy that cannot learn an earlier
    // request's result: the entry held stops the press (Stopped: send()
    // returns true, nothing awaited), or this request is kept (Send), or
    // it cannot be kept (Failed: nothing may be sent).
    enum class Admit { Send, Stopped, Failed };
    Admit admit(const EftposTenderRequest& request, const char* provider);
    // The tender now open, as the settling rules read it.
    TenderNow tenderNow() const;

    HeldRequestFile ledger_;
    // A request an earlier screen (or a lane before) left with the terminal,
    // or this screen's reversal of one approved late.
    std::optional<HeldRequest> earlier_;
    int kept_ = 0;   // requests kept in the ledger so far
    bool folding_ = false;   // a result is being folded (foldThenRelease)
    bool stoppedByHeld_ = false;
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
