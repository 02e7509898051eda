// The event loop while the lane waits on EFTPOS terminals that never answer:
// a DPS client, a NITRO terminal and a SmartLink program that take the
// request on loopback TCP and stay silent, an NZ EFTPOS client (another
// process) that takes the request file and never answers, a SmartConnect
// service that holds the HTTPS post open, and the serial terminals (TwoWay,
// its iCT variant, Wolfstrike and VXLink) on pseudo-terminal pairs that read
// the request and every status request and stay silent.  The five network
// waits run at once for the given seconds (30 unless an argument says
// otherwise), then the four serial ones, on the providers' own poll
// intervals, each against the same loop idle for as long.
// A 5 ms timer measures the loop's longest stall (the largest gap between
// its ticks beyond 5 ms).  Prints the stalls, each group's ratio to the idle
// loop, and whether each group stayed under 50 ms and within 1.5 times the
// idle loop's stall.
#include "bench_smoke.h"
#include "payment/HeldRequest.h"
#include "payment/LaneEftposProvider.h"
#include "platform/Paths.h"

#include "../tests/payment/https_test_server.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTcpServer>
#include <QSocketNotifier>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTimer>

#include <csignal>
#include <cstdio>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace brindle;
using namespace brindle::payment;

namespace {

// The tender screen as a waiting provider sees it: nothing ever arrives.
struct WaitingTender : EftposTenderHost {
    void ResetAmounts(double, bool) override { ++results; }
    bool SetReceiptSigStamp() override { return false; }
    void setTerminalMessages(const QString&, const QString&) override {}
    void setEFTPOSDone() override {}
    void setTranComplete() override {}
    void setSignatureRequired(bool) override {}
    void setFailed(bool) override {}
    void resetTicks() override {}
    void enableToPinpad() override {}
    void setPollInterval(int) override {}
    void startPoll() override {}
    void stopPoll() override {}
    void reversalResult(bool) override {}
    void trace(const QString&) override {}
    int results = 0;
};

// Longest gap beyond the 5 ms tick while the loop runs for ms.
qint64 longestStall(qint64 ms)
{
    QElapsedTimer clock;
    clock.start();
    qint64 last = 0, worst = 0;
    QTimer tick;
    tick.setTimerType(Qt::PreciseTimer);
    QObject::connect(&tick, &QTimer::timeout, [&] {
        const qint64 now = clock.elapsed();
        worst = std::max(worst, now - last - 5);
        last = now;
    });
    tick.start(5);
    QTimer::singleShot(ms, QCoreApplication::instance(), &QCoreApplication::quit);
    QCoreApplication::exec();
    return std::max<qint64>(worst, 0);
}

// A peer that accepts connections and reads what comes, never answering.
struct SilentPeer {
    SilentPeer()
    {
        server.listen(QHostAddress::LocalHost, 0);
        QObject::connect(&server, &QTcpServer::newConnection, [this] {
            while (QTcpSocket* s = server.nextPendingConnection())
                QObject::connect(s, &QTcpSocket::readyRead, s, [s] { s->readAll(); });
        });
    }
    QTcpServer server;
};

// A serial terminal that reads whatever the lane sends and never answers:
// the master end of a pseudo-terminal pair, whose slave the lane opens.
struct SilentPty {
    SilentPty()
    {
        char name[128] = {};
        if (openpty(&master, &slave, name, nullptr, nullptr) != 0)
            return;
        device = QString::fromLocal8Bit(name);
        notifier = std::make_unique<QSocketNotifier>(master, QSocketNotifier::Read);
        QObject::connect(notifier.get(), &QSocketNotifier::activated, [this] {
            char drop[256];
            while (read(master, drop, sizeof drop) == ssize_t(sizeof drop)) {
            }
        });
    }
    ~SilentPty()
    {
        notifier.reset();
        if (master >= 0)
            close(master);
        if (slave >= 0)
            close(slave);
    }
    int master = -1;
    int slave = -1;   // held open, so the master never reads a hang-up
    QString device;
    std::unique_ptr<QSocketNotifier> notifier;
};

// The NZ EFTPOS client that takes the request, marks itself busy and hangs.
pid_t hangingNzClient(const QString& folder)
{
    const pid_t parent = getpid();
    const pid_t pid = fork();
    if (pid != 0)
        return pid;
    for (;;) {
        if (getppid() != parent)
            _exit(0);
        usleep(2000);
        if (QFileInfo::exists(folder + "/TXN.INP")) {
            QFile::remove(folder + "/TXN.INP");
            QFile busy(folder + "/TXN.BSY");
            busy.open(QIODevice::WriteOnly);
        }
    }
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const qint64 ms = (argc > 1 ? QByteArray(argv[1]).toLongLong() : 30) * 1000;
    QTemporaryDir dir;
    platform::Paths paths(dir.filePath("program"), dir.filePath("data"));
    QDir().mkpath(paths.programDir());
    platform::setPaths(&paths);

    SilentPeer dps, nitro, smartLink;
    QDir().mkpath(paths.programDir() + "/drives/c/Program Files (x86)/DPS/Eftpos");
    QFile dpsConfig(paths.programDir() + "/pxpp_cfg.txt");
    dpsConfig.open(QIODevice::WriteOnly);
    dpsConfig.write("<C><Address>127.0.0.1</Address><XifPort>" + QByteArray::number(dps.server.serverPort())
                    + "</XifPort></C>");
    dpsConfig.close();
    QFile nitroConfig(paths.programDir() + "/nitro.xml");
    nitroConfig.open(QIODevice::WriteOnly);
    nitroConfig.write("<C><HostAddress>127.0.0.1</HostAddress></C>");
    nitroConfig.close();
    const QString exchange = dir.filePath("exchange");
    QDir().mkpath(exchange);
    const pid_t nz = hangingNzClient(exchange);
    testing::HttpsTestServer cloud({{200, "{}", int(ms + 60000)}});
    QFile ini(paths.programDir() + "/brindle.ini");
    ini.open(QIODevice::WriteOnly);
    ini.write("[SmartConnect]\r\nCAFile=" + cloud.caFile().toUtf8() + "\r\n");
    ini.close();

    SilentPty twoWay, twoWayIct, wolfstrike, vxLink;
    for (const SilentPty* pty : {&twoWay, &twoWayIct, &wolfstrike, &vxLink}) {
        if (pty->device.isEmpty()) {
            std::printf("no pseudo-terminal could be made\n");
            return 1;
        }
    }

    const qint64 idle = longestStall(ms);

    struct Lane {
        EftposTenderLink link;
        int intervalMs;
        LaneEftposProvider provider;
        WaitingTender host;
        QTimer poll;
    };
    const auto link = [](int no, const QString& loc, const QString& merchId) {
        EftposTenderLink l;
        l.iEFTPOSProvNo = no;
        l.sLocStr = loc;
        l.sMerchId = merchId;
        return l;
    };
    const auto serial = [&](int no, const QString& device, bool ict, const QString& id) {
        EftposTenderLink l = link(no, device, {});
        l.bictTerm = ict;
        l.sEFTPOSId = id;
        return l;
    };
    // Starts each link's request and its poll, measures the loop for ms and
    // ends the links; -1 when a link could not be set up.
    int results = 0;
    const auto waitOn = [&](const std::vector<std::pair<EftposTenderLink, int>>& links) -> qint64 {
        std::vector<std::unique_ptr<Lane>> lanes;
        for (const auto& [l, interval] : links) {
            auto lane = std::make_unique<Lane>();
            lane->link = l;
            lane->intervalMs = interval;
            lanes.push_back(std::move(lane));
        }
        for (auto& lane : lanes) {
            // Every link here stands for a lane of its own: the request the
            // link before left without a result is not this one's to wait on.
            HeldRequestFile(paths.programDir()).remove();
            lane->provider.attachTender(&lane->host);
            const bool serialPort = lane->link.iEFTPOSProvNo == kTwoWay || lane->link.iEFTPOSProvNo == kVxLink;
            if (!lane->provider.tenderConfigure(lane->link) || !lane->provider.tenderConnect()
                || (serialPort && !lane->provider.tenderReopenPort())) {
                std::printf("provider %d could not be set up\n", lane->link.iEFTPOSProvNo);
                return -1;
            }
            EftposTenderRequest r;
            r.amount = 10;
            r.amountCents = 1000;
            r.slipNo = 1;
            r.tenderCode = QStringLiteral("EFTPOS");
            if (!lane->provider.tenderSend(r)) {
                std::printf("provider %d could not send\n", lane->link.iEFTPOSProvNo);
                return -1;
            }
            Lane* raw = lane.get();
            QObject::connect(&lane->poll, &QTimer::timeout, [raw] { raw->provider.tenderPoll(false); });
            lane->poll.start(lane->intervalMs);
        }
        const qint64 stall = longestStall(ms);
        for (auto& lane : lanes) {
            results += lane->host.results;
            lane->provider.tenderDisconnect();
        }
        return stall;
    };
    const qint64 network = waitOn({
        {link(kDps, paths.programDir() + "/pxpp_cfg.txt", "1"), 1000},
        {link(kNitro, paths.programDir() + "/nitro.xml", QString::number(nitro.server.serverPort())), 1000},
        {link(kSmartLink, {}, QString::number(smartLink.server.serverPort())), 500},
        {link(kNzEftpos, exchange + "/", {}), 150},
        {link(kSmartConnect, cloud.url("/POS/"), {}), 1000},
    });
    const qint64 serialWaits = network < 0 ? -1 : waitOn({
        {link(kTwoWay, twoWay.device, {}), 2300},
        {serial(kTwoWay, twoWayIct.device, true, {}), 800},
        {serial(kTwoWay, wolfstrike.device, false, QStringLiteral("WS")), 800},
        {link(kVxLink, vxLink.device, {}), 1000},
    });
    kill(nz, SIGKILL);
    waitpid(nz, nullptr, 0);
    platform::setPaths(nullptr);

    if (network < 0 || serialWaits < 0)
        return 1;
    const auto report = [&](const char* what, qint64 waiting) {
        const double ratio = double(std::max<qint64>(waiting, 1)) / double(std::max<qint64>(idle, 1));
        std::printf("%s, %lld s: longest stall idle %lld ms, waiting %lld ms, ratio %.2f; "
                    "no stall above 50 ms: %s; ratio at most 1.5: %s\n",
                    what, ms / 1000, idle, waiting, ratio, bench::goal(waiting <= 50) ? "yes" : "NO",
                    bench::goal(ratio <= 1.5) ? "yes" : "NO");
    };
    report("EFTPOS waits on the network providers (DPS, NZ EFTPOS, NITRO, SmartLink, SmartConnect)", network);
    report("EFTPOS waits on the serial terminals (TwoWay, TwoWay iCT, Wolfstrike, VXLink)", serialWaits);
    std::printf("results while silent: %d\n", results);
    return !bench::goalMissed() && results == 0 ? 0 : 1;
}
