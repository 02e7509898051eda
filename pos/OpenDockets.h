#pragma once
// Which dockets are open on a lane.  A lane marks the docket it has open
// (the one being rung up, released from hold or loaded from the review) by
// locking that docket's byte of OpenDockets.lock in the data folder -- an
// open file description lock, the kind the table files use.  The mark lasts
// while the docket is the lane's current one and goes with the lane's files
// when it stops or dies.  So a docket a live lane has open is never counted
// as interrupted, listed for completion or taken by another lane, and one a
// stopped lane left is.
//
//   OpenDockets mine(dataFolder, laneName);
//   switch (mine.claim(slipNo, coyCode)) ...   // Claimed, OpenElsewhere, Unknown
//   mine.laneWith(slipNo, coyCode);            // "till-2 (/home/till/.config/brindle)"
//   OpenDockets(dataFolder).openElsewhere(slipNo, coyCode);
//
// The file.  It is made with the read and write bits of the data folder
// (platform::openShared), as every lock file of the shop, so lanes of every
// user of the shop's group mark in one file.  No table changes shape; the
// file is created when missing and never removed.
//
// Where a mark lies.  Every byte locked stays below 2^31, the offsets a
// network share's byte locks take.  A docket's byte is its number times
// 10000 plus its company, as the builds before marked it, taken modulo
// kDocketBytes: below docket 214,748 the builds agree on the byte, and from
// there the byte comes round again only every 134,217,724 dockets of a
// company -- two dockets that far apart are never open at once, and should
// two dockets ever share a byte, each only keeps the other from being taken
// (never lets one be taken twice).  Above the dockets' bytes lie kLaneSlots
// bytes, one per lane that marks: a lane takes the first free one with its
// first claim and keeps it while it lives, and writes at the start of the
// file, in its slot's record, its name and the docket it has open.
// laneWith reads those records, for the lanes whose slot is held, so a
// refusal can say which lane has the docket.
//
// When the marks cannot be read.  A lock file that cannot be opened (a lane
// of another user, a folder closed to it) or a lock call that fails for
// another reason than "held" (a share that carries no byte locks) leaves
// the lane unable to tell which dockets other lanes have open: every answer
// is then Unknown, which the callers take as "maybe open elsewhere" -- the
// lane takes no docket of another lane, counts none as interrupted -- and
// the first failure of a kind is told once to the operator, naming the
// file and the reason (problem() keeps it).  Nor is a new docket rung up
// (CounterSession::CreateNewSalesSlip): unmarked, it would look interrupted
// to every other lane, which would take it from the review while this lane
// has it on screen.  A mark kept some other way (a file per docket) would
// outlive a lane that dies, where a byte lock goes with it.
//
// Two objects of one program exclude each other as two lanes do.  Each opens
// the file through platform::openSharedFile: the process has one open
// description of it, closed with the last object, so that a share whose
// client keeps the locks per process (NFS, SMB, FUSE) drops no mark when a
// road of the lane (the review's probe, the start's completion of journals)
// opens and closes the file; which object holds which byte is kept in the
// process, so that its objects refuse each other, and openElsewhere and
// laneWith answer for the lane's other objects before the kernel is asked
// about the other lanes.  A forked child opens its own.
#include <QString>

#include <optional>

struct flock;

namespace brindle::pos {

namespace OpenDocketsText {
// "Which dockets other lanes have open cannot be told (<file>: <reason>).  ..."
QString unreadable(const QString& file, const QString& reason);
// "Docket <n> is open on lane <lane>.  It cannot be taken on this lane."
QString openOnLane(double slipNo, const QString& lane);
} // namespace OpenDocketsText

class OpenDockets {
public:
    static inline const QString kFileName = QStringLiteral("OpenDockets.lock");
    // The bytes that mark dockets: 0 to kDocketBytes - 1.
    static constexpr long long kDocketBytes = 0x7fffffc0;
    // The lanes' slots: the bytes kDocketBytes to 2^31 - 1.
    static constexpr int kLaneSlots = 64;
    // The record of slot i: kRecordSize bytes from byte i * kRecordSize.
    static constexpr int kRecordSize = 256;

    enum class Answer { No, Yes, Unknown };
    enum class Claim { Claimed, OpenElsewhere, Unknown };

    // laneName: how the lane names itself to other lanes (empty: a lane
    // that only looks).
    explicit OpenDockets(const QString& dataFolder, QString laneName = {});
    ~OpenDockets();
    OpenDockets(const OpenDockets&) = delete;
    OpenDockets& operator=(const OpenDockets&) = delete;

    // Makes the docket this object's open one, dropping the mark of the one
    // before.  OpenElsewhere (the mark before kept) when another has it
    // open; Unknown when the marks cannot be read or set (the mark before is
    // dropped, nothing is marked).
    Claim claim(double slipNo, int coyCode);
    // Drops the mark.
    void release();
    // Whether another object, of this lane or another, has the docket open.
    Answer openElsewhere(double slipNo, int coyCode) const;
    // The name of the lane that has the docket open, as it wrote it; empty
    // when no lane with a name has it or its record cannot be read.
    QString laneWith(double slipNo, int coyCode) const;
    // Why the marks cannot be read or set; empty while they can.
    const QString& problem() const { return problem_; }
    QString path() const { return path_; }

    // The byte of a docket's mark.
    static long long byteOf(double slipNo, int coyCode);

    // The lock call every mark goes through (platform::setLockCall's by
    // default).  Tests of a share without byte locks put one here that fails.
    using LockCall = int (*)(int fd, int cmd, struct flock* fl);
    static void setLockCall(LockCall call);

private:
    // Whether the file is open for this process (not a forked child's copy).
    bool mine() const;
    // 0, or the errno of a failed call.
    int takeSlot();
    void writeRecord(double slipNo, int coyCode);
    void dropMark();
    void failed(const QString& reason) const;

    QString path_;
    QString laneName_;
    int fd_ = -1;                       // -1 when the file cannot be opened
    int slot_ = -1;                     // the lane's slot, once taken
    std::optional<long long> marked_;   // the byte locked
    mutable QString problem_;
};

} // namespace brindle::pos
