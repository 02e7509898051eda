#pragma once
// The readers of the supplier, accounting-product and publishers' lists:
// each data line is cut by readListRow (ListRows.h) into a typed row and
// planned here as the source's load or update writes it.
//
//   const ListRowReader reader(ListSource::Placemakers);
//   std::optional<QString> problem = reader.readRow(line, RunKind::Update, builder);
//
// What every source shares:
//   - keys are built from the trimmed code (loads: the code as the list
//     writes its letters; updates: the code in capitals), the run compares
//     them without regard to letter case, and an item stored with blanks
//     inside its key (older loads kept a padded code) is found all the same;
//   - a row without an item code cannot be read (QuickBooks, Orvanel
//     Complete, Silver Core updates and Craig Potton pass it over instead;
//     the Rizava price-break list and the Silver Core load end there);
//   - prices pass through the GST add-on when the screen asks for it;
//   - stock lines and groups a load creates go through the plan's
//     look-up-and-append steps, keyed by the company.
// Source by source:
//   - Carters with lines and groups refuses a row with fewer than its seven
//     fields (a plain list read through that entry), naming the line;
//   - MasterTrade "By Stock Line and Group" refuses a stock line the
//     company lacks before reading (checkTables);
//   - the Silver Core load is refused while the company has rows in the
//     price table, and a row that cannot be read refuses the load;
//   - a QuickBooks row that cannot be read is listed by its item and passed
//     over, and its update adds items only with "Create new items";
//   - the Rizava price-break list and the MYOB stock file write rows of
//     other tables beside the items (the price breaks; the extra prompts).
#include "pricelists/PriceRun.h"

namespace brindle::pricelists {

class ListRowReader : public ListReader {
public:
    explicit ListRowReader(ListSource source) : source_(source) {}

    std::optional<QString> checkTables(const QString& dataFolder, const RunOptions& options,
                                       RunKind kind) const override;
    std::optional<QString> readRow(const QString& line, RunKind kind, PlanBuilder& builder) const override;

private:
    ListSource source_;
};

} // namespace brindle::pricelists
