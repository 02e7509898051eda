/*
 * Shows the one fixed logo file and keeps a key per company that says whether a logo is recorded.
 * Each showing runs FormActivate, which reads the key for sCoyCode, so the caller must set that
 * first. Load and Clear write the key at once and change sImageLoc and bCleared only when the
 * write succeeds. showCompanyLogo does the loading and shrinking for a label the caller owns.
 */
#include "shell/forms/CoyLogoForm.h"

#include "platform/Dialogs.h"
#include "platform/Paths.h"
#include "platform/WindowPlacement.h"
#include "shell/GetImageFile.h"
#include "shell/ImageLocations.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>

namespace brindle::shell {

namespace {

// The largest the logo dialog shows a logo.
const QSize kLogoPreviewBox(480, 320);
// The picture's room when the logo is smaller or missing.
const QSize kPictureMinimum(240, 160);

} // namespace

// A null image stands for a file that could not be loaded. In that case the old picture is dropped
// as well as hidden, so a stale logo cannot reappear with a later show().
bool showCompanyLogo(QLabel& picture, const QString& logoFile, const QSize& box)
{
    const QImage image = loadPicture(logoFile);
    if (image.isNull()) {
        picture.clear();
        picture.hide();
        platform::dialogs().beep();
        platform::dialogs().showMessage(QStringLiteral("Could not find logo  ") + logoFile
                                        + QStringLiteral(". You need to reload!"));
        return false;
    }
    QPixmap pixmap = QPixmap::fromImage(image);
    // Only an oversized picture is scaled, by the smaller of the two ratios: 960 by 400 in a box
    // of 480 by 320 gives 0.5 and 0.8, so it becomes 480 by 200.
    if (pixmap.width() > box.width() || pixmap.height() > box.height())
        pixmap = pixmap.scaled(box, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    picture.setPixmap(pixmap);
    picture.show();
    return true;
}

TCoyLogoForm::TCoyLogoForm(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("CoyLogoForm"));
    setWindowTitle(QStringLiteral("Load company logo into the Company Control record.."));

    auto* note = new QLabel(
        QStringLiteral("Make sure the logo file (logo.bmp) is in the folder C:\\VRD\\Database\\images"), this);
    note->setObjectName(QStringLiteral("Label1"));
    QFont bold = note->font();
    bold.setBold(true);
    note->setFont(bold);
    note->setWordWrap(true);

    Image1 = new QLabel(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setAlignment(Qt::AlignCenter);
    Image1->setMinimumSize(kPictureMinimum);
    Image1->hide();

    ExitBtn = new QPushButton(QStringLiteral("Exit"), this);
    ExitBtn->setObjectName(QStringLiteral("ExitBtn"));
    LoadBtn = new QPushButton(QStringLiteral("Load"), this);
    LoadBtn->setObjectName(QStringLiteral("LoadBtn"));
    ClearBtn = new QPushButton(QStringLiteral("Clear"), this);
    ClearBtn->setObjectName(QStringLiteral("ClearBtn"));

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(LoadBtn);
    buttons->addWidget(ClearBtn);
    buttons->addStretch(1);
    buttons->addWidget(ExitBtn);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(note);
    layout->addWidget(Image1, 1);
    layout->addLayout(buttons);

    connect(LoadBtn, &QPushButton::clicked, this, &TCoyLogoForm::LoadBtnClick);
    connect(ClearBtn, &QPushButton::clicked, this, &TCoyLogoForm::ClearBtnClick);
    connect(ExitBtn, &QPushButton::clicked, this, &TCoyLogoForm::ExitBtnClick);

    platform::WindowPlacement::keep(*this, QStringLiteral("CoyLogoForm"));
}

void TCoyLogoForm::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    FormActivate();
}

// expandedTo takes the larger value in each direction, so a logo of 100 by 300 gives a minimum of
// 240 by 300. The preview box caps the pixmap, so the minimum never passes 480 by 320. After a
// failed load the earlier minimum stays.
bool TCoyLogoForm::showLogo()
{
    if (!showCompanyLogo(*Image1, ImageLocations(platform::paths().dataDir()).companyLogoFile(), kLogoPreviewBox))
        return false;
    // The window grows to show the whole logo.
    Image1->setMinimumSize(kPictureMinimum.expandedTo(Image1->pixmap().size()));
    return true;
}

void TCoyLogoForm::FormActivate()
{
    const ImageLocations images(platform::paths().dataDir());
    images.ensureImagesFolder();
    sDataPath = images.imagesFolder() + QLatin1Char('/');
    bCleared = false;
    // An empty key means no logo is recorded, so the picture is hidden quietly, without the beep
    // and message that showLogo gives for a file it cannot load.
    sImageLoc = images.companyLogo(sCoyCode);
    if (sImageLoc.isEmpty()) {
        Image1->clear();
        Image1->hide();
        return;
    }
    // The logo always comes from the fixed file, whatever path the key holds.
    showLogo();
}

void TCoyLogoForm::LoadBtnClick()
{
    TGetImageFile picker(this);
    platform::dialogs().runModal(picker);
    if (!picker.bFileSel)
        return;
    const ImageLocations images(platform::paths().dataDir());
    // The choice is checked before anything is shown or written, so a refused file leaves the key,
    // the picture and the members as they were.
    if (!images.isCompanyLogoFile(picker.sFileName)) {
        platform::dialogs().beep();
        platform::dialogs().showMessage(QStringLiteral("Logo file must be 'logo.bmp'!"));
        return;
    }
    showLogo();
    // The key is written whether or not showLogo managed to display the picture. The members
    // follow only a successful write, which keeps imageLoc() and cleared() in step with the stored
    // key.
    if (images.setCompanyLogo(sCoyCode, picker.sFileName)) {
        sImageLoc = picker.sFileName;
        bCleared = false;
    }
}

void TCoyLogoForm::ClearBtnClick()
{
    // When the key cannot be cleared, the picture stays up and bCleared keeps its value.
    if (!ImageLocations(platform::paths().dataDir()).clearCompanyLogo(sCoyCode))
        return;
    sImageLoc.clear();
    bCleared = true;
    Image1->clear();
    Image1->hide();
}

// Nothing is left to save here, since Load and Clear have already written their changes.
void TCoyLogoForm::ExitBtnClick()
{
    accept();
}

} // namespace brindle::shell
