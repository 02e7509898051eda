/*
 * Shows the picture linked to one stock item and lets the user load another or clear it. The model
 * decides what the picture is and whether it is visible; the form passes clicks to it and then
 * redraws through showPicture. The model is activated at the first show, not in the constructor,
 * so the picture area stays empty until then.
 */
#include "stock/forms/ItemImageForm.h"

#include "platform/Dialogs.h"
#include "platform/WindowPlacement.h"
#include "shell/GetImageFile.h"
#include "shell/forms/FormParts.h"
#include "stock/StockValues.h"
#include "stock/forms/StockFormParts.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>

namespace brindle::stock::forms {

TItemImageForm::TItemImageForm(const ItemImageRequest& request, QWidget* parent)
    : QDialog(parent), model_(request)
{
    setObjectName(QStringLiteral("ItemImageForm"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setWindowTitle(model_.caption());
    auto* outer = new QVBoxLayout(this);
    Image1 = new QLabel(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setFixedSize(392, 256);
    Image1->setAlignment(Qt::AlignCenter);
    Image1->setScaledContents(true);
    outer->addWidget(Image1, 0, Qt::AlignCenter);
    auto* buttons = new QHBoxLayout;
    ExitButton = shell::formparts::button(this, "ExitButton", QStringLiteral("Exit"));
    LoadButton = shell::formparts::button(this, "LoadButton", QStringLiteral("Load"));
    ClearButton = shell::formparts::button(this, "ClearButton", QStringLiteral("Clear"));
    for (QPushButton* b : {ExitButton, LoadButton, ClearButton}) {
        b->setAutoDefault(false);
        buttons->addWidget(b);
    }
    outer->addLayout(buttons);
    platform::WindowPlacement::keep(*this, QStringLiteral("ItemImageForm"));

    connect(ExitButton, &QPushButton::clicked, this, &QDialog::accept);
    connect(LoadButton, &QPushButton::clicked, this, &TItemImageForm::LoadClick);
    connect(ClearButton, &QPushButton::clicked, this, [this] {
        model_.ClearClick();
        showPicture();
    });
}

void TItemImageForm::showPicture()
{
    Image1->setVisible(model_.pictureVisible());
    // QLabel keeps its last pixmap, so a null picture has to clear it explicitly or the old one
    // would remain.
    if (model_.picture().isNull())
        Image1->clear();
    else
        Image1->setPixmap(QPixmap::fromImage(model_.picture()));
}

void TItemImageForm::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Qt sends a show event each time the dialog is shown again; the flag keeps the model from
    // being activated twice.
    if (shown_)
        return;
    shown_ = true;
    paintBackground(this, kWheat);
    model_.FormActivate();
    showPicture();
}

void TItemImageForm::LoadClick()
{
    shell::TGetImageFile picker(this);
    picker.setWindowTitle(PictureText::LoadCaption);
    platform::dialogs().runModal(picker);
    // The outcome is read from the picker's own fields, not from the dialog result, so the model
    // is also told when no file was chosen.
    model_.LoadClick(picker.bFileSel, picker.sFileLoc);
    showPicture();
}

void showItemImage(const ItemImageRequest& request, QWidget* owner)
{
    TItemImageForm form(request, owner);
    platform::dialogs().runModal(form);
}

} // namespace brindle::stock::forms
