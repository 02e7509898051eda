#pragma once
// The rows behind the customer list and the maintenance screen's grid: every
// customer of one company with the columns those grids show, read from
// Clients.DBF and its details row in Cliwip.DBF (joined on CLIENTCOY).
//
//   CustomerRows rows(dataDir, 1);
//   for (const CustomerRow& r : rows.current()) ...
//
// Design.  A grid asks again on every keystroke of a search box and every
// sort, so the rows read once are kept with the two tables' change marks
// and record counts (data::Table::changeMark): while neither table was
// changed or grew, current() answers from memory; when they only grew (a
// customer added on any lane), only the new records are read, and the
// details of the new customers looked for among all the details records
// (an add takes over a details row an add cut short left).  An edit or a
// delete moves a mark: the next current() then looks over both tables'
// records raw (data::RecordHashes, no field decoding) and reads again only
// those that changed, each in place when it stays the same customer of the
// company with the same key (an edited name, address or phone); anything
// else (a customer deleted, moved to another company or given another key)
// reads both tables again.  The customer screens are the only writers of
// these two tables, and every write of theirs moves the mark.  A table that
// cannot tell (no mark) is read every time, and a table file replaced
// whole (a pack) is read again.  The two tables stay open (shared) while the
// object lives.
//
// DataError when a table cannot be opened or read.
#include <QHash>
#include <QString>

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

namespace brindle::customers {

struct CustomerRow {
    QString cliCode;
    QString clientCoy;
    QString fName;
    QString lName;
    QString fullName;
    QString photoLoc;
    int canBill = 1;
    bool hasDetails = false;     // a Cliwip.DBF row of the key exists
    QString postAddr1;           // from the details row
    QString phoneNum;
    QString emailId;

    bool closed() const { return canBill == 0; }
};

// The rows of type Kept kept for a folder and company for the rest of the
// program: the one object every reader of that folder and company shares.
template <class Kept>
std::shared_ptr<Kept> keptRowsOf(const QString& dataDir, int coyCode)
{
    static std::mutex guard;
    static std::map<std::pair<QString, int>, std::shared_ptr<Kept>> kept;
    const std::lock_guard<std::mutex> lock(guard);
    std::shared_ptr<Kept>& slot = kept[{dataDir, coyCode}];
    if (!slot)
        slot = std::make_shared<Kept>();
    return slot;
}

class CustomerRows {
public:
    CustomerRows(QString dataDir, int coyCode);
    ~CustomerRows();
    CustomerRows(const CustomerRows&) = delete;
    CustomerRows& operator=(const CustomerRows&) = delete;

    // Rows kept from one object to the next: the object shares the rows the
    // last object made this way read for the folder and company, and its
    // current() brings them up to date as any object's does (reading only
    // what changed).  The tables are open only while an object lives; the
    // rows stay in memory for the rest of the program.
    static std::unique_ptr<CustomerRows> keptAcrossObjects(const QString& dataDir, int coyCode);

    // The company's customers in Clients.DBF record order.
    const std::vector<CustomerRow>& current();
    // Forgets the rows read, so the next current() reads the tables.
    void invalidate();
    // How many times the tables were read (for tests).
    int reads() const;
    // Moves whenever current() changed the rows in any way.
    int changes() const;

private:
    struct Kept;
    CustomerRows(QString dataDir, int coyCode, std::shared_ptr<Kept> kept);

    struct Marks {
        std::optional<uint32_t> clients, cliwip;
        uint32_t clientsCount = 0, cliwipCount = 0;
        // The files read (a table rewritten whole, as a pack does, is
        // another file): device and inode of each.
        uint64_t clientsDev = 0, clientsIno = 0, cliwipDev = 0, cliwipIno = 0;
        bool operator==(const Marks&) const = default;
        bool sameFiles(const Marks& o) const
        {
            return clientsDev == o.clientsDev && clientsIno == o.clientsIno && cliwipDev == o.cliwipDev
                && cliwipIno == o.cliwipIno;
        }
    };
    Marks marks();
    void read();
    // Clients.DBF records from..to and Cliwip.DBF records wipFrom..wipTo.
    void readRange(uint32_t from, uint32_t to, uint32_t wipFrom, uint32_t wipTo);
    // Reads again, in place, the records changed since the rows were read;
    // false when a change cannot be made in place (read() then).
    bool readChanged();
    // The customer columns of the current Clients.DBF record into row.
    void readHeader(CustomerRow& row) const;
    void readDetails(CustomerRow& row) const;

    struct Tables;
    QString dataDir_;
    int coyCode_;
    std::unique_ptr<Tables> tables_;
    std::shared_ptr<Kept> kept_;
};

} // namespace brindle::customers
