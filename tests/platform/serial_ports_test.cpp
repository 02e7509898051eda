// The serial port list and the mapping of stored Windows port names.
#include "platform/SerialPorts.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace brindle::platform;

TEST(SerialPorts, ListsTheThreeKindsInNumberOrder)
{
    QTemporaryDir dev;
    for (const char* name : {"ttyUSB1", "ttyS10", "ttyACM0", "ttyS2", "ttyUSB0", "tty0", "ttySX", "console"}) {
        QFile f(dev.filePath(QLatin1String(name)));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    const QStringList expected = {dev.filePath("ttyS2"), dev.filePath("ttyS10"), dev.filePath("ttyUSB0"),
                                  dev.filePath("ttyUSB1"), dev.filePath("ttyACM0")};
    EXPECT_EQ(serialPorts(dev.path()), expected);
}

TEST(SerialPorts, NoPortsGivesAnEmptyList)
{
    QTemporaryDir dev;
    EXPECT_TRUE(serialPorts(dev.path()).isEmpty());
}

TEST(SerialPorts, StoredWindowsNamesMapToTtyS)
{
    EXPECT_EQ(serialDeviceFor("COM1"), "/dev/ttyS0");
    EXPECT_EQ(serialDeviceFor("com12"), "/dev/ttyS11");
    EXPECT_EQ(serialDeviceFor("\\\\.\\COM3"), "/dev/ttyS2");
    EXPECT_EQ(serialDeviceFor("/dev/ttyUSB0"), "/dev/ttyUSB0");
    EXPECT_EQ(serialDeviceFor("COM0"), "COM0");
    EXPECT_EQ(serialDeviceFor("COM1x"), "COM1x");
}
