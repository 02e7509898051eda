#pragma once
// The small modal pickers of the settings form.  Each is created by the
// form, given its fields, shown modally through platform::dialogs(), read
// and freed; none writes a table.  They close on their confirm button even
// when they refuse the input after a warning: the caller tests the result
// flag, not the modal result.
//
//   TDeptViewForm       "View/Select Company departments"   iCoyCode -> bSelected, CodeHolder
//   TFindTextXMLFile    "Finding DPS Express configuration file"      -> bFileSel, sFileLoc, sFileName
//   TFindScalesActiveXFile "Find OPOS driver for selected checkout scale" -> bFileSel, sFileLoc
//   TSerialSectionForm  "SerialSectionForm"                            -> bOk, sCommPort
//   TGetBackupDrive     "Select drive to back up the database to"     -> bFileSel, sDrive
//
// On Linux the serial ports are the system's devices (platform/SerialPorts.h),
// the drives are the drive folders of shell/DriveFolders.h, and a path keeps
// its letter case.
#include "shell/DriveFolders.h"

#include <QDialog>
#include <QString>

#include <memory>

class QComboBox;
class QFileSystemModel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QTableWidget;
class QTreeView;

namespace brindle::shell {

// The department picker: the company's departments by name.
class TDeptViewForm : public QDialog {
    Q_OBJECT
public:
    explicit TDeptViewForm(QWidget* parent = nullptr);

    int iCoyCode = 0;
    bool bSelected = false;
    QString CodeHolder;   // the chosen DEPTCODE

public slots:
    void SelectBtnClick();
    void CloseBtnClick();

protected:
    void showEvent(QShowEvent* event) override;

private:
    QTableWidget* DeptGrid;
};

// The configuration file picker of the EFTPOS page: a path box, the drive
// list, the drive's folders and the chosen folder's files, "Browse" for the
// file chooser, "Confirm" and "Cancel".
class TFindTextXMLFile : public QDialog {
    Q_OBJECT
public:
    explicit TFindTextXMLFile(QWidget* parent = nullptr);

    bool bFrmLocal = false;   // set by the caller, read by nobody
    bool bFileSel = false;
    QString sFileLoc;
    QString sFileName;

public slots:
    void DriveChange(int index);
    void FolderClick();
    void FileClick();
    void BrowseBtnClick();
    void ConfirmBtnClick();
    void CancelBtnClick();

protected:
    // What sets one file picker of this shape apart from another.
    struct Look {
        const char* objectName;
        QString title;
        QString pathCaption;     // over the path box
        QString browseFilter;    // the file chooser's name filter
        QString browseTitle;     // the window's title while browsing; empty: unchanged
        bool lowerCaseChoice;    // the chooser's choice is written in lower case
        QString note;            // a line under the lists; empty: none
    };
    TFindTextXMLFile(const Look& look, QWidget* parent);

private:
    void listFiles(const QString& folder);

    Look look_;
    QLineEdit* PathEdit;
    QComboBox* DriveCombo;
    QTreeView* FolderTree;
    QFileSystemModel* FolderModel;
    QListWidget* FileList;
    QString listedFolder_;
};

// The scale driver file picker of the checkout scale set-up ("..." beside
// "Location of scale driver:").  The path chosen is stored as the scale's
// driver location; no driver file is loaded on this system, where the
// serial scales of the model list are the ones that work, and the picker
// says so.
class TFindScalesActiveXFile : public TFindTextXMLFile {
    Q_OBJECT
public:
    explicit TFindScalesActiveXFile(QWidget* parent = nullptr);
    // The line the picker shows under its lists.
    static QString notLoadedNote();
};

// The serial port picker of the EFTPOS page.
class TSerialSectionForm : public QDialog {
    Q_OBJECT
public:
    // devFolder: where the ports are looked for (tests use their own).
    explicit TSerialSectionForm(QWidget* parent = nullptr, const QString& devFolder = QStringLiteral("/dev"));

    bool bOk = false;
    QString sCommPort;

public slots:
    void AcceptBtnClick();
    void CancelBtnClick();

protected:
    void showEvent(QShowEvent* event) override;

private:
    QComboBox* PortCombo;
};

// The drive or folder picker of the "Auto backup" page, on the drive and
// folder lists of the system save (DriveFolderPicker): a drive gives its
// letter alone ("D"), a folder its Windows path ("D:\Backups\"), both
// mapped by the drive rule when used.
class TGetBackupDrive : public QDialog {
    Q_OBJECT
public:
    explicit TGetBackupDrive(QWidget* parent = nullptr);
    ~TGetBackupDrive() override;

    bool bFrmLocal = false;   // set by the caller, read by nobody
    bool bFileSel = false;
    QString sDrive;

public slots:
    void FolderChange(const QString& windowsFolder);
    void ConfirmBtnClick();
    void CancelBtnClick();

private:
    std::unique_ptr<DriveFolders> drives_;
    QLineEdit* DriveEdit;
};

} // namespace brindle::shell
