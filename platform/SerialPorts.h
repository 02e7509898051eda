#pragma once
// The serial ports of the computer, and the one rule that turns a Windows
// port name stored in the settings into a Linux device.
//
// Listing: the devices ttyS*, ttyUSB* and ttyACM* of /dev, as full paths,
// built-in ports (ttyS) first, then USB adapters (ttyUSB), then modems and
// USB terminals (ttyACM), each group in number order.
//
// Mapping: "COMn" or "\\.\COMn" (letter case ignored) names /dev/ttyS(n-1),
// so COM1 is /dev/ttyS0; any other text (a device path chosen on Linux) is
// used as it stands.
#include <QString>
#include <QStringList>

namespace brindle::platform {

QStringList serialPorts(const QString& devFolder = QStringLiteral("/dev"));

QString serialDeviceFor(const QString& stored);

} // namespace brindle::platform
