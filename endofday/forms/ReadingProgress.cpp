/*
 * Shows a busy window while a report is read, redrawn each time the reader calls back.
 */
#include "endofday/forms/ReadingProgress.h"

#include <QCoreApplication>

namespace brindle::endofday {

ReadingProgress::ReadingProgress(QWidget* owner)
    : window_(QStringLiteral("Reading the sales..."), QString(), 0, 0, owner)
{
    window_.setWindowModality(Qt::WindowModal);
    window_.setCancelButton(nullptr);
    window_.setMinimumDuration(400);
    window_.setValue(0);
}

std::function<void(int)> ReadingProgress::callback()
{
    // Captures this, so the callback must not outlive the ReadingProgress; excluding user input
    // keeps clicks from acting mid-read.
    return [this](int done) {
        window_.setLabelText(QStringLiteral("Reading the sales... %1 items").arg(done));
        window_.setValue(0);
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    };
}

} // namespace brindle::endofday
