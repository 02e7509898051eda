#pragma once
// Files written, read and removed as entries of folders that other
// programs, accounts or lanes may also write (the data folder, a card
// terminal's exchange folder, a backup disk), where a link or a named pipe
// may stand in place of a file by mistake or by design.
//
//   platform::EntryWriter out(QDir(dataFolder).filePath("Publishers.txt"));
//   if (!out.open() || !out.write(bytes) || !out.commit()) ... out.errorString()
//   platform::writeEntry(path, bytes, &error);               // the same at once
//   if (auto text = platform::readPlainFile(path, 1 << 20)) ...
//   platform::removeEntry(backupFolder + "/Brindle-2000-01-01", &error);
//
// Writing: the new content goes to a temporary file of the same folder,
// created exclusively (O_CREAT|O_EXCL|O_NOFOLLOW) under a name with a random
// part nobody can guess in advance, synced, and renamed over the name.  A
// rename replaces whatever entry has the name, a link included, and never
// writes through it to the file it points at; a stop leaves the old file or
// the new one whole, plus at worst a stray temporary.  The new file keeps the
// permission bits of the plain file it replaces (a new one gets 0666 less
// the umask).
//
// Reading: readPlainFile opens without waiting (O_NONBLOCK) and reads only a
// plain file; a named pipe, a device or a folder reads as nothing at once.
// A link to a plain file is read like the file.
//
// Removing: removeEntry removes a link as a link and a folder with all it
// holds, never following a link inside it, so nothing outside the entry is
// touched.
#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <optional>

namespace brindle::platform {

class EntryWriter {
public:
    explicit EntryWriter(QString path);
    // Removes the temporary file unless committed.
    ~EntryWriter();
    EntryWriter(const EntryWriter&) = delete;
    EntryWriter& operator=(const EntryWriter&) = delete;

    // Creates the temporary file; false with errorString() ("Cannot write
    // <path>: <reason>") when it cannot.
    bool open();
    // Appends bytes (unbuffered: a short write shows here); false on failure.
    bool write(QByteArrayView bytes);
    // Syncs the temporary file and renames it over the name; false, with the
    // temporary removed and the old entry as it was, on failure.
    bool commit();
    // Syncs and closes the temporary file and hands it to the caller, who
    // renames it (several files replaced as a set) or removes it; its path,
    // empty on failure.
    QString release();
    // Removes the temporary file; the entry stays as it was.
    void cancel();

    const QString& path() const { return path_; }
    const QString& errorString() const { return error_; }

private:
    // Sets errorString() from errno ("Cannot <verb> <path>: <reason>"),
    // removes the temporary file and returns false.
    bool fail(const char* verb);
    bool notOpen();
    bool finish();

    QString path_;
    QString temp_;
    QString error_;
    int fd_ = -1;
};

// Replaces the file at path with bytes as EntryWriter does; false with
// *error (when given) as errorString() says it.
bool writeEntry(const QString& path, QByteArrayView bytes, QString* error = nullptr);

// A new temporary file beside path holding bytes, synced, for a caller that
// renames several files into place as a set; empty with *error on failure.
QString writeTempBeside(const QString& path, QByteArrayView bytes, QString* error = nullptr);

// The content of the plain file at path (at most maxBytes of it); nullopt
// when it is missing, cannot be read or is not a plain file, with *why (when
// given) saying which.  Never waits on a pipe or a device.
std::optional<QByteArray> readPlainFile(const QString& path, qint64 maxBytes, QString* why = nullptr);

// Removes the entry at path: a link or a file is unlinked, a folder emptied
// without following any link in it and removed.  True when nothing is left
// at path (also when nothing was there); false with *error on failure.
bool removeEntry(const QString& path, QString* error = nullptr);

} // namespace brindle::platform
