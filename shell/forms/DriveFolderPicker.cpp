/*
 * Lets the user walk through folders drive by drive, and tells listeners where they are. Choosing
 * a drive, opening a list entry and calls from outside all go through setFolder, which alone
 * changes folder_, refreshes the widgets and emits folderChanged. The DriveFolders object is held
 * by reference and must stay alive while the picker is in use.
 */
#include "shell/forms/DriveFolderPicker.h"

#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QVBoxLayout>

namespace brindle::shell {

namespace {
const QString kUp = QStringLiteral("..");
}

DriveFolderPicker::DriveFolderPicker(const DriveFolders& drives, const QString& driveCaption,
                                     const QString& folderCaption, QWidget* parent)
    : QWidget(parent)
    , drives_(drives)
{
    setObjectName(QStringLiteral("DriveFolderPicker"));
    DriveComboBox1 = new QComboBox(this);
    DriveComboBox1->setObjectName(QStringLiteral("DriveComboBox1"));
    for (const QString& d : drives_.drives())
        DriveComboBox1->addItem(DriveFolders::driveRootText(d), d);
    // A combo box selects the first item added to it, so the selection is taken away again to
    // start with no drive chosen.
    DriveComboBox1->setCurrentIndex(-1);
    FolderLabel = new QLabel(this);
    FolderLabel->setObjectName(QStringLiteral("FolderLabel"));
    DirectoryListBox1 = new QListWidget(this);
    DirectoryListBox1->setObjectName(QStringLiteral("DirectoryListBox1"));
    DirectoryListBox1->setMinimumHeight(160);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new QLabel(driveCaption, this));
    layout->addWidget(DriveComboBox1);
    layout->addWidget(new QLabel(folderCaption, this));
    layout->addWidget(FolderLabel);
    layout->addWidget(DirectoryListBox1, 1);
    if (DriveComboBox1->count() == 0)
        FolderLabel->setText(QStringLiteral("No drive is set up for this lane."));

    // activated fires only on a user's choice. With currentIndexChanged, the setCurrentIndex call
    // in setFolder would run driveChosen and throw the user back to the drive's root.
    connect(DriveComboBox1, &QComboBox::activated, this, &DriveFolderPicker::driveChosen);
    connect(DirectoryListBox1, &QListWidget::itemActivated, this, &DriveFolderPicker::itemActivated);
}

void DriveFolderPicker::driveChosen(int index)
{
    if (index < 0)
        return;
    setFolder(DriveFolders::driveRootText(DriveComboBox1->itemData(index).toString()));
}

// setFolder clears the list and so deletes item; its text must be read before that call, and item
// not touched after it.
void DriveFolderPicker::itemActivated(QListWidgetItem* item)
{
    if (!item || folder_.isEmpty())
        return;
    if (item->text() == kUp)
        setFolder(DriveFolders::parentText(folder_));
    else
        setFolder(DriveFolders::childText(folder_, item->text()));
}

void DriveFolderPicker::setFolder(const QString& windowsFolder)
{
    folder_ = windowsFolder;
    if (!folder_.endsWith(QLatin1Char('\\')))
        folder_ += QLatin1Char('\\');
    // For "e:\Backup" folder_ becomes "e:\Backup\" and the lookup uses "E". A drive that is not
    // listed leaves the combo box as it was.
    const int drive = DriveComboBox1->findData(folder_.left(1).toUpper());
    if (drive >= 0)
        DriveComboBox1->setCurrentIndex(drive);
    FolderLabel->setText(folder_);
    DirectoryListBox1->clear();
    // A root such as "E:\" is exactly three characters and has no folder above it; anything longer
    // gets the ".." entry.
    if (folder_.size() > 3)
        DirectoryListBox1->addItem(kUp);
    DirectoryListBox1->addItems(drives_.subfolders(folder_));
    // Emitted last, so listeners see the label and list already updated; it is sent even when the
    // folder is the same as before.
    emit folderChanged(folder_);
}

} // namespace brindle::shell
