/*
 * Edits one item's long description in a plain text box. The constructor reads the stored entry,
 * keeps the key fields that come with it and fills the box. Accept writes the box back under those
 * fields, while Clear removes the stored text first and empties the box afterwards. When either
 * file operation reports failure, the box keeps its text.
 */
#include "stock/forms/LongDescForm.h"

#include "platform/Dialogs.h"
#include "stock/LongDescriptions.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace brindle::stock::forms {

TLongDescForm::TLongDescForm(QString dataFolder, int iCoyCode, QString sStockCode, QWidget* parent)
    : QDialog(parent), dataFolder_(std::move(dataFolder)), iCoyCode_(iCoyCode), sStockCode_(std::move(sStockCode))
{
    setObjectName(QStringLiteral("LongDescForm"));
    auto* layout = new QVBoxLayout(this);
    Memo1 = new QPlainTextEdit(this);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    auto* caption = new QLabel(QStringLiteral("&Long description :"), this);
    caption->setBuddy(Memo1);
    layout->addWidget(caption);
    layout->addWidget(Memo1);
    auto* buttons = new QHBoxLayout;
    AcceptButton = new QPushButton(QStringLiteral("Accept"), this);
    CancelButton = new QPushButton(QStringLiteral("Cancel"), this);
    ClearButton = new QPushButton(QStringLiteral("Clear"), this);
    for (QPushButton* b : {AcceptButton, CancelButton, ClearButton}) {
        b->setAutoDefault(false);
        buttons->addWidget(b);
    }
    layout->addLayout(buttons);

    const LongDescEntry entry = readLongDescEntry(dataFolder_, iCoyCode_, sStockCode_);
    // Saving uses the key as readLongDescEntry() returned it, not the constructor's arguments.
    coy_ = entry.coy;
    section_ = entry.stockCode;
    Memo1->setPlainText(entry.lines.join(QLatin1Char('\n')));

    // Connected after the box is filled, so loading a stored text does not reach memoChanged().
    connect(Memo1, &QPlainTextEdit::textChanged, this, &TLongDescForm::memoChanged);
    connect(AcceptButton, &QPushButton::clicked, this, &TLongDescForm::AcceptClick);
    connect(CancelButton, &QPushButton::clicked, this, &QDialog::reject);
    connect(ClearButton, &QPushButton::clicked, this, &TLongDescForm::ClearClick);
}

void TLongDescForm::memoChanged()
{
    // This warns but does not trim: the text stays as typed, and the warning repeats at each
    // further change while the count is above kLongDescLines.
    if (longDescBoxLines(Memo1->toPlainText()).size() > kLongDescLines) {
        platform::dialogs().beep();
        platform::dialogs().beep();
        platform::dialogs().showMessage(kTenLinesOnly);
    }
}

void TLongDescForm::AcceptClick()
{
    if (!saveLongDescription(dataFolder_, {coy_, section_, {}}, longDescBoxLines(Memo1->toPlainText()))) {
        platform::dialogs().error(kLongDescNotSaved);
        return;
    }
    accept();
}

void TLongDescForm::ClearClick()
{
    // With an empty box the stored descriptions are not touched.
    if (Memo1->toPlainText().isEmpty())
        return;
    if (!removeOlderLongDesc(dataFolder_, section_)) {
        platform::dialogs().error(kLongDescNotSaved);
        return;
    }
    const QSignalBlocker quiet(Memo1);
    Memo1->clear();
}

} // namespace brindle::stock::forms
