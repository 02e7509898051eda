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

} // namespace brindle::testing
