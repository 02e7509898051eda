/*
 * Asks for one date in a modal dialog and leaves the answer in public members for the caller. Each
 * showing runs FormActivate, which resets the date on offer, and the two buttons then set bOk and
 * close the dialog. The window title is left to the caller.
 */
#include "shell/forms/DateConfirmForm.h"

#include "platform/Clock.h"

#include <QDateEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QVBoxLayout>

namespace brindle::shell {

TDateConfirmForm::TDateConfirmForm(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("DateConfirmForm"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    auto* top = new QVBoxLayout(this);
    Label1 = new QLabel(QStringLiteral("Transactions date:"), this);
    DateTimePicker1 = new QDateEdit(this);
    DateTimePicker1->setObjectName(QStringLiteral("DateTimePicker1"));
    DateTimePicker1->setDisplayFormat(QLocale().dateFormat(QLocale::LongFormat));
    DateTimePicker1->setCalendarPopup(true);
    auto* buttons = new QHBoxLayout;
    SpeedButton1 = new QPushButton(QStringLiteral("Accept"), this);
    SpeedButton1->setObjectName(QStringLiteral("SpeedButton1"));
    SpeedButton2 = new QPushButton(QStringLiteral("Cancel"), this);
    SpeedButton2->setObjectName(QStringLiteral("SpeedButton2"));
    buttons->addWidget(SpeedButton1);
    buttons->addWidget(SpeedButton2);
    top->addWidget(Label1);
    top->addWidget(DateTimePicker1);
    top->addLayout(buttons);
    setStyleSheet(QStringLiteral("QDialog { background-color: rgb(105,105,105); }"));
    connect(SpeedButton1, &QPushButton::clicked, this, &TDateConfirmForm::SpeedButton1Click);
    connect(SpeedButton2, &QPushButton::clicked, this, &TDateConfirmForm::SpeedButton2Click);
}

void TDateConfirmForm::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    FormActivate();
}

// A date picked in an earlier showing is not kept. The step back crosses month ends: on 1 March
// 2024 it offers 29 February.
void TDateConfirmForm::FormActivate()
{
    bOk = true;
    DateTimePicker1->setDate(platform::appClock().today().addDays(-1));
}

void TDateConfirmForm::SpeedButton1Click()
{
    bOk = true;
    // Stored before accept() so that the caller finds it once the modal run ends.
    dtSettleDate = DateTimePicker1->date();
    accept();
}

// dtSettleDate is left alone, a null date if nothing was ever accepted, so bOk must be tested
// before it is used.
void TDateConfirmForm::SpeedButton2Click()
{
    bOk = false;
    reject();
}

} // namespace brindle::shell
