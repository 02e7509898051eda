/*
 * Keeps a parent item's component rows in step with the item records that depend on them.
 * resolve() turns a typed or scanned code into an item or a refusal, and save() runs it again
 * before writing, so the same rules hold for both. save() and remove() work in two steps, the
 * component row first and then the item record, and undo the first step when the second throws.
 * The screen's traits and the combo test choose between the package and the combo rules.
 */
#include "stock/ComponentLists.h"

#include "data/DataError.h"
#include "data/Table.h"
#include "platform/TypedNumber.h"
#include "stock/StockCodes.h"
#include "stock/StockValues.h"

#include <cmath>
#include <utility>

namespace brindle::stock {

using data::Table;

// Both tables are built on the first call and live until the program ends, so the returned
// reference can be kept. The values are matched to ComponentScreenTraits by position: a field
// added or moved there must be added or moved in both tables, and four neighbouring bools would
// swap without a compile error.
const ComponentScreenTraits& componentScreenTraits(ComponentScreen screen)
{
    static const ComponentScreenTraits package{SubRowKind::PackageComponent,
                                               QStringLiteral("  Package component  "),
                                               QStringLiteral("Add to package"),
                                               QStringLiteral("Trade price:"),
                                               QStringLiteral("PackageItemsForm"),
                                               true,
                                               true,
                                               false,
                                               false,
                                               1,
                                               ComponentText::SelfPackage};
    static const ComponentScreenTraits combo{SubRowKind::ComboComponent,
                                             QStringLiteral("  Combo component  "),
                                             QStringLiteral("Add to combo"),
                                             QStringLiteral("Combo price:"),
                                             QStringLiteral("ComboItemsForm"),
                                             false,
                                             false,
                                             true,
                                             true,
                                             2,
                                             ComponentText::SelfCombo};
    return screen == ComponentScreen::Package ? package : combo;
}

std::optional<double> componentNumber(const QString& text)
{
    return platform::readTypedNumber(text).value;
}

ComponentProposal proposeAmounts(double units, double matPrice, double matCost)
{
    return {QString::number(units * matPrice, 'f', 2), QString::number(units * matCost, 'f', 2)};
}

namespace {

// Goes through the same two-decimal text as the boxes, so the result equals what the user saw:
// 1.3333 gives 1.33.
double shownCents(double v)
{
    return QString::number(v, 'f', 2).toDouble();
}

// Builds the key that item records are looked up and updated by: code APPLE in company 1 gives
// "APPLE-1".
QString componentKey(int coy, const QString& code)
{
    return code + QLatin1Char('-') + QString::number(coy);
}

} // namespace

ComponentList::ComponentList(QString dataFolder, int coyCode, QString parentCode, ComponentScreen screen)
    : dataFolder_(std::move(dataFolder)), coyCode_(coyCode), parentCode_(std::move(parentCode)), screen_(screen)
{
}

std::vector<SubRow> ComponentList::rows() const
{
    return StockRecords(dataFolder_).subRows(coyCode_, parentCode_, traits().kind);
}

// Works on the trimmed text and stops at the first rule that applies: empty, too long, not found,
// the parent itself, then a package where the screen refuses those. Only an item that passes them
// all is returned.
ComponentLookup ComponentList::resolve(const QString& text) const
{
    ComponentLookup out;
    const QString code = text.trimmed();
    if (code.isEmpty())
        return out;
    const ComponentScreenTraits& tr = traits();
    // The limit is applied to the typed text before any look-up, so it holds for bar codes too.
    // Exactly 20 characters still pass.
    if (code.size() > kComponentCodeWidth) {
        out.refusal = Refusal{tr.refusalBeeps, ComponentText::CodeTooLong};
        return out;
    }
    StockRecords records(dataFolder_);
    std::optional<StockItem> item = records.item(componentKey(coyCode_, code));
    // The item's own code wins; the bar code is tried only when no item has that code.
    if (!item) {
        Table items;
        items.open(dataFolder_, kItemTable);
        if (items.locate({QStringLiteral("COYCODE"), QStringLiteral("BARCODE")}, {coyCode_, code}))
            item = readStockItem(items);
    }
    if (!item)
        return out;
    // Compares the code of the item found, not the typed text, so the parent is also recognised
    // when its bar code was entered.
    if (item->matCode == parentCode_) {
        out.refusal = Refusal{tr.refusalBeeps, tr.selfRefusal};
        return out;
    }
    if (tr.refusesPackages && item->subGroup == ItemKind::Package) {
        out.refusal = Refusal{tr.refusalBeeps, ComponentText::AlreadyPackage};
        return out;
    }
    // Only an item already marked as a combo, on the screen that accepts those silently, comes
    // back without proposals.
    out.propose = !(tr.acceptsComboSilently && item->subGroup == ItemKind::Combo);
    out.item = std::move(item);
    return out;
}

// All boxes are checked and the item is resolved before the first write, so a refusal leaves the
// tables untouched. When editing, the item comes from the stored row's code and entry.code is not
// read; the description is still taken from the entry.
SaveOutcome ComponentList::save(const ComponentEntry& entry, const std::optional<SubRow>& editing,
                                const std::optional<ComponentEntry>& shown)
{
    SaveOutcome out;
    const ComponentScreenTraits& tr = traits();
    const bool combo = screen_ == ComponentScreen::Combo;
    const std::optional<double> units = componentNumber(entry.units);
    // Empty, unreadable and zero units all get this one refusal, which is why the number check
    // further down covers only the two prices.
    if (!units || *units == 0) {
        out.refusal = Refusal{tr.refusalBeeps, ComponentText::NoUnits};
        return out;
    }
    const std::optional<double> trade = componentNumber(entry.trade);
    const std::optional<double> retail = componentNumber(entry.retail);
    // A combo must have a nonzero combo price but may leave retail blank. A package must have some
    // retail entry, where "0" is enough, and may leave the trade price blank. Unreadable text
    // passes here and is caught by the next check.
    if (combo) {
        if (entry.trade.trimmed().isEmpty()) {
            out.refusal = Refusal{2, ComponentText::NoComboPrice};
            return out;
        }
        if (trade && *trade == 0) {
            out.refusal = Refusal{2, ComponentText::ZeroComboPrice};
            return out;
        }
    } else if (entry.retail.trimmed().isEmpty()) {
        out.refusal = Refusal{1, ComponentText::NoRetail};
        return out;
    }
    // componentNumber gives nullopt for blank and for unreadable text alike, so blank boxes are
    // set aside first and later count as 0.
    for (const QString* box : {&entry.trade, &entry.retail})
        if (!box->trimmed().isEmpty() && !componentNumber(*box)) {
            out.refusal = Refusal{tr.refusalBeeps, ComponentText::NotANumber.arg(box->trimmed())};
            return out;
        }
    // A component takes units and prices of 0 or more: a negative one would
    // take the package's own prices down with it.
    for (const QString* box : {&entry.units, &entry.trade, &entry.retail})
        if (componentNumber(*box).value_or(0) < 0) {
            // The value is already known to be negative; this second read, with the range given,
            // is made for its message.
            const platform::TypedNumber typed = platform::readTypedNumber(*box, platform::NumberRange::notNegative());
            out.refusal = Refusal{tr.refusalBeeps, typed.message};
            return out;
        }
    const double tradeV = trade.value_or(0);
    const double retailV = retail.value_or(0);

    // The component's item, stored under its own code.
    const ComponentLookup found = resolve(editing ? editing->itemCode : entry.code);
    if (found.refusal) {
        out.refusal = found.refusal;
        return out;
    }
    // An entry whose item cannot be found is reported as a failure, not as a refusal, and nothing
    // has been written yet.
    if (!found.item) {
        out.failed = true;
        out.message = ComponentText::SaveFailed;
        return out;
    }
    const StockItem& item = *found.item;

    // What was shown when editing began.
    double oldUnits = 0, oldPrice = 0, oldTrade = 0;
    if (editing) {
        // These are the baselines the edit is measured from. For a new row they stay 0, so its
        // full amounts count as the change.
        oldUnits = shown ? componentNumber(shown->units).value_or(0) : shownCents(editing->itemStkd);
        oldPrice = shown ? componentNumber(shown->retail).value_or(0) : shownCents(editing->itemPrice);
        oldTrade = shown ? componentNumber(shown->trade).value_or(0) : shownCents(editing->itemBuy);
    }

    // Step 1: the component row.
    const SubRowMarkers markers = subRowMarkers(tr.kind);
    SubRow before;   // the row as stored before an edit, to put back
    uint32_t recNo = 0;
    try {
        Table rows;
        rows.open(dataFolder_, kSubRowTable);
        auto writeCommon = [&](Table& t) {
            t.field(QStringLiteral("COYCODE")).setInteger(coyCode_);
            t.field(QStringLiteral("ITEMCOY")).setString(markers.itemCoy);
            t.field(QStringLiteral("STKCODE")).setString(parentCode_);
            t.field(QStringLiteral("ITEMCODE")).setString(item.matCode);
            t.field(QStringLiteral("ITEMDESC")).setString(entry.description);
        };
        if (editing) {
            // Record numbers start at 1, so 0 or a number past the end cannot name a row. The
            // throw is caught below and becomes the failure message.
            if (editing->recNo == 0 || editing->recNo > rows.recordCount())
                throw data::DataError("The component is no longer in the list.");
            rows.goTo(editing->recNo);
            rows.editRow([&](data::Table&) {
                // Must come before writeCommon, which overwrites the code and description that the
                // undo needs.
                before = readSubRow(rows);
                writeCommon(rows);
                // Adds to the entry whatever the stored value has beyond the shown one. Stored
                // 1.3333 shown as 1.33 and left alone gives 1.33 + 0.0033, the stored value again.
                // A change another lane made since editing began is kept in the same way.
                rows.field(QStringLiteral("ITEMSTKD")).setFloat(*units + (before.itemStkd - oldUnits));
                rows.field(QStringLiteral("ITEMPRICE")).setFloat(retailV + (before.itemPrice - oldPrice));
                rows.field(QStringLiteral("ITEMBUY")).setFloat(tradeV + (before.itemBuy - oldTrade));
                rows.field(QStringLiteral("EDITION")).setString(markers.edition);
            });
            recNo = editing->recNo;
        } else {
            // The sequence follows the last row of the list.
            int lastSold = 0;
            // An empty list gives 0, so the first component gets SOLD 1; after a last row with
            // SOLD 4 the new one gets 5. It is the last row in file order that counts, not the
            // highest number.
            const std::vector<SubRow> list = rows.isOpen() ? this->rows() : std::vector<SubRow>{};
            if (!list.empty())
                lastSold = list.back().sold;
            recNo = rows.appendRow([&](Table& t) {
                writeCommon(t);
                t.field(QStringLiteral("ITEMSTKD")).setFloat(*units);
                t.field(QStringLiteral("ITEMPRICE")).setFloat(retailV);
                t.field(QStringLiteral("ITEMBUY")).setFloat(tradeV);
                t.field(QStringLiteral("SOLD")).setInteger(lastSold + 1);
                t.field(QStringLiteral("EDITION")).setString(markers.edition);
            });
        }
    } catch (const std::exception& e) {
        out.failed = true;
        out.message = ComponentText::SaveFailed + QStringLiteral("\n\n") + QString::fromUtf8(e.what());
        return out;
    }

    // Step 2: the package's running sums, or the combo marker.
    try {
        StockRecords records(dataFolder_);
        if (combo) {
            // Only the component's marker is set; a combo leaves MATPRICE and MATCOST as they are.
            records.updateItem(item.matCodeCoy, [](Table& t) {
                t.field(QStringLiteral("SUBGROUP")).setString(ItemKind::Combo);
            });
        } else {
            // The package moves by exactly what the row moved by, since the stored parts cancel
            // out. Retail edited from 15.00 to 18.00 adds 3.00 to MATPRICE. The amounts are
            // already totals for all units, so they are not multiplied again.
            const double dPrice = retailV - oldPrice;
            const double dTrade = tradeV - oldTrade;
            records.updateItem(componentKey(coyCode_, parentCode_), [&](Table& t) {
                t.field(QStringLiteral("MATPRICE")).setFloat(t.field(QStringLiteral("MATPRICE")).asFloat() + dPrice);
                t.field(QStringLiteral("MATCOST")).setFloat(t.field(QStringLiteral("MATCOST")).asFloat() + dTrade);
            });
        }
    } catch (const std::exception& e) {
        // Put the component row back as it was.
        try {
            // The undo has its own try block, so an error in it cannot replace the first cause,
            // which is the one the message carries.
            if (editing) {
                updateRow(dataFolder_, kSubRowTable, recNo, [&](Table& t) {
                    t.field(QStringLiteral("ITEMCODE")).setString(before.itemCode);
                    t.field(QStringLiteral("ITEMDESC")).setString(before.itemDesc);
                    t.field(QStringLiteral("ITEMSTKD")).setFloat(before.itemStkd);
                    t.field(QStringLiteral("ITEMPRICE")).setFloat(before.itemPrice);
                    t.field(QStringLiteral("ITEMBUY")).setFloat(before.itemBuy);
                });
            } else {
                deleteRow(dataFolder_, kSubRowTable, recNo);
            }
        } catch (...) {
        }
        out.failed = true;
        out.message = ComponentText::SaveFailed + QStringLiteral("\n\n") + QString::fromUtf8(e.what());
        return out;
    }
    // Set only on success; every other return leaves recNo at 0.
    out.recNo = recNo;
    return out;
}

// Uses only the record number of the given row. The amounts and item code for the second step come
// from the row as stored, so a stale copy held by the screen cannot shift the package's prices by
// the wrong amount.
std::optional<QString> ComponentList::remove(const SubRow& row)
{
    const bool combo = screen_ == ComponentScreen::Combo;
    SubRow stored;
    try {
        Table rows;
        rows.open(dataFolder_, kSubRowTable);
        if (row.recNo == 0 || row.recNo > rows.recordCount())
            return ComponentText::DeleteFailed;
        rows.goTo(row.recNo);
        // Returning here also skips the second step: subtracting the amounts again would take them
        // off the package twice.
        if (rows.isDeleted())
            return std::nullopt;   // another lane took it out already
        // The row is taken for editing before it is read, so stored holds the values current at
        // the deletion.
        rows.edit();
        stored = readSubRow(rows);
        rows.deleteRecord();
    } catch (const std::exception& e) {
        return ComponentText::DeleteFailed + QStringLiteral("\n\n") + QString::fromUtf8(e.what());
    }
    try {
        StockRecords records(dataFolder_);
        if (combo) {
            records.updateItem(componentKey(coyCode_, stored.itemCode), [](Table& t) {
                t.field(QStringLiteral("SUBGROUP")).setString(QString());
            });
        } else {
            // Mirrors the sums made in save(): a component stored with 15.00 and 6.00 lowers
            // MATPRICE by 15.00 and MATCOST by 6.00.
            records.updateItem(componentKey(coyCode_, parentCode_), [&](Table& t) {
                t.field(QStringLiteral("MATPRICE"))
                    .setFloat(t.field(QStringLiteral("MATPRICE")).asFloat() - stored.itemPrice);
                t.field(QStringLiteral("MATCOST"))
                    .setFloat(t.field(QStringLiteral("MATCOST")).asFloat() - stored.itemBuy);
            });
        }
    } catch (const std::exception& e) {
        try {
            Table rows;
            rows.open(dataFolder_, kSubRowTable);
            // The row is marked deleted by now, so deleted rows must be made visible before going
            // to it and recalling it.
            rows.setShowDeleted(true);
            rows.goTo(row.recNo);
            rows.recall();
        } catch (...) {
        }
        return ComponentText::DeleteFailed + QStringLiteral("\n\n") + QString::fromUtf8(e.what());
    }
    // Applies to both screens and has to follow the deletion, as the rows are read again to see
    // whether any are left.
    if (rows().empty()) {
        try {
            StockRecords(dataFolder_).updateItem(componentKey(coyCode_, parentCode_), [](Table& t) {
                t.field(QStringLiteral("SUBGROUP")).setString(QString());
            });
        } catch (const std::exception& e) {
            return ComponentText::DeleteFailed + QStringLiteral("\n\n") + QString::fromUtf8(e.what());
        }
    }
    return std::nullopt;
}

} // namespace brindle::stock
