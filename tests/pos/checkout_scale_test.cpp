// The checkout scales: every model's framing and exchange against a
// scripted scale on a pseudo-terminal, the reply rules, the scale files and
// the set-up dialog's rules.
#include "fakes/PtyPeer.h"
#include "platform/IniFile.h"
#include "platform/Paths.h"
#include "pos/CheckoutScale.h"
#include "pos/Scales.h"
#include "pos/seams/ScalePort.h"
#include "support/FakeClock.h"
#include "support/ScriptedDialogs.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <optional>
#include <utility>

using namespace brindle;
using namespace brindle::pos;
using namespace brindle::testing;

namespace checkout_scale_test {

// A lane whose Scales.ini names the scale's pseudo-terminal.
struct ScaleLane {
    QTemporaryDir root;
    QString programDir = root.path() + "/program";
    QString dataDir = root.path() + "/data";
    FakeClock clock;
    ScriptedDialogs dialogs;
    std::optional<platform::Paths> paths;

    ScaleLane()
    {
        QDir().mkpath(programDir);
        QDir().mkpath(dataDir);
        paths.emplace(programDir, dataDir);
    }
    void scalesIni(const QString& model, const QString& port, const QString& scanner = {},
                   const QString& driver = {}, const QString& file = QString())
    {
        platform::IniFile ini(file.isEmpty() ? dataDir + "/Scales.ini" : file);
        ini.writeString("ScaleSet", "Scale", model);
        ini.writeString("ScaleSet", "Name", port);
        ini.writeString("ScaleSet", "ActivexLoc", driver);
        if (!scanner.isEmpty())
            ini.writeString("ScanCom", "Comport", scanner);
    }
};

// Asks for a weight and runs the window loop until the scale answered.
std::optional<ScaleResult> weigh(CheckoutScale& scale)
{
    std::optional<ScaleResult> got;
    scale.onResult = [&](const ScaleResult& r) { got = r; };
    scale.requestWeight();
    waitUntil([&] { return got.has_value(); });
    return got;
}

struct Protocol {
    const char* model;
    LineFraming framing;
    QByteArray request;      // what "Get weight" sends first
    QByteArray ack;          // the AP-1's ACK and the DC1 it is answered with
    double weightOf0001250;  // the weight the reply "0001250" gives
};

const Protocol kProtocols[] = {
    {"CAS", {7, 'E', 1}, "W\r", {}, 1.25},
    {"OHAUS", {8, 'N', 1}, "W\r", {}, 1.25},
    {"WEDDER", {8, 'N', 1}, "W\r", {}, 1.25},
    {"WEDDER1", {8, 'N', 1}, "W\r", {}, 12.5},
    {"AP1", {8, 'N', 1}, "\x05", "\x06", 1.25},
    {"MAG", {7, 'E', 1}, "W\r", {}, 1.25},
};

// Scripts one exchange: the request (and, for the AP-1, ACK then DC1)
// answered with reply.
void script(PtyPeer& scale, const Protocol& p, const QByteArray& reply)
{
    if (p.ack.isEmpty()) {
        scale.answer(p.request, reply);
    } else {
        scale.answer(p.request, p.ack);
        scale.answer("\x11", reply);
    }
}

TEST(CheckoutScale, EveryModelOpensItsFramingAndReadsAWeight)
{
    for (const Protocol& p : kProtocols) {
        SCOPED_TRACE(p.model);
        ScaleLane lane;
        PtyPeer scale;
        PtyPeer scanner;
        scanner.setSpeed(B19200);   // the rate the lane's scanner runs at
        lane.scalesIni(p.model, scale.devicePath(), scanner.devicePath());
        script(scale, p, "ST,GS,0001250kg\r\n");
        CheckoutScale checkout;
        ASSERT_TRUE(checkout.start(*lane.paths));
        EXPECT_TRUE(checkout.bScaleOk);
        EXPECT_EQ(checkout.sScaleId, p.model);
        const ScaleModel& model = *scaleModel(p.model);
        EXPECT_EQ((LineFraming{model.framing.dataBits, model.framing.parity, model.framing.stopBits}), p.framing);
        // The port is opened with the model's framing ...
        const platform::SerialFraming asked = checkout.port()->framing();
        EXPECT_EQ((LineFraming{asked.dataBits, asked.parity, asked.stopBits}), p.framing);
        EXPECT_EQ(asked.baud, 9600);
        // ... and the line carries it; a pseudo-terminal keeps 8 bits without
        // parity whatever is asked, so only the 8N1 models' framing can be
        // read back from it.
        if (p.framing.parity == 'N') {
            EXPECT_EQ(framingOf(scale.lineSettings()), p.framing);
        }
        const termios line = scale.lineSettings();
        EXPECT_EQ(cfgetospeed(&line), speed_t(B9600));
        if (QByteArray(p.model) == "MAG") {
            EXPECT_EQ(framingOf(scanner.lineSettings()), (LineFraming{8, 'N', 1}));
            ASSERT_NE(checkout.scannerPort(), nullptr);
            const platform::SerialFraming scan = checkout.scannerPort()->framing();
            EXPECT_EQ((LineFraming{scan.dataBits, scan.parity, scan.stopBits}), (LineFraming{8, 'N', 1}));
            const termios scannerLine = scanner.lineSettings();
            EXPECT_EQ(cfgetospeed(&scannerLine), speed_t(B19200)) << "the scanner keeps its rate";
        }
        const std::optional<ScaleResult> r = weigh(checkout);
        ASSERT_TRUE(r);
        EXPECT_EQ(r->event, ScaleEvent::Reading);
        EXPECT_DOUBLE_EQ(r->weight, p.weightOf0001250);
        EXPECT_EQ(scale.received(), p.request + (p.ack.isEmpty() ? QByteArray() : QByteArray("\x11")));
    }
}

TEST(CheckoutScale, ZeroAndRepliesWithoutDigitsGiveNoWeight)
{
    for (const Protocol& p : kProtocols) {
        SCOPED_TRACE(p.model);
        for (const QByteArray& reply : {QByteArray("ST,GS,0000000kg\r"), QByteArray("ERROR\r")}) {
            ScaleLane lane;
            PtyPeer scale;
            PtyPeer scanner;
            lane.scalesIni(p.model, scale.devicePath(), scanner.devicePath());
            script(scale, p, reply);
            CheckoutScale checkout;
            ASSERT_TRUE(checkout.start(*lane.paths));
            const std::optional<ScaleResult> r = weigh(checkout);
            ASSERT_TRUE(r);
            EXPECT_EQ(r->event, ScaleEvent::NoWeight);
        }
    }
}

// Regression: a scale that never answered froze the lane in its read.
TEST(CheckoutScale, ASilentScaleIsGivenUpAfterItsTimeOut)
{
    for (const Protocol& p : kProtocols) {
        SCOPED_TRACE(p.model);
        ScaleLane lane;
        PtyPeer scale;
        PtyPeer scanner;
        lane.scalesIni(p.model, scale.devicePath(), scanner.devicePath());
        CheckoutScale checkout;
        ASSERT_TRUE(checkout.start(*lane.paths));
        std::optional<ScaleResult> got;
        checkout.onResult = [&](const ScaleResult& r) { got = r; };
        checkout.requestWeight();
        waitUntil([&] { return scale.received() == p.request; });
        lane.clock.advance(CheckoutScale::kAnswerMs - 1);
        EXPECT_FALSE(got);
        EXPECT_TRUE(checkout.waiting());
        lane.clock.advance(1);
        ASSERT_TRUE(got);
        EXPECT_EQ(got->event, ScaleEvent::NoAnswer);
        EXPECT_FALSE(checkout.waiting());
        EXPECT_TRUE(checkout.bScaleOk);   // the lane goes on, and may ask again
    }
}

TEST(CheckoutScale, AScaleUnpluggedMidReadIsReportedAndThePortDisabled)
{
    for (const Protocol& p : kProtocols) {
        SCOPED_TRACE(p.model);
        ScaleLane lane;
        PtyPeer scale;
        PtyPeer scanner;
        lane.scalesIni(p.model, scale.devicePath(), scanner.devicePath());
        CheckoutScale checkout;
        ASSERT_TRUE(checkout.start(*lane.paths));
        std::optional<ScaleResult> got;
        checkout.onResult = [&](const ScaleResult& r) { got = r; };
        checkout.requestWeight();
        waitUntil([&] { return scale.received() == p.request; });
        scale.unplug();
        waitUntil([&] { return got.has_value(); });
        ASSERT_TRUE(got);
        EXPECT_EQ(got->event, ScaleEvent::ReadFailed);
        EXPECT_FALSE(checkout.bScaleOk);
        const std::optional<ScaleResult> again = weigh(checkout);
        ASSERT_TRUE(again);
        EXPECT_EQ(again->event, ScaleEvent::PortDisabled);
    }
}

TEST(CheckoutScale, AnApOneReplyWithoutALineEndIsTakenOnceThePollFindsNoMore)
{
    ScaleLane lane;
    PtyPeer scale;
    lane.scalesIni("AP1", scale.devicePath());
    scale.answer("\x05", "\x06").answer("\x11", "\x02S 0001250kg");
    CheckoutScale checkout;
    ASSERT_TRUE(checkout.start(*lane.paths));
    std::optional<ScaleResult> got;
    checkout.onResult = [&](const ScaleResult& r) { got = r; };
    checkout.requestWeight();
    ASSERT_TRUE(waitUntil([&] { return checkout.replyArriving(); }));
    lane.clock.advance(CheckoutScale::kPollMs);   // bytes came since the last poll
    EXPECT_FALSE(got);
    lane.clock.advance(CheckoutScale::kPollMs);   // nothing more: the reply is whole
    ASSERT_TRUE(got);
    EXPECT_EQ(got->event, ScaleEvent::Reading);
    EXPECT_DOUBLE_EQ(got->weight, 1.25);
    EXPECT_EQ(scale.received(), QByteArray("\x05\x11"));
}

TEST(CheckoutScale, APortThatCannotBeOpenedLeavesTheLaneWithoutAScale)
{
    ScaleLane lane;
    lane.scalesIni("CAS", lane.root.path() + "/no-such-device");
    CheckoutScale checkout;
    EXPECT_FALSE(checkout.start(*lane.paths));
    EXPECT_FALSE(checkout.bScaleOk);
    EXPECT_FALSE(checkout.bScaleDriver);
    EXPECT_EQ(lane.dialogs.texts(), QStringList{ScaleText::CouldNotActivate});
    EXPECT_EQ(lane.dialogs.beeps(), 1);
}

TEST(ScaleFiles, TheLaneFileWinsAndADriverFileStopsTheSharedOne)
{
    ScaleLane lane;
    PtyPeer scale;
    // Scales.ini naming a driver file opens no serial scale …
    lane.scalesIni("CAS", scale.devicePath(), {}, "c:\\opos\\scale.ocx");
    CheckoutScale shared;
    EXPECT_FALSE(shared.start(*lane.paths));
    EXPECT_FALSE(shared.bScaleDriver);
    // … but POSScale.ini with a model code opens it even when it names one.
    lane.scalesIni("OHAUS", scale.devicePath(), {}, "c:\\opos\\scale.ocx", lane.programDir + "/POSScale.ini");
    CheckoutScale laneScale;
    EXPECT_TRUE(laneScale.start(*lane.paths));
    EXPECT_EQ(laneScale.sScaleId, "OHAUS");
    // No file at all: no scale, nothing said.
    ScaleLane bare;
    CheckoutScale none;
    EXPECT_FALSE(none.start(*bare.paths));
    EXPECT_TRUE(bare.dialogs.texts().isEmpty());
}

TEST(ScaleReply, DigitsPointsSignsAndMarkers)
{
    const ScaleModel& cas = *scaleModel("CAS");
    const ScaleModel& wedder1 = *scaleModel("WEDDER1");
    struct Case {
        QByteArray reply;
        const ScaleModel* model;
        ReadingKind kind;
        double weight;
    };
    const Case cases[] = {
        {"ST,GS,+0001250kg", &cas, ReadingKind::Weight, 1.250},
        {"ST,GS,+0001250kg", &wedder1, ReadingKind::Weight, 12.50},
        // Mend: a reply showing its decimal point is the weight it shows.
        {" 1.25kg", &cas, ReadingKind::Weight, 1.25},
        {"0012.50", &wedder1, ReadingKind::Weight, 12.50},
        {"ST,GS,0000.000kg", &cas, ReadingKind::Zero, 0},
        {"OVERLOAD", &cas, ReadingKind::NoDigits, 0},
        {"ST,GS,-0000.500kg", &cas, ReadingKind::Negative, 0.5},
        {"US,GS,0001.250kg", &cas, ReadingKind::Unsteady, 1.25},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reply.constData());
        const ScaleReading r = readScaleReply(c.reply, *c.model);
        EXPECT_EQ(r.kind, c.kind);
        EXPECT_DOUBLE_EQ(r.weight, c.weight);
    }
    EXPECT_EQ(GetNumericValue("\x02+12.5 kg\r"), "125");
}

TEST(ScaleReply, ALineIsTakenWhenItsEndHasArrived)
{
    QByteArray buffer = "\n 1.2";
    EXPECT_FALSE(takeScaleLine(buffer));
    buffer += "50kg\r\nS00\r\x03";
    EXPECT_EQ(takeScaleLine(buffer), QByteArray(" 1.250kg"));
    EXPECT_EQ(takeScaleLine(buffer), QByteArray("S00"));
}

TEST(ScaleSetup, ModelsPortsAndTheFileItWrites)
{
    ScaleLane lane;
    const QStringList ports = {"/dev/ttyS0", "/dev/ttyUSB0"};
    {
        // No file: the first model and the first port.
        ScaleSetup setup(lane.dataDir, ports);
        setup.FormActivate();
        EXPECT_EQ(setup.model, 0);
        EXPECT_EQ(setup.scalePort, 0);
        EXPECT_FALSE(setup.scannerShown());
        EXPECT_FALSE(setup.driverShown());
        setup.chooseModel(ScaleSetup::kMagellan);
        EXPECT_TRUE(setup.scannerShown());
        setup.scalePort = 1;
        setup.scannerPort = "/dev/ttyS0";
        ASSERT_TRUE(setup.accept());
        EXPECT_TRUE(setup.bOk);
    }
    platform::IniFile ini(lane.dataDir + "/Scales.ini");
    EXPECT_EQ(ini.readString("ScaleSet", "Scale"), "MAG");
    EXPECT_EQ(ini.readString("ScaleSet", "Name"), "/dev/ttyUSB0");
    EXPECT_EQ(ini.readString("ScaleSet", "ActivexLoc"), "");
    EXPECT_EQ(ini.readString("ScanCom", "Comport"), "/dev/ttyS0");
    {
        // The stored Magellan model comes back with its scanner port and its
        // scale port (mend: the list kept its first entry, and a set-up
        // confirmed to change something else moved the scale there).
        ScaleSetup setup(lane.dataDir, ports);
        setup.FormActivate();
        EXPECT_EQ(setup.model, ScaleSetup::kMagellan);
        EXPECT_EQ(setup.scannerPort, "/dev/ttyS0");
        EXPECT_EQ(setup.scalePort, 1);
        ASSERT_TRUE(setup.accept());
        EXPECT_EQ(ini.readString("ScaleSet", "Name"), "/dev/ttyUSB0");
    }
    {
        // A port stored by its Windows name is found by its device; one the
        // lane no longer has leaves the first port selected.
        const std::pair<QString, int> cases[] = {{"COM1", 1}, {"com1", 1}, {"/dev/ttyS0", 1}, {"COM9", 0}};
        for (const auto& [stored, selected] : cases) {
            ini.writeString("ScaleSet", "Name", stored);
            ScaleSetup setup(lane.dataDir, {"/dev/ttyUSB0", "/dev/ttyS0"});
            setup.FormActivate();
            EXPECT_EQ(setup.scalePort, selected) << stored.toStdString();
        }
    }
    // A model only the file can hold selects none, and Accept refuses.
    ini.writeString("ScaleSet", "Scale", "WEDDER1");
    ScaleSetup setup(lane.dataDir, ports);
    setup.FormActivate();
    EXPECT_EQ(setup.model, -1);
    EXPECT_TRUE(setup.driverShown());
    EXPECT_FALSE(setup.accept());
    EXPECT_FALSE(setup.bOk);
    EXPECT_EQ(lane.dialogs.texts(), QStringList{ScaleText::NotCorrect});
    EXPECT_EQ(ini.readString("ScaleSet", "Scale"), "WEDDER1");
    EXPECT_EQ(scaleListEntries().size(), 5);
    EXPECT_EQ(scaleListEntries().value(3), "CAS AP-1 price computing");
}

} // namespace checkout_scale_test
