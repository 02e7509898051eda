#pragma once
// The SmartConnect copies: the tender screen's card requests and receipt
// reprint, and the main menu's status check, settlement inquiry and
// cutover.  Each request is one HTTPS post run off the window's thread
// (HttpsExchange); its answer is applied when it arrives.  The service has
// no reversal and no last-transaction query: an exchange that fails after
// the request may have reached the terminal, and an answer to a card
// request that cannot be read (not JSON, a result this lane does not know,
// no result from a terminal that was ready), leave the result unknown.
// Each card request is kept in the lane's ledger (HeldRequest.h) before it
// is posted; one whose result was left unknown, on this screen or one
// closed before, holds up the next "To pinpad" until the cashier, who sees
// the terminal, says it was not approved: the service cannot be asked.
#include "payment/HttpsExchange.h"
#include "payment/ProviderCopy.h"

namespace brindle::payment::smartconnect {

struct Params {
    int connectTimeoutMs;
    int timeoutMs;
};
inline constexpr Params kCardParams{180000, 180000};
inline constexpr Params kReportParams{60000, 180000};

class SmartConnectTender : public TenderCopy {
public:
    explicit SmartConnectTender(std::function<QString()> businessName);
    bool configure(const EftposTenderLink& link) override;
    bool send(const EftposTenderRequest& request) override;
    void lastReceipt() override;
    void disconnect() override;
    bool awaiting() const override { return awaiting_; }
    // The post's answer, when it comes, is dropped.
    void abandon() override { disconnect(); }

private:
    void post(const QString& kind, std::optional<qint64> total, qint64 cash, const Params& params);
    void answered(const HttpsReply& reply);
    void failedReply(const HttpsReply& reply);
    void apply(const QString& result);
    void tryAgain();
    // The card request's result cannot be learnt: it stays in the ledger.
    void unknownCard();

    std::function<QString()> businessName_;
    HttpsExchange exchange_;
    QString base_;
    bool awaiting_ = false;
};

class SmartConnectMain {
public:
    SmartConnectMain(EftposHost& host, EftposProvider& lane);
    bool CheckSmartConnect();
    void SmartConnectSettlementInquiry();
    void CreateSmartConnectCutOver();

private:
    bool post(const QString& kind, const Params& params);
    bool ConvertSmartConnectResponse(const QByteArray& body);

    EftposHost& host_;
    EftposProvider& lane_;
    HttpsExchange exchange_;
};

} // namespace brindle::payment::smartconnect
