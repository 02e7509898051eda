#pragma once
// Who a lane is, told apart from every other lane whatever the two are
// called.  Tills are installed from one disk image: the same host name, the
// same user, the program in the same folder.  So wherever a lane tells its
// own work from another's -- a paying mark, a paid docket's journal, a till
// float row, a card request's ledger entry, an EFTPOS exchange folder's
// claim -- it names itself by an identity of its own, never by a name
// another lane can come to hold.
//
//   const QString me = platform::LaneIdentity::of(paths.programDir());
//   mark.insert("laneIdentity", me);
//   if (mark.value("laneIdentity").toString() == me) ...   // this lane's
//
// The identity is 128 random bits from the system's random source
// (32 hexadecimal digits), minted at the lane's first start and kept in its
// program folder (kFileName) beside what it was minted for: the machine's
// own id (/etc/machine-id, which a new install or a properly cloned machine
// gets anew, and a renamed host keeps) and the program folder itself, by
// its device and inode (a copy of the folder, on this till or another, is
// another folder).  At every look the file is held against the machine and
// the folder as they are: a folder copied onto another till, a machine
// cloned (a new machine id, or the folder copied into the clone), is found
// with a file that is not its own, and mints an identity of its own in its
// place.  The file keeps the identities of the last few places it was
// minted for: one folder seen from two machines (a share, which no lane's
// folder should be) gives each its own, each kept.  A host renamed, or the
// folder reached by another path (a link),
// keeps its identity and so its marks.  What nothing can tell apart -- a
// disk copied block for block, machine id and inodes and all -- is one lane
// started twice.
//
// Two processes of one lane starting at once mint one identity: the mint is
// made under the lock file kLockName of the program folder, which the
// second reads again once it has it.  A folder where the file cannot be
// written (read only, full) still gets an identity for as long as the
// process lives, said once in the log; the next start mints another, so
// marks of the run before read as another lane's: refused, never taken.
#include <QString>

namespace brindle::platform {

class LaneIdentity {
public:
    static inline const QString kFileName = QStringLiteral("LaneIdentity.json");
    static inline const QString kLockName = QStringLiteral("LaneIdentity.lock");
    // Digits of the identity.
    static constexpr int kDigits = 32;

    // The identity of the lane whose program folder is programDir (see
    // above); minted and written when the folder holds none of its own.
    // Never empty.
    static QString of(const QString& programDir);

    // The machine's own id as the identity file records it (empty when the
    // machine has none).
    static QString machineId();
};

} // namespace brindle::platform
