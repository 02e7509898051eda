// The checkout scale set-up TWZScalesForm through its widgets.
#include "counter_fixture.h"
#include "platform/IniFile.h"
#include "pos/forms/ScalesForm.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <gtest/gtest.h>

using namespace brindle;
using namespace brindle::pos;
using namespace brindle::testing;

namespace scales_form_test {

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
    emit form.ComboBox1->activated(4);
    EXPECT_TRUE(form.ComboBox3->isVisible());
    EXPECT_TRUE(form.Label3->isVisible());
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

} // namespace scales_form_test
