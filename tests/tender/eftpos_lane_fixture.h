#pragma once
// One lane for the EFTPOS tender screen's link tests: a data folder with a
// docket, the lane's real provider, a fake clock, scripted dialogs and fake
// printers, installed as the process's for the life of the object.
//
//   EftposLane lane;
//   auto screen = lane.screen("NITRO", config, port);   // activated
//   screen->amounts.setText(1, "10.00");
//   screen->BitBtn3Click();
#include "counter_fixture.h"
#include "payment/LaneEftposProvider.h"
#include "pos/SaleCompletion.h"
#include "tender/EftposTender.h"

#include "support/EftposSimulators.h"
#include "support/FakePrinters.h"

#include <functional>
#include <memory>

namespace brindle::testing {

inline const QStringList kEftposLaneOtherTables = {"JXCntrl.DBF", "Materials.DBF", "StckGrp.DBF",  "Vuxpword.DBF",
                                                   "Seclog.DBF",  "JXFloat.dbf",   "Receipt.dbf",  "StkLine.dbf",
                                                   "SalesDet.dbf", "JXSupp.DBF",   "WZGlobal.dbf"};

struct EftposLane : PosDataFolder {
    EftposLane() : PosDataFolder(kEftposLaneOtherTables), paths(programDir, dataDir)
    {
        platform::setPaths(&paths);
        slipNo = records.takeDocketNumber();
        records.appendHeader(pos::DocketHeader::opened(1, slipNo, "101", clock.today()));
    }
    ~EftposLane() { platform::setPaths(nullptr); }

    std::unique_ptr<payment::EftposTender> screen(const QString& eftProv, const QString& ocxLoc,
                                                  const QString& merchId, double total = 10,
                                                  const QString& code = payment::Tender::Eftpos)
    {
        auto s = std::make_unique<payment::EftposTender>(provider, records, programDir);
        s->amounts.sPayType = code;
        s->amounts.dTotal = total;
        s->dCurrSlipNo = slipNo;
        s->settings = {1, eftProv, ocxLoc, merchId, false, "Receipt"};
        s->FormActivate();
        pumpEvents(20);
        return s;
    }

    // Moves the lane's time on, letting what is ready through first (the
    // terminals on loopback answer in this thread; a client process is
    // waited for by the tests with pumpUntil).
    void step(qint64 ms)
    {
        drainEvents();
        clock.advance(ms);
        drainEvents();
    }

    // Lets a terminal's answer cross until done(): each wait is for the
    // event (real time, bounded, for the other process or thread), and the
    // lane's clock moves one poll tick after it, so the poll reads what
    // came.  The clock moves at most fakeLimitMs in all, less than any of
    // the lane's give-ups: a slow peer never runs the lane's limits out.
    bool settle(const std::function<bool()>& done, qint64 tickMs, qint64 fakeLimitMs = 50000)
    {
        for (qint64 moved = 0; moved < fakeLimitMs; moved += tickMs) {
            if (pumpUntil(done, 100))
                return true;
            clock.advance(tickMs);
        }
        return pumpUntil(done, 100);
    }

    platform::Paths paths;
    FakeClock clock;
    ScriptedDialogs dialogs;
    ScopedFakePrinters printers;
    payment::LaneEftposProvider provider;
    pos::SaleRecords records{dataDir, 1};
    double slipNo = 0;
};

} // namespace brindle::testing
