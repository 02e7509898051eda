#pragma once
// The utilities menu TJXToolsForm, opened from the main menu's "Utilities
// (backup, restore, repair)" for managers after the main menu has let go of
// its tables: the system save, the restore, the index rebuild and the
// optimise run, each created, shown modally and freed by its button.
#include <QDialog>

class QPushButton;

namespace brindle::shell {

class TJXToolsForm : public QDialog {
    Q_OBJECT
public:
    explicit TJXToolsForm(QWidget* parent = nullptr);

    int iCoyCode = 0;   // set by the main menu; not used further

public slots:
    void BitBtn1Click();   // "Backup database"
    void BitBtn2Click();   // "Recover system"
    void BitBtn3Click();   // "Repair database"
    void BitBtn4Click();   // "Optimise system"

private:
    QPushButton* BitBtn1;
    QPushButton* BitBtn2;
    QPushButton* BitBtn3;
    QPushButton* BitBtn4;
    QPushButton* BitBtn5;
};

} // namespace brindle::shell
