// The tender screens' forms shown through the counter's seam, with the
// counter session of a logged-on cashier.
#include "counter_fixture.h"
#include "platform/FieldNames.h"
#include "tender/forms/TenderForms.h"
#include "support/FakeEftposProvider.h"
#include "support/FakePrinters.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

namespace tender_forms_test {

using namespace brindle;
using namespace brindle::payment;
using namespace brindle::testing;

namespace {

// The function returns a value, so gtest's ASSERT macros cannot be used in it. EXPECT names the
// missing widget in the output, and the pointer returned is then null.
template <typename T = QPushButton>
T* child(QWidget& form, const char* name)
{
    T* w = form.findChild<T*>(QLatin1String(name));
    EXPECT_NE(w, nullptr) << name;
    return w;
}

// A lane with a logged-on counter session and the tender screens attached to it. The members are
// built in the order they are declared and destroyed in reverse, so the session goes first, while
// the lane it came from still exists.
struct FormLane {
    explicit FormLane(const Values& settings = {}) : lane(settings)
    {
        // The logon answer is scripted before the session is created and activated, so it is
        // waiting when the cashier is asked for.
        lane.fakes.prompts.onLogon(typeCashier("101"));
        counter = lane.session();
        counter->FormActivate();
        screens.attach(counter.get());
    }

    // The eftpos flag chooses the form: false opens TTSPayForm, true TTSEFTPOSPayForm. The slip
    // number ties the tender to the session's current docket; refund fields are left for the
    // caller to set.
    pos::TenderRequest request(const QString& code, double total, bool eftpos = false) const
    {
        pos::TenderRequest r;
        r.sPayType = code;
        r.dTotal = total;
        r.dCurrSlipNo = counter->dCurrSlipNo;
        r.integratedEftpos = eftpos;
        return r;
    }

    CounterLane lane;
    ScopedFakePrinters printers{{"Receipt"}, "Receipt"};
    // Declared ahead of the screens, which are constructed from it.
    FakeEftposProvider provider;
    PaymentScreens screens{provider};
    std::unique_ptr<pos::CounterSession> counter;
};

} // namespace

TEST(TenderForms, PlainCashScreenClosesOnAQuickValue)
{
    FormLane f;
    // The handler has to be registered before tender() is called, because the form opens and
    // closes inside that call.
    f.lane.dialogs.onModal(
        [](QDialog& form) {
            EXPECT_EQ(child<QLineEdit>(form, "Edit1")->text(), "12.30");
            child(form, "AdvSmoothButton13")->click();  // $5.00
            // The returned code does not decide the outcome: Rejected comes back here and the
            // tender is still accepted, while the cancel test below returns Accepted and gets
            // bAccept false. The result follows the buttons clicked.
            return int(QDialog::Rejected);
        },
        "brindle::payment::TTSPayForm");
    const pos::TenderResult r = f.screens.tender(f.request("CASH", 12.34));
    EXPECT_TRUE(r.bAccept);
    EXPECT_TRUE(r.bTranOk);
    EXPECT_DOUBLE_EQ(r.dEdit1, 17.30);
    EXPECT_DOUBLE_EQ(r.dAmtPaid, 17.30);
}

TEST(TenderForms, PlainScreenFiltersKeysAndCancels)
{
    FormLane f;
    f.lane.dialogs.onModal([](QDialog& form) {
        auto* edit = child<QLineEdit>(form, "Edit1");
        edit->setFocus();
        // With the cursor at the end of "12.30", an "a" that got through would show as "12.30a" in
        // the next check.
        edit->setCursorPosition(edit->text().size());
        QTest::keyClicks(edit, "a");
        EXPECT_EQ(edit->text(), "12.30");
        child(form, "Button13")->click();
        return int(QDialog::Accepted);
    });
    const pos::TenderResult r = f.screens.tender(f.request("CASH", 12.30));
    EXPECT_FALSE(r.bAccept);
    EXPECT_EQ(f.lane.dialogs.texts(), QStringList{TenderText::NotANumberPart});
}

TEST(TenderForms, EftposScreenSendsThroughTheLanesProviderAndStampsTheDocket)
{
    FormLane f({{"EFTPOSON", 1}, {"EFTPROV", "SmartConnect"}, {"OCXLOC", "https://pos.example/POS/"}});
    // The approval is set up before the screen opens, since the one button pressed there starts
    // the send. It is for 25, the same as the total requested.
    f.provider.answerInSend = FakeEftposProvider::approve(25);
    f.lane.dialogs.onModal(
        [](QDialog& form) {
            EXPECT_TRUE(child(form, "BitBtn3")->isVisible());
            EXPECT_FALSE(child(form, "Button11")->isVisible());
            child(form, "BitBtn3")->click();  // "To pinpad"
            return int(QDialog::Rejected);
        },
        "brindle::payment::TTSEFTPOSPayForm");
    const pos::TenderResult r = f.screens.tender(f.request("EFTPOS", 25, true));
    EXPECT_TRUE(r.bAccept);
    EXPECT_DOUBLE_EQ(r.dAmtPaid, 25);
    ASSERT_EQ(f.provider.sent.size(), 1u);
    EXPECT_EQ(f.provider.tenderLink->iEFTPOSProvNo, kSmartConnect);
    // Nothing in this test saves a sale, so the type found on the docket header was written in the
    // course of the tender.
    EXPECT_EQ(f.counter->records().header(f.counter->dCurrSlipNo)->saleType, "EFTPOS");
    EXPECT_TRUE(f.provider.calls.contains("tenderDisconnect"));
}

// Each tender screen shows titled with its tender, its fields named.
TEST(TenderForms, EachScreenIsTitledWithItsTenderBeforeItShows)
{
    const struct {
        QString code;
        bool refund;
        bool integrated;
        QString form;
        QString title;
    } cases[] = {
        {"CASH", false, false, "brindle::payment::TTSPayForm", "Cash tender"},
        {"CASH", true, false, "brindle::payment::TTSPayForm", "Cash refund"},
        {"CASHEFTPOS", false, true, "brindle::payment::TTSEFTPOSPayForm", "Cash and EFTPOS tender"},
        {"EFTPOS", true, true, "brindle::payment::TTSEFTPOSPayForm", "EFTPOS refund"},
    };
    for (const auto& c : cases) {
        FormLane f;
        // The form can be read only while its handler runs, so the title and the unnamed parts are
        // copied out here and checked after tender() returns. If the form never opened, the title
        // would stay empty and the comparison fail.
        QString title;
        QStringList missing;
        f.lane.dialogs.onModal(
            [&](QDialog& form) {
                title = form.windowTitle();
                missing = platform::unnamedParts(form);
                child(form, "Button13")->click();   // "Cancel"
                return int(QDialog::Rejected);
            },
            c.form);
        // A refund needs all three: the negative total, the flag and the refund amount. request()
        // sets only the first.
        pos::TenderRequest r = f.request(c.code, c.refund ? -10 : 10, c.integrated);
        r.bIsRefund = c.refund;
        r.dRefundAmt = c.refund ? -10 : 0;
        f.screens.tender(r);
        EXPECT_EQ(title.toStdString(), c.title.toStdString()) << c.form.toStdString();
        EXPECT_TRUE(missing.isEmpty()) << missing.join(u'\n').toStdString();
    }
}

TEST(TenderForms, PaymentMethodScreenRunsTheCouponTenderAndStoresTheSale)
{
    FormLane f;
    // The sale line is written straight to the records, with a price of 8 to match the dChkTotal
    // asked for below.
    pos::DocketLine line;
    line.coyCode = 1;
    line.slipCoy = pos::docketKey(f.counter->dCurrSlipNo, 1);
    line.slipNo = int(f.counter->dCurrSlipNo);
    line.matCode = "TEA";
    line.netPrice = 8;
    line.noItems = 1;
    f.counter->records().appendLine(line);
    f.lane.fakes.prompts.answerConfirm(false);
    // Two forms are open at once: the click on "Coupon" does not return until the tender screen
    // has closed. Both handlers are therefore registered beforehand, each under its form's class
    // name.
    f.lane.dialogs.onModal(
        [](QDialog& form) {
            child(form, "BitBtn13")->click();  // "Coupon": runs the tender screen below
            return int(QDialog::Rejected);
        },
        "brindle::payment::TTSQSPayMethodForm");
    f.lane.dialogs.onModal(
        [](QDialog& form) {
            EXPECT_EQ(child<QLineEdit>(form, "Edit1")->text(), "8.00");
            child(form, "Button11")->click();  // Accept
            return int(QDialog::Rejected);
        },
        "brindle::payment::TTSPayForm");
    pos::PayMethodRequest request;
    request.dChkTotal = 8;
    const pos::PayMethodResult r = f.screens.payMethod(request, *f.counter);
    EXPECT_TRUE(r.bSaveOk);
    const auto header = f.counter->records().header(f.counter->dCurrSlipNo);
    // The header shows that the accepted tender was carried back through the payment-method screen
    // and stored: the prefilled 8.00 became the tendered amount.
    EXPECT_EQ(header->saleType, "Coupon");
    EXPECT_DOUBLE_EQ(header->tendered, 8);
}

} // namespace tender_forms_test
