// Every catalogued table of a new data folder through the SQL layer: its
// SQL name finds it, SELECT * gives its columns in file order, and a row put
// in through the dataset API is found again by a parameterised condition on
// each column its index tags name.
#include "data/Table.h"
#include "data/catalogue/DataFolder.h"
#include "data/sql/Connection.h"
#include "data/sql/Query.h"
#include "support/DataFixture.h"

#include <gtest/gtest.h>

using namespace brindle::data;
using brindle::testing::DataFixture;

// Takes the catalogue table by table on one shared connection. The fixture adds a single sample
// row, a SELECT * is checked against the column list, and then one query per tag looks the row up
// by that tag's column. With exactly one row in each table, every query has to return one row:
// none means the condition missed it, two means something was added twice.
TEST(DataFolderSql, EveryTableAnswersSelectByItsSqlName)
{
    DataFixture f;
    f.create();
    // One connection serves every table, so a query left open on one table would still be there
    // while the next is tested. Each query is closed or goes out of scope before that.
    sql::Connection db(f.path());
    for (const auto& t : schema::catalogue()) {
        SCOPED_TRACE(t.fileName);
        // The returned record number is not looked at here. If the insert added nothing, the row
        // count of the first query would show it.
        f.insertSampleRow(t);
        sql::Query q(db);
        // The name is put in lower case here and used as the catalogue gives it in the tag queries
        // below, so the lookup has to work whatever the letter case.
        q.setSql("SELECT * FROM " + QString::fromStdString(t.sqlName()).toLower());
        q.open();
        // An assertion and not an expectation, because the loop below uses the query's field count
        // to index the catalogue's columns. A longer result would read past the end of that list.
        ASSERT_EQ(q.fieldCount(), int(t.columns.size()));
        // Compares position by position, so two columns that changed places fail even though both
        // names are present. Letter case is evened out on both sides.
        for (int i = 0; i < q.fieldCount(); ++i)
            EXPECT_EQ(q.fieldName(i).toUpper().toStdString(), QString::fromStdString(t.columns[size_t(i)].name).toUpper().toStdString());
        EXPECT_EQ(q.rowCount(), 1);
        q.close();

        // Tables without tags skip this loop and are covered by the SELECT * alone.
        for (const auto& tag : t.tags) {
            // A tag's expression is looked up as a plain column name. A catalogue tag over a
            // compound expression would give null here and end the test at the assertion, before
            // the column is used.
            const schema::ColumnDef* c = t.findColumn(tag.expression);
            ASSERT_NE(c, nullptr);
            sql::Query w(db);
            // The statement is given as two lines, and the value goes in as a parameter, so no
            // quoting or date format has to be written for the different column types.
            w.setSql({"SELECT * FROM " + QString::fromStdString(t.sqlName()),
                      "WHERE " + QString::fromStdString(tag.expression) + " =:v"});
            // An autoinc column numbers its own rows, so the sample value is not what the row
            // holds. The first row of a new table gets 1.
            w.setParam("v", c->autoinc ? QVariant(1) : DataFixture::sampleValue(*c));
            w.open();
            EXPECT_EQ(w.rowCount(), 1) << tag.name;
        }
    }
}

// A folder of old structures brought up to date by the start-up upgrade's
// statements matches the catalogue: the old-structure variant lacks exactly
// the columns the upgrade adds, and adds them as the catalogue has them.
TEST(DataFolderSql, OldStructuresUpgradedBySqlMatchTheCatalogue)
{
    // Makes the tables in their old form, runs the upgrade steps in order, adds the missing tags
    // and lets the folder checker compare the result with the catalogue.
    DataFixture f;
    QStringList old;
    for (const auto& t : schema::catalogue())
        if (t.oldStructureColumns().size() != t.columns.size())
            old << QString::fromStdString(t.fileName);
    // Fifteen is the number of different tables named in the steps below. A table that gains
    // upgrade columns in the catalogue changes this count and needs a step of its own, or the
    // final check reports its columns as missing.
    ASSERT_EQ(old.size(), 15);
    f.create({.oldStructure = old});

    // The statements of a step run only if the table lacks the named column. That one column
    // stands for the whole group, including columns of another table: the CshSales DEPT step also
    // alters RCASHSALES.
    struct Step { const char* table; const char* column; std::vector<const char*> statements; };
    // The order counts. The TIMESTR step of RCashSales adds DATESTR as CHAR(20), so the later
    // DATESTR step, which would add it as CHAR(25), finds the column present and is skipped.
    // Swapping the two would change the width and make the first step add a column that already
    // exists.
    const Step steps[] = {
        {"CshSales", "DATESTR", {"ALTER TABLE CSHSALES ADD DATESTR CHAR(25)"}},
        {"RCashSales", "TIMESTR", {"ALTER TABLE RCASHSALES ADD TIMESTR CHAR(20)", "ALTER TABLE RCASHSALES ADD CUSTOMER CHAR(20)", "ALTER TABLE RCASHSALES ADD DATESTR CHAR(20)"}},
        {"RSalesDet", "LAYBYCODE", {"ALTER TABLE RSALESDET ADD LAYBYCODE CHAR(20)", "ALTER TABLE RSALESDET ADD TIMESTR CHAR(20)"}},
        {"RCashSales", "DATESTR", {"ALTER TABLE RCASHSALES ADD DATESTR CHAR(25)"}},
        {"WZGlobal", "DISCBTNS", {"ALTER TABLE WZGLOBAL ADD DISCBTNS INTEGER"}},
        {"Materials", "NONSTOCK", {"ALTER TABLE MATERIALS ADD NONSTOCK INTEGER"}},
        {"WZGlobal", "IMAGEOPTN", {"ALTER TABLE WZGLOBAL ADD IMAGEOPTN INTEGER"}},
        {"HospBtn", "HASPICS", {"ALTER TABLE HOSPBTN ADD HASPICS INTEGER"}},
        {"JXCntrl", "INCDEFAULT", {"ALTER TABLE JXCNTRL ADD INCDEFAULT CHAR(20)"}},
        {"CshSales", "DEPT", {"ALTER TABLE CSHSALES ADD DEPT CHAR(20)", "ALTER TABLE RCASHSALES ADD DEPT CHAR(20)"}},
        {"WZGlobal", "DEPT", {"ALTER TABLE WZGLOBAL ADD DEPT CHAR(20)"}},
        {"SalesDet", "DEPT", {"ALTER TABLE SALESDET ADD DEPT CHAR(20)"}},
        {"Receipt", "DEPT", {"ALTER TABLE RECEIPT ADD DEPT CHAR(20)"}},
        {"SalesDet", "TRANCOUNT", {"ALTER TABLE SALESDET ADD TRANCOUNT AUTOINC"}},
        {"RSalesDet", "DEPT", {"ALTER TABLE RSALESDET ADD DEPT CHAR(20)"}},
        {"RReceipt", "DEPT", {"ALTER TABLE RRECEIPT ADD DEPT CHAR(20)"}},
        {"RSalesDet", "TRANCOUNT", {"ALTER TABLE RSALESDET ADD TRANCOUNT AUTOINC"}},
        {"Materials", "PROMPT", {"ALTER TABLE MATERIALS ADD PROMPT INTEGER"}},
        {"WZGlobal", "AUTHREQD", {"ALTER TABLE WZGLOBAL ADD AUTHREQD INTEGER"}},
        {"WZGlobal", "PROMPTRECP", {"ALTER TABLE WZGLOBAL ADD PROMPTRECP INTEGER"}},
        {"HospBtnLnk", "MENUID", {"ALTER TABLE HOSPBTNLNK ADD MENUID INTEGER"}},
        {"SalesDet", "PACKID", {"ALTER TABLE SALESDET ADD PACKID CHAR(25)", "ALTER TABLE SALESDET ADD PACKITEMS DOUBLE(10,2)"}},
        {"RSalesDet", "PACKID", {"ALTER TABLE RSALESDET ADD PACKID CHAR(25)", "ALTER TABLE RSALESDET ADD PACKITEMS DOUBLE(10,2)"}},
        {"WZGlobal", "BUAUTO", {"ALTER TABLE WZGLOBAL ADD BUAUTO INTEGER", "ALTER TABLE WZGLOBAL ADD BUTIME CHAR(20)", "ALTER TABLE WZGLOBAL ADD BUDRIVE CHAR(50)"}},
        {"Materials", "NOLOYALTY", {"ALTER TABLE MATERIALS ADD NOLOYALTY INTEGER"}},
        {"Seclog", "PURPOSE", {"ALTER TABLE SECLOG ADD PURPOSE CHAR(50)"}},
        {"WZGlobal", "SURCHARGE", {"ALTER TABLE WZGLOBAL ADD SURCHARGE INTEGER", "ALTER TABLE WZGLOBAL ADD SURAMOUNT DOUBLE(10,2)"}},
        {"OrdDetail", "BATCHID", {"ALTER TABLE ORDDETAIL ADD BATCHID CHAR(25)", "ALTER TABLE ORDDETAIL ADD MANDATE DATE", "ALTER TABLE ORDDETAIL ADD EXPDATE DATE"}},
        {"Materials", "fdesc", {"ALTER TABLE materials ADD fdesc nvarchar(250)"}},
        {"StkLine", "fdesc", {"ALTER TABLE stkline ADD fdesc nvarchar(250)"}},
        {"HospBtn", "fdescptn", {"ALTER TABLE hospbtn ADD fdescptn nvarchar(250)"}},
        {"HospBtn", "btncolor", {"ALTER TABLE hospbtn ADD btncolor nvarchar(50)"}},
        {"HospBtnLnk", "fdesc", {"ALTER TABLE HOSPBTNLNK ADD fdesc nvarchar(25)"}},
        {"SalesDet", "fdesc", {"ALTER TABLE SalesDet ADD fdesc nvarchar(250)"}},
        {"StkItems", "fdesc", {"ALTER TABLE StkItems ADD fdesc nvarchar(250)"}},
        {"WZGlobal", "kitch2", {"ALTER TABLE wzglobal ADD kitch2 varchar(250)", "ALTER TABLE wzglobal ADD kitch3 varchar(250)"}},
        {"WZGlobal", "keepitbtn", {"ALTER TABLE wzglobal ADD keepitbtn integer default '0'"}},
        {"WZGlobal", "usedispord", {"ALTER TABLE wzglobal ADD usedispord integer default '0'"}},
        {"SalesDet", "linerecpt", {"ALTER TABLE salesdet ADD linerecpt nVarChar(50)"}},
        {"WZGlobal", "printno", {"ALTER TABLE wzglobal ADD printno integer default '0'"}},
        {"WZGlobal", "amtonord", {"ALTER TABLE wzglobal ADD amtonord integer default '0'"}},
        {"WZGlobal", "A4Receipt", {"ALTER TABLE wzglobal ADD A4Receipt integer default '0'"}},
        {"WZGlobal", "incpaydet", {"ALTER TABLE wzglobal ADD incpaydet integer default '0'"}},
        {"StkItems", "prngrp", {"ALTER TABLE StkItems ADD prngrp char(50)"}},
        {"SalesDet", "prngrp", {"ALTER TABLE SalesDet ADD prngrp char(50)"}},
        {"WZGlobal", "marquee1", {"ALTER TABLE wzglobal ADD marquee1 nvarchar(250)", "ALTER TABLE wzglobal ADD marquee2 nvarchar(250)"}},
        {"WZGlobal", "fixedbtns", {"ALTER TABLE wzglobal ADD fixedbtns integer default '0'"}},
        {"HospBtn", "fixedbtn", {"ALTER TABLE hospbtn ADD fixedbtn integer default '0'"}},
        {"HospBtnLnk", "fixedbtn", {"ALTER TABLE hospbtnlnk ADD fixedbtn integer default '0'"}},
        {"WZGlobal", "tablediag", {"ALTER TABLE wzglobal ADD tablediag nvarchar(250)"}},
        {"Materials", "disptext", {"ALTER TABLE materials ADD disptext integer default '0'"}},
        {"CshSales", "saletext", {"ALTER TABLE cshsales ADD saletext nVarChar(250)"}},
        {"SalesDet", "DAYPRICE", {"ALTER TABLE SALESDET ADD DAYPRICE DOUBLE(10,2)", "ALTER TABLE SALESDET ADD SALEPERC DOUBLE(10,2)", "ALTER TABLE SALESDET ADD TYPEDPRICE DOUBLE(10,2)"}},
        {"SalesDet", "PRICETYPED", {"ALTER TABLE SALESDET ADD PRICETYPED INTEGER", "ALTER TABLE SALESDET ADD DISCKIND CHAR(1)", "ALTER TABLE SALESDET ADD TAXEXEMPT INTEGER"}},
        {"SalesDet", "DISCPRIOR", {"ALTER TABLE SALESDET ADD DISCPRIOR CHAR(120)"}},
        {"SalesDet", "LISTPRICE", {"ALTER TABLE SALESDET ADD LISTPRICE DOUBLE(10,2)"}},
        {"Materials", "ITEMUID", {"ALTER TABLE MATERIALS ADD ITEMUID CHAR(16)"}},
        {"OrdDetail", "ITEMUID", {"ALTER TABLE ORDDETAIL ADD ITEMUID CHAR(16)", "ALTER TABLE ORDDETAIL ADD ITEMKEY CHAR(30)"}},
        {"SalesDet", "PRICEROW", {"ALTER TABLE SALESDET ADD PRICEROW CHAR(60)"}},
    };
    sql::Connection db(f.path());
    for (const Step& s : steps) {
        bool missing = false;
        {
            // Opened anew for each step, so the columns added by earlier steps are seen. The inner
            // block closes the table again before any ALTER TABLE runs, so the test does not
            // itself hold the table whose structure is changing.
            Table t;
            t.open(f.path(), s.table, OpenMode::Shared);
            missing = !t.hasField(s.column);
        }
        if (!missing)
            continue;
        // Stops at the first statement that fails and prints it, since later steps build on the
        // columns of earlier ones.
        for (const char* statement : s.statements)
            ASSERT_NO_THROW(db.exec(statement)) << statement;
    }
    // After the statements the start-up adds the tags older indexes lack.
    for (const auto& t : schema::catalogue())
        ASSERT_NO_THROW(addUpgradeTags(f.path(), t)) << t.fileName;
    // The checker compares types and lengths as well as names, so a statement that adds a column
    // with the wrong width fails here even though it ran without an error.
    const auto diffs = checkDataFolder(f.path());
    QString text;
    for (const auto& d : diffs)
        text += d.table + ": " + d.text + "\n";
    EXPECT_TRUE(diffs.empty()) << text.toStdString();
}
