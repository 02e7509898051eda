#include "payment/SerialTenderCopy.h"

#include "platform/SerialPorts.h"

namespace brindle::payment {

SerialTenderCopy::SerialTenderCopy()
{
    line_.onData = [this] { onData(); };
    line_.onLost = [this](const QString& why) { onLost(why); };
}

bool SerialTenderCopy::configure(const EftposTenderLink& link)
{
    settings_ = link;
    device_ = platform::serialDeviceFor(link.sLocStr);
    return !device_.trimmed().isEmpty();
}

bool SerialTenderCopy::openPort()
{
    if (line_.open(device_))
        return true;
    host->trace(QStringLiteral("Could not open ") + device_ + QStringLiteral(": ") + line_.lastError());
    return false;
}

bool SerialTenderCopy::reopenPort()
{
    return line_.isOpen() || openPort();
}

void SerialTenderCopy::disconnect()
{
    line_.close();
    settled();
}

void SerialTenderCopy::awaitResult()
{
    awaiting_ = true;
    recovering_ = -1;
}

void SerialTenderCopy::resumeWaiting()
{
    host->trace(QStringLiteral("the request before has no result yet: waited on again"));
    host->setTerminalMessages(QStringLiteral("The terminal has the last request."), QStringLiteral("Please wait....."));
    host->startPoll();
}

void SerialTenderCopy::settled()
{
    awaiting_ = false;
    recovering_ = -1;
}

void SerialTenderCopy::unknown()
{
    // Told to the cashier; the awaited result, should it still come, counts.
    recovering_ = -1;
    host->resultUnknown();
}

void SerialTenderCopy::recoveryWithoutResult()
{
    if (recovering())
        unknown();
}

void SerialTenderCopy::foldApproval()
{
    if (!awaiting_)
        return;
    settled();
    if (host->reversing()) {
        host->reversalResult(true);
        return;
    }
    host->ResetAmounts(host->cardAmount(), true);
    host->cashOutTaken();
}

void SerialTenderCopy::foldDecline()
{
    if (!awaiting_)
        return;
    settled();
    if (host->reversing())
        host->reversalResult(false);
    else
        host->ResetAmounts(host->cardAmount(), false);
}

bool SerialTenderCopy::recoveryTick()
{
    if (recovering_ < 0)
        return false;
    if (++recovering_ > kRecoveryTicks) {
        unknown();
        return true;
    }
    if (!line_.isOpen() && openPort()) {
        host->trace(QStringLiteral("Port open again: ") + device_);
        askLastReceipt();
    }
    return true;
}

void SerialTenderCopy::onLost(const QString& why)
{
    host->trace(QStringLiteral("Line lost: ") + why);
    if (!awaiting_) {
        if (host->reprinting()) {
            host->stopPoll();
            host->setTerminalMessages(QStringLiteral("CONNECTION FAILED."), QStringLiteral("CONNECT AND TRY AGAIN."));
            host->reprintFailed();
        }
        return;
    }
    if (recovering_ >= 0)
        return;   // lost again while recovering: the next tick opens it again
    recovering_ = 0;
    host->setTerminalMessages(kLinkLostLine1, kLinkLostLine2);
    host->startPoll();
}

QString traceBytes(const QByteArray& bytes)
{
    QString out;
    for (char c : bytes) {
        const auto u = static_cast<unsigned char>(c);
        if (u >= 32 && u < 127 && c != '\\')
            out += QLatin1Char(c);
        else
            out += QStringLiteral("\\%1").arg(u, 2, 16, QLatin1Char('0')).toUpper();
    }
    return out;
}

} // namespace brindle::payment
