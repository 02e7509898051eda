#include <gtest/gtest.h>
#include <QWidget>
TEST(Smoke, WidgetsRunOffscreen) { QWidget w; w.show(); EXPECT_TRUE(w.isVisible()); }
