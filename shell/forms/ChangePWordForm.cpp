#include "shell/forms/ChangePWordForm.h"

#include "data/Table.h"
#include "platform/Clock.h"
#include "platform/Dialogs.h"
#include "platform/TouchLook.h"
#include "shell/forms/LogonFocus.h"
#include "shell/Passwords.h"

#include <QFocusEvent>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace brindle::shell {

PasswordChange::Check PasswordChange::checkTyped(const QString& newPassword, const QString& confirmation)
{
    const QString typed = newPassword.trimmed();
    if (typed != confirmation.trimmed())
        return Check::Mismatch;
    if (!HasPasswordChars(typed))
        return Check::Empty;
    return Check::Ok;
}

PasswordChange::Check PasswordChange::check(const QString& newPassword, const QString& confirmation,
                                            const QString& fname, const QString& lname)
{
    const Check typed = checkTyped(newPassword, confirmation);
    if (typed != Check::Ok)
        return typed;
    const QString password = newPassword.trimmed();
    if (password == fname || password == lname)
        return Check::IsName;
    return Check::Ok;
}

QString PasswordChange::message(Check check)
{
    switch (check) {
    case Check::Mismatch:
        return QStringLiteral("Passwords do not match!");
    case Check::Empty:
        return kPasswordCharsMessage;
    case Check::IsName:
        return QStringLiteral("Cannot use your name.");
    case Check::Ok:
        break;
    }
    return {};
}

QString PasswordChange::store(data::Table& passwords, const QString& newPassword)
{
    const QString stored = GetEncryptedPassword(newPassword.trimmed());
    passwords.editRow([&](data::Table&) {
        const qint64 days = passwords.field("EXPIREDAYS").asInteger();
        passwords.field("PWORD").setString(stored);
        passwords.field("EXPIREDATE").setDate(platform::appClock().today().addDays(days));
    });
    return stored;
}

TChangePWordForm::TChangePWordForm(data::Table& passwords, QWidget* parent)
    : QDialog(parent)
    , passwords_(passwords)
{
    setObjectName(QStringLiteral("ChangePWordForm"));
    setWindowTitle(QStringLiteral("Change Password"));
    fname_ = passwords.field("FNAME").asString();
    lname_ = passwords.field("LNAME").asString();

    NewPWordEdit = new QLineEdit(this);
    NewPWordEdit->setObjectName(QStringLiteral("NewPWordEdit"));
    ConfirmEdit = new QLineEdit(this);
    ConfirmEdit->setObjectName(QStringLiteral("ConfirmEdit"));
    for (QLineEdit* edit : {NewPWordEdit, ConfirmEdit}) {
        edit->setMaxLength(16);
        edit->setEchoMode(QLineEdit::Password);
    }
    auto* newLabel = new QLabel(QStringLiteral("&New Password [*]"), this);
    newLabel->setBuddy(NewPWordEdit);
    auto* confirmLabel = new QLabel(QStringLiteral("&Confirm [*]"), this);
    confirmLabel->setBuddy(ConfirmEdit);

    OKBtn = new QPushButton(QStringLiteral("OK"), this);
    OKBtn->setObjectName(QStringLiteral("OKBtn"));
    OKBtn->setDefault(true);
    OKBtn->setEnabled(false);
    CancelBtn = new QPushButton(QStringLiteral("Cancel"), this);
    CancelBtn->setObjectName(QStringLiteral("CancelBtn"));

    auto* fields = new QFormLayout;
    fields->addRow(newLabel, NewPWordEdit);
    fields->addRow(confirmLabel, ConfirmEdit);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(OKBtn);
    buttons->addWidget(CancelBtn);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(fields);
    layout->addLayout(buttons);

    platform::touch::highlightFocusedEdits(*this);
    ConfirmEdit->installEventFilter(this);
    connect(OKBtn, &QPushButton::clicked, this, &TChangePWordForm::OKBtnClick);
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
}

bool TChangePWordForm::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == ConfirmEdit && isLeavingField(event))
        ConfirmEditExit();
    return QDialog::eventFilter(watched, event);
}

bool TChangePWordForm::refuses(PasswordChange::Check check)
{
    switch (check) {
    case PasswordChange::Check::Mismatch:
    case PasswordChange::Check::Empty:
        platform::dialogs().error(PasswordChange::message(check));
        break;
    case PasswordChange::Check::IsName:
        platform::dialogs().warning(PasswordChange::message(check));
        break;
    case PasswordChange::Check::Ok:
        return false;
    }
    ConfirmEdit->setFocus(Qt::OtherFocusReason);
    return true;
}

void TChangePWordForm::ConfirmEditExit()
{
    if (!refuses(PasswordChange::check(NewPWordEdit->text(), ConfirmEdit->text(), fname_, lname_)))
        OKBtn->setEnabled(true);
}

void TChangePWordForm::OKBtnClick()
{
    // The boxes may have changed since the confirmation was left: check again.
    if (refuses(PasswordChange::check(NewPWordEdit->text(), ConfirmEdit->text(), fname_, lname_)))
        return;
    try {
        EncryptedPassword = PasswordChange::store(passwords_, NewPWordEdit->text());
    } catch (const std::exception& e) {
        platform::dialogs().error(QString::fromStdString(e.what()));
        return;
    }
    accept();
}

} // namespace brindle::shell
