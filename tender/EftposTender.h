#pragma once
// The card half of the EFTPOS tender screen TTSEFTPOSPayForm, without
// widgets: it selects the lane's provider from the settings, configures and
// connects it on the first activation, sends a card transaction ("To
// pinpad"), polls for the reply on one timer (DPSTimer) with a give-up for
// every wait, folds approvals and declines back into the amounts
// (ResetAmounts), stamps the docket header, and cancels or reverses.
//
//   EftposTender screen(provider, records, programFolder);
//   screen.amounts.sPayType = Tender::Eftpos; screen.amounts.dTotal = 30;
//   screen.settings = EftposLaneSettings::from(laneSettings);
//   screen.FormActivate();          // provider selected and connected
//   screen.BitBtn3Click();          // "To pinpad": sent, the timer runs
//   // each tick: DPSTimerTimer() → provider.tenderPoll() → ResetAmounts()
//
// The amount half is `amounts` (TenderAmounts, EFTPOS policy).  The timer
// is made through platform::appClock(), so a test's FakeClock steps it;
// messages and beeps go through platform::dialogs().
#include "payment/EftposProvider.h"
#include "payment/TraceLog.h"
#include "tender/TenderAmounts.h"

#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace brindle::platform {
class Timer;
}
namespace brindle::pos {
class SaleRecords;
}
namespace brindle::shell {
struct PosSettings;
}

namespace brindle::payment {

// Messages of the card half, exactly as shown.
namespace EftposText {
inline const QString AlreadyDone = QStringLiteral(
    "EFTPOS processing has been completed. Please click the 'Accept' button to complete the sale.");
inline const QString NoCardAmount = QStringLiteral("No EFTPOS/Credit card related payment type selected");
inline const QString CouldNotConnect = QStringLiteral("Could not connect to terminal. Try again");
inline const QString CouldNotSend = QStringLiteral("Could not send transaction.");
inline const QString TooLarge = QStringLiteral("Change EFTPOS amount. It is too large.");
inline const QString RefundQuestion = QStringLiteral("Are you sure? This will refund the amount already tendered.");
inline const QString TransCancelled = QStringLiteral("TRANS. CANCELLED");
inline const QString ManualQuestion = QStringLiteral("Press 'Back' (Yellow) button on pinpad. Then 'Ok' to continue.");
// The terminal's result cannot be learnt (the link was lost, and it has
// no last-transaction answer): the two message lines.
inline const QString ResultUnknown1 = QStringLiteral("Result unknown.");
inline const QString ResultUnknown2 = QStringLiteral("Check the terminal.");
// What became of a part of the amount already approved on the card when
// the tender is cancelled.
QString keptPaid(double amount);        // no reversal asked for, or none possible
QString reversed(double amount);
QString reversalRefused(double amount);
} // namespace EftposText

// The settings the tender screen reads (lane-local copy first).
struct EftposLaneSettings {
    int eftposOn = 0;   // EFTPOSON
    QString eftProv;    // EFTPROV
    QString ocxLoc;     // OCXLOC
    QString merchId;    // MERCHID
    bool usingLocal = false;
    QString receiptPrn; // RECEIPTPRN: where terminal receipts print
    static EftposLaneSettings from(const shell::PosSettings& s, bool usingLocal);
};

// The provider number of an EFTPROV name (exact, case-sensitive), with the
// link fields the name sets; 0 for anything else.
int selectProvider(const QString& eftProv, const QString& ocxLoc, const QString& merchId, EftposTenderLink& link);

// Waits on terminals that the providers give no limit of their own end
// after this long: a purchase still awaited with "Result unknown." / "Check
// the terminal." (the provider lets it go, EftposProvider::tenderAbandon),
// any other wait with "No response from terminal." / "Check connections.".
inline constexpr int kTerminalGiveUpMs = 180000;

class EftposTender : public EftposTenderHost {
public:
    // records: where the docket header is stamped; traceFolder: where the
    // trace files of the serial and NITRO links are made (C:\VRD).
    EftposTender(EftposProvider& provider, pos::SaleRecords& records, QString traceFolder);
    ~EftposTender() override;
    EftposTender(const EftposTender&) = delete;
    EftposTender& operator=(const EftposTender&) = delete;

    TenderAmounts amounts{TenderPolicy::Eftpos};

    // Inputs besides the amounts'.
    double dCurrSlipNo = 0;
    bool bToProcess = false;
    QString sRefType;
    bool bFrmCounter = false;
    EftposLaneSettings settings;

    // Card state, as the form names it.
    int iEFTPOSProvNo = kNoProvider;
    EftposTenderLink link;
    bool bHasEFTPOS = false, bEFTPOSOn = false, bUsingLocal = false;
    int i = 0, iVxLinkIts = 0;
    bool bSigReq = false, bReprint = false, bReprinted = false, bTranComplete = false, bFailed = false;
    bool bEFTPOSDone = false, bCancelling = false, bReverseTran = false, bFromPOS = false, bCanExit = true;
    bool bPrinted = false, bSaveOk = false, bApproved = false, bReconnecting = false;

    // Controls of the card half.
    QString edMessage, edMessage2;
    bool messagesVisible = false;
    bool clearEnabled = true, cancelEnabled = true;
    // The pinpad's choices (DPS): "Yes" (Button18), "No" (Button19) and
    // "To manual" (Button17, captioned "Manual entry").
    QString yesCaption, noCaption;
    bool yesVisible = false, noVisible = false, manualVisible = false;
    // "Cancel" was pressed while a card result was awaited: the screen
    // waits for the terminal's answer (an approval is then reversed or
    // kept as paid) instead of dropping it; pressing it again changes
    // nothing, and a give-up ends the wait as "Result unknown.".
    bool cancelPending = false;

    bool timerActive() const;
    // What the approved requests of this tender took from the card.
    double cardCharged() const { return cardCharged_; }
    bool closed() const { return amounts.closed; }
    // Called after every poll tick, and once on the event loop after a
    // terminal's answer that arrived between ticks (the form redraws).
    std::function<void()> onChanged;
    // Called when the terminal approved a payment, once the approval is in
    // the amounts and before the docket header is stamped: the counter
    // journals the sale there, so a lane stopped before it stores the sale
    // completes it at its next start (pos/SaleJournal.h).
    std::function<void()> onApproved;
    // Called before a reversal of an approval taken goes to the terminal;
    // false: none is sent, the payment is kept.
    std::function<bool()> onReversing;

    void FormActivate();
    void BitBtn3Click();        // "To pinpad"
    void DPSTimerTimer();
    void Button11Click();       // "Accept"
    void Button13Click();       // "Cancel"
    void AdvSmoothButton13Click();  // "Last receipt"
    void Button17Click();       // "To manual"
    void Button18Click();       // "Yes"
    void Button19Click();       // "No"
    void SendManualSig();
    void FormClose();

    QString GetEFTPOSType() const;
    double GetEFTPOSAmount();
    bool SelectEFTPOSProcess(const QString& type, double& amount);
    void CancelTransactions();
    void CancelEFTPOS();
    bool SetSaleType(bool accepted);

    // EftposTenderHost.
    void ResetAmounts(double amount, bool accepted) override;
    bool SetReceiptSigStamp() override;
    void setTerminalMessages(const QString& line1, const QString& line2) override;
    void setEFTPOSDone() override { bEFTPOSDone = true; }
    void setTranComplete() override { bTranComplete = true; }
    void setSignatureRequired(bool pending) override { bSigReq = pending; }
    void setFailed(bool failed) override { bFailed = failed; }
    void resetTicks() override { i = 0; }
    void enableToPinpad() override
    {
        amounts.toPinpadEnabled = true;
        notify();
    }
    void disableToPinpad() override
    {
        amounts.toPinpadEnabled = false;
        notify();
    }
    double docketNo() const override { return dCurrSlipNo; }
    int docketCompany() const override;
    void setPollInterval(int milliseconds) override;
    void startPoll() override;
    void stopPoll() override;
    void reversalResult(bool reversed) override;
    void trace(const QString& line) override;
    double cardAmount() override;
    double amountPaid() const override { return amounts.dAmtPaid; }
    qint64 amountPaidCents() const override;
    bool reversing() const override { return bReverseTran; }
    bool reprinting() const override { return bReprint; }
    void reprintDone() override;
    void cashOutTaken() override;
    void setCancelEnabled(bool enabled) override { cancelEnabled = enabled; }
    void pinpadChoices(const QString& yes, const QString& no, bool manual) override;
    void resultUnknown() override;
    void requestNotSent() override;
    void adoptCharge(qint64 cardCents, qint64 cashOutCents, qint64 otherCents) override;
    qint64 docketCents() const override;
    std::optional<DocketTendered> docketTendered(int coyCode, double slipNo) const override;
    bool saleHolds(int coyCode, double slipNo, const QString& saleTag) const override;
    bool refunding() const override { return amounts.bIsRefund; }
    void setTerminalLine(int line, const QString& text) override;
    void setStatusLine(const QString& text) override;
    void setAcceptEnabled(bool enabled) override;
    void setAcceptVisible(bool visible) override;
    void setClearEnabled(bool enabled) override;
    bool failed() const override { return bFailed; }
    bool tranComplete() const override { return bTranComplete; }
    void clearTranComplete() override { bTranComplete = false; }
    bool signatureRequired() const override { return bSigReq; }
    int ticks() const override { return i; }
    void countSilentRead() override { ++i; }
    void reprintFailed() override { bReprint = false; }

private:
    void selectAndConnect();
    // A wait on a purchase ran out: the provider lets it go and the result
    // is unknown.
    void giveUpPurchase();
    void foldResult(double amount, bool accepted);
    // foldResult with the header stamp it asks for (SetSaleType) made after
    // the approval is handed to onApproved.
    void foldApproval(double amount, bool accepted);
    bool stampHeader(double tendered);
    // The docket's SALETYPE and TENDERED put back as they were before this
    // screen's first stamp: what it approved was reversed.
    void unstampHeader();
    // TENDERED as the stamp writes it, from the fields as they stand.
    double stampedTendered() const;
    // The amount fields take no entry while a request sent may still be
    // approved.
    void lockWhileOut();
    // The cash or coupon part beside the card part about to be charged.
    double otherPart() const;
    void reverse();
    void keepPaidAndClose();
    void failureButtons();
    void successButtons();
    void signatureReset();
    void close(bool accepted);
    // Schedules onChanged on the event loop (once, however many changes).
    void notify();
    bool wolfstrike() const { return link.sEFTPOSId == QLatin1String("WS"); }

    EftposProvider& provider_;
    pos::SaleRecords& records_;
    QString traceFolder_;
    TraceLog trace_;
    std::unique_ptr<platform::Timer> timer_;
    bool activated_ = false;
    bool formClosed_ = false;
    bool holdClose_ = false;   // a close asked for while an approval is folded
    bool notifyPending_ = false;
    bool folding_ = false;
    std::optional<double> stampWanted_;   // TENDERED of a stamp asked for while folding
    // The header's stamp before this screen's first one.
    struct Unstamped {
        QString saleType;
        double tendered = 0;
    };
    std::optional<Unstamped> unstamped_;
    // The request with the terminal, as it was sent: what its approval
    // records as paid, whatever the fields hold by then.
    struct Charge {
        double card = 0;      // the card part, without the cash-out
        double cashOut = 0;   // the cash-out that went with it
        double other = 0;     // the cash or coupon part beside it
    };
    std::optional<Charge> charged_;
    // What the approved requests of this tender took from the card (card
    // parts and cash-outs), and the cash-outs among them: a reversal gives
    // back the first, the result's dCashOut is the second.
    double cardCharged_ = 0;
    double cashOutPaid_ = 0;
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

} // namespace brindle::payment
