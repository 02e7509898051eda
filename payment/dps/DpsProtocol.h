#pragma once
// The DPS Payment Express client's XML messages: the requests the lane
// sends, the replies it reads, the reply framing and the client's own
// configuration file.  Plain functions, no sockets (DpsTender.h and
// DpsMain.h drive the link).
//
//   QByteArray req = dps::purchase("12", 1234, 30.0);
//   while (auto doc = dps::takeMessage(link.buffer())) {
//       const dps::Reply r = dps::parseReply(*doc);
//       if (r.valid && r.hasResponseText) ...
//   }
//
// Replies are parsed with QXmlStreamReader: no DTD is accepted (a reply
// carrying one is not valid) and no entity is ever fetched; a reply that
// is not well-formed XML is not valid and must never count as an answer.
#include <QByteArray>
#include <QDate>
#include <QString>

#include <optional>

namespace brindle::payment::dps {

// Where the DPS client listens, from its configuration file.
struct ClientAddress {
    QString address;
    int port = 0;
};

// Reads the client's configuration (Address and XifPort when the
// installation folder "C:\Program Files (x86)\DPS\Eftpos" or
// "C:\Program Files\DPS\Eftpos" exists, else 127.0.0.1 and XmlClientPort
// when an "Eftpos_scr" one does); nullopt when the file cannot be read or
// gives no address or port.
std::optional<ClientAddress> readConfig(const QString& file);
// The same on the file's text, with the installation kind given.
std::optional<ClientAddress> readConfigText(const QByteArray& xml, bool eftposFolder, bool scrFolder);

// Requests (id = MERCHID).
QByteArray purchase(const QString& id, double ref, double amount);
QByteArray purchaseCashOut(const QString& id, double ref, double amount, double cashOut);
QByteArray refund(const QString& id, double ref, double amount);
QByteArray button(const QString& id, const QString& which);   // "Yes", "No", "Cancel", "Manual"
QByteArray lastReceipt(const QString& id);
QByteArray logon(const QString& id);
QByteArray enquiry(const QString& id, const QDate& settleDate);
QByteArray cutover(const QString& id);

// Takes one whole reply out of the buffer: the bytes up to and including
// "</Message>" (anything before "<Message" dropped); nullopt while no
// whole reply has arrived.
std::optional<QByteArray> takeMessage(QByteArray& buffer);

struct Reply {
    bool valid = false;            // well-formed, no DTD, root Message
    bool hasResponseText = false;  // a result message
    QString responseText, reCo, authorized, success;
    QString text1, text2, button1, button2;
    QString txnRef;
};
Reply parseReply(const QByteArray& document);

// A result approves when Authorized is "1", the text is "ACCEPTED" or the
// response code is "00".
bool approved(const Reply& reply);

} // namespace brindle::payment::dps
