#pragma once
// The restore TRestoreArchiveForm: the shop's files copied back from a
// folder the user picks (normally one the system save wrote) into the data
// folder (SystemSave.h).  "Restore" needs a chosen folder, asks for the
// insert-disk answer for each file the data folder has but the chosen
// folder lacks, then for confirmation, and refuses while another lane has
// a table open.  Nothing is changed unless every file copied.
#include "shell/DriveFolders.h"

#include <QDialog>

class QLabel;
class QListWidget;
class QProgressBar;
class QPushButton;

namespace brindle::shell {

class DriveFolderPicker;

class TRestoreArchiveForm : public QDialog {
    Q_OBJECT
public:
    explicit TRestoreArchiveForm(QWidget* parent = nullptr);

    QString sDBDirectory;   // the data folder, with a closing "/"
    QString sSourceDrive;   // the chosen folder, "E:\Backup\"; empty until chosen
    bool bCanCont = false;

    DriveFolderPicker* picker() const { return picker_; }

public slots:
    void FormActivate();
    void DirectoryListBox1Change(const QString& windowsFolder);
    void BitBtn1Click();   // "Restore"

protected:
    void showEvent(QShowEvent* event) override;

private:
    DriveFolders drives_;
    QString realFolder_;
    DriveFolderPicker* picker_;
    QLabel* Label2;
    QLabel* Label4;
    QLabel* Label5;
    QProgressBar* ProgressBar1;
    QListWidget* FileList;
    QPushButton* BitBtn1;
    QPushButton* BitBtn2;
};

} // namespace brindle::shell
