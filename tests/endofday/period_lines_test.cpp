// A period's sale lines read once: through the SALEDATE tag, and on a
// table whose index lacks the tag (not upgraded yet), the same lines in the
// same order.
#include "data/Table.h"
#include "data/catalogue/Catalogue.h"
#include "data/catalogue/DataFolder.h"
#include "endofday/PeriodLines.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

using namespace brindle;
using brindle::endofday::PeriodLines;

namespace period_lines_test {

QDate march(int day) { return QDate(2024, 3, day); }

struct Line {
    int coy;
    int day;
    const char* code;
    bool deleted;
};

// Written out of date order, as lanes and held dockets write them.
const Line kLines[] = {
    {1, 5, "A", false}, {1, 3, "B", false}, {2, 4, "OTHERCOY", false}, {1, 5, "D", false},
    {1, 1, "BEFORE", false}, {1, 4, "GONE", true}, {1, 3, "G", false}, {1, 10, "AFTER", false},
    {1, 6, "LASTDAY", false}, {1, 2, "FIRSTDAY", false},
};

// One run of the suite: name becomes the test's suffix, and oldStructure picks the index that
// SetUp() builds.
struct TableCase {
    const char* name;
    bool oldStructure;   // the index as it was before the start-up upgrade: no SALEDATE tag
};

class PeriodLinesTest : public ::testing::TestWithParam<TableCase> {
protected:
    // Builds the table afresh for each parameter, since googletest makes a new fixture, and so a
    // new temporary folder, for every test run.
    void SetUp() override
    {
        const data::schema::TableDef& def = *data::schema::findTable("SalesDet.dbf");
        data::createCatalogueTable(dir.path(), def, GetParam().oldStructure);
        data::Table t;
        t.open(dir.path(), "SalesDet.dbf");
        for (const Line& l : kLines) {
            t.append();
            t.field("COYCODE").setValue(l.coy);
            t.field("SALEDATE").setValue(march(l.day));
            t.field("MATCODE").setValue(QString::fromLatin1(l.code));
            t.post();
            // The row is posted first, so that the deletion marks a stored record; GONE is dated
            // inside the period and must still stay out of the result.
            if (l.deleted)
                t.deleteRecord();
        }
    }

    // Returns the codes in the order forEach hands over the rows, so a comparison checks order as
    // well as content. The column is looked up once, before the walk.
    QStringList read(int coy, const QDate& from, const QDate& to)
    {
        PeriodLines lines(dir.path(), "SalesDet.dbf");
        const int code = lines.column("MATCODE");
        QStringList codes;
        lines.forEach(coy, from, to, [&](const data::Table& t) { codes << t.field(code).asString().trimmed(); });
        return codes;
    }

    QTemporaryDir dir;
};

TEST_P(PeriodLinesTest, TheCompanysLinesOfThePeriodInDateOrderEachDayAsWritten)
{
    {
        // Selecting the tag is the probe: setOrder throws when the index lacks it. Without this
        // check both runs could take the same path and still pass.
        data::Table t;
        t.open(dir.path(), "SalesDet.dbf");
        bool tagged = true;
        try {
            t.setOrder("SALEDATE");
        } catch (const std::exception&) {
            tagged = false;
        }
        ASSERT_EQ(tagged, !GetParam().oldStructure) << "the fixture does not read the path it names";
    }
    // Both end days count. Days 2, 3, 3, 5, 5, 6 give this list: B was written before G, and A
    // before D, so ties keep the written order.
    EXPECT_EQ(read(1, march(2), march(6)), QStringList({"FIRSTDAY", "B", "G", "A", "D", "LASTDAY"}));
    EXPECT_EQ(read(2, march(1), march(31)), QStringList({"OTHERCOY"}));
    // No line is dated from the 7th to the 9th.
    EXPECT_EQ(read(1, march(7), march(9)), QStringList());
    // A range whose end precedes its start reads as empty; the dates are not swapped.
    EXPECT_EQ(read(1, march(6), march(2)), QStringList());
    EXPECT_EQ(read(1, march(10), march(10)), QStringList({"AFTER"}));
}

INSTANTIATE_TEST_SUITE_P(Tables, PeriodLinesTest,
                         ::testing::Values(TableCase{"WithTheDateTag", false}, TableCase{"BeforeTheUpgrade", true}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace period_lines_test
