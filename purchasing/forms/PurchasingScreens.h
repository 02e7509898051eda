#pragma once
// Sets the stock hub's openers (stock/forms/HubScreens.h) of the purchasing
// screens built so far, "Stock config", "Stock take" and "Supplier
// orders", to the real forms on the data folder, and the purchasing
// screens' look-ups (purchasing/PurchasingPickers.h) to the stock folder's
// pickers; the program calls it once at start-up (app/main.cpp) and removes
// them before it ends.
#include <QString>

namespace brindle::purchasing {

void installPurchasingScreens(const QString& dataFolder);
void removePurchasingScreens();

} // namespace brindle::purchasing
