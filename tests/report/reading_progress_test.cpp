// The progress window over a report's reading, on the application's clock.
#include "report/ReadingProgress.h"
#include "support/FakeClock.h"

#include <QProgressDialog>
#include <QWidget>

#include <gtest/gtest.h>

#include <functional>

namespace reading_progress_test {

using brindle::report::ReadingProgress;

// The window stays away over a short read and comes once reading has taken
// its moment on the application's clock, with the items read so far.
TEST(ReadingProgress, ShowsOnceReadingHasTakenItsMomentWithTheItemsRead)
{
    brindle::testing::FakeClock clock;
    QWidget owner;
    ReadingProgress progress(&owner, QStringLiteral("Reading the sales..."));
    const std::function<void(int)> report = progress.callback();
    QProgressDialog* window = progress.window();
    EXPECT_EQ(window->windowModality(), Qt::WindowModal);
    report(1);
    EXPECT_FALSE(window->isVisible());
    clock.advance(ReadingProgress::kShowAfterMs - 1);
    report(2);
    EXPECT_FALSE(window->isVisible());
    clock.advance(1);
    report(3);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->labelText(), "Reading the sales... 3 items");
    report(40);
    EXPECT_EQ(window->labelText(), "Reading the sales... 40 items");
}

} // namespace reading_progress_test
