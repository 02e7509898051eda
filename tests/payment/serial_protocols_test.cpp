// The serial EFTPOS terminals' frames, requests and reply tables, byte for
// byte: TwoWay (with its iCT and Wolfstrike variants) and VXLink.
#include "payment/twoway/TwoWayProtocol.h"
#include "payment/vxlink/VxLinkProtocol.h"

#include <gtest/gtest.h>

namespace serial_protocols_test {

using namespace brindle::payment;

namespace {
QByteArray framed(const QByteArray& body)
{
    return twoway::frame(body);
}

// A terminal's message as the tender screen reads it: reduced, re-spaced,
// and cut for the variant.
QString displayed(const QByteArray& body, twoway::Variant v)
{
    return twoway::displayText(twoway::respace(twoway::reduce(body), twoway::Table::Full), v);
}
QString resulted(const QByteArray& body, twoway::Variant v)
{
    return twoway::resultText(twoway::respace(twoway::reduce(body), twoway::Table::Full), v);
}
} // namespace

TEST(TwoWayProtocol, FramesCarryTheExclusiveOrOfBodyAndEtx)
{
    EXPECT_EQ(twoway::responseFrame(), QByteArray("\x02" "D00\x03" "G"));   // D^0^0^ETX = 0x47
    EXPECT_EQ(framed("L"), QByteArray("\x02L\x03O"));                       // L^ETX = 0x4F
    EXPECT_EQ(twoway::acknowledgement(), QByteArray("\x06\x02" "D00\x03" "G"));
    EXPECT_EQ(twoway::checkCharacter("AB"), char('A' ^ 'B'));
}

TEST(TwoWayProtocol, TransactionRequestsAsThePartGivesThem)
{
    const QByteArray zeros(12, '0');
    const struct {
        const char* name;
        twoway::Request request;
        QByteArray body;
    } cases[] = {
        {"purchase", {2550, 0, false, false, 0}, "TP001000000002550" + zeros + zeros},
        {"purchase with cash-out", {5000, 2000, false, false, 0}, "TP001000000003000000000002000" + zeros},
        {"cash-out alone", {2000, 2000, false, false, 0}, "TC001" + zeros + "000000002000" + zeros},
        {"refund", {-1230, 0, true, false, 0}, "TR001" + zeros + zeros + "000000001230"},
        {"refund of 5.00", {-500, 0, true, false, 0}, "TR001" + zeros + zeros + "000000000500"},
        {"reversal", {0, 0, false, true, 1000}, "TR001000000001000" + zeros + zeros},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto body = twoway::transactionBody(c.request);
        ASSERT_TRUE(body);
        EXPECT_EQ(*body, c.body);
    }
    EXPECT_FALSE(twoway::transactionBody({1'000'000'000'000'0LL, 0, false, false, 0}))
        << "an amount wider than its field is never cut";
}

TEST(TwoWayProtocol, ReaderTakesFramesInPiecesAndTwoInOneRead)
{
    const QByteArray a = framed("DPAYMARK EFTPOS");
    const QByteArray b = framed("TAPPROVED");
    QByteArray buffer = a.left(5);
    EXPECT_FALSE(twoway::takeReceived(buffer));
    buffer += a.mid(5, a.size() - 6);
    EXPECT_FALSE(twoway::takeReceived(buffer)) << "the check character is still to come";
    buffer += a.right(1) + b;
    auto first = twoway::takeReceived(buffer);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->kind, twoway::Received::Kind::Message);
    EXPECT_EQ(first->body, "DPAYMARK EFTPOS");
    auto second = twoway::takeReceived(buffer);
    ASSERT_TRUE(second);
    EXPECT_EQ(second->body, "TAPPROVED");
    EXPECT_TRUE(buffer.isEmpty());
}

TEST(TwoWayProtocol, ReaderReportsBadChecksBareCharactersAndSkipsGarbage)
{
    QByteArray wrong = framed("TAPPROVED");
    wrong[wrong.size() - 1] = char(wrong[wrong.size() - 1] ^ 0x20);
    QByteArray buffer = "xx" + QByteArray(1, twoway::kAck) + "\x02" "DHALF" + wrong + QByteArray(1, twoway::kNak)
                        + "\x02" + QByteArray(twoway::kMaxBody + 5, 'A') + framed("DOK");
    std::vector<twoway::Received::Kind> kinds;
    std::vector<QByteArray> bodies;
    while (auto r = twoway::takeReceived(buffer)) {
        kinds.push_back(r->kind);
        bodies.push_back(r->body);
    }
    using K = twoway::Received::Kind;
    ASSERT_EQ(kinds.size(), 4u);
    EXPECT_EQ(kinds[0], K::Ack);
    // The unfinished "DHALF" gives way to the frame that starts after it.
    EXPECT_EQ(kinds[1], K::BadCheck);
    EXPECT_EQ(bodies[1], "TAPPROVED");
    EXPECT_EQ(kinds[2], K::Nak);
    EXPECT_EQ(kinds[3], K::Message) << "an over-long frame start is dropped";
    EXPECT_EQ(bodies[3], "DOK");
}

TEST(TwoWayProtocol, SiRefusesOnlyFramesOfUpTo43Characters)
{
    // STX, 39 body characters with an SI, ETX and check: 42 ... 44 in all.
    for (int bodyLength : {39, 40, 41}) {
        QByteArray body(bodyLength, 'A');
        body[5] = twoway::kSi;
        const QByteArray raw = framed(body);
        EXPECT_EQ(twoway::refused(raw, 43), raw.size() <= 43) << raw.size();
        EXPECT_TRUE(twoway::refused(raw, INT_MAX)) << "the main menu scans every length";
    }
    EXPECT_FALSE(twoway::refused(framed("DPLEASE WAIT"), 43));
}

TEST(TwoWayProtocol, LettersAreKeptAndTheTerminalsTextsReSpaced)
{
    QByteArray idle = framed("DPAYMARK EFTPOS");
    auto r = twoway::takeReceived(idle);
    ASSERT_TRUE(r);
    EXPECT_EQ(twoway::reduce(r->body), "DPAYMARKEFTPOS");
    EXPECT_EQ(twoway::respace("DPAYMARKEFTPOS", twoway::Table::Full), "DPAYMARK EFTPOS");
    EXPECT_EQ(twoway::reduce("T00 APPROVED 12.50"), "TAPPROVED");
    EXPECT_EQ(twoway::respace("DSIGNATUREOK", twoway::Table::Full), "DSIGNATURE OK?");
    EXPECT_EQ(twoway::respace("DSIGNATUREOK", twoway::Table::Short), "DSIGNATUREOK")
        << "the main menu's table has three entries";
    EXPECT_EQ(twoway::respace("DPAYMARKEFTPOSDPAYMARKEFTPOS", twoway::Table::Short), "DPAYMARK EFTPOS");
}

TEST(TwoWayProtocol, DisplayTextsMeetTheirRowsPerVariant)
{
    using twoway::Variant;
    const struct {
        QByteArray sent;
        Variant variant;
        const char* line1;   // nullptr: the text itself stays
        const char* line2;
        unsigned steps;
    } cases[] = {
        // The 20-character cut: plain and iCT meet the cut prompt's row.
        {"DSWIPE INSERT OR PRESENT CARD", Variant::Plain, "SWIPE INSERT OR", "PRESENT CARD", twoway::kAcknowledge},
        {"DSWIPE INSERT OR PRESENT CARD", Variant::Ict, "SWIPE INSERT OR", "PRESENT CARD", twoway::kAcknowledge},
        {"DSWIPE INSERT OR PRESENT CARD", Variant::Wolfstrike, "SWIPE, INSERT OR", "PRESENT CARD",
         twoway::kAcknowledge},
        {"DINCORRECT PIN", Variant::Plain, nullptr, "TRY AGAIN?",
         twoway::kAcknowledge | twoway::kEnableCancel | twoway::kFail},
        // Rows the letter reduction alone would never reach.
        {"DSYSTEM FAILURE", Variant::Plain, nullptr, "CHECK TERMINAL",
         twoway::kAcknowledge | twoway::kStopPoll | twoway::kFail},
        {"DSYSTEM FAULT", Variant::Ict, nullptr, "CHECK TERMINAL",
         twoway::kAcknowledge | twoway::kEnableCancel | twoway::kStopPoll | twoway::kFail},
        {"DINCORRECT ACCOUNT", Variant::Wolfstrike, "INCORRECT ACCOUNT", "Try again",
         twoway::kAcknowledge | twoway::kEnableClear | twoway::kEnableCancel | twoway::kEnableToPinpad
             | twoway::kDisableAccept | twoway::kFail},
        {"DCARD NO ERROR", Variant::Plain, "CARD NUMBER ERROR", "PLEASE TRY AGAIN",
         twoway::kAcknowledge | twoway::kEnableClear | twoway::kEnableCancel | twoway::kEnableToPinpad
             | twoway::kDisableAccept | twoway::kFail},
        {"DPRINTER INSERT PAPER", Variant::Plain, nullptr, "REPLACE ROLL",
         twoway::kAcknowledge | twoway::kEnableCancel},
        {"DAPPROVED", Variant::Plain, "Approved", nullptr, twoway::kAcknowledge},
        {"DREMOVE CARD", Variant::Plain, nullptr, nullptr, twoway::kAcknowledge},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sent.toStdString() + " variant " + std::to_string(int(c.variant)));
        const twoway::Row& row = twoway::displayRow(displayed(c.sent, c.variant), c.variant);
        EXPECT_EQ(row.special, twoway::Special::None);
        EXPECT_STREQ(row.line1, c.line1);
        EXPECT_STREQ(row.line2, c.line2);
        EXPECT_EQ(row.steps, c.steps);
    }
    const struct {
        QByteArray sent;
        Variant variant;
        twoway::Special special;
    } specials[] = {
        {"DPAYMARK EFTPOS", Variant::Plain, twoway::Special::AtRest},
        {"DPAYMARK EFTPOS DPAYMARK EFTPOS", Variant::Wolfstrike, twoway::Special::AtRest},
        {"DACCEPTED", Variant::Wolfstrike, twoway::Special::WsAccepted},
        {"DSIGN RECEIPT", Variant::Wolfstrike, twoway::Special::WsSignature},
        {"DSIG ACCEPTED", Variant::Ict, twoway::Special::Signature},
    };
    for (const auto& c : specials)
        EXPECT_EQ(twoway::displayRow(displayed(c.sent, c.variant), c.variant).special, c.special) << c.sent.toStdString();
    EXPECT_EQ(twoway::displayRow(displayed("DACCEPTED", Variant::Plain), Variant::Plain).steps, twoway::kAcknowledge);
}

TEST(TwoWayProtocol, ResultsMeetTheirRowsPerVariant)
{
    using twoway::Variant;
    const struct {
        QByteArray sent;
        Variant variant;
        const char* line1;
        const char* line2;
        bool complete;
        bool fail;
        bool textBelow;
    } cases[] = {
        {"T00APPROVED", Variant::Plain, "APPROVED", nullptr, true, false, false},
        {"T00SIG ACCEPTED", Variant::Ict, "SIGNATURE ACCEPTED", nullptr, true, false, false},
        {"T51DECLINED", Variant::Plain, nullptr, nullptr, false, true, true},
        {"TTL DECLINED", Variant::Plain, nullptr, nullptr, false, true, true},
        {"TXF DECLINED", Variant::Plain, nullptr, nullptr, false, true, false},
        {"TX DECLINED", Variant::Ict, nullptr, "Transmission error!", false, true, false},
        {"TTCCANCELLED", Variant::Plain, "TRAN CANCELLED", "TRY AGAIN?", false, true, false},
        {"TR00APPROVED", Variant::Wolfstrike, "APPROVED", nullptr, true, false, false},
        {"TR00ACCEPTED", Variant::Wolfstrike, "ACCEPTED", nullptr, true, false, false},
        {"TRDECLINED", Variant::Wolfstrike, nullptr, nullptr, false, true, false},
        {"TRCANCELLED", Variant::Wolfstrike, "TRANSACTION CANCELLED", "PLEASE TRY AGAIN", false, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sent.toStdString());
        const twoway::Row& row = twoway::resultRow(resulted(c.sent, c.variant), c.variant);
        EXPECT_STREQ(row.line1, c.line1);
        EXPECT_STREQ(row.line2, c.line2);
        EXPECT_EQ(bool(row.steps & twoway::kComplete), c.complete);
        EXPECT_EQ(bool(row.steps & twoway::kFail), c.fail);
        EXPECT_EQ(bool(row.steps & twoway::kShowTextBelow), c.textBelow);
    }
    // An unknown result: nothing on plain TwoWay, shown and acknowledged on
    // Wolfstrike.
    EXPECT_EQ(twoway::resultRow("WHATEVER", Variant::Plain).steps, 0u);
    EXPECT_EQ(twoway::resultRow("WHATEVER", Variant::Wolfstrike).steps,
              twoway::kAcknowledge | twoway::kShowText | twoway::kDisableAccept);
}

TEST(VxLinkProtocol, StatusRequestWithId7)
{
    const QByteArray payload = vxlink::statusPayload(7);
    EXPECT_EQ(payload, "RS?,7,0");
    const QByteArray f = vxlink::frame(payload);
    ASSERT_EQ(f.size(), 2 + 2 + 7 + 1);
    EXPECT_EQ(f.left(2), "V2");
    EXPECT_EQ(quint8(f[2]), 0);
    EXPECT_EQ(quint8(f[3]), 7);
    EXPECT_EQ(f.mid(4, 7), payload);
    quint8 x = 0;
    for (char c : payload)
        x ^= quint8(c);
    EXPECT_EQ(quint8(f[11]), x);
    EXPECT_EQ(vxlink::checkByte({}), 0);
}

TEST(VxLinkProtocol, CardRequests)
{
    const struct {
        const char* name;
        qint64 amount, cashOut;
        bool refund;
        QByteArray payload;
    } cases[] = {
        {"purchase", 1234, 0, false, "PR,4242,0,1234"},
        {"25.50", 2550, 0, false, "PR,4242,0,2550"},
        {"25", 2500, 0, false, "PR,4242,0,2500"},
        {"refund", -1234, 0, true, "RF,4242,0,1234"},
        {"purchase with cash-out", 5000, 2000, false, "PC,4242,0,3000,2000"},
        {"cash-out alone", 2000, 2000, false, "CO,4242,0,2000"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(vxlink::cardPayload(4242, c.amount, c.cashOut, c.refund), c.payload) << c.name;
    EXPECT_EQ(vxlink::lengthBytes("PR,4242,0,1234"), QByteArray("\x00\x0e", 2));
    EXPECT_EQ(vxlink::reprintPayload(), "RR,1,0");
    EXPECT_EQ(vxlink::logonPayload(), "LO,1,0");
    EXPECT_EQ(vxlink::settlementPayload(9), "SC,9,0");
}

TEST(VxLinkProtocol, ReaderTakesFramesInPiecesTwoInOneAndNeverABadOne)
{
    const QByteArray a = vxlink::frame("PR,8,0,,PROCESSING");
    const QByteArray b = vxlink::frame("RS,8,0,00,APPROVED");
    QByteArray buffer = "junk" + a.left(3);
    EXPECT_FALSE(vxlink::takeFrame(buffer));
    buffer += a.mid(3) + b;
    auto first = vxlink::takeFrame(buffer);
    ASSERT_TRUE(first);
    EXPECT_TRUE(first->checked);
    EXPECT_EQ(first->payload, "PR,8,0,,PROCESSING");
    auto second = vxlink::takeFrame(buffer);
    ASSERT_TRUE(second);
    EXPECT_EQ(second->payload, "RS,8,0,00,APPROVED");

    QByteArray bad = vxlink::frame("RS,8,0,00,APPROVED");
    bad[bad.size() - 1] = char(bad[bad.size() - 1] ^ 1);
    QByteArray stream = bad + QByteArray("V2\x00\x00", 4) + vxlink::frame("RS,8,0,55,DECLINED");
    QList<vxlink::Frame> frames;
    while (auto f = vxlink::takeFrame(stream))
        frames << *f;
    ASSERT_EQ(frames.size(), 2);
    EXPECT_FALSE(frames[0].checked);
    EXPECT_TRUE(frames[1].checked);
    EXPECT_EQ(frames[1].payload, "RS,8,0,55,DECLINED") << "a zero length is not a frame start";
}

TEST(VxLinkProtocol, AFrameLeftIncompleteForATickIsSkipped)
{
    vxlink::Reader reader;
    // A damaged length claims 300 bytes; the real reply follows at once.
    QByteArray buffer = QByteArray("V2\x01\x2c", 4) + "RS,8,0" + vxlink::frame("RS,8,0,00,APPROVED");
    EXPECT_TRUE(reader.takeAll(buffer).isEmpty()) << "it may still be arriving";
    const QList<vxlink::Frame> next = reader.takeAll(buffer);
    ASSERT_EQ(next.size(), 1);
    EXPECT_EQ(next[0].payload, "RS,8,0,00,APPROVED");
    // A frame merely split between two reads is not skipped.
    const QByteArray whole = vxlink::frame("RS,9,0,,PROCESSING");
    QByteArray split = whole.left(6);
    EXPECT_TRUE(reader.takeAll(split).isEmpty());
    split += whole.mid(6);
    EXPECT_EQ(reader.takeAll(split).size(), 1);
}

TEST(VxLinkProtocol, RepliesAndTheirRows)
{
    const vxlink::Reply r = vxlink::parseReply("PR,4242,0,55,DECLINED,extra");
    EXPECT_EQ(r.kind, "PR");
    EXPECT_EQ(r.id, "4242");
    EXPECT_EQ(r.code, "55");
    EXPECT_EQ(r.text, "DECLINED");
    EXPECT_EQ(r.afterId, "55,DECLINED,extra");
    const vxlink::Reply host = vxlink::parseReply("RS,4242,0,05,91");
    EXPECT_EQ(host.code, "91");
    EXPECT_EQ(host.text, "HOST UNAVAILABLE");

    const vxlink::ReplyRow* unavailable = vxlink::replyRow("91");
    ASSERT_TRUE(unavailable);
    EXPECT_STREQ(unavailable->line1, "Could not connect");
    EXPECT_TRUE(unavailable->steps & vxlink::kTextBelow);
    for (const char* code : {"CC", "55", "BB", "99", "91"})
        EXPECT_TRUE(vxlink::replyRow(code)->steps & vxlink::kDeclined) << code;
    EXPECT_FALSE(vxlink::replyRow("??")->steps & vxlink::kDeclined) << "another transaction holds the terminal";
    EXPECT_FALSE(vxlink::replyRow("??")->steps & vxlink::kStopPoll);
    EXPECT_EQ(vxlink::replyRow("42"), nullptr);
    EXPECT_EQ(vxlink::letters("HOST UNAVAILABLE 12"), "HOSTUNAVAILABLE");
}

} // namespace serial_protocols_test
