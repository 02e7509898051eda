// The sale screen's touch buttons, weigh panel, mouse wheel and second
// monitor: TJXPOSaleQSForm draws the buttons TouchButtons lists
// (pos/TouchButtons.h), forwards their presses, scrolls the area under the
// pointer and opens TWZCustomerDisplay.
#include "pos/CheckoutScale.h"
#include "pos/TouchButtons.h"
#include "pos/SaleEntry.h"
#include "pos/forms/CustomerDisplay.h"
#include "pos/forms/FlowLayout.h"
#include "pos/forms/LineDialogForms.h"
#include "pos/forms/SaleScreen.h"
#include "platform/Paths.h"

#include <QApplication>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyleHints>
#include <QTableWidget>
#include <QWheelEvent>

namespace brindle::pos {

namespace {

const char* const kTagProperty = "btnId";

// A smooth touch button: its face, its edge (the bevel) and font size.
QPushButton* smoothButton(QWidget* parent, const QString& caption, const QColor& face, const QColor& bevel,
                          QSize size, int pointSize, int rounding)
{
    // Without focus of its own, a pressed button leaves the cursor in the entry field, so the
    // press causes no focus loss there and does not set off the field's exit handling. With
    // autoDefault off, Enter in the dialog does not press it.
    auto* b = new QPushButton(caption, parent);
    b->setFocusPolicy(Qt::NoFocus);
    b->setAutoDefault(false);
    b->setFixedSize(size);
    QFont font = b->font();
    font.setPointSize(pointSize);
    b->setFont(font);
    // The first arg call fills %1 and %2 together; the second fills the remaining %3 with the
    // corner radius.
    b->setStyleSheet(QStringLiteral("QPushButton { background-color: %1; border: 3px solid %2; border-radius: %3px; "
                                    "color: black; text-align: center top; }")
                         .arg(face.name(), bevel.name())
                         .arg(rounding));
    return b;
}

void clearFlow(QWidget* flow, std::vector<QPushButton*>& buttons)
{
    // Hidden at once (they take no place), freed when the window loop is
    // next idle, so the sale's line shows first.
    for (QPushButton* b : buttons) {
        b->hide();
        // A redraw can start from the press of one of these very buttons. Deleting it at once
        // would free the sender while its clicked signal is still running.
        b->deleteLater();
    }
    buttons.clear();
    if (!flow->layout())
        new forms::FlowLayout(flow);
}

void scrollLines(QScrollBar* bar, int delta)
{
    // One line per step, as many steps as the system's wheel lines.
    const int lines = std::max(1, QApplication::wheelScrollLines());
    for (int i = 0; i < lines; ++i)
        bar->triggerAction(delta <= 0 ? QAbstractSlider::SliderSingleStepAdd : QAbstractSlider::SliderSingleStepSub);
}

} // namespace

// Creates the TouchButtons over the session and its scale and joins the fixed widgets to it.
// Presses go to TouchButtons, which changes its state and reports through onChanged; the redraw
// then copies that state back to the widgets.
void TJXPOSaleQSForm::connectTouchButtons()
{
    touch_ = std::make_unique<TouchButtons>(*session_, &session_->scale());
    touch_->onChanged = [this] { redraw(); };
    touch_->linePriceDialog = formLineDialogs(this).discount;
    for (QScrollArea* area : {ScrollBox1, ScrollBox2}) {
        area->setWidgetResizable(true);
        // A scroll area receives its wheel events on the viewport, so the filter has to sit there
        // and not on the area itself.
        area->viewport()->installEventFilter(this);
    }
    DBGrid1->viewport()->installEventFilter(this);
    if (!FlowPanel1->layout())
        new forms::FlowLayout(FlowPanel1);
    if (!FlowPanel2->layout())
        new forms::FlowLayout(FlowPanel2);
    connect(AdvSmoothButton1, &QPushButton::clicked, this, [this] { touch_->ClosePOSButtons(); });
    connect(edQty, &QLineEdit::textEdited, this, [this](const QString& t) { touch_->edQtyText = t; });
    connect(Button14, &QPushButton::clicked, this, [this] { touch_->Button14Click(); });
    connect(Button16, &QPushButton::clicked, this, [this] { touch_->Button16Click(); });
    connect(Button17, &QPushButton::clicked, this, [this] { touch_->Button17Click(); });
    connect(Button15, &QPushButton::clicked, this, [this] { touch_->Button15Click(); });
    // The weigh fields only show what TouchButtons holds in weigh; each drawing overwrites them.
    for (QLineEdit* field : {edUnitRate, edWeight, edAmount})
        field->setReadOnly(true);
}

// Copies the state of TouchButtons to the widgets, so it can run after any change. Two parts are
// not repeated each time: the stock-line buttons, built once, and the item buttons, which
// drawItemButtons guards.
void TJXPOSaleQSForm::drawTouchButtons()
{
    if (!touch_)
        return;
    TouchButtons& t = *touch_;
    // The stock-line buttons are built once, at the first drawing after the
    // session read them.
    if (StkLineBtnArray.empty() && !session_->stockLineButtons.empty() && session_->bTablesOpen) {
        // Fills stockLineButtons, which the loop below reads.
        t.DisplayCaptions();
        clearFlow(FlowPanel1, StkLineBtnArray);
        for (const DrawnStockLineButton& d : t.stockLineButtons) {
            QPushButton* b = smoothButton(FlowPanel1, d.caption, d.face, d.bevel, QSize(205, 60), 12, 0);
            b->setProperty(kTagProperty, d.row.btnId);
            b->setVisible(d.visible);
            // The slot keeps a copy of the id, as d is only a reference into a list that may be
            // filled again before the press.
            const int id = d.row.btnId;
            connect(b, &QPushButton::clicked, this, [this, id] { touch_->DisplayItemButtons(id); });
            FlowPanel1->layout()->addWidget(b);
            StkLineBtnArray.push_back(b);
        }
        StkLinePanel->show();
        StkLinePanel->setEnabled(session_->panelsEnabled());
    }
    // The item-button panel and the weigh panel.
    Panel1->setVisible(t.panelVisible);
    // While weighing, this switches the panel off only until the check below switches it on again.
    // The net result is that Panel1 is enabled whenever it or the weigh panel is shown.
    Panel1->setEnabled(t.panelVisible && !t.weigh.visible);
    Panel3->setVisible(t.weigh.visible);
    Panel3->setEnabled(t.weigh.enabled);
    if (t.weigh.visible)
        Panel1->setEnabled(true);
    // As Panel1 stays enabled during weighing, it is this line that holds back the item buttons
    // until the weighing ends.
    ScrollBox2->setEnabled(!t.weigh.visible);
    // ChangePOSBtns.
    // (The keys' own rules enable the others again, drawEntryKeys.)
    for (QPushButton* b : {BitBtn2, BitBtn5, BitBtn26, BitBtn7, BitBtn6, BitBtn1}) {
        // Hiding alone is not enough: F2 and F9 call click() on BitBtn2 and BitBtn7, which works
        // on a hidden button but not on a disabled one.
        b->setVisible(!t.commandsHidden);
        if (t.commandsHidden)
            b->setEnabled(false);
    }
    // drawEntryKeys sets the enabled state of the other four buttons but not of these two, so they
    // would stay off after the commands return.
    if (!t.commandsHidden) {
        BitBtn26->setEnabled(true);
        BitBtn7->setEnabled(true);
    }
    SmthBtn3->setVisible(!t.commandsHidden);
    if (edQty->text() != t.edQtyText)
        edQty->setText(t.edQtyText);
    edUnitRate->setText(t.weigh.unitRateText);
    edWeight->setText(t.weigh.weightText);
    edAmount->setText(t.weigh.amountText);
    Button16->setEnabled(t.weigh.acceptEnabled);
    drawItemButtons();
    switch (t.focus) {
    case TouchButtons::Focus::Quantity:
        if (edQty->isVisible()) {
            edQty->setFocus();
            // Selects the old quantity so that the next typed digit replaces it.
            edQty->selectAll();
        }
        break;
    case TouchButtons::Focus::Code:
        if (MatCodeEdit->isEnabled())
            MatCodeEdit->setFocus();
        break;
    case TouchButtons::Focus::Unchanged:
        break;
    }
    // A focus request counts once. Left standing, it would pull the cursor back at every later
    // redraw.
    t.focus = TouchButtons::Focus::Unchanged;
}

void TJXPOSaleQSForm::drawItemButtons()
{
    const TouchButtons& t = *touch_;
    // Drawn again only when another line's buttons are shown.
    const QString shown = t.panelVisible ? t.stkLine + QLatin1Char('|') + QString::number(t.itemButtons.size())
                                         : QString();
    // The key is the stock line and the number of buttons, such as "A|12", or empty while the
    // panel is closed. Closing therefore changes the key, and opening the same line again builds
    // its buttons afresh.
    if (shown == shownItemButtons_)
        return;
    shownItemButtons_ = shown;
    clearFlow(FlowPanel2, StkItemsBtnArray);
    for (const DrawnItemButton& d : t.itemButtons) {
        QPushButton* b = d.picture ? smoothButton(FlowPanel2, d.caption, d.face, d.bevel, QSize(150, 145), 10, 12)
                                   : smoothButton(FlowPanel2, d.caption, d.face, d.bevel, QSize(308, 70), 12, 0);
        b->setProperty(kTagProperty, d.row.btnId);
        if (d.picture && !d.pictureFile.isEmpty()) {
            const QPixmap picture(d.pictureFile);
            // A picture that cannot be loaded gives a null pixmap; the button then keeps its
            // caption without an icon.
            if (!picture.isNull()) {
                b->setIcon(QIcon(picture));
                b->setIconSize(QSize(130, 100));
            }
        }
        b->setVisible(d.visible);
        const int id = d.row.btnId;
        connect(b, &QPushButton::clicked, this, [this, id] { touch_->StockItemsClicked(id); });
        FlowPanel2->layout()->addWidget(b);
        StkItemsBtnArray.push_back(b);
    }
    // A new set of buttons starts at the top, not at the scroll position of the set before.
    ScrollBox2->verticalScrollBar()->setValue(0);
    if (!t.panelVisible)
        ScrollBox1->verticalScrollBar()->setValue(0);
}

bool TJXPOSaleQSForm::FormMouseWheel(QObject* watched, QWheelEvent* event)
{
    const int delta = event->angleDelta().y();
    if (watched == ScrollBox1->viewport() || watched == ScrollBox2->viewport()) {
        scrollLines((watched == ScrollBox1->viewport() ? ScrollBox1 : ScrollBox2)->verticalScrollBar(), delta);
        // The focused control gets the wheel too; the box itself does not
        // scroll a second time.
        if (QWidget* focused = QApplication::focusWidget(); focused && focused != watched)
            QApplication::sendEvent(focused, event);
        // True stops the event here; otherwise the area would scroll again by its own wheel
        // handling.
        return true;
    }
    if (watched == DBGrid1->viewport()) {
        scrollLines(DBGrid1->verticalScrollBar(), delta);
        return true;
    }
    return false;
}

// Does nothing until a cashier is logged on and the second screen is in use, nor when the window
// is already open, so repeated calls are harmless.
void TJXPOSaleQSForm::OpenSecondDisplay()
{
    CounterSession& s = *session_;
    if (!s.bUse2ndScrn || !s.bLoggedOn || customerDisplay_)
        return;
    customerDisplay_ = std::make_unique<TWZCustomerDisplay>(platform::paths(), s.iCoyCode);
    customerDisplay_->showBeside(this);
    customerDisplay_->setCashier(s.sCashierName);
    // The session gets a bare pointer while the form keeps ownership, so it must not be used once
    // customerDisplay_ is reset. It is set before the refresh so that a docket already under way
    // appears on the new window.
    s.secondMonitor = customerDisplay_.get();
    s.RefreshCustDisplay(s.dCurrSlipNo);
}

} // namespace brindle::pos
