#include "data/TableIndex.h"

namespace brindle::data {

namespace {
TableIndexFactory& registeredFactory()
{
    static TableIndexFactory factory;
    return factory;
}
} // namespace

void setTableIndexFactory(TableIndexFactory factory)
{
    registeredFactory() = std::move(factory);
}

const TableIndexFactory& tableIndexFactory()
{
    return registeredFactory();
}

} // namespace brindle::data
