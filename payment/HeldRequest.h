#pragma once
// The request a serial terminal (TwoWay, VXLink) has out for the lane, kept
// in the lane's own program folder from the moment it is sent until its
// result is folded into a tender.  A TwoWay result names no request, and
// the terminal sends it again until it is answered; a VXLink result names
// its request's id but comes only when that id's status is asked.  So a
// request whose result a screen never had (its wait ran out, the line
// stayed lost, the screen was closed unpaid, the lane stopped) stays the
// lane's: the next tender screen sends no new request while it stands and
// settles it first (SerialTenderCopy.h).  The TwoWay main menu, which
// answers whatever the terminal says at rest, notes a result it answered
// here, so that result is not lost either.
//
//   HeldRequestFile mark(programFolder, HeldRequestFile::kTwoWay);
//   mark.write(request);          // before the request goes to the port
//   if (auto r = mark.read()) ...  // the next screen, the main menu
//   mark.remove();                 // its result is folded
#include <QString>

#include <optional>

namespace brindle::payment {

struct HeldRequest {
    enum class Kind { Purchase, Refund, Reversal };
    enum class Result { None, Approved, Declined };

    Kind kind = Kind::Purchase;
    double slipNo = 0;         // the docket it was sent for
    qint64 cardCents = 0;      // the card part (a reversal: what it gives back)
    qint64 cashOutCents = 0;   // the cash-out that went with it
    int requestId = 0;         // VXLink: the id its answer names
    Result result = Result::None;   // a result the terminal gave that no tender has folded yet

    qint64 chargedCents() const { return cardCents + cashOutCents; }
    // "the purchase of $12.50 for docket 1234", for the cashier.
    QString describe() const;
};

class HeldRequestFile {
public:
    // The file of each terminal kind in the program folder.
    static constexpr const char* kTwoWay = "TwoWayRequest.jnl";
    static constexpr const char* kVxLink = "VxLinkRequest.jnl";

    HeldRequestFile() = default;
    HeldRequestFile(const QString& folder, const char* fileName);

    // The request held, or nullopt when there is none.  A mark that cannot
    // be read is taken as none and said so in error.
    std::optional<HeldRequest> read(QString* error = nullptr) const;
    // Written whole and synced before it returns; false (with error) when it
    // cannot be written.
    bool write(const HeldRequest& request, QString* error = nullptr) const;
    // The result given to the held request (nothing when none is held).
    void noteResult(HeldRequest::Result result) const;
    void remove() const;
    const QString& path() const { return path_; }

private:
    QString path_;
};

// What the cashier is told of an earlier request's late result.
namespace HeldText {
QString waitingOn(const HeldRequest& r);       // the screen's first line while it waits on it
QString releaseQuestion(const HeldRequest& r); // "To pinpad" after a whole window without its result
QString approvedLate(const HeldRequest& r);    // its approval, before the reversal is sent
QString reversed(const HeldRequest& r);
QString reversalRefused(const HeldRequest& r);
QString cannotReverse(const HeldRequest& r);
QString keptCharged(const HeldRequest& r);      // approved late where there is no reversal
} // namespace HeldText

} // namespace brindle::payment
