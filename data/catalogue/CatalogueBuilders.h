#pragma once
// Short builders for the table definitions, used only by the definition
// files of the catalogue.
#include "data/catalogue/Catalogue.h"

namespace brindle::data::schema::detail {

// Fixed-width text of n characters.
inline ColumnDef C(std::string name, int n) { return {std::move(name), 'C', n}; }
// Numeric with digits and decimals.
inline ColumnDef N(std::string name, int digits, int decimals = 0)
{
    return {std::move(name), 'N', digits, decimals};
}
// 32-bit integer.
inline ColumnDef I(std::string name) { return {std::move(name), 'I', 4}; }
// Floating value (double); decimals only steer display.
inline ColumnDef B(std::string name, int decimals = 2) { return {std::move(name), 'B', 8, decimals}; }
inline ColumnDef D(std::string name) { return {std::move(name), 'D', 8}; }
inline ColumnDef L(std::string name) { return {std::move(name), 'L', 1}; }
// Variable text of at most n characters.
inline ColumnDef V(std::string name, int n) { return {std::move(name), 'V', n}; }
// Unicode text of at most n characters (nvarchar).
inline ColumnDef WideText(std::string name, int n)
{
    ColumnDef c{std::move(name), 'V', n};
    c.kind = ColumnKind::WideText;
    return c;
}
// Integer numbered by the table on insert.
inline ColumnDef AutoInc(std::string name)
{
    ColumnDef c{std::move(name), 'I', 4};
    c.autoinc = true;
    return c;
}
// Marks a column as one the start-up upgrade adds to older tables.
inline ColumnDef up(ColumnDef c)
{
    c.addedByUpgrade = true;
    return c;
}

// Tags named after their column.
inline std::vector<TagDef> tags(std::initializer_list<const char*> names)
{
    std::vector<TagDef> out;
    for (const char* n : names)
        out.push_back({n, n});
    return out;
}

// The same, followed by tags the start-up upgrade adds to older indexes.
inline std::vector<TagDef> tags(std::initializer_list<const char*> names, std::initializer_list<const char*> added)
{
    std::vector<TagDef> out = tags(names);
    for (const char* n : added) {
        out.push_back({n, n});
        out.back().addedByUpgrade = true;
    }
    return out;
}

} // namespace brindle::data::schema::detail
