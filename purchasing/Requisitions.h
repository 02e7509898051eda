#pragma once
// Requisitions: stock taken out of the shop for the shop's own use.  A
// header (JXRequisition.DBF) says who took it, why and when; its lines
// (JXReqDet.DBF) say which items in which quantities.  A requisition with
// "Draw down stock" ticked lowers each line's item on hand (NOITEMS) by the
// line's quantity and gives it back when the line goes.
//
//   Requisitions reqs(dataFolder, 1);
//   QString no = reqs.takeNumber();                 // "REQ-12": the shared order counter, raised
//   Requisition r{.reqNo = no, .whoFor = "Sam", .reqDate = today, .drawDown = true};
//   RequisitionOutcome h = reqs.saveHeader(r, true);
//   RequisitionOutcome l = reqs.saveLine(no, std::nullopt, "APPLE", 5);   // NOITEMS - 5
//   reqs.saveLine(no, l.line.recNo, "APPLE", 3);                          // NOITEMS + 2
//   reqs.deleteLine(l.line.recNo);                                        // NOITEMS + 3
//
// Numbers come from LASTSTKORD of the company's stock-control row, the
// counter supplier orders use, raised in one locked step; a number a
// requisition holds already is passed over, and a number taken and then
// not saved stays used.
//
// Each line write is one unit: the header is read again for its draw-down,
// the line locked and read again (its former item and quantity come from
// that read, never from what a screen showed), the items it moves locked
// and read again by key, then the line is written and the items' NOITEMS
// moved on their fresh reads.  Should any write fail, what was written is
// taken back and the outcome says why; a line is never kept without its
// stock change, nor a stock change without its line.  Changing a line's
// item gives the former item its quantity back and draws the full new
// quantity from the new one.  A requisition's draw-down cannot be switched
// while it has lines (the stock the lines drew would no longer match).
//
// Failures never throw: the outcome carries ok false and the reason.
#include <QDate>
#include <QString>

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace brindle::data {
class Table;
}

namespace brindle::purchasing {

inline const QString kRequisitionTable = QStringLiteral("JXRequisition.DBF");
inline const QString kRequisitionLineTable = QStringLiteral("JXReqDet.DBF");

struct Requisition {
    uint32_t recNo = 0;
    int coyCode = 0;          // COYCODE
    QString reqNo;            // REQNO: "REQ-12"
    QString reqNoCoy;         // REQNOCOY: "REQ-12-1"
    QString whoFor;           // WHOFOR
    QString reason;           // REASON
    QDate reqDate;            // REQDATE
    bool drawDown = false;    // DRAWDOWN = 1
};

struct RequisitionLine {
    uint32_t recNo = 0;
    int coyCode = 0;          // COYCODE
    QString reqNoCoy;         // REQNOCOY
    QString reqNo;            // REQNO
    QString matCode;          // MATCODE
    double quantity = 0;      // QUANTITY
};

namespace RequisitionText {
inline const QString SaveFailed = QStringLiteral("Save did not succeed. Try again.");
inline const QString LineSaveFailed = QStringLiteral("Save did not succeed.  Try again.");
inline const QString NothingToEdit = QStringLiteral("Nothing to edit.");
inline const QString NothingToDelete = QStringLiteral("Nothing to delete.");
inline const QString DetailsNotDeleted = QStringLiteral("Could not delete details..is someone else accessing them?");
inline const QString NotDeleted = QStringLiteral("Could not delete requisition.  Is someone else using it?");
inline const QString Discontinued = QStringLiteral("This item has been discontinued!");
inline const QString ItemNotFound = QStringLiteral("Could not find that stock item.");
inline const QString DrawDownLocked =
    QStringLiteral("\"Draw down stock\" cannot be changed while the requisition has lines.");
inline const QString DeleteLineQuestion = QStringLiteral("Delete this requisition line?");
inline const QString DeleteQuestion = QStringLiteral("Delete this requisition and all its lines?");
} // namespace RequisitionText

// "REQ-" and the counter value without decimals.
QString requisitionNumberText(double counter);
// REQNOCOY: "REQ-12-1".
QString requisitionKey(const QString& reqNo, int coyCode);

struct RequisitionOutcome {
    bool ok = false;
    QString failure;          // why not; nothing of the step was kept
    Requisition header;       // the header as written (saveHeader)
    RequisitionLine line;     // the line as written or deleted
};

class Requisitions {
public:
    Requisitions(QString dataFolder, int coyCode);
    ~Requisitions();
    Requisitions(const Requisitions&) = delete;
    Requisitions& operator=(const Requisitions&) = delete;

    // How long each write waits for another lane's lock (the tables' own
    // wait unless set).
    void setLockWait(int milliseconds);

    // The next number: LASTSTKORD + 1 in one locked step.  Throws
    // data::DataError when the counter cannot be raised.
    QString takeNumber();

    // The company's requisitions in file order.
    std::vector<Requisition> all() const;
    std::optional<Requisition> find(const QString& reqNo) const;
    // The picker: WHOFOR containing the trimmed text in any letter case, in
    // file order; an empty text lists all, by date.
    std::vector<Requisition> search(const QString& whoFor) const;
    std::vector<RequisitionLine> lines(const QString& reqNo) const;

    // "Save F4": a new header, or the header of that number edited on a
    // fresh read (number and key unchanged).  Editing refuses a changed
    // draw-down while the requisition has lines.
    RequisitionOutcome saveHeader(const Requisition& entry, bool adding);
    // "Save" of the line panel: a new line (lineRecNo empty) or the line at
    // lineRecNo, with its stock change when the requisition draws down.
    // The item must be one of the company's items.
    RequisitionOutcome saveLine(const QString& reqNo, std::optional<uint32_t> lineRecNo, const QString& matCode,
                                double quantity);
    // "Delete F12": the line deleted, its quantity given back when the
    // requisition draws down, in one step.
    RequisitionOutcome deleteLine(uint32_t lineRecNo);
    // "Delete F6": each line as deleteLine, then the header; a line that
    // cannot be deleted keeps it and the lines after it, and the header.
    // The header is locked throughout, so no lane adds a line meanwhile.
    RequisitionOutcome deleteRequisition(const QString& reqNo);

    struct Tables;

private:
    // deleteLine; with heldHeader (the requisition whose header the caller
    // holds locked) the header is neither locked again nor read.
    RequisitionOutcome deleteLineOf(uint32_t lineRecNo, const Requisition* heldHeader);

    QString dataFolder_;
    int coyCode_;
    std::unique_ptr<Tables> t_;
};

Requisition readRequisition(const data::Table& t);
RequisitionLine readRequisitionLine(const data::Table& t);

} // namespace brindle::purchasing
