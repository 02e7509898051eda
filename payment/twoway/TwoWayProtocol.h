#pragma once
// The TwoWay terminal interface (TwoWay, its iCT variant and Wolfstrike):
// its serial frames, and the text rules that turn what a terminal sends
// into the message the lane acts on.  Plain functions and tables over
// bytes; TwoWayLinks.h drives the serial port.
//
//   line.write(twoway::frame("I"));                        // logon
//   while (auto r = twoway::takeReceived(line.buffer())) {
//       if (r->kind == Received::Kind::Message) {
//           const QString text = twoway::respace(twoway::reduce(r->body), kFullTable);
//           if (const twoway::Row* row = twoway::displayRow(text.mid(1, 20), variant)) ...
//       }
//   }
//
// A frame is STX, the body, ETX and a check character, the exclusive-or of
// the body's characters and the ETX.  The reader takes one frame at a time
// out of the bytes as they arrive (a frame may come in pieces, or two in
// one read), reports bare ACK and NAK characters, and hands back a frame
// whose check character is wrong as such, so it is never acted on.  A
// frame start with no ETX within kMaxBody characters is dropped.
//
// Before a message is interpreted it is reduced to its letters (codes 65
// to 122: blanks, digits and punctuation go) and re-spaced by a table of
// the terminals' texts; a display text is then cut to 20 characters except
// on Wolfstrike.  Together these decide which row of the reply tables a
// message meets, so the tables below are written in those terms.
#include <QByteArray>
#include <QString>
#include <QtGlobal>

#include <optional>

namespace brindle::payment::twoway {

inline constexpr char kStx = 0x02;
inline constexpr char kEtx = 0x03;
inline constexpr char kAck = 0x06;
inline constexpr char kSi = 0x0f;
inline constexpr char kNak = 0x15;
inline constexpr char kRefusal = '!';
inline constexpr int kMaxBody = 512;

enum class Variant { Plain, Ict, Wolfstrike };
// The variant of the settings' terminal fields (bictTerm, sEFTPOSId "WS").
Variant variantOf(bool ictTerm, const QString& eftposId);

// The exclusive-or of the character codes (CalcChecksum).
char checkCharacter(const QByteArray& text);
QByteArray frame(const QByteArray& body);
// The answer to a received message: ACK, then the framed "D" + "00".
QByteArray acknowledgement();
// The framed "D" + "00" alone (the answer to a reprinted receipt).
QByteArray responseFrame();

// The transaction request body ("T", type, "001", purchase, cash and
// refund as 12-digit cents).  amountCents is the card amount with any
// cash-out (negative for a refund); a reversal sends the paid amount as a
// refund-type request.  nullopt when an amount does not fit its field.
struct Request {
    qint64 amountCents = 0;
    qint64 cashOutCents = 0;
    bool refund = false;
    bool reversal = false;
    qint64 paidCents = 0;   // what a reversal takes back
};
std::optional<QByteArray> transactionBody(const Request& request);

// What the reader found at the front of the bytes.
struct Received {
    enum class Kind {
        Message,    // a whole frame with the right check character
        BadCheck,   // a whole frame whose check character is wrong
        Ack,        // a bare ACK
        Nak,        // a bare NAK
    };
    Kind kind = Kind::Message;
    QByteArray body;   // between STX and ETX
    QByteArray raw;    // the frame as read, STX to check character
};
// Takes the next frame or bare ACK/NAK out of buffer; other bytes before a
// frame are dropped.  nullopt while a frame is still incomplete.
std::optional<Received> takeReceived(QByteArray& buffer);

// A frame that must be refused with "!": an SI character before its ETX,
// examined only in frames of at most scanLimit characters.
bool refused(const QByteArray& raw, int scanLimit);

// The letters of a body (codes 65 to 122), as 8-bit text.
QString reduce(const QByteArray& body);
// The re-spacing tables: the tender screen's full one, the main menu's
// three entries.
enum class Table { Full, Short };
QString respace(const QString& reduced, Table table);

// ---- The tender screen's reply tables ----

// What a row makes the tender screen do, besides its two message lines.
enum Step : unsigned {
    kAcknowledge = 1u << 0,    // ACK and "D00"; the tick count starts again
    kFail = 1u << 1,           // bFailed: the attempt failed
    kStopPoll = 1u << 2,
    kEnableCancel = 1u << 3,
    kEnableClear = 1u << 4,
    kEnableToPinpad = 1u << 5,
    kDisableAccept = 1u << 6,
    kComplete = 1u << 7,       // bTranComplete: the terminal approved
    kShowText = 1u << 8,       // the first message line shows the text
    kShowTextBelow = 1u << 9,  // the second message line shows the text
};

// Rows whose work is more than steps and texts.
enum class Special {
    None,
    AtRest,          // "PAYMARK EFTPOS": the terminal is back at rest
    WsAccepted,      // Wolfstrike "PROCESSING NOW" / "ACCEPTED"
    WsSignature,     // Wolfstrike "SIGN RECEIPT" / "SIG ACCEPTED"
    Signature,       // the other variants' "SIGN RECEIPT" / "SIG ACCEPTED"
};

enum class Variants { All, Wolfstrike, NotWolfstrike };

struct Row {
    const char* texts;   // the texts that meet the row, separated by "|"; nullptr: any text
    Variants variants;
    Special special;
    unsigned steps;
    const char* line1;   // the first message line; nullptr: as it is
    const char* line2;   // the second message line; nullptr: empty
};

// The row a display text ("D" messages; the text already cut for the
// variant) meets, and the row a transaction result ("T") meets.  Every
// text meets a row.
const Row& displayRow(const QString& text, Variant variant);
const Row& resultRow(const QString& text, Variant variant);

// The text of a message of a kind as the tender screen reads it: display
// texts cut to 20 characters except on Wolfstrike, results after the "T"
// (after two characters on Wolfstrike).
QString displayText(const QString& respaced, Variant variant);
QString resultText(const QString& respaced, Variant variant);

} // namespace brindle::payment::twoway
