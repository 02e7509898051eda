// The refund-type, pay-out reason and docket discount dialogs.
#include "counter_fixture.h"
#include "pos/Refunds.h"
#include "platform/FieldNames.h"
#include "pos/forms/CompletionDialogs.h"
#include "pos/forms/CounterDialogs.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

using namespace brindle;
using namespace brindle::pos;
using namespace brindle::testing;

// The type chosen is what counts, not bOk or the dialog's result: the function keys leave bOk
// false and the handler ends each dialog as Rejected, yet choose() still returns CREDIT or CASH.
TEST(SelRefundForm, KeysAndFunctionKeysChooseTheType)
{
    CounterLane lane;
    struct Case {
        std::function<void(TSelRefundForm&)> press;
        QString type;
        bool ok;
    };
    const Case cases[] = {
        {[](TSelRefundForm& f) { f.EftposBtn->click(); }, "EFTPOS", true},
        {[](TSelRefundForm& f) { f.CancelBtn->click(); }, "", false},
        {[](TSelRefundForm& f) { QTest::keyClick(&f, Qt::Key_F2); }, "CREDIT", false},
        {[](TSelRefundForm& f) { QTest::keyClick(&f, Qt::Key_F5); }, "CASH", false},
    };
    for (const Case& c : cases) {
        // The handler is registered for this class name, which is what makes the static_cast to
        // TSelRefundForm valid.
        lane.dialogs.onModal([&c](QDialog& d) {
            auto& form = static_cast<TSelRefundForm&>(d);
            // The type starts out empty, so Cancel, which sets none, makes choose() return an
            // empty string.
            EXPECT_TRUE(form.sType.isEmpty());
            c.press(form);
            EXPECT_EQ(form.bOk, c.ok);
            return int(QDialog::Rejected);
        }, "brindle::pos::TSelRefundForm");
        EXPECT_EQ(TSelRefundForm::choose(), c.type);
    }
}

// The counter's question, its change and cash-out notices and the pay-out
// reason show titled, their fields named.
TEST(CounterPrompts, EachPromptIsTitledBeforeItShows)
{
    const struct {
        const char* name;
        std::function<void(CounterPrompts&)> ask;
        QString form;
        QString title;
    } cases[] = {
        {"question", [](CounterPrompts& p) { p.confirm("Print sales receipt?"); }, "brindle::pos::TConfirmForm",
         "Please confirm"},
        {"change", [](CounterPrompts& p) { p.showChange(7.7); }, "brindle::pos::TChangeForm", "Change"},
        {"cash out", [](CounterPrompts& p) { p.showCashOut(20); }, "brindle::pos::TChangeForm", "Cash out"},
        {"pay-out reason", [](CounterPrompts& p) { p.payOutReason(); }, "brindle::pos::TPayOutDescForm",
         "Pay out reason"},
    };
    for (const auto& c : cases) {
        // A fresh lane for each case, because the handler captures this pass's title and missing
        // by reference.
        CounterLane lane;
        FormCounterPrompts forms;
        QString title;
        QStringList missing;
        // The title and the unnamed fields are read while the prompt is up and copied out, since
        // the form may be gone once ask returns.
        lane.dialogs.onModal(
            [&](QDialog& d) {
                title = d.windowTitle();
                missing = platform::unnamedParts(d);
                return int(QDialog::Rejected);
            },
            c.form);
        c.ask(forms);
        // This also catches a prompt that never showed: title would still be empty, while missing
        // would be empty too and pass.
        EXPECT_EQ(title.toStdString(), c.title.toStdString()) << c.name;
        EXPECT_TRUE(missing.isEmpty()) << c.name << ": " << missing.join(u'\n').toStdString();
    }
}

TEST(PayOutDescForm, AReasonIsRequired)
{
    CounterLane lane;
    TPayOutDescForm form;
    form.AcceptBtn->click();
    EXPECT_EQ(lane.dialogs.texts(), QStringList{RefundText::ReasonRequired});
    // One refused Accept gives a single message but two beeps.
    EXPECT_EQ(lane.dialogs.beeps(), 2);
    // The result is still 0, so the refusal did not accept the form and the cashier can type a
    // reason and press Accept again.
    EXPECT_EQ(form.result(), 0);
    form.DescEdit->setText("Milk");
    form.AcceptBtn->click();
    EXPECT_EQ(form.sDescStr, "Milk");
    EXPECT_EQ(form.result(), int(QDialog::Accepted));
}

// The pay out's reason becomes the docket line's description: its box takes
// what that column holds (240 characters) and no more.
TEST(PayOutDescForm, TheReasonBoxTakesNoMoreThanTheLineDescriptionHolds)
{
    CounterLane lane;
    TPayOutDescForm form;
    // 245 keys are typed one by one; the box drops the last five, and Accept then stores the 240
    // it kept.
    QTest::keyClicks(form.DescEdit, QString(245, QLatin1Char('p')));
    EXPECT_EQ(form.DescEdit->text(), QString(240, QLatin1Char('p')));
    form.AcceptBtn->click();
    EXPECT_EQ(form.sDescStr, QString(240, QLatin1Char('p')));
}

TEST(CafeVoucherForm, PercentOrDollarValue)
{
    CounterLane lane;
    TCafeVoucherForm form;
    // The form is never shown here, so the test calls FormActivate itself; it starts the form in
    // percent mode with 0.00.
    form.FormActivate();
    EXPECT_EQ(form.ValueEdit->text(), "0.00");
    // The button names the mode it would switch to, not the current one: in percent mode it offers
    // "Dollar value", and after the click "Discount percent".
    EXPECT_EQ(form.ToggleBtn->text(), "Dollar value");
    form.AcceptBtn->click();   // 0: stays open
    EXPECT_EQ(form.result(), 0);
    form.ValueEdit->setText("10");
    form.AcceptBtn->click();
    EXPECT_TRUE(form.bOk);
    EXPECT_EQ(form.dAmt, 10);
    // The same entry gets its meaning from the mode: 10 as a percent is described as 10%, while 5
    // in dollar mode below becomes $5.
    EXPECT_EQ(form.sDiscStr, "10%");

    TCafeVoucherForm dollars;
    dollars.FormActivate();
    dollars.ToggleBtn->click();
    EXPECT_EQ(dollars.ToggleBtn->text(), "Discount percent");
    // Switching the mode empties the box, so a figure entered as a percent is not taken for
    // dollars.
    EXPECT_TRUE(dollars.ValueEdit->text().isEmpty());
    dollars.ValueEdit->setText("5");
    dollars.AcceptBtn->click();
    EXPECT_FALSE(dollars.bIsPercent);
    EXPECT_EQ(dollars.sDiscStr, "$5");

    TCafeVoucherForm cancelled;
    cancelled.FormActivate();
    // Closing without Accept must leave bOk false, which tells this apart from an accepted
    // discount.
    cancelled.reject();
    EXPECT_FALSE(cancelled.bOk);
}
