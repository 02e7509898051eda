/*
 * Stands in for a terminal link that never comes up, and carries the pairing exchange that
 * providers inherit. Each logon settles at once by telling the host to enable the cash register,
 * so the start-up is not left waiting. The host is null until attach() is called, and the calls
 * that need it then skip that work.
 */
#include "payment/EftposProvider.h"

#include "payment/CloudEftpos.h"
#include "payment/HttpsClient.h"
#include "payment/nzeftpos/NzEftposFiles.h"

#include "platform/Clock.h"
#include "platform/Paths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <memory>

namespace brindle::payment {

namespace {
const QString kNoConnection = QStringLiteral("Connection not possible.  Check connections.");
} // namespace

struct UnavailableEftposProvider::Poll {
    std::unique_ptr<platform::Timer> timer;
};

UnavailableEftposProvider::UnavailableEftposProvider()
    : poll_(new Poll)
{
    // The callback holds this object's address, so the timer is owned through poll_ and goes when
    // the provider does.
    poll_->timer = platform::appClock().createTimer(1000, [this] { DPSTimerTimer(); });
}

UnavailableEftposProvider::~UnavailableEftposProvider()
{
    delete poll_;
}

void UnavailableEftposProvider::DoLogon()
{
    // No NZEFTPOS client to answer: the logon settles at once.
    ClearOldTXNFiles();
    if (host_) {
        host_->eftposState().bEftposOn = false;
        host_->setStatusText(kNoConnection);
        host_->enableCashRegister();
    }
}

void UnavailableEftposProvider::LogonNitro(const QString&)
{
    if (host_) {
        host_->setStatusText(kNoConnection);
        host_->enableCashRegister();
    }
}

bool UnavailableEftposProvider::ClearOldTXNFiles()
{
    // The folder comes from the host's state, so without a host nothing is cleared, yet the result
    // is still true.
    if (host_)
        nzeftpos::ExchangeFolder(host_->eftposState().sLocStr).clear();
    return true;
}

void UnavailableEftposProvider::closeTraceFile()
{
    if (host_)
        host_->eftposState().bTxtFileOpen = false;
}

void UnavailableEftposProvider::startPoll()
{
    poll_->timer->start();
}

void UnavailableEftposProvider::stopPoll()
{
    poll_->timer->stop();
}

bool UnavailableEftposProvider::pollActive() const
{
    return poll_->timer->isActive();
}

// The first tick ends the polling, so a started poll enables the cash register once rather than
// every second.
void UnavailableEftposProvider::DPSTimerTimer()
{
    // Nothing answers: stop polling and let the menu go on.
    stopPoll();
    if (host_)
        host_->enableCashRegister();
}

PairingReply EftposProvider::PairTerminal(const QString& address, const QByteArray& body)
{
    HttpsClient client;
    // The configuration is read again for each pairing, so a changed CA file applies without a
    // restart. No host is needed.
    client.caFile = CloudEftposConfig::read(platform::paths()).caFile;
    const HttpsReply r = client.send({QStringLiteral("PUT"), address, body,
                                      QStringLiteral("application/x-www-form-urlencoded; charset=utf-8")});
    PairingReply reply;
    reply.exchanged = r.ok;
    reply.errorKind = r.errorKind;
    reply.errorText = r.errorText;
    reply.body = r.body;
    return reply;
}

} // namespace brindle::payment
