#include "payment/vxlink/VxLinkProtocol.h"

#include "payment/AmountText.h"

#include <QStringList>

#include <cstdlib>

namespace brindle::payment::vxlink {

namespace {

constexpr unsigned kFinalDecline = kTryAgainButtons | kStopPoll | kDeclined;

const ReplyRow kReplyRows[] = {
    // "Could not connect" over the terminal's text; the request has ended.
    {"91", "Could not connect", nullptr, kFinalDecline | kTextBelow},
    {"CC", "TRANSACTION CANCELLED", "Try again?", kFinalDecline},
    {"55", "DECLINED", "Try again?", kFinalDecline},
    {"BB", "Terminal busy.", "Try again?", kFinalDecline},
    // Another transaction holds the terminal: the poll goes on.
    {"??", "Transaction in progress.", nullptr, kTryAgainButtons},
    {"99", "System error.", "Try again?", kFinalDecline},
};

QByteArray vxCents(qint64 c)
{
    return centsDigits(c).toLatin1();
}

} // namespace

quint8 checkByte(const QByteArray& payload)
{
    quint8 x = 0;
    for (char c : payload)
        x ^= static_cast<quint8>(c);
    return x;
}

QByteArray header()
{
    return QByteArrayLiteral("V2");
}

QByteArray lengthBytes(const QByteArray& payload)
{
    const auto n = static_cast<quint16>(payload.size());
    QByteArray b(2, '\0');
    b[0] = char(n >> 8);
    b[1] = char(n & 0xff);
    return b;
}

QByteArray frame(const QByteArray& payload)
{
    return header() + lengthBytes(payload) + payload + char(checkByte(payload));
}

int requestIdFor(quint32 draw)
{
    return 2 * int(draw % 9999 + 1);
}

QByteArray cardPayload(int id, qint64 amountCents, qint64 cashOutCents, bool refund)
{
    const QByteArray head = "," + QByteArray::number(id) + ",0,";
    const qint64 amount = std::llabs(amountCents);
    if (refund)
        return "RF" + head + vxCents(amount);
    if (cashOutCents != 0) {
        const qint64 purchase = amount - cashOutCents;
        if (purchase == 0)
            return "CO" + head + vxCents(cashOutCents);
        return "PC" + head + vxCents(purchase) + "," + vxCents(cashOutCents);
    }
    return "PR" + head + vxCents(amount);
}

QByteArray statusPayload(int id)
{
    return "RS?," + QByteArray::number(id) + ",0";
}

QByteArray reprintPayload()
{
    return "RR,1,0";
}

QByteArray logonPayload()
{
    return "LO,1,0";
}

QByteArray settlementPayload(int id)
{
    return "SC," + QByteArray::number(id) + ",0";
}

std::optional<Frame> takeFrame(QByteArray& buffer)
{
    for (;;) {
        const qsizetype start = buffer.indexOf(header());
        if (start < 0) {
            // Keep a last "V" that may be the start of a header.
            buffer = buffer.endsWith('V') ? QByteArray("V") : QByteArray();
            return std::nullopt;
        }
        buffer.remove(0, start);
        if (buffer.size() < 4)
            return std::nullopt;
        const int length = (int(static_cast<quint8>(buffer[2])) << 8) | static_cast<quint8>(buffer[3]);
        if (length == 0 || length > kMaxPayload) {
            buffer.remove(0, 1);   // not a frame start
            continue;
        }
        if (buffer.size() < 4 + length + 1)
            return std::nullopt;
        Frame f;
        f.payload = buffer.mid(4, length);
        f.checked = checkByte(f.payload) == static_cast<quint8>(buffer[4 + length]);
        // A frame that fails its check is skipped a byte at a time, so a
        // frame hidden behind a damaged length is still found.
        buffer.remove(0, f.checked ? 4 + length + 1 : 1);
        return f;
    }
}

QList<Frame> Reader::takeAll(QByteArray& buffer)
{
    QList<Frame> frames;
    for (;;) {
        if (auto f = takeFrame(buffer)) {
            frames << *f;
            continue;
        }
        if (frames.isEmpty() && !pending_.isEmpty() && buffer.startsWith(pending_) && !buffer.isEmpty()) {
            buffer.remove(0, 1);   // incomplete since the last read: garbage
            pending_.clear();
            continue;
        }
        break;
    }
    pending_ = buffer.left(8);
    return frames;
}

Reply parseReply(const QByteArray& payload)
{
    const QString text = QString::fromLatin1(payload);
    const QStringList fields = text.split(QLatin1Char(','));
    Reply r;
    r.kind = fields.value(0).trimmed();
    r.id = fields.value(1).trimmed();
    r.code = fields.value(3).trimmed();
    r.text = fields.value(4).trimmed();
    r.afterId = fields.mid(3).join(QLatin1Char(','));
    r.afterCode = fields.mid(4).join(QLatin1Char(','));
    if (r.text == QLatin1String("91")) {
        r.code = QStringLiteral("91");
        r.text = QStringLiteral("HOST UNAVAILABLE");
    }
    return r;
}

QString letters(const QString& text)
{
    QString out;
    for (QChar c : text)
        if (c.unicode() >= 65 && c.unicode() <= 122)
            out += c;
    return out;
}

const ReplyRow* replyRow(const QString& code)
{
    for (const ReplyRow& row : kReplyRows)
        if (code == QLatin1String(row.code))
            return &row;
    return nullptr;
}

} // namespace brindle::payment::vxlink
