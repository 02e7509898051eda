// E-mailing an order: the server table, the message, the standard texts,
// and the submission to a simulated SMTP server on loopback (implicit TLS
// and STARTTLS with a test CA), parsed back with Python's email package.
#include "order_shop_fixture.h"
#include "purchasing/OrderMail.h"
#include "purchasing/OrderScreen.h"
#include "purchasing/forms/PurchasingCompanionForms.h"
#include "support/SourceTree.h"

#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QFile>
#include <QProcess>
#include <QTcpServer>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace order_mail_test {

using namespace brindle;
using namespace brindle::purchasing;
using brindle::testing::OrderShop;

// A file that cannot be opened reads as empty, just like an empty one, so tests that care about
// its existence ask QFile::exists.
QByteArray readAllOf(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Returns void because ASSERT_TRUE needs that. A failed open leaves only this helper, and the
// calling test carries on with the failure recorded. The file is closed, and its bytes flushed,
// when f goes out of scope.
void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// Runs the tool inside dir, so relative file names in args land there. A tool that cannot start,
// takes over 30 seconds, crashes or exits with a code other than 0 gives false, and out is then
// left untouched.
bool runTool(const QString& program, const QStringList& args, const QString& dir, QByteArray* out = nullptr)
{
    QProcess p;
    p.setWorkingDirectory(dir);
    p.start(program, args);
    if (!p.waitForFinished(30000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        return false;
    if (out)
        *out = p.readAllStandardOutput();
    return true;
}

// The message file as Python's e-mail package reads it: its headers, body
// and attachments (written into dir); empty when it could not be read.
QString partsOf(const QString& message, const QString& dir)
{
    QByteArray parsed;
    if (!runTool("python3", {brindle::testing::sourceFile("tests/purchasing/mail_parts.py"), message, dir}, dir,
                 &parsed))
        return {};
    return QString::fromUtf8(parsed);
}

// A test CA with a server certificate for localhost, and a self-signed
// certificate for localhost that no one trusts; made once per run.
struct TestCertificates {
    TestCertificates()
    {
        const QString d = dir.path();
        QFile ext(dir.filePath("ext.cnf"));
        ok = ext.open(QIODevice::WriteOnly) && ext.write("subjectAltName=DNS:localhost,IP:127.0.0.1\n") > 0;
        // Closing flushes the text to disk before openssl reads the file by name.
        ext.close();
        // With -nodes the keys are written unencrypted, so neither openssl nor the server script
        // has to ask for a passphrase.
        const QStringList ec{"-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes"};
        // The sequence matters: the CA comes first, then the server's key and request, then the CA
        // signs that request with the names from ext.cnf. The rogue certificate carries the same
        // name, localhost, but signs itself, so only its issuer can make a client refuse it. The
        // && chain stops at the first failing step and leaves ok false.
        ok = ok && runTool("openssl", QStringList{"req", "-x509"} + ec + QStringList{"-keyout", "ca.key", "-out", "ca.pem",
                                                                                    "-days", "2", "-subj", "/CN=Brindle Test CA"}, d)
             && runTool("openssl", QStringList{"req"} + ec + QStringList{"-keyout", "srv.key", "-out", "srv.csr", "-subj",
                                                                        "/CN=localhost"}, d)
             && runTool("openssl", {"x509", "-req", "-in", "srv.csr", "-CA", "ca.pem", "-CAkey", "ca.key",
                                    "-CAcreateserial", "-out", "srv.pem", "-days", "2", "-extfile", "ext.cnf"}, d)
             && runTool("openssl", QStringList{"req", "-x509"} + ec + QStringList{"-keyout", "rogue.key", "-out", "rogue.pem",
                                                                                 "-days", "2", "-subj", "/CN=localhost",
                                                                                 "-addext", "subjectAltName=DNS:localhost"}, d);
    }
    QString file(const char* name) const { return dir.filePath(name); }
    // Deletes the keys and certificates when the object goes, which for the shared static instance
    // is at program exit.
    QTemporaryDir dir;
    // The tests that talk to the simulated server assert this first, so a missing openssl is
    // reported as such and not as a mail failure.
    bool ok = false;
};

const TestCertificates& certificates()
{
    // Built on the first call and shared by later ones, so the four openssl runs happen once.
    static const TestCertificates certs;
    return certs;
}

// One session of the simulated server.
struct SmtpSim {
    // Starts the script with the certificate the case asks for and waits up to 20 seconds for its
    // first output line, which is the port it listens on. A trusted server uses the certificate
    // signed by the test CA, the other one the self-signed certificate.
    SmtpSim(const QString& mode, bool trusted)
    {
        const TestCertificates& c = certificates();
        proc.start("python3", {brindle::testing::sourceFile("tests/purchasing/smtp_sim.py"), mode,
                               c.file(trusted ? "srv.pem" : "rogue.pem"), c.file(trusted ? "srv.key" : "rogue.key"),
                               out.path()});
        if (proc.waitForReadyRead(20000))
            port = proc.readLine().trimmed().toInt();
    }
    // Gives the script 20 seconds to end by itself before killing it. The second wait lets a
    // killed process really end before QProcess is destroyed.
    ~SmtpSim()
    {
        if (!proc.waitForFinished(20000))
            proc.kill();
        proc.waitForFinished();
    }
    // Waits for the script to end before reading, so the transcript is complete. Call it after
    // sendMail has returned: earlier, the server would still be waiting for its client and the
    // call would block for up to 20 seconds.
    QString transcript()
    {
        proc.waitForFinished(20000);
        return QString::fromUtf8(readAllOf(out.filePath("transcript.txt")));
    }
    // Declared before proc and so destroyed after it: the script's output directory outlives the
    // process that writes there.
    QTemporaryDir out;
    QProcess proc;
    // Stays 0 when the script reported no port; the tests check this before they connect.
    int port = 0;
};

MailAccount simAccount(int port, MailSecurity security, bool withCa = true)
{
    MailAccount a;
    a.userName = "shop";
    a.password = "s3cret";
    a.server = {"localhost", port, security, false};
    // Without this file the client has no reason to accept a certificate issued by the test CA.
    if (withCa)
        a.caFile = certificates().file("ca.pem");
    a.connectTimeoutMs = 5000;
    return a;
}

// The order's message; without paths it has no attachment.
MailMessage orderMessage(const QString& pdfPath, const QString& notesPath = {})
{
    MailMessage m;
    m.from = "shop@corner.nz";
    // Two recipients in one field, parted by a semicolon. With the Cc and the Bcc, the server must
    // be given four recipients.
    m.to = "sales@acme.nz; orders@acme.nz";
    m.cc = "boss@corner.nz";
    m.bcc = "hidden@corner.nz";
    m.subject = MailText::OrderSubject;
    m.body = "Please supply the attached order.\nThanks";
    m.readReceipt = true;
    // The PDF's path is a temporary name, so the name the supplier sees is given separately. The
    // notes below leave that name empty and are called after their own file.
    if (!pdfPath.isEmpty())
        m.attachments.push_back({pdfPath, "stockorder.pdf"});
    if (!notesPath.isEmpty())
        m.attachments.push_back({notesPath, {}});
    return m;
}

TEST(OrderMail, ServerTableAndDomains)
{
    // The domain comes back in small letters, and an address with nothing after the "@", or with
    // no "@" at all, gives an empty one.
    EXPECT_EQ(mailDomain("Shop@Corner.NZ"), "corner.nz");
    EXPECT_EQ(mailDomain("shop@"), "");
    EXPECT_EQ(mailDomain("no-at-sign"), "");
    // The last row is a domain the table does not know: its server is the domain with "SMTP." in
    // front, on port 25 with STARTTLS.
    struct Case {
        const char* domain;
        MailServer server;
    } cases[] = {
        {"xtra.co.nz", {"send.xtra.co.nz", 465, MailSecurity::ImplicitTls, false}},
        {"gmail.com", {"smtp.gmail.com", 465, MailSecurity::ImplicitTls, false}},
        {"hotmail.com", {"smtp.office365.com", 587, MailSecurity::StartTls, true}},
        {"outlook.com", {"smtp.office365.com", 587, MailSecurity::StartTls, true}},
        {"corner.nz", {"SMTP.corner.nz", 25, MailSecurity::StartTls, false}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(mailServerFor(c.domain), c.server) << c.domain;
    EXPECT_EQ(mailServerFor(mailDomain("A@XTRA.CO.NZ")).host, "send.xtra.co.nz");
}

TEST(OrderMail, LaneServerSettingsReplaceTheDomainTable)
{
    QTemporaryDir program;
    const QString ini = program.filePath("brindle.ini");
    // Nothing set: the domain table, and the defaults read back.
    EXPECT_EQ(readMailServerSettings(ini), MailServerSettings{});
    EXPECT_EQ(mailServerOf({}, "corner.nz"), mailServerFor("corner.nz"));
    // Port 0 means the usual port for the chosen security: the cases below expect 465 for implicit
    // TLS and 587 for STARTTLS.
    const MailServerSettings own{"mail.corner.nz", 0, MailSecurity::ImplicitTls, certificates().file("ca.pem")};
    ASSERT_TRUE(writeMailServerSettings(ini, own));
    EXPECT_EQ(readMailServerSettings(ini), own);
    EXPECT_FALSE(readAllOf(ini).toLower().contains("password"));
    // The settings' host, port and security win over the domain table, but the last field of
    // MailServer still follows the sender's domain: relay.nz is used for outlook.com and keeps
    // that domain's true.
    struct Case {
        MailServerSettings settings;
        const char* domain;
        MailServer server;
    } cases[] = {
        {own, "corner.nz", {"mail.corner.nz", 465, MailSecurity::ImplicitTls, false}},
        {{"mail.corner.nz", 0, MailSecurity::StartTls, {}}, "corner.nz", {"mail.corner.nz", 587, MailSecurity::StartTls, false}},
        {{"relay.nz", 2525, MailSecurity::StartTls, {}}, "outlook.com", {"relay.nz", 2525, MailSecurity::StartTls, true}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(mailServerOf(c.settings, c.domain), c.server) << c.settings.host.toStdString();

    // An empty message means the settings are accepted. Plain names, IPv4 addresses and bracketed
    // IPv6 addresses pass; "@", "/", a space or a leading hyphen make a bad host. 70000 is above
    // the highest TCP port, 65535, and a CA file that is named must exist.
    struct Check {
        MailServerSettings settings;
        QString message;
    } checks[] = {
        {{"smtp.corner.nz", 25, MailSecurity::StartTls, {}}, {}},
        {{"127.0.0.1", 0, MailSecurity::StartTls, {}}, {}},
        {{"[::1]", 0, MailSecurity::StartTls, {}}, {}},
        {{"evil.nz:2525@smtp.corner.nz", 0, MailSecurity::StartTls, {}}, MailSettingsText::BadHost},
        {{"smtp.corner.nz/x", 0, MailSecurity::StartTls, {}}, MailSettingsText::BadHost},
        {{"smtp corner", 0, MailSecurity::StartTls, {}}, MailSettingsText::BadHost},
        {{"-smtp.nz", 0, MailSecurity::StartTls, {}}, MailSettingsText::BadHost},
        {{"smtp.corner.nz", 70000, MailSecurity::StartTls, {}}, MailSettingsText::BadPort},
        {{"smtp.corner.nz", 0, MailSecurity::StartTls, program.filePath("none.pem")}, MailSettingsText::NoCaFile},
    };
    for (const Check& c : checks)
        EXPECT_EQ(checkMailServerSettings(c.settings), c.message) << c.settings.host.toStdString();
}

// A sender's address once chose the host by its text after "@", so
// "shop@evil.nz:1@localhost" sent the login to localhost as a URL's user.
TEST(OrderMail, ServerThatIsNotAHostNameIsRefusedWithoutConnecting)
{
    // Listens where the login would end up if the host were taken as a URL, so a connection
    // attempt would be noticed.
    QTcpServer listener;
    ASSERT_TRUE(listener.listen(QHostAddress::LocalHost));
    QTemporaryDir program;
    MailAccount a = simAccount(listener.serverPort(), MailSecurity::ImplicitTls);
    a.connectTimeoutMs = 1000;
    MailMessage m = orderMessage({});
    m.from = "shop@evil.nz:1@localhost";
    a.server = mailServerFor(mailDomain(m.from));
    // Port and security are set to match the listener, which leaves the host name as the only
    // reason to refuse.
    a.server.port = listener.serverPort();
    a.server.security = MailSecurity::ImplicitTls;
    const MailResult r = sendMail(a, m, program.filePath("email.eml"));
    EXPECT_FALSE(r.ok);
    EXPECT_TRUE(r.error.contains("not a host name")) << r.error.toStdString();
    // Allows 100 ms for a connection that must not come.
    EXPECT_FALSE(listener.waitForNewConnection(100));
    // The composed message is kept even when sending is refused before any connection.
    EXPECT_TRUE(QFile::exists(program.filePath("email.eml")));
}

TEST(OrderMail, ChecksInTheScreensOrder)
{
    MailAccount a = simAccount(25, MailSecurity::StartTls);
    MailMessage m = orderMessage({});
    EXPECT_EQ(missingMailField(a, m), "");
    // Separators and spaces alone count as no recipient. From here each step adds a fault without
    // mending the last, and the newest one must be reported, which shows that the password is
    // checked before the sender and the sender before the recipients.
    m.to = " ; ";
    EXPECT_EQ(missingMailField(a, m), MailText::NoTo);
    m.from.clear();
    EXPECT_EQ(missingMailField(a, m), MailText::NoFrom);
    a.password.clear();
    EXPECT_EQ(missingMailField(a, m), MailText::NoPassword);
    // Starts again from a complete account and message, so the blank user name is the only fault.
    a = simAccount(25, MailSecurity::StartTls);
    m = orderMessage({});
    a.userName = " ";
    EXPECT_EQ(missingMailField(a, m), MailText::NoUser);
    QTemporaryDir dir;
    // sendMail makes the same check itself and returns its message, so a caller that skipped
    // missingMailField gets the same answer.
    const MailResult r = sendMail(a, m, dir.filePath("email.eml"));
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.error, MailText::NoUser);
}

TEST(OrderMail, HeaderTextCannotAddHeaders)
{
    MailMessage m = orderMessage({});
    // A line break inside a value would start a new header line if it were copied as it stands.
    // The word "Bcc:" may remain in the subject's text, but not at the start of a line.
    m.subject = "Order\r\nBcc: spy@evil.example";
    m.to = "sales@acme.nz\nX-Evil: 1";
    // A fixed UTC time and a given id keep the result the same from run to run, so the Date line
    // can be compared literally.
    const QByteArray text = composeMail(m, QDateTime(QDate(2024, 3, 10), QTime(9, 0), Qt::UTC), "id@corner.nz");
    EXPECT_FALSE(text.contains("\r\nBcc:"));
    EXPECT_FALSE(text.contains("\nX-Evil"));
    // Blind recipients are named to the server only and must not appear in the message text.
    EXPECT_FALSE(text.contains("hidden@corner.nz"));
    EXPECT_TRUE(text.contains("Date: Sun, 10 Mar 2024 09:00:00 +0000\r\n"));
    EXPECT_TRUE(text.contains("Disposition-Notification-To: shop@corner.nz\r\n"));
}

TEST(OrderMail, StandardTextsAreCreatedEmptyAndKept)
{
    QTemporaryDir dir;
    // Starts with old text to show that a newly created standard text clears the caller's string.
    QString body = "old";
    EXPECT_EQ(loadStandardText(dir.path(), "ORDER", &body), StandardTextLoad::Created);
    EXPECT_TRUE(QFile::exists(dir.filePath("Orders.txt")));
    EXPECT_EQ(body, "");
    // Saved with CRLF and loaded with plain LF line ends, so the text comes back in the form an
    // edit box uses.
    EXPECT_TRUE(saveStandardText(dir.path(), "ORDER", "Dear supplier,\r\nplease send"));
    EXPECT_EQ(loadStandardText(dir.path(), "ORDER", &body), StandardTextLoad::Loaded);
    EXPECT_EQ(body, "Dear supplier,\nplease send");
    // CONREM has no standard text: loading reports None and saving is refused.
    EXPECT_EQ(loadStandardText(dir.path(), "CONREM", &body), StandardTextLoad::None);
    EXPECT_FALSE(saveStandardText(dir.path(), "CONREM", "x"));
    for (const auto& [type, file] : {std::pair{"INV", "Invoice.txt"}, std::pair{"STATE", "Statement.txt"},
                                     std::pair{"QUOTE", "Quotes.txt"}, std::pair{"OTHER", "Message.txt"}})
        EXPECT_EQ(standardTextFile(type), file);
    // Saving must leave no temporary file beside the texts; hidden files are included in the
    // search.
    EXPECT_TRUE(QDir(dir.path()).entryList({"*.tmp", "qt_temp*"}, QDir::Files | QDir::Hidden).isEmpty());
}

TEST(OrderMail, OrderPdfIsALaneFileRemovedAfterUse)
{
    OrderShop s;
    s.addLine("WIDGET", 5, 0, 10.00);
    // Declared outside the block so that the path can still be checked once its OrderPdf is gone.
    QString path;
    {
        // Two PDFs of the same order exist at the same time and must not share a file, or one
        // would overwrite or delete the other's.
        OrderPdf a(s.shop.dataDir(), 1, "7");
        OrderPdf b(s.shop.dataDir(), 1, "7");
        ASSERT_TRUE(a.ok()) << a.error().toStdString();
        ASSERT_TRUE(b.ok());
        EXPECT_NE(a.path(), b.path());
        EXPECT_TRUE(readAllOf(a.path()).startsWith("%PDF"));
        path = a.path();
    }
    EXPECT_FALSE(QFile::exists(path));
}

// mode is what the server offers and security what the client asks for, and the two may disagree.
// trustedCertificate picks the server's certificate, and sent is the expected outcome.
struct SendCase {
    const char* what;
    const char* mode;
    MailSecurity security;
    bool trustedCertificate;
    bool sent;
};

TEST(OrderMail, SubmissionToTheSimulatedServer)
{
    ASSERT_TRUE(certificates().ok) << "openssl could not make the test certificates";
    OrderShop s;
    s.addLine("WIDGET", 5, 0, 10.00);
    // Must live to the end of the test, because its file is deleted with it and is compared with
    // the received attachment in the loop.
    OrderPdf pdf(s.shop.dataDir(), 1, "7");
    ASSERT_TRUE(pdf.ok());
    QTemporaryDir files;
    // The space in the name checks that the attachment's file name survives the header whole.
    const QString notes = files.filePath("delivery notes.txt");
    writeFile(notes, "Deliver to the back door.\n");
    // In the last case the certificate would be accepted, but the server never offers STARTTLS;
    // the client must give up and not go on in plain text.
    const SendCase cases[] = {
        {"implicit TLS", "implicit", MailSecurity::ImplicitTls, true, true},
        {"STARTTLS", "starttls", MailSecurity::StartTls, true, true},
        {"untrusted certificate", "implicit", MailSecurity::ImplicitTls, false, false},
        {"untrusted certificate after STARTTLS", "starttls", MailSecurity::StartTls, false, false},
        {"no STARTTLS offered", "plain", MailSecurity::StartTls, true, false},
    };
    for (const SendCase& c : cases) {
        SCOPED_TRACE(c.what);
        // A simulated server handles one session, so each case starts its own.
        SmtpSim sim(c.mode, c.trustedCertificate);
        ASSERT_GT(sim.port, 0);
        QTemporaryDir program;
        const QString eml = program.filePath("email.eml");
        const MailResult r = sendMail(simAccount(sim.port, c.security), orderMessage(pdf.path(), notes), eml);
        // Fetched before the checks because it waits for the server to end, after which the files
        // it wrote are complete.
        const QString transcript = sim.transcript();
        EXPECT_EQ(r.ok, c.sent) << r.error.toStdString() << "\n" << transcript.toStdString();
        EXPECT_TRUE(QFile::exists(eml)) << "kept whether sent or not";
        EXPECT_FALSE(readAllOf(eml).contains("s3cret"));
        if (!c.sent) {
            EXPECT_FALSE(r.error.isEmpty());
            EXPECT_FALSE(transcript.contains("AUTH")) << "the password never left before TLS";
            // Nothing was delivered, so the checks on the received message do not apply.
            continue;
        }
        // The transcript marks each command as sent in plain text or under TLS, and the login may
        // appear only under TLS.
        EXPECT_FALSE(transcript.contains("plain AUTH"));
        EXPECT_TRUE(transcript.contains("tls AUTH LOGIN"));
        EXPECT_TRUE(transcript.contains("auth accepted"));
        if (c.security == MailSecurity::StartTls) {
            EXPECT_TRUE(transcript.contains("plain STARTTLS"));
        }
        for (const char* rcpt : {"sales@acme.nz", "orders@acme.nz", "boss@corner.nz", "hidden@corner.nz"})
            EXPECT_TRUE(transcript.contains(QString("RCPT TO:<%1>").arg(rcpt))) << rcpt;
        const QString received = sim.out.filePath("message.eml");
        // The copy kept on disk must be byte for byte what the server received.
        EXPECT_EQ(readAllOf(received), readAllOf(eml));

        QTemporaryDir parts;
        const QString p = partsOf(received, parts.path());
        // The semicolon list has become a comma list, and "Bcc: " followed directly by a line end
        // shows that no blind recipient was in the headers. The text file travels as
        // application/octet-stream, like other files that are not PDFs.
        for (const char* expected : {"From: shop@corner.nz", "To: sales@acme.nz, orders@acme.nz",
                                     "Cc: boss@corner.nz", "Bcc: \n", "Subject: Stock order.",
                                     "Disposition-Notification-To: shop@corner.nz", "Defects: 0",
                                     "Body: Please supply the attached order.\nThanks",
                                     "Attachment: stockorder.pdf application/pdf",
                                     "Attachment: delivery notes.txt application/octet-stream"})
            EXPECT_TRUE(p.contains(expected)) << expected << "\n" << p.toStdString();
        EXPECT_EQ(readAllOf(parts.filePath("stockorder.pdf")), readAllOf(pdf.path()));
        EXPECT_EQ(readAllOf(parts.filePath("delivery notes.txt")), readAllOf(notes));
    }
}

TEST(OrderMail, TheListShowsEveryPartOfTheMessage)
{
    MailMessage m;
    // Even a message without attachments has one row, for its text.
    EXPECT_EQ(mailPartRows(m), (std::vector<MailPartRow>{{"text/plain", ""}}));
    // A given name wins over the path, as with ord-1.tmp; otherwise the path's file name is used.
    // The type follows the name's ending whatever its case, so "Price list.PDF" counts as a PDF.
    m.attachments = {{"/tmp/x/ord-1.tmp", "stockorder.pdf"}, {"/home/shop/Price list.PDF", {}},
                     {"/home/shop/notes.txt", {}}};
    EXPECT_EQ(mailPartRows(m), (std::vector<MailPartRow>{{"text/plain", ""},
                                                         {"stockorder.pdf", "application/pdf"},
                                                         {"Price list.PDF", "application/pdf"},
                                                         {"notes.txt", "application/octet-stream"}}));
    EXPECT_EQ(attachmentName({"/tmp/a\"b.txt", {}}), "ab.txt") << "no quote can end the header's name";
}

TEST(OrderMailScreen, BrowseAttachesAFileBesideTheOrderAndBothAreSent)
{
    ASSERT_TRUE(certificates().ok) << "openssl could not make the test certificates";
    OrderShop s;
    s.addLine("WIDGET", 5, 0, 10.00);
    installOrderCompanions(s.shop.dataDir(), s.shop.data.programDir());
    // Takes the companions away again on every way out, including a failed ASSERT, so that later
    // tests do not find them installed.
    struct Removed {
        ~Removed() { removeOrderCompanions(); }
    } removed;
    QTemporaryDir files;
    const QString notes = files.filePath("notes.txt");
    writeFile(notes, "Deliver to the back door.\n");
    SmtpSim sim("implicit", true);
    ASSERT_GT(sim.port, 0);
    // The form is given no server by hand; it finds the simulated one and the test CA through this
    // ini file.
    ASSERT_TRUE(writeMailServerSettings(QDir(s.shop.data.programDir()).filePath("brindle.ini"),
                                        {"localhost", sim.port, MailSecurity::ImplicitTls,
                                         certificates().file("ca.pem")}));
    const auto rows = [](const TEmailOrderForm& f) {
        QStringList out;
        for (int i = 0; i < f.Attachments->rowCount(); ++i)
            out << f.Attachments->item(i, 0)->text() + " | " + f.Attachments->item(i, 1)->text();
        return out;
    };
    // Registered before the form is opened, because a modal dialog holds up the caller until it
    // closes. The class name given at the end is what makes the cast to TEmailOrderForm valid.
    s.shop.dialogs.onModal(
        [&](QDialog& d) {
            auto& f = static_cast<TEmailOrderForm&>(d);
            EXPECT_EQ(f.Attachments->horizontalHeaderItem(0)->text(), "File items");
            EXPECT_EQ(f.Attachments->horizontalHeaderItem(1)->text(), "Location");
            EXPECT_EQ(rows(f), (QStringList{"text/plain | ", "stockorder.pdf | application/pdf"}))
                << "the order is shown attached";
            // Has to be in place before the click, which returns only after the file chooser has
            // closed.
            s.shop.dialogs.onModal(
                [&](QDialog& chooser) {
                    auto* name = chooser.findChild<QLineEdit*>("fileNameEdit");
                    // ASSERT cannot be used in a lambda that returns int, so the failure is
                    // recorded here and the if below avoids the null pointer.
                    EXPECT_TRUE(name);
                    if (name)
                        name->setText(notes);
                    chooser.accept();
                    return int(QDialog::Accepted);
                },
                "QFileDialog");
            f.BrowseButton->click();
            EXPECT_EQ(rows(f), (QStringList{"text/plain | ", "stockorder.pdf | application/pdf",
                                            "notes.txt | application/octet-stream"}));
            f.UserName->setText("shop");
            f.Password->setText("s3cret");
            f.ToBox->setText("sales@acme.nz");
            f.FromBox->setText("shop@corner.nz");
            EXPECT_TRUE(f.send()) << s.shop.dialogs.texts().join("\n").toStdString();
            return int(QDialog::Accepted);
        },
        "brindle::purchasing::TEmailOrderForm");
    // Opens the form and runs the handler above, so the message has been sent by the time this
    // returns.
    orderScreenSeams().emailOrder(s.ctx, nullptr);

    const QString received = sim.out.filePath("message.eml");
    QTemporaryDir parts;
    const QString p = partsOf(received, parts.path());
    EXPECT_TRUE(p.contains("Attachment: stockorder.pdf application/pdf")) << p.toStdString();
    EXPECT_TRUE(p.contains("Attachment: notes.txt application/octet-stream")) << p.toStdString();
    EXPECT_EQ(readAllOf(parts.filePath("notes.txt")), readAllOf(notes));
    // The test holds no path to the PDF the form made, so it checks only how the file begins.
    EXPECT_TRUE(readAllOf(parts.filePath("stockorder.pdf")).startsWith("%PDF"));
}

} // namespace order_mail_test
