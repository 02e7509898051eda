#pragma once
// The TwoWay copies over one serial port to the terminal (TwoWay, its iCT
// variant and Wolfstrike): the tender screen's (purchase, cash-out,
// refund, reversal, last receipt) and the main menu's (logon, settlement
// enquiry, cutover).  Messages are read as they arrive and each one the
// tables acknowledge is answered at once; nothing waits on the window.
//
// What the terminal's messages do is the reply tables of TwoWayProtocol.h.
// An approval is folded into the tender once per request, however often
// the terminal repeats it; a frame with a wrong check character or an SI
// is refused with "!" and never acted on.  A line lost while a result is
// awaited is opened again and the last receipt asked for ("L"), whose text
// settles the tender (SerialTenderCopy.h).  A purchase without a result
// when its window runs out is left unknown the same way: the terminal may
// approve it yet, so "To pinpad" holds it as a request an earlier screen
// left (a whole window's wait on it, then the cashier's question) and its
// late result is folded into this purchase, never a second one's.
//
// Every request is kept in the lane's mark from before it is sent until its
// result is folded, and one an earlier screen left is settled first
// (SerialTenderCopy.h); the wait on it is a window as a purchase's is.  A
// result is noted in the mark before it is answered.  The main menu notes
// a result it answers while no screen is open.
#include "payment/SerialMainCopy.h"
#include "payment/SerialTenderCopy.h"
#include "payment/twoway/TwoWayProtocol.h"

#include <QDateTime>

#include <climits>

namespace brindle::payment::twoway {

struct Params {
    int refusalScanLimit;   // frames longer than this are not scanned for SI
    bool nakAnswered;       // an iCT terminal's NAK is answered with ACK
    Table table;            // the re-spacing table
    int windowMs;           // a transaction request's time limit (0: none)
    int pollMs;             // the poll interval, plain TwoWay
    int pollMsIct;          // the poll interval, iCT and Wolfstrike
    int giveUpTicks;        // main: ticks without an answer, plain TwoWay
    int giveUpTicksIct;     // main: the same, iCT and Wolfstrike
};
inline constexpr Params kTenderParams{43, true, Table::Full, 60000, 2300, 800, 0, 0};
inline constexpr Params kMainParams{INT_MAX, false, Table::Short, 0, 1000, 800, 45, 35};

class TwoWayTender : public SerialTenderCopy {
public:
    // SetTwoWayConfig: takes the port and opens it.
    bool configure(const EftposTenderLink& link) override;
    bool send(const EftposTenderRequest& request) override;
    bool poll(bool reprinting) override;
    bool reverse() override;
    void lastReceipt() override;

private:
    void onData() override;
    void askLastReceipt() override;
    bool writeFrame(const QByteArray& bytes);
    void acknowledge(bool traced);
    void handle(const QByteArray& body);
    void display(const QString& text);
    void result(const QString& text);
    void receipt(const QString& text);
    void apply(const Row& row, const QString& text, bool isResult);
    void atRest();
    void approve();
    void decline();
    // The request goes out with its mark kept; false (nothing sent, the
    // mark as it was) when either cannot be written.
    bool sendRequest(const QByteArray& body, const HeldRequest& mark);
    void openWindow();
    void waitOnEarlier() override;
    bool sendHeldReversal(const HeldRequest& reversal) override;
    bool hasReversal() const override { return true; }

    Variant variant_ = Variant::Plain;
    bool windowOpen_ = false;
    QDateTime windowEnd_;
    HeldRequest::Kind outKind_ = HeldRequest::Kind::Purchase;   // the request this screen sent last
};

class TwoWayMain : SerialMainCopy {
public:
    TwoWayMain(EftposHost& host, EftposProvider& lane);
    bool SetTwoWayConfig() { return openPort(); }
    bool CreateTwoWayInit();
    void TwoWayCheckJournal();
    void TwoWayCutover();
    void DisconnectFromTwoWay();
    // The main tick: counts the wait and gives up after the variant's ticks.
    void ReadTwoWayMessage();
    // The main poll interval for the selected variant.
    int pollIntervalMs() const;

private:
    void onData();
    void handle(const QByteArray& body);
    // A result the terminal sends the menu is noted in the lane's held request.
    void noteHeldResult(const QByteArray& body);
    bool writeFrame(const QByteArray& bytes);
    bool request(const QByteArray& body);
    void acknowledge();
    Variant variant() const;
};

} // namespace brindle::payment::twoway
