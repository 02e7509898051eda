/*
 * Builds an e-mail with attachments as MIME text, submits it through libcurl and keeps a copy on
 * disk; it also makes the order PDF and handles the standard body texts. A server comes from the
 * sender's domain, or from the INI settings laid over it, and travels in the account to sendMail.
 * There the fields are checked first, then the whole message is composed in memory, then the host
 * name is tested, and libcurl is set up last. Addresses go through one splitter for both headers
 * and recipients. No state is shared between calls, so an OrderPdf must live until sendMail has
 * read its file.
 */
#include "purchasing/OrderMail.h"

#include "platform/IniFile.h"
#include "purchasing/PurchasingPrintouts.h"
#include "report/ReportExport.h"
#include "report/ReportLayout.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QRegularExpression>
#include <QSaveFile>
#include <QTemporaryFile>
#include <QUuid>

#include <curl/curl.h>

#include <cstring>
#include <stdexcept>

namespace brindle::purchasing {

namespace {

// Header text with no line breaks, so it cannot start a header of its own.
QString oneHeaderLine(const QString& text)
{
    QString out = text;
    // Each CR and LF becomes a space of its own, so "a\r\nb" gives "a", two spaces and "b".
    out.replace(QLatin1Char('\r'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
    return out.trimmed();
}

// An encoded word for text that is not plain ASCII.
QByteArray headerText(const QString& text)
{
    const QString line = oneHeaderLine(text);
    bool ascii = true;
    // Control characters such as a tab count as not plain too, so they travel encoded rather than
    // raw in a header.
    for (const QChar c : line)
        if (c.unicode() < 0x20 || c.unicode() > 0x7e)
            ascii = false;
    if (ascii)
        return line.toLatin1();
    // "é" is the UTF-8 bytes C3 A9, so it becomes "=?UTF-8?B?w6k=?=".
    return "=?UTF-8?B?" + line.toUtf8().toBase64() + "?=";
}

// Base64 in lines of 76 characters, each ended by CRLF, the last one included, so a boundary line
// can follow directly. 100 bytes give 136 characters, written as lines of 76 and 60. Empty data
// gives no line at all.
QByteArray wrappedBase64(const QByteArray& data)
{
    const QByteArray b64 = data.toBase64();
    QByteArray out;
    // Room for two bytes of CRLF per full line and for one shorter last line: 136 + 1 * 2 + 2 =
    // 140 in the example of 100 bytes, which is exactly what is used.
    out.reserve(b64.size() + b64.size() / 76 * 2 + 2);
    for (qsizetype i = 0; i < b64.size(); i += 76) {
        out += b64.mid(i, 76);
        out += "\r\n";
    }
    return out;
}

QByteArray addressHeader(const QStringList& addresses)
{
    return oneHeaderLine(addresses.join(QStringLiteral(", "))).toUtf8();
}

// The read position of one upload. It borrows the message, which must stay alive and unchanged
// until the transfer ends.
struct MailUpload {
    const QByteArray* data = nullptr;
    qsizetype at = 0;
};

// The read callback of libcurl: copies the next piece and moves the position on. With room for
// 65536 bytes, a message of 100000 goes out as 65536 and then 34464; a further call returns 0,
// which libcurl takes as the end of the data.
size_t mailReadChunk(char* buffer, size_t size, size_t count, void* user)
{
    auto* up = static_cast<MailUpload*>(user);
    const size_t room = size * count;
    const size_t left = size_t(up->data->size() - up->at);
    const size_t n = std::min(room, left);
    std::memcpy(buffer, up->data->constData() + up->at, n);
    up->at += qsizetype(n);
    return n;
}

// QSaveFile writes to a temporary file and puts it in place at commit, so after a failed or short
// write the file already at path keeps its old content.
bool writeWhole(const QString& path, const QByteArray& data)
{
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    if (f.write(data) != data.size()) {
        f.cancelWriting();
        return false;
    }
    return f.commit();
}

} // namespace

QString mailDomain(const QString& from)
{
    const qsizetype at = from.indexOf(QLatin1Char('@'));
    if (at < 0 || at + 1 >= from.size())
        return {};
    return from.mid(at + 1).trimmed().toLower();
}

MailServer mailServerFor(const QString& domain)
{
    const QString d = domain.trimmed().toLower();
    if (d == QLatin1String("xtra.co.nz"))
        return {QStringLiteral("send.") + d, 465, MailSecurity::ImplicitTls, false};
    if (d == QLatin1String("gmail.com"))
        return {QStringLiteral("smtp.gmail.com"), 465, MailSecurity::ImplicitTls, false};
    if (d == QLatin1String("outlook.com") || d == QLatin1String("hotmail.com"))
        return {QStringLiteral("smtp.office365.com"), 587, MailSecurity::StartTls, true};
    // The fallback for a domain without an entry: "example.nz" gives "SMTP.example.nz" on port 25,
    // still with STARTTLS.
    return {QStringLiteral("SMTP.") + d, 25, MailSecurity::StartTls, false};
}

// sendMail puts the host straight into a URL, so "/", "@", "%" and a colon outside brackets must
// not match here. A label has 1 to 63 characters and neither starts nor ends with a hyphen; the
// lookahead limits the whole name to 253. An IPv4 address passes as four labels of digits. For the
// bracketed form the characters and length are checked, not the structure of the address.
bool isMailHostName(const QString& host)
{
    static const QRegularExpression name(QStringLiteral(
        "^(?=.{1,253}$)[A-Za-z0-9](?:[A-Za-z0-9-]{0,61}[A-Za-z0-9])?(?:\\.[A-Za-z0-9](?:[A-Za-z0-9-]{0,61}[A-Za-z0-9])?)*$"));
    static const QRegularExpression ipv6(QStringLiteral("^\\[[0-9A-Fa-f:.]{2,45}\\]$"));
    return name.match(host).hasMatch() || ipv6.match(host).hasMatch();
}

namespace {
const QString kMailSettingsSection = QStringLiteral("Mail");
} // namespace

MailServerSettings readMailServerSettings(const QString& iniPath)
{
    const platform::IniFile ini(iniPath);
    MailServerSettings s;
    s.host = ini.readString(kMailSettingsSection, QStringLiteral("Host")).trimmed();
    s.port = ini.readInteger(kMailSettingsSection, QStringLiteral("Port"), 0);
    // Any value but "SSL", in whatever letter case, is read as STARTTLS, a missing or misspelt one
    // included. The values are not validated here; that is the work of checkMailServerSettings.
    s.security = ini.readString(kMailSettingsSection, QStringLiteral("Security")).trimmed().compare(QLatin1String("SSL"),
                                                                                            Qt::CaseInsensitive)
                         == 0
                     ? MailSecurity::ImplicitTls
                     : MailSecurity::StartTls;
    s.caFile = ini.readString(kMailSettingsSection, QStringLiteral("CAFile")).trimmed();
    return s;
}

bool writeMailServerSettings(const QString& iniPath, const MailServerSettings& settings)
{
    platform::IniFile ini(iniPath);
    // The chain stops at the first key that fails, so false can mean that the keys before it are
    // already written. Port 0, meaning the default of the TLS kind, is stored as an empty value.
    return ini.writeString(kMailSettingsSection, QStringLiteral("Host"), settings.host.trimmed())
           && ini.writeString(kMailSettingsSection, QStringLiteral("Port"),
                              settings.port > 0 ? QString::number(settings.port) : QString())
           && ini.writeString(kMailSettingsSection, QStringLiteral("Security"),
                              settings.security == MailSecurity::ImplicitTls ? QStringLiteral("SSL")
                                                                             : QStringLiteral("STARTTLS"))
           && ini.writeString(kMailSettingsSection, QStringLiteral("CAFile"), settings.caFile.trimmed());
}

// An empty host and port 0 pass, since both stand for defaults; 70000 gives BadPort. The CA file
// is opened to see that it can be read, but its content is not examined.
QString checkMailServerSettings(const MailServerSettings& settings)
{
    if (!settings.host.trimmed().isEmpty() && !isMailHostName(settings.host.trimmed()))
        return MailSettingsText::BadHost;
    if (settings.port < 0 || settings.port > 65535)
        return MailSettingsText::BadPort;
    if (!settings.caFile.trimmed().isEmpty()) {
        QFile f(settings.caFile.trimmed());
        if (!f.open(QIODevice::ReadOnly))
            return MailSettingsText::NoCaFile;
    }
    return {};
}

MailServer mailServerOf(const MailServerSettings& settings, const QString& domain)
{
    // Starting from the domain's server keeps its userIsSender: a sender at outlook.com signs in
    // with the address even through the lane's own host.
    MailServer server = mailServerFor(domain);
    // Without a host of its own the lane's port and security are ignored as well.
    if (settings.host.trimmed().isEmpty())
        return server;
    server.host = settings.host.trimmed();
    server.security = settings.security;
    // Port 0 becomes 465 for implicit TLS and 587 for STARTTLS, not the 25 of the domain table's
    // fallback.
    server.port = settings.port > 0 ? settings.port : (settings.security == MailSecurity::ImplicitTls ? 465 : 587);
    return server;
}

QStringList mailAddresses(const QString& box)
{
    QStringList out;
    for (const QString& part : box.split(QRegularExpression(QStringLiteral("[,;]"))))
        if (const QString a = oneHeaderLine(part); !a.isEmpty())
            out << a;
    return out;
}

QString attachmentName(const MailAttachment& a)
{
    const QString name = a.name.isEmpty() ? QFileInfo(a.path).fileName() : a.name;
    // composeMail sets the name between double quotes, where a quote would end the value early and
    // a backslash would escape the character after it.
    return oneHeaderLine(name).remove(QLatin1Char('"')).remove(QLatin1Char('\\'));
}

QString attachmentContentType(const MailAttachment& a)
{
    return attachmentName(a).endsWith(QLatin1String(".pdf"), Qt::CaseInsensitive)
               ? QStringLiteral("application/pdf")
               : QStringLiteral("application/octet-stream");
}

// The rows follow the order in which composeMail writes the parts: the body first, then the
// attachments as they stand in the message.
std::vector<MailPartRow> mailPartRows(const MailMessage& m)
{
    std::vector<MailPartRow> rows{{kMailBodyType, QString()}};
    for (const MailAttachment& a : m.attachments)
        rows.push_back({attachmentName(a), attachmentContentType(a)});
    return rows;
}

QByteArray composeMail(const MailMessage& m, const QDateTime& when, const QString& messageId)
{
    // The boundary must not occur inside a part. All parts are in base64, which has no "_" and no
    // "-", so a boundary line cannot be mistaken for content.
    const QByteArray boundary = "=_brindle_" + QUuid::createUuid().toByteArray(QUuid::Id128);
    QByteArray out;
    out += "From: " + oneHeaderLine(m.from).toUtf8() + "\r\n";
    out += "To: " + addressHeader(mailAddresses(m.to)) + "\r\n";
    if (const QStringList cc = mailAddresses(m.cc); !cc.isEmpty())
        out += "Cc: " + addressHeader(cc) + "\r\n";
    out += "Subject: " + headerText(m.subject) + "\r\n";
    // The time is converted to UTC to match the fixed "+0000", and the C locale gives English day
    // and month names whatever the user's language.
    out += "Date: " + QLocale::c().toString(when.toUTC(), QStringLiteral("ddd, dd MMM yyyy HH:mm:ss")).toLatin1()
           + " +0000\r\n";
    out += "Message-ID: <" + oneHeaderLine(messageId).toLatin1() + ">\r\n";
    if (m.readReceipt)
        out += "Disposition-Notification-To: " + oneHeaderLine(m.from).toUtf8() + "\r\n";
    out += "MIME-Version: 1.0\r\n";
    out += "Content-Type: multipart/mixed; boundary=\"" + boundary + "\"\r\n\r\n";
    out += "This is a multi-part message in MIME format.\r\n";
    out += "--" + boundary + "\r\n";
    out += "Content-Type: " + kMailBodyType.toLatin1() + "; charset=utf-8\r\n";
    out += "Content-Transfer-Encoding: base64\r\n\r\n";
    out += wrappedBase64(m.body.toUtf8());
    for (const MailAttachment& a : m.attachments) {
        QFile f(a.path);
        // Throwing gives up the whole message, so it is not sent with an attachment left out;
        // sendMail turns the exception into its error text.
        if (!f.open(QIODevice::ReadOnly))
            throw std::runtime_error("The attachment " + a.path.toStdString() + " cannot be read.");
        const QByteArray data = f.readAll();
        const QString name = attachmentName(a);
        out += "--" + boundary + "\r\n";
        out += "Content-Type: " + attachmentContentType(a).toLatin1() + "; name=\"" + headerText(name) + "\"\r\n";
        out += "Content-Transfer-Encoding: base64\r\n";
        out += "Content-Disposition: attachment; filename=\"" + headerText(name) + "\"\r\n\r\n";
        out += wrappedBase64(data);
    }
    out += "--" + boundary + "--\r\n";
    return out;
}

// The password is tested untrimmed, since blanks may belong to it; the other fields must hold more
// than blanks. The user name is required even where the server signs in with the sender's address.
// Cc and Bcc do not count as a destination.
QString missingMailField(const MailAccount& a, const MailMessage& m)
{
    if (a.password.isEmpty())
        return MailText::NoPassword;
    if (m.from.trimmed().isEmpty())
        return MailText::NoFrom;
    if (mailAddresses(m.to).isEmpty())
        return MailText::NoTo;
    if (a.userName.trimmed().isEmpty())
        return MailText::NoUser;
    return {};
}

MailResult sendMail(const MailAccount& a, const MailMessage& m, const QString& emlPath)
{
    MailResult out;
    // Up to the end of composing, a failure returns without touching emlPath, so an earlier copy
    // there stays as it was.
    if (const QString missing = missingMailField(a, m); !missing.isEmpty()) {
        out.error = missing;
        return out;
    }
    QByteArray message;
    try {
        const QString domain = mailDomain(m.from);
        message = composeMail(m, QDateTime::currentDateTime(),
                              QUuid::createUuid().toString(QUuid::WithoutBraces) + QLatin1Char('@')
                                  + (domain.isEmpty() ? QStringLiteral("localhost") : domain));
    } catch (const std::exception& e) {
        out.error = QString::fromStdString(e.what());
        return out;
    }

    if (!isMailHostName(a.server.host)) {
        out.error = QStringLiteral("The mail server \"%1\" is not a host name.").arg(oneHeaderLine(a.server.host));
        writeWhole(emlPath, message);
        return out;
    }
    // The deleter calls curl_easy_cleanup on each way out of the function once the handle exists.
    std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> curl(curl_easy_init(), &curl_easy_cleanup);
    if (!curl) {
        out.error = QStringLiteral("The mail connection could not be set up.");
        writeWhole(emlPath, message);
        return out;
    }
    CURL* c = curl.get();
    const bool implicit = a.server.security == MailSecurity::ImplicitTls;
    const QByteArray url = QStringLiteral("%1://%2:%3")
                               .arg(implicit ? QStringLiteral("smtps") : QStringLiteral("smtp"), a.server.host)
                               .arg(a.server.port)
                               .toUtf8();
    const QString user = a.server.userIsSender ? m.from.trimmed() : a.userName.trimmed();
    const QByteArray userBytes = user.toUtf8();
    QByteArray password = a.password.toUtf8();
    const QByteArray from = "<" + oneHeaderLine(m.from).toUtf8() + ">";
    const QByteArray caFile = QFile::encodeName(a.caFile);
    // Zeroed so that an empty text after the transfer shows that libcurl gave no detail. Like
    // recipients and upload, the buffer is used by address and not copied, so it must outlive
    // curl_easy_perform.
    char errorText[CURL_ERROR_SIZE] = {0};
    curl_slist* recipients = nullptr;
    QList<QByteArray> rcpt;
    // The envelope takes Bcc along with To and Cc, while composeMail writes no header for Bcc;
    // this is how those recipients get the message without being shown.
    for (const QString& box : {m.to, m.cc, m.bcc})
        for (const QString& addr : mailAddresses(box))
            rcpt << "<" + addr.toUtf8() + ">";
    for (const QByteArray& r : rcpt)
        recipients = curl_slist_append(recipients, r.constData());
    MailUpload upload{&message, 0};

    curl_easy_setopt(c, CURLOPT_URL, url.constData());
    curl_easy_setopt(c, CURLOPT_ERRORBUFFER, errorText);
    // Keeps libcurl from using signals for its timeouts, which would affect the whole process.
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT_MS, long(a.connectTimeoutMs));
    // Together with the next option this ends a transfer that stays under 1 byte per second for 60
    // seconds. No total time limit is set, so a large PDF on a slow line may take as long as it
    // keeps moving.
    curl_easy_setopt(c, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(c, CURLOPT_LOW_SPEED_TIME, 60L);
    // The password only ever inside TLS: STARTTLS is required, not tried.
    curl_easy_setopt(c, CURLOPT_USE_SSL, long(CURLUSESSL_ALL));
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!a.caFile.isEmpty()) {
        // Trusted besides the system's store, not instead of it.
        curl_easy_setopt(c, CURLOPT_CAINFO, caFile.constData());
        // CAINFO takes the place of libcurl's default bundle file, so the directory of the
        // system's certificates is named here to keep them in use.
        curl_easy_setopt(c, CURLOPT_CAPATH, "/etc/ssl/certs");
    }
    curl_easy_setopt(c, CURLOPT_USERNAME, userBytes.constData());
    curl_easy_setopt(c, CURLOPT_PASSWORD, password.constData());
    // LOGIN sends the password merely base64-encoded, so it depends on the TLS requirement set
    // above; the two must be changed together.
    curl_easy_setopt(c, CURLOPT_LOGIN_OPTIONS, "AUTH=LOGIN");
    curl_easy_setopt(c, CURLOPT_MAIL_FROM, from.constData());
    curl_easy_setopt(c, CURLOPT_MAIL_RCPT, recipients);
    curl_easy_setopt(c, CURLOPT_UPLOAD, 1L);
    // Must equal the number of bytes mailReadChunk will deliver, so message may not change after
    // this.
    curl_easy_setopt(c, CURLOPT_INFILESIZE_LARGE, curl_off_t(message.size()));
    curl_easy_setopt(c, CURLOPT_READFUNCTION, &mailReadChunk);
    curl_easy_setopt(c, CURLOPT_READDATA, &upload);
    const CURLcode rc = curl_easy_perform(c);
    // libcurl reads the list during the transfer without owning it, so it is freed here and not
    // earlier.
    curl_slist_free_all(recipients);
    password.fill('\0');

    // Before the result is looked at, so the copy is kept for a failed sending too.
    writeWhole(emlPath, message);
    if (rc != CURLE_OK) {
        // The detailed text of this transfer is preferred; the general text for the code is used
        // when there is none.
        out.error = QString::fromUtf8(errorText[0] ? errorText : curl_easy_strerror(rc));
        return out;
    }
    out.ok = true;
    return out;
}

// The constructor does all the work and lets no standard exception from it out: a failure leaves
// ok_ false, with the reason in error_.
OrderPdf::OrderPdf(const QString& dataFolder, int coyCode, const QString& orderNo)
    : file_(std::make_unique<QTemporaryFile>(QDir::temp().filePath(QStringLiteral("stockorder-XXXXXX.pdf"))))
{
    try {
        // Opening creates the file and settles its unique name. It is closed again so that
        // exportReport can write to it by name; the object still removes it at the end.
        if (!file_->open()) {
            error_ = file_->errorString();
            return;
        }
        file_->close();
        report::Report order = stockOrderReport(dataFolder, coyCode, orderNo);
        ok_ = report::exportReport(report::layoutReport(order),
                                   file_->fileName(), report::ExportFormat::Pdf, &error_);
    } catch (const std::exception& e) {
        error_ = QString::fromStdString(e.what());
        ok_ = false;
    }
}

// Defined here because the header merely declares QTemporaryFile, and unique_ptr needs the
// complete type to delete it.
OrderPdf::~OrderPdf() = default;

QString OrderPdf::path() const
{
    return file_->fileName();
}

// " order " gives "Orders.txt", as blanks and letter case do not matter. Unknown types share
// Message.txt, so saving the text of one changes it for the others. The empty name for "CONREM"
// makes loadStandardText return None and saveStandardText return false.
QString standardTextFile(const QString& type)
{
    const QString t = type.trimmed().toUpper();
    if (t == QLatin1String("INV"))
        return QStringLiteral("Invoice.txt");
    if (t == QLatin1String("STATE"))
        return QStringLiteral("Statement.txt");
    if (t == QLatin1String("QUOTE"))
        return QStringLiteral("Quotes.txt");
    if (t == QLatin1String("ORDER"))
        return QStringLiteral("Orders.txt");
    if (t == QLatin1String("CONREM"))
        return {};
    return QStringLiteral("Message.txt");
}

// body may be null when just the outcome is wanted. It is left untouched for None and when an
// existing file cannot be opened; for a missing file it is cleared, even if creating the file then
// fails.
StandardTextLoad loadStandardText(const QString& programDir, const QString& type, QString* body)
{
    const QString name = standardTextFile(type);
    if (name.isEmpty())
        return StandardTextLoad::None;
    const QString path = QDir(programDir).filePath(name);
    if (!QFileInfo::exists(path)) {
        if (body)
            body->clear();
        return writeWhole(path, {}) ? StandardTextLoad::Created : StandardTextLoad::Unreadable;
    }
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return StandardTextLoad::Unreadable;
    // The text is handed over with "\n" line ends; saveStandardText stores it the same way, so a
    // file with CRLF loses the CR at its first saving.
    if (body)
        *body = QString::fromUtf8(f.readAll()).replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    return StandardTextLoad::Loaded;
}

bool saveStandardText(const QString& programDir, const QString& type, const QString& body)
{
    const QString name = standardTextFile(type);
    if (name.isEmpty())
        return false;
    QString text = body;
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    return writeWhole(QDir(programDir).filePath(name), text.toUtf8());
}

} // namespace brindle::purchasing
