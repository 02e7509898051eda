// The checkout scale set-up TWZScalesForm through its widgets.
#include "counter_fixture.h"
#include "platform/IniFile.h"
#include "pos/forms/ScalesForm.h"
#include "shell/forms/SettingsPickers.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <gtest/gtest.h>

using namespace brindle;
using namespace brindle::pos;
using namespace brindle::testing;

namespace scales_form_test {

// Works the scale set-up form through its boxes and buttons, then reads Scales.ini back to see
// what was stored. Settings the form should find must be written before it is built, and answers
// to its dialogs must be registered before the button that opens them is clicked. Accepting sets
// bOk, closes the form and writes the file; a refused accept leaves the form open and the stored
// model as it was.
const QStringList kPorts = {"/dev/ttyS0", "/dev/ttyUSB0"};

TEST(ScalesForm, TheMagellanModelAsksForItsScannerPortAndAcceptWritesScalesIni)
{
    PosDataFolder folder;
    ScriptedDialogs dialogs;
    TWZScalesForm form(folder.dataDir, kPorts);
    form.show();
    EXPECT_EQ(form.windowTitle(), "Select com port name for checkout scales.");
    EXPECT_EQ(form.ComboBox1->count(), 5);
    EXPECT_EQ(form.ComboBox1->currentIndex(), 0);
    EXPECT_FALSE(form.ComboBox3->isVisible());
    EXPECT_FALSE(form.edScaleDriver->isVisible());
    form.ComboBox1->setCurrentIndex(4);
    // Qt emits activated only for a user's choice, so setCurrentIndex alone would not run what the
    // form does when a model is picked.
    emit form.ComboBox1->activated(4);
    EXPECT_TRUE(form.ComboBox3->isVisible());
    EXPECT_TRUE(form.Label3->isVisible());
    // Index 1 makes the scale's port /dev/ttyUSB0. ComboBox3 is left alone, and its /dev/ttyS0 is
    // stored as the scanner's port.
    form.ComboBox2->setCurrentIndex(1);
    form.BitBtn1->click();
    EXPECT_TRUE(form.bOk);
    EXPECT_FALSE(form.isVisible());
    platform::IniFile ini(folder.dataDir + "/Scales.ini");
    EXPECT_EQ(ini.readString("ScaleSet", "Scale"), "MAG");
    EXPECT_EQ(ini.readString("ScaleSet", "Name"), "/dev/ttyUSB0");
    EXPECT_EQ(ini.readString("ScanCom", "Comport"), "/dev/ttyS0");
}

TEST(ScalesForm, AModelTheListDoesNotOfferMustBeChangedBeforeAccept)
{
    PosDataFolder folder;
    ScriptedDialogs dialogs;
    platform::IniFile(folder.dataDir + "/Scales.ini").writeString("ScaleSet", "Scale", "WEDDER1");
    TWZScalesForm form(folder.dataDir, kPorts);
    form.show();
    // WEDDER1 matches none of the offered models, so nothing is selected and the driver box is
    // shown instead.
    EXPECT_EQ(form.ComboBox1->currentIndex(), -1);
    EXPECT_TRUE(form.edScaleDriver->isVisible());
    form.BitBtn1->click();
    EXPECT_FALSE(form.bOk);
    EXPECT_TRUE(form.isVisible());
    EXPECT_EQ(dialogs.texts(), QStringList{"Not the correct settings.  Please correct or Cancel."});
    form.BitBtn2->click();
    EXPECT_FALSE(form.bOk);
    EXPECT_EQ(platform::IniFile(folder.dataDir + "/Scales.ini").readString("ScaleSet", "Scale"), "WEDDER1");
}

// Finds the button by its object name. A missing one ends only this helper, and the calling
// handler carries on.
void press(QDialog& form, const char* button)
{
    auto* b = form.findChild<QPushButton*>(QLatin1String(button));
    ASSERT_TRUE(b) << button;
    b->click();
}

// The driver file picker: "..." shows beside the driver box while no model
// is chosen; a file found with "Browse" is written in lower case, a typed
// one as typed; the picker says no driver file is loaded here; the path is
// stored as the driver location with the model chosen afterwards.
TEST(ScalesForm, TheDriverPickerFillsTheDriverLocationThatAcceptStores)
{
    PosDataFolder folder;
    ScriptedDialogs dialogs;
    platform::IniFile(folder.dataDir + "/Scales.ini").writeString("ScaleSet", "Scale", "WEDDER1");
    const QString driver = folder.dataDir + "/Drivers/CasScale.OCX";
    QDir().mkpath(folder.dataDir + "/Drivers");
    // An empty file is enough, as only its path is used. The capitals in the name let the
    // lower-casing show.
    QFile(driver).open(QIODevice::WriteOnly);

    TWZScalesForm form(folder.dataDir, kPorts);
    form.show();
    ASSERT_TRUE(form.DriverBtn->isVisible());
    dialogs.onModal([](QDialog& picker) {
        EXPECT_NE(qobject_cast<shell::TFindScalesActiveXFile*>(&picker), nullptr);
        EXPECT_EQ(picker.windowTitle(), "Find OPOS driver for selected checkout scale");
        auto* note = picker.findChild<QLabel*>("NoteLabel");
        EXPECT_TRUE(note && note->text() == shell::TFindScalesActiveXFile::notLoadedNote());
        press(picker, "BrowseBtn");
        press(picker, "ConfirmBtn");
        return int(QDialog::Accepted);
    });
    // Browse opens this dialog while the picker's handler is still running, so both handlers are
    // registered before DriverBtn is clicked.
    dialogs.onModal([&](QDialog& chooser) {
        auto* files = qobject_cast<QFileDialog*>(&chooser);
        EXPECT_TRUE(files && files->nameFilters().join(";;").contains("*.ocx"));
        // This is the name Qt gives the file name box in its own, non-native file dialog.
        if (auto* name = chooser.findChild<QLineEdit*>("fileNameEdit"))
            name->setText(driver);
        chooser.accept();
        return int(QDialog::Accepted);
    }, "QFileDialog");
    form.DriverBtn->click();
    EXPECT_EQ(form.edScaleDriver->text(), driver.toLower());

    // Typed into the picker's box, blanks around it; then a model.
    dialogs.onModal([](QDialog& picker) {
        // The blanks at both ends are dropped and the capitals kept, giving /opt/Scales/Cas.ocx.
        picker.findChild<QLineEdit*>("PathEdit")->setText("  /opt/Scales/Cas.ocx ");
        press(picker, "ConfirmBtn");
        return int(QDialog::Accepted);
    });
    form.DriverBtn->click();
    EXPECT_EQ(form.edScaleDriver->text(), "/opt/Scales/Cas.ocx");
    form.ComboBox1->setCurrentIndex(0);
    emit form.ComboBox1->activated(0);
    // Choosing a model hides the picker button, but the path already entered is kept and stored
    // with the model.
    EXPECT_FALSE(form.DriverBtn->isVisible());
    form.BitBtn1->click();
    ASSERT_TRUE(form.bOk);
    const platform::IniFile ini(folder.dataDir + "/Scales.ini");
    EXPECT_EQ(ini.readString("ScaleSet", "Scale"), "CAS");
    EXPECT_EQ(ini.readString("ScaleSet", "ActivexLoc"), "/opt/Scales/Cas.ocx");
}

} // namespace scales_form_test
