// Lanes selling at once on one data folder while one of them is killed and
// started again and a reader that keeps its tables open asks for dockets
// (see bench/lane_stress_common.h; the soak run is bench/lane_soak_bench).
// Afterwards the independent readers read the tables and indexes as ours do.
#include "bench/lane_stress_common.h"
#include "support/SourceTree.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

#include <random>

#include <gtest/gtest.h>

using namespace brindle::data;

namespace {

QByteArray runReader(const QString& program, const QStringList& args)
{
    QProcess p;
    p.start(program, args);
    if (!p.waitForFinished(120000) || p.exitCode() != 0) {
        ADD_FAILURE() << program.toStdString() << " " << args.join(' ').toStdString() << ": "
                      << p.readAllStandardError().toStdString();
        return {};
    }
    return p.readAllStandardOutput();
}

// dbfread's live rows of a table: one text per row of the given columns.
std::vector<QString> dbfreadRows(const QString& file, const QStringList& columns)
{
    const QJsonObject out = QJsonDocument::fromJson(runReader(
        "/usr/bin/python3", {brindle::testing::sourceFile("tests/data/oracle/dbf_oracle.py"), "read", file})).object();
    std::vector<QString> rows;
    for (const QJsonValue& row : out["dbfread"].toArray()) {
        QStringList values;
        for (const QString& c : columns)
            values << row.toObject()[c].toVariant().toString();
        rows.push_back(values.join('|'));
    }
    return rows;
}

std::vector<QString> ourRows(const QString& folder, const QString& table, const QStringList& columns)
{
    Table t;
    t.open(folder, table);
    std::vector<QString> rows;
    for (t.first(); !t.eof(); t.next()) {
        QStringList values;
        for (const QString& c : columns)
            values << t.field(c).value().toString();
        rows.push_back(values.join('|'));
    }
    return rows;
}

// XBase::Index's entries of a character tag: "key|recno", trailing blanks gone.
std::set<QString> dumpedEntries(const QString& indexFile, const QString& tag)
{
    std::set<QString> out;
    const QByteArray text =
        runReader("perl", {brindle::testing::sourceFile("tests/data/oracle/cdx_dump.pl"), indexFile, tag, "raw"});
    for (const QByteArray& line : text.split('\n')) {
        const QList<QByteArray> parts = line.split('\t');
        if (parts.size() != 2)
            continue;
        out.insert(QString::fromLatin1(QByteArray::fromHex(parts[0]).trimmed()) + "|" + parts[1]);
    }
    return out;
}

// Every record's key in a character tag on the field, deleted records included.
std::set<QString> ourEntries(const QString& folder, const QString& table, const QString& field)
{
    Table t;
    t.open(folder, table);
    t.setShowDeleted(true);
    std::set<QString> out;
    for (t.first(); !t.eof(); t.next())
        out.insert(t.field(field).asString() + "|" + QString::number(t.recNo()));
    return out;
}

} // namespace

TEST(LaneStressTest, LanesSellWhileOneIsKilledAndAnOpenLaneReads)
{
    QTemporaryDir dir;
    const QString folder = dir.path() + "/data";
    lanestress::createFolder(folder);
    const lanestress::Settings s{.lanes = 4,
                                 .docketsPerLane = 150,
                                 .victimDockets = 1000,
                                 .kills = 6,
                                 .killMinMs = 10,
                                 .killMaxMs = 100,
                                 // A guard against a hung lane, not a speed figure: a sanitized
                                 // build on a machine shared with other builds takes minutes.
                                 .timeoutSeconds = 480,
                                 .seed = std::random_device()()};
    lanestress::Outcome out = lanestress::run(folder, s);
    lanestress::checkFolder(folder, s.lanes, out);
    auto lines = [](const std::vector<std::string>& v) {
        std::string text;
        for (const std::string& f : v)
            text += f + "\n";
        return text;
    };
    EXPECT_TRUE(out.failures.empty()) << lines(out.failures);
    // What a lane that stays open sees of the others' dockets.
    EXPECT_TRUE(out.readerFailures.empty()) << lines(out.readerFailures);
    EXPECT_GE(out.kills, 3) << "lane 0 finished before it could be killed often enough";
    EXPECT_EQ(out.dockets, s.victimDockets + (s.lanes - 1) * s.docketsPerLane);
    EXPECT_GT(out.readerLookups, 0);
    std::printf("%d dockets in %.1f s, lane 0 killed %d times (%d failed starts), reader: %d rounds, %d lookups\n",
                out.dockets, out.seconds, out.kills, out.failedStarts, out.readerRounds, out.readerLookups);

    // The independent readers read the same rows and index entries.
    try {
        const QStringList headerColumns{"COYCODE", "SLIPNO", "SLIPCOY", "NETAMT"};
        const QStringList lineColumns{"COYCODE", "SLIPCOY", "SLIPNO", "MATCODE", "NETPRICE"};
        EXPECT_EQ(dbfreadRows(folder + "/CshSales.dbf", headerColumns), ourRows(folder, "CshSales", headerColumns));
        EXPECT_EQ(dbfreadRows(folder + "/SalesDet.dbf", lineColumns), ourRows(folder, "SalesDet", lineColumns));
        EXPECT_EQ(dumpedEntries(folder + "/CshSales.cdx", "SLIPCOY"), ourEntries(folder, "CshSales", "SLIPCOY"));
        EXPECT_EQ(dumpedEntries(folder + "/SalesDet.cdx", "SLIPCOY"), ourEntries(folder, "SalesDet", "SLIPCOY"));
    } catch (const DataError& e) {
        ADD_FAILURE() << "the tables could not be read for the independent readers: " << e.what();
    }
}
