#pragma once
// The main menu TWZMainForm: a full-screen window of large touch buttons,
// a title panel across the top and a status panel across the bottom on
// which the EFTPOS link reports.  The one-time start-up runs on its first
// activation (StartUp.h); every button opens its screen modally and waits.
//
// Access: "Stock Management", "System settings" and "Cashier profiles" need
// level 1 and otherwise do nothing (the last two are hidden below level 1);
// "End of day" and "Utilities (backup, restore, repair)" need level 1 and
// otherwise beep and say why; the others are open to everyone.
//
// Every handler stops the EFTPOS poll before it opens its screen; "Cash
// register", "System settings" and "Shutdown Cash Register" also drop the
// EFTPOS link, which only a settings change re-establishes.
//
// Screens that are not part of this program yet answer with a message
// naming the screen.
#include "shell/MainMenuModel.h"
#include "shell/StartUp.h"

#include <QWidget>

#include <array>

class QLabel;
class QPushButton;

namespace brindle::shell {

class TWZMainForm : public QWidget, public MainMenuModel {
    Q_OBJECT
public:
    TWZMainForm(const platform::Paths& paths, payment::EftposProvider& provider,
                UpgradeStatementRunner& upgradeRunner, BackupProgram& backup,
                QWidget* parent = nullptr);
    ~TWZMainForm() override;

    QPushButton* menuButton(MenuButton b) const { return buttons_[static_cast<size_t>(b)]; }
    QLabel* titlePanel() const { return Panel1; }
    QLabel* statusPanel() const { return Panel2; }
    StartUp& startUp() { return startUp_; }

    // The text of the message a button shows while its screen is not built.
    static QString notBuiltMessage(const QString& screen);

    // Re-reads the EFTPOS settings and connects and logs on again (after a
    // settings change).
    void CheckNewConnection();

public slots:
    void FormShow();
    void FormActivate();
    void AdvSmoothButton1Click();   // "Cash register"
    void SmthBtn6Click();           // "Stock Management"
    void SmthBtn2Click();           // "System settings"
    void SmthBtn3Click();           // "Sales reports"
    void BitBtn10Click();           // "EFTPOS balances"
    void Button2Click();            // "Logon to EFTPOS"
    void Button1Click();            // "Settlement cutover"
    void SmthBtn5Click();           // "Shutdown Cash Register"
    void SmthBtn8Click();           // "Utilities (backup, restore, repair)"
    void SmthBtn7Click();           // "End of day"
    void SmthBtn4Click();           // "Cashier profiles"

public:
    // Writes the window placement; always allows the close.
    bool FormCloseQuery();
    // Closes the backup program or, after a completed start-up, offers a
    // system save; then closes the tables and stops the poll.
    void FormClose();

protected:
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void refresh();
    void clearExchangeFilesIfNzEftpos();
    void dropEftposLink();
    // The serial terminal's port, opened when closed; false (said on the
    // status panel) when it cannot be.
    bool openSerialPort();
    void openScreen(const QString& screen);

    const platform::Paths& paths_;
    BackupProgram& backup_;
    StartUp startUp_;
    bool shown_ = false;
    bool closed_ = false;

    QLabel* Image1;
    QLabel* Panel1;
    QLabel* Panel2;
    std::array<QPushButton*, kMenuButtonCount> buttons_{};
};

} // namespace brindle::shell
