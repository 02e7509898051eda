/*
 * Checks that readListRow turns one line of a supplier's list into a row of typed fields, or gives
 * no row and a problem text naming the field at fault. Three tests pass in lines written out here
 * or built by the helpers below, which lay texts out in fixed columns or numbered fields. The last
 * test takes its lines from fixture files through readListFile and counts which of them can be
 * cut. Each call gets only the source and the line, so no result depends on an earlier line.
 * Nothing here writes to a shop's tables; some rows that are cut without a problem are refused
 * later by the reader.
 */
#include "pricelists/LineCursor.h"
#include "pricelists/ListRows.h"

#include <QFile>

#include <gtest/gtest.h>

namespace list_rows_test {

using namespace brindle::pricelists;
using S = ListSource;

// A Placemakers line: the columns at their positions, the stock line from 150.
QString placemakersLine(const QString& code, const QString& desc, const QString& group, const QString& retail,
                        const QString& units, const QString& buy, const QString& trade, const QString& line)
{
    // The widths 8, 60, 4, 10, 5, 11 and 11 add up to 109, and 40 blanks bring that to 149, so the
    // stock line starts at position 150 counted from 1. Padding does not cut: a text longer than
    // its width pushes all later columns to the right. Buy comes before trade here, while RowCase
    // lists trade before buy.
    return code.leftJustified(8) + desc.leftJustified(60) + group.leftJustified(4) + retail.rightJustified(10)
           + units.leftJustified(5) + buy.rightJustified(11) + trade.rightJustified(11) + QString(40, ' ') + line;
}

// Fixed columns again: 20, 40, 40, 20, 40 and 7 characters come to 167, so the price starts at
// position 168 counted from 1. That is the position the problem text must name when a line stops
// short of it.
QString harperLine(const QString& code, const QString& title, const QString& author, const QString& status,
                   const QString& price)
{
    return code.leftJustified(20) + title.leftJustified(40) + author.leftJustified(40) + QString("SRCH").leftJustified(20)
           + QString(40, ' ') + status.leftJustified(7) + price;
}

// A QuickBooks row: 35 fields, the bar code last.
QString quickBooksLine(const QString& name, const QString& code, const QString& desc, const QString& f7,
                       const QString& price, const QString& cost, const QString& bar)
{
    // These are fields 1 to 7. Texts are joined as given, so a caller whose text holds a comma
    // must supply the quotes itself, as the "Hammer, claw" case does.
    QStringList f = {"INVITEM", name, code, "a", "b", desc, f7};
    // The loop numbers are field numbers counted from 1: 8 to 12 are filler, which makes the price
    // field 13 and the cost field 15.
    for (int i = 8; i <= 12; ++i)
        f << "";
    f << price << "" << cost;
    // Fields 16 to 34 are filler, 19 of them, so that the bar code lands in field 35.
    for (int i = 16; i <= 34; ++i)
        f << "";
    // The empty text after the bar code makes join end the line with a comma, so field 35 is
    // closed by a separator.
    f << bar << "";
    return f.join(',');
}

// One line and the row expected from it. The cases fill this by position, so the order of the
// members matters: stock line before group, and retail, trade, buy whatever order the format has
// them in.
struct RowCase {
    S source;
    QString line;
    const char* code;
    const char* description;
    const char* units;
    const char* stockLine;
    const char* group;
    const char* barCode;
    double retail, trade, buy;
};

TEST(ListRows, EachFormatCutsItsLineIntoATypedRow)
{
    // Where a format has no column for a value, the expected text is empty and the expected price
    // 0. Telfers has a single selling price, which fills both retail and trade: 3.20 gives 3.20
    // and 3.20. QuickBooks loses the "~" in front of its bar code, so "~94000" becomes "94000".
    const RowCase cases[] = {
        // Placemakers: the padded code trimmed, the columns by position.
        {S::Placemakers, placemakersLine("ab12", "Hammer claw", "HAND", "29.95", "EA", "15.00", "21.50", "TOOLS"),
         "ab12", "Hammer claw", "EA", "TOOLS", "HAND", "", 29.95, 21.50, 15.00},
        // A line ending before the retail column has every price 0.
        {S::Placemakers, placemakersLine("PL3", "Tape", "MEAS", "", "", "", "", "").left(72), "PL3", "Tape", "", "",
         "MEAS", "", 0, 0, 0},
        {S::CartersGroups, "ca100,Paint brush,EA,PAINT,BRUSH,4.50,9.95", "ca100", "Paint brush", "EA", "PAINT",
         "BRUSH", "", 9.95, 0, 4.50},
        {S::CartersGroups, "CA102,Tape,RL,PAINT,TAPE,,6.5", "CA102", "Tape", "RL", "PAINT", "TAPE", "", 6.5, 0, 0},
        {S::CartersPlain, "ca200,Sandpaper,SH,0.50,1.20", "ca200", "Sandpaper", "SH", "", "", "", 1.20, 0, 0.50},
        {S::MasterTrade, "A,B,mt1,Gloves,PR,x,y,3.10,z,5.99,2.75", "mt1", "Gloves", "PR", "", "", "", 5.99, 3.10, 2.75},
        // Fewer than 11 fields: the missing prices are 0.
        {S::MasterTrade, "A,B,MT3,Ear muffs,EA,x,y,,z,", "MT3", "Ear muffs", "EA", "", "", "", 0, 0, 0},
        {S::Mico, R"(mi1,"x","Cable, 2 core","M",1.50,0.80,"ELEC","CABLE")", "mi1", "Cable, 2 core", "M", "ELEC",
         "CABLE", "", 1.50, 0, 0.80},
        {S::JARussell, "ja1,Bolt hex,EA,x,9400000000001,y,0.45,a,b,M6 zinc,c,d,0.20", "ja1", "Bolt hex M6 zinc", "EA",
         "", "", "9400000000001", 0.45, 0, 0.20},
        // An empty short description leaves one blank after the first.
        {S::JARussell, "JA2,Washer,EA,x,,y,0,a,b,,c,d,", "JA2", "Washer ", "EA", "", "", "", 0, 0, 0},
        {S::Telfers, R"("9400000000010","tf1","Hinge, brass","PR",3.20,1.90)", "tf1", "Hinge, brass", "PR", "", "",
         "9400000000010", 3.20, 3.20, 1.90},
        {S::IdealElectrical, R"("ie1","Switch, 1 gang","EA","8.50","6.00","4.25","more")", "ie1", "Switch, 1 gang", "EA",
         "", "", "", 8.50, 6.00, 4.25},
        {S::RizavaSilverCore, "sc1,x,LED red,$0.45,$0.20,y,9300000000003", "sc1", "LED red", "", "", "",
         "9300000000003", 0.45, 0, 0.20},
        // Orvanel Complete: the line's first word, also the group.
        {S::OrvanelComplete, R"(HARDWARE TOOLS,or1,"Saw, panel",EA,12.00,24.95,x,5,2,)", "or1", "Saw, panel", "EA",
         "HARDWARE", "HARDWARE", "", 24.95, 0, 12.00},
        // MYOB: a comma inside a quoted text stays in it; the code is trimmed.
        {S::Myob, R"("MY1 ","Paint, white 4L","PAINT INTERIOR","EA","GST",59.95,0,"Active","Tint")", "MY1",
         "Paint, white 4L", "EA", "PAINT", "PAINT", "", 59.95, 0, 0},
        {S::QuickBooks, quickBooksLine("TOOLS:Hammer", "qb1", "\"Hammer, claw\"", "\"\"", "29.95", "12.00", "~94000"),
         "qb1", "Hammer, claw", "", "TOOLS", "TOOLS", "94000", 29.95, 0, 12.00},
        // No colon: no line, and the name stands in for an empty description.
        {S::QuickBooks, quickBooksLine("Gift card", "QB3", "", "", "25", "", "9400021"), "QB3", "Gift card", "", "",
         "", "9400021", 25, 0, 0},
        {S::EducationalDistributors, R"(ed1,"Maths, Year 7",x,y,In Stock,24.95,)", "ed1", "Maths, Year 7", "", "", "",
         "", 24.95, 0, 0},
        {S::HarperCollins, harperLine("hc0001", "The Hobbit", "Tolkien", "A", "29.99"), "hc0001", "The Hobbit", "", "",
         "", "", 29.99, 0, 0},
        {S::DavidBateman, R"(db1,"Author A","Birds, of NZ","Bateman",a,b,c,d,"Paperback",39.99,)", "db1",
         "Birds, of NZ Paperback", "", "", "", "", 39.99, 0, 0},
        {S::Reeds, R"(123,"Cook, the book",29.95)", "123", "Cook, the book", "", "", "", "", 29.95, 0, 0},
        {S::CraigPotton, R"(x,cp1,"Mountains, of NZ","Potton, Craig",Potton,20.00,39.99,)", "cp1", "Mountains, of NZ",
         "", "", "", "", 39.99, 0, 20.00},
    };
    for (const RowCase& k : cases) {
        SCOPED_TRACE(k.line.toStdString());
        const ListRowRead r = readListRow(k.source, k.line);
        // The row must be there before its members are read, so this is an ASSERT. It ends the
        // whole test, and the cases after a failing one are not run.
        ASSERT_TRUE(r.row) << r.problem.toStdString();
        EXPECT_TRUE(r.problem.isEmpty());
        // The letter case of the code is kept: "ab12" must not come back as "AB12". Matching codes
        // in either case is left to the update.
        EXPECT_EQ(r.row->code, k.code);
        EXPECT_EQ(r.row->description, k.description);
        EXPECT_EQ(r.row->units, k.units);
        EXPECT_EQ(r.row->line, k.stockLine);
        EXPECT_EQ(r.row->group, k.group);
        EXPECT_EQ(r.row->barCode, k.barCode);
        EXPECT_DOUBLE_EQ(r.row->retail, k.retail);
        EXPECT_DOUBLE_EQ(r.row->trade, k.trade);
        EXPECT_DOUBLE_EQ(r.row->buy, k.buy);
    }
}

// Covers the members that only some formats fill, and how a missing closing comma or an empty
// field shows in the row.
TEST(ListRows, TheFormatsOwnFieldsAreCut)
{
    // Rizava price breaks: "$" taken off price 1, the quoted thousands joined.
    ListRowRead r = readListRow(S::RizavaPriceBreaks, R"(RZ2,x,Scope,2000,"$1,234.56",2,1200,5,1150)");
    ASSERT_TRUE(r.row) << r.problem.toStdString();
    EXPECT_DOUBLE_EQ(r.row->retail, 2000);
    EXPECT_DOUBLE_EQ(r.row->price1, 1234.56);
    EXPECT_EQ(r.row->break1, 2);
    EXPECT_DOUBLE_EQ(r.row->price2, 1200);
    EXPECT_EQ(r.row->break2, 5);
    EXPECT_DOUBLE_EQ(r.row->price3, 0);   // the last field, no comma after it
    r = readListRow(S::RizavaPriceBreaks, "rz1,x,Pack,10,$5.00,10,4.50,50,4.00,");
    ASSERT_TRUE(r.row);
    EXPECT_DOUBLE_EQ(r.row->price1, 5);
    // The same field as in the line before, but here a comma follows 4.00, so it is read. Without
    // the comma, 1150 above came out as 0.
    EXPECT_DOUBLE_EQ(r.row->price3, 4);
    EXPECT_FALSE(r.row->notStocked);
    r = readListRow(S::RizavaPriceBreaks, "RZ3,x,Gone,1,$0.00,0,0,0,0,");
    ASSERT_TRUE(r.row);
    // A price 1 of $0.00 does not make the line unreadable: the row is returned with this flag
    // set, although its retail price is 1.
    EXPECT_TRUE(r.row->notStocked);

    // MYOB status and prompt; Orvanel Complete quantities.
    r = readListRow(S::Myob, R"("MY2","Brush","PAINT","EA","GST",5,0,"Inactive","  ")");
    ASSERT_TRUE(r.row);
    EXPECT_EQ(r.row->status, "Inactive");
    // The prompt keeps its blanks, unlike the MYOB code, which is trimmed. Whoever uses the row
    // must decide that a prompt of blanks is no prompt.
    EXPECT_EQ(r.row->prompt, "  ");
    r = readListRow(S::OrvanelComplete, "HARDWARE TOOLS,or1,Saw,EA,12.00,24.95,x,5,2,");
    ASSERT_TRUE(r.row);
    EXPECT_DOUBLE_EQ(r.row->onHand, 5);
    EXPECT_DOUBLE_EQ(r.row->onOrder, 2);
    r = readListRow(S::OrvanelComplete, "GARDEN,OR3,Spade,EA,15.00,29.95,x,3");
    ASSERT_TRUE(r.row);
    EXPECT_DOUBLE_EQ(r.row->onHand, 0);   // no comma after it
    // The line stops before this field, and the missing quantity gives 0 rather than a problem.
    EXPECT_DOUBLE_EQ(r.row->onOrder, 0);

    // Silver Core without its two "$" fields.
    r = readListRow(S::RizavaSilverCore, "SC3,x,No prices,12,8,y,");
    ASSERT_TRUE(r.row);
    // The fields 12 and 8 carry no "$", so they are not taken as prices. The row is still
    // returned, and the flag lets the load pass over it.
    EXPECT_FALSE(r.row->twoPrices);

    // Publishers: author, publisher, search name, status.
    r = readListRow(S::HarperCollins, harperLine("  HC9 ", "Title", "Author A", "D ", "5"));
    ASSERT_TRUE(r.row);
    // Blanks on both sides of the code go, not just the padding after it.
    EXPECT_EQ(r.row->code, "HC9");
    EXPECT_EQ(r.row->author, "Author A");
    EXPECT_EQ(r.row->searchName, "SRCH");
    EXPECT_EQ(r.row->status, "D");
    r = readListRow(S::CraigPotton, R"(x,cp1,"Lakes","Potton, Craig",Potton Pub,20.00,39.99,)");
    ASSERT_TRUE(r.row);
    EXPECT_EQ(r.row->author, "Potton, Craig");
    EXPECT_EQ(r.row->publisher, "Potton Pub");
    r = readListRow(S::DavidBateman, R"(db1,"Author A","Birds","Bateman",a,b,c,d,"Paperback",,)");
    ASSERT_TRUE(r.row);
    // An empty price field is not a problem for the cutter. The flag keeps it apart from a price
    // written as 0.
    EXPECT_TRUE(r.row->retailEmpty);
    EXPECT_EQ(r.row->publisher, "Bateman");
    r = readListRow(S::CartersGroups, "CA111,Scraper,EA,2.50,5.00");
    ASSERT_TRUE(r.row);
    // A five-field line given to the Carters format with groups is still cut. The count is what
    // lets the reader refuse it as a row of the wrong format.
    EXPECT_EQ(r.row->fieldCount, 5);
}

TEST(ListRows, ALineThatCannotBeReadNamesItsField)
{
    // The problem member is a fragment that the message must contain, not the whole message. Where
    // it quotes the field, it shows the text the number was read from: Silver Core's "$1.2.3" is
    // reported as "1.2.3", its "$" already taken off, while Carters plain keeps the quotes around
    // "$1,234.56".
    const struct {
        S source;
        QString line;
        const char* problem;
    } cases[] = {
        // A column of blanks is not a price; a "$" or thousands separator neither.
        {S::Placemakers, placemakersLine("PL1", "Level", "MEAS", "", "EA", "1", "1", "X"), "retail price"},
        {S::CartersPlain, R"(CA211,Putty knife,EA,1.50,"$1,234.56")", "retail price \"\"$1,234.56\"\""},
        // A row without any comma is all retail price.
        {S::CartersGroups, "just words", "retail price \"just words\""},
        {S::MasterTrade, "A,B,MT5,Vest,EA,x,y,5.00,z,12.00,n/a", "buy price \"n/a\""},
        {S::Mico, R"(MI5,"x","Saddle","EA",$1.00,0.50,"ELEC","BOX")", "retail price \"$1.00\""},
        {S::Telfers, R"("9400","TF5","Staple","EA",four,2.00)", "trade price \"four\""},
        {S::IdealElectrical, R"("IE5","Fuse","EA","$1,234.56","1.00","0.50")", "retail price"},
        {S::RizavaPriceBreaks, "RZ6,x,Diode,1,$0.50,ten,0.45,50,0.40,", "break 1 \"ten\""},
        {S::RizavaPriceBreaks, "RZ7,x,Diode,1,$0.50,1,$0.45,50,0.40,", "price 2 \"$0.45\""},
        {S::RizavaSilverCore, "SC5,x,Relay,$1.2.3,$0.20,y,93", "retail price \"1.2.3\""},
        {S::OrvanelComplete, "GARDEN,OR5,Hoe,EA,10.00,abc,x,1,0,", "retail price \"abc\""},
        {S::Myob, R"("MY5","Sheet","PAINT","EA","GST",$1.00,0,"Active","")", "retail price \"$1.00\""},
        {S::QuickBooks, quickBooksLine("T:File", "QB5", "File", "", "1.5.0", "8.00", ""), "sales price \"1.5.0\""},
        {S::HarperCollins, harperLine("HC5", "Short", "Anon", "", "").left(150), "position 168"},
        {S::HarperCollins, harperLine("HC6", "Dear", "Anon", "", "NZ$9"), "retail price \"NZ$9\""},
        {S::DavidBateman, R"(DB5,"E","Moss","Bateman",a,b,c,d,"Paperback",twenty,)", "retail price \"twenty\""},
        {S::Reeds, "RD127,Ships,12 dollars", "retail price \"12 dollars\""},
        {S::CraigPotton, "x,CP5,Islands,Author,Potton,ten,19.99,", "buying price \"ten\""},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.line.toStdString());
        const ListRowRead r = readListRow(k.source, k.line);
        EXPECT_FALSE(r.row);
        EXPECT_TRUE(r.problem.contains(QString::fromUtf8(k.problem))) << r.problem.toStdString();
    }
}

// The fixtures: each format's small file reads whole, and its bad file has
// exactly one line that cannot be read, at the line given.
TEST(ListRows, EveryFixtureReadsAndItsBadFileFailsAtOneLine)
{
    const struct {
        const char* name;
        S source;
        int header;
        int rows;      // data rows (blank lines aside) of the good file
        int badLine;   // the line of the bad file that cannot be read
    } fixtures[] = {
        {"placemakers", S::Placemakers, 0, 4, 2},
        {"carters_groups", S::CartersGroups, 0, 4, 0},   // its bad row is refused by the reader, not the cutter
        {"carters_plain", S::CartersPlain, 0, 3, 2},
        {"mastertrade", S::MasterTrade, 0, 3, 2},
        {"mico", S::Mico, 0, 3, 2},
        {"jarussell", S::JARussell, 0, 3, 2},
        {"telfers", S::Telfers, 1, 3, 3},
        {"ideal", S::IdealElectrical, 1, 3, 3},
        {"rizava_breaks", S::RizavaPriceBreaks, 1, 4, 3},
        {"silvercore", S::RizavaSilverCore, 3, 3, 5},
        {"orvanel", S::OrvanelComplete, 1, 3, 3},
        {"myob", S::Myob, 1, 3, 3},
        {"quickbooks", S::QuickBooks, 1, 3, 3},
        {"edl", S::EducationalDistributors, 12, 3, 0},   // a missing comma leaves the price empty: the reader refuses it
        {"harpercollins", S::HarperCollins, 0, 3, 2},
        {"davidbateman", S::DavidBateman, 0, 3, 2},
        {"reeds", S::Reeds, 1, 3, 0},                    // the quoted "$" price swallows the rest: empty, refused by the reader
        {"craigpotton", S::CraigPotton, 1, 3, 0},        // an empty buying price: refused by the reader
    };
    const QString dir = QStringLiteral(BRINDLE_FIXTURE_DIR "/pricelists/");
    for (const auto& f : fixtures) {
        SCOPED_TRACE(f.name);
        for (const bool bad : {false, true}) {
            const ListFile file = readListFile(dir + f.name + (bad ? "_bad.txt" : ".txt"));
            int rows = 0;
            std::vector<int> failed;
            // Starting at the header count skips the headings, which would not read as data rows.
            for (size_t i = size_t(f.header); i < file.lines.size(); ++i) {
                // A blank line is neither a row nor a failure, but it still advances i, so the
                // numbers of later lines stay those of the file. Cutting goes on after it; ending
                // a list there is not the cutter's job.
                if (file.lines[i].isEmpty())
                    continue;
                const ListRowRead r = readListRow(f.source, file.lines[i]);
                if (r.row)
                    ++rows;
                else
                    failed.push_back(int(i) + 1);
            }
            if (!bad) {
                EXPECT_EQ(rows, f.rows);
                // The text after << is only evaluated when the check fails, so front() is never
                // called on an empty vector.
                EXPECT_TRUE(failed.empty()) << "line " << failed.front();
            } else if (f.badLine > 0) {
                // Comparing whole vectors demands exactly one failure, at this line: a second
                // unreadable line fails the test too. The braces make a vector holding the number;
                // parentheses would make one of that many zeros.
                EXPECT_EQ(failed, std::vector<int>{f.badLine});
            } else {
                // The fault in these files only shows once the reader judges the finished row, so
                // the cutter must not report it.
                EXPECT_TRUE(failed.empty());
            }
        }
    }
}

} // namespace list_rows_test
