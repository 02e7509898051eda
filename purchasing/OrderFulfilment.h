#pragma once
// Recording what a supplier delivered, without widgets: "Fullfilled" on the
// order screen (every line received in full and the order closed), the
// "Selected" dialog TOrderFullForm (the number provided line by line) and
// the batch dialog TOrderBatchForm (batch number and dates of one line).
// purchasing/forms shows them; tests drive these directly.
//
//   if (fulfilWholeOrder(posting)) ...            // asks, receives, closes
//   OrderFullEntry selected(ctx);
//   selected.FormActivate();                           // the order's lines
//   selected.postProvided(0, "6");                     // line 1 provided 6: the item moves by the change
//   OrderBatchEntry batch(ctx, line, today);
//   batch.FormActivate();
//   batch.batchChanged("LOT-9");
//   batch.save();
//
// Every write goes through OrderPosting: a line is read again under its
// lock, and what it held then (not what the dialog showed) is what a change
// is counted from.  Failures are reported through platform::dialogs() and
// leave the line and its item as they were.
#include "purchasing/OrderPosting.h"

#include <QDate>
#include <QString>

#include <memory>
#include <vector>

namespace brindle::purchasing {

struct OrderContext;

namespace FulfilmentText {
inline const QString Confirm = QStringLiteral("This completes, and closes, the order. Proceed?");
inline const QString NotCompleted = QStringLiteral("The order was not completed: ");
inline const QString SelectedCaption = QStringLiteral("Processing order fulfillment for order: ");
inline const QString BatchCaption = QStringLiteral("Batch details for item: ");
inline const QString NoBatch = QStringLiteral("Please enter a batch identifier.");
inline const QString ProvidedNotANumber = QStringLiteral("The number provided is not a number.");
} // namespace FulfilmentText

// "Fullfilled": a beep and the question; on Yes every line receives what is
// outstanding and the order is placed and closed.  Returns true when the
// order was closed; a run that stopped is reported and can be repeated.
bool fulfilWholeOrder(OrderPosting& posting);

// TOrderFullForm ("Selected").
class OrderFullEntry {
public:
    explicit OrderFullEntry(const OrderContext& ctx);
    ~OrderFullEntry();

    QString caption() const;
    // The lines of the order (COYCODE and ORDNUM), read again.
    void FormActivate();
    // A row's "Provided" box posted (leaving the row after an edit, or
    // closing the form): the line's ORDPROV becomes the number and its item
    // moves by the change from what the line held.  False when the text is
    // not a number or the write failed (both told; nothing written).
    bool postProvided(int row, const QString& text);
    // "All": the row's line receives its whole number ordered.
    bool all(int row);

    std::vector<OrderLine> lines;
    OrderPosting& posting() { return *posting_; }

private:
    bool apply(int row, const PostingOutcome& r);

    const OrderContext& ctx_;
    std::unique_ptr<OrderPosting> posting_;
};

// TOrderBatchForm ("Order batch").
class OrderBatchEntry {
public:
    OrderBatchEntry(const OrderContext& ctx, const OrderLine& line, const QDate& today);
    ~OrderBatchEntry();

    QString caption() const { return FulfilmentText::BatchCaption + line_.lineDesc; }
    // The line's batch when it has one, else "Save" disabled and the dates
    // today and today + 30 days.
    void FormActivate();
    void batchChanged(const QString& text);

    enum Result {
        Saved,      // written; the dialog closes
        Stay,       // told why; the dialog stays open
        Close,      // nothing written; the dialog closes
    };
    Result save();

    QString batchId;              // "Batch number :"
    QDate manDate;                // "Manufactured date :"
    QDate expDate;                // "Expiration date :"
    bool saveEnabled = false;
    OrderPosting& posting() { return *posting_; }

private:
    const OrderContext& ctx_;
    OrderLine line_;
    QDate today_;
    std::unique_ptr<OrderPosting> posting_;
};

} // namespace brindle::purchasing
