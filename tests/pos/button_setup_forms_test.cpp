// The touch-button set-up screens over a small shop: linking stock lines,
// making, finding and clearing item buttons.
#include "counter_fixture.h"
#include "fakes/CounterFakes.h"
#include "platform/IniFile.h"
#include "platform/Paths.h"
#include "pos/ButtonSetup.h"
#include "pos/ColourCodec.h"
#include "support/FakeClock.h"
#include "pos/TouchButtonTables.h"
#include "pos/forms/ButtonSetupForms.h"
#include "support/ScriptedDialogs.h"

#include <QApplication>
#include <QCheckBox>
#include <QEnterEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QWheelEvent>
#include <QTableWidget>

#include <gtest/gtest.h>

namespace button_setup_forms_test {

using namespace brindle;
using namespace brindle::pos;
using namespace brindle::testing;

namespace {

// A small shop for the set-up screens: FOOD holds PIE, HAM and the inactive CHAMP, while DRINKS
// starts with no items so a test can fill it. It must outlive the forms made on it, because they
// work from its folders and its registered paths.
struct SetupShop : PosDataFolder {
    SetupShop() : paths(programDir, dataDir)
    {
        // The forms keep their placement in the lane's program folder.
        platform::setPaths(&paths);
        // The tests insert button rows straight into these tables, so both have to exist before a
        // test body starts. No row is added here: a button seen later comes from the test or from
        // the form.
        for (const char* name : {"HospBtn.dbf", "HospBtnLnk.dbf"})
            data::createCatalogueTable(dataDir, *data::schema::findTable(name), false);
        insert("StkLine.dbf", {{"COYCODE", 1}, {"CNTRLCODE", "FOOD"}, {"STKDESC", "Food"}, {"fdesc", "Kai"}});
        insert("StkLine.dbf", {{"COYCODE", 1}, {"CNTRLCODE", "DRINKS"}, {"STKDESC", "Drinks"}});
        insert("Materials.DBF", {{"COYCODE", 1}, {"MATCODE", "PIE"}, {"MATDESC", "Mince pie"}, {"STKLINE", "FOOD"},
                                 {"MATACTIVE", 1}});
        insert("Materials.DBF", {{"COYCODE", 1}, {"MATCODE", "HAM"}, {"MATDESC", "Ham roll"}, {"STKLINE", "FOOD"},
                                 {"MATACTIVE", 1}});
        // An inactive item is still listed on the item screen. CHAMP also sorts before HAM and PIE
        // although it is entered after them, which lets a test tell code order from entry order.
        insert("Materials.DBF", {{"COYCODE", 1}, {"MATCODE", "CHAMP"}, {"MATDESC", "Champagne"},
                                 {"STKLINE", "FOOD"}, {"MATACTIVE", 0}});
        // With IMAGEOPTN 0 the stock-line screen hides its picture check box, which the linking
        // test looks for.
        insert("WZGlobal.dbf", {{"COYCODE", 1}, {"IMAGEOPTN", 0}, {"DISCBTNS", 1}});
    }
    // Registered by address in the constructor, so this object has to stay where it is for as long
    // as the forms run.
    platform::Paths paths;
    // The destructor body runs before the members are destroyed, so the registered pointer is
    // cleared while the paths object still exists.
    ~SetupShop() { platform::setPaths(nullptr); }
    // Finds a widget by object name and type at any depth below the form. A miss is recorded with
    // the name but does not stop the test, and the caller gets null.
    template <typename W = QWidget>
    static W* child(QWidget& form, const char* name)
    {
        auto* w = form.findChild<W*>(QLatin1String(name));
        EXPECT_NE(w, nullptr) << name;
        return w;
    }
};

// Compares the whole text of column 0, letter case included, and gives -1 when no row matches.
// Every row up to the match needs an item in column 0.
int rowOf(QTableWidget* grid, const QString& code)
{
    for (int r = 0; r < grid->rowCount(); ++r)
        if (grid->item(r, 0)->text() == code)
            return r;
    return -1;
}

// Items IT00, IT01, ... of the DRINKS line, and buttons for all but one
// short of the text buttons' limit.
void drinksOneShortOfTheLimit(SetupShop& shop, int items)
{
    for (int i = 0; i < items; ++i) {
        // Two digits with a leading zero keep code order and number order the same, and item ITnn
        // gets button number nn, so IT03 is button 3.
        const QString code = QString("IT%1").arg(i, 2, 10, QChar('0'));
        shop.insert("Materials.DBF", {{"COYCODE", 1}, {"MATCODE", code}, {"MATDESC", "Item " + code},
                                      {"STKLINE", "DRINKS"}, {"MATACTIVE", 1}});
        // With the limit at 88, i runs from 0 to 86 for the buttons, which makes 87. Called with
        // 88 items, only IT87 is left without one; with 89, IT87 and IT88 are.
        if (i + 1 < kMaxTextItemButtons)
            shop.insert(kItemButtonTable, {{"COYCODE", 1}, {"STKLINE", "DRINKS"}, {"BTNID", i}, {"MATCODE", code}});
    }
}

} // namespace

// Links FOOD and DRINKS through the form's own widgets, removes the first link, then reads the
// table back to see what was really written.
TEST(ButtonSetupForms, LinkingAndRemovingAStockLine)
{
    SetupShop shop;
    FakeStockScreens stock;
    ScriptedDialogs dialogs;
    // The script plays the user: it gets the form that runModal is given below, and its return
    // value is the dialog's result. The checks inside it therefore see the form as opened.
    dialogs.onModal([&](QDialog& form) -> int {
        auto* lines = SetupShop::child<QTableWidget>(form, "DBGrid1");
        auto* create = SetupShop::child<QPushButton>(form, "SmthBtn20");
        // isHidden tells whether the box itself was hidden; isVisible would also be false just
        // because the form is not on screen.
        EXPECT_TRUE(SetupShop::child<QCheckBox>(form, "CheckBox1")->isHidden()) << "IMAGEOPTN 0";
        lines->setCurrentCell(rowOf(lines, "FOOD"), 0);
        EXPECT_TRUE(create->isEnabled());
        create->click();
        // The current row is still FOOD, so the click itself has to bring the button's state up to
        // date, without a move to another row.
        EXPECT_FALSE(create->isEnabled()) << "the line has its button";
        lines->setCurrentCell(rowOf(lines, "DRINKS"), 0);
        EXPECT_TRUE(create->isEnabled());
        create->click();
        auto* links = SetupShop::child<QTableWidget>(form, "DBGrid2");
        EXPECT_EQ(links->rowCount(), 2);
        EXPECT_EQ(form.findChildren<forms::SetupButton*>().size(), 2);

        // Links are listed in the order they were made, so row 0 is FOOD with button 0 and row 1
        // is DRINKS with button 1.
        links->setCurrentCell(0, 0);
        SetupShop::child<QPushButton>(form, "SmthBtn19")->click();
        EXPECT_EQ(links->rowCount(), 1);
        SetupShop::child<QPushButton>(form, "SpeedButton2")->click();
        return int(QDialog::Rejected);
    }, "brindle::pos::forms::THospPackageDefForm");
    forms::THospPackageDefForm form(shop.dataDir, stock);
    form.iCoyCode = 1;
    // Set before the form runs so that the hub record checked at the end can show the flag was
    // handed on, and that bfrmCash was not set along with it.
    form.bFrmCashReg = true;
    platform::dialogs().runModal(form);

    // Read through a new object from the folder, not from the form's grid, so the check covers
    // what reached the table.
    const auto rows = TouchButtonTables(shop.dataDir, 1).stockLineButtons();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].stkLine, "DRINKS");
    // Removing button 0 does not renumber the rest: DRINKS keeps number 1.
    EXPECT_EQ(rows[0].btnId, 1);
    ASSERT_EQ(stock.hubs.size(), 1u);
    EXPECT_FALSE(stock.hubs[0].bfrmCash);
    EXPECT_TRUE(stock.hubs[0].bFrmCashReg);
}

// Takes the item screen through a whole visit: opening with a stale button, searching, making two
// buttons and clearing them all.
TEST(ButtonSetupForms, ItemButtonsAreMadeFoundAndCleared)
{
    SetupShop shop;
    // No Materials row has the code GONE. The screen must not draw this button, and the row must
    // be out of the table by the end.
    shop.insert(kItemButtonTable, {{"COYCODE", 1}, {"STKLINE", "FOOD"}, {"BTNID", 0}, {"MATCODE", "GONE"}});
    FakeStockScreens stock;
    ScriptedDialogs dialogs;
    dialogs.onModal([&](QDialog& form) -> int {
        EXPECT_EQ(form.windowTitle(), "Setting up buttons for stock line: FOOD-Food");
        EXPECT_EQ(SetupShop::child<QLabel>(form, "Label6")->text(),
                  "Item has been discontinued and will not display on POS");
        EXPECT_TRUE(form.findChildren<forms::SetupButton*>().isEmpty()) << "the button of an item gone from the line";
        auto* items = SetupShop::child<QTableWidget>(form, "DBGrid1");
        // The lines below read cells of these rows, so a wrong count ends the script here. ASSERT
        // macros cannot be used for that, as they return void and this lambda returns int.
        if (items->rowCount() != 3) {
            ADD_FAILURE() << "item rows " << items->rowCount();
            return int(QDialog::Rejected);
        }
        EXPECT_EQ(items->item(0, 0)->text(), "CHAMP") << "by stock code";

        auto* search = SetupShop::child<QLineEdit>(form, "edSearch");
        // "ham" is found inside "Champagne" as well as in "Ham roll". The rows are searched in
        // code order, CHAMP before HAM, so Champagne is the answer.
        search->setText("ham");
        EXPECT_EQ(SetupShop::child<QLabel>(form, "SearchResult")->text(), "Champagne") << "any part, any case";
        // Only "Ham roll" contains this text, so the current row has to move on from CHAMP to HAM.
        search->setText("roll");
        EXPECT_EQ(items->currentRow(), rowOf(items, "HAM"));
        search->setText("soup");
        EXPECT_EQ(SetupShop::child<QLabel>(form, "SearchResult")->text(), "No items like that description.");

        auto* accept = SetupShop::child<QPushButton>(form, "BitBtn1");
        items->setCurrentCell(rowOf(items, "HAM"), 0);
        EXPECT_TRUE(accept->isEnabled());
        accept->click();
        // An item can have one button, so "Accept" goes off as soon as HAM has its own, while PIE
        // can still be given one.
        EXPECT_FALSE(accept->isEnabled()) << "the item has its button";
        items->setCurrentCell(rowOf(items, "PIE"), 0);
        accept->click();
        EXPECT_EQ(form.findChildren<forms::SetupButton*>().size(), 2);

        SetupShop::child<QPushButton>(form, "AdvSmoothButton2")->click();
        // The script runs no event loop between the click and this check, so the cleared buttons
        // must have left the form at once; one still parented and waiting for deleteLater would be
        // counted.
        EXPECT_TRUE(form.findChildren<forms::SetupButton*>().isEmpty());
        return int(QDialog::Rejected);
    }, "brindle::pos::forms::THospDefineItemBtns");
    forms::THospDefineItemBtns form(shop.dataDir, stock);
    form.iCoyCode = 1;
    // The title and the item list seen by the script come from this line, so it has to be set
    // before the form runs.
    form.sStkLine = "FOOD";
    platform::dialogs().runModal(form);
    EXPECT_TRUE(TouchButtonTables(shop.dataDir, 1).itemButtons("FOOD").empty());
}


// Sends the enter event straight to the widget without moving the real cursor. sendEvent returns
// after the widget has handled it, so the effects can be checked on the next line.
void pointerOnto(QWidget* w)
{
    QEnterEvent enter(QPointF(2, 2), QPointF(2, 2), w->mapToGlobal(QPointF(2, 2)));
    QApplication::sendEvent(w, &enter);
}

// A leave event carries no position, so a plain QEvent is enough. It is handled before the
// function returns, as in pointerOnto.
void pointerOff(QWidget* w)
{
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(w, &leave);
}

// Looks a button up by its number, since the order of the form's children says nothing certain
// about numbers. Callers must check for null: the failure recorded here does not end their script.
forms::SetupButton* setupButton(QWidget& form, int btnId)
{
    for (auto* b : form.findChildren<forms::SetupButton*>())
        if (b->btnId() == btnId)
            return b;
    ADD_FAILURE() << "no button " << btnId;
    return nullptr;
}

// Lime marks the selected button. Money green is the face of a button with no colour stored and
// also the colour of number 1; sky blue is the colour of numbers 0 and 2 in the item-button test.
const QColor kLime(0, 255, 0), kBlack(0, 0, 0), kGreen(0, 128, 0), kMoneyGreen(192, 220, 192),
    kSkyBlue(166, 202, 240);

// Pointing at a stock-line button selects it in lime with a black bevel and
// shows its row; "Create link" is off over a taken button.  Leaving it
// brings back its own colour (money green when it has none).
TEST(ButtonSetupForms, PointingAtAStockLineButtonSelectsItAndLeavingRestoresItsColour)
{
    SetupShop shop;
    shop.insert(kStockLineButtonTable, {{"COYCODE", 1}, {"STKLINE", "FOOD"}, {"BTNID", 4}, {"MENUID", "0"},
                                        {"btncolor", ColourCodec::write(QColor(255, 0, 0))}, {"HASPICS", 1}});
    // CAKES has no StkLine row, no colour and no picture flag. Its button is drawn and listed all
    // the same, which makes it the plain case beside button 4.
    shop.insert(kStockLineButtonTable, {{"COYCODE", 1}, {"STKLINE", "CAKES"}, {"BTNID", 5}, {"MENUID", "0"}});
    FakeStockScreens stock;
    ScriptedDialogs dialogs;
    dialogs.onModal([&](QDialog& d) -> int {
        // The cast holds because the only form run against this script is the THospPackageDefForm
        // made below.
        auto& form = static_cast<forms::THospPackageDefForm&>(d);
        auto* create = SetupShop::child<QPushButton>(form, "SmthBtn20");
        auto* lines = SetupShop::child<QTableWidget>(form, "DBGrid1");
        // DRINKS has no button, so "Create link" starts enabled. When it goes off in the loop, the
        // cause is the taken button under the pointer and not the line.
        lines->setCurrentCell(rowOf(lines, "DRINKS"), 0);
        EXPECT_TRUE(create->isEnabled());
        struct Case {
            int btnId;
            QColor own;     // the colour that comes back
            bool pictures;  // the row's flag, shown in the box
            int linkRow;
        };
        // Button 4 has red and pictures stored and is link row 0; button 5 has neither and is row
        // 1. The second pass also shows that nothing of the first button's state is left over.
        for (const Case& c : {Case{4, QColor(255, 0, 0), true, 0}, Case{5, kMoneyGreen, false, 1}}) {
            SCOPED_TRACE(c.btnId);
            forms::SetupButton* b = setupButton(form, c.btnId);
            if (!b)
                return int(QDialog::Rejected);
            EXPECT_EQ(b->face(), c.own);
            pointerOnto(b);
            EXPECT_EQ(form.iBtnIndex, c.btnId);
            EXPECT_EQ(b->face(), kLime);
            EXPECT_EQ(b->bevel(), kBlack);
            EXPECT_FALSE(create->isEnabled()) << "a taken button";
            EXPECT_EQ(form.DBGrid2->currentRow(), c.linkRow);
            // The box follows the row's flag even while it is hidden, as it is in this shop.
            EXPECT_EQ(form.CheckBox1->isChecked(), c.pictures);
            pointerOff(b);
            EXPECT_EQ(b->face(), c.own);
            EXPECT_EQ(b->bevel(), kGreen);
        }
        form.DBGrid2->setCurrentCell(1, 0);
        EXPECT_EQ(form.iBtnIndex, 5) << "moving through the links selects the row's button";
        // The loop ended on button 5, so this move to the first link really changes the selection,
        // from 5 to 4.
        form.DBGrid2->setCurrentCell(0, 0);
        EXPECT_EQ(form.iBtnIndex, 4);
        // Assigning the number directly tells the form nothing, so CheckSmthButton is called to
        // bring the widgets into step. For a free number it returns true, enables "Create link"
        // and leaves the picture box unchecked.
        form.iBtnIndex = 9;   // a button no link has
        EXPECT_TRUE(form.CheckSmthButton());
        EXPECT_TRUE(create->isEnabled());
        EXPECT_FALSE(form.CheckBox1->isChecked());
        return int(QDialog::Rejected);
    }, "brindle::pos::forms::THospPackageDefForm");
    forms::THospPackageDefForm form(shop.dataDir, stock);
    form.iCoyCode = 1;
    platform::dialogs().runModal(form);
}

// A click selects an item button in lime and gives every other one the
// colour of its number, its own colour too; the pointer leaving the
// clicked text button brings back the colour it had.  A picture button
// left goes back to the colours of the numbers.
TEST(ButtonSetupForms, ClickingAnItemButtonColoursTheButtonsByNumber)
{
    SetupShop shop;
    const QString red = ColourCodec::write(QColor(255, 0, 0));
    // The position in this list is the button number: 0 is PIE, 1 is HAM, 2 is CHAMP. Only number
    // 2 gets a colour of its own.
    const char* codes[] = {"PIE", "HAM", "CHAMP"};
    for (int i = 0; i < 3; ++i)
        shop.insert(kItemButtonTable, {{"COYCODE", 1}, {"STKLINE", "FOOD"}, {"BTNID", i}, {"MATCODE", codes[i]},
                                       {"SHORTDESC", codes[i]}, {"button", i == 2 ? red : QString()}});
    // Both passes can share the same rows because the script only clicks and points, and neither
    // adds nor clears a button.
    for (const bool pictures : {false, true}) {
        SCOPED_TRACE(pictures ? "picture buttons" : "text buttons");
        FakeStockScreens stock;
        ScriptedDialogs dialogs;
        dialogs.onModal([&](QDialog& d) -> int {
            auto& form = static_cast<forms::THospDefineItemBtns&>(d);
            // These pointers are used after every click below. That works only as long as a click
            // recolours the buttons in place; if it drew them afresh, the pointers would dangle.
            forms::SetupButton* b[3] = {setupButton(form, 0), setupButton(form, 1), setupButton(form, 2)};
            if (!b[0] || !b[1] || !b[2])
                return int(QDialog::Rejected);
            // A text button opens in its stored red, while a picture button ignores it and shows
            // the colour of its number.
            EXPECT_EQ(b[2]->face(), pictures ? kSkyBlue : QColor(255, 0, 0)) << "as drawn";
            b[2]->click();
            EXPECT_EQ(form.iBtnIdx, 2);
            EXPECT_EQ(form.EdMatCode->text(), "CHAMP");
            EXPECT_FALSE(form.BitBtn1->isEnabled());
            EXPECT_EQ(b[2]->face(), kLime);
            // Selection moves from 2 to 1. Button 2 now counts among the others and turns sky
            // blue, so its stored red does not come back here.
            b[1]->click();
            EXPECT_EQ(b[0]->face(), kSkyBlue);
            EXPECT_EQ(b[0]->bevel(), kSkyBlue);
            EXPECT_EQ(b[1]->face(), kLime);
            EXPECT_EQ(b[2]->face(), kSkyBlue) << "the colour of its number, not its own";
            pointerOff(b[1]);
            if (pictures) {
                EXPECT_EQ(b[1]->face(), kLime) << "still the selected one";
                EXPECT_EQ(b[0]->face(), kSkyBlue);
            } else {
                // The earlier click on button 2 had painted number 1 money green; that is the
                // colour remembered when button 1 was clicked, and leaving restores it.
                EXPECT_EQ(b[1]->face(), kMoneyGreen) << "the colour it had before the click";
                EXPECT_EQ(b[1]->bevel(), kGreen);
                pointerOff(b[1]);
                EXPECT_EQ(b[1]->face(), kMoneyGreen) << "forgotten: money green";
            }
            return int(QDialog::Rejected);
        }, "brindle::pos::forms::THospDefineItemBtns");
        forms::THospDefineItemBtns form(shop.dataDir, stock);
        form.iCoyCode = 1;
        form.sStkLine = "FOOD";
        // Decides how the buttons are drawn, so it must be set before the form runs.
        form.bUsePics = pictures;
        platform::dialogs().runModal(form);
    }
}

// The limit message blinks every two seconds while the limit is reached,
// and stops when a button is cleared and when the screen closes.
TEST(ButtonSetupForms, TheLimitMessageBlinksWhileTheLimitIsReached)
{
    SetupShop shop;
    // Items IT00 to IT87 with 87 buttons: the next one made is the 88th and reaches the limit.
    drinksOneShortOfTheLimit(shop, kMaxTextItemButtons);
    // Declared before the form so that it is destroyed after it, and the form's timer never
    // outlives its clock.
    FakeClock clock;
    FakeStockScreens stock;
    ScriptedDialogs dialogs;
    dialogs.onModal([&](QDialog& d) -> int {
        auto& form = static_cast<forms::THospDefineItemBtns&>(d);
        EXPECT_TRUE(form.Label7->text().isEmpty()) << "87 buttons";
        EXPECT_FALSE(form.blinking());
        auto* items = SetupShop::child<QTableWidget>(form, "DBGrid1");
        items->setCurrentCell(rowOf(items, "IT87"), 0);
        EXPECT_TRUE(form.BitBtn1->isEnabled());
        form.BitBtn1->click();
        EXPECT_EQ(form.Label7->text(), "The maximum number of buttons (88) has been reached.");
        EXPECT_FALSE(form.BitBtn1->isEnabled());
        EXPECT_TRUE(form.blinking());
        const QString first = form.Label7->styleSheet();
        // Stopping one millisecond short and then stepping over it pins the change to exactly 2000
        // ms.
        clock.advance(1999);
        EXPECT_EQ(form.Label7->styleSheet(), first);
        clock.advance(1);
        const QString second = form.Label7->styleSheet();
        EXPECT_NE(second, first) << "colours swapped";
        clock.advance(2000);
        EXPECT_EQ(form.Label7->styleSheet(), first) << "and back";
        // A third change, at 6000 ms, leaves the colours swapped. Only then does the later
        // comparison with the first style show that stopping the blink also puts the colours back.
        clock.advance(2000);
        // Selects the button to clear by number alone. Number 3 belongs to IT03, which is why IT03
        // can be given a button again below.
        form.iBtnIdx = 3;
        form.BitBtn2->click();   // "Clear button"
        EXPECT_TRUE(form.Label7->text().isEmpty());
        EXPECT_FALSE(form.blinking());
        EXPECT_EQ(form.Label7->styleSheet(), first);
        items->setCurrentCell(rowOf(items, "IT03"), 0);
        form.BitBtn1->click();
        EXPECT_TRUE(form.blinking()) << "at the limit again";
        return int(QDialog::Rejected);
    }, "brindle::pos::forms::THospDefineItemBtns");
    forms::THospDefineItemBtns form(shop.dataDir, stock);
    form.iCoyCode = 1;
    form.sStkLine = "DRINKS";
    platform::dialogs().runModal(form);
    // The form still exists here, so it is the closing of the dialog that stopped the timer and
    // not the destructor.
    EXPECT_FALSE(form.blinking()) << "stopped on closing";
    EXPECT_EQ(clock.activeTimers(), 0);
}

// Another lane takes the line's last place after the screen drew 87 buttons:
// "Accept" adds nothing, and the screen, drawn again, shows the limit message
// and disables "Accept".
TEST(ButtonSetupForms, ALastPlaceTakenByAnotherLaneIsRefusedWithTheLimitMessage)
{
    SetupShop shop;
    // 89 items leave two without a button: IT87 for the other lane and IT88 for this screen.
    drinksOneShortOfTheLimit(shop, kMaxTextItemButtons + 1);
    FakeClock clock;
    FakeStockScreens stock;
    ScriptedDialogs dialogs;
    dialogs.onModal([&](QDialog& d) -> int {
        auto& form = static_cast<forms::THospDefineItemBtns&>(d);
        EXPECT_TRUE(form.Label7->text().isEmpty()) << "87 buttons";
        // A second ButtonSetup on the same folder stands for the other lane. It writes the 88th
        // button while the form is open, and the form is not told.
        ButtonSetup(shop.dataDir, 1).addItemButton("DRINKS", {"IT87", "Item IT87", ""}, kMaxTextItemButtons);
        auto* items = SetupShop::child<QTableWidget>(form, "DBGrid1");
        items->setCurrentCell(rowOf(items, "IT88"), 0);
        EXPECT_TRUE(form.BitBtn1->isEnabled()) << "as drawn before the other lane's button";
        // The table is checked again when the button is added: it holds 88 by now, so IT88 is
        // refused although the screen had counted 87.
        form.BitBtn1->click();
        EXPECT_EQ(form.Label7->text(), "The maximum number of buttons (88) has been reached.");
        EXPECT_FALSE(form.BitBtn1->isEnabled());
        EXPECT_TRUE(form.blinking());
        return int(QDialog::Rejected);
    }, "brindle::pos::forms::THospDefineItemBtns");
    forms::THospDefineItemBtns form(shop.dataDir, stock);
    form.iCoyCode = 1;
    form.sStkLine = "DRINKS";
    platform::dialogs().runModal(form);
    const auto rows = TouchButtonTables(shop.dataDir, 1).itemButtons("DRINKS");
    EXPECT_EQ(rows.size(), size_t(kMaxTextItemButtons));
    // The count alone would also fit a table where IT88 had taken the place of IT87, so each row
    // is checked.
    for (const ItemButton& b : rows)
        EXPECT_NE(b.matCode, "IT88");
}

// Both screens come back where they were left, under their own sections of
// the lane's YWQCash.ini.
TEST(ButtonSetupForms, BothScreensKeepTheirPlaceInTheLanesFile)
{
    // A section name and the way to make its screen, so that one loop can run the same checks on
    // two form types. The factories set the company and line that must be known before a form
    // runs.
    struct Case {
        const char* section;
        std::function<std::unique_ptr<QDialog>(const QString&, StockScreens&)> make;
    };
    const Case cases[] = {
        {"HospPackageDefForm",
         [](const QString& data, StockScreens& stock) {
             auto f = std::make_unique<forms::THospPackageDefForm>(data, stock);
             f->iCoyCode = 1;
             return std::unique_ptr<QDialog>(std::move(f));
         }},
        {"HospDefineItemBtns",
         [](const QString& data, StockScreens& stock) {
             auto f = std::make_unique<forms::THospDefineItemBtns>(data, stock);
             f->iCoyCode = 1;
             f->sStkLine = "FOOD";
             return std::unique_ptr<QDialog>(std::move(f));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.section);
        // A new shop for each screen, so the ini file never holds values left by the other one.
        SetupShop shop;
        const QString ini = shop.programDir + "/YWQCash.ini";
        // Four different numbers, written before the form is made, so that a key read for another
        // would show.
        platform::IniFile(ini).writeInteger(c.section, "Left", 40);
        platform::IniFile(ini).writeInteger(c.section, "Top", 50);
        platform::IniFile(ini).writeInteger(c.section, "Width", 900);
        platform::IniFile(ini).writeInteger(c.section, "Height", 700);
        FakeStockScreens stock;
        ScriptedDialogs dialogs;
        QSize seen;
        // Registered without a class name because the same script serves both forms.
        dialogs.onModal([&](QDialog& d) -> int {
            seen = d.size();
            // Position and size all differ from the values written above, so the later reads can
            // tell a saved place from the old one.
            d.move(60, 70);
            d.resize(800, 600);
            return int(QDialog::Rejected);
        });
        std::unique_ptr<QDialog> form = c.make(shop.dataDir, stock);
        platform::dialogs().runModal(*form);
        EXPECT_EQ(seen, QSize(900, 700));
        // The form has not been destroyed yet, so its place must be saved by the time the dialog
        // ends. The default of 0 makes a missing key fail.
        EXPECT_EQ(platform::IniFile(ini).readInteger(c.section, "Left", 0), 60);
        EXPECT_EQ(platform::IniFile(ini).readInteger(c.section, "Top", 0), 70);
        EXPECT_EQ(platform::IniFile(ini).readInteger(c.section, "Width", 0), 800);
        EXPECT_EQ(platform::IniFile(ini).readInteger(c.section, "Height", 0), 600);
    }
}


// One wheel notch is 120 in angleDelta, and a negative y scrolls down. The event goes straight to
// the target, wherever the real cursor is.
void wheelDownOver(QWidget* target)
{
    const QPointF at(5, 5);
    QWheelEvent down(at, target->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                     Qt::NoScrollPhase, false);
    QApplication::sendEvent(target, &down);
}

// The wheel scrolls what is under the pointer, the button area or the item
// list, by the system's wheel lines.
TEST(ButtonSetupForms, TheWheelScrollsTheButtonAreaOrTheListUnderThePointer)
{
    SetupShop shop;
    for (int i = 0; i < 40; ++i) {
        const QString code = QString("W%1").arg(i, 2, 10, QChar('0'));
        shop.insert("Materials.DBF", {{"COYCODE", 1}, {"MATCODE", code}, {"MATDESC", "Item " + code},
                                      {"STKLINE", "DRINKS"}, {"MATACTIVE", 1}});
        // A button for each of the 40 items, so the button area and the list both overflow the
        // window.
        shop.insert(kItemButtonTable, {{"COYCODE", 1}, {"STKLINE", "DRINKS"}, {"BTNID", i}, {"MATCODE", code}});
    }
    FakeStockScreens stock;
    ScriptedDialogs dialogs;
    dialogs.onModal([&](QDialog& d) -> int {
        d.resize(900, 700);
        // Lets the resize and layout take effect first; until then the scroll bars' ranges may not
        // fit the new size.
        QApplication::processEvents();
        // The lines per notch are a system setting, so the expected distances are worked out from
        // it instead of being fixed numbers.
        const int lines = QApplication::wheelScrollLines();
        auto* area = d.findChild<QScrollArea*>();
        auto* items = SetupShop::child<QTableWidget>(d, "DBGrid1");
        if (!area || !items)
            return int(QDialog::Rejected);
        QScrollBar* areaBar = area->verticalScrollBar();
        QScrollBar* listBar = items->verticalScrollBar();
        // A scroll bar stops at its maximum. Without this room the value would be cut short and
        // the checks below would fail for a reason that has nothing to do with the wheel.
        EXPECT_GT(areaBar->maximum(), lines * areaBar->singleStep()) << "the area must have room to scroll";
        EXPECT_GT(listBar->maximum(), lines) << "the list must have room to scroll";
        areaBar->setValue(0);
        listBar->setValue(0);
        wheelDownOver(area->viewport());
        EXPECT_EQ(areaBar->value(), lines * areaBar->singleStep());
        EXPECT_EQ(listBar->value(), 0);
        // The second notch goes to the list. The area's bar must keep the value from the first
        // notch, which shows that one event moves one bar only.
        wheelDownOver(items->viewport());
        EXPECT_EQ(listBar->value(), lines * listBar->singleStep());
        EXPECT_EQ(areaBar->value(), lines * areaBar->singleStep());
        return int(QDialog::Rejected);
    }, "brindle::pos::forms::THospDefineItemBtns");
    forms::THospDefineItemBtns form(shop.dataDir, stock);
    form.iCoyCode = 1;
    form.sStkLine = "DRINKS";
    platform::dialogs().runModal(form);
}

} // namespace button_setup_forms_test
