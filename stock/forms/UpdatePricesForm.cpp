/*
 * Builds the percentage price change dialog and runs one change for each confirmed press of
 * "Proceed". Keys typed in the box are screened by the event filter, but text can also be pasted,
 * so ProceedClick reads the whole text again before acting on it. A Yes leads to changePrices,
 * called directly from the click, and its outcome is shown in a message.
 */
#include "stock/forms/UpdatePricesForm.h"

#include "platform/Dialogs.h"
#include "platform/TypedNumber.h"
#include "platform/TouchLook.h"
#include "stock/StockValues.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>


namespace brindle::stock::forms {

TUpdatePricesForm::TUpdatePricesForm(QString dataFolder, int iCoyCode, QWidget* parent)
    : QDialog(parent), dataFolder_(std::move(dataFolder)), iCoyCode_(iCoyCode)
{
    setObjectName(QStringLiteral("UpdatePricesForm"));
    setWindowTitle(PriceChangeText::Caption);
    auto* layout = new QVBoxLayout(this);
    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel(QStringLiteral("Percentage change :"), this));
    PercentEdit = new QLineEdit(QStringLiteral("0.00"), this);
    PercentEdit->setObjectName(QStringLiteral("PercentEdit"));
    PercentEdit->installEventFilter(this);
    row->addWidget(PercentEdit);
    layout->addLayout(row);
    auto* group = new QGroupBox(QStringLiteral("  Coverage  "), this);
    auto* groupLayout = new QVBoxLayout(group);
    // ProceedClick maps a checked button back to its coverage by position, so the buttons must be
    // added in table order with no row skipped.
    for (const CoverageRow& c : coverageTable()) {
        auto* b = new QRadioButton(c.caption, group);
        groupLayout->addWidget(b);
        Coverage.push_back(b);
    }
    Coverage.front()->setChecked(true);
    layout->addWidget(group);
    auto* buttons = new QHBoxLayout;
    ProceedButton = new QPushButton(QStringLiteral("Proceed"), this);
    CancelButton = new QPushButton(QStringLiteral("Cancel"), this);
    // With auto-default off on both buttons, Enter in the percentage box presses neither of them.
    ProceedButton->setAutoDefault(false);
    CancelButton->setAutoDefault(false);
    buttons->addWidget(ProceedButton);
    buttons->addWidget(CancelButton);
    layout->addLayout(buttons);
    platform::touch::highlightFocusedEdits(*this);
    connect(ProceedButton, &QPushButton::clicked, this, &TUpdatePricesForm::ProceedClick);
    connect(CancelButton, &QPushButton::clicked, this, &QDialog::reject);
}

bool TUpdatePricesForm::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == PercentEdit && event->type() == QEvent::KeyPress) {
        const QString text = static_cast<QKeyEvent*>(event)->text();
        // Backspace is character 8 and not printable, so it is named here to reach the check.
        // Arrows, Tab and other control keys go straight to the base class.
        if (!text.isEmpty() && (text.front().isPrint() || text.front() == QChar(8))) {
            const QString sep = QLocale().decimalPoint();
            const std::optional<QString> refusal =
                numberKeyRefusal(PercentEdit->text(), text.front(), PercentEdit->cursorPosition(),
                                 sep.isEmpty() ? QLatin1Char('.') : sep.front());
            if (refusal) {
                platform::dialogs().showMessage(*refusal);
                // Returning true swallows the key, so the box keeps the text it had.
                return true;
            }
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TUpdatePricesForm::ProceedClick()
{
    const QString text = PercentEdit->text().trimmed();
    // An empty box, like a 0 further down, ends the click without a message or a question.
    if (text.isEmpty())
        return;
    const platform::TypedNumber typed = platform::readTypedNumber(text, platform::NumberRange::above(kLowestPriceChange));
    if (!typed.ok()) {
        platform::dialogs().showMessage(typed.message);
        return;
    }
    const double percentage = *typed.value;
    if (percentage == 0)
        return;
    platform::dialogs().beep();
    if (platform::dialogs().ask(priceChangeQuestion(text), platform::MessageButtons::YesNo) !=
        platform::Answer::Yes)
        return;
    // AllPrices stands unless a checked button replaces it.
    PriceCoverage coverage = PriceCoverage::AllPrices;
    for (size_t i = 0; i < Coverage.size(); ++i)
        if (Coverage[i]->isChecked())
            coverage = coverageTable()[i].coverage;
    // Both buttons stay disabled until the result message is closed, so a second change cannot be
    // started from them meanwhile.
    ProceedButton->setEnabled(false);
    CancelButton->setEnabled(false);
    const PriceChangeResult r = changePrices(dataFolder_, iCoyCode_, percentage, coverage, probe);
    platform::dialogs().beep();
    platform::dialogs().showMessage(r.ok ? PriceChangeText::Completed : r.message());
    ProceedButton->setEnabled(true);
    CancelButton->setEnabled(true);
}

} // namespace brindle::stock::forms
