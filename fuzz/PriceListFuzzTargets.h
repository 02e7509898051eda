#pragma once
// The fuzz target of the inventory file YWInventory.csv, which the price-list
// loader reads from whatever folder the user picks: outside input.  The
// bytes are split into lines as a list file is, the first line is matched
// against the five headers and checked against the options, and every line
// is cut as an inventory row under each of the four reading options and by
// the cutter's other idioms.  A row that reads is written back and read
// again: the second writing must equal the first (the writer and reader
// agree), or the target aborts.
//   inventory_file: a whole inventory file
//
// One target for each supplier, accounting-product and publisher's list
// (placemakers_list, carters_groups_list, ... craigpotton_list): the bytes
// are split into lines and every line is cut by the format's cutter, which
// must give a row or a problem, never both or neither, and planned by the
// format's reader for a load and an update, which must plan at most one
// item per line or name why the line cannot be read.
#include "fuzz/FuzzTargets.h"

namespace brindle::fuzz {

int inventoryFileInput(const uint8_t* data, size_t size);
// A whole list of the source whose target name is given ("placemakers_list").
int listFileInput(const char* target, const uint8_t* data, size_t size);

const std::vector<Target>& priceListTargets();

} // namespace brindle::fuzz
