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
//
// Opening: openSerialPort opens a device read and write with its line
// settings (baud rate, data bits, parity, stop bits, no flow control), the
// way the scales and the pole display talk to their devices.
#include <QString>
#include <QStringList>

class QSerialPort;

namespace brindle::platform {

// The line settings of a serial device.  baud 0 keeps the rate the device
// already has.
struct SerialFraming {
    int baud = 9600;
    int dataBits = 8;
    char parity = 'N';   // 'N' none, 'E' even, 'O' odd
    int stopBits = 1;
};

QStringList serialPorts(const QString& devFolder = QStringLiteral("/dev"));

QString serialDeviceFor(const QString& stored);

// Opens port on the device named by stored (serialDeviceFor) with the
// framing.  False when the device cannot be opened or refuses a setting;
// the port is then closed and its errorString() says why.  A
// pseudo-terminal (/dev/pts/N, a virtual serial port) is kept by the kernel
// at 8 data bits without parity whatever is asked; that is no failure.
bool openSerialPort(QSerialPort& port, const QString& stored, const SerialFraming& framing);
// True for the errors of an open port after which it carries no more bytes
// (a device unplugged, a read or write refused); a refused setting or a
// time-out is not one.  error is a QSerialPort::SerialPortError.
bool serialPortFailed(int error);

} // namespace brindle::platform
