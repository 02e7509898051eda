/*
 * Runs two full-screen docket pickers and hands the caller the identifiers of the docket chosen,
 * or nothing when the screen was left without a choice. Showing a form runs FormActivate(), which
 * clears the last choice, opens a fresh rules object for iCoyCode and gives its list to a grid
 * model that only points to it. In the review form, filters and date, time or customer searches
 * detach the model, change the list and attach it again, while a docket number search only moves
 * the selection. A choice goes through take(), which fills the public fields and accepts;
 * bSelected then tells FormDocketScreens whether those fields count.
 */
#include "pos/forms/DocketReviewForm.h"

#include "data/DataError.h"
#include "platform/Dialogs.h"
#include "platform/Paths.h"
#include "platform/TouchLook.h"
#include "pos/Money.h"
#include "pos/forms/DocketGrid.h"
#include "pos/forms/FormParts.h"
#include "shell/CompanyControl.h"
#include "shell/forms/FormParts.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QTableView>
#include <QTableWidget>
#include <QVBoxLayout>

namespace brindle::pos {

using forms::DocketColumn;
using forms::DocketListModel;
using forms::kHighlight;
using forms::kMoneyGreen;

namespace {

QString dateText(const DocketHeader& h) { return h.slipDate.toString(QStringLiteral("d MMM yyyy")); }

// Full screen, no border icons, dim grey.
void fillScreen(QDialog& form)
{
    platform::touch::paintDimGrey(form);
    // primaryScreen() is null when the platform has no screen; the form then keeps the geometry it
    // had.
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        form.setGeometry(screen->geometry());
}

QString busName(int coyCode)
{
    const std::optional<shell::CompanyRecord> coy =
        shell::CompanyControl(platform::paths().dataDir()).company(coyCode);
    // A code without a company record gives an empty name, so the window title simply ends after
    // its colon.
    return coy ? coy->busName : QString();
}

// A table failure: shown, and what is on the screen stays.
template <typename F>
bool shownOnFailure(F f)
{
    // Only DataError is caught; any other exception passes on to the caller. Whatever f changed
    // before it threw stays changed, so callers must be able to go on from a half-done step.
    try {
        f();
        return true;
    } catch (const data::DataError& e) {
        platform::dialogs().error(QString::fromStdString(e.what()));
        return false;
    }
}

// "F1 - Help", the select button and "Cancel (F5)" along the bottom.
void addButtonBar(QDialog& form, QVBoxLayout* outer, const QString& selectCaption, QPushButton*& select,
                  QPushButton*& cancel)
{
    // Both buttons go back through the reference parameters because each form keeps them in its
    // own public fields and connects them itself.
    auto* buttons = new QHBoxLayout;
    select = forms::touchButton(&form, "BitBtn2", selectCaption, Qt::green);
    cancel = forms::touchButton(&form, "BitBtn1", QStringLiteral("Cancel (F5)"));
    buttons->addWidget(new QLabel(QStringLiteral("F1 - Help"), &form));
    buttons->addStretch();
    buttons->addWidget(select);
    buttons->addWidget(cancel);
    outer->addLayout(buttons);
}

// F4 stands for the select button (nothing while it is off), F5 closes;
// true when the key was one of them.
template <typename Choose>
bool selectKeys(QDialog& form, QKeyEvent* event, const QPushButton* select, Choose choose)
{
    // The key calls choose() directly instead of clicking the button, which lets a form apply
    // another rule to the key than to the button. It counts as handled even while the button is
    // off, so it does not travel on to QDialog.
    if (event->key() == Qt::Key_F4) {
        if (select->isEnabled())
            choose();
        return true;
    }
    if (event->key() == Qt::Key_F5) {
        form.reject();
        return true;
    }
    return false;
}

// The docket number box: moves the grid to the row found, if any.
template <typename Find>
void moveToDocket(forms::DocketListModel* model, QTableView* grid, Find find)
{
    // Stays empty both when nothing matches and when find() throws, and in either case the
    // selection does not move.
    std::optional<int> row;
    shownOnFailure([&] { row = find(); });
    if (row) {
        // Must come before selectRow(): the model reads 60 rows at a time, so row 150 is not in
        // the grid until the third page has been read.
        model->loadTo(*row);
        forms::selectRow(grid, *row);
    }
}

} // namespace

// ---- TSalesReviewForm ----------------------------------------------------

TSalesReviewForm::TSalesReviewForm(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("SalesReviewForm"));
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    auto* outer = new QVBoxLayout(this);

    auto* searches = new QGridLayout;
    SrchQuEdit = forms::editField(this, "SrchQuEdit");
    edDateSrch = forms::editField(this, "edDateSrch");
    edTimeSrch = forms::editField(this, "edTimeSrch");
    // The mask lets a digit position stay blank, which is why edTimeSrchChange() reads
    // displayText() and not text().
    edTimeSrch->setInputMask(QStringLiteral("00:00:00"));
    forms::addRow(searches, 0, QStringLiteral("Search for docket no. :"), SrchQuEdit);
    forms::addRow(searches, 1, QStringLiteral("Search by date (dd/mm/yyyy) :"), edDateSrch);
    forms::addRow(searches, 2, QStringLiteral("Search by time (HH:MM:SS):"), edTimeSrch);
    CheckBox1 = new QCheckBox(QStringLiteral("Display interrupted transactions only"), this);
    CheckBox2 = new QCheckBox(QStringLiteral("Display free sales"), this);
    CheckBox3 = new QCheckBox(QStringLiteral("Display loyalty redemptions"), this);
    CheckBox4 = new QCheckBox(QStringLiteral("Display partially completed transaction only"), this);
    int boxRow = 0;
    // boxRow counts from 0 and places the boxes beside the searches, while the object names count
    // from 1. The fourth box lands in row 3, one below the last search field.
    for (QCheckBox* box : {CheckBox1, CheckBox2, CheckBox3, CheckBox4}) {
        box->setObjectName(QStringLiteral("CheckBox%1").arg(boxRow + 1));
        searches->addWidget(box, boxRow++, 2);
        // clicked comes only from the user, unlike toggled, so the setChecked() calls in
        // checkBoxClick() and FormActivate() do not start another filter run.
        connect(box, &QCheckBox::clicked, this, [this, box] { checkBoxClick(box); });
    }
    auto* customer = new QHBoxLayout;
    edfirst = forms::editField(this, "edfirst");
    edlast = forms::editField(this, "edlast");
    gobtn = forms::touchButton(this, "gobtn", QStringLiteral("Go"));
    customer->addWidget(new QLabel(QStringLiteral("Customer - First : "), this));
    customer->addWidget(edfirst);
    customer->addWidget(new QLabel(QStringLiteral("Last :"), this));
    customer->addWidget(edlast);
    customer->addWidget(gobtn);
    outer->addLayout(searches);
    outer->addLayout(customer);

    // The customer and cashier columns use review_ without a null check. That holds because
    // showList() gives the model a list only when review_ exists, so there is no row to draw
    // without it.
    model_ = new DocketListModel(
        {
            {QStringLiteral("Receipt No."), [](const DocketHeader& h) { return docketNumberText(h.slipNo); }},
            {QStringLiteral("Type"), [](const DocketHeader& h) { return h.saleType; }, kMoneyGreen, Qt::AlignCenter},
            {QStringLiteral("Customer"), [this](const DocketHeader& h) { return review_->customerName(h.cliCode); }},
            {QStringLiteral("Amount"), [](const DocketHeader& h) { return forms::currencyText(h.netAmt); }},
            {QStringLiteral("Amount tendered"), [](const DocketHeader& h) { return forms::currencyText(h.tendered); },
             kHighlight},
            {QStringLiteral("Date"), dateText},
            {QStringLiteral("Change"), [](const DocketHeader& h) { return forms::currencyText(h.change); },
             QColor(Qt::yellow)},
            {QStringLiteral("Cashier"), [this](const DocketHeader& h) { return review_->cashierName(h.cashier); },
             kMoneyGreen, Qt::AlignRight | Qt::AlignVCenter},
            {QStringLiteral("Time"), [](const DocketHeader& h) { return h.timeStr; }},
            {QStringLiteral("Check"), [](const DocketHeader& h) { return h.linkCode; }},
        },
        this);
    DBGrid1 = forms::docketGrid(this, "DBGrid1");
    DBGrid1->setModel(model_);
    auto* gridRow = new QHBoxLayout;
    gridRow->addWidget(DBGrid1, 1);
    auto* steps = new QVBoxLayout;
    PriorBtn = forms::touchButton(this, "PriorBtn", QStringLiteral("\u25B2"));
    NextBtn = forms::touchButton(this, "NextBtn", QStringLiteral("\u25BC"));
    steps->addWidget(PriorBtn);
    steps->addWidget(NextBtn);
    steps->addStretch();
    gridRow->addLayout(steps);
    outer->addLayout(gridRow, 1);

    addButtonBar(*this, outer, QStringLiteral("Review (F4)"), BitBtn2, BitBtn1);

    platform::touch::highlightFocusedEdits(*this);
    connect(SrchQuEdit, &QLineEdit::textChanged, this, &TSalesReviewForm::SrchQuEditChange);
    connect(edDateSrch, &QLineEdit::textChanged, this, &TSalesReviewForm::edDateSrchChange);
    connect(edTimeSrch, &QLineEdit::textChanged, this, &TSalesReviewForm::edTimeSrchChange);
    connect(gobtn, &QPushButton::clicked, this, &TSalesReviewForm::gobtnClick);
    connect(BitBtn2, &QPushButton::clicked, this, &TSalesReviewForm::BitBtn2Click);
    connect(BitBtn1, &QPushButton::clicked, this, &TSalesReviewForm::BitBtn1Click);
    // One handler serves both buttons, with step -1 for up and 1 for down. The step = step capture
    // makes a plain copy, since C++17 does not let a lambda capture a structured binding by name.
    for (auto [button, step] : {std::pair{PriorBtn, -1}, std::pair{NextBtn, 1}}) {
        connect(button, &QPushButton::clicked, this, [this, step = step] {
            // With no row selected selectedRow() is -1, so down goes to row 0 and up gives -2,
            // which the range check below drops.
            const int to = forms::selectedRow(DBGrid1) + step;
            // The target may lie just past the rows read so far. With 60 rows loaded and row 59
            // selected, down gives 60, so the next page is fetched before the range check.
            if (to >= model_->rowCount() && model_->canFetchMore({}))
                model_->fetchMore({});
            if (to >= 0 && to < model_->rowCount())
                forms::selectRow(DBGrid1, to);
        });
    }
}

TSalesReviewForm::~TSalesReviewForm()
{
    // The model is a child of the form and is deleted by the QObject base, after review_ and its
    // list are gone. Detaching it here keeps it from pointing to a destroyed list meanwhile.
    model_->setList(nullptr);
}

void TSalesReviewForm::showEvent(QShowEvent* event)
{
    // Each show starts over through FormActivate(), so iCoyCode must be set before the form is
    // shown.
    QDialog::showEvent(event);
    FormActivate();
}

void TSalesReviewForm::FormActivate()
{
    fillScreen(*this);
    sSalesSlip.clear();
    sSlipNo.clear();
    bSelected = false;
    CheckBox1->setChecked(false);
    setWindowTitle(QStringLiteral("Review/select existing sales dockets for :  ") + busName(iCoyCode));
    // The model lets go of the old list before review_ is replaced, because the assignment
    // destroys that list. If the new DocketReview cannot be built, the assignment never happens
    // and review_ keeps its former value, null on a first showing.
    shownOnFailure([&] {
        model_->setList(nullptr);
        review_ = std::make_unique<DocketReview>(platform::paths().dataDir(), iCoyCode);
        review_->DisplayTransactions();
    });
    // Outside the guarded block so that it also runs after a failure and attaches whatever list
    // there is.
    showList();
}

void TSalesReviewForm::showList()
{
    // Attaching shows the list from its first page again, so an earlier selection is not kept: the
    // first row is selected, or nothing when the list is empty.
    model_->setList(review_ ? &review_->list() : nullptr);
    forms::selectRow(DBGrid1, model_->rowCount() > 0 ? 0 : -1);
    forms::shareSpareWidth(DBGrid1, {{0, 100}, {1, 200}});
}

template <typename F>
void TSalesReviewForm::guarded(F f)
{
    // review_ is null until a first successful open, and then there is no list to search or
    // filter.
    if (!review_)
        return;
    // The model must not read the list while f changes it. showList() attaches it again even if f
    // failed, so the grid always ends up matching the list as f left it.
    model_->setList(nullptr);
    shownOnFailure(f);
    showList();
}

void TSalesReviewForm::DisplayTransactions()
{
    guarded([&] { review_->DisplayTransactions(); });
}

void TSalesReviewForm::checkBoxClick(QCheckBox* box)
{
    // The boxes act as a group in which at most one is ticked. Ticking CheckBox2 while CheckBox1
    // is on clears CheckBox1 and gives Free; clicking CheckBox2 again unticks it and leaves None,
    // the unfiltered case.
    const std::pair<QCheckBox*, ReviewFilter> boxes[] = {{CheckBox1, ReviewFilter::Interrupted},
                                                         {CheckBox2, ReviewFilter::Free},
                                                         {CheckBox3, ReviewFilter::Loyalty},
                                                         {CheckBox4, ReviewFilter::PartPaid}};
    ReviewFilter filter = ReviewFilter::None;
    for (const auto& [b, f] : boxes) {
        if (b != box)
            b->setChecked(false);
        else if (b->isChecked())
            filter = f;
    }
    guarded([&] { review_->setFilter(filter); });
}

void TSalesReviewForm::SrchQuEditChange()
{
    // Runs at every keystroke. The model stays attached here, as moveToDocket() needs its rows to
    // load and select the docket found.
    if (review_)
        moveToDocket(model_, DBGrid1, [&] { return review_->findSlip(SrchQuEdit->text()); });
}

void TSalesReviewForm::edDateSrchChange()
{
    // Called for every change of the text, so searchDate() also gets half-typed dates and the
    // emptied field.
    guarded([&] { review_->searchDate(edDateSrch->text()); });
}

void TSalesReviewForm::edTimeSrchChange()
{
    // displayText() keeps the blanks of the mask, so every digit stays in its place. After typing
    // only 9, text() would be "9::", while displayText() still has all eight characters.
    guarded([&] { review_->searchTime(edTimeSrch->displayText()); });
}

void TSalesReviewForm::gobtnClick()
{
    // The first name is required; a last name alone starts no search, while an empty last name is
    // passed on as it is.
    if (!review_ || edfirst->text().isEmpty())
        return;
    guarded([&] { review_->searchCustomer(edfirst->text(), edlast->text()); });
}

const DocketHeader* TSalesReviewForm::selectedDocket() const
{
    // Without a selection the row is -1, for which the model returns nullptr, so callers have to
    // check.
    return model_->docket(forms::selectedRow(DBGrid1));
}

void TSalesReviewForm::take(const ReviewChoice& choice)
{
    // All fields are set before accept(), since that ends the modal run and the caller reads them
    // next.
    bSelected = true;
    sSalesSlip = choice.sSalesSlip;
    sSlipNo = choice.sSlipNo;
    bNotProcessed = choice.bNotProcessed;
    accept();
}

void TSalesReviewForm::BitBtn2Click()
{
    // An empty list reads as a docket without a total.
    const DocketHeader* h = selectedDocket();
    // choose() may give no choice; the form then stays open and bSelected stays false.
    if (const std::optional<ReviewChoice> choice = DocketReview::choose(h ? *h : DocketHeader{}))
        take(*choice);
}

void TSalesReviewForm::BitBtn1Click()
{
    // bSelected is still false from FormActivate(), so the caller sees no choice.
    reject();
}

void TSalesReviewForm::keyPressEvent(QKeyEvent* event)
{
    // F4 asks chooseByKey() where the button asks choose(), so a change to one rule does not reach
    // the other.
    const bool handled = selectKeys(*this, event, BitBtn2, [this] {
        const DocketHeader* h = selectedDocket();
        if (const std::optional<ReviewChoice> choice = DocketReview::chooseByKey(h ? *h : DocketHeader{}))
            take(*choice);
    });
    // Other keys keep their usual dialog meaning, such as Escape closing the form.
    if (!handled)
        QDialog::keyPressEvent(event);
}

void TSalesReviewForm::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    // The same columns and minimums as in showList(); keep the two in step, or the widths will
    // jump on a resize.
    forms::shareSpareWidth(DBGrid1, {{0, 100}, {1, 200}});
}

// ---- THeldSalesReviewForm ------------------------------------------------

THeldSalesReviewForm::THeldSalesReviewForm(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("HeldSalesReviewForm"));
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    auto* outer = new QVBoxLayout(this);
    auto* search = new QHBoxLayout;
    SrchQuEdit = forms::editField(this, "SrchQuEdit");
    search->addWidget(new QLabel(QStringLiteral("Search for receipt :"), this));
    search->addWidget(SrchQuEdit);
    search->addStretch();
    outer->addLayout(search);

    // The name column uses held_ unchecked, which holds because FormActivate() attaches a list
    // only when held_ exists.
    model_ = new DocketListModel(
        {
            {QStringLiteral("Docket"), [](const DocketHeader& h) { return docketNumberText(h.slipNo); }},
            {QStringLiteral("Name"), [this](const DocketHeader& h) { return held_->customerName(h.cliCode); }},
            {QStringLiteral("Amount"), [](const DocketHeader& h) { return Money::text(h.netAmt); }, kHighlight},
            {QStringLiteral("Date"), dateText},
            {QStringLiteral("Cashier Code"), [](const DocketHeader& h) { return h.cashier; }, kMoneyGreen,
             Qt::AlignRight | Qt::AlignVCenter},
        },
        this);
    DBGrid1 = forms::docketGrid(this, "DBGrid1");
    DBGrid1->setAccessibleName(QStringLiteral("Dockets"));
    DBGrid1->setModel(model_);
    outer->addWidget(DBGrid1, 1);
    outer->addWidget(forms::gridNavigator(this, DBGrid1, true));

    // Unlike the docket grid this one holds its own cells, which showLines() fills in full for one
    // docket at a time.
    DBGrid2 = new QTableWidget(0, 3, this);
    DBGrid2->setObjectName(QStringLiteral("DBGrid2"));
    DBGrid2->setAccessibleName(QStringLiteral("Lines of the docket"));
    DBGrid2->setHorizontalHeaderLabels({QStringLiteral("Qty."), QStringLiteral("Description"),
                                        QStringLiteral("Unit price")});
    DBGrid2->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGrid2->setEditTriggers(QAbstractItemView::NoEditTriggers);
    outer->addWidget(DBGrid2, 1);
    outer->addWidget(forms::gridNavigator(this, DBGrid2, true));

    addButtonBar(*this, outer, QStringLiteral("Release (F4)"), BitBtn2, BitBtn1);

    platform::touch::highlightFocusedEdits(*this);
    connect(SrchQuEdit, &QLineEdit::textChanged, this, &THeldSalesReviewForm::SrchQuEditChange);
    connect(BitBtn2, &QPushButton::clicked, this, &THeldSalesReviewForm::BitBtn2Click);
    connect(BitBtn1, &QPushButton::clicked, this, &THeldSalesReviewForm::BitBtn1Click);
    // Has to come after setModel(), which gives the view a new selection model; an earlier
    // connection would miss its signals.
    connect(DBGrid1->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &THeldSalesReviewForm::showLines);
}

THeldSalesReviewForm::~THeldSalesReviewForm()
{
    // As in the review form, the model outlives held_ during destruction and must not keep its
    // list.
    model_->setList(nullptr);
}

void THeldSalesReviewForm::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    FormActivate();
}

void THeldSalesReviewForm::FormActivate()
{
    sSlipCoy.clear();
    sSlipNo.clear();
    bSelected = false;
    fillScreen(*this);
    setWindowTitle(QStringLiteral("Review/select existing sales records for :  ") + busName(iCoyCode));
    // Detached first because replacing held_ destroys the list the model points to. If opening
    // fails, held_ keeps its former value and that list is attached again below.
    model_->setList(nullptr);
    shownOnFailure([&] { held_ = std::make_unique<HeldDockets>(platform::paths().dataDir(), iCoyCode); });
    model_->setList(held_ ? &held_->list() : nullptr);
    forms::selectRow(DBGrid1, model_->rowCount() > 0 ? 0 : -1);
    // Called directly because selecting nothing in a grid without a selection may raise no signal,
    // and the lines of an earlier docket would stay on the screen.
    showLines();
    forms::shareSpareWidth(DBGrid1, {{1, 250}});
}

const DocketHeader* THeldSalesReviewForm::selectedDocket() const
{
    return model_->docket(forms::selectedRow(DBGrid1));
}

void THeldSalesReviewForm::showLines()
{
    // Stays empty when no docket is selected or the read fails, so the grid below is emptied and
    // does not show the lines of another docket.
    std::vector<DocketLine> lines;
    if (const DocketHeader* h = selectedDocket())
        shownOnFailure([&] { lines = held_->lines(*h); });
    DBGrid2->setRowCount(int(lines.size()));
    for (int r = 0; r < int(lines.size()); ++r) {
        const DocketLine& l = lines[size_t(r)];
        auto cell = [&](int column, const QString& text, const QColor& colour, Qt::Alignment alignment) {
            auto* item = new QTableWidgetItem(text);
            item->setBackground(colour);
            item->setForeground(Qt::black);
            item->setTextAlignment(alignment);
            // The table takes ownership of the item and deletes the one it replaces.
            DBGrid2->setItem(r, column, item);
        };
        cell(0, QString::number(l.noItems), kMoneyGreen, Qt::AlignCenter);
        cell(1, l.saleDesc, kMoneyGreen, Qt::AlignLeft | Qt::AlignVCenter);
        cell(2, Money::text(l.unitPrice), kHighlight, Qt::AlignLeft | Qt::AlignVCenter);
    }
    forms::shareSpareWidth(DBGrid2, {{1, 650}});
}

void THeldSalesReviewForm::SrchQuEditChange()
{
    if (held_)
        moveToDocket(model_, DBGrid1, [&] { return held_->findSlip(SrchQuEdit->text()); });
}

void THeldSalesReviewForm::take(const std::optional<HeldChoice>& choice)
{
    // No choice leaves the form open with its fields untouched.
    if (!choice)
        return;
    bSelected = true;
    sSlipCoy = choice->sSlipCoy;
    sSlipNo = choice->sSlipNo;
    accept();
}

void THeldSalesReviewForm::BitBtn2Click()
{
    // The pointer may be null when no row is selected; release() receives it as it is, where the
    // review form passes an empty docket.
    take(HeldDockets::release(selectedDocket()));
}

void THeldSalesReviewForm::BitBtn1Click()
{
    bSelected = false;
    reject();
}

void THeldSalesReviewForm::keyPressEvent(QKeyEvent* event)
{
    // F4 goes through releaseByKey() and the button through release(); both results end in the
    // same take().
    if (!selectKeys(*this, event, BitBtn2, [this] { take(HeldDockets::releaseByKey(selectedDocket())); }))
        QDialog::keyPressEvent(event);
}

void THeldSalesReviewForm::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    forms::shareSpareWidth(DBGrid1, {{1, 250}});
    forms::shareSpareWidth(DBGrid2, {{1, 650}});
}

// ---- FormDocketScreens ---------------------------------------------------

std::optional<ReviewChoice> FormDocketScreens::reviewDocket(int iCoyCode, bool selectEnabled)
{
    // The form lives only for this call, so the result is copied out of its fields before it goes.
    TSalesReviewForm form(owner_);
    form.iCoyCode = iCoyCode;
    // Switching the button off also switches off F4, as selectKeys() checks it; the dockets can
    // still be browsed.
    form.BitBtn2->setEnabled(selectEnabled);
    platform::dialogs().runModal(form);
    // bSelected decides, not the dialog's result code, so cancel, F5 and Escape all come back as
    // no choice.
    if (!form.bSelected)
        return std::nullopt;
    return ReviewChoice{form.sSalesSlip, form.sSlipNo, form.bNotProcessed};
}

std::optional<HeldChoice> FormDocketScreens::heldDocket(int iCoyCode, bool releaseEnabled)
{
    THeldSalesReviewForm form(owner_);
    // Set before runModal(), because showing the form opens the held dockets for this code.
    form.iCoyCode = iCoyCode;
    form.BitBtn2->setEnabled(releaseEnabled);
    platform::dialogs().runModal(form);
    if (!form.bSelected)
        return std::nullopt;
    return HeldChoice{form.sSlipCoy, form.sSlipNo};
}

} // namespace brindle::pos
