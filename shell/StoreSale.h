#pragma once
// The store-wide sale set-up: a percentage off every counter price between
// two days (both included), kept in the company's settings row of
// WZGlobal.dbf (STORESALE, SALESTART, SALESTOP, SALEPERC, SALEDESC).  The
// settings form's "Activate store sales" opens the dialog over these rules.
//
//   StoreSaleSettings sale(dataFolder, iCoyCode);
//   StoreSaleValues v = StoreSaleSettings::activation(model.storedRow(), today);
//   v.percent = "12.5";
//   StoreSaleOutcome r = sale.accept(v);   // r.messages: shown in turn, each after a beep
//
// "Accept" refuses a start later than the stop, an empty or non-numeric
// percent, and a percent outside above 0 to 100 (a negative or larger one
// would raise prices or make them negative in every lane); every refusal is
// followed by the "Could not save sales settings." message and nothing is
// written.  A save edits the row under its lock and writes only these five
// columns, so the rest of the row stays as the settings form or another
// lane left it.  A company without a settings row gets one added (edited
// instead when another lane added it meanwhile).  When the row cannot be
// locked or written the edit is cancelled and the outcome says so.
#include <QDate>
#include <QString>
#include <QStringList>

namespace brindle::shell {

struct PosSettings;

// What the dialog's controls hold.
struct StoreSaleValues {
    bool on = false;          // "Check to activate sale between the selected dates"
    QDate start;              // "Sale starts :"
    QDate stop;               // "Sale stops :"
    QString percent;          // "Percent sale discount :" as typed
    QString description;      // "Describe the sale"
};

enum class StoreSaleResult {
    Saved,
    DatesOutOfOrder,
    NoPercent,          // empty or 0
    NotANumber,
    PercentOutOfRange,  // negative or above 100
    SaveFailed,         // the row could not be locked or written
};

struct StoreSaleOutcome {
    StoreSaleResult result = StoreSaleResult::Saved;
    QStringList messages;   // empty when saved
};

inline const QString kStoreSaleDatesOutOfOrder =
    QStringLiteral("Sale start date must be earlier than, or same day as, stop date.");
inline const QString kStoreSaleNeedsPercent = QStringLiteral("Please enter a percentage into the Sales Discount field.");
inline const QString kStoreSalePercentRange =
    QStringLiteral("The sale discount must be more than 0 and no more than 100 percent.");
inline const QString kStoreSaleSaveFailed =
    QStringLiteral("Could not save sales settings.  Check no one else is using Cash Register settings.");

class StoreSaleSettings {
public:
    StoreSaleSettings(const QString& dataFolder, int coyCode);

    // The controls on opening: the stored days, or today and today + 7 when
    // a day is empty; the percent as "0.00".
    static StoreSaleValues activation(const PosSettings& row, const QDate& today);

    // The checks of "Accept", then the save.
    StoreSaleOutcome accept(const StoreSaleValues& values);

    // How long a save waits for another lane's lock (the table layer's
    // default unless set).
    void setLockWait(int milliseconds) { lockWait_ = milliseconds; }

private:
    bool write(const StoreSaleValues& values, double percent);

    QString dataFolder_;
    int coyCode_;
    int lockWait_ = -1;
};

} // namespace brindle::shell
