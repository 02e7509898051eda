// The label print queue: the queue form's batches, the sheets it feeds and
// what their runs take off it, and lanes queuing while another prints.
#include "data/DataError.h"
#include "data/Table.h"
#include "labels/LabelQueue.h"
#include "labels/LabelQueueEntry.h"
#include "labels/LabelRuns.h"
#include "labels_fixture.h"
#include "support/QtPrinting.h"

#include <QDir>
#include <gtest/gtest.h>

#include <csignal>
#include <map>
#include <sys/wait.h>
#include <unistd.h>

namespace label_queue_test {

using namespace brindle;
using namespace brindle::labels;
using brindle::testing::LabelShop;
using brindle::testing::times;

namespace {

// The tests run the label queue against the files of a temporary shop and compare what stays
// queued with what was printed. Form tests queue batches through Save and read the table back.
// Sheet tests follow a fixed order: start reads the rows and lays out pages, finish takes those
// same rows off, and what is queued between the two must survive. The last two tests fork real
// processes, called lanes, that share the data folder and are kept in step by pipes. A lane
// reports back only through its exit code and what it writes to a pipe.
const QDate kSheetDay(2024, 3, 10);

// The code columns of each band of a sheet, "A A A" per band.
QStringList bandCodes(const report::PageList& pages)
{
    // Items are tied to a band by its seq, not by their position on the page. A column that is
    // missing or has empty text becomes "-", so a blank label still holds its place: "CHEESE - -".
    QStringList bands;
    for (const report::Page& page : pages.pages)
        for (const report::PlacedBand& band : page.bands) {
            QStringList codes;
            for (const char* column : {"Code1", "Code2", "Code3"}) {
                QString text;
                for (const report::PlacedItem& item : page.items)
                    if (item.bandSeq == band.seq && item.item == QLatin1String(column))
                        text = item.text;
                codes << (text.isEmpty() ? "-" : text);
            }
            bands << codes.join(' ');
        }
    return bands;
}

int bandItems(const report::PageList& pages, int band, const QString& prefix)
{
    // Counts by prefix because one printed bar code is made of many items whose names begin alike.
    // Band numbers start at 0, so band 2 is the third.
    int n = 0;
    for (const report::Page& page : pages.pages)
        for (const report::PlacedItem& item : page.items)
            if (item.bandSeq == band && item.item.startsWith(prefix))
                ++n;
    return n;
}

// Ends a forked lane: its exit code counts its failed checks.
[[noreturn]] void endLane(int failures)
{
    // _exit runs no destructors and no exit handlers, so the child's copies of the fixture and of
    // the test framework end without acting on what the parent still uses.
    _exit(failures);
}

// Blocks until the child ends. A child killed by a signal gives 100 plus the signal number, so a
// lane stopped by its alarm (SIGALRM, 14) shows as 114 and not as a small count of failures.
int waitLane(pid_t pid)
{
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 100 + (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
}

}  // namespace

// --- the queue form -----------------------------------------------------------------

TEST(LabelQueue, SaveQueuesOneBatchPerOpening)
{
    LabelShop shop;
    LabelQueueEntry entry(shop.dataDir(), 1, "9400001000015");
    EXPECT_EQ(entry.Save("6"), "");
    EXPECT_FALSE(entry.saveEnabled()) << "one opening queues one batch";
    EXPECT_EQ(shop.queued(), times(6, "9400001000015"));
    // The first form has used up its one Save, so a second batch needs a new form. Its 4 rows add
    // to the 6 already queued.
    LabelQueueEntry again(shop.dataDir(), 1, "9400001000015");
    EXPECT_EQ(again.Save("4"), "") << "any number is queued unchanged";
    EXPECT_EQ(shop.queued(), times(10, "9400001000015")) << "two openings, two batches";
    EXPECT_TRUE(shop.queued(2).isEmpty()) << "another company's queue is not touched";
    EXPECT_EQ(LabelQueueEntry::title("NOBAR"), "Setting labels to print for : NOBAR");
}

TEST(LabelQueue, ANumberBelowOneIsRefusedWithTheMessage)
{
    LabelShop shop;
    LabelQueueEntry entry(shop.dataDir(), 1, "APPLE");
    // Zero and negative numbers share one message, while text that is no number gets its own. Save
    // stays enabled after a refusal, so the same form can be corrected.
    for (const char* text : {"0", "-3"}) {
        EXPECT_EQ(entry.Save(text), LabelQueueEntry::kNoNumber) << text;
        EXPECT_TRUE(entry.saveEnabled()) << text;
    }
    EXPECT_EQ(entry.Save("x3"), "'x3' is not a whole number.");
    EXPECT_TRUE(shop.queued().isEmpty());
}

// Fault: a batch that failed part way left the rows before the failure in
// the queue, without a word.
TEST(LabelQueue, ABatchThatCannotBeQueuedWholeLeavesNothing)
{
    LabelShop shop;
    shop.queue(1, "CHEESE", 2);
    // The hook throws at row 3 of a batch of 6, which stops the batch part way. The two CHEESE
    // rows queued before show that undoing the batch leaves older rows alone.
    LabelQueue::beforeBatchRow = [](int row) {
        if (row == 3)
            throw data::DataError("BarCodes.dbf: the disk is full.");
    };
    LabelQueueEntry entry(shop.dataDir(), 1, "APPLE");
    const QString said = entry.Save("6");
    // The hook is static and would also act on the later Save here and on other tests, so it is
    // cleared before anything is checked.
    LabelQueue::beforeBatchRow = nullptr;
    EXPECT_EQ(said, "The labels could not be queued: BarCodes.dbf: the disk is full.");
    EXPECT_TRUE(entry.saveEnabled()) << "the user may try again";
    EXPECT_EQ(shop.queued(), times(2, "CHEESE")) << "none of the batch stays";
    EXPECT_EQ(entry.Save("3"), "");
    // The same form queues again after the failure. APPLE stands first because queued() sorts its
    // codes.
    EXPECT_EQ(shop.queued(), times(3, "APPLE") + times(2, "CHEESE"));
}

// --- the sheets ---------------------------------------------------------------------

// Fault: the three columns of a band showed one item, the band's last.
TEST(LabelSheets, EachColumnPrintsTheItemOfItsOwnRow)
{
    LabelShop shop;
    shop.queue(1, "9400001000039", 2);   // C: Cheddar, by bar code
    shop.queue(1, "9400001000015", 6);   // A: Apple box
    shop.queue(1, "NOBAR", 1);           // B: by stock code, no bar code
    // Both kinds can read the same nine rows because finish is not called in this loop.
    for (SheetKind kind : {SheetKind::A4WithBarcodes, SheetKind::A4NoBarcodes}) {
        SheetRun run(shop.dataDir(), 1, kind);
        const LabelPages out = run.start(kSheetDay, kHorizontalLabels);
        // Cheddar was queued first but prints after Apple: the sheet orders the rows by code, not
        // by time of queuing. Nine rows fill three bands of three, and the last one mixes two
        // items.
        EXPECT_EQ(bandCodes(out.pages), (QStringList{"APPLE APPLE APPLE", "APPLE APPLE APPLE",
                                                     "CHEESE CHEESE NOBAR"}));
        EXPECT_EQ(run.rowsRead().size(), 9u);
        const report::Page& page = out.pages.pages.at(0);
        EXPECT_EQ(page.texts("Price3").last(), "$12.50");
        EXPECT_EQ(page.texts("Description1").last(), "Cheddar");
        if (kind == SheetKind::A4WithBarcodes) {
            EXPECT_GT(bandItems(out.pages, 2, "Barcode1"), 20) << "Cheddar's bars";
            EXPECT_EQ(bandItems(out.pages, 2, "Barcode3"), 0) << "NOBAR has no bar code";
            EXPECT_GT(bandItems(out.pages, 1, "Barcode3"), 20) << "the next band shows its bar codes again";
        } else {
            EXPECT_EQ(page.find("Barcode1"), nullptr);
            EXPECT_DOUBLE_EQ(page.find("Description1")->font.pointSize, 10);
        }
    }
    EXPECT_EQ(shop.queued().size(), 9) << "the sheets only read the queue";
}

TEST(LabelSheets, ALastBandOfOneRowPrintsThreeLabels)
{
    // Five rows make two bands. The second holds the fourth CHEESE and ZZUNKNOWN, and its third
    // column repeats ZZUNKNOWN, which has no item, hence "CHEESE - -".
    LabelShop shop;
    shop.queue(1, "CHEESE", 4);
    shop.queue(1, "ZZUNKNOWN", 1);
    SheetRun run(shop.dataDir(), 1, SheetKind::A4WithBarcodes);
    EXPECT_EQ(bandCodes(run.start(kSheetDay, kHorizontalLabels).pages),
              (QStringList{"CHEESE CHEESE CHEESE", "CHEESE - -"}))
        << "a code of no item prints an empty column; the rest repeat the band's last row";
}

// Fault: the hub deleted every row of the company after each preview,
// rows another lane queued meanwhile included.
TEST(LabelSheets, FinishingTakesOnlyTheRowsTheSheetRead)
{
    LabelShop shop;
    shop.queue(1, "APPLE", 3);
    shop.queue(2, "APPLE", 3);
    SheetRun run(shop.dataDir(), 1, SheetKind::A4NoBarcodes);
    // The run remembers the rows it read here, and finish works from that list. The three CHEESE
    // rows added next are not on it and stay.
    run.start(kSheetDay, kHorizontalLabels);
    shop.queue(1, "CHEESE", 3);   // another lane, while the preview is open
    const QueueRemoval removed = run.finish();
    EXPECT_TRUE(removed.ok()) << removed.error.toStdString();
    EXPECT_EQ(removed.removed, 3);
    EXPECT_EQ(shop.queued(), times(3, "CHEESE"));
    EXPECT_EQ(shop.queued(2), times(3, "APPLE"));
    EXPECT_EQ(run.finish().removed, 0) << "a second finish does nothing";
}

TEST(LabelSheets, AnEmptyQueuePrintsNothing)
{
    LabelShop shop;
    // Finishing a run that read no rows is allowed and counts as success.
    SheetRun run(shop.dataDir(), 1, SheetKind::A4WithBarcodes);
    EXPECT_EQ(run.start(kSheetDay, kHorizontalLabels).pages.pageCount(), 0);
    EXPECT_TRUE(run.finish().ok());
}

// Fault: three across emptied the company's whole queue, losing the labels
// queued for the A4 sheet.
TEST(LabelSheets, ThreeAcrossWithFiveRowsQueuedUsesThemAndTakesOnlyItsCode)
{
    LabelShop shop;
    shop.queue(1, "CHEESE", 5);
    shop.queue(1, "APPLE", 2);
    SheetRun run(shop.dataDir(), 1, SheetKind::ZebraThreeAcross);
    // The code given to start limits the run to that item's rows. Five CHEESE rows make two bands,
    // the sixth label repeating the fifth row, and the APPLE rows are neither printed nor removed.
    const LabelPages out = run.start(kSheetDay, "Label", "CHEESE");
    EXPECT_EQ(run.rowsAdded(), 0) << "rows of the code are queued already";
    EXPECT_EQ(bandCodes(out.pages), (QStringList{"CHEESE CHEESE CHEESE", "CHEESE CHEESE CHEESE"}));
    EXPECT_EQ(out.pages.pageCount(), 2) << "one 96 x 28 page a band";
    EXPECT_TRUE(run.finish().ok());
    EXPECT_EQ(shop.queued(), times(2, "APPLE"));

    // No NOBAR row is queued, so start adds three itself, enough for one band. They are real queue
    // rows until finish removes them.
    SheetRun fresh(shop.dataDir(), 1, SheetKind::ZebraThreeAcross);
    const LabelPages three = fresh.start(kSheetDay, "Label", "NOBAR");
    EXPECT_EQ(fresh.rowsAdded(), 3);
    EXPECT_EQ(bandCodes(three.pages), QStringList{"NOBAR NOBAR NOBAR"});
    EXPECT_EQ(shop.queued(), times(2, "APPLE") + times(3, "NOBAR"));
    fresh.finish();
    EXPECT_EQ(shop.queued(), times(2, "APPLE"));
}

// Fault: "delete until none is left" spun for ever on a row it could not
// delete.
TEST(LabelSheets, ARowThatCannotBeDeletedEndsTheEmptyingWithAMessage)
{
    LabelShop shop;
    shop.queue(1, "APPLE", 2);
    shop.queue(1, "BANANA", 2);
    shop.queue(1, "CHEESE", 2);
    LabelQueue queue(shop.dataDir(), 1);
    // Read before the fork, so parent and child mean the same record by rows[3].
    const std::vector<QueueRow> rows = queue.rows();
    ASSERT_EQ(rows.size(), 6u);
    int held[2], release[2];
    ASSERT_EQ(pipe(held), 0);
    ASSERT_EQ(pipe(release), 0);
    const pid_t lane = fork();
    ASSERT_GE(lane, 0);
    if (lane == 0) {
        // Ends the child if the parent stops early and never sends the release byte.
        alarm(20);
        data::Table t;
        t.open(shop.dataDir(), "BarCodes.dbf");
        t.goTo(rows[3].recNo);   // the second BANANA, the fourth row read
        t.edit();                // holds the row's lock
        char c = 'x';
        (void)!write(held[1], &c, 1);
        (void)!read(release[0], &c, 1);
        t.cancel();
        endLane(0);
    }
    char c = 0;
    // Waits for the child's byte, sent once it holds the lock. Without this the removal could run
    // first and find every row free.
    ASSERT_EQ(read(held[0], &c, 1), 1);
    // The child lets go only after remove has returned, so a longer wait could not succeed and
    // would only slow the test.
    queue.setLockWait(50);
    const QueueRemoval removed = queue.remove(rows);
    (void)!write(release[1], &c, 1);
    EXPECT_EQ(waitLane(lane), 0);
    EXPECT_FALSE(removed.ok());
    // Rows go in the order read: two APPLE and the first BANANA are removed, then the locked
    // BANANA stops the work. The 3 left are that row and both CHEESE rows, which were not locked
    // but are no longer tried.
    EXPECT_EQ(removed.removed, 3);
    EXPECT_EQ(removed.left, 3);
    EXPECT_TRUE(removed.error.startsWith("Not every printed label could be taken off the print queue: "))
        << removed.error.toStdString();
    EXPECT_EQ(shop.queued(), (QStringList{"BANANA", "CHEESE", "CHEESE"}));
    for (int fd : {held[0], held[1], release[0], release[1]})
        ::close(fd);
}

// Two lanes queue labels for the same company while a third prints sheets
// and takes what it printed off the queue: every row queued is printed once
// or still waits.
TEST(LabelSheets, LanesQueuingWhileAnotherPrintsLoseNoRow)
{
    LabelShop shop;
    constexpr int kBatches = 25;
    int printedPipe[2], stopPipe[2];
    ASSERT_EQ(pipe(printedPipe), 0);
    ASSERT_EQ(pipe(stopPipe), 0);
    const QString folder = shop.dataDir();

    pid_t queuing[2];
    for (int lane = 0; lane < 2; ++lane) {
        queuing[lane] = fork();
        ASSERT_GE(queuing[lane], 0);
        if (queuing[lane] == 0) {
            alarm(30);
            int failures = 0;
            LabelQueue queue(folder, 1);
            for (int b = 0; b < kBatches; ++b) {
                try {
                    // Each batch has its own code, so a lost or doubled row can be traced: lane 1,
                    // batch 7 queues "B07" 1 + 7 % 4 = 4 times. A lane queues 61 rows in all.
                    queue.addBatch(QStringLiteral("%1%2").arg(QChar(u'A' + lane)).arg(b, 2, 10, QChar(u'0')),
                                   1 + b % 4);
                } catch (...) {
                    // Counted, not passed on, because an exception leaving the test body would let
                    // the child carry on as a second test program.
                    ++failures;
                }
            }
            endLane(failures);
        }
    }
    const pid_t printer = fork();
    ASSERT_GE(printer, 0);
    if (printer == 0) {
        alarm(30);
        ::close(stopPipe[1]);
        int failures = 0;
        bool stopping = false;
        for (;;) {
            // a stop note arrives once both queuing lanes are done: one more sheet
            fd_set fds;
            // select changes the set it is given, so it is filled again on each pass.
            FD_ZERO(&fds);
            FD_SET(stopPipe[0], &fds);
            timeval none{0, 0};
            // A zero timeout makes this a poll. Nothing is written to this pipe: it turns readable
            // when its last write end is closed, which is why the printer closes its own copy
            // first.
            if (!stopping && select(stopPipe[0] + 1, &fds, nullptr, nullptr, &none) > 0)
                stopping = true;
            try {
                SheetRun run(folder, 1, SheetKind::A4WithBarcodes);
                run.start(kSheetDay, kHorizontalLabels);
                // The codes are reported between start and finish, from the rows this run read, so
                // rows queued meanwhile are not claimed as printed.
                QByteArray printed;
                for (const QueueRow& row : run.rowsRead())
                    printed += row.barCode.toLatin1() + '\n';
                (void)!write(printedPipe[1], printed.constData(), size_t(printed.size()));
                if (!run.finish().ok())
                    ++failures;
            } catch (...) {
                ++failures;
            }
            // Tested after the sheet, not before, so one full run follows the stop note and picks
            // up rows queued last.
            if (stopping)
                break;
        }
        endLane(failures);
    }
    ::close(printedPipe[1]);
    ::close(stopPipe[0]);
    // Both lanes must have ended before the stop pipe is closed, or the printer's last sheet could
    // miss rows.
    EXPECT_EQ(waitLane(queuing[0]), 0);
    EXPECT_EQ(waitLane(queuing[1]), 0);
    ::close(stopPipe[1]);
    QByteArray printed;
    char buffer[4096];
    // Reads until the printer exits and so closes the last write end. The parent closed its own
    // copy earlier, as otherwise this loop would not end.
    for (ssize_t n; (n = read(printedPipe[0], buffer, sizeof buffer)) > 0;)
        printed.append(buffer, int(n));
    ::close(printedPipe[0]);
    EXPECT_EQ(waitLane(printer), 0);

    // Comparing counts per code catches both errors: a lost row makes a count too low, a row
    // printed twice or printed and still queued makes it too high.
    std::map<QString, int> expected, seen;
    for (int lane = 0; lane < 2; ++lane)
        for (int b = 0; b < kBatches; ++b)
            expected[QStringLiteral("%1%2").arg(QChar(u'A' + lane)).arg(b, 2, 10, QChar(u'0'))] = 1 + b % 4;
    for (const QByteArray& code : printed.split('\n'))
        if (!code.isEmpty())
            ++seen[QString::fromLatin1(code)];
    for (const QString& code : shop.queued())
        ++seen[code];
    EXPECT_EQ(seen, expected) << "every label queued is printed once or still queued";
}

}  // namespace label_queue_test
