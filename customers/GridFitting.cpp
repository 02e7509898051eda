/*
 * Works out new column widths from the old ones in two passes, first totalling the used width,
 * then handing out the spare.
 */
#include "customers/GridFitting.h"

#include <algorithm>

namespace brindle::customers {

std::vector<int> fitColumns(const std::vector<int>& widths, const std::vector<int>& minimums, int clientWidth,
                            bool columnLines, bool rowIndicator)
{
    std::vector<int> out = widths;
    int used = rowIndicator ? 11 : 0;
    int fitted = 0;
    for (size_t i = 0; i < widths.size(); ++i) {
        used += widths[i] + (columnLines ? 1 : 0);
        if (i < minimums.size() && minimums[i] > 0)
            ++fitted;
    }
    if (fitted == 0)
        return out;
    // For widths 100 and 250, only the second with a minimum, in 500 pixels with lines and
    // indicator: used is 11 + 101 + 251 = 363, so the second column grows by 137.
    const int share = (clientWidth - used) / fitted;
    for (size_t i = 0; i < out.size(); ++i)
        if (i < minimums.size() && minimums[i] > 0)
            out[i] = std::max(minimums[i], out[i] + share);
    return out;
}

} // namespace brindle::customers
