#pragma once
// The lane's ledger of card requests: every purchase, refund and reversal a
// tender screen sends to a terminal, whatever the provider, is written here
// (the lane's own program folder) before it reaches the terminal, and taken
// out only once its result is folded into a tender that is journalled to
// be stored, or the cashier, who can see the terminal, lets it go.  So a
// request whose result no screen had (its wait ran out, the line stayed
// lost, the screen was closed unpaid, the lane stopped, the settings
// changed) stays the lane's: the next tender screen sends nothing new while
// it stands, and settles it first by one set of rules (settleHeld below),
// the same for every provider.
//
// One request at a time: a request with no result holds up the next one,
// so the ledger holds at most one entry.  An entry names everything its
// result needs to be settled without the screen that sent it: the docket,
// the direction and sign, the card part and the cash-out, the other part
// beside it (cash or coupon), the provider and how its answer is known (a
// VXLink id, the NZ EFTPOS exchange folder), and the docket's total as it
// was when the request went out.
//
// A ledger entry that cannot be read is never dropped: the file is set
// aside next to the ledger (".damaged") and an entry marked damaged takes
// its place, which holds up the next request until the cashier says the
// terminal is idle.
//
//   HeldRequestFile ledger(programFolder);
//   ledger.write(HeldRequest::of(request, HeldRequest::kTwoWay));  // before the request goes out
//   if (auto r = ledger.read()) ...                                 // the next screen, the main menu
//   ledger.remove();                                                // its result is folded
#include "payment/EftposProvider.h"

#include <QString>

#include <optional>

namespace brindle::payment {

struct HeldRequest {
    enum class Kind { Purchase, Refund, Reversal };
    enum class Result { None, Approved, Declined };

    // The providers' names in the ledger.
    static constexpr const char* kDps = "DPS";
    static constexpr const char* kNzEftpos = "NZEFTPOS";
    static constexpr const char* kNitro = "NITRO";
    static constexpr const char* kSmartLink = "SmartLink";
    static constexpr const char* kTwoWay = "TwoWay";
    static constexpr const char* kVxLink = "VXLink";
    static constexpr const char* kSmartConnect = "SmartConnect";

    Kind kind = Kind::Purchase;
    // The docket it was sent for: docket numbers run per company, so a
    // docket is its company and its number (kNoCompany: an entry of a
    // build before, which named the number alone; company 0 is a company).
    int coyCode = kNoCompany;
    double slipNo = 0;
    qint64 cardCents = 0;      // the card part, its size (a reversal: what it gives back)
    qint64 cashOutCents = 0;   // the cash-out that went with it
    qint64 otherCents = 0;     // the cash or coupon part beside it
    qint64 docketCents = 0;    // the docket's total when it was sent (0: not known)
    std::optional<qint64> tenderedBefore;   // the docket's TENDERED when it was sent (none: not known)
    QString provider;          // whose terminal has it
    int requestId = 0;         // VXLink: the id its answer names
    QString exchange;          // NZ EFTPOS: the exchange folder its answer is left in
    Result result = Result::None;   // a result the terminal gave that no tender has folded yet
    bool damaged = false;      // what the terminal has is not known: the entry could not be read
    // The entry's own name, drawn when it is made (empty: an entry of the
    // build before).
    QString id;
    // The identity of the lane whose request it is (platform/LaneIdentity.h;
    // empty: an entry of a build before).  A ledger whose entry names
    // another lane -- a program folder copied from another till -- reads it
    // as damaged: set aside, and the cashier, who sees the terminal, says
    // when it is idle.
    QString lane;
    // The tag of the sale journalled with its approval (pos::paymentTag,
    // the stored sale's payment row carries it), noted before that journal
    // is written; empty while no sale holds it.
    QString saleTag;

    qint64 chargedCents() const { return cardCents + cashOutCents; }
    // The card part with its sign: what a tender records as paid by it
    // (a refund gives money back).
    qint64 signedCardCents() const { return kind == Kind::Refund ? -cardCents : cardCents; }
    // Whether the entry was sent for docket slipNo of company coyCode; by
    // the number alone where either names no company.
    bool forDocket(int coyCode, double slipNo) const;
    // "the purchase of $12.50 for docket 1234", for the cashier.
    QString describe() const;
    // The same entry of the ledger (by its id; an entry without one, of
    // the build before or damaged, by what it names), whatever result was
    // noted in it since.
    bool sameEntry(const HeldRequest& other) const;
    // An entry of the build before (no id, no sale noted): its approval is
    // taken as in its docket's stored sale when the header records as
    // TENDERED what it recorded when the request went out plus this
    // request's parts, paid as anything but cash -- that build's rule, kept
    // for an entry it left.  An entry of this build is recorded only by the
    // sale its saleTag names (TenderCopy::openLedger).
    bool recordedByBuildBefore(qint64 tenderedNow, const QString& saleType) const;

    // The entry of a purchase or refund the tender screen sends.
    static HeldRequest of(const EftposTenderRequest& request, const QString& provider);
    // The entry of the reversal of what docket slipNo's card was charged.
    static HeldRequest reversalOf(double slipNo, qint64 chargedCents, const QString& provider, int coyCode = kNoCompany);
};

class HeldRequestFile {
public:
    static constexpr const char* kLedger = "CardRequests.jnl";

    HeldRequestFile() = default;
    // The ledger in the lane's program folder (none when folder is empty).
    explicit HeldRequestFile(const QString& folder);

    // The entry held, or nullopt when there is none.  An entry that cannot
    // be read is set aside and comes back damaged (error says why).
    std::optional<HeldRequest> read(QString* error = nullptr) const;
    // Written whole and synced before it returns; false (with error) when it
    // cannot be written.
    bool write(const HeldRequest& request, QString* error = nullptr) const;
    // The result provider's terminal gave to the entry held (nothing when
    // none is held, or it is another provider's).
    void noteResult(HeldRequest::Result result, const QString& provider) const;
    // The approval of the entry held is journalled with docket slipNo of
    // company coyCode's sale tagged saleTag: noted in the entry (synced)
    // before that journal is written, so the sale, once stored, is known as
    // the one that holds it.  Nothing when no purchase or refund of that
    // docket is held (a reversal, a damaged entry, another docket's --
    // another company's of the same number too); false when it cannot be
    // written.
    bool noteSale(int coyCode, double slipNo, const QString& saleTag) const;
    void remove() const;
    const QString& path() const { return path_; }
    const QString& folder() const { return folder_; }

private:
    QString path_;
    QString folder_;
};

// What an earlier request's result means to the tender screen open now:
// the one set of rules every provider settles a held request by.
struct TenderNow {
    double slipNo = 0;        // the tender's docket
    bool refund = false;      // the tender gives money back
    qint64 docketCents = 0;   // the docket's total as it stands
    int coyCode = kNoCompany; // the docket's company
};
struct HeldSettling {
    enum class Step {
        Released,      // declined: nothing was charged, the entry goes
        ThisTender,    // this tender's own charge: folded at what the terminal was asked for, sign kept
        Reverse,       // approved for a docket closed or changed meanwhile: reversed through the terminal
        KeptCharged,   // as Reverse where the terminal has no reversal: the cashier is told it stays charged
        ReversalDone,  // a reversal's result: the cashier is told what became of it
    };
    Step step = Step::Released;
    qint64 cardCents = 0;     // ThisTender: the card part, signed
    qint64 cashOutCents = 0;  // ThisTender: the cash-out
};
HeldSettling settleHeld(const HeldRequest& held, bool approved, const TenderNow& now, bool canReverse);

// What the cashier is told of an earlier request's late result.
namespace HeldText {
QString waitingOn(const HeldRequest& r);       // the screen's first line while it waits on it
QString releaseQuestion(const HeldRequest& r); // "To pinpad" after a whole window without its result
QString approvedLate(const HeldRequest& r);    // its approval, before the reversal is sent
QString reversed(const HeldRequest& r);
QString reversalRefused(const HeldRequest& r);
QString cannotReverse(const HeldRequest& r);
QString keptCharged(const HeldRequest& r);      // approved late where there is no reversal
// A ledger entry that could not be read: shown when it is found, and the
// question asked before anything new goes to the terminal.
QString damaged(const QString& setAside);
QString damagedQuestion();
} // namespace HeldText

} // namespace brindle::payment
