/*
 * Shows a ConditionList in a read-only grid and returns the code picked from it. The constructor
 * lays out the dialog from the member's table entry, and the first show loads the list, so the
 * company code has to be set in between, as runConditionList() does. Search text, title clicks,
 * navigator moves and row changes all go to model_, which holds the rows and the current position.
 * When its list changes, model_ calls back into showList(), which refreshes the grid and returns
 * to the model's row.
 */
#include "stock/forms/ConditionListForms.h"

#include "platform/Dialogs.h"
#include "platform/TouchLook.h"
#include "platform/WindowPlacement.h"
#include "shell/forms/FormParts.h"
#include "stock/forms/StockFormParts.h"

#include <QApplication>
#include <QFont>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace brindle::stock::forms {

using shell::formparts::button;

// Builds the whole dialog from the member entry but reads no rows for the caller yet;
// FormActivate() is left to showEvent().
ConditionListForm::ConditionListForm(const QString& dataFolder, ConditionKind kind, QWidget* parent)
    : QDialog(parent), model_(dataFolder, kind)
{
    const ConditionMember& m = model_.member();
    setObjectName(m.placementSection);
    resize(760, 480);
    auto* outer = new QVBoxLayout(this);
    SearchEdit = new QLineEdit(this);
    SearchEdit->setObjectName(QStringLiteral("SearchEdit"));
    if (!m.searchLabel.isEmpty()) {
        auto* row = new QHBoxLayout;
        auto* l = new QLabel(m.searchLabel, this);
        shell::formparts::nameAfterCaption(l, SearchEdit);
        row->addWidget(l);
        row->addWidget(SearchEdit, 1);
        outer->addLayout(row);
    } else {
        // The box is created in any case and merely hidden here, so the connect below and users of
        // the public pointer have a real widget.
        SearchEdit->hide();
    }

    QStringList titles;
    for (const ConditionColumn& c : m.columns)
        titles << c.title;
    // The grid model stores no cells: row count, text and colours are asked of model_ each time
    // the view needs them. A change in the list therefore needs only a reset, not a copy.
    gridModel = new ListGridModel(
        titles, [this] { return model_.rowCount(); },
        [this](int row, int column, int role) -> QVariant {
            const ConditionColumn& c = model_.member().columns[size_t(column)];
            const QPalette p = palette();
            switch (role) {
            case Qt::DisplayRole:
                return model_.cell(row, column);
            case Qt::BackgroundRole:
                return model_.background(row, column, p.color(QPalette::Window), p.color(QPalette::Highlight));
            case Qt::ForegroundRole:
                return c.highlightText ? p.color(QPalette::Highlight) : QColor(Qt::black);
            case Qt::TextAlignmentRole:
                return int(c.align | Qt::AlignVCenter);
            default:
                // An empty QVariant leaves the role to the view's own default.
                return {};
            }
        },
        this);
    for (int c = 0; c < int(m.columns.size()); ++c)
        if (m.columns[size_t(c)].titleRight)
            gridModel->setTitleAlignment(c, Qt::AlignRight);
    DBGrid1 = listGrid(this, "DBGrid1", gridModel);
    // A width of zero or less means none is set, and the column keeps the one the view gave it.
    for (int c = 0; c < int(m.columns.size()); ++c)
        if (m.columns[size_t(c)].width > 0)
            DBGrid1->setColumnWidth(c, m.columns[size_t(c)].width);
    // Qt rejects a pixel size of zero or less, so the grid's own font stays in that case.
    if (m.textPixels > 0) {
        QFont f = DBGrid1->font();
        f.setPixelSize(m.textPixels);
        DBGrid1->setFont(f);
    }
    outer->addWidget(DBGrid1, 1);
    outer->addLayout(navigator(this, QStringLiteral("Nav"), [this](NavMove mv) {
        // The model moves first; the grid then follows to the row the model settled on.
        model_.move(mv);
        showGridRow(DBGrid1, model_.currentRow());
    }));
    auto* buttons = new QHBoxLayout;
    SelectButton = button(this, "SelectButton", QStringLiteral("Select"));
    ExitButton = button(this, "ExitButton", QStringLiteral("Exit"));
    buttons->addStretch();
    for (QPushButton* b : {SelectButton, ExitButton}) {
        // Push buttons in a dialog are auto-default, so without this Enter in the search box would
        // press one of them.
        b->setAutoDefault(false);
        buttons->addWidget(b);
    }
    outer->addLayout(buttons);
    platform::touch::highlightFocusedEdits(*this);
    platform::WindowPlacement::keep(*this, m.placementSection);

    model_.onListChanged = [this] { showList(); };
    connect(SearchEdit, &QLineEdit::textChanged, this, [this](const QString& t) { model_.searchDescription(t); });
    connect(DBGrid1->horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int column) {
        model_.titleClick(column);
        gridModel->setBoldTitle(model_.boldTitle());
    });
    // Connected after listGrid() has been given the model, because setting a model on a view
    // replaces its selection model and would drop this connection. An invalid index has row -1 and
    // is not passed on.
    connect(DBGrid1->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& now) {
                if (now.isValid())
                    model_.setCurrentRow(now.row());
            });
    // The dialog closes only when SelectClick() returns true; otherwise it stays open on the same
    // list.
    connect(SelectButton, &QPushButton::clicked, this, [this] {
        if (model_.SelectClick())
            accept();
    });
    connect(ExitButton, &QPushButton::clicked, this, &QDialog::reject);
}

// The reset makes the view lose its current row, so the row is put back from model_ afterwards.
void ConditionListForm::showList()
{
    gridModel->reset();
    showGridRow(DBGrid1, model_.currentRow());
}

void ConditionListForm::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // A dialog gets a show event again after being hidden; the flag keeps a later one from
    // activating the list anew and clearing the bold title.
    if (shown_)
        return;
    shown_ = true;
    if (model_.member().wheat)
        paintBackground(this, kWheat);
    model_.FormActivate();
    setWindowTitle(model_.caption());
    gridModel->setBoldTitle(-1);
}

TNoBuyPriceForm::TNoBuyPriceForm(const QString& dataFolder, QWidget* parent)
    : ConditionListForm(dataFolder, ConditionKind::NoBuyPrice, parent)
{
}

// Uses the LowStock member, so columns and placement section come from that table entry and not
// from the class name.
TStockBelowZeroForm::TStockBelowZeroForm(const QString& dataFolder, QWidget* parent)
    : ConditionListForm(dataFolder, ConditionKind::LowStock, parent)
{
}

TListSaleItemsForm::TListSaleItemsForm(const QString& dataFolder, QWidget* parent)
    : ConditionListForm(dataFolder, ConditionKind::Specials, parent)
{
}

TPackagesListForm::TPackagesListForm(const QString& dataFolder, QWidget* parent)
    : ConditionListForm(dataFolder, ConditionKind::Packages, parent)
{
}

// Runs the list modally and returns the chosen code, empty when there is none. The form has both a
// parent and a unique_ptr; deleting it through the pointer takes it off the owner's children, so
// it is not deleted twice.
ConditionResult runConditionList(const QString& dataFolder, ConditionKind kind, int iCoyCode, QWidget* owner,
                                 bool selectEnabled)
{
    std::unique_ptr<ConditionListForm> form;
    switch (kind) {
    case ConditionKind::NoBuyPrice:
        form = std::make_unique<TNoBuyPriceForm>(dataFolder, owner);
        break;
    case ConditionKind::LowStock:
        form = std::make_unique<TStockBelowZeroForm>(dataFolder, owner);
        break;
    case ConditionKind::Specials:
        form = std::make_unique<TListSaleItemsForm>(dataFolder, owner);
        break;
    case ConditionKind::Packages:
        form = std::make_unique<TPackagesListForm>(dataFolder, owner);
        break;
    }
    // Must precede runModal(), since the first show activates the list.
    form->model().iCoyCode = iCoyCode;
    form->SelectButton->setEnabled(selectEnabled);
    const int result = platform::dialogs().runModal(*form);
    const ConditionList& m = form->model();
    // For a member with selectedFlag, an accepted dialog without bSelected, or a rejected one,
    // gives an empty code. For the others sCode is returned whatever the dialog result.
    if (m.member().selectedFlag)
        return {result == QDialog::Accepted && m.bSelected ? m.CodeHolder : QString()};
    return {m.sCode};
}

} // namespace brindle::stock::forms
