/*
 * Moves a stock item between its table row and the editor's boxes, driven by a map in which each
 * box has a load rule, a save rule and a default. loadBoxes and addDefaults fill a BoxValues from
 * the map; unreadableNumber and changedBoxes check and compare such values, and writeBoxes turns
 * them back into columns. These last three share savedIn, so they agree on which boxes a mode
 * saves. Values are found by position, so the rows must keep the order of ItemBox. writeBoxes only
 * sets fields: the caller puts the table into its edit or append state first.
 */
#include "stock/ItemFieldMap.h"

#include "data/Table.h"
#include "stock/StockValues.h"

#include <QLocale>

#include <algorithm>
#include <stdexcept>

namespace brindle::stock {

namespace {

using B = ItemBox;
using K = BoxKind;
using L = LoadRule;
using S = SaveRule;
using W = ShowRule;
using T = EditorTab;

// Row i must describe ItemBox(i), because fieldRow indexes the result without looking at the box
// member. A row added or moved here needs the same change in the enum, or a box would get another
// box's caption and kind. NOITEMS stands in two rows, "New stock" and "In stock"; their save rules
// apply in opposite modes, so a single save writes it through one of them at most.
std::vector<ItemFieldRow> buildItemFieldMap()
{
    // Defaults shared by the rows below. A date row holds a day offset instead, which addDefaults
    // resolves: Finishes has 10, so on a new item it shows ten days from today, while its
    // emptyDays of 5 serves a loaded row that has no date.
    const QVariant text = QString();
    const QVariant amount = QStringLiteral("0.00");
    const QVariant unticked = false;
    // clang-format off
    std::vector<ItemFieldRow> m = {
        {B::BarCode,        T::Details, "BARCODE",   K::Text,   L::AsStored,    S::AsTyped,      text,    0, InAllModes, W::Always, "Bar Code :", {}, {}},
        {B::Code,           T::Details, "MATCODE",   K::Text,   L::AsStored,    S::CodeOnInsert, text,    0, InAllModes, W::Always, "Code/PLU :", {}, {}},
        {B::BusCode,        T::Details, "BUSCODE",   K::Text,   L::AsStored,    S::AsTyped,      text,    0, InAllModes, W::Always, "Supplier's stock code :", {}, {}},
        {B::Line,           T::Details, "STKLINE",   K::Text,   L::AsStored,    S::AsTyped,      text,    0, InAllModes, W::Always, "Line :", {}, {}},
        {B::Group,          T::Details, "STKGROUP",  K::Text,   L::AsStored,    S::AsTyped,      text,    0, InAllModes, W::Always, "Group :", {}, {}},
        {B::Description,    T::Details, "MATDESC",   K::Text,   L::AsStored,    S::AsTyped,      text,    0, InAllModes, W::Always, "Description :", "Title :", {}},
        {B::NewStock,       T::Details, "NOITEMS",   K::Number, L::NewStock,    S::NewStock,     QStringLiteral("00"), 0, InEdit, W::EditManager, "New stock :", {}, {}},
        {B::Supplier,       T::Details, "SUPPCODE",  K::Text,   L::AsStored,    S::AsTyped,      text,    0, InAllModes, W::Always, "Supplier :", {}, {}},
        {B::InStock,        T::Details, "NOITEMS",   K::Number, L::Plain,       S::InsertNumber, QStringLiteral("00"), 0, InAllModes, W::Always, "In stock :", {}, {}},
        {B::BuyPrice,       T::Details, "MATBUY",    K::Number, L::Amount,      S::Number,       amount,  0, InAllModes, W::Always, "Buy Price :", {}, {}},
        {B::Trade,          T::Details, "MATCOST",   K::Number, L::Amount,      S::Number,       amount,  0, InAllModes, W::Always, "Trade : ", {}, {}},
        {B::Retail,         T::Details, "MATPRICE",  K::Number, L::Amount,      S::Number,       amount,  0, InAllModes, W::Always, "Retail :", {}, {}},
        {B::Distributor,    T::Details, "RETURNED",  K::Number, L::Amount,      S::Number,       amount,  0, InAllModes, W::Always, "Distributor price :", {}, {}},
        {B::Unit,           T::Details, "UNITS",     K::Text,   L::AsStored,    S::AsTyped,      text,    0, InAllModes, W::Always, "Unit :", {}, {}},
        {B::OnOrder,        T::Details, "ITEMSTOCK", K::Number, L::Plain,       S::Number,       amount,  0, InAllModes, W::Always, "On Order :", {}, {}},
        {B::Discontinued,   T::Details, "MATACTIVE", K::Tick,   L::TickedAt0,   S::Active,       unticked, 0, InAllModes, W::Always, "Has been discontinued.", {}, {}},
        {B::IsPackage,      T::Details, "SUBGROUP",  K::Tick,   L::Package,     S::Package,      unticked, 0, InAllModes, W::PackagesOrOptions, "Is a package", {}, {}},
        {B::NonStock,       T::Details, "NONSTOCK",  K::Tick,   L::TickedAt1,   S::Flag,         unticked, 0, InAllModes, W::Always, "Non-stock item", {}, {}},
        {B::Author,         T::Details, "AUTHOR",    K::Text,   L::AsStored,    S::ShopText,     text,    0, InAllModes, W::BookOrClothing, "Author :", {}, "Style :"},
        {B::Publisher,      T::Details, "PUBLISHER", K::Text,   L::AsStored,    S::ShopText,     text,    0, InAllModes, W::BookOrClothing, "Publisher :", {}, "Distributor :"},
        {B::Edition,        T::Details, "EDITION",   K::Text,   L::AsStored,    S::ShopText,     text,    0, InAllModes, W::BookOrClothing, "Edition : ", {}, "Colour"},
        {B::AltSearch,      T::Details, "SRCHNAME",  K::Text,   L::AsStored,    S::AsTyped,      text,    0, InAllModes, W::Always, "Alternate search code :", {}, {}},
        {B::AddDescription, T::Details, "fdesc",     K::Text,   L::AsStored,    S::AsTyped,      text,    0, InAllModes, W::Always, "Add description: ", {}, {}},
        {B::ExtrasPrompt,   T::Sales,   "HASITEMS",  K::Tick,   L::TickedAt1,   S::Flag,         unticked, 0, InAllModes, W::Always, "Extras prompt", {}, {}},
        {B::ExpiresBy,      T::Sales,   "REPLACE",   K::Date,   L::DateOr,      S::Date,         0,      -30, InAllModes, W::Always, "Expires by :", {}, {}},
        {B::WarnOnDiscount, T::Sales,   "NO_SOLD",   K::Tick,   L::TickedAt1_0, S::NumberFlag,   unticked, 0, InAllModes, W::Always, "Warn on discount.", {}, {}},
        {B::OnSpecial,      T::Sales,   "WARNPER",   K::Tick,   L::TickedAt1_0, S::NumberFlag,   unticked, 0, InAllModes, W::Always, "On special", {}, {}},
        {B::PercentDecrease,T::Sales,   "MATNUM",    K::Number, L::Amount,      S::Number,       amount,  0, InAllModes, W::OnSpecial, "Percent decrease:", {}, {}},
        {B::DollarDecrease, T::Sales,   "ITEMLIFE",  K::Number, L::Amount,      S::Number,       amount,  0, InAllModes, W::OnSpecial, "Dollar decrease :", {}, {}},
        {B::SpecialStarts,  T::Sales,   "ITEMDATE",  K::Date,   L::DateOr,      S::Date,         0,       0, InAllModes, W::OnSpecial, "Special starts", {}, {}},
        {B::Finishes,       T::Sales,   "LAST_ORD",  K::Date,   L::DateOr,      S::Date,         10,      5, InAllModes, W::OnSpecial, "Finishes :", {}, {}},
        {B::DiscountLimit,  T::Sales,   "DISCLIMIT", K::Number, L::Amount,      S::Number,       amount,  0, InAllModes, W::NotOnSpecial, "Discount limit (0 is none):", {}, {}},
        {B::PosResponse,    T::Sales,   "LINKCODE",  K::Choice, L::LinkChoice,  S::LinkChoice,   kNormalChoice, 0, InAllModes, W::Always, "  POS response", {}, {}},
        {B::OptionalPrices, T::Sales,   "TOTALSOLD", K::Tick,   L::TickedAt1_0, S::NumberFlag,   unticked, 0, InAllModes, W::Always, "Turn on optional prices display", {}, {}},
        {B::NoLoyalty,      T::Sales,   "NOLOYALTY", K::Tick,   L::TickedAt1,   S::Flag,         unticked, 0, InAllModes, W::Always, "Do not apply loyalty points to this item", {}, {}},
        {B::DisplayOnPopup, T::Sales,   "disptext",  K::Tick,   L::TickedAt1,   S::Flag,         unticked, 0, InAllModes, W::KitchenChoice, "Display item on POS popup", {}, {}},
        {B::Replenish,      T::Restocking, "AUTOLOAD",  K::Tick,   L::TickedAt1, S::Flag,        unticked, 0, InAllModes, W::Always, "Generate replenishment orders", {}, {}},
        {B::MinLevel,       T::Restocking, "ITEMWARN",  K::Number, L::Amount,    S::Number,      amount,  0, InAllModes, W::Always, "Minimum stock level :", {}, {}},
        {B::MaxLevel,       T::Restocking, "TOTAL_ORD", K::Number, L::Amount,    S::Number,      amount,  0, InAllModes, W::Always, "Maximum order level :", {}, {}},
    };
    // clang-format on
    return m;
}

// A missing column gives 0, so the rules that tick at 1 come out unticked. The rule that ticks at
// 0 cannot use this helper and tests for the column itself.
double columnNumber(const data::Table& t, const QString& column)
{
    return t.hasField(column) ? t.field(column).asFloat() : 0.0;
}

// The empty text for a missing column also matters to posChoiceOf, which matches it to "Normal".
QString columnText(const data::Table& t, const QString& column)
{
    return t.hasField(column) ? t.field(column).asString() : QString();
}

// A number as the plain boxes show it: whole numbers without decimals,
// others with the digits they need, in the locale's notation.
QString plainNumberText(double v)
{
    // Without the option an English locale would show 1500 as 1,500. Fifteen significant digits
    // drop binary rounding noise: a stored 0.1 + 0.2 shows as 0.3, and 12.0 as 12.
    QLocale l;
    l.setNumberOptions(QLocale::OmitGroupSeparator);
    return l.toString(v, 'g', 15);
}

// Turns a number box's text into a double, or throws with the text and the box's caption in the
// message. writeBoxes uses it first as a mere check, dropping the result, and again when it stores
// the value.
double boxNumber(const BoxValues& boxes, ItemBox box)
{
    const std::optional<double> n = localNumber(boxes.text(box));
    if (!n)
        throw std::invalid_argument(("\"" + boxes.text(box) + "\" in the box \"" + fieldRow(box).caption.trimmed()
                                     + "\" is not a number.")
                                        .toStdString());
    return *n;
}

// Ties the save rule to the mode: a new item takes its code and opening quantity from the boxes,
// an existing one only has "New stock" added. True does not promise a write, since the shop texts,
// the package tick and the POS choice meet further conditions in writeBoxes.
bool savedIn(const ItemFieldRow& r, SaveMode mode)
{
    switch (r.save) {
    case S::CodeOnInsert:
    case S::InsertNumber:
        return mode == SaveMode::Add;
    case S::NewStock:
        return mode == SaveMode::Edit;
    default:
        return true;
    }
}

} // namespace

// Built on the first call and kept until the program ends, so references handed out here and by
// fieldRow stay valid.
const std::vector<ItemFieldRow>& itemFieldMap()
{
    static const std::vector<ItemFieldRow> map = buildItemFieldMap();
    return map;
}

const ItemFieldRow& fieldRow(ItemBox box)
{
    return itemFieldMap()[size_t(box)];
}

// A shop's own caption wins only where the row has one: Author reads "Author :" in a plain or book
// shop but "Style :" in a clothing shop, and Description reads "Title :" in a book shop alone.
QString boxCaption(ItemBox box, ShopKind shop)
{
    const ItemFieldRow& r = fieldRow(box);
    if (shop == ShopKind::Book && !r.bookCaption.isEmpty())
        return r.bookCaption;
    if (shop == ShopKind::Clothing && !r.clothingCaption.isEmpty())
        return r.clothingCaption;
    return r.caption;
}

// The box holds a position in this list, not the LINKCODE. Reordering the entries would break
// kNormalChoice (2) and the positions 1, 5 and 6 in kitchenChoice.
const std::vector<PosChoice>& posChoices()
{
    static const std::vector<PosChoice> choices = {
        {QStringLiteral("Weigh item"), LinkCode::Weighed},
        {QStringLiteral("First kitchen printer"), LinkCode::Kitchen},
        {QStringLiteral("Normal"), QStringLiteral(" ")},
        {QStringLiteral("Print to receipt printer"), LinkCode::Receipt},
        {QStringLiteral("Do not print on order"), LinkCode::NoOrder},
        {QStringLiteral("Second kitchen printer"), LinkCode::Kitchen2},
        {QStringLiteral("Third kitchen printer"), LinkCode::Kitchen3},
    };
    return choices;
}

int posChoiceOf(const QString& linkCode)
{
    // Only trailing blanks are dropped here, as a fixed-width column may pad its text. "Normal" is
    // kept as one blank and trims to empty, so a blank or empty column matches it; a value with a
    // leading blank matches no choice.
    QString stored = linkCode;
    while (!stored.isEmpty() && stored.back() == QLatin1Char(' '))
        stored.chop(1);
    const std::vector<PosChoice>& c = posChoices();
    for (size_t i = 0; i < c.size(); ++i)
        if (c[i].linkCode.trimmed() == stored)
            return int(i);
    return -1;
}

// Takes a position in posChoices. The -1 for no choice gives false.
bool kitchenChoice(int choice)
{
    return choice == 1 || choice == 5 || choice == 6;
}

// Reads the row the table already stands on and does not move it. Each box gets a value even if
// its column is missing, and numbers become text in the form the user will edit.
BoxValues loadBoxes(const data::Table& t, const QDate& today)
{
    BoxValues out;
    for (const ItemFieldRow& r : itemFieldMap()) {
        QVariant v;
        switch (r.load) {
        case L::AsStored:
            v = columnText(t, r.column);
            break;
        case L::Amount:
            v = localAmountText(columnNumber(t, r.column));
            break;
        case L::Plain:
            v = plainNumberText(columnNumber(t, r.column));
            break;
        case L::NewStock:
            v = QStringLiteral("00");
            break;
        case L::TickedAt1:
            // The cast cuts the number to a whole one, so 1.9 is tested as 1. The next rule passes
            // the value on uncut.
            v = flagOn(qint64(columnNumber(t, r.column)));
            break;
        case L::TickedAt1_0:
            v = numberFlagOn(columnNumber(t, r.column));
            break;
        case L::TickedAt0:
            // The column is tested first because a missing one must not count as 0, which would
            // show each item as discontinued.
            v = t.hasField(r.column) && t.field(r.column).asInteger() == 0;
            break;
        case L::Package:
            v = columnText(t, r.column) == ItemKind::Package;
            break;
        case L::DateOr: {
            const QDate d = t.hasField(r.column) ? t.field(r.column).asDate() : QDate();
            v = dateSet(d) ? d : today.addDays(r.emptyDays);
            break;
        }
        case L::LinkChoice:
            v = posChoiceOf(columnText(t, r.column));
            break;
        }
        out.set(r.box, v);
    }
    return out;
}

BoxValues addDefaults(const QDate& today)
{
    BoxValues out;
    for (const ItemFieldRow& r : itemFieldMap())
        out.set(r.box, r.kind == K::Date ? QVariant(today.addDays(r.addDefault.toInt())) : r.addDefault);
    return out;
}

// Checks just the boxes the mode will save: in Edit a bad "In stock" is passed over, in Add a bad
// "New stock" is. The first in map order is returned, so the caller can point the user to one box.
std::optional<ItemBox> unreadableNumber(const BoxValues& boxes, SaveMode mode)
{
    for (const ItemFieldRow& r : itemFieldMap())
        if (r.kind == K::Number && savedIn(r, mode) && !localNumber(boxes.text(r.box)))
            return r.box;
    return std::nullopt;
}

QString boxValueText(const BoxValues& boxes, ItemBox box)
{
    switch (fieldRow(box).kind) {
    case K::Tick:
        return boxes.ticked(box) ? QStringLiteral("ticked") : QStringLiteral("not ticked");
    case K::Date:
        return boxes.date(box).toString(QStringLiteral("dd/MM/yyyy"));
    case K::Choice: {
        const int c = boxes.choice(box);
        // A position outside the list, such as -1, gives empty text instead of reading past the
        // end.
        return c >= 0 && c < int(posChoices().size()) ? posChoices()[size_t(c)].caption.trimmed() : QString();
    }
    case K::Text:
    case K::Number:
        break;
    }
    return boxes.text(box);
}

// Compares the held values, not their meaning: a number box that went from "5.0" to "5.00" counts
// as changed, since both are text. The result suits SaveInputs::only, where an empty list means no
// boxes, unlike an unset one, which means all.
std::vector<ItemBox> changedBoxes(const BoxValues& before, const BoxValues& after, SaveMode mode)
{
    std::vector<ItemBox> out;
    for (const ItemFieldRow& r : itemFieldMap())
        if (savedIn(r, mode) && before.v[size_t(r.box)] != after.v[size_t(r.box)])
            out.push_back(r.box);
    return out;
}

// Works in two passes, checking and then setting, and ends with the columns that no box maps to
// directly. The check does not ask whether the column exists, so a bad number throws even where
// nothing would be stored for it.
void writeBoxes(data::Table& t, const BoxValues& boxes, const SaveInputs& in)
{
    auto written = [&in](ItemBox box) {
        return !in.only || std::find(in.only->begin(), in.only->end(), box) != in.only->end();
    };
    // Every number first, so that a box that is not one leaves the row
    // untouched.
    for (const ItemFieldRow& r : itemFieldMap())
        if (r.kind == K::Number && savedIn(r, in.mode) && written(r.box))
            boxNumber(boxes, r.box);

    const bool insert = in.mode == SaveMode::Add;
    auto has = [&t](const QString& column) { return t.hasField(column); };
    for (const ItemFieldRow& r : itemFieldMap()) {
        // All three tests must pass: the mode saves the box, the table has its column, and the
        // caller asked for it.
        if (!savedIn(r, in.mode) || !has(r.column) || !written(r.box))
            continue;
        data::Field f = t.field(r.column);
        switch (r.save) {
        case S::AsTyped:
            f.setString(boxes.text(r.box));
            break;
        case S::CodeOnInsert:
            f.setString(tidyCode(boxes.text(r.box)));
            break;
        case S::Number:
        case S::InsertNumber:
            f.setFloat(boxNumber(boxes, r.box));
            break;
        case S::NewStock: {
            // Added to the quantity the row holds now (read again under the
            // row's lock), not to the one shown when the editor opened.
            const double added = boxNumber(boxes, r.box);
            // With 12 shown at opening, two sold since and 5 typed here, the row holds 10 and gets
            // 15. Zero, which the loaded "00" stands for, leaves the field unset by this save.
            if (added != 0)
                f.setFloat(f.asFloat() + added);
            break;
        }
        case S::Flag:
            f.setInteger(boxes.ticked(r.box) ? 1 : 0);
            break;
        case S::NumberFlag:
            f.setFloat(boxes.ticked(r.box) ? 1.0 : 0.0);
            break;
        case S::Active:
            // The column means active, so the tick is inverted. A new item is stored as active
            // even if the box is ticked.
            f.setInteger(insert || !boxes.ticked(r.box) ? 1 : 0);
            break;
        case S::Package:
            if (boxes.ticked(r.box))
                f.setString(ItemKind::Package);
            break;
        case S::ShopText:
            // Outside book and clothing shops the stored author, publisher and edition stay as
            // they are.
            if (in.shopTexts)
                f.setString(boxes.text(r.box));
            break;
        case S::Date:
            f.setDate(boxes.date(r.box));
            break;
        case S::LinkChoice: {
            const int c = boxes.choice(r.box);
            // A LINKCODE that matched no choice was loaded as -1; skipping it here keeps the
            // stored value.
            if (c >= 0 && c < int(posChoices().size()))
                f.setString(posChoices()[size_t(c)].linkCode);
            break;
        }
        }
    }

    // An edit does not save the code box, so its text is taken as it stands; an insert needs the
    // tidied form that goes into MATCODE.
    const QString code = insert ? tidyCode(boxes.text(ItemBox::Code)) : boxes.text(ItemBox::Code);
    if (has(QStringLiteral("LINENO")))
        t.field(QStringLiteral("LINENO")).setFloat(4);
    // Built from code and supplier together, so it has to follow whenever the supplier box is
    // written.
    if (has(QStringLiteral("STOCKCODE")) && (insert || written(ItemBox::Supplier)))
        t.field(QStringLiteral("STOCKCODE")).setString(stockCode(code, boxes.text(ItemBox::Supplier)));
    // The key columns are set on an insert whatever in.only lists, so a new row always gets its
    // company and code.
    if (insert) {
        t.field(QStringLiteral("COYCODE")).setInteger(in.coyCode);
        t.field(QStringLiteral("MATCODE")).setString(code);
        t.field(QStringLiteral("MATCODECOY")).setString(matCodeCoy(code, in.coyCode));
        t.field(QStringLiteral("LAST_SOLD")).setDate(in.today);
    }
}

// Only a to z are raised, whatever the locale: " ab-12é " becomes "AB-12é". Blanks inside the code
// stay.
QString tidyCode(const QString& typed)
{
    QString s = typed.trimmed();
    for (QChar& c : s)
        if (c >= QLatin1Char('a') && c <= QLatin1Char('z'))
            c = QChar(c.unicode() - 'a' + 'A');
    return s;
}

// Compares exactly, so the caller must pass the result of tidyCode; a raw "voucher" would not be
// recognised.
bool reservedCode(const QString& tidied)
{
    return tidied == QLatin1String("VOUCHER") || tidied == QLatin1String("EXPENSE");
}

} // namespace brindle::stock
