/*
 * Exchanges text records with the payment client through files in one folder. ExchangeFolder
 * finds, reads, deletes and writes the files and keeps nothing but the mapped path, so each call
 * looks at the disk afresh. The record functions build fixed-position requests for writeRequest(),
 * which adds the line end. readAnswer() turns the bytes from read() into an Answer, or gives
 * nullopt, on which the caller can leave the file and try again.
 */
#include "payment/nzeftpos/NzEftposFiles.h"

#include "payment/AmountText.h"
#include "platform/DurableSteps.h"
#include "platform/FolderEntry.h"
#include "platform/Paths.h"

#include <QFile>
#include <QFileInfo>

namespace brindle::payment::nzeftpos {

namespace {

// clear() touches these names alone; the claim file that NzEftposLinks.cpp keeps in the folder is
// removed there by a separate call.
const char* const kExchangeFiles[] = {"TXN.INP", "TXN.BSY", "TXN.TMP", "TXN.OUT",
                                      "INFO.OUT", "RECEIPT_1.RPT", "RECEIPT_2.RPT"};

QByteArray padLeft(const QByteArray& text, int width, char pad = ' ')
{
    return text.size() >= width ? text : QByteArray(width - text.size(), pad) + text;
}

// Positions count from 1, and a length of -1 takes the rest. Past the end the result is empty or
// shorter, so a caller that needs the characters checks the line's size first.
QString at(const QByteArray& text, int from, int length = -1)
{
    return QString::fromLatin1(text.mid(from - 1, length));
}

} // namespace

ExchangeFolder::ExchangeFolder(const QString& location)
    : path_(location.isEmpty() ? QString() : platform::paths().mapWindowsPath(location))
{
}

bool ExchangeFolder::exists() const
{
    return !path_.isEmpty() && QFileInfo(path_).isDir();
}

QString ExchangeFolder::file(const char* name) const
{
    return platform::Paths::findFile(path_, QString::fromLatin1(name));
}

bool ExchangeFolder::has(const char* name) const
{
    // A folder that is not there holds no file: no need to ask it first.
    return !path_.isEmpty() && QFileInfo(file(name)).isFile();
}

QByteArray ExchangeFolder::read(const char* name) const
{
    // A pipe or a device in the file's place reads as nothing, at once.
    return platform::readPlainFile(file(name), 1 << 20).value_or(QByteArray());
}

// False also when there was no such file, so it does not by itself mean that a deletion failed.
bool ExchangeFolder::remove(const char* name) const
{
    return has(name) && platform::durable::unlink(QFile::encodeName(file(name)).constData()) == 0;
}

void ExchangeFolder::clear() const
{
    if (!exists())
        return;
    for (const char* name : kExchangeFiles)
        remove(name);
}

bool ExchangeFolder::writeRequest(const QByteArray& record) const
{
    if (!exists())
        return false;
    // A link in the request's place is replaced, never written through.
    return platform::writeEntry(file("TXN.INP"), record + "\r\n");
}

// Fields are found by position alone: the 10-character name and 4-digit version put the type at
// 19, purchase at 20-31, cash-out at 32-43 and the reference at 56-71. Reference 1234 becomes 12
// spaces and "1234".
QByteArray transactionRecord(char type, qint64 purchaseCents, qint64 cashOutCents, double reference, bool reversal)
{
    QByteArray r;
    r += 'E';
    r += "001";
    r += "Quorvinta.";
    r += reversal ? "0006" : "0007";
    r += type;
    r += paddedCents(purchaseCents, 12);
    r += paddedCents(cashOutCents, 12);
    r += QByteArray(12, ' ');
    r += padLeft(QByteArray::number(reference, 'g', 15), 16);
    r += '0';
    r += ' ';
    r += QByteArray(32, ' ');
    r += '1';
    r += QByteArray(4, ' ');
    r += QByteArray(64, ' ');
    r += QByteArray(64, ' ');
    r += '1';
    r += '1';
    r += ' ';
    r += '1';
    r += "0000";
    r += "0000";
    r += padLeft("Center", 12);
    r += QByteArray(999, ' ');
    return r;
}

QByteArray logonRecord() { return "L001Sorrel-Pos000600000000Center      "; }
QByteArray journalRecord() { return "X001Sorrel-Pos0006"; }
QByteArray lastTransactionRecord() { return "T001"; }
QByteArray duplicateReceiptRecord() { return "P001"; }

std::optional<Answer> readAnswer(const QByteArray& file)
{
    // Finished: the record is ended by its line break.
    const qsizetype end = file.indexOf('\n');
    if (file.isEmpty() || end < 0)
        return std::nullopt;
    QByteArray line = file.left(end);
    if (line.endsWith('\r'))
        line.chop(1);
    Answer a;
    a.type = line.at(0);
    switch (a.type) {
    case 'e':
        // Seven characters cover the flag (5) and the code (6-7): "e001100" gives success "1" and
        // code "00". The text at 35-64 is not required and is empty in so short a line.
        if (line.size() < 7)
            return std::nullopt;
        a.success = at(line, 5, 1);
        a.code = at(line, 6, 2);
        a.text = at(line, 35, 30);
        break;
    case 't':
        if (line.size() < 5)
            return std::nullopt;
        a.success = at(line, 5, 1);
        if (a.success == QLatin1String("0"))
            a.text = at(line, 8, 30).trimmed();
        break;
    case 'p':
        if (line.size() < 5)
            return std::nullopt;
        a.success = at(line, 5, 1);
        break;
    case 'l':
        // The flag stands last, at position 80, so a shorter line cannot tell whether the logon
        // succeeded.
        if (line.size() < 80)
            return std::nullopt;
        a.code = at(line, 48, 2);
        a.text = at(line, 50, 30);
        a.success = at(line, 80).trimmed();   // the flag, without the line end
        break;
    case 's':
        break;
    default:
        return std::nullopt;
    }
    // Any other flag gives the same nullopt as a half-written file. 'l' is left out of this test:
    // its reader in NzEftposLinks.cpp takes whatever is not "1" as a failed logon.
    if ((a.type == 'e' || a.type == 't' || a.type == 'p') && a.success != QLatin1String("0")
        && a.success != QLatin1String("1"))
        return std::nullopt;
    return a;
}

} // namespace brindle::payment::nzeftpos
