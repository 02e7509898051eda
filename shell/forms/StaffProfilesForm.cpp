/*
 * Edits the user profiles held by profiles_, which owns the tables and the rules, while this form
 * moves values between them and the boxes. DisplayFields fills the boxes from the current profile,
 * and input() gathers them again for checking, confirming and saving. bAppending marks a new
 * profile in progress: it locks navigation and the other actions and blocks closing until Save
 * succeeds or Cancel is pressed. bPasswordChanged records that "Change" was pressed, and is passed
 * along with the input so the rules know whether the password boxes count. The tables are opened
 * on show and closed in done().
 */
#include "shell/forms/StaffProfilesForm.h"

#include "data/DataError.h"
#include "platform/Dialogs.h"
#include "platform/Paths.h"
#include "platform/TouchLook.h"
#include "platform/WindowPlacement.h"
#include "shell/Passwords.h"
#include "shell/forms/FormWidgets.h"
#include "shell/forms/SecurityLogForm.h"
#include "shell/forms/StaffDetailsForm.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

namespace brindle::shell {

using platform::dialogs;

namespace {

// The key for the window placement, restored in showEvent and saved in done(); both must use the
// same one.
const QString kProfilesPlacement = QStringLiteral("SecurityForm");
const QString kNewStaffMember = QStringLiteral("New staff member");
const QString kNumberInUse = QStringLiteral("Already in use");
const QString kNotSaved = QStringLiteral("Staff security profile not saved.  Try again.");
const QString kDetailsNotCreated = QStringLiteral("Could not create staff details.  Please delete and try again.");
const QString kSaveOrCancel = QStringLiteral("Save staff profile or Cancel!");

using formparts::button;

// The buddy makes the "&" letter in a caption move the focus to its box, for example Alt+F for
// "&First Name [*]".
QLabel* label(const QString& caption, QWidget* buddy, QWidget* parent)
{
    auto* l = new QLabel(caption, parent);
    l->setBuddy(buddy);
    return l;
}

} // namespace

// The company number is still unknown here, so profiles_ starts with 0; FormActivate passes on
// iCoyCode before opening the tables.
TSecurityForm::TSecurityForm(QWidget* parent)
    : QDialog(parent)
    , profiles_(platform::paths().dataDir(), 0)
{
    setObjectName(QStringLiteral("SecurityForm"));
    setWindowTitle(QStringLiteral("Maintain staff access profiles"));

    NamePanel = new QWidget(this);
    NamePanel->setObjectName(QStringLiteral("NamePanel"));
    UserNoEdit = forms::box(NamePanel, "UserNoEdit", "Vuxpword.DBF", "USERNO");
    // Accepts nothing or up to three digits: "042" can be typed, "12a" cannot. The box owns the
    // validator.
    UserNoEdit->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,3}")), UserNoEdit));
    FoundLabel = new QLabel(NamePanel);
    FoundLabel->setObjectName(QStringLiteral("FoundLabel"));
    // The columns hold 10 and 20 characters: a longer name would be cut.
    FirstNameEdit = forms::box(NamePanel, "FirstNameEdit", "Vuxpword.DBF", "FNAME");
    LastNameEdit = forms::box(NamePanel, "LastNameEdit", "Vuxpword.DBF", "LNAME");
    auto* names = new QGridLayout(NamePanel);
    names->addWidget(label(QStringLiteral("Staff id no :"), UserNoEdit, NamePanel), 0, 0);
    names->addWidget(UserNoEdit, 0, 1);
    names->addWidget(FoundLabel, 0, 2);
    names->addWidget(label(QStringLiteral("&First Name [*]"), FirstNameEdit, NamePanel), 1, 0);
    names->addWidget(FirstNameEdit, 1, 1, 1, 2);
    names->addWidget(label(QStringLiteral("&Last Name [*]"), LastNameEdit, NamePanel), 2, 0);
    names->addWidget(LastNameEdit, 2, 1, 1, 2);

    SecurityNavigator = new QWidget(this);
    SecurityNavigator->setObjectName(QStringLiteral("SecurityNavigator"));
    NavFirst = button(SecurityNavigator, "NavFirst", QStringLiteral("|<"));
    NavPrior = button(SecurityNavigator, "NavPrior", QStringLiteral("<"));
    NavNext = button(SecurityNavigator, "NavNext", QStringLiteral(">"));
    NavLast = button(SecurityNavigator, "NavLast", QStringLiteral(">|"));
    auto* nav = new QHBoxLayout(SecurityNavigator);
    for (QPushButton* b : {NavFirst, NavPrior, NavNext, NavLast})
        nav->addWidget(b);
    BitBtn1 = button(this, "BitBtn1", QStringLiteral("Staff details"));
    SecLogBtn = button(this, "SecLogBtn", QStringLiteral("Security &Log"));

    PWordEdit1 = forms::box(this, "PWordEdit1", 16);
    PWordEdit2 = forms::box(this, "PWordEdit2", 16);
    for (QLineEdit* e : {PWordEdit1, PWordEdit2})
        e->setEchoMode(QLineEdit::Password);
    PWordLabel1 = label(QStringLiteral("&New Password [*]"), PWordEdit1, this);
    PWordLabel2 = label(QStringLiteral("&Repeat [*]"), PWordEdit2, this);
    ChngPwordBtn = button(this, "ChngPwordBtn", QStringLiteral("Change"));
    ConfirmBtn = button(this, "ConfirmBtn", QStringLiteral("Con&firm"));
    ActiveChkBox = new QCheckBox(QStringLiteral("&Active Password [*]"), this);
    ActiveChkBox->setObjectName(QStringLiteral("ActiveChkBox"));
    edDiscLimit = forms::box(this, "edDiscLimit", 12);

    auto* levels = new QGroupBox(QStringLiteral("Set Access Level [*]"), this);
    auto* levelLayout = new QVBoxLayout(levels);
    // The buttons share the group box as parent, so Qt lets only one be checked at a time. Index i
    // stands for access level i + 1, and the object names count from 1 in the same way.
    for (int i = 0; i < 4; ++i) {
        RadioButton[i] = new QRadioButton(accessLevelCaptions()[i], levels);
        RadioButton[i]->setObjectName(QStringLiteral("RadioButton%1").arg(i + 1));
        levelLayout->addWidget(RadioButton[i]);
    }

    ExitBtn = button(this, "ExitBtn", QStringLiteral("E&xit"));
    NewUserBtn = button(this, "NewUserBtn", QStringLiteral("&New staff"));
    SaveBtn = button(this, "SaveBtn", QStringLiteral("&Save"));
    CancelBtn = button(this, "CancelBtn", QStringLiteral("&Cancel"));
    DeleteButton = button(this, "DeleteButton", QStringLiteral("&Delete"));

    auto* passwords = new QGridLayout;
    passwords->addWidget(PWordLabel1, 0, 0);
    passwords->addWidget(PWordEdit1, 0, 1);
    passwords->addWidget(ChngPwordBtn, 0, 2);
    passwords->addWidget(PWordLabel2, 1, 0);
    passwords->addWidget(PWordEdit2, 1, 1);
    passwords->addWidget(ConfirmBtn, 1, 2);
    passwords->addWidget(ActiveChkBox, 2, 1);
    passwords->addWidget(new QLabel(QStringLiteral("Set discount limit (0 is no limit) : "), this), 3, 0);
    passwords->addWidget(edDiscLimit, 3, 1);
    passwords->addWidget(new QLabel(QStringLiteral("Dollar value"), this), 3, 2);
    auto* side = new QHBoxLayout;
    side->addWidget(SecurityNavigator);
    side->addStretch();
    side->addWidget(BitBtn1);
    side->addWidget(SecLogBtn);
    auto* buttons = new QHBoxLayout;
    for (QPushButton* b : {ExitBtn, NewUserBtn, SaveBtn, CancelBtn, DeleteButton})
        buttons->addWidget(b);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(NamePanel);
    layout->addLayout(side);
    layout->addLayout(passwords);
    layout->addWidget(levels);
    layout->addLayout(buttons);

    platform::touch::install(*this);
    // textEdited fires for the user's typing but not for setText, so filling the boxes from a
    // profile does not start a lookup or a password warning.
    connect(UserNoEdit, &QLineEdit::textEdited, this, &TSecurityForm::UserNoEditChange);
    connect(PWordEdit1, &QLineEdit::textEdited, this, &TSecurityForm::PWordEdit1Change);
    // Pairs each navigation button with the table method it runs, so one handler serves all four:
    // move the password table, then show the row it landed on.
    const std::pair<QPushButton*, void (data::Table::*)()> moves[] = {
        {NavFirst, &data::Table::first},
        {NavPrior, &data::Table::prior},
        {NavNext, &data::Table::next},
        {NavLast, &data::Table::last},
    };
    for (const auto& navMove : moves) {
        const auto move = navMove.second;   // a plain variable: clang 14 cannot capture a structured binding
        // move is captured by value because the loop variable is gone by the time a button is
        // clicked.
        connect(navMove.first, &QPushButton::clicked, this, [this, move] {
            if (!profiles_.isOpen())
                return;
            (profiles_.passwords().*move)();
            DisplayFields();
        });
    }
    connect(NewUserBtn, &QPushButton::clicked, this, &TSecurityForm::NewUserBtnClick);
    connect(ChngPwordBtn, &QPushButton::clicked, this, &TSecurityForm::ChngPwordBtnClick);
    connect(ConfirmBtn, &QPushButton::clicked, this, &TSecurityForm::ConfirmBtnClick);
    connect(SaveBtn, &QPushButton::clicked, this, &TSecurityForm::SaveBtnClick);
    connect(CancelBtn, &QPushButton::clicked, this, &TSecurityForm::CancelBtnClick);
    connect(DeleteButton, &QPushButton::clicked, this, &TSecurityForm::DeleteButtonClick);
    connect(BitBtn1, &QPushButton::clicked, this, &TSecurityForm::BitBtn1Click);
    connect(SecLogBtn, &QPushButton::clicked, this, &TSecurityForm::SecLogBtnClick);
    connect(ExitBtn, &QPushButton::clicked, this, &TSecurityForm::ExitBtnClick);
}

TSecurityForm::~TSecurityForm() = default;

void TSecurityForm::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    platform::WindowPlacement().restore(*this, kProfilesPlacement);
    FormActivate();
}

// Hands over the company number before open(). If opening fails, the message is shown and the
// boxes are not filled; most handlers test isOpen() before they touch the tables.
void TSecurityForm::FormActivate()
{
    profiles_.setCoyCode(iCoyCode);
    try {
        profiles_.open();
    } catch (const data::DataError& e) {
        dialogs().error(QString::fromStdString(e.what()));
        return;
    }
    // Without a staff table there are no details to edit, so the button is hidden as well as
    // disabled.
    BitBtn1->setVisible(profiles_.hasStaffTable());
    BitBtn1->setEnabled(profiles_.hasStaffTable());
    DisplayFields();
}

// Maps the checked button to a level from 1 to 4: RadioButton[2] gives 3. With none checked, the
// level for new profiles is used.
int TSecurityForm::selectedLevel() const
{
    for (int i = 0; i < 4; ++i) {
        if (RadioButton[i]->isChecked())
            return i + 1;
    }
    return kNewProfileLevel;
}

// Takes the boxes as they stand, as plain text; number and password checks are left to
// StaffProfiles. ConfirmBtnClick and SaveBtnClick each take one copy, so the values checked are
// the values written.
ProfileInput TSecurityForm::input() const
{
    ProfileInput in;
    in.userNo = UserNoEdit->text();
    in.fname = FirstNameEdit->text();
    in.lname = LastNameEdit->text();
    in.password = PWordEdit1->text();
    in.repeat = PWordEdit2->text();
    in.active = ActiveChkBox->isChecked();
    in.discLimit = edDiscLimit->text();
    in.accessLevel = selectedLevel();
    return in;
}

void TSecurityForm::enablePasswordBoxes(bool first, bool second)
{
    PWordLabel1->setEnabled(first);
    PWordEdit1->setEnabled(first);
    PWordLabel2->setEnabled(second);
    PWordEdit2->setEnabled(second);
}

// Refills the form from the current profile, or with the proposals for a new one when there are no
// profiles. displaying_ is set meanwhile so that UserNoEditChange does nothing, and both ways out
// must clear it again.
void TSecurityForm::DisplayFields()
{
    if (!profiles_.isOpen())
        return;
    displaying_ = true;
    if (profiles_.isEmpty()) {
        InitFields();
        bHasDetails = false;
        displaying_ = false;
        return;
    }
    const CashierRow row = profiles_.current();
    UserNoEdit->setText(row.userNo);
    FirstNameEdit->setText(row.fname);
    LastNameEdit->setText(row.lname);
    // Two decimals, so a limit of 50 shows as "50.00".
    edDiscLimit->setText(QString::number(row.discLimit, 'f', 2));
    // InitFields hides these two buttons, so they are brought back for an existing profile.
    ChngPwordBtn->show();
    ConfirmBtn->show();
    ActiveChkBox->setChecked(row.active);
    // The password boxes stay locked until "Change" is pressed.
    enablePasswordBoxes(false, false);
    // The range test protects the array index: level 1 checks RadioButton[0] and level 4 checks
    // RadioButton[3].
    if (row.accessLevel >= 1 && row.accessLevel <= 4)
        RadioButton[row.accessLevel - 1]->setChecked(true);
    // Must come after UserNoEdit is filled, since CheckForDetails looks up the number in that box.
    // SaveBtnClick uses the answer to decide whether details have to be created.
    bHasDetails = CheckForDetails();
    displaying_ = false;
}

bool TSecurityForm::CheckForDetails()
{
    return profiles_.hasDetails(UserNoEdit->text());
}

// Prepares the boxes for a new profile; nothing is written to a table from here. The proposed
// number can still be changed, and UserNoEditChange then reports whether it is taken. "Change" and
// "Confirm" are hidden because a first password is stored by Save.
void TSecurityForm::InitFields()
{
    UserNoEdit->setText(profiles_.proposeNumber());
    FoundLabel->setText(kNewStaffMember);
    FirstNameEdit->setText(QStringLiteral(" "));
    LastNameEdit->setText(QStringLiteral(" "));
    ChngPwordBtn->hide();
    ConfirmBtn->hide();
    PWordEdit1->clear();
    PWordEdit2->clear();
    enablePasswordBoxes(true, true);
    PWordLabel2->setEnabled(false);
    ActiveChkBox->setChecked(true);
    RadioButton[kNewProfileLevel - 1]->setChecked(true);
}

// Switches between entering a new profile and browsing. While appending, everything that would
// leave the new profile is disabled and the name panel is opened; afterwards it is the other way
// round.
void TSecurityForm::ChangeControls(bool appending)
{
    for (QWidget* w : {static_cast<QWidget*>(SecurityNavigator), static_cast<QWidget*>(ExitBtn),
                       static_cast<QWidget*>(BitBtn1), static_cast<QWidget*>(DeleteButton),
                       static_cast<QWidget*>(NewUserBtn), static_cast<QWidget*>(SecLogBtn)})
        w->setEnabled(!appending);
    // The loop above may just have enabled this button, so it is switched off again when there is
    // no staff table.
    if (!profiles_.hasStaffTable())
        BitBtn1->setEnabled(false);
    // Must come before setFocus, because Qt does not give the focus to a disabled box.
    NamePanel->setEnabled(appending);
    if (appending)
        FirstNameEdit->setFocus(Qt::OtherFocusReason);
}

// Runs as the number is typed. A free number is only labelled as new; a number in use is flagged
// while appending, and otherwise the form is filled again from the current profile.
void TSecurityForm::UserNoEditChange()
{
    if (displaying_ || !profiles_.isOpen())
        return;
    if (!profiles_.numberInUse(UserNoEdit->text())) {
        FoundLabel->setText(kNewStaffMember);
        return;
    }
    if (bAppending) {
        // A new profile never takes a number in use: the number is refused
        // on Save, and the names typed so far stay.
        FoundLabel->setText(kNumberInUse);
        return;
    }
    FoundLabel->clear();
    DisplayFields();
}

// Only warns: the text stays in the box for the user to correct.
void TSecurityForm::PWordEdit1Change()
{
    if (!CheckPWordChars(PWordEdit1->text()))
        dialogs().warning(kPasswordCharsMessage);
}

void TSecurityForm::NewUserBtnClick()
{
    InitFields();
    bAppending = true;
    ChangeControls(true);
}

// From here until Confirm, a successful Save or Cancel, the password boxes count as a change. They
// are emptied so that the new password is typed in full twice.
void TSecurityForm::ChngPwordBtnClick()
{
    bPasswordChanged = true;
    enablePasswordBoxes(true, true);
    PWordEdit1->clear();
    PWordEdit2->clear();
}

// Shows the message for a refusal and returns true, so callers can stop with a single test; None
// returns false without a message.
bool TSecurityForm::refuses(StaffProfiles::Refusal refusal)
{
    if (refusal == StaffProfiles::Refusal::None)
        return false;
    dialogs().error(StaffProfiles::message(refusal, UserNoEdit->text()));
    return true;
}

// Stores the password change without going through Save. The rules are checked first, and
// confirm() is called only when they do not refuse.
void TSecurityForm::ConfirmBtnClick()
{
    if (!profiles_.isOpen() || profiles_.isEmpty())
        return;
    const ProfileInput in = input();
    if (!refuses(profiles_.checkConfirm(in, bPasswordChanged))) {
        try {
            profiles_.confirm(in, bPasswordChanged);
        } catch (const PasswordKeyMissing& e) {
            dialogs().error(QString::fromStdString(e.what()));
        } catch (const std::exception&) {
            dialogs().beep();
            dialogs().error(kNotSaved);
        }
    }
    // After a refusal the user presses "Change" again.
    bPasswordChanged = false;
    enablePasswordBoxes(false, false);
}

// Saves in two steps: the profile first, then its staff details where there are none. A refusal or
// a failed first step returns early with bAppending and bPasswordChanged unchanged, so the user
// can correct the boxes and press Save again.
void TSecurityForm::SaveBtnClick()
{
    if (!profiles_.isOpen())
        return;
    const ProfileInput in = input();
    // With no profiles at all there is no row to change; only a new profile can be saved then.
    if (!bAppending && profiles_.isEmpty())
        return;
    if (refuses(profiles_.checkSave(in, bAppending, bPasswordChanged)))
        return;
    try {
        profiles_.saveStaff(in, bAppending, bPasswordChanged);
    } catch (const PasswordKeyMissing& e) {
        dialogs().error(QString::fromStdString(e.what()));
        return;
    } catch (const std::exception&) {
        dialogs().beep();
        dialogs().error(kNotSaved);
        return;
    }
    bPasswordChanged = false;
    // An existing profile without details gets them here too, which is what the message in
    // BitBtn1Click promises. If this step fails the profile is already saved, so the form reports
    // it and carries on to browsing.
    if (bAppending || !bHasDetails) {
        try {
            profiles_.createNewStaffDetails(in);
        } catch (const std::exception&) {
            dialogs().beep();
            dialogs().error(kDetailsNotCreated);
        }
    }
    FoundLabel->clear();
    DisplayFields();
    bAppending = false;
    ChangeControls(false);
}

void TSecurityForm::CancelBtnClick()
{
    // Drops a pending edit on the password table before the row is read again; in the Browse state
    // there is nothing to cancel.
    if (profiles_.isOpen() && profiles_.passwords().state() != data::TableState::Browse)
        profiles_.passwords().cancel();
    bAppending = false;
    bPasswordChanged = false;
    ChangeControls(false);
    FoundLabel->clear();
    DisplayFields();
}

// Refuses the administrator's number before asking for confirmation. The boxes are refilled
// whether or not the deletion worked, so they show the profile that is now current.
void TSecurityForm::DeleteButtonClick()
{
    if (!profiles_.isOpen() || profiles_.isEmpty())
        return;
    const QString number = UserNoEdit->text();
    if (StaffProfiles::isAdministrator(number)) {
        dialogs().beep();
        dialogs().showMessage(QStringLiteral("This is the default system administrator.  It cannot be deleted."));
        return;
    }
    if (dialogs().ask(QStringLiteral("Confirm deletion of staff profile.")) != platform::Answer::Ok)
        return;
    try {
        profiles_.deleteProfile(number);
    } catch (const std::exception& e) {
        dialogs().error(QString::fromStdString(e.what()));
    }
    DisplayFields();
}

void TSecurityForm::BitBtn1Click()
{
    // TStaffDetailsForm expects the staff table to be on this user's row, so the number is looked
    // up right before the table is handed over.
    if (!profiles_.isOpen() || !profiles_.hasDetails(UserNoEdit->text())) {
        dialogs().beep();
        dialogs().showMessage(QStringLiteral("No details as yet.  Click the Save button to create them."));
        return;
    }
    TStaffDetailsForm form(*profiles_.staff(), this);
    form.setWindowTitle(QStringLiteral("Maintain staff details for: ") + FirstNameEdit->text() + " " +
                        LastNameEdit->text());
    // Must be set before the form runs, because its SaveFields writes this number with the
    // details.
    form.iCoyCode = iCoyCode;
    dialogs().runModal(form);
}

void TSecurityForm::SecLogBtnClick()
{
    TSecurityLogForm form(this);
    dialogs().runModal(form);
}

// reject() ends in done(), where the tests for unfinished work are made.
void TSecurityForm::ExitBtnClick()
{
    reject();
}

// QDialog sends accept, reject, Escape and the window's close button through here, so this is the
// one place that can keep the window open: returning without calling the base class does that. A
// new profile blocks closing silently, a pending table edit with a message.
void TSecurityForm::done(int result)
{
    if (bAppending)
        return;
    if (profiles_.isOpen() && profiles_.passwords().state() != data::TableState::Browse) {
        dialogs().error(kSaveOrCancel);
        return;
    }
    profiles_.close();
    // Saved before QDialog::done hides the window, while its position is still the one the user
    // sees.
    platform::WindowPlacement().save(*this, kProfilesPlacement);
    QDialog::done(result);
}

} // namespace brindle::shell
