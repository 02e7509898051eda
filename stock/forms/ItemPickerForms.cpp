/*
 * Lets the user find a stock item in a grid and hands its codes back to the caller. The model
 * holds the list, the searches and the current row; the widgets forward input to it, and it calls
 * onListChanged when the grid must be redrawn. The constructor builds and connects everything, but
 * the list opens at the first show, so the company and supplier codes have to be set between those
 * two points. pickItem follows that order and reads the result once the modal run ends.
 */
#include "stock/forms/ItemPickerForms.h"

#include "data/Table.h"
#include "platform/Dialogs.h"
#include "platform/TouchLook.h"
#include "platform/WindowPlacement.h"
#include "shell/forms/FormParts.h"
#include "stock/ItemListReport.h"
#include "stock/StockHub.h"
#include "stock/forms/ItemImageForm.h"
#include "stock/forms/StockFormParts.h"
#include "stock/forms/StockLineLookupForms.h"

#include <QCheckBox>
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

constexpr int kPickerWidth = 1000;
constexpr int kPickerHeight = 650;

QLineEdit* pickerEdit(QWidget* parent, const char* name)
{
    auto* e = new QLineEdit(parent);
    e->setObjectName(QLatin1String(name));
    return e;
}

// The minimums of the stock code, bar code and description columns.
std::vector<int> pickerMinimums(const PickerDifferences& d)
{
    // One entry per grid column, in the same order, so index c here is column c of the grid. A 0
    // means no minimum: the constructor then starts the column at 80 pixels, while fitColumns
    // passes the 0 on.
    std::vector<int> out;
    for (const auto& [column, title] : d.columns)
        out.push_back(column == ItemColumn::StockCode || column == ItemColumn::BarCode ? 100
                      : column == ItemColumn::Description                             ? 220
                                                                                      : 0);
    return out;
}

} // namespace

ItemPickerForm::ItemPickerForm(const QString& dataFolder, PickerKind kind, QWidget* parent)
    : QDialog(parent), model_(dataFolder, kind)
{
    const PickerDifferences& d = model_.differences();
    setObjectName(d.placementSection);
    setWindowTitle(d.designCaption);
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    // Qt holds back the resize event of a hidden widget until just before it is shown, so
    // fitColumns does not run from here while the grid is still missing.
    resize(kPickerWidth, kPickerHeight);
    auto* outer = new QVBoxLayout(this);

    auto* ticks = new QHBoxLayout;
    CheckBox1 = new QCheckBox(QStringLiteral("Display all items"), this);
    CheckBox1->setObjectName(QStringLiteral("CheckBox1"));
    NonStockBox = new QCheckBox(QStringLiteral("Display non-stock items only"), this);
    NonStockBox->setObjectName(QStringLiteral("NonStockBox"));
    ticks->addWidget(CheckBox1);
    ticks->addWidget(NonStockBox);
    ticks->addStretch();
    outer->addLayout(ticks);
    CheckBox1->setVisible(d.stockLines);

    auto* lineBox = new QGroupBox(QStringLiteral("  Active Line  "), this);
    LineBox = lineBox;
    auto* lineRow = new QHBoxLayout(lineBox);
    LineEdit = pickerEdit(lineBox, "LineEdit");
    LinePickButton = button(lineBox, "LinePickButton", QStringLiteral("..."));
    LinePickButton->setAutoDefault(false);
    LineLabel = new QLabel(lineBox);
    LineLabel->setObjectName(QStringLiteral("LineLabel"));
    lineRow->addWidget(new QLabel(QStringLiteral("Code :"), lineBox));
    lineRow->addWidget(LineEdit);
    lineRow->addWidget(LinePickButton);
    lineRow->addWidget(LineLabel, 1);
    lineRow->addLayout(navigator(lineBox, QStringLiteral("Line"), [this](NavMove m) {
        // The model has already moved when the new code is written to the edit. Unblocked,
        // textChanged would send that code back through setLineCode as if it had been typed.
        const QSignalBlocker quiet(LineEdit);
        model_.moveLine(m);
        LineEdit->setText(model_.lineCode());
        LineLabel->setText(model_.lineLabel());
    }));
    outer->addWidget(lineBox);

    auto* searches = new QGridLayout;
    CodeEdit = pickerEdit(this, "CodeEdit");
    GroupEdit = pickerEdit(this, "GroupEdit");
    DescEdit = pickerEdit(this, "DescEdit");
    AltEdit = pickerEdit(this, "AltEdit");
    const std::pair<QString, QLineEdit*> boxes[] = {
        {QStringLiteral("Search code :"), CodeEdit},
        {QStringLiteral("Search Group :"), GroupEdit},
        {QStringLiteral("Search description : "), DescEdit},
        {d.altCodeLabel, AltEdit},
    };
    int at = 0;
    for (const auto& [caption, edit] : boxes) {
        // A box the picker kind lacks is hidden but still created, so its pointer and connections
        // stay valid. It takes no place in the layout, because the counter advances for shown
        // boxes alone. With all four shown, AltEdit has at = 3 and lands in row 1, caption in
        // column 2 and edit in column 3; with the code and group searches off it has at = 1 and
        // lands in row 0, same columns.
        const bool shown = (edit != CodeEdit || d.codeSearch) && (edit != GroupEdit || d.groupSearch);
        edit->setVisible(shown);
        if (!shown)
            continue;
        auto* l = new QLabel(caption, this);
        shell::formparts::nameAfterCaption(l, edit);
        searches->addWidget(l, at / 2, (at % 2) * 2);
        searches->addWidget(edit, at / 2, (at % 2) * 2 + 1);
        ++at;
    }
    outer->addLayout(searches);

    QStringList titles;
    for (const auto& [column, title] : d.columns)
        titles << title;
    // The grid asks the model for its row count, texts and colours through these callbacks, which
    // capture this; the grid model is a child of the form and does not outlive it.
    gridModel = new ListGridModel(
        titles, [this] { return model_.rowCount(); },
        [this](int row, int column, int role) -> QVariant {
            switch (role) {
            case Qt::DisplayRole:
                return model_.cell(row, column);
            case Qt::BackgroundRole:
                return model_.colours(row).background;
            case Qt::ForegroundRole:
                return model_.colours(row).text;
            case Qt::TextAlignmentRole: {
                // Grid columns are positions in the differences table, so the index has to be
                // translated before the column's kind can be tested.
                const ItemColumn c = model_.differences().columns[size_t(column)].first;
                return int((c == ItemColumn::Price || c == ItemColumn::InStock ? Qt::AlignRight : Qt::AlignLeft)
                           | Qt::AlignVCenter);
            }
            default:
                return {};
            }
        },
        this);
    gridModel->setPaging([this] { return model_.canFetchMore(); }, [this] { return model_.fetchMore(); });
    DBGrid1 = listGrid(this, "DBGrid1", gridModel);
    // Starting widths: the minimum where there is one, otherwise 80. The description column starts
    // at 220, for example, and a price column at 80.
    for (int c = 0; c < int(d.columns.size()); ++c)
        DBGrid1->setColumnWidth(c, pickerMinimums(d)[size_t(c)] ? pickerMinimums(d)[size_t(c)] : 80);
    outer->addWidget(DBGrid1, 1);

    auto* buttons = new QHBoxLayout;
    SelectButton = button(this, "SelectButton", QStringLiteral("Select"));
    ImageButton = button(this, "ImageButton", QStringLiteral("Image"));
    ImageButton->setToolTip(QStringLiteral("View/link image to selected item"));
    PrintButton = button(this, "PrintButton", QStringLiteral("Print list"));
    ExitButton = button(this, "ExitButton", QStringLiteral("Exit"));
    buttons->addWidget(new QLabel(QStringLiteral("Discontinued item"), this));
    buttons->addWidget(new QLabel(QStringLiteral("Reorder item"), this));
    buttons->addStretch();
    for (QPushButton* b : {PrintButton, ImageButton, SelectButton, ExitButton}) {
        // Buttons in a QDialog are auto-default, so without this Enter in a search box could press
        // one of them.
        b->setAutoDefault(false);
        buttons->addWidget(b);
    }
    outer->addLayout(buttons);
    platform::touch::highlightFocusedEdits(*this);
    platform::WindowPlacement::keep(*this, d.placementSection);

    // Set before the first show, so that a list change reported while the model opens already
    // finds its handler.
    model_.onListChanged = [this] { showList(); };
    // The clicked signal comes from the user's action and not from setChecked, so setting the tick
    // in showEvent does not reach setDisplayAll.
    connect(CheckBox1, &QCheckBox::clicked, this, [this](bool ticked) {
        model_.setDisplayAll(ticked);
        LineBox->setVisible(model_.lineBoxVisible());
    });
    connect(NonStockBox, &QCheckBox::clicked, this, [this](bool ticked) { model_.setNonStockOnly(ticked); });
    connect(LineEdit, &QLineEdit::textChanged, this, [this](const QString& t) {
        model_.setLineCode(t);
        LineLabel->setText(model_.lineLabel());
    });
    connect(LinePickButton, &QPushButton::clicked, this, [this] {
        // The edit's signals are left on here: setText fires textChanged, whose handler gives the
        // code to the model and refreshes the label. No choice leaves the line as it was.
        if (const std::optional<QString> code = pickStockLine(model_.dataFolder(), model_.iCoyCode, this))
            LineEdit->setText(*code);
    });
    connect(CodeEdit, &QLineEdit::textChanged, this, [this](const QString& t) { model_.searchCode(t); });
    connect(GroupEdit, &QLineEdit::textChanged, this, [this](const QString& t) { model_.searchGroup(t); });
    connect(DescEdit, &QLineEdit::textChanged, this, [this](const QString& t) { model_.searchDescription(t); });
    connect(AltEdit, &QLineEdit::textChanged, this, [this](const QString& t) { model_.searchAltCode(t); });
    connect(DBGrid1->horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int column) {
        model_.titleClick(column);
        gridModel->setBoldTitle(model_.boldTitle());
    });
    // This is tied to the selection model the view has now; calling setModel on the view later
    // would replace it and drop the connection.
    connect(DBGrid1->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& now) {
                // The current index can become invalid, with row -1, which must not reach the
                // model as a row.
                if (now.isValid()) {
                    model_.setCurrentRow(now.row());
                    ImageButton->setVisible(model_.imageVisible());
                }
            });
    connect(SelectButton, &QPushButton::clicked, this, &ItemPickerForm::SelectButtonClick);
    connect(ImageButton, &QPushButton::clicked, this, &ItemPickerForm::ImageButtonClick);
    connect(PrintButton, &QPushButton::clicked, this, &ItemPickerForm::PrintButtonClick);
    connect(ExitButton, &QPushButton::clicked, this, &QDialog::reject);
}

// Resetting the grid loses the view's current row, so it is set again from the model, which also
// settles whether the image button shows.
void ItemPickerForm::showList()
{
    gridModel->reset();
    showCurrent();
}

void ItemPickerForm::showCurrent()
{
    showGridRow(DBGrid1, model_.currentRow());
    ImageButton->setVisible(model_.imageVisible());
}

void ItemPickerForm::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // The opening runs once; later show events must not reopen the list or undo the user's
    // searches.
    if (shown_)
        return;
    shown_ = true;
    paintBackground(this, kWheat);
    // The caption, tick, line code and label below are all read from the model, so it has to be
    // opened first.
    model_.FormShow();
    setWindowTitle(model_.caption());
    CheckBox1->setChecked(model_.displayAll());
    {
        // The opening puts the first line's code into the edit itself.
        const QSignalBlocker quiet(LineEdit);
        LineEdit->setText(model_.lineCode());
    }
    LineLabel->setText(model_.lineLabel());
    LineBox->setVisible(model_.lineBoxVisible());
    // Columns count from 0, so -1 matches none and no title starts out bold.
    gridModel->setBoldTitle(-1);
    fitColumns();
}

void ItemPickerForm::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    fitColumns();
}

// Starts from the widths now on screen, so columns the user has dragged are the basis for the new
// fit. The widths and the minimums must have the same length and order; both follow the
// differences table.
void ItemPickerForm::fitColumns()
{
    std::vector<int> widths;
    for (int c = 0; c < gridModel->columnCount(); ++c)
        widths.push_back(DBGrid1->columnWidth(c));
    widths = fittedColumnWidths(widths, pickerMinimums(model_.differences()), DBGrid1->viewport()->width());
    for (int c = 0; c < gridModel->columnCount(); ++c)
        DBGrid1->setColumnWidth(c, widths[size_t(c)]);
}

void ItemPickerForm::SelectButtonClick()
{
    // A refused selection leaves the dialog open.
    if (model_.SelectClick())
        accept();
}

void ItemPickerForm::ImageButtonClick()
{
    // The method is public and can be called without the button, so the condition for showing the
    // button is tested again.
    if (!model_.imageVisible())
        return;
    showItemImage(model_.imageRequest(), this);
}

// An empty list prints nothing and gives no message. Otherwise the rows not yet paged in are
// fetched first, since printing takes the records the model holds; the grid is then told to fetch
// as well, because the model was filled without it.
void ItemPickerForm::PrintButtonClick()
{
    if (model_.rowCount() == 0)
        return;
    model_.fetchAll();   // the list prints whole
    gridModel->fetchMore({});
    QString error;
    if (!printItemList(model_.dataFolder(), model_.records().records(), &error))
        platform::dialogs().error(QStringLiteral("The list could not be printed: ") + error);
}

TListDisCodesForm::TListDisCodesForm(const QString& dataFolder, QWidget* parent)
    : ItemPickerForm(dataFolder, PickerKind::ByLine, parent)
{
}

TListMatCodesForm::TListMatCodesForm(const QString& dataFolder, QWidget* parent)
    : ItemPickerForm(dataFolder, PickerKind::Plain, parent)
{
}

PickerKind hubPickerKind(const QString& dataFolder)
{
    // A missing table counts as having no lines and is answered before open is tried on it.
    if (!data::tableExists(dataFolder, kStockLineTable))
        return PickerKind::Plain;
    data::Table lines;
    lines.open(dataFolder, kStockLineTable);
    lines.first();
    // Being at the end straight after first() means there is no row.
    return lines.eof() ? PickerKind::Plain : PickerKind::ByLine;
}

PickedItem pickItem(const QString& dataFolder, int iCoyCode, QWidget* owner, bool selectEnabled,
                    const QString& sSuppCode)
{
    std::unique_ptr<ItemPickerForm> form;
    if (hubPickerKind(dataFolder) == PickerKind::Plain)
        form = std::make_unique<TListMatCodesForm>(dataFolder, owner);
    else
        form = std::make_unique<TListDisCodesForm>(dataFolder, owner);
    // These must be set before runModal, because the first show opens the model.
    form->model().iCoyCode = iCoyCode;
    form->model().sSuppCode = sSuppCode;
    form->SelectButton->setEnabled(selectEnabled);
    platform::dialogs().runModal(*form);
    const ItemPicker& m = form->model();
    // The codes are copied into the result while the form still exists; m refers into the form,
    // which is destroyed on return. Whatever way the dialog was closed, bSelected tells whether
    // the codes count.
    return {m.bSelected, m.CodeHolder, m.sAltCodeHolder};
}

} // namespace brindle::stock::forms
