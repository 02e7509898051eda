// The provider a lane uses while its EFTPOS integrations are not built:
// exchange-file clearing, a logon that settles at once, and the poll.
#include "payment/EftposProvider.h"

#include "platform/Paths.h"
#include "support/FakeClock.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace brindle;

namespace {

struct Host : payment::EftposHost {
    payment::EftposState state;
    QStringList status;
    int cashRegisterEnabled = 0;
    payment::EftposState& eftposState() override { return state; }
    void setStatusText(const QString& text) override { status << text; }
    void enableCashRegister() override { ++cashRegisterEnabled; }
    QString businessName() override { return "Corner Dairy"; }
};

void touch(const QString& path)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
}

} // namespace

TEST(UnavailableEftposProvider, ClearsTheExchangeFilesOfTheLocationFolderOnly)
{
    QTemporaryDir root;
    const QString program = root.path() + "/program";
    const QString exchange = program + "/drives/d/eftpos";
    QDir().mkpath(exchange);
    for (const char* name : {"TXN.INP", "txn.bsy", "TXN.TMP", "Txn.Out", "INFO.OUT", "RECEIPT_1.RPT",
                             "RECEIPT_2.RPT", "TXN.LOG", "settings.ini"})
        touch(exchange + "/" + name);
    platform::Paths paths(program, root.path() + "/data");
    platform::setPaths(&paths);

    Host host;
    host.state.sLocStr = "D:\\EFTPOS\\";
    payment::UnavailableEftposProvider provider;
    provider.attach(host);
    EXPECT_TRUE(provider.ClearOldTXNFiles());
    QStringList left = QDir(exchange).entryList(QDir::Files);
    left.sort();
    EXPECT_EQ(left, QStringList({"TXN.LOG", "settings.ini"}));

    // A location that is not a folder is left alone.
    host.state.sLocStr = "D:\\NOWHERE\\";
    EXPECT_TRUE(provider.ClearOldTXNFiles());
    platform::setPaths(nullptr);
}

TEST(UnavailableEftposProvider, LinksFailAndALogonSettlesAtOnce)
{
    brindle::testing::FakeClock clock;
    Host host;
    payment::UnavailableEftposProvider provider;
    provider.attach(host);
    EXPECT_FALSE(provider.GetDPSConfig("C:\\DPS\\cfg.xml"));
    EXPECT_FALSE(provider.CheckDPSConnection());
    EXPECT_FALSE(provider.GetNitroConfig("C:\\Nitro\\n.xml"));
    EXPECT_FALSE(provider.SetNitroConnection());
    EXPECT_FALSE(provider.CheckSmartConnect());

    host.state.bEftposOn = true;   // as the start-up sets it for NZEFTPOS
    provider.DoLogon();
    EXPECT_FALSE(host.state.bEftposOn);
    EXPECT_EQ(host.status, QStringList({"Connection not possible.  Check connections."}));
    EXPECT_EQ(host.cashRegisterEnabled, 1);
}

TEST(UnavailableEftposProvider, PollStopsAtItsFirstTickAndFreesTheMenu)
{
    brindle::testing::FakeClock clock;
    Host host;
    payment::UnavailableEftposProvider provider;
    provider.attach(host);
    provider.startPoll();
    EXPECT_TRUE(provider.pollActive());
    clock.advance(999);
    EXPECT_EQ(host.cashRegisterEnabled, 0);
    clock.advance(1);
    EXPECT_FALSE(provider.pollActive());
    EXPECT_EQ(host.cashRegisterEnabled, 1);
    clock.advance(5000);
    EXPECT_EQ(host.cashRegisterEnabled, 1);
}
