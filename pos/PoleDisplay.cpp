/*
 * Turns the counter's display calls into command bytes and writes them to a serial port whose name
 * and speed are read once, at construction. State moves in steps: a port name lets open set a
 * flag, the flag lets claim create the port object, and release destroys that object. The command
 * builders need no port, while send is the one place that writes and drops its bytes when nothing
 * is claimed or a failure was noted.
 */
#include "pos/PoleDisplay.h"

#include "platform/IniFile.h"
#include "platform/Paths.h"
#include "platform/SerialPorts.h"

#include <QFileInfo>
#include <QSerialPort>

#include <algorithm>

namespace brindle::pos {

namespace {

const QString kDisplaySection = QStringLiteral("LineDisplay");

} // namespace

SerialLineDisplay::SerialLineDisplay(const QString& programFolder)
{
    const QString file = platform::Paths::findFile(programFolder, kLineDisplayFile);
    if (!QFileInfo(file).isFile())
        return;
    const platform::IniFile ini(file);
    port_ = ini.readString(kDisplaySection, QStringLiteral("Port"));
    baud_ = ini.readInteger(kDisplaySection, QStringLiteral("Baud"), 9600);
    // At least one column, because textCommand clamps to columns_ - 1 and std::clamp is undefined
    // when its upper bound is below its lower.
    columns_ = std::max(1, ini.readInteger(kDisplaySection, QStringLiteral("Columns"), 20));
}

SerialLineDisplay::~SerialLineDisplay() = default;

bool SerialLineDisplay::driverInstalled() const
{
    return !port_.isEmpty();
}

bool SerialLineDisplay::open(const QString& deviceName)
{
    // The one device a lane has is the one its file names.
    opened_ = driverInstalled() && deviceName == QLatin1String("LineDisplay");
    return opened_;
}

bool SerialLineDisplay::claim(int)
{
    if (!opened_)
        return false;
    // A repeated claim keeps the open port and any failure noted on it; failed_ is cleared only
    // when a new port object is made.
    if (serial_ && serial_->isOpen())
        return true;
    serial_ = std::make_unique<QSerialPort>();
    failed_ = false;
    if (!platform::openSerialPort(*serial_, port_, {baud_, 8, 'N', 1})) {
        serial_.reset();
        return false;
    }
    QObject::connect(serial_.get(), &QSerialPort::errorOccurred, [this](QSerialPort::SerialPortError e) {
        if (platform::serialPortFailed(e))
            failed_ = true;
    });
    return true;
}

void SerialLineDisplay::setEnabled(bool enabled)
{
    if (enabled)
        send(initialiseCommand());
}

int SerialLineDisplay::checkHealth(int)
{
    // release leaves opened_ set, so a released display answers kNoHardware, not kClosed, and can
    // be claimed again without another open.
    if (!opened_)
        return kClosed;
    if (!serial_ || !serial_->isOpen())
        return kNoHardware;
    return failed_ ? kFailure : kSuccess;
}

void SerialLineDisplay::clearText()
{
    send(clearCommand());
}

void SerialLineDisplay::displayTextAt(int row, int column, const QString& text, int)
{
    send(textCommand(row, column, text));
}

void SerialLineDisplay::release()
{
    if (serial_) {
        serial_->flush();
        serial_->close();
    }
    serial_.reset();
}

QByteArray SerialLineDisplay::initialiseCommand()
{
    return QByteArrayLiteral("\x1b\x40");
}

QByteArray SerialLineDisplay::clearCommand()
{
    return QByteArrayLiteral("\x0c");
}

QByteArray SerialLineDisplay::textCommand(int row, int column, const QString& text) const
{
    // Positions come in counted from 0 and go out counted from 1. With 20 columns, "Hello" at
    // column 18 is cut to "He" and sent with column byte 19; row 5 is clamped to 1 and sent as 2.
    const int col = std::clamp(column, 0, columns_ - 1);
    QByteArray bytes("\x1f\x24");
    bytes += char(col + 1);
    bytes += char(std::clamp(row, 0, 1) + 1);
    for (const QChar c : text.left(columns_ - col)) {
        const ushort u = c.unicode();
        // Control codes become "?", so no character of the text can start a display command.
        bytes += (u >= 0x20 && u < 0x7f) || (u >= 0xa0 && u <= 0xff) ? char(u) : '?';
    }
    return bytes;
}

void SerialLineDisplay::send(const QByteArray& bytes)
{
    if (!serial_ || !serial_->isOpen() || failed_)
        return;
    if (serial_->write(bytes) != bytes.size())
        failed_ = true;
    serial_->flush();
}

} // namespace brindle::pos
