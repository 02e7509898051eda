/*
 * Builds the store sale dialog, fills it once from the settings row and hands the entries to
 * StoreSaleSettings. The constructor turns the row and the current day into StoreSaleValues and
 * copies them into the widgets; AcceptBtnClick reads the same widgets back into a fresh
 * StoreSaleValues. The outcome of StoreSaleSettings::accept alone decides whether Accept closes
 * the dialog.
 */
#include "shell/forms/StoreSalesForm.h"
#include "shell/forms/FormWidgets.h"

#include "platform/Clock.h"
#include "platform/Dialogs.h"
#include "platform/Paths.h"
#include "shell/Settings.h"
#include "shell/StoreSale.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QVBoxLayout>

namespace brindle::shell {

namespace {

// The parent owns the picker, so callers hold a plain pointer and must not delete it.
QDateEdit* storeSaleDatePicker(QWidget* parent, const char* name)
{
    auto* picker = new QDateEdit(parent);
    picker->setObjectName(QLatin1String(name));
    picker->setDisplayFormat(QLocale().dateFormat(QLocale::LongFormat));
    picker->setCalendarPopup(true);
    return picker;
}

} // namespace

TWZStoreSalesForm::TWZStoreSalesForm(int coyCode, const PosSettings& row, QWidget* parent)
    : QDialog(parent), settings_(std::make_unique<StoreSaleSettings>(platform::paths().dataDir(), coyCode))
{
    setObjectName(QStringLiteral("WZStoreSalesForm"));
    // CustomizeWindowHint drops the default title bar buttons and WindowTitleHint brings back the
    // title alone. Escape still rejects the dialog, as in any QDialog.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setWindowTitle(QStringLiteral("Change store sales settings."));
    auto* top = new QVBoxLayout(this);
    StoreSaleCheck = new QCheckBox(QStringLiteral("Check to activate sale between the selected dates"), this);
    StoreSaleCheck->setObjectName(QStringLiteral("StoreSaleCheck"));
    StartPicker = storeSaleDatePicker(this, "StartPicker");
    StopPicker = storeSaleDatePicker(this, "StopPicker");
    PercentEdit = new QLineEdit(this);
    PercentEdit->setObjectName(QStringLiteral("PercentEdit"));
    DescEdit = forms::box(this, "DescEdit", kSettingsTable, "SALEDESC");
    auto* fields = new QFormLayout;
    fields->addRow(QStringLiteral("Sale starts :"), StartPicker);
    fields->addRow(QStringLiteral("Sale stops :"), StopPicker);
    fields->addRow(QStringLiteral("Percent sale discount :"), PercentEdit);
    fields->addRow(QStringLiteral("Describe the sale"), DescEdit);
    AcceptBtn = new QPushButton(QStringLiteral("Accept"), this);
    AcceptBtn->setObjectName(QStringLiteral("AcceptBtn"));
    CancelBtn = new QPushButton(QStringLiteral("Cancel"), this);
    CancelBtn->setObjectName(QStringLiteral("CancelBtn"));
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(AcceptBtn);
    buttons->addWidget(CancelBtn);
    top->addWidget(StoreSaleCheck);
    top->addLayout(fields);
    top->addLayout(buttons);
    connect(AcceptBtn, &QPushButton::clicked, this, &TWZStoreSalesForm::AcceptBtnClick);
    connect(CancelBtn, &QPushButton::clicked, this, &TWZStoreSalesForm::CancelBtnClick);

    // The day comes from the application clock, not straight from QDate. row is read only during
    // construction, so it need not outlive it.
    const StoreSaleValues v = StoreSaleSettings::activation(row, platform::appClock().today());
    StoreSaleCheck->setChecked(v.on);
    StartPicker->setDate(v.start);
    StopPicker->setDate(v.stop);
    PercentEdit->setText(v.percent);
    DescEdit->setText(v.description);
}

// Defined here because the header only forward-declares StoreSaleSettings, and unique_ptr needs
// the complete type to delete it.
TWZStoreSalesForm::~TWZStoreSalesForm() = default;

void TWZStoreSalesForm::AcceptBtnClick()
{
    StoreSaleValues v;
    v.on = StoreSaleCheck->isChecked();
    v.start = StartPicker->date();
    v.stop = StopPicker->date();
    // The percentage is passed on as typed; no conversion happens in the form.
    v.percent = PercentEdit->text();
    v.description = DescEdit->text();
    const StoreSaleOutcome r = settings_->accept(v);
    if (r.result == StoreSaleResult::Saved) {
        accept();
        return;
    }
    // The entries stay in the widgets after a refusal, so the user can correct them and press
    // Accept again.
    for (const QString& text : r.messages) {
        platform::dialogs().beep();
        platform::dialogs().information(text);
    }
}

void TWZStoreSalesForm::CancelBtnClick() { reject(); }

} // namespace brindle::shell
