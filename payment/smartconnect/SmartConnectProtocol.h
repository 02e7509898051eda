#pragma once
// The SmartConnect cloud service's requests and answers: form posts to the
// service's "Transaction" address, answered with JSON whose object "data"
// carries "TransactionResult" or "Status".  Plain functions; the copies in
// SmartConnectLinks.h post through HttpsExchange.
//
//   QByteArray body = smartconnect::requestBody(registerId, busName, "Card.Purchase", 1234, 0);
//   const smartconnect::Answer a = smartconnect::parseAnswer(reply.body);
//   if (!a.valid) ...   // never an approval
//
// Values are percent-encoded, so a business name holding "&" or "=" cannot
// add or change fields.
#include <QByteArray>
#include <QString>

#include <optional>

namespace brindle::payment::smartconnect {

// The card request kind for an amount and its cash-out (as SmartLink
// chooses its command).
QString cardKind(qint64 totalCents, qint64 cashOutCents, bool refund);

// The form body; amounts are written when totalCents is given (card
// requests), AmountCash only for "Card.PurchasePlusCash".
QByteArray requestBody(const QString& registerId, const QString& businessName, const QString& kind,
                       std::optional<qint64> totalCents = std::nullopt, qint64 cashOutCents = 0);

struct Answer {
    bool valid = false;   // a JSON object with an object "data"
    std::optional<QString> transactionResult;
    std::optional<QString> status;
};
Answer parseAnswer(const QByteArray& body);

} // namespace brindle::payment::smartconnect
