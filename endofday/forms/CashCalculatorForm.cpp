/*
 * Shows a dialog where a count is typed for each denomination, with each row's value and the
 * overall total kept up to date. The arithmetic and the validity of the counts belong to the count
 * member; the widgets pass it their text and show the text it gives back. One index ties a
 * denomination to its edit box, its value label and its entry in count. Keys are filtered as they
 * are typed, and Accept checks the counts again before the dialog closes.
 */
#include "endofday/forms/CashCalculatorForm.h"

#include "platform/Dialogs.h"
#include "platform/WindowPlacement.h"

#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace brindle::endofday {

// The window flags leave a title bar without a close button, so the dialog is left through its
// buttons or the Escape key. The locale's decimal separator given to count is the one the key
// filter uses too.
TCashCalculatorForm::TCashCalculatorForm(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint), count(amounts::localeSeparator())
{
    setObjectName(QStringLiteral("CashCalculatorForm"));
    setWindowTitle(CashCalculatorText::Caption);
    auto* outer = new QVBoxLayout(this);
    auto* heading = new QLabel(CashCalculatorText::Heading, this);
    heading->setObjectName(QStringLiteral("Label1"));
    heading->setWordWrap(true);
    outer->addWidget(heading);
    auto* grid = new QGridLayout;
    grid->addWidget(new QLabel(CashCalculatorText::CountHeading, this), 0, 1);
    grid->addWidget(new QLabel(CashCalculatorText::ValueHeading, this), 0, 2);
    for (int i = 0; i < kDenominations; ++i) {
        const Denomination& d = denominations()[size_t(i)];
        grid->addWidget(new QLabel(d.caption, this), i + 1, 0);
        auto* edit = new QLineEdit(this);
        edit->setObjectName(QLatin1String(d.countField));
        edit->installEventFilter(this);
        auto* value = new QLabel(this);
        value->setObjectName(QLatin1String(d.valueField));
        value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        grid->addWidget(edit, i + 1, 1);
        grid->addWidget(value, i + 1, 2);
        // Slot i matches denominations()[i], while the grid row is i + 1 because row 0 holds the
        // headings.
        edits_[size_t(i)] = edit;
        values_[size_t(i)] = value;
        connect(edit, &QLineEdit::textChanged, this, [this, i] { countChanged(i); });
    }
    grid->addWidget(new QLabel(QStringLiteral("=========="), this), kDenominations + 1, 2);
    total_ = new QLabel(this);
    total_->setObjectName(QStringLiteral("TotalLabel"));
    total_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    grid->addWidget(total_, kDenominations + 2, 2);
    outer->addLayout(grid);
    auto* buttons = new QHBoxLayout;
    BitBtn1 = new QPushButton(QStringLiteral("Accept"), this);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    BitBtn2 = new QPushButton(QStringLiteral("Cancel"), this);
    BitBtn2->setObjectName(QStringLiteral("BitBtn2"));
    // With auto-default off, pressing Enter in a count box does not click either button.
    for (QPushButton* b : {BitBtn1, BitBtn2}) {
        b->setAutoDefault(false);
        buttons->addWidget(b);
    }
    outer->addLayout(buttons);
    connect(BitBtn1, &QPushButton::clicked, this, &TCashCalculatorForm::BitBtn1Click);
    connect(BitBtn2, &QPushButton::clicked, this, &TCashCalculatorForm::BitBtn2Click);
    platform::WindowPlacement::keep(*this, QStringLiteral("CashCalculatorForm"));
}

void TCashCalculatorForm::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    FormActivate();
}

void TCashCalculatorForm::FormActivate()
{
    count.reset();
    for (int i = 0; i < kDenominations; ++i)
        values_[size_t(i)]->setText(count.valueText(i));
    total_->setText(count.totalText());
}

// Runs on each text change, including a paste, and refreshes only the row concerned and the total.
void TCashCalculatorForm::countChanged(int i)
{
    count.setCount(i, edits_[size_t(i)]->text());
    values_[size_t(i)]->setText(count.valueText(i));
    total_->setText(count.totalText());
}

bool TCashCalculatorForm::eventFilter(QObject* watched, QEvent* event)
{
    // A count is a number: the amount boxes' key filter.
    if (event->type() == QEvent::KeyPress) {
        auto* field = qobject_cast<QLineEdit*>(watched);
        const QString typed = static_cast<QKeyEvent*>(event)->text();
        // Only single printable characters are tested, so Backspace, arrows and shortcuts pass
        // through. Pasted text passes too, which is why BitBtn1Click checks the counts again.
        if (field && typed.size() == 1 && typed[0].isPrint()) {
            if (const auto refusal = amounts::keyRefusal(field->text(), typed[0], field->cursorPosition(),
                                                         amounts::localeSeparator())) {
                platform::dialogs().showMessage(*refusal);
                // Returning true swallows the key, so the refused character never reaches the box.
                return true;
            }
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TCashCalculatorForm::BitBtn1Click()
{
    // A row index, or negative when every count is valid. On a bad count the dialog stays open
    // with the focus in that row's box.
    const int invalid = count.invalidCount();
    if (invalid >= 0) {
        platform::dialogs().beep();
        platform::dialogs().showMessage(
            CashCalculatorText::notACount(denominations()[size_t(invalid)].caption, edits_[size_t(invalid)]->text()));
        edits_[size_t(invalid)]->setFocus();
        return;
    }
    // Set before accept(), so the flag is already in place for whatever runs when the dialog
    // finishes.
    count.bAccepted = true;
    accept();
}

void TCashCalculatorForm::BitBtn2Click()
{
    reject();
}

} // namespace brindle::endofday
