// EAN-13 symbols through libzint, as bar positions that layout scales into
// an item's box.
#pragma once

#include <QString>
#include <vector>

namespace brindle::report {

struct Ean13Symbol {
    bool ok = false;
    QString error;         // why the code could not be encoded
    QString encoded;       // the full number under the bars, check digit included
    double widthModules = 0;
    struct Bar {
        double x;          // left edge, in modules from the symbol's left edge
        double width;      // in modules
    };
    std::vector<Bar> bars;
};

// Encodes the stored digits as they are: 13 digits must carry a valid check
// digit; 12 digits get theirs from the encoder.  Anything else fails.
Ean13Symbol encodeEan13(const QString& digits);

}  // namespace brindle::report
