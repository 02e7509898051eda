// A lane killed at each write of a sale: the lane's process stops dead
// after the float row, the payment row, the header or the flush; the next
// start completes the sale from the journal, counting nothing twice, and
// the tables check clean.
#include "data/DataError.h"
#include "data/catalogue/DataFolder.h"
#include "journalled_sale.h"
#include "support/JournalFrame.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <gtest/gtest.h>

#include <csignal>

using namespace brindle;
using namespace brindle::pos;
using namespace brindle::testing;

// Run by the test below in a process of its own: stores the journalled
// sale and kills itself after write number BRINDLE_KILL_AT.
TEST(SaleKillChild, StoresTheJournalledSale)
{
    const QByteArray at = qgetenv("BRINDLE_KILL_AT");
    if (at.isEmpty())
        GTEST_SKIP() << "run by SaleKill only";
    SaleJournal journal(qEnvironmentVariable("BRINDLE_KILL_PROGRAM"));
    SaleRecords records(qEnvironmentVariable("BRINDLE_KILL_DATA"), 1);
    const std::optional<StoredSale> sale = journal.read();
    ASSERT_TRUE(sale.has_value());
    int writes = 0;
    storeSale(records, *sale, [&] {
        if (++writes == at.toInt())
            std::raise(SIGKILL);
    });
    journal.clear();
}

TEST(SaleKill, AtEachWriteTheNextStartCompletesTheSaleOnce)
{
    for (int killAt = 1; killAt <= 4; ++killAt) {
        SCOPED_TRACE(killAt);
        JournalledSale sale;
        const CounterLane& lane = sale.lane;
        auto& counter = sale.counter;
        const double slip = sale.slip;
        const StoredSale& stored = sale.stored;
        const FloatTotals& before = stored.floatBefore;
        SaleJournal journal(lane.programDir);

        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("BRINDLE_KILL_AT", QString::number(killAt));
        env.insert("BRINDLE_KILL_PROGRAM", lane.programDir);
        env.insert("BRINDLE_KILL_DATA", lane.dataDir);
        child.setProcessEnvironment(env);
        child.start(QCoreApplication::applicationFilePath(),
                    {"--gtest_filter=SaleKillChild.StoresTheJournalledSale"});
        ASSERT_TRUE(child.waitForFinished(60000));
        EXPECT_EQ(child.exitStatus(), QProcess::CrashExit);
        ASSERT_TRUE(QFile::exists(journal.path()));
        // Killed where asked: what was written before the kill is there.
        EXPECT_TRUE(FloatTotals::of(*tillFloatAt(counter->records(), counter->floatRecNo())).sameAs(stored.floatAfter));
        EXPECT_EQ(hasPaymentRow(counter->records(), slip), killAt >= 2);
        EXPECT_EQ(counter->records().header(slip)->saleType.isEmpty(), killAt < 3);

        // The next start of the lane.
        EXPECT_EQ(completeInterruptedSale(counter->records(), journal), slip);
        EXPECT_FALSE(QFile::exists(journal.path()));
        const TillFloat after = *tillFloatAt(counter->records(), counter->floatRecNo());
        EXPECT_NEAR(after.totSales, before.totSales + 20, 0.001);
        EXPECT_NEAR(after.totInTill, before.totInTill + 12.30, 0.001);
        EXPECT_NEAR(after.change, before.change + 7.70, 0.001);
        EXPECT_TRUE(hasPaymentRow(counter->records(), slip));
        EXPECT_EQ(lane.recordCount(kPaymentTable), 1u);
        const DocketHeader h = *counter->records().header(slip);
        EXPECT_EQ(h.saleType, SaleType::Cash);
        EXPECT_EQ(h.tendered, 20);
        for (const data::FolderDifference& d : data::checkDataFolder(lane.dataDir)) {
            // The lane's folder holds only the counter's tables: others are
            // reported missing; the sale's own tables must be clean.
            for (const QString& table : {kFloatTable, kPaymentTable, kDocketHeaderTable, kDocketLineTable})
                EXPECT_NE(d.table.compare(table, Qt::CaseInsensitive), 0) << d.text.toStdString();
        }
    }
}

// A journal the build before left (the sale as plain JSON) is completed at
// the next start; caught: one of this build with a value changed on the
// disk was stored as it read.
TEST(SaleKill, AJournalOfTheBuildBeforeIsCompletedAndADamagedOneIsRefused)
{
    for (const bool damaged : {true, false}) {
        SCOPED_TRACE(damaged ? "damaged" : "of the build before");
        JournalledSale sale;
        const CounterLane& lane = sale.lane;
        auto& counter = sale.counter;
        const TillFloat before = *tillFloatAt(counter->records(), counter->floatRecNo());
        SaleJournal journal(lane.programDir);
        if (damaged)
            ASSERT_TRUE(damageJournal(journal.path(), "\"TENDERED\":20", "\"TENDERED\":90"));
        else
            ASSERT_TRUE(unframeAsBefore(journal.path()));

        if (damaged) {
            EXPECT_THROW(completeInterruptedSale(counter->records(), journal), data::DataError);
            EXPECT_TRUE(QFile::exists(journal.path()));
            EXPECT_EQ(lane.recordCount(kPaymentTable), 0u);
            continue;
        }
        EXPECT_EQ(completeInterruptedSale(counter->records(), journal), sale.slip);
        EXPECT_FALSE(QFile::exists(journal.path()));
        EXPECT_NEAR(tillFloatAt(counter->records(), counter->floatRecNo())->totSales, before.totSales + 20, 0.001);
        EXPECT_EQ(lane.recordCount(kPaymentTable), 1u);
        EXPECT_EQ(counter->records().header(sale.slip)->tendered, 20);
    }
}
