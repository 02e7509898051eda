#pragma once
// Journals as the builds before wrote them, and journals damaged on the
// disk, made from a journal this build wrote: the frame is a mark of eight
// bytes, the payload and its SHA-1 of twenty.
#include <QByteArray>
#include <QFile>
#include <QString>

namespace brindle::testing {

inline QByteArray fileBytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

inline bool putFileBytes(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

// Rewrites the journal at path as the builds before wrote it: the payload
// alone, plain JSON.  False when the file is not framed JSON.
inline bool unframeAsBefore(const QString& path)
{
    const QByteArray bytes = fileBytes(path);
    if (bytes.size() < 8 + 20 + 2 || !bytes.startsWith("BR") || bytes.at(8) != '{')
        return false;
    return putFileBytes(path, bytes.mid(8, bytes.size() - 8 - 20));
}

// Changes the first occurrence of from in the journal at path to to (of
// the same length): a value damaged on the disk.
inline bool damageJournal(const QString& path, const QByteArray& from, const QByteArray& to)
{
    QByteArray bytes = fileBytes(path);
    const qsizetype at = bytes.indexOf(from);
    if (at < 0 || from.size() != to.size())
        return false;
    bytes.replace(at, from.size(), to);
    return putFileBytes(path, bytes);
}

} // namespace brindle::testing
