#pragma once
// What the data folder code needs to know of compound index files, apart
// from building tags (which the index layer's re-index does).
#include "data/Table.h"
#include "data/catalogue/Catalogue.h"

#include <QString>

#include <vector>

namespace brindle::data::indexops {

// The index file of a table file (same base name, extension .cdx in any
// letter case) as it exists on disk; empty when there is none.  With
// folders set, a folder of that name (which is no index file) is found
// instead.
QString findIndexFile(const QString& tableFile, bool folders = false);

// The tags of an index file.
std::vector<schema::TagDef> readTags(const QString& indexFile, const QString& label);

} // namespace brindle::data::indexops
