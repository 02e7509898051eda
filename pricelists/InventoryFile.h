#pragma once
// The inventory file YWInventory.csv, written by the inventory export and
// read back by the "Brindle Inventory" loader and updater: its five layouts
// and their header lines, the writing of an item's line and the cutting of
// a line back into an item.  Writer and reader live here together so the
// two sides cannot drift apart.
//
//   InventoryLayout l = inventoryLayout(false, true, false);   // Standard with distributor price
//   QByteArray bytes = inventoryHeaderBytes(l) + inventoryLineBytes(item, l);
//   InventoryRead r = readInventoryRow(line, {.linesAndGroups = false, .distributorPrice = true});
//   if (r.row) use(*r.row); else report(r.problem);
//
// The file: Windows-1252 text, every line (the header too) ending in CR LF;
// the header line exactly as the layout gives it (blanks after some commas
// included); then one line per item, fields separated by single commas.
// The description always stands in double quotes; any other field is quoted
// only when it holds a comma or a double quote; a double quote inside a
// quoted field is doubled, so a spreadsheet or Python's csv module reads the
// fields back whole.  Line breaks inside a text are written as blanks.
// Numbers are written in their shortest form with up to 15 significant
// digits and "." as the decimal point whatever the regional settings (12.5,
// 3, 0); an empty number is 0.  The "On Order" column carries the quantity
// on order, ITEMSTOCK, and the reader puts it back there.
//
// The reader takes fields as this system writes them and as older exports
// wrote them (a quote inside the description unescaped); it follows the
// layout the screen's options name, and checkInventoryHeader() refuses a
// file whose header is one of the known layouts but not that one.
#include <QByteArray>
#include <QString>

#include <optional>
#include <vector>

namespace brindle::pricelists {

enum class InventoryLayout {
    Standard,
    StandardDistributor,        // "Include distributor price"
    LinesGroups,                // "Include lines and groups"
    LinesGroupsDistributor,     // both
    Website,                    // "Export for website"
};

// The layout the export's options choose: lines and groups first (with or
// without the distributor price), else the website layout, else the
// standard one with or without the distributor price.
InventoryLayout inventoryLayout(bool linesAndGroups, bool distributorPrice, bool website);
bool layoutHasLinesAndGroups(InventoryLayout layout);
bool layoutHasDistributorPrice(InventoryLayout layout);

// The header line, without its line end.
QString inventoryHeader(InventoryLayout layout);
// The layout whose header the line is exactly; nullopt for any other line.
std::optional<InventoryLayout> layoutOfHeader(const QString& line);

// One item as the file carries it.
struct InventoryItem {
    QString matCode;      // Stock code
    QString barCode;      // Barcode
    QString matDesc;      // Description
    QString stkLine;      // Line
    QString stkGroup;     // Group
    QString suppCode;     // Supplier Code
    QString units;        // UOM
    double matPrice = 0;  // RRP
    double matCost = 0;   // Trade Price
    double matBuy = 0;    // Buy Price
    double returned = 0;  // Distributor Price
    double noItems = 0;   // In Stock
    double itemStock = 0; // On Order
};

// A number as the file writes it.
QString inventoryNumber(double value);
// A text field as the file writes it (quoted when it must be).
QString inventoryText(const QString& text, bool alwaysQuoted = false);
// The item's data line in the layout, without its line end.
QString inventoryLine(const InventoryItem& item, InventoryLayout layout);
// The same as Windows-1252 bytes with CR LF.
QByteArray inventoryHeaderBytes(InventoryLayout layout);
QByteArray inventoryLineBytes(const InventoryItem& item, InventoryLayout layout);

// The reader's options, which must match the file.
struct InventoryReadOptions {
    bool linesAndGroups = false;    // "Includes lines and groups"
    bool distributorPrice = false;  // "Includes distributor price"
};

struct InventoryRead {
    std::optional<InventoryItem> row;
    QString problem;                // why the line cannot be read
};
// Cuts one data line.  A number that is not a number is a problem naming
// the column; a missing field reads as empty (0 for a number).
InventoryRead readInventoryRow(const QString& line, const InventoryReadOptions& options);
// Why the header line does not match the options, or nullopt.
std::optional<QString> checkInventoryHeader(const QString& line, const InventoryReadOptions& options);

} // namespace brindle::pricelists
