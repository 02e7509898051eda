#pragma once
// The VXLink terminal interface: byte frames with comma-separated text
// payloads, in both directions.  Plain functions and tables over bytes;
// VxLinkLinks.h drives the serial port.
//
//   line.write(vxlink::frame(vxlink::statusPayload(id)));
//   for (const vxlink::Frame& f : reader.takeAll(line.buffer()))
//       if (f.checked) handle(vxlink::parseReply(f.payload));
//
// A frame is "V2", the payload's length in two bytes (most significant
// first), the payload and a check byte, the exclusive-or of the payload's
// bytes.  The reader takes whole frames out of the bytes as they arrive (a
// frame may come in pieces, or two in one read) and reports a frame whose
// check byte is wrong as such, so it is never acted on; a length of 0 or
// above kMaxPayload is not a frame start.  A frame start that is still
// incomplete when the next poll tick reads again (a whole poll interval
// later, long enough for any frame at 9600 baud) was garbage: it is
// skipped, so a damaged length never holds up the frames behind it.
#include <QByteArray>
#include <QList>
#include <QString>
#include <QtGlobal>

#include <optional>

namespace brindle::payment::vxlink {

inline constexpr int kMaxPayload = 512;

// The exclusive-or of the payload's bytes; 0 for none.
quint8 checkByte(const QByteArray& payload);
// The four parts of a frame, in the order they are written.
QByteArray header();
QByteArray lengthBytes(const QByteArray& payload);
QByteArray frame(const QByteArray& payload);

// Request payloads.  Amounts are whole cents, written as the digits of the
// amount with its decimal point removed ("2550", "000" for nothing).
// A card request: refund "RF", with a cash-out "PC" (purchase part and
// cash) or "CO" (cash only), else "PR"; amountCents is the card amount
// with the cash-out (negative for a refund).
// The id of a card request from a random draw: even, and never 0 (an id a
// request keeps while it waits; 1 is the reprint's).
int requestIdFor(quint32 draw);
QByteArray cardPayload(int id, qint64 amountCents, qint64 cashOutCents, bool refund);
QByteArray statusPayload(int id);       // "RS?," id ",0"
QByteArray reprintPayload();            // "RR,1,0"
QByteArray logonPayload();              // "LO,1,0"
QByteArray settlementPayload(int id);   // "SC," id ",0"

struct Frame {
    QByteArray payload;
    bool checked = false;   // the check byte matched
};
// Takes the next frame out of buffer; bytes before a frame start are
// dropped.  nullopt while a frame is still incomplete.
std::optional<Frame> takeFrame(QByteArray& buffer);

class Reader {
public:
    // Every whole frame in buffer, in order; a frame start left incomplete
    // by the previous call is skipped as garbage.
    QList<Frame> takeAll(QByteArray& buffer);

private:
    QByteArray pending_;
};

// A reply as the tender screen reads it: field 1 its kind, field 2 the
// id, field 4 the response code, field 5 the display text.  A display text
// "91" counts as the code "91" with the text "HOST UNAVAILABLE".
struct Reply {
    QString kind;
    QString id;
    QString code;
    QString text;
    QString afterId;     // the payload after its first three fields
    QString afterCode;   // the payload after its first four fields
};
Reply parseReply(const QByteArray& payload);

// The letters of a text (codes 65 to 122): the main menu matches display
// texts by their letters, so blanks and digits decide nothing.
QString letters(const QString& text);

// ---- The tender screen's reply table (after the approvals and the
// "PROCESSING" display, which are handled in code). ----
enum Step : unsigned {
    kTryAgainButtons = 1u << 0,   // "Clear", "Cancel" and "To pinpad" enabled, "Accept" disabled
    kStopPoll = 1u << 1,
    kDeclined = 1u << 2,          // the request ended unpaid
    kTextBelow = 1u << 3,         // the second line shows the display text
};
struct ReplyRow {
    const char* code;
    const char* line1;
    const char* line2;   // nullptr: empty
    unsigned steps;
};
// The row of a response code; nullptr for a code that does nothing more.
const ReplyRow* replyRow(const QString& code);

} // namespace brindle::payment::vxlink
