#pragma once
// A scriptable EFTPOS provider for tests: each operation returns what the
// test set, every call is logged by name, and the poll timer (made through
// platform::appClock(), so a FakeClock drives it) delivers a scripted logon
// answer after a number of ticks: the answer's text on the status panel and
// "Cash register" enabled, as the integrations do.
#include "payment/EftposProvider.h"
#include "platform/Clock.h"

#include <QStringList>
#include <deque>
#include <functional>
#include <memory>
#include <optional>

namespace brindle::testing {

class FakeEftposProvider : public payment::EftposProvider {
public:
    // Results of the blocking operations.
    bool dpsConfig = true;
    bool dpsConnection = true;
    bool dpsLogon = true;
    bool nitroConfig = true;
    bool nitroConnection = true;
    bool smartConnect = true;
    bool smartLinkLogon = false;   // LogonSmartLink: a connection was started
    bool serialPortOpens = true;   // SetTwoWayConfig, SetVXLinkConfig
    bool journalWritten = true;    // OpenEFTPOSJournal
    // The reply PairTerminal gives; the address and body it was sent.
    payment::PairingReply pairingReply;
    QString pairedAddress;
    QByteArray pairedBody;

    // The answer to a logon (LogonDPS, DoLogon, LogonNitro) that the poll
    // delivers after answerAfterTicks ticks; without a logon, or without an
    // answer, the poll runs on and nothing happens.
    struct PollAnswer {
        int answerAfterTicks = 1;
        QString statusText;
    };
    std::optional<PollAnswer> pollAnswer;

    FakeEftposProvider();
    ~FakeEftposProvider() override;

    // Every call, by operation name ("GetDPSConfig", "LogonNitro", ...), with
    // its argument after a colon when it has one ("LogonDPS:12").
    QStringList calls;
    int ticks = 0;
    payment::EftposHost* host() const { return host_; }

    void attach(payment::EftposHost& host) override { host_ = &host; }
    bool GetDPSConfig(const QString& location) override;
    bool CheckDPSConnection() override;
    bool LogonDPS(const QString& merchId) override;
    void DoLogon() override;
    bool GetNitroConfig(const QString& location) override;
    bool SetNitroConnection() override;
    void LogonNitro(const QString& merchId) override;
    bool CheckSmartConnect() override;
    bool LogonSmartLink(const QString& merchId) override;
    // The main menu's EFTPOS buttons, logged with their argument.
    void SendSettlementEnquiry(const QDate& date) override
    {
        calls << "SendSettlementEnquiry:" + date.toString(Qt::ISODate);
    }
    void SendSettlementCutover() override { calls << "SendSettlementCutover"; }
    bool OpenEFTPOSJournal() override
    {
        calls << "OpenEFTPOSJournal";
        return journalWritten;
    }
    void GetLastTransaction() override { calls << "GetLastTransaction"; }
    void NitroCheckJournal(const QString& kind) override { calls << "NitroCheckJournal:" + kind; }
    void SmartConnectSettlementInquiry() override { calls << "SmartConnectSettlementInquiry"; }
    bool SetTwoWayConfig() override
    {
        calls << "SetTwoWayConfig";
        return serialPortOpens;
    }
    bool CreateTwoWayInit() override
    {
        calls << "CreateTwoWayInit";
        return true;
    }
    void TwoWayCheckJournal() override { calls << "TwoWayCheckJournal"; }
    void TwoWayCutover() override { calls << "TwoWayCutover"; }
    bool SetVXLinkConfig() override
    {
        calls << "SetVXLinkConfig";
        return serialPortOpens;
    }
    bool CreateVXLinkInit() override
    {
        calls << "CreateVXLinkInit";
        return true;
    }
    void VXLinkCheckJournal() override { calls << "VXLinkCheckJournal"; }
    void VXLinkCutover() override { calls << "VXLinkCutover"; }
    void CreateSmartConnectCutOver() override { calls << "CreateSmartConnectCutOver"; }
    payment::PairingReply PairTerminal(const QString& address, const QByteArray& body) override
    {
        calls << "PairTerminal";
        pairedAddress = address;
        pairedBody = body;
        return pairingReply;
    }
    void DisconnectFromDPS() override { calls << "DisconnectFromDPS"; }
    void DisconnectFromNitro() override { calls << "DisconnectFromNitro"; }
    void DisconnectFromSmartLink() override { calls << "DisconnectFromSmartLink"; }
    void DisconnectFromTwoWay() override { calls << "DisconnectFromTwoWay"; }
    void DisconnectFromVXLink() override { calls << "DisconnectFromVXLink"; }
    bool ClearOldTXNFiles() override
    {
        calls << "ClearOldTXNFiles";
        return true;
    }
    void closeTraceFile() override;
    void startPoll() override;
    void stopPoll() override;
    bool pollActive() const override;
    void DPSTimerTimer() override;

    // ---- The tender screen's side. ----
    // Results of the tender operations.
    bool tenderConfigured = true;
    bool tenderConnected = true;
    bool portReopens = true;
    bool sendLeaves = true;
    bool reversalOffered = true;    // tenderReverse: the link has a reversal
    bool pollOk = true;             // tenderPoll's result when nothing is scripted
    // What the terminal does on each poll step, in order: each step is
    // handed the tender screen (to call ResetAmounts, set its messages...)
    // and returns the poll's result.  No step left: the terminal is silent.
    using TenderStep = std::function<bool(payment::EftposTenderHost&)>;
    std::deque<TenderStep> tenderSteps;
    // Run by tenderSend itself (SmartConnect answers inside the send).
    std::optional<TenderStep> answerInSend;
    // The link and requests the tender screen handed over.
    std::optional<payment::EftposTenderLink> tenderLink;
    std::vector<payment::EftposTenderRequest> sent;
    payment::EftposTenderHost* tenderHost() const { return tenderHost_; }

    void attachTender(payment::EftposTenderHost* host) override;
    bool tenderConfigure(const payment::EftposTenderLink& link) override;
    bool tenderConnect() override;
    void CheckIncompleteSigTran() override { calls << "CheckIncompleteSigTran"; }
    bool tenderReopenPort() override;
    bool tenderSend(const payment::EftposTenderRequest& request) override;
    bool tenderPoll(bool reprinting) override;
    void tenderCancel() override { calls << "tenderCancel"; }
    bool tenderReverse() override;
    void tenderPinpadButton(const QString& button) override { calls << "tenderPinpadButton:" + button; }
    bool tenderAwaiting() const override { return !answerInSend; }
    void tenderAbandon() override { calls << "tenderAbandon"; }
    void tenderLastReceipt() override { calls << "tenderLastReceipt"; }
    void tenderDisconnect() override { calls << "tenderDisconnect"; }

    // Steps for a script: an approval or a decline of amount, a reversal's
    // answer, a silent tick.
    static TenderStep approve(double amount);
    static TenderStep decline(double amount);
    static TenderStep reversalAnswer(bool reversed);
    static TenderStep silent(bool ok = true);

private:
    payment::EftposTenderHost* tenderHost_ = nullptr;
    payment::EftposHost* host_ = nullptr;
    bool logonSent_ = false;
    std::unique_ptr<platform::Timer> timer_;
};

} // namespace brindle::testing
