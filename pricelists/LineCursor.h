#pragma once
// A line of a price list cut into fields from left to right, and the file
// of lines it comes from.
//
//   LineCursor c(line);
//   QString code = c.commaField();        // up to the next comma, comma dropped
//   c.dropThrough('"');                   // skip an opening quote
//   QString desc = c.field('"');          // up to the next quote, quote dropped
//   QString price = c.rest();             // the rest of the line
//   QString group = c.fixed(69, 4);       // positions 69-72 of the whole line
//
// The cutting idioms every reader uses, written once:
//   - a comma field (field(',')) is the text up to the next comma, after
//     which the text through that comma is removed; when no comma is left
//     the field is empty and the text stays as it is;
//   - field(c) does the same for any character (a quote, a "$", a "~");
//   - dropThrough(c) removes the text through the next c, nothing when
//     there is none;
//   - maybeQuoted() reads a field that may stand in double quotes: when a
//     double quote stands anywhere in the rest of the line, the text through
//     it is dropped, the field is the text up to the next double quote
//     (dropped with it) and the text through the next comma is dropped;
//     otherwise it is a comma field;
//   - csvField() reads a field of a file this system wrote: a field that
//     starts with a double quote runs to the closing quote, "" inside it
//     standing for one quote (a quote that is not followed by another quote,
//     a comma or the end of the line is taken as it stands, as older files
//     wrote quotes unescaped); any other field runs to the next comma or the
//     end of the line;
//   - fixed(position, width) cuts by character position on the whole line,
//     counted from 1; a line that ends early gives the part it has.
//
// readListFile() reads a whole file as Windows-1252 text; lines end with
// CR LF or LF.  It throws ListFileError with a message naming the file when
// the file cannot be opened or read.
#include <QString>
#include <QStringView>

#include <stdexcept>
#include <vector>

namespace brindle::pricelists {

class LineCursor {
public:
    explicit LineCursor(QString line) : line_(std::move(line)) {}

    const QString& line() const { return line_; }
    // What is left to cut.
    QStringView remaining() const { return QStringView(line_).mid(at_); }
    bool atEnd() const { return at_ >= line_.size(); }
    bool contains(QChar c) const { return remaining().contains(c); }

    QString commaField() { return field(QLatin1Char(',')); }
    QString field(QChar separator);
    // The text up to the next separator (dropped with it), or the rest of
    // the line when there is none.
    QString fieldOrRest(QChar separator);
    QString rest();
    void dropThrough(QChar c);
    QString maybeQuoted();
    QString csvField();

    // Characters position..position+width-1 of the whole line (from 1).
    QString fixed(int position, int width) const;
    // From position to the end of the whole line.
    QString fixedRest(int position) const;
    // The same without a copy, valid while the cursor lives.
    QStringView fixedView(int position, int width) const;
    QStringView fixedRestView(int position) const;
    // Whether the line has a character at position (from 1).
    bool reaches(int position) const { return position >= 1 && position <= line_.size(); }

private:
    QString line_;
    qsizetype at_ = 0;
};

class ListFileError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct ListFile {
    QString path;
    std::vector<QString> lines;   // without their line ends
};

// Whether a line is a list's empty line: nothing but separators (commas,
// semicolons, tabs, blanks and the double quotes of empty quoted fields),
// as a spreadsheet saves an empty row (",,,,").  Every list ends at its
// first empty line.
bool isEmptyListLine(QStringView line);

// The file's lines; a last line without a line end counts, an empty piece
// after the last line end does not.
ListFile readListFile(const QString& path);
// The same from bytes already read (the fuzz target and the tests).
std::vector<QString> splitListLines(QByteArrayView bytes);

} // namespace brindle::pricelists
