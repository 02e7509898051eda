#include "support/FakeEftposProvider.h"

namespace brindle::testing {

FakeEftposProvider::FakeEftposProvider() = default;
FakeEftposProvider::~FakeEftposProvider() = default;

bool FakeEftposProvider::GetDPSConfig(const QString& location)
{
    calls << "GetDPSConfig:" + location;
    return dpsConfig;
}

bool FakeEftposProvider::CheckDPSConnection()
{
    calls << "CheckDPSConnection";
    return dpsConnection;
}

bool FakeEftposProvider::LogonDPS(const QString& merchId)
{
    calls << "LogonDPS:" + merchId;
    logonSent_ = true;
    return dpsLogon;
}

void FakeEftposProvider::DoLogon()
{
    calls << "DoLogon";
    logonSent_ = true;
    startPoll();
    timer_->setInterval(payment::kNzEftposPollMs);
}

bool FakeEftposProvider::GetNitroConfig(const QString& location)
{
    calls << "GetNitroConfig:" + location;
    return nitroConfig;
}

bool FakeEftposProvider::SetNitroConnection()
{
    calls << "SetNitroConnection";
    return nitroConnection;
}

void FakeEftposProvider::LogonNitro(const QString& merchId)
{
    calls << "LogonNitro:" + merchId;
    logonSent_ = true;
    if (host_)
        host_->setStatusText("Please wait. Connecting to Paymark.");
    startPoll();
}

bool FakeEftposProvider::LogonSmartLink(const QString& merchId)
{
    calls << "LogonSmartLink:" + merchId;
    if (!smartLinkLogon)
        return false;
    logonSent_ = true;
    startPoll();
    return true;
}

bool FakeEftposProvider::CheckSmartConnect()
{
    calls << "CheckSmartConnect";
    return smartConnect;
}

void FakeEftposProvider::closeTraceFile()
{
    calls << "closeTraceFile";
    if (host_)
        host_->eftposState().bTxtFileOpen = false;
}

void FakeEftposProvider::startPoll()
{
    if (!timer_)
        timer_ = platform::appClock().createTimer(1000, [this] { DPSTimerTimer(); });
    timer_->start();
}

void FakeEftposProvider::stopPoll()
{
    if (timer_)
        timer_->stop();
}

bool FakeEftposProvider::pollActive() const
{
    return timer_ && timer_->isActive();
}

void FakeEftposProvider::DPSTimerTimer()
{
    ++ticks;
    if (!logonSent_ || !pollAnswer || ticks < pollAnswer->answerAfterTicks)
        return;
    stopPoll();
    if (host_) {
        host_->setStatusText(pollAnswer->statusText);
        host_->enableCashRegister();
    }
}

// ---- The tender screen's side ----

void FakeEftposProvider::attachTender(payment::EftposTenderHost* host)
{
    tenderHost_ = host;
}

bool FakeEftposProvider::tenderConfigure(const payment::EftposTenderLink& link)
{
    tenderLink = link;
    calls << QStringLiteral("tenderConfigure:%1").arg(link.iEFTPOSProvNo);
    return tenderConfigured;
}

bool FakeEftposProvider::tenderConnect()
{
    calls << "tenderConnect";
    return tenderConnected;
}

bool FakeEftposProvider::tenderReopenPort()
{
    calls << "tenderReopenPort";
    return portReopens;
}

bool FakeEftposProvider::tenderSend(const payment::EftposTenderRequest& request)
{
    sent.push_back(request);
    calls << QStringLiteral("tenderSend:%1").arg(request.amount, 0, 'f', 2);
    if (sendLeaves && answerInSend && tenderHost_)
        (*answerInSend)(*tenderHost_);
    return sendLeaves;
}

bool FakeEftposProvider::tenderPoll(bool reprinting)
{
    calls << (reprinting ? "tenderPoll:reprint" : "tenderPoll");
    if (tenderSteps.empty() || !tenderHost_)
        return pollOk;
    TenderStep step = std::move(tenderSteps.front());
    tenderSteps.pop_front();
    return step(*tenderHost_);
}

bool FakeEftposProvider::tenderReverse()
{
    calls << "tenderReverse";
    return reversalOffered;
}

FakeEftposProvider::TenderStep FakeEftposProvider::approve(double amount)
{
    return [amount](payment::EftposTenderHost& host) {
        host.resetTicks();
        host.stopPoll();
        host.ResetAmounts(amount, true);
        return true;
    };
}

FakeEftposProvider::TenderStep FakeEftposProvider::decline(double amount)
{
    return [amount](payment::EftposTenderHost& host) {
        host.resetTicks();
        host.stopPoll();
        host.setTerminalMessages("DECLINED", "");
        host.ResetAmounts(amount, false);
        host.enableToPinpad();
        return true;
    };
}

FakeEftposProvider::TenderStep FakeEftposProvider::reversalAnswer(bool reversed)
{
    return [reversed](payment::EftposTenderHost& host) {
        host.reversalResult(reversed);
        return true;
    };
}

FakeEftposProvider::TenderStep FakeEftposProvider::silent(bool ok)
{
    return [ok](payment::EftposTenderHost&) { return ok; };
}

} // namespace brindle::testing
