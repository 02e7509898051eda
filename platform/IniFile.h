#pragma once
// An INI profile file with the semantics of the Windows profile functions,
// which the program's INI files were always written and read through:
//
// - section and key names match without regard to letter case and to blanks
//   around them; the first matching section and, in it, the first matching
//   key count;
// - a missing file, section or key gives the caller's default; so does an
//   integer value that is not a whole number (blanks around it allowed, an
//   optional sign, or hexadecimal written as $1F or 0x1F);
// - values are read without surrounding blanks, and a value enclosed in a
//   matching pair of double or single quotes is read without them;
// - every write goes to the file at once (through a temporary file renamed
//   over it, so a crash never leaves half a file, and a link in the file's
//   place is replaced, never written through: FolderEntry.h) and changes only the line
//   of that key: every other section, key, comment and blank line is kept
//   byte for byte; a missing key is added after the last line of its
//   section, a missing section at the end of the file, a missing file is
//   created;
// - the text is Windows-1252; added lines end in CRLF, a replaced line keeps
//   its own line break; lines read may end in CRLF, LF or CR.
//
// A line break inside a written value would split it into two lines and
// inject a key; such characters are written as blanks instead.
//
// Booleans are integers: written as 1 or 0, read as "not zero".
#include <QString>

#include <functional>
#include <memory>

namespace brindle::platform {

class IniFile {
public:
    explicit IniFile(QString path);

    const QString& path() const { return path_; }

    QString readString(const QString& section, const QString& key, const QString& defaultValue = {}) const;
    int readInteger(const QString& section, const QString& key, int defaultValue) const;
    bool readBool(const QString& section, const QString& key, bool defaultValue) const;

    // Each returns false when the file could not be written.
    bool writeString(const QString& section, const QString& key, const QString& value);
    bool writeInteger(const QString& section, const QString& key, int value);
    bool writeBool(const QString& section, const QString& key, bool value);

    // Several changes as one write that no other lane's update can split:
    // under an exclusive lock on the file's lock file (its path + ".lock"),
    // the file is read once, change reads and changes that copy through the
    // Edit, and the result replaces the file by rename.  A file other
    // programs write without the lock may still be written over.  False,
    // leaving the file as it was, when the lock file cannot be opened or
    // the file cannot be written.
    class Edit;
    bool update(const std::function<void(Edit&)>& change);

    // Parses an integer the way readInteger does; false when it is not one.
    static bool parseInteger(const QString& text, int* value);

private:
    QString path_;
};

// The copy of the file an update works on; reads and writes as IniFile's.
class IniFile::Edit {
public:
    ~Edit();
    QString readString(const QString& section, const QString& key, const QString& defaultValue = {}) const;
    int readInteger(const QString& section, const QString& key, int defaultValue) const;
    void writeString(const QString& section, const QString& key, const QString& value);
    void writeInteger(const QString& section, const QString& key, int value);
    // Removes the key's line from the section, if there is one.
    void removeKey(const QString& section, const QString& key);

private:
    friend class IniFile;
    struct Lines;
    explicit Edit(std::unique_ptr<Lines> lines);
    std::unique_ptr<Lines> lines_;
};

} // namespace brindle::platform
