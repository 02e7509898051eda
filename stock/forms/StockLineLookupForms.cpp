/*
 * Lets the user pick a stock line, or a stock group within a line, from a modal list and hands the
 * chosen code back. Each form keeps its position and choice in model_ and draws from it: the
 * navigator buttons move the model first and then the grid, while a click in the grid reports its
 * row to the model. "Select" stores the choice before closing, and the two pick functions read it
 * from the form afterwards. They set their inputs before the form is shown, because the lists are
 * loaded in showEvent.
 */
#include "stock/forms/StockLineLookupForms.h"

#include "platform/Dialogs.h"
#include "platform/WindowPlacement.h"
#include "shell/forms/FormParts.h"
#include "stock/forms/StockControlForm.h"
#include "stock/forms/StockFormParts.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace brindle::stock::forms {

using shell::formparts::button;

namespace {

// Opens the maintenance screen from a lookup's "New".
void openMaintenanceFromLookup(const QString& dataFolder, int iCoyCode, QWidget* owner)
{
    // This runs inside a button's slot, and Qt does not support exceptions passing through its
    // event loop. A failure is therefore reported here, and the lookup stays open and reads its
    // list again as after a normal visit.
    try {
        runStockControl(dataFolder, iCoyCode, owner);
    } catch (const std::exception&) {
        platform::dialogs().beep();
        platform::dialogs().error(LookupText::MaintenanceFailed);
    }
}

// Creates the three buttons, hands them back through the reference parameters and wires only
// "Exit", whose reject makes the pick functions return nullopt. Each form connects the other two
// itself, as they need its model.
QHBoxLayout* lookupButtons(QDialog* form, QPushButton*& exit, QPushButton*& select, QPushButton*& create)
{
    auto* row = new QHBoxLayout;
    exit = button(form, "BitBtn1", QStringLiteral("Exit"));
    select = button(form, "BitBtn2", QStringLiteral("Select"));
    create = button(form, "BitBtn3", QStringLiteral("New"));
    row->addStretch();
    for (QPushButton* b : {create, select, exit}) {
        // QDialog would otherwise let Enter press one of these push buttons while the user is in
        // the list.
        b->setAutoDefault(false);
        row->addWidget(b);
    }
    QObject::connect(exit, &QPushButton::clicked, form, &QDialog::reject);
    return row;
}

} // namespace

// ---- TStockLineForm --------------------------------------------------------

TStockLineForm::TStockLineForm(const QString& dataFolder, int iCoyCode, QWidget* parent)
    : QDialog(parent), dataFolder_(dataFolder), model_(dataFolder, iCoyCode)
{
    setObjectName(QStringLiteral("StockLineForm"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    resize(520, 420);
    auto* outer = new QVBoxLayout(this);
    // The grid model holds no rows of its own: both lambdas read model_ whenever the view asks.
    // After model_ changes its rows, gridModel has to be reset, which showRows does.
    gridModel = new ListGridModel(
        {QStringLiteral("Line Code"), QStringLiteral("Description")}, [this] { return int(model_.rows().size()); },
        [this](int row, int column, int role) -> QVariant {
            // Roles other than the display text get an empty value from here.
            if (role != Qt::DisplayRole)
                return {};
            const StockLine& l = model_.rows()[size_t(row)];
            return column == 0 ? l.cntrlCode : l.stkDesc;
        },
        this);
    DBGrid1 = listGrid(this, "DBGrid1", gridModel);
    DBGrid1->setColumnWidth(0, 120);
    DBGrid1->horizontalHeader()->setStretchLastSection(true);
    outer->addWidget(DBGrid1, 1);
    outer->addLayout(navigator(this, QStringLiteral("Nav"), [this](NavMove m) {
        model_.move(m);
        showGridRow(DBGrid1, model_.currentRow());
    }));
    outer->addLayout(lookupButtons(this, BitBtn1, BitBtn2, BitBtn3));

    // SelectClick comes before accept, because pickStockLine takes sCodeHolder as soon as the
    // modal run ends.
    connect(BitBtn2, &QPushButton::clicked, this, [this] {
        model_.SelectClick();
        accept();
    });
    // The maintenance screen may have changed the lines, so activate loads and draws the list
    // again once it closes.
    connect(BitBtn3, &QPushButton::clicked, this, [this] {
        openMaintenanceFromLookup(dataFolder_, model_.coyCode(), this);
        activate();
    });
    // A title click can affect the title, the bold column and the rows, so the whole display is
    // brought up to date from the model.
    connect(DBGrid1->horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int column) {
        model_.titleClick(column);
        showRows();
    });
    // The selection model belongs to the model the view has now. Giving DBGrid1 another model
    // would replace it and lose this connection, so it is made after listGrid.
    connect(DBGrid1->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& now) {
                // An invalid index means the grid has no current row, and its row() is -1. The
                // model then keeps the row it had.
                if (now.isValid())
                    model_.setCurrentRow(now.row());
            });
}

// The current row is shown last, because resetting a model leaves its view without one; model_
// still knows where the user was.
void TStockLineForm::showRows()
{
    setWindowTitle(model_.caption());
    gridModel->setBoldTitle(model_.boldTitle());
    gridModel->reset();
    showGridRow(DBGrid1, model_.currentRow());
}

void TStockLineForm::activate()
{
    model_.FormActivate();
    showRows();
}

// The list is loaded on every show event, unlike in the group lookup, which loads on the first one
// only.
void TStockLineForm::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    activate();
}

// ---- TStockGroupListForm ---------------------------------------------------

TStockGroupListForm::TStockGroupListForm(const QString& dataFolder, int iCoyCode, QWidget* parent)
    : QDialog(parent), dataFolder_(dataFolder), model_(dataFolder, iCoyCode)
{
    setObjectName(QStringLiteral("StockGroupListForm"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    resize(560, 460);
    auto* outer = new QVBoxLayout(this);
    auto* lineBox = new QWidget(this);
    auto* lineGrid = new QGridLayout(lineBox);
    lineGrid->addWidget(new QLabel(QStringLiteral(" Current Stock Line "), lineBox), 0, 0, 1, 2);
    LineCodeEdit = new QLineEdit(lineBox);
    LineCodeEdit->setObjectName(QStringLiteral("LineCodeEdit"));
    LineCodeEdit->setReadOnly(true);
    LineDescEdit = new QLineEdit(lineBox);
    LineDescEdit->setObjectName(QStringLiteral("LineDescEdit"));
    LineDescEdit->setReadOnly(true);
    lineGrid->addWidget(new QLabel(QStringLiteral("Line Code : "), lineBox), 1, 0);
    lineGrid->addWidget(LineCodeEdit, 1, 1);
    lineGrid->addWidget(new QLabel(QStringLiteral("Description :"), lineBox), 2, 0);
    lineGrid->addWidget(LineDescEdit, 2, 1);
    outer->addWidget(lineBox);
    // Another line brings other groups with it, so the line fields, caption and grid are all
    // redrawn. The group navigator below only has to move the grid's row.
    outer->addLayout(navigator(this, QStringLiteral("Line"), [this](NavMove m) {
        model_.moveLine(m);
        showModel();
    }));
    // The return type is written out so that the lambda gives a reference to the model's list.
    // Left to deduction, it would return a copy of the vector on each call.
    gridModel = groupGridModel(this, [this]() -> const std::vector<StockGroup>& { return model_.groups(); });
    DBGrid1 = listGrid(this, "DBGrid1", gridModel);
    DBGrid1->horizontalHeader()->setStretchLastSection(true);
    outer->addWidget(DBGrid1, 1);
    outer->addLayout(navigator(this, QStringLiteral("Group"), [this](NavMove m) {
        model_.moveGroup(m);
        showGridRow(DBGrid1, model_.currentGroup());
    }));
    outer->addLayout(lookupButtons(this, BitBtn1, BitBtn2, BitBtn3));
    platform::WindowPlacement::keep(*this, QStringLiteral("StockGroupListForm"));

    connect(BitBtn2, &QPushButton::clicked, this, [this] {
        model_.SelectClick();
        accept();
    });
    // Uses readAgain rather than FormActivate, which this form runs once, when it is first shown.
    connect(BitBtn3, &QPushButton::clicked, this, [this] {
        openMaintenanceFromLookup(dataFolder_, model_.coyCode(), this);
        model_.readAgain();
        showModel();
    });
    connect(DBGrid1->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& now) {
                if (now.isValid())
                    model_.setCurrentGroup(now.row());
            });
}

void TStockGroupListForm::showModel()
{
    setWindowTitle(model_.caption());
    LineCodeEdit->setText(model_.lineCode());
    LineDescEdit->setText(model_.lineDescription());
    gridModel->reset();
    showGridRow(DBGrid1, model_.currentGroup());
}

void TStockGroupListForm::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // A window can get further show events, for instance when it is restored after being
    // minimised. shown_ keeps those from running FormActivate again and so leaves the user's place
    // alone.
    if (shown_)
        return;
    shown_ = true;
    model_.FormActivate();
    showModel();
}

std::optional<QString> pickStockLine(const QString& dataFolder, int iCoyCode, QWidget* owner)
{
    TStockLineForm form(dataFolder, iCoyCode, owner);
    form.BitBtn2->setEnabled(true);
    if (platform::dialogs().runModal(form) != QDialog::Accepted)
        return std::nullopt;
    // The code is copied into the result before the form, which owns the string, is destroyed.
    return form.sCodeHolder();
}

std::optional<QString> pickStockGroup(const QString& dataFolder, int iCoyCode, const QString& sLineCode,
                                      QWidget* owner)
{
    TStockGroupListForm form(dataFolder, iCoyCode, owner);
    // Has to be set before the modal run: FormActivate runs when the form is first shown, and a
    // line code set later would come too late for it.
    form.model().sLineCode = sLineCode;
    form.BitBtn2->setEnabled(true);
    if (platform::dialogs().runModal(form) != QDialog::Accepted)
        return std::nullopt;
    return form.model().sCodeHolder;
}

} // namespace brindle::stock::forms
