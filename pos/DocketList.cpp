/*
 * Walks one cursor backwards through the docket headers and collects the accepted rows in memory.
 * Every read goes through fetch, which fetchAll and indexOf call in turn, so they share the cursor
 * and atEnd_ and can be mixed without reading a header twice.
 */
#include "pos/DocketList.h"

#include "data/DataError.h"
#include "data/Table.h"

namespace brindle::pos {

DocketList::DocketList(const QString& dataFolder, int coyCode, Match match, std::optional<QString> linkCode)
    : coyCode_(coyCode), match_(std::move(match)), linkCode_(std::move(linkCode)),
      table_(std::make_unique<data::Table>())
{
    table_->open(dataFolder, kDocketHeaderTable);
    table_->setOrder(QStringLiteral("SLIPNO"));
    coyField_ = table_->fieldIndex(QStringLiteral("COYCODE"));
    linkField_ = table_->fieldIndex(QStringLiteral("LINKCODE"));
    if (coyField_ < 0 || linkField_ < 0)
        throw data::DataError("The table " + kDocketHeaderTable.toStdString() + " has no COYCODE or LINKCODE field.");
    reader_ = std::make_unique<DocketHeaderReader>(*table_);
}

DocketList::~DocketList() = default;

// The count limits rows kept, not headers read, so a rare match can walk the whole table; adding
// rows may reallocate rows_, ending references taken from rows().
int DocketList::fetch(int count)
{
    data::Table& t = *table_;
    int added = 0;
    while (added < count && !atEnd_) {
        if (!started_) {
            started_ = true;
            t.last();
        } else {
            // Stepping before the tests lets a rejected row's continue still advance.
            t.prior();
        }
        if (t.bof() || t.recNo() == 0) {
            atEnd_ = true;
            break;
        }
        // The cheap tests first: most rows of a long walk fail them.
        if (t.field(coyField_).asInteger() != coyCode_)
            continue;
        if (linkCode_ && t.field(linkField_).asString() != *linkCode_)
            continue;
        DocketHeader h = reader_->read(t);
        if (match_ && !match_(h))
            continue;
        rows_.push_back(std::move(h));
        ++added;
    }
    return added;
}

void DocketList::fetchAll()
{
    while (!atEnd_)
        fetch(1000);
}

int DocketList::indexOf(double slipNo)
{
    for (size_t i = 0;; ++i) {
        // A zero from fetch(100) means the table ended. With 90, 80, 70 loaded, seeking 75 stops
        // at 70 without reading more.
        if (i == rows_.size() && (atEnd_ || fetch(100) == 0))
            return -1;
        if (rows_[i].slipNo == slipNo)
            return int(i);
        // Numbers fall down the list: once past it, the list cannot hold it.
        if (rows_[i].slipNo < slipNo)
            return -1;
    }
}

} // namespace brindle::pos
