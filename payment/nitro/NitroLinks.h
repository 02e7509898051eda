#pragma once
// The NITRO copies over one TCP link to the terminal: the tender screen's
// (purchase, cash-out, refund, reversal, last transaction, receipts) and
// the main menu's (logon, dialog settings, last transaction and reprint,
// settlement and control reports).  Frames are handled as they arrive;
// the main menu's waits give up after kMainParams.answerTicks ticks.
// A link lost while a card result is awaited is reconnected and the
// terminal asked for its last transaction; neither that answer nor a
// transaction result on the new link names a docket (the last transaction
// may be an earlier sale's, when the purchase never reached the terminal),
// so either leaves the result unknown.  Print requests go to the lane's
// receipt printer.
#include "payment/TcpLink.h"
#include "payment/TcpTenderCopy.h"

namespace brindle::payment::nitro {

struct Params {
    int connectTimeoutMs;
    int answerTicks;   // ticks the main copy waits for an answer
};
inline constexpr Params kTenderParams{5000, 0};
inline constexpr Params kMainParams{5000, 5};

class NitroTender : public TcpTenderCopy {
public:
    bool configure(const EftposTenderLink& link) override;
    bool connect() override;
    bool send(const EftposTenderRequest& request) override;
    bool reverse() override;
    void lastReceipt() override;

private:
    void onData() override;
    QByteArray lastTransactionQuery() const override;
    void handle(const QByteArray& body);
    void transactionResult(const QByteArray& body);
    void approve();
    bool write(const QByteArray& frame);

    QString host_;
    quint16 port_ = 0;
    QString printer_;
    double slip_ = 0;
};

class NitroMain {
public:
    NitroMain(EftposHost& host, EftposProvider& lane);
    bool GetNitroConfig(const QString& location);
    bool SetNitroConnection();
    bool LogonNitro(const QString& merchId);
    void NitroCheckJournal(const QString& kind);
    void DisconnectFromNitro();
    // The main tick: counts the wait for an answer.
    void NitroTimerElapsed();

private:
    void onData();
    void onLost(const QString& why);
    void handle(const QByteArray& body);
    bool send(const QByteArray& frame, bool awaitAnswer);
    bool ensureLink();

    EftposHost& host_;
    EftposProvider& lane_;
    TcpLink link_;
    QString address_;
    quint16 port_ = 0;
    int waited_ = -1;   // ticks since the request that awaits an answer
};

} // namespace brindle::payment::nitro
