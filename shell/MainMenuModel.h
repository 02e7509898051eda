#pragma once
// The state of the main menu without its widgets: the fields the start-up
// writes and the menu handlers read, the two tables the menu keeps open,
// which buttons are shown and enabled, the status panel text and the window
// caption.  TWZMainForm shows it; the start-up (StartUp.h) and the tests
// work on it directly.
#include "data/Table.h"
#include "payment/EftposProvider.h"

#include <QString>

#include <array>
#include <functional>

namespace brindle::shell {

// The buttons of the main menu, in the order they stand: left column, then
// right column.
enum class MenuButton {
    CashRegister,       // AdvSmoothButton1 "Cash register"
    StockManagement,    // SmthBtn6 "Stock Management"
    SystemSettings,     // SmthBtn2 "System settings"
    SalesReports,       // SmthBtn3 "Sales reports"
    EftposBalances,     // BitBtn10 "EFTPOS balances"
    LogonToEftpos,      // Button2 "Logon to EFTPOS"
    SettlementCutover,  // Button1 "Settlement cutover"
    Shutdown,           // SmthBtn5 "Shutdown Cash Register"
    Utilities,          // SmthBtn8 "Utilities (backup, restore, repair)"
    EndOfDay,           // SmthBtn7 "End of day"
    CashierProfiles,    // SmthBtn4 "Cashier profiles"
};
inline constexpr int kMenuButtonCount = 11;

struct MenuButtonInfo {
    MenuButton button;
    const char* objectName;
    const char* caption;
    bool rightColumn;
};
// Every button, in the order above.
const std::array<MenuButtonInfo, kMenuButtonCount>& menuButtons();
const MenuButtonInfo& menuButtonInfo(MenuButton button);

struct ButtonState {
    bool visible = true;
    bool enabled = true;
    QString caption;   // empty: the button's own caption
};

// The main menu's fields (EFTPOS ones from EftposState) and its state.
class MainMenuModel : public payment::EftposState, public payment::EftposHost {
public:
    MainMenuModel(QString dataDir, payment::EftposProvider& provider);
    ~MainMenuModel() override;

    int AccessLevel = 0;        // of the cashier who logged on at start-up; 1 = manager
    QString sActCoy;            // the company number as decimal text
    QString sCoyNameString;     // BUSNAME of the company row
    bool bTablesOpen = false;   // start-up has run
    bool bUse60mm = false;      // the lane prints 60 mm receipts

    // The company number every form receives.
    int iCoyCode() const { return sActCoy.toInt(); }

    const QString& dataDir() const { return dataDir_; }
    payment::EftposProvider& provider() { return provider_; }

    // The company control and settings tables the menu keeps open.
    data::Table JXCntrlTable;
    data::Table WZGlobalTable;
    // Opens both (each only when closed); throws data::DataError.
    void OpenTables();
    void openCompanyTable();
    void openSettingsTable();
    void CloseAllTables();
    // BUSNAME of the first company row, opening the company table when it is
    // closed; empty when there is no row.
    QString companyName();

    ButtonState button(MenuButton b) const { return buttons_[static_cast<size_t>(b)]; }
    void setButton(MenuButton b, bool visible, bool enabled);
    void setButtonEnabled(MenuButton b, bool enabled);
    void setButtonVisible(MenuButton b, bool visible);
    void setButtonCaption(MenuButton b, const QString& caption);
    // The caption shown: the one set, else the button's own.
    QString buttonCaption(MenuButton b) const;

    const QString& statusText() const { return status_; }
    const QString& caption() const { return caption_; }
    void setCaption(const QString& caption);
    // The title and status panels' text turns black (the FerrowPOS edition).
    bool blackPanelText() const { return blackText_; }
    void setBlackPanelText(bool black);
    // The picture behind the buttons; empty for none.
    const QString& backgroundPicture() const { return background_; }
    void setBackgroundPicture(const QString& path);
    const QString& iconFile() const { return icon_; }
    void setIconFile(const QString& path);

    // Called after every change of the visible state.
    std::function<void()> onChanged;

    // EftposHost
    payment::EftposState& eftposState() override { return *this; }
    void setStatusText(const QString& text) override;
    void enableCashRegister() override { setButtonEnabled(MenuButton::CashRegister, true); }
    QString businessName() override { return companyName(); }
    void setEftposButton(Button button, bool visible, bool enabled) override;
    void setEftposCaption(Button button, const QString& caption) override;
    QString currentStatusText() const override { return status_; }

private:
    void changed();

    QString dataDir_;
    payment::EftposProvider& provider_;
    std::array<ButtonState, kMenuButtonCount> buttons_{};
    QString status_;
    QString caption_;
    bool blackText_ = false;
    QString background_;
    QString icon_;
};

} // namespace brindle::shell
