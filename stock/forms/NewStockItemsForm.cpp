/*
 * Passes item codes and quantities to a StockLevels object and shows its answers. A non-empty code
 * goes to levels_.codeChanged(), after which showEntries() copies the description and the Accept
 * state back to the widgets. The Accept button and Enter share AcceptClick(), and a booked
 * quantity runs ClearClick(), which readies the form for the next code. The lookup state lives in
 * levels_, and the widgets follow it only when showEntries() runs.
 */
#include "stock/forms/NewStockItemsForm.h"

#include "platform/TouchLook.h"
#include "shell/forms/FormParts.h"

#include <QApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace brindle::stock::forms {

using shell::formparts::button;
using shell::formparts::label;

TNewStockItems::TNewStockItems(StockHub& hub, QWidget* parent) : QDialog(parent), levels_(hub)
{
    setObjectName(QStringLiteral("NewStockItems"));
    // No window buttons: "Back" closes it.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    auto* outer = new QVBoxLayout(this);
    auto* grid = new QGridLayout;
    edItemCode = new QLineEdit(this);
    edItemCode->setObjectName(QStringLiteral("edItemCode"));
    edNewItems = new QLineEdit(StockLevelText::ZeroQuantity, this);
    edNewItems->setObjectName(QStringLiteral("edNewItems"));
    edNewItems->setAlignment(Qt::AlignCenter);
    grid->addWidget(label(this, "Label1", QStringLiteral("Item code :")), 0, 0);
    grid->addWidget(edItemCode, 0, 1);
    grid->addWidget(label(this, "Label2", QStringLiteral("New items:")), 1, 0);
    grid->addWidget(edNewItems, 1, 1);
    outer->addLayout(grid);
    ItemDesc = label(this, "ItemDesc");
    outer->addWidget(ItemDesc);
    auto* row = new QHBoxLayout;
    AcceptButton = button(this, "AcceptButton", QStringLiteral("Accept <CR>"));
    ClearButton = button(this, "ClearButton", QStringLiteral("Clear"));
    BackButton = button(this, "BackButton", QStringLiteral("Back"));
    for (QPushButton* b : {AcceptButton, ClearButton, BackButton}) {
        // Without auto-default, Enter does not press a button through QDialog's own handling; the
        // event filter deals with it in the two edits.
        b->setAutoDefault(false);
        row->addWidget(b);
    }
    outer->addLayout(row);
    AcceptButton->setEnabled(false);
    platform::touch::highlightFocusedEdits(*this);

    connect(edItemCode, &QLineEdit::textChanged, this, &TNewStockItems::codeChanged);
    connect(AcceptButton, &QPushButton::clicked, this, &TNewStockItems::AcceptClick);
    connect(ClearButton, &QPushButton::clicked, this, &TNewStockItems::ClearClick);
    connect(BackButton, &QPushButton::clicked, this, &QDialog::reject);
    // The form sees Enter before its controls.
    for (QWidget* w : {static_cast<QWidget*>(edItemCode), static_cast<QWidget*>(edNewItems)})
        w->installEventFilter(this);
}

void TNewStockItems::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    setWindowTitle(StockLevelText::Caption);
    // Runs at each show, before showEntries(), which displays what FormActivate() leaves in
    // levels_.
    levels_.FormActivate();
    showEntries();
    edItemCode->setFocus();
}

bool TNewStockItems::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            AcceptClick();
            // Consumes the key, so neither the edit nor the dialog handles the same Enter again.
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TNewStockItems::showEntries()
{
    ItemDesc->setText(levels_.itemDesc);
    AcceptButton->setEnabled(levels_.acceptEnabled());
}

void TNewStockItems::codeChanged(const QString& text)
{
    // An emptied box is not looked up, so the description and Accept state stay until ClearClick()
    // or another code changes them.
    if (text.isEmpty())
        return;
    levels_.codeChanged(text);
    showEntries();
    if (levels_.bFound) {
        edNewItems->setFocus();
        // Selects the whole quantity so that the next typed digit replaces it instead of extending
        // it.
        edNewItems->selectAll();
    }
}

void TNewStockItems::AcceptClick()
{
    // Any other result leaves the code and quantity in place for another try.
    if (levels_.accept(edNewItems->text()) == StockLevels::Booking::Booked)
        ClearClick();
}

void TNewStockItems::ClearClick()
{
    // Reset before showEntries() below, which reads the description and Accept state from here.
    levels_.Clear();
    edNewItems->setText(StockLevelText::ZeroQuantity);
    {
        const QSignalBlocker quiet(edItemCode);
        edItemCode->clear();
    }
    showEntries();
    edItemCode->setFocus();
}

} // namespace brindle::stock::forms
