#pragma once
// Data folders made from the table catalogue: a new shop's empty folder, the
// test fixtures' folders, the folder checker and the index rebuild that the
// re-index utility and the brindle-data tool share.
//
//   createDataFolder(path);                      // every table, empty, with its index
//   createDataFolder(path, {.leaveOut = {"HospBtn.dbf"},
//                           .oldStructure = {"Materials.DBF"}});
//   for (const auto& d : checkDataFolder(path))  // what differs from the catalogue
//       qWarning() << d.table << d.text;
//   rebuildIndexes(path);                        // every tag of every table present
//
// Table names are matched without regard to letter case, by file name or by
// SQL name.  Every failure throws DataError naming the folder or table.
#include "data/Table.h"
#include "data/catalogue/Catalogue.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <vector>

namespace brindle::data {

struct DataFolderOptions {
    // Catalogued tables not to create (any table, optional or not).
    QStringList leaveOut = {};
    // Tables created without the columns the start-up upgrade adds.
    QStringList oldStructure = {};
    // Write the row a new shop starts from: company 1 with the business name
    // "Name", which makes the start-up run the first-run company set-up.
    bool newShopRow = true;
};

// Creates path with every catalogued table (empty but for the new shop's
// company row) and its index.  path must not exist, or must be an empty
// folder: an existing folder with anything in it is refused and left as it
// is.  The tables are built in a folder beside path that is renamed into
// place when complete, so a failure leaves no half-made data folder.
void createDataFolder(const QString& path, const DataFolderOptions& options = {});

// Creates one catalogued table with its index in an existing folder; refused
// when the folder already holds the table.
void createCatalogueTable(const QString& folder, const schema::TableDef& table,
                          bool oldStructure = false);

// The table layer's column for a catalogue column.
ColumnDef toTableColumn(const schema::ColumnDef& column);

struct FolderDifference {
    QString table;   // the table's catalogued file name, or the file found
    QString text;    // what differs, in words
};

// How far a check has got in one table: its rows read and tag entries
// walked so far, of total.
struct CheckProgress {
    QString table;
    uint64_t done = 0;
    uint64_t total = 0;
};

struct CheckOptions {
    // Called when a table's rows and tags are first checked (done 0), every
    // progressStep rows and entries, and when they are done.
    std::function<void(const CheckProgress&)> progress = {};
    uint64_t progressStep = 100000;
};

// Compares the folder with the catalogue: missing required tables, tables
// not in the catalogue, two files for one table, missing, extra or different
// columns, missing or extra index tags, and index tags whose keys do not
// match the rows (a row missing from a tag, a row indexed twice, a key of a
// row the table does not have, keys out of order or not the row's value).
// Damage a lane would refuse is named as the lane names it: a record that
// is not a row, a memo a row points at that lies past the end of the memo
// file or runs past it, an index a lane found looping.
// Optional tables may be absent.  An empty result means the folder matches.
// The work grows with the rows: one pass over each table and one walk of
// each tag, holding the table's index read lock meanwhile (lanes appending to
// that table wait for it).
std::vector<FolderDifference> checkDataFolder(const QString& path, const CheckOptions& options = {});

// Rebuilds the index of every catalogued table present in the folder, one
// table at a time, each opened exclusively: its index file is written again
// with every catalogued tag built from the rows.  Stops at the first table
// that fails (another lane has it open, a damaged file) with a DataError
// naming it; the tables before it keep their new indexes.
void rebuildIndexes(const QString& path);

// Opens the table exclusively and, for each name in order, deletes the tag
// of that name and adds it again on the column of the same name, ascending
// and not unique (the re-index utility's step for one table).
void rebuildTags(const QString& folder, const QString& table, const QStringList& tags);

// Adds to the catalogued table the tags the start-up upgrade adds
// (TagDef::addedByUpgrade) that its index lacks, built from the rows with
// the table opened exclusively; returns the tags added (none when the table
// is not in the folder or has them all).  DataError when the table cannot be
// opened exclusively (another lane has it open) or its index cannot be
// read; the index is then left as it was.
QStringList addUpgradeTags(const QString& folder, const schema::TableDef& table);

} // namespace brindle::data
