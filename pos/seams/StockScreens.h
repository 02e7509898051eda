#pragma once
// The screens of the stock subsystem that the counter and its set-up open:
// the stock hub (TMaterialsForm), the stock line and group maintenance
// (TStockControlForm), the stock-line list (TStockLineForm) and the item
// picture viewer (TItemImageForm).  Tests install a recording fake.
#include "stock/ItemPicture.h"
#include "stock/StockContext.h"

#include <QString>

#include <optional>

namespace brindle::pos {

// TMaterialsForm's public fields.
using stock::StockHubRequest;

// TItemImageForm's public fields.
using stock::ItemImageRequest;

class StockScreens {
public:
    virtual ~StockScreens() = default;
    virtual void openStockHub(const StockHubRequest& request) = 0;
    virtual void openStockControl(int iCoyCode) = 0;
    // The chosen stock line code (sCodeHolder), nullopt when none was chosen.
    virtual std::optional<QString> pickStockLine(int iCoyCode) = 0;
    virtual void showItemImage(const ItemImageRequest& request) = 0;
};

// The stand-ins for screens not built yet: each answers with a message
// naming the screen; nothing is chosen.  The program replaces them with the
// stock screens it has (app/main.cpp).
class UnbuiltStockScreens : public StockScreens {
public:
    void openStockHub(const StockHubRequest& request) override;
    void openStockControl(int iCoyCode) override;
    std::optional<QString> pickStockLine(int iCoyCode) override;
    void showItemImage(const ItemImageRequest& request) override;
};

} // namespace brindle::pos
