/*
 * Turns tender and menu requests into framed text commands on a local TCP link and applies the
 * replies to the screen. On the tender side send() admits a request, numbers it, writes it and
 * starts the wait; replies come off the buffer as whole frames, and handle() ends the wait with
 * settled() before an outcome is folded. On the menu side waited_ is the shared state: zero or
 * more while a status request is out, otherwise -1, so that an answer, the tick limit and a lost
 * link cannot each end the same wait.
 */
#include "payment/smartlink/SmartLinkLinks.h"

#include "payment/smartlink/SmartLinkProtocol.h"
#include "platform/Clock.h"
#include "platform/Paths.h"

#include <QFile>
#include <QSaveFile>

namespace brindle::payment::smartlink {

namespace {
const QString kLocalHost = QStringLiteral("127.0.0.1");

// Zero stands for no usable port: text that is not a number, or a number outside 1 to 65535. So
// 8080 with spaces around it gives 8080, and 70000 gives 0.
quint16 portOf(const QString& merchId)
{
    bool ok = false;
    const int port = merchId.trimmed().toInt(&ok);
    return ok && port > 0 && port < 65536 ? quint16(port) : 0;
}
} // namespace

// The next count follows the higher of today's count in the file and the one in memory, so a file
// that cannot be read or written does not repeat a number while the program runs. Day 75 with
// count 12 gives 07500012.
QString nextReference(const QString& counterFile, const QDate& today)
{
    static int memoryCount = 0;
    const QString day = today.toString(QStringLiteral("yyyyMMdd"));
    int count = 0;
    QFile in(counterFile);
    if (in.open(QIODevice::ReadOnly)) {
        const QList<QByteArray> parts = in.readAll().trimmed().split(' ');
        // A file from another day, or not made of two parts, leaves count at 0.
        if (parts.size() == 2 && QString::fromLatin1(parts[0]) == day)
            count = parts[1].toInt();
    }
    // Keeps the count in 1 to 99999, which fits the five digits below: 99998 is followed by 99999,
    // and 99999 by 1.
    count = std::max(count, memoryCount) % 99999 + 1;
    memoryCount = count;
    // QSaveFile replaces the old file only on commit, so a stop halfway leaves the previous count
    // whole.
    QSaveFile out(counterFile);
    if (out.open(QIODevice::WriteOnly)) {
        out.write(day.toLatin1() + ' ' + QByteArray::number(count));
        out.commit();
    }
    return QStringLiteral("%1%2").arg(today.dayOfYear(), 3, 10, QLatin1Char('0')).arg(count, 5, 10, QLatin1Char('0'));
}

// ---------------------------------------------------------------- tender

bool SmartLinkTender::configure(const EftposTenderLink& link)
{
    // The ledger is opened even when the port is unusable; the return value speaks for the port
    // alone.
    port_ = portOf(link.sMerchId);
    openLedger(link);
    return port_ != 0;
}

bool SmartLinkTender::connect()
{
    return link_.open(kLocalHost, port_, kTenderParams.connectTimeoutMs);
}

bool SmartLinkTender::send(const EftposTenderRequest& r)
{
    if (!link_.isConnected() && !link_.isConnecting())
        connect();
    // Only Admit::Send goes on to use up a reference number and write. Of the other answers,
    // Stopped is reported to the caller as true and the rest as false.
    if (const Admit a = admit(r, HeldRequest::kSmartLink); a != Admit::Send)
        return a == Admit::Stopped;
    const QString ref = nextReference(platform::paths().programFile(QStringLiteral("SmartLinkRef.txt")),
                                      platform::appClock().today());
    const QByteArray body = cardBody(ref, r.amountCents, r.cashOutCents, r.refund);
    host->trace(QString::fromLatin1(body));
    if (!link_.write(frame(body))) {
        releaseHeld();
        return false;
    }
    awaitResult();
    // Cancel stays off while the result is out; decline() and the unrecognised reply at the end of
    // handle() turn it on again.
    host->setCancelEnabled(false);
    return true;
}

// No awaitResult() here: a reprint is not a card request, and handle() recognises its answer by
// host->reprinting().
void SmartLinkTender::lastReceipt()
{
    if (!link_.isConnected() && !link_.isConnecting())
        connect();
    link_.write(frame(reprintBody()));
    host->startPoll();
}

void SmartLinkTender::onData()
{
    while (auto body = takeFrame(link_.buffer())) {
        host->trace(QString::fromLatin1(*body));
        handle(*body);
    }
}

void SmartLinkTender::decline(const QString& text, bool refresh)
{
    host->setTerminalMessages(text, QStringLiteral("TRY AGAIN?"));
    host->setCancelEnabled(true);
    host->stopPoll();
    host->enableToPinpad();
    host->resetTicks();
    // The screen is made ready for another try in any case, but the tender is touched only when a
    // card request was waiting.
    if (!awaiting_)
        return;
    settled();
    foldThenRelease([&] {
        // The amounts are refreshed only if something has been paid already, and not after a
        // failed reprint, which passes refresh as false.
        if (refresh && host->amountPaid() != 0)
            host->ResetAmounts(host->cardAmount(), false);
    });
}

// Reset notices are taken out first, by name. For the rest the second field decides, and under OK
// the text does: OK with DECLINED is a decline, not an approval.
void SmartLinkTender::handle(const QByteArray& body)
{
    const Reply r = parseReply(body);
    if (r.hasComma && r.name == QLatin1String("Reset")) {
        if (r.code == QLatin1String("OK")) {
            host->setTerminalMessages(QStringLiteral("Smartlink was reset"), QStringLiteral("TRY AGAIN?"));
            host->stopPoll();
            host->enableToPinpad();
            host->resetTicks();
        } else {
            host->setTerminalMessages(QStringLiteral("Resetting"), {});
        }
        return;
    }
    if (r.code == QLatin1String("OK")) {
        if (r.text == QLatin1String("ACCEPTED")) {
            host->setTerminalMessages(QStringLiteral("ACCEPTED"), {});
            if (!awaiting_)
                return;   // an approval already taken counts once
            settled();
            host->stopPoll();
            foldThenRelease([this] {
                host->ResetAmounts(host->cardAmount(), true);
                host->cashOutTaken();
            });
        } else if (r.text == QLatin1String("OK")) {
            // A bare OK is good news only for a reprint; for a card request it is not an approval
            // and counts as FAILED.
            if (host->reprinting()) {
                host->setTerminalMessages(QStringLiteral("Last receipt reprinted."), {});
                host->stopPoll();
                host->reprintDone();
            } else {
                decline(QStringLiteral("FAILED"), true);
            }
        } else if (r.text == QLatin1String("FAILED") || r.text == QLatin1String("CANCELLED")
                   || r.text == QLatin1String("DECLINED")) {
            decline(r.text, !host->reprinting());
            if (host->reprinting())
                host->reprintDone();
        }
        // Any other text under OK also ends up here with nothing applied, so the wait goes on.
        return;
    }
    if (r.code == QLatin1String("FAILED") || r.code == QLatin1String("CANCELLED")) {
        decline(r.text, true);
        return;
    }
    // Any other code tells neither approval nor refusal, so a waiting card request is handed to
    // resultUnknown() instead of decline().
    host->setTerminalMessages(r.text, QStringLiteral("Try again or reprint receipt?"));
    host->stopPoll();
    host->enableToPinpad();
    host->setCancelEnabled(true);
    if (awaiting_) {
        settled();
        host->resultUnknown();
    }
}

// ------------------------------------------------------------------ main

SmartLinkMain::SmartLinkMain(EftposHost& host, EftposProvider& lane) : host_(host), lane_(lane)
{
    link_.onData = [this] { onData(); };
    // A link that drops while no status request is out leaves the menu as it is.
    link_.onLost = [this](const QString&) {
        if (waited_ < 0)
            return;
        waited_ = -1;
        lane_.stopPoll();
        EftposState& s = host_.eftposState();
        s.bLoggingOn = s.bEftposOn = false;
        host_.setStatusText(QStringLiteral("Connection not possible.  Check connections."));
        host_.enableCashRegister();
    };
}

bool SmartLinkMain::send(const QByteArray& body)
{
    if (link_.write(frame(body)))
        return true;
    lane_.stopPoll();
    host_.setStatusText(QStringLiteral("Paymark is offline."));
    return false;
}

bool SmartLinkMain::LogonSmartLink(const QString& merchId)
{
    if (!link_.isConnected() && !link_.isConnecting()
        && !link_.open(kLocalHost, portOf(merchId), kMainParams.connectTimeoutMs))
        return false;
    host_.eftposState().bLoggingOn = true;
    if (!send(statusBody()))
        return false;
    // The wait starts only after the request was written; a failed send() leaves waited_
    // unchanged.
    waited_ = 0;
    lane_.startPoll();
    return true;
}

void SmartLinkMain::DisconnectFromSmartLink()
{
    link_.close();
    waited_ = -1;
}

void SmartLinkMain::ReadSmartLinkMessage()
{
    // With answerTicks at 10, the tenth tick still waits and the eleventh gives up.
    if (waited_ < 0 || ++waited_ <= kMainParams.answerTicks)
        return;
    waited_ = -1;
    lane_.stopPoll();
    EftposState& s = host_.eftposState();
    s.bLoggingOn = s.bEftposOn = false;
    host_.setStatusText(QStringLiteral("Paymark connection failed. Check with Paymark."));
    host_.enableCashRegister();
}

void SmartLinkMain::onData()
{
    while (auto body = takeFrame(link_.buffer())) {
        const Reply r = parseReply(*body);
        // Also drops the replies to the reprint and upload sent below, since waited_ is already -1
        // by then.
        if (r.code != QLatin1String("OK") || waited_ < 0)
            continue;
        waited_ = -1;
        lane_.stopPoll();
        EftposState& s = host_.eftposState();
        s.bLoggingOn = false;
        if (r.text == QLatin1String("ACCEPTED")) {
            s.bEftposOn = true;
            host_.setStatusText(QStringLiteral("Paymark connection is : ") + r.text);
            host_.setEftposButton(EftposHost::Button::Balances, true, true);
            host_.setEftposButton(EftposHost::Button::Cutover, true, true);
            host_.setEftposCaption(EftposHost::Button::Balances, QStringLiteral("Settlement Enq."));
            host_.setEftposCaption(EftposHost::Button::Cutover, QStringLiteral("Settlement cutover"));
            host_.enableCashRegister();
            // On failure send() puts up its own offline text, so the reprint note is added only
            // when the request was written.
            if (send(reprintBody()))
                host_.setStatusText(host_.currentStatusText() + QStringLiteral(" Last transaction reprinted."));
            send(uploadOfflineBody());
        } else {
            s.bEftposOn = false;
            host_.setStatusText(QStringLiteral("Error :  ") + r.text
                                + QStringLiteral(" Paymark connection failed. Check with Paymark."));
            host_.enableCashRegister();
        }
    }
}

} // namespace brindle::payment::smartlink
