#pragma once
// The main menu as the EFTPOS providers see it (an EftposHost recording the
// status panel, "Cash register" and the EFTPOS buttons), and a lane with
// the real provider attached to it, a fake clock, scripted dialogs and fake
// printers, for the main-menu copies' tests.
#include "payment/LaneEftposProvider.h"
#include "platform/Paths.h"
#include "support/EftposSimulators.h"
#include "support/FakeClock.h"
#include "support/FakePrinters.h"
#include "support/ScriptedDialogs.h"

#include <QDir>
#include <QTemporaryDir>

#include <functional>
#include <map>

namespace brindle::testing {

struct MenuHost : payment::EftposHost {
    payment::EftposState state;
    QString status;
    bool cashRegister = false;
    std::map<Button, std::pair<bool, bool>> buttons;
    std::map<Button, QString> captions;

    payment::EftposState& eftposState() override { return state; }
    void setStatusText(const QString& text) override { status = text; }
    void enableCashRegister() override { cashRegister = true; }
    QString businessName() override { return QStringLiteral("Fish & Chips"); }
    void setEftposButton(Button b, bool visible, bool enabled) override { buttons[b] = {visible, enabled}; }
    void setEftposCaption(Button b, const QString& caption) override { captions[b] = caption; }
    QString currentStatusText() const override { return status; }
};

struct Menu {
    Menu() : paths(dir.filePath("program"), dir.filePath("data"))
    {
        QDir().mkpath(paths.programDir());
        QDir().mkpath(paths.dataDir());
        platform::setPaths(&paths);
        provider.attach(host);
        host.state.sReceiptName = QStringLiteral("Receipt");
    }
    ~Menu() { platform::setPaths(nullptr); }

    void select(int provider, const QString& location, const QString& merchId = {})
    {
        host.state.iEFTPOSProvNo = provider;
        host.state.sLocStr = location;
        host.state.sMerchId = merchId;
    }
    // Ticks of the poll, letting loopback traffic through.
    void ticks(int n, int ms = 1000)
    {
        for (int k = 0; k < n; ++k) {
            pumpEvents(3);
            clock.advance(ms);
        }
        pumpEvents(3);
    }
    bool until(const std::function<bool()>& done) { return pumpUntil(done); }

    QTemporaryDir dir;
    platform::Paths paths;
    FakeClock clock;
    ScriptedDialogs dialogs;
    ScopedFakePrinters printers;
    payment::LaneEftposProvider provider;
    MenuHost host;
};

} // namespace brindle::testing
