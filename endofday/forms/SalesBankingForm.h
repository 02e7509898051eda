#pragma once
// The end-of-day banking window (TSalesBankingForm): the screen's labels,
// amount boxes and buttons bound to endofday/BankingScreen.h, which holds
// every rule.  It opens the cash calculator modally, previews the cash-up
// summary and the audit in their own (non-modal) preview windows, and opens
// the security log viewer.
//
//   runBankingScreen(1, settings.uses60mm(), mainMenu);   // the main menu's "End of day"
#include "endofday/BankingScreen.h"

#include <QDialog>
#include <QHash>

class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;

namespace brindle::endofday {

class TSalesBankingForm : public QDialog {
    Q_OBJECT
public:
    TSalesBankingForm(const QString& dataFolder, int iCoyCode, bool bUse60mm, QWidget* parent = nullptr);

    BankingScreen rules;

    // The control of that name (Label15, DrawerAmtEdit, BitBtn3 ...).
    QWidget* control(const QString& name) const { return controls_.value(name); }

public slots:
    void FormActivate();
    // Shows the rules' state on the widgets.
    void refresh();

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QLabel* addLabel(const char* name, const QString& text = {});
    QLineEdit* addEdit(const char* name);
    QPushButton* addButton(const char* name, const QString& caption, const QString& hint);
    // The windows the rules open; the lambdas reach the form's members only
    // when they run, so they may be made before those members are.
    BankingSeams seams();

    QString dataFolder_;
    QHash<QString, QWidget*> controls_;
    QHash<QString, QString*> texts_;   // label and box names -> the rules' texts
    QDateEdit* DateTimePicker1 = nullptr;
    QDateEdit* DateTimePicker3 = nullptr;
};

// Creates the banking screen over owner, shows it modally and frees it:
// the main menu's "End of day" (set as its opener in app/main.cpp).
void runBankingScreen(int iCoyCode, bool bUse60mm, QWidget* owner);

} // namespace brindle::endofday
