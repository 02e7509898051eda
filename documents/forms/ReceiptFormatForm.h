// The receipt layout dialogs (80 mm and 58 mm; one design, the differences
// in ReceiptLayoutDialogRules), the receipt logo dialog and the chooser the
// set-up menu opens:
//
//   TWZReceiptSeetingsForm chooser(this);
//   chooser.iCoyCode = coyCode;
//   platform::dialogs().runModal(chooser);   // nothing is read back
//
// A layout dialog reads the look file and the header and notes files of its
// width when first shown, shows two sample receipt heads that follow the
// boxes as they are ticked, and on "Accept" saves all three files in one
// step (saveReceiptLayout); a save that fails shows why and leaves the old
// files.  "Preview Standard" and "Preview user defined" preview the receipt
// of the company's first docket with the saved files.
#pragma once

#include "documents/ReceiptLayoutRules.h"
#include "documents/forms/FormParts.h"

#include <QDialog>
#include <QString>

class QCheckBox;
class QComboBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;

namespace brindle::documents {

class TReceiptFormatForm : public QDialog {
    Q_OBJECT
public:
    explicit TReceiptFormatForm(ReceiptWidth width, QWidget* parent = nullptr);

    int iCoyCode = 0;
    bool bTablesOpen = false;
    QString sDept;

    const ReceiptLayoutDialogRules& rules() const { return rules_; }
    // What "Accept" would save now.
    ReceiptLayoutSave currentSave() const;

public slots:
    void FormActivate();
    void OpenConfigFile();
    void SetNameSize();
    void SetHeadStyles();
    void SetAddressStyles();
    void SetMemoStyles();
    void LoadLogo();
    void AcceptBtnClick();
    void ExitBtnClick();
    void PreviewStdBtnClick();
    void PreviewUDBtnClick();
    void LogoBtnClick();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void OpenTable();
    void preview(ReceiptHeader header);
    QString dataDir() const;

    const ReceiptLayoutDialogRules& rules_;

    QComboBox* SizeBox;
    StyleBoxes nameBoxes, addressBoxes, memoBoxes;
    QCheckBox* BarcodeBox;
    QPlainTextEdit* AddressMemo;  // user-defined header lines
    QPlainTextEdit* NotesMemo;
    QPushButton* AcceptBtn;
    QPushButton* ExitBtn;
    QPushButton* PreviewStdBtn;
    QPushButton* PreviewUDBtn;
    QPushButton* LogoBtn;

    // The two sample heads: [0] standard, [1] user-defined.
    QLabel* logo[2];
    QLabel* name[2];
    QLabel* phone;
    QLabel* date[2];
    QLabel* slip[2];
    QLabel* taxNo[2];
    QLabel* title[2];
    QLabel* cashier[2];
};

// The receipt logo dialog: records images/logoss.bmp of the data folder as
// the receipt logo (key Logoss of the company in Imageloc.ini) or clears it.
class TWZSSLogoForm : public QDialog {
    Q_OBJECT
public:
    explicit TWZSSLogoForm(QWidget* parent = nullptr);

    QString sCoyCode;   // company number in decimal
    QString sDataPath;  // data folder with a trailing "/"; the images folder after activation
    QString sImageLoc;  // the Logoss value found at activation

public slots:
    void FormActivate();
    void LoadBtnClick();
    void ClearBtnClick();
    void ExitBtnClick();

protected:
    void showEvent(QShowEvent* event) override;

private:
    QLabel* Image1;
    QPushButton* ExitBtn;
    QPushButton* LoadBtn;
    QPushButton* ClearBtn;
    bool activated_ = false;
};

// The chooser between the two layout dialogs.
class TWZReceiptSeetingsForm : public QDialog {
    Q_OBJECT
public:
    explicit TWZReceiptSeetingsForm(QWidget* parent = nullptr);

    int iCoyCode = 0;

public slots:
    void Btn80Click();
    void Btn60Click();
    void BackBtnClick();

private:
    void openLayout(ReceiptWidth width);
};

}  // namespace brindle::documents
