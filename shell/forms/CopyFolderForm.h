#pragma once
// What the system save and the restore screens share: the drive and folder
// lists, a column of labels, the progress bar, the status label Label5, the
// list of files that failed, the action button BitBtn1 ("Back up" or
// "Restore", disabled until a usable folder is chosen) and "Cancel"
// (BitBtn2); and the run of a copy with the controls disabled, the wait
// cursor and the file at work shown.
#include "shell/DriveFolders.h"
#include "shell/SystemSave.h"

#include <QDialog>

#include <functional>

class QLabel;
class QListWidget;
class QProgressBar;
class QPushButton;
class QVBoxLayout;

namespace brindle::shell {

class DriveFolderPicker;

class CopyFolderForm : public QDialog {
    Q_OBJECT
public:
    DriveFolderPicker* picker() const { return picker_; }

protected:
    CopyFolderForm(const QString& driveCaption, const QString& folderCaption, const QString& action,
                   QWidget* parent);

    // A label added below the lists, in order.
    QLabel* addLabel(const char* name);
    // Runs the copy: progress shows filePrefix and the file in fileLabel.
    CopyReport runCopy(QLabel* fileLabel, const QString& filePrefix,
                       const std::function<CopyReport(const CopyProgress&)>& copy);

    DriveFolders drives_;
    QString realFolder_;   // the chosen folder on this machine
    DriveFolderPicker* picker_;
    QLabel* Label5;
    QProgressBar* ProgressBar1;
    QListWidget* FileList;
    QPushButton* BitBtn1;
    QPushButton* BitBtn2;

private:
    QVBoxLayout* labels_;
};

} // namespace brindle::shell
