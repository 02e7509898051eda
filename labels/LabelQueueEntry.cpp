/*
 * Turns the text typed for a number of labels into one queued batch, or into the message that says
 * why not.
 */
#include "labels/LabelQueueEntry.h"

#include "data/DataError.h"

namespace brindle::labels {

LabelQueueEntry::LabelQueueEntry(QString dataFolder, int iCoyCode, QString sBarCode)
    : queue_(std::move(dataFolder), iCoyCode), sBarCode_(std::move(sBarCode))
{
}

QString LabelQueueEntry::Save(const QString& text)
{
    bool ok = false;
    const int count = text.trimmed().toInt(&ok);
    // Tested before the range, because a failed toInt yields 0, which would otherwise get the
    // kNoNumber message.
    if (!ok)
        return QStringLiteral("'%1' is not a whole number.").arg(text.trimmed());
    if (count < 1)
        return kNoNumber;
    try {
        queue_.addBatch(sBarCode_, count);
    } catch (const data::DataError& e) {
        return QString::fromStdString(e.what());
    }
    saveEnabled_ = false;
    return {};
}

}  // namespace brindle::labels
