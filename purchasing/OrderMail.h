#pragma once
// E-mailing a supplier order: the order as a PDF in a file of this lane,
// the message (text body and the PDF as a base64 MIME part), its submission
// over SMTP with TLS through libcurl, the copy kept as email.eml, and the
// standard body texts (Orders.txt and the others) in the program folder.
//
//   OrderPdf pdf(dataFolder, 1, "41");                 // a temporary file, removed with pdf
//   MailMessage m{.from = "shop@example.nz", .to = "sales@acme.nz", .subject = "Stock order.",
//                 .body = text, .attachments = {{pdf.path(), "stockorder.pdf"}}};
//   MailAccount a{.userName = "shop", .password = typed, .server = mailServerFor(mailDomain(m.from))};
//   MailResult r = sendMail(a, m, programDir + "/email.eml");
//   if (!r.ok) dialogs().warning(MailText::NotSent + r.error);
//
// Security.  The server's certificate is always verified against the
// system's store, plus the CA file of the account when one is set, and its
// name must match the host.  The password travels only inside TLS: with
// implicit TLS from the first byte, otherwise after STARTTLS, and a server
// that does not offer STARTTLS is refused before AUTH.  The password is
// never written to the log, the message file or anywhere else.  Texts that
// go into header lines (addresses, subject) lose any line breaks, so they
// cannot add headers of their own.
//
// The message file and the standard texts are written through a temporary
// file and renamed into place, so a lane that dies never leaves half a file.
//
// The server.  By default it follows the sender's mail domain (the table
// of mailServerFor).  A lane may name its own server instead, with its
// port, its kind of TLS and a CA file trusted besides the system's store,
// in section [Mail] of brindle.ini in the program folder (Host, Port,
// Security "SSL" or "STARTTLS", CAFile), set on the mail server screen.  No
// password is ever kept there: it is typed for each sending, as always.
// Whatever names the server, a host that is not a plain host name or
// address is refused before any connection, so a typed address cannot
// point the connection (and the password) somewhere else.
#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

class QTemporaryFile;

namespace brindle::purchasing {

namespace MailText {
inline const QString NoPassword = QStringLiteral("Please enter your password.");
inline const QString NoFrom = QStringLiteral("Please enter your email address.");
inline const QString NoTo = QStringLiteral("Please enter the destination address.");
inline const QString NoUser = QStringLiteral("Please enter your user name for this account.");
inline const QString NotSent = QStringLiteral("Could not send message.");
inline const QString Sent = QStringLiteral("Message sent successfully.");
inline const QString CloseUnsent = QStringLiteral("You did not send the message. Close anyway?");
inline const QString CannotOpenText = QStringLiteral("Could not open the message text file!");
inline const QString CannotWriteText = QStringLiteral("Could not write standard message text!");
inline const QString OrderSubject = QStringLiteral("Stock order.");
inline const QString Caption = QStringLiteral("Sending emails for : ");
} // namespace MailText

enum class MailSecurity {
    ImplicitTls,   // TLS from the first byte (smtps)
    StartTls,      // plain connection raised to TLS by STARTTLS, which the server must offer
};

struct MailServer {
    QString host;
    int port = 25;
    MailSecurity security = MailSecurity::StartTls;
    bool userIsSender = false;   // the account's user name is the sender's address
    bool operator==(const MailServer&) const = default;
};

// The mail domain of a sender: the text after the first "@", in lower case;
// empty when there is no "@" or nothing follows it.
QString mailDomain(const QString& from);
// The server of a mail domain, from the built-in domain table: the ISP
// domain "xtra.co.nz" sends through "send.xtra.co.nz" (implicit TLS, 465);
// "gmail.com" through "smtp.gmail.com" (implicit TLS, 465); "outlook.com"
// and "hotmail.com" through "smtp.office365.com" (STARTTLS, 587, the user
// name being the sender); any other domain through "SMTP." + domain
// (STARTTLS, 25).
MailServer mailServerFor(const QString& domain);

// A host name (letters, digits and hyphens in dot-separated labels), an
// IPv4 address or an IPv6 address in brackets; nothing else.
bool isMailHostName(const QString& host);

// The lane's own mail server, when it names one.
struct MailServerSettings {
    QString host;                 // empty: the server of the sender's domain
    int port = 0;                 // 0: 465 with implicit TLS, 587 with STARTTLS
    MailSecurity security = MailSecurity::StartTls;
    QString caFile;               // trusted besides the system's store; empty: none
    bool operator==(const MailServerSettings&) const = default;
};
namespace MailSettingsText {
inline const QString BadHost = QStringLiteral("The mail server must be a host name such as smtp.example.co.nz.");
inline const QString BadPort = QStringLiteral("The port must be a whole number from 1 to 65535, or empty.");
inline const QString NoCaFile = QStringLiteral("The CA file cannot be read.");
inline const QString NotSaved = QStringLiteral("The mail server settings could not be saved.");
} // namespace MailSettingsText
// Reads section [Mail] of the INI file; missing values give the defaults.
MailServerSettings readMailServerSettings(const QString& iniPath);
// Writes it (each key through a temporary file); false when it failed.
bool writeMailServerSettings(const QString& iniPath, const MailServerSettings& settings);
// The message of the first thing wrong with the settings, or empty.
QString checkMailServerSettings(const MailServerSettings& settings);
// The server for a sender's domain: the lane's own when it names one
// (its user name rule still follows the domain), else mailServerFor.
MailServer mailServerOf(const MailServerSettings& settings, const QString& domain);

struct MailAccount {
    QString userName;
    QString password;
    MailServer server;
    QString caFile;               // a CA file trusted besides the system's store; empty: none
    int connectTimeoutMs = 10000;
};

// A file sent with a message.
struct MailAttachment {
    QString path;
    QString name;                 // the name the supplier sees; the file's name when empty
    bool operator==(const MailAttachment&) const = default;
};

struct MailMessage {
    QString from;
    QString to;                   // addresses separated by "," or ";"
    QString cc;
    QString bcc;                  // recipients only: never a header
    QString subject;
    QString body;
    bool readReceipt = false;     // Disposition-Notification-To: the sender
    std::vector<MailAttachment> attachments;   // in the order they were attached
};

// The addresses of an address box, trimmed, empty ones left out.
QStringList mailAddresses(const QString& box);
// The name the supplier sees for an attachment, as it goes into the
// message's headers (no line breaks, quotes or backslashes).
QString attachmentName(const MailAttachment& a);
// The content type an attachment is sent with: application/pdf for a name
// ending in ".pdf", else application/octet-stream.
QString attachmentContentType(const MailAttachment& a);
// The content type of the message's text part.
inline const QString kMailBodyType = QStringLiteral("text/plain");
// The rows of the screen's attachment list, one per part of the message:
// the text part shows its content type; an attached file its name, with
// its content type in the second column.
struct MailPartRow {
    QString item;                 // "File items"
    QString location;             // "Location"
    bool operator==(const MailPartRow&) const = default;
};
std::vector<MailPartRow> mailPartRows(const MailMessage& m);
// The message as it is sent and kept: multipart/mixed with the body as
// UTF-8 text and each attachment in base64 with its content type.  Throws
// std::runtime_error when an attachment cannot be read.
QByteArray composeMail(const MailMessage& m, const QDateTime& when, const QString& messageId);

struct MailResult {
    bool ok = false;
    QString error;                // why not, for the user; never the password
};
// The checks of the screen, in its order: password, sender, recipient,
// user name; the message of the first that fails, or empty.
QString missingMailField(const MailAccount& a, const MailMessage& m);
// Sends the message and keeps it as emlPath (also when sending failed,
// once it was composed).  A server host that isMailHostName() rejects is refused
// without connecting.
MailResult sendMail(const MailAccount& a, const MailMessage& m, const QString& emlPath);

// The printed order as a PDF in a temporary file of this lane, removed when
// the object goes.  ok() false (with error()) when it could not be written.
class OrderPdf {
public:
    OrderPdf(const QString& dataFolder, int coyCode, const QString& orderNo);
    ~OrderPdf();
    OrderPdf(const OrderPdf&) = delete;
    OrderPdf& operator=(const OrderPdf&) = delete;
    bool ok() const { return ok_; }
    QString error() const { return error_; }
    QString path() const;

private:
    std::unique_ptr<QTemporaryFile> file_;
    bool ok_ = false;
    QString error_;
};

// The standard text file of a document type: "ORDER" Orders.txt, "INV"
// Invoice.txt, "STATE" Statement.txt, "QUOTE" Quotes.txt, "CONREM" none
// (empty), any other Message.txt.
QString standardTextFile(const QString& type);
enum class StandardTextLoad { Loaded, Created, Unreadable, None };
// Reads the type's text from the program folder into body; a missing file
// is created empty.
StandardTextLoad loadStandardText(const QString& programDir, const QString& type, QString* body);
// Writes the body as the type's text, through a temporary file.
bool saveStandardText(const QString& programDir, const QString& type, const QString& body);

} // namespace brindle::purchasing
