#pragma once
// A private CUPS for tests of the real print path: a cupsd with its own
// configuration, spool and socket in a temporary folder, and one queue
// "BrindleTest" whose device is a file and whose driver passes PDF through.
// Tests derive their fixture from PrivateCups; while it runs the real
// printer driver is installed and CUPS_SERVER points at the private server.
// Needs root, because cupsd runs its filters as the lp user; the test is
// skipped otherwise.
#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace brindle::testing {

class PrivateCups : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // The file the queue prints into.
    QString output() const { return root + "/out/job.pdf"; }
    // Waits until the queue has no job left and returns the device file's bytes.
    QByteArray waitForOutput();

    void write(const QString& name, const QString& text);
    void run(const QString& program, const QStringList& args);

    // Under /tmp whatever TMPDIR says: the test run keeps its temporary
    // folders on a memory file system, where this cupsd takes no jobs.
    QTemporaryDir dir{QStringLiteral("/tmp/brindle-cups-XXXXXX")};
    QString root;
    QProcess cupsd;
};

}  // namespace brindle::testing
