#include "data/catalogue/Catalogue.h"

#include "data/Names.h"

#include <algorithm>
#include <cctype>

namespace brindle::data::schema {

namespace {

bool equalsNoCase(std::string_view a, std::string_view b)
{
    return a.size() == b.size()
        && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::toupper(static_cast<unsigned char>(x))
                   == std::toupper(static_cast<unsigned char>(y));
           });
}

std::string_view baseName(std::string_view file)
{
    const auto dot = file.rfind('.');
    return dot == std::string_view::npos ? file : file.substr(0, dot);
}

std::vector<TableDef> build()
{
    using namespace detail;
    std::vector<TableDef> all;
    for (auto group : {shellTables(), salesTables(), stockTables(), purchasingTables(),
                       customerTables(), accountingTables()})
        for (auto& t : group)
            all.push_back(std::move(t));
    return all;
}

} // namespace

std::string TableDef::sqlName() const
{
    return upperAscii(baseName(fileName));
}

std::string TableDef::indexFileName() const
{
    const auto dot = fileName.rfind('.');
    const std::string base = fileName.substr(0, dot);
    const bool upperExt = dot != std::string::npos && dot + 1 < fileName.size()
        && std::isupper(static_cast<unsigned char>(fileName[dot + 1]));
    return base + (upperExt ? ".CDX" : ".cdx");
}

namespace {

// The columns or tags a table had before the start-up upgrade.
template <typename Def>
std::vector<Def> beforeUpgrade(const std::vector<Def>& all)
{
    std::vector<Def> out;
    for (const Def& d : all)
        if (!d.addedByUpgrade)
            out.push_back(d);
    return out;
}

} // namespace

std::vector<ColumnDef> TableDef::oldStructureColumns() const
{
    return beforeUpgrade(columns);
}

std::vector<TagDef> TableDef::oldStructureTags() const
{
    return beforeUpgrade(tags);
}

const ColumnDef* TableDef::findColumn(std::string_view name) const
{
    for (const auto& c : columns)
        if (equalsNoCase(c.name, name))
            return &c;
    return nullptr;
}

const std::vector<TableDef>& catalogue()
{
    static const std::vector<TableDef> all = build();
    return all;
}

const TableDef* findTable(std::string_view name)
{
    for (const auto& t : catalogue()) {
        if (equalsNoCase(t.fileName, name) || equalsNoCase(baseName(t.fileName), name))
            return &t;
    }
    return nullptr;
}

int textWidth(std::string_view table, std::string_view column)
{
    const TableDef* t = findTable(table);
    const ColumnDef* c = t ? t->findColumn(column) : nullptr;
    if (!c)
        return 0;
    return c->type == 'C' || c->type == 'V' || c->kind == ColumnKind::WideText ? c->width : 0;
}

} // namespace brindle::data::schema
