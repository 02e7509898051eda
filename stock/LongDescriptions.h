#pragma once
// An item's long description for its shelf labels: up to ten lines kept in
// LongDesc.ini in the data folder, one section per stock code (not joined
// with the company, so the same code in two companies shares a section).
//
//   QStringList lines = longDescription(dataFolder, item.matCode, 5);      // the labels: up to 5 lines
//   LongDescEntry e = readLongDescEntry(dataFolder, 1, "ABCD");            // the screen on opening
//   saveLongDescription(dataFolder, e, {"Line one", "", "Line three"});    // "Accept"
//
// A section holds "Coy" (the company of the first save), "StockCode" (the
// code; it names the section the other keys are read from), "iLine" (the
// number of lines the box held at the last save) and "Desc1" ... "Desc10",
// "Desc1" always written, the others only for lines that are not empty.
// An older entry has iLine 0 or none and a single line under "Desc".
// A missing file, section or key reads as empty.
//
// Two lanes may save at once: every change is one step under the file's
// lock file (platform::IniFile::update), the file read, changed and
// replaced by rename, so neither loses the other's section.  The text is
// Windows-1252 with CRLF line ends.  The saves return false, leaving the
// file as it was, when it cannot be written.
#include <QString>
#include <QStringList>

namespace brindle::stock {

inline const QString kLongDescFile = QStringLiteral("LongDesc.ini");
inline constexpr int kLongDescLines = 10;

// The labels' reader: the section's lines "Desc1" ... up to maxLines, or
// the older "Desc" as the first line; always maxLines entries.
QStringList longDescription(const QString& dataFolder, const QString& matCode, int maxLines);

// What the screen opens on.
struct LongDescEntry {
    int coy = 0;           // "Coy", or the given company
    QString stockCode;     // "StockCode", or the given code: the section
    QStringList lines;     // the lines that are not empty, in order
};
LongDescEntry readLongDescEntry(const QString& dataFolder, int coyCode, const QString& matCode);

// The lines of the box's text as the box counts them (a last line break
// starts no line).
QStringList longDescBoxLines(const QString& text);

// "Accept": the first ten of the box's lines are stored; "iLine" is the
// number of lines the box held.  Numbered lines of an earlier save that
// this one leaves empty, and the older "Desc", are removed.  A box with no
// text on any line removes the description (every "Desc" key and "iLine").
bool saveLongDescription(const QString& dataFolder, const LongDescEntry& entry, const QStringList& boxLines);
// "Clear": removes the older "Desc" of the section.
bool removeOlderLongDesc(const QString& dataFolder, const QString& section);

}  // namespace brindle::stock
