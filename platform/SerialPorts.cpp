#include "platform/SerialPorts.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSerialPort>

#include <algorithm>

namespace brindle::platform {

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
