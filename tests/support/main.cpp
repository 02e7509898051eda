// Test entry point shared by every test program: widgets run on the
// offscreen platform so no screen is needed, with the program's font
// substitutions and field names; BRINDLE_SOURCE_DIR names the source tree unless set.
//
// BRINDLE_TEST_SHARDS and BRINDLE_TEST_SHARD (0-based) run one share of the
// program's tests in this one process: the build's CI mode starts a
// program once per share instead of once per test, which spares a process
// start (and the sanitizers' set-up) for every test.  Tests are dealt out
// in turn, so the slow ones of a suite spread over the shares.  Both
// variables are cleared first, so a test that starts this program again
// for one test of its own (a child lane) runs that test whole.
#include "platform/FieldNames.h"
#include "report/ReportFonts.h"

#include <QApplication>
#include <gtest/gtest.h>

#include <csignal>
#include <string>

namespace {

void keepOneShare()
{
    const int shards = qEnvironmentVariableIntValue("BRINDLE_TEST_SHARDS");
    const int shard = qEnvironmentVariableIntValue("BRINDLE_TEST_SHARD");
    qunsetenv("BRINDLE_TEST_SHARDS");
    qunsetenv("BRINDLE_TEST_SHARD");
    if (shards <= 1 || shard < 0 || shard >= shards)
        return;
    const testing::UnitTest& unit = *testing::UnitTest::GetInstance();
    std::string filter;
    int dealt = 0;
    for (int s = 0; s < unit.total_test_suite_count(); ++s) {
        const testing::TestSuite& suite = *unit.GetTestSuite(s);
        for (int t = 0; t < suite.total_test_count(); ++t) {
            if (dealt++ % shards != shard)
                continue;
            if (!filter.empty())
                filter += ':';
            filter += std::string(suite.name()) + '.' + suite.GetTestInfo(t)->name();
        }
    }
    // An empty filter would mean every test.
    GTEST_FLAG_SET(filter, filter.empty() ? std::string("-*") : filter);
}

} // namespace

int main(int argc, char** argv)
{
    // A test that kills a lane (a forked child, a terminal's peer) may write
    // to it afterwards: the write fails with EPIPE, which the test handles,
    // instead of ending the test program with SIGPIPE as a shell's default
    // would (the children forked inherit it).
    std::signal(SIGPIPE, SIG_IGN);
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    if (qEnvironmentVariableIsEmpty("BRINDLE_SOURCE_DIR"))
        qputenv("BRINDLE_SOURCE_DIR", BRINDLE_SOURCE_DIR_DEFAULT);
    testing::InitGoogleTest(&argc, argv);
    keepOneShare();
    QApplication app(argc, argv);
    brindle::report::installFontSubstitutions();
    brindle::platform::installFieldNames();
    return RUN_ALL_TESTS();
}
