#pragma once
// One company's customers as the customer screens share them: the company's
// switches, the customer selected on the maintenance screen, and every write
// the record, contact and photo forms make, each addressed by key.
//
//   CustomerContext ctx(dataDir, 1);
//   CustomerEntry e;  e.code = "smith";  e.lName = "Smith";
//   SaveResult r = ctx.addCustomer(e);         // r.key == "SMITH-1"
//   ctx.selectedKey = r.key;
//   ctx.addContact(r.key, contact);
//
// Design.  The forms hold no table and no row position: they are handed the
// context and the key of the customer, and each write opens the tables,
// finds its rows by key and changes them in locked steps on a fresh read
// (data::Table::edit), so another lane's change made meanwhile is never
// overwritten by a stale row, and a customer another lane deleted is
// reported instead of written.
//
// Adding a customer writes three rows (header, details, ledger row) that
// belong together.  Customer adds of one company take turns on the lock of
// the company's JXCntrl.DBF row, which each holds from its duplicate test
// to its last row; the automatic code is drawn inside that add from the
// counter SCHEDTABNO in the locked counter step, so two lanes never draw
// one code and no code is used up by an add that was not saved.  The header
// is written first and claims the code; the details and the ledger row
// follow; should one of them fail, the rows written are deleted again, so
// the customer is saved whole or not at all.  Editing locks the header and
// details rows first and writes the details before the header; a failed
// header write puts the details back as they were.
//
// Failures come back as SaveResult with a message naming what failed; no
// call throws for a data error.
#include "customers/CustomerTables.h"

#include <QString>

#include <functional>
#include <optional>
#include <vector>

namespace brindle::customers {

// What the record forms write.
struct CustomerEntry {
    QString code;            // as typed; normalised when stored (ignored with automatic codes)
    QString fName;           // as typed: trimmed into FNAME, whole into FULLNAME
    QString initials;
    QString lName;
    QString lastJobNo = QStringLiteral("0");
    bool open = true;                   // CANBILL 1, else 0
    std::optional<bool> statement;      // written only when given
    CustomerDetails details;            // trimmed when stored, but for DESCR and NOTES
};

enum class SaveOutcome { Saved, Duplicate, Failed };

struct SaveResult {
    SaveOutcome outcome = SaveOutcome::Failed;
    QString code;      // the code stored (or refused)
    QString key;       // its CLIENTCOY
    QString message;   // for Failed: what went wrong, naming the table
    bool saved() const { return outcome == SaveOutcome::Saved; }
};

class CustomerContext {
public:
    // Reads the company's switches: automatic codes (JXCntrl.DBF USETABLE2
    // = 1), the jobs module (Timcode.dbf exists) and ledger accounts kept
    // (JXAccDet.DBF has a row of the company).  DataError when JXCntrl.DBF
    // cannot be read.
    CustomerContext(QString dataDir, int coyCode);

    const QString& dataDir() const { return dataDir_; }
    int coyCode() const { return coyCode_; }
    bool autoNo() const { return autoNo_; }
    bool hasJobs() const { return hasJobs_; }
    bool keepsLedgerAccounts() const { return ledgerAccounts_; }
    QString keyOf(const QString& code) const { return clientKey(code, coyCode_); }

    // The customer selected on the maintenance screen (its CLIENTCOY).
    QString selectedKey;

    // Whether the company has a customer whose code is exactly code; with
    // anyCompany, whether any company has.
    bool codeTaken(const QString& code, bool anyCompany = false) const;
    std::optional<Customer> customer(const QString& key) const;

    // Adds a customer: OPEN 1, PAYREF 0, OPENDATE today.  With
    // automatic codes the code is drawn here.  Duplicate when the code is
    // taken (nothing written; an automatic number drawn stays used).
    SaveResult addCustomer(const CustomerEntry& entry);
    // Writes the entry over the customer of key (its code stays).  A
    // missing details row is added.  Given asRead (the entry as the form
    // read it), only the values that differ from it are written: what
    // another lane wrote since (a job's LASTJOBNO, another field) stays.
    SaveResult updateCustomer(const QString& key, const CustomerEntry& entry, const CustomerEntry* asRead = nullptr);
    // PHOTOLOC of the customer; empty clears it.
    SaveResult setPhoto(const QString& key, const QString& path);

    // Contacts of a customer in file order.
    std::vector<Contact> contacts(const QString& key) const;
    // Whether the customer has a contact whose code is exactly contCode;
    // with an empty key, whether any contact of any customer has it.
    bool contactTaken(const QString& key, const QString& contCode) const;
    // Adds a contact to the customer of key (code normalised); Duplicate
    // when the customer has that code already.  Contact adds of one
    // customer take turns on the lock of its header row.
    SaveResult addContact(const QString& key, const QString& cliCode, const Contact& contact);
    // Writes the contact's entries over the customer's contact contCode.
    SaveResult updateContact(const QString& key, const QString& contCode, const Contact& contact);
    SaveResult deleteContact(const QString& key, const QString& contCode);

    // Called after each row an add or edit writes, with the table's name;
    // a test throws from it to stop the save there.
    std::function<void(const QString& table)> afterWrite;

private:
    QString dataDir_;
    int coyCode_;
    bool autoNo_ = false;
    bool hasJobs_ = false;
    bool ledgerAccounts_ = false;
};

} // namespace brindle::customers
