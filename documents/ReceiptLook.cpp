/*
 * Reads the receipt's INI, text and logo files into a ReceiptLook, and writes the INI and text
 * files back through temporary files. loadReceiptLook gathers the parts for one receipt; its text
 * lines pass through readTextLines, the code page decoder and memoLines. On the way out
 * textFileBytes encodes the lines, and writeIniCopy changes a copy of the INI file, so the old one
 * stays in place until a rename. writeIniKeys replaces a single file this way, while
 * saveReceiptLayout handles three and undoes the finished ones when a later one fails.
 */
#include "documents/ReceiptLook.h"

#include "platform/CodePage.h"
#include "platform/FolderEntry.h"
#include "platform/IniFile.h"
#include "platform/Paths.h"
#include "shell/ImageLocations.h"

#include <QFile>
#include <QFileInfo>

#include <cstdio>
#include <unistd.h>

namespace brindle::documents {

namespace {

const QString kCoyName = QStringLiteral("COYNAME");
const QString kAddr = QStringLiteral("ADDR");
const QString kMemo = QStringLiteral("MEMO");
const QString kBarcodes = QStringLiteral("BARCODES");
const QString kSize = QStringLiteral("size");
const QString kStyle = QStringLiteral("style");
const QString kOn = QStringLiteral("On");

QString tempSibling(const QString& path, const char* suffix)
{
    // The process id keeps two running programs from using the same name: process 4321 gets
    // "Receipt80.ini.old4321".
    return path + QString::fromLatin1(suffix) + QString::number(::getpid());
}

// A copy of the INI file at oldPath (or a new file) in a new temporary file
// beside it, with write run over it: the temporary's path, or empty with
// error set and the copy removed when any of it fails.
QString writeIniCopy(const QString& oldPath, const std::function<bool(platform::IniFile&)>& write, QString* error)
{
    // Stays empty when there is no file yet, so the keys are then written into an empty copy.
    QByteArray old;
    if (QFileInfo::exists(oldPath)) {
        QFile in(oldPath);
        if (!in.open(QIODevice::ReadOnly)) {
            if (error)
                *error = QStringLiteral("Cannot read %1: %2").arg(oldPath, in.errorString());
            return {};
        }
        old = in.readAll();
    }
    const QString tempPath = platform::writeTempBeside(oldPath, old, error);
    if (tempPath.isEmpty())
        return {};
    platform::IniFile ini(tempPath);
    if (!write(ini)) {
        if (error)
            *error = QStringLiteral("Cannot write %1.").arg(tempPath);
        QFile::remove(tempPath);
        return {};
    }
    return tempPath;
}

// The INI file's new text: the old file with the five keys written over it,
// in a temporary file beside it (its path; empty on failure).
QString writeLookFileTo(const QString& oldPath, const ReceiptLookFile& look, QString* error)
{
    // The first key that fails ends the chain, and writeIniCopy then discards the whole copy.
    // Starting from the old bytes carries over what else the file holds.
    return writeIniCopy(oldPath, [&look](platform::IniFile& ini) {
        return ini.writeInteger(kCoyName, kSize, look.nameSize) && ini.writeString(kCoyName, kStyle, look.nameStyle) &&
               ini.writeString(kAddr, kStyle, look.addressStyle) && ini.writeString(kMemo, kStyle, look.memoStyle) &&
               ini.writeString(kBarcodes, kOn, look.barcodesOn);
    }, error);
}

}  // namespace

std::optional<FontStyle> styleFromCode(const QString& code)
{
    static const char* const codes[] = {"B", "BI", "BIU", "BU", "I", "IU", "U"};
    // The whole code must match, so "IB" and "b" give nullopt although their letters are known.
    for (const char* c : codes) {
        if (code == QLatin1String(c)) {
            const QByteArray letters(c);
            return FontStyle{letters.contains('B'), letters.contains('I'), letters.contains('U')};
        }
    }
    return std::nullopt;
}

QString styleCode(const FontStyle& style)
{
    // The fixed order yields just the codes styleFromCode accepts, except for a plain style: that
    // gives an empty code, which reads back as no style at all.
    QString code;
    if (style.bold)
        code += u'B';
    if (style.italic)
        code += u'I';
    if (style.underline)
        code += u'U';
    return code;
}

bool writeIniKeys(const QString& path, const std::function<bool(platform::IniFile&)>& write, QString* error)
{
    const QString temp = writeIniCopy(path, write, error);
    if (temp.isEmpty())
        return false;
    // The temporary file lies in the same folder, so the rename stays within one file system and
    // swaps the file in a single step.
    if (std::rename(QFile::encodeName(temp).constData(), QFile::encodeName(path).constData()) != 0) {
        if (error)
            *error = QStringLiteral("Cannot replace %1.").arg(path);
        QFile::remove(temp);
        return false;
    }
    return true;
}

report::FontSpec withStyleCode(report::FontSpec font, const QString& code)
{
    // A known code sets all three flags: "I" on a bold font makes it italic and no longer bold.
    if (const auto style = styleFromCode(code)) {
        font.bold = style->bold;
        font.italic = style->italic;
        font.underline = style->underline;
    }
    return font;
}

ReceiptLookFile readLookFile(const QString& path)
{
    const platform::IniFile ini(path);
    ReceiptLookFile look;
    // 0 stands for no stored size, the same value the dialog rules give when no list entry is
    // chosen.
    look.nameSize = ini.readInteger(kCoyName, kSize, 0);
    look.nameStyle = ini.readString(kCoyName, kStyle);
    look.addressStyle = ini.readString(kAddr, kStyle);
    look.memoStyle = ini.readString(kMemo, kStyle);
    look.barcodesOn = ini.readString(kBarcodes, kOn);
    return look;
}

QStringList readTextLines(const QString& path)
{
    if (!QFileInfo::exists(path))
        return {};
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw LookFileError(QStringLiteral("Cannot read %1: %2").arg(path, file.errorString()).toStdString());
    const QByteArray bytes = file.readAll();
    // readAll returns whatever it got before an error, so without this check a partly read file
    // would pass for a shorter text.
    if (file.error() != QFileDevice::NoError)
        throw LookFileError(QStringLiteral("Cannot read %1: %2").arg(path, file.errorString()).toStdString());
    return memoLines(platform::cp1252::decode(bytes));
}

QByteArray textFileBytes(const QStringList& lines)
{
    QByteArray out;
    // The last line gets its CR LF too, and memoLines drops that one again on reading. One empty
    // line therefore becomes a bare CR LF and comes back as one empty line, while no lines give an
    // empty file.
    for (const QString& line : lines)
        out += platform::cp1252::encode(line) + "\r\n";
    return out;
}

QStringList charactersOutsideCodePage(const QStringList& lines)
{
    QStringList lacking;
    // Going by UCS-4 values keeps a character stored as a surrogate pair in one piece, so it is
    // reported once and not as two halves.
    for (const QString& line : lines)
        for (const char32_t c : line.toUcs4())
            if (platform::cp1252::fromUnicode(c) < 0) {
                const QString character = QString::fromUcs4(&c, 1);
                if (!lacking.contains(character))
                    lacking << character;
            }
    return lacking;
}

QString nearestCodePageLetter(const QString& character)
{
    // The canonical decomposition puts the base letter first: "ā" is "a"
    // and a combining macron.
    const QList<uint> parts = character.normalized(QString::NormalizationForm_D).toUcs4();
    // A single part means there is no mark to strip: "ł" does not decompose and becomes "?". The
    // cast below loses nothing, as every Windows-1252 character fits in 16 bits.
    if (parts.size() > 1 && platform::cp1252::fromUnicode(parts.front()) >= 0)
        return QString(QChar(char16_t(parts.front())));
    return QStringLiteral("?");
}

QStringList withNearestLetters(const QStringList& lines)
{
    QStringList out;
    for (const QString& line : lines) {
        QString kept;
        for (const char32_t c : line.toUcs4()) {
            const QString character = QString::fromUcs4(&c, 1);
            // Only characters the code page lacks are changed, so "é" keeps its accent while "ā"
            // becomes "a".
            kept += platform::cp1252::fromUnicode(c) < 0 ? nearestCodePageLetter(character) : character;
        }
        out << kept;
    }
    return out;
}

QStringList memoLines(const QString& memoText)
{
    QString text = memoText;
    // CR LF must be replaced before the lone CR, or each pair would count as two line breaks.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(u'\r', u'\n');
    if (text.isEmpty())
        return {};
    // Just one break is dropped, so "a\n\n" gives "a" and an empty line.
    if (text.endsWith(u'\n'))
        text.chop(1);  // a final line break ends the last line; it starts none
    return text.split(u'\n');
}

QString memoText(const QStringList& lines)
{
    return lines.join(u'\n');
}

QString layoutFilePath(const QString& dataDir, const QString& name)
{
    return platform::Paths::findFile(dataDir, name);
}

TaxSettings readTaxSettings(const QString& dataDir)
{
    TaxSettings tax;
    const QString path = layoutFilePath(dataDir, QStringLiteral("IntSettings.ini"));
    if (!QFileInfo::exists(path))
        return tax;
    const platform::IniFile ini(path);
    // The default country is passed as the fallback, so a file without that key leaves it
    // unchanged.
    tax.country = ini.readString(QStringLiteral("Country"), QStringLiteral("Country"), tax.country);
    tax.label = ini.readString(QStringLiteral("TaxLabel"), QStringLiteral("Label"));
    return tax;
}

ReceiptLook loadReceiptLook(const QString& dataDir, const ReceiptVariant& variant, int coyCode)
{
    ReceiptLook look;
    look.file = readLookFile(layoutFilePath(dataDir, variant.lookFile));
    const shell::ImageLocations images(dataDir);
    const QString logoFile = images.receiptLogoFile();
    // Some variants show the logo only when a name style is stored, even if the picture file is
    // there.
    const bool logoAllowed = !variant.logoNeedsNameStyle || !look.file.nameStyle.isEmpty();
    if (logoAllowed && QFileInfo(logoFile).isFile()) {
        look.logoShown = true;
        // With the picture present but no logo set for this company, logoShown stays true and the
        // image null, which keeps the box but prints it blank.
        if (!images.receiptLogo(QString::number(coyCode)).isEmpty()) {
            look.logo = QImage(logoFile);
            look.logoShown = !look.logo.isNull();  // a picture that cannot be read is hidden
        }
    }
    look.tax = readTaxSettings(dataDir);
    // Other variants never open these two files, so an unreadable one cannot stop their receipts.
    if (variant.userDefined()) {
        look.headerLines = readTextLines(layoutFilePath(dataDir, variant.headerFile));
        look.notesLines = readTextLines(layoutFilePath(dataDir, variant.notesFile));
    }
    return look;
}

ReceiptLayoutFiles layoutFiles(ReceiptWidth width)
{
    // saveReceiptLayout writes to these names while loadReceiptLook reads those of the variant, so
    // the two must agree.
    if (width == ReceiptWidth::Mm80)
        return {QStringLiteral("Receipt80.ini"), QStringLiteral("Receipt80.txt"), QStringLiteral("ReceiptNotes.txt")};
    return {QStringLiteral("Receipt60.ini"), QStringLiteral("Receipt60.txt"), QStringLiteral("ReceiptNotes60.txt")};
}

bool saveReceiptLayout(const QString& dataDir, ReceiptWidth width, const ReceiptLayoutSave& save, QString* error)
{
    const ReceiptLayoutFiles names = layoutFiles(width);
    struct Step {
        QString target;
        QString temp;    // empty: the target is deleted
        QString backup;  // the old file while the step may be undone
        bool existed = false;
        bool done = false;
    };
    std::vector<Step> steps(3);
    steps[0].target = layoutFilePath(dataDir, names.ini);
    steps[1].target = layoutFilePath(dataDir, names.header);
    steps[2].target = layoutFilePath(dataDir, names.notes);
    const auto dropTemps = [&] {
        for (Step& s : steps)
            if (!s.temp.isEmpty())
                QFile::remove(s.temp);
    };

    // 1. every new file written in full beside its target
    steps[0].temp = writeLookFileTo(steps[0].target, save.look, error);
    if (steps[0].temp.isEmpty())
        return false;
    const std::optional<QStringList>* texts[] = {&save.headerLines, &save.notesLines};
    for (int i = 1; i < 3; ++i) {
        // The step keeps an empty temp, which phase 3 takes as an order to delete the target.
        if (!*texts[i - 1])
            continue;
        steps[i].temp = platform::writeTempBeside(steps[i].target, textFileBytes(**texts[i - 1]), error);
        if (steps[i].temp.isEmpty()) {
            dropTemps();
            return false;
        }
    }

    // 2. the old files kept aside (hard links) so the step can be undone
    for (Step& s : steps) {
        // Recorded before anything is replaced, since the undo needs it to choose between
        // restoring the old file and removing the new one.
        s.existed = QFileInfo(s.target).isFile();
        if (!s.existed)
            continue;
        s.backup = tempSibling(s.target, ".old");
        // link fails when the name is taken, so a leftover backup has to go first.
        QFile::remove(s.backup);
        // The link gives the old file a second name while the target stays readable under its own;
        // the later rename or unlink affects only the target's name.
        if (::link(QFile::encodeName(s.target).constData(), QFile::encodeName(s.backup).constData()) != 0) {
            if (error)
                *error = QStringLiteral("Cannot keep a copy of %1.").arg(s.target);
            for (Step& k : steps)
                if (!k.backup.isEmpty())
                    QFile::remove(k.backup);
            dropTemps();
            return false;
        }
    }

    // 3. the new files renamed into place (or the emptied ones removed)
    bool ok = true;
    for (Step& s : steps) {
        const QByteArray target = QFile::encodeName(s.target);
        if (!s.temp.isEmpty())
            ok = std::rename(QFile::encodeName(s.temp).constData(), target.constData()) == 0;
        else
            ok = !s.existed || ::unlink(target.constData()) == 0;
        // Stopping at the first failure leaves the later targets untouched, so the undo has only
        // the steps marked done to reverse.
        if (!ok) {
            if (error)
                *error = QStringLiteral("Cannot replace %1.").arg(s.target);
            break;
        }
        s.done = true;
    }
    if (!ok) {
        // If the notes file fails, for example, the INI and header files are put back here.
        // Renaming the backup over the target also brings back a file that was deleted.
        for (Step& s : steps) {
            if (!s.done)
                continue;
            const QByteArray target = QFile::encodeName(s.target);
            if (s.existed)
                std::rename(QFile::encodeName(s.backup).constData(), target.constData());
            else
                ::unlink(target.constData());
        }
        // Files already renamed no longer exist under their temporary names, so this removes just
        // the unused ones.
        dropTemps();
    }
    // Runs after success and failure alike; a backup renamed back by the undo is already gone from
    // this name.
    for (Step& s : steps)
        if (!s.backup.isEmpty())
            QFile::remove(s.backup);
    return ok;
}

}  // namespace brindle::documents
