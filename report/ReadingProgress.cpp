#include "report/ReadingProgress.h"

#include "platform/Clock.h"

#include <QCoreApplication>
#include <QProgressDialog>

#include <limits>

namespace brindle::report {

ReadingProgress::ReadingProgress(QWidget* owner, QString reading)
    : window_(new QProgressDialog(reading, QString(), 0, 0, owner)), reading_(std::move(reading)),
      started_(platform::appClock().now())
{
    window_->setObjectName(QStringLiteral("ReadingProgress"));
    window_->setWindowModality(Qt::WindowModal);
    window_->setCancelButton(nullptr);
    // Shown by the callback once reading has taken its moment, on the
    // application's clock, not on the window's own timer.
    window_->setMinimumDuration(std::numeric_limits<int>::max());
    window_->reset();
    window_->hide();
}

ReadingProgress::~ReadingProgress()
{
    delete window_;
}

std::function<void(int)> ReadingProgress::callback()
{
    return [this](int done) {
        window_->setLabelText(QStringLiteral("%1 %2 items").arg(reading_, QString::number(done)));
        if (!window_->isVisible() && started_.msecsTo(platform::appClock().now()) >= kShowAfterMs)
            window_->show();
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    };
}

} // namespace brindle::report
