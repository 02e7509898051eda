#pragma once
// The payables screens other screens open, one call each, so a screen
// needs only this header and not the form it opens.
//
//   std::optional<QString> code = pickLedgerAccount(dataFolder, 1, true, this);   // TAcctsListForm
//   showSupplierCharges(dataFolder, 1, "ACME", {}, this);                        // TSuppChargesForm
//   showPayablesReports(dataFolder, 1, this);                                    // TSuppRptDiaForm
//
// Each shows its form modally through platform::dialogs().runModal, so a
// test scripts it like any other form.
#include <QString>

#include <optional>

class QWidget;

namespace brindle::payables {

// The ledger account picker ("View/Select Ledger Accounts") for the
// company, "Select" enabled or not; the chosen ACCTCODE, or nothing when the
// picker was closed without choosing.
std::optional<QString> pickLedgerAccount(const QString& dataFolder, int coyCode, bool selectEnabled,
                                         QWidget* owner);

// The supplier charges screen for the company's supplier (empty: the
// company's first), showing the invoice of that number first when given.
void showSupplierCharges(const QString& dataFolder, int coyCode, const QString& suppCode,
                         const QString& invoiceNo, QWidget* owner);

// The payables report selection dialog for the company.
void showPayablesReports(const QString& dataFolder, int coyCode, QWidget* owner);

} // namespace brindle::payables
