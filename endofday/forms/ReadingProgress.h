#pragma once
// The progress window over a report's reading: shown once reading has
// taken a moment, window-modal so the dialog takes no input meanwhile,
// with no cancel button.  Readers take its callback (items done so far).
//
//   ReadingProgress progress(this);
//   layOutItemSales(readItemSales(db, folder, m, q, progress.callback()));
#include <QProgressDialog>

#include <functional>

namespace brindle::endofday {

class ReadingProgress {
public:
    explicit ReadingProgress(QWidget* owner);
    std::function<void(int itemsDone)> callback();

private:
    QProgressDialog window_;
};

} // namespace brindle::endofday
