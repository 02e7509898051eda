/*
 * Feeds arbitrary bytes to the payment protocol readers and aborts when a result contradicts
 * itself. The framed protocols go through inPieces, which grows a buffer piece by piece and hands
 * each message taken out to a lambda holding that protocol's checks; the two answer readers get
 * the whole input at once. Calls cast to void only have to survive the input.
 */
#include "fuzz/PaymentFuzzTargets.h"

#include "payment/dps/DpsProtocol.h"
#include "payment/nitro/NitroProtocol.h"
#include "payment/nzeftpos/NzEftposFiles.h"
#include "payment/smartconnect/SmartConnectProtocol.h"
#include "payment/smartlink/SmartLinkProtocol.h"
#include "payment/twoway/TwoWayProtocol.h"
#include "payment/vxlink/VxLinkProtocol.h"

#include <cstdlib>

namespace brindle::fuzz {

namespace {

QByteArray bytes(const uint8_t* data, size_t size)
{
    return QByteArray(reinterpret_cast<const char*>(data), qsizetype(size));
}

void promise(bool kept)
{
    if (!kept)
        std::abort();
}

// Splits the input at a few places, as bytes arrive in pieces, and takes
// every whole message out with take(); each must shrink the buffer.
template <typename Take, typename Use>
void inPieces(const QByteArray& all, Take take, Use use)
{
    QByteArray buffer;
    // Ten bytes give a step of 3 and pieces of 3, 3, 3 and 1; below six bytes the step is 1 and
    // the input arrives byte by byte. An empty input never calls take().
    const qsizetype step = std::max<qsizetype>(1, all.size() / 3);
    for (qsizetype at = 0; at < all.size(); at += step) {
        buffer += all.mid(at, step);
        // Drains the buffer after each piece, since one piece can complete several messages; a
        // leftover part waits for the next piece.
        for (;;) {
            const qsizetype before = buffer.size();
            const auto message = take(buffer);
            if (!message)
                break;
            // This is also what ends the loop: a take() that reported a message without removing
            // bytes could report it for ever.
            promise(buffer.size() < before);
            use(*message);
        }
    }
}

} // namespace

int dpsReplyInput(const uint8_t* data, size_t size)
{
    using namespace payment::dps;
    inPieces(bytes(data, size), takeMessage, [](const QByteArray& doc) {
        const Reply r = parseReply(doc);
        promise(!approved(r) || (r.valid && r.hasResponseText));
        promise(doc.endsWith("</Message>"));
    });
    return 0;
}

int nzEftposAnswerInput(const uint8_t* data, size_t size)
{
    const auto a = payment::nzeftpos::readAnswer(bytes(data, size));
    // No answer at all is accepted, and so is any success text on other types.
    if (a && (a->type == 'e' || a->type == 't' || a->type == 'p'))
        promise(a->success == QLatin1String("0") || a->success == QLatin1String("1"));
    return 0;
}

int nitroFrameInput(const uint8_t* data, size_t size)
{
    using namespace payment::nitro;
    inPieces(bytes(data, size), takeFrame, [](const QByteArray& body) {
        promise(body.size() + 5 <= kMaxFrame);
        for (int from = 1; from <= 30; ++from)
            (void)field(body, from, 20);
    });
    return 0;
}

int smartLinkFrameInput(const uint8_t* data, size_t size)
{
    using namespace payment::smartlink;
    inPieces(bytes(data, size), takeFrame, [](const QByteArray& body) {
        promise(body.size() <= kMaxBody);
        (void)parseReply(body);
    });
    return 0;
}

int smartConnectAnswerInput(const uint8_t* data, size_t size)
{
    const auto a = payment::smartconnect::parseAnswer(bytes(data, size));
    // An answer that did not parse must carry neither field.
    promise(a.valid || (!a.status && !a.transactionResult));
    return 0;
}

int twoWayFrameInput(const uint8_t* data, size_t size)
{
    using namespace payment::twoway;
    inPieces(bytes(data, size), takeReceived, [](const Received& r) {
        if (r.kind != Received::Kind::Message && r.kind != Received::Kind::BadCheck) {
            promise(r.raw.size() == 1 && r.body.isEmpty());
            return;
        }
        // A body of 10 bytes must come with 13 raw ones. This stands before the next check because
        // it also proves raw is not empty when back() reads it.
        promise(r.body.size() <= kMaxBody && r.raw.size() == r.body.size() + 3);
        // The comparison runs both ways: a Message must end in the check character computed over
        // body and kEtx, and a BadCheck must not.
        promise((r.kind == Received::Kind::Message) == (checkCharacter(r.body + kEtx) == r.raw.back()));
        (void)refused(r.raw, 43);
        // Messages with a bad check character go through the tables as well.
        for (Table table : {Table::Full, Table::Short}) {
            const QString text = respace(reduce(r.body), table);
            for (Variant v : {Variant::Plain, Variant::Ict, Variant::Wolfstrike}) {
                (void)displayRow(displayText(text, v), v);
                (void)resultRow(resultText(text, v), v);
            }
        }
    });
    return 0;
}

int vxLinkFrameInput(const uint8_t* data, size_t size)
{
    using namespace payment::vxlink;
    inPieces(bytes(data, size), takeFrame, [](const Frame& f) {
        promise(!f.payload.isEmpty() && f.payload.size() <= kMaxPayload);
        const Reply r = parseReply(f.payload);
        (void)replyRow(r.code);
        (void)letters(r.text);
    });
    // The reader of the poll ticks: every call takes what it can and ends.
    const QByteArray all = bytes(data, size);
    Reader reader;
    QByteArray buffer;
    const qsizetype step = std::max<qsizetype>(1, all.size() / 4);
    // Runs two calls past the end, where mid() gives nothing, so the reader also meets a buffer
    // with no new bytes: 8 bytes give a step of 2, four calls with data and two without.
    for (qsizetype at = 0; at < all.size() + 2 * step; at += step) {
        buffer += all.mid(at, step);
        for (const Frame& f : reader.takeAll(buffer))
            promise(f.payload.size() <= kMaxPayload);
    }
    return 0;
}

const std::vector<Target>& paymentTargets()
{
    static const std::vector<Target> all = {{"dps_reply", dpsReplyInput},
                                            {"nzeftpos_answer", nzEftposAnswerInput},
                                            {"nitro_frame", nitroFrameInput},
                                            {"smartlink_frame", smartLinkFrameInput},
                                            {"smartconnect_answer", smartConnectAnswerInput},
                                            {"twoway_frame", twoWayFrameInput},
                                            {"vxlink_frame", vxLinkFrameInput}};
    return all;
}

} // namespace brindle::fuzz
