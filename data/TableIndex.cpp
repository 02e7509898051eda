#include "data/TableIndex.h"

#include "data/cdx/CdxTableIndex.h"

namespace brindle::data {

namespace {
TableIndexFactory& registeredFactory()
{
    static TableIndexFactory factory = cdx::openCompoundIndex;
    return factory;
}
} // namespace

void setTableIndexFactory(TableIndexFactory factory)
{
    registeredFactory() = std::move(factory);
}

void resetTableIndexFactory()
{
    registeredFactory() = cdx::openCompoundIndex;
}

const TableIndexFactory& tableIndexFactory()
{
    return registeredFactory();
}

} // namespace brindle::data
