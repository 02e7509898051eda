// The job list: one customer's jobs or all, the three searches across
// customers, which rows "Select" takes, and the services screen's rules.
#include "customers/jobs/JobBook.h"
#include "customers/jobs/JobList.h"
#include "customers/jobs/ServiceScreen.h"
#include "data/LaneProcesses.h"
#include "data/Table.h"
#include "job_fixture.h"
#include "support/ScriptedDialogs.h"

#include <gtest/gtest.h>

using namespace brindle;
using namespace brindle::customers::jobs;
using brindle::testing::inAnotherLane;
using brindle::testing::JobFolder;
using brindle::testing::ScriptedDialogs;

namespace job_list_test {

struct ListFolder : JobFolder {
    ListFolder()
    {
        customer("SMITH", 1, "John", "Smith");
        customer("JONES", 1, "Ann", "Jones");
        customer("SMYTHE", 2, "Other", "Smith");
        job("SMITH", 1, "1", "9401234000001");
        job("SMITH", 1, "2", "9409999000002", 0);
        job("JONES", 1, "1", "9401234500003");
        job("SMYTHE", 2, "1", "9401234000009");
    }
};

QStringList jobCodes(const ShownJobs& rows)
{
    QStringList out;
    for (const JobRow& r : rows)
        out << r.jobNo;
    return out;
}

TEST(JobList, OneCustomersJobsOrTheCompanys)
{
    ListFolder f;
    JobRows rows(f.path(), 1);
    JobBook book(f.path(), 1);
    JobList mine(rows, book, "SMITH-1");
    EXPECT_EQ(mine.caption(), "Jobs list for a selected customer.");
    mine.activate();
    EXPECT_EQ(jobCodes(mine.rows()), (QStringList{"SMITH-1", "SMITH-2"}));
    EXPECT_TRUE(mine.rows()[1].closed());
    EXPECT_EQ(mine.rows()[0].fullName, customers::fullName("John", "", "Smith"));

    JobList all(rows, book, "");
    EXPECT_EQ(all.caption(), "List of all jobs.");
    all.activate();
    EXPECT_EQ(jobCodes(all.rows()), (QStringList{"SMITH-1", "SMITH-2", "JONES-1"}));
    EXPECT_TRUE(all.selectEnabled(2));
}

TEST(JobList, SearchesReachEveryCustomerAndSelectTakesOnlyTheOwnCustomersRows)
{
    ListFolder f;
    JobRows rows(f.path(), 1);
    JobBook book(f.path(), 1);
    JobList list(rows, book, "SMITH-1");
    list.activate();
    const struct {
        JobSearch box;
        const char* text;
        QStringList found;
    } cases[] = {
        {JobSearch::BarCode, " 401234 ", {"SMITH-1", "JONES-1"}},   // another company's job is not listed
        {JobSearch::LastName, "jon", {"JONES-1"}},
        {JobSearch::CustomerCode, "sm", {"SMITH-1", "SMITH-2"}},
        {JobSearch::CustomerCode, "%", {}},                         // a plain character
        {JobSearch::BarCode, "", {"SMITH-1", "SMITH-2"}},           // empty: the customer's jobs again
    };
    for (const auto& c : cases) {
        list.search(c.box, c.text);
        EXPECT_EQ(jobCodes(list.rows()), c.found) << c.text;
    }
    list.search(JobSearch::LastName, "o");
    ASSERT_EQ(jobCodes(list.rows()), (QStringList{"JONES-1"}));
    EXPECT_FALSE(list.selectEnabled(0));
    list.search(JobSearch::BarCode, "9409999");
    ASSERT_TRUE(list.selectEnabled(0));
    list.select(0);
    EXPECT_EQ(list.sCliJobNo, "SMITH-2");
}

// Regression: each list opened read every job card again (0.74 s for
// 200,000 of them before its first search); a list opened again starts
// from the rows read and reads only what changed.
TEST(JobList, AListOpenedAgainReadsOnlyWhatChanged)
{
    ListFolder f;
    JobBook book(f.path(), 1);
    const auto opened = [&](JobSearch box, const char* text, int reads) {
        JobRows rows(f.path(), 1);
        JobList list(rows, book, "");
        list.activate();   // the company's rows
        list.search(box, text);
        EXPECT_EQ(rows.reads(), reads) << text;
        return jobCodes(list.rows());
    };
    EXPECT_EQ(opened(JobSearch::BarCode, "940123", 1), (QStringList{"SMITH-1", "JONES-1"}));
    EXPECT_EQ(opened(JobSearch::BarCode, "940123", 1), (QStringList{"SMITH-1", "JONES-1"})) << "nothing read again";

    // Another lane adds a job and renames a customer: the job is read, the
    // customer's name is read again, and the jobs are not.
    f.job("JONES", 1, "2", "9407770000001");
    {
        data::Table t;
        t.open(f.path(), "Clients.DBF");
        ASSERT_TRUE(t.locate({"CLIENTCOY"}, {"JONES-1"}));
        t.edit();
        t.field("LNAME").setString("Jonas");
        t.post();
    }
    EXPECT_EQ(opened(JobSearch::LastName, "jonas", 1), (QStringList{"JONES-1", "JONES-2"}));

    // An edited job card moves the job table's mark: it is read again.
    {
        data::Table t;
        t.open(f.path(), "cliJobs.DBF");
        ASSERT_TRUE(t.locate({"JOBNO"}, {"SMITH-1"}));
        t.edit();
        t.field("CLIJOBNO").setString("9405550000001");
        t.post();
    }
    EXPECT_EQ(opened(JobSearch::BarCode, "555", 2), QStringList{"SMITH-1"});
    EXPECT_EQ(opened(JobSearch::BarCode, "555", 2), QStringList{"SMITH-1"});
}

// The rows a list shows are not copied but shared with the company's rows:
// they must stay as the list read them while other lanes change the tables
// and other lists bring the company's rows up to date.
TEST(JobList, RowsShownStayAsReadWhileTheCompanysRowsChange)
{
    ListFolder f;
    JobRows rows(f.path(), 1);
    JobBook book(f.path(), 1);
    JobList all(rows, book, "");
    all.activate();
    JobList found(rows, book, "");
    found.search(JobSearch::BarCode, "940123");
    ASSERT_EQ(jobCodes(all.rows()), (QStringList{"SMITH-1", "SMITH-2", "JONES-1"}));
    ASSERT_EQ(jobCodes(found.rows()), (QStringList{"SMITH-1", "JONES-1"}));

    // Another lane adds a job: a list searching again finds it, the two
    // lists above still show what they read.
    f.job("JONES", 1, "2", "9401234700004");
    JobList again(rows, book, "");
    again.search(JobSearch::BarCode, "940123");
    EXPECT_EQ(jobCodes(again.rows()), (QStringList{"SMITH-1", "JONES-1", "JONES-2"}));
    EXPECT_EQ(jobCodes(all.rows()), (QStringList{"SMITH-1", "SMITH-2", "JONES-1"}));
    EXPECT_EQ(jobCodes(found.rows()), (QStringList{"SMITH-1", "JONES-1"}));

    // And renames a customer, which joins every job again.
    {
        data::Table t;
        t.open(f.path(), "Clients.DBF");
        ASSERT_TRUE(t.locate({"CLIENTCOY"}, {"JONES-1"}));
        t.edit();
        t.field("LNAME").setString("Jonas");
        t.post();
    }
    again.search(JobSearch::LastName, "jonas");
    EXPECT_EQ(jobCodes(again.rows()), (QStringList{"JONES-1", "JONES-2"}));
    ASSERT_EQ(found.rows().size(), 2u);
    EXPECT_EQ(found.rows()[1].lName, "Jones");
    ASSERT_EQ(all.rows().size(), 3u);
    EXPECT_EQ(all.rows()[2].lName, "Jones");

    // Once the old rows are let go, the rows are brought up to date in place.
    all.search(JobSearch::LastName, "jonas");
    found.search(JobSearch::BarCode, "9401234700004");
    EXPECT_EQ(jobCodes(all.rows()), (QStringList{"JONES-1", "JONES-2"}));
    EXPECT_EQ(jobCodes(found.rows()), QStringList{"JONES-2"});
    EXPECT_EQ(found.rows()[0].lName, "Jonas");
}

TEST(JobList, AJobAddedOnAnotherLaneIsFound)
{
    ListFolder f;
    JobRows rows(f.path(), 1);
    JobBook book(f.path(), 1);
    JobList list(rows, book, "");
    list.search(JobSearch::BarCode, "777");
    EXPECT_TRUE(list.rows().empty());
    f.job("JONES", 1, "2", "9407770000001");
    list.search(JobSearch::BarCode, "777");
    EXPECT_EQ(jobCodes(list.rows()), QStringList{"JONES-2"});
}

// More jobs than a page: customers of two companies, a job whose customer
// is not on file, a deleted job, and bar codes every third job holds "77".
struct PagedFolder : JobFolder {
    static constexpr int kJobs = JobList::kJobPage * 4 + 10;
    PagedFolder()
    {
        customer("AMOS", 1, "Al", "Amos");
        customer("BELL", 1, "Bo", "Bell");
        customer("CARR", 2, "Cy", "Carr");
        const char* who[] = {"AMOS", "BELL", "CARR", "GONE"};
        for (int i = 1; i <= kJobs; ++i) {
            const QString bar = QStringLiteral("94%1%2").arg(i % 3 ? "10" : "77").arg(i, 5, 10, QLatin1Char('0'));
            const uint32_t recno = job(who[i % 4], who[i % 4] == QStringLiteral("CARR") ? 2 : 1, QString::number(i), bar);
            if (i == 9) {
                data::Table t;
                t.open(path(), "cliJobs.DBF");
                t.goTo(recno);
                t.deleteRecord();
            }
        }
        job("BELL", 1, "ONE", "9455500000001");
    }
};

// The whole list of a search as the company's rows give it, in their order.
QStringList wholeList(JobRows& rows, JobSearch box, const QString& text)
{
    QStringList out;
    for (const JobRow& r : *rows.current()) {
        const QString& field = box == JobSearch::BarCode ? r.cliJobNo : box == JobSearch::LastName ? r.lName : r.cliCode;
        if (field.contains(text, Qt::CaseInsensitive))
            out << r.jobNo + "/" + r.lName.trimmed() + "/" + r.cliJobNo.trimmed();
    }
    return out;
}

QStringList shownRows(const ShownJobs& rows)
{
    QStringList out;
    for (const JobRow& r : rows)
        out << r.jobNo + "/" + r.lName.trimmed() + "/" + r.cliJobNo.trimmed();
    return out;
}

// Regression: the first search of a program read every job and customer
// and joined them all (1.6 s for 200,000 jobs) before showing its first
// rows; a search lists its first page at once and the rest as the grid
// scrolls, the rows and order the whole list has.
TEST(JobList, ASearchListsAPageAtATimeTheRowsOfTheWholeList)
{
    PagedFolder f;
    JobBook book(f.path(), 1);
    JobRows all(f.path(), 1);
    const struct {
        JobSearch box;
        const char* text;
        int rows;   // in the whole list; -1: more than a page, -2: any
    } cases[] = {
        {JobSearch::BarCode, "123456", 0},
        {JobSearch::BarCode, "555", 1},
        {JobSearch::BarCode, "941", -1},   // more than a page
        {JobSearch::BarCode, " 77 ", -2},
        {JobSearch::LastName, "bEl", -1},
        {JobSearch::CustomerCode, "amos", -1},
        {JobSearch::LastName, "carr", 0},  // another company's customer
    };
    for (const auto& c : cases) {
        const QStringList whole = wholeList(all, c.box, QString::fromLatin1(c.text).trimmed());
        if (c.rows >= 0)
            ASSERT_EQ(whole.size(), c.rows) << c.text;
        else if (c.rows == -1)
            ASSERT_GT(whole.size(), JobList::kJobPage) << c.text;
        JobRows rows(f.path(), 1);
        JobList list(rows, book, "");
        list.search(c.box, c.text);
        EXPECT_EQ(shownRows(list.rows()), whole.mid(0, JobList::kJobPage)) << c.text;
        while (list.canFetchMore())
            list.fetchMore(7);
        EXPECT_EQ(shownRows(list.rows()), whole) << c.text;
        EXPECT_EQ(list.fetchMore(), 0) << c.text;
    }
}

TEST(JobList, ASearchReadsTheJobsOfItsFirstPageOnly)
{
    PagedFolder f;
    JobBook book(f.path(), 1);
    JobRows rows(f.path(), 1);
    JobList list(rows, book, "");
    list.search(JobSearch::BarCode, "94");
    // Half the jobs are of another company or of a customer not on file,
    // and one is deleted: the page reads past them and no further.
    EXPECT_EQ(list.rows().size(), size_t(JobList::kJobPage));
    EXPECT_LE(list.rowsRead(), uint64_t(JobList::kJobPage * 2 + 2));
    EXPECT_EQ(rows.reads(), 0) << "the job table read whole";
    ASSERT_TRUE(list.canFetchMore());
    list.fetchMore(1);
    EXPECT_EQ(list.rows().size(), size_t(JobList::kJobPage + 1));
    EXPECT_LE(list.rowsRead(), uint64_t(JobList::kJobPage * 2 + 6));
}

// Many jobs, of which few hold a text: 1,500 jobs of 300 customers of two
// companies, the bar codes "94" and the job's number, every 100th deleted.
struct ManyJobsFolder : JobFolder {
    static constexpr int kCustomers = 300;
    static constexpr int kJobs = 1500;
    ManyJobsFolder()
    {
        data::Table c;
        c.open(path(), "Clients.DBF");
        for (int i = 0; i < kCustomers; ++i) {
            const QString code = QStringLiteral("C%1").arg(i, 3, 10, QLatin1Char('0'));
            const int coy = i % 10 == 9 ? 2 : 1;
            c.appendRow([&](data::Table& r) {
                r.field("CLICODE").setString(code);
                r.field("COYCODE").setString(QString::number(coy));
                r.field("CLIENTCOY").setString(customers::clientKey(code, coy));
                r.field("LNAME").setString(i == 42 ? QStringLiteral("Zorro") : QStringLiteral("Owner %1").arg(i));
            });
        }
        data::Table j;
        j.open(path(), "cliJobs.DBF");
        for (int n = 0; n < kJobs; ++n) {
            const int i = n % kCustomers;
            const QString code = QStringLiteral("C%1").arg(i, 3, 10, QLatin1Char('0'));
            const int coy = i % 10 == 9 ? 2 : 1;
            const QString jobNo = customers::jobs::jobCode(code, QString::number(n));
            const uint32_t r = j.appendRow([&](data::Table& row) {
                row.field("CLICODE").setString(code);
                row.field("JOBNO").setString(jobNo);
                row.field("CLIJOBNO").setString(QStringLiteral("94%1").arg(n, 6, 10, QLatin1Char('0')));
                row.field("COYCODE").setString(QString::number(coy));
                row.field("CLIENTCOY").setString(customers::clientKey(code, coy));
            });
            if (n % 100 == 50) {
                j.goTo(r);
                j.deleteRecord();
            }
        }
    }
};

// A list of every job of ManyJobsFolder.
struct ManyJobsList : ManyJobsFolder {
    JobBook book{path(), 1};
    JobRows all{path(), 1};
    JobRows rows{path(), 1};
    JobList list{rows, book, ""};
};

// Another lane gives the seventh job the bar code "RARE1".
void rareBarCodeInAnotherLane(const QString& folder)
{
    EXPECT_EQ(inAnotherLane([&] {
                  data::Table t;
                  t.open(folder, "cliJobs.DBF");
                  t.goTo(7);
                  t.editRow([](data::Table& r) { r.field("CLIJOBNO").setString("RARE1"); });
              }),
              "done");
}

struct SearchCase {
    JobSearch box;
    const char* text;   // UTF-8
    int rows;           // in the whole list
};

// A search scrolled to its end lists the rows of the whole list; how many.
qsizetype expectWholeList(JobList& list, JobRows& all, JobSearch box, const QString& text)
{
    list.search(box, text);
    while (list.canFetchMore())
        list.fetchMore();
    const QStringList whole = wholeList(all, box, text);
    EXPECT_EQ(shownRows(list.rows()), whole);
    return whole.size();
}

// Each case searched in turn on the list: the rows of the whole list, and
// from the second case on, no more jobs read than twice its rows and some.
void expectSearches(JobList& list, JobRows& all, const std::vector<SearchCase>& cases, uint64_t some)
{
    for (const SearchCase& c : cases) {
        const QString text = QString::fromUtf8(c.text);
        SCOPED_TRACE(text.toStdString());
        const uint64_t before = list.rowsRead();
        EXPECT_EQ(expectWholeList(list, all, c.box, text), c.rows);
        const uint64_t read = list.rowsRead() - before;
        if (&c != &cases.front())
            EXPECT_LE(read, uint64_t(2 * c.rows) + some) << "the kept values name the jobs";
    }
}

// Regression: a search few jobs match read every job one at a time, a
// customer looked up for each (120 ms over 200,000 jobs).  The bar codes
// and customer keys of every job are read in one pass and kept: each search
// lists the rows of the whole list, and the searches after the first read
// only the jobs they list.
TEST(JobList, ARareSearchReadsOnlyTheJobsItsKeptValuesName)
{
    ManyJobsList f;
    JobList& list = f.list;
    JobRows& all = f.all;
    expectSearches(list, all,
                   {
                       {JobSearch::BarCode, "x", 0},          {JobSearch::BarCode, "001234", 1},
                       {JobSearch::BarCode, "000150", 0},     // deleted
                       {JobSearch::BarCode, "00014", 10},     // one of another company's customers
                       {JobSearch::CustomerCode, "c042", 5},  {JobSearch::LastName, "ZORR", 5},
                       {JobSearch::CustomerCode, "c009", 0},  // another company's
                       {JobSearch::LastName, "nobody", 0},
                   },
                   2);
    // Another lane changes a job's bar code and adds one: both are found.
    rareBarCodeInAnotherLane(f.path());
    f.job("C001", 1, "NEW", "RARE2");
    list.search(JobSearch::BarCode, "rare");
    while (list.canFetchMore())
        list.fetchMore();
    EXPECT_EQ(shownRows(list.rows()), wholeList(all, JobSearch::BarCode, "rare"));
    EXPECT_EQ(list.rows().size(), 2u);
}

// Regression: each keystroke tested the kept values of every job again and
// looked each job's customer up among them.  A keystroke that only narrows
// the text tests only the jobs the last one found; every keystroke lists
// the rows of the whole list, also when another lane renamed a customer,
// changed a bar code or added a job between two keystrokes.
TEST(JobList, AKeystrokeThatNarrowsTestsOnlyTheJobsTheLastOneFound)
{
    ManyJobsList f;
    JobList& list = f.list;
    JobRows& all = f.all;
    const auto typed = [&](JobSearch box, const QString& text) {
        SCOPED_TRACE(text.toStdString());
        const uint64_t before = list.valuesTested();
        expectWholeList(list, all, box, text);
        return list.valuesTested() - before;
    };
    // The first rare text reads the values; the keystrokes after it that
    // narrow test only the jobs found before them.
    typed(JobSearch::CustomerCode, "c04");
    EXPECT_EQ(list.rows().size(), 45u);   // C040 to C048, five jobs each
    EXPECT_EQ(typed(JobSearch::CustomerCode, "c042"), 45u);
    EXPECT_EQ(typed(JobSearch::CustomerCode, "c042x"), 5u);
    EXPECT_EQ(typed(JobSearch::CustomerCode, "c042x9"), 0u);
    // Not narrowing: another box, a shorter text, another text.
    EXPECT_EQ(typed(JobSearch::LastName, "c042"), uint64_t(ManyJobsFolder::kJobs));
    EXPECT_EQ(typed(JobSearch::LastName, "zorr"), uint64_t(ManyJobsFolder::kJobs));
    EXPECT_EQ(typed(JobSearch::LastName, "zorro"), 5u);
    EXPECT_EQ(typed(JobSearch::LastName, "zor"), uint64_t(ManyJobsFolder::kJobs));
    EXPECT_EQ(typed(JobSearch::BarCode, "0014"), uint64_t(ManyJobsFolder::kJobs));
    // The 110 jobs left that hold "0014" (940014xx among them), of either company.
    EXPECT_EQ(typed(JobSearch::BarCode, "00149"), 110u);

    // Another lane renames a customer between two keystrokes.
    typed(JobSearch::LastName, "zo");
    EXPECT_EQ(inAnotherLane([&] {
                  data::Table t;
                  t.open(f.path(), "Clients.DBF");
                  ASSERT_TRUE(t.locate({"CLIENTCOY"}, {customers::clientKey("C043", 1)}));
                  t.editRow([](data::Table& r) { r.field("LNAME").setString("Zorba"); });
              }),
              "done");
    typed(JobSearch::LastName, "zor");
    EXPECT_EQ(list.rows().size(), 10u);
    // ... changes a bar code, and adds a job.
    typed(JobSearch::BarCode, "r");
    rareBarCodeInAnotherLane(f.path());
    typed(JobSearch::BarCode, "ra");
    EXPECT_EQ(list.rows().size(), 1u);
    f.job("C001", 1, "NEW", "RARE2");
    typed(JobSearch::BarCode, "rar");
    EXPECT_EQ(list.rows().size(), 2u);
    f.job("C042", 1, "NEWER", "RARE3");
    typed(JobSearch::LastName, "zorr");
    EXPECT_EQ(list.rows().size(), 6u);
}

// Regression: a text with a letter outside ASCII never used the kept
// values: every keystroke read every job one at a time and looked its
// customer up (about a second over 200,000 jobs).  Such texts are tested
// on the kept values too, letter case aside as the list compares them, and
// list the rows of the whole list.
TEST(JobList, ATextOfOtherLettersReadsOnlyTheJobsItsKeptValuesName)
{
    ManyJobsFolder f;
    {
        data::Table c;
        c.open(f.path(), "Clients.DBF");
        const char* names[] = {"Müller", "MÜLLER", "Muller", "Straße", "STRASSE", "Ærø"};
        for (int i = 0; i < 6; ++i) {
            ASSERT_TRUE(c.locate({"CLIENTCOY"}, {customers::clientKey(QStringLiteral("C%1").arg(60 + i, 3, 10, QLatin1Char('0')), 1)}));
            c.editRow([&](data::Table& r) { r.field("LNAME").setString(QString::fromUtf8(names[i])); });
        }
        data::Table j;
        j.open(f.path(), "cliJobs.DBF");
        ASSERT_TRUE(j.locate({"JOBNO"}, {customers::jobs::jobCode("C100", "1000")}));
        j.editRow([](data::Table& r) { r.field("CLIJOBNO").setString(QString::fromUtf8("94é1000")); });
    }
    JobBook book(f.path(), 1);
    JobRows all(f.path(), 1);
    JobRows rows(f.path(), 1);
    JobList list(rows, book, "");
    // A byte from 0x80 on may stand for any letter outside ASCII: the 21
    // jobs whose values hold one may be read too, no others.
    expectSearches(list, all,
                   {
                       {JobSearch::LastName, "x", 0},          // the values read
                       {JobSearch::LastName, "mü", 10},        {JobSearch::LastName, "MÜLL", 10},
                       {JobSearch::LastName, "müx", 0},        {JobSearch::LastName, "ß", 5},
                       {JobSearch::LastName, "ss", 5},         {JobSearch::LastName, "æRØ", 5},
                       {JobSearch::LastName, "ø", 5},          {JobSearch::CustomerCode, "cé", 0},
                       {JobSearch::BarCode, "É1", 1},          {JobSearch::BarCode, "4é", 1},
                       {JobSearch::BarCode, "é2", 0},
                   },
                   2 + 21);
}

TEST(ServiceScreen, AddingRefusesACodeTheCompanyUsesAndKeepsPosServicesOnly)
{
    JobFolder f;
    f.data.insert("WZService.dbf", {{"COYCODE", 1}, {"SERVCODE", "WOF"}, {"SERVDESCR", "Warrant"}, {"SERVTYPE", "POS"}});
    f.data.insert("WZService.dbf", {{"COYCODE", 1}, {"SERVCODE", "DINE"}, {"SERVDESCR", "Table"}, {"SERVTYPE", "REST"}});
    f.data.insert("WZService.dbf", {{"COYCODE", 2}, {"SERVCODE", "OIL"}, {"SERVDESCR", "Oil"}, {"SERVTYPE", "POS"}});
    f.data.insert("WZService.dbf",
                  {{"COYCODE", 1}, {"SERVCODE", "FULL"}, {"SERVDESCR", "Full"}, {"SERVTYPE", "POS"}, {"HASMENU", 1}});
    ScriptedDialogs dialogs;
    ServiceScreen s(f.path(), 1);
    s.open();
    ASSERT_EQ(s.rows().size(), 2u);
    EXPECT_EQ(s.code, "WOF");

    s.Add();
    EXPECT_FALSE(s.saveEnabled());
    s.code = "WOF";
    EXPECT_FALSE(s.codeLeft());
    EXPECT_EQ(dialogs.texts().last(), ServiceText::Duplicated);
    EXPECT_FALSE(s.saveEnabled());
    s.code = "OIL";   // company 2's code is free here
    EXPECT_TRUE(s.codeLeft());
    EXPECT_TRUE(s.saveEnabled());
    EXPECT_FALSE(s.Save());
    EXPECT_EQ(dialogs.texts().last(), ServiceText::NoDescription);
    EXPECT_EQ(s.mode(), ServiceMode::Adding);
    s.description = "Oil change";
    ASSERT_TRUE(s.Save());
    EXPECT_TRUE(s.browsing());
    EXPECT_EQ(s.code, "OIL");
    EXPECT_EQ(s.rows().size(), 3u);
    EXPECT_EQ(posServices(f.path(), 1).back().servDescr, "Oil change");

    // A service with a checklist is not deleted; another is, after asking.
    s.setCurrent(1);
    ASSERT_EQ(s.code, "FULL");
    EXPECT_TRUE(s.hasMenuShown());
    EXPECT_FALSE(s.Delete());
    EXPECT_EQ(dialogs.texts().last(), ServiceText::HasMenu);
    s.setCurrent(0);
    dialogs.answer(platform::Answer::No);
    EXPECT_FALSE(s.Delete());
    EXPECT_EQ(posServices(f.path(), 1).size(), 3u);
    dialogs.answer(platform::Answer::Yes);
    EXPECT_TRUE(s.Delete());
    EXPECT_EQ(posServices(f.path(), 1).size(), 2u);
    EXPECT_EQ(posServices(f.path(), 2).size(), 1u);
}

TEST(ServiceScreen, EditKeepsTheCodeAndCancelWritesNothing)
{
    JobFolder f;
    f.data.insert("WZService.dbf", {{"COYCODE", 1}, {"SERVCODE", "WOF"}, {"SERVDESCR", "Warrant"}, {"SERVTYPE", "POS"}});
    ScriptedDialogs dialogs;
    ServiceScreen s(f.path(), 1);
    s.open();
    s.Edit();
    EXPECT_FALSE(s.codeEnabled());
    EXPECT_TRUE(s.saveEnabled());
    EXPECT_FALSE(s.canClose());
    s.description = "Changed";
    s.Cancel();
    EXPECT_EQ(s.description, "Warrant");
    s.Edit();
    s.description = "Warrant of fitness";
    ASSERT_TRUE(s.Save());
    EXPECT_EQ(posServices(f.path(), 1).front().servDescr, "Warrant of fitness");
    EXPECT_EQ(posServices(f.path(), 1).front().servCode, "WOF");
}

} // namespace job_list_test
