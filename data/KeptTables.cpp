/*
 * Opens a table once for each name and tag and owns it from then on, so a reference handed out
 * lasts as long as this object.
 */
#include "data/KeptTables.h"

#include "data/Table.h"

namespace brindle::data {

KeptTables::KeptTables(QString dataFolder) : dataFolder_(std::move(dataFolder)) {}

KeptTables::~KeptTables() = default;

Table& KeptTables::get(const QString& name, const QString& tag, Use use)
{
    const QString key = name + QLatin1Char('|') + tag;
    auto it = open_.find(key);
    if (it != open_.end()) {
        it->second->cancel();
        // Rows other lanes appended since the last use count too.
        if (tag.isEmpty() && use == Use::Walk)
            it->second->refresh();
        return *it->second;
    }
    auto t = std::make_unique<Table>();
    t->open(dataFolder_, name);
    if (!tag.isEmpty())
        t->setOrder(tag);
    // Stored only after open and setOrder went through: one that throws leaves no entry behind.
    return *open_.emplace(key, std::move(t)).first->second;
}

bool KeptTables::exists(const QString& name)
{
    auto it = exists_.find(name);
    // A false answer is kept as well.
    if (it == exists_.end())
        it = exists_.emplace(name, tableExists(dataFolder_, name)).first;
    return it->second;
}

} // namespace brindle::data
