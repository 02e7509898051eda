/*
 * Reads and writes one company's customers and their contacts, finding rows by key on tables
 * opened afresh for the call. The saves share one pattern: take a row lock with edit, test under
 * that lock, write, and let the lock go with post or cancel. A lock that is only there to make
 * lanes take turns sits on a row that is not changed, and so ends in cancel. Where a save spans
 * several tables, the local variable step names the table in hand for the failure message, and the
 * catch block undoes what was already written.
 */
#include "customers/CustomerContext.h"

#include "customers/OrderedDelete.h"
#include "customers/jobs/JobTables.h"
#include "data/DataError.h"
#include "data/Table.h"
#include "platform/Clock.h"
#include "shell/CompanyControl.h"

namespace brindle::customers {

using data::DataError;
using data::Table;

namespace {

const QString kTimcode = QStringLiteral("Timcode.dbf");

void put(Table& t, const char* name, const QString& value)
{
    t.field(QLatin1String(name)).setString(value);
}

// With before null, as for a new row or a restore, the full set of columns is written. Otherwise a
// column is written only when the entry differs from before, which leaves another lane's change to
// the other columns alone.
void writeDetails(Table& t, const CustomerDetails& d, const CustomerDetails* before = nullptr)
{
    // The member pointer makes the comparison and the write use the same field. The comparison
    // sees the untrimmed text; trimming happens only on the way into the table.
    const auto text = [&](const char* name, QString CustomerDetails::*member, bool trim) {
        if (changedFrom(before, d, member))
            put(t, name, trim ? (d.*member).trimmed() : d.*member);
    };
    text("ADDRESS1", &CustomerDetails::address1, true);
    text("ADDRESS2", &CustomerDetails::address2, true);
    text("ADDRESS3", &CustomerDetails::address3, true);
    text("POSTADDR1", &CustomerDetails::postAddr1, true);
    text("POSTADDR2", &CustomerDetails::postAddr2, true);
    text("POSTADDR3", &CustomerDetails::postAddr3, true);
    text("POSTZONE", &CustomerDetails::postZone, true);
    text("FAXNUM", &CustomerDetails::faxNum, true);
    text("PHONENUM", &CustomerDetails::phoneNum, true);
    text("EMAILID", &CustomerDetails::emailId, true);
    // Free text is stored as typed, so leading spaces and closing line breaks survive.
    text("DESCR", &CustomerDetails::descr, false);
    text("NOTES", &CustomerDetails::notes, false);
}

// The table must already be in edit or append on the row, because unchanged names are read back
// from it to make up FULLNAME.
void writeNames(Table& t, const CustomerEntry& e, const CustomerEntry* before = nullptr)
{
    t.field(QStringLiteral("OPEN")).setInteger(1);
    // Written only when the form gave a value and this data directory's table has the column.
    if (e.statement && t.hasField(QStringLiteral("statement")) && changedFrom(before, e, &CustomerEntry::statement))
        t.field(QStringLiteral("statement")).setInteger(*e.statement ? 1 : 0);
    if (changedFrom(before, e, &CustomerEntry::lastJobNo))
        put(t, "LASTJOBNO", e.lastJobNo);
    // A name the person left as read keeps the row's value, which FULLNAME
    // is then made of.
    const auto name = [&](const char* column, QString CustomerEntry::*member) {
        if (!changedFrom(before, e, member))
            return t.field(QLatin1String(column)).asString();
        // The column gets the trimmed name, while the text as typed is handed back for FULLNAME.
        put(t, column, (e.*member).trimmed());
        return e.*member;
    };
    const QString fName = name("FNAME", &CustomerEntry::fName);
    const QString initials = name("INITIALS", &CustomerEntry::initials);
    const QString lName = name("LNAME", &CustomerEntry::lName);
    // FULLNAME is rebuilt when one of its three parts changed, from a mix of typed and stored
    // values. If the form changed "Ann" to "Anna" while another lane changed the last name to
    // "Brown", the row keeps "Brown" and FULLNAME is made of "Anna" and "Brown".
    if (changedFrom(before, e, &CustomerEntry::fName) || changedFrom(before, e, &CustomerEntry::initials)
        || changedFrom(before, e, &CustomerEntry::lName))
        put(t, "FULLNAME", fullName(fName, initials, lName));
}

// Writes the contact's values but not the columns that identify it: CONTCODE, CLICODE, COYCODE and
// CLIENTCOY are set by addContact alone. An update through here therefore cannot move a contact or
// change its code.
void writeContact(Table& t, const Contact& c)
{
    put(t, "FIRSTNAME", c.firstName);
    put(t, "LASTNAME", c.lastName);
    put(t, "POSITION", c.position);
    put(t, "HOMEADDR1", c.homeAddr1.trimmed());
    put(t, "HOMEADDR2", c.homeAddr2.trimmed());
    put(t, "HOMEADDR3", c.homeAddr3.trimmed());
    put(t, "POSTADDR1", c.postAddr1.trimmed());
    put(t, "POSTADDR2", c.postAddr2.trimmed());
    put(t, "POSTADDR3", c.postAddr3.trimmed());
    put(t, "POSTZONE", c.postZone.trimmed());
    put(t, "DDI", c.ddi.trimmed());
    put(t, "MOBILE", c.mobile.trimmed());
    put(t, "EMAIL", c.email.trimmed());
    t.field(QStringLiteral("BIRTHDAY")).setDate(c.birthday);
    put(t, "NOTES", c.notes);
}

SaveResult failed(const QString& code, const QString& key, const QString& message)
{
    return {SaveOutcome::Failed, code, key, message};
}

// Deletes a row this save wrote, when the save cannot be completed.
void takeBack(Table& t, uint32_t recno)
{
    try {
        // Drops a half-made edit or append first, so that moving to the row does not carry it
        // along.
        t.cancel();
        t.goTo(recno);
        if (!t.isDeleted())
            t.deleteRecord();
    } catch (const DataError&) {
        // The table refused a write a moment ago; the row stays, and the key
        // finds it again (the next add of the code adopts it).
    }
}

// Puts cliwip into edit on the key's details row, or appends one with the
// key's columns when there is none.  True when the row existed.
bool startDetailsRow(Table& cliwip, const QString& key, const QString& code, int coyCode)
{
    // Where the key has several rows, the first one is used. The caller finishes the row with its
    // values and a post in both cases.
    if (const auto rows = keyRows(cliwip, kKeyTag, key); !rows.empty()) {
        cliwip.goTo(rows.front());
        cliwip.edit();
        return true;
    }
    cliwip.append();
    // The code is cut to the width of this table's column. Look-ups go by CLIENTCOY, which holds
    // the whole key, so a shortened code does not lose the row.
    put(cliwip, "CLICODE", code.left(width::kDetailCode));
    put(cliwip, "COYCODE", QString::number(coyCode));
    put(cliwip, "CLIENTCOY", key);
    return false;
}

// The company's JXCntrl.DBF row; DataError when it is missing.
uint32_t companyRow(Table& control, int coyCode)
{
    if (!control.locate({QStringLiteral("COYCODE")}, {coyCode}))
        throw DataError("The company control record of company " + std::to_string(coyCode) + " is missing.");
    return control.recNo();
}

// The header of a new customer, written only when the company has no
// customer of that code: the look-up and the append run while the caller
// holds the company's add lock, so no other lane adds a customer of the
// company in between.  Returns the new row, or 0 when the code is taken.
uint32_t appendHeaderIfCodeFree(Table& clients, const QString& code, int coyCode, const CustomerEntry& e)
{
    const QString key = clientKey(code, coyCode);
    if (!keyRows(clients, kKeyTag, key).empty())
        return 0;
    clients.append();
    put(clients, "CLICODE", code);
    put(clients, "CLIENTCOY", key);
    clients.field(QStringLiteral("OPENDATE")).setDate(platform::appClock().today());
    put(clients, "COYCODE", QString::number(coyCode));
    clients.field(QStringLiteral("PAYREF")).setFloat(0);
    // The entry's open flag lives in CANBILL; the column named OPEN is set to 1 by writeNames
    // whatever the flag says.
    clients.field(QStringLiteral("CANBILL")).setInteger(e.open ? 1 : 0);
    writeNames(clients, e);
    clients.post();
    // The record number is what addCustomer needs to delete the row again if a later table fails.
    return clients.recNo();
}

} // namespace

CustomerContext::CustomerContext(QString dataDir, int coyCode)
    : dataDir_(std::move(dataDir)), coyCode_(coyCode)
{
    shell::CompanyControl control(dataDir_);
    // Without a control row for the company, automatic numbering stays off.
    if (const auto coy = control.company(coyCode_))
        autoNo_ = coy->useTable2;
    hasJobs_ = data::tableExists(dataDir_, kTimcode);
    ledgerAccounts_ = control.hasLedgerAccounts(coyCode_);
}

bool CustomerContext::codeTaken(const QString& code, bool anyCompany) const
{
    // Within the company the look-up goes through findByCode; across companies it matches the bare
    // CLICODE column, since a key contains the company and would not match another's.
    if (!anyCompany)
        return findByCode(dataDir_, coyCode_, code).has_value();
    // An empty code counts as free, so rows with a blank code do not make it look taken.
    if (code.isEmpty())
        return false;
    Table clients;
    clients.open(dataDir_, kClientsTable);
    return clients.locate({QStringLiteral("CLICODE")}, {code});
}

std::optional<Customer> CustomerContext::customer(const QString& key) const
{
    return readCustomer(dataDir_, key);
}

// Writes header, details and ledger row under the company's lock, in that order, the header first
// because it claims the code. The result carries the code and key finally used, which with
// automatic codes the caller cannot know beforehand.
SaveResult CustomerContext::addCustomer(const CustomerEntry& entry)
{
    QString code = normaliseCode(entry.code);
    QString key;
    QString step = kControlTable;
    Table control, clients, cliwip, cliledg;
    // Record numbers of rows this call appended. Zero means nothing to take back, either because
    // the step was not reached or because the row was there before.
    uint32_t header = 0, details = 0, ledger = 0;
    try {
        control.open(dataDir_, kControlTable);
        const uint32_t coyRow = companyRow(control, coyCode_);
        // The number is drawn before control goes into edit below, as the counter step changes the
        // same row.
        if (autoNo_)
            code = QString::number(qint64(control.incrementCounter(QStringLiteral("SCHEDTABNO"), coyRow)));
        if (code.isEmpty())
            return failed(code, {}, QStringLiteral("Client code required!"));
        // Checked after the draw, so an automatic number is held to the company's length limit as
        // well as a typed code.
        if (code.size() > maxCodeLength(coyCode_))
            return failed(code, {}, QStringLiteral("A customer code of company %1 has at most %2 characters.")
                                        .arg(coyCode_).arg(maxCodeLength(coyCode_)));
        key = clientKey(code, coyCode_);
        // The company's add lock (see the header): held until control closes.
        control.goTo(coyRow);
        control.edit();

        step = kClientsTable;
        clients.open(dataDir_, kClientsTable);
        header = appendHeaderIfCodeFree(clients, code, coyCode_, entry);
        // An automatic code a customer holds already (one another program
        // added, a counter behind) is passed over for the next; only a
        // typed code is refused.
        for (int passed = 0; header == 0 && autoNo_ && passed < 1000; ++passed) {
            // The edit is given up for the counter step and taken again after it. Another lane can
            // get in between, which is why the code is tested anew under the new lock. If 41 is
            // drawn and taken and 42 is taken too, the second pass draws 43, and a header written
            // for it ends the loop. After 1000 passes the add is reported as a duplicate.
            control.cancel();
            code = QString::number(qint64(control.incrementCounter(QStringLiteral("SCHEDTABNO"), coyRow)));
            key = clientKey(code, coyCode_);
            control.goTo(coyRow);
            control.edit();
            header = appendHeaderIfCodeFree(clients, code, coyCode_, entry);
        }
        // Nothing has been written to the customer tables at this point, so letting go of the lock
        // is the whole clean-up.
        if (header == 0) {
            control.cancel();
            return {SaveOutcome::Duplicate, code, key, QStringLiteral("Duplicate Client Code!")};
        }
        if (afterWrite)
            afterWrite(kClientsTable);

        // Rows of the key without a header (left by an add cut short) are
        // taken over rather than doubled.
        step = kCliwipTable;
        cliwip.open(dataDir_, kCliwipTable);
        const bool detailsNew = !startDetailsRow(cliwip, key, code, coyCode_);
        // No earlier values are passed, so a row taken over loses its old details to the new
        // entry.
        writeDetails(cliwip, entry.details);
        cliwip.post();
        // Remembered only when the row was appended here. A row taken over existed before this
        // save and must not be deleted when a later step fails.
        if (detailsNew)
            details = cliwip.recNo();
        if (afterWrite)
            afterWrite(kCliwipTable);

        step = kCliledgTable;
        cliledg.open(dataDir_, kCliledgTable);
        // An existing ledger row is left exactly as it is, since its other columns may already be
        // in use.
        if (keyRows(cliledg, kKeyTag, key).empty()) {
            // Only these three columns: the rest belong to the accounting product.
            cliledg.append();
            put(cliledg, "CLICODE", code);
            put(cliledg, "COYCODE", QString::number(coyCode_));
            put(cliledg, "CLIENTCOY", key);
            cliledg.post();
            ledger = cliledg.recNo();
        }
        if (afterWrite)
            afterWrite(kCliledgTable);
        // The control row was locked but not changed, so cancel ends the lock without a write.
        control.cancel();
        return {SaveOutcome::Saved, code, key, {}};
    } catch (const std::exception& e) {
        // Rows go in the reverse order of writing, the header last, so the code stays claimed
        // until the rows that hang on it are gone. The control table was declared outside the try
        // and is still open here, so its lock covers the clean-up.
        if (ledger)
            takeBack(cliledg, ledger);
        if (details)
            takeBack(cliwip, details);
        if (header)
            takeBack(clients, header);
        return failed(code, key, QStringLiteral("The customer could not be saved (%1): %2")
                                     .arg(step, QString::fromUtf8(e.what())));
    }
}

// Takes both locks before writing: first the header, then the details. The details are posted
// first, because their old values can be put back if the header write then fails.
SaveResult CustomerContext::updateCustomer(const QString& key, const CustomerEntry& entry, const CustomerEntry* asRead)
{
    QString step = kClientsTable;
    Table clients, cliwip;
    try {
        clients.open(dataDir_, kClientsTable);
        const auto rows = keyRows(clients, kKeyTag, key);
        if (rows.empty())
            return failed({}, key, QStringLiteral("The customer %1 no longer exists.").arg(key));
        clients.goTo(rows.front());
        clients.edit();
        // Taken from the row and not from the entry, because an edit does not change the code. It
        // is needed when a details row has to be added, and it goes into the result.
        const QString code = clients.field(QStringLiteral("CLICODE")).asString();

        step = kCliwipTable;
        cliwip.open(dataDir_, kCliwipTable);
        std::optional<CustomerDetails> before;
        const bool detailsExisted = startDetailsRow(cliwip, key, code, coyCode_);
        // Read after edit, so these are the values under the lock. They may differ from asRead,
        // and they are what a failed header write must restore.
        if (detailsExisted)
            before = readDetails(cliwip);
        // A details row added here takes every value.
        writeDetails(cliwip, entry.details, asRead && detailsExisted ? &asRead->details : nullptr);
        cliwip.post();
        // Kept because the row may have to be found again after the post.
        const uint32_t detailsRow = cliwip.recNo();
        if (afterWrite)
            afterWrite(kCliwipTable);

        step = kClientsTable;
        try {
            if (changedFrom(asRead, entry, &CustomerEntry::open))
                clients.field(QStringLiteral("CANBILL")).setInteger(entry.open ? 1 : 0);
            writeNames(clients, entry, asRead);
            // Called before the post, so an exception thrown from it takes the same path as a
            // failed header write.
            if (afterWrite)
                afterWrite(kClientsTable);
            clients.post();
        } catch (...) {
            // Gives up the header edit, then restores the details: an existing row gets its
            // earlier values back in full, a row added here is deleted. The rethrow leaves the
            // message to the outer handler.
            clients.cancel();
            if (before) {
                cliwip.goTo(detailsRow);
                cliwip.edit();
                writeDetails(cliwip, *before);
                cliwip.post();
            } else {
                takeBack(cliwip, detailsRow);
            }
            throw;
        }
        return {SaveOutcome::Saved, code, key, {}};
    } catch (const std::exception& e) {
        clients.cancel();
        cliwip.cancel();
        return failed({}, key, QStringLiteral("The customer could not be saved (%1): %2")
                                   .arg(step, QString::fromUtf8(e.what())));
    }
}

SaveResult CustomerContext::setPhoto(const QString& key, const QString& path)
{
    // The limit is counted in UTF-8 bytes, not in characters: an accented letter such as é takes
    // two, so such a path reaches the limit sooner. It is refused before a table is opened, not
    // cut, since a shortened path would point nowhere.
    if (path.toUtf8().size() > width::kPhotoLoc)
        return failed({}, key, QStringLiteral("The photo's path is longer than %1 characters: %2")
                                   .arg(width::kPhotoLoc).arg(path));
    try {
        Table clients;
        clients.open(dataDir_, kClientsTable);
        const auto rows = keyRows(clients, kKeyTag, key);
        if (rows.empty())
            return failed({}, key, QStringLiteral("The customer %1 no longer exists.").arg(key));
        clients.goTo(rows.front());
        clients.edit();
        put(clients, "PHOTOLOC", path);
        clients.post();
        return {SaveOutcome::Saved, {}, key, {}};
    } catch (const std::exception& e) {
        return failed({}, key, QStringLiteral("The photo could not be stored (%1): %2")
                                   .arg(kClientsTable, QString::fromUtf8(e.what())));
    }
}

std::vector<Contact> CustomerContext::contacts(const QString& key) const
{
    std::vector<Contact> out;
    Table t;
    t.open(dataDir_, kContactsTable);
    for (uint32_t r : keyRows(t, kKeyTag, key)) {
        t.goTo(r);
        out.push_back(readContact(t));
    }
    return out;
}

bool CustomerContext::contactTaken(const QString& key, const QString& contCode) const
{
    Table t;
    t.open(dataDir_, kContactsTable);
    // Without a key the search covers the whole table, other companies' contacts included.
    if (key.isEmpty())
        return t.locate({QStringLiteral("CONTCODE")}, {contCode});
    for (uint32_t r : keyRows(t, kKeyTag, key)) {
        t.goTo(r);
        // An exact match, so a caller that wants "a1" to find "A1" has to normalise the code
        // first.
        if (t.field(QStringLiteral("CONTCODE")).asString() == contCode)
            return true;
    }
    return false;
}

// The header row serves as the lock and as proof that the customer still exists; nothing is
// written to it.
SaveResult CustomerContext::addContact(const QString& key, const QString& cliCode, const Contact& contact)
{
    const QString code = normaliseCode(contact.contCode);
    if (code.isEmpty())
        return failed(code, key, QStringLiteral("Contact code required!"));
    QString step = kClientsTable;
    Table clients, contacts;
    try {
        clients.open(dataDir_, kClientsTable);
        const auto header = keyRows(clients, kKeyTag, key);
        if (header.empty())
            return failed(code, key, QStringLiteral("The customer %1 no longer exists.").arg(key));
        // The customer's contact lock: adds to one customer take turns.
        clients.goTo(header.front());
        clients.edit();
        step = kContactsTable;
        // The test has to come after the edit above. Done earlier, two lanes could both find the
        // code free and both append it.
        if (contactTaken(key, code)) {
            clients.cancel();
            return {SaveOutcome::Duplicate, code, key, QStringLiteral("Duplicate Contact Code!")};
        }
        contacts.open(dataDir_, kContactsTable);
        contacts.append();
        // These four columns tie the contact to its customer and are not touched by later updates.
        put(contacts, "CONTCODE", code);
        put(contacts, "CLICODE", cliCode);
        contacts.field(QStringLiteral("COYCODE")).setInteger(coyCode_);
        put(contacts, "CLIENTCOY", key);
        writeContact(contacts, contact);
        contacts.post();
        clients.cancel();
        return {SaveOutcome::Saved, code, key, {}};
    } catch (const std::exception& e) {
        contacts.cancel();
        clients.cancel();
        return failed(code, key, QStringLiteral("The contact could not be saved (%1): %2")
                                     .arg(step, QString::fromUtf8(e.what())));
    }
}

namespace {

// The contact contCode of the customer, the table on it; 0 when none.
uint32_t findContact(Table& t, const QString& key, const QString& contCode)
{
    for (uint32_t r : keyRows(t, kKeyTag, key)) {
        t.goTo(r);
        if (t.field(QStringLiteral("CONTCODE")).asString() == contCode)
            return r;
    }
    return 0;
}

} // namespace

// Works without the customer's lock, since the code does not change and so cannot become a
// duplicate. The code inside contact is ignored; contCode picks the row.
SaveResult CustomerContext::updateContact(const QString& key, const QString& contCode, const Contact& contact)
{
    Table t;
    try {
        t.open(dataDir_, kContactsTable);
        // Leaves the table on the row found, which is the row the edit below locks.
        if (!findContact(t, key, contCode))
            return failed(contCode, key, QStringLiteral("The contact %1 no longer exists.").arg(contCode));
        t.edit();
        writeContact(t, contact);
        t.post();
        return {SaveOutcome::Saved, contCode, key, {}};
    } catch (const std::exception& e) {
        t.cancel();
        return failed(contCode, key, QStringLiteral("The contact could not be saved (%1): %2")
                                         .arg(kContactsTable, QString::fromUtf8(e.what())));
    }
}

SaveResult CustomerContext::deleteContact(const QString& key, const QString& contCode)
{
    QString step = kClientsTable;
    Table clients;
    try {
        // Under the customer's lock, which a job's link to a contact is
        // written under: no lane links a job to the contact meanwhile.
        lockCustomer(clients, dataDir_, key);
        // The contact's job links first: a delete cut short leaves the
        // contact, never a link to a contact that is gone (a new contact
        // given the code would show on the old jobs).
        if (data::tableExists(dataDir_, jobs::kJobContactTable)) {
            step = jobs::kJobContactTable;
            Table links;
            links.open(dataDir_, jobs::kJobContactTable);
            std::vector<uint32_t> rows;
            for (uint32_t r : keyRows(links, kKeyTag, key)) {
                links.goTo(r);
                // Both sides are trimmed, so padding in either does not leave a link behind.
                if (links.field(QStringLiteral("CONCODE")).asString().trimmed() == contCode.trimmed())
                    rows.push_back(r);
            }
            deleteRecords(links, rows);
        }
        step = kContactsTable;
        Table t;
        t.open(dataDir_, kContactsTable);
        // A contact that is already gone is no failure: the result is Saved, and deleting twice
        // does no harm.
        if (findContact(t, key, contCode))
            t.deleteRecord();
        clients.cancel();
        return {SaveOutcome::Saved, contCode, key, {}};
    } catch (const std::exception& e) {
        clients.cancel();
        return failed(contCode, key, QStringLiteral("The contact could not be deleted (%1): %2")
                                         .arg(step, QString::fromUtf8(e.what())));
    }
}

} // namespace brindle::customers
