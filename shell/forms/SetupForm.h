#pragma once
// The set-up menu TJXSetupForm: the manager's door to the lane's set-up
// screens, opened by the main menu's "System settings".  It writes no table;
// it reports through bModified whether the settings form saved or paired,
// so the main menu knows to make the EFTPOS link again.
//
// "Stock line buttons" shows only while HospBtn.dbf is in the data folder
// and "Multi-item discounts" only while WZBuckPr.dbf is; both are checked
// again whenever the menu comes back from a screen.  Screens of folders
// that build on the shell are opened through SetupScreenOpeners.h; screens
// that are not part of this program yet answer with the main menu's "not
// part of this version yet" message.
#include <QDialog>

class QPushButton;

namespace brindle::payment {
class EftposProvider;
}

namespace brindle::shell {

class TJXSetupForm : public QDialog {
    Q_OBJECT
public:
    explicit TJXSetupForm(QWidget* parent = nullptr);

    int iCoyCode = 0;
    bool bModified = false;
    // Handed to the settings form for the terminal pairing.
    payment::EftposProvider* provider = nullptr;

public slots:
    void FormActivate();
    void SmthBtn1Click();   // "Company control"
    void SmthBtn5Click();   // "Stock line buttons"
    void SmthBtn9Click();   // "Multi-item discounts"
    void SmthBtn3Click();   // "POS settings"
    void SmthBtn4Click();   // "Receipt layouts"
    void SmthBtn8Click();   // "Housekeeping"
    void SmthBtn7Click();   // "Back"
    void BitBtn11Click();   // help

protected:
    void showEvent(QShowEvent* event) override;

private:
    QPushButton* SmthBtn1;
    QPushButton* SmthBtn5;
    QPushButton* SmthBtn9;
    QPushButton* SmthBtn3;
    QPushButton* SmthBtn4;
    QPushButton* SmthBtn8;
    QPushButton* SmthBtn7;
    QPushButton* BitBtn11;
};

} // namespace brindle::shell
