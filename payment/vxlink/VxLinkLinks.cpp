#include "payment/vxlink/VxLinkLinks.h"

#include "platform/Dialogs.h"
#include "platform/Paths.h"

#include <QRandomGenerator>

#include <functional>

namespace brindle::payment::vxlink {

namespace {


// The four writes of a frame, each traced as "Sent:" and its bytes in
// hexadecimal; the payload's text is traced after the length.
bool writeVxFrame(SerialLink& line, const QByteArray& payload, const std::function<void(const QString&)>& trace)
{
    const auto put = [&](const QByteArray& bytes) {
        QString hex = QStringLiteral("Sent:");
        for (char c : bytes)
            hex += QStringLiteral("%1 ").arg(static_cast<quint8>(c), 2, 16, QLatin1Char('0')).toUpper();
        trace(hex);
        return line.write(bytes);
    };
    if (!put(header()) || !put(lengthBytes(payload)))
        return false;
    trace(QString::fromLatin1(payload));
    return put(payload) && put(QByteArray(1, char(checkByte(payload))));
}

} // namespace

// ---------------------------------------------------------------- tender

bool VxLinkTender::openPort()
{
    if (!SerialTenderCopy::openPort())
        return false;
    if (kTenderParams.purgeOnOpen)
        line_.purge();
    return true;
}

bool VxLinkTender::sendPayload(const QByteArray& payload)
{
    return writeVxFrame(line_, payload, [this](const QString& l) { host->trace(l); });
}

void VxLinkTender::sendStatus(int id)
{
    sendPayload(statusPayload(id));
}

bool VxLinkTender::configure(const EftposTenderLink& link)
{
    const bool ok = SerialTenderCopy::configure(link);
    readHeld(HeldRequest::kVxLink);
    return ok;
}

void VxLinkTender::waitOnEarlier()
{
    // Its answer names its id: the status of that id is asked.
    if (!line_.isOpen())
        openPort();
    requestId_ = id_ = earlier_->requestId;
    host->startPoll();
    sendStatus(requestId_);
}

bool VxLinkTender::send(const EftposTenderRequest& r)
{
    bool sent = false;
    if (earlierFirst(r, sent))
        return sent;
    line_.purge();
    id_ = requestIdFor(QRandomGenerator::global()->generate());
    host->setTerminalMessages({}, {});
    settled();
    HeldRequest mark = HeldRequest::of(r, QString::fromLatin1(HeldRequest::kVxLink));
    mark.requestId = id_;
    if (!keepRequest(mark))
        return false;
    if (!sendPayload(cardPayload(id_, r.amountCents, r.cashOutCents, r.refund))) {
        ledger_.remove();
        platform::dialogs().beep();
        platform::dialogs().beep();
        platform::dialogs().showMessage(QStringLiteral("Communication problem. Check cables!"));
        return false;
    }
    requestId_ = id_;
    awaitResult();
    host->startPoll();
    sendStatus(id_);
    return true;
}

void VxLinkTender::lastReceipt()
{
    if (!line_.isOpen())
        openPort();
    id_ = 1;
    sendPayload(reprintPayload());
    host->startPoll();
}

void VxLinkTender::askLastReceipt()
{
    sendPayload(reprintPayload());
}

bool VxLinkTender::poll(bool)
{
    if (recoveryTick()) {
        if (!recovering() || !line_.isOpen())
            return true;
        bool anything = false;
        const bool final = readReplies(anything);
        if (recovering() && !final)
            sendStatus(requestId_);
        return true;
    }
    if (!line_.isOpen())
        return false;
    bool anything = false;
    const bool final = readReplies(anything);
    if (!anything) {
        host->countSilentRead();
        sendStatus(id_);
        return host->ticks() < kTenderParams.silentReads;
    }
    host->resetTicks();
    if (!final)
        sendStatus(id_);
    return true;
}

bool VxLinkTender::readReplies(bool& anything)
{
    host->trace(QStringLiteral("Reading"));
    bool final = false;
    for (const Frame& f : reader_.takeAll(line_.buffer())) {
        if (!f.checked) {
            host->trace(QStringLiteral("Refused ") + traceBytes(f.payload));
            continue;
        }
        anything = true;
        host->trace(QStringLiteral("Received ") + traceBytes(frame(f.payload)));
        final = display(parseReply(f.payload)) || final;
    }
    return final;
}

bool VxLinkTender::display(const Reply& r)
{
    host->trace(QStringLiteral("Left ") + r.afterId);
    host->trace(QStringLiteral("Response Code is: ") + r.code);
    host->trace(QStringLiteral("Left ") + r.afterCode);
    host->setTerminalLine(1, r.text);
    if (r.kind != QLatin1String("RR") && !host->reprinting() && r.id.trimmed() != QString::number(requestId_)) {
        // Only an answer naming this request's id is this request's
        // result; another id may be an earlier sale's.
        if (recovering()) {
            host->trace(QStringLiteral("answer for id %1, not the request's %2: result unknown").arg(r.id).arg(requestId_));
            recoveryWithoutResult();
            return true;
        }
        host->trace(QStringLiteral("answer for id %1, not the request's %2: not taken").arg(r.id).arg(requestId_));
        return false;
    }
    if (r.kind == QLatin1String("RR")) {
        // The answer to a last-receipt request: never a card result.
        if (!host->reprinting())
            return false;
        host->resetTicks();
        host->stopPoll();
        host->setTerminalLine(1, QStringLiteral("Receipt reprinted"));
        host->reprintDone();
        return true;
    }
    if (r.code == QLatin1String("00")) {
        host->resetTicks();
        if (host->reprinting()) {
            host->stopPoll();
            host->setTerminalLine(1, QStringLiteral("Receipt reprinted"));
            host->reprintDone();
            return true;
        }
        ++id_;
        host->trace(QStringLiteral("Message in 3708  ") + r.text);
        approve();
        return true;
    }
    if (r.text == QLatin1String("PROCESSING")) {
        host->resetTicks();
        host->setCancelEnabled(false);
        host->trace(QStringLiteral("Message in 4151  ") + r.text);
        return false;
    }
    if (r.code == QLatin1String("09")) {
        host->setTerminalLine(1, QStringLiteral("APPROVED WITH SIGNATURE"));
        ++id_;
        host->resetTicks();
        host->trace(QStringLiteral("Message in 3751  ") + r.text);
        if (!host->reversing())
            approve();
        return false;
    }
    const ReplyRow* row = replyRow(r.code);
    if (!row)
        return false;
    host->setTerminalMessages(QString::fromLatin1(row->line1),
                              (row->steps & kTextBelow) ? r.text : QString::fromLatin1(row->line2));
    if (row->steps & kTryAgainButtons) {
        host->setClearEnabled(true);
        host->setCancelEnabled(true);
        host->enableToPinpad();
        host->setAcceptEnabled(false);
    }
    if (row->steps & kStopPoll)
        host->stopPoll();
    if (row->steps & kDeclined)
        resultDeclined();
    return true;
}

void VxLinkTender::approve()
{
    host->stopPoll();
    resultApproved();
}

// ------------------------------------------------------------------ main

VxLinkMain::VxLinkMain(EftposHost& host, EftposProvider& lane) : SerialMainCopy(host, lane) {}

bool VxLinkMain::SetVXLinkConfig()
{
    EftposState& s = host_.eftposState();
    s.sDestDir = platform::paths().programFile(QStringLiteral("Twowaylog.txt"));
    s.bTxtFileOpen = trace_.open(s.sDestDir);
    return openPort();
}

void VxLinkMain::closeTrace()
{
    trace_.close();
}

bool VxLinkMain::request(const QByteArray& payload)
{
    // Only the answer to this request counts: what an earlier one left
    // unread goes.
    host_.eftposState().i = 0;
    line_.purge();
    reader_ = Reader();
    const bool written =
        (line_.isOpen() || SetVXLinkConfig())
        && writeVxFrame(line_, payload, [this](const QString& l) { trace_.write(l); });
    if (written)
        lane_.startPoll();
    return requestWritten(written);
}

bool VxLinkMain::CreateVXLinkInit()
{
    id_ = 1;
    return request(logonPayload());
}

void VxLinkMain::VXLinkCheckJournal()
{
    request(settlementPayload(id_));
}

void VxLinkMain::VXLinkCutover()
{
    const QByteArray payload = settlementPayload(id_);
    trace_.write(QStringLiteral("Sent ") + QString::fromLatin1(payload));
    request(payload);
}

void VxLinkMain::DisconnectFromVXLink()
{
    line_.purge();
    line_.close();
    waiting_ = false;
}

void VxLinkMain::ReadVXLinkMessage()
{
    EftposState& s = host_.eftposState();
    ++s.i;
    bool final = false;
    if (line_.isOpen()) {
        for (const Frame& f : reader_.takeAll(line_.buffer())) {
            if (!f.checked)
                continue;
            QStringList reduced;
            for (const QString& field : QString::fromLatin1(f.payload).split(QLatin1Char(',')))
                reduced << letters(field);
            trace_.write(QStringLiteral("Response ") + reduced.join(QLatin1Char(',')));
            final = display(parseReply(f.payload)) || final;
        }
        if (!final && waiting_)
            writeVxFrame(line_, statusPayload(id_), [this](const QString& l) { trace_.write(l); });
    }
    if (!final && s.i >= kMainParams.giveUpTicks)
        giveUp();
}

bool VxLinkMain::display(const Reply& r)
{
    EftposState& s = host_.eftposState();
    const QString key = letters(r.text);
    host_.setStatusText(QStringLiteral("Connecting : ") + r.text);
    if (key == QLatin1String("APPROVED")) {
        s.i = 0;
        ++id_;
        lane_.stopPoll();
        host_.setEftposButton(EftposHost::Button::Balances, true, true);
        host_.setEftposButton(EftposHost::Button::Logon, true, true);
        host_.enableCashRegister();
        if (s.bJournal) {
            host_.setStatusText(QStringLiteral("Settlement enquiry complete."));
        } else {
            host_.setStatusText(QStringLiteral("Connection to Paymark successful."));
            host_.setEftposCaption(EftposHost::Button::Balances, QStringLiteral("Terminal Admin."));
            host_.setEftposButton(EftposHost::Button::Cutover, true, true);
            host_.setEftposCaption(EftposHost::Button::Cutover, QStringLiteral("Settlement cutover"));
        }
        endWait();
        return true;
    }
    if (key == QLatin1String("PROCESSING")) {
        s.i = 0;
        host_.setStatusText(QStringLiteral("Connecting - ") + r.text
                            + QStringLiteral(" Press 'Enter' button on terminal."));
        return false;
    }
    if (key == QLatin1String("HOSTUNAVAILABLE")) {
        host_.setStatusText(QStringLiteral("Could not connect - ") + r.text);
        return false;
    }
    if (key == QLatin1String("SETTLEDOK")) {
        // The settlement is done: the poll ends here.
        ++id_;
        host_.setStatusText(QStringLiteral("Paymark connected. Settlement carried out."));
        lane_.stopPoll();
        host_.enableCashRegister();
        endWait();
        return true;
    }
    if (key == QLatin1String("TERMINALBUSY"))
        host_.setStatusText(QStringLiteral("The terminal is busy. Please wait."));
    return false;
}

} // namespace brindle::payment::vxlink
