#pragma once
// The drive list and folder list of the system save and the restore: the
// drives of the drive rule (DriveFolders.h) in DriveComboBox1 and, in
// DirectoryListBox1, the folder shown and its subfolders.  Double-clicking a
// subfolder (or "..", the folder above) goes there and makes it the chosen
// folder; choosing a drive goes to its root.  Nothing is chosen until the
// user chooses: the lists never start at the process's current folder.
#include "shell/DriveFolders.h"

#include <QWidget>

class QComboBox;
class QLabel;
class QListWidget;
class QListWidgetItem;

namespace brindle::shell {

class DriveFolderPicker : public QWidget {
    Q_OBJECT
public:
    DriveFolderPicker(const DriveFolders& drives, const QString& driveCaption, const QString& folderCaption,
                      QWidget* parent = nullptr);

    // The folder the list shows ("E:\Backup\"), empty before a choice.
    const QString& folder() const { return folder_; }
    // Goes to a folder (a Windows path) and reports it as chosen.
    void setFolder(const QString& windowsFolder);

signals:
    // A folder was chosen (with its closing backslash).
    void folderChanged(const QString& windowsFolder);

private:
    void driveChosen(int index);
    void itemActivated(QListWidgetItem* item);

    const DriveFolders& drives_;
    QString folder_;
    QComboBox* DriveComboBox1;
    QLabel* FolderLabel;
    QListWidget* DirectoryListBox1;
};

} // namespace brindle::shell
