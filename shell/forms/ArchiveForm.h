#pragma once
// The system save TJXArchiveForm: the whole shop copied into a folder the
// user picks on one of the lane's drives (SystemSave.h), with the file at
// work and a progress bar while it copies, and the files that failed listed
// when it did not copy everything.  Opened from the utilities menu and, at
// shutdown, from the main menu, with no fields set.
//
// Its section JXArchiveForm of YWQCash.ini keeps the window placement and
// the last Drive and Folder (remembered only; the lists do not start there).
#include "shell/forms/CopyFolderForm.h"

namespace brindle::shell {

class TJXArchiveForm : public CopyFolderForm {
    Q_OBJECT
public:
    explicit TJXArchiveForm(QWidget* parent = nullptr);

    QString sSourceDir;   // the data folder, with a closing "/"
    QString sDriveStr;    // the chosen folder, "E:\Backup\"
    QString sDrive;       // its drive letter
    bool bCanCont = false;

public slots:
    void FormActivate();
    void DirectoryListBox1Change(const QString& windowsFolder);
    void BitBtn1Click();   // "Back up"

protected:
    void showEvent(QShowEvent* event) override;
    void done(int result) override;

private:
    QLabel* Label4;
    QLabel* Label2;
    QLabel* Label7;
    QLabel* Label6;
};

} // namespace brindle::shell
