#pragma once
// The files of a fuzz corpus or crash folder, in name order, for the test
// build's replay of the targets.
#include <QDir>
#include <QFile>
#include <QString>

#include <vector>

namespace brindle::fuzz {

struct Input {
    QString path;
    QByteArray bytes;
};

inline std::vector<Input> inputs(const QString& folder)
{
    std::vector<Input> out;
    for (const QFileInfo& f : QDir(folder).entryInfoList(QDir::Files, QDir::Name)) {
        QFile file(f.filePath());
        if (file.open(QIODevice::ReadOnly))
            out.push_back({f.filePath(), file.readAll()});
    }
    return out;
}

} // namespace brindle::fuzz
