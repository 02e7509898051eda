#pragma once
// The check that an entry may be posted (CheckEntries), run by the posting
// of every entry except a void.  Each refusal is a warning with one OK
// button after a beep (two before the pay-out warning).
//
//   EntryCheckInput in{...};
//   if (!CheckEntries(in)) return;   // nothing is posted
#include <QString>

namespace brindle::pos {

namespace EntryCheckText {
inline const QString PayOutExists = QStringLiteral(
    "A pay out already exists. No more items can be added. Click 'Other tenders' to complete or 'Void'!");
inline const QString ValidCode = QStringLiteral("Must enter a valid item code!");
inline const QString EnterAmount = QStringLiteral("Please enter an amount greater than zero.");
inline const QString AmountAboveZero = QStringLiteral("Amount must be greater than zero");
inline const QString EnterQuantity = QStringLiteral("Please enter a quantity greater than zero!");
inline const QString SelectLayby = QStringLiteral("Please select a lay by for payment!");
} // namespace EntryCheckText

// What the check reads of the sale screen.
struct EntryCheckInput {
    bool amountEntry = false;     // bCashOut or bPayment
    bool laybyPayment = false;    // bIsLayby
    QString currentLineCode;      // MATCODE of the docket's current line
    bool validCode = false;       // bValidCode
    QString amountText;           // CashEdit
    QString quantityText;         // NoUnitsEdit
    double charge = 0;            // dCharge
};

// True when the entry may be posted; otherwise the warning was shown.
bool CheckEntries(const EntryCheckInput& in);

} // namespace brindle::pos
