#include "shell/TerminalPairing.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QUrl>

namespace brindle::shell {

namespace {

QByteArray field(const char* name, const QString& value)
{
    return QByteArray(name) + '=' + QUrl::toPercentEncoding(value);
}

} // namespace

PairingRequest pairingRequest(const payment::CloudEftposConfig& config, const QString& pairingCode,
                              const QString& businessName)
{
    PairingRequest r;
    r.address = config.baseAddress + QStringLiteral("Pairing/") +
                QString::fromLatin1(QUrl::toPercentEncoding(pairingCode));
    r.body = field("POSRegisterId", config.registerId) + '&' + field("POSRegisterName", QStringLiteral("Main Register")) +
             '&' + field("POSBusinessName", businessName) + '&' + field("POSVendorName", QStringLiteral("Varnok Ltd"));
    return r;
}

PairingResult pairingResult(const payment::PairingReply& reply)
{
    const auto failed = [](const QString& kind, const QString& text) {
        return PairingResult{PairingOutcome::Failed, QStringLiteral("Pairing failed....") + kind + QLatin1Char(' ') + text};
    };
    if (!reply.exchanged)
        return failed(reply.errorKind, reply.errorText);
    if (reply.body.isEmpty())
        return {};
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(reply.body, &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        return failed(QStringLiteral("Reply"), error.error != QJsonParseError::NoError
                                                   ? error.errorString()
                                                   : QStringLiteral("the reply is not a JSON object"));
    if (doc.object().value(QStringLiteral("result")).toString() == QLatin1String("success"))
        return {PairingOutcome::Paired, kPaired};
    return {PairingOutcome::Refused, kPairingRefused};
}

} // namespace brindle::shell
