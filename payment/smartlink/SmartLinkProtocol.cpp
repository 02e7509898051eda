/*
 * Frames command bodies for the link, takes whole frames back out of a receive buffer and splits
 * replies into fields. takeFrame() is meant to be called until it returns nothing: it removes what
 * it consumes from the caller's buffer and leaves an incomplete frame there for the bytes still to
 * come.
 */
#include "payment/smartlink/SmartLinkProtocol.h"

#include "payment/AmountText.h"

namespace brindle::payment::smartlink {

namespace {
const QByteArray kHeader("PIPC16\r");

QByteArray cents(qint64 value)
{
    return centsDigits(value).toLatin1();
}
} // namespace

QByteArray frame(const QByteArray& body)
{
    // A 25-byte body goes out as the header, 00000025, CR and the body.
    return kHeader + QByteArray::number(body.size()).rightJustified(8, '0') + '\r' + body;
}

std::optional<QByteArray> takeFrame(QByteArray& buffer)
{
    for (;;) {
        const qsizetype start = buffer.indexOf(kHeader);
        if (start < 0) {
            // The last seven bytes are kept, as they may be the start of a header whose rest has
            // not arrived.
            if (buffer.size() > kHeader.size())
                buffer.remove(0, buffer.size() - kHeader.size());
            return std::nullopt;
        }
        buffer.remove(0, start);
        // 16 in all: seven header bytes, eight digits and the closing CR.
        const int head = int(kHeader.size()) + 9;
        if (buffer.size() < head)
            return std::nullopt;
        bool ok = buffer[head - 1] == '\r';
        for (int k = int(kHeader.size()); ok && k < head - 1; ++k)
            ok = buffer[k] >= '0' && buffer[k] <= '9';
        const int length = ok ? buffer.mid(kHeader.size(), 8).toInt() : -1;
        if (!ok || length > kMaxBody) {
            // Only the header is dropped, so a real one starting inside the bad length field is
            // still found.
            buffer.remove(0, kHeader.size());
            continue;
        }
        if (buffer.size() < head + length)
            return std::nullopt;
        QByteArray body = buffer.mid(head, length);
        buffer.remove(0, head + length);
        return body;
    }
}

QByteArray cardBody(const QString& reference, qint64 totalCents, qint64 cashOutCents, bool refund)
{
    const QByteArray ref = reference.toLatin1();
    const QByteArray total = cents(totalCents);
    QByteArray function = "Card.Purchase";
    QByteArray extra;
    if (refund) {
        function = "Card.Refund";
    } else if (cashOutCents != 0) {
        // Compared by size, whatever the signs.
        if ((cashOutCents < 0 ? -cashOutCents : cashOutCents) == (totalCents < 0 ? -totalCents : totalCents)) {
            function = "Card.CashAdvance";
        } else {
            function = "Card.PurchasePlusCash";
            extra = ", Amount.Cash=\"" + cents(cashOutCents) + "\"";
        }
    }
    return "ExecuteFunction, , Function=\"" + function + "\",POSReferenceID=\"" + ref + "\", Amount.Total=\"" + total
           + "\"" + extra;
}

QByteArray reprintBody() { return "ExecuteFunction, , Function=\"Journal.ReprintReceipt\""; }
QByteArray uploadOfflineBody() { return "ExecuteFunction, , Function=\"Acquirer.UploadOfflineTxs\""; }
QByteArray statusBody() { return "ExecuteFunction, , Function=\"Terminal.GetStatus\""; }

Reply parseReply(const QByteArray& body)
{
    Reply r;
    const QString text = QString::fromLatin1(body);
    const QStringList fields = text.split(QLatin1Char(','));
    r.hasComma = fields.size() > 1;
    r.name = fields.value(0);
    r.code = fields.value(1).trimmed();
    // A third field of "A-ACCEPTED" in quotes loses its closing quote, then everything through the
    // opening quote and the hyphen, leaving ACCEPTED. With fewer than four fields text stays
    // empty.
    if (fields.size() > 3) {
        QString t = fields.at(2);
        t.chop(1);
        const int quote = t.indexOf(QLatin1Char('"'));
        if (quote >= 0)
            t = t.mid(quote + 1);
        const int hyphen = t.indexOf(QLatin1Char('-'));
        if (hyphen >= 0)
            t = t.mid(hyphen + 1);
        r.text = t;
    }
    return r;
}

} // namespace brindle::payment::smartlink
