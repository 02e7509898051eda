// The quantity and weight label set-up: the special of the day, totals in
// cents, the bar-code warnings, the dates, what the label prints, and the
// long descriptions of LongDesc.ini.
#include "stock/LongDescriptions.h"
#include "labels/PriceLabelSetup.h"
#include "stock/StockRecords.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace price_label_setup_test {

using namespace brindle;
using namespace brindle::labels;
using brindle::stock::longDescription;

namespace {

// Fixed date that the item dates and the day offsets below count from, so no result depends on the
// day the tests run.
const QDate kToday(2024, 3, 10);

// An item on special from 9 to 11 March 2024 at 25 % off, so 8.00 becomes 6.00. Tests copy it and
// change single fields, so changing a value here shifts the expected totals in several of them.
stock::StockItem specialItem()
{
    stock::StockItem item;
    item.matCode = QStringLiteral("CHEESE");
    item.matDesc = QStringLiteral("Cheddar");
    item.barCode = QStringLiteral("9400001000039");
    item.matPrice = 8.00;
    // Non-zero switches the special on. With 0 the full price is charged even when the dates and
    // the percentage would still apply, as the "flag off" case expects.
    item.warnPer = 1;
    // The percentage taken off the price: 8.00 less 25 % is 6.00. A dollar amount in itemLife wins
    // over it when both are set.
    item.matNum = 25;
    // First day of the special, and it counts: the case with offset -1 makes today 9 March and
    // still expects the reduced price.
    item.itemDate = kToday.addDays(-1);
    // End date of the special, 11 March. Offset 2 makes today 12 March, and the price is back at
    // 8.00.
    item.lastOrd = kToday.addDays(1);
    return item;
}

}  // namespace

// Runs one table through price, total, description line and printed content, so the screen and the
// label cannot disagree about whether the special applies.
TEST(PriceLabelSetup, TotalsFollowTheSpecialOfTheDay)
{
    // Worked totals: 2 x 6.00 is 12.00 on special and 2 x 8.00 is 16.00 off it. 0.75 x 12.99 is
    // 9.7425, shown as 9.74, while 0.5 x 0.01 is half a cent and rounds up to 0.01. With a 1.50
    // decrease the unit price is 6.50 and two cost 13.00, not the 12.00 the percentage would give.
    const struct {
        const char* name;
        PriceLabelKind kind;
        int dayOffset;          // today moved by this many days
        double warnPer;
        double price;
        double itemLife;        // the special's dollar decrease beside its 25 %
        const char* amount;
        const char* total;
        bool onSpecial;
        const char* priceLine;
    } cases[] = {
        {"special yesterday to tomorrow", PriceLabelKind::Quantity, 0, 1, 8.00, 0, "2", "12.00", true, "Was  $8.00 now $6.00"},
        {"first day of the special", PriceLabelKind::Quantity, -1, 1, 8.00, 0, "2", "12.00", true, "Was  $8.00 now $6.00"},
        {"after its end", PriceLabelKind::Quantity, 2, 1, 8.00, 0, "2", "16.00", false, "$8.00"},
        {"before its start", PriceLabelKind::Quantity, -2, 1, 8.00, 0, "2", "16.00", false, "$8.00"},
        {"flag off", PriceLabelKind::Quantity, 0, 0, 8.00, 0, "2", "16.00", false, "$8.00"},
        {"weight 0.75 at 12.99", PriceLabelKind::Weight, 0, 0, 12.99, 0, "0.75", "9.74", false, "$12.99"},
        {"half a cent rounds up", PriceLabelKind::Weight, 0, 0, 0.01, 0, "0.5", "0.01", false, "$0.01"},
        {"minus one unit", PriceLabelKind::Quantity, 0, 0, 3.50, 0, "-1", "-3.50", false, "$3.50"},
        {"both decreases: the till's dollar amount", PriceLabelKind::Quantity, 0, 1, 8.00, 1.50, "2", "13.00", true, "Was  $8.00 now $6.50"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        stock::StockItem item = specialItem();
        item.warnPer = c.warnPer;
        item.matPrice = c.price;
        item.itemLife = c.itemLife;
        // A new set-up for each case, so no amount or item is carried over from the case before.
        PriceLabelSetup setup(c.kind);
        // The offset moves today and leaves the item's own dates alone, which is how one item
        // serves for before, during and after the special.
        setup.display(item, kToday.addDays(c.dayOffset));
        setup.setAmountText(QString::fromLatin1(c.amount));
        EXPECT_EQ(setup.totalText(), QString::fromLatin1(c.total));
        EXPECT_EQ(setup.onSpecial(), c.onSpecial);
        EXPECT_EQ(setup.descriptionLine(), c.onSpecial ? QStringLiteral("Cheddar is on special.") : QStringLiteral("Cheddar"));
        const PriceLabelContent label = setup.labelContent(true);
        EXPECT_EQ(label.unitPriceLine, QString::fromLatin1(c.priceLine));
        EXPECT_EQ(label.specialLine, c.onSpecial);
        EXPECT_EQ(label.total, QString::fromLatin1(c.total));
        // The amount prints as it was typed, "0.5" staying "0.5", while the total is formatted to
        // two decimals.
        EXPECT_EQ(label.amount, QString::fromLatin1(c.amount));
        // The "minus one unit" row passes here too: a negative amount may be printed, unlike zero
        // or an empty text.
        EXPECT_TRUE(setup.checkPrint().ok);
    }
}

// The amount stays when another item is displayed, and the total must be worked out again from it:
// 2 x 6.00 is 12.00 for the cheese, then 2 x 3.00 is 6.00 for the bananas.
TEST(PriceLabelSetup, TheTotalFollowsTheDisplayedItem)
{
    for (PriceLabelKind kind : {PriceLabelKind::Quantity, PriceLabelKind::Weight}) {
        PriceLabelSetup setup(kind);
        setup.display(specialItem(), kToday);
        setup.setAmountText(QStringLiteral("2"));
        // Proves the first total was in place, so the 6.00 expected later can come only from the
        // change of item.
        ASSERT_EQ(setup.totalText(), QStringLiteral("12.00"));
        stock::StockItem plain = specialItem();
        plain.matCode = QStringLiteral("BANANA");
        plain.matDesc = QStringLiteral("Banana bunch");
        // The copied dates and percentage remain, so this flag alone ends the special. With it
        // left on, 3.00 would drop to 2.25 and the total to 4.50.
        plain.warnPer = 0;
        plain.matPrice = 3.00;
        // No amount is typed after this call, so display itself has to refresh the total.
        setup.display(plain, kToday);
        EXPECT_EQ(setup.totalText(), QStringLiteral("6.00"));
        EXPECT_EQ(setup.descriptionLine(), QStringLiteral("Banana bunch"));
        const PriceLabelContent label = setup.labelContent(true);
        EXPECT_EQ(label.matCode, QStringLiteral("BANANA"));
        EXPECT_EQ(label.total, QStringLiteral("6.00"));
        EXPECT_EQ(label.unitPriceLine, QStringLiteral("$3.00"));
    }
}

// The label must take its code and price from the item displayed and not from a search by bar
// code, which could find the wrong twin. Three at 1.00 make 3.00 and three at 1.50 make 4.50.
TEST(PriceLabelSetup, ItemsSharingABarCodeKeepTheirOwnKeyAndTotal)
{
    stock::StockItem one = specialItem();
    one.warnPer = 0;
    one.matCode = QStringLiteral("TWIN1");
    one.barCode = QStringLiteral("9400001000053");
    one.matPrice = 1.00;
    // Copied after the bar code is set, so the two differ in code and price alone.
    stock::StockItem two = one;
    two.matCode = QStringLiteral("TWIN2");
    two.matPrice = 1.50;
    PriceLabelSetup setup(PriceLabelKind::Quantity);
    // The amount is set before any item is displayed; the total has to appear once display
    // supplies a price.
    setup.setAmountText(QStringLiteral("3"));
    setup.display(one, kToday);
    // Held as a value of its own: the checks on it run after the second display and must still see
    // the first item.
    const PriceLabelContent first = setup.labelContent(true);
    setup.display(two, kToday);
    const PriceLabelContent second = setup.labelContent(true);
    EXPECT_EQ(first.matCode, QStringLiteral("TWIN1"));
    EXPECT_EQ(first.total, QStringLiteral("3.00"));
    EXPECT_EQ(second.matCode, QStringLiteral("TWIN2"));
    EXPECT_EQ(second.total, QStringLiteral("4.50"));
}

// Two levels of trouble are kept apart: without a bar code printing is disabled, while one of the
// wrong length only warns. The amount is judged separately, when checkPrint is called.
TEST(PriceLabelSetup, BarCodeWarningsAndAmountChecks)
{
    PriceLabelSetup setup(PriceLabelKind::Quantity);
    // With no item, checkPrint refuses as well as printEnabled, so a caller that skips the button
    // state still gets a refusal.
    setup.display(std::nullopt, kToday);   // a company without items
    EXPECT_EQ(setup.barcodeWarning(), QStringLiteral("There is no barcode for this stock item.  Cannot print a label."));
    EXPECT_FALSE(setup.printEnabled());
    EXPECT_FALSE(setup.checkPrint().ok);

    stock::StockItem item = specialItem();
    // An item with an empty bar code is blocked from printing just as having no item is.
    item.barCode.clear();
    setup.display(item, kToday);
    EXPECT_FALSE(setup.printEnabled());
    item.barCode = QStringLiteral("940000100004");   // 12 characters
    setup.display(item, kToday);
    EXPECT_EQ(setup.barcodeWarning(), QStringLiteral("The barcode may not be valid. It does not have 13 characters."));
    EXPECT_TRUE(setup.printEnabled());
    item.barCode = QStringLiteral("9400001000039");
    setup.display(item, kToday);
    // Displaying an item with a 13-character code clears the warning left by the one before.
    EXPECT_TRUE(setup.barcodeWarning().isEmpty());

    // The wording of the empty or zero message depends on the kind of label. "0.00" is judged by
    // its value, so it gets the same message as an empty text, and -1 is accepted.
    const struct {
        PriceLabelKind kind;
        const char* amount;
        bool ok;
        const char* message;
    } amounts[] = {
        {PriceLabelKind::Quantity, "", false, "Please enter the number of units."},
        {PriceLabelKind::Quantity, "0.00", false, "Please enter the number of units."},
        {PriceLabelKind::Weight, "0", false, "Please enter a weight amount."},
        {PriceLabelKind::Weight, "1.2.3", false, "'1.2.3' is not a number. Please enter the amount as a number."},
        {PriceLabelKind::Weight, "-1", true, ""},
        // Fault: these passed the number conversion and printed beside the
        // total of the amount before.
        {PriceLabelKind::Weight, "nan", false, "'nan' is not a number. Please enter the amount as a number."},
        {PriceLabelKind::Quantity, "inf", false, "'inf' is not a number. Please enter the amount as a number."},
        {PriceLabelKind::Quantity, "1e300", false, "'1e300' is not a number. Please enter the amount as a number."},
        // Read as a person types a number: no exponent.
        {PriceLabelKind::Quantity, "1e1", false, "'1e1' is not a number. Please enter the amount as a number."},
    };
    for (const auto& a : amounts) {
        SCOPED_TRACE(a.amount);
        PriceLabelSetup s(a.kind);
        s.display(item, kToday);
        // A valid amount goes in first, so the check has to judge the newest text and not fall
        // back on the 2 accepted before it.
        s.setAmountText(QStringLiteral("2"));
        s.setAmountText(QString::fromLatin1(a.amount));
        const PriceLabelCheck check = s.checkPrint();
        EXPECT_EQ(check.ok, a.ok);
        EXPECT_EQ(check.message, QString::fromLatin1(a.message));
        // A refusal asks for two beeps and an accepted amount for none.
        EXPECT_EQ(check.beeps, a.ok ? 0 : 2);
    }
    // While a text is not a number, the total keeps its last value.
    PriceLabelSetup typing(PriceLabelKind::Weight);
    // One unit on special costs 6.00. That total must survive both "1x" and "nan", because neither
    // gives a number to multiply.
    typing.display(item, kToday);
    typing.setAmountText(QStringLiteral("1"));
    typing.setAmountText(QStringLiteral("1x"));
    EXPECT_EQ(typing.totalText(), QStringLiteral("6.00"));
    typing.setAmountText(QStringLiteral("nan"));
    EXPECT_EQ(typing.totalText(), QStringLiteral("6.00"));
}

// The keypad types as the keyboard's numeric pad; with Num Lock off its
// digit and decimal keys type nothing.
TEST(PriceLabelSetup, KeypadKeysTypeAsTheNumericPad)
{
    // The four operator keys give their character whatever the Num Lock state. Enter, Num Lock and
    // an unknown key give an empty text, so a caller can insert the result without a special case.
    const struct {
        const char* key;
        const char* numLockOn;
        const char* numLockOff;
    } keys[] = {
        {"0", "0", ""}, {"7", "7", ""}, {".", ".", ""}, {"-", "-", "-"}, {"+", "+", "+"},
        {"*", "*", "*"}, {"/", "/", "/"}, {"Enter", "", ""}, {"Num Lock", "", ""}, {"x", "", ""},
    };
    for (const auto& k : keys) {
        SCOPED_TRACE(k.key);
        EXPECT_EQ(PriceLabelSetup::keypadText(QString::fromLatin1(k.key), true), QString::fromLatin1(k.numLockOn));
        EXPECT_EQ(PriceLabelSetup::keypadText(QString::fromLatin1(k.key), false), QString::fromLatin1(k.numLockOff));
    }
}

// Checks both kinds of label with the same dates: the switch for dates works on the quantity
// label, and the weight label ignores it.
TEST(PriceLabelSetup, DatesCaptionsPricesAndForms)
{
    const QDate packed(2024, 3, 10), use(2024, 3, 17);
    PriceLabelSetup quantity(PriceLabelKind::Quantity);
    // The trailing space in the name is deliberate: the label must show "Corner Shop" trimmed.
    // Street, town and phone are joined into one line, with "PH" before the number.
    quantity.setBusiness(QStringLiteral("Corner Shop "), QStringLiteral("1 Main St"), QStringLiteral("Town"),
                         QStringLiteral("09 123"));
    quantity.display(specialItem(), kToday);
    quantity.setAmountText(QStringLiteral("2"));
    // With false the dates and their captions are both left empty, so no caption stands on the
    // label without its date.
    quantity.setDates(false, packed, use);
    PriceLabelContent label = quantity.labelContent(true);
    EXPECT_TRUE(label.packed.isEmpty());
    EXPECT_TRUE(label.packedCaption.isEmpty());
    EXPECT_TRUE(label.useCaption.isEmpty());
    EXPECT_EQ(label.address, QStringLiteral("1 Main St, Town, PH 09 123"));
    EXPECT_EQ(label.name, QStringLiteral("Corner Shop"));
    quantity.setDates(true, packed, use);
    label = quantity.labelContent(false);
    // Dates print as day, month and two-digit year with spaces between, so 10 March 2024 reads 10
    // 03 24.
    EXPECT_EQ(label.packed, QStringLiteral("10 03 24"));
    EXPECT_EQ(label.use, QStringLiteral("17 03 24"));
    EXPECT_EQ(label.packedCaption, QStringLiteral("Packed on"));
    // Prices left out: no price caption, line, total caption or total.
    EXPECT_TRUE(label.priceCaption.isEmpty());
    EXPECT_TRUE(label.unitPriceLine.isEmpty());
    EXPECT_TRUE(label.totalCaption.isEmpty());
    EXPECT_TRUE(label.total.isEmpty());
    // The amount and its caption stay on a label printed without prices.
    EXPECT_EQ(label.amountCaption, QStringLiteral("Total Qty."));
    EXPECT_EQ(label.amount, QStringLiteral("2"));

    PriceLabelSetup weight(PriceLabelKind::Weight);
    weight.display(specialItem(), kToday);
    weight.setDates(false, packed, use);   // the weight screen always prints its dates
    label = weight.labelContent(true);
    EXPECT_EQ(label.packed, QStringLiteral("10 03 24"));
    EXPECT_EQ(label.useCaption, QStringLiteral("Best before"));
    EXPECT_EQ(label.priceCaption, QStringLiteral("Price $/kg"));
    EXPECT_EQ(label.amountCaption, QStringLiteral("NET WT. kg"));

    // The form name is put together from the label stock, the kind and an LD part that the second
    // argument adds. The Brother names here change number with the kind, 51100 for quantity and
    // 54100 for weight, while both Dymo names carry 54102. The name must match a label member
    // exactly to be found.
    EXPECT_EQ(quantity.formClassName(PriceLabelStock::BrotherQL, false), QStringLiteral("TQL51100QuantityForm"));
    EXPECT_EQ(quantity.formClassName(PriceLabelStock::Dymo, true), QStringLiteral("TDymo54102QuantityLDForm"));
    EXPECT_EQ(weight.formClassName(PriceLabelStock::BrotherQL, true), QStringLiteral("TQL54100WeightLDForm"));
    EXPECT_EQ(weight.formClassName(PriceLabelStock::Dymo, false), QStringLiteral("TDymo54102WeightForm"));
    EXPECT_EQ(weight.title(), QStringLiteral("Set up contents of weight labels - select printer to use and label type."));
    EXPECT_EQ(quantity.previewOpenOnBackMessage(), QStringLiteral("The preview is still active.  Close it."));
}

// The result has as many entries as the caller asks for, padded with empty strings, so a label can
// address each line by position.
TEST(LongDescriptions, LinesRedirectsAndLegacyEntries)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // The file does not exist yet at this point. That gives five empty lines and neither an error
    // nor a shorter list.
    EXPECT_EQ(longDescription(dir.path(), QStringLiteral("CHEESE"), 5), QStringList(5, QString()));
    QFile file(dir.filePath(QStringLiteral("LongDesc.ini")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // Four kinds of entry: CHEESE counts its lines with iLine, OLD has no count and so yields its
    // single Desc and not Desc2, ALIAS points to another section by StockCode, and FULL fills all
    // five lines.
    file.write("[CHEESE]\r\niLine=3\r\nDesc1=Aged 12 months\r\nDesc2=Made in NZ\r\nDesc3=Keep cold\r\n"
               "[OLD]\r\nDesc=One line only\r\nDesc2=ignored\r\n"
               "[ALIAS]\r\nStockCode=FULL\r\n"
               "[FULL]\r\niLine=5\r\nDesc1=a\r\nDesc2=b\r\nDesc3=c\r\nDesc4=d\r\nDesc5=e\r\n");
    // Closing flushes the buffered text to disk; the reads below open the file by its path and
    // could otherwise miss it.
    file.close();
    EXPECT_EQ(longDescription(dir.path(), QStringLiteral("CHEESE"), 5),
              (QStringList{"Aged 12 months", "Made in NZ", "Keep cold", "", ""}));
    EXPECT_EQ(longDescription(dir.path(), QStringLiteral("OLD"), 5), (QStringList{"One line only", "", "", "", ""}));
    EXPECT_EQ(longDescription(dir.path(), QStringLiteral("ALIAS"), 5), (QStringList{"a", "b", "c", "d", "e"}));
    // The four-line Dymo weight label never takes a fifth line.
    EXPECT_EQ(longDescription(dir.path(), QStringLiteral("ALIAS"), 4), (QStringList{"a", "b", "c", "d"}));
    EXPECT_EQ(longDescription(dir.path(), QStringLiteral("NONE"), 5), QStringList(5, QString()));
}

}  // namespace price_label_setup_test
