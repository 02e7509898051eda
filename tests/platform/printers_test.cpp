#include "support/FakePrinters.h"
#include "platform/Printers.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPainter>
#include <QPagedPaintDevice>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>
#include <unistd.h>

using brindle::platform::PrintJobSetup;
using brindle::platform::Printers;
using brindle::testing::ScopedFakePrinters;

namespace {

bool paintText(QPagedPaintDevice& device, const QString& text)
{
    QPainter painter;
    if (!painter.begin(&device))
        return false;
    painter.setFont(QFont("Liberation Sans", 12));
    painter.drawText(QPointF(200, 400), text);
    return painter.end();
}

}  // namespace

TEST(Printers, ListLookupsAndTheCurrentPrinter)
{
    ScopedFakePrinters fake({"Receipt", "Kitchen", "Office A4"}, "Office A4");
    Printers& printers = Printers::instance();
    EXPECT_EQ(printers.names(), (QStringList{"Receipt", "Kitchen", "Office A4"}));
    EXPECT_EQ(printers.defaultName(), "Office A4");
    EXPECT_EQ(printers.indexOf("Kitchen"), 1);
    EXPECT_EQ(printers.indexOf("kitchen"), -1);  // names match exactly
    EXPECT_EQ(printers.indexOf(""), -1);
    EXPECT_EQ(printers.nameAt(0), "Receipt");
    EXPECT_EQ(printers.nameAt(3), "");
    EXPECT_EQ(printers.nameAt(-1), "");

    // nothing chosen: the default printer
    EXPECT_EQ(printers.currentIndex(), -1);
    EXPECT_EQ(printers.currentName(), "Office A4");
    EXPECT_EQ(printers.selectByName("Receipt"), 0);
    EXPECT_EQ(printers.currentName(), "Receipt");
    // a name that is not installed selects the default printer
    EXPECT_EQ(printers.selectByName("Gone"), -1);
    EXPECT_EQ(printers.currentName(), "Office A4");
    printers.setCurrentIndex(1);
    EXPECT_EQ(printers.currentName(), "Kitchen");
    printers.setCurrentIndex(7);
    EXPECT_EQ(printers.currentIndex(), -1);
    printers.setCurrentIndex(1);
    printers.resetToDefault();
    EXPECT_EQ(printers.currentName(), "Office A4");
}

TEST(Printers, ReportIndexResolvesToThePrinterOrTheCurrentOne)
{
    ScopedFakePrinters fake;
    Printers& printers = Printers::instance();
    printers.selectByName("Kitchen");
    EXPECT_EQ(printers.resolveReportIndex(0), "Receipt");
    EXPECT_EQ(printers.resolveReportIndex(2), "Office A4");
    EXPECT_EQ(printers.resolveReportIndex(-1), "Kitchen");
    EXPECT_EQ(printers.resolveReportIndex(9), "Kitchen");
}

TEST(Printers, JobsGoToTheNamedOrCurrentPrinter)
{
    ScopedFakePrinters fake;
    Printers& printers = Printers::instance();
    PrintJobSetup setup;
    setup.title = "Order";
    setup.pageSizeMm = QSizeF(210, 297);
    ASSERT_TRUE(printers.print("Kitchen", setup, [](QPagedPaintDevice& d) { return paintText(d, "Two pies"); }));
    printers.selectByName("Receipt");
    ASSERT_TRUE(printers.print(QString(), setup, [](QPagedPaintDevice& d) { return paintText(d, "Chips"); }));
    const auto& jobs = fake.driver().jobs;
    ASSERT_EQ(jobs.size(), 2u);
    EXPECT_EQ(jobs[0].printer, "Kitchen");
    EXPECT_EQ(jobs[0].title, "Order");
    EXPECT_TRUE(brindle::testing::pdfText(jobs[0].pdf).contains("Two pies"));
    EXPECT_EQ(jobs[1].printer, "Receipt");
}

TEST(Printers, CashDrawerIsAnEmptyJobOnTheCurrentPrinter)
{
    ScopedFakePrinters fake;
    Printers& printers = Printers::instance();
    printers.selectByName("Receipt");
    ASSERT_TRUE(printers.openCashDrawer());
    printers.resetToDefault();
    ASSERT_TRUE(printers.openCashDrawer());
    const auto& jobs = fake.driver().jobs;
    ASSERT_EQ(jobs.size(), 2u);
    EXPECT_TRUE(jobs[0].empty);
    EXPECT_EQ(jobs[0].printer, "Receipt");
    EXPECT_EQ(jobs[1].printer, "Office A4");
}

TEST(Printers, FailuresAreReportedNotHidden)
{
    ScopedFakePrinters none(QStringList{}, QString());
    Printers& printers = Printers::instance();
    QString error;
    EXPECT_FALSE(printers.openCashDrawer(&error));
    EXPECT_EQ(error, "No printer is installed.");
    error.clear();
    EXPECT_FALSE(printers.print(QString(), {}, [](QPagedPaintDevice&) { return true; }, &error));
    EXPECT_EQ(error, "No printer is installed.");

    ScopedFakePrinters failing;
    failing.driver().failJobs = true;
    error.clear();
    EXPECT_FALSE(Printers::instance().print("Kitchen", {}, [](QPagedPaintDevice&) { return true; }, &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_FALSE(Printers::instance().openCashDrawer());
    EXPECT_TRUE(failing.driver().jobs.empty());
}

// --- the real CUPS path ---------------------------------------------------------------
//
// Starts a private cupsd (its own configuration, spool and socket in a
// temporary folder) with one queue whose device is a file and whose driver
// passes PDF through, then prints to it through Qt like the program does.
// Needs root, because cupsd runs its filters as the lp user.

class CupsPrinters : public ::testing::Test {
protected:
    void SetUp() override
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
        run("lpadmin", {"-p", "BrindleTest", "-E", "-v", "file://" + output(), "-P", root + "/brindle.ppd"});
        run("lpadmin", {"-d", "BrindleTest"});
        Printers::instance().setDriver(nullptr);  // the real driver
    }

    void TearDown() override
    {
        if (cupsd.state() != QProcess::NotRunning) {
            cupsd.terminate();
            if (!cupsd.waitForFinished(5000))
                cupsd.kill();
            cupsd.waitForFinished(2000);
        }
        qunsetenv("CUPS_SERVER");
    }

    QString output() const { return root + "/out/job.pdf"; }

    void write(const QString& name, const QString& text)
    {
        QFile file(root + "/" + name);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text.toUtf8());
    }

    void run(const QString& program, const QStringList& args)
    {
        QProcess p;
        p.start(program, args);
        ASSERT_TRUE(p.waitForFinished(10000));
        ASSERT_EQ(p.exitCode(), 0) << program.toStdString() << ": " << p.readAllStandardError().toStdString();
    }

    // Waits until the queue has no job left and returns the device file's bytes.
    QByteArray waitForOutput()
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

    QTemporaryDir dir;
    QString root;
    QProcess cupsd;
};

TEST_F(CupsPrinters, ListsTheQueueAndPrintsThroughIt)
{
    Printers& printers = Printers::instance();
    EXPECT_TRUE(printers.names().contains("BrindleTest"));
    EXPECT_EQ(printers.defaultName(), "BrindleTest");
    EXPECT_GE(printers.selectByName("BrindleTest"), 0);

    PrintJobSetup setup;
    setup.title = "Brindle CUPS test";
    setup.pageSizeMm = QSizeF(80, 297);
    QString error;
    ASSERT_TRUE(printers.print(QString(), setup,
                               [](QPagedPaintDevice& d) { return paintText(d, "Printed through CUPS"); },
                               &error))
        << error.toStdString();
    const QByteArray pdf = waitForOutput();
    ASSERT_TRUE(pdf.startsWith("%PDF")) << "no job arrived";
    EXPECT_TRUE(brindle::testing::pdfText(pdf).contains("Printed through CUPS"));

    // the cash drawer's empty job reaches the printer too
    QFile::remove(output());
    ASSERT_TRUE(printers.openCashDrawer(&error)) << error.toStdString();
    EXPECT_TRUE(waitForOutput().startsWith("%PDF"));

    EXPECT_FALSE(printers.print("No such printer", setup, [](QPagedPaintDevice&) { return true; }, &error));
    EXPECT_EQ(error, "Printer \"No such printer\" is not installed.");
}
