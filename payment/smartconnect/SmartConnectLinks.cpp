/*
 * Takes card purchases, receipt reprints, terminal status checks and settlement requests to the
 * SmartConnect service over HTTPS, and turns the replies into lane state. On the tender side, send
 * asks admit about the ledger before post starts the exchange, and configure must have set the
 * address by then. A purchase's reply, read in answered, ends in one of three ways: its result
 * goes through apply, the held request is released for another try, or the result is left unknown
 * with the request still held. awaiting_ tells a purchase's reply from a reprint's. The main menu
 * has its own post, whose callback updates the status text and the EFTPOS flag and enables the
 * cash register again.
 */
#include "payment/smartconnect/SmartConnectLinks.h"

#include "payment/CloudEftpos.h"
#include "payment/smartconnect/SmartConnectProtocol.h"
#include "platform/Dialogs.h"
#include "platform/Paths.h"

namespace brindle::payment::smartconnect {

namespace {

const QString kServerProblem = QStringLiteral("There is a problem with the SmartConnect server. Contact SmartPay.");

void beeps(int n)
{
    for (int k = 0; k < n; ++k)
        platform::dialogs().beep();
}

HttpsClient clientFor(const Params& params)
{
    HttpsClient c;
    c.caFile = CloudEftposConfig::read(platform::paths()).caFile;
    c.connectTimeoutMs = params.connectTimeoutMs;
    c.timeoutMs = params.timeoutMs;
    return c;
}

// Nothing reached the service: the request can be made again safely.
bool neverSent(const HttpsReply& r)
{
    // A connection or TLS handshake that fails ends before the request is written. Other kinds, a
    // timeout for one, are left out because the request may already have gone.
    return r.errorKind == QLatin1String("Connection") || r.errorKind == QLatin1String("TLS");
}

} // namespace

// ---------------------------------------------------------------- tender

SmartConnectTender::SmartConnectTender(std::function<QString()> businessName)
    : businessName_(std::move(businessName))
{
}

// The ledger is opened even when the address is then refused. Only an https address is accepted,
// in upper or lower case, so a plain http one gives false. "Transaction" is later joined straight
// onto base_, so the setting has to end with its slash.
bool SmartConnectTender::configure(const EftposTenderLink& link)
{
    base_ = link.sLocStr;
    openLedger(link);
    return base_.startsWith(QLatin1String("https://"), Qt::CaseInsensitive);
}

// Serves both the purchase and the reprint, which passes no total. businessName_ is tested first
// because calling an empty std::function throws. The method returns at once and the reply comes
// later to answered through a bare this, so the exchange must not outlive the tender.
void SmartConnectTender::post(const QString& kind, std::optional<qint64> total, qint64 cash, const Params& params)
{
    const QByteArray body = requestBody(CloudEftposConfig::read(platform::paths()).registerId,
                                        businessName_ ? businessName_() : QString(), kind, total, cash);
    host->trace(QString::fromLatin1(body));
    exchange_.start(clientFor(params),
                    {QStringLiteral("POST"), base_ + QStringLiteral("Transaction"), body,
                     QStringLiteral("application/x-www-form-urlencoded; charset=utf-8")},
                    [this](const HttpsReply& r) { answered(r); });
}

// Only Admit::Send goes on to post. Stopped returns true and anything else false, in both cases
// with awaiting_ unset and Cancel left as it was.
bool SmartConnectTender::send(const EftposTenderRequest& r)
{
    host->resetTicks();
    if (const Admit a = admit(r, HeldRequest::kSmartConnect); a != Admit::Send)
        return a == Admit::Stopped;
    host->setCancelEnabled(false);
    // Set before post, because answered relies on it to treat the reply as a purchase's, with a
    // ledger entry to settle.
    awaiting_ = true;
    post(cardKind(r.amountCents, r.cashOutCents, r.refund), r.amountCents, r.cashOutCents, kCardParams);
    return true;
}

// awaiting_ is not set and admit is not asked: a reprint moves no money, so its reply has no held
// request to release or leave unknown.
void SmartConnectTender::lastReceipt()
{
    host->resetTicks();
    post(QStringLiteral("Journal.ReprintReceipt"), std::nullopt, 0, kReportParams);
}

// Drops the exchange without settling it. The held request is not released here, since a purchase
// already sent may still be approved.
void SmartConnectTender::disconnect()
{
    exchange_.abandon();
    awaiting_ = false;
}

// For a purchase that may have been charged. The entry is read back into earlier_ and deliberately
// not released, and tryAgain is not called, as a second request could charge the card twice.
void SmartConnectTender::unknownCard()
{
    earlier_ = ledger_.read();
    host->resultUnknown();
}

// Gives the cashier the buttons back and stops the poll. For a purchase, call it only once it is
// settled that this request took no payment; a doubtful one belongs in unknownCard.
void SmartConnectTender::tryAgain()
{
    host->setCancelEnabled(true);
    host->enableToPinpad();
    host->stopPoll();
}

// Shows why the exchange failed and offers another try. For a purchase the caller has released the
// held request beforehand, so doubtful failures must be sorted out before coming here.
void SmartConnectTender::failedReply(const HttpsReply& r)
{
    if (r.errorKind == QLatin1String("HTTP")) {
        beeps(2);
        platform::dialogs().showMessage(kServerProblem);
        host->setTerminalMessages({}, {});
    } else {
        platform::dialogs().showMessage(QStringLiteral("Cannot connect to SmartPay....") + r.errorKind
                                        + QLatin1Char(' ') + r.errorText);
        host->setTerminalMessages(QStringLiteral("Timeout - check connections"), QStringLiteral("TRY AGAIN?"));
    }
    tryAgain();
}

void SmartConnectTender::answered(const HttpsReply& r)
{
    host->trace(QString::fromUtf8(r.body));
    // Copied before it is cleared, as the rest of the method needs to know whether this reply
    // belongs to a purchase.
    const bool card = awaiting_;
    awaiting_ = false;
    if (!r.ok) {
        // For a purchase, the kinds Connection, TLS and HTTP release the request and allow another
        // try. Any other kind, such as a timeout after sending, leaves the result unknown.
        if (card && !neverSent(r) && r.errorKind != QLatin1String("HTTP")) {
            unknownCard();   // the terminal may have taken it
        } else {
            if (card)
                releaseHeld();
            failedReply(r);
        }
        return;
    }
    // The exchange succeeded but said nothing, so the service has had the purchase and may have
    // passed it on: unknown, not failed.
    if (r.body.isEmpty()) {
        if (card)
            unknownCard();
        return;
    }
    const Answer a = parseAnswer(r.body);
    if (!a.valid && card) {
        // The purchase reached the service, and what came back cannot be
        // read: it may have been approved, so it is never a "try again".
        beeps(2);
        unknownCard();
        return;
    }
    if (!a.valid) {
        beeps(2);
        host->setTerminalMessages(QStringLiteral("Something wrong with the response"), QStringLiteral("Try again?"));
        tryAgain();
        return;
    }
    QString shortResult;
    QString line1, line2;
    bool shown = true;
    if (a.transactionResult) {
        const QString& t = *a.transactionResult;
        if (t == QLatin1String("OK-ACCEPTED")) {
            platform::dialogs().beep();
            line1 = QStringLiteral("Payment accepted");
            shortResult = QStringLiteral("OK");
        } else if (t == QLatin1String("OK-DECLINED")) {
            line1 = QStringLiteral("Card was declined"), line2 = QStringLiteral("Try another card?");
            shortResult = QStringLiteral("DEC");
        } else if (t == QLatin1String("OK-UNAVAILABLE")) {
            line1 = QStringLiteral("Link unavailable."), line2 = QStringLiteral("Check link. Try again?");
            shortResult = QStringLiteral("UNAVAIL");
        } else if (t == QLatin1String("CANCELLED")) {
            line1 = QStringLiteral("Transaction was cancelled"), line2 = QStringLiteral("Try again?");
            shortResult = t;
        } else if (t == QLatin1String("FAILED")) {
            line1 = QStringLiteral("Transaction failed."), line2 = QStringLiteral("Try again?");
            shortResult = t;
        } else if (t == QLatin1String("FAILED-INTERFACE")) {
            line1 = QStringLiteral("Communication error"), line2 = QStringLiteral("Try again?");
            shortResult = QStringLiteral("FAILED");
        } else if (card) {
            // A result this lane cannot read says nothing of the purchase.
            unknownCard();
            return;
        } else {
            // Only a reply that is not a purchase's gets here. The terminal lines stay as they are
            // and the raw text becomes the result; unless the status below replaces it, apply
            // counts it as a failed reprint.
            shown = false;
            shortResult = t;
        }
        if (shown)
            host->setTerminalMessages(line1, line2);
    }
    if (a.status && *a.status != QLatin1String("READY")) {
        static const struct {
            const char* status;
            const char* line1;
            const char* line2;
            const char* result;
        } kStatus[] = {
            {"NOT_INITIALIZED", "The terminal has not been initialized", "Cancel and contact SmartPay", "NOT"},
            {"NOT_LOGGED_ON", "The terminal is not logged on", "Restart terminal", "NOT"},
            {"REVERSAL_PENDING", "A reversal is pending. Complete.", "Try again?", "CANCELLED"},
            {"OFFLINE", "The terminal is in EOV/EFB mode.", "Switch state", "OFFLINE"},
        };
        // A status in the table replaces both the lines and the result set above: OK-DECLINED with
        // REVERSAL_PENDING turns DEC into CANCELLED. A status not in the table changes neither.
        for (const auto& s : kStatus)
            if (*a.status == QLatin1String(s.status)) {
                host->setTerminalMessages(QString::fromLatin1(s.line1), QString::fromLatin1(s.line2));
                shortResult = QString::fromLatin1(s.result);
            }
    } else if (a.status) {
        shortResult = QStringLiteral("OK");
    }
    // Has to come after the status table, which has already overwritten the result. OK-ACCEPTED
    // with OFFLINE goes from OK to OFFLINE and is put back to OK below. OK-ACCEPTED with
    // REVERSAL_PENDING has become CANCELLED, which would offer a second charge, so it leaves
    // through unknownCard before apply sees it. A status the table does not list is treated as
    // doubtful too.
    if (card && a.transactionResult && *a.transactionResult == QLatin1String("OK-ACCEPTED") && a.status
        && *a.status != QLatin1String("READY")) {
        // The card was charged: recorded when the terminal approved it
        // offline (it forwards the approval later); beside any other
        // status (a reversal pending, a terminal not logged on) the
        // approval is in doubt: the result is unknown, never a try-again.
        if (*a.status != QLatin1String("OFFLINE")) {
            host->trace(QStringLiteral("approved with the status %1: result unknown").arg(*a.status));
            unknownCard();
            return;
        }
        shortResult = QStringLiteral("OK");
    }
    if (!a.transactionResult) {
        // No card result in the answer: a terminal that says it is not
        // ready never took the purchase, and the cashier may try again;
        // without that, the purchase's result is unknown.
        if (card && a.status && *a.status != QLatin1String("READY")) {
            releaseHeld();
            tryAgain();
        } else if (card) {
            // Reached with no status or with READY alone. READY describes the terminal, not the
            // purchase, so it cannot settle it.
            unknownCard();
        }
        return;
    }
    if (!card && !host->reprinting())
        return;   // an answer nobody waits for
    // A purchase is applied inside foldThenRelease so that its ledger entry goes only after the
    // result is dealt with; a lane stopped in between still finds the request. A reprint has no
    // entry and is applied directly.
    if (card)
        foldThenRelease([&] { apply(shortResult); });   // folded (and journalled), or declined
    else
        apply(shortResult);
}

// Only the exact text OK counts as success; DEC, UNAVAIL, CANCELLED and the others share one
// failure path. A reprint is handled first and returns early, so it leaves the sale's amounts
// alone, and it calls reprintDone whether it worked or not.
void SmartConnectTender::apply(const QString& result)
{
    if (host->reprinting()) {
        if (result == QLatin1String("OK")) {
            host->setTerminalMessages(QStringLiteral("Last receipt reprinted."), {});
            host->reprintDone();
        } else {
            host->setTerminalMessages(QStringLiteral("FAILED"), QStringLiteral("TRY AGAIN?"));
            host->reprintDone();
            tryAgain();
        }
        return;
    }
    host->stopPoll();
    if (result == QLatin1String("OK")) {
        host->setTerminalMessages(QStringLiteral("Payment accepted"), QStringLiteral("Pay balance!!"));
        host->ResetAmounts(host->cardAmount(), true);
        host->cashOutTaken();
        return;
    }
    host->setTerminalMessages(QString(), QStringLiteral("TRY AGAIN?"));
    tryAgain();
    if (host->amountPaid() != 0)
        host->ResetAmounts(host->cardAmount(), false);
}

// ------------------------------------------------------------------ main

SmartConnectMain::SmartConnectMain(EftposHost& host, EftposProvider& lane) : host_(host), lane_(lane) {}

// True means only that the request was started; the outcome arrives later in the callback. On
// false nothing was sent and the callback will not run.
bool SmartConnectMain::post(const QString& kind, const Params& params)
{
    host_.eftposState().i = 0;
    const QString base = host_.eftposState().sLocStr;
    if (!base.startsWith(QLatin1String("https://"), Qt::CaseInsensitive))
        return false;
    const QByteArray body =
        requestBody(CloudEftposConfig::read(platform::paths()).registerId, host_.businessName(), kind);
    // Worked out now and captured by value, because kind is a reference that may be gone when the
    // reply comes.
    const bool status = kind == QLatin1String("Terminal.GetStatus");
    exchange_.start(clientFor(params),
                    {QStringLiteral("POST"), base + QStringLiteral("Transaction"), body,
                     QStringLiteral("application/x-www-form-urlencoded; charset=utf-8")},
                    [this, status](const HttpsReply& r) {
                        EftposState& s = host_.eftposState();
                        if (!r.ok) {
                            if (status) {
                                lane_.stopPoll();
                                s.bEftposOn = false;
                                platform::dialogs().showMessage(QStringLiteral("The terminal is not ready....")
                                                                + r.errorKind + QLatin1Char(' ') + r.errorText);
                                host_.setStatusText(QStringLiteral("Connection not possible.  Check connections."));
                            } else if (r.errorKind == QLatin1String("HTTP")) {
                                beeps(2);
                                platform::dialogs().showMessage(kServerProblem);
                            } else {
                                lane_.stopPoll();
                                platform::dialogs().showMessage(QStringLiteral("Transaction failed....") + r.errorKind
                                                                + QLatin1Char(' ') + r.errorText);
                            }
                            host_.enableCashRegister();
                            return;
                        }
                        // An empty body stops the test before the conversion, so no text or beep
                        // has been given for it yet.
                        const bool good = !r.body.isEmpty() && ConvertSmartConnectResponse(r.body);
                        // Only the status request may change bEftposOn. The outcome of a
                        // settlement request says nothing about whether the terminal is usable.
                        if (status) {
                            s.bEftposOn = good;
                            // Limited to the empty body, since otherwise this would overwrite the
                            // more exact text the conversion has just set.
                            if (!good && r.body.isEmpty())
                                host_.setStatusText(QStringLiteral("Connection not possible.  Check connections."));
                        }
                        host_.enableCashRegister();
                    });
    return true;
}

// The returned value is not the terminal's state: that is in bEftposOn once the reply has been
// handled.
bool SmartConnectMain::CheckSmartConnect()
{
    return post(QStringLiteral("Terminal.GetStatus"), {30000, 60000});
}

// The outcome reaches the cashier as status text, or as a message when the exchange itself fails;
// the same goes for the cut-over.
void SmartConnectMain::SmartConnectSettlementInquiry()
{
    post(QStringLiteral("Acquirer.Settlement.Inquiry"), kReportParams);
}

void SmartConnectMain::CreateSmartConnectCutOver()
{
    post(QStringLiteral("Acquirer.Settlement.Cutover"), kReportParams);
}

// Sets the status text and beeps as it goes, and returns whether the reply counts as good, which
// post stores in bEftposOn for a status request. A status, when present, decides alone; the
// transaction result is looked at only without one. OFFLINE, for example, gives two beeps and
// false.
bool SmartConnectMain::ConvertSmartConnectResponse(const QByteArray& body)
{
    const Answer a = parseAnswer(body);
    if (!a.valid) {
        beeps(2);
        host_.setStatusText(QStringLiteral("Something wrong with the response"));
        return false;
    }
    // One row per known value: the beeps, the cashier's text, and in good the value the conversion
    // returns.
    struct Row {
        const char* value;
        int beeps;
        const char* text;
        bool good;
    };
    static const Row kStatus[] = {
        {"READY", 1, "Terminal is ready and connected.", true},
        {"OK-ACCEPTD", 1, "Request has been completed", true},
        {"NOT_INITIALIZED", 2, "The terminal has not been initialized. Contact SmartPay.", false},
        {"NOT_LOGGED_ON", 2, "The terminal is not logged on. Click 'EFTPOS Logon' to log on.", false},
        {"REVERSAL_PENDING", 2, "The terminal has a reversal pending. Complete the transaction.", false},
        {"OFFLINE", 2, "The terminal is operating in offline mode. Switch to online.", false},
    };
    static const Row kResult[] = {
        {"OK-ACCEPTED", 2, "The request has been accepted", true},
        {"CANCELLED", 2, "The transaction was cancelled.", true},
        {"OK-DECLINED", 2, "The transaction was declined.", false},
        {"OK-UNAVAILABLE", 2, "The terminal is not available. Try again.", false},
        {"FAILED", 2, "The request failed.  Check the terminal or contact SmartPay.", false},
        {"FAILED-INTERFACE", 2, "The request failed.  Check the terminal or contact SmartPay.", false},
    };
    // The row count is passed separately because the table arrives as a bare pointer. A value with
    // no row counts as a failure with a general text, so a new service value is not taken for
    // success.
    const auto pick = [this](const QString& value, const Row* rows, size_t n) {
        for (size_t k = 0; k < n; ++k)
            if (value == QLatin1String(rows[k].value)) {
                beeps(rows[k].beeps);
                host_.setStatusText(QString::fromLatin1(rows[k].text));
                return rows[k].good;
            }
        beeps(2);
        host_.setStatusText(QStringLiteral("The request failed. Check the terminal."));
        return false;
    };
    if (a.status)
        return pick(*a.status, kStatus, std::size(kStatus));
    if (a.transactionResult)
        return pick(*a.transactionResult, kResult, std::size(kResult));
    // A readable reply with neither field counts as not good, and the status text is left as it
    // was.
    return false;
}

} // namespace brindle::payment::smartconnect
