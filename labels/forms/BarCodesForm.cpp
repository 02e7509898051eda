/*
 * Asks how many labels of one stock item to queue and hands the answer to a LabelQueueEntry, which
 * does the saving. The caller sets iCoyCode and sBarCode after construction and before the form is
 * shown, because the first activation builds the entry from them. Save passes the number on and
 * takes back the button's state and a message to show, if there is one.
 */
#include "labels/forms/BarCodesForm.h"

#include "labels/LabelQueueEntry.h"
#include "platform/Dialogs.h"
#include "shell/forms/FormParts.h"
#include "stock/StockValues.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace brindle::labels::forms {

namespace {

// The number has no bounds of its own; these only keep it a whole number
// the spin box can hold.
constexpr int kQueueNumberLimit = 99999;

}  // namespace

TBarCodesForm::TBarCodesForm(QString dataFolder, QWidget* parent) : QDialog(parent), dataFolder_(std::move(dataFolder))
{
    setObjectName(QStringLiteral("BarCodesForm"));
    Label1 = shell::formparts::label(this, "Label1", QStringLiteral("Number of labels to print for this item :"));
    SpinEdit1 = new QSpinBox(this);
    SpinEdit1->setObjectName(QStringLiteral("SpinEdit1"));
    SpinEdit1->setRange(-kQueueNumberLimit, kQueueNumberLimit);
    SpinEdit1->setSingleStep(LabelQueueEntry::kStep);
    SpinEdit1->setValue(LabelQueueEntry::kFirstNumber);
    SpinEdit1->setKeyboardTracking(true);
    SaveButton = shell::formparts::button(this, "SaveButton", QStringLiteral("Save"));
    ExitButton = shell::formparts::button(this, "ExitButton", QStringLiteral("Exit"));
    shell::formparts::nameAfterCaption(Label1, SpinEdit1);

    auto* layout = new QVBoxLayout(this);
    auto* number = new QHBoxLayout;
    number->addWidget(Label1);
    number->addWidget(SpinEdit1);
    layout->addLayout(number);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(SaveButton);
    buttons->addWidget(ExitButton);
    layout->addLayout(buttons);

    connect(SaveButton, &QPushButton::clicked, this, &TBarCodesForm::SaveButtonClick);
    connect(ExitButton, &QPushButton::clicked, this, &QDialog::reject);
}

// Defined here, where LabelQueueEntry is a complete type: the header only declares it, and the
// unique_ptr needs the full type to delete it.
TBarCodesForm::~TBarCodesForm() = default;

void TBarCodesForm::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    FormActivate();
}

void TBarCodesForm::FormActivate()
{
    // Made once and kept, so a company or code changed after the first showing does not reach the
    // entry. The number, by contrast, goes back to its first value on every activation.
    if (!entry_)
        entry_ = std::make_unique<LabelQueueEntry>(dataFolder_, iCoyCode, sBarCode);
    SpinEdit1->setValue(LabelQueueEntry::kFirstNumber);
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, stock::kWheat);
    setPalette(p);
}

void TBarCodesForm::SaveButtonClick()
{
    // Covers a call made before the form was shown; activating also sets the number to
    // kFirstNumber.
    if (!entry_)
        FormActivate();
    const QString said = entry_->Save(SpinEdit1->cleanText());
    SaveButton->setEnabled(entry_->saveEnabled());
    if (!said.isEmpty())
        platform::dialogs().warning(said);
}

}  // namespace brindle::labels::forms
