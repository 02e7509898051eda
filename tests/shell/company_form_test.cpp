// The company form driven through the dialog seam.
#include "shell/forms/CompanyForm.h"
#include "shell/forms/CoyLogoForm.h"
#include "shell/ImageLocations.h"

#include "company_fixture.h"
#include "data/Table.h"
#include "platform/IniFile.h"
#include "support/FakeClock.h"
#include "support/ScriptedDialogs.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTest>

#include <gtest/gtest.h>

namespace company_form_test {

using namespace brindle;
using namespace brindle::shell;
using brindle::testing::CompanyFolders;
using brindle::testing::FakeClock;
using brindle::testing::ScriptedDialogs;

namespace {

template <typename W = QWidget>
W* child(QWidget& form, const char* name)
{
    auto* w = form.findChild<W*>(QLatin1String(name));
    EXPECT_TRUE(w) << name;
    return w;
}

void click(QWidget& form, const char* name)
{
    if (auto* b = child<QPushButton>(form, name))
        QTest::mouseClick(b, Qt::LeftButton);
}

void type(QWidget& form, const char* name, const QString& text)
{
    auto* e = child<QLineEdit>(form, name);
    e->setFocus();
    e->selectAll();
    QTest::keyClick(e, Qt::Key_Delete);
    QTest::keyClicks(e, text);
}

QString status(QWidget& form) { return child<QLabel>(form, "StatusMode")->text(); }

const char* const kBoxes[] = {"BusNameEdit", "CoyDescEdit", "Address1Edit", "Address2Edit", "Address3Edit",
                              "SigNameEdit", "PhoneEdit", "FaxEdit", "GSTGroup", "RecAutoCheck"};

// Which buttons and boxes a mode enables.
void expectMode(QWidget& form, bool viewing)
{
    EXPECT_EQ(child(form, "EditBtn")->isEnabled(), viewing);
    EXPECT_EQ(child(form, "ExitBtn")->isEnabled(), viewing);
    EXPECT_EQ(child(form, "DeleteBtn")->isEnabled(), viewing);
    EXPECT_EQ(child(form, "LoadLogoBtn")->isEnabled(), viewing);
    EXPECT_EQ(child(form, "DBNavigator1")->isEnabled(), viewing);
    EXPECT_EQ(child(form, "SaveBtn")->isEnabled(), !viewing);
    EXPECT_EQ(child(form, "CancelBtn")->isEnabled(), !viewing);
    for (const char* box : kBoxes)
        EXPECT_EQ(child(form, box)->isEnabled(), !viewing) << box;
    EXPECT_TRUE(child(form, "ScaleCheck")->isEnabled());
}

QVariant stored(const QString& dataDir, uint32_t recno, const char* column)
{
    data::Table t;
    t.open(dataDir, "JXCntrl.DBF");
    t.goTo(recno);
    return t.field(column).value();
}

} // namespace

TEST(CompanyForm, SetsUpTheNewShopsCompany)
{
    CompanyFolders f({.newShopRow = true});
    FakeClock clock(QDateTime(QDate(2024, 3, 5), QTime(9, 0)));
    ScriptedDialogs dialogs;
    dialogs.onModal([&](QDialog& form) {
        EXPECT_EQ(form.windowTitle(), "Brindle Company Maintenance");
        EXPECT_EQ(status(form), "Viewing company.");
        EXPECT_EQ(child<QLabel>(form, "StatusDate")->text(), "5 March 2024");
        EXPECT_EQ(child<QLineEdit>(form, "BusNameEdit")->text(), "Name");
        expectMode(form, true);

        click(form, "EditBtn");
        EXPECT_EQ(status(form), "Editing company.");
        expectMode(form, false);
        type(form, "BusNameEdit", "Corner Dairy");
        type(form, "Address1Edit", "1 Main Road");
        type(form, "PhoneEdit", "09 555 1234");
        child<QCheckBox>(form, "RegisteredCheck")->setChecked(true);
        type(form, "PercentEdit", "15");
        child<QSpinBox>(form, "PeriodSpin")->setValue(2);
        type(form, "GSTNumberEdit", "123456789");
        child<QRadioButton>(form, "InvoiceRadio")->setChecked(true);
        click(form, "SaveBtn");
        EXPECT_EQ(status(form), "Viewing company.");
        expectMode(form, true);
        click(form, "ExitBtn");
        EXPECT_FALSE(form.isVisible());
        return int(QDialog::Rejected);
    }, "brindle::shell::TJXCompanyForm");

    {
        TJXCompanyForm form;
        platform::dialogs().runModal(form);
    }
    EXPECT_TRUE(dialogs.texts().isEmpty());
    const auto coy = CompanyControl(f.data.path()).activeCompany();
    ASSERT_TRUE(coy);
    EXPECT_TRUE(coy->isSetUp());
    EXPECT_EQ(coy->coyCode, 1);
    EXPECT_EQ(coy->busName, "Corner Dairy");
    EXPECT_EQ(coy->address1, "1 Main Road");
    EXPECT_EQ(coy->phoneNo, "09 555 1234");
    EXPECT_TRUE(coy->gstEnabled);
    EXPECT_DOUBLE_EQ(coy->gstPercent, 15);
    EXPECT_EQ(coy->gstPeriod, 2);
    EXPECT_EQ(coy->gstNumber, "123-456-789");
    EXPECT_EQ(coy->gstType, "I");
    EXPECT_EQ(coy->country, "NZ");
    // The window's place is kept for the next time.
    EXPECT_NE(platform::IniFile(f.programDir() + "/YWQCash.ini").readInteger("JXCompanyForm", "Width", -1), -1);
}

TEST(CompanyForm, AddsTheFirstCompanyToAnEmptyTable)
{
    CompanyFolders f;
    ScriptedDialogs dialogs;
    dialogs.onModal([&](QDialog& form) {
        EXPECT_EQ(status(form), "Adding new company.");
        expectMode(form, false);
        type(form, "BusNameEdit", "Harbour Cafe");
        click(form, "SaveBtn");
        EXPECT_EQ(status(form), "Viewing company.");
        EXPECT_EQ(child<QLineEdit>(form, "BusNameEdit")->text(), "Harbour Cafe");
        click(form, "ExitBtn");
        return int(QDialog::Rejected);
    });
    {
        TJXCompanyForm form;
        platform::dialogs().runModal(form);
    }
    ASSERT_EQ(f.data.recordCount("JXCntrl.DBF"), 1u);
    EXPECT_EQ(stored(f.data.path(), 1, "COYCODE").toInt(), 1);
    EXPECT_EQ(stored(f.data.path(), 1, "BUSNAME").toString(), "Harbour Cafe");
    EXPECT_EQ(stored(f.data.path(), 1, "GSTNUMBER").toString(), "");   // no number typed
}

TEST(CompanyForm, GstChecksAndClosingWhileEditing)
{
    CompanyFolders f;
    f.data.insert("JXCntrl.DBF", {{"COYCODE", 1}, {"BUSNAME", "Shop"}, {"GSTPERCENT", 0.0}});
    ScriptedDialogs dialogs;
    dialogs.onModal([&](QDialog& form) {
        click(form, "EditBtn");
        type(form, "BusNameEdit", "Changed");
        child<QCheckBox>(form, "RegisteredCheck")->setChecked(true);
        type(form, "PercentEdit", "");
        click(form, "SaveBtn");
        type(form, "PercentEdit", "0");
        click(form, "SaveBtn");
        type(form, "PercentEdit", "abc");
        click(form, "SaveBtn");
        EXPECT_EQ(status(form), "Editing company.");
        EXPECT_EQ(stored(f.data.path(), 1, "BUSNAME").toString(), "Shop");

        form.close();                           // the window's close box
        EXPECT_TRUE(form.isVisible());
        QTest::keyClick(&form, Qt::Key_Escape);
        EXPECT_TRUE(form.isVisible());

        click(form, "CancelBtn");               // the typed values go
        EXPECT_EQ(status(form), "Viewing company.");
        EXPECT_EQ(child<QLineEdit>(form, "BusNameEdit")->text(), "Shop");
        EXPECT_FALSE(child<QCheckBox>(form, "RegisteredCheck")->isChecked());
        form.close();
        EXPECT_FALSE(form.isVisible());
        return int(QDialog::Rejected);
    });
    {
        TJXCompanyForm form;
        platform::dialogs().runModal(form);
    }
    const QString needsPercent = "You have registered for G.S.T. Please enter a tax percent.";
    EXPECT_EQ(dialogs.texts(), QStringList({needsPercent, needsPercent, "'abc' is not a valid number.",
                                            "Complete edit, or Cancel!", "Complete edit, or Cancel!"}));
    EXPECT_EQ(dialogs.beeps(), 2);
    EXPECT_EQ(stored(f.data.path(), 1, "BUSNAME").toString(), "Shop");
}

TEST(CompanyForm, DeleteRefusedWhileDepartmentsOrAccountsUseTheCompany)
{
    CompanyFolders f;
    f.addCompaniesInUse();

    const QString confirm = "Confirm company deletion?";
    ScriptedDialogs dialogs;
    dialogs.answer(platform::Answer::Yes, confirm)
        .answer(platform::Answer::Yes, confirm)
        .answer(platform::Answer::No, confirm)
        .answer(platform::Answer::Yes, confirm);
    dialogs.onModal([&](QDialog& form) {
        auto* name = child<QLineEdit>(form, "BusNameEdit");
        click(form, "DeleteBtn");               // a department
        click(form, "NavNext");
        EXPECT_EQ(name->text(), "Two");
        click(form, "DeleteBtn");               // a ledger account
        click(form, "NavLast");
        EXPECT_EQ(name->text(), "Three");
        click(form, "DeleteBtn");               // answered No
        EXPECT_EQ(name->text(), "Three");
        click(form, "DeleteBtn");
        EXPECT_EQ(name->text(), "Two");         // the row that became current
        click(form, "NavFirst");
        EXPECT_EQ(name->text(), "One");
        click(form, "ExitBtn");
        return int(QDialog::Rejected);
    });
    {
        TJXCompanyForm form;
        platform::dialogs().runModal(form);
    }
    const QString refused = "Delete all departments and accounts first!";
    EXPECT_EQ(dialogs.texts(), QStringList({confirm, refused, confirm, refused, confirm, confirm}));
    EXPECT_EQ(dialogs.beeps(), 2);
    const auto left = CompanyControl(f.data.path()).companies();
    ASSERT_EQ(left.size(), 2u);
    EXPECT_EQ(left[0].coyCode, 1);
    EXPECT_EQ(left[1].coyCode, 2);
}

TEST(CompanyForm, FailedSaveSaysSoAndKeepsEditing)
{
    CompanyFolders f;
    const uint32_t row = f.data.insert("JXCntrl.DBF", {{"COYCODE", 1}, {"BUSNAME", "Shop"}});
    data::Table other;   // another lane holds the row
    other.open(f.data.path(), "JXCntrl.DBF");
    other.goTo(row);
    other.edit();

    ScriptedDialogs dialogs;
    dialogs.onModal([&](QDialog& d) {
        auto& form = static_cast<TJXCompanyForm&>(d);
        form.maintenance().setLockWait(50);
        click(form, "EditBtn");
        type(form, "BusNameEdit", "Changed");
        click(form, "SaveBtn");
        EXPECT_EQ(status(form), "Editing company.");
        EXPECT_FALSE(form.upDated());
        other.cancel();
        click(form, "SaveBtn");
        EXPECT_EQ(status(form), "Viewing company.");
        EXPECT_TRUE(form.upDated());
        click(form, "ExitBtn");
        return int(QDialog::Rejected);
    });
    {
        TJXCompanyForm form;
        platform::dialogs().runModal(form);
    }
    EXPECT_EQ(dialogs.texts(), QStringList{"Save failed.  Is someone else editing system settings/company control?"});
    EXPECT_EQ(stored(f.data.path(), row, "BUSNAME").toString(), "Changed");
}

TEST(CompanyForm, SwitchesFollowTheTablesPresent)
{
    struct Case {
        QStringList leaveOut;
        bool scaleShown;
        bool stockPricesShown;
    };
    const Case cases[] = {
        {{}, true, false},
        {{"WZGlobal.dbf", "Receipt.dbf"}, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.leaveOut.join(",").toStdString());
        CompanyFolders f({.leaveOut = c.leaveOut});
        f.data.insert("JXCntrl.DBF", {{"COYCODE", 1}, {"BUSNAME", "Shop"}, {"USEMAT2", 1}, {"USETABLE1", 1}});
        ScriptedDialogs dialogs;
        dialogs.onModal([&](QDialog& form) {
            auto* scale = child<QCheckBox>(form, "ScaleCheck");
            auto* stock = child<QCheckBox>(form, "StockExTaxCheck");
            EXPECT_EQ(scale->isVisible(), c.scaleShown);
            EXPECT_EQ(stock->isVisible(), c.stockPricesShown);
            EXPECT_TRUE(scale->isChecked());
            EXPECT_TRUE(stock->isChecked());
            click(form, "EditBtn");
            EXPECT_EQ(stock->isEnabled(), c.stockPricesShown);
            click(form, "CancelBtn");
            click(form, "ExitBtn");
            return int(QDialog::Rejected);
        });
        TJXCompanyForm form;
        platform::dialogs().runModal(form);
    }
}

TEST(CompanyForm, LogoShownWhenSetAndReloadedAfterTheLogoDialog)
{
    CompanyFolders f;
    f.data.insert("JXCntrl.DBF", {{"COYCODE", 7}, {"BUSNAME", "Shop"}});
    f.writePicture(f.imagesDir(), "logo.bmp", 600, 150);
    const ImageLocations images(f.data.path());

    ScriptedDialogs dialogs;
    dialogs.onModal([&](QDialog& form) {
        auto* logo = child<QLabel>(form, "LogoImage");
        EXPECT_FALSE(logo->isVisible());        // the file is there but no key
        click(form, "LoadLogoBtn");
        EXPECT_TRUE(logo->isVisible());
        EXPECT_EQ(logo->pixmap().size(), QSize(240, 60));   // shrunk to fit, its shape kept
        click(form, "ExitBtn");
        return int(QDialog::Rejected);
    });
    dialogs.onModal([&](QDialog& d) {
        EXPECT_EQ(static_cast<TCoyLogoForm&>(d).sCoyCode, "7");
        EXPECT_TRUE(images.setCompanyLogo("7", images.companyLogoFile()));   // as its "Load" does
        return int(QDialog::Accepted);
    }, "brindle::shell::TCoyLogoForm");
    {
        TJXCompanyForm form;
        platform::dialogs().runModal(form);
    }

    // A key naming a logo that cannot be read: the message, no picture.
    f.writeJunk(f.imagesDir(), "logo.bmp");
    ScriptedDialogs again;
    again.onModal([&](QDialog& form) {
        EXPECT_FALSE(child<QLabel>(form, "LogoImage")->isVisible());
        click(form, "ExitBtn");
        return int(QDialog::Rejected);
    });
    {
        TJXCompanyForm form;
        platform::dialogs().runModal(form);
    }
    EXPECT_EQ(again.texts(), QStringList{"Could not find logo  " + images.companyLogoFile() + ". You need to reload!"});
}

TEST(CompanyForm, UnopenableTableIsReportedAndTheFormStillOpens)
{
    CompanyFolders f({.leaveOut = {"JXCntrl.DBF"}});
    ScriptedDialogs dialogs;
    dialogs.onModal([&](QDialog& form) {
        EXPECT_TRUE(form.isVisible());
        click(form, "ExitBtn");
        return int(QDialog::Rejected);
    });
    TJXCompanyForm form;
    platform::dialogs().runModal(form);
    EXPECT_EQ(dialogs.texts(), QStringList{"Unable to open company table!"});
    EXPECT_EQ(dialogs.beeps(), 1);
}

TEST(CompanyForm, ShowsEachRowsGstSettings)
{
    CompanyFolders f;
    f.data.insertRows("JXCntrl.DBF",
                      {{{"COYCODE", 1}, {"BUSNAME", "One"}, {"GSTENABLED", 1}, {"GSTPERCENT", 12.5},
                        {"GSTNUMBER", "111-222-333"}, {"GSTPERIOD", 6}, {"GSTTYPE", "H"}, {"RECAUTO", 1}},
                       {{"COYCODE", 2}, {"BUSNAME", "Two"}, {"GSTENABLED", 0}, {"GSTPERCENT", 15.0},
                        {"GSTPERIOD", 0}, {"GSTTYPE", "X"}},
                       {{"COYCODE", 3}, {"BUSNAME", "Three"}, {"GSTENABLED", 1}, {"GSTPERCENT", 9.0},
                        {"GSTPERIOD", 12}, {"GSTTYPE", "P"}}});
    struct Shown {
        QString name;
        bool registered;
        QString percent;
        int period;
        QString number;
        const char* basis;   // the ticked radio button
        bool recAuto;
    };
    const Shown rows[] = {
        {"One", true, "12.5", 6, "111-222-333", "HybridRadio", true},
        {"Two", false, "15", 1, "", "HybridRadio", false},   // another basis letter leaves the buttons
        {"Three", true, "9", 12, "", "PaymentRadio", false},
    };
    ScriptedDialogs dialogs;
    dialogs.onModal([&](QDialog& form) {
        for (const Shown& r : rows) {
            SCOPED_TRACE(r.name.toStdString());
            EXPECT_EQ(child<QLineEdit>(form, "BusNameEdit")->text(), r.name);
            EXPECT_EQ(child<QCheckBox>(form, "RegisteredCheck")->isChecked(), r.registered);
            EXPECT_EQ(child<QLineEdit>(form, "PercentEdit")->text(), r.percent);
            EXPECT_EQ(child<QSpinBox>(form, "PeriodSpin")->value(), r.period);
            EXPECT_EQ(child<QLineEdit>(form, "GSTNumberEdit")->text().remove('-').trimmed(),
                      QString(r.number).remove('-'));
            EXPECT_TRUE(child<QRadioButton>(form, r.basis)->isChecked());
            EXPECT_EQ(child<QCheckBox>(form, "RecAutoCheck")->isChecked(), r.recAuto);
            click(form, "NavNext");
        }
        auto* period = child<QSpinBox>(form, "PeriodSpin");
        EXPECT_EQ(period->minimum(), 1);
        EXPECT_EQ(period->maximum(), 12);
        click(form, "ExitBtn");
        return int(QDialog::Rejected);
    });
    TJXCompanyForm form;
    platform::dialogs().runModal(form);
    EXPECT_TRUE(dialogs.texts().isEmpty());
}

} // namespace company_form_test
