/*
 * Shows a StockLineMaintenance model as a dialog for stock lines and their groups. The rules sit
 * in model_: the form copies its fields in with pull(), runs one command, and shows the outcome
 * with push(). The command buttons, both navigators, the sale tick and the group grid go through
 * run(), which keeps that order. The model also decides which controls are enabled, visible or
 * read-only and where the focus goes. Nothing is shown from the model until the first showEvent()
 * activates it, and closing is allowed only when model_.canExit() agrees.
 */
#include "stock/forms/StockControlForm.h"

#include "data/forms/ColumnBoxes.h"
#include "platform/Dialogs.h"
#include "platform/TouchLook.h"
#include "platform/WindowPlacement.h"
#include "shell/forms/FormParts.h"
#include "stock/StockCodes.h"
#include "stock/forms/StockFormParts.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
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

// For a box whose length is given directly; the overload below takes its limit from a table
// column.
QLineEdit* controlFormEdit(QWidget* parent, const char* name, int maxLength)
{
    auto* e = new QLineEdit(parent);
    e->setObjectName(QLatin1String(name));
    e->setMaxLength(maxLength);
    return e;
}

// A box bound to a column of a stock line or group row.
QLineEdit* controlFormEdit(QWidget* parent, const char* name, const QString& table, const QString& column)
{
    auto* e = new QLineEdit(parent);
    e->setObjectName(QLatin1String(name));
    data::forms::fitToColumn(e, table, column);
    return e;
}

QDateEdit* controlFormDate(QWidget* parent, const char* name)
{
    auto* d = new QDateEdit(parent);
    d->setObjectName(QLatin1String(name));
    d->setCalendarPopup(true);
    // Day first with leading zeros: 5 March appears as 05/03 followed by the four-digit year.
    d->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    return d;
}

// Puts the caption in column 0 and the field in column 1 of the row, leaving column 2 free, where
// the group panel places its tax tick and Cancel button.
void captionedRow(QGridLayout* grid, int row, const QString& caption, QWidget* field, QWidget* parent)
{
    auto* l = new QLabel(caption, parent);
    shell::formparts::nameAfterCaption(l, field);
    grid->addWidget(l, row, 0);
    grid->addWidget(field, row, 1);
}

} // namespace

TStockControlForm::TStockControlForm(const QString& dataFolder, int iCoyCode, QWidget* parent)
    : QDialog(parent), model_(dataFolder, iCoyCode)
{
    setObjectName(QStringLiteral("StockControlForm"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    resize(700, 620);
    auto* outer = new QVBoxLayout(this);

    // The line box, its navigator and buttons.
    LineBox = new QGroupBox(QStringLiteral(" Current Stock Line Configuration "), this);
    auto* lineGrid = new QGridLayout(LineBox);
    LineCodeEdit = controlFormEdit(LineBox, "LineCodeEdit", kStockLineTable, QStringLiteral("CNTRLCODE"));
    LineDescEdit = controlFormEdit(LineBox, "LineDescEdit", kStockLineTable, QStringLiteral("STKDESC"));
    FdescEdit = controlFormEdit(LineBox, "FdescEdit", kStockLineTable, QStringLiteral("fdesc"));
    captionedRow(lineGrid, 0, QStringLiteral("Line Code : "), LineCodeEdit, LineBox);
    captionedRow(lineGrid, 1, QStringLiteral("Description :"), LineDescEdit, LineBox);
    captionedRow(lineGrid, 2, QStringLiteral("Add description: "), FdescEdit, LineBox);
    outer->addWidget(LineBox);
    LineNavigator = new QWidget(this);
    // The navigator only reports the move. Going through run() means the box is read before the
    // move and refilled from the new line after it.
    LineNavigator->setLayout(navigator(LineNavigator, QStringLiteral("Line"), [this](NavMove m) {
        run([this, m] { model_.moveLine(m); });
    }));
    outer->addWidget(LineNavigator);
    auto* lineButtons = new QHBoxLayout;
    NewButton = button(this, "NewButton", QStringLiteral("New"));
    EditButton = button(this, "EditButton", QStringLiteral("Edit"));
    CancelButton = button(this, "CancelButton", QStringLiteral("Cancel"));
    SaveButton = button(this, "SaveButton", QStringLiteral("Save"));
    DeleteButton = button(this, "DeleteButton", QStringLiteral("Delete"));
    ExitButton = button(this, "ExitButton", QStringLiteral("Exit"));
    for (QPushButton* b : {NewButton, EditButton, CancelButton, SaveButton, DeleteButton, ExitButton}) {
        b->setAutoDefault(false);
        lineButtons->addWidget(b);
    }
    outer->addLayout(lineButtons);

    // The group grid, its navigator and buttons.
    groupModel = groupGridModel(this, [this]() -> const std::vector<StockGroup>& { return model_.groups(); });
    GroupGrid = listGrid(this, "GroupGrid", groupModel);
    GroupGrid->horizontalHeader()->setStretchLastSection(true);
    outer->addWidget(GroupGrid, 1);
    GroupNavigator = new QWidget(this);
    GroupNavigator->setLayout(navigator(GroupNavigator, QStringLiteral("Group"), [this](NavMove m) {
        run([this, m] { model_.moveGroup(m); });
    }));
    outer->addWidget(GroupNavigator);
    auto* groupButtons = new QHBoxLayout;
    NewGroupButton = button(this, "NewGroupButton", QStringLiteral("New group"));
    EditGroupButton = button(this, "EditGroupButton", QStringLiteral("Edit group"));
    DeleteGroupButton = button(this, "DeleteGroupButton", QStringLiteral("Delete group"));
    for (QPushButton* b : {NewGroupButton, EditGroupButton, DeleteGroupButton}) {
        b->setAutoDefault(false);
        groupButtons->addWidget(b);
    }
    groupButtons->addStretch();
    outer->addLayout(groupButtons);

    // The group panel.
    GroupPanel = new QGroupBox(this);
    GroupPanel->setObjectName(QStringLiteral("GroupPanel"));
    auto* panel = new QGridLayout(GroupPanel);
    GroupCodeEdit = controlFormEdit(GroupPanel, "GroupCodeEdit", kGroupTable, QStringLiteral("STKGRP"));
    TaxBox = new QCheckBox(QStringLiteral("Sales tax enabled"), GroupPanel);
    TaxBox->setObjectName(QStringLiteral("TaxBox"));
    GroupDescEdit = controlFormEdit(GroupPanel, "GroupDescEdit", kGroupTable, QStringLiteral("GRPDESC"));
    SaleOnBox = new QCheckBox(QStringLiteral(" Sale on"), GroupPanel);
    SaleOnBox->setObjectName(QStringLiteral("SaleOnBox"));
    // The percentage is free text of at most 12 characters; it travels to the model as a string,
    // and this form does not parse it.
    PercentEdit = controlFormEdit(GroupPanel, "PercentEdit", 12);
    SaleStartEdit = controlFormDate(GroupPanel, "SaleStartEdit");
    SaleEndEdit = controlFormDate(GroupPanel, "SaleEndEdit");
    captionedRow(panel, 0, QStringLiteral("Code :"), GroupCodeEdit, GroupPanel);
    panel->addWidget(TaxBox, 0, 2);
    captionedRow(panel, 1, QStringLiteral("Description :"), GroupDescEdit, GroupPanel);
    panel->addWidget(SaleOnBox, 2, 0);
    captionedRow(panel, 3, QStringLiteral("Percent :"), PercentEdit, GroupPanel);
    captionedRow(panel, 4, QStringLiteral("Sale between :"), SaleStartEdit, GroupPanel);
    captionedRow(panel, 5, QStringLiteral("and :"), SaleEndEdit, GroupPanel);
    SaveGroupButton = button(GroupPanel, "SaveGroupButton", QStringLiteral("Save group"));
    GroupCancelButton = button(GroupPanel, "GroupCancelButton", QStringLiteral("Cancel"));
    SaveGroupButton->setAutoDefault(false);
    GroupCancelButton->setAutoDefault(false);
    panel->addWidget(SaveGroupButton, 6, 1);
    panel->addWidget(GroupCancelButton, 6, 2);
    outer->addWidget(GroupPanel);

    platform::touch::highlightFocusedEdits(*this);
    platform::WindowPlacement::keep(*this, QStringLiteral("StockControlForm"));

    // Pairs each button with the model method it runs. Exit is not in the table because it closes
    // the dialog instead of running a command.
    const std::pair<QPushButton*, void (StockLineMaintenance::*)()> commands[] = {
        {NewButton, &StockLineMaintenance::NewClick},
        {EditButton, &StockLineMaintenance::EditClick},
        {CancelButton, &StockLineMaintenance::CancelClick},
        {SaveButton, &StockLineMaintenance::SaveClick},
        {DeleteButton, &StockLineMaintenance::DeleteClick},
        {NewGroupButton, &StockLineMaintenance::NewGroupClick},
        {EditGroupButton, &StockLineMaintenance::EditGroupClick},
        {DeleteGroupButton, &StockLineMaintenance::DeleteGroupClick},
        {SaveGroupButton, &StockLineMaintenance::SaveGroupClick},
        {GroupCancelButton, &StockLineMaintenance::GroupCancelClick},
    };
    // The method pointer is captured by value: the table is local to this constructor, while the
    // clicks come after it has returned. Naming the capture is also needed because C++17 does not
    // let a lambda capture a structured binding directly.
    for (const auto& [b, command] : commands)
        connect(b, &QPushButton::clicked, this, [this, c = command] { run([this, c] { (model_.*c)(); }); });
    // close() leads to closeEvent(), so the button obeys the same canExit() test as other ways of
    // closing.
    connect(ExitButton, &QPushButton::clicked, this, &QDialog::close);
    // Uses clicked and not toggled, so the setChecked() in push() does not run SaleOnClick() by
    // itself.
    connect(SaleOnBox, &QCheckBox::clicked, this,
            [this](bool ticked) { run([this, ticked] { model_.SaleOnClick(ticked); }); });
    // Connected after listGrid() has been given the model, since a view gets a new selection model
    // whenever its model is set.
    connect(GroupGrid->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& now) {
                // An invalid index means there is no current row, as in an empty grid, and the
                // model's current group is then left alone.
                if (now.isValid())
                    run([this, row = now.row()] { model_.setCurrentGroup(row); });
            });
}

// Reads the widgets into model_.line and model_.group, hidden and read-only ones included. A field
// added to the form belongs both here and in push(); if it is missing here, the next push()
// replaces what the user typed with the model's older value.
void TStockControlForm::pull()
{
    LineBoxFields& l = model_.line;
    l.code = LineCodeEdit->text();
    l.description = LineDescEdit->text();
    l.addDescription = FdescEdit->text();
    GroupPanelFields& g = model_.group;
    g.code = GroupCodeEdit->text();
    g.taxEnabled = TaxBox->isChecked();
    g.description = GroupDescEdit->text();
    g.saleOn = SaleOnBox->isChecked();
    g.percent = PercentEdit->text();
    g.saleStart = SaleStartEdit->date();
    g.saleEnd = SaleEndEdit->date();
}

// Redraws the whole form from the model, whatever the last command changed, so commands need not
// report which parts they touched.
void TStockControlForm::push()
{
    setWindowTitle(model_.caption());
    const LineBoxFields& l = model_.line;
    LineCodeEdit->setText(l.code);
    LineDescEdit->setText(l.description);
    FdescEdit->setText(l.addDescription);
    // The code has a rule of its own, separate from the two descriptions, so the model can lock
    // the key while the rest of the line is being edited.
    LineCodeEdit->setReadOnly(!model_.lineCodeEditable());
    LineDescEdit->setReadOnly(!model_.lineBoxEditable());
    FdescEdit->setReadOnly(!model_.lineBoxEditable());

    // A button's enabled state is set nowhere else in this form, so a new command button needs an
    // entry here as well as in the constructor's table.
    const std::pair<QPushButton*, LineControl> buttons[] = {
        {ExitButton, LineControl::Exit},           {NewButton, LineControl::New},
        {EditButton, LineControl::Edit},           {CancelButton, LineControl::Cancel},
        {SaveButton, LineControl::Save},           {DeleteButton, LineControl::Delete},
        {NewGroupButton, LineControl::NewGroup},   {EditGroupButton, LineControl::EditGroup},
        {DeleteGroupButton, LineControl::DeleteGroup}, {SaveGroupButton, LineControl::SaveGroup},
        {GroupCancelButton, LineControl::GroupCancel},
    };
    for (const auto& [b, control] : buttons)
        b->setEnabled(model_.enabled(control));
    LineNavigator->setEnabled(model_.navigatorsEnabled());
    GroupNavigator->setEnabled(model_.navigatorsEnabled());
    GroupGrid->setEnabled(model_.navigatorsEnabled());
    GroupGrid->setVisible(model_.groupGridVisible());
    GroupNavigator->setVisible(model_.groupGridVisible());
    // The reset comes first because it drops the view's current row; showGridRow() then puts the
    // model's current group back.
    groupModel->reset();
    showGridRow(GroupGrid, model_.currentGroup());

    const GroupPanelFields& g = model_.group;
    GroupPanel->setVisible(model_.groupPanelVisible());
    GroupPanel->setEnabled(model_.groupPanelVisible());
    GroupPanel->setTitle(model_.groupPanelTitle());
    GroupCodeEdit->setText(g.code);
    GroupCodeEdit->setReadOnly(!model_.groupCodeEditable());
    TaxBox->setChecked(g.taxEnabled);
    GroupDescEdit->setText(g.description);
    SaleOnBox->setChecked(g.saleOn);
    PercentEdit->setText(g.percent);
    SaleStartEdit->setDate(g.saleStart);
    SaleEndEdit->setDate(g.saleEnd);
    // The list type is named because the boxes are of different classes, from which the compiler
    // cannot deduce a common pointer type.
    for (QWidget* w : std::initializer_list<QWidget*>{PercentEdit, SaleStartEdit, SaleEndEdit})
        w->setVisible(model_.saleFieldsVisible());
    // The captions are not kept as members, so those of the sale fields are found by the field
    // each is buddy to. A caption without that link would stay visible after its field is hidden.
    for (QLabel* caption : GroupPanel->findChildren<QLabel*>())
        if (caption->buddy() == PercentEdit || caption->buddy() == SaleStartEdit || caption->buddy() == SaleEndEdit)
            caption->setVisible(model_.saleFieldsVisible());

    // Comes after the enabling and showing above, because a disabled widget does not accept the
    // focus. None leaves the focus where it is.
    switch (model_.focus()) {
    case MaintenanceFocus::LineCode:
        LineCodeEdit->setFocus();
        break;
    case MaintenanceFocus::GroupCode:
        GroupCodeEdit->setFocus();
        break;
    case MaintenanceFocus::GroupDescription:
        GroupDescEdit->setFocus();
        break;
    case MaintenanceFocus::None:
        break;
    }
}

// Wraps a command so that it sees the text on screen and its outcome is displayed. For Save,
// pull() copies the typed description into model_.line, SaveClick() works on it, and push() shows
// the resulting text and button states. Calling a model command without this would work on old
// values and leave the screen unchanged.
void TStockControlForm::run(const std::function<void()>& command)
{
    pull();
    command();
    push();
}

void TStockControlForm::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // A window can be shown again, for instance after being minimised. Activating the model then
    // would let push() overwrite entries the user has not saved.
    if (shown_)
        return;
    shown_ = true;
    paintBackground(this, kWheat);
    model_.FormActivate();
    // Uses push() alone, without pull(), because the widgets are still blank and would overwrite
    // what FormActivate() has loaded.
    push();
}

void TStockControlForm::closeEvent(QCloseEvent* event)
{
    // Ignoring the event keeps the window open, so an entry in progress is not lost when the model
    // does not allow leaving.
    if (!model_.canExit()) {
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

void TStockControlForm::reject()
{
    // Escape comes straight here without a close event, so the test is needed in both places.
    // QDialog's own closeEvent() also calls reject(), which asks the model once more.
    if (model_.canExit())
        QDialog::reject();
}

void runStockControl(const QString& dataFolder, int iCoyCode, QWidget* owner)
{
    // The form and its model live only for this call, so each run starts with a new model and no
    // state from the last one.
    TStockControlForm form(dataFolder, iCoyCode, owner);
    platform::dialogs().runModal(form);
}

} // namespace brindle::stock::forms
