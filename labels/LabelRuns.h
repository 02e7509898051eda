#pragma once
// One print or preview of labels, from the code (or the queue) to the
// pages, and for sheets what happens to the queue afterwards.  The dialogs
// and the stock hub's sheet buttons run these; they print the pages or
// show them in the report preview.
//
//   LabelLookup lookup(dataFolder, coyCode);
//   LabelPages one = singleLabelRun(lookup, *member, "APPLE", today, "Label");
//
//   SheetRun sheet(dataFolder, coyCode, SheetKind::A4WithBarcodes);
//   LabelPages pages = sheet.start(today, kHorizontalLabels);   // the company's queue, by code
//   ... previewed and printed ...
//   QueueRemoval gone = sheet.finish();                         // the rows it showed, no others
//
// A sheet run remembers the queue rows it read, in the order it printed
// them, and finish() takes exactly those off the queue (LabelQueue.h): rows
// other lanes queued meanwhile stay.  The three-across run first queues
// three labels of its item when the item has none queued, then prints and
// later removes only the rows of its own code.
//
// start() throws data::DataError when the queue or the items cannot be read
// (nothing is removed then); finish() never throws.
#include "labels/LabelItems.h"
#include "labels/LabelLayouts.h"
#include "labels/LabelQueue.h"
#include "labels/LabelReports.h"

#include <QDate>
#include <QString>
#include <vector>

namespace brindle::labels {

// The items of the code as the member's family looks them up (stock items
// by bar code then stock code, item details by bar code), one label each.
std::vector<LabelItem> labelItems(LabelLookup& lookup, LabelFamily family, const QString& code, const QDate& today);
LabelPages singleLabelRun(LabelLookup& lookup, const LabelMember& member, const QString& code, const QDate& today,
                          const QString& title);

class SheetRun {
public:
    SheetRun(QString dataFolder, int coyCode, SheetKind kind);

    SheetKind kind() const { return kind_; }
    // A4 sheets: the company's whole queue in code order.  Three across:
    // code is the item's stock code.
    LabelPages start(const QDate& today, const QString& title, const QString& code = {});
    // The rows start() read (and printed), in order.
    const std::vector<QueueRow>& rowsRead() const { return read_; }
    // Rows the three-across start() queued itself (0 or 3).
    int rowsAdded() const { return added_; }
    // Takes the rows read off the queue; a second call does nothing.
    QueueRemoval finish();

private:
    QString dataFolder_;
    int coyCode_;
    SheetKind kind_;
    std::vector<QueueRow> read_;
    int added_ = 0;
    bool finished_ = false;
};

}  // namespace brindle::labels
