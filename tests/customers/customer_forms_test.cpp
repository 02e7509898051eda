/*
 * Drives the real customer forms with clicks and keys over the fixture's tables, then checks the
 * widgets, the recorded messages and the rows written. Forms find their data through the program's
 * paths, so a Lane must exist before a form is made and must outlast it. ScriptedDialogs answers
 * questions, and for a modal form it runs a function that works the form's controls. The first
 * test needs no form and checks the column arithmetic alone.
 */
#include "customers/CustomerMaintenance.h"
#include "customers/CustomerScreens.h"
#include "customers/GridFitting.h"
#include "customers/forms/ClientListForm.h"
#include "customers/forms/ClientRecordForms.h"
#include "customers/forms/CustomerForm.h"
#include "customers/forms/CustomerImageForm.h"
#include "customers/forms/CustomerScreenOpeners.h"
#include "customer_fixture.h"
#include "platform/Paths.h"
#include "support/ScriptedDialogs.h"

#include <QAbstractItemModel>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>

#include <gtest/gtest.h>

using namespace brindle;
using namespace brindle::customers;
using brindle::testing::CustomerFolder;
using brindle::testing::ScriptedDialogs;
using platform::Answer;

namespace {

// The fixture's folders as the program's.
struct Lane {
    // Declared before paths because members are built in this order and paths takes its folders
    // from it.
    CustomerFolder folder;
    platform::Paths paths;
    explicit Lane(QStringList leaveOut = {})
        : folder(leaveOut), paths(folder.data.programDir(), folder.path())
    {
        // The program keeps a pointer to this member, so a Lane must stay where it was built. The
        // destructor clears the pointer so that no later test follows it to a dead object.
        platform::setPaths(&paths);
    }
    ~Lane() { platform::setPaths(nullptr); }
};

template <typename W>
W* child(QWidget& form, const char* name)
{
    // A missing child is recorded as a failure but still returned as null, since a fatal gtest
    // assertion cannot be used in a function that returns a value.
    W* w = form.findChild<W*>(QLatin1String(name));
    EXPECT_NE(w, nullptr) << name;
    return w;
}

// Sends the key to the form itself, whichever control has the focus. sendEvent returns after the
// event is handled, so results can be checked at once.
void press(QWidget& form, int key)
{
    QKeyEvent e(QEvent::KeyPress, key, Qt::NoModifier);
    QApplication::sendEvent(&form, &e);
}

} // namespace

TEST(CustomerForms, GridColumnsShareTheSpareWidthDownToTheirMinimum)
{
    // Only columns with a minimum above 0 share the difference. At 1366 there are 300 to spare,
    // 100 for each of the three. At 766 there are 300 too few: each should lose 100, but the
    // second is at its minimum of 250 already and stays, and its part is not passed on to the
    // others.
    struct Case {
        int client;
        std::vector<int> expected;
    } cases[] = {
        // 100 + 250 + 250 + 350 + 100 + 5 lines + 11 indicator = 1066.
        {1066, {100, 250, 250, 350, 100}},
        {1366, {100, 350, 350, 450, 100}},
        {766, {100, 250, 150, 250, 100}},   // shrinks, but not below the minimums
    };
    for (const Case& c : cases)
        EXPECT_EQ(fitColumns({100, 250, 250, 350, 100}, {0, 250, 150, 150, 0}, c.client, true, true), c.expected)
            << c.client;
}

TEST(CustomerForms, PickerHandsBackTheChosenCode)
{
    Lane lane;
    lane.folder.customer("B2", 1, "Ann", "Baker");
    lane.folder.customer("A1", 1, "Zed", "Adams");
    EXPECT_FALSE(pickCustomer(1, nullptr).has_value());   // no opener: nothing picked
    // The opener is shared by the whole program, so it is removed again at the end of the test.
    installCustomerScreens();
    ScriptedDialogs dialogs;
    dialogs.onModal(
        [](QDialog& d) {
            auto& list = static_cast<TClientListForm&>(d);
            EXPECT_EQ(list.windowTitle(), "Customer list for : Harbour Hardware");
            EXPECT_TRUE(list.MaintainButton->isEnabled());
            list.setCurrentRow(1);   // last name descending: Baker, then Adams
            QTest::mouseClick(list.SelectButton, Qt::LeftButton);
            // The script returns Rejected and the code still arrives, so the choice is made by the
            // click on the button.
            return int(QDialog::Rejected);
        },
        "brindle::customers::TClientListForm");
    const auto code = pickCustomer(1, nullptr);
    ASSERT_TRUE(code.has_value());
    EXPECT_EQ(*code, "A1");

    dialogs.onModal([](QDialog& d) {
        QTest::mouseClick(static_cast<TClientListForm&>(d).CancelButton, Qt::LeftButton);
        return int(QDialog::Rejected);
    });
    EXPECT_FALSE(pickCustomer(1, nullptr).has_value());
    removeCustomerScreens();
}

TEST(CustomerForms, ListSearchBoxesAndTitlesDriveTheGrid)
{
    Lane lane;
    lane.folder.customer("B2", 1, "Ann", "Baker", "12 Quay St");
    lane.folder.customer("A1", 1, "Zed", "Adams", "4 Hill Rd");
    TClientListForm list;
    list.show();
    auto* grid = child<QTableView>(list, "DBGrid1");
    ASSERT_EQ(grid->model()->rowCount(), 2);
    // The search ignores letter case: "ada" finds Adams and drops Baker.
    list.NameSrchEdit->setText("ada");
    ASSERT_EQ(grid->model()->rowCount(), 1);
    EXPECT_EQ(grid->model()->index(0, 0).data().toString(), "A1");
    // Both rows have to be back before the sort, or A1 would be first without it.
    list.NameSrchEdit->clear();
    list.TitleClick(0);
    EXPECT_EQ(grid->model()->index(0, 0).data().toString(), "A1");
    EXPECT_TRUE(grid->model()->headerData(0, Qt::Horizontal, Qt::FontRole).value<QFont>().bold());
}

TEST(CustomerForms, F6DeletesOnlyWhatTheButtonWould)
{
    // Regression: F6 deleted a customer whose delete button was hidden.
    Lane lane;
    lane.folder.customer("HIST", 1, "", "History");
    // One billed row is enough to count as history and hide the button. As it is billed, it would
    // not by itself get the delete refused.
    lane.folder.data.insert("Tsledger.DBF", {{"COYCODE", "1"}, {"CLIENTCOY", "HIST-1"}, {"BILLED", 1}});
    ScriptedDialogs dialogs;
    TCustomerForm screen;
    screen.show();
    ASSERT_NE(screen.model(), nullptr);
    EXPECT_TRUE(screen.JobsButton->isVisibleTo(&screen));
    EXPECT_TRUE(screen.DeleteButton->isHidden());
    press(screen, Qt::Key_F6);
    // No question and no refusal: the key does nothing at all while the button is hidden.
    EXPECT_TRUE(dialogs.texts().isEmpty());
    EXPECT_EQ(lane.folder.keyRows("Clients.DBF", "HIST-1"), 1);
}

TEST(CustomerForms, F6AsksBeforeDeletingAndNoKeepsTheCustomer)
{
    // Without the jobs module the delete button shows, and this customer has no rows that would
    // block the delete.
    Lane lane({"Timcode.DBF"});
    lane.folder.customer("PLAIN", 1, "Pat", "Plain");
    ScriptedDialogs dialogs;
    TCustomerForm screen;
    screen.show();
    EXPECT_FALSE(screen.JobsButton->isVisibleTo(&screen));
    EXPECT_FALSE(screen.DeleteButton->isHidden());
    dialogs.answer(Answer::No, "Confirm deletion of client Pat  Plain");
    press(screen, Qt::Key_F6);
    EXPECT_EQ(lane.folder.keyRows("Clients.DBF", "PLAIN-1"), 1);
    dialogs.answer(Answer::Yes);
    press(screen, Qt::Key_F6);
    EXPECT_EQ(lane.folder.keyRows("Clients.DBF", "PLAIN-1"), 0);
    EXPECT_EQ(dialogs.texts().last(), "Customer deleted.");
    // The grid empties by itself after the delete, without the screen being opened again.
    EXPECT_EQ(child<QTableView>(screen, "CustGrid")->model()->rowCount(), 0);
}

TEST(CustomerForms, JobsButtonSaysTheJobCardsAreNotBuiltUntilAnOpenerIsSet)
{
    Lane lane;
    // The last argument sets CANBILL to 0, which the opener below receives as closed.
    lane.folder.customer("JOB", 1, "", "Jobs", {}, {}, 0);
    ScriptedDialogs dialogs;
    TCustomerForm screen;
    screen.show();
    QTest::mouseClick(screen.JobsButton, Qt::LeftButton);
    EXPECT_EQ(dialogs.texts(), QStringList{"Jobs is not part of this version of Brindle Cash Register yet."});
    QString code;
    bool closed = false;
    setJobCardOpener([&](int, const QString& c, bool cl, QWidget*) {
        code = c;
        closed = cl;
    });
    QTest::mouseClick(screen.JobsButton, Qt::LeftButton);
    // The opener refers to local variables of this test, so it must be unset before they go.
    setJobCardOpener(nullptr);
    EXPECT_EQ(code, "JOB");
    EXPECT_TRUE(closed);
}

TEST(CustomerForms, AddFromTheScreenWithATypedCode)
{
    Lane lane;
    ScriptedDialogs dialogs;
    TCustomerForm screen;
    screen.show();
    dialogs.onModal(
        [](QDialog& d) {
            auto& form = static_cast<TViewClients&>(d);
            EXPECT_EQ(form.windowTitle(), "Adding new customer.");
            EXPECT_FALSE(form.SaveButton->isEnabled());
            EXPECT_EQ(form.CodeEdit->maxLength(), 11);
            // The box needs the focus first, or moving to the next field would not count as
            // leaving it.
            form.CodeEdit->setFocus();
            // The leading space and small letters are typed on purpose: the code is found unique
            // as typed, and is trimmed and put in capitals on leaving the box.
            QTest::keyClicks(form.CodeEdit, " brown");
            EXPECT_EQ(form.DupLabel->text(), "Unique code - okay");
            form.FNameEdit->setFocus();   // leaving the code box
            EXPECT_EQ(form.CodeEdit->text(), "BROWN");
            form.LNameEdit->setText("Brown");
            QTest::mouseClick(form.SaveButton, Qt::LeftButton);
            return int(QDialog::Rejected);
        },
        "brindle::customers::TViewClients");
    QTest::mouseClick(screen.AddButton, Qt::LeftButton);
    EXPECT_EQ(lane.folder.keyRows("Clients.DBF", "BROWN-1"), 1);
    // After the save the screen selects the new customer.
    ASSERT_NE(screen.model()->selected(), nullptr);
    EXPECT_EQ(screen.model()->selected()->cliCode, "BROWN");
}

// The customer's notes box takes what the notes column holds (250
// characters), typed or pasted: nothing beyond it is taken.
TEST(CustomerForms, TheNotesBoxTakesNoMoreThanItsColumnHolds)
{
    Lane lane;
    ScriptedDialogs dialogs;
    TCustomerForm screen;
    screen.show();
    dialogs.onModal(
        [](QDialog& d) {
            auto& form = static_cast<TViewClients&>(d);
            // Setting the text at once stands for a paste. A plain text edit has no length limit
            // of its own, so the form has to cut 300 characters to 250.
            form.NotesMemo->setPlainText(QString(300, QLatin1Char('c')));
            EXPECT_EQ(form.NotesMemo->toPlainText(), QString(250, QLatin1Char('c')));
            QTest::keyClicks(form.EmailEdit, QString(45, QLatin1Char('e')));
            EXPECT_EQ(form.EmailEdit->text().size(), 40);
            return int(QDialog::Rejected);
        },
        "brindle::customers::TViewClients");
    QTest::mouseClick(screen.AddButton, Qt::LeftButton);
}

// A screen reader announces the window as it maps: untitled, it was only
// "dialog".
TEST(CustomerForms, PhotoFormHasItsTitleBeforeItShows)
{
    // The form is never shown here, so the title must come from its constructor.
    TCustomerImageForm form;
    EXPECT_EQ(form.windowTitle(), "Customer photo");
}

TEST(CustomerForms, PhotoFormSaysAMissingPictureMustBeReloaded)
{
    Lane lane;
    lane.folder.customer("PIC", 1, "", "Pic");
    CustomerContext ctx(lane.folder.path(), 1);
    // The path is stored although no such file exists; the form finds that out later.
    ASSERT_TRUE(ctx.setPhoto("PIC-1", lane.folder.path() + "/images/gone.png").saved());
    ScriptedDialogs dialogs;
    TCustomerImageForm form;
    // Folder and customer key must be set before show(), because the picture is looked for as the
    // form opens.
    form.sDataPath = lane.folder.path() + "/images";
    form.sCliCodeCoy = "PIC-1";
    form.show();
    EXPECT_EQ(dialogs.texts(), QStringList{"Could not find the picture  " + lane.folder.path()
                                           + "/images/gone.png. You need to reload!"});
    EXPECT_EQ(dialogs.beeps(), 1);
    EXPECT_FALSE(form.bImageAlloc);   // the stored path stays until a new photo
    QTest::mouseClick(form.ClearButton, Qt::LeftButton);
    // Clearing counts as a change of photo: the flag goes up with an empty location.
    EXPECT_TRUE(form.bImageAlloc);
    EXPECT_TRUE(form.sImageLoc.isEmpty());
}
