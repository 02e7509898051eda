#pragma once
// The inventory export: the company's active items written to
// YWInventory.csv in the folder the user picks, in one of the five layouts
// of InventoryFile.h.
//
//   ExportOptions o;  o.linesAndGroups = true;
//   ExportResult r = exportInventory(dataFolder, 1, o, inventoryPath(folder), progress);
//   if (r.rows == 0) ...            // nothing matched: no file was written
//   else if (!r.problem.isEmpty())  // the file could not be written; an older one is as it was
//
// The rows are the company's items with MATACTIVE not 0, in record order,
// filtered by the stock line as typed ("Selected stock line") and by the
// creation date LAST_SOLD on or after the chosen day ("Items created
// since"; an item without a creation date is left out then).  The file is
// written beside its final name and renamed over it only when complete, so
// a failure half way (a full disk, a pulled-out stick) leaves no partial
// file and an older export stays whole.
#include "pricelists/InventoryFile.h"

#include <QDate>
#include <QString>

#include <functional>

namespace brindle::pricelists {

inline const QString kInventoryFileName = QStringLiteral("YWInventory.csv");

// folder + "/" + YWInventory.csv.
QString inventoryPath(const QString& folder);

struct ExportOptions {
    bool linesAndGroups = false;    // "Include lines and groups"
    bool distributorPrice = false;  // "Include distributor price"
    bool website = false;           // "Export for website"
    bool selectedLine = false;      // "Selected stock line"
    QString lineCode;               // the "Line code :" edit as typed
    bool createdSince = false;      // "Items created since a set date"
    QDate since;                    // "Created since:"

    InventoryLayout layout() const { return inventoryLayout(linesAndGroups, distributorPrice, website); }
};

struct ExportResult {
    int rows = 0;          // items written (0: nothing matched, no file written)
    QString problem;       // why the file could not be read or written; empty on success
    bool ok() const { return rows > 0 && problem.isEmpty(); }
};

// done/total: rows read so far while reading (total 0), then rows written
// of the rows selected.
using ExportProgress = std::function<void(int done, int total)>;

ExportResult exportInventory(const QString& dataFolder, int coyCode, const ExportOptions& options, const QString& path,
                             const ExportProgress& progress = {});

} // namespace brindle::pricelists
