#pragma once
// The stock tables as typed records: items (Materials.DBF), suppliers
// (JXSupp.DBF), item sub-rows (StkItems.dbf), price breaks and multi-item
// set membership (rizavaspl.DBF), the sets and their members (WZBuckPr.dbf,
// WZBuckCode.dbf), stock lines (StkLine.dbf) and groups (StckGrp.DBF), with
// the stored meaning of their values and their joined keys.
//
//   StockRecords records(dataFolder);
//   std::optional<StockItem> item = records.item(matCodeCoy("ABCD", 1));
//   if (item && item->onSpecial(today)) ...
//   for (const SubRow& r : records.subRows(1, "HAMPER", SubRowKind::PackageComponent)) ...
//   records.updateItem(item->matCodeCoy, [](data::Table& t) { ... });   // one locked step
//
// Look-ups by joined key seek the key's tag (MATCODECOY, SUPPCOY, STKCOY,
// PRODCODE, BUCKETCODE) and read the row from the file, so they show what
// other lanes last wrote; the sub-rows of one kind are selected with that
// kind's statement (subRowSelection).  The optional tables (rizavaspl.DBF
// and the two set tables) read as empty when their file is missing.
// Columns the start-up upgrade adds read as 0 or empty on older tables.
//
// Writes go through updateItem: the row is found by its key, locked and
// read again (data::Table::edit), changed and posted, so a change moves
// from what other lanes last posted and never writes back an old copy.
// Every failure throws data::DataError naming the table; a failed write
// leaves the row as it was.
#include "stock/StockValues.h"

#include <QDate>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace brindle::data {
class KeptTables;
class Table;
} // namespace brindle::data

namespace brindle::stock {

inline const QString kItemTable = QStringLiteral("Materials.DBF");
inline const QString kSupplierTable = QStringLiteral("JXSupp.DBF");
inline const QString kSubRowTable = QStringLiteral("StkItems.dbf");
inline const QString kPriceTable = QStringLiteral("rizavaspl.DBF");
inline const QString kSetTable = QStringLiteral("WZBuckPr.dbf");
inline const QString kSetMemberTable = QStringLiteral("WZBuckCode.dbf");
inline const QString kStockLineTable = QStringLiteral("StkLine.dbf");
inline const QString kGroupTable = QStringLiteral("StckGrp.DBF");

// One row of Materials.DBF.
struct StockItem {
    uint32_t recNo = 0;
    int coyCode = 0;         // COYCODE
    QString busCode;         // BUSCODE: the supplier's own code
    QString linkCode;        // LINKCODE: "SC" weighed, "KITCH", "WZ", "NO", …
    QString matCodeCoy;      // MATCODECOY: MATCODE-COYCODE
    QString stkLine;         // STKLINE
    QString stkGroup;        // STKGROUP
    QString subGroup;        // SUBGROUP: "PACKAGE", "COMBO" or empty
    QString matCode;         // MATCODE
    QString suppCode;        // SUPPCODE
    QString barCode;         // BARCODE
    int matActive = 1;       // MATACTIVE: 1 active, 0 discontinued
    QString matDesc;         // MATDESC
    double matCost = 0;      // MATCOST: trade price
    double matPrice = 0;     // MATPRICE: retail, GST inclusive
    double matNum = 0;       // MATNUM: special, percentage off
    double matBuy = 0;       // MATBUY: buy price per unit
    double openStk = 0;      // OPENSTK
    double lineNo = 0;       // LINENO
    double noItems = 0;      // NOITEMS: in stock
    double itemSold = 0;     // ITEMSOLD
    double itemWarn = 0;     // ITEMWARN: minimum stock level, 0 = none
    QDate itemDate;          // ITEMDATE: special starts
    double itemLife = 0;     // ITEMLIFE: special, dollars off
    double itemStock = 0;    // ITEMSTOCK: on order
    QDate replace;           // REPLACE: expires by
    QString stockCode;       // STOCKCODE: MATCODE-supplier
    int autoLoad = 0;        // AUTOLOAD
    QString units;           // UNITS
    double warnPer = 0;      // WARNPER: 1.0 = special on
    int hasItems = 0;        // HASITEMS: 1 = detail rows or a prompt
    QString author;          // AUTHOR: book author / clothing style
    QString publisher;       // PUBLISHER: book publisher / clothing distributor
    QString edition;         // EDITION: book edition / clothing colour
    QString srchName;        // SRCHNAME: alternate search code
    double totalSold = 0;    // TOTALSOLD: 1.0 = optional prices shown at the counter
    double returned = 0;     // RETURNED: distributor price
    QDate retDate;           // RET_DATE
    QDate lastOrd;           // LAST_ORD: special finishes
    double totalOrd = 0;     // TOTAL_ORD: maximum order level
    QDate lastSold;          // LAST_SOLD: created on
    double noSold = 0;       // NO_SOLD: 1.0 = warn on discount
    QString imageLoc;        // IMAGELOC: picture file
    double discLimit = 0;    // DISCLIMIT
    int nonStock = 0;        // NONSTOCK: 1 = no stock movement
    int prompt = 0;          // PROMPT: 1 = prompt note at the counter
    int noLoyalty = 0;       // NOLOYALTY
    QString fdesc;           // fdesc: additional description, any script
    int dispText = 0;        // disptext

    bool discontinued() const { return matActive != 1; }
    bool isStock() const { return nonStock == 0; }
    bool isCombo() const { return subGroup == ItemKind::Combo; }
    bool isPackage() const { return !subGroup.isEmpty() && !isCombo(); }
    bool onSpecial(const QDate& today) const { return stock::onSpecial(warnPer, itemDate, lastOrd, today); }
    bool needsReorder() const { return stock::needsReorder(noItems, itemWarn); }
};

// The special's decrease of an item, as the item editor enters it: MATNUM
// the percentage ("Percent decrease"), ITEMLIFE the dollar amount ("Dollar
// decrease").  One rule for every reader, the counter and every price label
// (shelf, quantity and weight) alike, so a label shows what the till
// charges: a dollar amount, when not 0, wins over the percentage.
struct SpecialDecrease {
    double percent = 0;
    double amount = 0;
};
SpecialDecrease specialDecrease(const StockItem& item);
// True when the item's own special is on today.
bool itemSpecialOn(const StockItem& item, const QDate& today);
// The special's unit price: MATPRICE less the decrease; MATPRICE when both
// are 0.
double specialPrice(const StockItem& item);

// One row of JXSupp.DBF.
struct Supplier {
    QString suppCode;        // SUPPCODE, as typed
    int coyNo = 0;           // COYNO: the company
    QString suppCoy;         // SUPPCOY: COYNO-SUPPCODE
    QString conFName;        // CONFNAME
    QString conInitial;      // CONINITIAL
    QString conLName;        // CONLNAME
    QString fullName;        // FULLNAME
    QString busName;         // BUSNAME
    QString descr;           // DESCR: notes
    QString bankAcct;        // BANKACCT
    QString postAddr1, postAddr2, postAddr3;   // POST_ADDR1..3
    QString phyAddr1, phyAddr2, phyAddr3;      // PHY_ADDR1..3
    QString postCode;        // POSTCODE
    QString phoneNo;         // PHONENO
    QString mobNo;           // MOBNO
    QString email;           // EMAIL
    QString faxNo;           // FAXNO
    QString supTrNo;         // SUPTRNO: invoice counter as decimal text
    int gstReg = 0;          // GSTREG: 1 = registered for GST
    QString country;         // COUNTRY
};

// The five kinds of StkItems.dbf rows, told apart by ITEMCOY and EDITION.
enum class SubRowKind {
    PackageComponent,   // "PACKAGE", "PACK"
    ComboComponent,     // "COMBO", "COMBO"
    OptionButton,       // "PACKAGE", empty
    ItemDetail,         // empty, "CLSH"
    ExtrasPrompt,       // empty, "PROMPT" (rows written before carried it: empty, empty)
};

// The markers a writer stores for a kind.
struct SubRowMarkers {
    QString itemCoy;   // ITEMCOY
    QString edition;   // EDITION
};
SubRowMarkers subRowMarkers(SubRowKind kind);
// The kind of a row from its markers; nullopt for markers of no kind.
std::optional<SubRowKind> subRowKind(const QString& itemCoy, const QString& edition);

// The statement that selects a parent's rows of one kind: the company
// (:iCoyCode) first, the parent item's code (:sMatCode) next, then the
// kind's markers as further parameters with their values.  Option buttons
// are selected by ITEMCOY alone, so a package's components also show as
// option buttons when option buttons are switched on.
struct SubRowSelection {
    QStringList sql;
    std::vector<std::pair<QString, QString>> markers;   // parameter name, value
};
SubRowSelection subRowSelection(SubRowKind kind);

// One row of StkItems.dbf.
struct SubRow {
    uint32_t recNo = 0;
    int coyCode = 0;          // COYCODE
    QString stkCode;          // STKCODE: the parent item's code
    QString itemCode;         // ITEMCODE: the item the row names (or the detail's own code)
    QString itemCoy;          // ITEMCOY: first marker
    QString edition;          // EDITION: second marker
    QString matCodeCoy;       // MATCODECOY: the parent's key (details and prompts)
    QString itemDesc;         // ITEMDESC
    double itemPrice = 0;     // ITEMPRICE
    double itemBuy = 0;       // ITEMBUY
    double itemStkd = 0;      // ITEMSTKD: units
    int sold = 0;             // SOLD: sequence, option id or sold flag
    QString barCode;          // BARCODE
    QDate itemIn;             // ITEMIN
    QDate itemOut;            // ITEMOUT
    QString picLoc;           // PICLOC
    QString fdesc;            // fdesc
    QString prnGrp;           // prngrp: print group of an option

    std::optional<SubRowKind> kind() const { return subRowKind(itemCoy, edition); }
};

// One row of rizavaspl.DBF: an item's volume price breaks (AUTOORDER 0) or
// its membership of a multi-item set (AUTOORDER not 0).  BREAK1, BREAK2 and
// MINSTOCK hold whole numbers and are read as integers.
struct PriceTableRow {
    int coyCode = 0;          // COYCODE
    QString prodCode;         // PRODCODE: the item's code (or the bar code typed when linked)
    double rrp = 0;           // RRP: the normal unit price that came with the row
    double price1 = 0;        // PRICE1: first break's unit price / the set's unit price
    double break1 = 0;        // BREAK1: units from which PRICE2 applies / the set's units
    double price2 = 0;        // PRICE2
    double break2 = 0;        // BREAK2: units from which PRICE3 applies
    double price3 = 0;        // PRICE3
    double minStock = 0;      // MINSTOCK: the set (BUCKETCODE)
    double maxStock = 0;      // MAXSTOCK: never written
    int autoOrder = 0;        // AUTOORDER: 0 price breaks, else set membership

    bool priceBreaks() const { return autoOrder == 0; }
    bool setMember() const { return !priceBreaks(); }
    // Volume breaks: which exist.
    bool hasFirstBreak() const { return priceBreaks() && price1 != 0; }
    bool hasSecondBreak() const { return priceBreaks() && break1 != 0; }
    bool hasThirdBreak() const { return priceBreaks() && break2 != 0; }
    int break1Units() const;
    int break2Units() const;
    // Set membership: the set's unit price, units and number.
    double setUnitPrice() const { return price1; }
    int setUnits() const { return break1Units(); }
    int setNumber() const;
};

// One row of WZBuckPr.dbf: a multi-item set.
struct DiscountSet {
    int coyCode = 0;          // COYCODE, stored as text ("1")
    int bucketCode = 0;       // BUCKETCODE: given by the table
    double quantity = 0;      // QUANTITY: units the set price applies to
    double price = 0;         // PRICE: discounted unit price
};

// One row of WZBuckCode.dbf: an item of a set.
struct SetMember {
    int coyCode = 0;          // COYCODE
    int bucketCode = 0;       // BUCKETCODE
    QString matCode;          // MATCODE: as entered when linked (the member's PRODCODE)
};

// One row of StkLine.dbf.
struct StockLine {
    uint32_t recNo = 0;
    int coyCode = 0;          // COYCODE
    QString linkCode;         // LINKCODE: unused
    QString cntrlCode;        // CNTRLCODE: the line code, case kept
    QString stkCoy;           // STKCOY: CNTRLCODE-COYCODE
    QString stkDesc;          // STKDESC
    QString fdesc;            // fdesc
};

// One row of StckGrp.DBF.
struct StockGroup {
    uint32_t recNo = 0;
    QString stkGrp;           // STKGRP: the group code
    QString stkSubGrp;        // STKSUBGRP: "NO" = sold without GST; "YES" or empty = with GST
    int grpSale = 0;          // GRPSALE: 1 = group sale on
    double grpPercent = 0;    // GRPPERCENT: percent off
    QDate saleStart;          // SALESTART: first day
    QDate saleEnd;            // SALEEND: last day
    int coyCode = 0;          // COYCODE
    QString cntrlCode;        // CNTRLCODE: the group's line
    QString grpDesc;          // GRPDESC
    QString stkCoy;           // STKCOY: the line's key
    QString linkCode;         // LINKCODE: unused

    // The group sale gives its percentage today: switched on and today from
    // the first to the last day, both included.
    bool saleOn(const QDate& today) const { return flagOn(grpSale) && withinDays(today, saleStart, saleEnd); }
    // The group's items are sold without GST.
    bool withoutGst() const { return stkSubGrp == QLatin1String("NO"); }
};

// Readers of the current row of an open table (columns missing from older
// tables read as 0 or empty).
StockItem readStockItem(const data::Table& t);
Supplier readSupplier(const data::Table& t);
SubRow readSubRow(const data::Table& t);
PriceTableRow readPriceTableRow(const data::Table& t);
DiscountSet readDiscountSet(const data::Table& t);
SetMember readSetMember(const data::Table& t);
StockLine readStockLine(const data::Table& t);
StockGroup readStockGroup(const data::Table& t);

class StockRecords {
public:
    explicit StockRecords(QString dataFolder);
    ~StockRecords();
    StockRecords(const StockRecords&) = delete;
    StockRecords& operator=(const StockRecords&) = delete;

    const QString& dataFolder() const { return dataFolder_; }

    // The item with that key (MATCODECOY), read from the file.
    std::optional<StockItem> item(const QString& matCodeCoy) const;
    // The company's item with that code exactly (MATCODE).
    std::optional<StockItem> itemByCode(int coyCode, const QString& matCode) const;
    // itemByCode for each of several codes (a set's members), looked up
    // together: one look-up of the index for all of them, and the rows read
    // a block of neighbours at a time.
    std::vector<std::optional<StockItem>> itemsByCode(int coyCode, const QStringList& matCodes) const;
    // The same items' prices (MATPRICE) alone.
    std::vector<std::optional<double>> itemPricesByCode(int coyCode, const QStringList& matCodes) const;
    // The supplier with that key (SUPPCOY).
    std::optional<Supplier> supplier(const QString& suppCoy) const;
    // The stock line with that key (STKCOY).
    std::optional<StockLine> stockLine(const QString& stkCoy) const;
    // The groups of the line with that key, in file order.
    std::vector<StockGroup> groupsOfLine(const QString& stkCoy) const;
    // The company's first group with that code, whatever its line.
    std::optional<StockGroup> groupOfCompany(int coyCode, const QString& stkGrp) const;
    // A parent item's rows of one kind, in file order.
    std::vector<SubRow> subRows(int coyCode, const QString& parentCode, SubRowKind kind) const;
    // The company's price-table row of a code (PRODCODE); none without the table.
    std::optional<PriceTableRow> priceRow(int coyCode, const QString& prodCode) const;
    // A multi-item set and its members; none without the tables.
    std::optional<DiscountSet> discountSet(int bucketCode) const;
    std::vector<SetMember> setMembers(int bucketCode) const;

    // The company's package, combo and option rows that name itemCode as
    // their ITEMCODE, of any parent but the item itself.
    std::vector<SubRow> rowsNaming(int coyCode, const QString& itemCode) const;

    // One locked step on the item with that key: the row is locked and read
    // again, change sets its fields, and the row is posted.  Returns the row
    // as written.  DataError when no item has the key any more, when another
    // lane keeps the row locked, or when the write fails (the row is left as
    // it was).
    StockItem updateItem(const QString& matCodeCoy, const std::function<void(data::Table&)>& change);
    // The changes updateItem made since the last call on the disk
    // (Table::flushOwnChanges of the item table it writes through).
    void flushItemChanges();
    // Deletes the item with that key: the row is locked and read again,
    // check sees that fresh row under the lock (it may throw to keep the
    // item), then the row is deleted and the item table flushed (a flush
    // that fails puts the row back).  DataError as for updateItem; whatever
    // check throws passes on with the item kept.
    void deleteItem(const QString& matCodeCoy, const std::function<void(const StockItem& fresh)>& check);
    // The item table's changes on the disk (data::Table::flush): a screen
    // says a change is done only once this returns.
    void flushItems();
    // For tests: called before every flushItems; may throw data::DataError
    // as a disk that refuses the sync would.
    void setBeforeFlush(std::function<void()> hook) { beforeFlush_ = std::move(hook); }

private:
    QString dataFolder_;
    std::unique_ptr<data::KeptTables> tables_;
    std::function<void()> beforeFlush_;
};

} // namespace brindle::stock
