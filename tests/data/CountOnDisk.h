#pragma once
// The record count a table file's header holds on the disk, read from the
// file itself (not through a table), for tests of when a count reaches it.
#include <QByteArray>
#include <QFile>
#include <QString>

#include <cstdint>

namespace brindle::testing {

inline uint32_t countOnDisk(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return ~0u;
    const QByteArray head = f.read(8);
    return uint8_t(head[4]) | uint32_t(uint8_t(head[5])) << 8 | uint32_t(uint8_t(head[6])) << 16
        | uint32_t(uint8_t(head[7])) << 24;
}

} // namespace brindle::testing
