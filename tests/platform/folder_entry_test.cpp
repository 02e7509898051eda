// Files written, read and removed as entries of a shared folder: a link
// planted in a file's place is replaced, never written through; a pipe is
// never waited on; a removal never follows a link out of the folder.
#include "platform/FolderEntry.h"

#include "data/LaneProcesses.h"
#include "platform/IniFile.h"
#include "support/FileSizeLimit.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <functional>

#include <sys/stat.h>

using namespace brindle;
using brindle::testing::inAnotherLane;

namespace {

void put(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

QByteArray bytesOf(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// A shared folder beside a file outside it that must never change.
struct SharedFolder {
    QTemporaryDir root;
    QString folder = root.filePath("shared");
    QString outside = root.filePath("brindle.ini");
    SharedFolder()
    {
        QDir().mkpath(folder);
        put(outside, "[YWQ]\r\nPath=/data\r\n");
    }
    QString at(const QString& name) const { return folder + "/" + name; }
    QStringList entries() const { return QDir(folder).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot); }
};

} // namespace

// Regression: the writers replaced the file a planted link pointed at (an
// outside brindle.ini) instead of the folder's own entry.
TEST(FolderEntry, AWriteReplacesALinkInItsPlace)
{
    struct Writer {
        const char* name;
        std::function<bool(const QString&)> write;
        QByteArray wrote;
    };
    const Writer writers[] = {
        {"writeEntry", [](const QString& p) { return platform::writeEntry(p, "new\r\n"); }, "new\r\n"},
        {"EntryWriter",
         [](const QString& p) {
             platform::EntryWriter out(p);
             return out.open() && out.write("ne") && out.write("w\r\n") && out.commit();
         },
         "new\r\n"},
        {"IniFile::writeString",
         [](const QString& p) { return platform::IniFile(p).writeString("Logo", "File", "logo.bmp"); },
         // the link's target is read (as the file's old text) but never written
         "[YWQ]\r\nPath=/data\r\n[Logo]\r\nFile=logo.bmp\r\n"},
        {"IniFile::update",
         [](const QString& p) {
             return platform::IniFile(p).update([](platform::IniFile::Edit& e) { e.writeString("A", "B", "C"); });
         },
         "[YWQ]\r\nPath=/data\r\n[A]\r\nB=C\r\n"},
    };
    for (const Writer& w : writers) {
        SCOPED_TRACE(w.name);
        SharedFolder shared;
        const QString file = shared.at("Imageloc.ini");
        ASSERT_TRUE(QFile::link(shared.outside, file));
        EXPECT_TRUE(w.write(file));
        EXPECT_EQ(bytesOf(shared.outside), "[YWQ]\r\nPath=/data\r\n") << "the outside file is untouched";
        EXPECT_FALSE(QFileInfo(file).isSymLink()) << "the link is replaced by the folder's own file";
        EXPECT_EQ(bytesOf(file), w.wrote);
        QStringList left = shared.entries();
        left.removeAll("Imageloc.ini.lock");   // IniFile::update's lock file
        EXPECT_EQ(left, QStringList{"Imageloc.ini"}) << "no temporary file is left";
    }
}

TEST(FolderEntry, AReplacedFileKeepsItsPermissions)
{
    SharedFolder shared;
    const QString file = shared.at("Publishers.txt");
    put(file, "old");
    ASSERT_EQ(::chmod(QFile::encodeName(file).constData(), 0640), 0);
    ASSERT_TRUE(platform::writeEntry(file, "new"));
    EXPECT_EQ(bytesOf(file), "new");
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(file).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
}

// The temporary file is a new entry under a name nobody could have planted
// a link at beforehand: never the same name twice.
TEST(FolderEntry, TemporaryFilesAreNewEntriesUnderUnforeseenNames)
{
    SharedFolder shared;
    const QString file = shared.at("Receipt80.txt");
    QStringList temps;
    for (int i = 0; i < 3; ++i) {
        QString error;
        const QString temp = platform::writeTempBeside(file, "line\r\n", &error);
        ASSERT_FALSE(temp.isEmpty()) << error.toStdString();
        EXPECT_EQ(QFileInfo(temp).absolutePath(), QFileInfo(file).absoluteFilePath().section('/', 0, -2));
        EXPECT_TRUE(QFileInfo(temp).fileName().startsWith("Receipt80.txt."));
        EXPECT_FALSE(QFileInfo(temp).isSymLink());
        EXPECT_EQ(bytesOf(temp), "line\r\n");
        temps << temp;
    }
    temps.removeDuplicates();
    EXPECT_EQ(temps.size(), 3);
    EXPECT_FALSE(QFile::exists(file)) << "the file itself is not written";
}

TEST(FolderEntry, AWriteThatFailsLeavesTheOldFileAndNoTemporary)
{
    SharedFolder shared;
    const QString file = shared.at("Housekeeping.journal");
    put(file, "old");
    QString error;
    {
        const brindle::testing::FileSizeLimit full(2);
        EXPECT_FALSE(platform::writeEntry(file, "a longer text", &error));
    }
    EXPECT_TRUE(error.startsWith("Cannot write " + file + ": ")) << error.toStdString();
    EXPECT_EQ(bytesOf(file), "old");
    EXPECT_EQ(shared.entries(), QStringList{"Housekeeping.journal"});
}

// Regression: a named pipe in an answer file's place had the reader wait
// until the program was killed.
TEST(FolderEntry, APipeOrAFolderReadsAsNothingAtOnce)
{
    SharedFolder shared;
    const QString pipe = shared.at("TXN.OUT");
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0666), 0);
    ASSERT_TRUE(QDir().mkpath(shared.at("INFO.OUT")));
    put(shared.at("plain.txt"), "answer");
    ASSERT_TRUE(QFile::link(shared.at("plain.txt"), shared.at("link.txt")));
    ASSERT_TRUE(QFile::link(pipe, shared.at("pipe-link")));

    EXPECT_EQ(inAnotherLane([&] {
                  for (const char* name : {"TXN.OUT", "pipe-link", "INFO.OUT"}) {
                      QString why;
                      if (platform::readPlainFile(shared.at(name), 1 << 20, &why)
                          || why != shared.at(name) + " is not a plain file")
                          _exit(1);
                  }
              }),
              "done");
    EXPECT_EQ(platform::readPlainFile(shared.at("plain.txt"), 1 << 20), QByteArray("answer"));
    EXPECT_EQ(platform::readPlainFile(shared.at("link.txt"), 3), QByteArray("ans"));
    QString why;
    EXPECT_FALSE(platform::readPlainFile(shared.at("missing"), 1 << 20, &why));
    EXPECT_TRUE(why.startsWith(shared.at("missing") + " cannot be read")) << why.toStdString();
}

TEST(FolderEntry, ARemovalNeverFollowsALink)
{
    SharedFolder shared;
    const QString live = shared.root.filePath("live");
    ASSERT_TRUE(QDir().mkpath(live + "/sub"));
    put(live + "/Stock.DBF", "rows");
    put(live + "/sub/more.txt", "rows");
    // A copy holding a file, a folder, and links to the live folder and a live file.
    const QString copy = shared.at("Brindle-2000-01-01");
    ASSERT_TRUE(QDir().mkpath(copy + "/inner/deeper"));
    put(copy + "/inner/deeper/Stock.DBF", "copy");
    ASSERT_TRUE(QFile::link(live, copy + "/inner/to-live"));
    ASSERT_TRUE(QFile::link(live + "/Stock.DBF", copy + "/Stock.DBF"));
    ASSERT_TRUE(QFile::link(live, shared.at("Brindle-2000-01-02")));

    for (const char* name : {"Brindle-2000-01-01", "Brindle-2000-01-02", "never-there"}) {
        QString error;
        EXPECT_TRUE(platform::removeEntry(shared.at(name), &error)) << name << ": " << error.toStdString();
    }
    EXPECT_TRUE(shared.entries().isEmpty()) << shared.entries().join(' ').toStdString();
    EXPECT_EQ(bytesOf(live + "/Stock.DBF"), "rows");
    EXPECT_EQ(bytesOf(live + "/sub/more.txt"), "rows");
}
