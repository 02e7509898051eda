#pragma once
// A file's bytes whole, read and written back, for tests that make a file
// as a power cut or a torn sync would leave it.
#include <QByteArray>
#include <QFile>
#include <QString>
#include <gtest/gtest.h>

namespace brindle::testing {

// The file's bytes; empty when it cannot be read.
inline QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Replaces the file's bytes (a failed test when it cannot).
inline void writeAll(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(f.write(bytes), bytes.size());
}

} // namespace brindle::testing
