/*
 * Builds outgoing terminal messages as fixed-position bodies wrapped by frame(), and cuts received
 * bytes back into bodies with takeFrame(). The receive buffer belongs to the caller, who calls
 * takeFrame() until it gives nullopt; an unfinished frame stays in the buffer for the next call.
 * field() then reads single positions out of a body.
 */
#include "payment/nitro/NitroProtocol.h"

#include "payment/AmountText.h"

#include <QXmlStreamReader>

namespace brindle::payment::nitro {

namespace {

// Text longer than the width comes back whole, not cut, and would shift every field after it.
QByteArray padRight(const QByteArray& text, int width)
{
    return text.size() >= width ? text : text + QByteArray(width - text.size(), ' ');
}

} // namespace

std::optional<QByteArray> takeFrame(QByteArray& buffer)
{
    for (;;) {
        const qsizetype start = buffer.indexOf('#');
        if (start < 0) {
            buffer.clear();
            return std::nullopt;
        }
        buffer.remove(0, start);
        if (buffer.size() < 5)
            return std::nullopt;
        bool digits = true;
        for (int k = 1; k <= 4; ++k)
            digits = digits && buffer[k] >= '0' && buffer[k] <= '9';
        // The digits are tested one by one because toInt() alone would also accept a sign or
        // spaces, as in "+012".
        const int length = digits ? buffer.mid(1, 4).toInt() : 0;
        if (!digits || length < 5 || length > kMaxFrame) {
            // Only the "#" goes, since a real frame may begin within the next four bytes:
            // "#12#0006G" loses its first "#", then the search finds "#0006G" and yields "G".
            buffer.remove(0, 1);   // not a frame start
            continue;
        }
        if (buffer.size() < length)
            return std::nullopt;
        QByteArray body = buffer.mid(5, length - 5);
        buffer.remove(0, length);
        return body;
    }
}

QByteArray frame(const QByteArray& body)
{
    return "#" + QByteArray::number(body.size() + 5).rightJustified(4, '0') + body;
}

// Cash-out comes before purchase here, the reverse of nzeftpos::transactionRecord(). The body is
// 156 characters and the frame header adds 5, so a changed width moves the later fields and the
// total.
QByteArray transaction(char type, qint64 cashOutCents, qint64 purchaseCents, double reference)
{
    QByteArray b;
    b += 'M';
    b += '0';
    b += "00";
    b += type;
    b += '0';
    b += '0';
    b += paddedCents(cashOutCents, 9);
    b += paddedCents(purchaseCents, 9);
    b += QByteArray(6, ' ');
    b += padRight(QByteArray::number(reference, 'g', 15), 16);
    b += '1';
    b += '1';
    b += ' ';
    b += QByteArray(20, ' ');
    b += QByteArray(4, ' ');
    b += QByteArray(40, ' ');
    b += ' ';
    b += "00";
    b += QByteArray(12, ' ');
    b += QByteArray(3, ' ');
    b += ' ';
    b += QByteArray(6, ' ');
    b += QByteArray(6, ' ');
    b += QByteArray(8, ' ');
    b += "000";
    return frame(b);
}

QByteArray logon() { return frame("G 000000000"); }

QByteArray dialogSettings(bool touch)
{
    QByteArray b = "2 ";
    b += touch ? '1' : '0';
    b += "0   0   Centre      1";
    b += padRight("Brindle Cash Register.", 32);
    return frame(b);
}

QByteArray lastTransaction() { return frame("N000"); }
QByteArray reprint() { return frame("C1001100"); }
QByteArray report(bool control) { return frame(QByteArray("5") + (control ? "1" : "0") + "110"); }

QByteArray acknowledge(char command)
{
    return frame(QByteArray(1, command) + ' ');
}

QString hostAddress(const QByteArray& xml)
{
    QXmlStreamReader r(xml);
    while (!r.atEnd()) {
        r.readNext();
        if (r.isDTD())
            return {};
        if (r.isStartElement() && r.name() == QLatin1String("HostAddress"))
            return r.readElementText(QXmlStreamReader::IncludeChildElements).trimmed();
    }
    // Malformed XML ends here too, as a parse error makes atEnd() true.
    return {};
}

QString field(const QByteArray& body, int from, int length)
{
    if (from < 1 || from > body.size())
        return {};
    return QString::fromLatin1(body.mid(from - 1, length));
}

} // namespace brindle::payment::nitro
