#include "pos/forms/CounterDialogs.h"
#include "pos/forms/CompletionDialogs.h"

#include "pos/forms/FormParts.h"
#include "shell/forms/FormParts.h"

#include "data/DataError.h"
#include "platform/Dialogs.h"
#include "platform/TouchKeyboard.h"
#include "platform/TouchLook.h"
#include "platform/WindowPlacement.h"
#include "pos/forms/EntryChoiceForms.h"
#include "pos/CounterSession.h"
#include "pos/OptionButtons.h"

#include <memory>
#include "pos/CounterAccess.h"
#include "pos/Money.h"

#include <QEvent>
#include <QGridLayout>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

namespace brindle::pos {

using forms::addRow;
using shell::formparts::label;
using forms::touchButton;

namespace {

// A table failure while a dialog checks a user: shown, and the try fails.
template <typename F>
bool guarded(F f)
{
    try {
        return f();
    } catch (const data::DataError& e) {
        platform::dialogs().error(QString::fromStdString(e.what()));
        return false;
    }
}

} // namespace

// ---- TQSCashierLogonForm ------------------------------------------------

TQSCashierLogonForm::TQSCashierLogonForm(CashierLogon& r, QWidget* parent) : QDialog(parent), rules(r)
{
    setObjectName(QStringLiteral("QSCashierLogonForm"));
    auto* grid = new QGridLayout(this);
    IdEdit = forms::editField(this, "IdEdit", {}, true, 3);
    PasswordEdit = forms::editField(this, "PasswordEdit", {}, true, 16);
    Label3 = label(this, "Label3");
    MessageEdit = forms::editField(this, "MessageEdit");
    Button1 = touchButton(this, "Button1", QStringLiteral("Ok F2"));
    Button2 = touchButton(this, "Button2", QStringLiteral("Cancel F5"));
    // The id is a number: the number pad.  A password (letters too) needs
    // the whole keyboard.
    TouchKeyboard1 = new platform::TouchKeyboard(this, rules.asksPassword() ? platform::TouchKeyboard::Layout::Full
                                                                            : platform::TouchKeyboard::Layout::NumberPad);
    TouchKeyboard1->setObjectName(QStringLiteral("TouchKeyboard1"));
    auto* passwordLabel = label(this, "PasswordLabel", QStringLiteral("Password :"));
    addRow(grid, 0, QStringLiteral("Cashier id number :"), IdEdit);
    shell::formparts::nameAfterCaption(passwordLabel, PasswordEdit);
    grid->addWidget(passwordLabel, 1, 0);
    grid->addWidget(PasswordEdit, 1, 1);
    grid->addWidget(Label3, 2, 0, 1, 2);
    addRow(grid, 3, QStringLiteral("Receipt message :"), MessageEdit);
    grid->addWidget(Button1, 4, 0);
    grid->addWidget(Button2, 4, 1);
    grid->addWidget(TouchKeyboard1, 5, 0, 1, 2);
    passwordLabel->setVisible(rules.asksPassword());
    PasswordEdit->setVisible(rules.asksPassword());
    platform::touch::highlightFocusedEdits(*this);
    connect(IdEdit, &QLineEdit::textChanged, this, &TQSCashierLogonForm::IdEditChange);
    connect(Button1, &QPushButton::clicked, this, &TQSCashierLogonForm::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &TQSCashierLogonForm::Button2Click);
}

void TQSCashierLogonForm::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    FormActivate();
}

void TQSCashierLogonForm::FormActivate()
{
    IdEdit->clear();
    PasswordEdit->clear();
    Label3->clear();
    platform::touch::paintDimGrey(*this);
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        setGeometry(screen->geometry());
    rules.bLoggedOn = false;
    Button1->setEnabled(false);
    IdEdit->setFocus();
}

void TQSCashierLogonForm::IdEditChange()
{
    guarded([&] {
        rules.idChanged(IdEdit->text());
        return true;
    });
    Label3->setText(IdEdit->text().trimmed().isEmpty() ? QString() : rules.label);
    Button1->setEnabled(rules.okEnabled());
}

void TQSCashierLogonForm::Button1Click()
{
    if (!rules.okEnabled())
        return;
    if (guarded([&] { return rules.logOn(PasswordEdit->text()); })) {
        accept();
        return;
    }
    Label3->setText(rules.label);
    PasswordEdit->clear();
}

void TQSCashierLogonForm::Button2Click()
{
    rules.bLoggedOn = false;
    reject();
}

void TQSCashierLogonForm::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_F2) {
        Button1Click();
        return;
    }
    if (event->key() == Qt::Key_F5) {
        Button2Click();
        return;
    }
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        Button1Click();
        return;
    }
    QDialog::keyPressEvent(event);
}

// ---- TQPOSSuspendForm ---------------------------------------------------

TQPOSSuspendForm::TQPOSSuspendForm(SuspendCheck& r, QWidget* parent) : QDialog(parent), rules(r)
{
    setObjectName(QStringLiteral("POSSuspendForm"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setStyleSheet(QStringLiteral("TQPOSSuspendForm { background-color: red; }"));
    auto* grid = new QGridLayout(this);
    UserNumberEdit = forms::editField(this, "UserNumberEdit", {}, false, 4);
    PasswordEdit = forms::editField(this, "PasswordEdit", {}, true, 16);
    UserNameLabel = label(this, "UserNameLabel");
    UserNameLabel->setAlignment(Qt::AlignCenter);
    UserNameLabel->setWordWrap(true);
    OkButton = touchButton(this, "OkButton", QStringLiteral("OK"));
    AdvSmoothButton1 = touchButton(this, "AdvSmoothButton1", QStringLiteral("Cancel"));
    addRow(grid, 0, QStringLiteral("Your user number [*]"), UserNumberEdit);
    addRow(grid, 1, QStringLiteral("&Password [*]"), PasswordEdit);
    grid->addWidget(UserNameLabel, 2, 0, 1, 2);
    grid->addWidget(OkButton, 3, 0);
    grid->addWidget(AdvSmoothButton1, 3, 1);
    platform::touch::highlightFocusedEdits(*this);
    platform::WindowPlacement::keep(*this, QStringLiteral("POSSuspendForm"));
    UserNumberEdit->installEventFilter(this);
    PasswordEdit->installEventFilter(this);
    connect(OkButton, &QPushButton::clicked, this, &TQPOSSuspendForm::OkButtonClick);
    connect(AdvSmoothButton1, &QPushButton::clicked, this, &TQPOSSuspendForm::AdvSmoothButton1Click);
}

void TQPOSSuspendForm::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    FormActivate();
}

void TQPOSSuspendForm::FormActivate()
{
    UserNumberEdit->setEnabled(true);
    PasswordEdit->setEnabled(true);
    UserNumberEdit->setFocus();
}

void TQPOSSuspendForm::UserNumberEditExit()
{
    guarded([&] {
        rules.userNumberLeft(UserNumberEdit->text());
        return true;
    });
    UserNameLabel->setText(rules.label);
}

void TQPOSSuspendForm::OkButtonClick()
{
    const auto result = [&] {
        try {
            return rules.submit(UserNumberEdit->text(), PasswordEdit->text());
        } catch (const data::DataError& e) {
            platform::dialogs().error(QString::fromStdString(e.what()));
            return SuspendCheck::Result::Refused;
        }
    }();
    const QString outcome = rules.label;
    switch (result) {
    case SuspendCheck::Result::Accepted:
        QDialog::accept();
        return;
    case SuspendCheck::Result::NotManager:
        platform::dialogs().beep();
        platform::dialogs().beep();
        break;
    case SuspendCheck::Result::Refused:
    case SuspendCheck::Result::Waiting:
        break;
    }
    PasswordEdit->clear();
    PasswordEdit->setFocus();
    // After the focus moved: leaving the number field greets again.
    UserNameLabel->setText(outcome);
}

void TQPOSSuspendForm::AdvSmoothButton1Click()
{
    if (AdvSmoothButton1->isVisible())
        QDialog::reject();
}

void TQPOSSuspendForm::reject()
{
    // Escape and the close box: only where "Cancel" is offered.
    if (!AdvSmoothButton1->isHidden())
        QDialog::reject();
}

bool TQPOSSuspendForm::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == UserNumberEdit && event->type() == QEvent::FocusOut)
        UserNumberEditExit();
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            if (watched == UserNumberEdit) {
                PasswordEdit->setFocus();
                UserNumberEditExit();
            } else {
                OkButtonClick();
            }
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// ---- TConfirmForm -------------------------------------------------------

TConfirmForm::TConfirmForm(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("ConfirmForm"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setWindowTitle(CounterText::ConfirmTitle);
    auto* layout = new QGridLayout(this);
    Label1 = label(this, "Label1");
    Label1->setWordWrap(true);
    SpeedButton1 = touchButton(this, "SpeedButton1", QStringLiteral("Yes"), QColor(Qt::green));
    SpeedButton2 = touchButton(this, "SpeedButton2", QStringLiteral("No"), QColor(Qt::red));
    layout->addWidget(Label1, 0, 0, 1, 2);
    layout->addWidget(SpeedButton1, 1, 0);
    layout->addWidget(SpeedButton2, 1, 1);
    connect(SpeedButton1, &QPushButton::clicked, this, &TConfirmForm::SpeedButton1Click);
    connect(SpeedButton2, &QPushButton::clicked, this, &TConfirmForm::SpeedButton2Click);
}

void TConfirmForm::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    FormActivate();
}

void TConfirmForm::FormActivate()
{
    // Closed any way but the first button, the answer is no.
    bOk = false;
    platform::touch::paintDimGrey(*this);
}

void TConfirmForm::SpeedButton1Click()
{
    bOk = true;
    accept();
}

void TConfirmForm::SpeedButton2Click()
{
    bOk = false;
    reject();
}

// ---- TChangeForm --------------------------------------------------------

TChangeForm::TChangeForm(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("ChangeForm"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setWindowTitle(CounterText::ChangeTitle);
    setStyleSheet(QStringLiteral("TChangeForm { background-color: yellow; }"));
    auto* layout = new QVBoxLayout(this);
    Label1 = label(this, "Label1");
    Label1->setAlignment(Qt::AlignCenter);
    BitBtn1 = touchButton(this, "BitBtn1", QStringLiteral("Close F5"), QColor(192, 220, 192));
    layout->addWidget(Label1);
    layout->addWidget(BitBtn1);
    connect(BitBtn1, &QPushButton::clicked, this, &QDialog::accept);
}

void TChangeForm::reject()
{
    // Only "Close F5" and F5 close the notice.
}

void TChangeForm::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_F5) {
        accept();
        return;
    }
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
        return;
    QDialog::keyPressEvent(event);
}

// ---- FormCounterPrompts -------------------------------------------------

bool FormCounterPrompts::cashierLogon(CashierLogon& rules, const QString& caption, QString& message)
{
    TQSCashierLogonForm form(rules, owner_);
    form.setWindowTitle(caption);
    form.MessageEdit->setText(message);
    platform::dialogs().runModal(form);
    message = form.MessageEdit->text();
    return rules.bLoggedOn;
}

bool FormCounterPrompts::suspend(SuspendCheck& rules, const QString& caption, bool cancelVisible)
{
    TQPOSSuspendForm form(rules, owner_);
    form.setWindowTitle(caption);
    form.AdvSmoothButton1->setHidden(!cancelVisible);
    return platform::dialogs().runModal(form) == QDialog::Accepted;
}

bool FormCounterPrompts::confirm(const QString& question, const QString& yesCaption, const QString& noCaption)
{
    TConfirmForm form(owner_);
    form.Label1->setText(question);
    form.SpeedButton1->setText(yesCaption);
    form.SpeedButton2->setText(noCaption);
    platform::dialogs().runModal(form);
    return form.bOk;
}

void FormCounterPrompts::showChange(double change)
{
    TChangeForm form(owner_);
    form.Label1->setText(QStringLiteral("Change : ") + Money::text(change));
    platform::dialogs().runModal(form);
}

void FormCounterPrompts::showCashOut(double amount)
{
    TChangeForm form(owner_);
    form.setWindowTitle(CounterText::CashOutTitle);
    form.Label1->setText(QStringLiteral("Cash out : ") + Money::text(amount));
    platform::dialogs().runModal(form);
}

void FormCounterPrompts::showOptions(OptionButtons& dialog)
{
    std::unique_ptr<TPOSQSOptionsForm> form;
    if (dialog.level == 1)
        form = std::make_unique<TPOSQSOptionsListForm>(dialog, owner_);
    else if (dialog.level == 2)
        form = std::make_unique<TPOSQSSubOptionsForm>(dialog, owner_);
    else
        form = std::make_unique<TPOSQSSubOptions3Form>(dialog, owner_);
    platform::dialogs().runModal(*form);
}

void FormCounterPrompts::showDetails(DetailsPrompt& dialog)
{
    TDetailsPromptForm form(dialog, owner_);
    platform::dialogs().runModal(form);
}

QString FormCounterPrompts::payOutReason()
{
    TPayOutDescForm form(owner_);
    platform::dialogs().runModal(form);
    return form.sDescStr;
}

} // namespace brindle::pos
