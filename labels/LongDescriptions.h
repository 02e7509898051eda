#pragma once
// The long descriptions printed on the quantity and weight labels, kept in
// LongDesc.ini in the data folder: one section per stock code.
//
//   QStringList lines = longDescription(dataFolder, item.matCode, 5);   // up to 5 lines
//
// A section may send the reader on to another one through its key
// StockCode; the section it names (or the item's own, without the key)
// holds iLine, the number of lines, and Desc1 ... Desc5, one text each.
// An older entry has iLine 0 or none and a single text under Desc, which
// prints as the first line.  A missing file, section or key gives empty
// lines; the result always has maxLines entries.
#include <QString>
#include <QStringList>

namespace brindle::labels {

inline const QString kLongDescFile = QStringLiteral("LongDesc.ini");

QStringList longDescription(const QString& dataFolder, const QString& matCode, int maxLines);

}  // namespace brindle::labels
