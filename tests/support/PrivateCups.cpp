#include "support/PrivateCups.h"

#include "platform/Printers.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QThread>
#include <dlfcn.h>
#include <sys/stat.h>
#include <unistd.h>

namespace brindle::testing {

using platform::Printers;

namespace {

// The CUPS library reads CUPS_SERVER once per thread and then keeps the name
// and its connection: a second private server in the same test program would
// be asked through the first one's socket, gone with its folder, and find no
// printer.  Once the library is loaded (the print support loads it on its
// first use), the server is set through it as well; nullptr goes back to
// reading the environment.
void setCupsServer(const QByteArray& socket)
{
    void* cups = dlopen("libcups.so.2", RTLD_NOW | RTLD_NOLOAD);
    if (!cups)
        return;
    if (auto set = reinterpret_cast<void (*)(const char*)>(dlsym(cups, "cupsSetServer")))
        set(socket.isEmpty() ? nullptr : socket.constData());
    dlclose(cups);
}

} // namespace

void PrivateCups::SetUp()
{
    if (geteuid() != 0 || !QFileInfo::exists("/usr/sbin/cupsd") ||
        !QFileInfo::exists("/usr/lib/cups/filter/pdftopdf") || !QFileInfo::exists("/usr/sbin/lpadmin"))
        GTEST_SKIP() << "needs root, cupsd and cups-filters";
    ASSERT_TRUE(dir.isValid());
    root = dir.path();
    QFile::setPermissions(root, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
                                    QFileDevice::ReadGroup | QFileDevice::ExeGroup |
                                    QFileDevice::ReadOther | QFileDevice::ExeOther);
    for (const char* sub : {"spool", "cache", "state", "tmp", "out"})
        ASSERT_TRUE(QDir(root).mkdir(sub));
    // the filters run as lp and write their temporary files and the output
    for (const char* open : {"tmp", "out"})
        ASSERT_EQ(::chmod(QFile::encodeName(root + "/" + open).constData(), 01777), 0);
    write("cupsd.conf", "Listen " + root + "/cups.sock\nLogLevel warn\nWebInterface No\nBrowsing No\n"
                        "<Location />\n  Order allow,deny\n  Allow all\n</Location>\n"
                        "<Policy default>\n  <Limit All>\n    Order deny,allow\n  </Limit>\n</Policy>\n");
    write("cups-files.conf", "ServerRoot " + root + "\nRequestRoot " + root + "/spool\nTempDir " + root +
                                 "/tmp\nCacheDir " + root + "/cache\nStateDir " + root +
                                 "/state\nServerBin /usr/lib/cups\nDataDir /usr/share/cups\n"
                                 "AccessLog " + root + "/access_log\nErrorLog " + root + "/error_log\n"
                                 "PageLog " + root + "/page_log\nFileDevice Yes\nSandboxing Relaxed\n");
    write("brindle.ppd",
          "*PPD-Adobe: \"4.3\"\n*FormatVersion: \"4.3\"\n*FileVersion: \"1.0\"\n"
          "*LanguageVersion: English\n*LanguageEncoding: ISOLatin1\n*PCFileName: \"BRINDLE.PPD\"\n"
          "*Manufacturer: \"Brindle\"\n*Product: \"(Brindle test printer)\"\n"
          "*ModelName: \"Brindle test PDF printer\"\n*ShortNickName: \"Brindle test PDF printer\"\n"
          "*NickName: \"Brindle test PDF printer\"\n*PSVersion: \"(3010.000) 0\"\n*LanguageLevel: \"3\"\n"
          "*ColorDevice: False\n*DefaultColorSpace: Gray\n*FileSystem: False\n*Throughput: \"1\"\n"
          "*TTRasterizer: Type42\n"
          "*cupsFilter2: \"application/vnd.cups-pdf application/pdf 0 -\"\n"
          "*OpenUI *PageSize/Page Size: PickOne\n*DefaultPageSize: A4\n"
          "*PageSize A4/A4: \"<</PageSize[595 842]>>setpagedevice\"\n*CloseUI: *PageSize\n"
          "*DefaultPageRegion: A4\n*PageRegion A4/A4: \"<</PageSize[595 842]>>setpagedevice\"\n"
          "*DefaultImageableArea: A4\n*ImageableArea A4/A4: \"0 0 595 842\"\n"
          "*DefaultPaperDimension: A4\n*PaperDimension A4/A4: \"595 842\"\n");

    cupsd.start("/usr/sbin/cupsd", {"-f", "-c", root + "/cupsd.conf", "-s", root + "/cups-files.conf"});
    ASSERT_TRUE(cupsd.waitForStarted(5000));
    for (int i = 0; i < 100 && !QFileInfo::exists(root + "/cups.sock"); ++i)
        QThread::msleep(50);
    ASSERT_TRUE(QFileInfo::exists(root + "/cups.sock")) << "cupsd did not start";
    qputenv("CUPS_SERVER", QFile::encodeName(root + "/cups.sock"));
    setCupsServer(QFile::encodeName(root + "/cups.sock"));
    run("lpadmin", {"-p", "BrindleTest", "-E", "-v", "file://" + output(), "-P", root + "/brindle.ppd"});
    run("lpadmin", {"-d", "BrindleTest"});
    Printers::instance().setDriver(nullptr);  // the real driver
}

void PrivateCups::TearDown()
{
    if (cupsd.state() != QProcess::NotRunning) {
        cupsd.terminate();
        if (!cupsd.waitForFinished(5000))
            cupsd.kill();
        cupsd.waitForFinished(2000);
    }
    qunsetenv("CUPS_SERVER");
    setCupsServer({});
}

void PrivateCups::write(const QString& name, const QString& text)
{
    QFile file(root + "/" + name);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(text.toUtf8());
}

void PrivateCups::run(const QString& program, const QStringList& args)
{
    QProcess p;
    p.start(program, args);
    ASSERT_TRUE(p.waitForFinished(10000));
    ASSERT_EQ(p.exitCode(), 0) << program.toStdString() << ": " << p.readAllStandardError().toStdString();
}

QByteArray PrivateCups::waitForOutput()
{
    for (int i = 0; i < 200; ++i) {
        QProcess lpstat;
        lpstat.start("lpstat", {"-o", "BrindleTest"});
        lpstat.waitForFinished(5000);
        if (lpstat.readAllStandardOutput().trimmed().isEmpty() && QFileInfo(output()).size() > 0)
            break;
        QThread::msleep(50);
    }
    QFile file(output());
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

}  // namespace brindle::testing
