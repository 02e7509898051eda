/*
 * Exercises printer lookup, selection and job submission, first against a fake driver that records
 * each job and then through a private CUPS daemon. The tests share the one Printers instance, so a
 * fake is put in place before that instance is asked for names or given work. A choice made with
 * selectByName or setCurrentIndex then decides where jobs without a printer name go. The painted
 * text is read back out of the resulting PDF, which checks the whole path from paint callback to
 * output.
 */
#include "support/FakePrinters.h"
#include "support/PrivateCups.h"
#include "platform/Printers.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPainter>
#include <QPagedPaintDevice>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>
#include <unistd.h>

using brindle::platform::PrintJobSetup;
using brindle::platform::Printers;
using brindle::testing::ScopedFakePrinters;

namespace {

// Serves as the paint callback of a job: false means painting could not start or finish. end() is
// called explicitly because its result would be lost if the destructor closed the painter.
bool paintText(QPagedPaintDevice& device, const QString& text)
{
    QPainter painter;
    if (!painter.begin(&device))
        return false;
    painter.setFont(QFont("Liberation Sans", 12));
    painter.drawText(QPointF(200, 400), text);
    return painter.end();
}

}  // namespace

TEST(Printers, ListLookupsAndTheCurrentPrinter)
{
    ScopedFakePrinters fake({"Receipt", "Kitchen", "Office A4"}, "Office A4");
    Printers& printers = Printers::instance();
    EXPECT_EQ(printers.names(), (QStringList{"Receipt", "Kitchen", "Office A4"}));
    EXPECT_EQ(printers.defaultName(), "Office A4");
    EXPECT_EQ(printers.indexOf("Kitchen"), 1);
    EXPECT_EQ(printers.indexOf("kitchen"), -1);  // names match exactly
    EXPECT_EQ(printers.indexOf(""), -1);
    // With three printers the valid indexes are 0 to 2, so 3 is the first past the end; both sides
    // give an empty name.
    EXPECT_EQ(printers.nameAt(0), "Receipt");
    EXPECT_EQ(printers.nameAt(3), "");
    EXPECT_EQ(printers.nameAt(-1), "");

    // nothing chosen: the default printer
    EXPECT_EQ(printers.currentIndex(), -1);
    EXPECT_EQ(printers.currentName(), "Office A4");
    EXPECT_EQ(printers.selectByName("Receipt"), 0);
    EXPECT_EQ(printers.currentName(), "Receipt");
    // a name that is not installed selects the default printer
    EXPECT_EQ(printers.selectByName("Gone"), -1);
    EXPECT_EQ(printers.currentName(), "Office A4");
    printers.setCurrentIndex(1);
    EXPECT_EQ(printers.currentName(), "Kitchen");
    // Index 7 is outside the three printers and reads back as -1, the same state as nothing
    // chosen.
    printers.setCurrentIndex(7);
    EXPECT_EQ(printers.currentIndex(), -1);
    // Kitchen is chosen again because the bad index already left the default current, and the
    // reset would otherwise have nothing to undo.
    printers.setCurrentIndex(1);
    printers.resetToDefault();
    EXPECT_EQ(printers.currentName(), "Office A4");
}

TEST(Printers, ReportIndexResolvesToThePrinterOrTheCurrentOne)
{
    ScopedFakePrinters fake;
    Printers& printers = Printers::instance();
    // Kitchen differs from the answers for 0 and 2 and from the default, so seeing it for -1 and 9
    // proves the fallback is the current printer.
    printers.selectByName("Kitchen");
    EXPECT_EQ(printers.resolveReportIndex(0), "Receipt");
    EXPECT_EQ(printers.resolveReportIndex(2), "Office A4");
    EXPECT_EQ(printers.resolveReportIndex(-1), "Kitchen");
    EXPECT_EQ(printers.resolveReportIndex(9), "Kitchen");
}

TEST(Printers, JobsGoToTheNamedOrCurrentPrinter)
{
    ScopedFakePrinters fake;
    Printers& printers = Printers::instance();
    PrintJobSetup setup;
    setup.title = "Order";
    setup.pageSizeMm = QSizeF(210, 297);
    ASSERT_TRUE(printers.print("Kitchen", setup, [](QPagedPaintDevice& d) { return paintText(d, "Two pies"); }));
    printers.selectByName("Receipt");
    // An empty name means the current printer, here the Receipt chosen just before.
    ASSERT_TRUE(printers.print(QString(), setup, [](QPagedPaintDevice& d) { return paintText(d, "Chips"); }));
    const auto& jobs = fake.driver().jobs;
    ASSERT_EQ(jobs.size(), 2u);
    EXPECT_EQ(jobs[0].printer, "Kitchen");
    EXPECT_EQ(jobs[0].title, "Order");
    EXPECT_TRUE(brindle::testing::pdfText(jobs[0].pdf).contains("Two pies"));
    EXPECT_EQ(jobs[1].printer, "Receipt");
}

TEST(Printers, CashDrawerIsAnEmptyJobOnTheCurrentPrinter)
{
    ScopedFakePrinters fake;
    Printers& printers = Printers::instance();
    printers.selectByName("Receipt");
    ASSERT_TRUE(printers.openCashDrawer());
    // The second drawer job must follow the changed selection, from Receipt to the default Office
    // A4.
    printers.resetToDefault();
    ASSERT_TRUE(printers.openCashDrawer());
    const auto& jobs = fake.driver().jobs;
    ASSERT_EQ(jobs.size(), 2u);
    EXPECT_TRUE(jobs[0].empty);
    EXPECT_EQ(jobs[0].printer, "Receipt");
    EXPECT_EQ(jobs[1].printer, "Office A4");
}

TEST(Printers, FailuresAreReportedNotHidden)
{
    ScopedFakePrinters none(QStringList{}, QString());
    Printers& printers = Printers::instance();
    QString error;
    EXPECT_FALSE(printers.openCashDrawer(&error));
    EXPECT_EQ(error, "No printer is installed.");
    // Cleared so that the same message below must come from print, not be left over from the
    // drawer call.
    error.clear();
    EXPECT_FALSE(printers.print(QString(), {}, [](QPagedPaintDevice&) { return true; }, &error));
    EXPECT_EQ(error, "No printer is installed.");

    // This fake is set up while the empty one is still in scope; being declared later, it is
    // destroyed first.
    ScopedFakePrinters failing;
    failing.driver().failJobs = true;
    error.clear();
    // The callback succeeds, so the failure can only come from handing over the job.
    EXPECT_FALSE(Printers::instance().print("Kitchen", {}, [](QPagedPaintDevice&) { return true; }, &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_FALSE(Printers::instance().openCashDrawer());
    EXPECT_TRUE(failing.driver().jobs.empty());
}

// --- the real CUPS path ---------------------------------------------------------------
//
// Prints through a private cupsd (support/PrivateCups.h) like the program does.

class CupsPrinters : public brindle::testing::PrivateCups {};

TEST_F(CupsPrinters, ListsTheQueueAndPrintsThroughIt)
{
    Printers& printers = Printers::instance();
    EXPECT_TRUE(printers.names().contains("BrindleTest"));
    EXPECT_EQ(printers.defaultName(), "BrindleTest");
    EXPECT_GE(printers.selectByName("BrindleTest"), 0);

    PrintJobSetup setup;
    setup.title = "Brindle CUPS test";
    setup.pageSizeMm = QSizeF(80, 297);
    QString error;
    ASSERT_TRUE(printers.print(QString(), setup,
                               [](QPagedPaintDevice& d) { return paintText(d, "Printed through CUPS"); },
                               &error))
        << error.toStdString();
    // CUPS processes a job after accepting it, so a successful print does not mean the output
    // exists yet.
    const QByteArray pdf = waitForOutput();
    ASSERT_TRUE(pdf.startsWith("%PDF")) << "no job arrived";
    EXPECT_TRUE(brindle::testing::pdfText(pdf).contains("Printed through CUPS"));

    // the cash drawer's empty job reaches the printer too
    QFile::remove(output());
    // The first job's output was removed above, so the wait below cannot be satisfied by it.
    ASSERT_TRUE(printers.openCashDrawer(&error)) << error.toStdString();
    EXPECT_TRUE(waitForOutput().startsWith("%PDF"));

    // Unlike selectByName, which falls back to the default, printing to an unknown name is
    // refused, and the error names it.
    EXPECT_FALSE(printers.print("No such printer", setup, [](QPagedPaintDevice&) { return true; }, &error));
    EXPECT_EQ(error, "Printer \"No such printer\" is not installed.");
}
