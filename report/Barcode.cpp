#include "report/Barcode.h"

#include <zint.h>

#include <algorithm>
#include <memory>

namespace brindle::report {

Ean13Symbol encodeEan13(const QString& digits)
{
    Ean13Symbol result;
    const QString code = digits.trimmed();
    if (code.size() < 12 || code.size() > 13 ||
        !std::all_of(code.begin(), code.end(), [](QChar c) { return c >= u'0' && c <= u'9'; })) {
        result.error = QStringLiteral("An EAN-13 code is 12 or 13 digits.");
        return result;
    }
    std::unique_ptr<zint_symbol, void (*)(zint_symbol*)> symbol(ZBarcode_Create(), ZBarcode_Delete);
    if (!symbol) {
        result.error = QStringLiteral("The bar-code encoder is not available.");
        return result;
    }
    symbol->symbology = BARCODE_EANX;
    symbol->show_hrt = 0;
    const QByteArray data = code.toLatin1();
    const int status = ZBarcode_Encode(symbol.get(), reinterpret_cast<const unsigned char*>(data.constData()),
                                       int(data.size()));
    if (status >= ZINT_ERROR) {
        result.error = QString::fromLatin1(symbol->errtxt);
        return result;
    }
    if (ZBarcode_Buffer_Vector(symbol.get(), 0) >= ZINT_ERROR || !symbol->vector) {
        result.error = QString::fromLatin1(symbol->errtxt);
        return result;
    }
    double left = 1e9, right = -1e9;
    for (auto* r = symbol->vector->rectangles; r; r = r->next) {
        left = std::min<double>(left, r->x);
        right = std::max<double>(right, r->x + r->width);
    }
    // an EAN-13 symbol is 95 modules from its first bar to its last
    const double module = (right - left) / 95.0;
    for (auto* r = symbol->vector->rectangles; r; r = r->next)
        result.bars.push_back({(r->x - left) / module, r->width / module});
    std::sort(result.bars.begin(), result.bars.end(),
              [](const Ean13Symbol::Bar& a, const Ean13Symbol::Bar& b) { return a.x < b.x; });
    result.widthModules = (right - left) / module;
    // the human-readable text of the symbol (13 digits for EAN-13)
    result.encoded = QString::fromLatin1(reinterpret_cast<const char*>(symbol->text));
    result.ok = !result.bars.empty();
    return result;
}

}  // namespace brindle::report
