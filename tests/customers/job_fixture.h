#pragma once
// Job cards put into a customer folder as the job card screen writes them,
// for the job tests.
#include "customer_fixture.h"
#include "customers/jobs/JobNumbers.h"

#include <QDate>

namespace brindle::testing {

struct JobFolder : CustomerFolder {
    using CustomerFolder::CustomerFolder;

    // A job of the customer code of company coy.
    uint32_t job(const QString& code, int coy, const QString& number, const QString& barCode = {},
                 int jobOpen = 1, const QString& reason = {})
    {
        const QString jobNo = customers::jobs::jobCode(code, number);
        return data.insert("cliJobs.DBF",
                           {{"CLICODE", code}, {"JOBNO", jobNo}, {"CLIJOBLINK", customers::jobs::jobLink(jobNo, coy)},
                            {"CLIJOBNO", barCode}, {"COYCODE", QString::number(coy)},
                            {"LINKCODE", customers::jobs::jobLinkCode(coy)},
                            {"CLIENTCOY", customers::clientKey(code, coy)}, {"DESC", "Job " + jobNo},
                            {"JOBOPEN", jobOpen}, {"ENABLED", 1}, {"REASON", reason},
                            {"STARTDATE", QDate(2026, 12, 1)}, {"ENDDATE", QDate(2026, 12, 31)}});
    }

    // Live rows of a table.
    int liveRows(const QString& table) const
    {
        data::Table t;
        t.open(path(), table);
        int n = 0;
        for (t.first(); !t.eof(); t.next())
            ++n;
        return n;
    }
};

} // namespace brindle::testing
