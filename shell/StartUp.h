#pragma once
// The one-time start-up of a lane, run on the main menu's first activation:
//
//   StartUp startUp(model, env);
//   if (startUp.FormActivate() == StartUp::Result::CloseProgram)
//       mainMenu.close();
//
// In order: a restore that stopped part way finished (SystemSave.h; the
// program closes when it cannot be); the company control and settings
// tables; the company form while the company is not set up; the
// administrator account on an empty password table; the start-up logon
// and the password expiry check when password access is on; the manager
// buttons by access level; the table structure upgrade; the number
// counters raised where a power cut left them behind the numbers their
// tables hold (data/catalogue/Counters.h); the lane's settings (touch
// payment, receipt width, receipt printer); the automatic backup program;
// the EFTPOS provider selected, connected and logged on; the window title.
//
// "Cash register" is disabled at the start and enabled once the EFTPOS step
// has settled: at once when EFTPOS is off, the link failed or the provider
// needs no logon answer, otherwise when the provider's poll handles the
// terminal's answer (or gives up).
//
// When the administrator account could not be created (its own messages
// say so) the start-up goes on as usual: the logon is still asked for when
// password access is on, so an unusable password table never opens the menu
// without one, and the company is still read, so the menu never hands an
// empty company number to a form.
#include "shell/MainMenuModel.h"
#include "shell/TableUpgrade.h"

#include <QString>

class QWidget;

namespace brindle::platform {
class Paths;
}

namespace brindle::shell {

class BackupProgram;

struct StartUpEnvironment {
    const platform::Paths& paths;
    UpgradeStatementRunner& upgradeRunner;
    BackupProgram& backup;
    QWidget* formOwner = nullptr;   // owner of the forms the start-up opens
};

// The texts of the start-up.
inline const QString kEftposNotActivated = QStringLiteral("EFTPOS integration not activated.");
inline const QString kConnectionNotPossible = QStringLiteral("Connection not possible.  Check connections.");
inline const QString kCompanyNotSetUpMessage = QStringLiteral(
    "You have not set up the company control.  Brindle Cash Register will now close.  Restart to set up.");
inline const QString kBrindleCaption = QStringLiteral("Brindle Cash Register V 7.6");
inline const QString kFerrowCaption = QStringLiteral("FerrowPOS Cash Register V 7.6.");

// The provider number of a settings EFTPROV name (exact), 0 when unknown.
int eftposProviderNumber(const QString& eftProv);

// The EFTPOS values of the settings row that the selection uses.
struct EftposSettings {
    int eftposOn = 0;    // EFTPOSON
    QString ocxLoc;      // OCXLOC
    QString eftProv;     // EFTPROV
    QString merchId;     // MERCHID
};

// The EFTPOS step (selection, link, outcome) of the start-up, which the
// menu also runs after a settings change.
void selectAndConnectEftpos(MainMenuModel& model, const EftposSettings& settings);

class StartUp {
public:
    enum class Result { AlreadyRun, Ready, CloseProgram };

    StartUp(MainMenuModel& model, StartUpEnvironment env);

    // Runs the start-up unless it has run or is running (an activation
    // while one of its forms is open).
    Result FormActivate();

    // What the start-up ended with (for the caller and the tests).
    bool adminAccountOk() const { return adminOk_; }

private:
    bool openTables();
    Result run();

    MainMenuModel& m_;
    StartUpEnvironment env_;
    bool adminOk_ = true;
    bool running_ = false;
};

} // namespace brindle::shell
