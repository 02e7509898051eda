/*
 * Shows one stock item of a company at a time, with its orders, invoices and sales over a range of
 * dates. The constructor reads the company's modes and name, loads the item list, builds and
 * connects the widgets, and ends by showing a first item. Buttons, search boxes and the picker all
 * turn the user's choice into an index into that list and pass it to showItem, which fills the
 * panel and then calls showSummaries. A changed date calls showSummaries alone. The item list
 * stays null when loading fails, so each use of it tests the pointer first.
 */
#include "stockreports/forms/StockCardForm.h"

#include "platform/Clock.h"
#include "platform/Dialogs.h"
#include "platform/TouchLook.h"
#include "platform/WindowPlacement.h"
#include "pos/Money.h"
#include "shell/forms/FormParts.h"
#include "stock/Navigator.h"
#include "stock/StockValues.h"
#include "stock/StockContext.h"
#include "stock/forms/ItemPickerForms.h"
#include "stock/forms/StockFormParts.h"
#include "stockreports/StockCard.h"
#include "stockreports/forms/StockReportDialogs.h"
#include "data/Table.h"

#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include <exception>

namespace brindle::stockreports::forms {

namespace {

// Starts with no rows; stockCardShow sets the row count each time it fills the grid. The headings
// fix the column count, so they must agree with the cells stockCardShow builds for the same grid.
QTableWidget* stockCardGrid(QWidget* parent, const QStringList& headings)
{
    auto* grid = new QTableWidget(0, int(headings.size()), parent);
    grid->setHorizontalHeaderLabels(headings);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    // Records 1, 3, 5, ... sky blue, the others the window's colour; the
    // selected row white on blue.
    grid->setAlternatingRowColors(true);
    // Works on a copy of the palette, which has no effect until setPalette hands it back. Base
    // paints rows 0, 2, 4 and AlternateBase the rows between. Both colour groups are set so that
    // the grid looks the same when its window isn't the active one.
    QPalette p = grid->palette();
    for (const QPalette::ColorGroup g : {QPalette::Active, QPalette::Inactive}) {
        p.setColor(g, QPalette::Base, stock::kSkyBlue);
        p.setColor(g, QPalette::AlternateBase, p.color(g, QPalette::Window));
        p.setColor(g, QPalette::Highlight, QColor(Qt::blue));
        p.setColor(g, QPalette::HighlightedText, QColor(Qt::white));
    }
    grid->setPalette(p);
    grid->verticalHeader()->hide();
    return grid;
}

// In the order of itemNav in the constructor, since button and move are paired by index there.
constexpr stock::NavMove kStockCardMoves[4] = {stock::NavMove::First, stock::NavMove::Prior, stock::NavMove::Next,
                                               stock::NavMove::Last};

// Fills the caller's totals and nav arrays, so both must outlive the call; here they are members
// of the form. totalCaptions needs at least three entries. The grid may come with another parent:
// adding it to this layout moves it into the box.
QGroupBox* stockCardGroup(QWidget* parent, const QString& caption, const QStringList& totalCaptions,
                          QLabel* totals[3], QTableWidget* grid, const char* navName, QPushButton* nav[4])
{
    auto* box = new QGroupBox(caption, parent);
    auto* layout = new QGridLayout(box);
    for (int i = 0; i < 3; ++i) {
        layout->addWidget(new QLabel(totalCaptions[i], box), i, 0);
        totals[i] = new QLabel(box);
        totals[i]->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        layout->addWidget(totals[i], i, 1);
    }
    layout->addWidget(grid, 3, 0, 1, 2);
    const QString prefix = QString::fromLatin1(navName);
    layout->addLayout(stock::forms::navigator(box, prefix,
                                              [grid](stock::NavMove move) {
                                                  // The current row is read at each click, so a move
                                                  // starts from the row the user last chose, not from
                                                  // where the navigator last stopped. A negative
                                                  // result leaves the selection alone, as on an empty
                                                  // grid.
                                                  const int row =
                                                      stock::movedRow(grid->currentRow(), grid->rowCount(), move);
                                                  if (row >= 0)
                                                      grid->selectRow(row);
                                              }),
                      4, 0, 1, 2);
    static const char* const names[4] = {"First", "Prior", "Next", "Last"};
    // Finds the buttons by object name, for example "OrderNav" and "First" give "OrderNavFirst".
    // The names must match those the navigator gives its buttons, as findChild returns null when
    // nothing matches.
    for (int i = 0; i < 4; ++i)
        nav[i] = box->findChild<QPushButton*>(prefix + QLatin1String(names[i]));
    return box;
}

// The two flags choose the columns and must suit the grid's headings: neither gives number, date
// and amount; sales puts the items before the amount; invoices puts the client code after it.
void stockCardShow(const StockCardSummary& s, QLabel* totals[3], QTableWidget* grid, bool sales, bool invoices)
{
    totals[0]->setText(QString::number(s.totalItems, 'f', 2));
    // The total is held in cents and goes through textOfCents, while a line's amount goes through
    // text. The two calls can't be swapped.
    totals[1]->setText(pos::Money::textOfCents(s.totalCents));
    totals[2]->setText(s.lastDate.isValid() ? s.lastDate.toString(QStringLiteral("dd MMMM yyyy")) : QString());
    // Also drops the rows left from the item or range shown before; with no lines the grid ends up
    // empty. The table owns the cells set below and deletes those they replace.
    grid->setRowCount(int(s.lines.size()));
    for (int r = 0; r < int(s.lines.size()); ++r) {
        const StockCardLine& l = s.lines[size_t(r)];
        QStringList cells{l.number, l.date.toString(QStringLiteral("dd/MM/yyyy"))};
        if (sales)
            cells << QString::number(l.items, 'f', 2);
        cells << pos::Money::text(l.amount);
        if (invoices)
            cells << l.cliCode;
        for (int c = 0; c < cells.size(); ++c)
            grid->setItem(r, c, new QTableWidgetItem(cells[c]));
    }
    // Gives the navigator a row to start from.
    if (!s.lines.empty())
        grid->selectRow(0);
}

}  // namespace

// The folder and the code are moved into members here, so the body must read dataFolder_ and
// sMatCode, not the parameters.
TMatStatsForm::TMatStatsForm(QString dataFolder, int coyCode, QString matCode, QWidget* parent)
    : QDialog(parent), iCoyCode(coyCode), sMatCode(std::move(matCode)), dataFolder_(std::move(dataFolder))
{
    setObjectName(QStringLiteral("MatStatsForm"));
    platform::WindowPlacement::keep(*this, QStringLiteral("MatStatsForm"));
    setStyleSheet(QStringLiteral("QDialog { background-color: rgb(245, 222, 179); }"));
    using shell::formparts::button;
    using shell::formparts::label;
    QString busName;
    // The order decides what is left after a failure. If the control table can't be opened,
    // bIsBooks is already set, but the name is blank and items_ stays null. The dialog is still
    // built, only without an item to show.
    try {
        stock::StockHubRequest request;
        request.iCoyCode = iCoyCode;
        stock::StockContext context(dataFolder_, request);
        bIsBooks = context.readModes().bHasBooks;
        data::Table control;
        control.open(dataFolder_, QStringLiteral("JXCntrl.DBF"));
        // The first name that isn't blank wins if several rows carry the company's code.
        control.forEachEqual(QStringLiteral("COYCODE"), iCoyCode, [&](const data::Table& t) {
            if (busName.isEmpty())
                busName = t.field(QStringLiteral("BUSNAME")).asString().trimmed();
        });
        items_ = std::make_unique<StockCardItems>(dataFolder_, iCoyCode);
    } catch (const std::exception&) {
        platform::dialogs().error(QStringLiteral("Unable to open all tables"));
    }
    setWindowTitle(QStringLiteral("Stock card summary for :  ") + busName);

    auto* panel = new QGroupBox(QStringLiteral(" Active Item  "), this);
    auto* panelLayout = new QGridLayout(panel);
    CodeLabel = label(panel, "CodeLabel");
    DescLabel = label(panel, "DescLabel");
    StatusLabel = label(panel, "StatusLabel");
    StockLabel = label(panel, "StockLabel");
    ValueLabel = label(panel, "ValueLabel");
    CreatedLabel = label(panel, "CreatedLabel");
    // bIsBooks must be known by now, since it picks the caption of the second row.
    const QList<std::pair<QString, QLabel*>> rows = {
        {QStringLiteral("Code :"), CodeLabel},
        {bIsBooks ? QStringLiteral("Title :") : QStringLiteral("Description :"), DescLabel},
        {QStringLiteral("Status :"), StatusLabel},
        {QStringLiteral("In stock :"), StockLabel},
        {QStringLiteral("Stock value :"), ValueLabel}};
    for (int i = 0; i < rows.size(); ++i) {
        panelLayout->addWidget(new QLabel(rows[i].first, panel), i, 0);
        panelLayout->addWidget(rows[i].second, i, 1);
    }
    // Placed from the number of rows above: with five of them the created line takes row 5 and the
    // buttons row 6, so adding a pair to the list moves both down.
    panelLayout->addWidget(CreatedLabel, int(rows.size()), 0, 1, 2);
    FirstButton = button(panel, "FirstButton", QStringLiteral("|<"));
    PriorButton = button(panel, "PriorButton", QStringLiteral("<"));
    NextButton = button(panel, "NextButton", QStringLiteral(">"));
    LastButton = button(panel, "LastButton", QStringLiteral(">|"));
    auto* nav = new QHBoxLayout;
    for (QPushButton* b : {FirstButton, PriorButton, NextButton, LastButton})
        nav->addWidget(b);
    panelLayout->addLayout(nav, int(rows.size()) + 1, 0, 1, 2);

    // Starts thirty days back, so on 31 March the range runs from 1 March. The dates come from the
    // application's clock.
    const QDate today = platform::appClock().today();
    StartEdit = new QDateEdit(today.addDays(-30), this);
    EndEdit = new QDateEdit(today, this);
    auto* range = new QHBoxLayout;
    range->addWidget(label(this, "StartCaption", QStringLiteral("Transactions between")));
    range->addWidget(StartEdit);
    range->addWidget(label(this, "EndCaption", QStringLiteral("and :")));
    range->addWidget(EndEdit);

    OrderGrid = stockCardGrid(this, {"Number", "Date", "Amount"});
    SalesGrid = stockCardGrid(this, {"Docket No.", "Date", "Items", "Amount"});
    InvoiceGrid = stockCardGrid(this, {"Invoice No.", "Date", "Amount", "Client code"});
    auto* orders = stockCardGroup(this, QStringLiteral("  Orders  "),
                                  {"Total items :", "Total value :", "Last order date :"}, OrderTotals, OrderGrid,
                                  "OrderNav", OrderNav);
    auto* invoiced = stockCardGroup(this, QStringLiteral("  Invoiced    "),
                                    {"Total items :", "Total value :", "Last invoice date :"}, InvoiceTotals,
                                    InvoiceGrid, "InvoiceNav", InvoiceNav);
    SalesGroup = stockCardGroup(this, QStringLiteral("  Sales  "),
                                {"Total items:", "Total sales value :", "Last sale date :"}, SalesTotals, SalesGrid,
                                "SalesNav", SalesNav);

    auto* search = new QGroupBox(QStringLiteral("  Search "), this);
    auto* searchLayout = new QGridLayout(search);
    CodeSearch = new QLineEdit(search);
    DescSearch = new QLineEdit(search);
    AltSearch = new QLineEdit(search);
    searchLayout->addWidget(new QLabel(QStringLiteral("By code:"), search), 0, 0);
    searchLayout->addWidget(CodeSearch, 0, 1);
    LookupButton = button(search, "LookupButton", QStringLiteral("..."));
    searchLayout->addWidget(LookupButton, 0, 2);
    searchLayout->addWidget(new QLabel(bIsBooks ? QStringLiteral("Search by title ;") : QStringLiteral("By description :"),
                                       search), 1, 0);
    searchLayout->addWidget(DescSearch, 1, 1);
    searchLayout->addWidget(new QLabel(QStringLiteral("By alternate code"), search), 2, 0);
    searchLayout->addWidget(AltSearch, 2, 1);

    AuditButton = button(this, "AuditButton", QStringLiteral("Audit"));
    AuditButton->setToolTip(QStringLiteral("Print/view materials audit report"));
    ExitButton = button(this, "ExitButton", QStringLiteral("E&xit"));

    auto* layout = new QGridLayout(this);
    layout->addWidget(panel, 0, 0);
    layout->addWidget(search, 0, 1);
    layout->addLayout(range, 1, 0, 1, 2);
    layout->addWidget(orders, 2, 0);
    layout->addWidget(invoiced, 2, 1);
    layout->addWidget(SalesGroup, 3, 0, 1, 2);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(AuditButton);
    buttons->addWidget(ExitButton);
    layout->addLayout(buttons, 4, 0, 1, 2);

    // Captured by copy in the button handlers, which run long after this constructor has returned.
    // It counts afresh at each click and gives 0 without an item list.
    const auto count = [this] { return items_ ? items_->count() : 0; };
    QPushButton* const itemNav[4] = {FirstButton, PriorButton, NextButton, LastButton};
    for (int i = 0; i < 4; ++i)
        connect(itemNav[i], &QPushButton::clicked, this, [this, count, move = kStockCardMoves[i]] {
            const int row = stock::movedRow(current_, count(), move);
            if (row >= 0)
                showItem(row);
        });
    connect(LookupButton, &QPushButton::clicked, this, [this] { LookupButtonClick(); });
    // The search boxes turn sky blue while they hold the focus.
    for (QLineEdit* edit : {CodeSearch, DescSearch, AltSearch})
        platform::touch::highlightFocusedEdits(*edit);
    // The panel doesn't depend on the dates, so only the summaries are read again.
    connect(StartEdit, &QDateEdit::dateChanged, this, [this] { showSummaries(); });
    connect(EndEdit, &QDateEdit::dateChanged, this, [this] { showSummaries(); });
    // Makes one handler for each search method. It runs at every change of the text, and blank
    // text or no match leaves the present item on the card. The method pointer is captured by
    // value because this helper is gone once the constructor ends.
    const auto searchWith = [this](int (StockCardItems::*find)(const QString&) const) {
        return [this, find](const QString& text) {
            if (!items_ || text.trimmed().isEmpty())
                return;
            const int at = ((*items_).*find)(text);
            if (at >= 0)
                showItem(at);
        };
    };
    connect(CodeSearch, &QLineEdit::textChanged, this, searchWith(&StockCardItems::searchCode));
    connect(DescSearch, &QLineEdit::textChanged, this, searchWith(&StockCardItems::searchDescription));
    connect(AltSearch, &QLineEdit::textChanged, this, searchWith(&StockCardItems::searchAlternate));
    connect(AuditButton, &QPushButton::clicked, this, [this] {
        TSupplierAuditForm audit(dataFolder_, iCoyCode, false, bIsBooks, this);
        platform::dialogs().runModal(audit);
    });
    connect(ExitButton, &QPushButton::clicked, this, &QDialog::reject);

    // A code found at index 7 opens the card there; a blank or unknown one opens it at 0; with no
    // items the index is -1. This has to come last, as showItem writes to the labels and grids and
    // reads the date edits.
    int first = 0;
    if (items_ && !sMatCode.trimmed().isEmpty()) {
        const int at = items_->indexOf(sMatCode);
        first = at >= 0 ? at : 0;
    }
    showItem(count() > 0 ? first : -1);
}

// Defined here because the header only declares StockCardItems, and unique_ptr needs the full type
// to delete it.
TMatStatsForm::~TMatStatsForm() = default;

void TMatStatsForm::LookupButtonClick()
{
    stock::forms::PickedItem picked;
    try {
        picked = stock::forms::pickItem(dataFolder_, iCoyCode, this);
    } catch (const std::exception& e) {
        platform::dialogs().warning(QString::fromUtf8(e.what()));
        return;
    }
    if (!picked.bSelected || !items_)
        return;
    // The picker returns a code, while the card works by index. A code that isn't in the list
    // leaves the card as it was.
    const int at = items_->indexOf(picked.CodeHolder);
    if (at >= 0)
        showItem(at);
}

// Doesn't check the index: callers pass one found in items_, or -1 for no item. current_ has to be
// set before showSummaries, which takes the item from it.
void TMatStatsForm::showItem(int index)
{
    current_ = index;
    const StockCardPanel p = items_ ? items_->panel(index) : StockCardPanel{};
    CodeLabel->setText(p.code);
    DescLabel->setText(p.description);
    StatusLabel->setText(p.status);
    StockLabel->setText(p.inStock);
    ValueLabel->setText(p.stockValue);
    CreatedLabel->setText(p.createdOn);
    showSummaries();
}

void TMatStatsForm::showSummaries()
{
    // Stays at its defaults when there is no item or the reading throws. The grids are then filled
    // from empty summaries, so the figures of the item shown before don't remain under a new code.
    StockCardSummaries s;
    try {
        if (items_ && current_ >= 0)
            s = stockCardSummaries(dataFolder_, iCoyCode, items_->matCode(current_), StartEdit->date(),
                                   EndEdit->date());
    } catch (const std::exception& e) {
        platform::dialogs().warning(QString::fromUtf8(e.what()));
    }
    stockCardShow(s.orders, OrderTotals, OrderGrid, false, false);
    stockCardShow(s.invoiced, InvoiceTotals, InvoiceGrid, false, true);
    stockCardShow(s.sales, SalesTotals, SalesGrid, true, false);
    // The summaries decide whether the sales box is seen, so it can come and go from one item to
    // the next.
    SalesGroup->setVisible(s.sales.shown);
}

}  // namespace brindle::stockreports::forms
