#pragma once
// The lane's configuration of the cloud EFTPOS service (SmartConnect), from
// section [SmartConnect] of brindle.ini in the program folder:
//
//   [SmartConnect]
//   BaseAddress=https://api.smart-connect.cloud/POS/   ; the service's point-of-sale address
//   RegisterId=60718-kq2475-816wxm                     ; this lane's register identifier
//   CAFile=                                             ; an extra CA certificate file (PEM)
//
// Every key is optional; a missing or empty key gives the default below.
// The base address always ends in "/" once read, so "Pairing/" and the
// other paths can be appended to it.
#include <QString>

namespace brindle::platform {
class Paths;
}

namespace brindle::payment {

inline const QString kDefaultCloudBaseAddress = QStringLiteral("https://api.smart-connect.cloud/POS/");
inline const QString kDefaultRegisterId = QStringLiteral("60718-kq2475-816wxm");

struct CloudEftposConfig {
    QString baseAddress = kDefaultCloudBaseAddress;
    QString registerId = kDefaultRegisterId;
    QString caFile;   // empty: the system's certificate store only

    static CloudEftposConfig read(const platform::Paths& paths);
};

} // namespace brindle::payment
