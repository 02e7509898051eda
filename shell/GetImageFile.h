#pragma once
// The picture file picker: a path box, a list of the picture files of one
// folder with a preview, "Browse" for the file chooser, "Confirm" and
// "Cancel".  The caller shows it modally (it may set another caption first)
// and reads the result fields; the dialog closes on "Confirm" even when it
// refuses an empty path, so the caller tests bFileSel, not the modal result.
//
//   TGetImageFile picker(this);
//   platform::dialogs().runModal(picker);
//   if (picker.bFileSel) use(picker.sFileLoc);
#include <QDialog>
#include <QString>

class QLabel;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QPushButton;

namespace brindle::shell {

class TGetImageFile : public QDialog {
    Q_OBJECT
public:
    // The list shows the picture files of folder (the current folder when
    // none is given).
    explicit TGetImageFile(QWidget* parent = nullptr, const QString& folder = {});

    bool bFileSel = false;   // a non-empty path was confirmed
    QString sFileLoc;        // the confirmed path, trimmed
    QString sFileName;       // the same path
    QString sFile;           // its file-name part

    // The folder the list shows.
    const QString& folder() const { return folder_; }

public slots:
    void FileListBox1Click(QListWidgetItem* item);
    void BrowseBtnClick();
    void ConfirmBtnClick();
    void CancelBtnClick();

private:
    void fillList();
    void preview(const QString& path);

    QString folder_;
    QLineEdit* Edit1;
    QListWidget* FileListBox1;
    QLabel* Image1;
    QPushButton* BrowseBtn;
    QPushButton* ConfirmBtn;
    QPushButton* CancelBtn;
};

} // namespace brindle::shell
