/*
 * Shows a company's stock items in a grid and returns the code of the one the user selects. Each
 * show names the company in the caption, makes a new StockPicker and calls the form's FormShow(),
 * so iCoyCode must be set beforehand. Every listing or search then goes through list(), which
 * empties the grid, runs the query and lets showMore() copy the rows to rows_ and the grid;
 * scrolling to the end fetches further rows into the same two places. Select passes the current
 * row to chooseItem() and closes the form once that gives a code. The two forms differ in their
 * columns, searches and orders, and a data error is shown in a dialog while the form stays open.
 */
#include "pos/forms/StockPickerForms.h"

#include "data/DataError.h"
#include "platform/Dialogs.h"
#include "platform/Paths.h"
#include "platform/TouchLook.h"
#include "platform/WindowPlacement.h"
#include "pos/Money.h"
#include "pos/forms/DocketGrid.h"
#include "pos/forms/FormParts.h"
#include "pos/seams/StockScreens.h"
#include "shell/CompanyControl.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGuiApplication>
#include <QScreen>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTableWidget>
#include <QVBoxLayout>

namespace brindle::pos {

namespace {

QString number(double v) { return Money::text(v); }

// Colours the cells that exist in row r; item() gives nullptr for a cell that was never set, so
// the row's items must be in place before this is called.
void paintRow(QTableWidget* grid, int r, StockRowLook look)
{
    const stock::RowColours colours = stock::itemLookColours(look);
    for (int c = 0; c < grid->columnCount(); ++c) {
        if (QTableWidgetItem* item = grid->item(r, c)) {
            item->setBackground(colours.background);
            item->setForeground(colours.text);
        }
    }
}

} // namespace

// ---- StockPickerBase ------------------------------------------------------

StockPickerBase::StockPickerBase(StockScreens& stock, const QString& section, const QStringList& titles,
                                 QWidget* parent)
    : QDialog(parent), stock_(stock)
{
    // The base makes these widgets but gives them no layout; each derived constructor places them
    // in its own.
    DBGrid1 = new QTableWidget(0, int(titles.size()), this);
    DBGrid1->setAccessibleName(QStringLiteral("Stock list"));
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->setHorizontalHeaderLabels(titles);
    DBGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
    DBGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGrid1->setStyleSheet(QStringLiteral("QTableWidget::item:selected { background-color: blue; color: white; }"));
    SelectButton = forms::touchButton(this, "SelectButton", QStringLiteral("Select"), Qt::green);
    ImageButton = forms::touchButton(this, "ImageButton", QStringLiteral("View image"));
    BitBtn1 = forms::touchButton(this, "BitBtn1", QStringLiteral("New item"));
    platform::touch::highlightFocusedEdits(*this);
    platform::WindowPlacement::keep(*this, section);
    connect(SelectButton, &QPushButton::clicked, this, &StockPickerBase::SelectButtonClick);
    connect(BitBtn1, &QPushButton::clicked, this, &StockPickerBase::BitBtn1Click);
    // Scrolled to the end: the listing's next page.
    connect(DBGrid1->verticalScrollBar(), &QScrollBar::valueChanged, this, [this](int value) {
        // Only the very end of the scroll range counts. Once more rows are added the maximum
        // grows, so the bar is no longer at the end and the next page waits for another scroll.
        if (!listed_ || value < DBGrid1->verticalScrollBar()->maximum() || !listed_->canFetchMore())
            return;
        try {
            listed_->fetchMore();
        } catch (const data::DataError& e) {
            // Dropped before the dialog opens, so scrolling cannot retry the failed listing; the
            // rows already shown stay, and the next list() starts afresh.
            listed_ = nullptr;
            platform::dialogs().error(QString::fromStdString(e.what()));
            return;
        }
        showMore();
    });
}

void StockPickerBase::setVisible(bool visible)
{
    // Done before the base call so that the window appears with its caption, and only on a change
    // from hidden to shown. A company that is not found leaves the name blank.
    if (visible && !isVisible()) {
        const std::optional<shell::CompanyRecord> coy =
            shell::CompanyControl(platform::paths().dataDir()).company(iCoyCode);
        setWindowTitle(QStringLiteral("Stock list for:  ") + (coy ? coy->busName : QString()));
    }
    QDialog::setVisible(visible);
}

void StockPickerBase::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    platform::touch::paintDimGrey(*this);
    // The previous result is wiped on each show, so a form that is reused cannot hand back the
    // last code.
    CodeHolder.clear();
    bSelected = false;
    const QString folder = platform::paths().dataDir();
    // The picker must exist before FormShow(), which lists through it. It is made anew because
    // iCoyCode may have changed since the last show.
    picker_ = std::make_unique<StockPicker>(folder, iCoyCode);
    FormShow();
}

// Runs the callback at once and does not store it, which is why callers can capture local
// variables by reference.
void StockPickerBase::list(const std::function<stock::ItemPages&()>& rows)
{
    // Everything from the old listing goes before the new one runs. If the query throws, listed_
    // stays nullptr, showMore() does nothing and the grid is left empty rather than showing old
    // rows under a new search.
    listed_ = nullptr;
    rows_.clear();
    DBGrid1->setRowCount(0);
    try {
        // listed_ only points at the pages the picker returned by reference; this class does not
        // own them. Before the first show there is no picker, and nothing is listed.
        listed_ = picker_ ? &rows() : nullptr;
    } catch (const data::DataError& e) {
        platform::dialogs().error(QString::fromStdString(e.what()));
    }
    showMore();
    // Makes the first row current as well as selected, so Select and View image work without a
    // click in the grid.
    if (!rows_.empty())
        DBGrid1->selectRow(0);
}

// Appends only what is new: with 50 rows shown and 100 listed, from is 50 and rows 50 to 99 are
// added. Grid row r must stay rows_[r], because currentRow() relies on it, so the grid must not
// sort or reorder its own rows.
void StockPickerBase::showMore()
{
    if (!listed_)
        return;
    try {
        const int from = int(rows_.size());
        for (int r = from; r < listed_->count(); ++r)
            rows_.push_back(listed_->row(r));
        DBGrid1->setRowCount(int(rows_.size()));
        for (int r = from; r < int(rows_.size()); ++r) {
            const QStringList texts = cells(rows_[size_t(r)]);
            for (int c = 0; c < int(texts.size()); ++c)
                DBGrid1->setItem(r, c, new QTableWidgetItem(texts[c]));
            paintRow(DBGrid1, r, stock::itemLook(rows_[size_t(r)]));
        }
    } catch (const data::DataError& e) {
        listed_ = nullptr;
        platform::dialogs().error(QString::fromStdString(e.what()));
    }
}

// The pointer leads into rows_, so it holds only until the next list() or showMore() changes that
// vector. The upper bound covers moments when the grid and rows_ differ in length.
const StockItemRow* StockPickerBase::currentRow() const
{
    const int r = DBGrid1->currentRow();
    return r >= 0 && r < int(rows_.size()) ? &rows_[size_t(r)] : nullptr;
}

ItemImageRequest StockPickerBase::imageRequest(const StockItemRow& row) const
{
    ItemImageRequest r;
    r.caption = QStringLiteral("Picture of stock item:  ") + row.matCode;
    // Joins item and company into one key: code "AB12" in company 3 gives "AB12-3".
    r.sMatCodeCoy = row.matCode + QLatin1Char('-') + QString::number(iCoyCode);
    return r;
}

void StockPickerBase::SelectButtonClick()
{
    const StockItemRow* row = currentRow();
    if (!row)
        return;
    bSelected = true;
    // Without a code from chooseItem() the list stays open, so another item can be picked.
    if (const std::optional<QString> code = chooseItem(*row)) {
        CodeHolder = *code;
        accept();
    }
}

void StockPickerBase::BitBtn1Click()
{
    StockHubRequest r;
    r.iCoyCode = iCoyCode;
    r.iAccessLevel = iAccessLevel;
    r.bfrmCash = true;
    // sStockCode is left unset here, as no existing item is meant. The list is read again only
    // when the call reports true, and each form decides in which order.
    if (openStockHubFor(stock_, r))
        afterNewItems();
}

// ---- TPOSStockListForm ----------------------------------------------------

TPOSStockListForm::TPOSStockListForm(StockScreens& stock, QWidget* parent)
    : StockPickerBase(stock, QStringLiteral("POSStockListForm"),
                      {QStringLiteral("Stock Code"), QStringLiteral("Description"), QStringLiteral("Price "),
                       QStringLiteral("Items in stock"), QStringLiteral("Alt. search code")},
                      parent)
{
    setObjectName(QStringLiteral("POSStockListForm"));
    DBGrid1->setColumnWidth(0, 100);
    DBGrid1->setColumnWidth(1, 410);
    DBGrid1->setColumnWidth(4, 250);
    auto* outer = new QVBoxLayout(this);
    auto* group = new QGroupBox(QStringLiteral(" Set order  "), this);
    auto* radios = new QHBoxLayout(group);
    ByCode = new QRadioButton(QStringLiteral("By stock code"), group);
    ByDescription = new QRadioButton(QStringLiteral("By description"), group);
    ByAltSearch = new QRadioButton(QStringLiteral("Alt. search code"), group);
    for (QRadioButton* b : {ByCode, ByDescription, ByAltSearch}) {
        radios->addWidget(b);
        // clicked is sent for a user's click but not for setChecked(), so code that sets a button
        // must start the listing itself, as FormShow() does.
        connect(b, &QRadioButton::clicked, this, &TPOSStockListForm::RadioGroup1Click);
    }
    ByCode->setChecked(true);
    Edit1 = forms::editField(this, "Edit1");
    auto* top = new QHBoxLayout;
    top->addWidget(group);
    top->addWidget(new QLabel(QStringLiteral("Search description : "), this));
    top->addWidget(Edit1);
    outer->addLayout(top);
    outer->addWidget(DBGrid1, 1);
    auto* buttons = new QHBoxLayout;
    ExitButton = forms::touchButton(this, "ExitButton", QStringLiteral("Exit"));
    buttons->addWidget(new QLabel(QStringLiteral("Discontinued item"), this));
    buttons->addWidget(new QLabel(QStringLiteral("Reorder stock"), this));
    buttons->addStretch();
    for (QPushButton* b : {ImageButton, BitBtn1, SelectButton, ExitButton})
        buttons->addWidget(b);
    outer->addLayout(buttons);
    connect(Edit1, &QLineEdit::textChanged, this, &TPOSStockListForm::Edit1Change);
    connect(ImageButton, &QPushButton::clicked, this, &TPOSStockListForm::ImageButtonClick);
    connect(ExitButton, &QPushButton::clicked, this, &QDialog::reject);
}

void TPOSStockListForm::FormShow()
{
    ByCode->setChecked(true);
    RadioGroup1Click();
}

// Code is the fallback, so the answer is valid even if no button is checked.
StockOrder TPOSStockListForm::order() const
{
    if (ByDescription->isChecked())
        return StockOrder::Description;
    if (ByAltSearch->isChecked())
        return StockOrder::AltSearch;
    return StockOrder::Code;
}

// Must follow the order of the titles given in the constructor; the cells are placed by position
// alone.
QStringList TPOSStockListForm::cells(const StockItemRow& row) const
{
    return {row.matCode, row.matDesc, number(row.matPrice), number(row.noItems), row.srchName};
}

void TPOSStockListForm::RadioGroup1Click()
{
    list([&]() -> stock::ItemPages& { return picker_->listing(order()); });
}

void TPOSStockListForm::Edit1Change()
{
    // This runs on every keystroke. Emptying the box lists by supplier and code whatever button is
    // set, while a search keeps the chosen order. The text is not trimmed, so a single space
    // already counts as a search.
    const QString text = Edit1->text();
    if (text.isEmpty())
        list([&]() -> stock::ItemPages& { return picker_->listing(StockOrder::SupplierThenCode); });
    else
        list([&]() -> stock::ItemPages& { return picker_->searchDescription(text, order()); });
}

void TPOSStockListForm::ImageButtonClick()
{
    const StockItemRow* row = currentRow();
    if (!row)
        return;
    ItemImageRequest r = imageRequest(*row);
    // This form gives the viewer the images folder and the item key, whereas the other form passes
    // the row's own image path.
    r.sIniLoc = platform::paths().dataDir() + QStringLiteral("/images");
    stock_.showItemImage(r);
}

// ---- TPOSListCodesForm ----------------------------------------------------

TPOSListCodesForm::TPOSListCodesForm(StockScreens& stock, QWidget* parent)
    : StockPickerBase(stock, QStringLiteral("POSListCodesForm"),
                      {QStringLiteral("Stock code"), QStringLiteral("Supplier"), QStringLiteral("Line"),
                       QStringLiteral("Group"), QStringLiteral("Description"), QStringLiteral("Price "),
                       QStringLiteral("In stock"), QStringLiteral("Alt. search code")},
                      parent)
{
    setObjectName(QStringLiteral("POSListCodesForm"));
    BitBtn1->setText(QStringLiteral("New items"));
    DBGrid1->setColumnWidth(0, 100);
    DBGrid1->setColumnWidth(1, 150);
    DBGrid1->setColumnWidth(3, 85);
    DBGrid1->setColumnWidth(4, 400);
    DBGrid1->horizontalHeader()->setCursor(Qt::PointingHandCursor);
    auto* outer = new QVBoxLayout(this);

    auto* top = new QHBoxLayout;
    CheckBox1 = new QCheckBox(QStringLiteral("Display all items"), this);
    CheckBox1->setObjectName(QStringLiteral("CheckBox1"));
    top->addWidget(CheckBox1);
    auto* lineBox = new QGroupBox(QStringLiteral("  Active stock line  "), this);
    LineBox = lineBox;
    auto* lineRow = new QHBoxLayout(lineBox);
    StockEdit = forms::editField(lineBox, "StockEdit");
    LineDescLabel = new QLabel(lineBox);
    LineDescLabel->setObjectName(QStringLiteral("LineDescLabel"));
    lineRow->addWidget(StockEdit);
    lineRow->addWidget(LineDescLabel, 1);
    // The numbers are commands to stepLine(): -1 and 1 move by one line, -2 and 2 jump to the
    // first and the last.
    for (auto [name, caption, step] : {std::tuple{"LineFirst", "|<", -2}, std::tuple{"LinePrior", "<", -1},
                                       std::tuple{"LineNext", ">", 1}, std::tuple{"LineLast", ">|", 2}}) {
        QPushButton* b = forms::touchButton(lineBox, name, QLatin1String(caption));
        lineRow->addWidget(b);
        // The init-capture copies the step into the lambda; every button needs its own value after
        // the loop has moved on.
        connect(b, &QPushButton::clicked, this, [this, step = step] { stepLine(step); });
    }
    LinePickButton = forms::touchButton(lineBox, "LinePickButton", QStringLiteral("..."));
    lineRow->addWidget(LinePickButton);
    GroupGrid = new QTableWidget(0, 2, lineBox);
    GroupGrid->setObjectName(QStringLiteral("GroupGrid"));
    GroupGrid->setHorizontalHeaderLabels({QStringLiteral("Group"), QStringLiteral("Description")});
    GroupGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
    GroupGrid->setSelectionMode(QAbstractItemView::SingleSelection);
    GroupGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    GroupGrid->verticalHeader()->hide();
    GroupGrid->setMaximumHeight(90);
    lineRow->addWidget(GroupGrid, 1);
    top->addWidget(lineBox, 1);
    outer->addLayout(top);

    auto* searches = new QGridLayout;
    DescEdit = forms::editField(this, "DescEdit");
    CodeEdit = forms::editField(this, "CodeEdit");
    GroupEdit = forms::editField(this, "GroupEdit");
    DescGo = forms::touchButton(this, "DescGo", QStringLiteral("Go"));
    CodeGo = forms::touchButton(this, "CodeGo", QStringLiteral("Go"));
    forms::addRow(searches, 0, QStringLiteral("Search description : "), DescEdit);
    searches->addWidget(DescGo, 0, 2);
    forms::addRow(searches, 1, QStringLiteral("Search code :"), CodeEdit);
    searches->addWidget(CodeGo, 1, 2);
    forms::addRow(searches, 2, QStringLiteral("Search Group :"), GroupEdit);
    outer->addLayout(searches);
    outer->addWidget(DBGrid1, 1);

    auto* buttons = new QHBoxLayout;
    AdvSmoothButton2 = forms::touchButton(this, "AdvSmoothButton2", QStringLiteral("Edit item"));
    CancelButton = forms::touchButton(this, "CancelButton", QStringLiteral("Cancel"));
    buttons->addWidget(new QLabel(QStringLiteral("Discontinued item"), this));
    buttons->addWidget(new QLabel(QStringLiteral("Reorder item"), this));
    buttons->addStretch();
    for (QPushButton* b : {ImageButton, BitBtn1, AdvSmoothButton2, SelectButton, CancelButton})
        buttons->addWidget(b);
    outer->addLayout(buttons);

    connect(CheckBox1, &QCheckBox::clicked, this, &TPOSListCodesForm::CheckBox1Click);
    connect(StockEdit, &QLineEdit::textChanged, this, &TPOSListCodesForm::StockEditChange);
    connect(LinePickButton, &QPushButton::clicked, this, &TPOSListCodesForm::LinePickButtonClick);
    // Re-lists only when the user moves to another group. A move between the two columns keeps the
    // same row, an emptied grid reports row -1, and fillingGroups_ marks changes made by
    // showLineGroups().
    connect(GroupGrid, &QTableWidget::currentCellChanged, this, [this](int row, int, int previous, int) {
        if (row >= 0 && row != previous && !fillingGroups_)
            GroupGridScroll();
    });
    connect(DescGo, &QPushButton::clicked, this, &TPOSListCodesForm::DescGoClick);
    connect(CodeGo, &QPushButton::clicked, this, &TPOSListCodesForm::CodeGoClick);
    connect(GroupEdit, &QLineEdit::textChanged, this, &TPOSListCodesForm::GroupEditChange);
    // Typing here waits for Go, and only emptying the box acts at once. The group box differs: it
    // searches on each change.
    connect(DescEdit, &QLineEdit::textChanged, this, [this] {
        if (DescEdit->text().isEmpty())
            listAll();
    });
    connect(CodeEdit, &QLineEdit::textChanged, this, [this] {
        if (CodeEdit->text().isEmpty())
            listAll();
    });
    connect(DBGrid1->horizontalHeader(), &QHeaderView::sectionClicked, this, &TPOSListCodesForm::TitleClick);
    connect(AdvSmoothButton2, &QPushButton::clicked, this, &TPOSListCodesForm::AdvSmoothButton2Click);
    connect(ImageButton, &QPushButton::clicked, this, &TPOSListCodesForm::ImageButtonClick);
    connect(CancelButton, &QPushButton::clicked, this, &QDialog::reject);
    // list() fills rows_ before it selects the first row, so currentRow() already finds the new
    // item here. With no current row, or one without a picture, the button is hidden.
    connect(DBGrid1, &QTableWidget::currentCellChanged, this, [this] {
        const StockItemRow* row = currentRow();
        ImageButton->setVisible(row && !row->imageLoc.isEmpty());
    });
}

void TPOSListCodesForm::FormShow()
{
    // This list covers the whole screen each time it is shown.
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        setGeometry(screen->geometry());
    // After a failure lines_ keeps what it had, which is nothing on the first show, and the form
    // still goes on to list the items.
    try {
        lines_ = picker_->stockLines();
    } catch (const data::DataError& e) {
        platform::dialogs().error(QString::fromStdString(e.what()));
    }
    lineIndex_ = 0;
    // setChecked() does not send clicked, so CheckBox1Click() does not run; the line box is
    // therefore hidden by hand and the list started below.
    CheckBox1->setChecked(true);
    LineBox->hide();
    // A changed text runs StockEditChange(), which fills the description and the groups without
    // listing items, so listAll() below is the one listing of this show.
    StockEdit->setText(lines_.empty() ? QString() : lines_[0].code);
    listAll();
}

// The order is shared with the constructor's titles and with byColumn in TitleClick(); a column
// moved in one must be moved in all three.
QStringList TPOSListCodesForm::cells(const StockItemRow& row) const
{
    return {row.matCode, row.suppCode, row.stkLine, row.stkGroup, row.matDesc, number(row.matPrice),
            number(row.noItems), row.srchName};
}

// The stock line that listings and searches are limited to. It is empty when all items are
// displayed, and an empty line box gives the same empty scope.
QString TPOSListCodesForm::lineScope() const
{
    return CheckBox1->isChecked() ? QString() : StockEdit->text().trimmed();
}

// Adds the current sort direction and line scope to the order asked for, so callers need not pass
// them.
void TPOSListCodesForm::listBy(StockOrder order)
{
    list([&]() -> stock::ItemPages& { return picker_->listing(order, descending(), lineScope()); });
}

void TPOSListCodesForm::listAll()
{
    listBy(StockOrder::Code);
}

// Also serves the check box: a single line is listed by its groups, the full list by code.
void TPOSListCodesForm::afterNewItems()
{
    listBy(CheckBox1->isChecked() ? StockOrder::Code : StockOrder::Group);
}

void TPOSListCodesForm::CheckBox1Click()
{
    LineBox->setVisible(!CheckBox1->isChecked());
    afterNewItems();
}

void TPOSListCodesForm::StockEditChange()
{
    const QString code = StockEdit->text().trimmed();
    if (code.isEmpty()) {
        LineDescLabel->clear();
        showLineGroups({});
        return;
    }
    // Stands until an exact match is found, so it shows while a code is still being typed. The
    // comparison is case-sensitive, after trimming.
    LineDescLabel->setText(QStringLiteral("Line code not found."));
    bool found = false;
    for (size_t i = 0; i < lines_.size(); ++i) {
        if (lines_[i].code == code) {
            // Keeps the step buttons in line with a typed code. An unknown code leaves the index
            // alone, so stepping goes on from the last line found. Should a code occur twice, the
            // later entry wins, as the loop does not stop.
            lineIndex_ = int(i);
            LineDescLabel->setText(lines_[i].description);
            found = true;
        }
    }
    // The groups follow the line.
    showLineGroups(found ? code : QString());
}

void TPOSListCodesForm::showLineGroups(const QString& code)
{
    // A failed read leaves this empty, and the code below then clears the grid, so the groups of
    // the previous line do not stay on screen.
    std::vector<StockGroupRow> groups;
    try {
        groups = picker_->lineGroups(code);
    } catch (const data::DataError& e) {
        platform::dialogs().error(QString::fromStdString(e.what()));
    }
    // Resizing the grid and setting its current cell both send currentCellChanged; without the
    // flag each fill would start a listing of items. It must be cleared on the way out, or the
    // user's own moves would be ignored.
    fillingGroups_ = true;
    GroupGrid->setRowCount(int(groups.size()));
    for (size_t i = 0; i < groups.size(); ++i) {
        GroupGrid->setItem(int(i), 0, new QTableWidgetItem(groups[i].stkGrp));
        GroupGrid->setItem(int(i), 1, new QTableWidgetItem(groups[i].grpDesc));
    }
    if (!groups.empty())
        GroupGrid->setCurrentCell(0, 0);
    fillingGroups_ = false;
}

void TPOSListCodesForm::GroupGridScroll()
{
    // A scroll of the groups re-lists: by group with every item shown, the
    // line's entries otherwise.
    listBy(CheckBox1->isChecked() ? StockOrder::Group : StockOrder::Code);
}

void TPOSListCodesForm::stepLine(int step)
{
    if (lines_.empty())
        return;
    const int last = int(lines_.size()) - 1;
    // Steps of one stop at the ends: with five lines and index 4, a step of 1 gives 5, clamped
    // back to 4. The jumps give 0 and 4.
    lineIndex_ = step == -2 ? 0 : step == 2 ? last : std::clamp(lineIndex_ + step, 0, last);
    // The description and groups follow through StockEditChange(). At either end the text does not
    // change, so nothing is read again.
    StockEdit->setText(lines_[size_t(lineIndex_)].code);
}

void TPOSListCodesForm::LinePickButtonClick()
{
    // No choice leaves the line as it was; a chosen code is handled as if it had been typed.
    if (const std::optional<QString> code = stock_.pickStockLine(iCoyCode))
        StockEdit->setText(*code);
}

// find is the StockPicker search to run, which lets the code and group boxes share this method.
// Only members taking text, direction and line scope fit.
void TPOSListCodesForm::search(const QLineEdit* box,
                               stock::ItemPages& (StockPicker::*find)(const QString&, bool, const QString&))
{
    const QString text = box->text();
    // An empty box means no search, so the plain list by code comes back.
    if (text.isEmpty())
        listAll();
    else
        list([&]() -> stock::ItemPages& { return (picker_.get()->*find)(text, descending(), lineScope()); });
}

void TPOSListCodesForm::DescGoClick()
{
    const QString text = DescEdit->text();
    if (text.isEmpty())
        listAll();
    else
        list([&]() -> stock::ItemPages& {
            // Called directly rather than through search(), because searchDescription() also takes
            // an order and so does not match that pointer type.
            return picker_->searchDescription(text, StockOrder::Code, descending(), lineScope());
        });
}

void TPOSListCodesForm::CodeGoClick()
{
    search(CodeEdit, &StockPicker::searchCode);
}

void TPOSListCodesForm::GroupEditChange()
{
    search(GroupEdit, &StockPicker::searchGroup);
}

void TPOSListCodesForm::TitleClick(int column)
{
    // One direction serves all columns and later listings. It starts empty, which counts as
    // ascending, so the first click gives "DESC" and the next "ASC", even on a different column.
    sSortOrder = descending() ? QStringLiteral("ASC") : QStringLiteral("DESC");
    for (int c = 0; c < DBGrid1->columnCount(); ++c) {
        QTableWidgetItem* title = DBGrid1->horizontalHeaderItem(c);
        QFont f = title->font();
        // Matched by title text, so these strings must equal the constructor's, including the
        // space after "Price". Clicking either column leaves no title bold.
        const bool neverBold = title->text() == QLatin1String("Description") || title->text() == QLatin1String("Price ");
        f.setBold(c == column && !neverBold);
        title->setFont(f);
    }
    // The columns that pick a listing; the others only turn the order.
    const StockOrder byColumn[] = {StockOrder::Code, StockOrder::Supplier,
                                   CheckBox1->isChecked() ? StockOrder::Line : StockOrder::Code, StockOrder::Group,
                                   StockOrder::Description};
    // Columns 5 to 7 lie past the array, so a click there leaves the rows as they are and the new
    // direction shows at the next listing.
    if (column >= 0 && column < int(std::size(byColumn)))
        listBy(byColumn[column]);
}

void TPOSListCodesForm::AdvSmoothButton2Click()
{
    const StockItemRow* row = currentRow();
    if (!row)
        return;
    StockHubRequest r;
    r.iCoyCode = iCoyCode;
    r.iAccessLevel = iAccessLevel;
    r.bfrmCash = true;
    // The code is what sets this request apart from the one for new items, which names no item.
    r.sStockCode = row->matCode;
    openStockHubFor(stock_, r);
}

void TPOSListCodesForm::ImageButtonClick()
{
    const StockItemRow* row = currentRow();
    // Checked again here, although the button is hidden for such rows, because the slot is public
    // and can be called without it.
    if (!row || row->imageLoc.isEmpty())
        return;
    ItemImageRequest r = imageRequest(*row);
    r.sDataPath = row->imageLoc;
    stock_.showItemImage(r);
}

} // namespace brindle::pos
