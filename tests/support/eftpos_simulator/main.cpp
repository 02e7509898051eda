// eftpos_simulator: one of the tests' simulated EFTPOS terminals as a
// program of its own, for a lane's EFTPOS settings to point at when the
// program is tried by hand (or a test drives a lane against it).
//
//   eftpos_simulator PROTOCOL [--folder DIR] [--port N] [--answer approve|decline|silent]
//
// PROTOCOL is dps, nitro, smartlink, nzeftpos, twoway, twoway1, wolfstrike,
// vxlink or smartconnect.  DIR is where its files go: for dps the lane's
// program folder (the DPS client's configuration and install folder), for
// nzeftpos the exchange folder, for the serial terminals the folder of the
// device link; without it a temporary folder is used.  It prints the
// lane's settings, one "NAME=value" line each (EFTPOSON, EFTPROV, OCXLOC,
// MERCHID, and "brindle.ini:" lines when the lane needs them), then
// "ready", and then a line for each request and answer.  Commands, one a
// line on the standard input: approve, decline, silent (card requests are
// held unanswered; approve or decline then answers the one held), drop
// (the link is lost), quit (also at the end of the input).
#include "support/TerminalSimulator.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QSocketNotifier>
#include <QTemporaryDir>
#include <QTextStream>

#include <cstdio>
#include <optional>
#include <unistd.h>

using brindle::testing::TerminalSimulator;

namespace {

void say(const QString& line)
{
    std::fputs(qPrintable(line + QLatin1Char('\n')), stdout);
    std::fflush(stdout);
}

std::optional<TerminalSimulator::Answer> answerNamed(const QString& name)
{
    if (name == QLatin1String("approve"))
        return TerminalSimulator::Answer::Approve;
    if (name == QLatin1String("decline"))
        return TerminalSimulator::Answer::Decline;
    if (name == QLatin1String("silent"))
        return TerminalSimulator::Answer::Silent;
    return std::nullopt;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("A simulated EFTPOS terminal for a lane to use."));
    parser.addHelpOption();
    parser.addPositionalArgument(QStringLiteral("protocol"), TerminalSimulator::protocols().join(QStringLiteral(", ")));
    const QCommandLineOption folderOption(QStringLiteral("folder"), QStringLiteral("Where its files go."),
                                          QStringLiteral("dir"));
    const QCommandLineOption portOption(QStringLiteral("port"), QStringLiteral("TCP port (network terminals)."),
                                        QStringLiteral("port"), QStringLiteral("0"));
    const QCommandLineOption answerOption(QStringLiteral("answer"),
                                          QStringLiteral("How card requests are answered at first."),
                                          QStringLiteral("approve|decline|silent"), QStringLiteral("approve"));
    parser.addOptions({folderOption, portOption, answerOption});
    parser.process(app);
    if (parser.positionalArguments().size() != 1)
        parser.showHelp(2);

    QTemporaryDir scratch;
    TerminalSimulator::Options options;
    options.folder = parser.isSet(folderOption) ? parser.value(folderOption) : scratch.path();
    options.port = quint16(parser.value(portOption).toUInt());
    auto terminal = TerminalSimulator::make(parser.positionalArguments().first(), options);
    const auto first = answerNamed(parser.value(answerOption));
    if (!terminal || !first) {
        std::fputs("Unknown protocol or answer; see --help.\n", stderr);
        return 2;
    }
    terminal->log = say;
    terminal->setAnswer(*first);

    const TerminalSimulator::LaneSettings s = terminal->settings();
    say(QStringLiteral("EFTPOSON=1"));
    say(QStringLiteral("EFTPROV=") + s.eftProv);
    say(QStringLiteral("OCXLOC=") + s.ocxLoc);
    say(QStringLiteral("MERCHID=") + s.merchId);
    if (!s.iniSection.isEmpty()) {
        say(QStringLiteral("brindle.ini:"));
        for (const QString& line : s.iniSection.split(QLatin1Char('\n'), Qt::SkipEmptyParts))
            say(line);
    }
    say(QStringLiteral("ready"));

    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QByteArray pending;
    QObject::connect(&input, &QSocketNotifier::activated, &app, [&] {
        char buf[256];
        const ssize_t n = ::read(STDIN_FILENO, buf, sizeof buf);
        if (n <= 0) {
            input.setEnabled(false);
            app.quit();
            return;
        }
        pending.append(buf, n);
        for (qsizetype end = pending.indexOf('\n'); end >= 0; end = pending.indexOf('\n')) {
            const QString command = QString::fromUtf8(pending.left(end)).trimmed().toLower();
            pending.remove(0, end + 1);
            if (command.isEmpty())
                continue;
            if (const auto a = answerNamed(command)) {
                terminal->setAnswer(*a);
                say(QStringLiteral("answer: ") + command);
            } else if (command == QLatin1String("drop")) {
                terminal->dropLink();
            } else if (command == QLatin1String("quit")) {
                app.quit();
            } else {
                say(QStringLiteral("commands: approve, decline, silent, drop, quit"));
            }
        }
    });
    return app.exec();
}
