#pragma once
// The progress window over a report's reading: window-modal, so the dialog
// takes no input meanwhile, with no cancel button; shown once reading has
// taken kShowAfterMs on the application's clock, with what is read and the
// items read so far ("Reading the sales... 40 items").  Readers take its
// callback (items done so far).
//
//   ReadingProgress progress(this, "Reading the sales...");
//   layOutItemSales(readItemSales(db, folder, m, q, progress.callback()));
#include <QDateTime>
#include <QString>

#include <functional>

class QProgressDialog;
class QWidget;

namespace brindle::report {

class ReadingProgress {
public:
    static constexpr qint64 kShowAfterMs = 400;
    ReadingProgress(QWidget* owner, QString reading);
    ~ReadingProgress();
    ReadingProgress(const ReadingProgress&) = delete;
    ReadingProgress& operator=(const ReadingProgress&) = delete;

    // For the reader: called between items.
    std::function<void(int itemsDone)> callback();
    QProgressDialog* window() const { return window_; }

private:
    QProgressDialog* window_;
    QString reading_;
    QDateTime started_;
};

} // namespace brindle::report
