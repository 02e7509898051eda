/*
 * Runs the start-up logon in two layers: a session that holds the password table, the security log
 * and the wrong-password count, and a dialog that passes it what is typed and shows the answer.
 * Showing the dialog opens the session, leaving the user-number box looks the user up, and OK
 * checks number and password together. Accept, Cancel and giving up all end in done(), which logs
 * the closing and closes the session. Between these steps the session keeps a current user row,
 * which supplies the stored password and the names in the log rows.
 */
#include "shell/forms/LogonForm.h"

#include "data/Table.h"
#include "platform/Clock.h"
#include "platform/Dialogs.h"
#include "platform/Paths.h"
#include "platform/TouchKeyboard.h"
#include "platform/TouchLook.h"
#include "platform/WindowPlacement.h"
#include "shell/CashierTables.h"
#include "shell/LogonChecks.h"
#include "shell/forms/FormParts.h"
#include "shell/forms/LogonFocus.h"
#include "shell/Passwords.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace brindle::shell {

namespace {

const QString kLogonPlacement = QStringLiteral("LogonForm");
// A wrong password beyond this many closes the dialog.
constexpr int kAllowedWrongPasswords = 3;
const QString kKeyReplacedMessage = QStringLiteral(
    "A new password key was made and the administrator's password reset.  Every other staff "
    "member's password must now be set again under \"Cashier profiles\".");

} // namespace

LogonSession::LogonSession(QString dataFolder)
    : dataFolder_(std::move(dataFolder))
{
}

LogonSession::~LogonSession() = default;

// Both tables are opened in local pointers and become members only when nothing has thrown. After
// a failure isOpen() therefore stays false and the dialog's handlers do nothing. The first row
// serves as the current user until a look-up finds another.
void LogonSession::open()
{
    close();
    auto passwords = std::make_unique<data::Table>();
    passwords->open(dataFolder_, kPasswordTable);
    passwords->setOrder(QStringLiteral("USERNO"));
    auto log = std::make_unique<data::Table>();
    log->open(dataFolder_, kSecurityLogTable);
    passwords->first();
    if (!passwords->eof())
        current_ = std::make_unique<CashierRow>(readCashier(*passwords));
    passwords_ = std::move(passwords);
    securityLog_ = std::move(log);
    loginTries_ = 0;
}

// The try count, the refusal and keyReplaced_ outlast closing; open() is what sets the count back
// to 0.
void LogonSession::close()
{
    passwords_.reset();
    securityLog_.reset();
    current_.reset();
}

bool LogonSession::isOpen() const
{
    return passwords_ != nullptr;
}

// Needs an open session, since passwords_ is used unchecked. The inactive user's row becomes
// current too, so found and active must both be tested before a logon goes on.
LogonSession::Lookup LogonSession::lookUp(const QString& userNumberText)
{
    Lookup result;
    if (!passwords_->locate({QStringLiteral("USERNO")}, {userNumberText.trimmed()})) {
        result.label = QStringLiteral("Invalid User Number");
        return result;
    }
    current_ = std::make_unique<CashierRow>(readCashier(*passwords_));
    result.found = true;
    result.active = current_->active;
    const QString names = current_->fname + " " + current_->lname;
    result.label = result.active ? "Welcome " + names : names + " is inactive.";
    return result;
}

// Looks the number up afresh, fills record, then compares encrypted passwords, never plain ones. A
// refused number returns before the count is touched, so only wrong passwords for active users use
// up tries. Record is filled before the comparison, so its contents prove nothing unless the
// outcome is Accepted.
LogonSession::Outcome LogonSession::tryPassword(const QString& userNumberText, const QString& password,
                                                TSecurityRecord& record)
{
    const Lookup found = lookUp(userNumberText);
    if (!found.found || !found.active) {
        refusal_ = found;
        return Outcome::Refused;
    }
    record.Userid = userNumberText.trimmed().left(3);
    record.UserAccess = current_ ? QString::number(current_->accessLevel).left(1) : QString();
    record.UserPassword = password.trimmed().left(kPasswordLength);
    keyReplaced_ = false;
    // A key a restore set aside comes back with the first password it checks.
    if (current_)
        putBackSetAsideKey(dataFolder_, record.UserPassword, current_->pword);
    // Comes after the set-aside key has had its chance, because recovery makes a new key and the
    // other staff passwords must then be set again. The row is read again since the reset changed
    // the stored password compared below.
    if (current_ && RecoverAdminPassword(*passwords_, current_->userNo, record.UserPassword, dataFolder_)) {
        keyReplaced_ = true;
        current_ = std::make_unique<CashierRow>(readCashier(*passwords_));
    }
    record.EncryptedPword = GetEncryptedPassword(record.UserPassword).left(kPasswordLength);
    if (current_ && record.EncryptedPword == current_->pword) {
        logEvent(userNumberText);
        return Outcome::Accepted;
    }
    // With 3 allowed, tries one to three make the count 1, 2 and 3 and return Wrong; the fourth
    // makes it 4, which is logged and returns GaveUp. Changing the user number does not restart
    // the count.
    ++loginTries_;
    if (loginTries_ > kAllowedWrongPasswords) {
        logEvent(userNumberText);
        return Outcome::GaveUp;
    }
    return Outcome::Wrong;
}

void LogonSession::logEvent(const QString& userNumberText)
{
    appendSecLogRow(*securityLog_, userNumberValue(userNumberText),
                    current_ ? current_->fname : QString(), current_ ? current_->lname : QString(),
                    SecLogPurpose::SystemStartup, platform::appClock().now());
}

// Only hands the session its data folder; the tables are opened when the dialog is shown, so
// building the form cannot fail on them.
TLogonForm::TLogonForm(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
    , session_(platform::paths().dataDir())
{
    setObjectName(QStringLiteral("LogonForm"));
    setWindowTitle(QStringLiteral("Brindle Log on"));

    UserNoEdit = new QLineEdit(this);
    UserNoEdit->setObjectName(QStringLiteral("UserNoEdit"));
    UserNoEdit->setMaxLength(4);
    PasswordEdit = new QLineEdit(this);
    PasswordEdit->setObjectName(QStringLiteral("PasswordEdit"));
    PasswordEdit->setMaxLength(16);
    PasswordEdit->setEchoMode(QLineEdit::Password);
    auto* userLabel = new QLabel(QStringLiteral("Your user number [*]"), this);
    formparts::nameAfterCaption(userLabel, UserNoEdit);
    auto* passwordLabel = new QLabel(QStringLiteral("&Password [*]"), this);
    formparts::nameAfterCaption(passwordLabel, PasswordEdit);
    NameLabel = new QLabel(this);
    NameLabel->setObjectName(QStringLiteral("NameLabel"));

    OKBtn = new QPushButton(QStringLiteral("OK"), this);
    OKBtn->setObjectName(QStringLiteral("OKBtn"));
    OKBtn->setDefault(true);
    CancelBtn = new QPushButton(QStringLiteral("Cancel"), this);
    CancelBtn->setObjectName(QStringLiteral("CancelBtn"));
    TouchKeyboard1 = new platform::TouchKeyboard(this);
    TouchKeyboard1->setObjectName(QStringLiteral("TouchKeyboard1"));

    auto* fields = new QGridLayout;
    fields->addWidget(userLabel, 0, 0);
    fields->addWidget(UserNoEdit, 0, 1);
    fields->addWidget(NameLabel, 0, 2);
    fields->addWidget(passwordLabel, 1, 0);
    fields->addWidget(PasswordEdit, 1, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(OKBtn);
    buttons->addWidget(CancelBtn);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(fields);
    layout->addLayout(buttons);
    layout->addWidget(TouchKeyboard1);

    platform::touch::install(*this);
    // Lets eventFilter() see the box lose focus, which is what starts the look-up.
    UserNoEdit->installEventFilter(this);
    connect(OKBtn, &QPushButton::clicked, this, &TLogonForm::OKBtnClick);
    connect(CancelBtn, &QPushButton::clicked, this, &TLogonForm::CancelBtnClick);
}

TLogonForm::~TLogonForm() = default;

int TLogonForm::userNumber() const
{
    return userNumberValue(SecRec.Userid);
}

// The order matters: the dialog is centred on its parent first, so that a stored placement can
// override it, and FormActivate() then sets the size whatever was stored.
void TLogonForm::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (parentWidget())
        move(parentWidget()->geometry().center() - rect().center());
    platform::WindowPlacement().restore(*this, kLogonPlacement);
    FormActivate();
}

// Readies the dialog for a new showing. Clearing closing_ lets done() run its closing steps again,
// and OK stays disabled until a look-up finds an active user. If the tables cannot be opened the
// error is shown and the dialog stays up for Cancel.
void TLogonForm::FormActivate()
{
    closing_ = false;
    OKBtn->setEnabled(false);
    try {
        session_.open();
    } catch (const std::exception& e) {
        platform::dialogs().error(QString::fromStdString(e.what()));
    }
    LoginTries = session_.loginTries();
    TouchKeyboard1->show();
    resize(635, 395);
    UserNoEdit->clear();
    UserNoEdit->setFocus(Qt::OtherFocusReason);
}

// The closing_ test keeps focus changes during closing from starting a look-up. The event is
// passed on, so the box still handles its own loss of focus.
bool TLogonForm::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == UserNoEdit && isLeavingField(event) && !closing_)
        UserNoEditExit();
    return QDialog::eventFilter(watched, event);
}

void TLogonForm::UserNoEditExit()
{
    if (!session_.isOpen())
        return;
    LogonSession::Lookup found;
    try {
        found = session_.lookUp(UserNoEdit->text());
    } catch (const std::exception& e) {
        platform::dialogs().error(QString::fromStdString(e.what()));
        return;
    }
    NameLabel->setText(found.label);
    OKBtn->setEnabled(found.found && found.active);
}

void TLogonForm::clearBoxes()
{
    UserNoEdit->clear();
    NameLabel->clear();
    PasswordEdit->clear();
}

void TLogonForm::OKBtnClick()
{
    if (!session_.isOpen())
        return;
    // The password is checked against the row of the number in the box as
    // it stands now: Enter in the user-number box presses OK without
    // leaving the box, and another lane may have changed the user since.
    LogonSession::Outcome outcome;
    try {
        outcome = session_.tryPassword(UserNoEdit->text(), PasswordEdit->text(), SecRec);
    } catch (const std::exception& e) {
        platform::dialogs().error(QString::fromStdString(e.what()));
        return;
    }
    // The password stays in its box here, as no try was counted; correcting the number and leaving
    // its box enables OK again.
    if (outcome == LogonSession::Outcome::Refused) {
        NameLabel->setText(session_.refusal().label);
        OKBtn->setEnabled(false);
        return;
    }
    LoginTries = session_.loginTries();
    if (outcome == LogonSession::Outcome::Accepted) {
        if (session_.keyReplaced())
            platform::dialogs().information(kKeyReplacedMessage);
        // Leads through done() to FormClose(), which writes the second log row of a successful
        // logon.
        accept();
        return;
    }
    platform::dialogs().warning(QStringLiteral("Invalid password!"));
    OKBtn->setEnabled(false);
    // The boxes are emptied before reject(), so after the fourth wrong password the closing log
    // row is written from an empty number box and gets USERNO 0.
    clearBoxes();
    if (outcome == LogonSession::Outcome::GaveUp)
        reject();
}

void TLogonForm::CancelBtnClick()
{
    reject();
}

// accept() and reject() both end here. The flag is set before FormClose(), so the closing steps
// run once per showing even if done() is called again meanwhile.
void TLogonForm::done(int result)
{
    if (!closing_) {
        closing_ = true;
        FormClose();
    }
    QDialog::done(result);
}

// A log row that cannot be written is reported but does not keep the dialog open. A session that
// never opened writes no row, yet the placement is still saved.
void TLogonForm::FormClose()
{
    if (session_.isOpen()) {
        try {
            session_.logEvent(UserNoEdit->text());
        } catch (const std::exception& e) {
            platform::dialogs().error(QString::fromStdString(e.what()));
        }
        session_.close();
    }
    platform::WindowPlacement().save(*this, kLogonPlacement);
}

} // namespace brindle::shell
