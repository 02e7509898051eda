// A data folder that lost its password key: no new key while stored
// passwords exist, and the one recovery through the start-up logon.
#include "shell/LogonChecks.h"
#include "shell/forms/LogonForm.h"
#include "shell/Passwords.h"
#include "shell/SystemSave.h"
#include "shell/forms/ChangePWordForm.h"
#include "shell/forms/StaffProfilesForm.h"

#include "data/catalogue/DataFolder.h"
#include "main_menu_fixture.h"
#include "platform/IniFile.h"
#include "shell/forms/MainMenu.h"
#include "security_fixture.h"
#include "support/FakeClock.h"
#include "support/QtPrinting.h"
#include "support/ScriptedDialogs.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

using namespace brindle;
using namespace brindle::shell;
using brindle::platform::MessageKind;

namespace {

class LostKey : public ::testing::Test {
protected:
    LostKey()
    {
        lane.addCashier({"100", "System", "Administrator", "old_admin", 1});
        lane.addCashier({"105", "Mere", "Tane", "kiwi_7", 3});
        oldStored = lane.cashier("100").pword;
        EXPECT_TRUE(QFile::remove(keyPath())) << "the copy came without its key";
    }

    QString keyPath() const { return lane.dataDir + "/Vuxpword.key"; }

    void setAdminPassword(const QString& value)
    {
        platform::IniFile ini(lane.programDir + "/brindle.ini");
        ASSERT_TRUE(ini.writeString("Security", "AdminPassword", value));
    }

    int recoveryRows() const
    {
        int rows = 0;
        for (const auto& row : lane.securityLog())
            rows += row.purpose == SecLogPurpose::PasswordKeyReplaced ? 1 : 0;
        return rows;
    }

    brindle::testing::ShellLane lane;
    brindle::testing::FakeClock clock{QDateTime(QDate(2024, 3, 15), QTime(8, 30, 5))};
    QString oldStored;
};

} // namespace

TEST_F(LostKey, NoNewKeyWhileStoredPasswordsExist)
{
    EXPECT_TRUE(passwordKeyLost(lane.dataDir));
    try {
        GetEncryptedPassword("kiwi_7");
        ADD_FAILURE() << "a new key was made over stored passwords";
    } catch (const PasswordKeyMissing& e) {
        const QString why = QString::fromStdString(e.what());
        EXPECT_TRUE(why.contains("Vuxpword.key")) << why.toStdString();
        EXPECT_TRUE(why.contains(QDir::toNativeSeparators(lane.dataDir))) << "says where it belongs";
    }
    EXPECT_FALSE(QFile::exists(keyPath()));
    EXPECT_EQ(QDir(lane.dataDir).entryList(QDir::Files | QDir::Hidden).filter("key").size(), 0)
        << "nothing left aside either";
}

TEST_F(LostKey, ANewKeyIsMadeWhenNoPasswordIsStored)
{
    brindle::testing::ShellLane fresh;
    fresh.addCashier({"100", "System", "Administrator", "", 1});  // stored as the empty text
    ASSERT_FALSE(QFile::exists(fresh.dataDir + "/Vuxpword.key"));
    EXPECT_FALSE(passwordKeyLost(fresh.dataDir));
    EXPECT_FALSE(GetEncryptedPassword("abc").isEmpty());
    EXPECT_TRUE(QFile::exists(fresh.dataDir + "/Vuxpword.key"));
}

TEST_F(LostKey, AdministratorPasswordSettingResetsUser100OnceAndIsLogged)
{
    setAdminPassword("Rescue_1");
    LogonSession session(lane.dataDir);
    session.open();
    TSecurityRecord record;

    ASSERT_TRUE(session.lookUp("105").found);
    EXPECT_THROW(session.tryPassword("105", "Rescue_1", record), PasswordKeyMissing) << "user 100 only";
    ASSERT_TRUE(session.lookUp("100").found);
    EXPECT_THROW(session.tryPassword("100", "old_admin", record), PasswordKeyMissing);
    EXPECT_FALSE(QFile::exists(keyPath()));
    EXPECT_EQ(recoveryRows(), 0);

    EXPECT_EQ(session.tryPassword("100", "Rescue_1", record), LogonSession::Outcome::Accepted);
    EXPECT_TRUE(session.keyReplaced());
    EXPECT_EQ(record.UserAccess, "1");
    ASSERT_TRUE(QFile::exists(keyPath()));
    EXPECT_EQ(lane.cashier("100").pword, GetEncryptedPassword("Rescue_1"));
    EXPECT_NE(lane.cashier("100").pword, oldStored);
    ASSERT_EQ(recoveryRows(), 1);
    const auto log = lane.securityLog();
    const auto& row = log.front();
    EXPECT_EQ(row.userNo, 100);
    EXPECT_EQ(row.fname, "System");
    EXPECT_EQ(row.date, QDate(2024, 3, 15));
    EXPECT_EQ(row.time, "08:30:");

    // With the key back the setting is an ordinary password check again:
    // a changed setting unlocks nothing and makes no second key.
    const QByteArray key = passwordKey(lane.dataDir);
    setAdminPassword("Other_2");
    EXPECT_EQ(session.tryPassword("100", "Other_2", record), LogonSession::Outcome::Wrong);
    EXPECT_FALSE(session.keyReplaced());
    EXPECT_EQ(session.tryPassword("100", "Rescue_1", record), LogonSession::Outcome::Accepted);
    EXPECT_FALSE(session.keyReplaced());
    EXPECT_EQ(passwordKey(lane.dataDir), key);
    EXPECT_EQ(recoveryRows(), 1);
}

TEST_F(LostKey, TheBuiltInDefaultPasswordUnlocksNothing)
{
    data::Table passwords;
    passwords.open(lane.dataDir, kPasswordTable);
    EXPECT_FALSE(RecoverAdminPassword(passwords, "100", kDefaultAdminPassword, lane.dataDir))
        << "no AdminPassword setting";
    setAdminPassword("two words");
    EXPECT_FALSE(RecoverAdminPassword(passwords, "100", "two words", lane.dataDir)) << "an unusable setting";
    EXPECT_FALSE(QFile::exists(keyPath()));
    EXPECT_EQ(lane.cashier("100").pword, oldStored);
    EXPECT_EQ(recoveryRows(), 0);
}

TEST_F(LostKey, LogonDialogSaysWhatIsMissingAndWhatTheRecoveryDid)
{
    setAdminPassword("Rescue_1");
    brindle::testing::ScriptedDialogs dialogs;
    dialogs.onModal([](QDialog& form) {
        auto* user = form.findChild<QLineEdit*>("UserNoEdit");
        auto* password = form.findChild<QLineEdit*>("PasswordEdit");
        auto* ok = form.findChild<QPushButton*>("OKBtn");
        QApplication::setActiveWindow(&form);
        user->setFocus(Qt::MouseFocusReason);
        QTest::keyClicks(user, "100");
        password->setFocus(Qt::TabFocusReason);
        password->setText("old_admin");
        QTest::mouseClick(ok, Qt::LeftButton);
        EXPECT_TRUE(form.isVisible());
        password->setText("Rescue_1");
        QTest::mouseClick(ok, Qt::LeftButton);
        return int(QDialog::Rejected);
    });
    TLogonForm form;
    EXPECT_EQ(platform::dialogs().runModal(form), QDialog::Accepted);
    ASSERT_EQ(dialogs.messages().size(), 2u);
    EXPECT_EQ(dialogs.messages()[0].message.kind, MessageKind::Error);
    EXPECT_TRUE(dialogs.texts()[0].contains("Vuxpword.key is missing"));
    EXPECT_EQ(dialogs.messages()[1].message.kind, MessageKind::Information);
    EXPECT_TRUE(dialogs.texts()[1].contains("Cashier profiles"));
    EXPECT_EQ(form.SecRec.UserAccess, "1");
}

TEST(LostKeyAtStartUp, TheStartUpSaysTheKeyIsMissing)
{
    brindle::testing::MainMenuLane lane(false);
    lane.setCompany("Corner Dairy");
    lane.setSettings({});
    lane.data.insert("Vuxpword.DBF", {{"USERNO", "100"}, {"FNAME", "System"}, {"LNAME", "Administrator"},
                                      {"ACCESLEVEL", 1}, {"ACTIVE", true}, {"PWORD", "fy8xtCaconDyE71"}});
    TWZMainForm menu(*lane.paths, lane.eftpos, lane.runner, lane.backup);
    menu.FormActivate();
    EXPECT_TRUE(menu.bTablesOpen) << "the lane still starts";
    ASSERT_FALSE(lane.dialogs.texts().isEmpty());
    EXPECT_TRUE(lane.dialogs.texts().first().contains("Vuxpword.key is missing")) << lane.dialogs.texts().join("|").toStdString();
    EXPECT_EQ(lane.dialogs.beeps(), 1);
    EXPECT_FALSE(QFile::exists(lane.data.path() + "/Vuxpword.key"));
}

TEST_F(LostKey, TheProfilesScreenSaysWhyAPasswordCannotBeStored)
{
    brindle::testing::ScriptedDialogs dialogs;
    dialogs.onModal([](QDialog& form) {
        EXPECT_EQ(form.findChild<QLineEdit*>("UserNoEdit")->text(), "100");
        QTest::mouseClick(form.findChild<QPushButton*>("ChngPwordBtn"), Qt::LeftButton);
        form.findChild<QLineEdit*>("PWordEdit1")->setText("new_pw1");
        form.findChild<QLineEdit*>("PWordEdit2")->setText("new_pw1");
        QTest::mouseClick(form.findChild<QPushButton*>("SaveBtn"), Qt::LeftButton);
        return int(QDialog::Rejected);
    });
    TSecurityForm form;
    platform::dialogs().runModal(form);
    ASSERT_EQ(dialogs.texts().size(), 1);
    EXPECT_TRUE(dialogs.texts()[0].contains("Vuxpword.key is missing"));
    EXPECT_FALSE(QFile::exists(keyPath()));
    EXPECT_EQ(lane.cashier("100").pword, oldStored);
}

namespace {

// A lane's password steps, written and read by the real code: cashiers
// stored under the folder's own key, and the company table a restore needs.
struct KeyedShop {
    explicit KeyedShop(const QString& adminPassword)
    {
        lane.addCashier({"100", "System", "Administrator", adminPassword, 1});
        lane.addCashier({"105", "Mere", "Tane", "kiwi_7", 3});
        data::createCatalogueTable(lane.dataDir, *data::schema::findTable("JXCntrl.DBF"));
    }
    QString key() const { return lane.dataDir + "/" + kPasswordKeyFile; }
    brindle::testing::ShellLane lane;
};

LogonSession::Outcome logOn(const QString& dataDir, const QString& user, const QString& password,
                            bool* keyReplaced = nullptr)
{
    LogonSession session(dataDir);
    session.open();
    TSecurityRecord record;
    const LogonSession::Outcome outcome = session.tryPassword(user, password, record);
    if (keyReplaced)
        *keyReplaced = session.keyReplaced();
    return outcome;
}

}  // namespace

// Regression: a copy saved without its password key, restored over a shop
// with a key, kept the live key beside the copy's passwords: no stored
// password matched, and with a key present the administrator recovery was
// refused too, so everyone was locked out.
TEST(RestoreWithoutKey, TheLiveKeyGoesWhenTheCopysPasswordsAreNotItsOwn)
{
    brindle::testing::FakeClock clock{QDateTime(QDate(2024, 3, 15), QTime(8, 30, 5))};
    QTemporaryDir saved;
    {
        KeyedShop old("old_admin");  // another key: a shop's older copy from before its key
        ASSERT_TRUE(saveShop(old.lane.dataDir, saved.path()).ok());
    }
    ASSERT_TRUE(QFile::remove(saved.path() + "/" + kPasswordKeyFile)) << "the copy came without its key";

    KeyedShop live("live_admin");
    const RestorePlan plan = planRestore(saved.path(), live.lane.dataDir);
    EXPECT_TRUE(plan.missing.contains(kPasswordKeyFile));
    const CopyReport report = restoreShop(saved.path(), live.lane.dataDir, plan);
    ASSERT_TRUE(report.ok()) << report.refusal.toStdString() << report.failed.join("; ").toStdString();
    EXPECT_FALSE(QFile::exists(live.key())) << "the key of other passwords stays no longer";
    EXPECT_TRUE(passwordKeyLost(live.lane.dataDir));
    EXPECT_EQ(setAsidePasswordKeys(live.lane.dataDir), QStringList{plan.liveKeySetAsideAs})
        << "set aside, never deleted";

    // the next lane's logon: the documented recovery lets the administrator in
    platform::IniFile ini(live.lane.programDir + "/brindle.ini");
    ASSERT_TRUE(ini.writeString("Security", "AdminPassword", "Rescue_1"));
    bool replaced = false;
    EXPECT_EQ(logOn(live.lane.dataDir, "100", "Rescue_1", &replaced), LogonSession::Outcome::Accepted);
    EXPECT_TRUE(replaced);
}

// Regression: a copy holding a password key but no password table put its
// key over the live one under the live passwords: every cashier was
// refused and the live key was gone.
TEST(RestoreKeyWithoutPasswords, TheLiveKeyStaysUnderTheLivePasswords)
{
    brindle::testing::FakeClock clock{QDateTime(QDate(2024, 3, 15), QTime(8, 30, 5))};
    QTemporaryDir saved;
    {
        KeyedShop old("old_admin");  // another shop's key
        ASSERT_TRUE(saveShop(old.lane.dataDir, saved.path()).ok());
    }
    const QStringList passwordFiles = QDir(saved.path()).entryList({"Vuxpword.*"}, QDir::Files);
    for (const QString& f : passwordFiles)
        if (!f.endsWith(".key", Qt::CaseInsensitive))
            ASSERT_TRUE(QFile::remove(saved.path() + "/" + f)) << "the copy came without its passwords";
    ASSERT_TRUE(QFile::exists(saved.path() + "/" + kPasswordKeyFile));

    KeyedShop live("live_admin");
    const QByteArray liveKey = [&] {
        QFile f(live.key());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }();
    const RestorePlan plan = planRestore(saved.path(), live.lane.dataDir);
    const CopyReport report = restoreShop(saved.path(), live.lane.dataDir, plan);
    ASSERT_TRUE(report.ok()) << report.refusal.toStdString() << report.failed.join("; ").toStdString();
    EXPECT_TRUE(report.passedOver.filter(kPasswordKeyFile).size() == 1) << report.passedOver.join("; ").toStdString();
    QFile key(live.key());
    ASSERT_TRUE(key.open(QIODevice::ReadOnly));
    EXPECT_EQ(key.readAll(), liveKey) << "the live key stays";
    EXPECT_EQ(logOn(live.lane.dataDir, "105", "kiwi_7"), LogonSession::Outcome::Accepted);
    EXPECT_EQ(logOn(live.lane.dataDir, "100", "live_admin"), LogonSession::Outcome::Accepted);
}

// Regression: a copy whose password key was damaged (or a link to a damaged
// file) was restored with its passwords: the live key was replaced by one
// no logon can read, so every cashier was refused.
TEST(RestoreDamagedKey, TheCopyIsRefusedSayingWhyAndTheLivePasswordsStillLogOn)
{
    struct Case {
        const char* what;
        QByteArray text;   // the copy's key as the file (or the file it links to) holds it
        bool link;
    };
    const Case cases[] = {
        {"a key of garbage", "not a key\n", false},
        {"an empty key", "", false},
        {"a key cut short", "0123456789abcdef\n", false},
        {"a link to a damaged key", "zz", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        brindle::testing::FakeClock clock{QDateTime(QDate(2024, 3, 15), QTime(8, 30, 5))};
        QTemporaryDir saved, elsewhere;
        {
            KeyedShop old("old_admin");
            ASSERT_TRUE(saveShop(old.lane.dataDir, saved.path()).ok());
        }
        const QString copyKey = saved.path() + "/" + kPasswordKeyFile;
        ASSERT_TRUE(QFile::remove(copyKey));
        const QString written = c.link ? elsewhere.path() + "/key" : copyKey;
        {
            QFile f(written);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            ASSERT_EQ(f.write(c.text), c.text.size());
        }
        if (c.link)
            ASSERT_TRUE(QFile::link(written, copyKey));

        KeyedShop live("live_admin");
        const QByteArray liveKey = [&] {
            QFile f(live.key());
            return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
        }();
        const RestorePlan plan = planRestore(saved.path(), live.lane.dataDir);
        const CopyReport report = restoreShop(saved.path(), live.lane.dataDir, plan);
        EXPECT_TRUE(report.refusal.contains(kPasswordKeyFile)) << report.refusal.toStdString();
        QFile key(live.key());
        ASSERT_TRUE(key.open(QIODevice::ReadOnly));
        EXPECT_EQ(key.readAll(), liveKey) << "the live key stays";
        EXPECT_EQ(logOn(live.lane.dataDir, "105", "kiwi_7"), LogonSession::Outcome::Accepted);
        EXPECT_EQ(logOn(live.lane.dataDir, "100", "live_admin"), LogonSession::Outcome::Accepted);
    }
}

// A copy's key that is a link to a sound key is restored as that key.
TEST(RestoreDamagedKey, AKeyThatIsALinkToASoundKeyIsRestored)
{
    brindle::testing::FakeClock clock{QDateTime(QDate(2024, 3, 15), QTime(8, 30, 5))};
    QTemporaryDir saved, elsewhere;
    {
        KeyedShop old("old_admin");
        ASSERT_TRUE(saveShop(old.lane.dataDir, saved.path()).ok());
    }
    const QString copyKey = saved.path() + "/" + kPasswordKeyFile;
    ASSERT_TRUE(QFile::rename(copyKey, elsewhere.path() + "/key"));
    ASSERT_TRUE(QFile::link(elsewhere.path() + "/key", copyKey));
    KeyedShop live("live_admin");
    const CopyReport report = restoreShop(saved.path(), live.lane.dataDir, planRestore(saved.path(), live.lane.dataDir));
    ASSERT_TRUE(report.ok()) << report.refusal.toStdString() << report.failed.join("; ").toStdString();
    EXPECT_FALSE(QFileInfo(live.key()).isSymLink());
    EXPECT_EQ(logOn(live.lane.dataDir, "100", "old_admin"), LogonSession::Outcome::Accepted);
}

TEST(RestoreWithoutKey, TheLiveKeyStaysWithItsOwnPasswords)
{
    brindle::testing::FakeClock clock{QDateTime(QDate(2024, 3, 15), QTime(8, 30, 5))};
    KeyedShop live("live_admin");
    QTemporaryDir saved;
    ASSERT_TRUE(saveShop(live.lane.dataDir, saved.path()).ok());
    ASSERT_TRUE(QFile::remove(saved.path() + "/" + kPasswordKeyFile));
    live.lane.addCashier({"106", "Jo", "Bloggs", "tui_8", 2});  // trading went on after the save

    const CopyReport report = restoreShop(saved.path(), live.lane.dataDir, planRestore(saved.path(), live.lane.dataDir));
    ASSERT_TRUE(report.ok()) << report.refusal.toStdString();
    EXPECT_TRUE(QFile::exists(live.key()));
    EXPECT_EQ(logOn(live.lane.dataDir, "105", "kiwi_7"), LogonSession::Outcome::Accepted);
}

namespace {

// The key file's text, empty when it is missing.
QByteArray keyText(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

// Regression: a copy saved without its key, of a shop whose passwords were
// changed since, lost the live key to the restore (no stored password
// matched, which the restore took for another key's) and nobody could log
// on with the copy's passwords; the restore screen said they "were not
// made with this key".
TEST(RestoreWithoutKey, ACopyMadeWithTheLiveKeyLogsOnAfterItsPasswordsChanged)
{
    brindle::testing::FakeClock clock{QDateTime(QDate(2024, 3, 15), QTime(8, 30, 5))};
    brindle::testing::ShellLane lane;
    lane.addCashier({"100", "System", "Administrator", "first_pw", 1});
    data::createCatalogueTable(lane.dataDir, *data::schema::findTable("JXCntrl.DBF"));
    const QString key = lane.dataDir + "/" + kPasswordKeyFile;
    const QByteArray liveKey = keyText(key);
    QTemporaryDir saved;
    ASSERT_TRUE(saveShop(lane.dataDir, saved.path()).ok());
    ASSERT_TRUE(QFile::remove(saved.path() + "/" + kPasswordKeyFile)) << "the tables copied without the key";
    {   // the expired password changed on the live data, as the change screen stores it
        data::Table passwords;
        passwords.open(lane.dataDir, kPasswordTable);
        ASSERT_TRUE(passwords.locate({QStringLiteral("USERNO")}, {QStringLiteral("100")}));
        PasswordChange::store(passwords, "second_pw");
    }

    const RestorePlan plan = planRestore(saved.path(), lane.dataDir);
    EXPECT_FALSE(liveKeySetAsideNote(plan).contains("not made with")) << "nothing shows another key made them";
    const CopyReport report = restoreShop(saved.path(), lane.dataDir, plan);
    ASSERT_TRUE(report.ok()) << report.refusal.toStdString() << report.failed.join("; ").toStdString();
    QStringList kept = setAsidePasswordKeys(lane.dataDir);
    if (QFile::exists(key))
        kept << kPasswordKeyFile;
    ASSERT_EQ(kept.size(), 1) << "the live key is kept, in place or set aside";
    EXPECT_EQ(keyText(lane.dataDir + "/" + kept.first()), liveKey);
    if (passwordKeyLost(lane.dataDir)) {
        const std::string startUp = PasswordKeyMissing(lane.dataDir).what();
        EXPECT_NE(startUp.find(kept.first().toStdString()), std::string::npos)
            << "the start-up names where the key is: " << startUp;
    }

    bool replaced = true;
    EXPECT_EQ(logOn(lane.dataDir, "100", "first_pw", &replaced), LogonSession::Outcome::Accepted);
    EXPECT_FALSE(replaced) << "the copy's own password, no recovery";
    EXPECT_EQ(keyText(key), liveKey) << "the key the password checked is back in place";
    EXPECT_TRUE(setAsidePasswordKeys(lane.dataDir).isEmpty());
}
