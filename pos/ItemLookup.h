#pragma once
// Finding an item at the counter: by item code, then by bar code, through
// the index tags of Materials.DBF (never a walk through the item table),
// with the rows the price rules and the posting read beside it: the item's
// stock group (StckGrp.DBF), its price-table row (rizavaspl.DBF, optional),
// its prompt note and the combo rows of StkItems.dbf.
//
//   ItemLookup lookup(dataFolder, coyCode);
//   if (std::optional<FoundItem> f = lookup.find(typed))
//       price(f->item, lookup.group(f->item.stkGroup), ...);
//
// Codes and bar codes match exactly and case-sensitively.  The text is
// tried trimmed and upper-cased as an item code; from four characters on
// also exactly as typed; then, trimmed and upper-cased, as a bar code.  Only
// rows of the company count.
//
// Sub-rows of an item (StkItems.dbf: package components, combo rows,
// option buttons, detail pieces, the prompt note) are read through the
// table's STKCODE and ITEMCODE tags, rows of one key in file order; a data
// folder whose index lacks the tags (the start-up adds them) is read in
// file order instead, as before.
//
// The tables are opened shared on first use and kept open for the life of
// the object, as the sale screen keeps its tables open for a shift: an
// index seek locks and re-reads the index header and reads the row it
// finds from the file, so rows other lanes add or change are seen.
// Failures throw data::DataError naming the table.
#include "data/KeptTables.h"
#include "stock/StockRecords.h"

#include <QDate>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>
#include <vector>

namespace brindle::data {
class Table;
}

namespace brindle::pos {

// The stock tables, their records and the value rules live in stock/.
using stock::kItemTable;
using stock::kGroupTable;
using stock::kPriceTable;
using stock::kStockLineTable;
inline const QString& kItemRowTable = stock::kSubRowTable;

using data::KeptTables;

namespace ItemKind = stock::ItemKind;

using stock::StockItem;
using stock::StockGroup;
using stock::PriceTableRow;

struct FoundItem {
    StockItem item;
    bool byBarCode = false;
};

// A combo row of StkItems.dbf (ITEMCOY "COMBO").
struct ComboComponent {
    QString stkCode;        // the deal's item code
    QString itemCode;       // the component
    double itemBuy = 0;     // the component's price inside the deal
    double itemStkd = 0;    // units of it in the deal
};

class ItemLookup {
public:
    ItemLookup(QString dataFolder, int coyCode);

    // The item the typed text names, or nullopt.  With startsLonger, also
    // whether a longer item code or bar code of the company starts with the
    // text trimmed and upper-cased (the text may be the start of a code
    // still being typed or scanned), in the same walk over the tags.
    std::optional<FoundItem> find(const QString& typed, bool* startsLonger = nullptr) const;
    // The item with that code exactly (no trimming or case change).
    std::optional<StockItem> byCode(const QString& matCode) const;
    // Only the question of find's startsLonger.
    bool startsALongerCode(const QString& typed) const;
    // The company's first group row with the code, whatever its stock line.
    std::optional<StockGroup> group(const QString& stkGroup) const;
    // The company's price-table row with PRODCODE equal to code (none when
    // the optional table is absent).
    std::optional<PriceTableRow> priceTable(const QString& code) const;
    // priceTable of each of the codes, in their order, looked up together in
    // one step (one look-up of the tag, neighbouring rows read together).
    std::vector<std::optional<PriceTableRow>> priceTables(const QStringList& codes) const;
    // ITEMDESC of the item's prompt-note row (EDITION "PROMPT", or the
    // item's own row with no markers, as stored before), or nullopt.
    std::optional<QString> promptNote(const QString& matCode) const;
    // The deal itemCode is a component of (its first combo row's STKCODE),
    // or nullopt.
    std::optional<QString> comboDealOf(const QString& itemCode) const;
    // STKDESC of the company's stock line with the code, empty when none.
    QString stockLineDesc(const QString& stkLine) const;
    // The combo rows of a deal.
    std::vector<ComboComponent> comboComponents(const QString& dealCode) const;
    // The company's sub-rows whose STKCODE is the parent's code, in file
    // order, with the markers ITEMCOY and, unless nullopt, EDITION.
    std::vector<stock::SubRow> subRowsOf(const QString& parentCode, const std::optional<QString>& itemCoy,
                                         const std::optional<QString>& edition) const;
    // The item a package component names: ITEMCODE as the item code, else
    // as a bar code of the company; nullopt when neither finds one.
    std::optional<StockItem> componentItem(const QString& itemCode) const;

private:
    struct TagSearch {
        bool found = false;   // a row of the company with the key itself
        StockItem exact;
        bool longer = false;  // a longer key of the company starts with it
    };
    TagSearch searchTag(const QString& tag, const QString& key, bool askLonger) const;
    std::vector<ComboComponent> comboRows(const char* column, const QString& code) const;
    // The company's sub-rows whose column (STKCODE or ITEMCODE) holds code.
    std::vector<stock::SubRow> subRowsByKey(const QString& column, const QString& code) const;

    QString dataFolder_;
    int coyCode_;
    mutable KeptTables tables_;
    // The item table in the orders of MATCODE and BARCODE (searchTag).
    mutable data::Table* byCodeTable_ = nullptr;
    mutable data::Table* byBarCodeTable_ = nullptr;
    mutable bool noSubRowTags_ = false;   // the index lacks the sub-row tags
};

// The text as the lookup matches it: trimmed and upper-cased.
QString lookupText(const QString& typed);

} // namespace brindle::pos
