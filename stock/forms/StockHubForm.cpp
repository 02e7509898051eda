/*
 * Shows the stock list in a window and turns its clicks, keys and search text into calls on a
 * StockHub. The hub holds the list and the current row; the form only mirrors them. Changes come
 * back through onListChanged, which resets the grid model, and onCurrentChanged, which moves the
 * grid's selection. The constructor builds and connects everything, but the hub is first activated
 * in showEvent. Captions, totals and button states are copied from the hub by refreshShown, so it
 * has to run after whatever changes them.
 */
#include "stock/forms/StockHubForm.h"

#include "data/DataError.h"
#include "platform/Dialogs.h"
#include "platform/Paths.h"
#include "platform/TouchLook.h"
#include "platform/WindowPlacement.h"
#include "shell/forms/FormParts.h"
#include "stock/ItemDelete.h"
#include "stock/StockHub.h"
#include "stock/StockRecords.h"
#include "stock/forms/HubScreens.h"
#include "stock/forms/StockFormParts.h"
#include "shell/CompanyControl.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIcon>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShortcut>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

namespace brindle::stock::forms {

using shell::formparts::button;
using shell::formparts::label;

namespace {

// The window's placement is kept under this name, so a changed name would no longer find a
// placement stored before.
const QString kPlacementSection = QStringLiteral("MaterialsForm");
constexpr int kDesignWidth = 988;
constexpr int kDesignHeight = 698;

} // namespace

// ---- HubGridModel ----------------------------------------------------------

HubGridModel::HubGridModel(StockHub& hub, QObject* parent) : QAbstractTableModel(parent), hub_(hub) {}

int HubGridModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : hub_.rowCount();
}

int HubGridModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : kHubColumns;
}

QVariant HubGridModel::data(const QModelIndex& index, int role) const
{
    // Columns are checked before the cast, so column is a real HubColumn in the cases below.
    if (!index.isValid() || index.column() >= kHubColumns)
        return {};
    const auto column = HubColumn(index.column());
    switch (role) {
    case Qt::DisplayRole:
        return hub_.row(index.row()).text(column);
    case Qt::BackgroundRole:
        return rowColours(hub_.row(index.row()).look()).background;
    case Qt::ForegroundRole:
        return rowColours(hub_.row(index.row()).look()).text;
    case Qt::TextAlignmentRole:
        if (column == HubColumn::Price || column == HubColumn::InStock)
            return int(Qt::AlignRight | Qt::AlignVCenter);
        return int(Qt::AlignLeft | Qt::AlignVCenter);
    default:
        return {};
    }
}

QVariant HubGridModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || section < 0 || section >= kHubColumns)
        return QAbstractTableModel::headerData(section, orientation, role);
    if (role == Qt::DisplayRole)
        return hubColumnTitle(HubColumn(section));
    if (role == Qt::FontRole) {
        QFont f;
        // The bold title is read from the hub at each paint and not stored here, so a change shows
        // only after titlesChanged has told the header.
        f.setBold(hub_.boldTitle() == HubColumn(section));
        return f;
    }
    return {};
}

void HubGridModel::reset()
{
    // Nothing is copied between the two calls because rowCount and data read the hub directly. The
    // reset makes the view drop its selection and its old indexes, so the current row has to be
    // shown again afterwards.
    beginResetModel();
    endResetModel();
}

void HubGridModel::titlesChanged()
{
    emit headerDataChanged(Qt::Horizontal, 0, kHubColumns - 1);
}

// ---- TMaterialsForm --------------------------------------------------------

TMaterialsForm::TMaterialsForm(const QString& dataFolder, const StockHubRequest& request, QWidget* parent)
    : QDialog(parent), hub_(std::make_unique<StockHub>(dataFolder, request))
{
    // The hub already exists here, made in the initialiser list, because the caption needs its
    // company code. This caption lasts until refreshShown puts the hub's own in its place.
    setObjectName(QStringLiteral("MaterialsForm"));
    setWindowTitle(HubText::CaptionPrefix + shell::CompanyControl(dataFolder).businessName(hub_->coyCode()));
    resize(kDesignWidth, kDesignHeight);
    auto* outer = new QVBoxLayout(this);

    // Top row of large buttons.
    auto* top = new QHBoxLayout;
    const std::pair<const char*, HubScreen> topButtons[] = {
        {"Stock config", HubScreen::StockConfig},       {"Stock line buttons", HubScreen::StockLineButtons},
        {"Suppliers", HubScreen::Suppliers},            {"Supplier orders", HubScreen::SupplierOrders},
        {"Requisitions", HubScreen::Requisitions},      {"Stock take", HubScreen::StockTake},
        {"Replenish stock", HubScreen::ReplenishStock}, {"Stock statistics", HubScreen::StockStatistics},
    };
    for (const auto& [caption, screen] : topButtons) {
        QPushButton* b = button(this, caption, QLatin1String(caption));
        b->setMinimumHeight(34);
        // The screen is captured by value, since the button table is gone when the constructor
        // returns but the clicks come later.
        connect(b, &QPushButton::clicked, this, [this, s = screen] { openHubScreenHere(s); });
        top->addWidget(b);
    }
    outer->addLayout(top);

    auto* middle = new QHBoxLayout;
    auto* left = new QVBoxLayout;

    // Search panel.
    auto* search = new QGridLayout;
    std::vector<QLabel*> searchLabels;
    CodeEdit = new QLineEdit(this);
    CodeEdit->setObjectName(QStringLiteral("CodeEdit"));
    GotoButton = button(this, "GotoButton", QStringLiteral("..."));
    GotoButton->setFixedWidth(30);
    DescEdit = new QLineEdit(this);
    DescEdit->setObjectName(QStringLiteral("DescEdit"));
    AltEdit = new QLineEdit(this);
    AltEdit->setObjectName(QStringLiteral("AltEdit"));
    for (const auto& [name, text] : {std::pair{"CodeLabel", "By code:"}, std::pair{"DescLabel", "By description :"},
                                     std::pair{"AltLabel", "By alternate code "}}) {
        QLabel* l = label(this, name, QLatin1String(text));
        l->setWordWrap(false);
        searchLabels.push_back(l);
    }
    // The labels are taken by position, so the order of the list above matters: 0 is the code, 1
    // the description and 2 the alternate code.
    search->addWidget(searchLabels[0], 0, 0);
    search->addWidget(CodeEdit, 0, 1);
    search->addWidget(GotoButton, 0, 2);
    search->addWidget(searchLabels[1], 0, 3);
    search->addWidget(DescEdit, 0, 4);
    search->addWidget(searchLabels[2], 0, 5);
    search->addWidget(AltEdit, 0, 6);
    left->addLayout(search);

    // The grid and its navigator.
    model = new HubGridModel(*hub_, this);
    StockGrid = new QTableView(this);
    StockGrid->setAccessibleName(QStringLiteral("Stock items"));
    StockGrid->setObjectName(QStringLiteral("StockGrid"));
    // The view creates its selection model here. The currentRowChanged connection further down is
    // tied to that object, so setting a model again later would lose it.
    StockGrid->setModel(model);
    StockGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
    StockGrid->setSelectionMode(QAbstractItemView::SingleSelection);
    StockGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    StockGrid->setShowGrid(false);
    StockGrid->setWordWrap(false);
    StockGrid->verticalHeader()->setDefaultSectionSize(20);
    StockGrid->verticalHeader()->setFixedWidth(11);
    StockGrid->horizontalHeader()->setSectionsClickable(true);
    StockGrid->horizontalHeader()->setHighlightSections(true);
    StockGrid->horizontalHeader()->setCursor(Qt::PointingHandCursor);
    StockGrid->setStyleSheet(QStringLiteral("QTableView::item:selected { background-color: blue; color: white; }"));
    StockGrid->setColumnWidth(int(HubColumn::Code), 83);
    StockGrid->setColumnWidth(int(HubColumn::Description), 310);
    left->addWidget(StockGrid, 1);
    auto* nav = new QHBoxLayout;
    const std::pair<const char*, int> moves[] = {{"First", 0}, {"Prior", 1}, {"Next", 2}, {"Last", 3}};
    for (const auto& [caption, move] : moves) {
        QPushButton* b = button(this, caption, QLatin1String(caption));
        connect(b, &QPushButton::clicked, this, [this, m = move] {
            const int n = hub_->rowCount();
            // With no rows, Last would work out as row -1, so an empty list is left alone.
            if (n == 0)
                return;
            const int at = hub_->currentRow();
            // The steps stop at the ends. With 10 rows and row 9 current, Next gives min(10, 9) =
            // 9; with row 0 current, Prior gives max(-1, 0) = 0. The grid is not touched here: it
            // follows when the hub reports its new current row.
            const int to = m == 0 ? 0 : m == 1 ? std::max(at - 1, 0) : m == 2 ? std::min(at + 1, n - 1) : n - 1;
            hub_->setCurrentRow(to);
        });
        nav->addWidget(b);
    }
    nav->addStretch();
    left->addLayout(nav);

    // Totals and the legend.
    auto* totals = new QHBoxLayout;
    TotalItemsLabel = label(this, "TotalItemsLabel");
    TotalValueLabel = label(this, "TotalValueLabel");
    TotalRetailLabel = label(this, "TotalRetailLabel");
    for (QLabel* l : {TotalItemsLabel, TotalValueLabel, TotalRetailLabel}) {
        QFont f = l->font();
        f.setBold(true);
        f.setUnderline(true);
        l->setFont(f);
        totals->addWidget(l);
    }
    left->addLayout(totals);
    auto* legend = new QHBoxLayout;
    DiscontinuedLegend = label(this, "DiscontinuedLegend", QStringLiteral("Discontinued item"));
    ReorderLegend = label(this, "ReorderLegend", QStringLiteral("Reorder item"));
    PackageLegend = label(this, "PackageLegend", HubText::IsAPackage);
    ComboLegend = label(this, "ComboLegend", QStringLiteral("Combo pricing"));
    // These two legends keep fixed colours. The package and combo legends, and the window itself,
    // are painted in refreshShown.
    paintBackground(DiscontinuedLegend, Qt::yellow);
    paintBackground(ReorderLegend, Qt::red, Qt::white);
    for (QLabel* l : {DiscontinuedLegend, ReorderLegend, PackageLegend, ComboLegend})
        legend->addWidget(l);
    QLabel* help = label(this, "HelpLabel", QStringLiteral("F1 - Help"));
    paintBackground(help, kWheat, Qt::red);
    legend->addWidget(help);
    left->addLayout(legend);
    middle->addLayout(left, 1);

    // The button groups: the item commands beside the grid, the lists,
    // labels and utilities under it.
    auto group = [&](const char* title, int columns,
                     std::initializer_list<std::pair<const char*, HubScreen>> entries) {
        // Entries fill the grid row by row. With 3 columns, the fifth entry has i = 4 and lands in
        // row 4 / 3 = 1, column 4 % 3 = 1. Buttons added by hand after a call must start at the
        // first free cell, so a longer or shorter entry list means changing their positions too.
        auto* box = new QGroupBox(QLatin1String(title), this);
        auto* g = new QGridLayout(box);
        g->setContentsMargins(4, 4, 4, 4);
        g->setSpacing(2);
        int i = 0;
        for (const auto& [caption, screen] : entries) {
            QPushButton* b = button(box, caption, QLatin1String(caption));
            connect(b, &QPushButton::clicked, this, [this, s = screen] { openHubScreenHere(s); });
            g->addWidget(b, i / columns, i % columns);
            ++i;
        }
        return box;
    };
    auto* right = new QVBoxLayout;
    QGroupBox* items = group("Items", 2, {{"Add F2", HubScreen::AddItem}, {"Edit F3", HubScreen::EditItem},
                                           {"Long Description", HubScreen::LongDescription},
                                           {"Batch report", HubScreen::BatchReport}});
    // The cast holds because group gives each box a QGridLayout. Its four entries fill rows 0 and
    // 1 of the two columns, so the buttons added here begin at row 2. They are kept in members
    // because they have handlers of their own or change with the hub's state.
    auto* itemGrid = static_cast<QGridLayout*>(items->layout());
    DeleteButton = button(items, "DeleteButton", QStringLiteral("Delete F6"));
    NewLevelsButton = button(items, "NewLevelsButton", QStringLiteral("New stock levels"));
    BatchButton = button(items, "BatchButton", QStringLiteral("Batch details"));
    RefreshTotalsButton = button(items, "RefreshTotalsButton", QStringLiteral("Refresh totals"));
    itemGrid->addWidget(DeleteButton, 2, 0);
    itemGrid->addWidget(NewLevelsButton, 2, 1);
    itemGrid->addWidget(BatchButton, 3, 0);
    itemGrid->addWidget(RefreshTotalsButton, 3, 1);
    right->addWidget(items);
    QGroupBox* sales = group("Sales options", 2, {{"Multi-item discounts", HubScreen::MultiItemDiscounts},
                                                  {"Combo deals", HubScreen::ComboDeals}});
    auto* salesGrid = static_cast<QGridLayout*>(sales->layout());
    ItemDetailsButton = button(sales, "ItemDetailsButton", QStringLiteral("Item details"));
    Button5 = button(sales, "Button5", QStringLiteral("Package items"));
    Button13 = button(sales, "Button13", QStringLiteral("Options settings"));
    // The two entries above take row 0, so these three continue from row 1. They are not in the
    // entry list because refreshShown needs their pointers to hide or disable them.
    salesGrid->addWidget(ItemDetailsButton, 1, 0);
    salesGrid->addWidget(Button5, 1, 1);
    salesGrid->addWidget(Button13, 2, 0);
    const std::pair<QPushButton*, HubScreen> salesButtons[] = {{ItemDetailsButton, HubScreen::ItemDetails},
                                                                {Button5, HubScreen::PackageItems},
                                                                {Button13, HubScreen::OptionsSettings}};
    for (const auto& [b, screen] : salesButtons)
        connect(b, &QPushButton::clicked, this, [this, s = screen] { openHubScreenHere(s); });
    right->addWidget(sales);
    right->addStretch();
    ExitButton = button(this, "ExitButton", QStringLiteral("E&xit"));
    ExitButton->setMinimumHeight(34);
    right->addWidget(ExitButton);
    middle->addLayout(right);
    outer->addLayout(middle, 1);

    auto* bottom = new QHBoxLayout;
    QGroupBox* lists = group("Lists", 3, {{"List/Select", HubScreen::ListSelect}, {"Full list", HubScreen::FullList},
                                          {"By supplier", HubScreen::BySupplier},
                                          {"No buy price", HubScreen::NoBuyPrice}, {"Specials", HubScreen::Specials},
                                          {"Packages", HubScreen::Packages},
                                          {"Level below 2", HubScreen::LevelBelow2},
                                          {"Reorder items", HubScreen::ReorderItems}});
    SuppDetailsButton = button(lists, "SuppDetailsButton", QStringLiteral("Suppliers - details"));
    // Eight entries in three columns end at row 2, column 1, which leaves column 2 of that row for
    // this button.
    static_cast<QGridLayout*>(lists->layout())->addWidget(SuppDetailsButton, 2, 2);
    connect(SuppDetailsButton, &QPushButton::clicked, this,
            [this] { openHubScreen(HubScreen::SuppliersDetails, *hub_, this); });
    bottom->addWidget(lists);
    QGroupBox* labels = group("Labels", 3, {{"A4 sheet", HubScreen::A4Sheet},
                                            {"A4 sheet no bar codes", HubScreen::A4SheetNoBarCodes},
                                            {"Bar codes (prices)", HubScreen::BarCodesPrices},
                                            {"Bar codes (no prices)", HubScreen::BarCodesNoPrices},
                                            {"No bar code", HubScreen::NoBarCode},
                                            {"Quantity labels", HubScreen::QuantityLabels},
                                            {"Weight labels", HubScreen::WeightLabels}});
    PriceLabelsBox = new QCheckBox(QStringLiteral("Set up price labels (A4)"), labels);
    PriceLabelsBox->setObjectName(QStringLiteral("PriceLabelsBox"));
    // Seven entries end at row 2, column 0, so the box spans the two cells left in that row.
    static_cast<QGridLayout*>(labels->layout())->addWidget(PriceLabelsBox, 2, 1, 1, 2);
    // The box works like a button: a tick opens the screen and is taken off again when the call
    // returns. The clicked signal is used because setChecked does not send it, so clearing the
    // tick does not come back here.
    connect(PriceLabelsBox, &QCheckBox::clicked, this, [this](bool ticked) {
        if (!ticked)
            return;
        openHubScreen(HubScreen::PriceLabelsA4, *hub_, this);
        PriceLabelsBox->setChecked(false);
    });
    bottom->addWidget(labels);
    bottom->addWidget(group("Utilities", 2, {{"Get/view image", HubScreen::ItemImage}, {"Export", HubScreen::Export},
                                             {"Load from file", HubScreen::LoadFromFile},
                                             {"Update from file", HubScreen::UpdateFromFile},
                                             {"Update prices", HubScreen::UpdatePrices}}));
    outer->addLayout(bottom);

    // Status bar: three panels.
    auto* status = new QHBoxLayout;
    StatusPanel1 = label(this, "StatusPanel1");
    StatusPanel2 = label(this, "StatusPanel2");
    StatusPanel3 = label(this, "StatusPanel3");
    StatusPanel1->setFixedWidth(150);
    StatusPanel2->setFixedWidth(150);
    StatusPanel3->setFixedWidth(450);
    for (QLabel* l : {StatusPanel1, StatusPanel2, StatusPanel3}) {
        l->setWordWrap(false);
        l->setFrameShape(QFrame::Panel);
        l->setFrameShadow(QFrame::Sunken);
        status->addWidget(l);
    }
    status->addStretch();
    outer->addLayout(status);

    platform::touch::highlightFocusedEdits(*this);
    platform::WindowPlacement::keep(*this, kPlacementSection);

    // The hub's keys come before its controls'.
    const std::pair<int, std::function<void()>> keys[] = {
        {Qt::Key_F1, [this] { openHubScreen(HubScreen::Help, *hub_, this); }},
        {Qt::Key_F2, [this] { if (hub_->bBrowsing) openHubScreenHere(HubScreen::AddItem); }},
        {Qt::Key_F3, [this] { if (hub_->bBrowsing) openHubScreenHere(HubScreen::EditItem); }},
        {Qt::Key_F6, [this] { if (hub_->bBrowsing) DeleteItem(); }},
    };
    for (const auto& [key, run] : keys) {
        auto* s = new QShortcut(QKeySequence(key), this);
        s->setContext(Qt::WindowShortcut);
        connect(s, &QShortcut::activated, this, run);
    }

    // textChanged comes with each edit of the text, so the hub searches while the user types, and
    // it is also called when a box is emptied.
    connect(CodeEdit, &QLineEdit::textChanged, this, [this](const QString& t) { hub_->searchCode(t); });
    connect(DescEdit, &QLineEdit::textChanged, this, [this](const QString& t) { hub_->searchDescription(t); });
    connect(AltEdit, &QLineEdit::textChanged, this, [this](const QString& t) { hub_->searchAltCode(t); });
    connect(GotoButton, &QPushButton::clicked, this, [this] {
        if (!CodeEdit->text().isEmpty())
            hub_->GotoStockCode(CodeEdit->text());
    });
    // The hub handles the click first, because titlesChanged makes the header ask it again which
    // title is bold.
    connect(StockGrid->horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int section) {
        if (section >= 0 && section < kHubColumns)
            hub_->titleClick(HubColumn(section));
        model->titlesChanged();
    });
    // This passes the user's own moves in the grid to the hub. Moves made by showCurrent are
    // skipped through moving_, or each one would be sent back to the hub it came from. An invalid
    // index means that the selection was cleared.
    connect(StockGrid->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& current) {
                if (!moving_ && current.isValid())
                    hub_->setCurrentRow(current.row());
            });
    connect(StockGrid, &QTableView::doubleClicked, this, [this] {
        if (!hub_->isEmpty())
            openHubScreen(HubScreen::ViewItem, *hub_, this);
    });
    connect(DeleteButton, &QPushButton::clicked, this, &TMaterialsForm::DeleteItem);
    connect(NewLevelsButton, &QPushButton::clicked, this, &TMaterialsForm::NewStockLevels);
    connect(BatchButton, &QPushButton::clicked, this, &TMaterialsForm::BatchDetails);
    connect(RefreshTotalsButton, &QPushButton::clicked, this, [this] {
        hub_->CalcStockValue();
        refreshShown();
    });
    // Exit goes through close so that closeEvent can ask the hub first.
    connect(ExitButton, &QPushButton::clicked, this, &QDialog::close);

    // The callbacks are set last, when the grid and the buttons they touch exist. They hold a bare
    // this, so the destructor has to take them off again.
    hub_->onListChanged = [this] { model->reset(); };
    hub_->onCurrentChanged = [this] { showCurrent(); };
}

TMaterialsForm::~TMaterialsForm()
{
    // From here on the hub must not call into a form that is being taken apart.
    hub_->onListChanged = nullptr;
    hub_->onCurrentChanged = nullptr;
    // The grid outlives hub_ (children go with the widget base) and its
    // header still asks the model for titles: the model goes first.
    StockGrid->setModel(nullptr);
    // The model refers to the hub, so it has to go before hub_ is destroyed. Deleting it by hand
    // also removes it from the form's children, so it is not deleted a second time with them.
    delete model;
    model = nullptr;
}

// Copies the hub's caption, totals, date and button states into the widgets. It does not reload
// the grid's rows, which follow the hub's callbacks instead. The hub must be up to date before the
// call, as with CalcStockValue in the handler for Refresh totals.
void TMaterialsForm::refreshShown()
{
    paintBackground(this, kWheat);
    paintBackground(PackageLegend, kPackageColour);
    paintBackground(ComboLegend, kComboColour);
    setWindowTitle(hub_->caption());
    const HubButtons& b = hub_->buttons();
    PackageLegend->setText(b.packageLegend);
    ItemDetailsButton->setVisible(b.itemDetailsVisible);
    ItemDetailsButton->setEnabled(b.itemDetailsEnabled);
    SuppDetailsButton->setVisible(b.suppliersDetailsVisible);
    Button13->setVisible(b.optionsVisible);
    Button5->setVisible(b.packageItemsVisible);
    Button5->setEnabled(b.packageItemsEnabled);
    BatchButton->setVisible(b.batchDetailsVisible);
    const HubTotals& t = hub_->totals();
    TotalItemsLabel->setText(t.itemsText());
    TotalValueLabel->setText(t.valueText());
    TotalRetailLabel->setText(t.retailText());
    StatusPanel2->setText(hub_->statusDate());
    StatusPanel3->setText(HubText::StatusText);
}

// This is for commands after which the labels and buttons may have to change. Handlers that call
// openHubScreen directly, such as those for help and for viewing an item, leave them as they are.
void TMaterialsForm::openHubScreenHere(HubScreen screen)
{
    openHubScreen(screen, *hub_, this);
    // What the screen saved shows (the totals marked out of date).
    refreshShown();
}

// Makes the grid follow the hub's current row; a negative row clears the selection. Unlike
// showGridRow it does not block the selection model's signals, so the view still reacts to the
// move, and moving_ only keeps the form's own handler from passing it back to the hub.
void TMaterialsForm::showCurrent()
{
    const int row = hub_->currentRow();
    moving_ = true;
    if (row >= 0) {
        const QModelIndex at = model->index(row, 0);
        StockGrid->selectionModel()->setCurrentIndex(at, QItemSelectionModel::ClearAndSelect
                                                             | QItemSelectionModel::Rows);
        StockGrid->scrollTo(at);
    } else {
        StockGrid->selectionModel()->clear();
    }
    moving_ = false;
    // Only the states copied here are renewed when the row changes; the other buttons wait for
    // refreshShown.
    const HubButtons& b = hub_->buttons();
    Button5->setEnabled(b.packageItemsEnabled);
    ItemDetailsButton->setEnabled(b.itemDetailsEnabled);
    BatchButton->setVisible(b.batchDetailsVisible);
    // The model sends no dataChanged, so this repaint is what shows new text or colours in rows
    // that stayed in place.
    StockGrid->viewport()->update();
}

void TMaterialsForm::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // A window gets a show event each time it is shown again, but the first activation must run
    // once. The flag is set before FormActivate so that another show event during that call does
    // not start a second one.
    if (shown_)
        return;
    shown_ = true;
    const QString icon = platform::paths().mapWindowsPath(QStringLiteral("c:\\VRD\\ferrowico.ico"));
    if (QFileInfo(icon).isFile())
        setWindowIcon(QIcon(icon));
    // The hub is activated first because the three calls after it depend on its state:
    // refreshShown and showCurrent copy from it, and the columns are then fitted to the filled
    // grid.
    hub_->FormActivate(StockHub::Activation::FirstShow);
    refreshShown();
    showCurrent();
    fitColumns();
}

void TMaterialsForm::changeEvent(QEvent* event)
{
    QDialog::changeEvent(event);
    // The event comes both when the window gains and when it loses activation. Before the first
    // show it is ignored, because showEvent does the first activation itself.
    if (event->type() != QEvent::ActivationChange || !shown_)
        return;
    if (!isActiveWindow()) {
        // Which window took over is known once the change has settled: a
        // modal screen the hub opened hands the focus straight back and
        // runs no activation; another window of the program does.
        QTimer::singleShot(0, this, [this] {
            QWidget* now = QApplication::activeWindow();
            // The result is true only if another window of this program is active and none is
            // modal. If the user went to a different program, activeWindow is null and the flag is
            // false, so coming back does not activate the hub again.
            leftForNonModal_ = now && now != this && !QApplication::activeModalWidget();
        });
        return;
    }
    if (leftForNonModal_) {
        // The flag is cleared before the hub runs, so if FormActivate itself causes a change of
        // activation, the same return is not handled twice.
        leftForNonModal_ = false;
        hub_->FormActivate(StockHub::Activation::NonModalWindowClosed);
        refreshShown();
        showCurrent();
    }
}

void TMaterialsForm::closeEvent(QCloseEvent* event)
{
    // If the hub refuses, the ignored event keeps the window open and bTablesOpen stays as it was.
    // The flag is cleared only once closing is agreed.
    if (!hub_->canClose()) {
        event->ignore();
        return;
    }
    hub_->bTablesOpen = false;
    QDialog::closeEvent(event);
}

void TMaterialsForm::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    fitColumns();
}

// Starts from the present widths, so columns the user has dragged count in the new fit. The
// viewport's width is used because it leaves out the row header and the scroll bar. The result
// must have an entry for each of the kHubColumns columns, since it is indexed without a check.
// Runs at the first show and at each resize.
void TMaterialsForm::fitColumns()
{
    std::vector<int> widths;
    for (int c = 0; c < kHubColumns; ++c)
        widths.push_back(StockGrid->columnWidth(c));
    widths = fittedColumnWidths(widths, hubColumnMinimums(), StockGrid->viewport()->width());
    for (int c = 0; c < kHubColumns; ++c)
        StockGrid->setColumnWidth(c, widths[size_t(c)]);
}

void TMaterialsForm::DeleteItem()
{
    // The qualifier is needed: inside the class a plain DeleteItem means this method, which takes
    // no arguments. showCurrent then puts the selection on whatever row the hub holds now, whether
    // or not an item was removed.
    stock::DeleteItem(*hub_);
    showCurrent();
}

void TMaterialsForm::NewStockLevels()
{
    openHubScreen(HubScreen::NewStockLevels, *hub_, this);
}

void TMaterialsForm::BatchDetails()
{
    openHubScreen(HubScreen::BatchDetails, *hub_, this);
}

void runStockHub(const QString& dataFolder, const StockHubRequest& request, QWidget* owner)
{
    // The form lives on the stack, so runModal must not return before the window is finished with.
    // It is destroyed here, ahead of owner, and takes itself off the owner's list of children.
    TMaterialsForm hub(dataFolder, request, owner);
    platform::dialogs().runModal(hub);
}

} // namespace brindle::stock::forms
