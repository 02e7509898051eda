/*
 * Builds and runs three small modal dialogs used while completing a sale, each leaving its answer
 * in public fields that the caller reads once it has closed. The refund and discount dialogs reset
 * their answers in showEvent, so values set on them before they are shown are lost. How a dialog
 * closed is not always the answer: the refund dialog can close as rejected and still carry a type.
 * The pay-out dialog closes only through its button, with a non-empty reason.
 */
#include "pos/forms/CompletionDialogs.h"

#include "data/forms/ColumnBoxes.h"
#include "platform/Dialogs.h"
#include "platform/WindowPlacement.h"
#include "pos/Money.h"
#include "pos/Refunds.h"
#include "pos/SaleRecords.h"
#include "shell/forms/FormWidgets.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace brindle::pos {

TSelRefundForm::TSelRefundForm(QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("SelRefundForm"));
    setWindowTitle(QStringLiteral("Select refund type"));
    auto* row = new QHBoxLayout(this);
    EftposBtn = shell::forms::button(this, QStringLiteral("EFTPOS"), "EftposBtn");
    CashBtn = shell::forms::button(this, QStringLiteral("Cash"), "CashBtn");
    CancelBtn = shell::forms::button(this, QStringLiteral("Cancel"), "CancelBtn");
    row->addWidget(EftposBtn);
    row->addWidget(CashBtn);
    row->addWidget(CancelBtn);
    connect(EftposBtn, &QPushButton::clicked, this, [this] {
        sType = QStringLiteral("EFTPOS");
        bOk = true;
        accept();
    });
    // sType needs no clearing here: showEvent emptied it, and the paths that fill it close the
    // dialog at once.
    connect(CancelBtn, &QPushButton::clicked, this, [this] {
        bOk = false;
        QDialog::reject();
    });
    platform::WindowPlacement::keep(*this, QStringLiteral("SelRefundForm"));
}

// Clears the last answer before the dialog appears, so Cancel or Escape leaves an empty sType.
void TSelRefundForm::showEvent(QShowEvent* event)
{
    sType.clear();
    bOk = false;
    QDialog::showEvent(event);
}

// F2 and F5 set sType but close through reject, so bOk stays false and the dialog result reads as
// cancelled. Other keys go to QDialog, which keeps Escape working.
void TSelRefundForm::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_F2 || event->key() == Qt::Key_F5) {
        sType = event->key() == Qt::Key_F2 ? QStringLiteral("CREDIT") : QStringLiteral("CASH");
        QDialog::reject();
        return;
    }
    QDialog::keyPressEvent(event);
}

// Returns sType rather than testing the dialog result or bOk, because a type chosen by F2 or F5
// arrives with both saying no.
QString TSelRefundForm::choose(QWidget* parent)
{
    TSelRefundForm form(parent);
    platform::dialogs().runModal(form);
    return form.sType;
}

TPayOutDescForm::TPayOutDescForm(QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("PayOutDescForm"));
    setWindowTitle(RefundText::PayOutReasonTitle);
    // Goes with the empty reject() of this class: Escape does nothing, so a close button would do
    // nothing either.
    setWindowFlags(windowFlags() & ~Qt::WindowCloseButtonHint);
    auto* column = new QVBoxLayout(this);
    column->addWidget(new QLabel(QStringLiteral("Enter a reason for the pay out."), this));
    DescEdit = new QLineEdit(this);
    DescEdit->setObjectName(QStringLiteral("DescEdit"));
    data::forms::fitToColumn(DescEdit, kDocketLineTable, QStringLiteral("SALEDESC"));
    column->addWidget(DescEdit);
    AcceptBtn = shell::forms::button(this, QStringLiteral("Accept"), "AcceptBtn");
    column->addWidget(AcceptBtn);
    connect(AcceptBtn, &QPushButton::clicked, this, [this] {
        // An empty reason keeps the dialog open, and sDescStr is not touched until a text is
        // accepted.
        if (DescEdit->text().isEmpty()) {
            platform::dialogs().beep();
            platform::dialogs().beep();
            platform::dialogs().showMessage(RefundText::ReasonRequired);
            return;
        }
        sDescStr = DescEdit->text();
        accept();
    });
}

TCafeVoucherForm::TCafeVoucherForm(QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("CafeVoucherForm"));
    setWindowTitle(QStringLiteral("Enter voucher discount value."));
    auto* column = new QVBoxLayout(this);
    auto* row = new QHBoxLayout;
    ValueLabel = new QLabel(this);
    ValueEdit = new QLineEdit(this);
    ValueEdit->setObjectName(QStringLiteral("ValueEdit"));
    row->addWidget(ValueLabel);
    row->addWidget(ValueEdit);
    column->addLayout(row);
    auto* keys = new QHBoxLayout;
    ToggleBtn = shell::forms::button(this, QString(), "ToggleBtn");
    AcceptBtn = shell::forms::button(this, QStringLiteral("Accept"), "AcceptBtn");
    CancelBtn = shell::forms::button(this, QStringLiteral("Cancel"), "CancelBtn");
    ClearBtn = shell::forms::button(this, QStringLiteral("Clear"), "ClearBtn");
    for (QPushButton* b : {ToggleBtn, AcceptBtn, CancelBtn, ClearBtn})
        keys->addWidget(b);
    column->addLayout(keys);
    // The button names the mode a click would switch to, while the label names the current one.
    // The click handler holds its own copy of this lambda, since it runs after the constructor has
    // returned.
    const auto showMode = [this] {
        ToggleBtn->setText(bIsPercent ? QStringLiteral("Dollar value") : QStringLiteral("Discount percent"));
        ValueLabel->setText(bIsPercent ? QStringLiteral("Discount (%) :") : QStringLiteral("Amount ($) :"));
    };
    connect(ToggleBtn, &QPushButton::clicked, this, [this, showMode] {
        bIsPercent = !bIsPercent;
        showMode();
        // The entry is dropped so that a number typed as a percentage is not taken as dollars, or
        // the reverse.
        ValueEdit->clear();
        ValueEdit->setFocus();
    });
    connect(AcceptBtn, &QPushButton::clicked, this, [this] {
        bool ok = false;
        const qint64 value = Money::centsFromText(ValueEdit->text(), &ok);
        // Empty, unreadable or zero input is ignored without a message and the dialog stays open.
        if (ValueEdit->text().isEmpty() || !ok || value == 0)
            return;
        // dAmt holds a percentage or a dollar amount, and bIsPercent tells which. sDiscStr keeps
        // the text as typed: 12.50 becomes "12.50%" or "$12.50".
        dAmt = Money::dollars(value);
        sDiscStr = bIsPercent ? ValueEdit->text() + QStringLiteral("%") : QStringLiteral("$") + ValueEdit->text();
        bOk = true;
        accept();
    });
    connect(CancelBtn, &QPushButton::clicked, this, &TCafeVoucherForm::reject);
    connect(ClearBtn, &QPushButton::clicked, this, [this] {
        ValueEdit->clear();
        ValueEdit->setFocus();
    });
    showMode();
}

// Puts the dialog back to percent mode on each showing, whatever mode it was left in. The "0.00"
// is selected so that typing replaces it; accepted unchanged, it counts as zero and is ignored.
void TCafeVoucherForm::FormActivate()
{
    bIsPercent = true;
    ToggleBtn->setText(QStringLiteral("Dollar value"));
    ValueLabel->setText(QStringLiteral("Discount (%) :"));
    ValueEdit->setText(QStringLiteral("0.00"));
    ValueEdit->selectAll();
    ValueEdit->setFocus();
    dAmt = 0;
    // Starts true, so reject() has to clear it for a cancelled dialog to be told from an accepted
    // one.
    bOk = true;
    bSurcharge = false;
    QPalette p = palette();
    p.setColor(QPalette::Window, QColor(105, 105, 105));
    setPalette(p);
    setAutoFillBackground(true);
}

// The Cancel button and Escape both end here. dAmt is still 0 then, as only Accept sets it after
// FormActivate.
void TCafeVoucherForm::reject()
{
    bOk = false;
    QDialog::reject();
}

void TCafeVoucherForm::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    FormActivate();
}

} // namespace brindle::pos
