// The receipt's look and layout files: their bytes, the all-or-nothing
// save, and what each key does to a laid-out receipt.
#include "receipt_fixture.h"

#include "documents/ReceiptLook.h"
#include "support/QtPrinting.h"

#include <QDir>
#include <QImage>
#include <gtest/gtest.h>

namespace receipt_look_test {

using namespace brindle::documents;
using brindle::testing::ReceiptFolder;

namespace {

// A header file as the layout dialog writes it: Windows-1252, CR LF, an
// empty middle line.
const QByteArray kHeaderBytes("Caf\xe9 Brindle\r\n\r\nOpen 7 days\r\n");

brindle::report::Page layOut(const ReceiptFolder& folder, ReceiptWidth width = ReceiptWidth::Mm80,
                             ReceiptHeader header = ReceiptHeader::Standard, ReceiptUse use = ReceiptUse::Print)
{
    const ReceiptOutcome out = layOutSaleReceipt(folder.request(1234, width, header), use);
    EXPECT_TRUE(out.ok) << out.error.toStdString();
    return out.pages.pages.empty() ? brindle::report::Page() : out.pages.pages.front();
}

}  // namespace

TEST(ReceiptLookFiles, TextFilesReadAndWriteByteForByte)
{
    ReceiptFolder folder;
    folder.writeFile("Receipt80.txt", kHeaderBytes);
    const QStringList lines = readTextLines(folder.path() + "/Receipt80.txt");
    EXPECT_EQ(lines, (QStringList{QString::fromUtf8("Café Brindle"), "", "Open 7 days"}));
    EXPECT_EQ(textFileBytes(lines), kHeaderBytes);
    // lines ended by LF alone read the same
    folder.writeFile("ReceiptNotes.txt", "Caf\xe9 Brindle\n\nOpen 7 days");
    EXPECT_EQ(readTextLines(folder.path() + "/ReceiptNotes.txt"), lines);
    EXPECT_TRUE(readTextLines(folder.path() + "/Receipt60.txt").isEmpty());  // absent: no lines
    // a memo holding one empty line is one empty line
    EXPECT_EQ(memoLines("\n"), QStringList{""});
    EXPECT_EQ(memoLines(""), QStringList{});
    EXPECT_EQ(memoText(lines), QString::fromUtf8("Café Brindle\n\nOpen 7 days"));
}

TEST(ReceiptLookFiles, NearestLettersForWhatTheCodePageLacks)
{
    const struct {
        const char* typed;
        const char* kept;
    } cases[] = {
        {"āēīōū ĀĒĪŌŪ", "aeiou AEIOU"}, {"Café €5", "Café €5"}, {"Ngā ☕", "Nga ?"}, {"Łódź", "?ódz"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(withNearestLetters({QString::fromUtf8(c.typed)}), QStringList{QString::fromUtf8(c.kept)}) << c.typed;
    EXPECT_EQ(charactersOutsideCodePage({QString::fromUtf8("Tāmaki"), QString::fromUtf8("Māngere ☕ Café")}),
              (QStringList{QString::fromUtf8("ā"), QString::fromUtf8("☕")}));
    EXPECT_TRUE(charactersOutsideCodePage({QString::fromUtf8("Café €5")}).isEmpty());
}

TEST(ReceiptLookFiles, HeaderFileThatCannotBeReadIsAFailure)
{
    ReceiptFolder folder;
    ASSERT_TRUE(QDir().mkpath(folder.path() + "/Receipt80.txt"));  // a folder where the file should be
    EXPECT_THROW(readTextLines(folder.path() + "/Receipt80.txt"), LookFileError);
    const ReceiptOutcome out =
        layOutSaleReceipt(folder.request(1234, ReceiptWidth::Mm80, ReceiptHeader::UserDefined));
    EXPECT_FALSE(out.ok);
    EXPECT_TRUE(out.error.contains("Receipt80.txt")) << out.error.toStdString();
}

TEST(ReceiptLookFiles, StyleCodesAndTheBarcodeSwitch)
{
    EXPECT_EQ(styleFromCode("BIU"), (FontStyle{true, true, true}));
    EXPECT_EQ(styleFromCode("IU"), (FontStyle{false, true, true}));
    for (const char* unknown : {"", "bi", "UB", "BB", " B"})
        EXPECT_FALSE(styleFromCode(unknown).has_value()) << unknown;
    EXPECT_EQ(styleCode({true, false, true}), "BU");
    EXPECT_EQ(styleCode({}), "");

    struct Case {
        const char* on;
        bool codes;
    };
    for (const Case& c : {Case{"", true}, Case{"yes", true}, Case{"YES", false}, Case{"no", false},
                          Case{"No", false}, Case{"false", false}}) {
        ReceiptLookFile look;
        look.barcodesOn = c.on;
        EXPECT_EQ(look.printsItemCodes(), c.codes) << c.on;
    }
}

TEST(ReceiptLookFiles, SaveWritesAllThreeFilesAndReadsBack)
{
    ReceiptFolder folder;
    folder.writeFile("Receipt80.ini", "; kept\r\n[OTHER]\r\nkey=1\r\n");
    ReceiptLayoutSave save;
    save.look = {12, "BU", "", "I", "no"};
    save.headerLines = QStringList{QString::fromUtf8("Café Brindle"), "", "Open 7 days"};
    save.notesLines = QStringList{""};
    QString error;
    ASSERT_TRUE(saveReceiptLayout(folder.path(), ReceiptWidth::Mm80, save, &error)) << error.toStdString();
    EXPECT_EQ(folder.readFile("Receipt80.txt"), kHeaderBytes);
    EXPECT_EQ(folder.readFile("ReceiptNotes.txt"), QByteArray("\r\n"));
    EXPECT_EQ(readLookFile(folder.path() + "/Receipt80.ini"), save.look);
    const QByteArray ini = folder.readFile("Receipt80.ini");
    EXPECT_TRUE(ini.startsWith("; kept\r\n[OTHER]\r\nkey=1\r\n")) << ini.constData();
    EXPECT_TRUE(ini.contains("[ADDR]\r\nstyle=\r\n")) << ini.constData();  // an empty style is written too
    // nothing left beside them
    EXPECT_EQ(QDir(folder.path()).entryList({"Receipt80*", "ReceiptNotes*"}).size(), 3);

    // an emptied memo deletes its file
    save.headerLines.reset();
    save.notesLines.reset();
    ASSERT_TRUE(saveReceiptLayout(folder.path(), ReceiptWidth::Mm80, save, &error));
    EXPECT_FALSE(QFile::exists(folder.path() + "/Receipt80.txt"));
    EXPECT_FALSE(QFile::exists(folder.path() + "/ReceiptNotes.txt"));
}

// Regression: a save that fails at its last file must leave the first two
// as they were, since other lanes read all three at every receipt.
TEST(ReceiptLookFiles, SaveIsAllOrNothing)
{
    ReceiptFolder folder;
    folder.writeFile("Receipt60.ini", "[COYNAME]\r\nsize=8\r\n");
    folder.writeFile("Receipt60.txt", "Old header\r\n");
    ASSERT_TRUE(QDir().mkpath(folder.path() + "/ReceiptNotes60.txt/blocked"));  // cannot be replaced
    ReceiptLayoutSave save;
    save.look = {10, "B", "B", "B", "yes"};
    save.headerLines = QStringList{"New header"};
    save.notesLines = QStringList{"New notes"};
    QString error;
    EXPECT_FALSE(saveReceiptLayout(folder.path(), ReceiptWidth::Mm58, save, &error));
    EXPECT_TRUE(error.startsWith("Cannot replace ") && error.contains("ReceiptNotes60.txt")) << error.toStdString();
    EXPECT_EQ(folder.readFile("Receipt60.ini"), QByteArray("[COYNAME]\r\nsize=8\r\n"));
    EXPECT_EQ(folder.readFile("Receipt60.txt"), QByteArray("Old header\r\n"));
    EXPECT_EQ(QDir(folder.path()).entryList({"Receipt60*", "ReceiptNotes60*"}).size(), 3);
}

TEST(ReceiptLookFiles, NameSizeAndStylesApplyAsTheKeysSay)
{
    struct Case {
        const char* ini;
        double nameSize;
        bool nameBold, nameItalic, addressBold;
    };
    const Case cases[] = {
        {"", 10, true, false, false},                                                     // designed
        {"[COYNAME]\r\nsize=14\r\n[ADDR]\r\nstyle=B\r\n", 10, true, false, false},        // no style: nothing applies
        {"[COYNAME]\r\nsize=14\r\nstyle=bi\r\n", 14, true, false, false},                 // size applies, style not
        {"[COYNAME]\r\nsize=12\r\nstyle=U\r\n[ADDR]\r\nstyle=B\r\n", 12, false, false, true},
        {"[COYNAME]\r\nstyle=I\r\n", 10, false, true, false},                             // no size: designed size
    };
    ReceiptFolder folder;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ini);
        folder.writeFile("Receipt80.ini", c.ini);
        const brindle::report::Page page = layOut(folder);
        const auto* name = page.find("busName");
        ASSERT_NE(name, nullptr);
        EXPECT_EQ(name->font.pointSize, c.nameSize);
        EXPECT_EQ(name->font.bold, c.nameBold);
        EXPECT_EQ(name->font.italic, c.nameItalic);
        for (const char* line : {"phone", "date", "slipNo", "taxNumber", "title", "cashier"})
            EXPECT_EQ(page.find(line)->font.bold, c.addressBold) << line;
    }
}

TEST(ReceiptLookFiles, MemoStyleAndBarcodesOff)
{
    ReceiptFolder folder;
    folder.writeFile("Receipt80.ini", "[MEMO]\r\nstyle=I\r\n[BARCODES]\r\nOn=no\r\n");
    folder.writeFile("Receipt80.txt", kHeaderBytes);
    folder.addDocket(90, 5, 0.65, "CASH", 5, 0);
    // 45 characters of line text
    folder.addLine(90, "MILK2L", "Milk 2 litre homogenised trim", 3.5, 1, 3.5);
    const ReceiptOutcome out = layOutSaleReceipt(folder.request(90, ReceiptWidth::Mm80, ReceiptHeader::UserDefined));
    ASSERT_TRUE(out.ok);
    const brindle::report::Page& page = out.pages.pages.front();
    EXPECT_TRUE(page.find("headerBlock")->font.italic);
    EXPECT_TRUE(page.find("date") && !page.find("date")->font.italic);
    // no code line: the code label carries the line text, the description is empty
    EXPECT_EQ(page.texts("code").join(' '), "1.00 EA of Milk 2 litre homogenised trim @ 3.50");
    EXPECT_TRUE(page.texts("desc").isEmpty());
    const auto lines = out.pages.bandPrints("line");
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NEAR(lines.front().rect.height(), 35 / 3.78, 0.01);
}

TEST(ReceiptLookFiles, LogoFileAndKey)
{
    ReceiptFolder folder;
    EXPECT_EQ(layOut(folder).find("logo"), nullptr);  // no logo file

    QDir().mkpath(folder.path() + "/images");
    QImage logo(200, 30, QImage::Format_RGB32);  // 53 mm: wider than the 58 mm box, cut at its edges
    logo.fill(Qt::black);
    ASSERT_TRUE(logo.save(folder.path() + "/images/logoss.bmp", "BMP"));
    // file but no key: the box stays blank
    EXPECT_EQ(layOut(folder).find("logo"), nullptr);

    folder.writeFile("images/Imageloc.ini", "[1]\r\nLogoss=C:\\Pictures\\anything.bmp\r\n");
    const brindle::report::Page page80 = layOut(folder);
    const auto* shown = page80.find("logo");
    ASSERT_NE(shown, nullptr);
    EXPECT_NEAR(shown->rect.center().x(), 36.0, 0.01);
    EXPECT_NEAR(shown->rect.width(), 200 / 96.0 * 25.4, 0.05);  // its own size
    const brindle::report::Page page58 = layOut(folder, ReceiptWidth::Mm58);
    const auto* cut = page58.find("logo");
    ASSERT_NE(cut, nullptr);
    EXPECT_NEAR(cut->rect.width(), 40.0, 0.01);

    // the standard 80 mm preview loads it only when the name has a style
    EXPECT_EQ(layOut(folder, ReceiptWidth::Mm80, ReceiptHeader::Standard, ReceiptUse::Preview).find("logo"), nullptr);
    EXPECT_NE(layOut(folder, ReceiptWidth::Mm80, ReceiptHeader::UserDefined, ReceiptUse::Preview).find("logo"),
              nullptr);

    // a file that is no picture: no logo, the receipt still prints
    folder.writeFile("images/logoss.bmp", "not a picture");
    EXPECT_EQ(layOut(folder).find("logo"), nullptr);
}

TEST(ReceiptLookFiles, TaxSettingsFromIntSettings)
{
    ReceiptFolder folder;
    EXPECT_EQ(readTaxSettings(folder.path()).country, "NZ");
    folder.writeFile("IntSettings.ini", "[Country]\r\nCountry=Fiji\r\n[TaxLabel]\r\nLabel=VAT\r\n");
    const brindle::report::Page page = layOut(folder);
    EXPECT_EQ(page.texts("taxNumber").join(""), "TIN : 12-345-678");
    EXPECT_EQ(page.texts("taxLabel").join(""), "Includes VAT");
    EXPECT_EQ(page.texts("title").join(""), "****** VAT receipt ******");
}

TEST(ReceiptLookFiles, UserDefinedReceiptsChosenByThe80mmHeaderFile)
{
    ReceiptFolder folder;
    folder.writeFile("Receipt60.txt", "Only 60\r\n");
    EXPECT_EQ(receiptHeaderFor(folder.path()), ReceiptHeader::Standard);
    folder.writeFile("Receipt80.txt", "Header\r\n");
    EXPECT_EQ(receiptHeaderFor(folder.path()), ReceiptHeader::UserDefined);
    // the 58 mm user-defined receipt takes its own file; without it the block is empty
    QFile::remove(folder.path() + "/Receipt60.txt");
    EXPECT_TRUE(layOut(folder, ReceiptWidth::Mm58, ReceiptHeader::UserDefined).texts("headerBlock").isEmpty());
}

} // namespace receipt_look_test
