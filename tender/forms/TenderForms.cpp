/*
 * Builds the widgets of the two tender screens and the payment-method screen, and joins them to
 * the rules objects that hold the sale's amounts and state. A click, key or typed text goes to a
 * handler of the rules, and refresh() then copies the rules' state back to the widgets and ends
 * the dialog once the rules say they are closed. PaymentScreens copies a request into a form's
 * rules before running it modally, because showing the form runs FormActivate() on them. Its
 * answer is read from the rules afterwards, not from the dialog's result code.
 */
#include "tender/forms/TenderForms.h"

#include "platform/Dialogs.h"
#include "platform/Paths.h"
#include "pos/CounterSession.h"
#include "pos/forms/FormParts.h"
#include "pos/Money.h"
#include "shell/Settings.h"
#include "shell/forms/FormParts.h"

#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace brindle::payment {

using pos::forms::editField;
using pos::forms::touchButton;
using shell::formparts::label;

// The order is the order on screen, five to a row: .70 .80 .90 1 2, then .40 .50 .60 5 10, then
// .10 .20 .30 20 50, with 100 on a row of its own. Moving a value moves its button; an added one
// needs a larger array, loop and name table.
const std::array<double, 16> TenderFormBase::kQuickValues = {0.70, 0.80, 0.90, 1, 2,  0.40, 0.50, 0.60,
                                                             5,    10,   0.10, 0.20, 0.30, 20, 50, 100};

namespace {

QString quickCaption(double amount)
{
    return amount < 1 ? QStringLiteral(".%1").arg(pos::Money::cents(amount), 2, 10, QLatin1Char('0'))
                      : QStringLiteral("$%1").arg(amount, 0, 'f', 2);
}

// The button names the two forms give each amount.
const char* quickName(double amount, bool eftpos)
{
    struct Row {
        double amount;
        const char* plain;
        const char* eftpos;
    };
    // Rows are found by amount, so their order need not follow kQuickValues. The same name stands
    // for different amounts on the two forms: AdvSmoothButton9 is 0.40 on the plain form and 0.30
    // on the EFTPOS form.
    static const Row rows[] = {
        {0.10, "AdvSmoothButton2", "AdvSmoothButton7"},   {0.20, "AdvSmoothButton3", "AdvSmoothButton8"},
        {0.30, "AdvSmoothButton4", "AdvSmoothButton9"},   {0.40, "AdvSmoothButton9", "AdvSmoothButton4"},
        {0.50, "AdvSmoothButton10", "AdvSmoothButton5"},  {0.60, "AdvSmoothButton1", "AdvSmoothButton6"},
        {0.70, "AdvSmoothButton6", "AdvSmoothButton1"},   {0.80, "AdvSmoothButton7", "AdvSmoothButton2"},
        {0.90, "AdvSmoothButton8", "AdvSmoothButton3"},   {1, "AdvSmoothButton12", "AdvSmoothButton11"},
        {2, "AdvSmoothButton15", "AdvSmoothButton14"},    {5, "AdvSmoothButton13", "AdvSmoothButton15"},
        {10, "AdvSmoothButton16", "AdvSmoothButton16"},   {20, "AdvSmoothButton14", "AdvSmoothButton17"},
        {50, "AdvSmoothButton17", "AdvSmoothButton18"},   {100, "AdvSmoothButton5", "AdvSmoothButton10"},
    };
    // The fuzzy compare is relative and would not work against zero, which no row holds.
    for (const Row& r : rows)
        if (qFuzzyCompare(r.amount, amount))
            return eftpos ? r.eftpos : r.plain;
    return "";
}

// Writes only a changed text, since QLineEdit::setText() moves the cursor to the end and drops the
// selection and undo history. Without the test, each key typed in the middle of an amount would
// throw the cursor to its end when refresh() runs.
void setText(QLineEdit* e, const QString& text)
{
    if (e->text() != text)
        e->setText(text);
}

// What the sale screen reads of a tender screen's result.
pos::TenderResult counterResult(const TenderOutcome& o)
{
    // The outcome's dEdit2 is not handed on here; a caller that needs it has to use runTender()
    // itself.
    pos::TenderResult r;
    r.bAccept = o.bAccept;
    r.bTranOk = o.bTranOk;
    r.dAmtPaid = o.dAmtPaid;
    r.dEdit1 = o.dEdit1;
    r.dCashPaid = o.dCashPaid;
    r.dCashOut = o.dCashOut;
    return r;
}

} // namespace

// ---- the shared amount part ----

// The rules object may be a member of the derived form, not yet made while
// this runs: only its address is kept here, and refresh() draws it once
// the form is shown.
TenderFormBase::TenderFormBase(bool eftposButtons, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
    setStyleSheet(QStringLiteral("QDialog { background-color: rgb(105,105,105); }"));
    auto* top = new QVBoxLayout(this);
    Label4 = label(this, "Label4");
    Label3 = label(this, "Label3");
    Label3->setStyleSheet(QStringLiteral("color: red; font-weight: bold;"));
    top->addWidget(Label4);
    top->addWidget(Label3);

    auto* body = new QHBoxLayout;
    top->addLayout(body);
    auto* left = new QVBoxLayout;
    body->addLayout(left);
    auto* fields = new QGridLayout;
    left->addLayout(fields);
    Label1 = label(this, "Label1");
    Edit1 = editField(this, "Edit1");
    Label2 = label(this, "Label2");
    Edit2 = editField(this, "Edit2");
    Label5 = label(this, "Label5", eftposButtons ? QStringLiteral("Enter cash out") : QStringLiteral("Cash out amount"));
    CashOutEdit = editField(this, "CashOutEdit");
    SpeedButton1 = touchButton(this, "SpeedButton1",
                               eftposButtons ? QStringLiteral("Enter here first") : QStringLiteral("Enter here"),
                               Qt::yellow);
    fields->addWidget(Label1, 0, 0);
    fields->addWidget(Edit1, 0, 1);
    fields->addWidget(Label2, 1, 0);
    fields->addWidget(Edit2, 1, 1);
    fields->addWidget(SpeedButton1, 1, 2);
    fields->addWidget(Label5, 2, 0);
    fields->addWidget(CashOutEdit, 2, 1);
    int n = 1;
    // Numbers the fields 1, 2 and 3 in the order Edit1, Edit2, CashOutEdit. The rules know a field
    // by this number, and refresh() counts through the same list, so both loops must keep the same
    // order.
    for (QLineEdit* e : {Edit1, Edit2, CashOutEdit}) {
        e->setProperty("field", n++);
        e->installEventFilter(this);
        // textEdited is sent for the user's edits and not for setText(), so what refresh() writes
        // does not come back as an entry. The rules get the whole new text, and the redraw may
        // then replace it with their own version.
        connect(e, &QLineEdit::textEdited, this, [this, e](const QString& text) {
            if (syncing_)
                return;
            amounts_->setText(fieldOf(e), text);
            refresh();
        });
    }

    auto* quick = new QGridLayout;
    left->addLayout(quick);
    // The first fifteen buttons fill a grid of five columns: k = 7 (0.60) lands in row 1, column
    // 2. The last one, 100, takes the first two columns of row 3.
    for (int k = 0; k < 16; ++k) {
        const double amount = kQuickValues[size_t(k)];
        auto* b = touchButton(this, quickName(amount, eftposButtons), quickCaption(amount), Qt::black);
        b->setStyleSheet(b->styleSheet() + QStringLiteral(" color: white;"));
        quickValues[size_t(k)] = b;
        if (k < 15)
            quick->addWidget(b, k / 5, k % 5);
        else
            quick->addWidget(b, 3, 0, 1, 2);
        connect(b, &QPushButton::clicked, this, [this, amount] {
            amounts_->quickValue(amount);
            refresh();
        });
    }
    Button11 = touchButton(this, "Button11", QStringLiteral("Accept"), Qt::green);
    Button13 = touchButton(this, "Button13", QStringLiteral("Cancel"), Qt::red);
    auto* column = new QVBoxLayout;
    body->addLayout(column);
    column->addWidget(Button11);
    column->addWidget(Button13);
    // Stays an empty widget on the plain form; the EFTPOS form gives it a layout and its card
    // buttons.
    cardColumn_ = new QWidget(this);
    column->addWidget(cardColumn_);
    // accept_() and cancel_() are virtual and looked up at the click, so on the EFTPOS form these
    // two buttons reach that form's overrides although they are connected here.
    connect(Button11, &QPushButton::clicked, this, [this] { accept_(); });
    connect(Button13, &QPushButton::clicked, this, [this] { cancel_(); });
    connect(SpeedButton1, &QPushButton::clicked, this, [this] {
        amounts_->SpeedButton1Click();
        refresh();
    });

    auto* pad = new QGridLayout;
    body->addLayout(pad);
    // The rules are told the position k and not the caption, so the order here has to agree with
    // NumberBtnClick(): 3 is "Clear", 7 is "+1", 11 is "-1", 12 is "0" and 13 is the point.
    static const char* const captions[] = {"7", "8", "9", "Clear", "4", "5", "6", "+1", "1", "2", "3", "-1", "0", "."};
    static const char* const names[] = {"NumBtn0", "NumBtn1", "NumBtn2",  "NumBtn3",  "NumBtn4",
                                        "NumBtn5", "NumBtn6", "NumBtn7",  "NumBtn8",  "NumBtn9",
                                        "NumBtn10", "NumBtn11", "NumBtn12", "NumBtn13"};
    for (int k = 0; k < 14; ++k) {
        auto* b = touchButton(this, names[k], QString::fromLatin1(captions[k]));
        NumBtn[size_t(k)] = b;
        if (k < 12)
            pad->addWidget(b, k / 4, k % 4);
        else if (k == 12)
            pad->addWidget(b, 3, 0, 1, 2);
        else
            pad->addWidget(b, 3, 2);
        connect(b, &QPushButton::clicked, this, [this, k] {
            amounts_->NumberBtnClick(k);
            refresh();
        });
    }
}

// The edits are children of the dialog and are destroyed by its base class, after the derived
// form's rules have gone. A focus change or edit during that time would otherwise go through
// amounts_ to a destroyed object.
void TenderFormBase::unbind()
{
    for (QLineEdit* e : {Edit1, Edit2, CashOutEdit}) {
        e->removeEventFilter(this);
        e->disconnect(this);
    }
    // Left set for good, so the focus branch of eventFilter() stays shut for the rest of the
    // form's life.
    syncing_ = true;
}

// Gives 0 for an object without the property, which eventFilter() takes as "not one of the amount
// fields".
int TenderFormBase::fieldOf(QObject* edit) const
{
    return edit->property("field").toInt();
}

// Tells the rules which field the user entered and, under the Plain policy, lets them refuse a key
// before the edit sees it. An accepted key goes on to the edit, whose textEdited then reports the
// new text.
bool TenderFormBase::eventFilter(QObject* watched, QEvent* event)
{
    const int field = fieldOf(watched);
    // refresh() itself may call setFocus(), which arrives here as a FocusIn; the syncing_ test
    // keeps that from calling the rules and refresh() again from inside the redraw.
    if (field && !syncing_ && event->type() == QEvent::FocusIn) {
        amounts_->focus(field);
        refresh();
    } else if (field && event->type() == QEvent::KeyPress && amounts_->policy() == TenderPolicy::Plain) {
        auto* key = static_cast<QKeyEvent*>(event);
        const QString text = key->text();
        // Only a single printable character or a backspace (code 8) is put to the rules. Arrow
        // keys, Tab and the like pass through, so the user can still move about in a field.
        if (text.size() == 1 && (text.at(0).isPrint() || text.at(0) == QChar(8))) {
            auto* edit = static_cast<QLineEdit*>(watched);
            // The cursor position goes along because the key is judged before it is in the text.
            // Returning true drops the key.
            if (!amounts_->EditKeyPress(field, text.at(0), edit->cursorPosition()))
                return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TenderFormBase::accept_()
{
    amounts_->Button11Click();
    refresh();
}

void TenderFormBase::cancel_()
{
    amounts_->Button13Click();
    refresh();
}

// Called after every event, so it must be harmless to repeat: it derives the widgets' state from
// the rules and keeps none of its own, apart from the syncing_ flag.
void TenderFormBase::refresh()
{
    syncing_ = true;
    const TenderAmounts& a = *amounts_;
    Label1->setText(a.Label1);
    Label2->setText(a.Label2);
    Label3->setText(a.Label3);
    Label4->setText(a.Label4);
    setText(Edit1, a.Edit1);
    setText(Edit2, a.Edit2);
    setText(CashOutEdit, a.CashOutEdit);
    // fieldsLocked overrides the separate enabled flags: while it is set, none of the three fields
    // takes input.
    Edit1->setEnabled(a.edit1Enabled && !a.fieldsLocked);
    Edit2->setEnabled(!a.fieldsLocked);
    Edit2->setVisible(a.edit2Visible);
    Label2->setVisible(a.edit2Visible);
    CashOutEdit->setVisible(a.cashOutVisible);
    Label5->setVisible(a.cashOutVisible);
    CashOutEdit->setEnabled(a.cashOutEnabled && !a.fieldsLocked);
    SpeedButton1->setVisible(a.enterHereVisible);
    Button11->setVisible(a.acceptVisible);
    Button11->setEnabled(a.acceptEnabled);
    int n = 1;
    for (QLineEdit* e : {Edit1, Edit2, CashOutEdit}) {
        // A field is coloured only when the rules name it both as the active edit and as the
        // focused one.
        e->setStyleSheet(a.iActiveEdit == n && a.focused == n ? QStringLiteral("background-color: skyblue;")
                                                                : QString());
        // Comes after the fields have been shown and enabled above, since a hidden or disabled
        // widget cannot take the focus. Skipping a field that already has it avoids needless focus
        // events.
        if (a.focused == n && isVisible() && !e->hasFocus() && e->isVisible())
            e->setFocus();
        ++n;
    }
    // Runs while syncing_ is still set, so the derived form's redraw is covered by the same guard.
    refreshMore();
    syncing_ = false;
    // done() hides the dialog, so the visibility test makes a later refresh() of a closed form do
    // nothing here, and a form not yet shown is not ended.
    if (a.closed && isVisible())
        done(a.bAccept ? QDialog::Accepted : QDialog::Rejected);
}

// ---- TTSPayForm ----

TTSPayForm::TTSPayForm(QWidget* parent) : TenderFormBase(false, parent)
{
    // amounts_ is null until this line, so nothing in the base constructor may read it. By now the
    // member it points to has been built.
    bindAmounts(rules);
    setObjectName(QStringLiteral("TSPayForm"));
    // A title without a pay type, for a form opened on its own; runTender() replaces it with the
    // request's.
    setWindowTitle(Tender::caption({}, false));
}

TTSPayForm::~TTSPayForm()
{
    // The body of the destructor runs before the members are destroyed, so rules is still alive
    // while the widgets are cut off from it.
    unbind();
}

// FormActivate() starts the rules from the fields set so far, so the caller must have filled in
// the pay type and amounts before the form is shown.
void TTSPayForm::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    rules.FormActivate();
    refresh();
}

// QDialog sends both Escape and the close box here. Going through cancel_() leaves it to the rules
// whether the form closes: without their closed flag it stays open.
void TTSPayForm::reject()
{
    cancel_();
}

// ---- TTSEFTPOSPayForm ----

TTSEFTPOSPayForm::TTSEFTPOSPayForm(EftposProvider& provider, pos::SaleRecords& records, const QString& traceFolder,
                                   QWidget* parent)
    : TenderFormBase(true, parent), tender(provider, records, traceFolder)
{
    // The base works on the amounts inside tender, so both see the same figures; the card steps
    // are tender's own.
    bindAmounts(tender.amounts);
    setObjectName(QStringLiteral("TSEFTPOSPayForm"));
    setWindowTitle(Tender::caption({}, false));
    auto* column = new QVBoxLayout(cardColumn_);
    column->setContentsMargins(0, 0, 0, 0);
    edMessage = editField(cardColumn_, "edMessage");
    edMessage2 = editField(cardColumn_, "edMessage2");
    edMessage->setReadOnly(true);
    edMessage2->setReadOnly(true);
    Button12 = touchButton(cardColumn_, "Button12", QStringLiteral("Clear"), Qt::yellow);
    AdvSmoothButton13 = touchButton(cardColumn_, "AdvSmoothButton13", QStringLiteral("Last receipt"));
    BitBtn3 = touchButton(cardColumn_, "BitBtn3", QStringLiteral("To pinpad"));
    Button17 = touchButton(cardColumn_, "Button17", QStringLiteral("To manual"));
    Button18 = touchButton(cardColumn_, "Button18", QStringLiteral("Yes"));
    Button19 = touchButton(cardColumn_, "Button19", QStringLiteral("No"));
    AdvSmoothButton12 = touchButton(cardColumn_, "AdvSmoothButton12", QStringLiteral("Add cash out"));
    for (QWidget* w : std::initializer_list<QWidget*>{edMessage, edMessage2, Button12, AdvSmoothButton13, BitBtn3,
                                                      Button17, Button18, Button19, AdvSmoothButton12})
        column->addWidget(w);
    connect(Button17, &QPushButton::clicked, this, [this] {
        tender.Button17Click();
        refresh();
    });
    connect(Button18, &QPushButton::clicked, this, [this] {
        tender.Button18Click();
        refresh();
    });
    connect(Button19, &QPushButton::clicked, this, [this] {
        tender.Button19Click();
        refresh();
    });
    // Unlike most of the card buttons, "Clear" and "Add cash out" go straight to the amounts, not
    // through tender.
    connect(Button12, &QPushButton::clicked, this, [this] {
        tender.amounts.Button12Click();
        refresh();
    });
    connect(BitBtn3, &QPushButton::clicked, this, [this] {
        tender.BitBtn3Click();
        refresh();
    });
    connect(AdvSmoothButton12, &QPushButton::clicked, this, [this] {
        tender.amounts.AdvSmoothButton12Click();
        refresh();
    });
    connect(AdvSmoothButton13, &QPushButton::clicked, this, [this] {
        tender.AdvSmoothButton13Click();
        refresh();
    });
    // Lets tender ask for a redraw itself, besides the one that follows each click.
    tender.onChanged = [this] { refresh(); };
}

// The order matters: the callback is cleared before FormClose(), so that a change reported while
// closing cannot call refresh() on a form that is being destroyed.
TTSEFTPOSPayForm::~TTSEFTPOSPayForm()
{
    unbind();
    tender.onChanged = nullptr;
    tender.FormClose();
}

void TTSEFTPOSPayForm::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    tender.FormActivate();
    refresh();
}

// Replaces the base version, which would call the amounts' own Button11Click() and pass tender by.
void TTSEFTPOSPayForm::accept_()
{
    tender.Button11Click();
    refresh();
}

void TTSEFTPOSPayForm::cancel_()
{
    tender.Button13Click();
    refresh();
}

// Escape and the close box are "Cancel", and no more: nothing while the
// button is off (a step of the terminal that cannot be cancelled), and
// while the terminal holds a purchase the screen stays until its answer.
void TTSEFTPOSPayForm::reject()
{
    if (!tender.cancelEnabled)
        return;
    cancel_();
}

void TTSEFTPOSPayForm::refreshMore()
{
    setText(edMessage, tender.edMessage);
    setText(edMessage2, tender.edMessage2);
    edMessage->setVisible(tender.messagesVisible);
    edMessage2->setVisible(tender.messagesVisible);
    Button12->setEnabled(tender.clearEnabled);
    // The base leaves this button's enabled state alone, so "Cancel" is switched off only on the
    // EFTPOS screen. reject() tests the same flag.
    Button13->setEnabled(tender.cancelEnabled);
    BitBtn3->setVisible(tender.amounts.toPinpadVisible);
    BitBtn3->setEnabled(tender.amounts.toPinpadEnabled);
    Button17->setVisible(tender.manualVisible);
    Button17->setText(tender.manualVisible ? QStringLiteral("Manual entry") : QStringLiteral("To manual"));
    Button18->setVisible(tender.yesVisible);
    Button18->setText(tender.yesCaption);
    Button19->setVisible(tender.noVisible);
    Button19->setText(tender.noCaption);
    AdvSmoothButton12->setVisible(tender.amounts.addCashOutVisible);
    AdvSmoothButton12->setEnabled(tender.amounts.addCashOutEnabled);
    AdvSmoothButton13->setVisible(tender.amounts.lastReceiptVisible);
    // Happens inside the base's refresh(), so tender is closed before done() hides the dialog.
    // runTender() and the destructor call FormClose() as well, so it has to bear being called more
    // than once.
    if (tender.closed() && isVisible())
        tender.FormClose();
}

// ---- TTSQSPayMethodForm ----

TTSQSPayMethodForm::TTSQSPayMethodForm(PayMethodContext context, PayMethodRules::TenderRunner runTender,
                                       PayMethodRules::RefundTypePrompt selectRefundType, QWidget* parent)
    : QDialog(parent), rules(std::move(context), std::move(runTender), std::move(selectRefundType))
{
    setObjectName(QStringLiteral("TSQSPayMethodForm"));
    setStyleSheet(QStringLiteral("QDialog { background-color: rgb(105,105,105); }"));
    auto* top = new QVBoxLayout(this);
    SmthLabel2 = label(this, "SmthLabel2");
    top->addWidget(SmthLabel2);
    auto* grid = new QGridLayout;
    top->addLayout(grid);
    Label13 = label(this, "Label13");
    Label15 = label(this, "Label15");
    edChange = editField(this, "edChange");
    edChange->setReadOnly(true);
    pos::forms::addRow(grid, 0, QStringLiteral("Total tendered :"), Label13);
    pos::forms::addRow(grid, 1, QStringLiteral("Change :"), edChange);
    pos::forms::addRow(grid, 2, QStringLiteral("Balance due :"), Label15);
    top->addWidget(label(this, "Label3", QStringLiteral("F1 - Help")));
    auto* buttons = new QGridLayout;
    top->addLayout(buttons);
    BitBtn8 = touchButton(this, "BitBtn8", QStringLiteral("Cash / Coupon"));
    BitBtn16 = touchButton(this, "BitBtn16", QStringLiteral("Offline EFTPOS"));
    BitBtn10 = touchButton(this, "BitBtn10", QStringLiteral("EFTPOS / Coupon"));
    BitBtn13 = touchButton(this, "BitBtn13", QStringLiteral("Coupon"));
    BitBtn1 = touchButton(this, "BitBtn1", QStringLiteral("Cancel"));
    Button1 = touchButton(this, "Button1", QStringLiteral("Accept F2"));
    buttons->addWidget(BitBtn8, 0, 0);
    buttons->addWidget(BitBtn16, 0, 1);
    buttons->addWidget(BitBtn10, 1, 0);
    buttons->addWidget(BitBtn13, 1, 1);
    buttons->addWidget(BitBtn1, 2, 0);
    buttons->addWidget(Button1, 2, 1);
    // Each button runs one handler of the rules and then redraws. A handler may open a tender
    // screen of its own through the runner given to the constructor, and the redraw waits until it
    // returns.
    const auto bind = [this](QPushButton* b, void (PayMethodRules::*handler)()) {
        connect(b, &QPushButton::clicked, this, [this, handler] {
            (rules.*handler)();
            refresh();
        });
    };
    bind(BitBtn8, &PayMethodRules::BitBtn8Click);
    bind(BitBtn16, &PayMethodRules::BitBtn16Click);
    bind(BitBtn10, &PayMethodRules::BitBtn10Click);
    bind(BitBtn13, &PayMethodRules::BitBtn13Click);
    bind(BitBtn1, &PayMethodRules::BitBtn1Click);
    bind(Button1, &PayMethodRules::Button1Click);
}

// payMethod() sets the totals and flags on rules before the form is shown, because FormActivate()
// runs here and works from them.
void TTSQSPayMethodForm::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    rules.FormActivate();
    refresh();
}

// Only F2, F5 and F6 belong to the rules; any other key goes to QDialog, which turns Escape into
// reject().
void TTSQSPayMethodForm::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_F2 || event->key() == Qt::Key_F5 || event->key() == Qt::Key_F6) {
        rules.FormKeyDown(event->key());
        refresh();
        return;
    }
    QDialog::keyPressEvent(event);
}

// Escape and the close box act as the "Cancel" button, and the form stays open unless the rules
// set closed.
void TTSQSPayMethodForm::reject()
{
    rules.BitBtn1Click();
    refresh();
}

void TTSQSPayMethodForm::refresh()
{
    Label13->setText(rules.Label13);
    Label15->setText(rules.Label15);
    setText(edChange, rules.edChange);
    Button1->setVisible(rules.acceptVisible);
    Button1->setEnabled(rules.acceptEnabled);
    // The result code follows bSaveOk, but payMethod() reads bSaveOk itself.
    if (rules.closed && isVisible())
        done(rules.bSaveOk ? QDialog::Accepted : QDialog::Rejected);
}

// ---- PaymentScreens ----

PaymentScreens::PaymentScreens(EftposProvider& provider) : provider_(provider) {}

// Shows one tender screen and waits for it. Without integrated EFTPOS the plain form is enough;
// otherwise the EFTPOS form is given the counter's records, the docket's details, the callbacks
// and the lane's settings, all before it is shown.
TenderOutcome PaymentScreens::runTender(const pos::TenderRequest& request)
{
    const auto fill = [&](TenderAmounts& a) {
        a.sPayType = request.sPayType;
        a.dTotal = request.dTotal;
        a.bIsRefund = request.bIsRefund;
        a.dRefundAmt = request.dRefundAmt;
    };
    // The values are given by position, so their order has to match the members of TenderOutcome.
    const auto outcome = [](const TenderAmounts& a) {
        return TenderOutcome{a.bAccept, a.bTranOk, a.dAmtPaid, a.dEdit1, a.dEdit2, a.dCashPaid, a.dCashOut};
    };
    if (!request.integratedEftpos) {
        TTSPayForm form;
        form.setWindowTitle(Tender::caption(request.sPayType, request.bIsRefund));
        fill(form.rules);
        platform::dialogs().runModal(form);
        return outcome(form.rules);
    }
    const platform::Paths& paths = platform::paths();
    // session_ is null until attach() or payMethod() sets it. The settings are then read without a
    // company code, and the records use code 0.
    const std::optional<int> coy = session_ ? std::optional<int>(session_->iCoyCode) : std::nullopt;
    // Declared before the form, which is handed a reference to the records, so it is destroyed
    // after the form.
    pos::SaleRecords fallback(paths.dataDir(), coy.value_or(0));
    pos::SaleRecords& records = session_ ? session_->records() : fallback;
    TTSEFTPOSPayForm form(provider_, records, paths.programDir());
    form.setWindowTitle(Tender::caption(request.sPayType, request.bIsRefund));
    fill(form.tender.amounts);
    form.tender.dCurrSlipNo = request.dCurrSlipNo;
    form.tender.bToProcess = request.bToProcess;
    form.tender.bFrmCounter = request.bFrmCounter;
    if (request.approved) {
        // Called by tender while this function is still waiting in runModal(), so capturing the
        // local form and request by reference holds.
        form.tender.onApproved = [&] {
            // A copy, so the changes below leave the screen's own amounts alone. With EftCoupon,
            // 50.00 paid and 30.00 charged to the card, dEdit1 becomes 20.00; toCents() removes
            // the binary remainder of the subtraction.
            TenderOutcome o = outcome(form.tender.amounts);
            o.bAccept = o.bTranOk = true;
            // "EFTPOS / Coupon": the coupon is what the approval paid beyond
            // the card.
            if (request.sPayType == Tender::EftCoupon)
                o.dEdit1 = toCents(o.dAmtPaid - form.tender.cardCharged());
            request.approved(counterResult(o));
        };
    }
    if (request.reversing)
        form.tender.onReversing = [&] { return request.reversing(); };
    // Read afresh for each EFTPOS screen, so a changed setting takes effect at the next tender. It
    // must be done before runModal(), as showing the form activates tender.
    const shell::LaneSettings lane = shell::readSettingsFor(shell::SettingsReader::EftposTender, coy, paths);
    form.tender.settings = EftposLaneSettings::from(lane.values, lane.usedLaneCopy);
    platform::dialogs().runModal(form);
    // Closes tender before its figures are read, however the modal run ended.
    form.tender.FormClose();
    return outcome(form.tender.amounts);
}

// The kept-payment test guards only calls that come through here: payMethod() hands its form
// runTender() directly. A docket with another slip number is tendered as usual.
pos::TenderResult PaymentScreens::tender(const pos::TenderRequest& request)
{
    if (kept_ && kept_->slipNo == request.dCurrSlipNo) {
        // The docket's card payment is kept: it is stored, never charged again.
        platform::dialogs().beep();
        platform::dialogs().showMessage(PayMethodText::cardKeptForDocket(kept_->card()));
        return {};
    }
    return counterResult(runTender(request));
}

pos::PayMethodResult PaymentScreens::payMethod(const pos::PayMethodRequest& request, pos::CounterSession& session)
{
    // Needed before the form runs, since the tender screens it opens take their records and
    // company code from session_. The pointer stays set after the return, so the session has to
    // outlive later use or be replaced through attach().
    session_ = &session;
    PayMethodContext context = PayMethodContext::of(session, steps_);
    // kept_ belongs to this object and not to the form, so a card payment kept there survives the
    // form's closing and is found again by tender() or the next payMethod().
    context.kept = &kept_;
    TTSQSPayMethodForm form(std::move(context), [this](const pos::TenderRequest& r) { return runTender(r); },
                            selectRefundType);
    form.setWindowTitle(request.caption);
    form.SmthLabel2->setText(request.heading);
    form.rules.dChkTotal = request.dChkTotal;
    form.rules.iPrntIdx = request.iPrntIdx;
    form.rules.bFrmCR = request.bFrmCR;
    form.rules.dSavings = request.dSavings;
    form.rules.bEFTPOSOn = request.bEFTPOSOn;
    platform::dialogs().runModal(form);
    return {form.rules.bSaveOk};
}

} // namespace brindle::payment
