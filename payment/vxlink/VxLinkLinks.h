#pragma once
// The VXLink copies over one serial port to a Verifone terminal: the
// tender screen's (purchase, cash-out, refund, last receipt) and the main
// menu's (logon, settlement, cutover).  The terminal answers requests
// only: after every request, and after every reply that is not final, the
// lane sends a status request, and each poll tick reads what has arrived
// since the last one (nothing waits on the window).
//
// Replies are read by their response code and display text (the tables of
// VxLinkProtocol.h on the tender screen, the display text alone on the main
// menu).  An approval is folded into the tender once per request; a frame
// whose check byte is wrong is never acted on, so the next tick counts as
// silent and asks again.  A line lost while a result is awaited is opened
// again, the last receipt asked for ("RR") and the request's status asked
// again under its own id (SerialTenderCopy.h): only an answer naming that
// id settles it, any other leaves the result unknown.  VXLink has no
// reversal.  Each request is kept in the lane's mark with its id, and one
// an earlier screen left is settled first (SerialTenderCopy.h): the wait on
// it asks its id's status.
#include "payment/SerialMainCopy.h"
#include "payment/SerialTenderCopy.h"
#include "payment/TraceLog.h"
#include "payment/vxlink/VxLinkProtocol.h"

namespace brindle::payment::vxlink {

struct Params {
    int pollMs;
    bool purgeOnOpen;   // the input is emptied when the port opens
    int silentReads;    // tender: the give-up count at which silent reads fail the link
    int giveUpTicks;    // main: ticks without an answer
};
inline constexpr Params kTenderParams{1000, true, 4, 0};
inline constexpr Params kMainParams{1500, false, 0, 50};

class VxLinkTender : public SerialTenderCopy {
public:
    bool configure(const EftposTenderLink& link) override;
    bool send(const EftposTenderRequest& request) override;
    bool poll(bool reprinting) override;
    void lastReceipt() override;

private:
    void onData() override {}   // read on the poll tick
    void askLastReceipt() override;
    bool openPort() override;
    void waitOnEarlier() override;
    bool sendPayload(const QByteArray& payload);
    void sendStatus(int id);
    // Handles the frames that arrived; true when a reply was final.
    bool readReplies(bool& anything);
    bool display(const Reply& reply);
    void approve();

    Reader reader_;
    int id_ = 0;          // VxTxid
    int requestId_ = 0;   // the awaited request's id
};

class VxLinkMain : SerialMainCopy {
public:
    VxLinkMain(EftposHost& host, EftposProvider& lane);
    bool SetVXLinkConfig();
    bool CreateVXLinkInit();
    void VXLinkCheckJournal();
    void VXLinkCutover();
    void DisconnectFromVXLink();
    // The main tick: reads, asks the status again, gives up after
    // kMainParams.giveUpTicks ticks without an answer.
    void ReadVXLinkMessage();
    void closeTrace();

private:
    bool request(const QByteArray& payload);
    bool display(const Reply& reply);

    Reader reader_;
    TraceLog trace_;
    int id_ = 0;
};

} // namespace brindle::payment::vxlink
