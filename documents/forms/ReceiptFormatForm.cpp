/*
 * Runs the receipt layout settings: a chooser opens the layout dialog for one paper width, and
 * that dialog can open a third one for the logo. The layout dialog takes what depends on the width
 * from rules_, loads company details, look file and memo texts when it is shown, and restyles its
 * sample labels after each change. Callers must set the company code between construction and
 * showing, because loading depends on it. Accept gathers the widgets with currentSave() and writes
 * them, while the previews go through the first docket found for the company. The logo dialog
 * works on its own, and the layout dialog reloads the picture once it closes.
 */
#include "documents/forms/ReceiptFormatForm.h"

#include "documents/forms/FormParts.h"
#include "documents/forms/ReceiptPreviewForm.h"
#include "platform/Clock.h"
#include "platform/Dialogs.h"
#include "platform/Paths.h"
#include "platform/WindowPlacement.h"
#include "shell/CompanyControl.h"
#include "shell/forms/CoyLogoForm.h"
#include "shell/GetImageFile.h"
#include "shell/ImageLocations.h"
#include "shell/Settings.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace brindle::documents {

namespace {

const QSize kSampleLogoBox(250, 40);
const QSize kLogoFrame(290, 90);

}  // namespace

// --- layout dialog -----------------------------------------------------------

TReceiptFormatForm::TReceiptFormatForm(ReceiptWidth width, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint), rules_(layoutDialogRules(width))
{
    // rules_ was filled from the width in the initialiser list, so it is ready here. Name,
    // caption, size, size list and barcode caption are taken from it, which lets one class serve
    // both widths.
    setObjectName(rules_.formName);
    setWindowTitle(rules_.caption);
    resize(rules_.clientSize);

    // settings groups
    auto* nameGroup = new QGroupBox(QStringLiteral("  Company name  "), this);
    auto* nameLayout = new QVBoxLayout(nameGroup);
    auto* sizeRow = new QHBoxLayout;
    sizeRow->addWidget(new QLabel(QStringLiteral("Size"), nameGroup));
    SizeBox = new QComboBox(nameGroup);
    SizeBox->setObjectName(QStringLiteral("SizeBox"));
    SizeBox->setEditable(true);
    // Typed text must not become an entry: currentSave() turns the position in this list into a
    // size through rules_.sizeFor(), and an extra entry would have no place in that mapping.
    SizeBox->setInsertPolicy(QComboBox::NoInsert);
    SizeBox->addItems(rules_.sizes);
    sizeRow->addWidget(SizeBox);
    nameLayout->addLayout(sizeRow);
    nameBoxes = styleGroup(nameGroup, QStringLiteral("Name"));
    auto* addressGroup = new QGroupBox(QStringLiteral("  System standard   "), this);
    addressBoxes = styleGroup(addressGroup, QStringLiteral("Address"));
    auto* memoGroup = new QGroupBox(QStringLiteral("  User defined  "), this);
    memoBoxes = styleGroup(memoGroup, QStringLiteral("Memo"));
    BarcodeBox = new QCheckBox(rules_.barcodeCaption, this);
    BarcodeBox->setObjectName(QStringLiteral("BarcodeBox"));

    // sample panels
    QFont sampleFont(QStringLiteral("Arial"));
    // Uses the floating-point setter, so a sample size with a fraction of a point is kept.
    sampleFont.setPointSizeF(rules_.sampleLinePt);
    auto* panels = new QHBoxLayout;
    const QString panelCaptions[2] = {QStringLiteral("Standard settings - from database"),
                                      QStringLiteral("User defined settings - replaces database settings")};
    phone = nullptr;
    // Panel 0 samples the receipt headed from the database and panel 1 the one headed by the
    // user's own text. They share most labels, but panel 0 has the phone line where panel 1 has
    // the address memo, and only panel 1 has notes.
    for (int i = 0; i < 2; ++i) {
        auto* panel = new QGroupBox(panelCaptions[i], this);
        auto* column = new QVBoxLayout(panel);
        const QString suffix = i == 0 ? QStringLiteral("Std") : QStringLiteral("UD");
        logo[i] = centredLabel(panel, QStringLiteral("Logo") + suffix);
        name[i] = centredLabel(panel, QStringLiteral("Name") + suffix);
        name[i]->setFont(QFont(QStringLiteral("Arial"), 10, QFont::Bold));
        column->addWidget(logo[i]);
        column->addWidget(name[i]);
        // The phone label and the two memos exist once each, outside the paired arrays, so code
        // that styles or fills them has to name them separately.
        if (i == 0) {
            phone = centredLabel(panel, QStringLiteral("PhoneStd"));
            phone->setFont(sampleFont);
            column->addWidget(phone);
        } else {
            AddressMemo = new QPlainTextEdit(panel);
            AddressMemo->setObjectName(QStringLiteral("AddressMemo"));
            column->addWidget(AddressMemo);
        }
        date[i] = centredLabel(panel, QStringLiteral("Date") + suffix);
        slip[i] = centredLabel(panel, QStringLiteral("Slip") + suffix);
        taxNo[i] = centredLabel(panel, QStringLiteral("TaxNo") + suffix);
        title[i] = centredLabel(panel, QStringLiteral("Title") + suffix);
        cashier[i] = centredLabel(panel, QStringLiteral("Cashier") + suffix);
        for (QLabel* l : {date[i], slip[i], taxNo[i], title[i], cashier[i]}) {
            l->setFont(sampleFont);
            column->addWidget(l);
        }
        title[i]->setText(QStringLiteral("***** TAX INVOICE*****"));
        cashier[i]->setText(QStringLiteral("You were served by"));
        if (i == 1) {
            column->addWidget(new QLabel(QStringLiteral("Notes "), panel));
            NotesMemo = new QPlainTextEdit(panel);
            NotesMemo->setObjectName(QStringLiteral("NotesMemo"));
            column->addWidget(NotesMemo);
        }
        column->addStretch(1);
        panels->addWidget(panel);
    }
    // Set on the documents rather than on the text, so whatever is loaded or typed later is
    // centred too. The plain text read back for saving is not affected.
    AddressMemo->document()->setDefaultTextOption(QTextOption(Qt::AlignCenter));
    NotesMemo->document()->setDefaultTextOption(QTextOption(Qt::AlignCenter));

    AcceptBtn = namedButton(this, QStringLiteral("Accept"), QStringLiteral("AcceptBtn"));
    ExitBtn = namedButton(this, QStringLiteral("Exit"), QStringLiteral("ExitBtn"));
    PreviewStdBtn = namedButton(this, QStringLiteral("Preview Standard"), QStringLiteral("PreviewStdBtn"));
    PreviewUDBtn = namedButton(this, QStringLiteral("Preview user defined"), QStringLiteral("PreviewUDBtn"));
    LogoBtn = namedButton(this, QStringLiteral("Docket logo"), QStringLiteral("LogoBtn"));

    auto* settings = new QVBoxLayout;
    settings->addWidget(nameGroup);
    settings->addWidget(addressGroup);
    settings->addWidget(memoGroup);
    settings->addWidget(BarcodeBox);
    settings->addStretch(1);
    settings->addWidget(new QLabel(QStringLiteral("F1 - help"), this));
    auto* top = new QHBoxLayout;
    top->addLayout(settings);
    top->addLayout(panels, 1);
    auto* buttons = new QHBoxLayout;
    for (QPushButton* b : {PreviewStdBtn, PreviewUDBtn, LogoBtn})
        buttons->addWidget(b);
    buttons->addStretch(1);
    buttons->addWidget(AcceptBtn);
    buttons->addWidget(ExitBtn);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top, 1);
    layout->addLayout(buttons);

    // Connected after the size list is filled and the labels exist, since filling the list changes
    // its current text and SetNameSize() would then reach labels not yet created.
    connect(SizeBox, &QComboBox::currentTextChanged, this, &TReceiptFormatForm::SetNameSize);
    nameBoxes.onToggled(this, [this] { SetHeadStyles(); });
    addressBoxes.onToggled(this, [this] { SetAddressStyles(); });
    memoBoxes.onToggled(this, [this] { SetMemoStyles(); });
    connect(AcceptBtn, &QPushButton::clicked, this, &TReceiptFormatForm::AcceptBtnClick);
    connect(ExitBtn, &QPushButton::clicked, this, &TReceiptFormatForm::ExitBtnClick);
    connect(PreviewStdBtn, &QPushButton::clicked, this, &TReceiptFormatForm::PreviewStdBtnClick);
    connect(PreviewUDBtn, &QPushButton::clicked, this, &TReceiptFormatForm::PreviewUDBtnClick);
    connect(LogoBtn, &QPushButton::clicked, this, &TReceiptFormatForm::LogoBtnClick);

    platform::WindowPlacement::keep(*this, rules_.formName);
}

QString TReceiptFormatForm::dataDir() const
{
    return platform::paths().dataDir();
}

void TReceiptFormatForm::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    FormActivate();
}

void TReceiptFormatForm::FormActivate()
{
    // Makes later showings of a loaded form do nothing, so edits that were not yet accepted
    // survive hiding and showing. The flag is set only at the end, once the loading steps have
    // run.
    if (bTablesOpen)
        return;
    sDept.clear();
    OpenTable();
    AddressMemo->clear();
    NotesMemo->clear();
    OpenConfigFile();
    const ReceiptLayoutFiles files = layoutFiles(rules_.width);
    try {
        // Both reads share one try block: a LookFileError on the header file skips the notes file
        // as well. The memos were cleared above, so a memo whose file was not read stays empty,
        // and loading goes on with the logo.
        AddressMemo->setPlainText(memoText(readTextLines(layoutFilePath(dataDir(), files.header))));
        NotesMemo->setPlainText(memoText(readTextLines(layoutFilePath(dataDir(), files.notes))));
    } catch (const LookFileError& e) {
        platform::dialogs().error(QString::fromStdString(e.what()));
    }
    LoadLogo();
    bTablesOpen = true;
}

void TReceiptFormatForm::OpenTable()
{
    const shell::CompanyControl control(dataDir());
    const auto company = control.company(iCoyCode);
    // An unknown company gives empty texts instead of an error, so the dialog still opens.
    QString busName = company ? company->busName : QString();
    QString phoneNo = company ? company->phoneNo : QString();
    const QString gst = company ? company->gstNumber : QString();
    // the lane's department: the shared settings' DEPT, or the lane-local copy's when it has a row
    sDept = shell::readSettingsFor(shell::SettingsReader::LayoutDialogs, std::nullopt).values.dept;
    // A department found under the lane's code replaces both name and phone, even when its own
    // values are empty. The tax number is left out of this and stays the company's. Without a
    // department code, or with one that is not found, the company's details stand.
    if (!sDept.isEmpty()) {
        if (const auto dept = control.department(iCoyCode, sDept)) {
            busName = dept->busName;
            phoneNo = dept->phoneNo;
        }
    }
    for (int i = 0; i < 2; ++i) {
        name[i]->setText(busName);
        // Without a number the whole line is blank, so the prefix never stands alone.
        taxNo[i]->setText(gst.isEmpty() ? QString() : QStringLiteral("G.S.T. No. :") + gst);
    }
    phone->setText(QStringLiteral("Phone : ") + phoneNo);
}

void TReceiptFormatForm::OpenConfigFile()
{
    const ReceiptLookFile look = readLookFile(layoutFilePath(dataDir(), layoutFiles(rules_.width).ini));
    // Taken once for both panels, so their sample dates agree to the second.
    const QDateTime now = platform::appClock().now();
    for (int i = 0; i < 2; ++i) {
        date[i]->setText(QLocale::system().toString(now.date(), QLocale::ShortFormat) + u' ' +
                         now.time().toString(QStringLiteral("hh:mm:ss")));
        slip[i]->setText(QStringLiteral("Transaction No. 9999"));
    }
    // The tick is not simply the stored word: rules_ decides what the value means for this width's
    // check box.
    BarcodeBox->setChecked(rules_.barcodeTicked(look.barcodesOn));
    showSize(SizeBox, look.nameSize);
    nameBoxes.setCode(look.nameStyle);
    addressBoxes.setCode(look.addressStyle);
    memoBoxes.setCode(look.memoStyle);
    // The boxes signal only when something changes. If the stored look equals the state they are
    // already in, no slot runs, so the three groups are styled explicitly here.
    SetNameSize();
    SetAddressStyles();
    SetMemoStyles();
}

void TReceiptFormatForm::SetNameSize()
{
    // Goes through the style slot because applyStyle() puts style and size on the label in one
    // call.
    SetHeadStyles();
}

void TReceiptFormatForm::SetHeadStyles()
{
    // Text that is not a number, such as an empty box, becomes 0, and applyStyle() then leaves the
    // size out and sets only the style.
    const int size = SizeBox->currentText().toInt();
    for (QLabel* l : name)
        applyStyle(l, nameBoxes.style(), size);
}

void TReceiptFormatForm::SetAddressStyles()
{
    // No size is passed for this group: the labels keep the sample size given in the constructor
    // and change only in bold, italics and underline.
    applyStyle(phone, addressBoxes.style());
    for (int i = 0; i < 2; ++i)
        for (QLabel* l : {date[i], slip[i], taxNo[i], title[i], cashier[i]})
            applyStyle(l, addressBoxes.style());
}

void TReceiptFormatForm::SetMemoStyles()
{
    // The memos are styled as a whole; the style is a display setting and does not enter the text
    // that is saved.
    applyStyle(AddressMemo, memoBoxes.style());
    applyStyle(NotesMemo, memoBoxes.style());
}

void TReceiptFormatForm::LoadLogo()
{
    const shell::ImageLocations images(dataDir());
    const QString file = images.receiptLogoFile();
    // No logo file at all: the labels are hidden so that they take no room in the panels. A later
    // call shows them again if the file has appeared.
    if (!QFileInfo(file).isFile()) {
        for (QLabel* l : logo)
            l->hide();
        return;
    }
    for (QLabel* l : logo) {
        // Old pictures go first, because this also runs after the logo dialog. If the company's
        // logo was cleared there, the return below leaves blank labels instead of the former
        // picture.
        l->clear();
        l->show();
    }
    // The file is one for all companies, but each company has its own entry for it. A file without
    // an entry for this company is not shown.
    if (images.receiptLogo(QString::number(iCoyCode)).isEmpty())
        return;
    // The picture is loaded and fitted once for the first panel, and the second panel takes the
    // result. On failure the second label stays blank.
    if (shell::showCompanyLogo(*logo[0], file, kSampleLogoBox))
        logo[1]->setPixmap(logo[0]->pixmap());
}

ReceiptLayoutSave TReceiptFormatForm::currentSave() const
{
    // Reads only the widgets and writes nothing, so AcceptBtnClick() can call it again after
    // changing the memos.
    ReceiptLayoutSave save;
    // a size typed into the box, not chosen from the list, saves as 0
    save.look.nameSize = rules_.sizeFor(chosenEntry(SizeBox));
    save.look.nameStyle = styleCode(nameBoxes.style());
    save.look.addressStyle = styleCode(addressBoxes.style());
    save.look.memoStyle = styleCode(memoBoxes.style());
    // The stored word is the reverse of the tick: a ticked box gives "no" and a cleared one "yes".
    // Loading has to go through rules_.barcodeTicked() rather than compare with "yes" directly.
    save.look.barcodesOn = BarcodeBox->isChecked() ? QStringLiteral("no") : QStringLiteral("yes");
    save.headerLines = rules_.memoSave(AddressMemo->toPlainText());
    save.notesLines = rules_.memoSave(NotesMemo->toPlainText());
    return save;
}

void TReceiptFormatForm::AcceptBtnClick()
{
    // Checks the memo text first and saves second, so a refused replacement leaves both the files
    // and the memos as they were. The dialog stays open after a save, whether it worked or not.
    ReceiptLayoutSave save = currentSave();
    // The files keep their code page, which other lanes read: characters it
    // lacks are named first and saved only as their nearest letters.
    const QStringList lacking = charactersOutsideCodePage(save.headerLines.value_or(QStringList())
                                                          + save.notesLines.value_or(QStringList()));
    // A memo part without a value counts as an empty list in this check, so only lines that are
    // due to be saved can raise the question.
    if (!lacking.isEmpty()) {
        QStringList named;
        for (const QString& c : lacking)
            named << QStringLiteral("%1 as %2").arg(c, nearestCodePageLetter(c));
        const QString question =
            QStringLiteral("The receipt cannot print these characters: %1.\n\nSave them as the nearest letters instead (%2)?")
                .arg(lacking.join(QStringLiteral(", ")), named.join(QStringLiteral(", ")));
        // Anything other than Yes stops the save, including a question closed without an answer.
        if (platform::dialogs().ask(question, platform::MessageButtons::YesNo, platform::MessageKind::Warning)
            != platform::Answer::Yes)
            return;
        // The replacement is made in the memos themselves, so the user sees what is stored. Each
        // memo goes in as a single text, so the result has one element and front() is the whole
        // memo.
        for (QPlainTextEdit* memo : {AddressMemo, NotesMemo})
            memo->setPlainText(withNearestLetters({memo->toPlainText()}).front());
        // Collected again because the first copy still holds the characters that were just
        // replaced.
        save = currentSave();
    }
    QString error;
    if (!saveReceiptLayout(dataDir(), rules_.width, save, &error))
        platform::dialogs().error(error);
}

void TReceiptFormatForm::ExitBtnClick()
{
    reject();
}

void TReceiptFormatForm::preview(ReceiptHeader header)
{
    // The preview needs a real docket to show. A failed read and a company without dockets are
    // kept apart: the first shows the error, the second leaves this empty and asks for a receipt
    // to be made.
    std::optional<double> first;
    try {
        first = firstDocketOf(dataDir(), iCoyCode);
    } catch (const std::exception& e) {
        platform::dialogs().error(QString::fromStdString(e.what()));
        return;
    }
    if (!first) {
        platform::dialogs().beep();
        platform::dialogs().showMessage(QStringLiteral("You must create at least one cash receipt to review."));
        return;
    }
    // Uses the paper width and the chosen header, but no widget values are handed over, so changes
    // not yet accepted are not passed to the preview.
    TSalesSlipPreviewForm form(rules_.width, header);
    form.iCoyCode = iCoyCode;
    form.dSlipNo = *first;
    form.sMessage = QStringLiteral("Thank you for....");
    form.bTest = rules_.previewTest;
    form.Preview(this);
}

void TReceiptFormatForm::PreviewStdBtnClick()
{
    preview(ReceiptHeader::Standard);
}

void TReceiptFormatForm::PreviewUDBtnClick()
{
    preview(ReceiptHeader::UserDefined);
}

void TReceiptFormatForm::LogoBtnClick()
{
    TWZSSLogoForm form(this);
    form.sCoyCode = QString::number(iCoyCode);
    form.sDataPath = dataDir() + u'/';
    platform::dialogs().runModal(form);
    // Runs however the logo dialog was closed, since loading and clearing take effect there at
    // once and not on leaving it.
    LoadLogo();
}

// --- logo dialog -------------------------------------------------------------

TWZSSLogoForm::TWZSSLogoForm(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
    setObjectName(QStringLiteral("WZSSLogoForm"));
    setWindowTitle(QStringLiteral("Load sales receipts logo."));
    resize(306, 142);
    auto* note = new QLabel(
        QStringLiteral("Make sure the receipts logo file (logoss.bmp) is in the folder C:\\VRD\\Database\\images"), this);
    QFont bold = note->font();
    // Changed on a copy of the label's own font, so family and size stay as they are.
    bold.setBold(true);
    note->setFont(bold);
    note->setWordWrap(true);
    Image1 = centredLabel(this, QStringLiteral("Image1"));
    Image1->hide();
    ExitBtn = namedButton(this, QStringLiteral("Exit"), QStringLiteral("ExitBtn"));
    LoadBtn = namedButton(this, QStringLiteral("Load"), QStringLiteral("LoadBtn"));
    ClearBtn = namedButton(this, QStringLiteral("Clear"), QStringLiteral("ClearBtn"));
    auto* row = new QHBoxLayout;
    for (QPushButton* b : {LoadBtn, ClearBtn})
        row->addWidget(b);
    row->addStretch(1);
    row->addWidget(ExitBtn);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Image1, 1);
    layout->addWidget(note);
    layout->addLayout(row);
    connect(LoadBtn, &QPushButton::clicked, this, &TWZSSLogoForm::LoadBtnClick);
    connect(ClearBtn, &QPushButton::clicked, this, &TWZSSLogoForm::ClearBtnClick);
    connect(ExitBtn, &QPushButton::clicked, this, &TWZSSLogoForm::ExitBtnClick);
    platform::WindowPlacement::keep(*this, QStringLiteral("WZSSLogoForm"));
}

void TWZSSLogoForm::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Loads on the first showing only, by which time the caller has set sCoyCode.
    if (!activated_)
        FormActivate();
    activated_ = true;
}

void TWZSSLogoForm::FormActivate()
{
    const shell::ImageLocations images(platform::paths().dataDir());
    images.ensureImagesFolder();
    // Replaces the path the caller put in: from here on it is the images folder with a trailing
    // slash, not the data folder.
    sDataPath = images.imagesFolder() + u'/';
    sImageLoc = images.receiptLogo(sCoyCode);
    // The company's entry decides whether a picture appears, but the picture itself is always read
    // from the fixed receipt logo file.
    if (!sImageLoc.isEmpty())
        shell::showCompanyLogo(*Image1, images.receiptLogoFile(), kLogoFrame);
}

void TWZSSLogoForm::LoadBtnClick()
{
    shell::TGetImageFile picker(this);
    platform::dialogs().runModal(picker);
    // Leaving the picker without a selection changes neither the picture nor the stored entry.
    if (!picker.bFileSel)
        return;
    const shell::ImageLocations images(platform::paths().dataDir());
    // the receipt logo is logoss.bmp in the data folder's images folder
    if (!images.isReceiptLogoFile(picker.sFileName)) {
        platform::dialogs().beep();
        platform::dialogs().showMessage(QStringLiteral("Logo file must be 'logoss.bmp'!"));
        return;
    }
    shell::showCompanyLogo(*Image1, images.receiptLogoFile(), kLogoFrame);
    // The remembered location follows the stored entry: it changes only when setReceiptLogo()
    // reports success.
    if (images.setReceiptLogo(sCoyCode, picker.sFileName))
        sImageLoc = picker.sFileName;
}

void TWZSSLogoForm::ClearBtnClick()
{
    // If the entry could not be cleared, the picture stays up, so the dialog keeps matching what
    // is stored. Only this company's code is passed, and the image file is not named here.
    if (!shell::ImageLocations(platform::paths().dataDir()).clearReceiptLogo(sCoyCode))
        return;
    sImageLoc.clear();
    Image1->clear();
    Image1->hide();
}

void TWZSSLogoForm::ExitBtnClick()
{
    accept();
}

// --- chooser -----------------------------------------------------------------

TWZReceiptSeetingsForm::TWZReceiptSeetingsForm(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
    setObjectName(QStringLiteral("WZReceiptSeetingsForm"));
    setWindowTitle(QStringLiteral("Receipt settings selection"));
    resize(220, 189);
    QFont tahoma(QStringLiteral("Tahoma"));
    tahoma.setPixelSize(16);
    setFont(tahoma);
    const auto button = [this](const QString& caption, const QString& objectName, const QSize& size,
                               const char* colour) { return touchButton(this, caption, objectName, size, colour); };
    auto* b80 = button(QStringLiteral("80mm receipt"), QStringLiteral("Btn80"), QSize(100, 82), "#C0DCC0");
    auto* b60 = button(QStringLiteral("60mm receipt"), QStringLiteral("Btn60"), QSize(100, 82), "#C0DCC0");
    auto* back = button(QStringLiteral("Back"), QStringLiteral("BackBtn"), QSize(80, 35), "#A6CAF0");
    auto* row = new QHBoxLayout;
    row->addWidget(b80);
    row->addWidget(b60);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(row);
    layout->addWidget(back, 0, Qt::AlignRight);
    connect(b80, &QPushButton::clicked, this, &TWZReceiptSeetingsForm::Btn80Click);
    connect(b60, &QPushButton::clicked, this, &TWZReceiptSeetingsForm::Btn60Click);
    connect(back, &QPushButton::clicked, this, &TWZReceiptSeetingsForm::BackBtnClick);
    platform::WindowPlacement::keep(*this, QStringLiteral("WZReceiptSeetingsForm"));
}

void TWZReceiptSeetingsForm::openLayout(ReceiptWidth width)
{
    // A new form for each press, so it reads the files afresh and drops edits left unaccepted in
    // an earlier one. The company code must be set before runModal(), as showing the form starts
    // the loading.
    TReceiptFormatForm form(width, this);
    form.iCoyCode = iCoyCode;
    platform::dialogs().runModal(form);
}

void TWZReceiptSeetingsForm::Btn80Click()
{
    openLayout(ReceiptWidth::Mm80);
}

void TWZReceiptSeetingsForm::Btn60Click()
{
    // The button says 60mm, but the layout it opens is the one for Mm58.
    openLayout(ReceiptWidth::Mm58);
}

void TWZReceiptSeetingsForm::BackBtnClick()
{
    reject();
}

}  // namespace brindle::documents
