#pragma once
// Sets the stock hub's openers (stock/forms/HubScreens.h) of the purchasing
// screens built so far, "Stock config", "Stock take", "Supplier orders",
// "Replenish stock" and "Requisitions", to the real forms on the data
// folder, the order screen's "Find", "Print", "From sales" and "Email" to
// their screens, and the purchasing
// screens' look-ups (purchasing/PurchasingPickers.h) to the stock folder's
// pickers; the program calls it once at start-up (app/main.cpp) and removes
// them before it ends.
#include <QString>

namespace brindle::purchasing {

void installPurchasingScreens(const QString& dataFolder);
void removePurchasingScreens();

} // namespace brindle::purchasing
