/*
 * Lets the user look up a supplier in two different lists and maintain the supplier records. Each
 * dialog owns a model_ that holds the data and makes the decisions, while the dialog passes clicks
 * and typing to it and shows the result. The two lists redraw through the model's onListChanged;
 * the maintenance screen instead sends its commands through run, which copies the boxes into the
 * model, acts, and copies the model back. The free functions at the end set the company on the
 * model before the dialog is shown, since the first showEvent starts the model, and read the
 * answer from the model after the dialog closes.
 */
#include "stock/forms/SupplierForms.h"

#include "data/forms/ColumnBoxes.h"
#include "platform/Dialogs.h"
#include "platform/TouchLook.h"
#include "platform/WindowPlacement.h"
#include "shell/forms/FormParts.h"
#include "stock/StockHub.h"
#include "stock/forms/StockFormParts.h"
#include "shell/CompanyControl.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace brindle::stock::forms {

using shell::formparts::button;

namespace {

QLineEdit* supplierEdit(QWidget* parent, const char* name)
{
    auto* e = new QLineEdit(parent);
    e->setObjectName(QLatin1String(name));
    return e;
}

// A box bound to a column of the supplier row: it takes what the column holds.
QLineEdit* supplierEdit(QWidget* parent, const char* name, const char* column)
{
    QLineEdit* e = supplierEdit(parent, name);
    data::forms::fitToColumn(e, kSupplierTable, QLatin1String(column));
    return e;
}

// The caption goes in column and the field in column + 1, so two pairs on one row start at columns
// 0 and 2 and fill 0 to 3.
void supplierRow(QGridLayout* grid, int row, int column, const QString& caption, QWidget* field, QWidget* parent)
{
    auto* l = new QLabel(caption, parent);
    shell::formparts::nameAfterCaption(l, field);
    grid->addWidget(l, row, column);
    grid->addWidget(field, row, column + 1);
}

// The lookup's "Code" and "Company Name" share the grid's spare width and
// keep at least 64 and 250 pixels.
const std::vector<int> kLookupMinimums = {64, 250, 0, 0, 0, 0, 0, 0};

} // namespace

// ---- TSupplierViewForm -----------------------------------------------------

TSupplierViewForm::TSupplierViewForm(const QString& dataFolder, QWidget* parent)
    : QDialog(parent), dataFolder_(dataFolder), model_(dataFolder)
{
    setObjectName(QStringLiteral("SupplierViewForm"));
    resize(900, 520);
    auto* outer = new QVBoxLayout(this);
    auto* searches = new QHBoxLayout;
    CodeSearchEdit = supplierEdit(this, "CodeSearchEdit");
    NameSearchEdit = supplierEdit(this, "NameSearchEdit");
    DisplayAllButton = button(this, "DisplayAllButton", QStringLiteral("Display all"));
    searches->addWidget(new QLabel(QStringLiteral("Search by Code :"), this));
    searches->addWidget(CodeSearchEdit);
    searches->addWidget(new QLabel(QStringLiteral("Search by Coy Name : "), this));
    searches->addWidget(NameSearchEdit, 1);
    searches->addWidget(DisplayAllButton);
    outer->addLayout(searches);

    QStringList titles;
    for (int c = 0; c < kSupplierColumns; ++c)
        titles << supplierColumnTitle(SupplierColumn(c));
    // The grid model gets its row count and cells from model_ through these callbacks, so a
    // changed list shows up once showRows resets the grid model.
    gridModel = new ListGridModel(
        titles, [this] { return model_.rowCount(); },
        [this](int row, int column, int role) -> QVariant {
            // Other roles, such as colour or alignment, get an empty value, which leaves them to
            // the view's defaults.
            if (role != Qt::DisplayRole)
                return {};
            return supplierCell(model_.row(row), SupplierColumn(column));
        },
        this);
    DBGrid1 = listGrid(this, "DBGrid1", gridModel);
    // These starting widths equal the minimums in kLookupMinimums; fitColumns works on from them.
    DBGrid1->setColumnWidth(0, 64);
    DBGrid1->setColumnWidth(1, 250);
    outer->addWidget(DBGrid1, 1);

    auto* buttons = new QHBoxLayout;
    SuppliersButton = button(this, "SuppliersButton", QStringLiteral("Suppliers"));
    SuppliersButton->setToolTip(QStringLiteral("Create, or modify, supplier records"));
    BitBtn3 = button(this, "BitBtn3", QStringLiteral("Select"));
    CloseButton = button(this, "CloseButton", QStringLiteral("Close"));
    buttons->addStretch();
    for (QPushButton* b : {SuppliersButton, BitBtn3, CloseButton}) {
        // Buttons in a QDialog are auto-default unless told otherwise, and Enter in a search box
        // would then click one of them.
        b->setAutoDefault(false);
        buttons->addWidget(b);
    }
    outer->addLayout(buttons);
    platform::touch::highlightFocusedEdits(*this);
    platform::WindowPlacement::keep(*this, QStringLiteral("SupplierViewForm"));

    // Set once the grid and its model exist, because showRows uses both.
    model_.onListChanged = [this] { showRows(); };
    connect(CodeSearchEdit, &QLineEdit::textChanged, this, [this](const QString& t) { model_.searchByCode(t); });
    connect(NameSearchEdit, &QLineEdit::textChanged, this, [this](const QString& t) { model_.searchByName(t); });
    connect(DisplayAllButton, &QPushButton::clicked, this, [this] { model_.displayAll(); });
    connect(DBGrid1->horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int column) {
        model_.titleClick(SupplierColumn(column));
        // The column number doubles as the SupplierColumn value, in both directions. When the
        // model has no bold title, -1 is passed, as showEvent does to start with none.
        gridModel->setBoldTitle(model_.boldTitle() ? int(*model_.boldTitle()) : -1);
    });
    // A view gets a new selection model whenever its model is set, so this connection has to
    // follow listGrid and would be lost if DBGrid1 were given another model later.
    connect(DBGrid1->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& now) {
                // An invalid index means that the grid has no current row; the model then keeps
                // the row it had.
                if (now.isValid())
                    model_.setCurrentRow(now.row());
            });
    connect(BitBtn3, &QPushButton::clicked, this, [this] {
        // The model takes the choice before accept() ends the modal run, since pickSupplier reads
        // sSelCode straight afterwards.
        model_.SelectClick();
        accept();
    });
    connect(CloseButton, &QPushButton::clicked, this, &QDialog::reject);
    connect(SuppliersButton, &QPushButton::clicked, this, [this] {
        // The list is read again only when maintenance reports a change, so a visit that changed
        // nothing leaves the rows alone.
        if (runSupplierMaintenance(dataFolder_, model_.iCoyNo, this))
            model_.readAgain();
    });
}

void TSupplierViewForm::showRows()
{
    gridModel->reset();
    // The current row is kept by model_, not by the grid, so it can be put back after the reset.
    showGridRow(DBGrid1, model_.currentRow());
}

// The model is started here and not in the constructor, because pickSupplier sets iCoyNo between
// the two. The columns are fitted last, when the viewport has its size on screen.
void TSupplierViewForm::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    model_.FormActivate();
    gridModel->setBoldTitle(-1);
    fitColumns();
}

// Qt holds back the resize event of a hidden window until it is about to be shown, so the resize()
// in the constructor doesn't get here before DBGrid1 exists.
void TSupplierViewForm::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    fitColumns();
}

// Starts from the widths as they are now, so a column the user has dragged goes into the next fit
// with its new width. The viewport's width is used because it leaves out the frame and the
// vertical scroll bar. The result must hold at least kSupplierColumns widths, as the last loop
// indexes it that far.
void TSupplierViewForm::fitColumns()
{
    std::vector<int> widths;
    for (int c = 0; c < kSupplierColumns; ++c)
        widths.push_back(DBGrid1->columnWidth(c));
    widths = fittedColumnWidths(widths, kLookupMinimums, DBGrid1->viewport()->width());
    for (int c = 0; c < kSupplierColumns; ++c)
        DBGrid1->setColumnWidth(c, widths[size_t(c)]);
}

// ---- TSupplierListForm -----------------------------------------------------

TSupplierListForm::TSupplierListForm(const QString& dataFolder, QWidget* parent)
    : QDialog(parent), model_(dataFolder)
{
    setObjectName(QStringLiteral("SupplierListForm"));
    setWindowTitle(QStringLiteral("View/Select Suppliers"));
    resize(760, 480);
    auto* outer = new QVBoxLayout(this);
    auto* top = new QGridLayout;
    CodeEdit = supplierEdit(this, "CodeEdit");
    NameEdit = supplierEdit(this, "NameEdit");
    supplierRow(top, 0, 0, QStringLiteral("Code : "), CodeEdit, this);
    supplierRow(top, 0, 2, QStringLiteral("Business Name :"), NameEdit, this);
    SelectedLabel = new QLabel(this);
    SelectedLabel->setObjectName(QStringLiteral("SelectedLabel"));
    DisplayAllButton = button(this, "DisplayAllButton", QStringLiteral("Display all"));
    // The label spans columns 0 to 2, which leaves column 3, under the name box, for the button.
    top->addWidget(SelectedLabel, 1, 0, 1, 3);
    top->addWidget(DisplayAllButton, 1, 3);
    outer->addLayout(top);

    QStringList titles;
    for (int c = 0; c < kPickerColumns; ++c)
        titles << pickerColumnTitle(PickerColumn(c));
    gridModel = new ListGridModel(
        titles, [this] { return model_.rowCount(); },
        [this](int row, int column, int role) -> QVariant {
            if (role == Qt::DisplayRole)
                return model_.cell(row, PickerColumn(column));
            // The colour depends on the row number alone, so it belongs to the position in the
            // list and not to the supplier shown there.
            if (role == Qt::BackgroundRole)
                return SupplierPicker::rowColour(row);
            return {};
        },
        this);
    DBGrid1 = listGrid(this, "DBGrid1", gridModel);
    outer->addWidget(DBGrid1, 1);
    outer->addLayout(navigator(this, QStringLiteral("Nav"), [this](NavMove m) {
        model_.move(m);
        // The label is refreshed here as well as in the grid's own handler, since
        // currentRowChanged is not sent when the grid already stands on the row.
        showGridRow(DBGrid1, model_.currentRow());
        showSelected();
    }));
    auto* buttons = new QHBoxLayout;
    SelectButton = button(this, "SelectButton", QStringLiteral("Select"));
    CancelButton = button(this, "CancelButton", QStringLiteral("Cancel"));
    buttons->addStretch();
    for (QPushButton* b : {SelectButton, CancelButton}) {
        b->setAutoDefault(false);
        buttons->addWidget(b);
    }
    outer->addLayout(buttons);
    platform::touch::highlightFocusedEdits(*this);
    platform::WindowPlacement::keep(*this, QStringLiteral("SupplierListForm"));

    // showRows leaves the selected code's label alone, so the search and "Display all" handlers
    // below call showSelected themselves after the model has acted.
    model_.onListChanged = [this] { showRows(); };
    connect(CodeEdit, &QLineEdit::textChanged, this, [this](const QString& t) {
        model_.searchByCode(t);
        showSelected();
    });
    connect(NameEdit, &QLineEdit::textChanged, this, [this](const QString& t) {
        model_.searchByName(t);
        showSelected();
    });
    connect(DisplayAllButton, &QPushButton::clicked, this, [this] {
        model_.displayAll();
        showSelected();
    });
    connect(DBGrid1->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& now) {
                if (now.isValid()) {
                    model_.setCurrentRow(now.row());
                    showSelected();
                }
            });
    connect(SelectButton, &QPushButton::clicked, this, [this] {
        // As in the lookup, the model takes the choice first; pickSupplierFromList reads sSuppCode
        // once the dialog is accepted.
        model_.SelectClick();
        accept();
    });
    connect(CancelButton, &QPushButton::clicked, this, &QDialog::reject);
}

void TSupplierListForm::showRows()
{
    gridModel->reset();
    showGridRow(DBGrid1, model_.currentRow());
}

void TSupplierListForm::showSelected()
{
    SelectedLabel->setText(QStringLiteral("Selected Code : ") + model_.selectedCode());
}

// iCoyCode must be set before the dialog is shown, as the model starts here. The label is filled
// by hand because no search or button handler has run yet.
void TSupplierListForm::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    model_.FormActivate();
    showSelected();
}

// ---- TAddEditSuppForm ------------------------------------------------------

TAddEditSuppForm::TAddEditSuppForm(const QString& dataFolder, QWidget* parent)
    : QDialog(parent), model_(dataFolder)
{
    setObjectName(QStringLiteral("AddEditSuppForm"));
    resize(820, 600);
    auto* outer = new QVBoxLayout(this);
    auto* grid = new QGridLayout;
    // The boxes of the record name their column and are fitted to it; the two search boxes further
    // down use the overload without a column.
    CodeEdit = supplierEdit(this, "CodeEdit", "SUPPCODE");
    CodeEdit->setToolTip(SupplierText::CodeHint);
    BankEdit = supplierEdit(this, "BankEdit", "BANKACCT");
    FirstNameEdit = supplierEdit(this, "FirstNameEdit", "CONFNAME");
    InitialEdit = supplierEdit(this, "InitialEdit", "CONINITIAL");
    LastNameEdit = supplierEdit(this, "LastNameEdit", "CONLNAME");
    BusNameEdit = supplierEdit(this, "BusNameEdit", "BUSNAME");
    GstBox = new QCheckBox(QStringLiteral("Registered for sales tax"), this);
    GstBox->setObjectName(QStringLiteral("GstBox"));
    PhoneEdit = supplierEdit(this, "PhoneEdit", "PHONENO");
    MobileEdit = supplierEdit(this, "MobileEdit", "MOBNO");
    FaxEdit = supplierEdit(this, "FaxEdit", "FAXNO");
    EmailEdit = supplierEdit(this, "EmailEdit", "EMAIL");
    PhyEdit1 = supplierEdit(this, "PhyEdit1", "PHY_ADDR1");
    PhyEdit2 = supplierEdit(this, "PhyEdit2", "PHY_ADDR2");
    PhyEdit3 = supplierEdit(this, "PhyEdit3", "PHY_ADDR3");
    PostEdit1 = supplierEdit(this, "PostEdit1", "POST_ADDR1");
    PostEdit2 = supplierEdit(this, "PostEdit2", "POST_ADDR2");
    PostEdit3 = supplierEdit(this, "PostEdit3", "POST_ADDR3");
    PostCodeEdit = supplierEdit(this, "PostCodeEdit", "POSTCODE");
    NotesEdit = new QPlainTextEdit(this);
    NotesEdit->setObjectName(QStringLiteral("NotesEdit"));
    data::forms::fitToColumn(NotesEdit, kSupplierTable, QStringLiteral("DESCR"));
    supplierRow(grid, 0, 0, QStringLiteral("Supplier Code :"), CodeEdit, this);
    supplierRow(grid, 0, 2, QStringLiteral("Bank Account :"), BankEdit, this);
    auto* contact = new QHBoxLayout;
    // One caption over three boxes: each box says which part of the name.
    for (auto [e, part] : {std::pair{FirstNameEdit, "Contact first name"}, std::pair{InitialEdit, "Contact initial"},
                           std::pair{LastNameEdit, "Contact last name"}}) {
        e->setAccessibleName(QLatin1String(part));
        contact->addWidget(e);
    }
    grid->addWidget(new QLabel(QStringLiteral("Contact Name :"), this), 1, 0);
    grid->addLayout(contact, 1, 1, 1, 3);
    supplierRow(grid, 2, 0, QStringLiteral("Company Name :"), BusNameEdit, this);
    grid->addWidget(GstBox, 2, 3);
    supplierRow(grid, 3, 0, QStringLiteral("Phone :"), PhoneEdit, this);
    supplierRow(grid, 3, 2, QStringLiteral("Mobile :"), MobileEdit, this);
    supplierRow(grid, 4, 0, QStringLiteral("Fax :"), FaxEdit, this);
    supplierRow(grid, 4, 2, QStringLiteral("E-Mail :"), EmailEdit, this);
    supplierRow(grid, 5, 0, QStringLiteral("Physical Address :"), PhyEdit1, this);
    supplierRow(grid, 5, 2, QStringLiteral("Postal Address :"), PostEdit1, this);
    // The second and third address lines go straight into the field columns, 1 and 3, under the
    // first line that carries the caption.
    grid->addWidget(PhyEdit2, 6, 1);
    grid->addWidget(PostEdit2, 6, 3);
    grid->addWidget(PhyEdit3, 7, 1);
    grid->addWidget(PostEdit3, 7, 3);
    supplierRow(grid, 8, 2, QStringLiteral("Postal Code :"), PostCodeEdit, this);
    supplierRow(grid, 9, 0, QStringLiteral("Notes :"), NotesEdit, this);
    outer->addLayout(grid);

    auto* buttons = new QHBoxLayout;
    ExitButton = button(this, "ExitButton", QStringLiteral("Exit"));
    AddButton = button(this, "AddButton", QStringLiteral("Add F2"));
    EditButton = button(this, "EditButton", QStringLiteral("Edit F3"));
    SaveButton = button(this, "SaveButton", QStringLiteral("Save F4"));
    CancelButton = button(this, "CancelButton", QStringLiteral("Cancel F5"));
    DeleteButton = button(this, "DeleteButton", QStringLiteral("Delete F6"));
    for (QPushButton* b : {AddButton, EditButton, SaveButton, CancelButton, DeleteButton, ExitButton}) {
        b->setAutoDefault(false);
        buttons->addWidget(b);
    }
    outer->addLayout(buttons);
    // The navigator's layout is wrapped in a widget of its own so that push can enable or disable
    // the whole strip with one call. SearchBox serves the same end for the search row.
    Navigator = new QWidget(this);
    Navigator->setLayout(navigator(Navigator, QStringLiteral("Nav"), [this](NavMove m) {
        run([this, m] { model_.move(m); });
    }));
    outer->addWidget(Navigator);
    auto* search = new QGroupBox(QStringLiteral("  Search  "), this);
    SearchBox = search;
    auto* searchRow = new QHBoxLayout(search);
    SearchCodeEdit = supplierEdit(search, "SearchCodeEdit");
    SearchNameEdit = supplierEdit(search, "SearchNameEdit");
    // The record's boxes carry the same captions: the search boxes say so.
    SearchCodeEdit->setAccessibleName(QStringLiteral("Search by supplier code"));
    SearchNameEdit->setAccessibleName(QStringLiteral("Search by company name"));
    searchRow->addWidget(new QLabel(QStringLiteral("Supplier Code :"), search));
    searchRow->addWidget(SearchCodeEdit);
    searchRow->addWidget(new QLabel(QStringLiteral("Company name "), search));
    searchRow->addWidget(SearchNameEdit, 1);
    outer->addWidget(search);
    platform::touch::highlightFocusedEdits(*this);
    platform::WindowPlacement::keep(*this, QStringLiteral("AddEditSuppForm"));

    // The captions name F2 to F6, but only the buttons act.
    connect(AddButton, &QPushButton::clicked, this, [this] {
        run([this] { model_.AddClick(); });
        // Focus is set after run, because a disabled box can't take it and push is what enables
        // CodeEdit for the new record.
        CodeEdit->setFocus();
    });
    connect(EditButton, &QPushButton::clicked, this, [this] { run([this] { model_.EditClick(); }); });
    connect(SaveButton, &QPushButton::clicked, this, [this] { run([this] { model_.SaveClick(); }); });
    connect(CancelButton, &QPushButton::clicked, this, [this] { run([this] { model_.CancelClick(); }); });
    connect(DeleteButton, &QPushButton::clicked, this, [this] { run([this] { model_.DeleteClick(); }); });
    connect(ExitButton, &QPushButton::clicked, this, &QDialog::close);
    // textEdited is sent for the user's typing but not for setText, so push can refill CodeEdit
    // without the model hearing of a changed code. The search boxes can use textChanged because
    // push doesn't write to them.
    connect(CodeEdit, &QLineEdit::textEdited, this,
            [this](const QString& t) { run([this, t] { model_.codeChanged(t); }); });
    connect(SearchCodeEdit, &QLineEdit::textChanged, this,
            [this](const QString& t) { run([this, t] { model_.searchByCode(t); }); });
    connect(SearchNameEdit, &QLineEdit::textChanged, this,
            [this](const QString& t) { run([this, t] { model_.searchByName(t); }); });
}

// The boxes that are enabled together by boxesEnabled(). CodeEdit is left out because push gives
// it a rule of its own, codeEnabled(). A new field of the record has to be added here, in pull and
// in push.
std::vector<QWidget*> TAddEditSuppForm::boxes() const
{
    return {BankEdit, FirstNameEdit, InitialEdit, LastNameEdit, BusNameEdit, GstBox, PhoneEdit, MobileEdit,
            FaxEdit,  EmailEdit,     PhyEdit1,    PhyEdit2,     PhyEdit3,    PostEdit1, PostEdit2, PostEdit3,
            PostCodeEdit, NotesEdit};
}

// Copies the whole record, the code included, whatever the mode and whether or not a box is
// enabled. Text goes over as typed, without trimming or checking.
void TAddEditSuppForm::pull()
{
    SupplierValues& v = model_.boxes;
    v.code = CodeEdit->text();
    v.bankAcct = BankEdit->text();
    v.conFName = FirstNameEdit->text();
    v.conInitial = InitialEdit->text();
    v.conLName = LastNameEdit->text();
    v.busName = BusNameEdit->text();
    v.gstReg = GstBox->isChecked();
    v.phoneNo = PhoneEdit->text();
    v.mobNo = MobileEdit->text();
    v.faxNo = FaxEdit->text();
    v.email = EmailEdit->text();
    v.phyAddr1 = PhyEdit1->text();
    v.phyAddr2 = PhyEdit2->text();
    v.phyAddr3 = PhyEdit3->text();
    v.postAddr1 = PostEdit1->text();
    v.postAddr2 = PostEdit2->text();
    v.postAddr3 = PostEdit3->text();
    v.postCode = PostCodeEdit->text();
    v.descr = NotesEdit->toPlainText();
}

void TAddEditSuppForm::push()
{
    // While this is set run returns at once, so a signal raised by the changes below can't pull
    // half-filled boxes back into the model.
    pushing_ = true;
    setWindowTitle(model_.caption());
    const SupplierValues& v = model_.boxes;
    // The pairs point into model_.boxes and are used up within this call, so no text is copied to
    // build the table.
    const std::pair<QLineEdit*, const QString*> texts[] = {
        {CodeEdit, &v.code},       {BankEdit, &v.bankAcct},  {FirstNameEdit, &v.conFName},
        {InitialEdit, &v.conInitial}, {LastNameEdit, &v.conLName}, {BusNameEdit, &v.busName},
        {PhoneEdit, &v.phoneNo},   {MobileEdit, &v.mobNo},   {FaxEdit, &v.faxNo},
        {EmailEdit, &v.email},     {PhyEdit1, &v.phyAddr1},  {PhyEdit2, &v.phyAddr2},
        {PhyEdit3, &v.phyAddr3},   {PostEdit1, &v.postAddr1}, {PostEdit2, &v.postAddr2},
        {PostEdit3, &v.postAddr3}, {PostCodeEdit, &v.postCode},
    };
    // Text that already matches is not set again, because setText moves the cursor to the end and
    // clears the undo history. Since codeChanged runs on each keystroke, typing in the middle of a
    // code would otherwise throw the cursor to the end. The notes are compared for the same
    // reason.
    for (const auto& [edit, text] : texts)
        if (edit->text() != *text)
            edit->setText(*text);
    GstBox->setChecked(v.gstReg);
    if (NotesEdit->toPlainText() != v.descr)
        NotesEdit->setPlainText(v.descr);
    for (QWidget* w : boxes())
        w->setEnabled(model_.boxesEnabled());
    CodeEdit->setEnabled(model_.codeEnabled());
    // These lead away from the record on show or start another action on it, so they share one
    // switch. Disabling Navigator and SearchBox disables the widgets inside them too.
    for (QWidget* w : std::initializer_list<QWidget*>{AddButton, EditButton, DeleteButton, Navigator, SearchBox})
        w->setEnabled(model_.browseControlsEnabled());
    SaveButton->setEnabled(model_.saveEnabled());
    CancelButton->setEnabled(model_.cancelEnabled());
    pushing_ = false;
}

void TAddEditSuppForm::run(const std::function<void()>& command)
{
    if (pushing_)
        return;
    // The pull has to come first: push writes the model's values over the boxes, so anything typed
    // since the last command would be lost without it. Commands therefore find the current entry
    // in model_.boxes and may change it freely, as the push afterwards shows the outcome.
    pull();
    command();
    push();
}

void TAddEditSuppForm::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // A window can get further show events, for instance when it is restored after being
    // minimised. Starting the model again then would disturb an entry in progress.
    if (shown_)
        return;
    shown_ = true;
    model_.FormActivate();
    // Only push is called, not run, because the boxes are still empty and a pull would copy that
    // emptiness into the model.
    push();
}

// Covers the Exit button, which calls close(), and the window's own close box. Ignoring the event
// keeps the dialog open.
void TAddEditSuppForm::closeEvent(QCloseEvent* event)
{
    if (!model_.canClose()) {
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

// Escape calls reject() without a close event, so the same question is asked here. When the model
// says no, nothing happens and the modal run goes on.
void TAddEditSuppForm::reject()
{
    if (model_.canClose())
        QDialog::reject();
}

// Answers nullopt when the dialog is closed without a choice. With selectEnabled false the Select
// button, to which the form ties its accept(), is disabled and the lookup serves for viewing and
// for opening supplier maintenance.
std::optional<QString> pickSupplier(const QString& dataFolder, int iCoyNo, QWidget* owner, bool selectEnabled)
{
    TSupplierViewForm form(dataFolder, owner);
    form.model().iCoyNo = iCoyNo;
    form.BitBtn3->setEnabled(selectEnabled);
    form.setWindowTitle(QStringLiteral("View/select Suppliers for : ")
                        + shell::CompanyControl(dataFolder).businessName(iCoyNo));
    if (platform::dialogs().runModal(form) != QDialog::Accepted)
        return std::nullopt;
    return form.model().sSelCode;
}

std::optional<QString> pickSupplierFromList(const QString& dataFolder, int iCoyCode, QWidget* owner)
{
    TSupplierListForm form(dataFolder, owner);
    // Set before runModal, which shows the dialog and so starts the model for this company.
    form.model().iCoyCode = iCoyCode;
    if (platform::dialogs().runModal(form) != QDialog::Accepted)
        return std::nullopt;
    return form.model().sSuppCode;
}

bool runSupplierMaintenance(const QString& dataFolder, int iCoyCode, QWidget* owner, const QString& sSuppCoy)
{
    TAddEditSuppForm form(dataFolder, owner);
    form.model().iCoyCode = iCoyCode;
    form.model().sSuppCoy = sSuppCoy;
    // This title stands until the first push, which sets the model's own caption in its place.
    form.setWindowTitle(SupplierText::CaptionPrefix + shell::CompanyControl(dataFolder).businessName(iCoyCode));
    // The dialog's result is not used: Exit closes it as a rejection even after records were
    // saved, so bUpDated is what tells the caller whether to read its list again.
    platform::dialogs().runModal(form);
    return form.model().bUpDated;
}

} // namespace brindle::stock::forms
