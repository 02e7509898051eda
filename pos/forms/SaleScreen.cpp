/*
 * Builds the counter's full-screen sale window and ties its widgets to a CounterSession. Touches
 * and typed text go to the session, its entry or one of the helpers for completion, review,
 * refunds and discounts; the result comes back through redraw(), which copies the session's state
 * into the widgets and is also the session's onChanged callback. The widgets must therefore all
 * exist before that callback is set. Showing the window activates the session, and done() closes
 * it once. While a modal window is open above this one, the buttons' signals are held back.
 */
#include "pos/forms/SaleScreen.h"

#include "pos/CounterPrinting.h"
#include "pos/DocketDiscount.h"
#include "pos/Refunds.h"
#include "pos/SaleCompletionFlow.h"
#include "pos/forms/CompletionDialogs.h"
#include "pos/forms/CustomerDisplay.h"
#include "pos/TouchButtons.h"

#include "data/DataError.h"
#include "platform/Dialogs.h"
#include "platform/Paths.h"
#include "platform/TouchLook.h"
#include "pos/CounterReview.h"
#include "pos/DocketLifeCycle.h"
#include "pos/EntryKeys.h"
#include "pos/LineCommands.h"
#include "pos/LineDialogs.h"
#include "pos/forms/CounterDialogs.h"
#include "pos/forms/DocketReviewForm.h"
#include "pos/forms/StockPickerForms.h"
#include "pos/forms/FormParts.h"
#include "shell/forms/FormParts.h"
#include "pos/seams/LineDisplay.h"
#include "pos/seams/SaleDocuments.h"
#include "pos/seams/StockScreens.h"
#include "pos/seams/TenderScreens.h"
#include "pos/SaleEntry.h"
#include "shell/CompanyControl.h"

#include <QEvent>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QTableWidget>
#include <QVBoxLayout>

namespace brindle::pos {

// The seams of a sale screen opened without any: the real dialogs, no pole
// display, and the stand-ins for the screens of other subsystems.
struct UnbuiltSeams {
    NoLineDisplay display;
    UnbuiltTenderScreens tenders;
    UnbuiltSaleDocuments documents;
    UnbuiltStockScreens stock;
};

using forms::addRow;

namespace {

const QColor kDimGrey(105, 105, 105);
const QColor kAzure(240, 255, 255);

QWidget* panel(QWidget* parent, const char* name)
{
    auto* w = new QWidget(parent);
    w->setObjectName(QLatin1String(name));
    return w;
}

// A plain child widget paints its Window colour only with autoFillBackground on. Base is set as
// well for child fields that inherit the palette.
void paint(QWidget* w, const QColor& colour)
{
    w->setAutoFillBackground(true);
    QPalette p = w->palette();
    p.setColor(QPalette::Window, colour);
    p.setColor(QPalette::Base, colour);
    w->setPalette(p);
}

} // namespace

TJXPOSaleQSForm::TJXPOSaleQSForm(const platform::Paths& paths, int iCoyCode, bool bEFTPOSon, CounterSeams* seams,
                                 QWidget* parent, const SaleScreenJoin& join)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("JXPOSaleQSForm"));
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    if (!seams) {
        prompts_ = std::make_unique<FormCounterPrompts>(this);
        unbuilt_ = std::make_unique<UnbuiltSeams>();
    }
    CounterSeams chosen = seams ? *seams
                                : CounterSeams{*prompts_, join.lineDisplay ? *join.lineDisplay : unbuilt_->display,
                                               join.tenders ? *join.tenders : unbuilt_->tenders,
                                               join.documents ? *join.documents : unbuilt_->documents,
                                               join.stock ? *join.stock : unbuilt_->stock};
    session_ = std::make_unique<CounterSession>(paths, iCoyCode, bEFTPOSon, chosen);
    // Titled before it shows; the activation reads the company again.
    setWindowTitle(CounterText::TitlePrefix + shell::CompanyControl(session_->records().dataFolder()).businessName(iCoyCode));
    // Called whether or not the caller gave seams, and before the first redraw, so whatever is
    // attached to the session is in place when the screen is first drawn.
    if (join.attached)
        join.attached(*session_);
    // The completion flow and the review both work on the session, so they are made after it.
    completion_ = std::make_unique<SaleCompletionFlow>(*session_);
    docketScreens_ = std::make_unique<FormDocketScreens>(this);
    review_ = std::make_unique<CounterReview>(*session_, *docketScreens_);

    Panel4 = panel(this, "Panel4");
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(5, 5, 5, 5);
    outer->addWidget(Panel4);
    auto* main = new QHBoxLayout(Panel4);

    // Left button column.
    Panel5 = panel(Panel4, "Panel5");
    auto* left = new QVBoxLayout(Panel5);
    Button4 = forms::touchButton(Panel5, "Button4", CounterText::LockPos, Qt::red);
    SmthBtn5 = forms::touchButton(Panel5, "SmthBtn5", QStringLiteral("Pay out"), Qt::yellow);
    AdvSmoothButton5 = forms::touchButton(Panel5, "AdvSmoothButton5", QStringLiteral("Print order"));
    AdvSmoothButton6 = forms::touchButton(Panel5, "AdvSmoothButton6", QStringLiteral("Docket discount"));
    Button3 = forms::touchButton(Panel5, "Button3", QStringLiteral("Tax exempt"));
    BitBtn14 = forms::touchButton(Panel5, "BitBtn14", QStringLiteral("Review sale F8"));
    BitBtn2 = forms::touchButton(Panel5, "BitBtn2", QStringLiteral("Other tenders "), Qt::green);
    AdvSmoothButton8 = forms::touchButton(Panel5, "AdvSmoothButton8", QStringLiteral("Refresh due Amount"));
    for (QWidget* w : {static_cast<QWidget*>(Button4), static_cast<QWidget*>(SmthBtn5),
                       static_cast<QWidget*>(AdvSmoothButton5), static_cast<QWidget*>(AdvSmoothButton6),
                       static_cast<QWidget*>(Button3), static_cast<QWidget*>(BitBtn14),
                       static_cast<QWidget*>(BitBtn2), static_cast<QWidget*>(AdvSmoothButton8)})
        left->addWidget(w);
    left->addStretch();
    main->addWidget(Panel5);

    // Centre: due amount, grid, stock-line buttons; the overlay.
    auto* centre = new QVBoxLayout;
    auto* due = new QHBoxLayout;
    Label2 = shell::formparts::label(Panel4, "Label2");
    Label2->setStyleSheet(QStringLiteral("color: red; font-weight: bold;"));
    Label1 = shell::formparts::label(Panel4, "Label1", QStringLiteral("Due :"));
    TotalEdit = forms::editField(Panel4, "TotalEdit", QStringLiteral("0.00"));
    TotalEdit->setReadOnly(true);
    TotalEdit->setAlignment(Qt::AlignRight);
    TotalEdit->setStyleSheet(QStringLiteral("background-color: black; color: white; font-size: 32pt;"));
    // The total takes no typing. The filter notices when it gets the focus, and TotalEditEnter()
    // passes the focus on to the code field.
    TotalEdit->installEventFilter(this);
    shell::formparts::nameAfterCaption(Label1, TotalEdit);
    due->addWidget(Label2, 1);
    due->addWidget(Label1);
    due->addWidget(TotalEdit);
    centre->addLayout(due);

    DBGrid1 = new QTableWidget(0, 3, Panel4);
    DBGrid1->setAccessibleName(QStringLiteral("Docket lines"));
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->horizontalHeader()->hide();
    DBGrid1->verticalHeader()->hide();
    DBGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGrid1->setColumnWidth(0, 50);
    DBGrid1->setColumnWidth(1, 450);
    DBGrid1->setColumnWidth(2, 100);
    // Hidden only until redraw() finds the session's panels enabled, which it checks for the first
    // time at the end of this constructor.
    DBGrid1->hide();
    centre->addWidget(DBGrid1, 1);

    StkLinePanel = panel(Panel4, "StkLinePanel");
    ScrollBox1 = new QScrollArea(StkLinePanel);
    ScrollBox1->setObjectName(QStringLiteral("ScrollBox1"));
    FlowPanel1 = panel(ScrollBox1, "FlowPanel1");
    ScrollBox1->setWidget(FlowPanel1);
    (new QVBoxLayout(StkLinePanel))->addWidget(ScrollBox1);
    // Starts out of the layout and disabled. redraw() never shows this panel; it only sets its
    // enabled state, and only while the panel is not hidden.
    StkLinePanel->hide();
    StkLinePanel->setEnabled(false);
    centre->addWidget(StkLinePanel);

    // The overlay stacks a quantity row, a scrolled button panel and the weighing fields. The
    // whole overlay starts hidden, and Panel3 is hidden separately, so showing Panel1 alone does
    // not bring up the weighing fields.
    Panel1 = panel(Panel4, "Panel1");
    auto* overlay = new QVBoxLayout(Panel1);
    auto* qtyRow = new QHBoxLayout;
    edQty = forms::editField(Panel1, "edQty");
    AdvSmoothButton1 = forms::touchButton(Panel1, "AdvSmoothButton1", QStringLiteral("Finished"));
    auto* qtyLabel = new QLabel(QStringLiteral("Quantity :"), Panel1);
    shell::formparts::nameAfterCaption(qtyLabel, edQty);
    qtyRow->addWidget(qtyLabel);
    qtyRow->addWidget(edQty);
    qtyRow->addWidget(AdvSmoothButton1);
    overlay->addLayout(qtyRow);
    ScrollBox2 = new QScrollArea(Panel1);
    ScrollBox2->setObjectName(QStringLiteral("ScrollBox2"));
    FlowPanel2 = panel(ScrollBox2, "FlowPanel2");
    ScrollBox2->setWidget(FlowPanel2);
    overlay->addWidget(ScrollBox2);
    Panel3 = panel(Panel1, "Panel3");
    auto* weigh = new QGridLayout(Panel3);
    edUnitRate = forms::editField(Panel3, "edUnitRate");
    edWeight = forms::editField(Panel3, "edWeight");
    edAmount = forms::editField(Panel3, "edAmount");
    edAmount->setReadOnly(true);
    edAmount->setStyleSheet(QStringLiteral("background-color: black; color: white;"));
    Button16 = forms::touchButton(Panel3, "Button16", QStringLiteral("Accept"));
    Button14 = forms::touchButton(Panel3, "Button14", QStringLiteral("Get weight"));
    Button17 = forms::touchButton(Panel3, "Button17", QStringLiteral("Clear"));
    Button15 = forms::touchButton(Panel3, "Button15", QStringLiteral("Cancel"));
    addRow(weigh, 0, QStringLiteral("Unit price :"), edUnitRate);
    addRow(weigh, 1, QStringLiteral("Weight :"), edWeight);
    addRow(weigh, 2, QStringLiteral("Amount :"), edAmount);
    weigh->addWidget(Button16, 3, 0);
    weigh->addWidget(Button14, 3, 1);
    weigh->addWidget(Button17, 4, 0);
    weigh->addWidget(Button15, 4, 1);
    overlay->addWidget(Panel3);
    Panel3->hide();
    Panel3->setEnabled(false);
    Panel1->hide();
    Panel1->setEnabled(false);
    centre->addWidget(Panel1);
    main->addLayout(centre, 1);

    // Right: command block, entry fields, pad.
    auto* right = new QVBoxLayout;
    Panel6 = panel(Panel4, "Panel6");
    auto* commands = new QGridLayout(Panel6);
    AdvSmoothButton7 = forms::touchButton(Panel6, "AdvSmoothButton7", QStringLiteral("Void docket"), Qt::red);
    BitBtn1 = forms::touchButton(Panel6, "BitBtn1", QStringLiteral("Void item F6"), Qt::red);
    Button5 = forms::touchButton(Panel6, "Button5", QStringLiteral("Exit POS"));
    BitBtn6 = forms::touchButton(Panel6, "BitBtn6", QStringLiteral("To manual F3"));
    SmthBtn3 = forms::touchButton(Panel6, "SmthBtn3", QStringLiteral("Stock list  F12"));
    BitBtn26 = forms::touchButton(Panel6, "BitBtn26", QStringLiteral("Open   drawer"), Qt::yellow);
    SaveBtn = forms::touchButton(Panel6, "SaveBtn", QStringLiteral("Accept item F4"), QColor(0, 255, 0));
    BitBtn5 = forms::touchButton(Panel6, "BitBtn5", QStringLiteral("Change item F7"));
    CancelBtn = forms::touchButton(Panel6, "CancelBtn", QStringLiteral("Clear fields F5"));
    SmthBtn1 = forms::touchButton(Panel6, "SmthBtn1", QStringLiteral("Hold sale"));
    SmthBtn2 = forms::touchButton(Panel6, "SmthBtn2", QStringLiteral("Rel. sale"));
    AdvSmoothButton10 = forms::touchButton(Panel6, "AdvSmoothButton10", QStringLiteral("Item disc"));
    AdvSmoothButton11 = forms::touchButton(Panel6, "AdvSmoothButton11", QStringLiteral("Item text"));
    BitBtn7 = forms::touchButton(Panel6, "BitBtn7", QStringLiteral("Refund / Credit F9"));
    AdvSmoothButton2 = forms::touchButton(Panel6, "AdvSmoothButton2", QStringLiteral("EFTPOS"), Qt::green);
    AdvSmoothButton3 = forms::touchButton(Panel6, "AdvSmoothButton3", QStringLiteral("Cash"), Qt::green);
    AdvSmoothButton4 = forms::touchButton(Panel6, "AdvSmoothButton4", QStringLiteral("Cash EFTPOS"), Qt::green);
    AdvSmoothButton9 = forms::touchButton(Panel6, "AdvSmoothButton9", QStringLiteral("Credit card"), Qt::green);
    // The place in the list is the place in the grid, and rows may differ in length: BitBtn7 is
    // fifth in the fourth row and lands in row 3, column 4. Shorter rows leave their last columns
    // empty.
    const std::vector<std::vector<QPushButton*>> rows = {
        {AdvSmoothButton7, BitBtn1, Button5},
        {BitBtn6, SmthBtn3, BitBtn26},
        {SaveBtn, BitBtn5, CancelBtn},
        {SmthBtn1, SmthBtn2, AdvSmoothButton10, AdvSmoothButton11, BitBtn7},
        {AdvSmoothButton2, AdvSmoothButton3, AdvSmoothButton4, AdvSmoothButton9},
    };
    for (int r = 0; r < int(rows.size()); ++r)
        for (int c = 0; c < int(rows[size_t(r)].size()); ++c)
            commands->addWidget(rows[size_t(r)][size_t(c)], r, c);
    right->addWidget(Panel6);

    Panel2 = panel(Panel4, "Panel2");
    auto* entry = new QGridLayout(Panel2);
    MatCodeEdit = forms::editField(Panel2, "MatCodeEdit");
    MatCodeEdit->setMaxLength(25);
    CodeDescLabel = shell::formparts::label(Panel2, "CodeDescLabel");
    NoUnitsEdit = forms::editField(Panel2, "NoUnitsEdit", QStringLiteral("0"));
    edUnitPrice = forms::editField(Panel2, "edUnitPrice", QStringLiteral("00.00"));
    CashEdit = forms::editField(Panel2, "CashEdit", QStringLiteral("0.00"));
    addRow(entry, 0, QStringLiteral("Item Code/PLU :"), MatCodeEdit);
    entry->addWidget(CodeDescLabel, 1, 0, 1, 2);
    addRow(entry, 2, QStringLiteral("Qty :"), NoUnitsEdit);
    addRow(entry, 3, QStringLiteral("Unit price :"), edUnitPrice);
    addRow(entry, 4, QStringLiteral("Cash out amount :"), CashEdit);
    // addRow() does not return the label it makes, so it is fetched back from column 0. This works
    // only for rows filled by addRow(); row 1 holds the description label, which has its own
    // member.
    auto captionOf = [entry](int row) { return qobject_cast<QLabel*>(entry->itemAtPosition(row, 0)->widget()); };
    MatCodeCaption = captionOf(0);
    NoUnitsCaption = captionOf(2);
    UnitPriceCaption = captionOf(3);
    CashCaption = captionOf(4);
    right->addWidget(Panel2);

    AdvSmoothPanel1 = panel(Panel4, "AdvSmoothPanel1");
    auto* pad = new QGridLayout(AdvSmoothPanel1);
    // Four rows of four, the "0" key double width (the captions come with
    // the keys, SaleScreenKeys.cpp):
    //   7 8 9 Clear / 4 5 6 +1 / 1 2 3 -1 / 0 0 . Ok
    for (int i = 0; i < 15; ++i) {
        // The object names skip 14: indexes 0 to 13 are named by their number, but index 14 is
        // "NumBtn15". Code that looks a key up by name must allow for this.
        const int number = i < 14 ? i : 15;
        const QByteArray name = "NumBtn" + QByteArray::number(number);
        NumBtn[size_t(i)] = forms::touchButton(AdvSmoothPanel1, name.constData(), QString());
        // The first twelve keys fill three rows of four, so index 7 goes to row 1, column 3. In
        // the last row index 12 spans columns 0 and 1, which is why index 13 goes to column 2 and
        // index 14 to column 3.
        if (i < 12)
            pad->addWidget(NumBtn[size_t(i)], i / 4, i % 4);
        else if (i == 12)
            pad->addWidget(NumBtn[size_t(i)], 3, 0, 1, 2);
        else
            pad->addWidget(NumBtn[size_t(i)], 3, i - 11);
    }
    right->addWidget(AdvSmoothPanel1);
    main->addLayout(right);

    platform::touch::highlightFocusedEdits(*this);
    connect(Button4, &QPushButton::clicked, this, &TJXPOSaleQSForm::Button4Click);
    connect(Button5, &QPushButton::clicked, this, &TJXPOSaleQSForm::Button5Click);
    connect(AdvSmoothButton8, &QPushButton::clicked, this, &TJXPOSaleQSForm::AdvSmoothButton8Click);
    connect(BitBtn14, &QPushButton::clicked, this, &TJXPOSaleQSForm::BitBtn14Click);
    connect(BitBtn2, &QPushButton::clicked, this, &TJXPOSaleQSForm::BitBtn2Click);
    connectSaleCompletion();
    connect(SmthBtn3, &QPushButton::clicked, this, &TJXPOSaleQSForm::SmthBtn3Click);
    // The entry fields: typed text goes to the entry, which redraws them.
    SaleEntry& typed = session_->entry();
    // textEdited is raised by typing but not by setText(), so a text that redraw() writes does not
    // come back as input.
    connect(MatCodeEdit, &QLineEdit::textEdited, this, [&typed](const QString& t) { typed.MatCodeEditChange(t); });
    connect(MatCodeEdit, &QLineEdit::returnPressed, this, [&typed] { typed.codeEntered(); });
    connect(NoUnitsEdit, &QLineEdit::textEdited, this, [&typed](const QString& t) { typed.setNoUnitsText(t); });
    connect(edUnitPrice, &QLineEdit::textEdited, this, [&typed](const QString& t) { typed.setUnitPriceText(t); });
    connectEntryKeys();
    connectTouchButtons();
    // Set only now, because redraw() touches widgets from every part of the window. The call after
    // it draws the starting state without waiting for a change.
    session_->onChanged = [this] { redraw(); };
    redraw();
}

TJXPOSaleQSForm::~TJXPOSaleQSForm()
{
    // The fields lose the focus as they are destroyed; nothing may act on it.
    delete focusWatch_;
    if (touch_)
        touch_->onChanged = nullptr;
    session_->secondMonitor = nullptr;

    // The callback holds this form. The session is destroyed only after this body has run, and a
    // change reported then would redraw a form that is partly gone.
    session_->onChanged = nullptr;
}

void TJXPOSaleQSForm::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Without a primary screen the window keeps the size its layout gives it.
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        setGeometry(screen->geometry());
        // The width leaves out the two side margins of 5. On a screen of 1920 by 1080 the panel
        // becomes 1910 by 1062.
        Panel4->setFixedSize(screen->geometry().width() - 10, screen->geometry().height() - 18);
    }
    FormActivate();
}

// Runs on each showing of the window, not when it merely becomes the active one. The session is
// activated first, since the redraw at the end reads its title, lock state and due amount.
void TJXPOSaleQSForm::FormActivate()
{
    session_->FormActivate();
    OpenSecondDisplay();
    paint(this, kDimGrey);
    for (QWidget* w : {Panel2, Panel5, Panel6})
        paint(w, kDimGrey);
    QPalette p = DBGrid1->palette();
    p.setColor(QPalette::Base, kAzure);
    DBGrid1->setPalette(p);
    redraw();
}

// Safe to call after any change, as it only copies state to the widgets and keeps none of its own
// but the key of the docket last drawn. The fields, captions and buttons are refreshed on each
// call; the grid and the customer's display only when that key differs.
void TJXPOSaleQSForm::redraw()
{
    const CounterSession& s = *session_;
    if (!s.title().isEmpty())   // empty until the first activation reads the company
        setWindowTitle(s.title());
    Button4->setText(s.lockCaption());
    TotalEdit->setText(s.dueText());
    // The refund marker and key follow refund mode, which a posted line or
    // a cleared entry also ends.
    const CounterRefunds refunds(*session_);
    Label2->setText(refunds.refundLabel());
    BitBtn7->setText(refunds.refundKeyCaption());
    AdvSmoothButton6->setVisible(s.settings.bDocketDiscount);
    if (review_) {
        for (auto [key, caption] : {std::pair{BitBtn2, review_->otherTendersCaption()},
                                    std::pair{BitBtn5, review_->changeItemCaption()},
                                    std::pair{BitBtn7, review_->refundCaption()}}) {
            // An empty caption leaves the key's text alone. For BitBtn7 that is the refund caption
            // set just above; a review caption that is not empty replaces it, so this loop has to
            // come second.
            if (!caption.isEmpty())
                key->setText(caption);
        }
    }
    // Panel5 is not among the widgets switched here, so the lock key on it can still be touched
    // while the entry fields, the commands, the pad and the grid are off.
    const bool on = s.panelsEnabled();
    for (QWidget* w : {Panel6, Panel2, AdvSmoothPanel1, static_cast<QWidget*>(DBGrid1)})
        w->setEnabled(on);
    if (!StkLinePanel->isHidden())
        StkLinePanel->setEnabled(on);
    DBGrid1->setVisible(on);
    const SaleEntry& e = session_->entry();
    for (const auto& [field, text] : {std::pair{MatCodeEdit, e.matCodeText}, std::pair{NoUnitsEdit, e.noUnitsText},
                                      std::pair{edUnitPrice, e.unitPriceText}}) {
        // Writing only a differing text keeps the cursor in place. With the cursor between 1 and
        // 2, typing 5 makes 152; setting the same text again would move the cursor behind the 2,
        // and the next digit would land there.
        if (field->text() != text) {
            const QSignalBlocker quiet(field);
            field->setText(text);
        }
    }
    CodeDescLabel->setText(e.codeDescLabel);
    CodeDescLabel->setStyleSheet(e.labelRed ? QStringLiteral("color: red;") : QString());
    // The entry panel: for items, or for a cash-out, pay-out or lay-by amount.
    const EntryPanel& p = e.panel;
    MatCodeCaption->setText(p.codeCaption);
    NoUnitsCaption->setText(p.quantityCaption);
    CashCaption->setText(p.amountCaption);
    // While a docket is reviewed the code field is off even if the entry panel would allow it.
    MatCodeEdit->setEnabled(p.codeEnabled && !s.bReviewing);
    for (QWidget* w : {static_cast<QWidget*>(CashEdit), static_cast<QWidget*>(CashCaption)})
        w->setVisible(p.amountVisible);
    NoUnitsEdit->setVisible(p.quantityVisible);
    for (QWidget* w : {static_cast<QWidget*>(edUnitPrice), static_cast<QWidget*>(UnitPriceCaption)})
        w->setVisible(p.unitPriceVisible);
    SmthBtn3->setEnabled(p.stockListEnabled);
    // Narrows the state set further up: the panel is on only when both the session and the entry
    // panel allow it.
    if (!StkLinePanel->isHidden())
        StkLinePanel->setEnabled(on && p.stockLinePanelEnabled);
    // Acts only when the amount field lacks the focus. Selecting again on each redraw would let a
    // second digit replace the first, so that 2 and then 5 would give 5 instead of 25.
    if (p.amountFocused && on && !CashEdit->hasFocus()) {
        CashEdit->setFocus();
        CashEdit->selectAll();
    }
    drawEntryKeys();
    // The grid is read again only when the docket may have changed: another
    // docket, another total, or a posting (typing a code changes none).
    const QString docket = QStringLiteral("%1|%2|%3|%4")
                               .arg(docketNumberText(s.dCurrSlipNo), s.dueText())
                               .arg(e.postings())
                               .arg(on);
    // Drawn ahead of the comparison below, so the touch buttons are refreshed even when the docket
    // is the same.
    drawTouchButtons();
    // The bars in the key keep neighbouring values apart: 12 and 3 do not look like 1 and 23. The
    // enabled state is part of it, so locking or unlocking also fills the grid again.
    if (docket == shownDocket_)
        return;
    // Stored before the calls below, so a redraw set off by one of them finds the same key and
    // stops at the comparison instead of filling the grid a second time.
    shownDocket_ = docket;
    session_->RefreshCustDisplay(s.dCurrSlipNo);
    const std::vector<DocketLine> lines = s.lines();
    // Surplus rows of the previous docket go here. In the rows that stay, setItem() deletes the
    // old cell and takes ownership of the new one.
    DBGrid1->setRowCount(int(lines.size()));
    for (int r = 0; r < int(lines.size()); ++r) {
        const DocketLine& l = lines[size_t(r)];
        // Quantities and amounts with two decimals, blank when 0.
        auto blankZero = [](double v) { return v == 0 ? QString() : Money::text(v); };
        auto* qty = new QTableWidgetItem(blankZero(l.noItems));
        qty->setTextAlignment(Qt::AlignCenter);
        // A package component shows indented by six blanks, without its point.
        const QString text = l.saleDesc.startsWith(QLatin1Char('.')) ? QStringLiteral("      ") + l.saleDesc.mid(1)
                                                                     : l.saleDesc;
        DBGrid1->setItem(r, 0, qty);
        DBGrid1->setItem(r, 1, new QTableWidgetItem(text));
        DBGrid1->setItem(r, 2, new QTableWidgetItem(blankZero(l.netPrice)));
    }
    // Done after the rows are in, because a vertical scroll bar that appears with them narrows the
    // viewport.
    FixDBGridColumnsWidth();
}

void TJXPOSaleQSForm::FixDBGridColumnsWidth()
{
    // SALEDESC, with its minimum of 350, takes the free width.
    const int others = DBGrid1->columnWidth(0) + DBGrid1->columnWidth(2);
    // With the other columns at 50 and 100, a viewport of 800 leaves 635 for the text. A viewport
    // of 400 would leave 235, so the column stays at 350 and the grid scrolls sideways.
    const int free = DBGrid1->viewport()->width() - others - 15;
    DBGrid1->setColumnWidth(1, std::max(350, free));
}

void TJXPOSaleQSForm::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    FixDBGridColumnsWidth();
}

bool TJXPOSaleQSForm::eventFilter(QObject* watched, QEvent* event)
{
    // A wheel turn that FormMouseWheel() reports as handled ends here; one it declines goes on to
    // the usual handling.
    if (event->type() == QEvent::Wheel && FormMouseWheel(watched, static_cast<QWheelEvent*>(event)))
        return true;
    // The event is not consumed: the total still gets its own focus handling after the focus has
    // been sent on.
    if (watched == TotalEdit && event->type() == QEvent::FocusIn)
        TotalEditEnter();
    return QDialog::eventFilter(watched, event);
}

bool TJXPOSaleQSForm::event(QEvent* event)
{
    // Qt sends WindowBlocked when a modal window opens over this one and WindowUnblocked when it
    // no longer blocks it, so the two calls come as a pair around the dialog.
    if (event->type() == QEvent::WindowBlocked)
        holdCommands(true);
    else if (event->type() == QEvent::WindowUnblocked)
        holdCommands(false);
    return QDialog::event(event);
}

void TJXPOSaleQSForm::holdCommands(bool hold)
{
    // Blocking the signals leaves the look and the enabled state of the buttons alone, so a redraw
    // during the dialog can go on setting them. Buttons whose signals were already blocked are not
    // recorded, and the release below therefore does not unblock them.
    if (hold) {
        for (QAbstractButton* b : findChildren<QAbstractButton*>()) {
            // The modal window's own buttons (a child dialog's) act.
            if (b->window() == this && !b->signalsBlocked()) {
                b->blockSignals(true);
                heldButtons_.emplace_back(b);
            }
        }
        return;
    }
    // A button may be deleted while the modal window is open. Its QPointer is then null and is
    // passed over.
    for (const QPointer<QAbstractButton>& b : heldButtons_) {
        if (b)
            b->blockSignals(false);
    }
    heldButtons_.clear();
}

void TJXPOSaleQSForm::TotalEditEnter()
{
    // While the panel is disabled the code field cannot take the focus, so the focus is left where
    // it is.
    if (Panel2->isEnabled())
        MatCodeEdit->setFocus();
}

void TJXPOSaleQSForm::Button4Click()
{
    session_->SuspendFC();
    OpenSecondDisplay();
    if (Panel2->isEnabled())
        MatCodeEdit->setFocus();
}

void TJXPOSaleQSForm::Button5Click()
{
    // True from the session closes the window through accept(), and so through done(). Otherwise
    // the window stays open and the code field is ready for the next item.
    if (session_->Button5Click())
        accept();
    else if (Panel2->isVisible())
        MatCodeEdit->setFocus();
}

void TJXPOSaleQSForm::AdvSmoothButton8Click()
{
    session_->RefreshDueAmount();
    MatCodeEdit->setFocus();
}

void TJXPOSaleQSForm::BitBtn14Click()
{
    // "Review sale F8"; the select key of the review screen is off while an
    // entry is being changed (that state joins with the line changes).
    review_->ReviewSale(false);
    // The review changes key captions and the state of the code field, which redraw() reads from
    // review_ and the session.
    redraw();
    if (Panel2->isEnabled())
        MatCodeEdit->setFocus();
}

void TJXPOSaleQSForm::BitBtn2Click()
{
    // "Other tenders": while a docket is reviewed it ends the review;
    // otherwise the payment-method screen, a pay-out or a free sale.
    if (session_->bReviewing)
        review_->ClearReview();
    else
        completion_->SaveSale();
    redraw();
}

void TJXPOSaleQSForm::connectSaleCompletion()
{
    // The tender keys, refunds, pay-outs, order dockets and tax exemption
    // (pos/SaleCompletionFlow.h, pos/Refunds.h, pos/CounterPrinting.h,
    // pos/DocketDiscount.h).
    const auto tenderKey = [this](QPushButton* key, const QString& code) {
        // The code is captured by value, because the reference passed to tenderKey is gone by the
        // time the key is touched.
        connect(key, &QPushButton::clicked, this, [this, code] {
            completion_->TenderKey(code);
            redraw();
        });
    };
    tenderKey(AdvSmoothButton3, TenderCode::Cash);
    tenderKey(AdvSmoothButton2, TenderCode::Eftpos);
    tenderKey(AdvSmoothButton4, TenderCode::CashEftpos);
    tenderKey(AdvSmoothButton9, TenderCode::CreditCard);
    connect(BitBtn7, &QPushButton::clicked, this, [this] {
        // The helper lasts for one touch, so refund mode has to be kept in the session: redraw()
        // makes another helper over the same session and reads the caption from that.
        CounterRefunds refunds(*session_);
        refunds.RefundCredit();
        BitBtn7->setText(refunds.refundKeyCaption());
        redraw();
    });
    connect(SmthBtn5, &QPushButton::clicked, this, [this] {
        CounterRefunds(*session_).PayOut();
        redraw();
    });
    connect(AdvSmoothButton5, &QPushButton::clicked, this, [this] { CounterPrinting(*session_).PrintOrder(); });
    connect(Button3, &QPushButton::clicked, this, [this] { DocketDiscount(*session_).toggleTaxExempt(); });
    connect(BitBtn26, &QPushButton::clicked, this, [this] {
        completion_->OpenDrawerKey();
        if (Panel2->isEnabled())
            MatCodeEdit->setFocus();
    });
    connect(AdvSmoothButton6, &QPushButton::clicked, this, [this] {
        DocketDiscount discount(*session_);
        // Approval comes before the dialog. When it is refused, no amount is asked for and the
        // docket stays as it is.
        if (!discount.approve())
            return;
        TCafeVoucherForm form(this);
        platform::dialogs().runModal(form);
        // A cancelled dialog or an amount of 0 adds no discount. An amount of 10 is passed on as
        // 10 percent or as 10 dollars, depending on bIsPercent.
        if (form.bOk && form.dAmt != 0)
            discount.IncludeVoucherDiscount(form.bIsPercent ? DiscountKind::Percent : DiscountKind::Dollar, form.dAmt);
        redraw();
    });
}

void TJXPOSaleQSForm::SmthBtn3Click()
{
    // OpenStockList: the simple list for a company without stock lines.
    CounterSession& s = *session_;
    SaleEntry& entry = s.entry();
    // A chosen code would overwrite the entry in progress, so the list does not open during a
    // review or while an entry is being edited.
    if (s.bReviewing || entry.bEditing)
        return;
    bool withLines = false;
    try {
        // Read before a picker is made, since the answer decides which form to build. A data error
        // is shown to the user and ends the touch with the entry unchanged.
        withLines = StockPicker(s.records().dataFolder(), s.iCoyCode).hasStockLines();
    } catch (const data::DataError& e) {
        platform::dialogs().error(QString::fromStdString(e.what()));
        return;
    }
    std::unique_ptr<StockPickerBase> picker;
    if (withLines) {
        // The form keeps its own type until its extra button is set, and is then moved into the
        // base pointer; codes is empty after that.
        auto codes = std::make_unique<TPOSListCodesForm>(s.seams().stock, this);
        codes->AdvSmoothButton2->setEnabled(mayOpenStockHub(s.iAccesslevel));
        picker = std::move(codes);
    } else {
        picker = std::make_unique<TPOSStockListForm>(s.seams().stock, this);
    }
    // Company, access level and buttons are set before runModal(), which returns only once the
    // picker has closed.
    picker->iCoyCode = s.iCoyCode;
    picker->iAccessLevel = s.iAccesslevel;
    picker->SelectButton->setEnabled(true);
    // Items are added only by those the stock hub itself lets in.
    picker->BitBtn1->setEnabled(mayOpenStockHub(s.iAccesslevel));
    platform::dialogs().runModal(*picker);
    // The chosen code is entered as if typed and ended with Enter: looked up
    // and priced, and in automatic entry accepted at once.  (Written into
    // the field from code it would reach no handler, and the next redraw
    // would clear it.)  An empty choice clears the entry.
    if (picker->bSelected) {
        entry.MatCodeEditChange(picker->CodeHolder);
        entry.codeEntered();
    }
    redraw();
    // The quantity field takes the focus in manual entry, the code field
    // otherwise.
    if (Panel2->isEnabled())
        (entry.bOverRide ? NoUnitsEdit : MatCodeEdit)->setFocus();
}

void TJXPOSaleQSForm::done(int result)
{
    // accept(), reject() and the closing of the window all arrive here, possibly more than once.
    // The flag lets the session be closed a single time.
    if (!closed_) {
        closed_ = true;
        // Detached before the customer's display is closed and deleted, so that the session has no
        // way left to a window that is gone.
        session_->secondMonitor = nullptr;
        if (customerDisplay_)
            customerDisplay_->close();
        customerDisplay_.reset();
        session_->FormClose();
    }
    // Comes last, because it hides the form and ends its modal loop, after which the caller may
    // destroy it.
    QDialog::done(result);
}

void runSaleScreen(const platform::Paths& paths, int iCoyCode, bool bEFTPOSon, QWidget* owner,
                   const SaleScreenJoin& join)
{
    // Passing no seams makes the form use its own prompts and the screens in join. The form and
    // its session live on the stack, so the session is gone when this function returns.
    TJXPOSaleQSForm form(paths, iCoyCode, bEFTPOSon, nullptr, owner, join);
    platform::dialogs().runModal(form);
}

} // namespace brindle::pos
