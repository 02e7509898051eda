#pragma once
// Pairing the lane with a cloud EFTPOS terminal: the request the settings
// form sends through the EFTPOS provider, and what each reply means.
//
//   PairingRequest r = pairingRequest(config, code, busName);
//   PairingResult p = pairingResult(provider.PairTerminal(r.address, r.body));
//
// The request is a PUT to the service's base address followed by
// "Pairing/" and the pairing code, with four form fields in this order:
// POSRegisterId (the lane's register identifier, brindle.ini), POSRegisterName
// "Main Register", POSBusinessName (the company's name) and POSVendorName
// "Varnok Ltd".  Each value is URL-encoded, and the pairing code is
// percent-encoded in the path, so a name holding "&" or "=" or a code
// holding "/" cannot change the request.
#include "payment/CloudEftpos.h"
#include "payment/EftposProvider.h"

#include <QByteArray>
#include <QString>

namespace brindle::shell {

struct PairingRequest {
    QString address;
    QByteArray body;
};

PairingRequest pairingRequest(const payment::CloudEftposConfig& config, const QString& pairingCode,
                              const QString& businessName);

enum class PairingOutcome {
    Paired,          // "result" is "success": save the settings row
    Refused,         // any other "result"
    Failed,          // the exchange failed, or the reply is no JSON object
    NothingToDo,     // an empty reply: nothing is shown or changed
};

struct PairingResult {
    PairingOutcome outcome = PairingOutcome::NothingToDo;
    QString message;   // what the form shows; empty for NothingToDo
};

inline const QString kNoPairingCode = QStringLiteral("Please enter the pairing code from the terminal");
inline const QString kPaired = QStringLiteral("POS and terminal are now paired.");
inline const QString kPairingRefused =
    QStringLiteral("Pairing failed. Check the code matches that displayed on the terminal.");

PairingResult pairingResult(const payment::PairingReply& reply);

} // namespace brindle::shell
