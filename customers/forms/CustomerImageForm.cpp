/*
 * Puts a dialog over a CustomerPhoto that is built on the first show, since the folder and
 * customer code are assigned after construction. Loading goes through that object and copies its
 * sImageLoc and bImageAlloc into the form's public fields, which the caller reads once the modal
 * run ends. A successful load leaves the dialog open with the new picture, while clearing closes
 * it.
 */
#include "customers/forms/CustomerImageForm.h"

#include "customers/CustomerPhoto.h"
#include "platform/Dialogs.h"
#include "platform/WindowPlacement.h"
#include "shell/GetImageFile.h"
#include "shell/ImageLocations.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace brindle::customers {

using platform::dialogs;

TCustomerImageForm::TCustomerImageForm(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("CustomerImageForm"));
    setWindowTitle(QStringLiteral("Customer photo"));
    Image1 = new QLabel(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    ExitButton = new QPushButton(QStringLiteral("Exit"), this);
    ExitButton->setObjectName(QStringLiteral("ExitButton"));
    LoadButton = new QPushButton(QStringLiteral("Load"), this);
    LoadButton->setObjectName(QStringLiteral("LoadButton"));
    ClearButton = new QPushButton(QStringLiteral("Clear"), this);
    ClearButton->setObjectName(QStringLiteral("ClearButton"));
    // QDialog would otherwise let Enter press one of these buttons, which could open the file
    // picker or clear the photo by accident.
    for (QPushButton* b : {ExitButton, LoadButton, ClearButton})
        b->setAutoDefault(false);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(LoadButton);
    buttons->addWidget(ClearButton);
    buttons->addStretch();
    buttons->addWidget(ExitButton);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Image1, 1);
    layout->addLayout(buttons);
    connect(ExitButton, &QPushButton::clicked, this, &QDialog::accept);
    connect(LoadButton, &QPushButton::clicked, this, &TCustomerImageForm::LoadButtonClick);
    connect(ClearButton, &QPushButton::clicked, this, &TCustomerImageForm::ClearButtonClick);
}

// Defined here because the header only forward-declares CustomerPhoto, and unique_ptr needs the
// complete type to delete it.
TCustomerImageForm::~TCustomerImageForm() = default;

void TCustomerImageForm::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    platform::WindowPlacement::keep(*this, QStringLiteral("CustomerImageForm"));
    // photo_ marks set-up as done, so showing the dialog again keeps a picture loaded meanwhile.
    if (!photo_)
        setUp();
}

void TCustomerImageForm::setUp()
{
    // sDataPath is the images folder: the data folder is its parent.
    photo_ = std::make_unique<CustomerPhoto>(QFileInfo(sDataPath).path(), sCliCodeCoy);
    // A failure is reported but photo_ stays set, so the Load button still works afterwards.
    try {
        photo_->setUp();
    } catch (const std::exception& e) {
        dialogs().error(QString::fromUtf8(e.what()));
    }
    sImageLoc = photo_->sImageLoc;
    bImageAlloc = photo_->bImageAlloc;
    if (!sImageLoc.isEmpty())
        showPicture();
}

void TCustomerImageForm::showPicture()
{
    const QImage picture = shell::loadPicture(sImageLoc);
    // A null image means nothing could be read from the path; sImageLoc keeps its value.
    if (picture.isNull()) {
        Image1->clear();
        dialogs().beep();
        dialogs().showMessage(missingPictureMessage(sImageLoc));
        return;
    }
    Image1->setPixmap(QPixmap::fromImage(picture));
    Image1->show();
    adjustSize();
}

void TCustomerImageForm::LoadButtonClick()
{
    if (!photo_)
        return;
    shell::TGetImageFile picker(this);
    picker.setWindowTitle(QStringLiteral("Finding customer photo file"));
    dialogs().runModal(picker);
    if (!picker.bFileSel)
        return;
    // On refusal the form's fields and the displayed picture stay as they were.
    if (!photo_->load(picker.sFileLoc)) {
        dialogs().warning(photo_->error);
        return;
    }
    sImageLoc = photo_->sImageLoc;
    bImageAlloc = photo_->bImageAlloc;
    showPicture();
}

void TCustomerImageForm::ClearButtonClick()
{
    if (photo_)
        photo_->clear();
    // The flag with an empty path tells the caller that the photo was removed, as opposed to left
    // unchanged.
    bImageAlloc = true;
    sImageLoc.clear();
    Image1->clear();
    Image1->hide();
    accept();
}

} // namespace brindle::customers
