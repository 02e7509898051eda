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
// index holds a copy of each text it keys by place, so that the place stays
// that text's while the index lives (a copy shares the text; a change to the
// original makes a new one).  Not for texts over raw data
// (QString::fromRawData), which a copy does not keep.
#include <QHash>
#include <QString>

#include <array>
#include <cstddef>
#include <cstdint>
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
        // The few names of a run's writes mostly hit a slot of their own.
        Slot& slot = recent_[(reinterpret_cast<std::uintptr_t>(place.first) >> 4) % recent_.size()];
        if (slot.place == place)
            return slot.value;
        if (const auto found = byPlace_.find(place); found != byPlace_.end()) {
            slot = {place, found->second.second};
            return slot.value;
        }
        auto byName = byName_.constFind(name);
        if (byName == byName_.constEnd())
            byName = byName_.insert(name, make(name));
        byPlace_.emplace(place, std::pair<QString, V>(name, *byName));
        slot = {place, *byName};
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
    struct Slot {
        Place place{nullptr, -1};
        V value{};
    };
    std::array<Slot, 32> recent_{};   // places met lately; each one byPlace_ keeps
    std::unordered_map<Place, std::pair<QString, V>, PlaceHash> byPlace_;   // the text kept, and its value
    QHash<QString, V> byName_;
};

} // namespace brindle::pricelists
