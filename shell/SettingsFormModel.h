#pragma once
// The rules of the settings form, without widgets: what each control shows
// when the form loads, and what a save writes into the settings row of
// WZGlobal.dbf and the six company switches of JXCntrl.DBF.
//
//   SettingsFormModel m(paths(), iCoyCode, bFrmCR);
//   m.activate();                 // learns which optional controls are shown
//   SettingsFormValues v;         // what the controls hold
//   m.load(v);
//   v.vouchDisc = true;
//   SettingsSaveOutcome r = m.save(v);
//
// Load and save rules in brief (the column list is Settings.h's):
// - a switch is ticked when its column is 1 (AUTODEF, SECON, VOUCHDISC and
//   DISCBTNS when not 0; MARKUP when exactly 1.0) and saves 1 or 0;
// - hidden but still written: the multi-item switch in book-shop mode, the
//   loyalty choice, the charge-amounts box while order printing is off;
// - written only while shown: customer bookings (USEMAT1), the department,
//   the tables layout, and the three backup columns (only with the backup
//   program installed);
// - the display size and receipt-printing choices leave their column as
//   stored when nothing is chosen;
// - dependent values: SWTIMER 0 without cashier switching, SURAMOUNT 0
//   without the surcharge, printno 1 without order printing, BUDRIVE empty
//   and BUTIME "00:00:00" without automatic backup.
//
// A save writes the company switches and the settings row together: when
// the settings row cannot be written the switches are put back as they
// were, so the two never disagree.  Numbers are checked before anything is
// written, and a box that holds no number is named in the message.
// With no settings row for the company the save inserts one; should another
// lane have inserted it meanwhile, that row is edited instead of a second
// being added.
#include "shell/CompanyControl.h"
#include "shell/EftposSettingsPage.h"
#include "shell/Settings.h"

#include <QDate>
#include <QString>

#include <optional>

namespace brindle::platform {
class Paths;
}

namespace brindle::shell {

enum class Loyalty { None, Yes, No };

// What the settings form's controls hold (the EFTPOS page apart).
struct SettingsFormValues {
    // "Store wide settings"
    bool secOn = false;
    bool bookings = false;           // USEMAT1 of the company row
    bool clothing = false;
    bool linkDepts = false;          // LINKDEPTS of the company row
    bool checkoutScale = false;      // display only: set from USEMAT2 = 1 on activation
    Loyalty loyalty = Loyalty::None; // SPLITNO of the company row
    bool openDrawer = false;
    bool printAll = false;
    int printNo = 1;                 // the spinner, 1 to 3
    bool amtOnOrd = false;
    bool vouchDisc = false;
    bool cashOut = false;
    bool scanOn = false;
    bool discBtns = false;
    bool authReqd = false;
    bool keepItBtn = false;
    bool surcharge = false;
    QString surAmount = QStringLiteral("0.00");
    // "Lane settings"
    bool autoDef = false;
    bool markup = false;
    bool swStaff = false;
    QString swTimer = QStringLiteral("0");
    bool secondMonitor = false;      // PAYMENT of the company row
    bool hasOptions = false;
    bool imageOptn = false;
    QString floatAmt = QStringLiteral("0.00");   // a new shop's settings start with a float of 0
    QString dept;
    // "Printer settings"
    bool receipt80 = false;
    bool a4Receipt = false;
    bool useDispOrd = false;
    bool incPayDet = false;
    QString receiptPrn;
    QString reportPrn;
    QString kitchPrn;
    QString labelPrn;
    QString kitch2;
    QString kitch3;
    // "Customer facing"
    QString showSize;                // "8", "12", "15", or empty for no choice
    int promptRecp = -1;             // 0, 1, 2, or -1 for no choice
    bool disableDefaultMessage = false;  // USEDITBL1 of the company row, inverted
    bool blankServedBy = false;      // USEDITBL2 of the company row
    QString marquee1;
    QString marquee2;
    QString tableDiag;
    // "EFTPOS integration"
    EftposPage eftpos;
    // "Auto backup"
    bool buAuto = false;
    QString buDrive;
    QString buTime;
};

// What the activation learns: which optional controls the form shows.
struct SettingsFormFacts {
    bool bookingsShown = false;      // WZBooking.dbf is in the data folder
    bool multiItemShown = true;      // not book-shop mode (StkCntrl.DBF BOOKLIST = 1)
    bool departmentsShown = false;   // the company has departments
    bool tablesLayoutShown = false;  // bFrmHosp: VRDHosp.exe in the program folder
    bool autoBackup = false;         // bAutoBU: VRDBackup.exe in the program folder
    bool loyaltyShown = true;        // not opened from the cash register (bFrmCR)
    bool checkoutScale = false;      // the company row's USEMAT2 = 1
};

enum class SettingsSaveResult {
    Saved,
    CompanyFailed,    // the company switches could not be written; nothing was
    SettingsFailed,   // the settings row could not be written; the switches were put back
    BadNumber,        // a box holds no number; nothing was written
};

struct SettingsSaveOutcome {
    SettingsSaveResult result = SettingsSaveResult::Saved;
    QString message;   // empty when saved
    // A bad number: the box that holds it (its object name on the form) and
    // the caption of the tab it is on.
    QString box;
    QString tab;
};

inline const QString kCompanySaveFailed =
    QStringLiteral("Save failed.  Is someone else editing system settings/company control?");
inline const QString kSettingsSaveFailed =
    QStringLiteral("Could not save system settings.  Is someone else editing system settings/company control?");

// The department check run whenever the department code changes.
struct DepartmentCheck {
    QString status;                  // the status line under the code
    std::optional<bool> saveEnabled; // empty: "Save" is left as it is
};

class SettingsFormModel {
public:
    SettingsFormModel(const platform::Paths& paths, int coyCode, bool frmCR);

    // Learns the facts; reads the company row and StkCntrl.DBF.
    void activate();
    const SettingsFormFacts& facts() const { return facts_; }

    // Sets the values from the stored rows.  Without a settings row only the
    // company's switches are set and the rest is left as it stands.
    void load(SettingsFormValues& values);
    // The company has no settings row yet (as of the last load or save).
    bool adding() const { return adding_; }
    // The settings row as last loaded (off values when there is none).
    const PosSettings& storedRow() const { return stored_; }

    // "No store sale set up.", "There is a current store sale active." or
    // "Store sale has either expired or is yet to activate.".
    QString storeSaleStatus(const QDate& today) const;

    DepartmentCheck checkDepartment(const QString& code) const;

    // Writes the company switches and the settings row (the form's "Save",
    // after its EFTPOS check).
    SettingsSaveOutcome save(const SettingsFormValues& values);
    // Writes only the settings row (after a pairing).
    SettingsSaveOutcome saveSettingsRow(const SettingsFormValues& values);

    // How long a save waits for another lane's lock (the table layer's
    // default unless set).
    void setLockWait(int milliseconds) { lockWait_ = milliseconds; }

    // The float amount as the box shows it: whole amounts with at least two
    // digits ("05", "150"), others with their cents ("150.40").
    static QString floatText(double amount);

private:
    std::optional<SettingsSaveOutcome> checkNumbers(const SettingsFormValues& v) const;
    PosSettings rowFrom(const SettingsFormValues& v, const PosSettings& stored) const;
    QStringList columnsWritten() const;
    bool writeRow(const SettingsFormValues& v);
    CompanySettingsSwitches switchesFrom(const SettingsFormValues& v) const;

    const platform::Paths& paths_;
    int coyCode_;
    bool frmCR_;
    QString baseAddress_;
    SettingsFormFacts facts_;
    PosSettings stored_;
    bool adding_ = true;
    int lockWait_ = -1;
};

} // namespace brindle::shell
