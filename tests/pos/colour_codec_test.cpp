// The colour text of the touch-button tables.
#include "pos/ColourCodec.h"

#include <gtest/gtest.h>

using namespace brindle::pos;

TEST(ColourCodec, NamedColoursAndOthersAreWrittenAsStored)
{
    // The two named colours are stored by name; the two further down have none and are written as
    // a number.
    EXPECT_EQ(ColourCodec::write(QColor(255, 0, 0)), "clRed");
    EXPECT_EQ(ColourCodec::write(QColor(166, 202, 240)), "clSkyBlue");
    // The hex digits run blue, green, red after a leading 00: red 128 is 80, green 64 is 40 and
    // blue 255 is FF, giving $00FF4080.
    EXPECT_EQ(ColourCodec::write(QColor(128, 64, 255)), "$00FF4080");
    EXPECT_EQ(ColourCodec::write(QColor(1, 2, 3)), "$00030201");
}

TEST(ColourCodec, EveryColourRoundTrips)
{
    const QColor colours[] = {QColor(0, 0, 0),     QColor(255, 255, 255), QColor(128, 64, 255),
                              QColor(160, 160, 164), QColor(255, 251, 240), QColor(1, 2, 3),
                              QColor(192, 220, 192), QColor(0, 128, 128)};
    for (const QColor& c : colours) {
        const auto back = ColourCodec::read(ColourCodec::write(c));
        ASSERT_TRUE(back.has_value()) << ColourCodec::write(c).toStdString();
        // read gives a number with red in its low byte, so colourOf must turn it back before it
        // can be compared with a QColor.
        EXPECT_EQ(ColourCodec::colourOf(*back), c) << ColourCodec::write(c).toStdString();
    }
}

TEST(ColourCodec, ReadsNamesInAnyCaseAndNumbersInHexOrDecimal)
{
    EXPECT_EQ(ColourCodec::read("CLRED"), 0x0000FFu);
    EXPECT_EQ(ColourCodec::read(" clLime "), 0x00FF00u);
    EXPECT_EQ(ColourCodec::read("$00FF4080"), 0xFF4080u);
    EXPECT_EQ(ColourCodec::read("$ff"), 0xFFu);
    // 16711680 is 0xFF0000, pure blue in this byte order.
    EXPECT_EQ(ColourCodec::read("16711680"), 0xFF0000u);
    // A name needs its cl prefix and must be a known one, and a number with stray letters is
    // refused whole, not read up to them.
    for (const char* bad : {"", "clPink", "$XYZ", "red", "12ab"})
        EXPECT_FALSE(ColourCodec::read(bad).has_value()) << bad;
}
