#pragma once
// The simulated EFTPOS terminals of EftposSimulators.h and PtyTerminal.h as
// a person drives them: one object per protocol that answers each card
// request as told (approve it, decline it, or say nothing and hold it),
// answers a held request when told, drops its link on command, and keeps
// its last transaction for the lane's last-transaction query.  The program
// eftpos_simulator (tests/support/eftpos_simulator) runs one for a lane's
// EFTPOS settings to point at; tests may run one in process as well.
//
//   auto terminal = TerminalSimulator::make("dps", {programDir});
//   const auto s = terminal->settings();   // EFTPROV, OCXLOC, MERCHID
//   terminal->setAnswer(TerminalSimulator::Answer::Silent);    // the next purchase is held
//   terminal->setAnswer(TerminalSimulator::Answer::Approve);   // ... and approved now
//   terminal->dropLink();
//
// Each runs on the Qt event loop (the NZ EFTPOS client watches its exchange
// folder on a short timer), so the program's loop, or a test's pumpUntil,
// drives it.  Every request taken and every answer given is reported
// through log, one line each.
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

namespace brindle::testing {

class TerminalSimulator {
public:
    enum class Answer {
        Approve,   // card requests are approved
        Decline,   // ... declined
        Silent,    // ... held without a word, until another answer is set
    };
    struct Options {
        // Where its files go: the DPS client's configuration and install
        // folder (the lane's program folder), the NITRO configuration, the
        // NZ EFTPOS exchange folder, the serial device's link.
        QString folder;
        quint16 port = 0;   // network terminals: 0 takes a free port
    };
    // What the lane's EFTPOS settings hold to reach it.
    struct LaneSettings {
        QString eftProv;     // EFTPROV
        QString ocxLoc;      // OCXLOC
        QString merchId;     // MERCHID
        QString iniSection;  // lines for the lane's brindle.ini, when it needs any
    };

    // "dps", "nitro", "smartlink", "nzeftpos", "twoway", "twoway1",
    // "wolfstrike", "vxlink" or "smartconnect"; nullptr for another name.
    static std::unique_ptr<TerminalSimulator> make(const QString& protocol, const Options& options);
    static QStringList protocols();

    virtual ~TerminalSimulator() = default;
    virtual LaneSettings settings() const = 0;
    // How card requests are answered from now on; a request held is
    // answered so at once (a late answer).
    virtual void setAnswer(Answer answer) = 0;
    // The link is lost: the connection closed, the adapter pulled out and
    // put back, the client gone until the next answer is set.  A request
    // held stays held.
    virtual void dropLink() = 0;
    // Card requests taken so far.
    virtual int cardRequests() const = 0;

    std::function<void(const QString& line)> log;

protected:
    void note(const QString& line) const
    {
        if (log)
            log(line);
    }
    Answer answer_ = Answer::Approve;
};

} // namespace brindle::testing
