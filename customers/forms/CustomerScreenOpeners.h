#pragma once
// Sets the customer screens' openers (customers/CustomerScreens.h) to the
// real forms; the program calls it once at start-up (app/main.cpp).
namespace brindle::customers {

// pickCustomer() then shows TClientListForm with "Select" visible.
void installCustomerScreens();
void removeCustomerScreens();

} // namespace brindle::customers
