#include "shell/LogonChecks.h"

#include "data/Table.h"
#include "platform/Clock.h"
#include "platform/Dialogs.h"
#include "shell/CashierTables.h"
#include "shell/forms/ChangePWordForm.h"
#include "shell/Passwords.h"

#include <QApplication>
#include <QDialog>

namespace brindle::shell {

using platform::dialogs;

bool CheckPassword(const QString& dataFolder)
{
    data::Table passwords;
    try {
        passwords.open(dataFolder, kPasswordTable);
    } catch (const data::DataError& e) {
        dialogs().error(QString::fromStdString(e.what()));
        return false;
    }
    passwords.first();
    if (!passwords.eof())
        return true;
    dialogs().showMessage(QStringLiteral("Click Ok to create Administrator account."));
    const bool created = CreateAdminAcct(passwords, dataFolder);
    if (created)
        dialogs().showMessage(QStringLiteral("Success. User No. is '100', password is '%1'").arg(adminPassword()));
    passwords.close();
    return created;
}

bool CreateAdminAcct(data::Table& passwords, const QString& dataFolder)
{
    try {
        passwords.append();
        passwords.field("FNAME").setString(QStringLiteral("System"));
        passwords.field("LNAME").setString(QStringLiteral("Administrator"));
        passwords.field("ACCESLEVEL").setInteger(kAdministratorLevel);
        passwords.field("PWORD").setString(GetEncryptedPassword(adminPassword()));
        passwords.field("USERNO").setString(QStringLiteral("100"));
        passwords.field("EXPIREDAYS").setInteger(0);
        passwords.field("EXPIRES").setBoolean(false);
        passwords.field("EXPIREDATE").setDate(QDate(1900, 1, 1));
        passwords.field("ACTIVE").setBoolean(true);
        passwords.field("ENDATE").setDate(platform::appClock().today());
        passwords.post();
    } catch (const data::DataError&) {
        if (passwords.state() != data::TableState::Browse && passwords.state() != data::TableState::Inactive)
            passwords.cancel();
        dialogs().error(QStringLiteral("Unable to create account!"));
        return false;
    }

    if (!data::tableExists(dataFolder, kStaffTable))
        return true;
    try {
        data::Table staff;
        staff.open(dataFolder, kStaffTable);
        appendStaffRow(staff, QStringLiteral("100"), 1);
    } catch (const data::DataError&) {
        return false;
    }
    return true;
}

bool RecoverAdminPassword(data::Table& passwords, const QString& userNo, const QString& typedPassword,
                          const QString& dataFolder)
{
    const QString configured = configuredAdminPassword();
    if (userNo.trimmed() != QLatin1String("100") || configured.isEmpty() ||
        typedPassword.trimmed().left(kPasswordLength) != configured || !passwordKeyLost(dataFolder))
        return false;
    if (!passwords.locate({QStringLiteral("USERNO")}, {QStringLiteral("100")}))
        return false;
    const QByteArray key = createPasswordKey(dataFolder);
    passwords.editRow([&](data::Table&) {
        passwords.field("PWORD").setString(GetEncryptedPassword(configured, key));
    });
    const CashierRow admin = readCashier(passwords);
    appendSecLogRow(dataFolder, 100, admin.fname, admin.lname, SecLogPurpose::PasswordKeyReplaced,
                    platform::appClock().now());
    return true;
}

bool CheckPWordAge(const QString& userNo, const QString& typedPassword, const QString& dataFolder,
                   QWidget* owner)
{
    data::Table passwords;
    try {
        passwords.open(dataFolder, kPasswordTable);
        if (!passwords.locate({QStringLiteral("USERNO")}, {userNo.trimmed()}))
            return true;
        const CashierRow row = readCashier(passwords);
        if (row.pword != GetEncryptedPassword(typedPassword).left(kPasswordLength) ||
            !row.passwordExpired(platform::appClock().today()))
            return true;
    } catch (const data::DataError& e) {
        dialogs().error(QString::fromStdString(e.what()));
        return true;
    }
    if (dialogs().ask(QStringLiteral("Your password has expired - enter a new one?")) != platform::Answer::Ok)
        return true;
    TChangePWordForm form(passwords, owner ? owner : QApplication::activeWindow());
    return dialogs().runModal(form) == QDialog::Accepted;
}

} // namespace brindle::shell
