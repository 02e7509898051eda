#pragma once
// The First, Prior, Next and Last buttons under the stock lists: where a
// move leaves the current row of a list of count rows.
//
//   row = movedRow(row, count, NavMove::Next);   // stays on the last row
//
// An empty list has no current row (-1).
namespace brindle::stock {

enum class NavMove { First, Prior, Next, Last };

inline int movedRow(int current, int count, NavMove move)
{
    if (count <= 0)
        return -1;
    switch (move) {
    case NavMove::First:
        return 0;
    case NavMove::Prior:
        return current > 0 ? current - 1 : 0;
    case NavMove::Next:
        return current < 0 ? 0 : (current + 1 < count ? current + 1 : count - 1);
    case NavMove::Last:
        break;
    }
    return count - 1;
}

} // namespace brindle::stock
