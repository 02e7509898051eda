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
// customer added on any lane), only the new records are read; an edit or a
// delete moves a mark and the next current() reads both tables again.  The
// customer screens are the only writers of these two tables, and every
// write of theirs moves the mark.  A table that cannot tell (no mark) is
// read every time.  The two tables stay open (shared) while the object
// lives.
//
// DataError when a table cannot be opened or read.
#include <QHash>
#include <QString>

#include <cstdint>
#include <memory>
#include <optional>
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

class CustomerRows {
public:
    CustomerRows(QString dataDir, int coyCode);
    ~CustomerRows();
    CustomerRows(const CustomerRows&) = delete;
    CustomerRows& operator=(const CustomerRows&) = delete;

    // The company's customers in Clients.DBF record order.
    const std::vector<CustomerRow>& current();
    // Forgets the rows read, so the next current() reads the tables.
    void invalidate();
    // How many times the tables were read (for tests).
    int reads() const { return reads_; }

private:
    struct Marks {
        std::optional<uint32_t> clients, cliwip;
        uint32_t clientsCount = 0, cliwipCount = 0;
        bool operator==(const Marks&) const = default;
    };
    Marks marks();
    void read();
    // Clients.DBF records from..to and Cliwip.DBF records wipFrom..wipTo.
    void readRange(uint32_t from, uint32_t to, uint32_t wipFrom, uint32_t wipTo);

    struct Tables;
    QString dataDir_;
    int coyCode_;
    std::unique_ptr<Tables> tables_;
    std::vector<CustomerRow> rows_;
    QHash<QString, size_t> byKey_;
    std::optional<Marks> readAt_;
    int reads_ = 0;
};

} // namespace brindle::customers
