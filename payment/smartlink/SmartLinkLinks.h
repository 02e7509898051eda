#pragma once
// The SmartLink copies over a TCP link to the link program on this PC
// (127.0.0.1, the port in MERCHID): the tender screen's card commands and
// last receipt, and the main menu's status request with the reprint and
// offline upload that follow a good answer.  SmartLink has no reversal and
// no last-transaction query: a link lost mid-transaction leaves the result
// unknown (the cashier checks the terminal), and the request is never sent
// again.
#include "payment/TcpLink.h"
#include "payment/TcpTenderCopy.h"

namespace brindle::payment::smartlink {

struct Params {
    int connectTimeoutMs;
    int answerTicks;   // main: ticks the status request waits
};
inline constexpr Params kTenderParams{60000, 0};
inline constexpr Params kMainParams{5000, 10};

// The POSReferenceID of a card command: eight digits, the day of the year
// and a count of the lane's commands that day, kept in counterFile (the
// program folder's SmartLinkRef.txt) so it is unique per lane and day.
QString nextReference(const QString& counterFile, const QDate& today);

class SmartLinkTender : public TcpTenderCopy {
public:
    bool configure(const EftposTenderLink& link) override;
    bool connect() override;
    bool send(const EftposTenderRequest& request) override;
    void lastReceipt() override;

private:
    void onData() override;
    QByteArray lastTransactionQuery() const override { return {}; }
    void handle(const QByteArray& body);
    void decline(const QString& text, bool refresh);

    quint16 port_ = 0;
};

class SmartLinkMain {
public:
    SmartLinkMain(EftposHost& host, EftposProvider& lane);
    bool LogonSmartLink(const QString& merchId);
    void DisconnectFromSmartLink();
    void ReadSmartLinkMessage();   // the main tick: counts the wait

private:
    void onData();
    bool send(const QByteArray& body);

    EftposHost& host_;
    EftposProvider& lane_;
    TcpLink link_;
    int waited_ = -1;
};

} // namespace brindle::payment::smartlink
