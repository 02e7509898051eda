/*
 * Puts two entry dialogs on the screen, one a paged panel of option buttons and the other a grid
 * of items with quantity and bar code fields. Neither decides anything itself: clicks and typing
 * go to its rules object, and the widgets are then redrawn from that object's state. After an
 * option click or a sale the form looks at closeRequested and accepts when the rules have set it.
 * Widget changes must therefore follow the call into the rules, not precede it.
 */
#include "pos/forms/EntryChoiceForms.h"

#include "platform/TouchLook.h"
#include "platform/WindowPlacement.h"
#include "pos/DetailItems.h"
#include "pos/Money.h"
#include "pos/OptionButtons.h"
#include "pos/forms/FormParts.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace brindle::pos {

namespace {

const QColor kOptionsGrey(105, 105, 105);

} // namespace

TPOSQSOptionsForm::TPOSQSOptionsForm(OptionButtons& r, QWidget* parent) : QDialog(parent), rules(r)
{
    // The level is part of the name, so forms of different levels can be told apart: level 2 gives
    // POSQSOptionsForm2.
    setObjectName(QStringLiteral("POSQSOptionsForm%1").arg(rules.level));
    // CustomizeWindowHint drops the default title bar buttons, leaving a title without a close
    // button.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setWindowTitle(rules.caption());
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, kOptionsGrey);
    setPalette(p);
    auto* layout = new QVBoxLayout(this);
    Panel1 = new QWidget(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    // Room for 6 columns and 4 rows of buttons with gaps of 2 pixels. Were kWidth 100, the panel
    // would be 2 + 102 * 6 = 614 wide.
    Panel1->setFixedSize(2 + (OptionButtons::kWidth + 2) * 6, 3 + (OptionButtons::kHeight + 2) * 4);
    layout->addWidget(Panel1);
    auto* keys = new QHBoxLayout;
    PriorPageBtn = forms::touchButton(this, "PriorPageBtn", QStringLiteral("<"));
    NextPageBtn = forms::touchButton(this, "NextPageBtn", QStringLiteral(">"));
    AdvSmoothButton1 = forms::touchButton(this, "AdvSmoothButton1", OptionText::Finished, QColor(Qt::green));
    // Appended to the present style sheet, because setStyleSheet() replaces the whole text and
    // would drop what the button already had.
    AdvSmoothButton1->setStyleSheet(AdvSmoothButton1->styleSheet() + QStringLiteral("color: white; font-weight: bold;"));
    keys->addWidget(PriorPageBtn);
    keys->addWidget(NextPageBtn);
    keys->addStretch();
    keys->addWidget(AdvSmoothButton1);
    layout->addLayout(keys);
    connect(AdvSmoothButton1, &QPushButton::clicked, this, &QDialog::accept);
    connect(PriorPageBtn, &QPushButton::clicked, this, [this] {
        rules.priorPage();
        DrawOptionBtns();
    });
    connect(NextPageBtn, &QPushButton::clicked, this, [this] {
        rules.nextPage();
        DrawOptionBtns();
    });
    DrawOptionBtns();
}

void TPOSQSOptionsForm::DrawOptionBtns()
{
    // deleteLater() keeps the old buttons alive until control is back in the event loop, so the
    // list is cleared at once and holds no pointers to them.
    for (QPushButton* b : buttons)
        b->deleteLater();
    buttons.clear();
    const OptionLevel& look = optionLevel(rules.level);
    for (const OptionButton& o : rules.DrawOptionBtns()) {
        auto* b = new QPushButton(o.caption, Panel1);
        b->setObjectName(QStringLiteral("OptionBtn%1").arg(o.tag));
        // Tapping an option leaves the keyboard focus where it was.
        b->setFocusPolicy(Qt::NoFocus);
        b->setGeometry(o.left, o.top, OptionButtons::kWidth, OptionButtons::kHeight);
        QString style = QStringLiteral("background-color: %1; border: 2px solid %2; font-size: 10pt;")
                            .arg(look.button.name(), look.bevel.name());
        if (look.blackCaption)
            style += QStringLiteral("color: black;");
        b->setStyleSheet(style);
        // The handler copies just the tag, since o is gone once the loop moves on.
        const int tag = o.tag;
        connect(b, &QPushButton::clicked, this, [this, tag] { OptionClicked(tag); });
        // A child added to a parent that is already visible stays hidden until it is shown, as
        // happens on every page change.
        b->show();
        buttons.push_back(b);
    }
    // A single page needs no page keys. Pages count from 0: on page 2 of 3 the next key is off, as
    // 2 + 1 is not below 3.
    const bool pages = rules.pageCount() > 1;
    PriorPageBtn->setVisible(pages);
    NextPageBtn->setVisible(pages);
    PriorPageBtn->setEnabled(rules.page > 0);
    NextPageBtn->setEnabled(rules.page + 1 < rules.pageCount());
}

void TPOSQSOptionsForm::OptionClicked(int tag)
{
    rules.OptionClicked(tag);
    // Read only after the rules have handled the click, as that call may set it.
    if (rules.closeRequested)
        accept();
}

TDetailsPromptForm::TDetailsPromptForm(DetailsPrompt& r, QWidget* parent) : QDialog(parent), rules(r)
{
    setObjectName(QStringLiteral("DetailsPromptForm"));
    setWindowTitle(rules.caption());
    auto* layout = new QVBoxLayout(this);
    auto* fields = new QGridLayout;
    edQty = forms::editField(this, "edQty", rules.qtyText);
    edQty->setAlignment(Qt::AlignRight);
    edbarcode = forms::editField(this, "edbarcode");
    forms::addRow(fields, 0, QStringLiteral("Quantity :"), edQty);
    forms::addRow(fields, 1, QStringLiteral("Scan bar code:"), edbarcode);
    layout->addLayout(fields);
    DBGrid1 = new QTableWidget(this);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->setColumnCount(4);
    DBGrid1->setHorizontalHeaderLabels(
        {QStringLiteral("Item Code"), QStringLiteral("Description"), QStringLiteral("Price"), QStringLiteral("In stock")});
    DBGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
    DBGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGrid1->setStyleSheet(QStringLiteral("QTableWidget { color: black; } "
                                          "QTableWidget::item:selected { background: blue; color: white; }"));
    layout->addWidget(DBGrid1);
    auto* keys = new QHBoxLayout;
    BitBtn7 = forms::touchButton(this, "BitBtn7", rules.sellCaption, QColor(192, 220, 192));
    BitBtn1 = forms::touchButton(this, "BitBtn1", QStringLiteral("Return to POS"), QColor(166, 202, 240));
    keys->addWidget(BitBtn7);
    keys->addWidget(BitBtn1);
    layout->addLayout(keys);
    // The raw text is kept at each change, with no check of the number here. The field got its
    // first text before this connection, so that was not written back.
    connect(edQty, &QLineEdit::textChanged, this, [this](const QString& t) { rules.qtyText = t; });
    connect(edbarcode, &QLineEdit::textChanged, this, [this](const QString& t) {
        rules.edbarcodeChange(t);
        // A negative value means no selection, and the grid then stays where it is. Selecting
        // another row comes back through currentCellChanged into rules.select() with the same row.
        if (rules.selected >= 0)
            DBGrid1->selectRow(rules.selected);
        // Needed besides the call in the row handler, which does not run when the current row
        // stays the same.
        SetButtons();
    });
    connect(DBGrid1, &QTableWidget::currentCellChanged, this, [this](int row, int, int, int) {
        rules.select(row);
        SetButtons();
    });
    connect(BitBtn7, &QPushButton::clicked, this, &TDetailsPromptForm::BitBtn7Click);
    connect(BitBtn1, &QPushButton::clicked, this, [this] {
        rules.BitBtn1Click();
        accept();
    });
    platform::touch::highlightFocusedEdits(*this);
    platform::WindowPlacement::keep(*this, QStringLiteral("DetailsPromptForm"));
    // Runs after the connections are made, so selecting the initial row also reaches
    // rules.select().
    UpDateGrid();
    SetButtons();
}

void TDetailsPromptForm::UpDateGrid()
{
    const auto& rows = rules.rows();
    DBGrid1->setRowCount(int(rows.size()));
    for (int i = 0; i < int(rows.size()); ++i) {
        const stock::SubRow& r = rows[size_t(i)];
        const QStringList cells = {r.barCode, r.itemDesc, Money::text(r.itemPrice), Money::text(r.itemStkd)};
        // The table owns the new item and deletes the former one, so refilling leaks nothing.
        for (int c = 0; c < cells.size(); ++c)
            DBGrid1->setItem(i, c, new QTableWidgetItem(cells[c]));
    }
    // Restores the selection of the rules after the cells have been filled.
    if (rules.selected >= 0)
        DBGrid1->selectRow(rules.selected);
}

void TDetailsPromptForm::SetButtons()
{
    BitBtn7->setText(rules.sellCaption);
    BitBtn7->setEnabled(rules.sellEnabled);
}

void TDetailsPromptForm::BitBtn7Click()
{
    // The rules act first, since the sale may change rows, caption and closeRequested; only then
    // is the form redrawn and perhaps closed.
    rules.BitBtn7Click();
    UpDateGrid();
    SetButtons();
    if (rules.closeRequested)
        accept();
}

void TDetailsPromptForm::FixDBGridColumnsWidth()
{
    int used = 0;
    for (int c = 0; c < DBGrid1->columnCount(); ++c)
        used += DBGrid1->columnWidth(c);
    // Half the unused width goes to each of the first two columns. With a viewport of 1000 and
    // columns of 150, 600, 100 and 100, spare is (1000 - 950 - 26) / 2 = 12, giving 162 and 612.
    // In a viewport of 900 it is -38, and the minimums hold the columns at 150 and 600.
    const int spare = (DBGrid1->viewport()->width() - used - 11 - 15) / 2;
    DBGrid1->setColumnWidth(0, std::max(150, DBGrid1->columnWidth(0) + spare));
    DBGrid1->setColumnWidth(1, std::max(600, DBGrid1->columnWidth(1) + spare));
}

void TDetailsPromptForm::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    FixDBGridColumnsWidth();
}

} // namespace brindle::pos
