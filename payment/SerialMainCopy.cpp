#include "payment/SerialMainCopy.h"

#include "platform/Dialogs.h"
#include "platform/SerialPorts.h"

namespace brindle::payment {

SerialMainCopy::SerialMainCopy(EftposHost& host, EftposProvider& lane) : host_(host), lane_(lane)
{
    line_.onLost = [this](const QString&) {
        if (waiting_)
            requestWritten(false);
    };
}

bool SerialMainCopy::openPort()
{
    return line_.isOpen() || line_.open(platform::serialDeviceFor(host_.eftposState().sLocStr));
}

bool SerialMainCopy::requestWritten(bool written)
{
    if (written) {
        waiting_ = true;
        return true;
    }
    lane_.stopPoll();
    endWait();
    host_.setStatusText(QStringLiteral("Connection not possible.  Check connections."));
    host_.enableCashRegister();
    return false;
}

void SerialMainCopy::endWait()
{
    EftposState& s = host_.eftposState();
    waiting_ = false;
    s.bJournal = false;
    s.bCutOver = false;
}

void SerialMainCopy::giveUp()
{
    platform::dialogs().beep();
    host_.setStatusText(QStringLiteral("No response from terminal.  Check connections."));
    lane_.stopPoll();
    host_.enableCashRegister();
    host_.eftposState().i = 0;
    endWait();
}

} // namespace brindle::payment
