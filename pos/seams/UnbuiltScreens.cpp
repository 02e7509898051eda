// The stand-ins for the screens of subsystems not yet part of the program.
#include "platform/Dialogs.h"
#include "pos/seams/SaleDocuments.h"
#include "pos/seams/StockScreens.h"
#include "pos/seams/TenderScreens.h"

namespace brindle::pos {

namespace {

// The name becomes the start of the sentence, so callers pass a capitalised subject without a full
// stop: "The receipt" gives "The receipt is not part of this version...".
void notBuilt(const QString& screen)
{
    platform::dialogs().information(screen + QStringLiteral(" is not part of this version of Brindle Cash Register yet."));
}

} // namespace

TenderResult UnbuiltTenderScreens::tender(const TenderRequest&)
{
    notBuilt(QStringLiteral("The tender screen"));
    // The defaults stand: bAccept and bTranOk false and the amounts 0, so the caller reads a
    // tender that was not accepted. Neither approved nor reversing is called.
    return {};
}

PayMethodResult UnbuiltTenderScreens::payMethod(const PayMethodRequest&, CounterSession&)
{
    notBuilt(QStringLiteral("The payment-method screen"));
    // bSaveOk stays false, so the sale counts as not stored; the session is not touched.
    return {};
}

void UnbuiltSaleDocuments::printReceipt(const ReceiptRequest&)
{
    notBuilt(QStringLiteral("The receipt"));
}

void UnbuiltSaleDocuments::printOrderDocket(const OrderDocketRequest&)
{
    notBuilt(QStringLiteral("The order docket"));
}

bool UnbuiltSaleDocuments::showPackageList(const PackageListRequest&)
{
    notBuilt(QStringLiteral("The package list"));
    // The caller must take this as a package that was not confirmed.
    return false;
}

void UnbuiltStockScreens::openStockHub(const StockHubRequest&)
{
    notBuilt(QStringLiteral("Stock management"));
}

void UnbuiltStockScreens::openStockControl(int)
{
    notBuilt(QStringLiteral("The stock line and group maintenance"));
}

std::optional<QString> UnbuiltStockScreens::pickStockLine(int)
{
    notBuilt(QStringLiteral("The stock-line list"));
    // nullopt means no choice was made, which differs from a chosen code that is empty.
    return std::nullopt;
}

void UnbuiltStockScreens::showItemImage(const ItemImageRequest&)
{
    notBuilt(QStringLiteral("The item picture viewer"));
}

} // namespace brindle::pos
