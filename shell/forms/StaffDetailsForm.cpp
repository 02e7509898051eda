/*
 * Shows one staff details row for editing and writes it back. Showing the window restores its
 * placement and copies the row into the boxes; Save copies the boxes into a fresh read of the row,
 * hands that to saveStaffDetails and closes only if no exception comes back. The two date pickers
 * cannot be blank, so one reserved date stands for "not set" and is translated on the way in and
 * on the way out. The caller must keep the table on the same row while the window is open, because
 * both directions work on the current row.
 */
#include "shell/forms/StaffDetailsForm.h"

#include "data/Table.h"
#include "platform/Clock.h"
#include "platform/Dialogs.h"
#include "platform/TouchLook.h"
#include "platform/WindowPlacement.h"
#include "shell/StaffDetailsEdit.h"
#include "shell/forms/FormWidgets.h"

#include <QCalendarWidget>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QEvent>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace brindle::shell {

namespace {

// The key for both restore and save of the window placement; the two calls must use the same one.
const QString kStaffDetailsPlacement = QStringLiteral("StaffDetailsForm");
// A picker at this date shows "Not set": the date was never given.
const QDate kUnsetDate(1900, 1, 1);

// Builds a date box that can look empty. Qt shows the special value text when the box is at its
// minimum, so the minimum must stay equal to kUnsetDate for "Not set" to appear.
QDateEdit* picker(QWidget* parent, const char* name)
{
    auto* p = new QDateEdit(parent);
    p->setObjectName(QString::fromLatin1(name));
    p->setDisplayFormat(QStringLiteral("dddd, d MMMM yyyy"));
    p->setMinimumDate(kUnsetDate);
    p->setSpecialValueText(QStringLiteral("Not set"));
    // The constructor asks each picker for its calendar widget, and Qt gives one only when the
    // popup is switched on.
    p->setCalendarPopup(true);
    return p;
}

// Turns the reserved date back into an invalid QDate. A picker at 1 January 1900 gives QDate();
// one at 5 March 1980 gives that date unchanged.
QDate pickedDate(const QDateEdit* p)
{
    return p->date() == kUnsetDate ? QDate() : p->date();
}

} // namespace

// Keeps only a reference to the table, so the table must outlive the form. The window flags leave
// a title bar without the usual close button; the title text is left to the caller.
TStaffDetailsForm::TStaffDetailsForm(data::Table& staff, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
    , staff_(staff)
{
    setObjectName(QStringLiteral("StaffDetailsForm"));
    EdPos = forms::box(this, "EdPos", "WZStaff.dbf", "POSITION");
    edAddr1 = forms::box(this, "edAddr1", "WZStaff.dbf", "ADDRESS1");
    edAddr2 = forms::box(this, "edAddr2", "WZStaff.dbf", "ADDRESS2");
    edAddr3 = forms::box(this, "edAddr3", "WZStaff.dbf", "ADDRESS3");
    edAddr4 = forms::box(this, "edAddr4", "WZStaff.dbf", "ADDRESS4");
    edPhone = forms::box(this, "edPhone", "WZStaff.dbf", "PHONE");
    edEmail = forms::box(this, "edEmail", "WZStaff.dbf", "EMAIL");
    edMobile = forms::box(this, "edMobile", "WZStaff.dbf", "MOBILE");
    DateTimePicker1 = picker(this, "DateTimePicker1");
    DateTimePicker2 = picker(this, "DateTimePicker2");
    ComboBox1 = new QComboBox(this);
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    // Captions are added in list order, so a combo index is also an index into employmentTypes().
    for (const EmploymentType& type : employmentTypes())
        ComboBox1->addItem(type.caption);
    edPreStart = forms::box(this, "edPreStart", "WZStaff.dbf", "PRESTART");
    edPreStop = forms::box(this, "edPreStop", "WZStaff.dbf", "PRESTOP");
    for (QLineEdit* e : {edPreStart, edPreStop})
        e->setToolTip(QStringLiteral("(24hr clock - 1.00 pm is 1300)"));
    edDaysOn = forms::box(this, "edDaysOn", "WZStaff.dbf", "DAYSON");
    CheckBox1 = new QCheckBox(QStringLiteral("Active"), this);
    CheckBox1->setObjectName(QStringLiteral("CheckBox1"));
    BitBtn1 = new QPushButton(QStringLiteral("Save"), this);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    BitBtn2 = new QPushButton(QStringLiteral("Cancel"), this);
    BitBtn2->setObjectName(QStringLiteral("BitBtn2"));

    auto* address = new QVBoxLayout;
    int addressLine = 0;
    for (QLineEdit* e : {edAddr1, edAddr2, edAddr3}) {
        e->setAccessibleName(QStringLiteral("Address line %1").arg(++addressLine));
        address->addWidget(e);
    }
    auto* hours = new QHBoxLayout;
    hours->addWidget(edPreStart);
    hours->addWidget(new QLabel(QStringLiteral("and :"), this));
    hours->addWidget(edPreStop);
    hours->addWidget(new QLabel(QStringLiteral("(24hr clock - 1.00 pm is 1300)"), this));
    auto* fields = new QFormLayout;
    fields->addRow(QStringLiteral("Position :"), EdPos);
    fields->addRow(QStringLiteral("Address :"), address);
    fields->addRow(QStringLiteral("Postal zone :"), edAddr4);
    fields->addRow(QStringLiteral("Phone :"), edPhone);
    fields->addRow(QStringLiteral("Email :"), edEmail);
    fields->addRow(QStringLiteral("Mobile :"), edMobile);
    fields->addRow(QStringLiteral("Birthday :"), DateTimePicker1);
    fields->addRow(QStringLiteral("Start :"), DateTimePicker2);
    fields->addRow(QStringLiteral("Employment type :"), ComboBox1);
    fields->addRow(QStringLiteral("Hours between :"), hours);
    fields->addRow(QStringLiteral("Days on :"), edDaysOn);
    fields->addRow(QString(), CheckBox1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(BitBtn1);
    buttons->addWidget(BitBtn2);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(fields);
    layout->addLayout(buttons);

    platform::touch::install(*this);
    // The calendar of a picker that is not set opens on this month.
    for (QDateEdit* p : {DateTimePicker1, DateTimePicker2})
        p->calendarWidget()->installEventFilter(this);
    // Save does not close the window by itself; SaveFields calls accept() once the row is written.
    connect(BitBtn1, &QPushButton::clicked, this, &TStaffDetailsForm::SaveFields);
    connect(BitBtn2, &QPushButton::clicked, this, &QDialog::reject);
}

// When a calendar pops up for a picker that is not set, it would open on January 1900, the page of
// the reserved date. Only the page is turned here; the picker's date is untouched, so closing the
// calendar without a choice leaves "Not set". The event is then passed on to the base class.
bool TStaffDetailsForm::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Show) {
        for (QDateEdit* p : {DateTimePicker1, DateTimePicker2}) {
            if (watched == p->calendarWidget() && p->date() == kUnsetDate) {
                const QDate today = platform::appClock().today();
                p->calendarWidget()->setCurrentPage(today.year(), today.month());
            }
        }
    }
    return QDialog::eventFilter(watched, event);
}

// The boxes are filled here and not in the constructor, so the row is read when the window
// appears.
void TStaffDetailsForm::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    platform::WindowPlacement().restore(*this, kStaffDetailsPlacement);
    DisplayFields();
    EdPos->setFocus(Qt::OtherFocusReason);
}

// Both accept() and reject() hide the dialog, so the placement is kept whichever way it closes.
void TStaffDetailsForm::hideEvent(QHideEvent* event)
{
    platform::WindowPlacement().save(*this, kStaffDetailsPlacement);
    QDialog::hideEvent(event);
}

void TStaffDetailsForm::DisplayFields()
{
    const StaffDetails d = readStaffDetails(staff_);
    EdPos->setText(d.position);
    edAddr1->setText(d.address1);
    edAddr2->setText(d.address2);
    edAddr3->setText(d.address3);
    edAddr4->setText(d.address4);
    edPhone->setText(d.phone);
    edEmail->setText(d.email);
    edMobile->setText(d.mobile);
    edPreStart->setText(d.preStart);
    edPreStop->setText(d.preStop);
    edDaysOn->setText(d.daysOn);
    // A missing date arrives as an invalid QDate and is shown as the reserved date; pickedDate
    // reverses this on save.
    DateTimePicker1->setDate(d.birthday.isValid() ? d.birthday : kUnsetDate);
    DateTimePicker2->setDate(d.startDay.isValid() ? d.startDay : kUnsetDate);
    ComboBox1->setCurrentIndex(employmentTypeIndex(d.empType));
    // Any value other than 1 shows as unticked, and SaveFields writes it back as 0.
    CheckBox1->setChecked(d.stActive == 1);
}

void TStaffDetailsForm::SaveFields()
{
    // Starting from the row and not from an empty record keeps the values the boxes do not
    // overwrite, such as empType; the chosen type goes separately to saveStaffDetails as a combo
    // index.
    StaffDetails d = readStaffDetails(staff_);
    d.position = EdPos->text();
    d.address1 = edAddr1->text();
    d.address2 = edAddr2->text();
    d.address3 = edAddr3->text();
    d.address4 = edAddr4->text();
    d.phone = edPhone->text();
    d.email = edEmail->text();
    d.mobile = edMobile->text();
    d.preStart = edPreStart->text();
    d.preStop = edPreStop->text();
    d.daysOn = edDaysOn->text();
    d.birthday = pickedDate(DateTimePicker1);
    d.startDay = pickedDate(DateTimePicker2);
    d.stActive = CheckBox1->isChecked() ? 1 : 0;
    try {
        saveStaffDetails(staff_, d, iCoyCode, ComboBox1->currentIndex());
    } catch (const std::exception&) {
        // The window stays open with everything typed still in the boxes, so the user can press
        // Save again.
        platform::dialogs().beep();
        platform::dialogs().error(QStringLiteral("Staff details not saved. Try again."));
        return;
    }
    accept();
}

} // namespace brindle::shell
