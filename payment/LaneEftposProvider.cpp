/*
 * Routes the EFTPOS calls of the main menu and the tender screen to the protocol objects behind
 * them. attach() stores the host and builds one main-menu object for each of seven protocols;
 * before it, the forwarding menu calls do nothing or return a fixed answer. A single timer steps
 * the waits of whichever provider the host's state names at that tick. Tender calls go to a
 * separate object that tenderConfigure() makes for one link, so a sale does not run on the menu's
 * protocol object.
 */
#include "payment/LaneEftposProvider.h"

#include "payment/dps/DpsLinks.h"
#include "payment/nitro/NitroLinks.h"
#include "payment/nzeftpos/NzEftposLinks.h"
#include "payment/smartconnect/SmartConnectLinks.h"
#include "payment/smartlink/SmartLinkLinks.h"
#include "payment/twoway/TwoWayLinks.h"
#include "payment/vxlink/VxLinkLinks.h"
#include "platform/Clock.h"

namespace brindle::payment {

// The two host pointers are borrowed, the rest is owned. tender is null until tenderConfigure()
// makes one, so the calls that forward to it test it first.
struct LaneEftposProvider::Impl {
    EftposHost* host = nullptr;
    EftposTenderHost* tenderHost = nullptr;
    std::unique_ptr<platform::Timer> timer;
    std::unique_ptr<dps::DpsMain> dps;
    std::unique_ptr<nzeftpos::NzEftposMain> nz;
    std::unique_ptr<nitro::NitroMain> nitro;
    std::unique_ptr<smartlink::SmartLinkMain> smartLink;
    std::unique_ptr<smartconnect::SmartConnectMain> smartConnect;
    std::unique_ptr<twoway::TwoWayMain> twoWay;
    std::unique_ptr<vxlink::VxLinkMain> vxLink;
    std::unique_ptr<TenderCopy> tender;

    int provider() const { return host ? host->eftposState().iEFTPOSProvNo : kNoProvider; }
    // The main poll's interval for the selected provider (NZ EFTPOS sets
    // its own with each request).
    int pollInterval() const
    {
        // NZ EFTPOS answers with the timer's present interval, so startPoll() finds no difference
        // and keeps what the last request set.
        switch (provider()) {
        case kNzEftpos: return timer->interval();
        case kTwoWay: return twoWay ? twoWay->pollIntervalMs() : 1000;
        case kVxLink: return vxlink::kMainParams.pollMs;
        default: return 1000;
        }
    }
};

LaneEftposProvider::LaneEftposProvider() : d_(std::make_unique<Impl>())
{
    d_->timer = platform::appClock().createTimer(1000, [this] { DPSTimerTimer(); });
}

LaneEftposProvider::~LaneEftposProvider()
{
    // Stopped first, because a tick calls back into this object and its protocol objects, which
    // are about to go.
    d_->timer->stop();
}

// The host is kept by address, so it must outlive its use here. The tick relies on the pairing
// made here: once host is set, all seven objects exist, and DPSTimerTimer() calls them without a
// null test.
void LaneEftposProvider::attach(EftposHost& host)
{
    d_->host = &host;
    d_->dps = std::make_unique<dps::DpsMain>(host, *this);
    d_->nz = std::make_unique<nzeftpos::NzEftposMain>(host, *this);
    d_->nitro = std::make_unique<nitro::NitroMain>(host, *this);
    d_->smartLink = std::make_unique<smartlink::SmartLinkMain>(host, *this);
    d_->smartConnect = std::make_unique<smartconnect::SmartConnectMain>(host, *this);
    d_->twoWay = std::make_unique<twoway::TwoWayMain>(host, *this);
    d_->vxLink = std::make_unique<vxlink::VxLinkMain>(host, *this);
}

// ---- main menu ----

bool LaneEftposProvider::GetDPSConfig(const QString& location) { return d_->dps && d_->dps->GetDPSConfig(location); }
bool LaneEftposProvider::CheckDPSConnection() { return d_->dps && d_->dps->CheckDPSConnection(); }
bool LaneEftposProvider::LogonDPS(const QString& merchId) { return d_->dps && d_->dps->LogonDPS(merchId); }

void LaneEftposProvider::DoLogon()
{
    if (!d_->nz)
        return;
    // Set before the request: for NZ EFTPOS startPoll() takes its interval from the timer, so the
    // value must already be there when a poll starts.
    d_->timer->setInterval(kNzEftposPollMs);
    d_->nz->DoLogon();
}

bool LaneEftposProvider::GetNitroConfig(const QString& location)
{
    return d_->nitro && d_->nitro->GetNitroConfig(location);
}
bool LaneEftposProvider::SetNitroConnection() { return d_->nitro && d_->nitro->SetNitroConnection(); }
void LaneEftposProvider::LogonNitro(const QString& merchId)
{
    // The logon runs first and the flag is read after it, so a change made to bEftposOn during the
    // call counts. The assignment can clear the flag but never raise it: a successful logon with
    // the flag off leaves it off, and a failed one turns it off.
    if (d_->nitro)
        d_->host->eftposState().bEftposOn = d_->nitro->LogonNitro(merchId) && d_->host->eftposState().bEftposOn;
}
bool LaneEftposProvider::CheckSmartConnect() { return d_->smartConnect && d_->smartConnect->CheckSmartConnect(); }

void LaneEftposProvider::DisconnectFromDPS()
{
    if (d_->dps)
        d_->dps->DisconnectFromDPS();
}
void LaneEftposProvider::DisconnectFromNitro()
{
    if (d_->nitro)
        d_->nitro->DisconnectFromNitro();
}
void LaneEftposProvider::DisconnectFromSmartLink()
{
    if (d_->smartLink)
        d_->smartLink->DisconnectFromSmartLink();
}
void LaneEftposProvider::DisconnectFromTwoWay()
{
    if (d_->twoWay)
        d_->twoWay->DisconnectFromTwoWay();
}
void LaneEftposProvider::DisconnectFromVXLink()
{
    if (d_->vxLink)
        d_->vxLink->DisconnectFromVXLink();
}
bool LaneEftposProvider::ClearOldTXNFiles() { return !d_->nz || d_->nz->ClearOldTXNFiles(); }

void LaneEftposProvider::closeTraceFile()
{
    if (d_->vxLink)
        d_->vxLink->closeTrace();
    if (d_->host)
        d_->host->eftposState().bTxtFileOpen = false;
}

void LaneEftposProvider::startPoll()
{
    const int interval = d_->pollInterval();
    // Restarting a running timer would begin its interval afresh, so frequent calls could keep
    // putting off the next tick. With 1000 ms running and 1000 ms wanted nothing is touched; a
    // different interval restarts it.
    if (d_->timer->isActive() && d_->timer->interval() == interval)
        return;
    d_->timer->setInterval(interval);
    d_->timer->start();
}
void LaneEftposProvider::stopPoll() { d_->timer->stop(); }
bool LaneEftposProvider::pollActive() const { return d_->timer->isActive(); }

void LaneEftposProvider::DPSTimerTimer()
{
    if (!d_->host)
        return;
    EftposState& s = d_->host->eftposState();
    const int p = s.iEFTPOSProvNo;
    // Only DPS and NZ EFTPOS have a journal wait; the others' replies to a
    // report come as they would otherwise.
    if ((s.bJournal || s.bCutOver) && (p == kDps || p == kNzEftpos)) {
        if (p == kDps)
            d_->dps->DPSCheckJournal();
        else if (p == kNzEftpos)
            d_->nz->NZEFTPOSTimerElapsed();
        // Counts the ticks of a journal or cutover wait, after the step has run. Ordinary waits go
        // through the switch below, which does not count them.
        ++s.i;
        return;
    }
    switch (p) {
    case kDps: d_->dps->DPSTimerElapsed(); break;
    case kNzEftpos: d_->nz->NZEFTPOSTimerElapsed(); break;
    case kSmartLink: d_->smartLink->ReadSmartLinkMessage(); break;
    case kNitro: d_->nitro->NitroTimerElapsed(); break;
    case kTwoWay: d_->twoWay->ReadTwoWayMessage(); break;
    case kVxLink: d_->vxLink->ReadVXLinkMessage(); break;
    // SmartConnect has no case above, so with it selected the first tick stops the timer, as it
    // does with no provider selected.
    default:
        // No wait of ours is running: nothing to step.
        d_->timer->stop();
        break;
    }
}

void LaneEftposProvider::SendSettlementEnquiry(const QDate& date)
{
    if (d_->dps)
        d_->dps->SendSettlementEnquiry(date);
}
void LaneEftposProvider::SendSettlementCutover()
{
    if (d_->dps)
        d_->dps->SendSettlementCutover();
}
bool LaneEftposProvider::OpenEFTPOSJournal()
{
    if (!d_->nz)
        return false;
    d_->timer->setInterval(kNzEftposPollMs);
    return d_->nz->OpenEFTPOSJournal();
}
void LaneEftposProvider::GetLastTransaction()
{
    if (!d_->nz)
        return;
    d_->timer->setInterval(kNzEftposPollMs);
    d_->nz->GetLastTransaction();
}
void LaneEftposProvider::NitroCheckJournal(const QString& kind)
{
    if (d_->nitro)
        d_->nitro->NitroCheckJournal(kind);
}
void LaneEftposProvider::SmartConnectSettlementInquiry()
{
    if (d_->smartConnect)
        d_->smartConnect->SmartConnectSettlementInquiry();
}
void LaneEftposProvider::CreateSmartConnectCutOver()
{
    if (d_->smartConnect)
        d_->smartConnect->CreateSmartConnectCutOver();
}
bool LaneEftposProvider::LogonSmartLink(const QString& merchId)
{
    return d_->smartLink && d_->smartLink->LogonSmartLink(merchId);
}
bool LaneEftposProvider::SetTwoWayConfig()
{
    if (!d_->twoWay || !d_->twoWay->SetTwoWayConfig())
        return false;
    // A new configuration may bring a new poll interval, which a running timer would not pick up
    // by itself. pollInterval() goes by the selected provider, so this is TwoWay's interval only
    // while TwoWay is selected.
    if (d_->timer->isActive())
        d_->timer->setInterval(d_->pollInterval());
    return true;
}
bool LaneEftposProvider::CreateTwoWayInit() { return d_->twoWay && d_->twoWay->CreateTwoWayInit(); }
void LaneEftposProvider::TwoWayCheckJournal()
{
    if (d_->twoWay)
        d_->twoWay->TwoWayCheckJournal();
}
void LaneEftposProvider::TwoWayCutover()
{
    if (d_->twoWay)
        d_->twoWay->TwoWayCutover();
}
bool LaneEftposProvider::SetVXLinkConfig()
{
    if (!d_->vxLink || !d_->vxLink->SetVXLinkConfig())
        return false;
    if (d_->timer->isActive())
        d_->timer->setInterval(d_->pollInterval());
    return true;
}
bool LaneEftposProvider::CreateVXLinkInit() { return d_->vxLink && d_->vxLink->CreateVXLinkInit(); }
void LaneEftposProvider::VXLinkCheckJournal()
{
    if (d_->vxLink)
        d_->vxLink->VXLinkCheckJournal();
}
void LaneEftposProvider::VXLinkCutover()
{
    if (d_->vxLink)
        d_->vxLink->VXLinkCutover();
}

// ---- tender screen ----

void LaneEftposProvider::attachTender(EftposTenderHost* host)
{
    d_->tenderHost = host;
    if (!host) {
        // The screen is gone: nothing may report to it any more.
        d_->tender.reset();
        return;
    }
    if (d_->tender)
        d_->tender->host = host;
}

// Starts afresh for each link: the earlier object is destroyed before a new one is made, and an
// unlisted provider number leaves none. The result is true only when a screen is attached and
// configure() accepts the link.
bool LaneEftposProvider::tenderConfigure(const EftposTenderLink& link)
{
    d_->tender.reset();
    switch (link.iEFTPOSProvNo) {
    case kDps: d_->tender = std::make_unique<dps::DpsTender>(); break;
    case kNzEftpos: d_->tender = std::make_unique<nzeftpos::NzEftposTender>(); break;
    case kNitro: d_->tender = std::make_unique<nitro::NitroTender>(); break;
    case kSmartLink: d_->tender = std::make_unique<smartlink::SmartLinkTender>(); break;
    case kTwoWay: d_->tender = std::make_unique<twoway::TwoWayTender>(); break;
    case kVxLink: d_->tender = std::make_unique<vxlink::VxLinkTender>(); break;
    case kSmartConnect: {
        // The lambda holds a copy of the host pointer and asks for the business name when called;
        // without a host the name is empty.
        EftposHost* host = d_->host;
        d_->tender = std::make_unique<smartconnect::SmartConnectTender>(
            [host] { return host ? host->businessName() : QString(); });
        break;
    }
    default: return false;
    }
    // Set before configure(), so the protocol object already has its screen while it takes in the
    // link.
    d_->tender->host = d_->tenderHost;
    return d_->tenderHost && d_->tender->configure(link);
}

bool LaneEftposProvider::tenderConnect() { return d_->tender && d_->tender->connect(); }
void LaneEftposProvider::CheckIncompleteSigTran()
{
    if (d_->tender)
        d_->tender->checkIncompleteSig();
}
bool LaneEftposProvider::tenderReopenPort() { return d_->tender && d_->tender->reopenPort(); }
bool LaneEftposProvider::tenderSend(const EftposTenderRequest& request)
{
    return d_->tender && d_->tender->send(request);
}
// With no tender object the answer is true, where tenderConnect(), tenderSend() and
// tenderReverse() give false.
bool LaneEftposProvider::tenderPoll(bool reprinting) { return !d_->tender || d_->tender->poll(reprinting); }
void LaneEftposProvider::tenderCancel()
{
    if (d_->tender)
        d_->tender->cancel();
}
bool LaneEftposProvider::tenderReverse() { return d_->tender && d_->tender->reverseCharge(); }
void LaneEftposProvider::tenderLastReceipt()
{
    if (d_->tender)
        d_->tender->lastReceipt();
}
void LaneEftposProvider::tenderDisconnect()
{
    if (d_->tender)
        d_->tender->disconnect();
    d_->tender.reset();
}
void LaneEftposProvider::tenderPinpadButton(const QString& button)
{
    if (d_->tender)
        d_->tender->pinpadButton(button);
}
bool LaneEftposProvider::tenderAwaiting() const
{
    // stoppedByHeld() overrides awaiting(): when both are true the answer is false.
    return d_->tender && !d_->tender->stoppedByHeld() && d_->tender->awaiting();
}
void LaneEftposProvider::tenderAbandon()
{
    // The object stays in place, unlike after tenderDisconnect(), so later tender calls still
    // reach it.
    if (d_->tender)
        d_->tender->abandon();
}

} // namespace brindle::payment
