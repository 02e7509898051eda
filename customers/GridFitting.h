#pragma once
// Fitting a grid's columns to its width, as the customer grids do on every
// resize: the spare width (the client width less the columns, one pixel per
// column when column lines show and 11 for the row indicator) is shared
// equally (integer division) among the columns that have a minimum width,
// each growing or shrinking by that share but not below its minimum.
#include <vector>

namespace brindle::customers {

// minimums[i] is 0 for a column that keeps its width.
std::vector<int> fitColumns(const std::vector<int>& widths, const std::vector<int>& minimums, int clientWidth,
                            bool columnLines, bool rowIndicator);

} // namespace brindle::customers
