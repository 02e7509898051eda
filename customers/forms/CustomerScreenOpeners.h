#pragma once
// Sets the customer screens' openers (customers/CustomerScreens.h) to the
// real forms; the program calls it once at start-up (app/main.cpp).
namespace brindle::customers {

// pickCustomer() then shows TClientListForm with "Select" visible, and the
// maintenance screen's jobs button the job card screen TVUXJobsForm.
void installCustomerScreens();
void removeCustomerScreens();

} // namespace brindle::customers
