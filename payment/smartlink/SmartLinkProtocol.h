#pragma once
// The SmartLink link program's frames: "PIPC16" CR, the body's length in
// eight digits, CR, the body.  Plain functions; SmartLinkLinks.h drives
// the TCP link.
//
//   link.write(smartlink::frame(smartlink::purchaseBody("20240315", 1234, 0, false, false)));
//   while (auto body = smartlink::takeFrame(link.buffer())) {
//       const smartlink::Reply r = smartlink::parseReply(*body);
//       ...
//   }
//
// A length that is not eight digits followed by CR, or above kMaxBody, is
// not a frame: the header is dropped and the search goes on.
#include <QByteArray>
#include <QString>

#include <optional>

namespace brindle::payment::smartlink {

inline constexpr int kMaxBody = 65536;

QByteArray frame(const QByteArray& body);
std::optional<QByteArray> takeFrame(QByteArray& buffer);

// The card command for an amount (whole cents, the cash-out included)
// and its cash-out: Card.Refund, Card.CashAdvance (the cash-out is the
// whole amount), Card.PurchasePlusCash or Card.Purchase.
QByteArray cardBody(const QString& reference, qint64 totalCents, qint64 cashOutCents, bool refund);
QByteArray reprintBody();
QByteArray uploadOfflineBody();
QByteArray statusBody();

struct Reply {
    QString name;   // first field
    QString code;   // second field, trimmed
    QString text;   // from the quoted third field, after its first hyphen
    bool hasComma = false;
};
Reply parseReply(const QByteArray& body);

} // namespace brindle::payment::smartlink
