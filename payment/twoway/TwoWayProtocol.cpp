/*
 * Turns raw serial bytes into messages and messages into table rows, and builds the frames sent
 * back. On the way in, takeReceived cuts one item off the caller's buffer and refused looks for an
 * SI in its raw bytes. The body then goes through reduce, respace, and displayText or resultText,
 * and the text that comes out selects a row through displayRow or resultRow. These steps depend on
 * each other: the rows are spelled as the re-spacing leaves them, so changing one table can leave
 * rows in another unmet. On the way out, transactionBody lays out a request and frame wraps it.
 * Nothing is kept between calls; the only thing changed in place is the receive buffer.
 */
#include "payment/twoway/TwoWayProtocol.h"

#include "payment/AmountText.h"

#include <QStringList>

#include <cstdlib>
#include <utility>

namespace brindle::payment::twoway {

namespace {

// Reduced text and what it becomes.
struct Respacing {
    // Compared as a whole and with case, leading message letter included, so a "D" and a "T"
    // message with the same words need an entry each (DCARDTYPEERROR and TCARDTYPEERROR).
    const char* reduced;
    // Keeps the leading letter, since displayText and resultText cut it off afterwards. What is
    // left must be spelled exactly as a row's text for that row to be met.
    const char* becomes;
};

// The doubled idle text is folded into the single one, so both reach the same "PAYMARK EFTPOS"
// row.
const Respacing kShortTable[] = {
    {"DPROCESSINGNOW", "DPROCESSING NOW"},
    {"DPAYMARKEFTPOS", "DPAYMARK EFTPOS"},
    {"DPAYMARKEFTPOSDPAYMARKEFTPOS", "DPAYMARK EFTPOS"},
};

// Only whole texts match, so each cut-off form needs its own entry, as the several
// DSWIPEINSERTORPRES... lines show. An entry may also restore what reduce drops: DSIGNATUREOK gets
// its "?" back, without which the "SIGNATURE OK?" row would not be met.
const Respacing kFullTable[] = {
    {"DPROCESSINGNOW", "DPROCESSING NOW"},
    {"DPAYMARKEFTPOS", "DPAYMARK EFTPOS"},
    {"DPAYMARKEFTPOSDPAYMARKEFTPOS", "DPAYMARK EFTPOS"},
    {"DPAYMARKEFTPOSDPAYMAR", "DPAYMARK EFTPOS"},
    {"DPurchaseTransaction", "DPurchase Transaction"},
    {"DPresentInsertorSwipe", "DPresent Insert or Swipe"},
    {"DWaitingforAccountSel", "DWaiting for Account selection"},
    {"DWaitingforPINEntry", "DWaiting for PIN Entry"},
    {"DWaitingforResponse", "DWaiting for Response"},
    {"DSWIPEORINSERTCARD", "DSWIPE OR INSERT CARD"},
    {"DSWIPEINSERTORPR", "DSWIPE INSERT OR PRESENT CARD"},
    {"DPRESENTINSERTORSWIPECARD", "DPRESENT INSERT OR SWIPE CARD"},
    {"DREMOVECARD", "DREMOVE CARD"},
    {"DPLEASEWAIT", "DPLEASE WAIT"},
    {"DENTERPIN", "DENTER PIN"},
    {"DACCOUNTERROR", "DACCOUNT ERROR"},
    {"DOVERSYSLIMIT", "DOVER SYSTEM LIMIT"},
    {"DPINTRYEXCEEDED", "DPIN TRIES EXCEEDED"},
    {"DOVERCASHLIMIT", "DOVER CASH LIMIT"},
    {"DPHONEFORAUTH", "DPHONE FOR AUTHORISATION"},
    {"DMERCHCARDERROR", "DMERCHANT CARD ERROR"},
    {"DSWIPEMERCHANTCARD", "DSWIPE MERCHANT CARD"},
    {"DENTERMERCHANTPIN", "DENTER MERCHANT PIN"},
    {"DMERCHANTPINERR", "DMERCHANT PIN ERROR"},
    {"DSWIPEINSERTORPRESENTC", "DSWIPE INSERT OR PRESENT CARD"},
    {"DSWIPEINSERTORPRESENTCARD", "DSWIPE INSERT OR PRESENT CARD"},
    {"DSWIPEINSERTORPRESEN", "DSWIPE INSERT OR PRESENT CARD"},
    {"DSWIPEINSERTORPRESENT", "DSWIPE INSERT OR PRESENT CARD"},
    {"DSWIPEINSERT", "DSWIPE INSERT OR PRESENT CARD"},
    {"DPLEASETRYAGAIN", "DPLEASE TRY AGAIN"},
    {"TCARDTYPEERROR", "TCARD TYPE ERROR"},
    {"DAWAITINGACCOUNT", "DAWAITING ACCOUNT"},
    {"DSYSTEMSFAULT", "DSYSTEMS FAULT"},
    {"DPRINTERINSERTPAPER", "DPRINTER INSERT PAPER"},
    {"DINCORRECTPIN", "DINCORRECT PIN"},
    {"DAWAITINGPIN", "DAWAITING PIN"},
    {"DMERCHANTCARD", "DMERCHANT CARD"},
    {"DAWAITINGMERPIN", "DAWAITING MER PIN"},
    {"DTRANSCANCELLED", "DTRANS CANCELLED"},
    {"TTLDECLINED", "TTL DECLINED"},
    {"DSIGDECLINED", "DSIG DECLINED"},
    {"TTIDECLINED", "TTI DECLINED"},
    {"DSIGNRECEIPT", "DSIGN RECEIPT"},
    {"DSIGACCEPTED", "DSIG ACCEPTED"},
    {"DCARDNOERROR", "DCARD NO ERROR"},
    {"DSELECTACCOUNT", "DSELECT ACCOUNT"},
    {"DPINOROK", "DPIN OR OK"},
    {"DSIGNATUREOK", "DSIGNATURE OK?"},
    {"TSIGACCEPTED", "TSIG ACCEPTED"},
    {"DCARDTYPEERROR", "DCARD TYPE ERROR"},
    {"DINSERTCARD", "DINSERT CARD"},
    {"TTCCANCELLED", "TCANCELLED"},
    {"DSWIPECARD", "DSWIPE CARD"},
    {"TSDSIGDECLINED", "TSIGDECLINED"},
    {"TCARDNOERROR", "TCARD NO ERROR"},
    {"LACCEPTWITHSIG", "L ACCEPT WITH SIG"},
    {"TXDECLINED", "TX DECLINED"},
    // Failures whose rows below the letter reduction would otherwise never
    // meet (their blanks are gone): spaced as the terminals send them.
    {"DSYSTEMFAILURE", "DSYSTEM FAILURE"},
    {"DSYSTEMFAULT", "DSYSTEM FAULT"},
    {"DINCORRECTACCOUNT", "DINCORRECT ACCOUNT"},
    {"TXFDECLINED", "TXF DECLINED"},
};

// Holds button effects only. Rows using it add kAcknowledge and kFail themselves, unlike those
// built on kDeclined, which has both.
constexpr unsigned kTryAgainButtons = kEnableClear | kEnableCancel | kEnableToPinpad | kDisableAccept;

// Display texts ("D"), first matching row.
const Row kDisplayRows[] = {
    {"PAYMARK EFTPOS", Variants::All, Special::AtRest, 0, nullptr, nullptr},
    {"PROCESSING NOW|ACCEPTED", Variants::Wolfstrike, Special::WsAccepted, 0, nullptr, nullptr},
    {"PROCESSING NOW|ACCEPTED", Variants::NotWolfstrike, Special::None, kAcknowledge, nullptr, nullptr},
    {"SIGN RECEIPT|SIG ACCEPTED", Variants::Wolfstrike, Special::WsSignature, 0, nullptr, nullptr},
    {"SIGN RECEIPT|SIG ACCEPTED", Variants::NotWolfstrike, Special::Signature, 0, nullptr, nullptr},
    {"MERCHANT CARD|AWAITING MER PIN|MerchantCard|AwaitingMerchantPin", Variants::All, Special::None, kAcknowledge,
     nullptr, nullptr},
    {"INCORRECT PIN", Variants::All, Special::None, kAcknowledge | kEnableCancel | kFail, nullptr, "TRY AGAIN?"},
    {"SYSTEM FAILURE", Variants::All, Special::None, kAcknowledge | kStopPoll | kFail, nullptr, "CHECK TERMINAL"},
    {"SYSTEM FAULT", Variants::All, Special::None, kAcknowledge | kEnableCancel | kStopPoll | kFail, nullptr,
     "CHECK TERMINAL"},
    {"PRINTER INSERT PAPER", Variants::All, Special::None, kAcknowledge | kEnableCancel, nullptr, "REPLACE ROLL"},
    {"PLEASE TRY AGAIN", Variants::All, Special::None, kAcknowledge | kStopPoll | kEnableToPinpad | kEnableCancel | kFail,
     nullptr, nullptr},
    {"CARD NO ERROR", Variants::All, Special::None, kAcknowledge | kTryAgainButtons | kFail, "CARD NUMBER ERROR",
     "PLEASE TRY AGAIN"},
    {"SWIPE INSERT OR PRESENT CARD", Variants::All, Special::None, kAcknowledge, "SWIPE, INSERT OR", "PRESENT CARD"},
    {"SIGNATURE OK?", Variants::All, Special::None, kAcknowledge, nullptr, nullptr},
    {"CARD TYPE ERROR", Variants::All, Special::None, kAcknowledge | kTryAgainButtons | kFail, nullptr,
     "PLEASE TRY AGAIN"},
    {"INSERT CARD", Variants::All, Special::None, kAcknowledge, nullptr, nullptr},
    {"SWIPE INSERT", Variants::All, Special::None, kAcknowledge, "SWIPE INSERT OR", "PRESENT CARD"},
    {"CANCELLED", Variants::All, Special::None, kAcknowledge | kTryAgainButtons | kFail, "TRAN CANCELLED", "TRY AGAIN?"},
    {"SWIPE CARD", Variants::All, Special::None, kAcknowledge, nullptr, nullptr},
    {"APPROVED", Variants::All, Special::None, kAcknowledge, "Approved", nullptr},
    {"SIG DECLINED", Variants::All, Special::None,
     kAcknowledge | kEnableClear | kEnableCancel | kDisableAccept | kFail, "SIGNATURE DECLINED", nullptr},
    {"INCORRECT ACCOUNT", Variants::All, Special::None, kAcknowledge | kTryAgainButtons | kFail, "INCORRECT ACCOUNT",
     "Try again"},
    {"DECLINED", Variants::All, Special::None, kAcknowledge | kEnableCancel | kDisableAccept | kFail, nullptr, nullptr},
    {"PRESENT INSERT OR SWIPE CARD", Variants::All, Special::None, kAcknowledge, "PRESENT INSERT OR", "SWIPE CARD"},
    {"SWIPE INSERT OR PRES", Variants::All, Special::None, kAcknowledge, "SWIPE INSERT OR", "PRESENT CARD"},
    {nullptr, Variants::All, Special::None, kAcknowledge, nullptr, nullptr},
};

// The shared effects of a failed result, acknowledgement included. Rows add to it what differs,
// such as kStopPoll or kEnableToPinpad.
constexpr unsigned kDeclined = kAcknowledge | kEnableClear | kEnableCancel | kDisableAccept | kFail;

// Transaction results ("T"), first matching row.
const Row kResultRows[] = {
    // Wolfstrike.
    {"APPROVED", Variants::Wolfstrike, Special::None, kAcknowledge | kComplete, "APPROVED", nullptr},
    {"ACCEPTED|SIG ACCEPTED", Variants::Wolfstrike, Special::None, kAcknowledge | kComplete, "ACCEPTED", nullptr},
    {"SIG DECLINED|DECLINED", Variants::Wolfstrike, Special::None, kDeclined | kEnableToPinpad, nullptr, nullptr},
    {"X DECLINED", Variants::Wolfstrike, Special::None, kDeclined | kEnableToPinpad, nullptr, "Transmission error!"},
    {"CARD NO ERROR", Variants::Wolfstrike, Special::None, kDeclined | kEnableToPinpad | kStopPoll, "CARD NUMBER ERROR",
     "PLEASE TRY AGAIN"},
    {"CANCELLED|TRAN CANCELLED", Variants::Wolfstrike, Special::None, kDeclined | kEnableToPinpad,
     "TRANSACTION CANCELLED", "PLEASE TRY AGAIN"},
    {"TI DECLINED|TIDECLINED|XDDECLINED", Variants::Wolfstrike, Special::None,
     kAcknowledge | kShowText | kStopPoll | kFail, nullptr, "PLEASE TRY AGAIN"},
    {nullptr, Variants::Wolfstrike, Special::None, kAcknowledge | kShowText | kDisableAccept, nullptr, nullptr},
    // TwoWay and iCT.
    {"APPROVED", Variants::NotWolfstrike, Special::None, kAcknowledge | kComplete, "APPROVED", nullptr},
    {"CARD TYPE ERROR", Variants::NotWolfstrike, Special::None, kDeclined, "CARD TYPE ERROR", "TRY AGAIN?"},
    {"SIG ACCEPTED", Variants::NotWolfstrike, Special::None, kAcknowledge | kComplete, "SIGNATURE ACCEPTED", nullptr},
    {"ACCEPTED", Variants::NotWolfstrike, Special::None, kAcknowledge, nullptr, nullptr},
    {"TI DECLINED|TL DECLINED|TTI DECLINED|T DECLINED|DECLINED|XDDECLINED|TIDECLINED|TLDECLINED|TTIDECLINED|"
     "TDECLINED|EDECLINED",
     Variants::NotWolfstrike, Special::None, kDeclined | kShowTextBelow | kStopPoll, nullptr, nullptr},
    {"XF DECLINED", Variants::NotWolfstrike, Special::None, kDeclined, nullptr, nullptr},
    {"X DECLINED", Variants::NotWolfstrike, Special::None, kDeclined, nullptr, "Transmission error!"},
    {"CANCELLED", Variants::NotWolfstrike, Special::None, kDeclined, "TRAN CANCELLED", "TRY AGAIN?"},
    {nullptr, Variants::NotWolfstrike, Special::None, 0, nullptr, nullptr},
};

// The variant is tested before the text, so a row without texts catches everything for its own
// variants only. That lets the Wolfstrike catch-all stand in the middle of kResultRows without
// hiding the TwoWay and iCT rows below it; a Wolfstrike row added after it would never be reached.
bool meets(const Row& row, const QString& text, Variant variant)
{
    const bool ws = variant == Variant::Wolfstrike;
    if ((row.variants == Variants::Wolfstrike && !ws) || (row.variants == Variants::NotWolfstrike && ws))
        return false;
    if (!row.texts)
        return true;
    // Each alternative must equal the whole text: "SIG DECLINED" does not meet a row listing only
    // "DECLINED". The separator cannot clash with a message, because reduce drops "|" (code 124).
    const QStringList texts = QString::fromLatin1(row.texts).split(QLatin1Char('|'));
    return texts.contains(text);
}

// The reference points into a table that lives as long as the program, so callers may keep it.
template <size_t N>
const Row& firstRow(const Row (&rows)[N], const QString& text, Variant variant)
{
    for (const Row& row : rows)
        if (meets(row, text, variant))
            return row;
    // For kResultRows this takes two catch-all rows, one for Wolfstrike and one for the others.
    // Removing either would let an unknown terminal text end the program.
    std::abort();   // every table ends with a row for any text
}

// fits is only ever turned false, so one flag can gather the outcome of several fields. An amount
// that does not fit gives an empty field, which would shift those after it; the body must not be
// used unless fits is still true.
QByteArray centsDigits12(qint64 cents, bool& fits)
{
    const std::optional<QString> field = centsField(cents, 12);
    fits = fits && field.has_value();
    return field ? field->toLatin1() : QByteArray();
}

} // namespace

// The "WS" id wins over the iCT flag; the flag decides only between the other two.
Variant variantOf(bool ictTerm, const QString& eftposId)
{
    if (eftposId == QLatin1String("WS"))
        return Variant::Wolfstrike;
    return ictTerm ? Variant::Ict : Variant::Plain;
}

// Exclusive-or of all the bytes given. The caller passes the body with its ETX but without the
// STX. For "D00" and ETX (0x03) it is 44^30^30^03 = 47 hex, the letter G.
char checkCharacter(const QByteArray& text)
{
    char x = 0;
    for (char c : text)
        x = char(x ^ c);
    return x;
}

// The body must contain neither STX nor ETX, as a reader such as takeReceived would end or restart
// the frame there. The check character may have any value, since it is found by its position after
// ETX.
QByteArray frame(const QByteArray& body)
{
    const QByteArray checked = body + kEtx;
    return kStx + checked + checkCharacter(checked);
}

// One ACK byte followed by the six-byte response frame, seven bytes to be written together.
QByteArray acknowledgement()
{
    return QByteArray(1, kAck) + responseFrame();
}

QByteArray responseFrame()
{
    return frame("D00");
}

// Gives nothing when an amount cannot be laid out, so the caller must check before framing. A
// reversal is tested before cash-out and carries paidCents instead of the request's amount.
std::optional<QByteArray> transactionBody(const Request& r)
{
    // The sign is dropped because the type letter and the choice of field tell the direction.
    const qint64 amount = std::llabs(r.amountCents);
    char type = r.refund || r.reversal ? 'R' : (r.cashOutCents != 0 ? 'C' : 'P');
    qint64 purchase = 0, cash = 0, refund = 0;
    if (r.reversal) {
        purchase = r.paidCents;
    } else if (r.cashOutCents != 0) {
        cash = r.cashOutCents;
        // The amount includes the cash-out. 5000 with 2000 cash gives purchase 3000, cash 2000 and
        // type P; 2000 with 2000 cash leaves purchase 0, so the type becomes C.
        purchase = amount - r.cashOutCents;
        type = purchase == 0 ? 'C' : 'P';
    } else {
        purchase = amount;
    }
    // Moves the figure to the third field, for a reversed refund as well; a reversal that is not a
    // refund keeps it in the purchase field.
    if (r.refund) {
        refund = purchase;
        purchase = 0;
    }
    // Below zero when the cash-out exceeds the amount: 1000 with 1500 cash gives -500, and no body
    // is returned.
    bool fits = purchase >= 0;
    QByteArray body = QByteArray("T") + type + "001";
    // The fields are known by position alone, so the order purchase, cash, refund must stay.
    body += centsDigits12(purchase, fits);
    body += centsDigits12(cash, fits);
    body += centsDigits12(refund, fits);
    if (!fits)
        return std::nullopt;
    return body;
}

// Takes at most one item per call, so the caller repeats it until it gives nothing. Bytes of an
// unfinished frame stay in the buffer, and the next read must be appended to them.
std::optional<Received> takeReceived(QByteArray& buffer)
{
    for (;;) {
        qsizetype at = 0;
        while (at < buffer.size() && buffer[at] != kStx && buffer[at] != kAck && buffer[at] != kNak)
            ++at;
        buffer.remove(0, at);   // bytes outside a frame
        if (buffer.isEmpty())
            return std::nullopt;
        // Counts as an answer only outside a frame; the scan below passes over the same byte
        // values inside a body.
        if (buffer[0] == kAck || buffer[0] == kNak) {
            Received r;
            r.kind = buffer[0] == kAck ? Received::Kind::Ack : Received::Kind::Nak;
            r.raw = buffer.left(1);
            buffer.remove(0, 1);
            return r;
        }
        // A frame: STX, body, ETX, check character.
        qsizetype end = 1;
        // The body starts at index 1, so a body of kMaxBody bytes has its ETX at kMaxBody + 1, the
        // last index tested. Going past that means the frame is too long.
        while (end < buffer.size() && end <= kMaxBody + 1 && buffer[end] != kEtx && buffer[end] != kStx)
            ++end;
        if (end > kMaxBody + 1 || (end < buffer.size() && buffer[end] == kStx)) {
            // Too long, or a new frame starts before this one ended: this
            // start was garbage.
            buffer.remove(0, 1);
            // Only the STX was dropped, so the bytes after it are searched again and a good frame
            // starting among them is not lost.
            continue;
        }
        // Covers both cases: end equals the size when no ETX has come, and size - 1 when only the
        // check character is missing.
        if (end + 1 >= buffer.size())
            return std::nullopt;   // the ETX or its check character is still to come
        Received r;
        r.body = buffer.mid(1, end - 1);
        // STX, body, ETX and check character: for "D00" the ETX is at index 4 and raw has 6 bytes.
        r.raw = buffer.left(end + 2);
        r.kind = checkCharacter(r.body + kEtx) == buffer[end + 1] ? Received::Kind::Message
                                                                  : Received::Kind::BadCheck;
        // A frame with a wrong check character is removed too and handed over as BadCheck, so it
        // is not met again on the next call.
        buffer.remove(0, end + 2);
        return r;
    }
}

// Looks for an SI ahead of the first ACK or ETX. Stopping at ETX keeps a check character that
// happens to equal SI from refusing a good frame. A frame of exactly scanLimit bytes is still
// scanned.
bool refused(const QByteArray& raw, int scanLimit)
{
    if (raw.isEmpty() || raw.size() > scanLimit)
        return false;
    for (char c : raw) {
        if (c == kSi)
            return true;
        if (c == kAck || c == kEtx)
            return false;
    }
    return false;
}

QString reduce(const QByteArray& body)
{
    QString out;
    for (char c : body) {
        const auto u = static_cast<unsigned char>(c);
        // Keeps the letters and the six signs between "Z" and "a". Blanks, digits and "?" go, so
        // "D00" becomes "D" and differences in spacing no longer matter.
        if (u >= 65 && u <= 122)
            out += QLatin1Char(c);
    }
    return out;
}

QString respace(const QString& reduced, Table table)
{
    const auto look = [&](const auto& rows) -> QString {
        for (const Respacing& r : rows)
            if (reduced == QLatin1String(r.reduced))
                return QString::fromLatin1(r.becomes);
        // An unknown text goes on without blanks, which is why some result rows also list
        // run-together forms such as "TIDECLINED".
        return reduced;
    };
    return table == Table::Full ? look(kFullTable) : look(kShortTable);
}

QString displayText(const QString& respaced, Variant variant)
{
    const QString rest = respaced.mid(1);
    // The cut applies before the row is looked up, so rows must allow for it: "SWIPE INSERT OR
    // PRESENT CARD" arrives as "SWIPE INSERT OR PRES" on TwoWay and iCT, which has its own row.
    return variant == Variant::Wolfstrike ? rest : rest.left(20);
}

QString resultText(const QString& respaced, Variant variant)
{
    // Wolfstrike loses one more character after the "T". On the others "TTL DECLINED" becomes "TL
    // DECLINED", the spelling in their row. A text too short for the cut comes out empty and falls
    // to the catch-all row.
    return respaced.mid(variant == Variant::Wolfstrike ? 2 : 1);
}

const Row& displayRow(const QString& text, Variant variant)
{
    // Expects the output of displayText. An unknown display text is still acknowledged, with no
    // other effect.
    return firstRow(kDisplayRows, text, variant);
}

const Row& resultRow(const QString& text, Variant variant)
{
    // Expects the output of resultText. An unknown result is acknowledged and shown on Wolfstrike,
    // but on TwoWay and iCT its row has no effects, not even kAcknowledge.
    return firstRow(kResultRows, text, variant);
}

} // namespace brindle::payment::twoway
