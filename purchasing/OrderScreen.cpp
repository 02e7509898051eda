/*
 * Holds the state behind the supplier order screen: the list of orders that pass the company and
 * supplier filter, the index of the one shown, and copies of its header and lines. FormActivate
 * loads the company settings, then reload reads the list, numberChanged turns the number box into
 * an index, and showOrder fills the boxes, the lines and ctx from that row. Adding and editing
 * change the mode and the boxes; save hands the boxes to OrderPosting and goes back to browsing
 * through reload, as cancel does without writing. After a change to lines or fulfilment,
 * showCurrent reads the shown order again, so the boxes follow the file.
 */
#include "purchasing/OrderScreen.h"

#include "data/DataError.h"
#include "data/Table.h"
#include "platform/Clock.h"
#include "platform/Dialogs.h"
#include "pos/Money.h"
#include "purchasing/OrderFulfilment.h"
#include "purchasing/OrderPosting.h"
#include "purchasing/StockControl.h"
#include "purchasing/SupplierInvoices.h"
#include "shell/CompanyControl.h"
#include "shell/forms/MainMenu.h"

#include <algorithm>

namespace brindle::purchasing {

using platform::dialogs;

OrderControls orderControls(OrderMode mode, bool closed, bool operationsAvailable)
{
    OrderControls c;
    const bool browsing = mode == OrderMode::Browsing;
    c.orderGroup = !browsing;
    c.save = !browsing;
    c.cancel = !browsing;
    c.exit = true;
    c.find = c.add = c.edit = c.remove = c.print = browsing;
    c.navigators = c.grid = c.details = browsing;
    // Two flags need more than the mode. Browsing a closed order in a company with ledger rows
    // gives operations true and fulfilment false; adding or editing makes both false whatever the
    // other arguments are.
    c.operations = browsing && operationsAvailable;
    c.fulfilment = browsing && !closed;
    return c;
}

namespace {

class UnbuiltOrderScreens : public OrderScreenSeams {
public:
    void printOrder(const OrderContext&, QWidget*) override { notBuilt(QStringLiteral("The printed order")); }
    void emailOrder(const OrderContext&, QWidget*) override { notBuilt(QStringLiteral("E-mailing an order")); }
    void linesFromSales(const OrderContext&, QWidget*) override
    {
        notBuilt(QStringLiteral("Loading an order from sales"));
    }
    void supplierCharges(const OrderContext&, QWidget*) override { notBuilt(QStringLiteral("Supplier charges")); }
    void invoiceFromOrder(const OrderContext&, QWidget*) override
    {
        notBuilt(QStringLiteral("The supplier invoice from an order"));
    }
    std::optional<QString> findOrder(const OrderContext&, QWidget*) override
    {
        notBuilt(QStringLiteral("The order list"));
        // No order was chosen, the same answer as a list closed without a choice.
        return std::nullopt;
    }
    void inventory(const OrderContext&, QWidget*) override { notBuilt(QStringLiteral("The stock hub from an order")); }

private:
    static void notBuilt(const QString& screen)
    {
        dialogs().information(shell::TWZMainForm::notBuiltMessage(screen));
    }
};

OrderScreenSeams* installedOrderSeams = nullptr;

} // namespace

OrderScreenSeams& orderScreenSeams()
{
    // Built on the first call and kept until the program ends. The choice is made again at each
    // call, so a reference kept from before setOrderScreenSeams may still point at the earlier
    // screens.
    static UnbuiltOrderScreens standIns;
    return installedOrderSeams ? *installedOrderSeams : standIns;
}

void setOrderScreenSeams(OrderScreenSeams* seams)
{
    installedOrderSeams = seams;
}

StockOrderScreen::StockOrderScreen(QString dataFolder, const StockOrderRequest& req)
    : request(req), dataFolder_(std::move(dataFolder))
{
    // The path is read from the member because the parameter has been moved from. ctx gets its
    // folder, company and filter before OrderPosting is built on it.
    ctx.dataFolder = dataFolder_;
    ctx.coyCode = req.iCoyCode;
    ctx.suppFilter = req.sSuppCode;
    posting_ = std::make_unique<OrderPosting>(ctx);
}

// Defined here because the header only forward-declares OrderPosting, and unique_ptr needs the
// complete type to destroy it.
StockOrderScreen::~StockOrderScreen() = default;

OrderControls StockOrderScreen::controls() const
{
    return orderControls(mode_, closedBox, operationsAvailable);
}

// Does its work once: bTablesOpen is set as the last step of the try block, so a failure returns
// false and the next call starts the loading over. Calls after a success return true and read
// nothing.
bool StockOrderScreen::FormActivate()
{
    if (bTablesOpen)
        return true;
    try {
        const OrderContext loaded = loadOrderContext(dataFolder_, request.iCoyCode, request.sSuppCode);
        // Four fields are copied instead of assigning the whole context, so the folder, company
        // and filter set by the constructor stay as they are.
        ctx.gstPercent = loaded.gstPercent;
        ctx.coyGst = loaded.coyGst;
        ctx.addGst = loaded.addGst;
        ctx.multiItem = loaded.multiItem;
        const QString ledger = QStringLiteral("JXAccDet.dbf");
        if (data::tableExists(dataFolder_, ledger)) {
            data::Table t;
            t.open(dataFolder_, ledger);
            t.first();
            // Straight after first(), eof() means a table without rows, so an empty ledger turns
            // the operations group off while the invoice flag stays on.
            operationsAvailable = !t.eof();
            invoiceAvailable = true;
        } else {
            invoiceAvailable = false;
        }
        caption = OrderScreenText::Caption + shell::CompanyControl(dataFolder_).businessName(request.iCoyCode);
        bTablesOpen = true;
    } catch (const std::exception& e) {
        dialogs().warning(QString::fromStdString(e.what()));
        return false;
    }
    mode_ = OrderMode::Browsing;
    numberBox = request.sStkOrder;
    reload();
    return true;
}

void StockOrderScreen::reload()
{
    orders.clear();
    try {
        data::Table t;
        t.open(dataFolder_, kOrderTable);
        const QString coy = QString::number(request.iCoyCode);
        for (t.first(); !t.eof(); t.next()) {
            // The company is compared as trimmed text, not as a number.
            if (t.field(QStringLiteral("COYCODE")).asString().trimmed() != coy)
                continue;
            const QString supp = t.field(QStringLiteral("SUPPCODE")).asString();
            // Without a filter, rows that have no supplier code are left out. With one, the code
            // must match exactly, including case and spaces.
            if (request.sSuppCode.isEmpty() ? supp.isEmpty() : supp != request.sSuppCode)
                continue;
            orders.push_back(readSupplierOrder(t));
        }
    } catch (const std::exception& e) {
        dialogs().warning(QString::fromStdString(e.what()));
    }
    // With no order asked for, the first one read becomes the one shown. numberChanged then
    // handles a number that is not in the list.
    if (numberBox.isEmpty() && !orders.empty())
        numberBox = orders.front().orderNo;
    numberChanged(numberBox);
}

void StockOrderScreen::numberChanged(const QString& number)
{
    numberBox = number;
    const auto it = std::find_if(orders.begin(), orders.end(),
                                 [&](const SupplierOrder& o) { return o.orderNo == number.trimmed(); });
    // An unknown number falls back to the first order, and an empty list gives -1, which showOrder
    // treats as nothing to show.
    showOrder(it == orders.end() ? (orders.empty() ? -1 : 0) : int(it - orders.begin()));
}

// Resets the boxes and lines but leaves numberBox, current and ctx alone, since the callers differ
// there: add() fills in a new number, while showOrder(-1) blanks it.
void StockOrderScreen::clearHeader()
{
    descBox.clear();
    suppBox.clear();
    suppName.clear();
    dateBox = platform::appClock().today();
    invoicedBox = placedBox = closedBox = false;
    valueBox = QStringLiteral("0.00");
    lines.clear();
    currentLine = -1;
}

bool StockOrderScreen::invoiceOf(const QString& orderNo) const
{
    if (orderNo.isEmpty() || !data::tableExists(dataFolder_, kInvoiceTable))
        return false;
    // Order numbers are counted per company: another company's invoice of
    // the same number is not this order's.
    data::Table t;
    t.open(dataFolder_, kInvoiceTable);
    const QString company = QString::number(request.iCoyCode);
    bool found = false;
    t.forEachEqual(QStringLiteral("INVSUPLNK"), orderNo, [&](const data::Table& row) {
        // The callback cannot stop the walk, so a match already found is carried along and a later
        // row of another company does not undo it.
        found = found || row.field(QStringLiteral("COYCODE")).asString().trimmed() == company;
    });
    return found;
}

// Makes the order at index the shown one; -1 shows an empty screen. Read errors are reported here
// and not passed on to the caller.
void StockOrderScreen::showOrder(int index)
{
    current = index;
    if (index < 0) {
        clearHeader();
        numberBox.clear();
        ctx.clearOrder();
        return;
    }
    // The row as the file holds it now.
    const SupplierOrder listed = orders[size_t(index)];
    std::optional<SupplierOrder> fresh;
    try {
        fresh = SupplierOrders(dataFolder_, request.iCoyCode).order(listed.ordCoyNo);
    } catch (const std::exception& e) {
        dialogs().warning(QString::fromStdString(e.what()));
    }
    // If the row cannot be read again, or is no longer found, the copy from the list is shown
    // instead. The result also goes back into the list, which keeps the two in step.
    const SupplierOrder o = fresh.value_or(listed);
    orders[size_t(index)] = o;
    numberBox = o.orderNo;
    descBox = o.desc;
    dateBox = o.ordDate;
    placedBox = o.placed();
    closedBox = o.closed();
    valueBox = pos::Money::text(o.ordAmount);
    ctx.showOrder(o);
    suppBox = o.suppCode;
    suppName = setOrderSupplier(ctx, o.suppCode).value_or(QString());
    try {
        bInvoiced = invoicedBox = invoiceOf(o.orderNo);
        lines = SupplierOrders(dataFolder_, request.iCoyCode).lines(o.ordCoyNo);
    } catch (const std::exception& e) {
        // Without this the lines of the order shown before could stay under the new header.
        lines.clear();
        dialogs().warning(QString::fromStdString(e.what()));
    }
    linesVisible = true;
    if (lines.empty())
        currentLine = -1;
    else
        currentLine = std::clamp(currentLine, 0, int(lines.size()) - 1);
}

void StockOrderScreen::showCurrent()
{
    if (current >= 0)
        showOrder(current);
}

void StockOrderScreen::supplierChanged(const QString& code)
{
    suppBox = code;
    if (code.trimmed().isEmpty()) {
        suppName.clear();
        // Emptying the box also clears the supplier and its GST flag in ctx, so nothing of the
        // previous supplier lingers there. The save flag is left alone, as save() itself refuses a
        // blank supplier.
        ctx.suppCode.clear();
        ctx.supplierGst = false;
        return;
    }
    if (const std::optional<QString> name = setOrderSupplier(ctx, code)) {
        suppName = *name;
        saveEnabled = mode_ != OrderMode::Browsing;
    } else {
        suppName = OrderScreenText::UnknownSupplier;
        saveEnabled = false;
    }
}

void StockOrderScreen::first()
{
    if (!orders.empty())
        showOrder(0);
}

void StockOrderScreen::prior()
{
    if (current > 0)
        showOrder(current - 1);
}

void StockOrderScreen::next()
{
    // Adding one to current avoids size() - 1, which would wrap on an empty list. With three
    // orders, current 2 gives 3 < 3, so the last order stays.
    if (current >= 0 && size_t(current) + 1 < orders.size())
        showOrder(current + 1);
}

void StockOrderScreen::last()
{
    if (!orders.empty())
        showOrder(int(orders.size()) - 1);
}

void StockOrderScreen::add()
{
    double number = 0;
    try {
        // The number is taken before anything on the screen changes, so a failure leaves the user
        // browsing the same order. cancel() does not hand the number back.
        number = StockControlRecords(dataFolder_, request.iCoyCode).takeOrderNumber();
    } catch (const std::exception& e) {
        dialogs().warning(QString::fromStdString(e.what()));
        return;
    }
    mode_ = OrderMode::Adding;
    // current still points at the order shown before, which is how cancel() finds its way back to
    // it.
    clearHeader();
    numberBox = orderNumberText(number);
    ctx.clearOrder();
    bInvoiced = false;
    saveEnabled = false;
    linesVisible = false;
}

void StockOrderScreen::edit()
{
    if (current < 0) {
        dialogs().showMessage(OrderScreenText::NothingToEdit);
        return;
    }
    if (closedBox) {
        dialogs().beep();
        dialogs().showMessage(OrderScreenText::ClosedNoEdit);
        return;
    }
    mode_ = OrderMode::Editing;
    saveEnabled = !ctx.suppCode.isEmpty() && suppName != OrderScreenText::UnknownSupplier;
}

bool StockOrderScreen::save()
{
    if (mode_ == OrderMode::Browsing)
        return false;
    // Checked again here, whatever saveEnabled says. On this and the other failures the mode and
    // the boxes stay, so the user can correct the entry and try again.
    if (suppBox.trimmed().isEmpty()) {
        dialogs().showMessage(OrderScreenText::SelectSupplier);
        dialogs().showMessage(OrderScreenText::SaveFailed);
        return false;
    }
    OrderHeaderEntry e;
    e.orderNo = numberBox.trimmed();
    e.desc = descBox;
    e.suppCode = suppBox.trimmed();
    e.ordDate = dateBox;
    e.placed = placedBox;
    e.closed = closedBox;
    SupplierOrder saved;
    const PostingOutcome r = posting_->saveHeader(e, mode_ == OrderMode::Adding, &saved);
    if (!r.ok) {
        dialogs().showMessage(OrderScreenText::SaveFailed + QStringLiteral("\n\n") + r.failure);
        return false;
    }
    mode_ = OrderMode::Browsing;
    // The number comes from the row the posting reports back, so reload() selects the order as it
    // was stored.
    numberBox = saved.orderNo;
    reload();
    return true;
}

void StockOrderScreen::cancel()
{
    mode_ = OrderMode::Browsing;
    if (current >= 0 && size_t(current) < orders.size())
        numberBox = orders[size_t(current)].orderNo;
    else
        numberBox.clear();
    // Reading the order again overwrites whatever was typed into the boxes.
    reload();
}

bool StockOrderScreen::deleteOrder()
{
    if (current < 0)
        return false;
    // A line counts as received as soon as its ordProv is not zero, even if the order is neither
    // placed nor closed.
    const bool received = std::any_of(lines.begin(), lines.end(), [](const OrderLine& l) { return l.ordProv != 0; });
    if ((placedBox || closedBox || received)
        && dialogs().ask(OrderScreenText::AskDelete, platform::MessageButtons::YesNo) != platform::Answer::Yes)
        return false;
    const PostingOutcome r = posting_->deleteOrder();
    if (!r.ok) {
        dialogs().showMessage(OrderScreenText::DeleteFailed + QStringLiteral("\n\n") + r.failure);
        showCurrent();
        return false;
    }
    const int was = current;
    orders.erase(orders.begin() + was);
    // The order that moves into the gap is shown, or the new last one. Deleting index 2 of three
    // leaves two, and min(2, 1) selects index 1; an emptied list gives an empty number and a
    // cleared screen.
    numberBox = orders.empty() ? QString() : orders[size_t(std::min(was, int(orders.size()) - 1))].orderNo;
    numberChanged(numberBox);
    return true;
}

bool StockOrderScreen::canAddLine()
{
    if (current < 0)
        return false;
    // Closed is tested before placed, so an order that is both gets the closed message.
    if (closedBox) {
        dialogs().beep();
        dialogs().showMessage(OrderScreenText::ClosedNoAdd);
        return false;
    }
    if (placedBox) {
        dialogs().beep();
        dialogs().showMessage(OrderScreenText::PlacedNoAdd);
        return false;
    }
    lineCaption = OrderScreenText::AddLineCaption + numberBox;
    return true;
}

bool StockOrderScreen::canEditLine()
{
    if (!canOpenBatch()) {
        dialogs().beep();
        dialogs().showMessage(OrderScreenText::NoLinesToEdit);
        return false;
    }
    lineCaption = OrderScreenText::EditLineCaption + numberBox;
    return true;
}

bool StockOrderScreen::deleteLine()
{
    if (!canOpenBatch()) {
        dialogs().showMessage(OrderScreenText::NothingToDelete);
        return false;
    }
    if (placedBox) {
        dialogs().beep();
        dialogs().showMessage(OrderScreenText::PlacedNoDelete);
        return false;
    }
    // The line is named by its record number from the copy on screen. The re-read below runs after
    // a failure too, so the list shows what the file holds.
    const PostingOutcome r = posting_->deleteLine(lines[size_t(currentLine)].recNo);
    if (!r.ok)
        dialogs().warning(r.failure);
    showCurrent();
    return r.ok;
}

bool StockOrderScreen::fullfilled()
{
    const bool done = fulfilWholeOrder(*posting_);
    showCurrent();
    return done;
}

bool StockOrderScreen::canCreateInvoice()
{
    if (bInvoiced) {
        dialogs().showMessage(OrderScreenText::InvoiceExists);
        return false;
    }
    return current >= 0;
}

} // namespace brindle::purchasing
