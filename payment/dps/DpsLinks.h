#pragma once
// The DPS Payment Express copies over one TCP link to the DPS client: the
// tender screen's (purchases, refunds, reversal, cancel, the pinpad's
// Yes/No/Manual, the last receipt) and the main menu's (logon, balance
// enquiry, cutover).  Replies are taken as they arrive; the poll ticks only
// count the waits.
//
// Differences between the copies are parameters: kTenderParams and
// kMainParams (connect time-outs, how many ticks a logon or report waits).
// A link lost while a card result is awaited is reconnected and the
// client asked for the last transaction: its result settles the tender
// only when its TxnRef is this docket's (a purchase that never reached the
// client leaves the previous customer's there), anything else leaves the
// result unknown; the request itself is never sent again.  A result that
// names another docket never counts.
#include "payment/TcpLink.h"
#include "payment/TcpTenderCopy.h"
#include "payment/dps/DpsProtocol.h"

namespace brindle::payment::dps {

struct Params {
    int connectTimeoutMs;
    int logonTicks;      // main: ticks a logon waits for its answer
    int enquiryTicks;    // main: ticks a balance enquiry waits
    int cutoverTicks;    // main: ticks a cutover waits
};
inline constexpr Params kTenderParams{10000, 0, 0, 0};
inline constexpr Params kMainParams{5000, 10, 20, 4};

class DpsTender : public TcpTenderCopy {
public:
    bool configure(const EftposTenderLink& link) override;
    bool connect() override;
    void checkIncompleteSig() override;
    bool send(const EftposTenderRequest& request) override;
    void cancel() override;
    bool reverse() override;
    void lastReceipt() override;
    void pinpadButton(const QString& which) override;

private:
    void onData() override;
    QByteArray lastTransactionQuery() const override;
    void handle(const Reply& r);
    void result(const Reply& r);
    void display(const Reply& r);
    void declined(const Reply& r);
    void signatureQuestion();
    bool write(const QByteArray& request);
    // Whether a result is this docket's (its TxnRef); one that is not is
    // dropped, and after a last-transaction query leaves the result unknown.
    // The client's last transaction names a docket, not a request: it is
    // the request in hand's only when no earlier request of the docket
    // that the lane knows of had the same result (approval is whether r
    // approves).
    bool forThisDocket(const Reply& r, bool approval);
    // The docket whose requests these are: what the lane knows of its
    // earlier requests starts again for another docket.
    void docketOf(double slipNo, std::optional<qint64> tenderedCents);
    // The signature check's answer settles the request the ledger holds
    // for this docket at what the terminal was asked for (settleHeld):
    // true when it is this tender's to fold.
    bool adoptHeldSignature();
    // The answer to the reversal of a request approved for the docket as
    // it was (adoptHeldSignature): the cashier is told what became of it.
    void heldReversalResult(bool reversed);

    ClientAddress address_;
    QString id_;
    double lastSlip_ = 0;
    bool askedLast_ = false;   // the client was asked for its last transaction
    // An earlier request of lastSlip_ was approved (a part paid, on this
    // screen or before it), or declined: the client's last transaction
    // with that result may be that one's.
    bool docketApproved_ = false;
    bool docketDeclined_ = false;
    bool heldReversal_ = false;   // the request out is the reversal of one approved for a docket changed since
};

class DpsMain {
public:
    DpsMain(EftposHost& host, EftposProvider& lane);
    bool GetDPSConfig(const QString& location);
    bool CheckDPSConnection();
    bool LogonDPS(const QString& merchId);
    void SendSettlementEnquiry(const QDate& date);
    void SendSettlementCutover();
    void DisconnectFromDPS();
    // The main tick: the logon wait (normal) or the report wait (journal).
    void DPSTimerElapsed();
    void DPSCheckJournal();

private:
    void onData();
    void onLost(const QString& why);
    void logonAnswer(const Reply& r);
    bool sendRequest(const QByteArray& request);
    bool ensureLink();

    EftposHost& host_;
    EftposProvider& lane_;
    TcpLink link_;
    std::optional<ClientAddress> address_;
    QString id_;
    bool usable_ = false;
    bool logonPending_ = false;
};

} // namespace brindle::payment::dps
