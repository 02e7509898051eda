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
// The tables are opened shared on first use and kept open for the life of
// the object, as the sale screen keeps its tables open for a shift: an
// index seek locks and re-reads the index header and reads the row it
// finds from the file, so rows other lanes add or change are seen.
// Failures throw data::DataError naming the table.
#include <QDate>
#include <QString>

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace brindle::data {
class Table;
}

namespace brindle::pos {

inline const QString kItemTable = QStringLiteral("Materials.DBF");
inline const QString kGroupTable = QStringLiteral("StckGrp.DBF");
inline const QString kPriceTable = QStringLiteral("rizavaspl.DBF");
inline const QString kItemRowTable = QStringLiteral("StkItems.dbf");
inline const QString kStockLineTable = QStringLiteral("StkLine.dbf");

// Tables of the data folder kept open, each opened shared on its first use.
// A table handed out again has a pending edit left by a failure cancelled.
// One in a tag's order is handed out as it is: every seek and walk of the
// order reads the index, which shows the rows other lanes add or change at
// once.  One in record order is refreshed for a walk (rows other lanes
// appended count), or handed out as it is for a look-up that reads the
// table's count itself (locate, forEachEqual, append).
class KeptTables {
public:
    enum class Use { Walk, LookUp };
    explicit KeptTables(QString dataFolder);
    ~KeptTables();
    // The table in the order of the tag (natural order without one); each
    // order of a table is its own open table, so no call changes another's
    // order.
    data::Table& get(const QString& name, const QString& tag = {}, Use use = Use::Walk);
    // Whether an optional table's file is there, looked at once.
    bool exists(const QString& name);
    const QString& dataFolder() const { return dataFolder_; }

private:
    QString dataFolder_;
    std::map<QString, std::unique_ptr<data::Table>> open_;
    std::map<QString, bool> exists_;
};

// SUBGROUP values of an item.
namespace ItemKind {
inline const QString Package = QStringLiteral("PACKAGE");
inline const QString Combo = QStringLiteral("COMBO");
} // namespace ItemKind

// The columns of an item row the counter reads.
struct StockItem {
    uint32_t recNo = 0;
    int coyCode = 0;
    QString matCode;        // MATCODE
    QString matCodeCoy;     // MATCODECOY
    QString barCode;        // BARCODE
    QString matDesc;        // MATDESC
    QString fdesc;          // fdesc
    QString subGroup;       // SUBGROUP: "PACKAGE", "COMBO" or empty
    QString stkGroup;       // STKGROUP
    QString stkLine;        // STKLINE
    QString linkCode;       // LINKCODE: "SC" weighed, "NO", "KITCH", …
    double matPrice = 0;    // MATPRICE, GST-inclusive
    double matNum = 0;      // MATNUM: percentage off during the special
    double itemLife = 0;    // ITEMLIFE: dollars off during the special
    double warnPer = 0;     // WARNPER: 1.0 = special on
    QDate itemDate;         // ITEMDATE: first day of the special
    QDate lastOrd;          // LAST_ORD: last day of the special
    double discLimit = 0;   // DISCLIMIT
    double noItems = 0;     // NOITEMS: in stock
    double itemSold = 0;    // ITEMSOLD
    int matActive = 1;      // MATACTIVE: 1 active
    int nonStock = 0;       // NONSTOCK: 1 no stock movement
    int hasItems = 0;       // HASITEMS: 1 detail rows
    int prompt = 0;         // PROMPT: 1 prompt note

    bool discontinued() const { return matActive != 1; }
    bool isStock() const { return nonStock == 0; }
    bool isCombo() const { return subGroup == ItemKind::Combo; }
    bool isPackage() const { return !subGroup.isEmpty() && !isCombo(); }
};

struct FoundItem {
    StockItem item;
    bool byBarCode = false;
};

// The columns of a stock group row the counter reads.
struct StockGroup {
    QString stkGrp;         // STKGRP
    QString stkSubGrp;      // STKSUBGRP: "NO" = no GST
    int grpSale = 0;        // GRPSALE: 1 = group sale on
    double grpPercent = 0;  // GRPPERCENT
    QDate saleStart;        // SALESTART
    QDate saleEnd;          // SALEEND
};

// The kind of an item's price-table row.
struct PriceTableRow {
    int autoOrder = 0;      // 0: price breaks; else a multi-item set
    double price1 = 0;      // set unit price
    double break1 = 0;      // set size
    double minStock = 0;    // set number
    bool priceBreaks() const { return autoOrder == 0; }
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
    // ITEMDESC of the item's prompt-note row (EDITION "PROMPT"), or nullopt.
    std::optional<QString> promptNote(const QString& matCode) const;
    // The deal itemCode is a component of (its first combo row's STKCODE),
    // or nullopt.
    std::optional<QString> comboDealOf(const QString& itemCode) const;
    // STKDESC of the company's stock line with the code, empty when none.
    QString stockLineDesc(const QString& stkLine) const;
    // The combo rows of a deal.
    std::vector<ComboComponent> comboComponents(const QString& dealCode) const;

    static StockItem readItem(const data::Table& t);

private:
    struct TagSearch {
        bool found = false;   // a row of the company with the key itself
        StockItem exact;
        bool longer = false;  // a longer key of the company starts with it
    };
    TagSearch searchTag(const QString& tag, const QString& key, bool askLonger) const;
    std::vector<ComboComponent> comboRows(const char* column, const QString& code) const;

    QString dataFolder_;
    int coyCode_;
    mutable KeptTables tables_;
};

// The text as the lookup matches it: trimmed and upper-cased.
QString lookupText(const QString& typed);

} // namespace brindle::pos
