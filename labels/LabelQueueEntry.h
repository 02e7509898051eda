#pragma once
// The rules of TBarCodesForm, the small form that queues labels of one
// stock item for the A4 sheets: one batch per opening of the form.
//
//   LabelQueueEntry entry(dataFolder, coyCode, "9400001");
//   QString title = LabelQueueEntry::title("9400001");   // "Setting labels to print for : 9400001"
//   QString said = entry.Save("6");                       // six rows; Save is then disabled
//
// A number below 1 is refused with the message asking for the number of
// labels, and nothing is queued; a batch that cannot be queued whole is
// reported and nothing of it stays (LabelQueue::addBatch).  Either way
// "Save" stays enabled.
#include "labels/LabelQueue.h"

#include <QString>

namespace brindle::labels {

class LabelQueueEntry {
public:
    LabelQueueEntry(QString dataFolder, int iCoyCode, QString sBarCode);

    static constexpr int kFirstNumber = 3;   // the spin box starts at 3
    static constexpr int kStep = 3;          // and steps by 3
    static inline const QString kTitlePrefix = QStringLiteral("Setting labels to print for : ");
    static inline const QString kNoNumber =
        QStringLiteral("Please enter the number of labels to print (multiples of 3).");
    static QString title(const QString& code) { return kTitlePrefix + code; }

    // Queues the number the text holds.  Returns the message to show; empty
    // when the batch was queued.
    QString Save(const QString& text);
    bool saveEnabled() const { return saveEnabled_; }
    const QString& code() const { return sBarCode_; }

private:
    LabelQueue queue_;
    QString sBarCode_;
    bool saveEnabled_ = true;
};

}  // namespace brindle::labels
