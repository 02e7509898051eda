#include "shell/MainMenuModel.h"


namespace brindle::shell {

const std::array<MenuButtonInfo, kMenuButtonCount>& menuButtons()
{
    static const std::array<MenuButtonInfo, kMenuButtonCount> buttons = {{
        {MenuButton::CashRegister, "AdvSmoothButton1", "Cash register", false},
        {MenuButton::StockManagement, "SmthBtn6", "Stock Management", false},
        {MenuButton::SystemSettings, "SmthBtn2", "System settings", false},
        {MenuButton::SalesReports, "SmthBtn3", "Sales reports", false},
        {MenuButton::EftposBalances, "BitBtn10", "EFTPOS balances", false},
        {MenuButton::LogonToEftpos, "Button2", "Logon to EFTPOS", false},
        {MenuButton::SettlementCutover, "Button1", "Settlement cutover", false},
        {MenuButton::Shutdown, "SmthBtn5", "Shutdown Cash Register", true},
        {MenuButton::Utilities, "SmthBtn8", "Utilities (backup, restore, repair)", true},
        {MenuButton::EndOfDay, "SmthBtn7", "End of day", true},
        {MenuButton::CashierProfiles, "SmthBtn4", "Cashier profiles", true},
    }};
    return buttons;
}

const MenuButtonInfo& menuButtonInfo(MenuButton button)
{
    return menuButtons()[static_cast<size_t>(button)];
}

MainMenuModel::MainMenuModel(QString dataDir, payment::EftposProvider& provider)
    : dataDir_(std::move(dataDir)), provider_(provider)
{
    provider_.attach(*this);
}

MainMenuModel::~MainMenuModel() = default;

void MainMenuModel::openCompanyTable()
{
    if (!JXCntrlTable.isOpen()) {
        JXCntrlTable.open(dataDir_, QStringLiteral("JXCntrl"), data::OpenMode::Shared);
        JXCntrlTable.setOrder(QStringLiteral("COYCODE"));
        JXCntrlTable.first();
    }
}

void MainMenuModel::openSettingsTable()
{
    if (!WZGlobalTable.isOpen()) {
        WZGlobalTable.open(dataDir_, QStringLiteral("WZGlobal"), data::OpenMode::Shared);
        WZGlobalTable.first();
    }
}

void MainMenuModel::OpenTables()
{
    openCompanyTable();
    openSettingsTable();
}

void MainMenuModel::CloseAllTables()
{
    JXCntrlTable.close();
    WZGlobalTable.close();
}

QString MainMenuModel::companyName()
{
    openCompanyTable();
    JXCntrlTable.refresh();
    JXCntrlTable.first();
    if (JXCntrlTable.eof())
        return {};
    return JXCntrlTable.field(QStringLiteral("BUSNAME")).asString();
}

void MainMenuModel::setButton(MenuButton b, bool visible, bool enabled)
{
    ButtonState& s = buttons_[static_cast<size_t>(b)];
    if (s.visible == visible && s.enabled == enabled)
        return;
    s.visible = visible;
    s.enabled = enabled;
    changed();
}

void MainMenuModel::setButtonEnabled(MenuButton b, bool enabled)
{
    setButton(b, button(b).visible, enabled);
}

void MainMenuModel::setButtonVisible(MenuButton b, bool visible)
{
    setButton(b, visible, button(b).enabled);
}

void MainMenuModel::setButtonCaption(MenuButton b, const QString& caption)
{
    buttons_[static_cast<size_t>(b)].caption = caption;
    changed();
}

QString MainMenuModel::buttonCaption(MenuButton b) const
{
    const QString& set = buttons_[static_cast<size_t>(b)].caption;
    return set.isEmpty() ? QString::fromUtf8(menuButtonInfo(b).caption) : set;
}

namespace {
MenuButton menuButtonOf(payment::EftposHost::Button button)
{
    switch (button) {
    case payment::EftposHost::Button::Balances: return MenuButton::EftposBalances;
    case payment::EftposHost::Button::Cutover: return MenuButton::SettlementCutover;
    case payment::EftposHost::Button::Logon: break;
    }
    return MenuButton::LogonToEftpos;
}
} // namespace

void MainMenuModel::setEftposButton(Button button, bool visible, bool enabled)
{
    setButton(menuButtonOf(button), visible, enabled);
}

void MainMenuModel::setEftposCaption(Button button, const QString& caption)
{
    setButtonCaption(menuButtonOf(button), caption);
}

void MainMenuModel::setStatusText(const QString& text)
{
    status_ = text;
    changed();
}

void MainMenuModel::setCaption(const QString& caption)
{
    caption_ = caption;
    changed();
}

void MainMenuModel::setBlackPanelText(bool black)
{
    blackText_ = black;
    changed();
}

void MainMenuModel::setBackgroundPicture(const QString& path)
{
    background_ = path;
    changed();
}

void MainMenuModel::setIconFile(const QString& path)
{
    icon_ = path;
    changed();
}

void MainMenuModel::changed()
{
    if (onChanged)
        onChanged();
}

} // namespace brindle::shell
