/*
 * Runs the counter's touch panel: it prepares stock-line and item buttons for drawing, turns a
 * press into a docket line and handles weighed items. DisplayCaptions has to fill stockLineButtons
 * before DisplayItemButtons can open a line, and StockItemsClicked then finds the pressed button
 * among those it prepared. An item sold by quantity is added during the press, while a weighed one
 * opens the weigh panel and waits for scaleAnswered and postWeight. The panel's state sits in
 * members, and changed() signals a redraw through onChanged.
 */
#include "pos/TouchButtons.h"

#include "data/DataError.h"
#include "platform/Dialogs.h"
#include "platform/Paths.h"
#include "pos/CheckoutScale.h"
#include "pos/ColourCodec.h"
#include "pos/CounterSession.h"
#include "pos/SaleEntry.h"

#include <QFileInfo>

namespace brindle::pos {

namespace {

std::optional<QColor> colourFromText(const QString& text)
{
    if (text.trimmed().isEmpty())
        return std::nullopt;
    if (const std::optional<quint32> v = ColourCodec::read(text.trimmed()))
        return ColourCodec::colourOf(*v);
    return std::nullopt;
}

} // namespace

// One redraw for a press: the session's and the panel's redraws are held
// while the sale runs and made once at the end.
class TouchButtons::HeldRedraws {
public:
    // Moves the session's handler aside and leaves it empty, so a redraw the sale asks for reaches
    // nobody. The explicit nullptr is needed because a moved-from std::function may still hold
    // something.
    explicit HeldRedraws(TouchButtons& t) : t_(t), saved_(std::move(t.s_.onChanged))
    {
        t_.s_.onChanged = nullptr;
        ++t_.held_;
    }
    // Runs on every way out of the press once the hold is made, the weighed return included. The
    // handler goes back first; then the last hold to end makes the one redraw, so a nested hold
    // makes none.
    ~HeldRedraws()
    {
        t_.s_.onChanged = std::move(saved_);
        if (--t_.held_ == 0)
            t_.changed();
    }

private:
    TouchButtons& t_;
    std::function<void()> saved_;
};

QString touchPictureFile(const QString& imageLoc)
{
    const QString stored = imageLoc.trimmed();
    if (stored.isEmpty())
        return {};
    const QString mapped = platform::paths().mapWindowsPath(stored);
    if (QFileInfo::exists(mapped) || !mapped.startsWith(QLatin1Char('/')))
        return mapped;
    // A path of this system stored in lower case.
    return platform::Paths::findFile(QStringLiteral("/"), mapped.mid(1));
}

TouchButtons::TouchButtons(CounterSession& session, CheckoutScale* scale)
    : s_(session), scale_(scale), sale_(std::make_unique<ButtonSale>(session)),
      items_(std::make_unique<ItemLookup>(session.records().dataFolder(), session.iCoyCode))
{
    // The callback captures this, so the destructor has to empty it before the panel goes away.
    if (scale_)
        scale_->onResult = [this](const ScaleResult& r) { scaleAnswered(r); };
}

TouchButtons::~TouchButtons()
{
    if (scale_)
        scale_->onResult = nullptr;
}

void TouchButtons::changed()
{
    if (held_ == 0 && onChanged)
        onChanged();
}

void TouchButtons::DisplayCaptions()
{
    stockLineButtons.clear();
    TouchButtonTables tables(s_.records().dataFolder(), s_.iCoyCode);
    for (const StockLineButton& row : s_.stockLineButtons) {
        DrawnStockLineButton b;
        b.row = row;
        const std::optional<QColor> own = colourFromText(row.btnColor);
        b.face = own.value_or(kButtonSkyBlue);
        b.bevel = own.value_or(kButtonBlue);
        // A table that cannot be read hides this button alone and the loop goes on. Hidden buttons
        // stay in the list without a caption.
        try {
            b.visible = tables.hasItemButtons(row.stkLine);
        } catch (const data::DataError&) {
            b.visible = false;
        }
        if (b.visible)
            b.caption = row.caption();
        stockLineButtons.push_back(b);
    }
}

// True means the item may be shown, whatever the name suggests: its matActive is not 0, its code
// is unknown or the lookup failed. Only a known, inactive item gives false.
bool TouchButtons::CheckIfDiscontinued(const QString& matCode) const
{
    try {
        const std::optional<StockItem> it = items_->byCode(matCode);
        return !it || it->matActive != 0;
    } catch (const data::DataError&) {
        return true;
    }
}

bool TouchButtons::CheckStockLevel(const QString& matCode) const
{
    try {
        const std::optional<StockItem> it = items_->byCode(matCode);
        // A warning level of 0 switches the check off. With a level of 5, a stock of 5 already
        // counts as low and 6 does not.
        return it && it->itemWarn != 0 && it->itemWarn >= it->noItems;
    } catch (const data::DataError&) {
        return false;
    }
}

void TouchButtons::DisplayItemButtons(int btnId)
{
    if (s_.entry().bEditing)
        return;
    const auto row = std::find_if(stockLineButtons.begin(), stockLineButtons.end(),
                                  [&](const DrawnStockLineButton& b) { return b.row.btnId == btnId; });
    if (row == stockLineButtons.end())
        return;
    stkLine = row->row.stkLine;
    if (s_.settings.bDisplImages)
        bHasImages = row->row.hasPics;
    if (stkLine.trimmed().isEmpty()) {
        platform::dialogs().beep();
        platform::dialogs().showMessage(TouchText::NoItemsOnLine);
        return;
    }
    // OpenHospButtons.
    panelVisible = true;
    commandsHidden = true;
    edQtyText = QStringLiteral("1.00");
    focus = Focus::Quantity;
    std::vector<ItemButton> rows;
    // A failed read is reported and leaves rows empty, so the panel still opens, without buttons.
    try {
        rows = TouchButtonTables(s_.records().dataFolder(), s_.iCoyCode).itemButtons(stkLine);
    } catch (const data::DataError& e) {
        platform::dialogs().error(QString::fromStdString(e.what()));
    }
    itemButtons = SetButtons(rows, s_.settings.bDisplImages && bHasImages);
    changed();
}

std::vector<DrawnItemButton> TouchButtons::SetButtons(const std::vector<ItemButton>& rows, bool pictures)
{
    std::vector<DrawnItemButton> out;
    out.reserve(rows.size());
    for (size_t i = 0; i < rows.size(); ++i) {
        const ItemButton& row = rows[i];
        DrawnItemButton b;
        b.row = row;
        b.picture = pictures;
        if (pictures) {
            b.face = b.bevel = kButtonMoneyGreen;
        } else {
            const bool odd = i % 2 == 1;
            b.face = odd ? kButtonMoneyGreen : kButtonSkyBlue;
            b.bevel = odd ? kButtonGreen : kButtonBlue;
            if (const std::optional<QColor> own = colourFromText(row.colour))
                b.face = *own;
        }
        // A hidden button keeps its place, so out matches rows index for index. It skips the stock
        // lookup and gets no caption or picture.
        if (s_.settings.bDiscBtns && !CheckIfDiscontinued(row.matCode)) {
            b.visible = false;
            out.push_back(b);
            continue;
        }
        b.lowStock = CheckStockLevel(row.matCode);
        if (b.lowStock)
            b.bevel = kButtonRed;
        b.caption = pictures ? row.shortDesc : row.caption();
        if (pictures)
            b.pictureFile = touchPictureFile(row.imageLoc);
        out.push_back(b);
    }
    return out;
}

// Quantity, button, open line and permission are all settled before CalcBtnSale runs, so a refused
// press adds no line. An id that matches no button is ignored without a message.
void TouchButtons::StockItemsClicked(int btnId)
{
    const QString qty = edQtyText.trimmed();
    const auto refuse = [this](const QString& why) {
        platform::dialogs().beep();
        platform::dialogs().showMessage(why);
        if (weigh.visible)
            focus = Focus::Quantity;
        changed();
    };
    if (qty.isEmpty())
        return refuse(TouchText::EnterQuantity);
    const std::optional<double> q = entryNumber(qty);
    if (!q)
        return refuse(EntryText::QuantityNotNumber);
    if (*q <= 0)
        return refuse(TouchText::QuantityAboveZero);
    const auto button = std::find_if(itemButtons.begin(), itemButtons.end(),
                                     [&](const DrawnItemButton& b) { return b.row.btnId == btnId; });
    if (button == itemButtons.end())
        return;
    // A button adds a line of its own: a line open for change is accepted or
    // cleared first, as the panel does not open then.
    if (s_.docketState() == CounterState::LineOpen)
        return refuse(CommandText::AcceptOrCancelFirst);
    // A button's item is accepted as it is picked: asked before its lookup
    // sets the entry's flags, so a refused button changes nothing.
    if (!s_.takes(CounterCommand::Accept)) {
        changed();
        return;
    }
    const QString code = button->row.matCode.toUpper();
    const HeldRedraws once(*this);
    const double u = sale_->CalcBtnSale(code, edQtyText, scale_ && scale_->bScaleOk);
    // A weighed item has no weight yet: its line is added later by postWeight. Returning before
    // afterSale keeps refund mode on for that line.
    if (sale_->weighed) {
        openWeighPanel(code);
        changed();
        return;
    }
    if (sale_->found && !sale_->UpdateBtnSale(code, u, sale_->units))
        s_.RefreshDueAmount();
    if (sale_->found && code == LineCode::Misc)
        priceMiscLine(*q);
    afterSale();
}

// Asks for the price of a Misc line just added at nothing. The priced line is added first and the
// old one voided after, so a cancelled dialog, a zero price or a failed update leaves the unpriced
// line standing.
void TouchButtons::priceMiscLine(double q)
{
    const std::vector<DocketLine> lines = s_.lines();
    if (lines.empty() || !linePriceDialog || s_.iAccesslevel >= 3)
        return;
    const DocketLine unpriced = lines.back();
    if (unpriced.matCode != LineCode::Misc || unpriced.netPrice != 0 || unpriced.packItems != 0)
        return;
    QtyDiscount dialog(unpriced, s_.gst(), s_.bRefund);
    dialog.bIsDisc = false;
    dialog.sMatCode = unpriced.matCode;
    linePriceDialog(dialog);
    if (!dialog.bOk || dialog.dUnitPrice == 0)
        return;
    // A dialog quantity of 0 falls back to the quantity typed on the panel.
    const double units = dialog.dQuantity != 0 ? dialog.dQuantity : q;
    // One unit's GST, set before the call since UpdateBtnSale is not passed it.
    sale_->dGSTAmt = s_.CalcGST(dialog.dUnitPrice);
    if (!sale_->UpdateBtnSale(unpriced.matCode, dialog.dUnitPrice, units, dialog.memoText.trimmed())) {
        s_.RefreshDueAmount();
        return;
    }
    // The priced line takes the place of the unpriced one.
    SaleEntry& e = s_.entry();
    e.selectedLine = unpriced;
    e.voidSelectedLine();
}

void TouchButtons::afterSale()
{
    // Refund mode covers one sale.
    s_.bRefund = false;
    if (!weigh.visible) {
        edQtyText = QStringLiteral("1.00");
        focus = Focus::Quantity;
        if (!s_.settings.bKeepBtnsVis)
            ClosePOSButtons();
    }
    changed();
}

// Also ends any weighing, as the scale is stopped and its panel hidden. The focus moves to the
// code only when someone is logged on.
void TouchButtons::ClosePOSButtons()
{
    commandsHidden = false;
    itemButtons.clear();
    panelVisible = false;
    if (scale_)
        scale_->stop();
    weigh.visible = weigh.enabled = false;
    SaleEntry& e = s_.entry();
    if (!e.matCodeText.isEmpty())
        e.MatCodeEditChange(QString());
    e.setNoUnitsText(QStringLiteral("0"));
    e.setNoUnitsText(QStringLiteral("1"));
    focus = s_.bLoggedOn ? Focus::Code : Focus::Unchanged;
    changed();
}

// Accept stays off until scaleAnswered finds an amount. The code is stored here because postWeight
// runs after the press has ended and adds the line under it.
void TouchButtons::openWeighPanel(const QString& code)
{
    weigh.visible = weigh.enabled = true;
    weigh.weightText = weigh.amountText = QStringLiteral("0.00");
    weigh.acceptEnabled = false;
    weigh.unitRateText = Money::text(sale_->item ? sale_->item->matPrice : 0);
    weigh.code = code;
    weigh.weight = 0;
}

void TouchButtons::Button14Click()
{
    if (!scale_)
        return;
    // Clears the last reading before asking, so an old weight cannot be accepted while the answer
    // is awaited; it arrives in scaleAnswered.
    weigh.weightText = weigh.amountText = QStringLiteral("0.00");
    weigh.acceptEnabled = false;
    weigh.weight = 0;
    scale_->clearInput();
    scale_->requestWeight();
    changed();
}

void TouchButtons::scaleAnswered(const ScaleResult& r)
{
    const auto say = [](const QString& text) {
        platform::dialogs().beep();
        platform::dialogs().showMessage(text);
    };
    // Cleared before the switch, so every outcome but a reading leaves nothing to accept. NoWeight
    // ends without a message; the other failures are told to the cashier.
    weigh.weightText = weigh.amountText = QStringLiteral("0.00");
    weigh.acceptEnabled = false;
    weigh.weight = 0;
    switch (r.event) {
    case ScaleEvent::Reading:
        break;
    case ScaleEvent::NoWeight:
        return changed();
    case ScaleEvent::Negative:
        say(ScaleText::Negative);
        return changed();
    case ScaleEvent::Unsteady:
        say(ScaleText::Unsteady);
        return changed();
    case ScaleEvent::NoAnswer:
        say(ScaleText::NoAnswer);
        return changed();
    case ScaleEvent::ReadFailed:
        say(ScaleText::CouldNotRead);
        return changed();
    case ScaleEvent::PortDisabled:
        say(ScaleText::PortDisabled);
        return changed();
    }
    // The weight as shown, and the amount of it at the unit price shown.
    weigh.weightText = QString::number(r.weight, 'f', 3);
    // Read back from the text so that the weight sold is the one shown: 1.23456 becomes 1.235, and
    // at 4.00 the amount is 4.940.
    weigh.weight = weigh.weightText.toDouble();
    const double unit = entryNumber(weigh.unitRateText).value_or(0);
    if (unit == 0)
        return changed();
    const double amount = unit * weigh.weight;
    weigh.amountText = QString::number(amount, 'f', 3);
    weigh.acceptEnabled = amount != 0;
    // The AP-1 waits for "Accept"; every other scale sells at once.
    if (weigh.acceptEnabled && scale_->model() && !scale_->model()->handshake)
        postWeight();
    changed();
}

// Adds the weighed line from the unit price and weight on the weigh panel; both callers redraw
// afterwards. When it closes the buttons it also stops the scale, which can happen while the
// scale's own onResult is still running.
void TouchButtons::postWeight()
{
    const double unit = entryNumber(weigh.unitRateText).value_or(0);
    // The line's GST is that of its amount: one unit's GST times the weight.
    sale_->dGSTAmt = s_.CalcGST(unit);
    if (!sale_->UpdateBtnSale(weigh.code, unit, weigh.weight))
        s_.RefreshDueAmount();
    sale_->clearEntry();
    closeWeighPanel();
    if (panelVisible) {
        edQtyText = QStringLiteral("1.00");
        focus = Focus::Quantity;
        if (!s_.settings.bKeepBtnsVis)
            ClosePOSButtons();
    }
    s_.bRefund = false;
}

void TouchButtons::closeWeighPanel()
{
    weigh.visible = weigh.enabled = false;
}

void TouchButtons::Button16Click()
{
    if (!weigh.acceptEnabled)
        return;
    postWeight();
    // Accept closes the buttons even when bKeepBtnsVis is set; without that setting postWeight has
    // closed them already.
    if (panelVisible)
        ClosePOSButtons();
    changed();
}

void TouchButtons::Button17Click()
{
    // The unit price goes too, so a new reading shows its weight but cannot be accepted until
    // unitRateText holds a price again.
    weigh.unitRateText = weigh.weightText = weigh.amountText = QStringLiteral("0.00");
    weigh.acceptEnabled = false;
    weigh.weight = 0;
    if (scale_)
        scale_->clearInput();
    changed();
}

// Gives up the weighing, so no line is added. The scale is stopped here as well because
// ClosePOSButtons runs only when the buttons are showing.
void TouchButtons::Button15Click()
{
    sale_->clearEntry();
    if (scale_)
        scale_->stop();
    closeWeighPanel();
    edQtyText = QStringLiteral("1.00");
    focus = Focus::Quantity;
    if (panelVisible)
        ClosePOSButtons();
    changed();
}

} // namespace brindle::pos
