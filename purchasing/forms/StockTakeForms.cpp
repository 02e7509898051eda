/*
 * Shows a stock take as a grid with an item panel, and passes button presses, typing and row
 * clicks on to a StockTake object. That object answers through onListChanged and onCurrentChanged,
 * and the form redraws from it, so the current row is held there and not in the grid. The
 * StockTake is built at the first show, so iCoyCode must be set after construction and before
 * showing. Loading and the audit report have modal forms of their own, opened from the main one.
 * Long jobs report through a StockTakeProgressBox on the caller's stack, and an active report
 * preview, known by its caption, blocks a second run or closing.
 */
#include "purchasing/forms/StockTakeForms.h"

#include "documents/forms/ReceiptPreviewForm.h"
#include "platform/Clock.h"
#include "platform/Dialogs.h"
#include "platform/TouchLook.h"
#include "platform/WindowPlacement.h"
#include "pos/LineDialogs.h"
#include "purchasing/PurchasingPickers.h"
#include "purchasing/forms/ReportPreviews.h"
#include "purchasing/StockTake.h"
#include "purchasing/StockTakeReports.h"
#include "report/ReportLayout.h"
#include "report/ReportPreview.h"
#include "report/ReportPrint.h"
#include "shell/forms/FormWidgets.h"
#include "stock/StockValues.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCloseEvent>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QProgressDialog>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QVBoxLayout>

namespace brindle::purchasing {

using shell::forms::box;
using shell::forms::button;

namespace {

const QString kStockTakePlacement = QStringLiteral("StockTakeForm");
// Put in the count box whenever an edit starts or ends. setText clears the box's modified flag, so
// Save can tell an untouched "00" from one the operator typed.
const QString kCountReset = QStringLiteral("00");

// Changes the Window colour role alone, so edits, which paint their background with Base, keep
// their usual look.
void paintWheat(QWidget* w)
{
    w->setAutoFillBackground(true);
    QPalette p = w->palette();
    p.setColor(QPalette::Window, stock::kWheat);
    w->setPalette(p);
}

QLabel* valueLabel(QWidget* parent, const char* name)
{
    auto* l = new QLabel(parent);
    l->setObjectName(QLatin1String(name));
    return l;
}

void twoBeeps()
{
    platform::dialogs().beep();
    platform::dialogs().beep();
}

} // namespace

// ---- StockTakeGridModel ------------------------------------------------------

StockTakeGridModel::StockTakeGridModel(StockTake& take, QObject* parent) : QAbstractTableModel(parent), take_(take) {}

// A valid parent asks for the children of a cell. A flat table has none, so the answer must be 0
// there and the real count only for the root.
int StockTakeGridModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : take_.rowCount();
}

int StockTakeGridModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : 3;
}

// Keeps no copy of the rows: each displayed cell is read from the StockTake when the view asks.
// Roles other than text and alignment are turned away before the row is fetched. The amount uses
// the C locale, so 7.5 shows as "7.50" with a point whatever the system settings are.
QVariant StockTakeGridModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid())
        return {};
    if (role == Qt::TextAlignmentRole)
        return int((index.column() == 2 ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter);
    if (role != Qt::DisplayRole)
        return {};
    const StockTakeRow r = take_.row(index.row());
    switch (index.column()) {
    case 0:
        return r.matCode;
    case 1:
        return r.matDesc;
    default:
        return QLocale::c().toString(r.stkAmount, 'f', 2);
    }
}

// The vertical header falls through to the base class, which numbers the rows from 1.
QVariant StockTakeGridModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    static const char* const titles[] = {"Code", "Description", "In stock"};
    return section >= 0 && section < 3 ? QString::fromLatin1(titles[section]) : QVariant();
}

// Nothing happens between the two calls because the rows live in the StockTake, which has already
// changed by then. A reset makes the view drop its selection and current index, so showCurrent has
// to run before a row is marked again.
void StockTakeGridModel::reset()
{
    beginResetModel();
    endResetModel();
}

// ---- StockTakeProgressBox ----------------------------------------------------

StockTakeProgressBox::StockTakeProgressBox(QWidget* owner) : owner_(owner) {}

// Deleting the QProgressDialog needs its full type, which is included here. Destroying this object
// also takes the window off the screen, so callers keep it on the stack for just as long as the
// job runs.
StockTakeProgressBox::~StockTakeProgressBox() = default;

// Creates the window at the first report and reuses it for later ones, so a job that reports
// nothing shows no box.
void StockTakeProgressBox::show(const StockTakeProgress& progress)
{
    if (!box_) {
        box_ = std::make_unique<QProgressDialog>(owner_);
        box_->setObjectName(QStringLiteral("StockTakeProgress"));
        box_->setWindowModality(Qt::WindowModal);
        // There is no Cancel button because this method returns nothing, which leaves no way to
        // tell the job to stop.
        box_->setCancelButton(nullptr);
        box_->setMinimumDuration(0);
        // With these two on, reaching the maximum would reset and hide the box, and it would
        // flicker if the job went on to report another stage.
        box_->setAutoClose(false);
        box_->setAutoReset(false);
    }
    // A range of 0 to 0 would turn the bar into a busy indicator, so an empty job gets a maximum
    // of 1 and stands at 0 with the label "0 of 0 items". The maximum goes first because the bar
    // ignores a value outside its range: moving from a total of 10 to 50 of 500 would otherwise
    // lose the 50.
    box_->setMaximum(int(std::max<qint64>(progress.total, 1)));
    box_->setValue(int(progress.done));
    const QLocale c = QLocale::c();
    // The three texts go in with a single arg call, so a percent sign inside progress.what is not
    // taken for a place marker.
    box_->setLabelText(QStringLiteral("%1: %2 of %3 items")
                           .arg(progress.what, c.toString(progress.done), c.toString(progress.total)));
    if (!box_->isVisible())
        box_->show();
    shell::formparts::keepWindowPainting();
}

// Empty until the first report, as there is no window before that.
QString StockTakeProgressBox::text() const
{
    return box_ ? box_->labelText() : QString();
}

// ---- TStockTakeForm ----------------------------------------------------------

TStockTakeForm::TStockTakeForm(const QString& dataFolder, QWidget* parent) : QDialog(parent), dataFolder_(dataFolder)
{
    // Only the widgets are built here. take_ stays null until the first showEvent, which is why
    // the handlers below test it before use.
    setObjectName(QStringLiteral("StockTakeForm"));
    StockGrid = new QTableView(this);
    StockGrid->setObjectName(QStringLiteral("StockGrid"));
    StockGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
    StockGrid->setSelectionMode(QAbstractItemView::SingleSelection);
    StockGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    StockGrid->setWordWrap(false);
    StockGrid->verticalHeader()->setDefaultSectionSize(20);
    // Fixed colours keep the current row easy to see while the focus is in a search box or the
    // count box, when many styles would grey the selection.
    StockGrid->setStyleSheet(QStringLiteral("QTableView::item:selected { background-color: blue; color: white; }"));
    FirstButton = button(this, QStringLiteral("First"), "FirstButton");
    PriorButton = button(this, QStringLiteral("Prior"), "PriorButton");
    NextButton = button(this, QStringLiteral("Next"), "NextButton");
    LastButton = button(this, QStringLiteral("Last"), "LastButton");

    ItemPanel = new QGroupBox(QStringLiteral(" Stock Item  "), this);
    ItemPanel->setObjectName(QStringLiteral("ItemPanel"));
    BarCodeLabel = valueLabel(ItemPanel, "BarCodeLabel");
    CodeLabel = valueLabel(ItemPanel, "CodeLabel");
    DescCaption = valueLabel(ItemPanel, "DescCaption");
    DescLabel = valueLabel(ItemPanel, "DescLabel");
    DescLabel->setWordWrap(true);
    AuthorLabel = valueLabel(ItemPanel, "AuthorLabel");
    NumberCaption = valueLabel(ItemPanel, "NumberCaption");
    NumberCaption->setText(QStringLiteral("Number in stock :"));
    NumberEdit = box(ItemPanel, "NumberEdit");
    auto* panel = new QGridLayout(ItemPanel);
    panel->addWidget(new QLabel(QStringLiteral("Bar Code :"), ItemPanel), 0, 0);
    panel->addWidget(BarCodeLabel, 0, 1);
    panel->addWidget(new QLabel(QStringLiteral("Code :"), ItemPanel), 1, 0);
    panel->addWidget(CodeLabel, 1, 1);
    panel->addWidget(DescCaption, 2, 0);
    panel->addWidget(DescLabel, 2, 1);
    panel->addWidget(new QLabel(QStringLiteral("Author :"), ItemPanel), 3, 0);
    panel->addWidget(AuthorLabel, 3, 1);
    panel->addWidget(NumberCaption, 4, 0);
    panel->addWidget(NumberEdit, 4, 1);

    EditButton = button(this, QStringLiteral("Edit"), "EditButton");
    SaveButton = button(this, QStringLiteral("Save"), "SaveButton");
    CancelButton = button(this, QStringLiteral("Cancel"), "CancelButton");
    LoadButton = button(this, QStringLiteral("Load from inventory"), "LoadButton");
    AuditButton = button(this, QStringLiteral("Audit report"), "AuditButton");
    UpdateButton = button(this, QStringLiteral("Update stock"), "UpdateButton");
    ValueButton = button(this, QStringLiteral("Stock value"), "ValueButton");
    ClearButton = button(this, QStringLiteral("Clear stock take"), "ClearButton");
    SelectButton = button(this, QStringLiteral("List / Select"), "SelectButton");
    ExitButton = button(this, QStringLiteral("Exit"), "ExitButton");
    CodeSearchEdit = box(this, "CodeSearchEdit");
    DescSearchCaption = valueLabel(this, "DescSearchCaption");
    DescSearchEdit = box(this, "DescSearchEdit");

    auto* nav = new QHBoxLayout;
    for (QPushButton* b : {FirstButton, PriorButton, NextButton, LastButton})
        nav->addWidget(b);
    nav->addStretch();
    auto* search = new QHBoxLayout;
    search->addWidget(new QLabel(QStringLiteral("Search by code:"), this));
    search->addWidget(CodeSearchEdit);
    search->addWidget(DescSearchCaption);
    search->addWidget(DescSearchEdit);
    auto* left = new QVBoxLayout;
    left->addLayout(search);
    left->addWidget(StockGrid, 1);
    left->addLayout(nav);
    auto* right = new QVBoxLayout;
    right->addWidget(ItemPanel);
    auto* counting = new QHBoxLayout;
    for (QPushButton* b : {EditButton, SaveButton, CancelButton})
        counting->addWidget(b);
    right->addLayout(counting);
    for (QPushButton* b : {LoadButton, AuditButton, UpdateButton, ValueButton, ClearButton, SelectButton})
        right->addWidget(b);
    right->addStretch();
    right->addWidget(ExitButton);
    auto* layout = new QHBoxLayout(this);
    layout->addLayout(left, 1);
    layout->addLayout(right);
    resize(900, 600);

    // The filter sees keys before the box does, so a refused character never reaches the count.
    // See eventFilter.
    NumberEdit->installEventFilter(this);
    // These buttons check no bounds: Prior on row 0 asks for -1, Next on the last row asks for
    // rowCount(), and Last on an empty list asks for -1. setCurrentRow has to deal with such
    // values.
    connect(FirstButton, &QPushButton::clicked, this, [this] { if (take_) take_->setCurrentRow(0); });
    connect(PriorButton, &QPushButton::clicked, this,
            [this] { if (take_) take_->setCurrentRow(take_->currentRow() - 1); });
    connect(NextButton, &QPushButton::clicked, this,
            [this] { if (take_) take_->setCurrentRow(take_->currentRow() + 1); });
    connect(LastButton, &QPushButton::clicked, this,
            [this] { if (take_) take_->setCurrentRow(take_->rowCount() - 1); });
    // The edit starts only if the StockTake agrees; otherwise the screen stays as it was.
    connect(EditButton, &QPushButton::clicked, this, [this] {
        if (take_ && take_->Edit()) {
            NumberEdit->setText(kCountReset);
            NumberEdit->setModified(false);
            // Must come before setFocus: outside an edit the count box is hidden and its panel
            // disabled, and a disabled widget does not take the focus.
            showMode();
            NumberEdit->setFocus();
            // With "00" selected, the first character that gets through replaces it instead of
            // being added to it.
            NumberEdit->selectAll();
        }
    });
    // If Save returns false the form stays in edit mode with the typed count still in the box, so
    // the operator can correct it. The modified flag goes along because the text alone cannot show
    // whether anything was typed.
    connect(SaveButton, &QPushButton::clicked, this, [this] {
        if (take_ && take_->Save(NumberEdit->text(), NumberEdit->isModified())) {
            NumberEdit->setText(kCountReset);
            showMode();
        }
    });
    connect(CancelButton, &QPushButton::clicked, this, [this] {
        if (!take_)
            return;
        take_->Cancel();
        NumberEdit->setText(kCountReset);
        showMode();
    });
    connect(LoadButton, &QPushButton::clicked, this, &TStockTakeForm::LoadFromInventory);
    connect(AuditButton, &QPushButton::clicked, this, &TStockTakeForm::AuditReport);
    connect(UpdateButton, &QPushButton::clicked, this, &TStockTakeForm::UpdateStock);
    connect(ValueButton, &QPushButton::clicked, this, &TStockTakeForm::StockValue);
    connect(ClearButton, &QPushButton::clicked, this, &TStockTakeForm::ClearStockTake);
    connect(SelectButton, &QPushButton::clicked, this, &TStockTakeForm::ListSelect);
    connect(ExitButton, &QPushButton::clicked, this, &TStockTakeForm::Exit);
    connect(CodeSearchEdit, &QLineEdit::textChanged, this, [this](const QString& t) {
        if (take_)
            take_->searchCode(t);
    });
    connect(DescSearchEdit, &QLineEdit::textChanged, this, [this](const QString& t) {
        if (take_)
            take_->searchDescription(t);
    });
}

// Both callbacks capture this form. Clearing them means nothing the StockTake does while it is
// being destroyed can call back into a form that is already going away.
TStockTakeForm::~TStockTakeForm()
{
    if (take_) {
        take_->onListChanged = nullptr;
        take_->onCurrentChanged = nullptr;
    }
}

// Does its setup once; a later show finds take_ set and returns. iCoyCode is read here and handed
// to the StockTake, so changing it afterwards does not move this screen's list to another company.
void TStockTakeForm::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (take_)
        return;
    platform::WindowPlacement::keep(*this, kStockTakePlacement);
    platform::touch::highlightFocusedEdits(*this);
    paintWheat(this);
    take_ = std::make_unique<StockTake>(dataFolder_, iCoyCode);
    // Holds a reference to the StockTake, so take_ has to exist first and must not be replaced
    // while the model is in use.
    model = new StockTakeGridModel(*take_, this);
    StockGrid->setModel(model);
    StockGrid->setColumnWidth(0, 120);
    StockGrid->setColumnWidth(1, 360);
    // The selection model comes into being with setModel, so this connection has to follow it.
    // Setting another model later would bring a new selection model without this connection.
    connect(StockGrid->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& current) {
                // moving_ is true while showCurrent moves the selection itself. Without that test,
                // showing a row would be taken for a click and sent back to the StockTake. Row
                // changes during an edit are dropped too, so the count stays with the item it was
                // started on.
                if (!moving_ && current.isValid() && take_ && !take_->editing())
                    take_->setCurrentRow(current.row());
            });
    // Both callbacks are set before FormActivate, so a list or row it sets up already reaches the
    // grid. showCurrent and showMode still run at the end, which fills the screen even if
    // FormActivate reports nothing.
    take_->onListChanged = [this] { model->reset(); };
    take_->onCurrentChanged = [this] { showCurrent(); };
    take_->FormActivate();
    setWindowTitle(take_->caption());
    DescCaption->setText(take_->descriptionLabel());
    DescSearchCaption->setText(take_->searchLabel());
    NumberEdit->setText(kCountReset);
    showCurrent();
    showMode();
}

// Copies the StockTake's current row to the grid and the item panel. It uses take_ and model
// unchecked, so it may run only once showEvent has created both.
void TStockTakeForm::showCurrent()
{
    const int at = take_->currentRow();
    // Held over both branches, as clearing the selection can signal a row change just as setting
    // it does.
    moving_ = true;
    if (at >= 0) {
        const QModelIndex index = model->index(at, 0);
        StockGrid->selectionModel()->setCurrentIndex(index,
                                                     QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        StockGrid->scrollTo(index);
    } else {
        StockGrid->selectionModel()->clear();
    }
    moving_ = false;
    // Asked for even when at is negative, so row() has to cope with an index that matches no row;
    // the labels then show whatever it returns.
    const StockTakeRow r = take_->row(at);
    BarCodeLabel->setText(r.barCode);
    CodeLabel->setText(r.matCode);
    DescLabel->setText(r.matDesc);
    AuthorLabel->setText(take_->bookMode() ? r.author : QString());
}

// Sets the controls from editing() alone, so it must be called after each change of mode: Edit,
// Save, Cancel and the first show. A missing StockTake counts as not editing.
void TStockTakeForm::showMode()
{
    const bool editing = take_ && take_->editing();
    NumberCaption->setVisible(editing);
    NumberEdit->setVisible(editing);
    // Disabling the group box also disables the widgets inside it, the count box among them.
    ItemPanel->setEnabled(editing);
    // The casts are needed because a braced list in a range for must have one element type, and
    // these pointers have several.
    for (QWidget* w : {static_cast<QWidget*>(EditButton), static_cast<QWidget*>(LoadButton),
                       static_cast<QWidget*>(UpdateButton), static_cast<QWidget*>(CodeSearchEdit),
                       static_cast<QWidget*>(StockGrid), static_cast<QWidget*>(FirstButton),
                       static_cast<QWidget*>(PriorButton), static_cast<QWidget*>(NextButton),
                       static_cast<QWidget*>(LastButton)})
        w->setEnabled(!editing);
    SaveButton->setEnabled(editing);
    CancelButton->setEnabled(editing);
}

// Checks each typed character against the text and cursor position it would go into. With "12" in
// the box and the cursor at the end, typing x asks keyRefusal("12", 'x', 2). If a message comes
// back it is shown, and returning true keeps the key from the box. Keys without a printable
// character, such as Backspace or the arrows, pass straight on.
bool TStockTakeForm::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == NumberEdit && event->type() == QEvent::KeyPress) {
        const QString typed = static_cast<QKeyEvent*>(event)->text();
        if (typed.size() == 1 && typed[0].isPrint()) {
            if (const std::optional<QString> refusal =
                    pos::QtyDiscount::keyRefusal(NumberEdit->text(), typed[0], NumberEdit->cursorPosition())) {
                platform::dialogs().showMessage(*refusal);
                return true;
            }
        }
    }
    return QDialog::eventFilter(watched, event);
}

// An open edit blocks closing without a message; the operator has to Save or Cancel first.
void TStockTakeForm::closeEvent(QCloseEvent* event)
{
    if (take_ && take_->editing()) {
        event->ignore();
        return;
    }
    // The review window is this screen's; it closes first.
    if (report::ReportPreview::isActive(StockTakeText::ReviewCaption)) {
        twoBeeps();
        platform::dialogs().showMessage(StockTakeText::ReviewStillRunning);
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

void TStockTakeForm::LoadFromInventory()
{
    if (!take_)
        return;
    {
        // The inner block destroys the selection form, which holds a reference to *take_, before
        // the grid is refreshed.
        TStockTakeSelectionForm selection(*take_, this);
        selection.iCoyCode = iCoyCode;
        platform::dialogs().runModal(selection);
    }
    // Runs however the selection form was left, because its Create button does not close it and
    // may have been pressed several times or not at all.
    take_->refreshGrid();
}

// Needs no StockTake: the audit form reads its data through the folder and company code alone.
void TStockTakeForm::AuditReport()
{
    TStkTakeAuditForm audit(dataFolder_, this);
    audit.iCoyCode = iCoyCode;
    platform::dialogs().runModal(audit);
}

void TStockTakeForm::UpdateStock()
{
    if (!take_)
        return;
    // The callback holds this box by reference, so it is good only until UpdateStock returns and
    // must not be kept for later use. The same goes for the other jobs here.
    StockTakeProgressBox progress(this);
    take_->UpdateStock([&progress](const StockTakeProgress& p) { progress.show(p); });
}

void TStockTakeForm::StockValue()
{
    if (report::ReportPreview::isActive(StockTakeText::ReviewCaption)) {
        twoBeeps();
        platform::dialogs().showMessage(StockTakeText::StockValueRunning);
        return;
    }
    // Override cursors stack, so each set needs one restore. The restore comes after the catch,
    // where both a finished report and a reported error arrive.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    try {
        // Declared inside the try so that, if the report throws, the progress window is gone
        // before the error message appears.
        StockTakeProgressBox progress(this);
        previewPurchasingReport(stockValueReport(dataFolder_, iCoyCode, platform::appClock().now(),
                                       [&progress](const StockTakeProgress& p) { progress.show(p); }),
                      this);
    } catch (const std::exception& e) {
        platform::dialogs().error(QString::fromStdString(e.what()));
    }
    QApplication::restoreOverrideCursor();
}

void TStockTakeForm::ClearStockTake()
{
    if (!take_)
        return;
    StockTakeProgressBox progress(this);
    take_->ClearStockTake([&progress](const StockTakeProgress& p) { progress.show(p); });
}

// The list can be opened during an edit, but then only to look: the mode is noted before the
// picker opens, and a picked code moves the current row only when no count was being entered.
void TStockTakeForm::ListSelect()
{
    if (!take_)
        return;
    const bool browsing = !take_->editing();
    if (const std::optional<QString> code =
            purchasingPickers().pickItem(itemPickerFor(dataFolder_), iCoyCode, browsing, this);
        code && browsing)
        take_->locateCode(*code);
}

// Goes through close() so that the checks in closeEvent apply to the button as well as to the
// window frame.
void TStockTakeForm::Exit()
{
    close();
}

// ---- TStockTakeSelectionForm ------------------------------------------------

TStockTakeSelectionForm::TStockTakeSelectionForm(StockTake& take, QWidget* parent) : QDialog(parent), take_(take)
{
    setObjectName(QStringLiteral("StockTakeSelectionForm"));
    ItemsGroup = new QGroupBox(QStringLiteral("  Items to select  "), this);
    AllButton = new QRadioButton(QStringLiteral("All"), ItemsGroup);
    AllButton->setObjectName(QStringLiteral("AllButton"));
    ByLineButton = new QRadioButton(QStringLiteral("By line"), ItemsGroup);
    ByLineButton->setObjectName(QStringLiteral("ByLineButton"));
    AllButton->setChecked(true);
    auto* items = new QVBoxLayout(ItemsGroup);
    items->addWidget(AllButton);
    items->addWidget(ByLineButton);

    LineGroup = new QGroupBox(QStringLiteral("  Stock line selection  "), this);
    LineGroup->setObjectName(QStringLiteral("LineGroup"));
    LineCodeEdit = box(LineGroup, "LineCodeEdit");
    LineDescLabel = valueLabel(LineGroup, "LineDescLabel");
    LineLookupButton = button(LineGroup, QStringLiteral("..."), "LineLookupButton");
    LineLookupButton->setFixedWidth(30);
    FirstButton = button(LineGroup, QStringLiteral("First"), "FirstButton");
    PriorButton = button(LineGroup, QStringLiteral("Prior"), "PriorButton");
    NextButton = button(LineGroup, QStringLiteral("Next"), "NextButton");
    LastButton = button(LineGroup, QStringLiteral("Last"), "LastButton");
    auto* line = new QGridLayout(LineGroup);
    line->addWidget(new QLabel(QStringLiteral("Line code :"), LineGroup), 0, 0);
    line->addWidget(LineCodeEdit, 0, 1);
    line->addWidget(LineLookupButton, 0, 2);
    line->addWidget(LineDescLabel, 1, 1, 1, 2);
    auto* nav = new QHBoxLayout;
    for (QPushButton* b : {FirstButton, PriorButton, NextButton, LastButton})
        nav->addWidget(b);
    line->addLayout(nav, 2, 0, 1, 3);
    // All is already checked and ByLineButton's signal is not connected yet, so the group is
    // hidden by hand to match.
    LineGroup->setVisible(false);

    CreateButton = button(this, QStringLiteral("Create"), "CreateButton");
    ExitButton = button(this, QStringLiteral("Exit"), "ExitButton");
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(CreateButton);
    buttons->addWidget(ExitButton);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(ItemsGroup);
    layout->addWidget(LineGroup);
    layout->addLayout(buttons);

    // The two radio buttons exclude each other, so choosing All switches ByLineButton off and this
    // one connection hides the group again.
    connect(ByLineButton, &QRadioButton::toggled, LineGroup, &QWidget::setVisible);
    // The description follows the text however it got there: typed, picked from the lookup or set
    // by showLine.
    connect(LineCodeEdit, &QLineEdit::textChanged, this,
            [this](const QString& t) { LineDescLabel->setText(stockLineLabel(lines_, t)); });
    connect(FirstButton, &QPushButton::clicked, this, [this] { showLine(0); });
    connect(PriorButton, &QPushButton::clicked, this, [this] { showLine(line_ - 1); });
    connect(NextButton, &QPushButton::clicked, this, [this] { showLine(line_ + 1); });
    connect(LastButton, &QPushButton::clicked, this, [this] { showLine(int(lines_.size()) - 1); });
    connect(LineLookupButton, &QPushButton::clicked, this, [this] {
        if (const std::optional<QString> code = purchasingPickers().pickStockLine(take_.coyCode(), this))
            LineCodeEdit->setText(*code);
    });
    connect(CreateButton, &QPushButton::clicked, this, &TStockTakeSelectionForm::Create);
    connect(ExitButton, &QPushButton::clicked, this, &QDialog::close);
}

TStockTakeSelectionForm::~TStockTakeSelectionForm() = default;

// The title and the stock lines are fetched at the first show only.
void TStockTakeSelectionForm::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (shown_)
        return;
    shown_ = true;
    platform::touch::highlightFocusedEdits(*this);
    paintWheat(this);
    setWindowTitle(StockTakeText::SelectionCaption + take_.busName());
    // If the lines cannot be read, lines_ stays empty after the error message. The form remains
    // open, and All can still be chosen.
    try {
        lines_ = companyStockLines(take_.dataFolder(), take_.coyCode());
    } catch (const std::exception& e) {
        platform::dialogs().error(QString::fromStdString(e.what()));
    }
    showLine(0);
}

// Clamps the request to the list, so the buttons can pass line_ - 1 or line_ + 1 unchecked. With 5
// lines, Next on index 4 asks for 5 and stays at 4, and Prior on 0 asks for -1 and stays at 0.
// Setting the code also updates the description through textChanged.
void TStockTakeSelectionForm::showLine(int index)
{
    // Must come before the clamp, whose upper limit would be -1 here; std::clamp is undefined when
    // the upper limit is below the lower.
    if (lines_.empty()) {
        line_ = -1;
        return;
    }
    line_ = std::clamp(index, 0, int(lines_.size()) - 1);
    LineCodeEdit->setText(lines_[size_t(line_)].code);
}

// Leaves the form open, so one line after another can be loaded.
void TStockTakeSelectionForm::Create()
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    StockTakeProgressBox progress(this);
    // The line code is passed in both cases. showLine(0) normally fills it at the start, so a
    // filled code does not mean that a line was chosen; the first argument says that.
    take_.load(ByLineButton->isChecked() ? StockTakeSelection::ByLine : StockTakeSelection::All,
               LineCodeEdit->text(), [&progress](const StockTakeProgress& p) { progress.show(p); });
    QApplication::restoreOverrideCursor();
}

// ---- TStkTakeAuditForm -----------------------------------------------------

TStkTakeAuditForm::TStkTakeAuditForm(const QString& dataFolder, QWidget* parent)
    : QDialog(parent), dataFolder_(dataFolder)
{
    // The company code is not a constructor argument: the opener sets iCoyCode before showing the
    // form, and Print and Preview read it when clicked.
    setObjectName(QStringLiteral("StkTakeAuditForm"));
    setWindowTitle(QStringLiteral("Stock take audit report."));
    auto* group = new QGroupBox(QStringLiteral("  Audit selections  "), this);
    DifferencesButton = new QRadioButton(QStringLiteral("Where stock does not equal inventory"), group);
    DifferencesButton->setObjectName(QStringLiteral("DifferencesButton"));
    AllButton = new QRadioButton(QStringLiteral("All stock entries"), group);
    AllButton->setObjectName(QStringLiteral("AllButton"));
    DifferencesButton->setChecked(true);
    auto* choices = new QVBoxLayout(group);
    choices->addWidget(DifferencesButton);
    choices->addWidget(AllButton);
    PrintButton = button(this, QStringLiteral("Print"), "PrintButton");
    PreviewButton = button(this, QStringLiteral("Preview"), "PreviewButton");
    ExitButton = button(this, QStringLiteral("Exit"), "ExitButton");
    auto* buttons = new QHBoxLayout;
    for (QPushButton* b : {PrintButton, PreviewButton, ExitButton})
        buttons->addWidget(b);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(group);
    layout->addLayout(buttons);
    paintWheat(this);

    connect(PrintButton, &QPushButton::clicked, this, &TStkTakeAuditForm::Print);
    connect(PreviewButton, &QPushButton::clicked, this, &TStkTakeAuditForm::Preview);
    connect(ExitButton, &QPushButton::clicked, this, &QDialog::close);
}

// One of the two buttons in the group is always on, so All not being checked means Differences.
AuditRows TStkTakeAuditForm::choice() const
{
    return AllButton->isChecked() ? AuditRows::All : AuditRows::Differences;
}

// Returns true when the caller must stop, after beeping and showing the given text. The test is by
// window caption, so it covers an audit preview and not the stock value one.
bool TStkTakeAuditForm::refusedWhileOpen(const QString& text)
{
    if (!report::ReportPreview::isActive(StockTakeText::AuditCaption))
        return false;
    twoBeeps();
    platform::dialogs().showMessage(text);
    return true;
}

// The choice and the clock are read at the click, so each run reflects the buttons as they stand
// then. The try block keeps a failed report from leaving the wait cursor on.
void TStkTakeAuditForm::Print()
{
    if (refusedWhileOpen(QStringLiteral("The report is already running.  Reselect it.")))
        return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    try {
        StockTakeProgressBox progress(this);
        printPurchasingReport(stockTakeAuditReport(dataFolder_, iCoyCode, choice(), platform::appClock().now(),
                                                   [&progress](const StockTakeProgress& p) { progress.show(p); }));
    } catch (const std::exception& e) {
        platform::dialogs().error(QString::fromStdString(e.what()));
    }
    QApplication::restoreOverrideCursor();
}

// Builds the same report as Print but shows it in a window. While a preview with the audit caption
// is active, Print, Preview and closing this form are all refused.
void TStkTakeAuditForm::Preview()
{
    if (refusedWhileOpen(QStringLiteral("The report is already running.  Reselect it.")))
        return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    try {
        StockTakeProgressBox progress(this);
        previewPurchasingReport(stockTakeAuditReport(dataFolder_, iCoyCode, choice(), platform::appClock().now(),
                                           [&progress](const StockTakeProgress& p) { progress.show(p); }),
                      this);
    } catch (const std::exception& e) {
        platform::dialogs().error(QString::fromStdString(e.what()));
    }
    QApplication::restoreOverrideCursor();
}

// Ignoring the event keeps the form on the screen while the preview it was handed to is active.
void TStkTakeAuditForm::closeEvent(QCloseEvent* event)
{
    if (refusedWhileOpen(QStringLiteral("The report is still running.  Reselect it."))) {
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

// iCoyCode has to be set before runModal, because showing the form builds the StockTake from it.
// The form lives on the stack, so its StockTake is gone when this returns.
void runStockTake(const QString& dataFolder, int iCoyCode, QWidget* owner)
{
    TStockTakeForm form(dataFolder, owner);
    form.iCoyCode = iCoyCode;
    platform::dialogs().runModal(form);
}

} // namespace brindle::purchasing
