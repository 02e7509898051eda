#pragma once
// The part the serial tender copies (TwoWay, VXLink) share: the port,
// whether a card result is awaited, and what happens when the line is lost
// while it is.  The port is opened again on every poll tick for up to
// kRecoveryTicks ticks; once it is open the terminal is asked for its last
// receipt (askLastReceipt).  A receipt names no docket, so it may be an
// earlier sale's and settles nothing; only a result that answers the
// request itself does (TwoWay's result message, which the terminal sends
// until it is acknowledged; a VXLink answer naming the request's id).
// When the port does not come back, or the answer settles nothing, the
// result is reported unknown; a result of the request that comes later
// still counts.  The request itself is never sent again, and no second one
// goes out while it has no result (the results of a line name no request,
// or an earlier one, so a second request would take the first one's answer
// for its own): "To pinpad" then holds it as one an earlier screen left
// and takes the road below, its wait and its question included.
//
// Every request is kept in the lane's ledger (HeldRequest.h) from before it
// is sent until its result is folded, so one a screen left without a result
// outlives the screen and the lane.  A tender screen that finds one sends
// nothing new while it stands: "To pinpad" waits on it (a second press after
// a whole wait asks the cashier whether the terminal shows it not approved
// before anything is sent), and its result, when it comes:
// - declined: the request is gone and this tender goes on as before;
// (settleHeld, the rules every provider shares):
// - approved, of this docket unchanged, a purchase on a purchase or a
//   refund on a refund: it is this tender's charge, folded as its own
//   approval at what the terminal was asked for, sign kept;
// - approved, of another docket (closed meanwhile) or of this one changed
//   since: reversed through the
//   terminal where it has a reversal, and the cashier told whether the
//   reversal was approved; else the cashier is told it stays charged;
// - a reversal's: the cashier is told it was, or was not, approved.
// An entry of another provider (the settings changed) or one that could not
// be read gets no result from this terminal: the cashier is asked first.
// A result noted in the ledger while no screen was open (the TwoWay main
// menu answered it) is settled the same way at the next "To pinpad".
#include "payment/HeldRequest.h"
#include "payment/ProviderCopy.h"
#include "payment/SerialLink.h"

#include <functional>
#include <optional>

namespace brindle::payment {

class SerialTenderCopy : public TenderCopy {
public:
    SerialTenderCopy();
    // Takes the port from OCXLOC (platform::serialDeviceFor) and the
    // terminal variant; opens nothing.
    bool configure(const EftposTenderLink& link) override;
    bool reopenPort() override;
    void disconnect() override;
    bool awaiting() const override { return awaiting_; }
    // The screen gave up waiting: the request stays this docket's, so a
    // result that still comes counts, and "To pinpad" waits on it again.
    void abandon() override {}

protected:
    // Bytes have arrived in line_.buffer().
    virtual void onData() = 0;
    // Asks the terminal again for the last receipt after the port came
    // back while a result was awaited.
    virtual void askLastReceipt() = 0;
    // Opens the port at 9600 8N1; false when it cannot be opened.
    virtual bool openPort();

    // A request went out: its result is awaited.
    void awaitResult();
    // "To pinpad" while a request sent before still has no result: no
    // second one; the screen waits on the first again.
    void resumeWaiting();
    // The awaited result came (or nothing is awaited any more).
    void settled();
    bool recovering() const { return recovering_ >= 0; }
    // A poll tick while the lost line is being recovered: true when it was
    // one (the caller's poll step ends there).
    bool recoveryTick();
    // The last receipt was answered without the transaction's result.
    void recoveryWithoutResult();
    // The awaited result cannot be learnt now: told to the cashier as
    // unknown; should it still come, it counts.
    void unknown();
    // The awaited request was approved, or ended unpaid: folded into the
    // tender (or answering the reversal) once; a result that is not
    // awaited (a repeat) changes nothing.
    void foldApproval();
    void foldDecline();

    // The lane's ledger, and what an earlier request left in it.
    void readHeld(const char* provider);
    // What send() does first: true when the earlier request took this press
    // (sent is then what send() returns).  A request this screen sent that
    // has no result (its wait ran out, the line stayed lost) is held first
    // (holdOwnRequest), so it takes the same road.
    bool earlierFirst(const EftposTenderRequest& request, bool& sent);
    // The awaited request's result came: folded into the tender (or, an
    // earlier request's, settled by the rules above), and the mark goes.
    void resultApproved();
    void resultDeclined();
    // Waits on the earlier request's result (TwoWay: a window; VXLink: its
    // id's status asked).
    virtual void waitOnEarlier() = 0;
    // Sends the reversal of an earlier request approved late, kept in the
    // mark; false when the terminal has none or it cannot be sent.
    virtual bool sendHeldReversal(const HeldRequest& reversal) { return false; }
    virtual bool hasReversal() const { return false; }

    SerialLink line_;
    EftposTenderLink settings_;
    QString device_;
    bool awaiting_ = false;
    QString provider_;   // this terminal's name in the ledger

private:
    void onLost(const QString& why);
    // The awaited request of this screen becomes the held one (earlier_),
    // its ledger entry as kept when it went out; the screen's own reversal
    // stays awaited as the reversal it answers.
    void holdOwnRequest();
    void settleEarlier(bool approved);
    void foldAndRelease(const std::function<void()>& fold);
    void otherDocketApproved(const HeldRequest& approved);
    int recovering_ = -1;
    bool waitedOnEarlier_ = false;
};

// Text for the trace file: printable ASCII as it is, other bytes as a
// backslash and two hexadecimal digits ("\02").
QString traceBytes(const QByteArray& bytes);

} // namespace brindle::payment
