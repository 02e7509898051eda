// The staff details screen: what it shows of a details row and what a save
// writes, an unset birthday or start day staying unset.
#include "shell/StaffDetailsEdit.h"
#include "shell/forms/StaffDetailsForm.h"

#include "main_menu_fixture.h"
#include "security_fixture.h"
#include "support/FakeClock.h"
#include "support/QtPrinting.h"
#include "support/ScriptedDialogs.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

using namespace brindle;
using namespace brindle::shell;
using brindle::testing::child;

namespace {

const QString kDetailsClass = QStringLiteral("brindle::shell::TStaffDetailsForm");

class Details : public ::testing::Test {
protected:
    Details()
    {
        staff.open(lane.dataDir, kStaffTable);
        appendStaffRow(staff, "105", 7);
    }

    // Shows the screen for the staff table's current row and runs steps.
    int onScreen(std::function<void(QDialog&)> steps, int coyCode = 2)
    {
        dialogs.onModal(
            [steps](QDialog& form) {
                steps(form);
                return int(QDialog::Rejected);
            },
            kDetailsClass);
        TStaffDetailsForm form(staff);
        form.iCoyCode = coyCode;
        return platform::dialogs().runModal(form);
    }

    StaffDetails stored()
    {
        data::Table t;
        t.open(lane.dataDir, kStaffTable);
        EXPECT_TRUE(t.locate({"STAFFID"}, {"105"}));
        return readStaffDetails(t);
    }

    brindle::testing::ShellLane lane;
    brindle::testing::FakeClock clock{QDateTime(QDate(2024, 3, 15), QTime(10, 0))};
    brindle::testing::ScriptedDialogs dialogs;
    data::Table staff;
};

} // namespace

TEST(EmploymentTypes, ListOrderAndStoredCodes)
{
    QStringList codes;
    for (const auto& t : employmentTypes())
        codes << t.code;
    EXPECT_EQ(codes, QStringList({"FTP", "PTP", "FTC", "PTC", "FTT", "PTT", "PROB"}));
    EXPECT_EQ(employmentTypes()[6].caption, "Probationary");
    EXPECT_EQ(employmentTypeIndex(""), 0) << "empty selects the first";
    EXPECT_EQ(employmentTypeIndex("PROB"), 6);
    EXPECT_EQ(employmentTypeIndex("XYZ"), -1) << "a code outside the list selects nothing";
}

TEST_F(Details, UnsetDatesStayUnsetAndEverySaveWritesCompanyAndCurron)
{
    const int result = onScreen([](QDialog& form) {
        EXPECT_EQ(child<QComboBox>(form, "ComboBox1")->currentText(), "Full time - permanent");
        EXPECT_EQ(child<QDateEdit>(form, "DateTimePicker1")->text(), "Not set");
        EXPECT_EQ(child<QDateEdit>(form, "DateTimePicker2")->text(), "Not set");
        EXPECT_EQ(QApplication::focusWidget(), child<QLineEdit>(form, "EdPos"));
        child<QLineEdit>(form, "EdPos")->setText("Barista ");
        child<QLineEdit>(form, "edPreStart")->setText("0730");
        child<QCheckBox>(form, "CheckBox1")->setChecked(true);
        QTest::mouseClick(child<QPushButton>(form, "BitBtn1"), Qt::LeftButton);
    });
    EXPECT_EQ(result, QDialog::Accepted) << "a save closes the window";
    const StaffDetails d = stored();
    EXPECT_FALSE(d.birthday.isValid()) << "not today's date";
    EXPECT_FALSE(d.startDay.isValid());
    EXPECT_EQ(d.position, "Barista") << "read back without trailing blanks";
    EXPECT_EQ(d.preStart, "0730");
    EXPECT_EQ(d.empType, "FTP");
    EXPECT_EQ(d.stActive, 1);
    EXPECT_EQ(d.coyCode, 2) << "the company number replaces what the row held";
    EXPECT_EQ(d.staffId, "105");
}

TEST_F(Details, StoredValuesShownAndAChosenDateSaved)
{
    StaffDetails d = readStaffDetails(staff);
    d.birthday = QDate(1990, 2, 3);
    d.empType = "PROB";
    d.daysOn = "Mon-Fri";
    writeStaffDetails(staff, d);
    onScreen([](QDialog& form) {
        EXPECT_EQ(child<QComboBox>(form, "ComboBox1")->currentText(), "Probationary");
        EXPECT_EQ(child<QDateEdit>(form, "DateTimePicker1")->date(), QDate(1990, 2, 3));
        EXPECT_EQ(child<QLineEdit>(form, "edDaysOn")->text(), "Mon-Fri");
        EXPECT_FALSE(child<QCheckBox>(form, "CheckBox1")->isChecked());
        child<QDateEdit>(form, "DateTimePicker2")->setDate(QDate(2024, 3, 15));
        QTest::mouseClick(child<QPushButton>(form, "BitBtn1"), Qt::LeftButton);
    });
    const StaffDetails saved = stored();
    EXPECT_EQ(saved.birthday, QDate(1990, 2, 3));
    EXPECT_EQ(saved.startDay, QDate(2024, 3, 15));
    EXPECT_EQ(saved.empType, "PROB");
    EXPECT_EQ(saved.stActive, 0);
}

TEST_F(Details, CancelWritesNothingAndAnUnknownTypeIsKept)
{
    StaffDetails d = readStaffDetails(staff);
    d.empType = "XYZ";
    writeStaffDetails(staff, d);
    onScreen([](QDialog& form) {
        EXPECT_EQ(child<QComboBox>(form, "ComboBox1")->currentIndex(), -1);
        child<QLineEdit>(form, "EdPos")->setText("Chef");
        QTest::mouseClick(child<QPushButton>(form, "BitBtn2"), Qt::LeftButton);
    });
    EXPECT_EQ(stored().position, "");
    EXPECT_EQ(stored().coyCode, 7);
    onScreen([](QDialog& form) { QTest::mouseClick(child<QPushButton>(form, "BitBtn1"), Qt::LeftButton); });
    EXPECT_EQ(stored().empType, "XYZ") << "no selection writes no type";
}
