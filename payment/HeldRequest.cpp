/*
 * Turns a card request into one JSON object in the lane's ledger and back, and decides what a late
 * result means for the tender now open. An entry is built by HeldRequest::of or reversalOf, saved
 * by HeldRequestFile::write, and later read, noted or removed through the same class, which keeps
 * no copy in memory: each call goes to the file again. parse and write share their key names and
 * words, so the two change together. settleHeld only returns a step; acting on it, and removing
 * the entry afterwards, is the caller's part.
 */
#include "payment/HeldRequest.h"

#include "data/DataError.h"
#include "data/PlanJournal.h"
#include "payment/EftposProvider.h"
#include "platform/DurableSteps.h"
#include "platform/LaneIdentity.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRandomGenerator>

namespace brindle::payment {

namespace {

// Given to both the writing and the reading of the ledger, so the two calls agree on what marks a
// file as a card request.
const QByteArray kHeldMark = QByteArrayLiteral("BRCARDRQ");
// The marks of the builds before, one per serial terminal kind: read as the
// ledger when no ledger is there yet.
const struct {
    const char* file;
    const char* provider;
} kEarlierMarks[] = {{"TwoWayRequest.jnl", HeldRequest::kTwoWay}, {"VxLinkRequest.jnl", HeldRequest::kVxLink}};

// Two decimals are kept even for whole dollars: 1250 gives "12.50" and 2000 gives "20.00".
QString heldDollars(qint64 cents)
{
    return QString::number(double(cents) / 100.0, 'f', 2);
}

// Docket numbers travel as doubles. Fixed format with no decimals prints every digit, where
// QString::number's default would turn 1234567 into "1.23457e+06".
QString heldDocket(double slipNo)
{
    return QString::number(slipNo, 'f', 0);
}

// The words parse accepts back. A word changed here alone would make parse refuse the entry, and
// read would then set the ledger aside as damaged.
const char* kindName(HeldRequest::Kind k)
{
    switch (k) {
    case HeldRequest::Kind::Refund: return "refund";
    case HeldRequest::Kind::Reversal: return "reversal";
    case HeldRequest::Kind::Purchase: break;
    }
    return "purchase";
}

// No result is written as empty text. parse takes any word but these two as None, so an odd result
// leaves the request open rather than settled.
const char* resultName(HeldRequest::Result r)
{
    switch (r) {
    case HeldRequest::Result::Approved: return "approved";
    case HeldRequest::Result::Declined: return "declined";
    case HeldRequest::Result::None: break;
    }
    return "";
}

// The entry of a ledger's bytes; nullopt when they are not one.
std::optional<HeldRequest> parse(const QByteArray& bytes)
{
    QJsonParseError parsed;
    const QJsonDocument doc = QJsonDocument::fromJson(bytes, &parsed);
    if (parsed.error != QJsonParseError::NoError || !doc.isObject())
        return std::nullopt;
    const QJsonObject o = doc.object();
    const QString kind = o.value("kind").toString();
    // A missing kind reads as empty text and is refused here too. Without this test the choice
    // below would turn an unknown kind into a purchase.
    if (kind != QLatin1String("purchase") && kind != QLatin1String("refund") && kind != QLatin1String("reversal"))
        return std::nullopt;
    HeldRequest r;
    r.kind = kind == QLatin1String("refund")     ? HeldRequest::Kind::Refund
             : kind == QLatin1String("reversal") ? HeldRequest::Kind::Reversal
                                                 : HeldRequest::Kind::Purchase;
    // A refund's card part is money given back: an entry whose sign says
    // otherwise is not one this lane wrote.
    if (o.contains("sign") && (o.value("sign").toInt() < 0) != (r.kind == HeldRequest::Kind::Refund))
        return std::nullopt;
    // A missing company has to become kNoCompany and not toInt's usual 0, since 0 is a real
    // company and forDocket would then match the wrong dockets.
    r.coyCode = o.contains("coyCode") ? o.value("coyCode").toInt(kNoCompany) : kNoCompany;
    r.slipNo = o.value("slipNo").toDouble();
    r.cardCents = o.value("cardCents").toInteger();
    r.cashOutCents = o.value("cashOutCents").toInteger();
    r.otherCents = o.value("otherCents").toInteger();
    r.docketCents = o.value("docketCents").toInteger();
    // Left unset when the key is missing: a docket with nothing tendered yet is a known 0, and
    // recordedByBuildBefore treats the two differently.
    if (o.contains("tenderedBefore"))
        r.tenderedBefore = o.value("tenderedBefore").toInteger();
    r.provider = o.value("provider").toString();
    r.requestId = o.value("requestId").toInt();
    r.exchange = o.value("exchange").toString();
    r.damaged = o.value("damaged").toBool();
    r.id = o.value("id").toString();
    r.saleTag = o.value("sale").toString();
    r.lane = o.value("lane").toString();
    const QString result = o.value("result").toString();
    r.result = result == QLatin1String("approved")   ? HeldRequest::Result::Approved
               : result == QLatin1String("declined") ? HeldRequest::Result::Declined
                                                     : HeldRequest::Result::None;
    // Both amounts are sizes and the direction lives in kind alone, so a negative one cannot have
    // come from a sound entry.
    if (r.cardCents < 0 || r.cashOutCents < 0)
        return std::nullopt;
    return r;
}

// Twelve characters of base 32 from the system's random source: no two
// entries of a lane (nor of two lanes) share one.
QString newEntryId()
{
    static const char digits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZ234567";
    // Twelve characters of five bits use the low 60 of these 64 bits. The mask keeps the index
    // within the 32 digits: 0 gives 'A', 25 'Z', 26 '2'.
    quint64 bits = QRandomGenerator::system()->generate64();
    QString id;
    for (int i = 0; i < 12; ++i, bits >>= 5)
        id += QLatin1Char(digits[bits & 31]);
    return id;
}

} // namespace

QString HeldRequest::describe() const
{
    // Tested first because a damaged entry holds only defaults and would otherwise be described as
    // a purchase of $0.00 for docket 0.
    if (damaged)
        return QStringLiteral("a card request the lane could not read back");
    const QString what = kind == Kind::Reversal ? QStringLiteral("the reversal of $%1 for docket %2")
                         : kind == Kind::Refund ? QStringLiteral("the refund of $%1 for docket %2")
                                                : QStringLiteral("the purchase of $%1 for docket %2");
    // The amount is the card part plus the cash-out: 2000 and 500 cents read as $25.00, the figure
    // the terminal was asked for.
    return what.arg(heldDollars(chargedCents()), heldDocket(slipNo));
}

bool HeldRequest::forDocket(int coy, double slip) const
{
    // Rounding compares the numbers as whole dockets, so a trace of floating-point error does not
    // part them. If either side names no company, the number alone decides.
    return qRound64(slipNo) == qRound64(slip) && (coyCode == kNoCompany || coy == kNoCompany || coyCode == coy);
}

bool HeldRequest::sameEntry(const HeldRequest& o) const
{
    // One id is enough to decide: an entry with an id never equals one without, even when all
    // their amounts agree.
    if (!id.isEmpty() || !o.id.isEmpty())
        return id == o.id;
    // The result is left out because noteResult may have changed it since. Damaged entries are
    // alike in all but exchange, which holds the set-aside file's name and so tells them apart.
    return damaged == o.damaged && kind == o.kind && qRound64(slipNo) == qRound64(o.slipNo)
           && cardCents == o.cardCents && cashOutCents == o.cashOutCents && provider == o.provider
           && requestId == o.requestId && exchange == o.exchange;
}

bool HeldRequest::recordedByBuildBefore(qint64 tenderedNow, const QString& saleType) const
{
    // An id means a newer entry, whose saleTag answers this instead. Without tenderedBefore there
    // is no starting figure for the sum below.
    if (!id.isEmpty() || damaged || kind == Kind::Reversal || !tenderedBefore || result == Result::Declined)
        return false;
    const QString type = saleType.trimmed();
    if (type.isEmpty() || type.compare(QLatin1String("CASH"), Qt::CaseInsensitive) == 0)
        return false;
    // With 1000 tendered before, a card part of 2000, cash-out of 500 and 300 beside it, the
    // header must now show exactly 3800. A refund's card part is subtracted.
    return tenderedNow == *tenderedBefore + signedCardCents() + cashOutCents + otherCents;
}

HeldRequest HeldRequest::of(const EftposTenderRequest& r, const QString& provider)
{
    HeldRequest h;
    h.kind = r.refund ? Kind::Refund : Kind::Purchase;
    h.coyCode = r.coyCode;
    h.slipNo = r.slipNo;
    h.cashOutCents = r.refund ? 0 : r.cashOutCents;
    // The amount asked for includes the cash-out, so it is taken off: 2500 with 500 cash-out
    // leaves a card part of 2000. A refund of -2000 becomes 2000, its sign kept by kind. The
    // cash-out may not exceed the amount, as parse refuses a negative card part.
    h.cardCents = (r.amountCents < 0 ? -r.amountCents : r.amountCents) - h.cashOutCents;
    h.otherCents = r.otherCents;
    h.docketCents = r.docketCents;
    h.tenderedBefore = r.tenderedCents;
    h.provider = provider;
    // Drawn once, here, and kept by write, so an entry rewritten with a result or a sale is still
    // the same entry to sameEntry.
    h.id = newEntryId();
    return h;
}

// The whole charge goes into the card part and the cash-out stays 0, so chargedCents gives back
// the same sum: 2000 plus 500 charged is passed in, and held, as 2500.
HeldRequest HeldRequest::reversalOf(double slipNo, qint64 chargedCents, const QString& provider, int coyCode)
{
    HeldRequest h;
    h.kind = Kind::Reversal;
    h.coyCode = coyCode;
    h.slipNo = slipNo;
    h.cardCents = chargedCents;
    h.provider = provider;
    h.id = newEntryId();
    return h;
}

// An empty folder leaves path_ empty, as the default constructor does. read, write and remove all
// test for that, so no file is made in the working directory.
HeldRequestFile::HeldRequestFile(const QString& folder)
    : path_(folder.isEmpty() ? QString() : QDir(folder).filePath(QString::fromLatin1(kLedger))), folder_(folder)
{
}

// Reading can change the disk: an earlier build's mark is moved into the ledger, and an unreadable
// file is renamed and replaced by a damaged entry. noteResult and noteSale go through here, so
// they can do the same.
std::optional<HeldRequest> HeldRequestFile::read(QString* error) const
{
    if (path_.isEmpty())
        return std::nullopt;
    QString path = path_;
    QString earlierProvider;
    // The earlier marks count only while there is no ledger. The first one found in the table's
    // order is taken, the other left for a later read.
    if (!QFile::exists(path_)) {
        for (const auto& m : kEarlierMarks) {
            const QString p = QDir(folder_).filePath(QString::fromLatin1(m.file));
            if (QFile::exists(p)) {
                path = p;
                earlierProvider = QString::fromLatin1(m.provider);
                break;
            }
        }
    }
    // Three outcomes are told apart below: bytes to parse, no bytes and no reason (nothing is
    // held), or a reason from an exception (damaged). Bytes that are there but empty also end as
    // damaged.
    std::optional<QByteArray> bytes;
    QString why;
    try {
        bytes = data::readJournalFile(path, {kHeldMark});
    } catch (const std::exception& e) {
        why = QString::fromStdString(e.what());
    }
    if (bytes && why.isEmpty() && !bytes->isEmpty()) {
        if (std::optional<HeldRequest> r = parse(*bytes); r && !r->lane.isEmpty()
                                                          && r->lane != platform::LaneIdentity::of(folder_)) {
            // Another lane's request, its program folder copied here: what
            // that lane's terminal has is not this lane's to settle.
            why = QStringLiteral("a card request of another lane, whose program folder was copied here");
        } else if (r) {
            if (!earlierProvider.isEmpty()) {
                // An earlier build's mark becomes the ledger's entry.
                r->provider = earlierProvider;
                // The mark goes only after the ledger is written. If the write fails the mark
                // stays and the next read finds it again, so the request is not lost.
                if (write(*r))
                    data::removeJournalFile(path, true);
            }
            return r;
        } else {
            why = QStringLiteral("not a card request");
        }
    } else if (!bytes && why.isEmpty()) {
        return std::nullopt;
    }
    // Damaged: set aside, never dropped; the damaged entry takes its place
    // until the cashier says the terminal is idle.
    QString aside = path + QStringLiteral(".damaged");
    // Finds a free name so an earlier set-aside file is not overwritten: ".damaged", then
    // ".damaged2", ".damaged3" and so on.
    for (int n = 2; QFile::exists(aside); ++n)
        aside = path + QStringLiteral(".damaged%1").arg(n);
    // Has to come before the write below, which goes to path_ and would otherwise replace the very
    // file being kept.
    platform::durable::rename(QFile::encodeName(path).constData(), QFile::encodeName(aside).constData());
    if (error)
        *error = why + QStringLiteral(" (set aside as ") + QDir::toNativeSeparators(aside) + QLatin1Char(')');
    HeldRequest d;
    d.damaged = true;
    d.exchange = aside;
    // Stored as well as returned, so the next read finds a damaged entry and not an empty ledger.
    // It carries this lane's identity and a valid kind, so it parses and is not set aside a second
    // time.
    write(d);
    return d;
}

// Replaces whatever entry is held, without looking at it. The lane stored comes from folder_ and
// not from r.lane, so an entry that had none gains one when it is rewritten.
bool HeldRequestFile::write(const HeldRequest& r, QString* error) const
{
    if (path_.isEmpty()) {
        if (error)
            *error = QStringLiteral("no program folder");
        return false;
    }
    QJsonObject o;
    o.insert("kind", QString::fromLatin1(kindName(r.kind)));
    // Stored as a cross-check only: parse compares it with kind and takes the direction from kind.
    o.insert("sign", r.kind == HeldRequest::Kind::Refund ? -1 : 1);
    // Builds before read the entry's keys by name and pass this one by.
    if (r.coyCode != kNoCompany)
        o.insert("coyCode", r.coyCode);
    o.insert("slipNo", r.slipNo);
    o.insert("cardCents", r.cardCents);
    o.insert("cashOutCents", r.cashOutCents);
    o.insert("otherCents", r.otherCents);
    o.insert("docketCents", r.docketCents);
    // Left out when not known, since a 0 would read back as a docket known to have nothing
    // tendered.
    if (r.tenderedBefore)
        o.insert("tenderedBefore", *r.tenderedBefore);
    o.insert("provider", r.provider);
    o.insert("requestId", r.requestId);
    o.insert("exchange", r.exchange);
    o.insert("result", QString::fromLatin1(resultName(r.result)));
    if (r.damaged)
        o.insert("damaged", true);
    if (!r.id.isEmpty())
        o.insert("id", r.id);
    if (!r.saleTag.isEmpty())
        o.insert("sale", r.saleTag);
    // The lane whose request it is (builds before pass the key by).
    o.insert("lane", platform::LaneIdentity::of(folder_));
    // A failure comes back as false with its text, so a caller has to look at the return value
    // before it lets a request go out.
    try {
        data::writeJournalFile(path_, kHeldMark, QJsonDocument(o).toJson(QJsonDocument::Compact));
    } catch (const std::exception& e) {
        if (error)
            *error = QString::fromStdString(e.what());
        return false;
    }
    return true;
}

void HeldRequestFile::noteResult(HeldRequest::Result result, const QString& provider) const
{
    std::optional<HeldRequest> r = read();
    // The provider test keeps one terminal's answer off a request another terminal has. A result
    // already noted is not written again.
    if (!r || r->damaged || r->provider != provider || r->result == result)
        return;
    r->result = result;
    write(*r);
}

// True covers both "noted" and "nothing here to note"; false means only that the write failed and
// the tag is not known to be on disk.
bool HeldRequestFile::noteSale(int coyCode, double slipNo, const QString& saleTag) const
{
    std::optional<HeldRequest> r = read();
    if (!r || r->damaged || r->kind == HeldRequest::Kind::Reversal || !r->forDocket(coyCode, slipNo))
        return true;
    // A repeated call for the same sale costs no second write; a different tag replaces the one
    // held.
    if (r->saleTag == saleTag)
        return true;
    r->saleTag = saleTag;
    return write(*r);
}

// Removes the ledger whatever entry it holds. A caller that must not drop a newer request has to
// compare first, as with sameEntry.
void HeldRequestFile::remove() const
{
    if (path_.isEmpty())
        return;
    data::removeJournalFile(path_, true);
}

// The order of the tests matters: kind, then approval, then docket. held.damaged is not looked at,
// and such an entry would pass for a purchase on docket 0, so it has to be dealt with before this
// call.
HeldSettling settleHeld(const HeldRequest& held, bool approved, const TenderNow& now, bool canReverse)
{
    using Step = HeldSettling::Step;
    // Comes before the approval test because a declined reversal must not end as Released: the
    // charge still stands and the cashier has to hear of it.
    if (held.kind == HeldRequest::Kind::Reversal)
        return {Step::ReversalDone, 0, 0};
    if (!approved)
        return {Step::Released, 0, 0};
    // The docket as it was when the request went out: a docket closed, or
    // changed since (a surcharge taken off, a line added), is not paid by
    // an approval of what it was.
    const bool thisDocket = held.forDocket(now.coyCode, now.slipNo)
                            && (held.kind == HeldRequest::Kind::Refund) == now.refund
                            && (held.docketCents == 0 || held.docketCents == now.docketCents);
    // Folds what was sent, not what the tender shows now: a purchase of 2000 with 500 cash-out
    // gives 2000 and 500, a refund of 2000 gives -2000 and 0. An entry whose docketCents is 0 is
    // matched without comparing totals.
    if (thisDocket)
        return {Step::ThisTender, held.signedCardCents(), held.cashOutCents};
    // No terminal takes a refund back: its reversal gives money back too, so
    // a refund is kept and the cashier told.
    const bool reversible = canReverse && held.kind != HeldRequest::Kind::Refund;
    return {reversible ? Step::Reverse : Step::KeptCharged, 0, 0};
}

namespace HeldText {

// A damaged entry has no docket number to show; its slipNo is just the default 0.
QString waitingOn(const HeldRequest& r)
{
    if (r.damaged)
        return QStringLiteral("Waiting on an unreadable card request.");
    return QStringLiteral("Waiting on docket %1's request.").arg(heldDocket(r.slipNo));
}

// describe supplies the middle of the sentence, so a damaged entry gets its own wording here
// without a separate case.
QString releaseQuestion(const HeldRequest& r)
{
    return QStringLiteral("The terminal has given no result for %1.\n"
                          "Check the terminal: send this payment only if it shows that request was not approved.\n"
                          "Send this payment?")
        .arg(r.describe());
}

// States the card part and cash-out together, since the reversal gives back both.
QString approvedLate(const HeldRequest& r)
{
    return QStringLiteral("Docket %1's card payment of $%2 was approved after its tender closed: "
                          "it is reversed.")
        .arg(heldDocket(r.slipNo), heldDollars(r.chargedCents()));
}

QString reversed(const HeldRequest& r)
{
    return QStringLiteral("Docket %1's card payment of $%2 was reversed.")
        .arg(heldDocket(r.slipNo), heldDollars(r.chargedCents()));
}

QString reversalRefused(const HeldRequest& r)
{
    return QStringLiteral("The reversal was not approved: docket %1's card payment of $%2 stays charged. "
                          "Refund it to the customer.")
        .arg(heldDocket(r.slipNo), heldDollars(r.chargedCents()));
}

QString cannotReverse(const HeldRequest& r)
{
    return QStringLiteral("Docket %1's card payment of $%2 could not be reversed: it stays charged. "
                          "Refund it to the customer.")
        .arg(heldDocket(r.slipNo), heldDollars(r.chargedCents()));
}

QString keptCharged(const HeldRequest& r)
{
    // A refund needs its own text: the money has gone to the customer, so advice to refund it
    // would pay them twice.
    if (r.kind == HeldRequest::Kind::Refund)
        return QStringLiteral("Docket %1's card refund of $%2 was approved after its tender closed. "
                              "A refund cannot be reversed: the card stays refunded.")
            .arg(heldDocket(r.slipNo), heldDollars(r.cardCents));
    return QStringLiteral("Docket %1's card payment of $%2 was approved after its tender closed. "
                          "The terminal has no reversal: it stays charged. Refund it to the customer.")
        .arg(heldDocket(r.slipNo), heldDollars(r.chargedCents()));
}

// Takes the set-aside file's path, which read leaves in the damaged entry's exchange.
QString damaged(const QString& setAside)
{
    return QStringLiteral("The lane's record of its last card request could not be read (kept as %1). "
                          "The terminal may still have that request.")
        .arg(QDir::toNativeSeparators(setAside));
}

// Names no docket or amount because none is known, so the cashier is asked about anything the
// terminal may have approved.
QString damagedQuestion()
{
    return QStringLiteral("The lane's record of its last card request could not be read.\n"
                          "Check the terminal: send this payment only if it shows no request in progress "
                          "and nothing approved that is not recorded.\n"
                          "Send this payment?");
}

} // namespace HeldText

} // namespace brindle::payment
