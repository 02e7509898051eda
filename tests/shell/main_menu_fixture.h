#pragma once
// A lane for the start-up and main menu tests: a data folder with the
// tables the start-up reads (and any more a test asks for), a program
// folder, both installed as the process's folders, scripted dialogs, a
// stepped clock, a scriptable EFTPOS provider and a backup program double.
#include "data/Table.h"
#include "data/catalogue/Catalogue.h"
#include "platform/Paths.h"
#include "shell/BackupProgram.h"
#include "shell/TableUpgrade.h"
#include "support/DataFixture.h"
#include "support/FakeClock.h"
#include "support/FakeEftposProvider.h"
#include "support/FakePrinters.h"
#include "support/ScriptedDialogs.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

#include <memory>

namespace brindle::testing {

class FakeBackupProgram : public shell::BackupProgram {
public:
    bool running = false;
    QStringList started;   // executables started
    int closeRequests = 0;

    bool isRunning() override { return running; }
    bool start(const QString& executable) override
    {
        started << executable;
        running = true;
        return true;
    }
    void requestClose() override { ++closeRequests; }
};

// Settings row values a test sets; the rest stay empty.
struct SettingsValues {
    int secOn = 0;
    int eftposOn = 0;
    QString ocxLoc = {};
    QString eftProv = {};
    QString merchId = {};
    int receipt80 = 0;
    QString receiptPrn = {};
    int useTsPay = 0;
    int buAuto = 0;
    QString buDrive = {};
};

class MainMenuLane {
public:
    // The tables the start-up reads; the other catalogued tables are left
    // out unless named in more (the upgrade skips absent tables).
    explicit MainMenuLane(bool newShop, const QStringList& more = {}, const QStringList& oldStructure = {},
                          const QStringList& leaveOutAlso = {})
    {
        QStringList keep = {"JXCntrl.DBF", "WZGlobal.dbf", "Vuxpword.DBF", "Seclog.DBF", "WZStaff.dbf",
                            "Timcode.DBF"};
        keep += more;
        QStringList leaveOut;
        for (const auto& t : data::schema::catalogue()) {
            const QString name = QString::fromStdString(t.fileName);
            if (!keep.contains(name, Qt::CaseInsensitive) || leaveOutAlso.contains(name, Qt::CaseInsensitive))
                leaveOut << name;
        }
        data.create({.leaveOut = leaveOut, .oldStructure = oldStructure, .newShopRow = newShop});
        programDir = data.root() + "/program";
        QDir().mkpath(programDir);
        paths = std::make_unique<platform::Paths>(programDir, data.path());
        platform::setPaths(paths.get());
        shell::setBackupProgram(&backup);
    }
    ~MainMenuLane()
    {
        shell::setBackupProgram(nullptr);
        platform::setPaths(nullptr);
    }

    void setCompany(const QString& name, int recAuto = 0)
    {
        data.insert("JXCntrl.DBF", {{"COYCODE", 1}, {"BUSNAME", name}, {"RECAUTO", recAuto}});
    }

    void setSettings(const SettingsValues& s)
    {
        data.insert("WZGlobal.dbf", {{"COYCODE", 1}, {"SECON", s.secOn}, {"EFTPOSON", s.eftposOn},
                                     {"OCXLOC", s.ocxLoc}, {"EFTPROV", s.eftProv}, {"MERCHID", s.merchId},
                                     {"RECEIPT80", s.receipt80}, {"RECEIPTPRN", s.receiptPrn},
                                     {"USETSPAY", s.useTsPay}, {"BUAUTO", s.buAuto}, {"BUDRIVE", s.buDrive}});
    }

    bool hasColumn(const QString& table, const QString& column) const
    {
        data::Table t;
        t.open(data.path(), table);
        return t.hasField(column);
    }

    DataFixture data;
    QString programDir;
    std::unique_ptr<platform::Paths> paths;
    ScriptedDialogs dialogs;
    FakeClock clock;
    ScopedFakePrinters printers;
    FakeEftposProvider eftpos;
    FakeBackupProgram backup;
    shell::SqlUpgradeRunner runner;
};

template <typename W>
W* child(QWidget& form, const char* name)
{
    W* w = form.findChild<W*>(QString::fromLatin1(name));
    EXPECT_NE(w, nullptr) << name;
    return w;
}

inline void click(QWidget& form, const char* name)
{
    if (auto* b = child<QPushButton>(form, name))
        QTest::mouseClick(b, Qt::LeftButton);
}

// The company form of a new shop: edit, name the business, save, exit.
inline int nameTheCompany(QDialog& form, const QString& name)
{
    click(form, "EditBtn");
    child<QLineEdit>(form, "BusNameEdit")->setText(name);
    click(form, "SaveBtn");
    click(form, "ExitBtn");
    return int(QDialog::Rejected);
}

// The logon dialog: a user number, leaving the box, the password and OK.
inline int logOn(QDialog& form, const QString& userNo, const QString& password)
{
    auto* user = child<QLineEdit>(form, "UserNoEdit");
    auto* pw = child<QLineEdit>(form, "PasswordEdit");
    QApplication::setActiveWindow(&form);
    user->setFocus(Qt::MouseFocusReason);
    user->setText(userNo);
    pw->setFocus(Qt::TabFocusReason);
    pw->setText(password);
    click(form, "OKBtn");
    return int(QDialog::Rejected);
}

} // namespace brindle::testing
