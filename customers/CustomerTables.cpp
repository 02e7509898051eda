/*
 * Builds and looks up the joined customer key, and copies table rows into the customer and contact
 * structs. A lookup runs in one order: open the table, let keyRows collect the record numbers for
 * a key, goTo one of them, then call a read function. The read functions take whatever row the
 * table stands on, so a missed goTo would read the wrong row. Nothing is kept between calls; apart
 * from lockCustomer, which works on the caller's table, each lookup opens its own.
 */
#include "customers/CustomerTables.h"

#include "data/DataError.h"
#include "data/Table.h"

namespace brindle::customers {

using data::Table;

QString upperAscii(const QString& text)
{
    QString out = text;
    for (QChar& c : out) {
        const char16_t u = c.unicode();
        // Subtracting u'a' - u'A' (32) maps 'a' (97) to 'A' (65). Accented letters fall outside
        // the range and stay as typed, whatever the locale.
        if (u >= u'a' && u <= u'z')
            c = QChar(char16_t(u - (u'a' - u'A')));
    }
    return out;
}

QString normaliseCode(const QString& typed)
{
    return upperAscii(typed.trimmed());
}

// Trims but does not change case, so a typed code must go through normaliseCode first: " smith"
// with company 1 gives "smith-1" here, not "SMITH-1".
QString clientKey(const QString& code, int coyCode)
{
    return code.trimmed() + QLatin1Char('-') + QString::number(coyCode);
}

int maxCodeLength(int coyCode)
{
    // The company number and the dash share the key column with the code. Company 12 leaves 14 - 1
    // - 2 = 11 characters; company 7 would leave 12, which the code box cuts to 11; company 1000
    // leaves 9.
    const int digits = int(QString::number(coyCode).size());
    return std::min(width::kCode, width::kDetailKey - 1 - digits);
}

QString fullName(const QString& firstName, const QString& initials, const QString& lastName)
{
    return firstName + QLatin1Char(' ') + initials + QLatin1Char(' ') + lastName;
}

OptionalLedgers OptionalLedgers::find(const QString& dataDir)
{
    OptionalLedgers l;
    l.tsLedger = data::tableExists(dataDir, QStringLiteral("TSLedger.dbf"));
    l.matLedg = data::tableExists(dataDir, QStringLiteral("MatLedg.dbf"));
    l.pltLedger = data::tableExists(dataDir, QStringLiteral("PltLedger.dbf"));
    return l;
}

namespace {

QString text(const Table& t, const char* name)
{
    return t.field(QLatin1String(name)).asString();
}

// A table without the column gives an empty string, so readContact also works on a Contacts table
// that has no NOTES.
QString textIf(const Table& t, const char* name)
{
    return t.hasField(QLatin1String(name)) ? text(t, name) : QString();
}

} // namespace

CustomerHeader readHeader(const Table& t)
{
    CustomerHeader h;
    h.recNo = t.recNo();
    h.cliCode = text(t, "CLICODE");
    // Held as text here, while readContact takes its COYCODE as an integer. Trimming lets it
    // compare equal to a plain decimal number.
    h.coyCode = text(t, "COYCODE").trimmed();
    h.clientCoy = text(t, "CLIENTCOY");
    h.fName = text(t, "FNAME");
    h.initials = text(t, "INITIALS");
    h.lName = text(t, "LNAME");
    h.fullName = text(t, "FULLNAME");
    h.openDate = t.field(QStringLiteral("OPENDATE")).asDate();
    h.canBill = int(t.field(QStringLiteral("CANBILL")).asInteger());
    h.open = int(t.field(QStringLiteral("OPEN")).asInteger());
    h.lastJobNo = text(t, "LASTJOBNO");
    h.photoLoc = text(t, "PHOTOLOC");
    // Without this column the struct's default of 0 stands.
    if (t.hasField(QStringLiteral("statement")))
        h.statement = int(t.field(QStringLiteral("statement")).asInteger());
    return h;
}

CustomerDetails readDetails(const Table& t)
{
    CustomerDetails d;
    d.address1 = text(t, "ADDRESS1");
    d.address2 = text(t, "ADDRESS2");
    d.address3 = text(t, "ADDRESS3");
    d.postAddr1 = text(t, "POSTADDR1");
    d.postAddr2 = text(t, "POSTADDR2");
    d.postAddr3 = text(t, "POSTADDR3");
    d.postZone = text(t, "POSTZONE");
    d.phoneNum = text(t, "PHONENUM");
    d.faxNum = text(t, "FAXNUM");
    d.descr = text(t, "DESCR");
    d.emailId = text(t, "EMAILID");
    d.notes = text(t, "NOTES");
    return d;
}

Contact readContact(const Table& t)
{
    Contact c;
    c.recNo = t.recNo();
    c.coyCode = int(t.field(QStringLiteral("COYCODE")).asInteger());
    c.clientCoy = text(t, "CLIENTCOY");
    c.cliCode = text(t, "CLICODE");
    c.contCode = text(t, "CONTCODE");
    c.firstName = text(t, "FIRSTNAME");
    c.lastName = text(t, "LASTNAME");
    c.birthday = t.field(QStringLiteral("BIRTHDAY")).asDate();
    c.position = text(t, "POSITION");
    c.homeAddr1 = text(t, "HOMEADDR1");
    c.homeAddr2 = text(t, "HOMEADDR2");
    c.homeAddr3 = text(t, "HOMEADDR3");
    c.postAddr1 = text(t, "POSTADDR1");
    c.postAddr2 = text(t, "POSTADDR2");
    c.postAddr3 = text(t, "POSTADDR3");
    c.postZone = text(t, "POSTZONE");
    c.email = text(t, "EMAIL");
    c.ddi = text(t, "DDI");
    c.mobile = text(t, "MOBILE");
    c.notes = textIf(t, "NOTES");
    return c;
}

// The tag name is used as the field name too, so it must be both. Record numbers are gathered
// first so that callers can move or edit without disturbing the walk. Afterwards the tag is still
// the active order and the table stands on no particular match, so callers must goTo a row.
std::vector<uint32_t> keyRows(Table& t, const QString& tag, const QString& key)
{
    std::vector<uint32_t> rows;
    t.setOrder(tag);
    t.setRange({key}, {key});
    for (t.first(); !t.eof(); t.next()) {
        // The range compares padded keys; the value itself decides.
        if (t.field(tag).asString().trimmed() == key)
            rows.push_back(t.recNo());
    }
    t.clearRange();
    return rows;
}

void lockCustomer(Table& clients, const QString& dataDir, const QString& key)
{
    clients.open(dataDir, kClientsTable);
    const auto rows = keyRows(clients, kKeyTag, key);
    if (rows.empty())
        throw data::DataError("The customer " + key.toStdString() + " no longer exists.");
    // If several rows share the key, the first one is locked, the same row readCustomer would
    // return.
    clients.goTo(rows.front());
    // The table is left in edit on return; the caller's open table is what carries the lock.
    clients.edit();
}

std::optional<Customer> readCustomer(const QString& dataDir, const QString& key)
{
    Table clients;
    clients.open(dataDir, kClientsTable);
    const auto rows = keyRows(clients, kKeyTag, key);
    if (rows.empty())
        return std::nullopt;
    clients.goTo(rows.front());
    Customer c;
    c.header = readHeader(clients);
    Table cliwip;
    cliwip.open(dataDir, kCliwipTable);
    const auto details = keyRows(cliwip, kKeyTag, key);
    // A missing Cliwip row is not an error: the customer is returned with details empty.
    if (!details.empty()) {
        cliwip.goTo(details.front());
        c.details = readDetails(cliwip);
    }
    return c;
}

std::optional<CustomerHeader> findByCode(const QString& dataDir, int coyCode, const QString& code)
{
    // The key names the company, so one seek answers for the code as it is
    // stored; a code with blanks around it has no key of its own.
    const QString trimmedRight = code.left(int(code.size()) - [&] {
        // Counts the blanks at the end only: "SMITH  " has 7 characters and 2 blanks, so the first
        // 5 are kept.
        int n = 0;
        for (int i = int(code.size()) - 1; i >= 0 && code[i] == QLatin1Char(' '); --i)
            ++n;
        return n;
    }());
    // clientKey would trim a leading blank away and find another code's row, so " SMITH" is turned
    // down here instead of matching "SMITH".
    if (trimmedRight.isEmpty() || trimmedRight != trimmedRight.trimmed())
        return std::nullopt;
    Table clients;
    clients.open(dataDir, kClientsTable);
    const QString coy = QString::number(coyCode);
    for (uint32_t r : keyRows(clients, kKeyTag, clientKey(trimmedRight, coyCode))) {
        clients.goTo(r);
        // The key only narrows the search; the row's own code and company columns must agree as
        // well before it counts as found.
        if (text(clients, "CLICODE") == trimmedRight && text(clients, "COYCODE").trimmed() == coy)
            return readHeader(clients);
    }
    return std::nullopt;
}

// Goes through readCustomer, so for a customer that exists Cliwip.DBF is opened too, and an error
// there reaches the caller.
QString customerFullName(const QString& dataDir, const QString& key)
{
    const auto c = readCustomer(dataDir, key);
    return c ? c->header.fullName : QString();
}

} // namespace brindle::customers
