#pragma once
// The customer tables and their one key.
//
// A customer is one row in each of Clients.DBF (the header), Cliwip.DBF (the
// details) and Cliledg.DBF (the accounting product's ledger row), all three
// carrying the joined key CLIENTCOY: the trimmed code, "-" and the company
// number ("SMITH-1").  Contacts.DBF holds any number of contacts per
// customer under the same key.  The accounting product's ledger tables are
// reached by the key too (see CustomerDelete.h).
//
//   const QString key = clientKey(normaliseCode(" smith"), 1);   // "SMITH-1"
//   auto c = readCustomer(dataDir, key);        // header and details
//   if (c && c->header.isClosed()) ...
//
// The key rule, the code rule and the full name are kept here once; every
// screen, the delete and the tests call them.  Readers throw data::DataError
// when a table cannot be opened or read.
#include <QDate>
#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

namespace brindle::data {
class Table;
}

namespace brindle::customers {

inline const QString kClientsTable = QStringLiteral("Clients.DBF");
inline const QString kCliwipTable = QStringLiteral("Cliwip.DBF");
inline const QString kCliledgTable = QStringLiteral("Cliledg.DBF");
inline const QString kContactsTable = QStringLiteral("Contacts.DBF");
inline const QString kControlTable = QStringLiteral("JXCntrl.DBF");
inline const QString kKeyTag = QStringLiteral("CLIENTCOY");

// Column widths the screens limit their entries to.
namespace width {
constexpr int kCode = 11;          // CLICODE as typed (Clients.DBF holds 20)
constexpr int kDetailKey = 14;     // Cliwip.DBF CLIENTCOY, the narrowest key column
constexpr int kDetailCode = 10;    // Cliwip.DBF CLICODE
constexpr int kPhotoLoc = 250;
} // namespace width

// Letters a to z become A to Z; nothing else changes.
QString upperAscii(const QString& text);
// A code as stored: trimmed, then upperAscii.
QString normaliseCode(const QString& typed);
// CLIENTCOY: the trimmed code, "-" and the company number in decimal.
QString clientKey(const QString& code, int coyCode);
// The longest code whose key fits every key column (Cliwip.DBF's 14
// characters) and the code box (11): 11 for companies 1 to 99, 10 for
// 100 to 999.
int maxCodeLength(int coyCode);
// FULLNAME: first name, a blank, initials, a blank, last name, each as
// typed (an empty part keeps its blank).
QString fullName(const QString& firstName, const QString& initials, const QString& lastName);

// Whether a save writes a column of a form's entry: always, unless it knows
// the entry as the form read it (before); then only a value the person
// changed is written, so a save never puts back from its old copy what
// another lane wrote meanwhile.
template <typename Entry, typename Value>
bool changedFrom(const Entry* before, const Entry& now, Value Entry::*member)
{
    return !before || now.*member != before->*member;
}

// The optional ledger tables of the jobs module, found by their files in
// any letter case.
struct OptionalLedgers {
    bool tsLedger = false;    // Tsledger.DBF
    bool matLedg = false;     // MatLedg.dbf
    bool pltLedger = false;   // PLTLedger.dbf
    static OptionalLedgers find(const QString& dataDir);
};

// Clients.DBF.
struct CustomerHeader {
    uint32_t recNo = 0;
    QString cliCode;
    QString coyCode;
    QString clientCoy;
    QString fName;
    QString initials;
    QString lName;
    QString fullName;
    QDate openDate;
    int canBill = 1;          // 1 open, 0 closed
    int open = 1;
    QString lastJobNo;
    QString photoLoc;
    int statement = 0;

    bool isClosed() const { return canBill == 0; }
};

// Cliwip.DBF.
struct CustomerDetails {
    QString address1, address2, address3;
    QString postAddr1, postAddr2, postAddr3;
    QString postZone;
    QString phoneNum;
    QString faxNum;
    QString descr;     // mobile
    QString emailId;
    QString notes;
};

struct Customer {
    CustomerHeader header;
    std::optional<CustomerDetails> details;   // empty when the row is missing
};

// Contacts.DBF.
struct Contact {
    uint32_t recNo = 0;
    int coyCode = 0;
    QString clientCoy;
    QString cliCode;
    QString contCode;
    QString firstName;
    QString lastName;
    QDate birthday;
    QString position;
    QString homeAddr1, homeAddr2, homeAddr3;
    QString postAddr1, postAddr2, postAddr3;
    QString postZone;
    QString email;
    QString ddi;
    QString mobile;
    QString notes;
};

CustomerHeader readHeader(const data::Table& clients);
CustomerDetails readDetails(const data::Table& cliwip);
Contact readContact(const data::Table& contacts);

// The customer of a key; empty when there is no header row.
std::optional<Customer> readCustomer(const QString& dataDir, const QString& key);
// The company's customer whose code is exactly code (trailing blanks of the
// stored code aside); empty when none.
std::optional<CustomerHeader> findByCode(const QString& dataDir, int coyCode, const QString& code);
// FULLNAME for the docket and receipt forms; empty when the customer is not
// found.
QString customerFullName(const QString& dataDir, const QString& key);

// The record numbers of the rows of table whose tag holds exactly key,
// deleted rows skipped; table must be open with that tag available.
std::vector<uint32_t> keyRows(data::Table& table, const QString& tag, const QString& key);

// Locks the customer's header row (Clients.DBF, opened on clients), the lock
// a customer's delete holds from its first step to its last: rows written
// for the customer under it can never outlive the customer.  DataError
// naming the customer when it has no header row (deleted meanwhile), or
// when the lock is not had within the lock wait.  clients.cancel() lets go.
void lockCustomer(data::Table& clients, const QString& dataDir, const QString& key);

} // namespace brindle::customers
