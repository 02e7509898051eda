// The receipt layout dialogs, the logo dialog and the previews they open.
#include "form_helpers.h"
#include "receipt_fixture.h"

#include "documents/forms/ReceiptFormatForm.h"
#include "documents/forms/ReceiptPreviewForm.h"
#include "platform/Paths.h"
#include "report/ReportPreview.h"
#include "shell/GetImageFile.h"
#include "shell/ImageLocations.h"
#include "support/QtPrinting.h"
#include "support/ScriptedDialogs.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>
#include <QtTest/QTest>
#include <gtest/gtest.h>

namespace receipt_forms_test {

using namespace brindle;
using namespace brindle::documents;
using brindle::testing::ReceiptFolder;
using brindle::testing::child;
using brindle::testing::click;

namespace {

// The receipt folder installed as the process's data folder, with scripted dialogs.
using LayoutFolder = brindle::testing::InstalledFolder<ReceiptFolder>;

// Runs action, which opens a receipt preview and waits for it; returns the
// texts of the preview's page once it is open, and closes it.
QStringList previewTexts(const std::function<void()>& action, bool* maximised = nullptr)
{
    QStringList texts;
    // Queued before action is called, because action blocks while the preview is open. The timer
    // then fires inside that wait, so the locals captured by reference are still alive.
    QTimer::singleShot(0, [&] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            // The layout form that was clicked is a top-level window too, so the cast and the
            // visibility check pick out the open preview.
            if (auto* preview = qobject_cast<report::ReportPreview*>(w); preview && preview->isVisible()) {
                // The texts are copied before the close, as the pages belong to the preview.
                texts = preview->pages().allTexts();
                // Written only when a preview is found, so the caller sets its flag to false
                // beforehand.
                if (maximised)
                    *maximised = preview->isMaximized() && preview->fitsPage() &&
                                 !preview->windowFlags().testFlag(Qt::WindowMinimizeButtonHint);
                // Closing the preview ends the wait inside action; without it the test would hang
                // here.
                preview->close();
            }
        }
    });
    action();
    // Still empty if no visible preview was found, so the callers' checks on the texts then fail.
    return texts;
}

}  // namespace

TEST(ReceiptLayoutDialog, ShowsTheSavedLayoutAndSavesTheBoxes)
{
    LayoutFolder folder;
    // There is no [MEMO] section, so the memo style saved further down can come only from the two
    // boxes the test ticks.
    folder.writeFile("Receipt80.ini", "[COYNAME]\r\nsize=12\r\nstyle=B\r\n[ADDR]\r\nstyle=BU\r\n[BARCODES]\r\nOn=YES\r\n");
    folder.writeFile("Receipt80.txt", "Caf\xe9 Brindle\r\n\r\nOpen 7 days\r\n");
    TReceiptFormatForm form(ReceiptWidth::Mm80);
    // The company is set before the form is shown; the name, phone and tax number labels checked
    // below come from that company's record.
    form.iCoyCode = 1;
    form.show();
    EXPECT_EQ(child<QComboBox>(form, "SizeBox")->currentText(), "12");
    EXPECT_TRUE(child<QCheckBox>(form, "NameBold")->isChecked());
    EXPECT_TRUE(child<QCheckBox>(form, "AddressBold")->isChecked());
    EXPECT_TRUE(child<QCheckBox>(form, "AddressUnderline")->isChecked());
    EXPECT_FALSE(child<QCheckBox>(form, "AddressItalics")->isChecked());
    EXPECT_TRUE(child<QCheckBox>(form, "BarcodeBox")->isChecked());  // any value but "yes" at 80 mm
    // The last CR LF ends the third line and does not begin a fourth, while the blank middle line
    // is kept.
    EXPECT_EQ(child<QPlainTextEdit>(form, "AddressMemo")->toPlainText(), QString::fromUtf8("Café Brindle\n\nOpen 7 days"));
    EXPECT_EQ(child<QLabel>(form, "NameStd")->text(), "Brindle Corner Store");
    EXPECT_EQ(child<QLabel>(form, "PhoneStd")->text(), "Phone : 09 555 0101");
    EXPECT_EQ(child<QLabel>(form, "TaxNoUD")->text(), "G.S.T. No. :12-345-678");
    EXPECT_TRUE(child<QLabel>(form, "TitleStd")->font().underline());

    // the user-defined style shows on both memos at once
    child<QCheckBox>(form, "MemoBold")->setChecked(true);
    child<QCheckBox>(form, "MemoUnderline")->setChecked(true);
    EXPECT_TRUE(child<QPlainTextEdit>(form, "NotesMemo")->font().bold());
    EXPECT_TRUE(child<QPlainTextEdit>(form, "AddressMemo")->font().underline());
    child<QPlainTextEdit>(form, "NotesMemo")->setPlainText("See you soon");
    click(form, "AcceptBtn");
    // The é is in the code page, so this save raises no question and no error message.
    EXPECT_TRUE(folder.dialogs.texts().isEmpty()) << folder.dialogs.texts().join("; ").toStdString();

    const ReceiptLookFile saved = readLookFile(folder.path() + "/Receipt80.ini");
    // The ticked barcode box is saved as "no" in place of the "YES" it was loaded from. The second
    // "BU" is the memo style just ticked; the name and address styles come back as loaded.
    EXPECT_EQ(saved, (ReceiptLookFile{12, "B", "BU", "BU", "no"}));
    // An unedited memo goes back byte for byte: é as the single byte E9, CR LF between lines and
    // one after the last.
    EXPECT_EQ(folder.readFile("Receipt80.txt"), QByteArray("Caf\xe9 Brindle\r\n\r\nOpen 7 days\r\n"));
    EXPECT_EQ(folder.readFile("ReceiptNotes.txt"), QByteArray("See you soon\r\n"));

    // a typed size is no list entry and saves as 0
    child<QComboBox>(form, "SizeBox")->setEditText("11");
    click(form, "AcceptBtn");
    EXPECT_EQ(readLookFile(folder.path() + "/Receipt80.ini").nameSize, 0);
}

// Regression: "Tāmaki Dairy" was saved as "T?maki Dairy" without a word,
// and every receipt printed the "?".
TEST(ReceiptLayoutDialog, CharactersTheCodePageLacksAreNamedBeforeSaving)
{
    LayoutFolder folder;
    // Existing content, so that the "No" answer below can be seen to leave the file alone.
    folder.writeFile("Receipt80.txt", "Old header\r\n");
    TReceiptFormatForm form(ReceiptWidth::Mm80);
    form.iCoyCode = 1;
    form.show();
    child<QPlainTextEdit>(form, "AddressMemo")->setPlainText(QString::fromUtf8("Tāmaki Dairy\n12 Queen St, Māngere"));
    child<QPlainTextEdit>(form, "NotesMemo")->setPlainText(QString::fromUtf8("Ngā mihi nui ☕ Café"));
    // Each character is named once, in the order it is first met across both memos: ā occurs in
    // three words but is listed once. The é of Café is absent because the code page has it. ☕ has
    // no nearest letter and becomes a question mark.
    const QString question = QString::fromUtf8(
        "The receipt cannot print these characters: ā, ☕.\n\nSave them as the nearest letters instead (ā as a, ☕ as ?)?");

    // "No": nothing is saved, the texts stay as typed
    folder.dialogs.answer(platform::Answer::No, question);
    click(form, "AcceptBtn");
    EXPECT_EQ(folder.dialogs.texts(), QStringList{question});
    EXPECT_EQ(folder.readFile("Receipt80.txt"), QByteArray("Old header\r\n"));
    // The notes are held back together with the header, although the question covers both memos at
    // once.
    EXPECT_FALSE(QFile::exists(folder.path() + "/ReceiptNotes.txt"));

    // "Yes": the nearest letters, shown in the boxes and saved
    folder.dialogs.answer(platform::Answer::Yes, question);
    click(form, "AcceptBtn");
    EXPECT_EQ(folder.readFile("Receipt80.txt"), QByteArray("Tamaki Dairy\r\n12 Queen St, Mangere\r\n"));
    EXPECT_EQ(folder.readFile("ReceiptNotes.txt"), QByteArray("Nga mihi nui ? Caf\xe9\r\n"));
    // The memo itself now holds the replaced letters, which is why the next save finds nothing
    // left to ask about.
    EXPECT_EQ(child<QPlainTextEdit>(form, "AddressMemo")->toPlainText(), "Tamaki Dairy\n12 Queen St, Mangere");

    // texts the code page holds save without a question
    folder.dialogs.clearRecord();
    click(form, "AcceptBtn");
    EXPECT_TRUE(folder.dialogs.texts().isEmpty()) << folder.dialogs.texts().join("; ").toStdString();
}

TEST(ReceiptLayoutDialog, TheTwoWidthsDiffer)
{
    LayoutFolder folder;
    // Both widths start from the same settings, so the differences checked below come from the
    // forms and not from the files.
    for (const char* ini : {"Receipt80.ini", "Receipt60.ini"})
        folder.writeFile(ini, "[COYNAME]\r\nsize=14\r\n[BARCODES]\r\nOn=YES\r\n");
    // Mm58 is the width whose files and captions say 60.
    TReceiptFormatForm form80(ReceiptWidth::Mm80), form60(ReceiptWidth::Mm58);
    for (TReceiptFormatForm* form : {&form80, &form60}) {
        form->iCoyCode = 1;
        form->show();
        child<QPlainTextEdit>(*form, "AddressMemo")->setPlainText("\n");  // one empty line
    }
    EXPECT_EQ(child<QComboBox>(form80, "SizeBox")->currentIndex(), 4);
    EXPECT_EQ(child<QComboBox>(form60, "SizeBox")->currentIndex(), -1);  // 14 is not in the 60 mm list
    // The box shows the 14 as plain text without a selected entry, and so the save below writes
    // size 0 for this width.
    EXPECT_EQ(child<QComboBox>(form60, "SizeBox")->currentText(), "14");
    // The same On=YES ticks the 80 mm box and leaves the 60 mm one clear. Each is then saved by
    // its state: ticked as "no", clear as "yes".
    EXPECT_TRUE(child<QCheckBox>(form80, "BarcodeBox")->isChecked());
    EXPECT_FALSE(child<QCheckBox>(form60, "BarcodeBox")->isChecked());
    EXPECT_EQ(child<QCheckBox>(form60, "BarcodeBox")->text(), "Turn off barcodes/stock codes on receipts");
    click(form80, "AcceptBtn");
    click(form60, "AcceptBtn");
    EXPECT_EQ(readLookFile(folder.path() + "/Receipt80.ini").barcodesOn, "no");
    EXPECT_EQ(readLookFile(folder.path() + "/Receipt60.ini").barcodesOn, "yes");
    EXPECT_EQ(readLookFile(folder.path() + "/Receipt60.ini").nameSize, 0);
    // The same memo of one empty line is saved as a lone CR LF at 80 mm, while at 60 mm no file is
    // made.
    EXPECT_EQ(folder.readFile("Receipt80.txt"), QByteArray("\r\n"));
    EXPECT_FALSE(QFile::exists(folder.path() + "/Receipt60.txt"));
}

TEST(ReceiptLayoutDialog, PreviewsTheFirstDocketWithTheSavedFiles)
{
    LayoutFolder folder;
    TReceiptFormatForm none(ReceiptWidth::Mm80);
    none.iCoyCode = 2;  // a company without dockets
    none.show();
    click(none, "PreviewStdBtn");
    // With no docket to show, the click ends in this message and a beep, and no preview opens that
    // would have to be closed.
    EXPECT_EQ(folder.dialogs.texts(), QStringList{"You must create at least one cash receipt to review."});
    EXPECT_EQ(folder.dialogs.beeps(), 1);

    TReceiptFormatForm form80(ReceiptWidth::Mm80), form60(ReceiptWidth::Mm58);
    form80.iCoyCode = form60.iCoyCode = 1;
    form80.show();
    form60.show();
    bool maximised = false;
    // The standard preview replaces the text of both lines of docket 1234 with the sample
    // sentence, hence the count of 2, but keeps the docket's real number.
    const QStringList test = previewTexts([&] { click(form80, "PreviewStdBtn"); }, &maximised);
    EXPECT_TRUE(maximised);
    EXPECT_EQ(test.count("This is a test stock item."), 2) << test.join(" | ").toStdString();
    EXPECT_TRUE(test.contains("Thank you for...."));
    EXPECT_TRUE(test.contains("Transaction No.  1234"));
    // The user-defined preview prints the real lines: quantity 2 and price 3.50 from the docket
    // line, the unit EA from the stock record of MILK2L.
    const QStringList real = previewTexts([&] { click(form60, "PreviewUDBtn"); });
    EXPECT_TRUE(real.contains("2.00 EA of Milk 2 litre @ 3.50")) << real.join(" | ").toStdString();
    EXPECT_TRUE(real.contains("Transaction No.  1234"));
}

TEST(ReceiptPreview, SaleTextAndCashOutLine)
{
    LayoutFolder folder;
    folder.addDocket(300, 40, 0, "CASH", 40, 0, {{"saletext", "Table 4, deliver to the deck"}});
    // The description has to be exactly "Cash out." with its full stop for the previews to leave
    // out the code.
    folder.addLine(300, "CASH OUT", "Cash out.", 40, 0, 0, {{"CASHOUT", 40.0}});
    for (ReceiptHeader header : {ReceiptHeader::Standard, ReceiptHeader::UserDefined}) {
        TSalesSlipPreviewForm preview(ReceiptWidth::Mm80, header);
        preview.iCoyCode = 1;
        preview.dSlipNo = 300;
        // Lays out the pages directly, so no window opens and no timer is needed to close one.
        const ReceiptOutcome out = preview.layOut();
        ASSERT_TRUE(out.ok) << out.error.toStdString();
        const report::Page& page = out.pages.pages.front();
        // Joined with spaces because a long text can be laid out as several pieces.
        EXPECT_EQ(page.texts("saleText").join(' '), "Table 4, deliver to the deck");
        EXPECT_TRUE(page.texts("code").isEmpty());  // the cash-out line has no code line
        EXPECT_EQ(page.texts("desc"), QStringList{"Cash out"});
    }
    // the printed receipt has neither difference
    const ReceiptOutcome printed = layOutSaleReceipt(folder.request(300));
    // The same docket through the print path: the code appears and the sale text has no element at
    // all.
    EXPECT_EQ(printed.pages.pages.front().texts("code"), QStringList{"CASH OUT"});
    EXPECT_EQ(printed.pages.pages.front().find("saleText"), nullptr);
}

TEST(ReceiptLogoDialog, AcceptsOnlyTheReceiptLogoFileOfTheDataFolder)
{
    LayoutFolder folder;
    QDir().mkpath(folder.path() + "/images");
    QImage logo(40, 10, QImage::Format_RGB32);
    logo.fill(Qt::black);
    ASSERT_TRUE(logo.save(folder.path() + "/images/logoss.bmp", "BMP"));
    // Prepares the answer to the next picker that opens. The path is captured by value because the
    // handler runs later, during the click; the reference cast throws if some other dialog opens
    // instead.
    const auto pick = [&](const QString& path) {
        folder.dialogs.onModal([path](QDialog& d) {
            auto& picker = dynamic_cast<shell::TGetImageFile&>(d);
            picker.bFileSel = true;
            picker.sFileName = path;
            return int(QDialog::Accepted);
        });
    };
    // Reads the stored location independently of the form, so the checks see what was really
    // saved.
    const shell::ImageLocations images(folder.path());
    TWZSSLogoForm form;
    form.sCoyCode = "1";
    form.show();

    // The file name fits apart from its case, but the path lacks the images folder, so it is
    // refused.
    pick(folder.path() + "/LOGOSS.BMP");  // another folder
    click(form, "LoadBtn");
    pick("C:\\Pictures\\logoss.bmp");
    click(form, "LoadBtn");
    EXPECT_EQ(folder.dialogs.texts(),
              (QStringList{"Logo file must be 'logoss.bmp'!", "Logo file must be 'logoss.bmp'!"}));
    // Neither refused choice has left anything behind in the settings.
    EXPECT_EQ(images.receiptLogo("1"), "");

    const QString lowerCase = folder.path() + "/images/logoss.bmp";
    pick(lowerCase);
    click(form, "LoadBtn");
    EXPECT_EQ(images.receiptLogo("1"), lowerCase);
    // Asks whether the label itself is shown within the form, whatever the state of the window on
    // the screen.
    EXPECT_TRUE(child<QLabel>(form, "Image1")->isVisibleTo(&form));
    pick("c:\\vrd\\database\\images\\logoss.bmp");  // the Windows path names the same file
    click(form, "LoadBtn");
    // The path is stored as it was picked, not turned into the path of the local data folder.
    EXPECT_EQ(images.receiptLogo("1"), "c:\\vrd\\database\\images\\logoss.bmp");

    click(form, "ClearBtn");
    EXPECT_EQ(images.receiptLogo("1"), "");
    EXPECT_FALSE(child<QLabel>(form, "Image1")->isVisibleTo(&form));
    // Clearing removes the stored location only; the picture stays on disk.
    EXPECT_TRUE(QFile::exists(folder.path() + "/images/logoss.bmp"));
    // Still the two refusals from above: accepted choices and clearing give no message.
    EXPECT_EQ(folder.dialogs.texts().size(), 2);
}

TEST(ReceiptSettingsChooser, OpensTheLayoutDialogOfEachWidth)
{
    LayoutFolder folder;
    QStringList captions;
    // One handler for each of the two clicks below, prepared in advance because every click blocks
    // until its dialog is answered.
    for (int i = 0; i < 2; ++i) {
        folder.dialogs.onModal(
            [&](QDialog& d) {
                captions << d.windowTitle();
                // The chooser has to hand its own company on to the dialog it opens.
                EXPECT_EQ(dynamic_cast<TReceiptFormatForm&>(d).iCoyCode, 1);
                // Leaves the layout dialog without saving.
                return int(QDialog::Rejected);
            },
            "brindle::documents::TReceiptFormatForm");
    }
    TWZReceiptSeetingsForm chooser;
    chooser.iCoyCode = 1;
    EXPECT_EQ(chooser.windowTitle(), "Receipt settings selection");
    click(chooser, "Btn80");
    click(chooser, "Btn60");
    EXPECT_EQ(captions, (QStringList{"Receipt settings for 80mm receipts.", "Receipt settings for 60mm receipts."}));
}

} // namespace receipt_forms_test
