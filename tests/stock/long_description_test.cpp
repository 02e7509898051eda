// LongDesc.ini as the long description screen reads and saves it: the key
// layout the labels read, the older single line, shortening and removing a
// description, and two lanes saving at once.
#include "stock/LongDescriptions.h"

#include "data/LaneProcesses.h"
#include "stock/forms/LongDescForm.h"
#include "stock_fixture.h"

#include <QFile>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace brindle;
using namespace brindle::stock;
using namespace brindle::testing;

namespace long_description_test {

// Drives the long description storage both through its functions and through the form, with each
// test working on an ini file in a temporary folder of its own. A read produces an entry holding
// the company, the stock code and the lines, and a save takes that entry back with the new lines,
// so the tests read before they save. The expected results are mostly compared as raw bytes, which
// pins key order, line ends and text encoding as well as the values. The lane test adds two
// writers on one shared file to show that neither drops the other's sections.
struct LongDescFolder {
    QTemporaryDir dir;
    QString path() const { return dir.path(); }
    // A failed open ends only this helper, because ASSERT_TRUE returns from the function it stands
    // in; the calling test records the failure but runs on.
    void put(const QByteArray& bytes)
    {
        QFile f(dir.filePath(kLongDescFile));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    // An absent file gives the same empty result as an empty one.
    QByteArray bytes() const
    {
        QFile f(dir.filePath(kLongDescFile));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
};

struct SaveCase {
    const char* name;
    QByteArray before;          // the file before
    QStringList box;            // the box's lines at "Accept"
    QByteArray after;           // the file after
    QStringList reopened;       // what the screen shows when opened again
};

// The file is read for company 1, yet the shortening case expects Coy=2 afterwards: a company
// already stored in the section wins over the one asked for, and the save writes it back from the
// entry.
TEST(LongDescriptions, AcceptStoresTheLinesOfTheBox)
{
    // iLine holds the number of lines in the box, not the number of Desc keys. One, blank, Three
    // gives iLine=3 with Desc1 and Desc3 only, and reopens as two lines; twelve lines give
    // iLine=12 but stop at Desc10. An empty box drops iLine and the Desc keys while the section,
    // its Coy and StockCode, and the neighbouring section stay. In the last case the literal is
    // split after \x80 because the hex escape would otherwise take the 5 as another digit.
    const std::vector<SaveCase> cases = {
        {"three lines", "", {"Aged", "Made in NZ", "Keep cold"},
         "[CHEESE]\r\nCoy=1\r\nStockCode=CHEESE\r\niLine=3\r\nDesc1=Aged\r\nDesc2=Made in NZ\r\nDesc3=Keep cold\r\n",
         {"Aged", "Made in NZ", "Keep cold"}},
        {"a blank middle line", "", {"One", "", "Three"},
         "[CHEESE]\r\nCoy=1\r\nStockCode=CHEESE\r\niLine=3\r\nDesc1=One\r\nDesc3=Three\r\n", {"One", "Three"}},
        {"only the older Desc", "[CHEESE]\r\nDesc=Old line\r\n", {"Old line"},
         "[CHEESE]\r\nCoy=1\r\nStockCode=CHEESE\r\niLine=1\r\nDesc1=Old line\r\n", {"Old line"}},
        {"twelve lines keep ten", "",
         {"1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "11", "12"},
         "[CHEESE]\r\nCoy=1\r\nStockCode=CHEESE\r\niLine=12\r\nDesc1=1\r\nDesc2=2\r\nDesc3=3\r\nDesc4=4\r\n"
         "Desc5=5\r\nDesc6=6\r\nDesc7=7\r\nDesc8=8\r\nDesc9=9\r\nDesc10=10\r\n",
         {"1", "2", "3", "4", "5", "6", "7", "8", "9", "10"}},
        // Regression: lines of an earlier, longer save stayed and came back.
        {"shortening", "[CHEESE]\r\nCoy=2\r\nStockCode=CHEESE\r\niLine=3\r\nDesc1=a\r\nDesc2=b\r\nDesc3=c\r\n",
         {"a only"}, "[CHEESE]\r\nCoy=2\r\nStockCode=CHEESE\r\niLine=1\r\nDesc1=a only\r\n", {"a only"}},
        {"an empty box removes it",
         "[CHEESE]\r\nCoy=1\r\nStockCode=CHEESE\r\niLine=2\r\nDesc1=a\r\nDesc2=b\r\n[OTHER]\r\nDesc=x\r\n", {},
         "[CHEESE]\r\nCoy=1\r\nStockCode=CHEESE\r\n[OTHER]\r\nDesc=x\r\n", {}},
        {"Windows-1252 text", "", {QStringLiteral("Caf\u00e9 \u20ac5")},
         "[CHEESE]\r\nCoy=1\r\nStockCode=CHEESE\r\niLine=1\r\nDesc1=Caf\xe9 \x80" "5\r\n",
         {QStringLiteral("Caf\u00e9 \u20ac5")}},
    };
    for (const SaveCase& c : cases) {
        SCOPED_TRACE(c.name);
        LongDescFolder folder;
        // With nothing to put, the file does not exist yet, so these cases also cover a save that
        // has to create it.
        if (!c.before.isEmpty())
            folder.put(c.before);
        const LongDescEntry entry = readLongDescEntry(folder.path(), 1, "CHEESE");
        ASSERT_TRUE(saveLongDescription(folder.path(), entry, c.box));
        EXPECT_EQ(folder.bytes(), c.after);
        EXPECT_EQ(readLongDescEntry(folder.path(), 1, "CHEESE").lines, c.reopened);
    }
}

// OLD has neither Coy nor StockCode, so the values passed in, 3 and OLD, are used. ALIAS has both,
// and its StockCode sends the reader on to the FULL section for the lines, while Coy=4 still comes
// from ALIAS.
TEST(LongDescriptions, OpeningReadsCoyStockCodeAndTheOlderLine)
{
    LongDescFolder folder;
    folder.put("[OLD]\r\nDesc=Older text\r\n[ALIAS]\r\nCoy=4\r\nStockCode=FULL\r\n"
               "[FULL]\r\niLine=2\r\nDesc1=a\r\nDesc2=b\r\n");
    const LongDescEntry old = readLongDescEntry(folder.path(), 3, "OLD");
    EXPECT_EQ(old.coy, 3);
    EXPECT_EQ(old.stockCode, "OLD");
    EXPECT_EQ(old.lines, QStringList{"Older text"});
    const LongDescEntry alias = readLongDescEntry(folder.path(), 3, "ALIAS");
    EXPECT_EQ(alias.coy, 4);
    EXPECT_EQ(alias.stockCode, "FULL");
    EXPECT_EQ(alias.lines, (QStringList{"a", "b"}));
    EXPECT_TRUE(readLongDescEntry(folder.path(), 3, "NONE").lines.isEmpty());
}

TEST(LongDescriptions, TheBoxCountsLinesAsItShowsThem)
{
    EXPECT_EQ(longDescBoxLines(""), QStringList{});
    EXPECT_EQ(longDescBoxLines("a\n\nc"), (QStringList{"a", "", "c"}));
    // A closing line break does not start another line, whereas a blank line between two others
    // counts.
    EXPECT_EQ(longDescBoxLines("a\nb\n"), (QStringList{"a", "b"}));
}

// Two lanes save the descriptions of different items at the same moment,
// many times over: every section of both ends in the file.
TEST(LongDescriptionLanes, TwoLanesSavingKeepBothSections)
{
    LongDescFolder folder;
    const QString dir = folder.path();
    Signal readyA, readyB, goA, goB;
    // The signals are captured by reference, as both sides must use the same ones; the folder and
    // the prefix are copied.
    auto lane = [&](const QString& prefix, Signal& ready, Signal& go) {
        return startLane([=, &ready, &go] {
            ready.send();
            go.wait();
            int failed = 0;
            for (int i = 0; i < 40; ++i) {
                const QString code = prefix + QString::number(i);
                failed += saveLongDescription(dir, {1, code, {}}, {code + " line"}) ? 0 : 1;
            }
            // The number of failed saves is the lane's result, so a single refused save keeps it
            // from ending as "done".
            return failed;
        });
    };
    const pid_t a = lane("A", readyA, goA);
    const pid_t b = lane("B", readyB, goB);
    // Both lanes must be up before either is released, otherwise the first could finish its 40
    // saves before the second starts and nothing would overlap.
    readyA.wait();
    readyB.wait();
    goA.send();
    goB.send();
    // Waiting for both results first makes sure that no save is still running when the file is
    // read.
    EXPECT_EQ(laneResult(a), "done");
    EXPECT_EQ(laneResult(b), "done");
    for (const char* prefix : {"A", "B"})
        for (int i = 0; i < 40; ++i) {
            const QString code = prefix + QString::number(i);
            EXPECT_EQ(readLongDescEntry(dir, 1, code).lines, QStringList{code + " line"}) << code.toStdString();
        }
}

TEST(LongDescForm, OpensWarnsAcceptsAndClears)
{
    StockShop shop;
    LongDescFolder folder;
    folder.put("[CHEESE]\r\nDesc=Older text\r\n");
    {
        forms::TLongDescForm form(folder.path(), 1, "CHEESE");
        form.show();
        EXPECT_EQ(form.Memo1->toPlainText(), "Older text");
        form.Memo1->setPlainText("1\n2\n3\n4\n5\n6\n7\n8\n9\n10");
        EXPECT_TRUE(shop.dialogs.texts().isEmpty());
        // Ten lines passed without a message; the eleventh is the first to bring one up.
        form.Memo1->appendPlainText("11");
        EXPECT_EQ(shop.dialogs.texts(), QStringList{forms::kTenLinesOnly});
        EXPECT_EQ(shop.dialogs.beeps(), 2);
        form.CancelButton->click();
    }
    EXPECT_EQ(folder.bytes(), QByteArray("[CHEESE]\r\nDesc=Older text\r\n"));
    {
        forms::TLongDescForm form(folder.path(), 1, "CHEESE");
        form.show();
        form.ClearButton->click();
        EXPECT_TRUE(form.Memo1->toPlainText().isEmpty());
        // The clear button writes to the file at once, before Accept is pressed, and leaves the
        // bare section header.
        EXPECT_EQ(folder.bytes(), QByteArray("[CHEESE]\r\n"));
        form.Memo1->setPlainText("New text");
        form.AcceptButton->click();
        EXPECT_EQ(form.result(), int(QDialog::Accepted));
    }
    EXPECT_EQ(readLongDescEntry(folder.path(), 1, "CHEESE").lines, QStringList{"New text"});
}

} // namespace long_description_test
