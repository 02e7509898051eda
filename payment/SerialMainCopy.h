#pragma once
// The part the main menu's serial copies (TwoWay, VXLink) share: the port
// on OCXLOC, whether a request awaits its answer, and how a wait ends.  A
// request that cannot be written, and a line lost while an answer is
// awaited, end the wait with "Connection not possible.  Check connections."
// and "Cash register" enabled; a terminal that stays silent ends it with
// one beep and "No response from terminal.  Check connections.".  Every
// end of a wait leaves the balance and cutover modes.
#include "payment/EftposProvider.h"
#include "payment/SerialLink.h"

namespace brindle::payment {

class SerialMainCopy {
protected:
    SerialMainCopy(EftposHost& host, EftposProvider& lane);

    // Opens the port named by sLocStr when it is closed; false when it
    // cannot be opened.
    bool openPort();
    // The request has been written (or not): the wait begins, or ends said
    // so (the result is false).
    bool requestWritten(bool written);
    void endWait();
    void giveUp();

    EftposHost& host_;
    EftposProvider& lane_;
    SerialLink line_;
    bool waiting_ = false;
};

} // namespace brindle::payment
