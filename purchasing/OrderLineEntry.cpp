/*
 * Computes an order line from text boxes and hands it to OrderPosting as one LineSave.
 * FormActivate comes first: it fills the boxes and the old numbers later sums start from.
 * codeChanged then looks the item up and overwrites description and prices, while the handlers for
 * the ordered, price and provided boxes recompute the amounts from the text. save() parses the
 * boxes again, settles which item an edited line belonged to, and only then calls saveLine.
 * ItemsPrompt takes pieces from a detail row and fills a DetailItemChoice, the type lookUp
 * receives from detailPrompt.
 */
#include "purchasing/OrderLineEntry.h"

#include "data/Table.h"
#include "data/TextValues.h"
#include "platform/Dialogs.h"
#include "pos/Money.h"
#include "purchasing/OrderContext.h"
#include "purchasing/TypedNumber.h"

#include <algorithm>
#include <utility>

namespace brindle::purchasing {

namespace Money = pos::Money;
using platform::dialogs;

namespace {

// A box that holds something to compute with: not empty and not a lone "-".
bool lineBoxHasEntry(const QString& text)
{
    // A lone "-" is the start of a negative number, so the handlers wait for more instead of
    // warning in the middle of typing.
    const QString t = text.trimmed();
    return !t.isEmpty() && t != QLatin1String("-");
}

void lineEntryTwoBeeps()
{
    dialogs().beep();
    dialogs().beep();
}

} // namespace

ItemsPrompt::ItemsPrompt(QString dataFolder, int iCoyCode, QString sMatCode, QString sDesc, const QDate& today)
    : dataFolder_(std::move(dataFolder)), coyCode_(iCoyCode), matCode_(std::move(sMatCode)), desc_(std::move(sDesc)),
      today_(today)
{
}

QString ItemsPrompt::caption() const
{
    return LineEntryText::PromptCaption + matCode_ + QLatin1Char(' ') + desc_;
}

void ItemsPrompt::FormActivate()
{
    result = {};
    quantity = QStringLiteral("1");
    try {
        details = stock::StockRecords(dataFolder_).subRows(coyCode_, matCode_, stock::SubRowKind::ItemDetail);
    } catch (const std::exception& e) {
        // With no rows left, orderEnabled() is false and orderItem refuses every row.
        details.clear();
        dialogs().warning(QString::fromStdString(e.what()));
    }
}

bool ItemsPrompt::orderItem(int row)
{
    if (row < 0 || size_t(row) >= details.size())
        return false;
    const std::optional<double> q = typedNumber(quantity);
    if (!q) {
        dialogs().warning(LineEntryText::BothNumbers);
        return false;
    }
    stock::SubRow& d = details[size_t(row)];
    try {
        data::Table t;
        t.open(dataFolder_, stock::kSubRowTable);
        t.goTo(d.recNo);
        // The subtraction starts from the field as read inside the edit, not from the listed row:
        // if the list shows 5 but the record now holds 3, ordering 1 writes 2. Price and
        // description are taken in the same step, so the result below matches the record.
        t.editRow([&](data::Table&) {
            t.field("ITEMSTKD").setFloat(t.field("ITEMSTKD").asFloat() - *q);
            t.field("SOLD").setInteger(1);
            t.field("ITEMOUT").setDate(today_);
            d.itemPrice = t.field("ITEMPRICE").asFloat();
            d.itemDesc = t.field("ITEMDESC").asString();
        });
    } catch (const std::exception&) {
        dialogs().warning(LineEntryText::PromptFailed);
        return false;
    }
    // Relies on one order per FormActivate, which zeroes the result: 4 pieces at 12.50 give a
    // value of 50.00, and lookUp divides by 4 to get the unit price back.
    result.dSalesValue += d.itemPrice * *q;
    result.sItemDesc = d.itemDesc;
    result.dNoItems = *q;
    return true;
}

OrderLineEntry::OrderLineEntry(const OrderContext& ctx, LineStatus status, const OrderLine& current)
    : ctx_(ctx), status_(status), current_(current), posting_(std::make_unique<OrderPosting>(ctx))
{
}

OrderLineEntry::~OrderLineEntry() = default;

void OrderLineEntry::FormActivate()
{
    zeroNegativeVisible = false;
    zeroNegative = false;
    if (status_ == LineStatus::Add) {
        addTax = true;
        code.clear();
        suppStockCode.clear();
        desc.clear();
        ordered = QStringLiteral("0");
        price = QStringLiteral("0.00");
        total = QStringLiteral("0.00");
        provided = QStringLiteral("0");
        currentAmount = QStringLiteral("0");
        retail = QStringLiteral("0.00");
        totalProvided = QStringLiteral("0.00");
        retailLabel = LineEntryText::RetailNew;
        saveEnabled = false;
    } else {
        retailLabel = ctx_.addGst ? LineEntryText::RetailInclGst : LineEntryText::RetailExclGst;
        // Must come before the boxes below: the look-up fills description, price and retail from
        // the item, and the line's own saved values have to replace them.
        codeChanged(current_.stockNo);
        desc = current_.lineDesc;
        ordered = Money::text(current_.lineUnits);
        price = Money::text(current_.unitChar);
        total = Money::text(current_.lineAmt);
        totalProvided = Money::text(current_.ordProv);
        retail = Money::text(current_.netAmt);
        provided = QStringLiteral("0.00");
        currentAmount = QStringLiteral("0.00");
        // save() stores the unit price with tax already in it when the box is ticked. Leaving it
        // ticked here would add tax twice: at a 10% rate, 10.00 is stored as 11.00 and would
        // become 12.10.
        addTax = false;
    }
    // Taken after both branches have set the box, because save() compares against it to tell
    // whether a retail price was typed.
    retailShown_ = retail;
    dOldAmt = typedNumber(total, true).value_or(0);
    dOldNoProv = typedNumber(totalProvided, true).value_or(0);
    dOldNoOrd = typedNumber(ordered, true).value_or(0);
}

void OrderLineEntry::codeChanged(const QString& text)
{
    code = text;
    // A blank code also forgets the item found before, so a later save cannot be tied to it.
    if (text.trimmed().isEmpty()) {
        found_.reset();
        saveEnabled = false;
        return;
    }
    saveEnabled = lookUp(text.trimmed());
}

bool OrderLineEntry::lookUp(const QString& typed)
{
    zeroNegativeVisible = false;
    zeroNegative = false;
    stockLevel.clear();
    bEOL = false;
    found_ = OrderItemFinder(ctx_.dataFolder, ctx_.coyCode).find(typed);
    // An unknown code is no refusal: true lets the save make a new item. The price and retail
    // boxes keep what they held.
    if (!found_) {
        dNoItems = 0;
        desc = LineEntryText::NewItem;
        return true;
    }
    const stock::StockItem& item = *found_;
    desc = item.matDesc;
    price = Money::text(item.matBuy);
    retail = Money::text(item.matPrice);
    suppStockCode = item.busCode.left(10);
    bEOL = item.discontinued();
    bool ok = true;
    // Only a supplier mismatch makes the look-up return false. A discontinued item is warned about
    // further down but leaves ok as it was, and an item that is both gives two messages, this one
    // first.
    if (item.suppCode.trimmed() != ctx_.suppCode.trimmed()) {
        refuse(item.suppCode.trimmed().isEmpty() ? LineEntryText::NoSupplierYet : LineEntryText::NotForSupplier);
        dNoItems = 0;
        ok = false;
    } else {
        dNoItems = item.noItems;
        stockLevel = LineEntryText::StockLevel + Money::text(item.noItems);
        if (item.noItems < 0) {
            zeroNegativeVisible = true;
            zeroNegative = true;
        }
        // The prompt is for adding a line, not for editing one, and needs a callback to be set,
        // since calling an empty std::function throws.
        if (!bEOL && status_ == LineStatus::Add && ctx_.multiItem && item.hasItems == 1 && detailPrompt) {
            const DetailItemChoice choice = detailPrompt(typed, item.matDesc);
            // Zero means nothing was chosen; the item's own values then stay, and the division
            // below is never by zero.
            if (choice.dNoItems != 0) {
                // The box is a unit price: the pieces' value over their number.
                desc = choice.sItemDesc;
                retail = Money::text(choice.dSalesValue / choice.dNoItems);
                ordered = data::doubleText(choice.dNoItems);
            }
        }
    }
    if (bEOL)
        refuse(LineEntryText::Discontinued);
    // Comes after the prompt, so a unit price worked out from the pieces counts as filled in by
    // the screen, not typed.
    retailShown_ = retail;
    return ok;
}

// Settles which item an edited line was saved against before the save moves any number on order.
// An empty result stops the save; every other result is passed on in LineSave::formerItem.
std::optional<LineSave::FormerItem> OrderLineEntry::askFormerItem()
{
    using Former = LineSave::FormerItem;
    const ItemOfLine former = OrderItemFinder(ctx_.dataFolder, ctx_.coyCode).itemOfSavedLine(current_);
    if (former.item || former.gone)
        return Former::Unknown;   // the line's own item, or one known deleted: nothing to ask
    const QString oldCode = current_.stockNo.trimmed();
    const auto yes = [](const QString& text) {
        dialogs().beep();
        return dialogs().ask(text, platform::MessageButtons::YesNo) == platform::Answer::Yes;
    };
    if (former.ambiguous()) {
        // Compared by key, because the candidates share the code that named them. If the found
        // item is not among them, a yes or no about it could not settle the matter, so the
        // candidates are listed and the save stops.
        const bool among = found_ && std::any_of(former.named.begin(), former.named.end(), [&](const stock::StockItem& i) {
                               return i.matCodeCoy == found_->matCodeCoy;
                           });
        if (!among) {
            dialogs().warning(lineItemsNamed(oldCode, former.named));
            return std::nullopt;
        }
        if (yes(LineEntryText::FormerItemOfSeveral.arg(oldCode, found_->matCode.trimmed(), found_->matDesc.trimmed())))
            return Former::TheFoundItem;
        return std::nullopt;
    }
    // Here No is an answer too: the old item is gone and the save goes on. In the branch above No
    // stops it, as the other candidates still exist.
    if (found_)
        return yes(LineEntryText::FormerItemFound.arg(oldCode, found_->matCode.trimmed(), found_->matDesc.trimmed()))
                   ? Former::TheFoundItem
                   : Former::Gone;
    if (yes(LineEntryText::FormerItemDeleted.arg(oldCode, code.trimmed().toUpper())))
        return Former::Gone;
    return std::nullopt;
}

void OrderLineEntry::refuse(const QString& text)
{
    if (typing_) {
        untold_ << text;
        return;
    }
    dialogs().beep();
    dialogs().warning(text);
}

void OrderLineEntry::codeTyped(const QString& text)
{
    // Each change starts the list afresh, so a refusal met by a half-typed code is dropped once
    // the text moves on; only those of the last text reach codeFinished.
    untold_.clear();
    typing_ = true;
    codeChanged(text);
    typing_ = false;
}

void OrderLineEntry::codeFinished()
{
    // The list is emptied before the first dialog opens, so a call that arrives while a warning is
    // showing finds nothing to repeat.
    const QStringList told = std::exchange(untold_, {});
    for (const QString& text : told) {
        dialogs().beep();
        dialogs().warning(text);
    }
}

void OrderLineEntry::showTotal(double orderedNumber, double unitPrice)
{
    // Tax is worked out on the whole amount: 10 at 2.50 is 25.00, or 27.50 with a 10% tax.
    double t = orderedNumber * unitPrice;
    if (addTax)
        t += ctx_.gstOn(t);
    total = Money::text(t);
    saveEnabled = true;
}

void OrderLineEntry::orderedChanged(const QString& text)
{
    ordered = text;
    if (!lineBoxHasEntry(text))
        return;
    const std::optional<double> n = typedNumber(text);
    const std::optional<double> p = typedNumber(price);
    if (!n || (!price.trimmed().isEmpty() && !p)) {
        dialogs().warning(LineEntryText::BothNumbers);
        saveEnabled = false;
        return;
    }
    if (price.trimmed().isEmpty())
        return;
    // The price box is not blank here, so the check above has made sure p holds a value. A
    // negative price counts as zero.
    showTotal(*n, *p > 0 ? *p : 0.0);
}

void OrderLineEntry::priceChanged(const QString& text)
{
    price = text;
    if (text.trimmed().isEmpty())
        return;
    const std::optional<double> p = typedNumber(text);
    const std::optional<double> n = typedNumber(ordered);
    if (!p || (lineBoxHasEntry(ordered) && !n)) {
        dialogs().warning(LineEntryText::BothNumbers);
        saveEnabled = false;
        return;
    }
    // Without a price above zero and a number ordered, the total stays as it was.
    if (*p > 0 && !ordered.trimmed().isEmpty() && n)
        showTotal(*n > 0 ? *n : 0.0, *p);
}

void OrderLineEntry::providedChanged(const QString& text)
{
    provided = text;
    if (text.trimmed().isEmpty()) {
        currentAmount = QStringLiteral("0.00");
        return;
    }
    if (!lineBoxHasEntry(text))
        return;
    const std::optional<double> n = typedNumber(text);
    if (!n || *n == 0)
        return;
    // Adds to what the line held at opening, not to the last total shown, so retyping does not
    // pile up: with 4 received before, typing 3 gives 7, and at 2.50 an amount of 17.50. These two
    // boxes are for display; save() sends only the newly provided number.
    const double all = dOldNoProv + *n;
    totalProvided = Money::text(all);
    currentAmount = Money::text(all * typedNumber(price, true).value_or(0));
}

OrderLineEntry::Result OrderLineEntry::save()
{
    if (!saveEnabled)
        return Refused;
    const std::optional<double> t = typedNumber(total);
    // Judged in cents, the unit in which the line amount is stored.
    if (!t || Money::cents(*t) == 0) {
        lineEntryTwoBeeps();
        dialogs().warning(LineEntryText::NoTotal);
        return Refused;
    }
    // Every number is checked before anything is written.
    const std::optional<double> n = typedNumber(ordered);
    const std::optional<double> p = typedNumber(price);
    if (!n || !p) {
        dialogs().warning(LineEntryText::BothNumbers);
        return Refused;
    }
    const std::optional<double> received = typedNumber(provided, true);
    if (!received) {
        dialogs().warning(LineEntryText::ProvidedNotANumber);
        return Refused;
    }
    const std::optional<double> r = typedNumber(retail, true);
    if (!r) {
        dialogs().warning(LineEntryText::RetailNotANumber);
        return Refused;
    }

    const QString typed = code.trimmed();
    // The price with tax goes to the line and to buyPrice, the typed one to plainBuy: 10.00 at 10%
    // gives 11.00 and 10.00.
    const double unitChar = addTax ? *p + ctx_.gstOn(*p) : *p;
    LineSave s;
    s.newLine = status_ == LineStatus::Add;
    s.lineRecNo = current_.recNo;
    s.itemKey = found_ ? found_->matCodeCoy : QString();
    // Asked after the number checks, so nobody answers questions for a save that a bad box would
    // stop anyway.
    if (!s.newLine) {
        const std::optional<LineSave::FormerItem> former = askFormerItem();
        if (!former)
            return Refused;
        s.formerItem = *former;
    }
    // The line keeps its item's own code, which no screen changes, however
    // the item was typed (bar code, supplier's code): every later step finds
    // the item the line was saved against, whatever becomes of those codes.
    // A new item's code is upper case.
    s.stockNo = found_ ? found_->matCode : typed.toUpper();
    s.lineDesc = desc;
    s.ordered = *n;
    s.provided = *received;
    s.unitChar = unitChar;
    s.lineAmtCents = Money::cents(*t);
    s.netAmt = *r;
    // A hidden tick box counts as not ticked.
    s.zeroNegative = zeroNegativeVisible && zeroNegative;
    s.replacePrices = ctx_.addGst;
    s.buyPrice = unitChar;
    s.retail = *r;
    // Compared in cents, so retyping 5.00 as 5 is not taken for a new price.
    s.retailTyped = Money::cents(*r) != Money::cents(typedNumber(retailShown_, true).value_or(0));
    s.newCode = typed.toUpper();
    s.typedCode = typed;
    s.busCode = suppStockCode.left(10);
    s.plainBuy = *p;
    // Stored before the check, so lastOutcome() also gives a failure. Success changes neither
    // status_ nor current_, so a second save() on an Add entry would send another new line.
    outcome_ = posting_->saveLine(s);
    if (!outcome_.ok) {
        lineEntryTwoBeeps();
        dialogs().warning(LineEntryText::SaveFailed + QStringLiteral("\n\n") + outcome_.failure);
        return Failed;
    }
    return Saved;
}

} // namespace brindle::purchasing
