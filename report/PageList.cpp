#include "report/PageList.h"

#include <algorithm>

namespace brindle::report {

namespace {

std::vector<const PlacedItem*> textsInReadingOrder(const Page& page)
{
    std::vector<const PlacedItem*> list;
    for (const auto& i : page.items)
        if (i.kind == PlacedItem::Kind::Text)
            list.push_back(&i);
    std::stable_sort(list.begin(), list.end(), [](const PlacedItem* a, const PlacedItem* b) {
        // lines whose tops are within a quarter millimetre count as one row
        if (std::abs(a->rect.top() - b->rect.top()) > 0.25)
            return a->rect.top() < b->rect.top();
        return a->rect.left() < b->rect.left();
    });
    return list;
}

}  // namespace

QStringList Page::texts() const
{
    QStringList out;
    for (const auto* i : textsInReadingOrder(*this))
        out << i->text;
    return out;
}

QStringList Page::texts(const QString& itemName) const
{
    QStringList out;
    for (const auto& i : items)
        if (i.kind == PlacedItem::Kind::Text && i.item == itemName)
            out << i.text;
    return out;
}

const PlacedItem* Page::find(const QString& itemName, int occurrence) const
{
    for (const auto& i : items)
        if (i.item == itemName && occurrence-- == 0)
            return &i;
    return nullptr;
}

QStringList PageList::allTexts() const
{
    QStringList out;
    for (const auto& p : pages)
        out << p.texts();
    return out;
}

int PageList::bandCount(const QString& bandName) const
{
    return int(bandPrints(bandName).size());
}

std::vector<PlacedBand> PageList::bandPrints(const QString& bandName) const
{
    std::vector<PlacedBand> out;
    for (const auto& p : pages)
        for (const auto& b : p.bands)
            if (b.name == bandName)
                out.push_back(b);
    return out;
}

}  // namespace brindle::report
