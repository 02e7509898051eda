/*
 * Turns a stock code or the company's label queue into finished label pages. Single labels go
 * straight from a lookup to the layout; a sheet run reads queue rows, finds an item for each and
 * lays them out. The rows read stay in the run object, so finish() belongs after a start() that
 * has returned.
 */
#include "labels/LabelRuns.h"

#include <QHash>

namespace brindle::labels {

std::vector<LabelItem> labelItems(LabelLookup& lookup, LabelFamily family, const QString& code, const QDate& today)
{
    if (family == LabelFamily::ItemDetail)
        return lookup.itemDetails(code);
    if (family == LabelFamily::JobNumber)
        return lookup.jobCards(code);
    return lookup.stockItems(code, today);
}

LabelPages singleLabelRun(LabelLookup& lookup, const LabelMember& member, const QString& code, const QDate& today,
                          const QString& title)
{
    return singleLabels(member, labelItems(lookup, member.family, code, today), title);
}

SheetRun::SheetRun(QString dataFolder, int coyCode, SheetKind kind)
    : dataFolder_(std::move(dataFolder)), coyCode_(coyCode), kind_(kind)
{
}

LabelPages SheetRun::start(const QDate& today, const QString& title, const QString& code)
{
    LabelQueue queue(dataFolder_, coyCode_);
    const bool threeAcross = kind_ == SheetKind::ZebraThreeAcross;
    if (threeAcross) {
        added_ = queue.addThreeUnlessQueued(code);
        if (!code.isEmpty())
            read_ = queue.rowsOf(code);
    } else {
        read_ = queue.rows();
    }
    LabelLookup lookup(dataFolder_, coyCode_);
    // Rows of one code are many labels of one item: each code is looked up once.
    QHash<QString, std::optional<LabelItem>> items;
    std::vector<std::optional<LabelItem>> rowItems;
    rowItems.reserve(read_.size());
    for (const QueueRow& row : read_) {
        // A code without an item is remembered too, as an empty optional. Rows APPLE, APPLE, PEAR
        // cost two lookups but give three entries, as rowItems must match read_ row by row.
        auto it = items.find(row.barCode);
        if (it == items.end()) {
            std::optional<LabelItem> item;
            if (threeAcross) {
                item = lookup.itemByCode(row.barCode, today);
            } else {
                // Several items can match, but a queue row stands for one label, so the first is
                // taken.
                std::vector<LabelItem> found = lookup.stockItems(row.barCode, today);
                if (!found.empty())
                    item = found.front();
            }
            it = items.insert(row.barCode, item);
        }
        rowItems.push_back(*it);
    }
    return sheetLabels(sheetLayout(kind_), rowItems, title);
}

QueueRemoval SheetRun::finish()
{
    if (finished_)
        return {};
    // Set before the removal, so a repeat call returns an empty result; start() does not reset it,
    // so each print needs its own SheetRun.
    finished_ = true;
    return LabelQueue(dataFolder_, coyCode_).remove(read_);
}

}  // namespace brindle::labels
