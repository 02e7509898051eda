// The sale screen's touch buttons, mouse wheel, logon pad and second
// monitor, through the form.
#include "touch_fixture.h"
#include "platform/TouchKeyboard.h"
#include "pos/ButtonSetup.h"
#include "pos/ColourCodec.h"
#include "pos/CounterAccess.h"
#include "pos/TouchButtons.h"
#include "pos/forms/CounterDialogs.h"
#include "pos/forms/CustomerDisplay.h"
#include "pos/forms/SaleScreen.h"

#include <QApplication>
#include <QFile>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

using namespace brindle;
using namespace brindle::pos;
using namespace brindle::testing;

namespace sale_screen_touch_test {

// Drives the sale form and the customer's display with synthetic clicks, keys and wheel events,
// then reads the result back from widgets, grids and totals. A sale test scripts the logon first,
// builds the form over a temporary shop, opens a stock line with its button and takes an item from
// the buttons that appear. Item buttons exist only while a line is open, so they are looked up
// again after each opening. The display tests need a shop with the second monitor switched on
// before the display is made. Two tests use a second process, one to get two screens and one to
// act as another lane on the same data folder.
void wheelDown(QWidget* target)
{
    const QPointF at(5, 5);
    // The angle is in eighths of a degree, so -120 is one ordinary wheel notch of 15 degrees, and
    // the minus sign means down. The pixel delta stays empty so that the angle decides the
    // distance.
    QWheelEvent down(at, target->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                     Qt::NoScrollPhase, false);
    // The event is delivered before this call returns, so callers can read the scroll bar on the
    // next line.
    QApplication::sendEvent(target, &down);
}

// Finds the first button with exactly this caption among those of the line now open. On a miss it
// records a failure and returns null, because a fatal gtest assertion cannot be used in a function
// that returns a value.
QPushButton* itemButton(TJXPOSaleQSForm& form, const QString& caption)
{
    for (QPushButton* b : form.StkItemsBtnArray)
        if (b->text() == caption)
            return b;
    ADD_FAILURE() << "no button " << caption.toStdString();
    return nullptr;
}

TEST(SaleScreenTouch, AnItemButtonPressedLandsInTheGrid)
{
    TouchShop shop;
    // Scripted before the form is made, so the answer is waiting whenever the form asks for its
    // logon.
    shop.fakes.prompts.onLogon(typeCashier("101"));
    // The form is given a pointer to this object. Declared before the form, it is destroyed after
    // it.
    CounterSeams seams = shop.fakes.seams();
    TJXPOSaleQSForm form(*shop.paths, 1, false, &seams);
    form.show();
    ASSERT_EQ(form.StkLineBtnArray.size(), 3u);
    EXPECT_TRUE(form.StkLinePanel->isVisible());
    EXPECT_TRUE(form.StkLineBtnArray[0]->isVisible());
    EXPECT_EQ(form.StkLineBtnArray[0]->text(), "bakery");
    EXPECT_FALSE(form.StkLineBtnArray[1]->isVisible());   // EMPTY has no item buttons
    form.StkLineBtnArray[0]->click();
    EXPECT_TRUE(form.Panel1->isVisible());
    EXPECT_FALSE(form.BitBtn7->isVisible());   // the conflicting commands hidden
    EXPECT_FALSE(form.SmthBtn3->isVisible());
    EXPECT_EQ(form.edQty->text(), "1.00");
    ASSERT_EQ(form.StkItemsBtnArray.size(), 8u);
    // Sends a real press and release through the event system, where click() would call the button
    // directly.
    QTest::mouseClick(itemButton(form, "plain"), Qt::LeftButton);
    ASSERT_EQ(form.DBGrid1->rowCount(), 1);
    EXPECT_EQ(form.DBGrid1->item(0, 1)->text(), "Plain loaf");
    EXPECT_EQ(form.TotalEdit->text(), "2.50");
    EXPECT_FALSE(form.Panel1->isVisible());
    // The buttons go once an item is taken, so a pointer from itemButton must not be kept past the
    // sale.
    EXPECT_TRUE(form.StkItemsBtnArray.empty());
    EXPECT_TRUE(form.BitBtn7->isVisible());
    EXPECT_TRUE(form.BitBtn7->isEnabled());
}

TEST(SaleScreenTouch, FinishedClosesThePanelAndTheQuantityFieldIsTyped)
{
    TouchShop shop;
    shop.fakes.prompts.onLogon(typeCashier("101"));
    CounterSeams seams = shop.fakes.seams();
    TJXPOSaleQSForm form(*shop.paths, 1, false, &seams);
    form.show();
    form.StkLineBtnArray[0]->click();
    // Emptied first so that the field holds exactly 3 after the typing, whatever opening the line
    // had put there.
    form.edQty->clear();
    QTest::keyClicks(form.edQty, "3");
    itemButton(form, "ten")->click();
    ASSERT_EQ(form.DBGrid1->rowCount(), 1);
    // Column 2 is the line's amount: 3 units come to 15.00, which is 5.00 a unit.
    EXPECT_EQ(form.DBGrid1->item(0, 2)->text(), "15.00");
    // The line is opened a second time only to be closed with nothing chosen, and the row count
    // must stay at 1.
    form.StkLineBtnArray[0]->click();
    form.AdvSmoothButton1->click();   // "Finished"
    EXPECT_FALSE(form.Panel1->isVisible());
    EXPECT_EQ(form.DBGrid1->rowCount(), 1);
}

TEST(SaleScreenTouch, TheWheelScrollsTheAreaUnderThePointerByTheSystemsLines)
{
    TouchShop shop;
    shop.fakes.prompts.onLogon(typeCashier("101"));
    CounterSeams seams = shop.fakes.seams();
    TJXPOSaleQSForm form(*shop.paths, 1, false, &seams);
    form.show();
    // Enough lines for the grid to scroll.
    form.StkLineBtnArray[0]->click();
    // Taking an item closes the panel, so each round has to open the line again before the button
    // can be found.
    for (int i = 0; i < 40; ++i) {
        form.StkLineBtnArray[0]->click();
        itemButton(form, "misc")->click();
    }
    // Lets pending layout work finish, so that the scroll bar's range matches the rows just added.
    QApplication::processEvents();
    // Read from the running system, since the number of lines per notch is a user setting.
    const int lines = QApplication::wheelScrollLines();
    QScrollBar* grid = form.DBGrid1->verticalScrollBar();
    // With less room the bar would stop at its maximum and the exact comparison below would fail.
    // With 3 lines and a step of 1, for example, it must be able to go from 0 to 3.
    ASSERT_GT(grid->maximum(), lines) << "the grid must have room to scroll";
    grid->setValue(0);
    wheelDown(form.DBGrid1->viewport());
    EXPECT_EQ(grid->value(), lines * grid->singleStep());
    // The stock-line buttons' box, made too small for its buttons.
    form.StkLinePanel->setFixedHeight(40);
    QApplication::processEvents();
    QScrollBar* box = form.ScrollBox1->verticalScrollBar();
    ASSERT_GT(box->maximum(), 0);
    box->setValue(0);
    wheelDown(form.ScrollBox1->viewport());
    // This box may have less range than a full notch, so the expected place is capped at the
    // maximum.
    EXPECT_EQ(box->value(), std::min(box->maximum(), lines * box->singleStep()));
}

TEST(SaleScreenTouch, TheCashierLogonShowsTheNumberPad)
{
    CounterLane lane;
    CounterUsers users(lane.dataDir);
    CashierLogon rules(users, false);
    // The handler works the logon form while it is open as a modal dialog, so it has to be
    // registered before cashierLogon is called. It returns a value, hence EXPECT and not ASSERT
    // inside it.
    lane.dialogs.onModal([](QDialog& d) {
        auto& f = static_cast<TQSCashierLogonForm&>(d);
        platform::TouchKeyboard* pad = f.TouchKeyboard1;
        EXPECT_EQ(pad->button("a"), nullptr);
        EXPECT_EQ(pad->button("Shift"), nullptr);
        for (const char* key : {"0", "1", "9", "Back", "Enter"})
            EXPECT_NE(pad->button(key), nullptr) << key;
        // The id box takes the focus before the pad is pressed, so that the digits have a field to
        // go to.
        f.IdEdit->setFocus();
        for (const char* key : {"1", "0", "1"})
            pad->button(key)->click();
        EXPECT_EQ(f.Label3->text(), "Cal Cashier");
        f.Button1->click();
        // The logon is expected to succeed although this returns Rejected, so success has to come
        // from what was done to the form above.
        return QDialog::Rejected;
    });
    FormCounterPrompts prompts;
    QString message;
    EXPECT_TRUE(prompts.cashierLogon(rules, "Cash Register logon: Enter cashier id.", message));
}

// A lane whose company shows the docket on a second monitor, with its
// pictures named by the lane's copy of the settings.
struct MonitorShop : TouchShop {
    // The base class is constructed first, so the shop's tables are there to edit. The change is
    // on file before a test builds its form or display.
    MonitorShop()
    {
        data::Table t;
        t.open(dataDir, "JXCntrl.DBF");
        t.first();
        t.edit();
        t.field("PAYMENT").setValue(1);
        t.post();
    }
};

TEST(CustomerDisplay, OpensAtTheLogonAndFollowsTheDocket)
{
    MonitorShop shop;
    shop.fakes.prompts.onLogon(typeCashier("101"));
    CounterSeams seams = shop.fakes.seams();
    TJXPOSaleQSForm form(*shop.paths, 1, false, &seams);
    form.show();
    TWZCustomerDisplay* display = form.customerDisplay();
    ASSERT_NE(display, nullptr);
    EXPECT_TRUE(display->isVisible());
    // Cashier 101 appears as "Cal Cashier" on the logon form, while the customer is shown the
    // first name alone.
    EXPECT_EQ(display->Label1->text(), "You are being served by Cal");
    EXPECT_EQ(display->Edit1->text(), "0.00");
    form.StkLineBtnArray[0]->click();
    itemButton(form, "plain")->click();
    EXPECT_EQ(display->Edit1->text(), "2.50");
    ASSERT_EQ(display->DBGrid1->rowCount(), 1);
    // The columns here are quantity, description and amount, unlike the sale grid, where
    // description is column 1 and amount column 2.
    EXPECT_EQ(display->DBGrid1->item(0, 0)->text(), "1");
    EXPECT_EQ(display->DBGrid1->item(0, 1)->text(), "Plain loaf");
    EXPECT_EQ(display->DBGrid1->item(0, 2)->text(), "2.50");
    // Closing the sale screen closes the customer's too.
    form.done(QDialog::Accepted);
    // The form is asked again because the earlier pointer must not be used once the display has
    // closed.
    EXPECT_EQ(form.customerDisplay(), nullptr);
}

TEST(CustomerDisplay, GridTextsAndPictures)
{
    EXPECT_EQ(TWZCustomerDisplay::itemText(".Extra shot"), "Extra shot");
    EXPECT_EQ(TWZCustomerDisplay::itemText("Flat white"), "Flat white");
    EXPECT_EQ(TWZCustomerDisplay::quantityText(0), "");
    EXPECT_EQ(TWZCustomerDisplay::quantityText(2), "2");
    EXPECT_EQ(TWZCustomerDisplay::amountText(0), "");
    EXPECT_EQ(TWZCustomerDisplay::amountText(4.5), "4.50");

    MonitorShop shop;
    // The slide folder's JPEG pictures, in any letter case; the lane's own
    // fixed picture with the shared row's slides (mend: it was dropped when
    // the lane named no slide folder).
    QDir().mkpath(shop.programDir + "/Slides");
    QImage picture(4, 4, QImage::Format_RGB32);
    picture.fill(Qt::blue);
    // Saved with b first, so the order expected below, A then b, is not simply the order of
    // creation.
    for (const char* name : {"b.jpg", "A.JPG"})
        picture.save(shop.programDir + "/Slides/" + name, "JPG");
    picture.save(shop.programDir + "/Slides/c.png", "PNG");
    picture.save(shop.programDir + "/still.png", "PNG");
    {
        data::Table t;
        t.open(shop.dataDir, "WZGlobal.dbf");
        t.first();
        t.edit();
        // The C:\VRD part of a stored path stands for the lane's program folder, in either letter
        // case: the slides are found in programDir/Slides, and the lane's lower-case path below
        // finds still.png.
        t.field("marquee1").setValue("C:\\VRD\\Slides");
        t.post();
    }
    // The lane's own copy lives in the program folder, apart from the shared table in the data
    // folder. Its row sets marquee2 but not marquee1, so the slides must come from the shared row.
    data::createCatalogueTable(shop.programDir, *data::schema::findTable("WZGlobal.dbf"), false);
    {
        data::Table lane;
        lane.open(shop.programDir, "WZGlobal.dbf");
        lane.append();
        lane.field("COYCODE").setValue(1);
        lane.field("marquee2").setValue("c:\\vrd\\still.png");
        lane.post();
    }
    TWZCustomerDisplay display(*shop.paths, 1);
    display.show();
    ASSERT_EQ(display.slides.size(), 2);
    EXPECT_TRUE(display.slides[0].endsWith("A.JPG"));
    EXPECT_TRUE(display.slides[1].endsWith("b.jpg"));
    EXPECT_TRUE(display.AdvSmoothSlideShow1->isVisible());
    EXPECT_EQ(display.currentSlide(), 0);
    // Time moves only by this clock. Two steps take the two slides from 0 to 1 and back round to
    // 0.
    shop.clock.advance(TWZCustomerDisplay::kSlideMs);
    EXPECT_EQ(display.currentSlide(), 1);
    shop.clock.advance(TWZCustomerDisplay::kSlideMs);
    EXPECT_EQ(display.currentSlide(), 0);
    EXPECT_TRUE(display.fixedPicture.endsWith("still.png"));
    EXPECT_TRUE(display.Image1->isVisible());
}

TEST(CustomerDisplay, WithOneMonitorItOpensOverTheSaleScreenAtItsPlace)
{
    MonitorShop shop;
    QWidget saleScreen;
    saleScreen.show();
    TWZCustomerDisplay display(*shop.paths, 1);
    // Taken before the display is placed, to show that placing it over the sale screen keeps its
    // designed size.
    const QRect designed = display.geometry();
    ASSERT_EQ(QGuiApplication::screens().size(), 1);
    display.showBeside(&saleScreen);
    EXPECT_EQ(display.geometry().size(), designed.size());
    EXPECT_EQ(display.screen(), saleScreen.screen());
}

// Two virtual monitors: the test runs itself again on an offscreen platform
// configured with two screens, where the part below checks the placement.
TEST(CustomerDisplay, TakesTheFirstMonitorThatIsNotTheSaleScreens)
{
    // The variable is set only for the child started below, so the child checks the placement and
    // returns without starting another.
    if (qEnvironmentVariableIsSet("BRINDLE_TWO_SCREENS")) {
        const QList<QScreen*> screens = QGuiApplication::screens();
        ASSERT_EQ(screens.size(), 2);
        MonitorShop shop;
        for (int own : {0, 1}) {
            SCOPED_TRACE(own);
            QWidget saleScreen;
            // Drawn in by 10 on each side so that the window lies wholly on its own screen.
            saleScreen.setGeometry(screens[own]->geometry().adjusted(10, 10, -10, -10));
            saleScreen.show();
            ASSERT_EQ(saleScreen.screen(), screens[own]);
            TWZCustomerDisplay display(*shop.paths, 1);
            display.showBeside(&saleScreen);
            // With two screens, 1 - own is the other one: 0 gives 1 and 1 gives 0.
            EXPECT_EQ(display.geometry(), screens[1 - own]->availableGeometry());
            EXPECT_EQ(display.screen(), screens[1 - own]);
        }
        return;
    }
    QTemporaryDir dir;
    QFile config(dir.path() + "/two-screens.json");
    ASSERT_TRUE(config.open(QIODevice::WriteOnly));
    // The second screen starts at x 1024, where the first one ends, so the two do not overlap.
    config.write(R"({"windowFrameMargins": false, "screens": [
        {"name": "counter", "x": 0, "y": 0, "width": 1024, "height": 768},
        {"name": "customer", "x": 1024, "y": 0, "width": 800, "height": 600}]})");
    // Closed before the child starts, so the whole configuration is on disk when it is read.
    config.close();
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen:configfile=" + config.fileName());
    env.insert("BRINDLE_TWO_SCREENS", "1");
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(),
                {"--gtest_filter=CustomerDisplay.TakesTheFirstMonitorThatIsNotTheSaleScreens"});
    ASSERT_TRUE(child.waitForFinished(60000));
    const QString output = QString::fromLocal8Bit(child.readAll());
    EXPECT_EQ(child.exitCode(), 0) << output.toStdString();
    // The exit code is not enough, as gtest also ends with 0 when a filter matches no test. Keep
    // the filter in step with the test's name.
    EXPECT_TRUE(output.contains("[  PASSED  ] 1 test")) << output.toStdString();
}


// Runs work in a second lane process and waits for it; its exit code (0: done).
int inSecondLane(const std::function<bool()>& work)
{
    const pid_t pid = fork();
    if (pid == 0) {
        // A child that hangs is killed by the alarm after 30 seconds. It then has no exit code,
        // and the caller gets -1.
        alarm(30);
        int rc = 2;
        try {
            rc = work() ? 0 : 1;
        } catch (...) {
        }
        // Leaves without running destructors or exit handlers, so the child cannot tear down the
        // shop and form it shares as copies with the parent.
        _exit(rc);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Opens the first stock line, copies its captions and closes it with nothing sold, so it can be
// called repeatedly without changing the docket.
QStringList openBakeryCaptions(TJXPOSaleQSForm& form)
{
    form.StkLineBtnArray[0]->click();
    QStringList captions;
    for (QPushButton* b : form.StkItemsBtnArray)
        captions << b->text();
    form.AdvSmoothButton1->click();   // "Finished"
    return captions;
}

// Another lane's set-up changes the line's buttons while this lane's sale
// screen is open: the next opening of the line shows them as they are now.
TEST(SaleScreenTouch, ButtonsSetUpInAnotherLaneShowAtTheNextOpeningOfTheLine)
{
    TouchShop shop;
    shop.fakes.prompts.onLogon(typeCashier("101"));
    CounterSeams seams = shop.fakes.seams();
    TJXPOSaleQSForm form(*shop.paths, 1, false, &seams);
    form.show();
    ASSERT_EQ(openBakeryCaptions(form),
              QStringList({"plain", "special", "old", "low", "enough", "misc", "ten", "nogstten"}));

    const QString red = ColourCodec::write(QColor(255, 0, 0));
    ASSERT_EQ(inSecondLane([&] {
                  ButtonSetup setup(shop.dataDir, 1);
                  // Places count from 0: eight buttons fill 0 to 7, so the new one gets 8.
                  // Clearing place 2 removes "old" and closes the gap, which moves "Scanned item"
                  // to 7.
                  return setup.addItemButton("BAKERY", {"FULLCODE", "Scanned item", ""}, kMaxTextItemButtons) == 8
                         && setup.clearButton("BAKERY", 2) && setup.setItemColour("BAKERY", 0, red);
              }),
              0);
    form.StkLineBtnArray[0]->click();
    QStringList captions;
    for (QPushButton* b : form.StkItemsBtnArray)
        captions << b->text();
    EXPECT_EQ(captions, QStringList({"plain", "special", "low", "enough", "misc", "ten", "nogstten", "Scanned item"}));
    ASSERT_FALSE(form.touch().itemButtons.empty());
    EXPECT_EQ(form.touch().itemButtons.front().face, QColor(255, 0, 0)) << "the colour set in the other lane";
    itemButton(form, "Scanned item")->click();
    ASSERT_EQ(form.DBGrid1->rowCount(), 1);
    EXPECT_EQ(form.DBGrid1->item(0, 1)->text(), "Scanned item");
    EXPECT_EQ(form.TotalEdit->text(), "7.00");

    // The other lane takes the new button off and puts it back, over and
    // over, while this lane opens the line: every opening shows the line's
    // other buttons whole and in order, and the new one at most once.
    const QStringList others = {"plain", "special", "low", "enough", "misc", "ten", "nogstten"};
    // Forked here and not through inSecondLane, which waits for the child, because both lanes have
    // to run at once.
    const pid_t setupLane = fork();
    if (setupLane == 0) {
        alarm(30);
        int rc = 0;
        try {
            ButtonSetup setup(shop.dataDir, 1);
            // These are item codes, not captions. Only FULLCODE is outside the list, so each
            // clearing must report exactly 1, and each round ends with the button back.
            QStringList keep = {"PLAIN", "SPECIAL", "LOW", "ENOUGH", "MISC", "TEN", "NOGSTTEN"};
            for (int i = 0; i < 40; ++i) {
                if (setup.clearOldButtons("BAKERY", keep) != 1)
                    rc = 1;
                if (!setup.addItemButton("BAKERY", {"FULLCODE", "Scanned item", ""}, kMaxTextItemButtons))
                    rc = 1;
            }
        } catch (...) {
            rc = 2;
        }
        _exit(rc);
    }
    for (int i = 0; i < 40; ++i) {
        QStringList seen = openBakeryCaptions(form);
        const qsizetype gifts = seen.removeAll("Scanned item");
        // An opening may fall before or after the other lane's write, so none or one is right.
        // EXPECT keeps the loop going to the waitpid that collects the child.
        EXPECT_LE(gifts, 1);
        EXPECT_EQ(seen, others) << "opening " << i;
    }
    int status = 0;
    waitpid(setupLane, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(openBakeryCaptions(form), others + QStringList{"Scanned item"}) << "as the other lane left it";
    EXPECT_TRUE(shop.dialogs.messages().empty());
}

} // namespace sale_screen_touch_test
