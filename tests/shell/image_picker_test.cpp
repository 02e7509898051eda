// The picture picker, Imageloc.ini and the company logo dialog.
#include "shell/forms/CoyLogoForm.h"
#include "shell/GetImageFile.h"
#include "shell/ImageLocations.h"

#include "company_fixture.h"
#include "support/ScriptedDialogs.h"

#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace image_picker_test {

using namespace brindle;
using namespace brindle::shell;
using brindle::testing::CompanyFolders;
using brindle::testing::ScriptedDialogs;

namespace {

// Buttons are found by object name. A missing one is reported, but the ASSERT leaves only this
// helper, so the calling step runs on. The click is handled before the call returns.
void click(QDialog& form, const char* name)
{
    auto* b = form.findChild<QPushButton*>(QLatin1String(name));
    ASSERT_TRUE(b) << name;
    QTest::mouseClick(b, Qt::LeftButton);
}

// Types a path into the picker's path box, then confirms.
ScriptedDialogs::ModalStep typePath(const QString& path)
{
    // The path is captured by value because the step runs later, inside runModal, when the
    // argument of typePath is gone.
    return [path](QDialog& d) {
        d.findChild<QLineEdit*>("Edit1")->setText(path);
        click(d, "ConfirmBtn");
        return int(QDialog::Accepted);
    };
}

} // namespace

TEST(GetImageFile, ListShowsPictureFilesAndPreviewsThePickedOne)
{
    // Four of the five files are listed: the choice goes by extension, so broken.jpg appears
    // although its content is no picture, and notes.txt does not.
    CompanyFolders f;
    const QString folder = f.data.root() + "/pics";
    f.writePicture(folder, "Shop Front.PNG");
    f.writePicture(folder, "dog.jpg");
    f.writePicture(folder, "logo.bmp");
    f.writeJunk(folder, "broken.jpg");
    f.writeJunk(folder, "notes.txt");

    ScriptedDialogs dialogs;
    dialogs.onModal([&](QDialog& d) {
        auto* list = d.findChild<QListWidget*>("FileListBox1");
        QStringList names;
        for (int i = 0; i < list->count(); ++i)
            names << list->item(i)->text();
        // The order ignores letter case: sorting by character code would put "Shop Front.PNG"
        // first, since capital S comes before small b.
        EXPECT_EQ(names, QStringList({"broken.jpg", "dog.jpg", "logo.bmp", "Shop Front.PNG"}));

        auto* preview = d.findChild<QLabel*>("Image1");
        emit list->itemClicked(list->findItems("Shop Front.PNG", Qt::MatchExactly).first());
        EXPECT_EQ(d.findChild<QLineEdit*>("Edit1")->text(), folder + "/Shop Front.PNG");
        EXPECT_FALSE(preview->pixmap().isNull());
        // A file that is not a picture clears the preview and breaks nothing.
        emit list->itemClicked(list->findItems("broken.jpg", Qt::MatchExactly).first());
        EXPECT_TRUE(preview->pixmap().isNull());
        emit list->itemClicked(list->findItems("dog.jpg", Qt::MatchExactly).first());
        EXPECT_FALSE(preview->pixmap().isNull());
        // Confirm takes the path left in Edit1 by the last click on the list, so the results below
        // name dog.jpg and not the two files picked before it.
        click(d, "ConfirmBtn");
        return int(QDialog::Accepted);
    });
    TGetImageFile picker(nullptr, folder);
    platform::dialogs().runModal(picker);
    EXPECT_TRUE(picker.bFileSel);
    EXPECT_EQ(picker.sFileLoc, folder + "/dog.jpg");
    EXPECT_EQ(picker.sFileName, picker.sFileLoc);
    EXPECT_EQ(picker.sFile, "dog.jpg");
    EXPECT_TRUE(dialogs.texts().isEmpty());
}

TEST(GetImageFile, ConfirmAndCancelResults)
{
    CompanyFolders f;
    struct Case {
        QString typed;
        const char* button;
        bool selected;
        QString file;
        QStringList messages;
    };
    // Blank text counts as no file and gives a message, while Cancel drops a typed path silently.
    // The name is taken after the last separator of either kind: "C:\VRD\Pics\Cat.JPG" gives
    // "Cat.JPG", with its letter case kept.
    const Case cases[] = {
        {"   ", "ConfirmBtn", false, "", {"No file selected."}},
        {"  C:\\VRD\\Pics\\Cat.JPG ", "ConfirmBtn", true, "Cat.JPG", {}},
        {"/srv/pics/Cat.png", "ConfirmBtn", true, "Cat.png", {}},
        {"/srv/pics/Cat.png", "CancelBtn", false, "", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed.toStdString() + " " + c.button);
        ScriptedDialogs dialogs;
        const char* buttonName = c.button;
        dialogs.onModal([&](QDialog& d) {
            d.findChild<QLineEdit*>("Edit1")->setText(c.typed);
            click(d, buttonName);
            EXPECT_FALSE(d.isVisible());   // the dialog closes in every case
            // Rejected comes back even where a file was confirmed, so bFileSel has to come from
            // the button and not from this value.
            return int(QDialog::Rejected);
        });
        // No picture is written in this test, so the confirmed rows also show that Confirm does
        // not ask for the file to exist.
        TGetImageFile picker(nullptr, f.data.root());
        platform::dialogs().runModal(picker);
        EXPECT_EQ(picker.bFileSel, c.selected);
        EXPECT_EQ(picker.sFile, c.file);
        EXPECT_EQ(picker.sFileLoc, c.selected ? c.typed.trimmed() : QString());
        EXPECT_EQ(dialogs.texts(), c.messages);
    }
}

TEST(GetImageFile, BrowseKeepsTheLetterCaseOfTheChosenPath)
{
    CompanyFolders f;
    const QString folder = f.data.root() + "/Pictures";
    const QString chosen = f.writePicture(folder, "ShopFront.PNG");

    ScriptedDialogs dialogs;
    // Two dialogs are nested here. Clicking BrowseBtn opens the file chooser, whose step below
    // runs to its end before click returns, so Edit1 already holds the chosen path on the next
    // line.
    dialogs.onModal([&](QDialog& d) {
        click(d, "BrowseBtn");
        EXPECT_EQ(d.findChild<QLineEdit*>("Edit1")->text(), chosen);
        click(d, "ConfirmBtn");
        return int(QDialog::Accepted);
    });
    dialogs.onModal([&](QDialog& d) {
        // The user types the file's name into the chooser and opens it.
        auto* name = d.findChild<QLineEdit*>("fileNameEdit");
        // EXPECT and the if stand in for ASSERT, which cannot be used in a lambda that returns a
        // value.
        EXPECT_TRUE(name);
        if (name)
            name->setText(chosen);
        d.accept();
        EXPECT_EQ(d.result(), int(QDialog::Accepted));
        return int(QDialog::Rejected);
    }, "QFileDialog");
    TGetImageFile picker(nullptr, folder);
    platform::dialogs().runModal(picker);
    EXPECT_TRUE(picker.bFileSel);
    EXPECT_EQ(picker.sFileName, chosen);
    EXPECT_EQ(picker.sFile, "ShopFront.PNG");
}

TEST(ImageLocations, KeysPerCompanyAndRow)
{
    CompanyFolders f;
    const ImageLocations images(f.data.path());
    EXPECT_EQ(images.companyLogo("1"), "");
    ASSERT_TRUE(images.setCompanyLogo("1", "/x/logo.bmp"));
    ASSERT_TRUE(images.setReceiptLogo("1", "/x/logoss.bmp"));
    ASSERT_TRUE(images.setCompanyLogo("2", "/y/logo.bmp"));
    EXPECT_EQ(images.companyLogo("1"), "/x/logo.bmp");
    EXPECT_EQ(images.receiptLogo("1"), "/x/logoss.bmp");
    EXPECT_EQ(images.companyLogo("2"), "/y/logo.bmp");
    ASSERT_TRUE(images.clearCompanyLogo("1"));
    EXPECT_EQ(images.companyLogo("1"), "");
    EXPECT_EQ(images.receiptLogo("1"), "/x/logoss.bmp");   // the other key stays

    // Sections and keys match in any letter case, as in the stored files.
    QFile ini(images.iniPath());
    // Append keeps the entries written above. The new section is in capitals and is asked for in
    // small letters, and the object made before the write still finds it.
    ASSERT_TRUE(ini.open(QIODevice::Append));
    ini.write("[ABC123-1]\r\nimageloc=C:\\VRD\\Pics\\abc.jpg\r\n");
    ini.close();
    EXPECT_EQ(images.pictureFor("abc123-1"), "C:\\VRD\\Pics\\abc.jpg");
}

TEST(ImageLocations, LoadingAStoredPathNeverFails)
{
    CompanyFolders f;
    // Written under the program folder in mixed case, so the stored path C:\VRD\pics\abc.jpg has
    // to be mapped to that folder and then matched without regard to case in both the folder and
    // the file name.
    const QString good = f.writePicture(f.programDir() + "/Pics", "Abc.JPG");
    f.writeJunk(f.programDir() + "/Pics", "junk.png");
    EXPECT_FALSE(loadPicture(good).isNull());
    EXPECT_FALSE(loadPicture("C:\\VRD\\pics\\abc.jpg").isNull());   // mapped, letter case ignored
    // The file is there but cannot be decoded. It gives a null picture, just like the missing
    // file, the folder and the empty path.
    EXPECT_TRUE(loadPicture("C:\\VRD\\pics\\junk.png").isNull());
    EXPECT_TRUE(loadPicture("C:\\VRD\\pics\\missing.png").isNull());
    EXPECT_TRUE(loadPicture("C:\\VRD\\pics").isNull());            // a folder
    EXPECT_TRUE(loadPicture("").isNull());
}

TEST(ImageLocations, CompanyLogoFileCheck)
{
    CompanyFolders f;
    f.writePicture(f.imagesDir(), "LOGO.BMP");
    f.writePicture(f.data.root() + "/pics", "logo.bmp");
    const ImageLocations images(f.data.path());
    EXPECT_TRUE(images.isCompanyLogoFile(f.imagesDir() + "/LOGO.BMP"));
    // The ".." is resolved before the comparison, so another spelling of the same folder still
    // counts.
    EXPECT_TRUE(images.isCompanyLogoFile(f.data.path() + "/../data/images/LOGO.BMP"));
    // C:\VRD\DATABASE stands for the data folder, so a path in the stored Windows form is mapped
    // before it is compared.
    EXPECT_TRUE(images.isCompanyLogoFile("c:\\vrd\\database\\images\\logo.bmp"));
    EXPECT_TRUE(images.isCompanyLogoFile("C:\\VRD\\DATABASE\\IMAGES\\LOGO.BMP"));
    EXPECT_FALSE(images.isCompanyLogoFile("D:\\pics\\logo.bmp"));
    EXPECT_FALSE(images.isCompanyLogoFile(f.data.root() + "/pics/logo.bmp"));
    EXPECT_FALSE(images.isCompanyLogoFile(f.imagesDir() + "/logoss.bmp"));
}

TEST(CoyLogoForm, LoadsOnlyTheLogoFileAndClears)
{
    CompanyFolders f;
    const QString logo = f.writePicture(f.imagesDir(), "Logo.bmp");
    const QString elsewhere = f.writePicture(f.data.root() + "/pics", "logo.bmp");
    const ImageLocations images(f.data.path());

    ScriptedDialogs dialogs;
    // The class names keep the steps apart: this one serves the logo form, and each click on
    // LoadBtn inside it opens a picker that takes the next picker step registered below.
    dialogs.onModal([&](QDialog& d) {
        auto* picture = d.findChild<QLabel*>("Image1");
        EXPECT_FALSE(picture->isVisible());   // no key yet
        click(d, "LoadBtn");                  // another folder's logo.bmp
        EXPECT_EQ(dialogs.texts(), QStringList{"Logo file must be 'logo.bmp'!"});
        EXPECT_EQ(images.companyLogo("4"), "");
        EXPECT_FALSE(picture->isVisible());

        click(d, "LoadBtn");                  // the data folder's logo
        EXPECT_TRUE(picture->isVisible());
        EXPECT_EQ(images.companyLogo("4"), logo);   // as chosen
        EXPECT_EQ(images.companyLogo("1"), "");

        click(d, "ClearBtn");
        EXPECT_FALSE(picture->isVisible());
        EXPECT_EQ(images.companyLogo("4"), "");
        EXPECT_TRUE(static_cast<TCoyLogoForm&>(d).cleared());
        click(d, "ExitBtn");
        return int(QDialog::Accepted);
    }, "brindle::shell::TCoyLogoForm");
    // The order matters: the first load gets the file that is refused, the second the accepted
    // one.
    dialogs.onModal(typePath(elsewhere), "brindle::shell::TGetImageFile");
    dialogs.onModal(typePath(logo), "brindle::shell::TGetImageFile");

    TCoyLogoForm form;
    // The company has to be set before the form is shown, since its key decides whether a logo is
    // loaded.
    form.sCoyCode = "4";
    platform::dialogs().runModal(form);
    EXPECT_EQ(dialogs.beeps(), 1);
}

TEST(CoyLogoForm, ShowsTheFixedFileWhateverTheKeyNames)
{
    CompanyFolders f;
    const ImageLocations images(f.data.path());
    ASSERT_TRUE(images.setCompanyLogo("1", "C:\\VRD\\DATABASE\\IMAGES\\LOGO.BMP"));

    // The key is set but there is no logo file: the message, no picture.
    {
        ScriptedDialogs dialogs;
        dialogs.onModal([&](QDialog& d) {
            EXPECT_FALSE(d.findChild<QLabel*>("Image1")->isVisible());
            return int(QDialog::Accepted);
        });
        TCoyLogoForm form;
        form.sCoyCode = "1";
        platform::dialogs().runModal(form);
        // The message names the real path from companyLogoFile(), not the text stored in the key,
        // and the two blanks after "logo" are part of it.
        EXPECT_EQ(dialogs.texts(), QStringList{"Could not find logo  " + images.companyLogoFile()
                                               + ". You need to reload!"});
        EXPECT_EQ(dialogs.beeps(), 1);
    }
    // A file that is not a picture under the logo's name: the same.
    f.writeJunk(f.imagesDir(), "logo.bmp");
    {
        ScriptedDialogs dialogs;
        dialogs.onModal([&](QDialog&) { return int(QDialog::Accepted); });
        TCoyLogoForm form;
        form.sCoyCode = "1";
        platform::dialogs().runModal(form);
        EXPECT_EQ(dialogs.texts().size(), 1);
    }
    f.writePicture(f.imagesDir(), "logo.bmp", 600, 150);
    {
        ScriptedDialogs dialogs;
        dialogs.onModal([&](QDialog& d) {
            auto* picture = d.findChild<QLabel*>("Image1");
            EXPECT_TRUE(picture->isVisible());
            // A large logo is shrunk with its shape kept, and shown whole.
            EXPECT_EQ(picture->pixmap().size(), QSize(480, 120));
            // Pending layout events are handled first, otherwise the label could still have its
            // width from before the picture was set.
            QCoreApplication::processEvents();
            EXPECT_GE(picture->width(), 480);
            return int(QDialog::Accepted);
        });
        TCoyLogoForm form;
        form.sCoyCode = "1";
        platform::dialogs().runModal(form);
        EXPECT_TRUE(dialogs.texts().isEmpty());
    }
}

} // namespace image_picker_test
