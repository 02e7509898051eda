/*
 * Maintains two kinds of rows that share one table under a stock item: option buttons (OptionList)
 * and item details (ItemDetails), told apart by the markers of their SubRowKind. Both save methods
 * parse the typed numbers before touching the table, then use one write lambda either to update
 * the record being edited or to append a new one. Exceptions while saving or removing become
 * message texts for the caller. The stock item itself carries marks that follow these rows:
 * markOnExit keeps SUBGROUP in step with the options, and ItemDetails::remove resets HASITEMS.
 */
#include "stock/OptionLists.h"

#include "data/DataError.h"
#include "data/Table.h"
#include "stock/StockCodes.h"
#include "stock/StockValues.h"

#include <algorithm>
#include <utility>

namespace brindle::stock {

using data::Table;

namespace {

// Six columns by four rows give 24 places. The left edges step by 122 and the tops by 52, which is
// the button size plus a gap of 2.
constexpr int kPreviewPerRow = 6;
constexpr int kPreviewRows = 4;
constexpr int kPreviewWidth = 120;
constexpr int kPreviewHeight = 50;
constexpr int kPreviewLeft[kPreviewPerRow] = {2, 124, 246, 368, 490, 612};
constexpr int kPreviewTop[kPreviewRows] = {3, 55, 107, 159};

// Builds the key of the stock item's own record: company 1 and code "APPLE" give "APPLE-1".
QString optionItemKey(int coy, const QString& code)
{
    return code + QLatin1Char('-') + QString::number(coy);
}

QString optionFailure(const QString& message, const std::exception& e)
{
    return message + QStringLiteral("\n\n") + QString::fromUtf8(e.what());
}

} // namespace

std::vector<PreviewButton> optionPreview(const std::vector<SubRow>& rows)
{
    std::vector<PreviewButton> out;
    out.reserve(rows.size());
    for (size_t i = 0; i < rows.size(); ++i) {
        const SubRow& r = rows[i];
        PreviewButton b;
        b.caption = r.fdesc.isEmpty() ? r.itemDesc : r.itemDesc + QLatin1Char(' ') + r.fdesc;
        // For option rows SOLD holds the option's number, the one nextOptionId hands out.
        b.tag = r.sold;
        // Index 7 falls in column 1, row 1, so its corner is at 124, 55. Rows from index 24 on are
        // still returned, but get no place here.
        if (i < size_t(kPreviewPerRow * kPreviewRows))
            b.place = QRect(kPreviewLeft[i % kPreviewPerRow], kPreviewTop[i / kPreviewPerRow], kPreviewWidth,
                            kPreviewHeight);
        out.push_back(std::move(b));
    }
    return out;
}

int nextOptionId(const std::vector<SubRow>& rows)
{
    // Looks at the last row only, so it relies on the rows arriving with the highest number at the
    // end: a last row numbered 7 gives 8.
    return rows.empty() ? 1 : rows.back().sold + 1;
}

OptionList::OptionList(QString dataFolder, int coyCode, QString itemCode, QString stkLine)
    : dataFolder_(std::move(dataFolder)), coyCode_(coyCode), itemCode_(std::move(itemCode)),
      stkLine_(std::move(stkLine))
{
}

std::vector<SubRow> OptionList::rows() const
{
    return StockRecords(dataFolder_).subRows(coyCode_, itemCode_, SubRowKind::OptionButton);
}

ComponentLookup OptionList::resolve(const QString& text) const
{
    // The package screen's rules decide which items are allowed. Only the refusal of an item
    // inside itself is reworded, and it is recognised by its message text, so that constant must
    // stay the one ComponentList returns.
    ComponentLookup out = ComponentList(dataFolder_, coyCode_, itemCode_, ComponentScreen::Package).resolve(text);
    if (out.refusal && out.refusal->message == ComponentText::SelfPackage)
        out.refusal->message = OptionText::SelfOption;
    return out;
}

std::optional<Refusal> OptionList::checkPrintInGroup() const
{
    // The stock line is what save stores in prngrp, so printing in the group needs one.
    if (stkLine_.trimmed().isEmpty())
        return Refusal{2, OptionText::NoStockLine};
    return std::nullopt;
}

SaveOutcome OptionList::save(const OptionEntry& entry, const std::optional<SubRow>& editing,
                             const std::optional<QString>& shownPrice)
{
    SaveOutcome out;
    if (entry.code.trimmed().isEmpty()) {
        out.refusal = Refusal{1, OptionText::NoCode};
        return out;
    }
    if (entry.printInGroup)
        if (std::optional<Refusal> r = checkPrintInGroup()) {
            out.refusal = r;
            return out;
        }
    // When editing, the row's stored item is looked up rather than the typed code, so an edit
    // cannot switch the option to another item. The typed code must still not be blank.
    const ComponentLookup found = resolve(editing ? editing->itemCode : entry.code);
    if (found.refusal) {
        out.refusal = found.refusal;
        return out;
    }
    const std::optional<double> price = componentNumber(entry.price);
    // Without an item or a readable price nothing is written; this is reported as a failure, not
    // as a refusal tied to a field.
    if (!found.item || !price) {
        out.failed = true;
        out.message = OptionText::SaveFailed;
        return out;
    }
    const SubRowMarkers markers = subRowMarkers(SubRowKind::OptionButton);
    // ITEMPRICE and SOLD are left out because the two branches treat them differently: an edit
    // adjusts the price and keeps the number, an append sets both.
    auto write = [&](Table& t) {
        t.field(QStringLiteral("COYCODE")).setInteger(coyCode_);
        t.field(QStringLiteral("ITEMCOY")).setString(markers.itemCoy);
        t.field(QStringLiteral("STKCODE")).setString(itemCode_);
        t.field(QStringLiteral("ITEMCODE")).setString(found.item->matCode);
        t.field(QStringLiteral("ITEMDESC")).setString(entry.caption);
        t.field(QStringLiteral("fdesc")).setString(entry.addCaption);
        t.field(QStringLiteral("prngrp")).setString(entry.printInGroup ? stkLine_ : QString());
    };
    try {
        if (editing) {
            // The screen shows a price with two decimals, so the typed value is applied as a
            // change to the stored one. Stored 1.234 shows as 1.23; accepting 1.23 gives 1.23 +
            // 0.004 = 1.234, and typing 2.00 gives 2.004. Without this, saving an untouched price
            // would round it.
            const double shown = shownPrice ? componentNumber(*shownPrice).value_or(0)
                                            : QString::number(editing->itemPrice, 'f', 2).toDouble();
            updateRow(dataFolder_, kSubRowTable, editing->recNo, [&](Table& t) {
                const double stored = t.field(QStringLiteral("ITEMPRICE")).asFloat();
                write(t);
                t.field(QStringLiteral("ITEMPRICE")).setFloat(*price + (stored - shown));
            });
            out.recNo = editing->recNo;
        } else {
            const int id = nextOptionId(rows());
            Table t;
            t.open(dataFolder_, kSubRowTable);
            out.recNo = t.appendRow([&](Table& r) {
                write(r);
                r.field(QStringLiteral("ITEMPRICE")).setFloat(*price);
                r.field(QStringLiteral("SOLD")).setInteger(id);
            });
        }
    } catch (const std::exception& e) {
        out.failed = true;
        out.message = optionFailure(OptionText::SaveFailed, e);
    }
    return out;
}

std::optional<QString> OptionList::remove(const SubRow& row)
{
    try {
        deleteRow(dataFolder_, kSubRowTable, row.recNo);
    } catch (const std::exception& e) {
        return optionFailure(ComponentText::DeleteFailed, e);
    }
    return std::nullopt;
}

bool OptionList::markOnExit()
{
    const bool has = !rows().empty();
    // A mark already present is kept while options exist, whatever its value, and only a blank one
    // becomes Package. With no options left, any mark is cleared. Exceptions are not caught here
    // and reach the caller.
    StockRecords(dataFolder_).updateItem(optionItemKey(coyCode_, itemCode_), [&](Table& t) {
        const QString mark = t.field(QStringLiteral("SUBGROUP")).asString().trimmed();
        if (!mark.isEmpty() && !has)
            t.field(QStringLiteral("SUBGROUP")).setString(QString());
        else if (mark.isEmpty() && has)
            t.field(QStringLiteral("SUBGROUP")).setString(ItemKind::Package);
    });
    return has;
}

ItemDetails::ItemDetails(QString dataFolder, int coyCode, QString itemCode)
    : dataFolder_(std::move(dataFolder)), coyCode_(coyCode), itemCode_(std::move(itemCode))
{
}

std::vector<SubRow> ItemDetails::rows() const
{
    return StockRecords(dataFolder_).subRows(coyCode_, itemCode_, SubRowKind::ItemDetail);
}

double ItemDetails::total() const
{
    double sum = 0;
    // Adds stock levels rather than counting rows: levels 1 and 2.5 give 3.5, which totalLine
    // prints as 3.50.
    for (const SubRow& r : rows())
        sum += r.itemStkd;
    return sum;
}

QString ItemDetails::totalLine(double total)
{
    return QStringLiteral("Total items: ") + QString::number(total, 'f', 2);
}

DetailEntry ItemDetails::proposal(const QDate& today) const
{
    DetailEntry e;
    e.purchased = today;
    e.stockLevel = QStringLiteral("1");
    // If the item is not found, only the date and a level of 1 are proposed. The item's code
    // serves as the proposed bar code.
    if (const std::optional<StockItem> item = StockRecords(dataFolder_).item(optionItemKey(coyCode_, itemCode_))) {
        e.description = item->matDesc;
        e.retail = QString::number(item->matPrice, 'f', 2);
        e.buy = QString::number(item->matCost, 'f', 2);
        e.barCode = item->matCode;
    }
    return e;
}

DetailEntry ItemDetails::shown(const SubRow& row) const
{
    // The values are matched by position, so their order must follow the members of DetailEntry.
    return {row.itemDesc,   QString::number(row.itemPrice, 'f', 2), QString::number(row.itemBuy, 'f', 2),
            row.barCode,    row.itemIn,                             QString::number(row.itemStkd, 'f', 2)};
}

std::optional<QString> ItemDetails::save(const DetailEntry& entry, const std::optional<SubRow>& editing)
{
    const std::optional<double> retail = componentNumber(entry.retail);
    const std::optional<double> buy = componentNumber(entry.buy);
    const std::optional<double> level = componentNumber(entry.stockLevel);
    // All three numbers must parse before the table is touched; otherwise the message comes back
    // without a cause added.
    if (!retail || !buy || !level)
        return DetailText::SaveFailed;
    const QString key = optionItemKey(coyCode_, itemCode_);
    auto write = [&](Table& t) {
        t.field(QStringLiteral("COYCODE")).setInteger(coyCode_);
        t.field(QStringLiteral("STKCODE")).setString(itemCode_);
        t.field(QStringLiteral("MATCODECOY")).setString(key);
        t.field(QStringLiteral("ITEMDESC")).setString(entry.description);
        t.field(QStringLiteral("ITEMPRICE")).setFloat(*retail);
        t.field(QStringLiteral("BARCODE")).setString(entry.barCode);
        t.field(QStringLiteral("ITEMBUY")).setFloat(*buy);
        t.field(QStringLiteral("ITEMIN")).setDate(entry.purchased);
        t.field(QStringLiteral("ITEMSTKD")).setFloat(*level);
        t.field(QStringLiteral("EDITION")).setString(subRowMarkers(SubRowKind::ItemDetail).edition);
    };
    try {
        if (editing) {
            updateRow(dataFolder_, kSubRowTable, editing->recNo, write);   // ITEMCODE and SOLD kept
        } else {
            // The next number after the highest in use, taken in the append's
            // own locked step: a number freed by a delete below the highest,
            // or taken by another lane meanwhile, is never given twice.
            int number = 0;
            const QString prefix = itemCode_ + QLatin1Char('-');
            // For item "AB" with details "AB-1" and "AB-3" this ends at 3, so the first number
            // tried is 4. A suffix that is not a number converts to 0 and has no effect.
            for (const SubRow& r : rows())
                if (r.itemCode.startsWith(prefix))
                    number = std::max(number, r.itemCode.mid(prefix.size()).toInt());
            Table t;
            t.open(dataFolder_, kSubRowTable);
            // Each turn starts a new row and fills it again, since the one before was not added.
            // If "AB-4" turns out to be taken when posting, the next turn tries "AB-5".
            for (;;) {
                t.append();
                try {
                    write(t);
                    t.field(QStringLiteral("ITEMCODE")).setString(prefix + QString::number(++number));
                    t.field(QStringLiteral("SOLD")).setInteger(0);
                    if (t.postIfAbsent({QStringLiteral("COYCODE"), QStringLiteral("STKCODE"), QStringLiteral("EDITION"),
                                        QStringLiteral("ITEMCODE")})
                        == data::KeyedAppend::Added)
                        break;
                } catch (...) {
                    // Drops the half-filled row before the error goes on to the outer handler. The
                    // state is checked because the table may already be back in Browse, with
                    // nothing to cancel.
                    if (t.state() != data::TableState::Browse)
                        t.cancel();
                    throw;
                }
            }
        }
    } catch (const std::exception& e) {
        return optionFailure(DetailText::SaveFailed, e);
    }
    return std::nullopt;
}

std::optional<QString> ItemDetails::returnToStock(const SubRow& row, const QDate& today)
{
    try {
        // Only the date and SOLD change; the level, prices and number of the detail stay. SOLD 0
        // is also what a newly appended detail gets.
        updateRow(dataFolder_, kSubRowTable, row.recNo, [&](Table& t) {
            t.field(QStringLiteral("ITEMIN")).setDate(today);
            t.field(QStringLiteral("SOLD")).setInteger(0);
        });
    } catch (const std::exception& e) {
        return optionFailure(DetailText::UpdateFailed, e);
    }
    return std::nullopt;
}

std::optional<QString> ItemDetails::remove(const SubRow& row)
{
    try {
        deleteRow(dataFolder_, kSubRowTable, row.recNo);
        // The rows are read again after the delete, so the removed one no longer counts and
        // HASITEMS is reset only when the last detail has gone.
        if (rows().empty())
            StockRecords(dataFolder_).updateItem(optionItemKey(coyCode_, itemCode_), [](Table& t) {
                t.field(QStringLiteral("HASITEMS")).setInteger(0);
            });
    } catch (const std::exception& e) {
        return optionFailure(DetailText::DeleteFailed, e);
    }
    return std::nullopt;
}

} // namespace brindle::stock
