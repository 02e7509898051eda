/*
 * Shows two modal dialogs for a docket line. In the price and discount dialog a typed price or
 * discount goes straight to the rules object, and showFields() writes the rules' texts back into
 * the widgets after activation, clearing or a change of discount type. The text dialog keeps its
 * own result in sText and bOk. Both prepare themselves in FormActivate(), run from showEvent(), so
 * what a caller sets must be set before the dialog is shown.
 */
#include "pos/forms/LineDialogForms.h"

#include "data/forms/ColumnBoxes.h"
#include "platform/Dialogs.h"
#include "platform/TouchKeyboard.h"
#include "platform/TouchLook.h"
#include "pos/SaleRecords.h"
#include "pos/forms/FormParts.h"

#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

namespace brindle::pos {

using forms::editField;
using forms::touchButton;

TQSQtyDiscountForm::TQSQtyDiscountForm(QtyDiscount& r, QWidget* parent) : QDialog(parent), rules(r)
{
    setObjectName(QStringLiteral("QSQtyDiscountForm"));
    auto* grid = new QGridLayout(this);
    Label3 = new QLabel(QStringLiteral("Price :"), this);
    edPrice = editField(this, "edPrice");
    Label2 = new QLabel(QStringLiteral("Discount :"), this);
    edDiscount = editField(this, "edDiscount");
    Label1 = new QLabel(QStringLiteral("Description (optional)"), this);
    Memo1 = new QPlainTextEdit(this);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    data::forms::fitToColumn(Memo1, kDocketLineTable, QStringLiteral("SALEDESC"));
    TouchKeyboard1 = new platform::TouchKeyboard(this);
    SpeedButton5 = touchButton(this, "SpeedButton5", QStringLiteral("Accept"), QColor(Qt::green));
    SpeedButton3 = touchButton(this, "SpeedButton3", QStringLiteral("Clear "));
    AdvSmoothButton1 = touchButton(this, "AdvSmoothButton1", QStringLiteral("Cancel"), QColor(Qt::red));
    AdvSmoothButton2 = touchButton(this, "AdvSmoothButton2", LineDialogText::DollarDiscount);
    grid->addWidget(Label3, 0, 0);
    grid->addWidget(edPrice, 0, 1);
    grid->addWidget(Label2, 1, 0);
    grid->addWidget(edDiscount, 1, 1);
    grid->addWidget(AdvSmoothButton2, 1, 2);
    grid->addWidget(Label1, 2, 0, 1, 3);
    grid->addWidget(Memo1, 3, 0, 1, 3);
    grid->addWidget(TouchKeyboard1, 4, 0, 1, 3);
    grid->addWidget(SpeedButton5, 5, 0);
    grid->addWidget(SpeedButton3, 5, 1);
    grid->addWidget(AdvSmoothButton1, 5, 2);
    // The filter lets eventFilter() judge a key before the field takes it.
    edPrice->installEventFilter(this);
    edDiscount->installEventFilter(this);
    connect(edPrice, &QLineEdit::textChanged, this, [this](const QString& t) { rules.edPriceChange(t); });
    connect(edDiscount, &QLineEdit::textChanged, this, [this](const QString& t) { rules.edDiscountChange(t); });
    connect(SpeedButton5, &QPushButton::clicked, this, &TQSQtyDiscountForm::SpeedButton5Click);
    connect(SpeedButton3, &QPushButton::clicked, this, &TQSQtyDiscountForm::SpeedButton3Click);
    connect(AdvSmoothButton1, &QPushButton::clicked, this, &TQSQtyDiscountForm::AdvSmoothButton1Click);
    connect(AdvSmoothButton2, &QPushButton::clicked, this, &TQSQtyDiscountForm::AdvSmoothButton2Click);
    platform::touch::highlightFocusedEdits(*this);
}

void TQSQtyDiscountForm::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    FormActivate();
}

void TQSQtyDiscountForm::FormActivate()
{
    // The rules are activated first, because the caption, the mode and the texts shown below are
    // read from them.
    rules.FormActivate();
    setWindowTitle(rules.caption);
    // One form serves two modes: a discount shows its field and the type button, a price shows its
    // field and the description.
    const bool disc = rules.bIsDisc;
    Label3->setVisible(!disc);
    edPrice->setVisible(!disc);
    Label1->setVisible(!disc);
    Memo1->setVisible(!disc);
    Label2->setVisible(disc);
    edDiscount->setVisible(disc);
    AdvSmoothButton2->setVisible(disc);
    showFields();
    platform::touch::paintDimGrey(*this);
}

void TQSQtyDiscountForm::showFields()
{
    // Unblocked, setText() would raise textChanged and hand the rules their own text back as if it
    // had been typed.
    const QSignalBlocker a(edPrice);
    const QSignalBlocker b(edDiscount);
    edPrice->setText(rules.priceText);
    edDiscount->setText(rules.discountText);
    Memo1->setPlainText(rules.memoText);
    AdvSmoothButton2->setText(rules.discountButton);
    QLineEdit* field = rules.bIsDisc ? edDiscount : edPrice;
    field->setFocus();
    field->selectAll();
    // The on-screen keyboard must follow the mode, or its keys would go to the hidden field.
    TouchKeyboard1->setTarget(field);
}

bool TQSQtyDiscountForm::eventFilter(QObject* watched, QEvent* event)
{
    if ((watched == edPrice || watched == edDiscount) && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        auto* field = static_cast<QLineEdit*>(watched);
        // Backspace, arrows and Enter give no printable character and pass unchecked. A printable
        // one is judged with the present text and the cursor position, before it is inserted.
        const QString typed = key->text();
        if (typed.size() == 1 && typed[0].isPrint()) {
            if (const std::optional<QString> refusal =
                    QtyDiscount::keyRefusal(field->text(), typed[0], field->cursorPosition())) {
                platform::dialogs().showMessage(*refusal);
                // Returning true swallows the key, so the field stays as it was before the refused
                // character.
                return true;
            }
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TQSQtyDiscountForm::SpeedButton5Click()
{
    if (rules.accept()) {
        accept();
        return;
    }
    // Refused input keeps the dialog open with the text selected, so the next key replaces it.
    QLineEdit* field = rules.bIsDisc ? edDiscount : edPrice;
    field->setFocus();
    field->selectAll();
}

void TQSQtyDiscountForm::SpeedButton3Click()
{
    // The rules are cleared first and the fields then redrawn from them, since showFields() only
    // copies what the rules hold.
    rules.clear();
    showFields();
}

void TQSQtyDiscountForm::AdvSmoothButton1Click()
{
    rules.bOk = false;
    reject();
}

void TQSQtyDiscountForm::AdvSmoothButton2Click()
{
    rules.toggleDiscountType();
    showFields();
}

TSalesTextForm::TSalesTextForm(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("SalesTextForm"));
    auto* grid = new QGridLayout(this);
    Label1 = new QLabel(QStringLiteral("Enter text"), this);
    edCustomer = editField(this, "edCustomer");
    TouchKeyboard1 = new platform::TouchKeyboard(this);
    TouchKeyboard1->setTarget(edCustomer);
    BitBtn1 = touchButton(this, "BitBtn1", QStringLiteral("Accept"), QColor(Qt::green));
    AdvSmoothButton1 = touchButton(this, "AdvSmoothButton1", QStringLiteral("Cancel"), QColor(Qt::red));
    grid->addWidget(Label1, 0, 0, 1, 2);
    grid->addWidget(edCustomer, 1, 0, 1, 2);
    grid->addWidget(TouchKeyboard1, 2, 0, 1, 2);
    grid->addWidget(BitBtn1, 3, 0);
    grid->addWidget(AdvSmoothButton1, 3, 1);
    connect(BitBtn1, &QPushButton::clicked, this, &TSalesTextForm::BitBtn1Click);
    connect(AdvSmoothButton1, &QPushButton::clicked, this, &QDialog::reject);
    platform::touch::highlightFocusedEdits(*this);
}

void TSalesTextForm::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    FormActivate();
}

void TSalesTextForm::FormActivate()
{
    setWindowTitle(LineDialogText::EnterText);
    platform::touch::paintDimGrey(*this);
    // Stays false unless Accept finds some text, so a cancelled dialog reports no result.
    bOk = false;
    TouchKeyboard1->setVisible(!bFromTab);
    // An empty sText does not clear the field; whatever it already holds stays.
    if (!sText.isEmpty())
        edCustomer->setText(sText);
    edCustomer->setFocus();
}

void TSalesTextForm::BitBtn1Click()
{
    // Accepting an empty field closes the dialog but leaves bOk false and sText unchanged. With
    // "gift" in sText and the field emptied, sText is still "gift", yet the text seam returns
    // nullopt, as for Cancel.
    const QString text = edCustomer->text();
    if (!text.isEmpty())
        sText = text;
    bOk = !text.isEmpty();
    accept();
}

LineDialogSeams formLineDialogs(QWidget* parent)
{
    // Each call builds its form on the stack and blocks until it closes. The callbacks keep the
    // bare parent pointer, so parent must outlive them.
    LineDialogSeams seams;
    seams.discount = [parent](QtyDiscount& rules) {
        TQSQtyDiscountForm form(rules, parent);
        platform::dialogs().runModal(form);
    };
    seams.text = [parent](const QString& sText) -> std::optional<QString> {
        TSalesTextForm form(parent);
        form.sText = sText;
        platform::dialogs().runModal(form);
        // The text is copied into the result before the form is destroyed; nullopt means there is
        // no new text.
        return form.bOk ? std::optional(form.sText) : std::nullopt;
    };
    return seams;
}

} // namespace brindle::pos
