// The card terminals' files in folders other programs write: a request
// never written through a link planted in its place, and an answer or
// configuration file that is a pipe (or a folder) read as none at once.
#include "data/LaneProcesses.h"
#include "payment/EftposProvider.h"
#include "payment/dps/DpsProtocol.h"
#include "payment/nitro/NitroLinks.h"
#include "payment/nzeftpos/NzEftposFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <functional>

#include <sys/stat.h>

using namespace brindle::payment;
using brindle::testing::inAnotherLane;

namespace {

QByteArray bytesOf(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

void makePipe(const QString& path)
{
    ASSERT_EQ(::mkfifo(QFile::encodeName(path).constData(), 0666), 0) << path.toStdString();
}

} // namespace

// Regression: a TXN.INP link in the exchange folder had the request
// overwrite the file it pointed at (the lane's brindle.ini).
TEST(NzEftposFiles, ARequestReplacesALinkInItsPlace)
{
    QTemporaryDir root;
    const QString exchange = root.filePath("exchange");
    const QString outside = root.filePath("brindle.ini");
    QDir().mkpath(exchange);
    {
        QFile f(outside);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("[YWQ]\r\nPath=/data\r\n");
    }
    ASSERT_TRUE(QFile::link(outside, exchange + "/TXN.INP"));
    const nzeftpos::ExchangeFolder folder(exchange);
    const QByteArray record = nzeftpos::transactionRecord('P', 1230, 0, 1234, false);
    ASSERT_TRUE(folder.writeRequest(record));
    EXPECT_EQ(bytesOf(outside), "[YWQ]\r\nPath=/data\r\n");
    EXPECT_FALSE(QFileInfo(exchange + "/TXN.INP").isSymLink());
    EXPECT_EQ(bytesOf(exchange + "/TXN.INP"), record + "\r\n");
    EXPECT_EQ(QDir(exchange).entryList(QDir::Files | QDir::System), QStringList{"TXN.INP"});
}

// Regression: a named pipe in an answer's or a configuration's place had the
// counter wait on it until the program was killed, mid-tender.  Each reader
// runs in a lane of its own, which an alarm ends should it wait.
TEST(TerminalFiles, APipeOrAFolderInAFilesPlaceReadsAsNoneAtOnce)
{
    QTemporaryDir root;
    const QString exchange = root.filePath("exchange");
    QDir().mkpath(exchange);
    makePipe(exchange + "/TXN.OUT");
    makePipe(root.filePath("nitro.xml"));
    makePipe(root.filePath("dps.xml"));
    QDir().mkpath(root.filePath("folder.xml"));
    struct Reader {
        const char* what;
        std::function<bool()> readsNone;
    };
    const auto nitroConfigured = [](const QString& file) {
        nitro::NitroTender tender;
        EftposTenderLink link;
        link.sLocStr = file;
        link.sMerchId = "4000";
        return tender.configure(link);
    };
    const Reader readers[] = {
        {"TXN.OUT", [&] { return nzeftpos::ExchangeFolder(exchange).read("TXN.OUT").isEmpty(); }},
        {"NITRO configuration", [&] { return !nitroConfigured(root.filePath("nitro.xml")); }},
        {"NITRO configuration folder", [&] { return !nitroConfigured(root.filePath("folder.xml")); }},
        {"DPS configuration", [&] { return !dps::readConfig(root.filePath("dps.xml")); }},
    };
    for (const Reader& r : readers) {
        SCOPED_TRACE(r.what);
        EXPECT_EQ(inAnotherLane([&] {
                      if (!r.readsNone())
                          _exit(1);
                  }),
                  "done");
    }
    // The same files, plain, are read.
    for (const char* name : {"/exchange/TXN.OUT", "/nitro.xml"})
        QFile::remove(root.path() + name);
    {
        QFile f(exchange + "/TXN.OUT");
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("e0011");
    }
    {
        QFile f(root.filePath("nitro.xml"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("<Config><HostAddress>127.0.0.1</HostAddress></Config>");
    }
    EXPECT_EQ(nzeftpos::ExchangeFolder(exchange).read("TXN.OUT"), "e0011");
    EXPECT_TRUE(nitroConfigured(root.filePath("nitro.xml")));
}
