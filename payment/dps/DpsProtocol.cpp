/*
 * Builds the XML requests for the client as byte arrays, cuts its replies out of a stream buffer,
 * parses them and decides whether a result approves. Requests share one writer that takes a type,
 * an id and a list of named fields. Incoming bytes go through takeMessage, then parseReply, then
 * approved, and each step relies on the one before: the parser expects one whole document, and the
 * approval test trusts only a reply marked valid. The configuration readers turn the client's own
 * file into an address and port, or nothing. No state is kept between calls; the caller owns the
 * buffer.
 */
#include "payment/dps/DpsProtocol.h"

#include "payment/AmountText.h"
#include "platform/FolderEntry.h"
#include "platform/Paths.h"

#include <QDir>
#include <QFileInfo>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <cmath>
#include <utility>
#include <vector>

namespace brindle::payment::dps {

namespace {

using Fields = std::vector<std::pair<QString, QString>>;

// Fields are written in the order given, and the stream writer escapes their values, so callers
// pass plain text.
QByteArray message(const QString& type, const QString& id, const Fields& fields)
{
    QByteArray out;
    QXmlStreamWriter w(&out);
    w.writeStartDocument();
    w.writeStartElement(QStringLiteral("Message"));
    w.writeAttribute(QStringLiteral("type"), type);
    w.writeAttribute(QStringLiteral("id"), id);
    for (const auto& [name, value] : fields)
        w.writeTextElement(name, value);
    // Never "<Message/>": the client reads a message up to "</Message>".
    w.writeCharacters(QString());
    w.writeEndElement();
    w.writeEndDocument();
    return out;
}

QString shortest(double v)
{
    return QString::number(v, 'g', 15);
}

// Drops the sign, so a refund held as a negative amount is sent as a positive one. Rounding, not
// truncating, matters: 19.99 * 100.0 falls just under 1999 in binary and would otherwise lose a
// cent.
QString money(double dollars)
{
    return dollarsOfCents(std::llround(std::fabs(dollars) * 100.0));
}

// The text of the first element of that name anywhere in the document.
QString firstElementText(const QByteArray& xml, const QString& name, bool* found = nullptr)
{
    QXmlStreamReader r(xml);
    while (!r.atEnd()) {
        r.readNext();
        // A document with a DTD is abandoned here and reads as if the element were absent.
        if (r.isDTD())
            break;
        if (r.isStartElement() && r.name() == name) {
            if (found)
                *found = true;
            return r.readElementText(QXmlStreamReader::IncludeChildElements).trimmed();
        }
    }
    if (found)
        *found = false;
    return {};
}

bool folderExists(const char* windowsPath)
{
    return QFileInfo(platform::paths().mapWindowsPath(QString::fromLatin1(windowsPath))).isDir();
}

} // namespace

// The installation kind decides which elements are read. When both folders exist the first kind
// wins; when neither does, the address stays empty and the result is nullopt.
std::optional<ClientAddress> readConfigText(const QByteArray& xml, bool eftposFolder, bool scrFolder)
{
    ClientAddress a;
    bool found = false;
    if (eftposFolder) {
        a.address = firstElementText(xml, QStringLiteral("Address"));
        const QString port = firstElementText(xml, QStringLiteral("XifPort"), &found);
        a.port = port.toInt();
    } else if (scrFolder) {
        a.address = QStringLiteral("127.0.0.1");
        a.port = firstElementText(xml, QStringLiteral("XmlClientPort"), &found).toInt();
    }
    // toInt gives 0 for missing or non-numeric text, so this one range test also catches a port
    // that could not be read.
    if (a.address.isEmpty() || a.port <= 0 || a.port > 65535)
        return std::nullopt;
    return a;
}

std::optional<ClientAddress> readConfig(const QString& file)
{
    // A pipe in the file's place reads as no configuration, at once.
    const auto xml = platform::readPlainFile(platform::paths().mapWindowsPath(file), 1 << 20);
    if (!xml)
        return std::nullopt;
    const bool eftpos = folderExists("C:\\Program Files (x86)\\DPS\\Eftpos") || folderExists("C:\\Program Files\\DPS\\Eftpos");
    const bool scr = folderExists("C:\\Program Files (x86)\\DPS\\Eftpos_scr")
                     || folderExists("C:\\Program Files\\DPS\\Eftpos_scr");
    return readConfigText(*xml, eftpos, scr);
}

QByteArray purchase(const QString& id, double ref, double amount)
{
    return message(QStringLiteral("Transaction"), id,
                   {{"TxnType", "Purchase"}, {"TxnRef", shortest(ref)}, {"AmountPurchase", money(amount)}});
}

QByteArray purchaseCashOut(const QString& id, double ref, double amount, double cashOut)
{
    return message(QStringLiteral("Transaction"), id,
                   {{"TxnType", "Purchase"},
                    {"TxnRef", shortest(ref)},
                    {"AmountPurchase", money(amount)},
                    {"AmountCashOut", shortest(cashOut)}});
}

QByteArray refund(const QString& id, double ref, double amount)
{
    return message(QStringLiteral("Transaction"), id,
                   {{"TxnType", "Refund"}, {"TxnRef", shortest(ref)}, {"AmountRefund", money(amount)}});
}

QByteArray button(const QString& id, const QString& which)
{
    return message(QStringLiteral("Button"), id, {{"Button", which}});
}

// Has no fields, so it depends on the empty writeCharacters in message() to get a separate closing
// tag.
QByteArray lastReceipt(const QString& id)
{
    return message(QStringLiteral("LastReceipt"), id, {});
}

QByteArray logon(const QString& id)
{
    return message(QStringLiteral("Logon"), id, {{"Account", "1"}});
}

QByteArray enquiry(const QString& id, const QDate& settleDate)
{
    return message(QStringLiteral("Enquiry"), id,
                   {{"Account", "1"}, {"SettleDate", settleDate.toString(QStringLiteral("yyyyMMdd"))}});
}

QByteArray cutover(const QString& id)
{
    return message(QStringLiteral("Cutover"), id, {{"Account", "1"}});
}

// Call repeatedly until nullopt, since one arrival may hold several replies. With
// "<Message></Message><Mes" in the buffer, the first call returns the 19 bytes up to the closing
// tag and leaves "<Mes"; the next call finds no full opening tag, keeps those 4 bytes and returns
// nullopt.
std::optional<QByteArray> takeMessage(QByteArray& buffer)
{
    static const QByteArray open("<Message");
    static const QByteArray end("</Message>");
    const qsizetype start = buffer.indexOf(open);
    if (start < 0) {
        // Keep only what could be the start of an opening tag.
        if (buffer.size() > open.size())
            buffer.remove(0, buffer.size() - open.size());
        return std::nullopt;
    }
    const qsizetype close = buffer.indexOf(end, start + open.size());
    if (close < 0) {
        // The partial message stays at the front of the buffer so that later bytes can complete
        // it.
        buffer.remove(0, start);
        return std::nullopt;
    }
    const qsizetype stop = close + end.size();
    QByteArray doc = buffer.mid(start, stop - start);
    buffer.remove(0, stop);
    return doc;
}

// Fields are matched by name at any depth below the root. Each early return gives a default Reply,
// whose valid is false, so nothing gathered before the failure reaches the caller.
Reply parseReply(const QByteArray& document)
{
    Reply reply;
    QXmlStreamReader r(document);
    bool sawRoot = false;
    while (!r.atEnd()) {
        r.readNext();
        if (r.isDTD() || r.tokenType() == QXmlStreamReader::EntityReference)
            return {};
        if (!r.isStartElement())
            continue;
        if (!sawRoot) {
            if (r.name() != QLatin1String("Message"))
                return {};
            sawRoot = true;
            continue;
        }
        const QString name = r.name().toString();
        QString* target = nullptr;
        if (name == QLatin1String("ResponseText")) {
            // The first ResponseText counts even when it is empty; a later one can't replace it.
            if (reply.hasResponseText)
                continue;
            reply.hasResponseText = true;
            target = &reply.responseText;
        } else if (name == QLatin1String("ReCo")) {
            target = &reply.reCo;
        } else if (name == QLatin1String("Authorized")) {
            target = &reply.authorized;
        } else if (name == QLatin1String("Success")) {
            target = &reply.success;
        } else if (name == QLatin1String("Text1")) {
            target = &reply.text1;
        } else if (name == QLatin1String("Text2")) {
            target = &reply.text2;
        } else if (name == QLatin1String("Button1")) {
            target = &reply.button1;
        } else if (name == QLatin1String("Button2")) {
            target = &reply.button2;
        } else if (name == QLatin1String("TxnRef")) {
            target = &reply.txnRef;
        }
        // For the other fields the first non-empty value wins: an empty TxnRef followed by one
        // holding 1234 gives "1234". Reading the text also consumes nested elements, so they are
        // not taken for fields themselves.
        if (target && target->isEmpty())
            *target = r.readElementText(QXmlStreamReader::IncludeChildElements).trimmed();
    }
    // A malformed or cut-off document also ends the loop, with the fields read so far filled in,
    // so the error has to be checked before the reply is marked valid.
    if (r.hasError() || !sawRoot)
        return {};
    reply.valid = true;
    // Without response text the codes are wiped, so an empty ResponseText beside a ReCo of "00"
    // does not approve.
    if (reply.responseText.isEmpty()) {
        reply.reCo.clear();
        reply.authorized.clear();
    }
    return reply;
}

// Any one of the three signs is enough, but only in a valid reply that carried a ResponseText
// element.
bool approved(const Reply& reply)
{
    return reply.valid && reply.hasResponseText
           && (reply.authorized == QLatin1String("1") || reply.responseText == QLatin1String("ACCEPTED")
               || reply.reCo == QLatin1String("00"));
}

} // namespace brindle::payment::dps
