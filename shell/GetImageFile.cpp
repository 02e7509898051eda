#include "shell/GetImageFile.h"

#include "platform/Dialogs.h"
#include "shell/ImageLocations.h"

#include <QDir>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>

namespace brindle::shell {

TGetImageFile::TGetImageFile(QWidget* parent, const QString& folder)
    : QDialog(parent)
    , folder_(folder.isEmpty() ? QDir::currentPath() : folder)
{
    setObjectName(QStringLiteral("GetImageFile"));
    setWindowTitle(QStringLiteral("Finding customer photo file"));

    auto* pathLabel = new QLabel(QStringLiteral("File to Import is :"), this);
    Edit1 = new QLineEdit(this);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    pathLabel->setBuddy(Edit1);
    BrowseBtn = new QPushButton(QStringLiteral("Browse"), this);
    BrowseBtn->setObjectName(QStringLiteral("BrowseBtn"));

    FileListBox1 = new QListWidget(this);
    FileListBox1->setObjectName(QStringLiteral("FileListBox1"));
    Image1 = new QLabel(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setMinimumSize(240, 180);
    Image1->setAlignment(Qt::AlignCenter);
    Image1->setFrameShape(QFrame::Panel);
    Image1->setFrameShadow(QFrame::Sunken);

    ConfirmBtn = new QPushButton(QStringLiteral("Confirm"), this);
    ConfirmBtn->setObjectName(QStringLiteral("ConfirmBtn"));
    CancelBtn = new QPushButton(QStringLiteral("Cancel"), this);
    CancelBtn->setObjectName(QStringLiteral("CancelBtn"));

    auto* pathRow = new QHBoxLayout;
    pathRow->addWidget(pathLabel);
    pathRow->addWidget(Edit1, 1);
    pathRow->addWidget(BrowseBtn);
    auto* middle = new QHBoxLayout;
    middle->addWidget(FileListBox1, 1);
    middle->addWidget(Image1, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(ConfirmBtn);
    buttons->addWidget(CancelBtn);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(pathRow);
    layout->addLayout(middle, 1);
    layout->addLayout(buttons);

    connect(FileListBox1, &QListWidget::itemClicked, this, &TGetImageFile::FileListBox1Click);
    connect(BrowseBtn, &QPushButton::clicked, this, &TGetImageFile::BrowseBtnClick);
    connect(ConfirmBtn, &QPushButton::clicked, this, &TGetImageFile::ConfirmBtnClick);
    connect(CancelBtn, &QPushButton::clicked, this, &TGetImageFile::CancelBtnClick);

    fillList();
}

void TGetImageFile::fillList()
{
    QDir dir(folder_);
    dir.setNameFilters({QStringLiteral("*.png"), QStringLiteral("*.jpg"), QStringLiteral("*.bmp")});
    // Without QDir::CaseSensitive the patterns match any letter case.
    dir.setFilter(QDir::Files);
    dir.setSorting(QDir::Name | QDir::IgnoreCase);
    for (const QString& name : dir.entryList())
        FileListBox1->addItem(name);
}

void TGetImageFile::preview(const QString& path)
{
    const QImage image = isPictureFileName(path) ? loadPicture(path) : QImage();
    if (image.isNull()) {
        Image1->clear();
        return;
    }
    Image1->setPixmap(QPixmap::fromImage(image).scaled(Image1->size(), Qt::KeepAspectRatio,
                                                       Qt::SmoothTransformation));
}

void TGetImageFile::FileListBox1Click(QListWidgetItem* item)
{
    if (!item)
        return;
    const QString path = QDir(folder_).absoluteFilePath(item->text());
    Edit1->setText(path);
    preview(path);
}

void TGetImageFile::BrowseBtnClick()
{
    QFileDialog chooser(this);
    chooser.setOption(QFileDialog::DontUseNativeDialog);
    chooser.setFileMode(QFileDialog::ExistingFile);
    chooser.setAcceptMode(QFileDialog::AcceptOpen);
    chooser.setDirectory(folder_);
    chooser.setNameFilters({QStringLiteral("PNG files (*.png *.PNG)"),
                            QStringLiteral("Jpeg files(*.jpg *.JPG)"),
                            QStringLiteral("Bit map files(*.bmp *.BMP)")});
    if (platform::dialogs().runModal(chooser) != QDialog::Accepted)
        return;
    const QStringList chosen = chooser.selectedFiles();
    // The path keeps its letter case: on this system's file systems another
    // case would name another file, or none.
    if (!chosen.isEmpty())
        Edit1->setText(chosen.first());
}

void TGetImageFile::ConfirmBtnClick()
{
    const QString path = Edit1->text().trimmed();
    if (path.isEmpty()) {
        bFileSel = false;
        platform::dialogs().warning(QStringLiteral("No file selected."));
    } else {
        sFileLoc = path;
        sFileName = path;
        sFile = fileNamePart(path);
        bFileSel = true;
    }
    accept();
}

void TGetImageFile::CancelBtnClick()
{
    bFileSel = false;
    reject();
}

} // namespace brindle::shell
