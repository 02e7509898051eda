// The item editor's aids: check digits, bar-code duplicates, package
// re-pricing, the extras prompt beside detail rows, the publisher list, the
// picture tab and the insert across lanes.
#include "stock/ItemEditor.h"

#include "data/LaneProcesses.h"
#include "data/Table.h"
#include "stock/StockContext.h"
#include "stock/StockRecords.h"
#include "stock_fixture.h"
#include "support/SyncedDisk.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

using namespace brindle;
using namespace brindle::stock;
using namespace brindle::testing;

namespace item_editor_aids_test {

// A stock shop with one StockContext that every editor opened through it shares. Declare the shop
// before its editors, so that they are destroyed first and never outlive the context they were
// built on.
struct AidsShop : StockShop {
    AidsShop()
    {
        ctx = std::make_unique<StockContext>(dataDir(), request());
        // The modes are read once here. A test that changes a control row afterwards has to call
        // readModes() again before it opens an editor.
        ctx->readModes();
    }
    // Moves the shared context to the key before the editor is built, then shows the form so that
    // the boxes are filled. Opening a second editor also moves the current key under the first
    // one.
    std::unique_ptr<ItemEditor> open(EditorMode mode, const QString& key = "APPLE-1")
    {
        ctx->setCurrentKey(key);
        auto ed = std::make_unique<ItemEditor>(*ctx, EditorSetup{mode, 1, true, false});
        ed->FormShow();
        return ed;
    }
    // Adds a row to StkItems.dbf, the table that holds package components, combo parts, detail
    // pieces and extras prompts alike; itemCoy, edition and key make the difference. Returns the
    // record number so that a test can look at this very row later.
    uint32_t subRow(const QString& parent, const QString& code, const QString& itemCoy, const QString& edition,
                    const QString& key, const QString& desc, double units = 0, int coy = 1)
    {
        return data.insert("StkItems.dbf", {{"COYCODE", coy},
                                            {"STKCODE", parent},
                                            {"ITEMCODE", code},
                                            {"ITEMCOY", itemCoy},
                                            {"EDITION", edition},
                                            {"MATCODECOY", key},
                                            {"ITEMDESC", desc},
                                            {"ITEMSTKD", units}});
    }
    // Looks the row up by record number and not by key, so a test can tell a row that was
    // overwritten from one that was deleted, even when another row has the same key.
    QString subRowDesc(uint32_t recNo) const
    {
        data::Table t;
        t.open(dataDir(), "StkItems.dbf");
        t.goTo(recNo);
        return t.isDeleted() ? QStringLiteral("<deleted>") : t.field("ITEMDESC").asString();
    }
    std::unique_ptr<StockContext> ctx;
};

// Digits are weighted 1 and 3 in turn and the sum is filled up to the next ten. For 400638133393
// the odd places give 20 and the even places 23 times 3, or 69; the sum 89 needs 1 to reach 90.
// The all-zero code covers a sum that is already a multiple of ten, where the digit must be 0 and
// not 10.
TEST(CheckDigit, KnownEan13Codes)
{
    const std::pair<const char*, int> known[] = {
        {"400638133393", 1}, {"978030640615", 7}, {"590123412345", 7}, {"940000000000", 9}, {"000000000000", 0}};
    for (const auto& [code, digit] : known)
        EXPECT_EQ(ean13CheckDigit(code), digit) << code;
    // Only twelve digits make a code to complete.
    for (const char* other : {"40063813339", "4006381333931", "40063813339A", "4006 8133393", ""})
        EXPECT_FALSE(checkDigitApplies(other)) << other;
}

TEST(CheckDigit, TheButtonShowsForTwelveDigitsAndAppendsTheDigit)
{
    AidsShop shop;
    auto ed = shop.open(EditorMode::Edit);
    // Twelve characters long but ending in a letter, so length alone must not bring up the button.
    ed->setBox(ItemBox::BarCode, "40063813339A");
    EXPECT_FALSE(ed->buttons().checkDigitVisible);
    ed->setBox(ItemBox::BarCode, "400638133393");
    EXPECT_TRUE(ed->buttons().checkDigitVisible);
    ed->checkDigitClick();
    EXPECT_EQ(ed->boxes().text(ItemBox::BarCode), "4006381333931");
    // The code now has thirteen digits and no longer qualifies, so a second click cannot add
    // another digit.
    EXPECT_FALSE(ed->buttons().checkDigitVisible);
}

TEST(BarCodeWarning, AnotherItemOfTheCompanyWithTheCode)
{
    AidsShop shop;
    auto ed = shop.open(EditorMode::Edit);
    ed->setBox(ItemBox::BarCode, "9400001");   // its own code; company 2's APPLE has it too
    EXPECT_EQ(shop.dialogs.beeps(), 0);
    ed->setBox(ItemBox::BarCode, "9400002");   // BANANA's
    EXPECT_EQ(shop.dialogs.texts(), QStringList{EditorText::DuplicateBarCode});
    // Still two after both entries: the item's own code gave none, and the one duplicate warning
    // beeps twice.
    EXPECT_EQ(shop.dialogs.beeps(), 2);
    // Empties the recorded texts so that the next check sees just the warning from the new item.
    shop.dialogs.clearRecord();
    auto add = shop.open(EditorMode::Add);
    // The code that was accepted while editing APPLE is a duplicate here, because a new item has
    // no row of its own to leave out of the search.
    add->setBox(ItemBox::BarCode, "9400001");
    EXPECT_EQ(shop.dialogs.texts(), QStringList{EditorText::DuplicateBarCode});
    // Saving stays allowed.
    add->setBox(ItemBox::Code, "TWIN");
    EXPECT_TRUE(add->saveAndClose());
}

// A package moves by the change in the component's price times the units it holds. CUP rises by
// 0.50, so HAMPER with two cups goes from 20.00 to 21.00 and GIFTBOX with one from 12.00 to 12.50.
TEST(PackageRepricing, AComponentsNewPriceMovesItsPackages)
{
    AidsShop shop;
    shop.item(1, "CUP", "Cup", "", 3.00, 1, 5, 0);
    shop.item(1, "GIFTBOX", "Gift box", "", 12.00, 5, 0, 0, {{"SUBGROUP", "PACKAGE"}});
    shop.subRow("HAMPER", "CUP", "PACKAGE", "PACK", "", "Cup", 2);
    shop.subRow("GIFTBOX", "CUP", "PACKAGE", "PACK", "", "Cup", 1);
    shop.subRow("COMBO1", "CUP", "COMBO", "COMBO", "", "Cup", 4);          // a combo: not re-priced
    // Nine units would add another 4.50 to HAMPER if the company were not compared.
    shop.subRow("HAMPER", "CUP", "PACKAGE", "PACK", "", "Cup", 9, 2);     // another company's package
    auto ed = shop.open(EditorMode::Edit, "CUP-1");
    EXPECT_TRUE(ed->buttons().keepPackagePriceVisible);
    ed->setBox(ItemBox::Retail, "3.50");
    ASSERT_TRUE(ed->saveAndClose());
    EXPECT_DOUBLE_EQ(shop.itemValue("HAMPER-1", "MATPRICE").toDouble(), 21.00);
    EXPECT_DOUBLE_EQ(shop.itemValue("GIFTBOX-1", "MATPRICE").toDouble(), 12.50);
    EXPECT_TRUE(shop.dialogs.texts().isEmpty());
}

// Fault caught: the packages' new prices were written after the save's
// flush, so a power cut once the editor said saved lost them.
TEST(PackageRepricing, ThePackagesNewPriceIsOnTheDiskWhenTheSaveReturns)
{
    AidsShop shop;
    shop.item(1, "CUP", "Cup", "", 3.00, 1, 5, 0);
    shop.subRow("HAMPER", "CUP", "PACKAGE", "PACK", "", "Cup", 2);
    auto ed = shop.open(EditorMode::Edit, "CUP-1");
    ed->setBox(ItemBox::Retail, "3.50");
    const QString cut = shop.data.root() + "/cut";
    {
        // Lives just around the save, so the copy taken below reflects what that save has put on
        // the disk.
        SyncedDisk disk(shop.dataDir());
        ASSERT_TRUE(ed->saveAndClose());
        disk.cutTo(cut);   // the power lost as the editor says saved
    }
    data::Table t;
    // Opens the copy and not the shop's own folder, where the new prices could be read even if
    // they had never been flushed.
    t.open(cut, "Materials.DBF");
    ASSERT_TRUE(t.locate({"MATCODECOY"}, {"CUP-1"}));
    EXPECT_DOUBLE_EQ(t.field("MATPRICE").asFloat(), 3.50);
    ASSERT_TRUE(t.locate({"MATCODECOY"}, {"HAMPER-1"}));
    EXPECT_DOUBLE_EQ(t.field("MATPRICE").asFloat(), 21.00);
}

TEST(PackageRepricing, KeptWhenTheBoxIsTickedAndAMissingPackageIsPassedOver)
{
    AidsShop shop;
    shop.item(1, "CUP", "Cup", "", 3.00, 1, 5, 0);
    shop.subRow("HAMPER", "CUP", "PACKAGE", "PACK", "", "Cup", 2);
    // Names a package that has no item row; re-pricing has to step over it without a message or a
    // failed save.
    shop.subRow("GONE", "CUP", "PACKAGE", "PACK", "", "Cup", 2);
    auto ed = shop.open(EditorMode::Edit, "CUP-1");
    ed->keepPackagePrice = true;
    ed->setBox(ItemBox::Retail, "4.00");
    ASSERT_TRUE(ed->saveAndClose());
    // CUP has gone from 3.00 to 4.00, but the ticked box holds HAMPER at its old price.
    EXPECT_DOUBLE_EQ(shop.itemValue("HAMPER-1", "MATPRICE").toDouble(), 20.00);
    auto again = shop.open(EditorMode::Edit, "CUP-1");
    again->setBox(ItemBox::Retail, "4.50");
    ASSERT_TRUE(again->saveAndClose());
    // Just the latest change counts: 0.50 for two cups adds 1.00. The rise held back earlier is
    // not caught up, which would have made 23.00.
    EXPECT_DOUBLE_EQ(shop.itemValue("HAMPER-1", "MATPRICE").toDouble(), 21.00);
    EXPECT_TRUE(shop.dialogs.texts().isEmpty());
}

TEST(ExtrasPrompt, TheItemsOwnRowBesideADetailRowOfTheSameKey)
{
    // Regression: the first row with the item's key was taken for the
    // prompt, so "Save" wrote over a detail row and an empty "Save"
    // deleted it.
    AidsShop shop;
    // Carries the key APPLE-1, the same as the prompt row the editor will write, but has its own
    // ITEMCODE and an EDITION.
    const uint32_t detail = shop.subRow("APPLE", "PIECE1", "", "CLSH", "APPLE-1", "Red piece");
    auto ed = shop.open(EditorMode::Edit);
    QString shownCaption, shownText;
    // The callback's answer has three meanings: a text is stored, an empty text removes the
    // prompt, and nullopt is a cancel that changes nothing.
    ed->askExtrasPrompt = [&](const QString& caption, const QString& text) -> std::optional<QString> {
        shownCaption = caption;
        shownText = text;
        return QStringLiteral("Ask for size");
    };
    ed->extrasPromptClick(true);
    // The caption for a new prompt shows that the detail row was not taken for an existing one.
    EXPECT_EQ(shownCaption, PromptText::NewCaption + "Apple box");
    EXPECT_EQ(shop.subRowDesc(detail), "Red piece");
    const ExtrasPrompt p = findExtrasPrompt(shop.dataDir(), 1, "APPLE-1");
    ASSERT_TRUE(p.found);
    EXPECT_EQ(p.text, "Ask for size");
    // The item's PROMPT field follows the prompt row: 1 while there is one, 0 again after the
    // empty save below.
    EXPECT_EQ(shop.itemValue("APPLE-1", "PROMPT"), 1);
    EXPECT_EQ(ed->boxes().date(ItemBox::ExpiresBy), QDate(2024, 3, 17));

    ed->askExtrasPrompt = [&](const QString& caption, const QString& text) -> std::optional<QString> {
        shownCaption = caption;
        shownText = text;
        // An empty string and not nullopt, so this is a save that clears the prompt and not a
        // cancel.
        return QString();
    };
    ed->extrasPromptClick(true);
    // The second click must find the row stored by the first, hence the editing caption and the
    // earlier text.
    EXPECT_EQ(shownCaption, PromptText::EditingCaption + "Apple box");
    EXPECT_EQ(shownText, "Ask for size");
    EXPECT_FALSE(findExtrasPrompt(shop.dataDir(), 1, "APPLE-1").found);
    EXPECT_EQ(shop.subRowDesc(detail), "Red piece");
    EXPECT_EQ(shop.itemValue("APPLE-1", "PROMPT"), 0);
}

TEST(ExtrasPrompt, CancelChangesNothingAndARowWithoutTheMarkerIsStillFound)
{
    AidsShop shop;
    // EDITION is empty, but ITEMCODE repeats the item's own code, unlike the detail row of the
    // test above.
    const uint32_t old = shop.subRow("APPLE", "APPLE", "", "", "APPLE-1", "Older prompt");
    EXPECT_EQ(findExtrasPrompt(shop.dataDir(), 1, "APPLE-1").recNo, old);
    auto ed = shop.open(EditorMode::Edit);
    const QDate expiry = ed->boxes().date(ItemBox::ExpiresBy);
    ed->askExtrasPrompt = [](const QString&, const QString&) -> std::optional<QString> { return std::nullopt; };
    ed->extrasPromptClick(true);
    // Saving a prompt also changes this date box, as the test above shows; a cancel has to leave
    // it alone.
    EXPECT_EQ(ed->boxes().date(ItemBox::ExpiresBy), expiry);
    EXPECT_EQ(shop.subRowDesc(old), "Older prompt");
    // An empty save for an item without a prompt deletes nothing.
    auto other = shop.open(EditorMode::Edit, "BANANA-1");
    other->askExtrasPrompt = [](const QString&, const QString&) -> std::optional<QString> { return QString(); };
    other->extrasPromptClick(true);
    // BANANA has no prompt, so its empty save must not fall back on deleting the row of another
    // item.
    EXPECT_EQ(shop.subRowDesc(old), "Older prompt");
    EXPECT_TRUE(shop.dialogs.texts().isEmpty());
}

TEST(ExtrasPrompt, OpeningAnItemWithPromptsNeverAsks)
{
    AidsShop shop;
    shop.item(1, "NOTED", "Noted", "", 1, 1, 1, 0, {{"HASITEMS", 1}});
    shop.ctx->setCurrentKey("NOTED-1");
    // Built by hand instead of through open(), which shows the form at once: the callback has to
    // be in place before FormShow() to catch a question asked during loading.
    ItemEditor ed(*shop.ctx, EditorSetup{EditorMode::Edit, 1, true, false});
    bool asked = false;
    ed.askExtrasPrompt = [&](const QString&, const QString&) -> std::optional<QString> {
        asked = true;
        return std::nullopt;
    };
    ed.FormShow();
    // The tick is set while the form loads. Setting it must not act like a click by the user,
    // which would open the prompt.
    EXPECT_TRUE(ed.boxes().ticked(ItemBox::ExtrasPrompt));
    EXPECT_FALSE(asked);
    EXPECT_EQ(ed.boxes().date(ItemBox::ExpiresBy), QDate(2024, 2, 9));
}

struct PubFile {
    const char* name;
    // A missing file and an empty one are separate cases, though both must give an empty list.
    std::optional<QByteArray> bytes;   // nullopt: no file
    QStringList names;
};

TEST(PublisherList, ReadToTheEndSkippingBlankLines)
{
    // The first case holds an empty line and one of two spaces, and both count as blank. Its byte
    // E9 must come out as é, so the file is read as single-byte text; as UTF-8 that byte would be
    // invalid.
    const PubFile cases[] = {
        {"blank middle line", QByteArray("Penguin\r\n\r\nHarper\r\n  \r\nCaf\xe9 Press\r\n"),
         {"Penguin", "Harper", QString::fromUtf8("Café Press")}},
        {"missing", std::nullopt, {}},
        {"empty", QByteArray(), {}},
        {"no last line end", QByteArray("One\r\nTwo"), {"One", "Two"}},
    };
    for (const PubFile& c : cases) {
        SCOPED_TRACE(c.name);
        AidsShop shop;
        const QString path = QDir(shop.dataDir()).filePath(kPublisherFile);
        if (c.bytes) {
            QFile f(path);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            // The file object goes out of scope right after this, which closes it and puts the
            // bytes on the disk before the list is read.
            f.write(*c.bytes);
        }
        EXPECT_EQ(PublisherList::read(shop.dataDir()).names(), c.names);
    }
}

TEST(PublisherList, WrittenOnlyWhenANameWasAddedAndMergedWithTheFile)
{
    AidsShop shop;
    const QString path = QDir(shop.dataDir()).filePath(kPublisherFile);
    PublisherList list = PublisherList::read(shop.dataDir());
    list.save();
    EXPECT_FALSE(QFile::exists(path));   // nothing added: not written
    EXPECT_TRUE(list.add("Penguin"));    // a first name into an empty list
    // A name already in the list is turned down, so it cannot appear twice.
    EXPECT_FALSE(list.add("Penguin"));
    // Another lane saved a name meanwhile.
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("Harper\r\n");
    }
    list.save();
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // save() takes in what the file holds by now instead of writing over it: the name added here
    // comes first and the other lane's Harper is kept below it.
    EXPECT_EQ(f.readAll(), QByteArray("Penguin\r\nHarper\r\n"));
}

TEST(PublisherList, ANewNameFromTheEditorIsOnTopNextTime)
{
    AidsShop shop;
    {
        data::Table control;
        control.open(shop.dataDir(), "StkCntrl.DBF");
        ASSERT_TRUE(control.locate({"COYCODE"}, {1}));
        control.edit();
        control.field("BOOKLIST").setInteger(1);
        control.post();
    }
    // Needed because the shop read the modes when it was made, before BOOKLIST was set; without it
    // the editor would open without the publisher box.
    shop.ctx->readModes();
    {
        QFile f(QDir(shop.dataDir()).filePath(kPublisherFile));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("Harper\r\n");
    }
    auto ed = shop.open(EditorMode::Edit);
    EXPECT_EQ(ed->caption(ItemBox::Description), "Title :");
    EXPECT_TRUE(ed->shown(ItemBox::Publisher));
    ed->setBox(ItemBox::Publisher, "Harper");
    ASSERT_TRUE(ed->saveAndClose());
    ed->FormClose();
    // Harper was already in the file, so choosing it adds no second line.
    EXPECT_EQ(PublisherList::read(shop.dataDir()).names(), QStringList{"Harper"});
    auto next = shop.open(EditorMode::Edit);
    next->setBox(ItemBox::Publisher, "Penguin");
    ASSERT_TRUE(next->saveAndClose());
    next->FormClose();
    EXPECT_EQ(PublisherList::read(shop.dataDir()).names(), (QStringList{"Penguin", "Harper"}));
    EXPECT_EQ(shop.itemValue("APPLE-1", "PUBLISHER"), "Penguin");
}

// The picture buttons work even in browse mode, and the item's row is checked straight after each
// call with no save in between.
TEST(PictureTab, LoadAndClearWriteAtOnce)
{
    AidsShop shop;
    auto ed = shop.open(EditorMode::Browse);
    EXPECT_TRUE(ed->buttons().pictureButtonsVisible);
    const QString file = QDir(shop.dataDir()).filePath("apple.png");
    QImage img(4, 4, QImage::Format_RGB32);
    img.fill(Qt::red);
    ASSERT_TRUE(img.save(file));
    ed->pictureLoad(file);
    EXPECT_EQ(shop.itemValue("APPLE-1", "IMAGELOC"), file);
    ASSERT_NE(ed->picture(), nullptr);
    ed->pictureClear();
    EXPECT_EQ(shop.itemValue("APPLE-1", "IMAGELOC"), "");
    EXPECT_EQ(ed->picture(), nullptr);
}

// A picture whose path is longer than the item's picture column (100
// characters) is refused with a message before anything is stored: the item
// keeps the picture it had, never a cut path that names no file.
TEST(PictureTab, APathLongerThanItsColumnIsRefused)
{
    AidsShop shop;
    auto ed = shop.open(EditorMode::Browse);
    // The folder name of 90 characters, a slash and the nine of apple.png make 100 already, so
    // with the data folder in front the path is over the limit wherever the test runs.
    const QString folder = QDir(shop.dataDir()).filePath(QString(90, QLatin1Char('p')));
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString file = QDir(folder).filePath("apple.png");
    ASSERT_GT(file.size(), 100);
    QImage img(4, 4, QImage::Format_RGB32);
    img.fill(Qt::green);
    // A real, readable image is stored there, so the length of the path is the one thing left to
    // refuse.
    ASSERT_TRUE(img.save(file));
    ed->pictureLoad(file);
    EXPECT_EQ(shop.dialogs.texts(), QStringList{PictureText::pathTooLong(file, 100)});
    EXPECT_EQ(shop.itemValue("APPLE-1", "IMAGELOC"), "");
}

TEST(ItemInsert, TwoLanesAddingOneCodeStoreItOnce)
{
    // Regression: the duplicate-code test and the insert were two steps, so
    // two lanes could both find the code free and store it twice.
    AidsShop shop;
    const QString dir = shop.dataDir();
    Signal ready1, ready2, go;
    // Starts one lane that reports ready, waits for the common start and then tries to add the
    // code. Each lane has its own ready signal, while both wait on the same go.
    auto lane = [&](Signal& ready) {
        return startLane([&, dir] {
            ready.send();
            go.wait();
            const AddResult r = appendItemIfNew(dir, 1, "TWICE", [](data::Table& t) {
                t.field("COYCODE").setInteger(1);
                t.field("MATCODE").setString("TWICE");
                t.field("MATCODECOY").setString("TWICE-1");
            });
            // The lane that finds the code taken ends with 50, so its result differs from the
            // "done" of the lane that stored it.
            return r.outcome == AddOutcome::Added ? 0 : 50;
        });
    };
    const pid_t a = lane(ready1);
    const pid_t b = lane(ready2);
    // Both lanes have to be up before the start is given; otherwise the first could finish before
    // the second begins, and nothing would compete.
    ready1.wait();
    ready2.wait();
    // Sent twice, once for each waiting lane.
    go.send();
    go.send();
    const std::string ra = laneResult(a), rb = laneResult(b);
    // Exactly one lane may succeed: two would mean a double row, none that the lanes blocked each
    // other. Which one wins is left open.
    EXPECT_TRUE((ra == "done") != (rb == "done")) << ra << " / " << rb;
    EXPECT_EQ(shop.rowsWith("Materials.DBF", "MATCODECOY", "TWICE-1"), 1);
}

} // namespace item_editor_aids_test
