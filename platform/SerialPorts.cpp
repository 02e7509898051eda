#include "platform/SerialPorts.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSerialPort>

#include <algorithm>

#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

namespace brindle::platform {

namespace {

// The rate a device's line runs at now; 0 when it cannot be read or is not
// one of the usual rates.
int serialRateNow(const QString& device)
{
    const int fd = ::open(QFile::encodeName(device).constData(), O_RDONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return 0;
    termios t{};
    const bool read = ::tcgetattr(fd, &t) == 0;
    ::close(fd);
    if (!read)
        return 0;
    static const std::pair<speed_t, int> rates[] = {
        {B300, 300},     {B600, 600},     {B1200, 1200},   {B2400, 2400},     {B4800, 4800},
        {B9600, 9600},   {B19200, 19200}, {B38400, 38400}, {B57600, 57600},   {B115200, 115200},
    };
    const speed_t speed = cfgetospeed(&t);
    for (const auto& [code, rate] : rates)
        if (code == speed)
            return rate;
    return 0;
}

} // namespace

QStringList serialPorts(const QString& devFolder)
{
    QStringList ports;
    const QDir dev(devFolder);
    // /dev holds hundreds of entries: read it once for all three groups.
    const QStringList entries = dev.entryList(QDir::System | QDir::Files | QDir::NoDotAndDotDot);
    for (const char* group : {"ttyS", "ttyUSB", "ttyACM"}) {
        const QRegularExpression name(QStringLiteral("^%1[0-9]+$").arg(QLatin1String(group)));
        QStringList found;
        for (const QString& entry : entries)
            if (name.match(entry).hasMatch())
                found << entry;
        const qsizetype prefix = qsizetype(qstrlen(group));
        std::sort(found.begin(), found.end(), [&](const QString& a, const QString& b) {
            return a.mid(prefix).toULongLong() < b.mid(prefix).toULongLong();
        });
        for (const QString& entry : found)
            ports << dev.filePath(entry);
    }
    return ports;
}

QString serialDeviceFor(const QString& stored)
{
    static const QRegularExpression com(QStringLiteral("^(?:\\\\\\\\\\.\\\\)?COM([1-9][0-9]*)$"),
                                        QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = com.match(stored.trimmed());
    if (!m.hasMatch())
        return stored;
    return QStringLiteral("/dev/ttyS%1").arg(m.captured(1).toInt() - 1);
}

bool openSerialPort(QSerialPort& port, const QString& stored, const SerialFraming& framing)
{
    const QString device = serialDeviceFor(stored);
    port.setPortName(device);
    // Opening sets every line setting, the rate too: keep the one the
    // device has when none is asked for.
    if (framing.baud == 0)
        if (const int now = serialRateNow(device))
            port.setBaudRate(now);
    if (!port.open(QIODevice::ReadWrite))
        return false;
    const QSerialPort::Parity parity = framing.parity == 'E'   ? QSerialPort::EvenParity
                                       : framing.parity == 'O' ? QSerialPort::OddParity
                                                               : QSerialPort::NoParity;
    // A pseudo-terminal (a device reached through a virtual serial port)
    // has no wire: the kernel keeps it at 8 bits without parity whatever is
    // asked, and the bytes pass all the same.
    const bool virtualPort = QFileInfo(device).canonicalFilePath().startsWith(QLatin1String("/dev/pts/"));
    const bool framed = (port.setDataBits(QSerialPort::DataBits(framing.dataBits)) && port.setParity(parity))
                        || virtualPort;
    const bool set = (framing.baud == 0 || port.setBaudRate(framing.baud)) && framed
                     && port.setStopBits(framing.stopBits == 2 ? QSerialPort::TwoStop : QSerialPort::OneStop)
                     && port.setFlowControl(QSerialPort::NoFlowControl);
    if (!set) {
        // Keep the reason: closing clears nothing of errorString().
        port.close();
        return false;
    }
    return true;
}

bool serialPortFailed(int error)
{
    switch (QSerialPort::SerialPortError(error)) {
    case QSerialPort::ResourceError:
    case QSerialPort::ReadError:
    case QSerialPort::WriteError:
    case QSerialPort::PermissionError:
    case QSerialPort::DeviceNotFoundError:
        return true;
    default:
        return false;
    }
}

} // namespace brindle::platform
