#include "data/catalogue/IndexOps.h"

#include "data/cdx/CdxFile.h"

#include <QDir>
#include <QFileInfo>

namespace brindle::data::indexops {

QString findIndexFile(const QString& tableFile, bool folders)
{
    const QFileInfo info(tableFile);
    const QString wanted = info.completeBaseName() + ".cdx";
    for (const QString& f : info.dir().entryList(folders ? QDir::Dirs | QDir::NoDotAndDotDot : QDir::Files))
        if (f.compare(wanted, Qt::CaseInsensitive) == 0)
            return info.dir().filePath(f);
    return {};
}

std::vector<schema::TagDef> readTags(const QString& indexFile, const QString& label)
{
    cdx::CdxFile file(indexFile.toStdString(), label.toStdString(), {}, false);
    cdx::CdxFile::ReadLock lock(file);
    std::vector<schema::TagDef> out;
    for (const auto& t : file.tags())
        out.push_back({t.name, t.keyExpr, t.descending, t.unique()});
    return out;
}

} // namespace brindle::data::indexops
