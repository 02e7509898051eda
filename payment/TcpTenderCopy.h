#pragma once
// The part every TCP tender copy (DPS, NITRO, SmartLink) shares: the link,
// whether a card result is awaited, and what happens when the link is lost
// while it is.  A provider with a last-transaction query reconnects and
// asks it (the answer settles the tender through the provider's own reply
// handling); after kRecoveryTicks poll ticks without one, or when there is
// no query or no reconnecting, the result is reported unknown.  The
// request itself is never sent again.
#include "payment/ProviderCopy.h"
#include "payment/TcpLink.h"

namespace brindle::payment {

class TcpTenderCopy : public TenderCopy {
public:
    TcpTenderCopy();
    bool poll(bool reprinting) override;
    void disconnect() override;
    bool awaiting() const override { return awaiting_; }
    // The link goes with the request: a late answer on it is never read,
    // and the next request connects again.
    void abandon() override { disconnect(); }

protected:
    // Bytes have arrived in link_.buffer().
    virtual void onData() = 0;
    // The query asking for the last transaction; empty when there is none.
    virtual QByteArray lastTransactionQuery() const = 0;
    // A request went out: its result is awaited.
    void awaitResult() { awaiting_ = true; }
    // The awaited result came (or nothing is awaited any more).
    void settled();
    bool recovering() const { return recovering_ >= 0; }
    // The recovery's query was answered without a transaction result.
    void recoveryWithoutResult();
    // The awaited result cannot be learnt: settled, and the cashier told
    // to check the terminal.
    void unknown();

    TcpLink link_;
    bool awaiting_ = false;

private:
    void onLost(const QString& why);
    int recovering_ = -1;
};

} // namespace brindle::payment
