/*
 * Brings the tables of an existing installation up to the columns and index tags listed for them.
 * run() takes the pair numbers from upgradeRunOrder, and for each one runPair opens the table to
 * see which columns are lacking and sends the ALTER TABLE statements for those to the runner. A
 * pair that fails is noted and shown and the next one still runs, so failed_ and errors_ gather
 * over the whole run. The index tags come after the pairs. Columns already there are skipped, so
 * the run can be repeated and picks up what an earlier one could not finish.
 */
#include "shell/TableUpgrade.h"
#include "shell/CompanyControl.h"

#include "data/DataError.h"
#include "data/Table.h"
#include "data/catalogue/Catalogue.h"
#include "data/catalogue/DataFolder.h"
#include "data/sql/Connection.h"
#include "data/sql/SqlDialect.h"
#include "platform/Dialogs.h"

namespace brindle::shell {

namespace {

// Entries must stand in number order without gaps, because upgradePair finds them by position.
// With one table, each statement must add exactly one column, since addedColumn reads only the
// first and runPair matches columns to statements by index. With two tables, the first statement
// belongs to the first table and the second to the second, and both add the column named in the
// entry. That column name is what runPair tests for two tables only; for one table it works the
// names out from the statements.
std::vector<UpgradePair> makePairs()
{
    return {
        {1, {"CshSales.dbf"}, "DATESTR",
         {"ALTER TABLE CSHSALES ADD DATESTR CHAR(25)"},
         "Sales date field could not be created.  Contact Varnok."},
        {2, {"RCashSales.dbf"}, "TIMESTR",
         {"ALTER TABLE RCASHSALES ADD TIMESTR CHAR(20)",
          "ALTER TABLE RCASHSALES ADD CUSTOMER CHAR(20)",
          "ALTER TABLE RCASHSALES ADD DATESTR CHAR(20)"},
         "Could not create new receipt archive fields.  Contact Varnok."},
        {3, {"RSalesDet.dbf"}, "LAYBYCODE",
         {"ALTER TABLE RSALESDET ADD LAYBYCODE CHAR(20)",
          "ALTER TABLE RSALESDET ADD TIMESTR CHAR(20)"},
         "Could not create new sales docket archive fields.  Contact Varnok."},
        {4, {"RCashSales.dbf"}, "DATESTR",
         {"ALTER TABLE RCASHSALES ADD DATESTR CHAR(25)"},
         "Could not create new sales archive date field.  Contact Varnok."},
        {5, {"WZGlobal.dbf"}, "DISCBTNS",
         {"ALTER TABLE WZGLOBAL ADD DISCBTNS INTEGER"},
         "Could not create new POS buttons control field.  Contact Varnok."},
        {6, {"Materials.DBF"}, "NONSTOCK",
         {"ALTER TABLE MATERIALS ADD NONSTOCK INTEGER"},
         "Could not create items nonstck field.  Contact Varnok."},
        {7, {"WZGlobal.dbf"}, "IMAGEOPTN",
         {"ALTER TABLE WZGLOBAL ADD IMAGEOPTN INTEGER"},
         "Images option field could not be created.  Contact Varnok."},
        {8, {"HospBtn.dbf"}, "HASPICS",
         {"ALTER TABLE HOSPBTN ADD HASPICS INTEGER"},
         "Use images on POS buttons field could not be created.  Contact Varnok."},
        {9, {"JXCntrl.DBF"}, "INCDEFAULT",
         {"ALTER TABLE JXCNTRL ADD INCDEFAULT CHAR(20)"},
         "Default income account field could not be created.  Contact Varnok."},
        {10, {"CshSales.dbf", "RCashSales.dbf"}, "DEPT",
         {"ALTER TABLE CSHSALES ADD DEPT CHAR(20)",
          "ALTER TABLE RCASHSALES ADD DEPT CHAR(20)"},
         "Department field could not be created.  Contact Varnok."},
        {11, {"WZGlobal.dbf"}, "DEPT",
         {"ALTER TABLE WZGLOBAL ADD DEPT CHAR(20)"},
         "Global department field could not be created.  Contact Varnok."},
        {12, {"SalesDet.dbf"}, "DEPT",
         {"ALTER TABLE SALESDET ADD DEPT CHAR(20)"},
         "Sales department field could not be created.  Contact Varnok."},
        {13, {"Receipt.dbf"}, "DEPT",
         {"ALTER TABLE RECEIPT ADD DEPT CHAR(20)"},
         "Receipt department field could not be created.  Contact Varnok."},
        {14, {"SalesDet.dbf"}, "TRANCOUNT",
         {"ALTER TABLE SALESDET ADD TRANCOUNT AUTOINC"},
         "Sales counter field could not be created.  Contact Varnok."},
        {15, {"RSalesDet.dbf"}, "DEPT",
         {"ALTER TABLE RSALESDET ADD DEPT CHAR(20)"},
         "Sales archive department field could not be created.  Contact Varnok."},
        {16, {"RReceipt.dbf"}, "DEPT",
         {"ALTER TABLE RRECEIPT ADD DEPT CHAR(20)"},
         "Receipt archive department field could not be created.  Contact Varnok."},
        {17, {"RSalesDet.dbf"}, "TRANCOUNT",
         {"ALTER TABLE RSALESDET ADD TRANCOUNT AUTOINC"},
         "Sales archive counter field could not be created.  Contact Varnok."},
        {18, {"Materials.DBF"}, "PROMPT",
         {"ALTER TABLE MATERIALS ADD PROMPT INTEGER"},
         "Sales new prompt/reminder field could not be created.  Contact Varnok."},
        {19, {"WZGlobal.dbf"}, "AUTHREQD",
         {"ALTER TABLE WZGLOBAL ADD AUTHREQD INTEGER"},
         "Authorisation required field could not be created.  Contact Varnok."},
        {20, {"WZGlobal.dbf"}, "PROMPTRECP",
         {"ALTER TABLE WZGLOBAL ADD PROMPTRECP INTEGER"},
         "Prompt for receipt field could not be created.  Contact Varnok."},
        {21, {"HospBtnLnk.dbf"}, "MENUID",
         {"ALTER TABLE HOSPBTNLNK ADD MENUID INTEGER"},
         "Menu identifier fields could not be created.  Contact Varnok."},
        {22, {"SalesDet.dbf"}, "PACKID",
         {"ALTER TABLE SALESDET ADD PACKID CHAR(25)",
          "ALTER TABLE SALESDET ADD PACKITEMS DOUBLE(10,2)"},
         "New sales package fields could not be created.  Contact Varnok."},
        {23, {"RSalesDet.dbf"}, "PACKID",
         {"ALTER TABLE RSALESDET ADD PACKID CHAR(25)",
          "ALTER TABLE RSALESDET ADD PACKITEMS DOUBLE(10,2)"},
         "New archive sales package fields could not be created.  Contact Varnok."},
        {24, {"WZGlobal.dbf"}, "BUAUTO",
         {"ALTER TABLE WZGLOBAL ADD BUAUTO INTEGER",
          "ALTER TABLE WZGLOBAL ADD BUTIME CHAR(20)",
          "ALTER TABLE WZGLOBAL ADD BUDRIVE CHAR(50)"},
         "New auto backup fields could not be created.  Contact Varnok."},
        {25, {"Materials.DBF"}, "NOLOYALTY",
         {"ALTER TABLE MATERIALS ADD NOLOYALTY INTEGER"},
         "New loyalty limit field could not be created.  Contact Varnok."},
        {26, {"Seclog.DBF"}, "PURPOSE",
         {"ALTER TABLE SECLOG ADD PURPOSE CHAR(50)"},
         "New access purpose field could not be created.  Contact Varnok."},
        {27, {"WZGlobal.dbf"}, "SURCHARGE",
         {"ALTER TABLE WZGLOBAL ADD SURCHARGE INTEGER",
          "ALTER TABLE WZGLOBAL ADD SURAMOUNT DOUBLE(10,2)"},
         "New credit card surcharge fields could not be created.  Contact Varnok."},
        {28, {"OrdDetail.dbf"}, "BATCHID",
         {"ALTER TABLE ORDDETAIL ADD BATCHID CHAR(25)",
          "ALTER TABLE ORDDETAIL ADD MANDATE DATE",
          "ALTER TABLE ORDDETAIL ADD EXPDATE DATE"},
         "New order batch fields could not be created.  Contact Varnok."},
        {29, {"Materials.DBF"}, "fdesc",
         {"ALTER TABLE materials ADD fdesc nvarchar(250)"},
         "New stock description field could not be created.  Contact Varnok."},
        {30, {"StkLine.dbf"}, "fdesc",
         {"ALTER TABLE stkline ADD fdesc nvarchar(250)"},
         "New line description field could not be created.  Contact Varnok."},
        {31, {"HospBtn.dbf"}, "fdescptn",
         {"ALTER TABLE hospbtn ADD fdescptn nvarchar(250)"},
         "New caption description field could not be created.  Contact Varnok."},
        {32, {"HospBtn.dbf"}, "btncolor",
         {"ALTER TABLE hospbtn ADD btncolor nvarchar(50)"},
         "New button colour field could not be created.  Contact Varnok."},
        {33, {"HospBtnLnk.dbf"}, "fdesc",
         {"ALTER TABLE HOSPBTNLNK ADD fdesc nvarchar(25)"},
         "New button caption description field could not be created.  Contact Varnok."},
        {34, {"SalesDet.dbf"}, "fdesc",
         {"ALTER TABLE SalesDet ADD fdesc nvarchar(250)"},
         "New sales description field could not be created.  Contact Varnok."},
        {35, {"StkItems.dbf"}, "fdesc",
         {"ALTER TABLE StkItems ADD fdesc nvarchar(250)"},
         "New options description field could not be created.  Contact Varnok."},
        {36, {"WZGlobal.dbf"}, "kitch2",
         {"ALTER TABLE wzglobal ADD kitch2 varchar(250)",
          "ALTER TABLE wzglobal ADD kitch3 varchar(250)"},
         "New multi printer option fields could not be created.  Contact Varnok."},
        {37, {"WZGlobal.dbf"}, "keepitbtn",
         {"ALTER TABLE wzglobal ADD keepitbtn integer default '0'"},
         "New keep item buttons visible could not be created.  Contact Varnok."},
        {38, {"WZGlobal.dbf"}, "usedispord",
         {"ALTER TABLE wzglobal ADD usedispord integer default '0'"},
         "Activate display orders field could not be created.  Contact Varnok."},
        {39, {"SalesDet.dbf"}, "linerecpt",
         {"ALTER TABLE salesdet ADD linerecpt nVarChar(50)"},
         "Line receipt field could not be created.  Contact Varnok."},
        {40, {"WZGlobal.dbf"}, "printno",
         {"ALTER TABLE wzglobal ADD printno integer default '0'"},
         "Number of orders to print field could not be created.  Contact Varnok."},
        {41, {"WZGlobal.dbf"}, "amtonord",
         {"ALTER TABLE wzglobal ADD amtonord integer default '0'"},
         "Include amounts on orders field could not be created.  Contact Varnok."},
        {42, {"WZGlobal.dbf"}, "A4Receipt",
         {"ALTER TABLE wzglobal ADD A4Receipt integer default '0'"},
         "Activate A4 receipt field could not be created.  Contact Varnok."},
        {43, {"WZGlobal.dbf"}, "incpaydet",
         {"ALTER TABLE wzglobal ADD incpaydet integer default '0'"},
         "Include pay details on orders field could not be created.  Contact Varnok."},
        {44, {"StkItems.dbf"}, "prngrp",
         {"ALTER TABLE StkItems ADD prngrp char(50)"},
         "Options print group field could not be created.  Contact Varnok."},
        {45, {"SalesDet.dbf"}, "prngrp",
         {"ALTER TABLE SalesDet ADD prngrp char(50)"},
         "Sales options print group field could not be created.  Contact Varnok."},
        {46, {"WZGlobal.dbf"}, "marquee1",
         {"ALTER TABLE wzglobal ADD marquee1 nvarchar(250)",
          "ALTER TABLE wzglobal ADD marquee2 nvarchar(250)"},
         "New marquee image fields could not be created.  Contact Varnok."},
        {47, {"WZGlobal.dbf"}, "fixedbtns",
         {"ALTER TABLE wzglobal ADD fixedbtns integer default '0'"},
         "New button layout setting field could not be created.  Contact Varnok."},
        {48, {"HospBtn.dbf"}, "fixedbtn",
         {"ALTER TABLE hospbtn ADD fixedbtn integer default '0'"},
         "Fixed button trigger field could not be created.  Contact Varnok."},
        {49, {"HospBtnLnk.dbf"}, "fixedbtn",
         {"ALTER TABLE hospbtnlnk ADD fixedbtn integer default '0'"},
         "Fixed button trigger items field could not be created.  Contact Varnok."},
        {50, {"WZGlobal.dbf"}, "tablediag",
         {"ALTER TABLE wzglobal ADD tablediag nvarchar(250)"},
         "Diagrams location field could not be created.  Contact Varnok."},
        {51, {"Materials.DBF"}, "disptext",
         {"ALTER TABLE materials ADD disptext integer default '0'"},
         "Display text field could not be created.  Contact Varnok."},
        {52, {"CshSales.dbf"}, "saletext",
         {"ALTER TABLE cshsales ADD saletext nVarChar(250)"},
         "Sales text field could not be created.  Contact Varnok."},
        {53, {"WZGLOBAL.dbf"}, "kitch2",
         {"ALTER TABLE wzglobal ADD kitch2 varchar(250)",
          "ALTER TABLE wzglobal ADD kitch3 varchar(250)"},
         "New multi printer option fields could not be created.  Contact Varnok.", UpgradeFolder::Program},
        {54, {"WZGLOBAL.dbf"}, "marquee1",
         {"ALTER TABLE wzglobal ADD marquee1 varchar(250)",
          "ALTER TABLE wzglobal ADD marquee2 varchar(250)"},
         "New marquee image fields could not be created.  Contact Varnok.", UpgradeFolder::Program},
        {55, {"SalesDet.dbf"}, "DAYPRICE",
         {"ALTER TABLE SALESDET ADD DAYPRICE DOUBLE(10,2)",
          "ALTER TABLE SALESDET ADD SALEPERC DOUBLE(10,2)",
          "ALTER TABLE SALESDET ADD TYPEDPRICE DOUBLE(10,2)"},
         "Sales line price fields could not be created.  Contact Varnok."},
        {56, {"SalesDet.dbf"}, "PRICETYPED",
         {"ALTER TABLE SALESDET ADD PRICETYPED INTEGER",
          "ALTER TABLE SALESDET ADD DISCKIND CHAR(1)",
          "ALTER TABLE SALESDET ADD TAXEXEMPT INTEGER"},
         "Sales line discount and exemption fields could not be created.  Contact Varnok."},
        {57, {"SalesDet.dbf"}, "DISCPRIOR",
         {"ALTER TABLE SALESDET ADD DISCPRIOR CHAR(120)"},
         "Sales line discounts field could not be created.  Contact Varnok."},
        {58, {"SalesDet.dbf"}, "LISTPRICE",
         {"ALTER TABLE SALESDET ADD LISTPRICE DOUBLE(10,2)"},
         "Sales line list price field could not be created.  Contact Varnok."},
        // An item's own identity, minted once and never given to another
        // item, and on an order line the identity and key of the item it
        // was saved against: a code can be given to a new item, this never.
        {59, {"Materials.DBF"}, "ITEMUID",
         {"ALTER TABLE MATERIALS ADD ITEMUID CHAR(16)"},
         "Item identity field could not be created.  Contact Varnok."},
        {60, {"OrdDetail.dbf"}, "ITEMUID",
         {"ALTER TABLE ORDDETAIL ADD ITEMUID CHAR(16)",
          "ALTER TABLE ORDDETAIL ADD ITEMKEY CHAR(30)"},
         "Order line item identity fields could not be created.  Contact Varnok."},
        {61, {"SalesDet.dbf"}, "PRICEROW",
         {"ALTER TABLE SALESDET ADD PRICEROW CHAR(60)"},
         "Sales line set and break price field could not be created.  Contact Varnok."},
    };
}

// The table is opened by its name without the extension: "HospBtn.dbf" becomes "HospBtn". The cut
// is at the last dot, and a name without a dot comes back whole.
QString tableBaseName(const QString& table)
{
    const int dot = table.lastIndexOf('.');
    return dot < 0 ? table : table.left(dot);
}

} // namespace

const std::vector<UpgradePair>& upgradePairs()
{
    // Built on the first call and kept until the program ends, so the references upgradePair hands
    // out stay good.
    static const std::vector<UpgradePair> pairs = makePairs();
    return pairs;
}

const UpgradePair& upgradePair(int no)
{
    // Numbers start at 1 and positions at 0, so pair 53 is at position 52. A number past the end
    // makes at() throw std::out_of_range, and so does 0, because -1 turns into a very large
    // size_t. run() therefore deals with 0 before it calls here.
    return upgradePairs().at(static_cast<size_t>(no - 1));
}

const std::vector<int>& upgradeRunOrder()
{
    // Comes to 63 entries: the 61 pairs, the 0 that stands for SetMenuIdToZero, and pair 51 a
    // second time. A new pair needs its number here as well as its entry in makePairs; without it
    // run() passes the pair by.
    static const std::vector<int> order = [] {
        std::vector<int> o;
        for (int no = 1; no <= 45; ++no)
            o.push_back(no);
        o.push_back(0);   // empty menu numbers of the stock-line buttons
        for (int no = 46; no <= 52; ++no)
            o.push_back(no);
        // Where the first pass added the column, this one finds it present and runs nothing. Where
        // the first pass failed it is tried again, and 51 can then stand in failed_ twice.
        o.push_back(51);  // the display-text column once more
        o.push_back(53);
        o.push_back(54);
        o.push_back(55);
        o.push_back(56);
        o.push_back(57);
        o.push_back(58);
        o.push_back(59);
        o.push_back(60);
        o.push_back(61);
        return o;
    }();
    return order;
}

// A std::exception, whether from opening the connection or from the statement, comes back as false
// with its text in error, so one failed statement does not end the whole upgrade. error may be
// null when the caller does not want the text.
bool SqlUpgradeRunner::execute(const QString& folder, const QString& statement, QString* error)
{
    try {
        // The connection lives for this one statement and is gone before the caller sends the next
        // one or has the company table opened again.
        data::sql::Connection connection(folder);
        connection.exec(statement);
        return true;
    } catch (const std::exception& e) {
        if (error)
            *error = QString::fromStdString(e.what());
        return false;
    }
}

TableUpgrade::TableUpgrade(QString dataDir, QString programDir, UpgradeStatementRunner& runner)
    : dataDir_(std::move(dataDir)), programDir_(std::move(programDir)), runner_(runner)
{
}

QString TableUpgrade::folderOf(const UpgradePair& pair) const
{
    // Pairs 53 and 54 name the program folder; its WZGLOBAL.dbf gets columns of the same names as
    // those pairs 36 and 46 add to the WZGlobal.dbf of the data folder.
    return pair.folder == UpgradeFolder::Program ? programDir_ : dataDir_;
}

TableUpgrade::ColumnTest TableUpgrade::testColumn(const QString& folder, const QString& table,
                                                  const QString& column) const
{
    // The answer for each column can be dropped here: with a single column, Missing can only mean
    // that one.
    std::vector<bool> missing;
    return testColumns(folder, table, {column}, missing);
}

// Tells which of the columns the table lacks, going by name alone, so a column that exists with
// another type or width counts as present. Only with the result Missing does the missing list say
// what to add. For example, asked for PACKID and PACKITEMS in a table that has just PACKID, it
// gives Missing with {false, true}. A table that does not exist gives NoTable, which callers treat
// as nothing to do, while one that exists but cannot be read gives CannotOpen, which they treat as
// a failure.
TableUpgrade::ColumnTest TableUpgrade::testColumns(const QString& folder, const QString& table,
                                                   const QStringList& columns, std::vector<bool>& missing) const
{
    // Sized before the first return, so a caller can index it by column whatever the result is.
    missing.assign(size_t(columns.size()), false);
    if (!data::tableExists(folder, table))
        return ColumnTest::NoTable;
    try {
        data::Table t;
        t.open(folder, tableBaseName(table), data::OpenMode::Shared);
        bool anyMissing = false;
        for (int i = 0; i < columns.size(); ++i) {
            missing[size_t(i)] = !t.hasField(columns[i]);
            anyMissing = anyMissing || missing[size_t(i)];
        }
        // Closed before the answer goes back, because runPair follows Missing with an ALTER TABLE
        // on this same table.
        t.close();
        return anyMissing ? ColumnTest::Missing : ColumnTest::Present;
    } catch (const std::exception&) {
        // The exception's text is dropped here, so a pair that fails this way leaves its number in
        // failed_ but no line in errors_.
        return ColumnTest::CannotOpen;
    }
}

// Lets the SQL translator read the statement, so the column that is tested is the one the
// statement would add and the two cannot drift apart. A statement that adds no column gives an
// empty string, and of several added columns only the first is returned.
QString addedColumn(const QString& statement)
{
    const data::sql::Translation t = data::sql::translate(statement);
    return t.addColumns.empty() ? QString() : QString::fromStdString(t.addColumns.front().name);
}

// Keeps the failed statement with its error text in errors_ but shows nothing. Whether the pair as
// a whole has failed is for runPair to decide, which then calls fail().
bool TableUpgrade::runStatement(const QString& folder, const QString& statement)
{
    QString error;
    if (runner_.execute(folder, statement, &error))
        return true;
    errors_ << statement + ": " + error;
    return false;
}

// Called at most once for each pass of a pair, however many of its statements were tried. The
// operator sees the pair's own message; the technical reason, where a statement failed, is already
// in errors_.
void TableUpgrade::fail(const UpgradePair& pair)
{
    failed_.push_back(pair.no);
    platform::dialogs().beep();
    platform::dialogs().showMessage(pair.message);
}

// Tests first and alters afterwards, so a pair whose columns are all there costs one look at the
// table and sends no statement. A table that is not in the folder is left alone without a message.
void TableUpgrade::runPair(const UpgradePair& pair)
{
    const QString folder = folderOf(pair);

    if (pair.tables.size() == 2) {
        // The department pair: each table on its own, one statement each.
        bool missing[2] = {false, false};
        for (int i = 0; i < 2; ++i) {
            const ColumnTest r = testColumn(folder, pair.tables[i], pair.column);
            // Either table being unreadable fails the pair before a statement has run, so nothing
            // is altered on half an answer.
            if (r == ColumnTest::CannotOpen)
                return fail(pair);
            // NoTable leaves this false, so a table that is absent gets no statement. If only
            // RCashSales.dbf lacks DEPT, missing is {false, true} and just the second statement
            // runs.
            missing[i] = r == ColumnTest::Missing;
        }
        if (!missing[0] && !missing[1])
            return;
        bool ok = true;
        if (missing[0]) {
            const bool first = runStatement(folder, pair.statements[0]);
            if (!missing[1])
                ok = first;   // the only statement decides
        }
        if (missing[1])
            ok = runStatement(folder, pair.statements[1]);
        if (!ok)
            fail(pair);
        return;
    }

    // Every column the pair adds is tested, not only the first: a lane that
    // stopped between two of the pair's statements (or another lane that
    // had the table open at the second) left the later columns to add.
    QStringList columns;
    // Keeps columns, missing and pair.statements in step: index i means the same column in all
    // three, and the loop that runs the statements relies on it.
    for (const QString& statement : pair.statements)
        columns << addedColumn(statement);
    std::vector<bool> missing;
    const ColumnTest r = testColumns(folder, pair.tables[0], columns, missing);
    if (r == ColumnTest::NoTable || r == ColumnTest::Present)
        return;
    if (r == ColumnTest::CannotOpen)
        return fail(pair);

    // Only the company table of the data folder counts. The program folder can hold a table of the
    // same name, and altering that one must not close and reopen the other. Case is ignored
    // because the list spells one file in more than one way, such as WZGlobal.dbf and
    // WZGLOBAL.dbf.
    const bool companyTable = pair.folder == UpgradeFolder::Data
                              && pair.tables[0].compare(kCompanyTable, Qt::CaseInsensitive) == 0;
    // The two callbacks let the caller give up its own hold on the company table while columns are
    // added to it. Either may be left unset, and they are used only once a column is known to be
    // missing, so an up-to-date table is not closed for nothing.
    if (companyTable && closeCompanyTable)
        closeCompanyTable();
    bool ok = true;
    // Stops at the first statement that fails and leaves the later columns to another run. If
    // BUTIME of pair 24 fails after BUAUTO was added, the next run finds {false, true, true} and
    // carries on with BUTIME, without adding BUAUTO a second time.
    for (int i = 0; i < pair.statements.size(); ++i) {
        if (missing[size_t(i)] && !runStatement(folder, pair.statements[i])) {
            ok = false;
            break;
        }
    }
    // Opened again after a failed statement too, and before fail() shows its message, so the
    // program has its company table back whatever became of the pair.
    if (companyTable && openCompanyTable)
        openCompanyTable();
    if (!ok)
        fail(pair);
}

// Goes through the whole order whatever fails on the way, since a failed pair is recorded by
// fail() and does not stop the loop. The caller learns the result from what was gathered, not from
// a return value.
void TableUpgrade::run()
{
    for (int no : upgradeRunOrder()) {
        if (no == 0)
            SetMenuIdToZero(dataDir_);
        else
            runPair(upgradePair(no));
    }
    // Left to the end so that a tag over a column the pairs add can find that column. The list of
    // tables that failed is not used here; each of them has already been written to the log.
    addUpgradeTags();
}

// Goes over every table of the catalogue, not only those the pairs touch, and in the data folder
// only. Each table has its own try, so one that cannot be changed is logged and listed while the
// rest still get their tags. The result holds the file names that failed and is empty when none
// did. Unlike a failed pair, a failure here shows no message and does not go into failed_.
QStringList TableUpgrade::addUpgradeTags()
{
    QStringList failed;
    for (const data::schema::TableDef& t : data::schema::catalogue()) {
        try {
            const QStringList added = data::addUpgradeTags(dataDir_, t);
            // Logged only when tags were really added, so a start with nothing to do writes no
            // line.
            if (!added.isEmpty())
                qInfo("The index of %s was given the tags %s.", t.fileName.c_str(), qPrintable(added.join(", ")));
        } catch (const std::exception& e) {
            failed << QString::fromStdString(t.fileName);
            qWarning("The index of %s could not be given its new tags; tried again at the next start: %s",
                     t.fileName.c_str(), e.what());
        }
    }
    return failed;
}

// Puts 0 into the MENUID of each row of HospBtn.dbf where it is empty, and leaves other values as
// they are, so a second run has nothing left to change. The work is done as far as it can be: a
// missing table, one that cannot be opened or one without the column ends it early, and a row that
// cannot be written is skipped. The result is true in all these cases and so does not tell whether
// anything was changed.
bool TableUpgrade::SetMenuIdToZero(const QString& dataDir)
{
    if (!data::tableExists(dataDir, QStringLiteral("HospBtn.dbf")))
        return true;
    data::Table t;
    try {
        t.open(dataDir, QStringLiteral("HospBtn"), data::OpenMode::Shared);
    } catch (const std::exception&) {
        return true;
    }
    if (!t.hasField(QStringLiteral("MENUID")))
        return true;
    for (t.first(); !t.eof(); t.next()) {
        try {
            data::Field menuId = t.field(QStringLiteral("MENUID"));
            // The column can be text or a number, and the two differ in what counts as empty. In a
            // text column blanks do as well as null, so "  " becomes "0" while "3" stays. In a
            // number column only null is empty, and a 0 already there is not written again.
            const bool text = menuId.desc().type == data::FieldType::Character
                              || menuId.desc().type == data::FieldType::Varchar;
            const bool empty = menuId.isNull() || (text && menuId.asString().trimmed().isEmpty());
            if (!empty)
                continue;
            t.edit();
            if (text)
                t.field(QStringLiteral("MENUID")).setString(QStringLiteral("0"));
            else
                t.field(QStringLiteral("MENUID")).setInteger(0);
            t.post();
        } catch (const std::exception&) {
            // A row that failed between edit() and post() is still being edited; the change is
            // dropped so that the loop can move on to the next row. If the failure came before
            // edit() there is nothing to cancel.
            if (t.state() != data::TableState::Browse)
                t.cancel();
        }
    }
    return true;
}

} // namespace brindle::shell
