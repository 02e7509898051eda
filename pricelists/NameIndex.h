#pragma once
// A number for each column name, looked up once per write of a run.
//
//   NameIndex<int> columns;
//   const int at = columns.of(write.field, [&](const QString& name) { return table.fieldIndex(name); });
//
// The writes of a run's plan carry their column names as a few texts shared
// by every row (a literal, or one string copied), so a name is found first by
// where its text lies, which costs no hashing of the text; a text met for the
// first time is looked up by its letters, and what make gives is kept.  The
// texts looked up must outlive the index (the plan's, or literals): a text's
// place is taken for its name only while the text stands.
#include <QHash>
#include <QString>

#include <cstddef>
#include <functional>
#include <unordered_map>
#include <utility>

namespace brindle::pricelists {

template <typename V>
class NameIndex {
public:
    template <typename Make>
    V of(const QString& name, Make make)
    {
        const Place place{name.constData(), name.size()};
        if (const auto found = byPlace_.find(place); found != byPlace_.end())
            return found->second;
        auto byName = byName_.constFind(name);
        if (byName == byName_.constEnd())
            byName = byName_.insert(name, make(name));
        byPlace_.emplace(place, *byName);
        return *byName;
    }

private:
    using Place = std::pair<const QChar*, qsizetype>;
    struct PlaceHash {
        size_t operator()(const Place& p) const noexcept
        {
            return std::hash<const void*>()(p.first) ^ (size_t(p.second) * 0x9e3779b97f4a7c15ULL);
        }
    };
    std::unordered_map<Place, V, PlaceHash> byPlace_;
    QHash<QString, V> byName_;
};

} // namespace brindle::pricelists
