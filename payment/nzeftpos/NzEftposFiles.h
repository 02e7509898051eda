#pragma once
// The NZ EFTPOS client's exchange folder: the request records the lane
// writes into TXN.INP, the answer records it reads from TXN.OUT, and the
// folder's housekeeping.  Plain functions over files and text;
// NzEftposLinks.h runs the exchanges on the poll ticks.
//
//   nzeftpos::ExchangeFolder folder(sLocStr);
//   folder.clear();
//   folder.writeRequest(nzeftpos::transactionRecord('P', 1230, 0, 1234, false));
//   if (auto reply = nzeftpos::readAnswer(folder.read("TXN.OUT"))) ...
//
// An answer counts only once the client has finished writing it: a record
// ending in a line break and long enough for the positions read.  A
// half-written TXN.OUT is left alone (never read as an approval) and read
// again on a later tick.
#include <QByteArray>
#include <QString>

#include <optional>

namespace brindle::payment::nzeftpos {

class ExchangeFolder {
public:
    explicit ExchangeFolder(const QString& location = {});
    const QString& path() const { return path_; }
    bool exists() const;
    bool has(const char* name) const;
    // The whole file, empty when missing or not a plain file (a pipe in its
    // place is not waited on); at most 1 MiB is read.
    QByteArray read(const char* name) const;
    bool remove(const char* name) const;
    // Deletes TXN.INP, TXN.BSY, TXN.TMP, TXN.OUT, INFO.OUT, RECEIPT_1.RPT
    // and RECEIPT_2.RPT where they exist.
    void clear() const;
    // Writes the record as TXN.INP (ended by CR LF, replaced whole, so the
    // client never sees half a request; a link in its place is replaced,
    // not written through); false when it cannot.
    bool writeRequest(const QByteArray& record) const;

private:
    QString file(const char* name) const;
    QString path_;
};

// The 1261-character transaction record ("E"): type 'P' or 'R', whole
// cents, the docket as reference; reversal writes version "0006".
QByteArray transactionRecord(char type, qint64 purchaseCents, qint64 cashOutCents, double reference, bool reversal);
QByteArray logonRecord();
QByteArray journalRecord();
QByteArray lastTransactionRecord();
QByteArray duplicateReceiptRecord();

struct Answer {
    char type = 0;          // 'e', 't', 'p', 'l', 's'
    QString success;        // the success flag
    QString code;           // response code ("e", "l")
    QString text;           // response text ("e", "l", "t" when failed)
};
// nullopt while the answer is incomplete or not a known record.
std::optional<Answer> readAnswer(const QByteArray& file);

} // namespace brindle::payment::nzeftpos
