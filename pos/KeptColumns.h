#pragma once
// Column indexes kept between the rows a step reads or writes, instead of a
// look-up by name (a string made, hashed and compared) for every column of
// every row.  A kept index is used only while the table at hand holds the
// named column there: each use compares the column's stored name, so a
// table of another layout (another table, an older one, one a column was
// added to since) finds its own index again and is never read at the wrong
// column.  A column the table lacks is looked for again at each use.
//
//   thread_local KeptColumn net("NETAMT");
//   const double amount = t.field(net.in(t)).asFloat();   // DataError when absent
//
//   thread_local std::vector<int> kept;
//   lineColumns(line, ReaderAt<CheckedInTurn>{t, CheckedInTurn{t, kept}});
#include "data/Table.h"

#include <QLatin1String>

#include <cstring>
#include <vector>

namespace brindle::pos {

// Whether a stored column name is name, letter case ignored.
inline bool sameColumnName(const std::string& stored, const char* name)
{
    // Stored names are upper case, as most names asked for are.
    if (std::strcmp(stored.c_str(), name) == 0)
        return true;
    size_t i = 0;
    for (; i < stored.size(); ++i) {
        char a = stored[i];
        char b = name[i];
        if (b == '\0')
            return false;
        if (a >= 'a' && a <= 'z')
            a = char(a - 'a' + 'A');
        if (b >= 'a' && b <= 'z')
            b = char(b - 'a' + 'A');
        if (a != b)
            return false;
    }
    return name[i] == '\0';
}

// The index of name in t when kept says it (the column there is named so),
// else looked up by name and kept; -1 when t has no such column.
inline int keptColumnIndex(const data::Table& t, const char* name, int& kept)
{
    const auto& fields = t.structure().fields;
    if (kept >= 0 && size_t(kept) < fields.size() && fields[size_t(kept)].type != data::FieldType::NullFlags
        && sameColumnName(fields[size_t(kept)].name, name))
        return kept;
    kept = t.fieldIndex(QLatin1String(name));
    return kept;
}

// One column by name.
class KeptColumn {
public:
    explicit KeptColumn(const char* name) : name_(name) {}
    // The column's index in t, -1 when t has none.
    int find(const data::Table& t) { return keptColumnIndex(t, name_, at_); }
    // The column's index in t; DataError naming the table and column when t
    // has none.
    int in(const data::Table& t)
    {
        const int i = find(t);
        if (i < 0)
            t.field(QLatin1String(name_));   // throws, naming table and column
        return i;
    }
    const char* name() const { return name_; }

private:
    const char* name_;
    int at_ = -1;
};

// A position functor for the column lists (pos/SaleColumns.h): the indexes
// of the list's columns taken in turn from kept, each checked against the
// table at hand as KeptColumn does.  kept grows to the list on first use.
struct CheckedInTurn {
    const data::Table& t;
    std::vector<int>& kept;
    mutable size_t next = 0;
    int operator()(const char* name) const
    {
        if (next == kept.size())
            kept.push_back(-1);
        return keptColumnIndex(t, name, kept[next++]);
    }
};

} // namespace brindle::pos
