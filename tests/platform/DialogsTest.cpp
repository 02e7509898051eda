#include "platform/Dialogs.h"

#include "support/QtPrinting.h"
#include "support/ScriptedDialogs.h"

#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

using namespace brindle::platform;
using brindle::testing::ScriptedDialogs;

namespace {

// A small form that asks a question and opens a sub-form modally, as the
// program's forms do.
class ParentForm : public QDialog {
    Q_OBJECT
public:
    ParentForm()
    {
        auto* layout = new QVBoxLayout(this);
        edit = new QLineEdit(this);
        ok = new QPushButton("OK", this);
        more = new QPushButton("More", this);
        layout->addWidget(edit);
        layout->addWidget(ok);
        layout->addWidget(more);
        connect(ok, &QPushButton::clicked, this, [this] {
            if (dialogs().ask("Save the changes?", MessageButtons::YesNo) == Answer::Yes)
                accept();
        });
        connect(more, &QPushButton::clicked, this, [this] {
            QDialog sub(this);
            sub.setObjectName("sub");
            subResult = dialogs().runModal(sub);
        });
    }
    QLineEdit* edit;
    QPushButton* ok;
    QPushButton* more;
    int shown = 0;
    int subResult = -1;

protected:
    void showEvent(QShowEvent* e) override
    {
        ++shown;
        QDialog::showEvent(e);
    }
};

} // namespace

TEST(ScriptedDialogs, RecordsMessagesAndAnswersQuestionsInOrder)
{
    ScriptedDialogs d;
    d.answer(Answer::Cancel, "Connect backup media. Click 'Ok' when ready.").answer(Answer::Yes);

    dialogs().warning("Invalid password!");
    EXPECT_EQ(dialogs().ask("Connect backup media. Click 'Ok' when ready."), Answer::Cancel);
    EXPECT_EQ(dialogs().messageBox("Delete this docket?", "Brindle", MessageKind::Warning, MessageButtons::YesNoCancel),
              Answer::Yes);
    dialogs().showMessage("Click Ok to create Administrator account.");
    dialogs().beep();
    dialogs().beep();

    ASSERT_EQ(d.messages().size(), 4u);
    EXPECT_EQ(d.messages()[0].message.kind, MessageKind::Warning);
    EXPECT_EQ(d.messages()[0].answer, Answer::Ok);
    EXPECT_EQ(d.messages()[1].message.kind, MessageKind::Confirmation);
    EXPECT_EQ(d.messages()[1].message.buttons, MessageButtons::OkCancel);
    EXPECT_EQ(d.messages()[2].message.caption, "Brindle");
    EXPECT_EQ(d.messages()[2].message.buttons, MessageButtons::YesNoCancel);
    EXPECT_EQ(d.messages()[3].message.kind, MessageKind::Plain);
    EXPECT_EQ(d.texts().last(), "Click Ok to create Administrator account.");
    EXPECT_EQ(d.beeps(), 2);
}

TEST(ScriptedDialogs, FailsOnUnscriptedOrMisscriptedDialogs)
{
    EXPECT_NONFATAL_FAILURE(
        {
            ScriptedDialogs d;
            EXPECT_EQ(dialogs().ask("Delete?", MessageButtons::YesNo), Answer::No);
        },
        "unexpected question: \"Delete?\"");
    EXPECT_NONFATAL_FAILURE(
        {
            ScriptedDialogs d;
            QDialog form;
            EXPECT_EQ(dialogs().runModal(form), QDialog::Rejected);
        },
        "unexpected modal form: QDialog");
    EXPECT_NONFATAL_FAILURE({ ScriptedDialogs d; d.answer(Answer::Yes, "Quit?"); }, "never asked for: \"Quit?\"");
    EXPECT_NONFATAL_FAILURE(
        {
            ScriptedDialogs d;
            d.answer(Answer::Ok, "Quit?");
            dialogs().ask("Shut down?");
        },
        "question text");
    EXPECT_NONFATAL_FAILURE(
        {
            ScriptedDialogs d;
            d.answer(Answer::Yes);
            dialogs().ask("Shut down?", MessageButtons::OkCancel);
        },
        "not a button");
}

TEST(ScriptedDialogs, DrivesModalFormsAndTheirSubFormsWithoutAnEventLoop)
{
    ScriptedDialogs d;
    ParentForm form;
    d.onModal(
         [](QDialog& dlg) {
             auto& f = static_cast<ParentForm&>(dlg);
             EXPECT_TRUE(f.isVisible());
             EXPECT_EQ(f.shown, 1);
             QTest::keyClicks(f.edit, "100");
             QTest::mouseClick(f.more, Qt::LeftButton);  // opens the sub-form
             QTest::mouseClick(f.ok, Qt::LeftButton);    // asks, then accepts
             return QDialog::Rejected;                   // ignored: the form closed itself
         },
         "ParentForm")
        .onModal([](QDialog& sub) {
            EXPECT_EQ(sub.objectName(), "sub");
            return 7;  // left open: this is its result
        })
        .answer(Answer::Yes, "Save the changes?");

    EXPECT_EQ(dialogs().runModal(form), QDialog::Accepted);
    EXPECT_FALSE(form.isVisible());
    EXPECT_EQ(form.edit->text(), "100");
    EXPECT_EQ(form.subResult, 7);
    EXPECT_EQ(d.modalForms(), QStringList({"ParentForm", "QDialog"}));

    // Shown again: a step that only returns a result closes the form with it.
    d.onModal([](QDialog&) { return QDialog::Accepted; });
    EXPECT_EQ(dialogs().runModal(form), QDialog::Accepted);
    EXPECT_EQ(form.shown, 2);
    EXPECT_EQ(form.result(), QDialog::Accepted);
}

TEST(ScriptedDialogs, InstallsItselfOnlyWhileItLives)
{
    Dialogs* desktop = &dialogs();
    {
        ScriptedDialogs d;
        EXPECT_EQ(&dialogs(), &d);
    }
    EXPECT_EQ(&dialogs(), desktop);
}

TEST(DesktopDialogs, MapsButtonsCaptionsAndEscape)
{
    DesktopDialogs desktop;
    struct Case {
        Message message;
        QMessageBox::StandardButton click;  // NoButton: press Escape
        QString caption;
        Answer expected;
    };
    const Case cases[] = {
        {{MessageKind::Confirmation, "Go?", {}, MessageButtons::YesNo}, QMessageBox::NoButton, "Confirm", Answer::No},
        {{MessageKind::Confirmation, "Go?", {}, MessageButtons::YesNo}, QMessageBox::Yes, "Confirm", Answer::Yes},
        {{MessageKind::Warning, "Go?", {}, MessageButtons::OkCancel}, QMessageBox::NoButton, "Warning", Answer::Cancel},
        {{MessageKind::Error, "Go?", "Brindle", MessageButtons::YesNoCancel}, QMessageBox::No, "Brindle", Answer::No},
        {{MessageKind::Information, "Done.", {}, MessageButtons::Ok}, QMessageBox::NoButton, "Information", Answer::Ok},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.caption.toStdString());
        QString seenCaption;
        QTimer::singleShot(0, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            ASSERT_NE(box, nullptr);
            seenCaption = box->windowTitle();
            if (c.click == QMessageBox::NoButton)
                QTest::keyClick(box, Qt::Key_Escape);
            else
                box->button(c.click)->click();
        });
        EXPECT_EQ(desktop.message(c.message), c.expected);
        EXPECT_EQ(seenCaption, c.caption);
    }
}

#include "DialogsTest.moc"
