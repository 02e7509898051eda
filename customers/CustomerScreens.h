#pragma once
// How other screens reach the customer screens, and how the customer
// screens reach the job cards.
//
// The customer list as a picker (the coupon-sales report dialog's customer
// look-up, the job sheet dialog):
//
//   if (auto code = customers::pickCustomer(iCoyCode, this))
//       CustCodeEdit->setText(*code);
//
// pickCustomer runs the opener the program set when it started
// (app/main.cpp sets it to the list form TClientListForm with its "Select"
// button shown); a screen in a folder below customers/ calls it through
// this header alone, which needs nothing but Qt Core.  Without an opener
// (or when the list was left without "Select") it returns nothing.
//
// The maintenance screen's jobs button calls openJobCards(), which runs the
// job card screen installCustomerScreens() set; without it openJobCards()
// returns false and the screen says the job cards are not available.
#include <QString>

#include <functional>
#include <optional>

class QWidget;

namespace brindle::customers {

// Shows the company's customer list modally over owner as a picker; the
// chosen code (which may be empty: "Select" on an empty list), or nothing.
using CustomerPicker = std::function<std::optional<QString>(int iCoyCode, QWidget* owner)>;
void setCustomerPicker(CustomerPicker picker);
std::optional<QString> pickCustomer(int iCoyCode, QWidget* owner);

// The job card screen for one customer (bFromClient true).
using JobCardOpener = std::function<void(int iCoyCode, const QString& sCliCode, bool bCustClosed, QWidget* owner)>;
void setJobCardOpener(JobCardOpener opener);
// Runs the opener; false when none is set.
bool openJobCards(int iCoyCode, const QString& sCliCode, bool bCustClosed, QWidget* owner);

} // namespace brindle::customers
