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
//   OpenDockets mine(dataFolder);
//   if (!mine.claim(slipNo, coyCode)) ...   // open on another lane
//   OpenDockets(dataFolder).openElsewhere(slipNo, coyCode);
//
// Two objects of one program exclude each other as two lanes do.  No table
// changes shape; the lock file is created when missing and never removed.
#include <QString>

#include <optional>

namespace brindle::pos {

class OpenDockets {
public:
    static inline const QString kFileName = QStringLiteral("OpenDockets.lock");

    explicit OpenDockets(const QString& dataFolder);
    ~OpenDockets();
    OpenDockets(const OpenDockets&) = delete;
    OpenDockets& operator=(const OpenDockets&) = delete;

    // Makes the docket this object's open one, dropping the mark of the one
    // before; false (the mark before kept) when another has it open.
    bool claim(double slipNo, int coyCode);
    // Drops the mark.
    void release();
    // Another object, of this lane or another, has the docket open.
    bool openElsewhere(double slipNo, int coyCode) const;

private:
    int fd_ = -1;
    std::optional<long long> marked_;   // the byte locked
};

} // namespace brindle::pos
