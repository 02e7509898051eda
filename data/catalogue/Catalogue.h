#pragma once
// The catalogue of every table of the shared data folder: file name (with
// the letter case the system uses), columns in file order, index tags, and
// whether the table is optional.  The program itself never creates a table;
// the catalogue is what a new data folder, the test fixtures and the folder
// checker are made from.
//
// Conventions used throughout the definitions:
//  - "floating" amounts and quantities are stored as FoxPro doubles (B),
//    8 bytes; the decimals only steer display.  Declared DOUBLE(10,2)
//    columns are B with 2 decimals.
//  - "small integer" and "integer" columns are FoxPro integers (I, 4 bytes);
//    FoxPro tables have no shorter integer type.
//  - Columns declared with a digit count ("numeric, 9 digits, 2 decimals")
//    are FoxPro numerics (N) of that width.
//  - Unicode text columns (nvarchar) are described as Kind::WideText with
//    their width in characters; the table layer chooses the on-disk form.
//  - Names live in namespace schema because the table layer has its own
//    ColumnDef (what createTable takes); DataFolder.h maps one to the other.
//  - No column is nullable: the start-up upgrade's added integer columns read
//    0 and its text columns read empty on existing rows.
//  - Every index tag is named after one column and indexes that column
//    alone, ascending, not unique.
#include <string>
#include <string_view>
#include <vector>

namespace brindle::data::schema {

enum class ColumnKind {
    Plain,     // the FoxPro type letter says it all
    WideText,  // Unicode text of up to `width` characters (nvarchar)
};

struct ColumnDef {
    std::string name;          // as the system spells it; stored upper case
    char type = 'C';           // FoxPro type letter: C N F I B Y D T L M W V Q G
    int width = 0;             // characters for C/V/WideText, digits for N/F, bytes otherwise
    int decimals = 0;
    bool nullable = false;
    bool autoinc = false;      // numbered by the table on insert (type I)
    bool addedByUpgrade = false;  // missing from the old structure; added at start-up
    ColumnKind kind = ColumnKind::Plain;
};

struct TagDef {
    std::string name;
    std::string expression;
    bool descending = false;
    bool unique = false;
    bool addedByUpgrade = false;  // missing from older indexes; added at start-up
};

struct TableDef {
    std::string fileName;      // e.g. "Materials.DBF"
    std::vector<ColumnDef> columns;
    std::vector<TagDef> tags;
    bool optional = false;     // its presence switches a feature on; may be left out
    std::string owner;         // who the table belongs to, and what this system does with it
    std::string notes;         // choices made where the structure was left open

    // The file name without its extension, upper case: the SQL name.
    std::string sqlName() const;
    // The index file's name: the base name with ".cdx" in the letter case
    // of the table's extension ("Materials.CDX", "HospBtn.cdx").
    std::string indexFileName() const;
    // The columns of the structure before the start-up upgrade.
    std::vector<ColumnDef> oldStructureColumns() const;
    // The tags of the index before the start-up upgrade.
    std::vector<TagDef> oldStructureTags() const;
    // Case-insensitive column lookup; nullptr when absent.
    const ColumnDef* findColumn(std::string_view name) const;
};

// Every table, in a fixed order (shell, sales, stock, purchasing, customers,
// accounting product).
const std::vector<TableDef>& catalogue();

// Case-insensitive lookup by file name ("materials.dbf") or by SQL name
// ("MATERIALS"); nullptr when the table is not catalogued.
const TableDef* findTable(std::string_view name);

// The most characters a text column of a catalogued table holds (text,
// varchar and wide text columns): what an entry box bound to it takes and
// the table layer stores.  table as findTable takes it; 0 when the table or
// the column is not catalogued or holds no text.
int textWidth(std::string_view table, std::string_view column);

namespace detail {
// The definitions, one function per subsystem group.
std::vector<TableDef> shellTables();
std::vector<TableDef> salesTables();
std::vector<TableDef> stockTables();
std::vector<TableDef> purchasingTables();
std::vector<TableDef> customerTables();
std::vector<TableDef> accountingTables();
} // namespace detail

} // namespace brindle::data::schema
