#pragma once
// The EFTPOS half of the main menu: the link to the lane's EFTPOS provider,
// its poll timer and the operations the start-up and the main menu call.
//
// One EftposProvider object stands for every integration (the provider in
// use is EftposState::iEFTPOSProvNo); it works on the main menu's EFTPOS
// fields and reports to the main menu through an EftposHost:
//
//   provider.attach(host);
//   if (provider.GetDPSConfig(state.sLocStr) && provider.CheckDPSConnection())
//       state.bEftposOn = provider.LogonDPS(state.sMerchId);
//   // later the poll handles the terminal's answer:
//   //   host.setStatusText("..."); host.enableCashRegister();
//
// No call waits on the window: a connect step (CheckDPSConnection,
// SetNitroConnection, CheckSmartConnect, LogonSmartLink) returns true once
// the connection or request has been started, and a link that then fails
// is reported through the host ("Connection not possible.  Check
// connections." with "Cash register" enabled), as are the logon answers
// and every give-up.  The program's provider is LaneEftposProvider.h.
#include <QByteArray>
#include <QDate>
#include <QString>

#include <optional>

namespace brindle::payment {

// Provider numbers (EftposState::iEFTPOSProvNo).
enum ProviderNo : int {
    kNoProvider = 0,
    kDps = 1,
    kNzEftpos = 2,
    kSmartLink = 3,
    kNitro = 4,
    kTwoWay = 5,      // TwoWay and Wolfstrike
    kVxLink = 6,
    kSmartConnect = 7,
};

// A docket's company not known (a request or ledger entry of a build
// before, a host that does not say): company numbers start at 0.
inline constexpr int kNoCompany = -1;

// The poll interval of the NZEFTPOS logon.
inline constexpr int kNzEftposPollMs = 150;

// The main menu's EFTPOS fields, shared by the start-up and the providers.
struct EftposState {
    int iEFTPOSProvNo = kNoProvider;
    bool bEftposOn = false;   // the link is usable
    QString sLocStr;          // where the provider is reached (OCXLOC)
    QString sMerchId;         // message id or TCP port (MERCHID)
    QString sDevName;         // serial device name
    QString sEFTPOSId;        // "WS" for the Wolfstrike terminal
    bool bictTerm = false;    // TwoWay terminal variant
    bool bLoggedOn = false;   // NZEFTPOS logon done
    bool bLoggingOn = false;  // a logon waits for its answer
    bool bJournal = false;    // the poll is in journal mode
    bool bCutOver = false;    // a settlement cutover waits for its answer
    int i = 0;                // ticks of the poll counted by the give-ups
    QString sResultTxt;       // the terminal's last result text
    bool bUseTouch = false;   // touch-style dialogs (USETSPAY)
    QString sReceiptName;     // receipt printer name
    int iReceiptIdx = -1;     // its index in the printer list, -1 none
    QString sDestDir;         // path of the trace file
    bool bTxtFileOpen = false;  // the trace file is open
};

// What the cloud terminal pairing exchange gave back.
struct PairingReply {
    bool exchanged = false;   // the service answered with a success status
    QString errorKind;        // when not: what failed ("Connection", "HTTP 404", ...)
    QString errorText;        // and the failure's own text
    QByteArray body;          // the reply body as received
};

// What a provider may do to the main menu.
class EftposHost {
public:
    virtual ~EftposHost() = default;
    virtual EftposState& eftposState() = 0;
    // Writes a message on the main menu's status panel.
    virtual void setStatusText(const QString& text) = 0;
    // Enables "Cash register" (the EFTPOS step of the start-up has settled).
    virtual void enableCashRegister() = 0;
    // The business name of the company control row (for SmartConnect).
    virtual QString businessName() = 0;
    // The three EFTPOS buttons: shown, enabled, and their captions.
    enum class Button { Balances, Cutover, Logon };
    virtual void setEftposButton(Button button, bool visible, bool enabled) {}
    virtual void setEftposCaption(Button button, const QString& caption) {}
    // The status panel's text as it stands (for the answers that append).
    virtual QString currentStatusText() const { return {}; }
};

// ---- The tender screen's side: card transactions of one tender. ----

// How the tender screen reaches the lane's provider (from its settings).
struct EftposTenderLink {
    int iEFTPOSProvNo = kNoProvider;
    QString sLocStr;          // OCXLOC
    QString sMerchId;         // MERCHID
    QString sDevName;         // "\\.\" + OCXLOC for the serial terminals
    QString sEFTPOSId;        // "WS" for the Wolfstrike terminal
    bool bictTerm = false;    // TwoWay terminal of the "TWOWAY1" kind
    QString receiptPrinter;   // RECEIPTPRN: where terminal receipts print
    QString laneFolder;       // the lane's own program folder (a request held beyond the screen)
};

// One card transaction handed to the provider's send operation.
struct EftposTenderRequest {
    QString type;             // GetEFTPOSType: empty for purchases
    double amount = 0;        // card amount with any cash-out, dollars; negative for a refund
    double cashOut = 0;       // the cash-out part
    qint64 amountCents = 0;   // amount and cash-out in whole cents, sign
    qint64 cashOutCents = 0;  // as above (the counter's rounding)
    bool refund = false;
    int coyCode = kNoCompany; // the docket's company: docket numbers run per company
    double slipNo = 0;        // the docket
    QString tenderCode;       // sPayType
    qint64 otherCents = 0;    // the cash or coupon part beside the card part
    qint64 docketCents = 0;   // the docket's total as it stands when the request goes out
    // The docket's TENDERED as it stands when the request goes out (none:
    // not known); see HeldRequest::recordedByBuildBefore.
    std::optional<qint64> tenderedCents;
};

// What a provider may do to the tender screen while a tender runs: the
// fields and message lines its replies set (TTSEFTPOSPayForm's).
class EftposTenderHost {
public:
    virtual ~EftposTenderHost() = default;
    // Folds a card result into the amounts: amount approved or declined.
    virtual void ResetAmounts(double amount, bool accepted) = 0;
    // Stamps "SIG" on the docket; true when stored.
    virtual bool SetReceiptSigStamp() = 0;
    // The two terminal message lines (edMessage, edMessage2).
    virtual void setTerminalMessages(const QString& line1, const QString& line2) = 0;
    // Card processing has finished (bEFTPOSDone): the next tick closes.
    virtual void setEFTPOSDone() = 0;
    // The terminal reported the transaction complete (bTranComplete).
    virtual void setTranComplete() = 0;
    virtual void setSignatureRequired(bool pending) = 0;   // bSigReq
    virtual void setFailed(bool failed) = 0;               // bFailed
    // A reply arrived: the give-up count starts again (i := 0).
    virtual void resetTicks() = 0;
    // "To pinpad" may be pressed again (after a decline).
    virtual void enableToPinpad() = 0;
    // "To pinpad" is off again: a request written earlier turned out to be
    // with the terminal after all.
    virtual void disableToPinpad() {}
    // The docket of the tender (dCurrSlipNo): the reference of its card
    // requests, which a terminal's last-transaction answer must name to
    // be taken as this tender's.
    virtual double docketNo() const { return 0; }
    // The docket's company: docket numbers run per company (kNoCompany:
    // not known).
    virtual int docketCompany() const { return kNoCompany; }
    // The docket's total as it stands (its lines, a surcharge among them):
    // an earlier request is this tender's only while it is unchanged.
    virtual qint64 docketCents() const { return 0; }
    // The TENDERED a docket's header records, paid by a card or otherwise,
    // with the sale type it was paid as; none when it cannot be read.
    struct DocketTendered {
        qint64 cents = 0;
        QString saleType;
    };
    virtual std::optional<DocketTendered> docketTendered(int coyCode, double slipNo) const { return std::nullopt; }
    // Docket slipNo of company coyCode's sale tagged saleTag (pos::paymentTag) is stored (its
    // payment row carries the tag) or certain to be (its journal waits, on
    // this lane or in the data folder): the sale that holds the card
    // approval a ledger entry names.
    virtual bool saleHolds(int coyCode, double slipNo, const QString& saleTag) const { return false; }
    // The poll timer: its interval, and starting it for a request that
    // needs replies (a last-receipt request).
    virtual void setPollInterval(int milliseconds) = 0;
    virtual void startPoll() = 0;
    virtual void stopPoll() = 0;
    // The answer to a reversal of the part already approved: reversed, or
    // refused (the payment stands).
    virtual void reversalResult(bool reversed) = 0;
    // A line of the exchange for the trace file (when one is open).
    virtual void trace(const QString& line) = 0;

    // What the protocols read of the tender and the controls they set
    // beyond the two message lines.
    // The card amount of the attempt (EFTPOS/CC: the cash-out entry for a
    // cash-out, else Edit1; CASHEFTPOS/EFTCOUPON: Edit2, with a CASHEFTPOS
    // cash part taken into dCashPaid); 0 for other codes.
    virtual double cardAmount() { return 0; }
    virtual double amountPaid() const { return 0; }    // dAmtPaid
    virtual qint64 amountPaidCents() const { return 0; }
    virtual bool reversing() const { return false; }   // bReverseTran
    virtual bool reprinting() const { return false; }  // bReprint
    // The reprint has been answered (bReprint cleared, bReprinted set).
    virtual void reprintDone() {}
    // An approval took the cash-out: dTotCashOut moves into dCashOut.
    virtual void cashOutTaken() {}
    virtual void setCancelEnabled(bool enabled) {}
    // The pinpad's choices: "Yes" and "No" buttons with these captions
    // (hidden when empty), "To manual" shown when manual is set.
    virtual void pinpadChoices(const QString& yes, const QString& no, bool manual) {}
    // The outcome of the transaction cannot be learnt from the terminal:
    // the poll stops and the cashier is told to check the terminal.
    virtual void resultUnknown() {}
    // Nothing of this tender went to the terminal at "To pinpad" (a request
    // an earlier tender left with it is waited on instead).
    virtual void requestNotSent() {}
    // An earlier tender's request of this docket was approved late: it is
    // this tender's charge, and its approval is folded as one.  cardCents
    // carries its sign (negative: a refund gave it back).
    virtual void adoptCharge(qint64 cardCents, qint64 cashOutCents, qint64 otherCents) {}
    // The tender is a refund (bIsRefund).
    virtual bool refunding() const { return false; }

    // What the serial terminals' replies read and set beyond the above.
    // One message line alone (1: edMessage, 2: edMessage2).
    virtual void setTerminalLine(int line, const QString& text) {}
    // The red status line (Label4).
    virtual void setStatusLine(const QString& text) {}
    virtual void setAcceptEnabled(bool enabled) {}
    virtual void setAcceptVisible(bool visible) {}
    virtual void setClearEnabled(bool enabled) {}
    virtual bool failed() const { return false; }              // bFailed
    virtual bool tranComplete() const { return false; }        // bTranComplete
    virtual void clearTranComplete() {}
    virtual bool signatureRequired() const { return false; }   // bSigReq
    // The give-up count (i), and a poll step that found nothing adds to it.
    virtual int ticks() const { return 0; }
    virtual void countSilentRead() {}
    // A last-receipt request could not be answered (bReprint cleared).
    virtual void reprintFailed() {}
};

class EftposProvider {
public:
    virtual ~EftposProvider() = default;

    // The main menu the provider reports to; set before any other call.
    virtual void attach(EftposHost& host) = 0;

    // DPS Payment Express: read the client's XML configuration at location
    // (address and port), connect to it, send the logon.  LogonDPS returns
    // what becomes bEftposOn; the poll handles the answer.
    virtual bool GetDPSConfig(const QString& location) = 0;
    virtual bool CheckDPSConnection() = 0;
    virtual bool LogonDPS(const QString& merchId) = 0;

    // NZEFTPOS: clears the exchange files, writes the logon request and
    // starts the poll at kNzEftposPollMs.
    virtual void DoLogon() = 0;

    // Paymark Nitro: host from the XML configuration at location, port from
    // the settings; connect; logon (the poll handles the answer).
    virtual bool GetNitroConfig(const QString& location) = 0;
    virtual bool SetNitroConnection() = 0;
    virtual void LogonNitro(const QString& merchId) = 0;

    // SmartConnect: terminal status request; false (after its own message)
    // when the terminal is not ready.
    virtual bool CheckSmartConnect() = 0;

    // Cloud terminal pairing: sends body (form fields, already encoded) to
    // address with PUT as "application/x-www-form-urlencoded; charset=utf-8"
    // and returns the reply.  Blocks until the service answers or the
    // exchange fails.  Every provider pairs the same way: through the
    // HTTPS client (HttpsClient.h) with the CA file of the lane's cloud
    // configuration (CloudEftpos.h).
    virtual PairingReply PairTerminal(const QString& address, const QByteArray& body);

    // Drop the link; none reports failure.
    virtual void DisconnectFromDPS() = 0;
    virtual void DisconnectFromNitro() = 0;
    virtual void DisconnectFromSmartLink() = 0;
    virtual void DisconnectFromTwoWay() = 0;
    virtual void DisconnectFromVXLink() = 0;

    // Deletes the NZEFTPOS exchange files of the location folder; true.
    virtual bool ClearOldTXNFiles() = 0;

    // Closes the trace file when it is open and its file exists.
    virtual void closeTraceFile() = 0;

    // The poll timer (DPSTimer): its handler DPSTimerTimer() runs on each
    // tick while it is active.
    virtual void startPoll() = 0;
    virtual void stopPoll() = 0;
    virtual bool pollActive() const = 0;
    virtual void DPSTimerTimer() = 0;

    // The tender screen's operations (one per row of its provider table;
    // each integration does them with its own protocol).  Until an
    // integration is part of the program nothing is configured, so the
    // tender screen offers no card transaction: these defaults are that.
    //
    // The tender screen reporting to the provider for one tender.
    virtual void attachTender(EftposTenderHost* host) {}
    // Configure at activation (GetDPSConfig, SetSmartLinkConfig,
    // GetNitroConfig, SetTwoWayConfig; the NZEFTPOS folder test): bHasEFTPOS.
    virtual bool tenderConfigure(const EftposTenderLink& link) { return false; }
    // Connect at activation (CheckDPSConnection, CheckSmartLinkConnection,
    // CheckNitroConnection): bEFTPOSOn.
    virtual bool tenderConnect() { return false; }
    // DPS after connecting: a signature left unanswered by an earlier tender.
    virtual void CheckIncompleteSigTran() {}
    // Serial terminals: reopen the port at "To pinpad" when it is closed.
    virtual bool tenderReopenPort() { return false; }
    // Send a purchase, refund or cash-out; true when it left the lane.
    virtual bool tenderSend(const EftposTenderRequest& request) { return false; }
    // One poll step (the reprint variant while reprinting); false when the
    // link failed (serial terminals).
    virtual bool tenderPoll(bool reprinting) { return true; }
    // DPS: cancel the request in hand.
    virtual void tenderCancel() {}
    // Reverse the part already approved; false when this provider has no
    // reversal.  The answer comes through EftposTenderHost::reversalResult.
    virtual bool tenderReverse() { return false; }
    // "Last receipt".
    virtual void tenderLastReceipt() {}
    // Disconnect when the tender screen closes.
    virtual void tenderDisconnect() {}
    // DPS: the pinpad's "Yes", "No" and "Manual" answers.
    virtual void tenderPinpadButton(const QString& button) {}
    // A result of the request sent is still to come (false once the
    // provider has answered inside tenderSend).
    virtual bool tenderAwaiting() const { return true; }
    // The screen gave up waiting on the request sent: whatever the
    // terminal answers to it later is never taken for another request (a
    // network link is dropped, to be made again by the next request).
    virtual void tenderAbandon() {}

    // ---- The main menu's EFTPOS buttons. ----
    // DPS "EFTPOS balances" for a settlement date, and the cutover.
    virtual void SendSettlementEnquiry(const QDate& date) {}
    virtual void SendSettlementCutover() {}
    // NZEFTPOS: the journal request ("EFTPOS balances"); false when it
    // could not be written.  GetLastTransaction is "Get last trans.".
    virtual bool OpenEFTPOSJournal() { return false; }
    virtual void GetLastTransaction() {}
    // NITRO: the settlement ("Settle") or control ("Control") report.
    virtual void NitroCheckJournal(const QString& kind) {}
    // SmartConnect: settlement inquiry and cutover.
    virtual void SmartConnectSettlementInquiry() {}
    virtual void CreateSmartConnectCutOver() {}
    // SmartLink: connects to the link program on this PC at the port in
    // merchId and asks for its status; the poll reads the answer.  False
    // when no connection could be started.
    virtual bool LogonSmartLink(const QString& merchId) { return false; }

    // The serial terminals (TwoWay with its variants, VXLink), on the port
    // named by the main menu's sLocStr.  Set*Config opens the port when it
    // is closed (and sets the poll interval); false when it cannot be
    // opened.  The logon, balance and cutover requests are answered
    // through the poll; a logon returns what becomes bEftposOn, false when
    // the request could not be written.
    virtual bool SetTwoWayConfig() { return false; }
    virtual bool CreateTwoWayInit() { return false; }
    virtual void TwoWayCheckJournal() {}
    virtual void TwoWayCutover() {}
    virtual bool SetVXLinkConfig() { return false; }
    virtual bool CreateVXLinkInit() { return false; }
    virtual void VXLinkCheckJournal() {}
    virtual void VXLinkCutover() {}
};

// A provider with no terminal behind it (the settings form's pairing when
// no provider is handed over, and tools): no configuration is found and no
// link is made, so a start-up reports "Connection not possible.  Check
// connections." and the menu works without integrated EFTPOS.  Clearing the
// NZEFTPOS exchange files and the poll timer work as the real provider's.
class UnavailableEftposProvider : public EftposProvider {
public:
    UnavailableEftposProvider();
    ~UnavailableEftposProvider() override;

    void attach(EftposHost& host) override { host_ = &host; }
    bool GetDPSConfig(const QString&) override { return false; }
    bool CheckDPSConnection() override { return false; }
    bool LogonDPS(const QString&) override { return false; }
    void DoLogon() override;
    bool GetNitroConfig(const QString&) override { return false; }
    bool SetNitroConnection() override { return false; }
    void LogonNitro(const QString&) override;
    bool CheckSmartConnect() override { return false; }
    void DisconnectFromDPS() override {}
    void DisconnectFromNitro() override {}
    void DisconnectFromSmartLink() override {}
    void DisconnectFromTwoWay() override {}
    void DisconnectFromVXLink() override {}
    bool ClearOldTXNFiles() override;
    void closeTraceFile() override;
    void startPoll() override;
    void stopPoll() override;
    bool pollActive() const override;
    void DPSTimerTimer() override;

private:
    struct Poll;
    EftposHost* host_ = nullptr;
    Poll* poll_ = nullptr;
};

} // namespace brindle::payment
