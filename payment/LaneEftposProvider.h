#pragma once
// The lane's EFTPOS provider: the program's EftposProvider, which runs the
// DPS Payment Express, NZ EFTPOS, NITRO, SmartLink, SmartConnect, TwoWay
// and VXLink protocols (one folder each under payment/) for the main menu
// and for every tender screen.
//
//   LaneEftposProvider eftpos;          // in main(), for the whole run
//   TWZMainForm menu(paths, eftpos, ...);
//   PaymentScreens screens(eftpos);     // each tender gets its own copy
//
// The main menu's operations go to the main-menu copy of the selected
// provider, made the first time it is used; the poll timer (DPSTimer,
// on the application clock) steps its waits.  A tender screen's
// tenderConfigure() makes a fresh tender copy for the provider of its link
// and tenderDisconnect() ends it.  Nothing here blocks: links connect,
// send and read on the event loop (the serial terminals' ports too), and
// every wait has its give-up.  The poll runs at the selected provider's
// interval; starting it while it runs leaves its ticks as they are.
#include "payment/EftposProvider.h"

#include <memory>

namespace brindle::payment {

class LaneEftposProvider : public EftposProvider {
public:
    LaneEftposProvider();
    ~LaneEftposProvider() override;

    void attach(EftposHost& host) override;
    bool GetDPSConfig(const QString& location) override;
    bool CheckDPSConnection() override;
    bool LogonDPS(const QString& merchId) override;
    void DoLogon() override;
    bool GetNitroConfig(const QString& location) override;
    bool SetNitroConnection() override;
    void LogonNitro(const QString& merchId) override;
    bool CheckSmartConnect() override;
    void DisconnectFromDPS() override;
    void DisconnectFromNitro() override;
    void DisconnectFromSmartLink() override;
    void DisconnectFromTwoWay() override;
    void DisconnectFromVXLink() override;
    bool ClearOldTXNFiles() override;
    void closeTraceFile() override;
    void startPoll() override;
    void stopPoll() override;
    bool pollActive() const override;
    void DPSTimerTimer() override;

    void SendSettlementEnquiry(const QDate& date) override;
    void SendSettlementCutover() override;
    bool OpenEFTPOSJournal() override;
    void GetLastTransaction() override;
    void NitroCheckJournal(const QString& kind) override;
    void SmartConnectSettlementInquiry() override;
    void CreateSmartConnectCutOver() override;
    bool LogonSmartLink(const QString& merchId) override;
    bool SetTwoWayConfig() override;
    bool CreateTwoWayInit() override;
    void TwoWayCheckJournal() override;
    void TwoWayCutover() override;
    bool SetVXLinkConfig() override;
    bool CreateVXLinkInit() override;
    void VXLinkCheckJournal() override;
    void VXLinkCutover() override;

    void attachTender(EftposTenderHost* host) override;
    bool tenderConfigure(const EftposTenderLink& link) override;
    bool tenderConnect() override;
    void CheckIncompleteSigTran() override;
    bool tenderReopenPort() override;
    bool tenderSend(const EftposTenderRequest& request) override;
    bool tenderPoll(bool reprinting) override;
    void tenderCancel() override;
    bool tenderReverse() override;
    void tenderLastReceipt() override;
    void tenderDisconnect() override;
    void tenderPinpadButton(const QString& button) override;
    bool tenderAwaiting() const override;
    void tenderAbandon() override;

private:
    struct Impl;
    std::unique_ptr<Impl> d_;
};

} // namespace brindle::payment
