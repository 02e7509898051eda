/*
 * Checks the steps that turn a price list into prices: bytes cut into lines, lines cut into
 * fields, text read as numbers, GST and multiplier applied, and the rules each source goes by. A
 * LineCursor keeps its place, so in its tests a call reads what the call before it left, and the
 * order of the calls matters; the fixed-width calls go by position instead. The rest are mostly
 * tables of cases, with the case named when one fails.
 */
#include "pricelists/LineCursor.h"
#include "pricelists/PriceRules.h"
#include "pricelists/SourcePolicy.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <set>

namespace line_cursor_test {

using namespace brindle::pricelists;

TEST(LineCursor, CommaFieldsCutFromTheLeft)
{
    LineCursor c(QStringLiteral("ABC,12.50,,last"));
    EXPECT_EQ(c.commaField(), "ABC");
    EXPECT_EQ(c.commaField(), "12.50");
    // This call takes the empty field between the two commas and moves on to last; the next
    // returns the same empty text without moving. The result alone does not tell the two apart,
    // remaining() does.
    EXPECT_EQ(c.commaField(), "");
    // No comma left: the field is empty and the text stays.
    EXPECT_EQ(c.commaField(), "");
    EXPECT_EQ(c.remaining(), u"last");
    EXPECT_EQ(c.rest(), "last");
    EXPECT_TRUE(c.atEnd());
}

TEST(LineCursor, FieldOrRestTakesTheLastField)
{
    LineCursor c(QStringLiteral("a,b"));
    EXPECT_EQ(c.fieldOrRest(QLatin1Char(',')), "a");
    // No comma follows b, so the rest of the line is the field. commaField would give an empty
    // text here and stay where it is.
    EXPECT_EQ(c.fieldOrRest(QLatin1Char(',')), "b");
    EXPECT_EQ(c.fieldOrRest(QLatin1Char(',')), "");
}

TEST(LineCursor, DropThroughAndOtherSeparators)
{
    LineCursor c(QStringLiteral("x$12~y"));
    c.dropThrough(QLatin1Char('$'));
    EXPECT_EQ(c.field(QLatin1Char('~')), "12");
    c.dropThrough(QLatin1Char('#'));   // none: nothing dropped
    EXPECT_EQ(c.rest(), "y");
}

TEST(LineCursor, MaybeQuotedCases)
{
    struct Case {
        const char* line;
        const char* field;
        const char* after;
    };
    // The closing quote ends the field, but the cursor moves past the next comma: in the third
    // case both the junk before the quotes and the text after them are lost. In the last case the
    // opening quote is consumed although no field comes back.
    const Case cases[] = {
        {"\"Saw, hand\",EA,9", "Saw, hand", "EA,9"},
        {"plain,EA,9", "plain", "EA,9"},
        // A quote later on the line still starts the quoted field there.
        {"junk \"Quoted\" more,EA", "Quoted", "EA"},
        // No closing quote: the field is empty and the text after the quote stays.
        {"\"never closed", "", "never closed"},
    };
    for (const Case& k : cases) {
        LineCursor c(QString::fromLatin1(k.line));
        EXPECT_EQ(c.maybeQuoted(), QString::fromLatin1(k.field)) << k.line;
        EXPECT_EQ(c.remaining().toString(), QString::fromLatin1(k.after)) << k.line;
    }
}

TEST(LineCursor, CsvFieldCases)
{
    struct Case {
        const char* line;
        std::vector<const char*> fields;
    };
    // A doubled quote gives one quote, and a quote with neither a quote nor a comma after it is
    // text, as in 12" ruler. With no closing quote the rest of the line is the field, where
    // maybeQuoted gives an empty one.
    const Case cases[] = {
        {"a,\"b, c\",d", {"a", "b, c", "d"}},
        {"\"say \"\"hi\"\"\",x", {"say \"hi\"", "x"}},
        // An older export's unescaped quote inside the description.
        {"\"12\" ruler\",x", {"12\" ruler", "x"}},
        {"\"open to end", {"open to end"}},
        {"a,,c", {"a", "", "c"}},
    };
    for (const Case& k : cases) {
        LineCursor c(QString::fromLatin1(k.line));
        for (const char* f : k.fields)
            EXPECT_EQ(c.csvField(), QString::fromLatin1(f)) << k.line;
        EXPECT_TRUE(c.atEnd()) << k.line;
    }
}

TEST(LineCursor, FixedWidthByPosition)
{
    const LineCursor c(QStringLiteral("ABCDEFGH"));
    // Positions count from 1, so 1 and 3 give ABC and position 0 gives nothing. The cursor is
    // const: these calls do not move it.
    EXPECT_EQ(c.fixed(1, 3), "ABC");
    EXPECT_EQ(c.fixed(7, 5), "GH");   // a line that ends early gives what it has
    EXPECT_EQ(c.fixed(9, 2), "");
    EXPECT_EQ(c.fixed(0, 2), "");
    EXPECT_EQ(c.fixedRest(6), "FGH");
    EXPECT_TRUE(c.reaches(8));
    EXPECT_FALSE(c.reaches(9));
}

TEST(ListFile, AnEmptyLineIsOneOfOnlySeparators)
{
    // Quotes, blanks, tabs and semicolons count as separators too, but a lone 0, $ or - is content
    // and keeps the line.
    const std::pair<const char*, bool> cases[] = {
        {"", true},          {",,,,", true},  {"\"\",\"\"", true}, {" \t; ", true},
        {",,x", false},      {"0,,", false},  {"$,,", false},      {"TOTAL,Items,2.00", false},
        {"\"\",\"-\"", false},
    };
    for (const auto& [line, empty] : cases)
        EXPECT_EQ(isEmptyListLine(QString::fromLatin1(line)), empty) << line;
}

TEST(ListFile, LinesEndInCrLfOrLfAndDecodeWindows1252)
{
    const QByteArray bytes("one\r\ntwo\n\nfour \x80\x93\r\nlast");
    const std::vector<QString> lines = splitListLines(bytes);
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_EQ(lines[0], "one");
    EXPECT_EQ(lines[1], "two");
    EXPECT_EQ(lines[2], "");
    EXPECT_EQ(lines[3], QString::fromUtf8("four \u20AC\u201C"));
    EXPECT_EQ(lines[4], "last");
    // A line end at the close of the file does not start another line, while the empty line
    // between two and four above is kept, so the lines after it keep their numbers.
    EXPECT_EQ(splitListLines(QByteArray("a\r\n")).size(), 1u);
    EXPECT_TRUE(splitListLines(QByteArray()).empty());
}

TEST(ListFile, AMissingFileNamesItself)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("nolist.txt"));
    try {
        readListFile(path);
        FAIL() << "no error";
    } catch (const ListFileError& e) {
        EXPECT_TRUE(QString::fromUtf8(e.what()).contains(path));
    }
}

TEST(PriceRules, ListNumbers)
{
    struct Case {
        const char* text;
        std::optional<double> value;
    };
    // Blank text is 0 but unreadable text is nullopt, so a caller can tell a missing number from a
    // bad one. The whole text must be a number: 12.5.1 and 1e are refused, not read as far as they
    // go, and so are nan and inf, which many parsers take.
    const Case cases[] = {
        {" 12.50 ", 12.5}, {"", 0.0}, {"   ", 0.0}, {"-3", -3.0}, {"1e2", 100.0},
        {"$5", std::nullopt}, {"1,000", std::nullopt}, {"nan", std::nullopt}, {"inf", std::nullopt},
        {"12.5.1", std::nullopt}, {"abc", std::nullopt}, {"\xd9\xa3", std::nullopt},
        {"+5", 5.0}, {"5.", 5.0}, {".5", 0.5}, {"-0", 0.0}, {"1e", std::nullopt}, {"-", std::nullopt},
        {"+-5", std::nullopt}, {"1e+2", 100.0}, {"0.1234567890123", 0.1234567890123},
    };
    for (const Case& k : cases)
        EXPECT_EQ(listNumber(QString::fromUtf8(k.text)), k.value) << k.text;
    EXPECT_EQ(listWholeNumber(u"12"), 12);
    EXPECT_EQ(listWholeNumber(u"12.5"), std::nullopt);
}

TEST(PriceRules, GstAddOnOnTheUnroundedAmount)
{
    struct Case {
        double amount;
        double percent;
        double withGst;
    };
    // The result is the amount with GST in it. For 1.234 at 15 % it is 1.234 x 1.15 = 1.4191;
    // rounding to 1.23 first would give 1.4145, and 0.004 would fall to 0.
    const Case cases[] = {
        {10.00, 15, 11.50},
        {0, 15, 0},
        {10.00, 0, 10.00},      // GST not enabled: rate 0
        {0.99, 15, 1.1385},     // not rounded to the cent
        {1.234, 15, 1.4191},    // the amount is not rounded to the cent first
        {0.004, 15, 0.0046},    // a price below a cent keeps its GST
        {-10.00, 15, -11.50},
        {19.99, 12.5, 22.48875},
    };
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(calcGst(c.amount, c.percent), c.withGst) << c.amount << " at " << c.percent << " %";
}

TEST(PriceRules, MultiplierInCents)
{
    // Unlike calcGst, this rounds its result to the cent.
    EXPECT_DOUBLE_EQ(applyMultiplier(10.00, 1.6), 16.00);
    EXPECT_DOUBLE_EQ(applyMultiplier(0, 1.6), 0);
    EXPECT_DOUBLE_EQ(applyMultiplier(3.33, 1.55), 5.16);   // 5.1615
    EXPECT_DOUBLE_EQ(applyMultiplier(-2.50, 2), -5.00);
}

TEST(SourcePolicy, EverySourceHasItsRowAndTheScreensTheirEntries)
{
    const QStringList load = screenEntries(RunKind::Load, false);
    ASSERT_EQ(load.size(), 14);
    EXPECT_EQ(load.front(), "Placemakers");
    EXPECT_EQ(load[10], "Brindle Inventory");
    EXPECT_EQ(load.back(), "QuickBooks IIF as CSV");
    const QStringList update = screenEntries(RunKind::Update, false);
    ASSERT_EQ(update.size(), 13);
    EXPECT_EQ(update[1], "Carters ");
    EXPECT_EQ(update[9], "Varnok Inventory");
    EXPECT_EQ(screenEntries(RunKind::Load, true).front(), "Education Distributors Ltd");
    EXPECT_EQ(screenEntries(RunKind::Update, true).front(), "Educational Distributors Ltd");
    // The 14 entries have the indexes 0 to 13, so 14 is the first past the end; -1 is what a Qt
    // combo box gives with nothing selected.
    EXPECT_EQ(screenSource(RunKind::Load, false, 14), std::nullopt);
    EXPECT_EQ(screenSource(RunKind::Load, false, -1), std::nullopt);

    std::set<int> seen;
    for (bool books : {false, true})
        for (RunKind kind : {RunKind::Load, RunKind::Update})
            for (ListSource s : screenSources(kind, books)) {
                EXPECT_EQ(sourcePolicy(s).source, s);
                EXPECT_EQ(sourcePolicy(s).books, books);
                seen.insert(int(s));
            }
    // A set counts a source once however many screens list it. The total is right only while
    // CraigPotton is the last value of an enum numbered from 0 without gaps; a source on none of
    // the four screens makes it fall short.
    EXPECT_EQ(seen.size(), size_t(ListSource::CraigPotton) + 1);
}

TEST(SourcePolicy, TableOfSourceRules)
{
    struct Case {
        ListSource source;
        int headerLines;
        const char* suffix;
        bool needsSupplier;
        bool gst;
        UpdateKey key;
        Unstocked unstocked;
    };
    const Case cases[] = {
        {ListSource::Placemakers, 0, "PL", true, true, UpdateKey::StockCode, Unstocked::Fail},
        {ListSource::CartersGroups, 0, "CA", true, true, UpdateKey::StockCode, Unstocked::Fail},
        {ListSource::IdealElectrical, 1, "IE", true, true, UpdateKey::StockCode, Unstocked::Fail},
        {ListSource::Telfers, 1, "TF", true, true, UpdateKey::StockCode, Unstocked::Skip},
        {ListSource::RizavaPriceBreaks, 1, "JC", false, true, UpdateKey::MatCodeCoy, Unstocked::Skip},
        {ListSource::RizavaSilverCore, 3, "JC", true, true, UpdateKey::MatCodeCoy, Unstocked::Skip},
        {ListSource::BrindleInventory, 1, "", false, false, UpdateKey::MatCode, Unstocked::Skip},
        // QuickBooks updates add items only with "Create new items", as the others do.
        {ListSource::QuickBooks, 1, "", false, true, UpdateKey::MatCodeCoy, Unstocked::Skip},
    };
    for (const Case& k : cases) {
        const SourcePolicy& p = sourcePolicy(k.source);
        EXPECT_EQ(p.headerLines, k.headerLines) << p.loadEntry.toStdString();
        EXPECT_EQ(p.suffix, QString::fromLatin1(k.suffix)) << p.loadEntry.toStdString();
        EXPECT_EQ(p.loadNeedsSupplier, k.needsSupplier) << p.loadEntry.toStdString();
        EXPECT_EQ(p.gstAddOn, k.gst) << p.loadEntry.toStdString();
        EXPECT_EQ(p.updateKey, k.key) << p.loadEntry.toStdString();
        EXPECT_EQ(p.unstocked, k.unstocked) << p.loadEntry.toStdString();
    }
    EXPECT_TRUE(sourcePolicy(ListSource::BrindleInventory).loadRefusedWithItems);
    EXPECT_EQ(sourcePolicy(ListSource::BrindleInventory).loadCount, LoadCount::RowsWithCode);
    // Carters puts the group before the line; Plain leaves the group out and gives the line alone.
    EXPECT_EQ(groupDescription(LineNaming::Carters, "L", "G"), "Carters stock group- G-L");
    EXPECT_EQ(lineDescription(LineNaming::Myob, "L"), "Stock line-L");
    EXPECT_EQ(groupDescription(LineNaming::Plain, "L", "G"), "L");
}

} // namespace line_cursor_test
