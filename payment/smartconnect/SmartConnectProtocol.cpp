/*
 * Builds the percent-encoded form body of a request and reads the JSON answer back into an Answer.
 * The request kind is chosen first, from the amounts and the refund flag, and that same kind then
 * decides which amount fields the body carries. No state is kept here and nothing is posted.
 */
#include "payment/smartconnect/SmartConnectProtocol.h"

#include "payment/AmountText.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QUrl>

namespace brindle::payment::smartconnect {

namespace {

QByteArray field(const char* name, const QString& value)
{
    return QByteArray(name) + '=' + QUrl::toPercentEncoding(value);
}

} // namespace

QString cardKind(qint64 totalCents, qint64 cashOutCents, bool refund)
{
    // Tested first, so a refund stays Card.Refund whatever its cash-out.
    if (refund)
        return QStringLiteral("Card.Refund");
    if (cashOutCents != 0) {
        // Signs are dropped before comparing: a total of 5000 with cash 5000 is Card.CashAdvance,
        // with cash 2000 Card.PurchasePlusCash.
        const qint64 total = totalCents < 0 ? -totalCents : totalCents;
        const qint64 cash = cashOutCents < 0 ? -cashOutCents : cashOutCents;
        return cash == total ? QStringLiteral("Card.CashAdvance") : QStringLiteral("Card.PurchasePlusCash");
    }
    return QStringLiteral("Card.Purchase");
}

QByteArray requestBody(const QString& registerId, const QString& businessName, const QString& kind,
                       std::optional<qint64> totalCents, qint64 cashOutCents)
{
    QByteArray body = field("POSRegisterId", registerId) + '&' + field("POSBusinessName", businessName) + '&'
                      + field("POSVendorName", QStringLiteral("Varnok Ltd")) + '&' + field("TransactionType", kind);
    if (totalCents) {
        body += '&' + field("AmountTotal", centsDigits(*totalCents));
        if (kind == QLatin1String("Card.PurchasePlusCash"))
            body += '&' + field("AmountCash", centsDigits(cashOutCents));
    }
    return body;
}

Answer parseAnswer(const QByteArray& body)
{
    Answer a;
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(body, &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        return a;
    const QJsonValue data = doc.object().value(QStringLiteral("data"));
    if (!data.isObject())
        return a;
    // Says only that the shape was right; either optional stays empty when its member is absent or
    // not a string.
    a.valid = true;
    const QJsonObject d = data.toObject();
    if (d.value(QStringLiteral("TransactionResult")).isString())
        a.transactionResult = d.value(QStringLiteral("TransactionResult")).toString();
    if (d.value(QStringLiteral("Status")).isString())
        a.status = d.value(QStringLiteral("Status")).toString();
    return a;
}

} // namespace brindle::payment::smartconnect
