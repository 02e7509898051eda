/*
 * Decides what a lost link means for a tender: nothing when no result is awaited, otherwise one
 * reconnect with a query, and unknown() when that fails, is lost too or takes too long.
 */
#include "payment/TcpTenderCopy.h"

namespace brindle::payment {

TcpTenderCopy::TcpTenderCopy()
{
    link_.onData = [this] { onData(); };
    link_.onLost = [this](const QString& why) { onLost(why); };
}

void TcpTenderCopy::settled()
{
    awaiting_ = false;
    recovering_ = -1;
}

void TcpTenderCopy::unknown()
{
    settled();
    host->resultUnknown();
}

void TcpTenderCopy::recoveryWithoutResult()
{
    if (recovering() && awaiting_)
        unknown();
}

void TcpTenderCopy::disconnect()
{
    link_.close();
    settled();
}

bool TcpTenderCopy::poll(bool)
{
    if (recovering_ >= 0 && ++recovering_ > kRecoveryTicks)
        unknown();
    return true;
}

void TcpTenderCopy::onLost(const QString& why)
{
    host->trace(QStringLiteral("link lost: ") + why);
    if (!awaiting_)
        return;
    const QByteArray query = lastTransactionQuery();
    if (recovering_ >= 0 || query.isEmpty()) {
        unknown();
        return;
    }
    // Set before connect(), so a second loss ends in unknown() instead of another reconnect; 0
    // starts the tick count, -1 means no recovery.
    recovering_ = 0;
    host->setTerminalMessages(kLinkLostLine1, kLinkLostLine2);
    if (!connect() || !link_.write(query))
        unknown();
}

} // namespace brindle::payment
