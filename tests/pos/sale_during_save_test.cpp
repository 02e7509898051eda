// A system save while another lane stores a paid sale: the save waits for
// the sale's last write (or refuses), so no copy ever holds a sale whose
// float row counts money its docket and payment row do not show.
#include "journalled_sale.h"
#include "shell/SystemSave.h"

#include <QCoreApplication>
#include <QDir>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cstdio>
#include <iostream>
#include <string>
#include <thread>

namespace sale_during_save_test {

using namespace brindle;
using namespace brindle::pos;
using namespace brindle::testing;

// Run by the tests below in a process of its own: stores the journalled
// sale, and after write number BRINDLE_PAUSE_AT says "paused" and waits
// for a line on its input before it goes on.
TEST(SaleDuringSaveChild, StoresTheJournalledSale)
{
    const QByteArray at = qgetenv("BRINDLE_PAUSE_AT");
    if (at.isEmpty())
        GTEST_SKIP() << "run by SaleDuringSave only";
    SaleJournal journal(qEnvironmentVariable("BRINDLE_PAUSE_PROGRAM"));
    SaleRecords records(qEnvironmentVariable("BRINDLE_PAUSE_DATA"), 1);
    const std::optional<StoredSale> sale = journal.read();
    ASSERT_TRUE(sale.has_value());
    int writes = 0;
    storeSale(records, *sale, [&] {
        if (++writes == at.toInt()) {
            std::fputs("paused\n", stdout);
            std::fflush(stdout);
            std::string line;
            std::getline(std::cin, line);
        }
    });
    journal.clear();
}

namespace {

// A lane with a paid docket journalled, ready to be stored.
struct PaidDocket : JournalledSale {
    // Starts storing the sale in another process, which pauses after write
    // number pauseAt (float row, payment row, header, flush).
    void startStoring(QProcess& child, int pauseAt)
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("BRINDLE_PAUSE_AT", QString::number(pauseAt));
        env.insert("BRINDLE_PAUSE_PROGRAM", lane.programDir);
        env.insert("BRINDLE_PAUSE_DATA", lane.dataDir);
        child.setProcessEnvironment(env);
        child.start(QCoreApplication::applicationFilePath(),
                    {"--gtest_filter=SaleDuringSaveChild.StoresTheJournalledSale"});
        ASSERT_TRUE(child.waitForStarted(60000));
        // GoogleTest's own lines come first.
        for (;;) {
            while (!child.canReadLine())
                ASSERT_TRUE(child.waitForReadyRead(60000)) << child.readAllStandardError().toStdString();
            if (child.readLine().trimmed() == "paused")
                return;
        }
    }

    static void finishStoring(QProcess& child)
    {
        child.write("go\n");
        ASSERT_TRUE(child.waitForFinished(60000));
        EXPECT_EQ(child.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(child.exitCode(), 0) << child.readAllStandardOutput().toStdString();
    }

    // The saved copy in folder holds the sale whole: the float counts it,
    // its payment row is there and its header is paid.
    void expectWholeSaleIn(const QString& folder) const
    {
        SaleRecords copy(folder, 1);
        EXPECT_TRUE(FloatTotals::of(*tillFloatAt(copy, counter->floatRecNo())).sameAs(stored.floatAfter));
        EXPECT_TRUE(hasPaymentRow(copy, slip));
        EXPECT_EQ(copy.header(slip)->saleType, SaleType::Cash);
        EXPECT_EQ(copy.header(slip)->tendered, 20);
    }
};

} // namespace

TEST(SaleDuringSave, ASaveWhileASaleIsHalfStoredRefusesAndCopiesNothing)
{
    for (int pauseAt = 1; pauseAt <= 3; ++pauseAt) {
        SCOPED_TRACE(pauseAt);
        PaidDocket docket;
        QTemporaryDir backup;
        QProcess child;
        docket.startStoring(child, pauseAt);

        const shell::CopyReport r = shell::saveShop(docket.lane.dataDir, backup.path(), {}, 50);
        EXPECT_EQ(r.refusal,
                  "A sale is being stored, or the data saved or restored, on another lane.  Try again in a moment.");
        EXPECT_TRUE(QDir(backup.path()).isEmpty());

        PaidDocket::finishStoring(child);
        const shell::CopyReport done = shell::saveShop(docket.lane.dataDir, backup.path());
        ASSERT_TRUE(done.ok()) << done.refusal.toStdString() << done.failed.join("\n").toStdString();
        docket.expectWholeSaleIn(backup.path());
    }
}

TEST(SaleDuringSave, ASaveStartedWhileASaleIsStoredWaitsForItsLastWrite)
{
    PaidDocket docket;
    QTemporaryDir backup;
    QProcess child;
    docket.startStoring(child, 2);   // the float row and the payment row written, the header not yet
    shell::CopyReport r;
    std::thread save([&] { r = shell::saveShop(docket.lane.dataDir, backup.path(), {}, 60000); });
    PaidDocket::finishStoring(child);
    save.join();
    ASSERT_TRUE(r.ok()) << r.refusal.toStdString() << r.failed.join("\n").toStdString();
    docket.expectWholeSaleIn(backup.path());
}

} // namespace sale_during_save_test
