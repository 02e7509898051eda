// brindle-data: makes, checks and re-indexes data folders from the table
// catalogue.
//
//   brindle-data create [--if-missing] [--no-company] [--leave-out NAME]...
//                       [--old-structure NAME]... [FOLDER] [-- PROGRAM-ARGS]
//   brindle-data check [FOLDER] [-- PROGRAM-ARGS]
//   brindle-data reindex [FOLDER] [-- PROGRAM-ARGS]
//
// Without FOLDER the program's configured data folder is used; PROGRAM-ARGS
// are the program's own arguments (such as --program-dir DIR) by which it is
// found.  check first raises a number counter that stands behind the
// numbers its tables hold (data/catalogue/Counters.h) and says so on the
// error stream and in the log.  Exit status: 0 done (check: the folder
// matches the catalogue),
// 1 failed (check: differences were printed), 2 wrong usage.  A check of a
// large table prints how far it has got ("Checking SalesDet.dbf: 40%") on
// the error stream.
#include "data/DataError.h"
#include "data/catalogue/Counters.h"
#include "data/catalogue/DataFolder.h"
#include "platform/LogFile.h"
#include "platform/Paths.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QStringList>

#include <cstdio>
#include <optional>

using namespace brindle;

namespace {

// Rows and index entries of a table beyond which the check shows progress.
constexpr uint64_t kProgressAbove = 200000;

void print(FILE* to, const QString& text)
{
    std::fputs(text.toLocal8Bit().constData(), to);
    std::fputc('\n', to);
}

int usage(const QString& problem)
{
    if (!problem.isEmpty())
        print(stderr, "brindle-data: " + problem);
    print(stderr, "usage: brindle-data create [--if-missing] [--no-company] [--leave-out TABLE]...\n"
                  "                           [--old-structure TABLE]... [FOLDER] [-- PROGRAM-ARGS]\n"
                  "       brindle-data check [FOLDER] [-- PROGRAM-ARGS]\n"
                  "       brindle-data reindex [FOLDER] [-- PROGRAM-ARGS]");
    return 2;
}

struct Command {
    QString verb;
    QString folder;
    bool ifMissing = false;
    data::DataFolderOptions options;
    QStringList programArgs;
};

// Returns an empty string when the arguments make sense, else the problem.
QString parse(const QStringList& args, Command& cmd)
{
    if (args.size() < 2)
        return "no command given";
    cmd.verb = args[1];
    if (cmd.verb != "create" && cmd.verb != "check" && cmd.verb != "reindex")
        return "unknown command " + cmd.verb;
    for (int i = 2; i < args.size(); ++i) {
        const QString& a = args[i];
        auto value = [&](QString& out) -> bool {
            if (i + 1 >= args.size())
                return false;
            out = args[++i];
            return true;
        };
        if (a == "--") {
            cmd.programArgs = args.mid(i + 1);
            break;
        }
        if (cmd.verb == "create" && a == "--if-missing") {
            cmd.ifMissing = true;
        } else if (cmd.verb == "create" && a == "--no-company") {
            cmd.options.newShopRow = false;
        } else if (cmd.verb == "create" && (a == "--leave-out" || a == "--old-structure")) {
            QString name;
            if (!value(name))
                return a + " needs a table name";
            (a == "--leave-out" ? cmd.options.leaveOut : cmd.options.oldStructure).push_back(name);
        } else if (a.startsWith("-")) {
            return "unknown option " + a;
        } else if (cmd.folder.isEmpty()) {
            cmd.folder = a;
        } else {
            return "more than one folder given";
        }
    }
    return {};
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    Command cmd;
    const QString problem = parse(app.arguments(), cmd);
    if (!problem.isEmpty())
        return usage(problem);
    const platform::Paths paths = platform::Paths::resolve(QStringList{app.arguments()[0]} + cmd.programArgs);
    if (cmd.folder.isEmpty())
        cmd.folder = paths.dataDir();
    // What the tool mends on its way (an index a lane left half changed)
    // goes to the lane's log as well as to the error stream, when the
    // program folder is there; the tool makes no program folder.
    std::optional<platform::LogFile> log;
    if (QFileInfo(paths.programDir()).isDir()) {
        log.emplace(paths.programDir(), QStringLiteral("brindle-data"));
        log->install();
    }

    try {
        if (cmd.verb == "create") {
            if (cmd.ifMissing && QFileInfo::exists(cmd.folder))
                return 0;
            data::createDataFolder(cmd.folder, cmd.options);
            print(stdout, "Created the data folder " + cmd.folder);
            return 0;
        }
        if (cmd.verb == "check") {
            // A table whose rows and keys take long to check says how far
            // it has got, on the error stream (the differences go to the
            // output).
            data::CheckOptions options;
            options.progress = [](const data::CheckProgress& p) {
                if (p.total >= kProgressAbove && p.done > 0)
                    print(stderr, QString("Checking %1: %2%").arg(p.table).arg(p.done * 100 / p.total));
            };
            options.progressStep = kProgressAbove / 2;
            // A counter a power cut left behind the numbers its tables hold
            // is raised first (each mend goes to the error stream and the
            // log); a table that stops the mend is reported by the check.
            try {
                data::mendCounters(cmd.folder);
            } catch (const data::DataError& e) {
                print(stderr, "The number counters could not be checked: " + QString::fromLocal8Bit(e.what()));
            }
            const auto differences = data::checkDataFolder(cmd.folder, options);
            for (const auto& d : differences)
                print(stdout, d.table + ": " + d.text);
            if (differences.empty())
                print(stdout, cmd.folder + " matches the catalogue");
            return differences.empty() ? 0 : 1;
        }
        data::rebuildIndexes(cmd.folder);
        print(stdout, "Rebuilt the indexes of " + cmd.folder);
        return 0;
    } catch (const std::exception& e) {
        print(stderr, "brindle-data: " + QString::fromLocal8Bit(e.what()));
        return 1;
    }
}
