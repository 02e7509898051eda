#pragma once
// The small aids around the item editor, each on one table, file or rule:
// the EAN-13 check digit, the bar-code duplicate test, the publisher list
// of book mode (PubList.txt), the item's extras prompt (a StkItems.dbf
// sub-row), the re-pricing of the packages that hold an item, and the
// insert of a new item with its duplicate-code test as one step.
//
//   if (checkDigitApplies(box)) box += QString::number(*ean13CheckDigit(box));
//   PublisherList pubs = PublisherList::read(dataFolder);
//   pubs.add("Penguin");  pubs.save();              // merged with the file, replaced by rename
//   ExtrasPrompt p = findExtrasPrompt(dataFolder, 1, "ABCD-1");
//   saveExtrasPrompt(dataFolder, item, "Ask for size");
//   repricePackages(records, 1, "ABCD", 3.00, 3.50);   // every package holding ABCD
//   appendItemIfNew(dataFolder, 1, "ABCD", write);      // Added or Duplicate
//
// Design.  The prompt is the item's own sub-row: its STKCODE and ITEMCODE
// are the item's code and its markers those of an extras prompt (ITEMCOY
// empty, EDITION "PROMPT", or empty on rows written before the marker), so
// a detail row carrying the same MATCODECOY is never taken for it.  The
// item's PROMPT flag is kept set while the prompt exists, which is what the
// counter reads.  Re-pricing changes each package in its own locked step on
// a fresh read of the package (StockRecords::updateItem).  The insert holds
// the company's add lock (stock/StockCodes.h) across the look-up of the
// item key and the append, so two lanes adding one code store one row.
//
// Failures: the table steps throw data::DataError and leave the rows as
// they were; PublisherList::save throws std::runtime_error naming the file.
#include "stock/StockCodes.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <vector>

namespace brindle::data {
class Table;
}

namespace brindle::stock {

class StockRecords;
struct StockItem;

// ---- bar codes ----

// True when the code is exactly twelve digits 0 to 9: the codes the check
// digit is made for.
bool checkDigitApplies(const QString& code);
// The EAN-13 check digit of twelve digits: the digits at even positions
// (2, 4, ..., 12 from the left) times 3, plus those at odd positions; the
// digit that brings the sum to a multiple of 10.  nullopt unless
// checkDigitApplies.
std::optional<int> ean13CheckDigit(const QString& code);

// True when another item of the company than ownKey (MATCODECOY; empty
// when adding) has the bar code, compared as stored.  An empty code is
// never a duplicate.  itemsByBarCode is Materials.DBF, any order.
bool barCodeTaken(data::Table& itemsByBarCode, int coyCode, const QString& barCode, const QString& ownKey);

// ---- publisher list ----

inline const QString kPublisherFile = QStringLiteral("PubList.txt");

// PubList.txt in the data folder: one publisher name a line, Windows-1252
// text with CRLF line ends.
class PublisherList {
public:
    // The names of the file, in file order, blank lines skipped, to its end;
    // none when it is missing or unreadable.
    static PublisherList read(const QString& dataFolder);

    const QStringList& names() const { return names_; }
    int count() const { return int(names_.size()); }
    bool contains(const QString& name) const { return names_.contains(name); }
    // Puts a name the list lacks at its top (exact, case-sensitive compare);
    // false when it was there already or is empty.
    bool add(const QString& name);
    bool changed() const { return !added_.isEmpty(); }

    // When names were added: reads the file again, puts the added names the
    // file lacks at its top, and replaces the file by a rename, so names
    // other lanes saved meanwhile are kept.  Nothing when nothing was added.
    void save();

private:
    QString path_;
    QStringList names_;
    QStringList added_;   // newest first
};

// ---- extras prompt ----

namespace PromptText {
inline const QString EditingCaption = QStringLiteral("Editing extras prompt for : ");
inline const QString NewCaption = QStringLiteral("New extras prompt for : ");
inline const QString SaveFailed = QStringLiteral("Could not update prompt.  Try again.");
} // namespace PromptText

struct ExtrasPrompt {
    bool found = false;
    uint32_t recNo = 0;
    QString text;   // ITEMDESC
};
// The item's prompt row (see above); not found when StkItems.dbf is missing.
ExtrasPrompt findExtrasPrompt(const QString& dataFolder, int coyCode, const QString& matCodeCoy);
// "Save" of the prompt dialog for the item as stored now (its code, key and
// bar code).  With text: the prompt row is written (changed, or added when
// the item has none) and the item's PROMPT set to 1.  Empty text: the
// prompt row is deleted, when there is one, and PROMPT set to 0.  Detail
// rows of the item are never touched.  DataError when a write fails.
void saveExtrasPrompt(const QString& dataFolder, StockRecords& records, const StockItem& item, const QString& text);

// ---- package re-pricing ----

// A package the item is a component of: the package's code and the
// component's units in it.
struct PackageUse {
    QString packageCode;   // STKCODE of the component row
    double units = 0;      // ITEMSTKD
};
// The item's package-component rows (ITEMCOY "PACKAGE", EDITION "PACK") of
// its company, of any package but itself.
std::vector<PackageUse> packagesHolding(const StockRecords& records, int coyCode, const QString& matCode);

struct RepriceFailure {
    QString packageCode;
    QString why;
};
// Adds (newPrice - oldPrice) x units to the retail price of each package,
// each in a locked step on a fresh read.  A package that is no longer in
// the item table is passed over; a write that fails is returned with the
// reason and leaves that package as it was.
std::vector<RepriceFailure> repricePackages(StockRecords& records, int coyCode, const std::vector<PackageUse>& uses,
                                            double oldPrice, double newPrice);

// ---- the insert ----

// Appends the company's item of the tidied code only when no live item has
// its key (MATCODECOY), the look-up and the append one step under the
// table's header lock (appendIfAbsent); write sets the new row's columns,
// and the table is flushed to the disk before it returns.  Duplicate:
// nothing written.  DataError when the lock is not had or the write fails
// (nothing is added then); whatever write throws passes on with nothing
// added.
AddResult appendItemIfNew(const QString& dataFolder, int coyCode, const QString& code,
                          const std::function<void(data::Table&)>& write);

} // namespace brindle::stock
