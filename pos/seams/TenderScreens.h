#pragma once
// The tender screens of the payment subsystem, as the sale screen opens
// them: the plain tender screen (TTSPayForm), the tender screen with
// integrated EFTPOS (TTSEFTPOSPayForm, same fields) and the payment-method
// screen (TTSQSPayMethodForm).  The sale screen fills a request, the seam
// shows the screen modally and hands back what the screen's public fields
// held when it closed.  Tests install a recording fake that answers from a
// script.
#include <QString>

#include <functional>

namespace brindle::pos {

class CounterSession;

struct TenderResult;

// Set before a tender screen is shown.
struct TenderRequest {
    double dTotal = 0;        // amount to tender (a cash refund: rounded, negative)
    bool bIsRefund = false;
    double dRefundAmt = 0;    // for a refund, the total due (negative)
    double dCurrSlipNo = 0;
    QString sPayType;         // TenderCode
    bool bToProcess = false;  // completing a docket after a part payment
    bool bFrmCounter = true;
    bool integratedEftpos = false;  // TTSEFTPOSPayForm instead of TTSPayForm
    // When set, called with the screen's result fields as soon as a card
    // payment is approved, before the screen stamps the docket: the counter
    // journals the sale there (pos/SaleJournal.h).
    std::function<void(const TenderResult&)> approved;
    // When set, called as an approval the screen has taken (one that came
    // after "Cancel", a part the cashier asked to reverse) is about to be
    // reversed through the terminal, before the reversal is sent: the
    // counter notes it on the sale's journal (SaleJournal::markReversing).
    // False: it could not, and the screen sends no reversal but keeps the
    // payment (stored as paid).
    std::function<bool()> reversing;
};

// Read after a tender screen closes.
struct TenderResult {
    bool bAccept = false;
    bool bTranOk = false;
    double dAmtPaid = 0;   // total paid
    double dEdit1 = 0;     // cash handed over
    double dCashPaid = 0;  // cash part of a cash-and-EFTPOS tender
    double dCashOut = 0;   // cash-out given
};

// Set before the payment-method screen is shown.
struct PayMethodRequest {
    double dChkTotal = 0;     // total due
    int iPrntIdx = -1;        // receipt printer index
    bool bFrmCR = true;
    double dSavings = 0;
    bool bEFTPOSOn = false;
    QString caption;          // form caption
    QString heading;          // SmthLabel2's caption
};

struct PayMethodResult {
    bool bSaveOk = false;     // the sale was stored
};

class TenderScreens {
public:
    virtual ~TenderScreens() = default;
    virtual TenderResult tender(const TenderRequest& request) = 0;
    // The payment-method screen reads and writes the open docket through
    // the session (float row, payment row, header).
    virtual PayMethodResult payMethod(const PayMethodRequest& request, CounterSession& session) = 0;
};

// Until the payment subsystem's screens exist: each answers with a message
// naming the screen and nothing is tendered.
class UnbuiltTenderScreens : public TenderScreens {
public:
    TenderResult tender(const TenderRequest& request) override;
    PayMethodResult payMethod(const PayMethodRequest& request, CounterSession& session) override;
};

} // namespace brindle::pos
