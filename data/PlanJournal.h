#pragma once
// The journal of a run of many row writes (a price change over every item of
// a company): the whole plan, written and synced in the data folder before
// any row is touched, held under an exclusive lock while the run writes, and
// removed once the tables are flushed.  A run cut short (the lane killed, the
// power lost) leaves its journal; the next start of any lane claims it and
// writes the plan again, which completes it when every write of the plan can
// be made again without harm.
//
//   std::unique_ptr<PlanJournal> j = PlanJournal::create(folder, "PriceChange-", planBytes);
//   ... every row written, the tables flushed ...
//   j->finish();
//
//   for (const QString& name : PlanJournal::pending(folder, "PriceChange-"))
//       if (auto j = PlanJournal::claim(folder, name)) { replay(j->read()); ...; j->finish(); }
//
// The file is "<prefix><uuid>.jnl": the bytes given, framed by a mark of
// eight bytes (each kind of run has its own, "BRPLAN01" unless it says) and
// a checksum, so a torn or foreign file reads as damaged (read() throws
// DataError; setAside() renames it so it is not tried again).  A journal
// whose lock is held belongs to a run still going on another lane: claim()
// gives nullptr for it.  Failures to write the journal throw DataError, and
// nothing has been written then.
//
// Every journal of the data folder (these, and the delete plans of
// DeletePlan.h) is locked by lockedJournal: an exclusive lock of the whole
// file by both locking calls the system has, so a lane of any build that
// holds either keeps the others off it.
//
// Every journal of the program is framed alike (frameJournal): a mark of
// eight bytes naming what it holds, the payload, and its SHA-1.  A journal
// kept under one name and replaced whole (a sale being stored, a bank
// deposit, a copy into a folder) is written by writeJournalFile and read by
// readJournalFile; one rewritten in place under its lock (a delete plan)
// frames its bytes the same way.  The journals of the builds before were
// plain JSON without a frame: a reader that says so (unframedBefore) takes
// bytes that carry no mark as such a journal, whole.
#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

namespace brindle::data {

class PlanJournal {
public:
    PlanJournal(const PlanJournal&) = delete;
    PlanJournal& operator=(const PlanJournal&) = delete;
    ~PlanJournal();

    // Writes plan whole to a new journal in folder, synced to the disk before
    // its name appears, locked before any other lane can see it.
    static std::unique_ptr<PlanJournal> create(const QString& folder, const QString& prefix, const QByteArray& plan,
                                               const QByteArray& mark = defaultMark());
    // Takes the journal named name in folder when no running lane holds it;
    // nullptr when one does, or when it was finished meanwhile.
    static std::unique_ptr<PlanJournal> claim(const QString& folder, const QString& name);
    // The journals with that prefix in folder (file names), oldest name
    // order not implied.  Journals whose writing never finished (no name
    // yet) are removed when no lane holds them.
    static QStringList pending(const QString& folder, const QString& prefix);

    // The plan bytes; DataError when the file is damaged, unreadable, or
    // carries another mark.
    QByteArray read(const QByteArray& mark = defaultMark()) const;
    // The same for a journal that may carry any of marks (a program that
    // changed its plan's form reads the form before too); found is set to
    // the mark it carries.
    QByteArray read(const QList<QByteArray>& marks, QByteArray& found) const;
    // The run is complete: the journal goes (still under its lock).
    void finish();
    // A journal that cannot be read is renamed aside (".bad").
    void setAside();

    const QString& path() const { return path_; }

    static QByteArray defaultMark() { return QByteArrayLiteral("BRPLAN01"); }

private:
    PlanJournal(int fd, QString path) : fd_(fd), path_(std::move(path)) {}
    int fd_ = -1;
    QString path_;
};

// Opens the journal file at path (made when create is set and it is
// missing) and locks it whole without waiting: the descriptor, or -1 when
// another lane holds it, when it is missing, or when it was removed or
// replaced while the lock was taken (a lock counts only on the file its
// name still names).  DataError when create is set and it cannot be made.
int lockedJournal(const QString& path, bool create);

// The framed bytes of a journal: mark (eight bytes), payload, its SHA-1.
QByteArray frameJournal(const QByteArray& mark, const QByteArray& payload);
// The payload of framed bytes carrying one of marks (found: that mark).
// Bytes that carry none are, with unframedBefore, the unframed journal of a
// build before: returned whole, found empty.  DataError naming path when
// the bytes are torn or damaged, or (without unframedBefore) carry no mark.
QByteArray unframeJournal(const QByteArray& bytes, const QList<QByteArray>& marks, QByteArray& found,
                          const QString& path, bool unframedBefore = false);
// Writes the journal at path whole: framed, to a new file beside it, synced,
// renamed over the name and the folder synced, so a stop leaves the journal
// before or this one, whole, on the disk.  The file has the read and write
// bits of its folder (openShared).  DataError when it cannot be written;
// the journal before is left then.
void writeJournalFile(const QString& path, const QByteArray& mark, const QByteArray& payload);
// The payload of the journal at path (as unframeJournal); nullopt when there
// is none.  DataError when it cannot be read or is damaged, and at once,
// without waiting or reading on, when what lies under the name is no file
// a journal writer leaves: a link, a pipe, a device, a folder, or a file of
// more than maxBytes (the folders a journal lies in are written by every
// user of the shop's group).
constexpr qint64 kJournalMaxBytes = qint64(64) << 20;
std::optional<QByteArray> readJournalFile(const QString& path, const QList<QByteArray>& marks,
                                          bool unframedBefore = false, qint64 maxBytes = kJournalMaxBytes);
// Removes the journal at path; with synced, the folder is synced after.
void removeJournalFile(const QString& path, bool synced);
// Removes the new files that writers of journals named namePrefix* in folder
// left when stopped before their rename (writeJournalFile removes those of
// its own journal; a journal never written again keeps its own until this).
// A writer at work keeps its file.
void removeLeftJournalParts(const QString& folder, const QString& namePrefix);

} // namespace brindle::data
