// The serial pole display against a display on a pseudo-terminal: the
// bytes of each command, its line settings, the hand-over and a display
// pulled out while claimed.
#include "fakes/PtyPeer.h"
#include "platform/IniFile.h"
#include "pos/PoleDisplay.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace brindle;
using namespace brindle::pos;
using namespace brindle::testing;

namespace pole_display_test {

// Each test gets its own temporary program directory and pseudo-terminal. The constructor writes
// the LineDisplay.ini that SerialLineDisplay looks for there, with Port naming the
// pseudo-terminal. Keep the lane alive as long as the displays built on it, because QTemporaryDir
// deletes the directory when it is destroyed.
struct DisplayLane {
    QTemporaryDir program;
    PtyPeer display;

    explicit DisplayLane(int columns = 20)
    {
        platform::IniFile ini(program.path() + "/LineDisplay.ini");
        ini.writeString("LineDisplay", "Port", display.devicePath());
        ini.writeInteger("LineDisplay", "Columns", columns);
    }
};

TEST(PoleDisplay, WritesTheDisplayCommandsAtNineSixHundredEightNoneOne)
{
    DisplayLane lane;
    SerialLineDisplay d(lane.program.path());
    ASSERT_TRUE(d.driverInstalled());
    EXPECT_FALSE(d.open("OtherDisplay"));
    ASSERT_TRUE(d.open("LineDisplay"));
    ASSERT_TRUE(d.claim(100));
    d.setEnabled(true);
    EXPECT_EQ(d.checkHealth(1), 0);
    d.clearText();
    d.displayTextAt(0, 0, "Corner Shop");
    d.displayTextAt(1, 0, "Welcome");
    // Positions go out column first, then row, both counted from one: row 1, column 0 becomes
    // \x01\x02. The text stays in a literal of its own because the C of "Corner" is a hex digit
    // and would be read as part of the \x01 escape.
    const QByteArray expected = QByteArray("\x1b\x40") + "\x0c" + "\x1f\x24\x01\x01" + "Corner Shop"
                                + "\x1f\x24\x01\x02" + "Welcome";
    waitUntil([&] { return lane.display.received().size() >= expected.size(); });
    EXPECT_EQ(lane.display.received(), expected);
    const termios line = lane.display.lineSettings();
    EXPECT_EQ(framingOf(line), (LineFraming{8, 'N', 1}));
    EXPECT_EQ(cfgetospeed(&line), speed_t(B9600));
}

TEST(PoleDisplay, TextIsCutAtTheWidthAndUnshowableCharactersMarked)
{
    DisplayLane lane(12);
    SerialLineDisplay d(lane.program.path());
    // No open or claim is needed to build a command. At 12 columns the text stops after the "w",
    // the twelfth character.
    EXPECT_EQ(d.textCommand(1, 0, "Large flat white $4.50"), QByteArray("\x1f\x24\x01\x02") + "Large flat w");
    // The accented e goes out as the single byte E9, and the cup, which has no such byte, as a
    // question mark. Column 2 is sent as 3.
    EXPECT_EQ(d.textCommand(0, 2, QString::fromUtf8("Caf\u00e9 \u2615")), QByteArray("\x1f\x24\x03\x01") + "Caf\xe9 ?");
}

TEST(PoleDisplay, ReleaseLetsAnotherHolderClaimIt)
{
    DisplayLane lane;
    SerialLineDisplay counter(lane.program.path());
    SerialLineDisplay payMethod(lane.program.path());
    ASSERT_TRUE(counter.open("LineDisplay"));
    ASSERT_TRUE(counter.claim(100));
    // Opening succeeds while another holder has the display; only the claim is exclusive.
    ASSERT_TRUE(payMethod.open("LineDisplay"));
    EXPECT_FALSE(payMethod.claim(100));   // held by the counter
    counter.release();
    EXPECT_EQ(counter.checkHealth(1), SerialLineDisplay::kNoHardware);
    EXPECT_TRUE(payMethod.claim(100));
    payMethod.release();
    // The earlier open still counts after a release, so claiming again is enough.
    EXPECT_TRUE(counter.claim(100));
    EXPECT_EQ(counter.checkHealth(1), 0);
}

TEST(PoleDisplay, ADisplayPulledOutReportsAFailureAndDropsTheText)
{
    DisplayLane lane;
    SerialLineDisplay d(lane.program.path());
    ASSERT_TRUE(d.open("LineDisplay"));
    ASSERT_TRUE(d.claim(100));
    lane.display.unplug();
    d.displayTextAt(0, 0, "Total due: $4.50");
    // The text is sent again on each pass, so the wait does not depend on the first write after
    // the unplugging already showing the failure.
    waitUntil([&] {
        d.displayTextAt(0, 0, "Total due: $4.50");
        return d.checkHealth(1) == SerialLineDisplay::kFailure;
    });
    EXPECT_EQ(d.checkHealth(1), SerialLineDisplay::kFailure);
}

TEST(PoleDisplay, NoFileMeansNoDisplay)
{
    QTemporaryDir program;
    // The directory has no LineDisplay.ini, so open fails and the claim after it is refused too.
    SerialLineDisplay d(program.path());
    EXPECT_FALSE(d.driverInstalled());
    EXPECT_FALSE(d.open("LineDisplay"));
    EXPECT_FALSE(d.claim(100));
}

} // namespace pole_display_test
