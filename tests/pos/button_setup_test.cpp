// The set-up screens' writes to the touch-button tables: numbering, one
// button per line and per item, the limits, removing and clearing, and two
// lanes adding at once.
#include "counter_fixture.h"
#include "data/Table.h"
#include "pos/ButtonSetup.h"
#include "pos/ColourCodec.h"
#include "pos/TouchButtonTables.h"

#include <QMap>
#include <QSet>

#include <cstdio>
#include <functional>

#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

namespace button_setup_test {

using namespace brindle;
using namespace brindle::pos;
using namespace brindle::testing;

namespace {

// A data folder with the two button tables and no stock lines or items, as ButtonSetup is handed
// codes and descriptions by its caller. Tests that need Materials rows insert them.
struct SetupFolder : PosDataFolder {
    SetupFolder()
    {
        for (const char* name : {"HospBtn.dbf", "HospBtnLnk.dbf"})
            data::createCatalogueTable(dataDir, *data::schema::findTable(name), false);
    }
    // Writes a row past ButtonSetup and its checks, so a test can set up any company, line and
    // number. The short description is made from the code: "PIE" gives "Item PIE".
    void itemButton(int coy, const char* stkLine, int id, const char* matCode)
    {
        insert(kItemButtonTable, {{"COYCODE", coy}, {"STKLINE", stkLine}, {"BTNID", id}, {"MATCODE", matCode},
                                  {"SHORTDESC", QString("Item ") + matCode}});
    }
};

// The last field is the second part of the caption. Left empty it adds nothing, so BREAD is
// captioned "Line BREAD".
LinkSource lineNamed(const QString& code) { return {code, "Line " + code, ""}; }

// Reads company 1's numbers through a new TouchButtonTables on each call, in the order that class
// returns them. Duplicates are kept, which the lane tests depend on.
std::vector<int> linkIds(const QString& dataDir)
{
    std::vector<int> ids;
    for (const StockLineButton& b : TouchButtonTables(dataDir, 1).stockLineButtons())
        ids.push_back(b.btnId);
    return ids;
}

// The company can be chosen here, so a test can see that another company's line of the same name
// was left alone.
std::vector<int> itemIds(const QString& dataDir, const QString& stkLine, int coy = 1)
{
    std::vector<int> ids;
    for (const ItemButton& b : TouchButtonTables(dataDir, coy).itemButtons(stkLine))
        ids.push_back(b.btnId);
    return ids;
}

// Runs work(lane) in lane processes started together; work gives the
// lane's exit code (0 when all went as expected) and may write to the pipe
// fd it is given.  Returns the exit codes (-1: the lane did not exit).
std::vector<int> inLanes(int count, const std::function<int(int lane, int out)>& work, int out = -1)
{
    // The starting gate: each lane blocks reading this pipe until the parent has forked them all,
    // so that they really run against each other.
    int go[2];
    if (pipe(go) != 0)
        return {-1, -1};
    std::vector<pid_t> pids;
    for (int lane = 0; lane < count; ++lane) {
        // Work runs after the fork, so a ButtonSetup made inside it belongs to that lane alone.
        // One made before would be copied into every lane along with its open state.
        const pid_t pid = fork();
        if (pid == 0) {
            // A lane stuck for 30 seconds is ended by the signal and reported as -1, so a deadlock
            // fails the test and does not hang it.
            alarm(30);
            // Without this the lane would hold a write end of its own, and its read could never
            // see end of file if the parent sent nothing.
            close(go[1]);
            char ch;
            // Exit code 3 means the start byte never came and 2 that work threw. The tests' own
            // work functions use 1 for an unexpected result and 4 for a failed write to the pipe.
            int rc = 3;
            if (read(go[0], &ch, 1) == 1) {
                try {
                    rc = work(lane, out);
                } catch (const std::exception& e) {
                    std::fprintf(stderr, "lane %d: %s\n", lane, e.what());
                    rc = 2;
                } catch (...) {
                    rc = 2;
                }
            }
            // Leaves without running destructors or exit handlers, so the child's copies of the
            // fixture and of the test framework do no clean-up; that belongs to the parent.
            _exit(rc);
        }
        pids.push_back(pid);
    }
    close(go[0]);
    // Each lane reads a single byte, so there has to be one for each: four lanes get "gggg".
    const std::string starts(size_t(count), 'g');
    const bool started = write(go[1], starts.data(), starts.size()) == ssize_t(starts.size());
    // With the last write end closed, a lane that found no byte left reads end of file and exits
    // with 3.
    close(go[1]);
    std::vector<int> codes;
    for (pid_t pid : pids) {
        int status = 0;
        // Waiting in the order of the forks puts lane n's code at index n, and leaves no child
        // running when the caller reads the tables.
        waitpid(pid, &status, 0);
        // A lane ended by a signal has no exit code and counts as -1, as does every lane when the
        // start bytes were not all written.
        codes.push_back(started && WIFEXITED(status) ? WEXITSTATUS(status) : -1);
    }
    return codes;
}

std::vector<int> inTwoLanes(const std::function<int(int lane, int out)>& work, int out = -1)
{
    return inLanes(2, work, out);
}

} // namespace

TEST(ButtonSetup, StockLineButtonsNumberOnFromTheLastRow)
{
    SetupFolder f;
    ButtonSetup setup(f.dataDir, 1);
    // The steps share one table and build on each other, so their order matters: ids is the whole
    // list expected after that step.
    struct Step {
        const char* what;
        std::function<std::optional<int>()> run;
        std::optional<int> id;
        std::vector<int> ids;
    } const steps[] = {
        {"first of a company: the id the screen had selected", [&] { return setup.createLink(lineNamed("FOOD"), 0); },
         0, {0}},
        {"then one more than the last", [&] { return setup.createLink(lineNamed("DRINKS")); }, 1, {0, 1}},
        {"third", [&] { return setup.createLink(lineNamed("CAKES")); }, 2, {0, 1, 2}},
        {"a linked line gets no second button", [&] { return setup.createLink(lineNamed("FOOD")); }, std::nullopt,
         {0, 1, 2}},
        {"after removing 2 the next is 2 again",
         [&] {
             // Taking away the last row leaves 1 as the last number, so the next is 2 again. The
             // number comes from the rows that are there and not from a running count.
             EXPECT_TRUE(setup.removeLink(2));
             return setup.createLink(lineNamed("BREAD"));
         },
         2, {0, 1, 2}},
    };
    for (const Step& s : steps) {
        // The step has to run before the list is read on the next line, as its call is what
        // changes the table.
        EXPECT_EQ(s.run(), s.id) << s.what;
        EXPECT_EQ(linkIds(f.dataDir), s.ids) << s.what;
    }
    const auto rows = TouchButtonTables(f.dataDir, 1).stockLineButtons();
    EXPECT_EQ(rows.back().stkLine, "BREAD");
    // Trimmed, so that blanks filling up the column do not matter to the comparison.
    EXPECT_EQ(rows.back().menuId.trimmed(), "0");
    EXPECT_EQ(rows.back().caption(), "Line BREAD");
    // No button has number 7, and removing it reports false.
    EXPECT_FALSE(setup.removeLink(7));
}

// Removing a link takes away the line's button only. The item buttons hang on the stock-line code
// and not on the link row, so linking the line again brings them back.
TEST(ButtonSetup, RemoveLinkKeepsTheLinesItemButtons)
{
    SetupFolder f;
    ButtonSetup setup(f.dataDir, 1);
    // The result is an optional, so comparing with 0 also fails when nothing was added.
    ASSERT_EQ(setup.createLink({"FOOD", "Food", "Kai"}), 0);
    f.itemButton(1, "FOOD", 0, "PIE");
    ASSERT_TRUE(setup.setLinkColour(0, ColourCodec::write(QColor(0, 0, 255))));
    ASSERT_TRUE(setup.setHasPics(0, true));
    auto rows = TouchButtonTables(f.dataDir, 1).stockLineButtons();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].caption(), "Food Kai");
    EXPECT_TRUE(rows[0].hasPics);
    // Both sides go through the codec, so this compares the colours as read and not the stored
    // text.
    EXPECT_EQ(ColourCodec::read(rows[0].btnColor), ColourCodec::read(ColourCodec::write(QColor(0, 0, 255))));

    EXPECT_TRUE(setup.removeLink(0));
    EXPECT_TRUE(TouchButtonTables(f.dataDir, 1).stockLineButtons().empty());
    EXPECT_EQ(itemIds(f.dataDir, "FOOD"), std::vector<int>{0}) << "the item buttons stay";
    EXPECT_FALSE(setup.lineLinked("FOOD"));
    // An optional holding 0 still counts as true, so this asks whether a button was made and not
    // which number it got.
    ASSERT_TRUE(setup.createLink({"FOOD", "Food", ""}));
    EXPECT_TRUE(TouchButtonTables(f.dataDir, 1).hasItemButtons("FOOD")) << "linked again, they show again";
}

TEST(ButtonSetup, AtThirtySixStockLineButtonsNoMoreAreAdded)
{
    SetupFolder f;
    // Numbers 0 to 35 fill all 36 places. The rows are inserted directly, so the limit is reached
    // without relying on createLink.
    for (int i = 0; i < kMaxStockLineButtons; ++i)
        f.insert(kStockLineButtonTable, {{"COYCODE", 1}, {"STKLINE", QString("L%1").arg(i)}, {"BTNID", i}});
    ButtonSetup setup(f.dataDir, 1);
    EXPECT_EQ(setup.linkCount(), kMaxStockLineButtons);
    EXPECT_EQ(setup.createLink(lineNamed("MORE")), std::nullopt);
    EXPECT_TRUE(ButtonSetup(f.dataDir, 2).createLink(lineNamed("MORE")).has_value()) << "another company's count";
}

TEST(ButtonSetup, ItemButtonsOnePerItemAcrossTheCompanysLines)
{
    SetupFolder f;
    // The two rows test how far the one-button rule reaches: TEA in another line of company 1
    // blocks a second TEA, while PIE in company 2 does not block company 1's.
    f.itemButton(1, "DRINKS", 0, "TEA");
    f.itemButton(2, "FOOD", 0, "PIE");
    ButtonSetup setup(f.dataDir, 1);
    // Run in order on one growing line. After PIE and CAKE it holds two buttons, so BUN is refused
    // at a limit of 2 and gets number 2 at a limit of 3.
    struct Case {
        const char* what;
        ItemSource item;
        int limit;
        std::optional<int> id;
    } const cases[] = {
        {"first of the line", {"PIE", "Mince pie", ""}, kMaxTextItemButtons, 0},
        {"next", {"CAKE", "Cake", "Keke"}, kMaxTextItemButtons, 1},
        {"an item with a button in another line", {"TEA", "Tea", ""}, kMaxTextItemButtons, std::nullopt},
        {"an item with a button already", {"PIE", "Mince pie", ""}, kMaxTextItemButtons, std::nullopt},
        {"the line at its limit", {"BUN", "Bun", ""}, 2, std::nullopt},
        {"under the limit", {"BUN", "Bun", ""}, 3, 2},
    };
    for (const Case& c : cases)
        EXPECT_EQ(setup.addItemButton("FOOD", c.item, c.limit), c.id) << c.what;
    const auto rows = TouchButtonTables(f.dataDir, 1).itemButtons("FOOD");
    // Three of the six tries added a row; the refused ones left nothing behind.
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].caption(), "Mince pie");
    EXPECT_EQ(rows[1].caption(), "Cake Keke");
}

TEST(ButtonSetup, ClearingButtonsTouchesOnlyTheLinesRows)
{
    SetupFolder f;
    // Buttons 0, 1 and 2 for F0, F1 and F2. The DRINKS row and the company 2 row beside them must
    // come through every clearing below.
    for (int i = 0; i < 3; ++i)
        f.itemButton(1, "FOOD", i, qPrintable(QString("F%1").arg(i)));
    f.itemButton(1, "DRINKS", 0, "TEA");
    f.itemButton(2, "FOOD", 0, "OTHER");
    ButtonSetup setup(f.dataDir, 1);

    EXPECT_TRUE(setup.clearButton("FOOD", 1));
    // The second try finds no such button and reports false, so the result tells whether a row was
    // really cleared.
    EXPECT_FALSE(setup.clearButton("FOOD", 1));
    EXPECT_EQ(itemIds(f.dataDir, "FOOD"), (std::vector<int>{0, 2}));
    // The list names the items still in the line, and buttons of all others go. F0 is not on it
    // and is cleared, F2 stays, and GONE has no button and changes nothing; hence 1.
    EXPECT_EQ(setup.clearOldButtons("FOOD", {"F2", "GONE"}), 1) << "F0 left the line";
    EXPECT_EQ(itemIds(f.dataDir, "FOOD"), (std::vector<int>{2}));

    // Returns the number of rows cleared. Only F2 was left by now, so it is 1, and a further call
    // gives 0.
    EXPECT_EQ(setup.clearAllButtons("FOOD"), 1);
    EXPECT_TRUE(itemIds(f.dataDir, "FOOD").empty());
    EXPECT_EQ(itemIds(f.dataDir, "DRINKS"), std::vector<int>{0});
    EXPECT_EQ(itemIds(f.dataDir, "FOOD", 2), std::vector<int>{0}) << "another company's line";
    EXPECT_EQ(setup.clearAllButtons("FOOD"), 0);
}

TEST(ButtonSetup, PicturePathAndColourAreStoredAsGiven)
{
    SetupFolder f;
    f.itemButton(1, "FOOD", 0, "PIE");
    ButtonSetup setup(f.dataDir, 1);
    // Mixed letter case on purpose: where file names are case-sensitive, a path folded to one case
    // would no longer find the picture.
    const QString path = "/srv/Shop/Images/MincePie.JPG";
    EXPECT_TRUE(setup.setPicture("FOOD", 0, path));
    // There is no button 9 in the line, so nothing is stored and the result is false.
    EXPECT_FALSE(setup.setPicture("FOOD", 9, path));
    EXPECT_TRUE(setup.setItemColour("FOOD", 0, ColourCodec::write(QColor(255, 255, 0))));
    const auto rows = TouchButtonTables(f.dataDir, 1).itemButtons("FOOD");
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].imageLoc, path) << "letter case names the file";
    EXPECT_EQ(rows[0].colour, ColourCodec::write(QColor(255, 255, 0)));
}

// Two lanes add buttons to one line at once; each number is given once.
TEST(ButtonSetup, TwoLanesNeverGiveOneNumberTwice)
{
    SetupFolder f;
    // One link is there before the race, so the lanes number on from an existing row and the final
    // count is 31.
    f.insert(kStockLineButtonTable, {{"COYCODE", 1}, {"STKLINE", "FOOD"}, {"BTNID", 0}, {"MENUID", "0"}});
    // Two lanes with 15 each stay below both limits: 31 of 36 stock-line buttons and 30 of 88 item
    // buttons. A refusal can therefore only be an error.
    constexpr int kEach = 15;
    const std::vector<int> codes = inTwoLanes([&](int lane, int) {
        int rc = 0;
        ButtonSetup setup(f.dataDir, 1);
        for (int i = 0; i < kEach; ++i) {
            // The lane number is part of the code, as in L0I3 and L1I3, so the lanes never ask for
            // the same line or item.
            const QString code = QString("L%1I%2").arg(lane).arg(i);
            if (!setup.addItemButton("FOOD", {code, code, ""}, kMaxTextItemButtons))
                rc = 1;
            if (!setup.createLink(lineNamed(code)))
                rc = 1;
        }
        return rc;
    });
    EXPECT_EQ(codes, std::vector<int>({0, 0}));
    const std::vector<int> items = itemIds(f.dataDir, "FOOD");
    ASSERT_EQ(items.size(), size_t(2 * kEach));
    // A set drops repeats, so it is as large as the list only when no number was given twice.
    EXPECT_EQ(QSet<int>(items.begin(), items.end()).size(), 2 * kEach);
    const std::vector<int> links = linkIds(f.dataDir);
    ASSERT_EQ(links.size(), size_t(2 * kEach + 1));
    EXPECT_EQ(QSet<int>(links.begin(), links.end()).size(), 2 * kEach + 1);
    // What one lane set up, another lane's sale screen reads on its next look.
    EXPECT_EQ(TouchButtonTables(f.dataDir, 1).itemButtons("FOOD").size(), size_t(2 * kEach));
}


// Two lanes give the same lines and the same items a button at the same
// moment: the check that a line or an item has none is in the step that adds
// it, so each gets exactly one, and every number is still given once.
TEST(ButtonSetup, TwoLanesNeverGiveOneLineOrItemTwoButtons)
{
    SetupFolder f;
    constexpr int kEach = 20;
    // Carries each lane's count back to the parent, since a child's variables are lost when it
    // exits.
    int counts[2];
    ASSERT_EQ(pipe(counts), 0);
    const std::vector<int> codes = inTwoLanes(
        [&](int lane, int out) {
            int added = 0;
            ButtonSetup setup(f.dataDir, 1);
            for (int i = 0; i < kEach; ++i) {
                // The two lanes go through the same codes, the second from the far end.
                const int k = lane == 0 ? i : kEach - 1 - i;
                const QString code = QString("C%1").arg(k);
                // Odd codes go to FOOD and even ones to DRINKS, ten each. Every round makes one
                // try for an item and one for a line, so each lane makes 40 tries.
                added += setup.addItemButton(k % 2 ? "FOOD" : "DRINKS", {code, code, ""}, kMaxTextItemButtons)
                             .has_value();
                added += setup.createLink(lineNamed(code)).has_value();
            }
            // A write this small reaches the pipe in one piece, so the two lanes' counts cannot
            // mix.
            return write(out, &added, sizeof added) == ssize_t(sizeof added) ? 0 : 4;
        },
        counts[1]);
    close(counts[1]);   // a lane that died unwritten: a short read, not a wait
    EXPECT_EQ(codes, std::vector<int>({0, 0}));
    int added = 0;
    // The counts arrive in whatever order the lanes finished, which does not matter because only
    // their sum is used.
    for (int lane = 0; lane < 2; ++lane) {
        int each = 0;
        ASSERT_EQ(read(counts[0], &each, sizeof each), ssize_t(sizeof each));
        added += each;
    }
    close(counts[0]);
    // 80 tries for 20 items and 20 lines: 40 succeed, and the other 40 find the button already
    // made.
    EXPECT_EQ(added, 2 * kEach) << "of the two tries at each line and item, one added";
    QMap<QString, int> itemRows, lineRows;
    QSet<int> foodIds, drinkIds;
    for (const char* line : {"FOOD", "DRINKS"})
        for (const ItemButton& b : TouchButtonTables(f.dataDir, 1).itemButtons(line)) {
            // Counted over both lines together, so an item that got a button in each would show as
            // 2.
            ++itemRows[b.matCode];
            (QString(line) == "FOOD" ? foodIds : drinkIds).insert(b.btnId);
        }
    EXPECT_EQ(itemRows.size(), kEach);
    for (auto it = itemRows.cbegin(); it != itemRows.cend(); ++it)
        EXPECT_EQ(it.value(), 1) << it.key().toStdString();
    // Each line has its own numbering, so the sets are kept apart. Ten different numbers in each
    // make 20; a number given twice within a line would make the sum smaller.
    EXPECT_EQ(foodIds.size() + drinkIds.size(), kEach) << "a number once in each line";
    QSet<int> linkNumbers;
    for (const StockLineButton& b : TouchButtonTables(f.dataDir, 1).stockLineButtons()) {
        ++lineRows[b.stkLine];
        linkNumbers.insert(b.btnId);
    }
    EXPECT_EQ(lineRows.size(), kEach);
    for (auto it = lineRows.cbegin(); it != lineRows.cend(); ++it)
        EXPECT_EQ(it.value(), 1) << it.key().toStdString();
    EXPECT_EQ(linkNumbers.size(), kEach);
}

// Four lanes racing for a group's last places, each with buttons of its own:
// every try is either added or refused as full, and the company's stock-line
// buttons (or the line's item buttons) end at their limit, never past it.
TEST(ButtonSetup, LanesRacingForTheLastPlacesNeverPassTheLimit)
{
    // Four lanes make 16 tries for 6 places, so exactly 6 must be added and 10 refused.
    constexpr int kLanes = 4, kTries = 4, kPlaces = 6;
    // What differs between the two kinds of button: the limit, how to fill a row, how to try an
    // add, and how to count what is there. The race itself is the same code for both.
    struct Case {
        const char* what;
        int limit;
        std::function<void(SetupFolder&, int)> fillRow;   // the rows there before
        std::function<std::optional<int>(ButtonSetup&, const QString&, ButtonRefusal*)> add;
        std::function<size_t(const QString&)> rows;
    } const cases[] = {
        {"stock-line buttons of a company", kMaxStockLineButtons,
         [](SetupFolder& f, int i) {
             f.insert(kStockLineButtonTable,
                      {{"COYCODE", 1}, {"STKLINE", QString("L%1").arg(i)}, {"BTNID", i}, {"MENUID", "0"}});
         },
         [](ButtonSetup& s, const QString& code, ButtonRefusal* why) { return s.createLink(lineNamed(code), 0, why); },
         [](const QString& dir) { return linkIds(dir).size(); }},
        {"picture item buttons of a line", kMaxPictureItemButtons,
         [](SetupFolder& f, int i) { f.itemButton(1, "FOOD", i, qPrintable(QString("I%1").arg(i))); },
         [](ButtonSetup& s, const QString& code, ButtonRefusal* why) {
             return s.addItemButton("FOOD", {code, code, ""}, kMaxPictureItemButtons, why);
         },
         [](const QString& dir) { return itemIds(dir, "FOOD").size(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetupFolder f;
        // Leaves just the six places free; for stock-line buttons that is 30 rows, numbered 0 to
        // 29.
        for (int i = 0; i < c.limit - kPlaces; ++i)
            c.fillRow(f, i);
        int outcomes[2];
        ASSERT_EQ(pipe(outcomes), 0);
        const std::vector<int> codes = inLanes(
            kLanes,
            [&](int lane, int out) {
                int tally[2] = {0, 0};   // added, refused as full
                int rc = 0;
                ButtonSetup setup(f.dataDir, 1);
                for (int i = 0; i < kTries; ++i) {
                    // Starts as the reason that would be wrong here, so a refusal that leaves it
                    // unset ends in the error branch and is not counted as full.
                    ButtonRefusal why = ButtonRefusal::HasButton;
                    if (c.add(setup, QString("N%1T%2").arg(lane).arg(i), &why))
                        ++tally[0];
                    else if (why == ButtonRefusal::Full)
                        ++tally[1];
                    else
                        rc = 1;   // refused for a button it does not have
                }
                // Both numbers go in one small write, so a tally is never split by another lane's.
                return write(out, tally, sizeof tally) == ssize_t(sizeof tally) ? rc : 4;
            },
            outcomes[1]);
        // Every lane has ended: with the write end closed here too, a lane
        // that died before writing its tally shows as a short read, not a
        // read that waits for ever.
        close(outcomes[1]);
        EXPECT_EQ(codes, std::vector<int>(kLanes, 0));
        int added = 0, full = 0;
        for (int lane = 0; lane < kLanes; ++lane) {
            int tally[2] = {0, 0};
            ASSERT_EQ(read(outcomes[0], tally, sizeof tally), ssize_t(sizeof tally)) << "lane tallies read: " << lane;
            added += tally[0];
            full += tally[1];
        }
        close(outcomes[0]);
        EXPECT_EQ(added, kPlaces);
        EXPECT_EQ(full, kLanes * kTries - kPlaces);
        // The lanes' own counts could agree and the table still be wrong, so the rows are counted
        // as well.
        EXPECT_EQ(c.rows(f.dataDir), size_t(c.limit));
    }
}

// A full company or line is refused as full; a line or item with a button as
// having one, and that comes first.
TEST(ButtonSetup, ARefusalSaysWhetherTheButtonExistsOrTheLimitIsReached)
{
    // FOOD starts with two item buttons and one stock-line button, enough to bring about each
    // refusal without a race.
    SetupFolder f;
    f.itemButton(1, "FOOD", 0, "PIE");
    f.itemButton(1, "FOOD", 1, "CAKE");
    f.insert(kStockLineButtonTable, {{"COYCODE", 1}, {"STKLINE", "FOOD"}, {"BTNID", 0}});
    ButtonSetup setup(f.dataDir, 1);
    // A limit of 2 is already met by PIE and CAKE, so BUN is refused as full. PIE under a limit of
    // 9 can only be refused for having a button.
    struct Case {
        const char* what;
        std::function<std::optional<int>(ButtonRefusal*)> add;
        ButtonRefusal why;
    } const cases[] = {
        {"the line at its limit", [&](ButtonRefusal* w) { return setup.addItemButton("FOOD", {"BUN", "Bun", ""}, 2, w); },
         ButtonRefusal::Full},
        {"an item with a button", [&](ButtonRefusal* w) { return setup.addItemButton("FOOD", {"PIE", "Pie", ""}, 9, w); },
         ButtonRefusal::HasButton},
        {"a line with a button", [&](ButtonRefusal* w) { return setup.createLink(lineNamed("FOOD"), 0, w); },
         ButtonRefusal::HasButton},
    };
    for (const Case& c : cases) {
        // Starts as the opposite of the expected reason, so the check passes only if the call
        // really sets it.
        ButtonRefusal why = c.why == ButtonRefusal::Full ? ButtonRefusal::HasButton : ButtonRefusal::Full;
        EXPECT_EQ(c.add(&why), std::nullopt) << c.what;
        EXPECT_EQ(why, c.why) << c.what;
    }
    EXPECT_EQ(buttonLimitMessage(kMaxStockLineButtons), "The maximum number of buttons (36) has been reached.");
}

// The items of a line: the company's rows on that line alone (not a line
// its name starts, another company's, another letter case or a deleted
// row), a line named beyond ASCII among them, in each order asked for with
// ties kept in the table's order.
TEST(ButtonSetup, LineItemsAreTheCompanysRowsOfTheLineInTheOrderAsked)
{
    SetupFolder f;
    // Gives back the record number of the new row, which is needed later to delete X4. The fdesc
    // value is the code in small letters, so A100 carries "a100".
    const auto item = [&](int coy, const QString& line, const char* code, const char* desc, const char* group,
                          int active = 1) {
        return f.insert("Materials.DBF", {{"COYCODE", coy}, {"STKLINE", line}, {"MATCODE", code}, {"MATDESC", desc},
                                          {"STKGROUP", group}, {"fdesc", QString(code).toLower()},
                                          {"MATACTIVE", active}});
    };
    item(1, "BAR", "B200", "Stout", "ALE");
    item(1, "BART", "X1", "Prefix", "ALE");
    item(2, "BAR", "X2", "Other company", "ALE");
    item(1, "bar", "X3", "Letter case", "ALE");
    item(1, "BAR", "A100", "Lager", "BEER", 0);
    // A blank before the name does not make it another line: this row belongs to BAR.
    item(1, " BAR", "C300", "Stout", "ALE");
    const uint32_t gone = item(1, "BAR", "X4", "Deleted", "ALE");
    item(1, QString::fromUtf8("CAF\u00c9"), "K1", "Flat white", "HOT");
    item(1, "CAFE", "X5", "Unaccented", "HOT");
    {
        // The inner block ends the table object's life before ButtonSetup reads the same table.
        data::Table t;
        t.open(f.dataDir, "Materials.DBF");
        t.goTo(gone);
        t.deleteRecord();
    }
    ButtonSetup setup(f.dataDir, 1);
    // Reduces the result to its codes, so each expectation below shows the chosen rows and their
    // order at once.
    const auto codes = [&](const QString& line, LineItemOrder order) {
        QStringList out;
        for (const LineItem& i : setup.lineItems(line, order))
            out << i.matCode;
        return out;
    };
    EXPECT_EQ(codes("BAR", LineItemOrder::ByCode), QStringList({"A100", "B200", "C300"}));
    // Blanks around the line asked for are ignored too. Entry order puts B200 before A100, unlike
    // code order.
    EXPECT_EQ(codes(" BAR ", LineItemOrder::ByEntry), QStringList({"B200", "A100", "C300"}));
    // Lager comes before Stout; B200 and C300 are both Stout and stay in the order they were
    // entered.
    EXPECT_EQ(codes("BAR", LineItemOrder::ByDescription), QStringList({"A100", "B200", "C300"}));
    // ALE comes before BEER, so A100 moves to the end, and the two ALE rows keep their entry
    // order.
    EXPECT_EQ(codes("BAR", LineItemOrder::ByGroup), QStringList({"B200", "C300", "A100"}));
    // The accent counts: the row under CAFE is not taken for this line.
    EXPECT_EQ(codes(QString::fromUtf8("CAF\u00c9"), LineItemOrder::ByCode), QStringList({"K1"}));
    EXPECT_EQ(codes("BA", LineItemOrder::ByCode), QStringList());
    const std::vector<LineItem> bar = setup.lineItems("BAR", LineItemOrder::ByCode);
    ASSERT_EQ(bar.size(), 3u);
    EXPECT_EQ(bar[0].matDesc, "Lager");
    EXPECT_EQ(bar[0].stkGroup, "BEER");
    EXPECT_EQ(bar[0].fdesc, "a100");
    // Inactive items are returned with the rest and carry their flag, so it is left to the caller
    // to treat them differently. A100 was entered with MATACTIVE 0.
    EXPECT_FALSE(bar[0].active);
    EXPECT_TRUE(bar[1].active);
}

} // namespace button_setup_test
