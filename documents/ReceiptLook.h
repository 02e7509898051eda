// The receipt's look and layout files in the data folder, read anew for
// every receipt and written by the receipt layout dialogs:
//
//   Receipt80.ini / Receipt60.ini    [COYNAME] size, style; [ADDR] style;
//                                    [MEMO] style; [BARCODES] On
//   Receipt80.txt / Receipt60.txt    user-defined header lines
//   ReceiptNotes.txt / ReceiptNotes60.txt   user-defined notes
//   images/logoss.bmp                the receipt logo, printed when
//                                    images/Imageloc.ini [<company>] Logoss is set
//   IntSettings.ini                  [Country] Country, [TaxLabel] Label
//                                    (read only: nothing in the program writes it)
//
// The text files are Windows-1252, each line ended by CR LF, empty lines
// kept; an absent file means no lines.  Style codes are exactly "B", "BI",
// "BIU", "BU", "I", "IU", "U" (case counts); anything else leaves the
// designed style.
//
// Readers: a missing file or key gives the defaults; a header or notes file
// that exists but cannot be read throws LookFileError, which ends the
// receipt (the entry point reports it to its caller).
//
// Writer: saveReceiptLayout() writes the INI file and the two text files of
// one width as one step: all three are written to temporary files beside
// them first and renamed into place only when all three are complete, so
// another lane printing a receipt meanwhile reads either the old layout or
// the new one, never a mix or half a file.
#pragma once

#include "documents/ReceiptRules.h"
#include "documents/ReceiptVariant.h"
#include "report/ReportModel.h"

#include <QImage>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <stdexcept>

namespace brindle::platform {
class IniFile;
}

namespace brindle::documents {

class LookFileError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct FontStyle {
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool operator==(const FontStyle&) const = default;
};

// The style a code names; empty for an empty or unrecognised code.
std::optional<FontStyle> styleFromCode(const QString& code);
// The code of a style: the letters B, I, U of its parts in that order.
QString styleCode(const FontStyle& style);
// The font with the style a code names; unchanged for any other code.
report::FontSpec withStyleCode(report::FontSpec font, const QString& code);

// The keys of Receipt80.ini / Receipt60.ini.
struct ReceiptLookFile {
    int nameSize = 0;         // [COYNAME] size
    QString nameStyle;        // [COYNAME] style
    QString addressStyle;     // [ADDR] style
    QString memoStyle;        // [MEMO] style
    QString barcodesOn;       // [BARCODES] On

    // Item codes print when On is empty or exactly "yes".
    bool printsItemCodes() const { return barcodesOn.isEmpty() || barcodesOn == u"yes"; }
    bool operator==(const ReceiptLookFile&) const = default;
};

ReceiptLookFile readLookFile(const QString& path);

// Lines of a header or notes file: empty when the file does not exist;
// LookFileError when it exists and cannot be read.
QStringList readTextLines(const QString& path);
// The bytes of a header or notes file holding these lines.  A character
// the code page lacks is written as '?'.
QByteArray textFileBytes(const QStringList& lines);
// The characters of these lines the header and notes files cannot hold,
// each once, in the order they first appear ("ā" of "Tāmaki").
QStringList charactersOutsideCodePage(const QStringList& lines);
// What such a character is saved as: its letter without the macron or
// other mark the code page lacks (ā -> a, Ō -> O), or "?" when there is
// none.
QString nearestCodePageLetter(const QString& character);
// The lines with every such character replaced by its nearest letter.
QStringList withNearestLetters(const QStringList& lines);
// Lines as a memo holds them ("a\nb\n" is two lines) and back.
QStringList memoLines(const QString& memoText);
QString memoText(const QStringList& lines);

TaxSettings readTaxSettings(const QString& dataDir);

// Writes keys of an INI file as one step: write runs over a copy of the file
// beside it (a new file when there is none), which is then renamed over it,
// so a reader on another lane sees all the new keys or none.  False with
// error set, and the file unchanged, when any of it fails.
bool writeIniKeys(const QString& path, const std::function<bool(platform::IniFile&)>& write,
                  QString* error = nullptr);

// The file of that name in the data folder, spelled as on disk.
QString layoutFilePath(const QString& dataDir, const QString& name);

// What a receipt takes from the files for its variant.
struct ReceiptLook {
    ReceiptLookFile file;
    bool logoShown = false;   // logoss.bmp is there: the logo box is kept
    QImage logo;              // null: the box prints blank
    TaxSettings tax;
    QStringList headerLines;  // user-defined header
    QStringList notesLines;   // user-defined notes
};

// Reads the look of a variant for a company.  LookFileError when a header or
// notes file cannot be read; every other problem gives the defaults.
ReceiptLook loadReceiptLook(const QString& dataDir, const ReceiptVariant& variant, int coyCode);

// One save of a layout dialog.  A text file given as nullopt is deleted.
struct ReceiptLayoutSave {
    ReceiptLookFile look;
    std::optional<QStringList> headerLines;
    std::optional<QStringList> notesLines;
};

// The files a width saves to: the INI, header and notes file names.
struct ReceiptLayoutFiles {
    QString ini, header, notes;
};
ReceiptLayoutFiles layoutFiles(ReceiptWidth width);

// Writes one save, all or nothing; false with error set (and the old files
// left as they were) when any of it cannot be written.
bool saveReceiptLayout(const QString& dataDir, ReceiptWidth width, const ReceiptLayoutSave& save,
                       QString* error = nullptr);

}  // namespace brindle::documents
