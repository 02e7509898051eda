#pragma once
// A list of one company's docket headers (CshSales.dbf), newest docket
// number first, read a page at a time: what the docket review and held
// dockets screens show.
//
//   DocketList list(dataFolder, coyCode, [](const DocketHeader& h) { return h.linkCode == DocketState::Held; });
//   list.fetch(40);                 // the first screenful
//   for (const DocketHeader& h : list.rows()) ...
//   list.fetch(40);                 // more, as the grid scrolls
//
// The list walks the SLIPNO tag backwards from its last key and keeps the
// rows the company and the match accept, so the first rows show after
// reading only as many headers as lie between them and the newest docket:
// nothing is sorted and the whole table is never read before the first
// row shows.  The table stays open (shared) while the list lives; rows
// other lanes add after the list was made show on the next reload.
//
// A table that cannot be opened or read throws data::DataError from the
// constructor or from fetch; rows already fetched stay.
#include "pos/SaleRecords.h"

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace brindle::pos {

class DocketList {
public:
    using Match = std::function<bool(const DocketHeader&)>;

    // linkCode, when given, keeps only the dockets with that LINKCODE; it is
    // checked before the rest of the header is read.
    DocketList(const QString& dataFolder, int coyCode, Match match, std::optional<QString> linkCode = {});
    ~DocketList();
    DocketList(const DocketList&) = delete;
    DocketList& operator=(const DocketList&) = delete;

    // Reads on until count more rows are kept or the table ends; the number
    // of rows added.
    int fetch(int count);
    // Every remaining row.
    void fetchAll();
    bool atEnd() const { return atEnd_; }
    const std::vector<DocketHeader>& rows() const { return rows_; }
    // The row of the docket numbered slipNo, reading on until it is found or
    // the table ends; -1 when the list does not hold it.
    int indexOf(double slipNo);

private:
    int coyCode_;
    Match match_;
    std::optional<QString> linkCode_;
    int coyField_ = -1;
    int linkField_ = -1;
    std::unique_ptr<data::Table> table_;
    std::unique_ptr<DocketHeaderReader> reader_;
    std::vector<DocketHeader> rows_;
    bool started_ = false;
    bool atEnd_ = false;
};

} // namespace brindle::pos
