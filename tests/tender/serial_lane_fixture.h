#pragma once
// A lane and a simulated serial terminal on a pseudo-terminal pair (TwoWay
// plain, iCT and Wolfstrike, and VXLink), with the terminal's scripted
// answers, for the tests of the EFTPOS tender screen's serial links.
#include "eftpos_lane_fixture.h"

#include "support/PtyTerminal.h"

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>

namespace brindle::testing::serial_lane {

using brindle::payment::EftposTender;
namespace Tender = brindle::payment::Tender;
using brindle::testing::pumpEvents;
using brindle::testing::twoWayMessage;
using brindle::testing::vxReply;

using Chunks = QList<QByteArray>;

struct Variant {
    const char* eftProv;
    bool vx;
    bool ws;
    int intervalMs;
};
const Variant kPlain{"TWOWAY", false, false, 2300};
const Variant kIct{"TWOWAY1", false, false, 800};
const Variant kWolfstrike{"Wolfstrike", false, true, 800};
const Variant kVxLink{"VXLink", true, false, 1000};

inline Variant variantNamed(const std::string& name)
{
    if (name == "TwoWay")
        return kPlain;
    if (name == "TwoWay1")
        return kIct;
    if (name == "Wolfstrike")
        return kWolfstrike;
    return kVxLink;
}

// TwoWay result texts: plain and iCT carry a response code in digits,
// Wolfstrike one more character before the text.
inline QByteArray result(const Variant& v, const QByteArray& text)
{
    return twoWayMessage((v.ws ? "TR" : "T00") + text);
}

// What a TwoWay terminal sends for one request, message by message.
inline Chunks twoWayApproval(const Variant& v)
{
    return {twoWayMessage("DPurchase Transaction"), twoWayMessage("DENTER PIN"), twoWayMessage("DPROCESSING NOW"),
            result(v, "APPROVED"), twoWayMessage("DPAYMARK EFTPOS")};
}
inline Chunks twoWayDecline(const Variant& v)
{
    return {twoWayMessage("DENTER PIN"), result(v, "DECLINED"), twoWayMessage("DPAYMARK EFTPOS")};
}

// A VXLink terminal answering each request in turn from a list (the last
// answer repeats).
struct VxScript {
    std::deque<QByteArray> answers;
    QByteArray last;
    QByteArray id;
    Chunks operator()(const QByteArray& payload)
    {
        id = payload.split(',').value(1);
        if (payload.startsWith("RR"))
            return {vxReply("RR", "1", "00", "RECEIPT PRINTED")};
        if (!answers.empty()) {
            last = answers.front();
            answers.pop_front();
        }
        if (last.isEmpty())
            return {};
        return {vxReply(payload.left(2), id, last.split('|').value(0), last.split('|').value(1))};
    }
};

// One lane and one simulated terminal.
struct SerialLane {
    explicit SerialLane(const Variant& v)
        : variant(v), terminal(v.vx ? PtyTerminal::Protocol::VxLink : PtyTerminal::Protocol::TwoWay, lane.root.path())
    {
    }
    std::unique_ptr<EftposTender> screen(double total = 10, const QString& code = Tender::Eftpos)
    {
        return lane.screen(variant.eftProv, terminal.devicePath(), {}, total, code);
    }
    // "To pinpad" for a card amount; the terminal holds the request after.
    void toPinpad(EftposTender& s, const QString& card = "10.00")
    {
        s.amounts.setText(s.amounts.sPayType == Tender::Eftpos || s.amounts.sPayType == Tender::CreditCard ? 1 : 2,
                          card);
        s.BitBtn3Click();
        terminal.settle();
    }
    // One poll tick, and the bytes it set moving.
    void tick()
    {
        terminal.settle();
        lane.clock.advance(variant.intervalMs);
        terminal.settle();
    }
    void ticksUntil(EftposTender& s, const std::function<bool()>& done, int limit = 40)
    {
        for (int k = 0; k < limit && !done() && !s.closed(); ++k)
            tick();
    }
    // Ticks while the terminal stays silent (nothing to wait for but the
    // lane's own writes).
    void silentTicksUntil(EftposTender& s, const std::function<bool()>& done, int limit)
    {
        for (int k = 0; k < limit && !done() && !s.closed(); ++k) {
            terminal.settle();
            lane.clock.advance(variant.intervalMs);
        }
        terminal.settle();
    }
    int cardRequests() const
    {
        int n = 0;
        for (const QByteArray& r : terminal.requests)
            n += r.startsWith("TP") || r.startsWith("TC") || r.startsWith("PR") || r.startsWith("PC")
                         || r.startsWith("CO") || r.startsWith("RF")
                     ? 1
                     : 0;
        return n;
    }
    void approveNext()
    {
        if (variant.vx)
            vx.answers = {"|PRESENT CARD", "|PROCESSING", "00|APPROVED"};
        else
            terminal.respond = [this](const QByteArray&) { return twoWayApproval(variant); };
    }

    Variant variant;
    brindle::testing::EftposLane lane;
    PtyTerminal terminal;
    VxScript vx;
};

// The EFTPOS tender screen of a refund docket.
inline std::unique_ptr<EftposTender> refundScreen(SerialLane& s, double total = -12.3)
{
    auto screen = std::make_unique<EftposTender>(s.lane.provider, s.lane.records, s.lane.programDir);
    screen->amounts.sPayType = Tender::Eftpos;
    screen->amounts.bIsRefund = true;
    screen->amounts.dRefundAmt = total;
    screen->amounts.dTotal = total;
    screen->dCurrSlipNo = s.lane.slipNo;
    screen->settings = {1, s.variant.eftProv, s.terminal.devicePath(), {}, false, {}};
    screen->FormActivate();
    return screen;
}

// A card request on the line (not a status or a key press).
inline bool isCardRequest(const Variant& v, const QByteArray& p)
{
    if (v.vx)
        return p.startsWith("PR") || p.startsWith("PC") || p.startsWith("CO") || p.startsWith("RF");
    return p.startsWith("TP") || p.startsWith("TC") || p.startsWith("TR");
}

// What a card request moves on the card, with its sign (+ to the shop):
// TwoWay "T", its type, "001", then purchase, cash-out and refund amounts
// of twelve digits each (a reversal carries what it gives back as the
// purchase); VXLink "kind,id,0,amount[,cash-out]".
inline qint64 signedCardAmount(const Variant& v, const QByteArray& p)
{
    if (v.vx) {
        const QList<QByteArray> f = p.split(',');
        const qint64 amount = f.value(3).toLongLong() + f.value(4).toLongLong();
        return p.startsWith("RF") ? -amount : amount;
    }
    const qint64 purchase = p.mid(5, 12).toLongLong();
    const qint64 cash = p.mid(17, 12).toLongLong();
    const qint64 refund = p.mid(29, 12).toLongLong();
    return p.startsWith("TR") ? -(purchase + refund) : purchase + cash;
}

// How a simulated terminal answers a card request.
enum class CardAnswer { Approve, Decline, Silent };

// A simulated VXLink terminal's card requests: the lane sends each under an
// id it draws at random, then asks its status under that id until it has
// the result.  The status is answered as `answer` says when it is asked;
// an approval charges the card once a request (charge is given its amount,
// with its sign), and an id an earlier request had is a new request.
struct VxCardRequests {
    Chunks reply(const Variant& v, const QByteArray& p, CardAnswer answer, const std::function<void(qint64)>& charge)
    {
        const QByteArray id = p.split(',').value(1);
        if (isCardRequest(v, p)) {
            amounts[id] = signedCardAmount(v, p);
            charged.erase(id);
            return {};
        }
        if (!p.startsWith("RS") || !amounts.count(id) || answer == CardAnswer::Silent)
            return {};
        if (answer == CardAnswer::Decline)
            return {vxReply("RS", id, "55", "DECLINED")};
        if (charged.insert(id).second)
            charge(amounts[id]);
        return {vxReply("RS", id, "00", "APPROVED")};
    }

    std::map<QByteArray, qint64> amounts;
    std::set<QByteArray> charged;
};

} // namespace brindle::testing::serial_lane
