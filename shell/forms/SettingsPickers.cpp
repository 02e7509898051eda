/*
 * Lets the manager pick a department, a file, a serial port or a backup location, and leaves the
 * choice in public fields that the caller reads once the dialog has closed. In the file and backup
 * pickers, clicking and browsing only write the path box; confirming turns the trimmed text of
 * that box into the result, so a typed path counts as much as a picked one. The scale driver
 * picker is the configuration file picker with another Look. Departments are read when the dialog
 * is shown, so the company code must be set before that, while drives and serial ports are listed
 * during construction.
 */
#include "shell/forms/SettingsPickers.h"

#include "data/DataError.h"
#include "platform/Dialogs.h"
#include "platform/Paths.h"
#include "platform/SerialPorts.h"
#include "platform/TouchLook.h"
#include "shell/CompanyControl.h"
#include "shell/DriveFolders.h"
#include "shell/EftposSettingsPage.h"
#include "shell/forms/DriveFolderPicker.h"
#include "shell/forms/FormWidgets.h"

#include <QComboBox>

#include <algorithm>
#include <QDir>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTableWidget>
#include <QTreeView>
#include <QVBoxLayout>

namespace brindle::shell {

using forms::box;
using forms::button;

namespace {

// Hands back two objects: the tree as the result and its model through the reference, because the
// caller needs the model later to move the root and to turn an index into a path. Both belong to
// parent.
QTreeView* folderTree(QWidget* parent, QFileSystemModel*& model)
{
    model = new QFileSystemModel(parent);
    // Only folders are offered here; the files of the clicked folder go to a separate list.
    // Dropping "." and ".." keeps the user from leaving the drive by way of the tree.
    model->setFilter(QDir::AllDirs | QDir::NoDotAndDotDot);
    auto* tree = new QTreeView(parent);
    tree->setObjectName(QStringLiteral("FolderTree"));
    tree->setModel(model);
    // Column 0 holds the name; the file model's further columns (size, type, date) would only take
    // up room.
    for (int c = 1; c < model->columnCount(); ++c)
        tree->hideColumn(c);
    tree->header()->hide();
    return tree;
}

QComboBox* driveList(QWidget* parent)
{
    auto* combo = new QComboBox(parent);
    combo->setObjectName(QStringLiteral("DriveCombo"));
    combo->addItems(DriveFolders(platform::paths()).drives());
    // Filling an empty combo box selects its first entry. Going back to -1 shows no drive as
    // chosen until the user picks one, which matters because the tree has not been moved to any
    // drive yet.
    combo->setCurrentIndex(-1);
    return combo;
}

// setRootPath makes the model load and watch the folder and returns its index; using that index as
// the view's root hides everything above the folder.
void moveTree(QTreeView* tree, QFileSystemModel* model, const QString& folder)
{
    tree->setRootIndex(model->setRootPath(folder));
}

// The folder drive letter X stands for.
QString driveRoot(const QString& letter)
{
    // Two steps: the letter becomes the text of a Windows drive root, which the drive rule then
    // maps to a real folder on this system, the only kind the file model can show.
    return DriveFolders(platform::paths()).realFolder(DriveFolders::driveRootText(letter));
}

// "Confirm" over "Cancel" at the top of a column.
QVBoxLayout* confirmColumn(QPushButton* confirm, QPushButton* cancel)
{
    // Made without a parent: the caller's addLayout takes it over, and the buttons keep the dialog
    // as their parent.
    auto* column = new QVBoxLayout;
    column->addWidget(confirm);
    column->addWidget(cancel);
    column->addStretch(1);
    return column;
}

// The confirmed text of a picker's box: trimmed, or, when nothing is left,
// empty after the warning.
QString confirmed(const QString& text, const QString& warning)
{
    // For example " D " gives "D", while a box holding only blanks gives an empty text and the
    // warning. Callers derive their result flag from whether the returned text is empty.
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        platform::dialogs().warning(warning);
    return trimmed;
}

} // namespace

// ---- TDeptViewForm --------------------------------------------------------

TDeptViewForm::TDeptViewForm(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("DeptViewForm"));
    setWindowTitle(QStringLiteral("View/Select Company departments"));
    DeptGrid = new QTableWidget(0, 2, this);
    DeptGrid->setObjectName(QStringLiteral("DeptGrid"));
    DeptGrid->setHorizontalHeaderLabels({QStringLiteral("Department"), QStringLiteral("Code")});
    DeptGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
    DeptGrid->setSelectionMode(QAbstractItemView::SingleSelection);
    // SelectBtnClick reads the code back from the cell itself, so an editable cell would let a
    // mistyped code be returned as a department.
    DeptGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DeptGrid->horizontalHeader()->setStretchLastSection(true);
    auto* select = button(this, QStringLiteral("Select"), "SelectBtn");
    auto* close = button(this, QStringLiteral("Close"), "CloseBtn");
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(select);
    buttons->addWidget(close);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(DeptGrid);
    layout->addLayout(buttons);
    connect(select, &QPushButton::clicked, this, &TDeptViewForm::SelectBtnClick);
    connect(close, &QPushButton::clicked, this, &TDeptViewForm::CloseBtnClick);
    // The double click has already made its row the current one, so the slot can do without the
    // row and column that the signal carries.
    connect(DeptGrid, &QTableWidget::cellDoubleClicked, this, &TDeptViewForm::SelectBtnClick);
    platform::touch::install(*this);
}

// The list is loaded here and not in the constructor because the caller sets iCoyCode only after
// construction.
void TDeptViewForm::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    std::vector<Department> depts;
    try {
        if (CompanyControl(platform::paths().dataDir()).hasDepartments(iCoyCode))
            depts = CompanyControl(platform::paths().dataDir()).departments(iCoyCode);
    } catch (const data::DataError&) {
        // An unreadable table leaves the grid empty. The exception must be caught here, since Qt
        // does not support exceptions that pass through its event handling.
        depts.clear();
    }
    // QString's "<" compares character codes, so capitals come before small letters: "Zoo" is
    // listed ahead of "apple".
    std::sort(depts.begin(), depts.end(),
              [](const Department& a, const Department& b) { return a.busName < b.busName; });
    // The rows have to exist before setItem can fill them. Setting the count also drops surplus
    // rows left from an earlier showing, and the table owns the items it is given.
    DeptGrid->setRowCount(int(depts.size()));
    for (int r = 0; r < int(depts.size()); ++r) {
        DeptGrid->setItem(r, 0, new QTableWidgetItem(depts[size_t(r)].busName));
        DeptGrid->setItem(r, 1, new QTableWidgetItem(depts[size_t(r)].deptCode));
    }
    // Makes the first department the current row, so that "Select" works straight away without a
    // click in the grid.
    if (!depts.empty())
        DeptGrid->selectRow(0);
}

void TDeptViewForm::SelectBtnClick()
{
    // With no departments the current row is -1: the dialog still closes, but CodeHolder and
    // bSelected stay as they were, which is empty and false in a new picker.
    const int row = DeptGrid->currentRow();
    if (row >= 0 && DeptGrid->item(row, 1)) {
        CodeHolder = DeptGrid->item(row, 1)->text();
        bSelected = true;
    }
    accept();
}

void TDeptViewForm::CloseBtnClick()
{
    bSelected = false;
    reject();
}

// ---- TFindTextXMLFile -----------------------------------------------------

TFindTextXMLFile::TFindTextXMLFile(QWidget* parent)
    : TFindTextXMLFile(Look{"FindTextXMLFile", QStringLiteral("Finding DPS Express configuration file"),
                            QStringLiteral("File to Import is :"), QStringLiteral("txt files (*.txt *.TXT)"),
                            QStringLiteral("You are looking for ") + dpsConfigFileName(platform::paths()), false,
                            QString()},
                       parent)
{
}

// Shared by both file pickers. The Look passed in is a temporary, so it is copied into look_, from
// which BrowseBtnClick later takes its title and filter. Only the pointer of objectName is copied,
// so it must point to text that lasts, such as a literal.
TFindTextXMLFile::TFindTextXMLFile(const Look& look, QWidget* parent) : QDialog(parent), look_(look)
{
    setObjectName(QLatin1String(look_.objectName));
    setWindowTitle(look_.title);
    PathEdit = new QLineEdit(this);
    PathEdit->setObjectName(QStringLiteral("PathEdit"));
    DriveCombo = driveList(this);
    FolderTree = folderTree(this, FolderModel);
    FileList = new QListWidget(this);
    FileList->setObjectName(QStringLiteral("FileList"));
    auto* browse = button(this, QStringLiteral("Browse"), "BrowseBtn");
    auto* confirm = button(this, QStringLiteral("Confirm"), "ConfirmBtn");
    auto* cancel = button(this, QStringLiteral("Cancel"), "CancelBtn");

    auto* layout = new QGridLayout(this);
    auto* pathCaption = new QLabel(look_.pathCaption, this);
    pathCaption->setBuddy(PathEdit);
    layout->addWidget(pathCaption, 0, 0, 1, 2);
    layout->addWidget(PathEdit, 1, 0, 1, 2);
    layout->addWidget(browse, 1, 2);
    layout->addWidget(DriveCombo, 2, 0);
    layout->addWidget(FolderTree, 3, 0);
    layout->addWidget(FileList, 2, 1, 2, 1);
    layout->addLayout(confirmColumn(confirm, cancel), 2, 2, 2, 1);
    // The note gets a row of its own below the lists; without one, row 4 stays unused.
    if (!look_.note.isEmpty()) {
        auto* note = new QLabel(look_.note, this);
        note->setObjectName(QStringLiteral("NoteLabel"));
        note->setWordWrap(true);
        layout->addWidget(note, 4, 0, 1, 3);
    }

    // activated fires only on a choice by the user, even of the entry already shown, so picking
    // the same drive again brings the tree back to that drive's root.
    connect(DriveCombo, &QComboBox::activated, this, &TFindTextXMLFile::DriveChange);
    connect(FolderTree, &QTreeView::clicked, this, &TFindTextXMLFile::FolderClick);
    connect(FileList, &QListWidget::itemClicked, this, &TFindTextXMLFile::FileClick);
    connect(browse, &QPushButton::clicked, this, &TFindTextXMLFile::BrowseBtnClick);
    connect(confirm, &QPushButton::clicked, this, &TFindTextXMLFile::ConfirmBtnClick);
    connect(cancel, &QPushButton::clicked, this, &TFindTextXMLFile::CancelBtnClick);
    platform::touch::install(*this);
}

void TFindTextXMLFile::DriveChange(int index)
{
    if (index >= 0)
        moveTree(FolderTree, FolderModel, driveRoot(DriveCombo->itemText(index)));
}

void TFindTextXMLFile::listFiles(const QString& folder)
{
    // Remembered because the list holds bare file names; FileClick needs the folder to build a
    // full path. With "/x" listed, a click on "a.txt" gives "/x/a.txt".
    listedFolder_ = folder;
    FileList->clear();
    FileList->addItems(QDir(folder).entryList(QDir::Files, QDir::Name));
}

void TFindTextXMLFile::FolderClick()
{
    // The model's path uses forward slashes; the box shows it with the separators of the platform.
    // The folder itself now stands in the box until a file is clicked.
    const QString folder = FolderModel->filePath(FolderTree->currentIndex());
    PathEdit->setText(QDir::toNativeSeparators(folder));
    listFiles(folder);
}

void TFindTextXMLFile::FileClick()
{
    if (auto* item = FileList->currentItem())
        PathEdit->setText(QDir(listedFolder_).filePath(item->text()));
}

void TFindTextXMLFile::BrowseBtnClick()
{
    if (!look_.browseTitle.isEmpty())
        setWindowTitle(look_.browseTitle);
    QFileDialog chooser(this);
    // Qt's own dialog is used in place of the desktop's, so the chooser is an ordinary widget
    // dialog that runModal can run like the other forms.
    chooser.setOption(QFileDialog::DontUseNativeDialog);
    chooser.setFileMode(QFileDialog::ExistingFile);
    chooser.setAcceptMode(QFileDialog::AcceptOpen);
    chooser.setNameFilter(look_.browseFilter);
    // Cancelling, or a chooser that returns nothing, leaves the path box as it was.
    if (platform::dialogs().runModal(chooser) != QDialog::Accepted || chooser.selectedFiles().isEmpty())
        return;
    // The path keeps its letter case (on Linux another case names another
    // file) unless the picker writes its choice in lower case.
    const QString chosen = chooser.selectedFiles().constFirst();
    PathEdit->setText(look_.lowerCaseChoice ? chosen.toLower() : chosen);
}

void TFindTextXMLFile::ConfirmBtnClick()
{
    // Both result fields get the same full path. When the box is empty they are not touched, so
    // only bFileSel tells whether they hold a choice from this confirmation.
    const QString path = confirmed(PathEdit->text(), QStringLiteral("No file selected."));
    bFileSel = !path.isEmpty();
    if (bFileSel) {
        sFileLoc = path;
        sFileName = path;
    }
    accept();
}

void TFindTextXMLFile::CancelBtnClick() { reject(); }

// ---- TFindScalesActiveXFile -----------------------------------------------

TFindScalesActiveXFile::TFindScalesActiveXFile(QWidget* parent)
    : TFindTextXMLFile(Look{"FindScalesActiveXFile", QStringLiteral("Find OPOS driver for selected checkout scale"),
                            QStringLiteral("Driver location :"),
                            QStringLiteral("ActiveX files (*.ocx *.OCX);;Dynamic link libraries (*.dll *.DLL)"),
                            QString(), true, notLoadedNote()},
                       parent)
{
}

// Static, so that the constructor can put the text into the Look before the base class has been
// built.
QString TFindScalesActiveXFile::notLoadedNote()
{
    return QStringLiteral("A scale driver file cannot be loaded on this system: the location is kept in the "
                          "scale settings only. The serial scales of the \"Select scale:\" list are the ones "
                          "that work here.");
}

// ---- TSerialSectionForm ---------------------------------------------------

TSerialSectionForm::TSerialSectionForm(QWidget* parent, const QString& devFolder) : QDialog(parent)
{
    setObjectName(QStringLiteral("SerialSectionForm"));
    setWindowTitle(QStringLiteral("SerialSectionForm"));
    PortCombo = new QComboBox(this);
    PortCombo->setObjectName(QStringLiteral("PortCombo"));
    // The ports are looked up once, so a device plugged in while the dialog is open does not
    // appear; a new picker is needed to see it.
    PortCombo->addItems(platform::serialPorts(devFolder));
    auto* accept = button(this, QStringLiteral("Accept"), "AcceptBtn");
    auto* cancel = button(this, QStringLiteral("Cancel"), "CancelBtn");
    auto* layout = new QGridLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Select the port :"), this), 0, 0);
    layout->addWidget(PortCombo, 0, 1);
    layout->addWidget(accept, 1, 0);
    layout->addWidget(cancel, 1, 1);
    connect(accept, &QPushButton::clicked, this, &TSerialSectionForm::AcceptBtnClick);
    connect(cancel, &QPushButton::clicked, this, &TSerialSectionForm::CancelBtnClick);
    platform::touch::install(*this);
}

void TSerialSectionForm::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // An empty combo box is left alone, and its current text is then empty.
    if (PortCombo->count() > 0)
        PortCombo->setCurrentIndex(0);
}

void TSerialSectionForm::AcceptBtnClick()
{
    bOk = true;
    sCommPort = PortCombo->currentText();
    accept();
}

void TSerialSectionForm::CancelBtnClick() { reject(); }

// ---- TGetBackupDrive ------------------------------------------------------

TGetBackupDrive::TGetBackupDrive(QWidget* parent)
    : QDialog(parent)
    , drives_(std::make_unique<DriveFolders>(platform::paths()))
{
    setObjectName(QStringLiteral("GetBackupDrive"));
    setWindowTitle(QStringLiteral("Select drive to back up the database to"));
    // The picker works on the drive rule held in drives_, which the initializer list creates
    // before this line uses it.
    auto* picker = new DriveFolderPicker(*drives_, QStringLiteral("Double click to select drive"),
                                         QStringLiteral("Double click to select folder (optional)"), this);
    DriveEdit = box(this, "DriveEdit");
    auto* confirm = button(this, QStringLiteral("Confirm"), "ConfirmBtn");
    auto* cancel = button(this, QStringLiteral("Cancel"), "CancelBtn");
    auto* layout = new QGridLayout(this);
    layout->addWidget(picker, 0, 0);
    layout->addWidget(new QLabel(QStringLiteral("Selected drive/location is:"), this), 1, 0);
    layout->addWidget(DriveEdit, 2, 0);
    layout->addLayout(confirmColumn(confirm, cancel), 0, 1, 3, 1);
    // A change in the picker only updates DriveEdit; nothing is chosen until ConfirmBtnClick reads
    // that box.
    connect(picker, &DriveFolderPicker::folderChanged, this, &TGetBackupDrive::FolderChange);
    connect(confirm, &QPushButton::clicked, this, &TGetBackupDrive::ConfirmBtnClick);
    connect(cancel, &QPushButton::clicked, this, &TGetBackupDrive::CancelBtnClick);
    platform::touch::install(*this);
}

TGetBackupDrive::~TGetBackupDrive() = default;

void TGetBackupDrive::FolderChange(const QString& windowsFolder)
{
    // A drive's root stands for the drive: its letter alone.
    const bool root = windowsFolder == DriveFolders::driveRootText(windowsFolder);
    // "D:\" is shortened to "D", while "D:\Backups\" differs from its drive's root and is kept
    // whole.
    DriveEdit->setText(root ? windowsFolder.left(1) : windowsFolder);
}

void TGetBackupDrive::ConfirmBtnClick()
{
    const QString drive = confirmed(DriveEdit->text(), QStringLiteral("No drive selected."));
    // As in the file picker, an empty box clears the flag and leaves sDrive unchanged, so the
    // caller must look at the flag first.
    bFileSel = !drive.isEmpty();
    if (bFileSel)
        sDrive = drive;
    accept();
}

void TGetBackupDrive::CancelBtnClick() { reject(); }

} // namespace brindle::shell
