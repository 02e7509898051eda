// The table catalogue: every definition is a table FoxPro can hold, the
// columns the start-up upgrade adds are exactly the ones marked, and every
// table the utilities name is catalogued with the tags they rebuild.
#include "data/catalogue/Catalogue.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace catalogue_test {

using namespace brindle::data::schema;

namespace {

// Folds case so that names can be compared as FoxPro does, which treats DATESTR and datestr as one
// column. The cast to unsigned char is needed because std::toupper is undefined for negative
// values, which a plain char can hold.
std::string upper(std::string s)
{
    for (char& c : s)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

// Gives the bytes a column takes in the fixed-length record. Text and numeric columns take their
// declared width, a V column its full width however short the value. Memo and general columns hold
// only a 4-byte pointer to data kept in another file.
int fieldBytes(const ColumnDef& c)
{
    switch (c.type) {
    case 'C': case 'N': case 'F': case 'V': return c.width;
    case 'L': return 1;
    case 'I': case 'M': case 'W': case 'G': return 4;
    default: return 8;   // B Y D T
    }
}

} // namespace

TEST(Catalogue, EveryDefinitionIsAValidFoxProTable)
{
    // These two sets live across the whole loop, so they catch names repeated between tables,
    // while the sets inside it start afresh for each table. insert().second is false when the name
    // was already there.
    std::set<std::string> files, sqlNames;
    for (const TableDef& t : catalogue()) {
        SCOPED_TRACE(t.fileName);
        EXPECT_TRUE(files.insert(upper(t.fileName)).second) << "duplicate file";
        EXPECT_TRUE(sqlNames.insert(t.sqlName()).second) << "duplicate SQL name";
        EXPECT_FALSE(t.columns.empty());
        EXPECT_FALSE(t.owner.empty());

        std::set<std::string> names;
        // Starts at 1 for the deletion flag, the byte that comes before the columns in every DBF
        // record.
        int recordLength = 1;
        int autoincs = 0;
        for (const ColumnDef& c : t.columns) {
            SCOPED_TRACE(c.name);
            EXPECT_TRUE(names.insert(upper(c.name)).second) << "duplicate column";
            EXPECT_GE(c.name.size(), 1u);
            // The field descriptor in a DBF header has room for 10 characters of name.
            EXPECT_LE(c.name.size(), 10u);
            EXPECT_NE(std::string("CNFIBYDTLMWVQG").find(c.type), std::string::npos);
            if (c.type == 'C' || c.type == 'V') {
                EXPECT_GE(c.width, 1);
                // 254 is the longest character column FoxPro allows; longer text needs a memo.
                EXPECT_LE(c.width, 254);
            }
            if (c.type == 'N' || c.type == 'F') {
                EXPECT_GE(c.width, 1);
                EXPECT_LE(c.width, 20);
                // The width counts the decimal point and at least one digit before it. N(5,3)
                // passes as 3 < 4, and N(5,4) fails as 4 < 4. Zero decimals is let through
                // separately, because a column of width 1 would otherwise fail on 0 < 0.
                EXPECT_TRUE(c.decimals == 0 || c.decimals < c.width - 1);
            }
            // Only an integer column can count up by itself, and the check after the loop allows
            // one such column in a table.
            if (c.autoinc) {
                EXPECT_EQ(c.type, 'I');
                ++autoincs;
            }
            // A wide text column must state its width whatever its type letter; the range check
            // above looks at C and V only.
            if (c.kind == ColumnKind::WideText) {
                EXPECT_GT(c.width, 0);
            }
            recordLength += fieldBytes(c);
        }
        EXPECT_LE(autoincs, 1);
        // FoxPro's limit on the length of one record. The sum includes the deletion flag.
        EXPECT_LT(recordLength, 65500);

        std::set<std::string> tagNames;
        for (const TagDef& tag : t.tags) {
            SCOPED_TRACE(tag.name);
            EXPECT_TRUE(tagNames.insert(upper(tag.name)).second) << "duplicate tag";
            EXPECT_LE(tag.name.size(), 10u);
            // The expression is looked up as a column name, so a tag on a joined or computed
            // expression fails here too. It is an ASSERT because the lines below use the pointer;
            // a failure ends the test and leaves later tables unchecked.
            ASSERT_NE(t.findColumn(tag.expression), nullptr) << "tag on a missing column";
            const ColumnDef* col = t.findColumn(tag.expression);
            EXPECT_NE(col->kind, ColumnKind::WideText) << "tag on a Unicode text column";
        }
    }
}

// The columns the start-up upgrade adds, table by table, in the order of the
// upgrade: exactly these are missing from the old structure.
TEST(Catalogue, UpgradeColumnsAreExactlyThoseMarked)
{
    // Names keep the mixed case of the upgrade and are folded before they are compared. A column
    // added to the upgrade must be listed here and marked in the catalogue, or one of the checks
    // below fails.
    const std::vector<std::pair<std::string, std::vector<std::string>>> added = {
        {"CshSales.dbf", {"DATESTR", "DEPT", "saletext"}},
        {"RCashSales.dbf", {"TIMESTR", "CUSTOMER", "DATESTR", "DEPT"}},
        {"RSalesDet.dbf", {"LAYBYCODE", "TIMESTR", "DEPT", "TRANCOUNT", "PACKID", "PACKITEMS"}},
        {"WZGlobal.dbf", {"DISCBTNS", "IMAGEOPTN", "DEPT", "AUTHREQD", "PROMPTRECP", "BUAUTO",
                          "BUTIME", "BUDRIVE", "SURCHARGE", "SURAMOUNT", "kitch2", "kitch3",
                          "keepitbtn", "usedispord", "printno", "amtonord", "A4Receipt",
                          "incpaydet", "marquee1", "marquee2", "fixedbtns", "tablediag"}},
        {"Materials.DBF", {"NONSTOCK", "PROMPT", "NOLOYALTY", "fdesc", "disptext", "ITEMUID"}},
        {"HospBtn.dbf", {"HASPICS", "fdescptn", "btncolor", "fixedbtn"}},
        {"JXCntrl.DBF", {"INCDEFAULT"}},
        {"SalesDet.dbf", {"DEPT", "TRANCOUNT", "PACKID", "PACKITEMS", "fdesc", "linerecpt",
                          "prngrp", "DAYPRICE", "SALEPERC", "TYPEDPRICE", "PRICETYPED", "DISCKIND",
                          "TAXEXEMPT", "DISCPRIOR", "LISTPRICE", "PRICEROW"}},
        {"Receipt.dbf", {"DEPT"}},
        {"RReceipt.dbf", {"DEPT"}},
        {"HospBtnLnk.dbf", {"MENUID", "fdesc", "fixedbtn"}},
        {"Seclog.DBF", {"PURPOSE"}},
        {"OrdDetail.dbf", {"BATCHID", "MANDATE", "EXPDATE", "ITEMUID", "ITEMKEY"}},
        {"StkLine.dbf", {"fdesc"}},
        {"StkItems.dbf", {"fdesc", "prngrp"}},
    };
    std::set<std::string> upgraded;
    for (const auto& [file, columns] : added) {
        SCOPED_TRACE(file);
        const TableDef* t = findTable(file);
        ASSERT_NE(t, nullptr);
        // Stores the catalogue's own spelling and not the one in the list, because the last loop
        // looks tables up by that exact string.
        upgraded.insert(t->fileName);
        std::set<std::string> expected, marked;
        for (const auto& c : columns) {
            // Reports a listed column that the table lacks by name, before the set comparison,
            // which could not tell a missing column from an unmarked one.
            ASSERT_NE(t->findColumn(c), nullptr) << c;
            expected.insert(upper(c));
        }
        for (const ColumnDef& c : t->columns)
            if (c.addedByUpgrade)
                marked.insert(upper(c.name));
        // Equal sets check both directions: a listed column without a mark fails, and so does a
        // marked column that is not listed.
        EXPECT_EQ(marked, expected);
        const auto old = t->oldStructureColumns();
        // The old structure is the whole table less the added columns, so for CshSales.dbf it must
        // be exactly 3 columns shorter. The size catches an old column dropped by mistake, and the
        // loop after it an added one left in.
        EXPECT_EQ(old.size(), t->columns.size() - columns.size());
        for (const ColumnDef& c : old)
            EXPECT_FALSE(c.addedByUpgrade);
    }
    // The other half of "exactly": a table that is not in the list above may have no marked column
    // at all.
    for (const TableDef& t : catalogue()) {
        if (upgraded.count(t.fileName))
            continue;
        for (const ColumnDef& c : t.columns)
            EXPECT_FALSE(c.addedByUpgrade) << t.fileName << " " << c.name;
    }
}

TEST(Catalogue, UpgradeColumnTypesFollowTheirStatements)
{
    // The type letter does not show whether a column holds wide text: KITCH2 and marquee2 are both
    // V with width 250, but only marquee2 is wide. That is why wide has its own field. For I, B
    // and D the width is the fixed storage size, 4 or 8 bytes.
    struct Case { const char* table; const char* column; char type; int width; bool wide; bool autoinc; };
    const Case cases[] = {
        {"CshSales.dbf", "DATESTR", 'C', 25, false, false},
        {"CshSales.dbf", "saletext", 'V', 250, true, false},
        {"SalesDet.dbf", "TRANCOUNT", 'I', 4, false, true},
        {"RSalesDet.dbf", "TRANCOUNT", 'I', 4, false, true},
        {"SalesDet.dbf", "PACKITEMS", 'B', 8, false, false},
        {"SalesDet.dbf", "linerecpt", 'V', 50, true, false},
        {"SalesDet.dbf", "DAYPRICE", 'B', 8, false, false},
        {"SalesDet.dbf", "DISCKIND", 'C', 1, false, false},
        {"SalesDet.dbf", "TAXEXEMPT", 'I', 4, false, false},
        {"SalesDet.dbf", "DISCPRIOR", 'C', 120, false, false},
        {"SalesDet.dbf", "LISTPRICE", 'B', 8, false, false},
        {"SalesDet.dbf", "PRICEROW", 'C', 60, false, false},
        {"WZGlobal.dbf", "KITCH2", 'V', 250, false, false},
        {"WZGlobal.dbf", "marquee2", 'V', 250, true, false},
        {"WZGlobal.dbf", "BUDRIVE", 'C', 50, false, false},
        {"HospBtnLnk.dbf", "fdesc", 'V', 25, true, false},
        {"HospBtn.dbf", "btncolor", 'V', 50, true, false},
        {"Seclog.DBF", "PURPOSE", 'C', 50, false, false},
        {"OrdDetail.dbf", "MANDATE", 'D', 8, false, false},
        {"Materials.DBF", "disptext", 'I', 4, false, false},
        {"StkItems.dbf", "prngrp", 'C', 50, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.table) + " " + c.column);
        const TableDef* t = findTable(c.table);
        ASSERT_NE(t, nullptr);
        const ColumnDef* col = t->findColumn(c.column);
        ASSERT_NE(col, nullptr);
        EXPECT_EQ(col->type, c.type);
        EXPECT_EQ(col->width, c.width);
        // Comparing two booleans tests the plain columns as well: one that became wide text by
        // mistake fails just like a wide one that lost its kind.
        EXPECT_EQ(col->kind == ColumnKind::WideText, c.wide);
        EXPECT_EQ(col->autoinc, c.autoinc);
    }
}

// The tags the re-index utility deletes and adds again must exist.
TEST(Catalogue, ReindexTagsAreCatalogued)
{
    // Tag names are in upper case here because the comparison below folds only the catalogue's
    // side.
    const std::vector<std::pair<std::string, std::vector<std::string>>> steps = {
        {"JXCoy.dbf", {"BRANCH", "BUSCODE", "BUSNAME", "COYCODE", "DEPTCODE", "LINKCODE", "MANLNAME"}},
        {"Materials.dbf", {"BARCODE", "COYCODE", "LINKCODE", "MATCODE", "MATCODECOY", "STKGROUP",
                           "STOCKCODE", "SUPPCODE"}},
        {"SecLog.dbf", {"USERNO"}},
        {"VuxPword.dbf", {"USERNO"}},
        {"XTabAct1.dbf", {"KEYCODE", "ACCTCODE", "ACCTKEY"}},
        {"HospBtn.dbf", {"COYCODE", "STKLINE"}},
        {"HospBtnLnk.dbf", {"COYCODE", "STKLINE"}},
        {"WZGlobal.dbf", {"COYCODE"}},
        {"XTab1Mth.dbf", {"ACCTCODE", "ACCTKEY", "KEYCODE"}},
        {"XTab2Mth.dbf", {"ACCTKEY", "KEYCODE"}},
        {"JXHdrAct.dbf", {"KEYCODE"}},
    };
    for (const auto& [file, tagNames] : steps) {
        SCOPED_TRACE(file);
        const TableDef* t = findTable(file);
        ASSERT_NE(t, nullptr);
        for (const auto& tag : tagNames) {
            // A tag counts only if it is plain: name and expression are both the wanted column, in
            // ascending order and not unique. A tag named KEYCODE over another column, or a
            // descending one, is treated as missing.
            const bool found = std::any_of(t->tags.begin(), t->tags.end(), [&](const TagDef& d) {
                return upper(d.name) == tag && upper(d.expression) == tag && !d.descending
                    && !d.unique;
            });
            // EXPECT lets the loop go on, so one run names each missing tag of the table.
            EXPECT_TRUE(found) << tag;
        }
    }
}

// Every file the save, restore and optimise utilities copy or pack, and the
// tables other screens open, resolve to a catalogued table.
TEST(Catalogue, TablesNamedByTheUtilitiesAreCatalogued)
{
    // Spellings are deliberately uneven: RizAvasPL.dbf and Rizavaspl.dbf differ only in case, and
    // WZMENU and INVNOTES have no extension. Each must resolve as it stands, so the test also
    // leans on the matching rules checked in the next one.
    const char* names[] = {
        "JXCntrl.dbf", "JXCoy.dbf", "JXXTabCol.dbf", "RReceipt.dbf", "Receipt.dbf", "JXSupp.dbf",
        "RSalesDet.dbf", "JXFloat.dbf", "CshSales.dbf", "RCashSales.dbf", "Materials.dbf",
        "SalesDet.dbf", "VuxPword.dbf", "StkOrder.dbf", "OrdDetail.dbf", "StkItems.dbf",
        "RizAvasPL.dbf", "StkTake.dbf", "HospBtnLnk.dbf", "HospBtn.dbf", "WZGlobal.dbf",
        "WZStaff.dbf", "WZBuckPr.dbf", "WZBuckCode.dbf", "JXXTabFm.dbf", "Rizavaspl.dbf",
        "JXRptHdr.dbf", "JXXTabHD.dbf", "XTab1mth.dbf", "XTab2mth.dbf", "XTab3mth.dbf",
        "XtabAct1.dbf", "StkLine.dbf", "StkCntrl.DBF", "StckGrp.DBF", "Seclog.DBF",
        "JXBnkAct.DBF", "JXBnkTr.DBF", "JXActTr.DBF", "JXAccDet.DBF", "Tranjou.DBF",
        "JXRecTr.DBF", "Timcode.dbf", "TSLedger.dbf", "MatLedg.dbf", "PltLedger.dbf",
        "Invoices.dbf", "WZBooking.dbf", "BarCodes.dbf", "WZMENU", "INVNOTES", "clijobs.dbf",
    };
    for (const char* n : names)
        EXPECT_NE(findTable(n), nullptr) << n;
}

TEST(Catalogue, FindTableIgnoresCaseAndAcceptsTheSqlName)
{
    const TableDef* m = findTable("materials.dbf");
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->fileName, "Materials.DBF");
    // Compares pointers, so both spellings must lead to the same definition in the catalogue and
    // not to an equal copy.
    EXPECT_EQ(findTable("MATERIALS"), m);
    EXPECT_EQ(m->sqlName(), "MATERIALS");
    // The index extension follows the case of the table's own file name: .DBF gives .CDX and .dbf
    // gives .cdx. The next check asks in capitals and still gets HospBtn.cdx, so the result comes
    // from the stored name and not from the argument.
    EXPECT_EQ(m->indexFileName(), "Materials.CDX");
    EXPECT_EQ(findTable("HOSPBTN.DBF")->indexFileName(), "HospBtn.cdx");
    // Names must match whole: a shortened name, a further extension after .DBF and an empty string
    // all give null rather than the nearest table.
    EXPECT_EQ(findTable("Material"), nullptr);
    EXPECT_EQ(findTable("Materials.DBF.bak"), nullptr);
    EXPECT_EQ(findTable(""), nullptr);
}

TEST(Catalogue, FeatureSwitchingTablesAreOptional)
{
    // The result is used without a null check, so a name put in either list must already be in the
    // catalogue.
    for (const char* n : {"HospBtn.dbf", "HospBtnLnk.dbf", "rizavaspl.DBF", "RSalesDet.dbf",
                          "WZBuckPr.dbf", "WZBuckCode.dbf", "WZStaff.dbf", "Timcode.DBF",
                          "Tsledger.DBF", "MatLedg.dbf", "PLTLedger.dbf", "Invoices.dbf",
                          "WZBooking.dbf"})
        EXPECT_TRUE(findTable(n)->optional) << n;
    // The counterpart of the list above: without it, a catalogue that marked every table optional
    // would pass.
    for (const char* n : {"JXCntrl.DBF", "WZGlobal.dbf", "Materials.DBF", "CshSales.dbf",
                          "StkCntrl.DBF", "JXBnkAct.DBF", "JXAccDet.DBF"})
        EXPECT_FALSE(findTable(n)->optional) << n;
}

} // namespace catalogue_test
