#pragma once
// The restore TRestoreArchiveForm: the shop's files copied back from a
// folder the user picks (normally one the system save wrote) into the data
// folder (SystemSave.h).  "Restore" needs a chosen folder, asks the
// insert-disk question for each file the data folder has but the chosen
// folder lacks, then for confirmation, and refuses while another lane has
// a table open.  Nothing is changed unless every file copied.
#include "shell/forms/CopyFolderForm.h"

namespace brindle::shell {

class TRestoreArchiveForm : public CopyFolderForm {
    Q_OBJECT
public:
    explicit TRestoreArchiveForm(QWidget* parent = nullptr);

    QString sDBDirectory;   // the data folder, with a closing "/"
    QString sSourceDrive;   // the chosen folder, "E:\Backup\"; empty until chosen
    bool bCanCont = false;

public slots:
    void FormActivate();
    void DirectoryListBox1Change(const QString& windowsFolder);
    void BitBtn1Click();   // "Restore"

protected:
    void showEvent(QShowEvent* event) override;

private:
    QLabel* Label2;
    QLabel* Label4;
};

} // namespace brindle::shell
